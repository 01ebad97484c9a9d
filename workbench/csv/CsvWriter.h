#pragma once
// Rows of a result written to a CSV file as they come: the header line, then
// any number of row ranges from row caches, gathered into a buffer of a
// bounded size and handed to a staged file, which Commit puts in place.
#include "systools/StagedFile.h"
#include "workbench/csv/CsvFormat.h"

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

    // The buffer is handed to the file once it holds this much.
    static constexpr std::size_t kFlushBytes = 1u << 20;

private:
    void FlushIfFull();

    StagedFile file_;
    CsvOptions options_;
    std::string buffer_;
    std::size_t rows_ = 0;
    std::size_t cut_ = 0;
};

} // namespace vostrel
