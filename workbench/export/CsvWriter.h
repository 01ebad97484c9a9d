// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rows of a result written to a CSV file as they come: the header line, then
// any number of row ranges from row caches, gathered into a buffer of a
// bounded size and handed to a staged file, which Commit puts in place.
#include "systools/StagedFile.h"
#include "workbench/export/CsvFormat.h"

#include <string>
#include <vector>

namespace vostrel {

class RowCache;

class CsvWriter {
public:
    // Creates the temporary file beside path; throws Exception as StagedFile does.
    CsvWriter(std::string path, CsvOptions options);

    void WriteHeader(const std::vector<TField>& fields);
    // Writes rows [from, to) of rows.
    void WriteRows(const RowCache& rows, std::size_t from, std::size_t to);
    // Writes what is buffered and puts the file in place.
    void Commit();

    std::size_t RowsWritten() const { return rows_; }
    // Cells that were cut at BLOB SIZE, written as they are held.
    std::size_t CutValues() const { return cut_; }

    // The buffer the rows are written into, handed to the file whenever the
    // next row does not fit: small enough to stay in the processor's cache,
    // large enough that the system calls cost little. A row longer than it
    // gets a buffer of its own size for a moment.
    static constexpr std::size_t kBufferBytes = 256u << 10;

private:
    // Rows the cache is asked for at once.
    static constexpr std::size_t kRowsAtOnce = 64;

    void WriteRow(const CellView* cells, std::size_t columns);
    // Room for bytes more at the end of the buffer, what it held handed to the file first when they do not fit.
    char* Room(std::size_t bytes);
    void Put(std::string_view bytes);
    void Flush();

    StagedFile file_;
    CsvOptions options_;
    char separator_;
    std::string buffer_; // used_ bytes of it hold text
    std::size_t used_ = 0;
    std::vector<CellView> cells_; // the rows being written
    std::size_t rows_ = 0;
    std::size_t cut_ = 0;
};

} // namespace vostrel
