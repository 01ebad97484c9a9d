// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rows of a result written to a CSV file as they come: the header line, then
// the rows the reading of the result hands on, gathered into a buffer of a
// bounded size and handed to a staged file, which End puts in place.
#include "systools/StagedFile.h"
#include "workbench/export/CsvFormat.h"
#include "workbench/export/FileSink.h"

#include <string>
#include <vector>

namespace vostrel {

class CsvWriter : public FileSink {
public:
    // Creates the temporary file beside path; throws Exception as StagedFile does.
    CsvWriter(std::string path, CsvOptions options);

    // The header line.
    void Begin(const std::vector<TField>& fields) override;
    void Row(const CellView* cells) override;
    // Writes what is buffered and puts the file in place.
    void End() override;
    // The rows written, and the cells among them cut at BLOB SIZE (written as they are held).
    ExportSummary Summary() const override { return {rows_, cut_}; }

    // The buffer the rows are written into, handed to the file whenever the
    // next row does not fit: small enough to stay in the processor's cache,
    // large enough that the system calls cost little. A row longer than it
    // gets a buffer of its own size for a moment.
    static constexpr std::size_t kBufferBytes = 256u << 10;

private:
    // Room for bytes more at the end of the buffer, what it held handed to the file first when they do not fit.
    char* Room(std::size_t bytes);
    void Put(std::string_view bytes);
    void Flush();

    StagedFile file_;
    CsvOptions options_;
    char separator_;
    std::string buffer_; // used_ bytes of it hold text
    std::size_t used_ = 0;
    std::size_t columns_ = 0;
    std::size_t rows_ = 0;
    std::size_t cut_ = 0;
};

} // namespace vostrel
