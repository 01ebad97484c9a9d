// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/CsvWriter.h"

#include <cstring>

namespace vostrel {

CsvWriter::CsvWriter(std::string path, CsvOptions options)
    : file_(std::move(path)), options_(options), separator_(CsvSeparator(options.format)), buffer_(kBufferBytes, '\0')
{
    Put(CsvPreamble(options_.format));
}

void CsvWriter::Begin(const std::vector<TField>& fields)
{
    columns_ = fields.size();
    std::string line;
    AppendCsvHeader(line, fields, options_);
    Put(line);
}

void CsvWriter::Row(const CellView* cells)
{
    // Room for the row at its longest, so that its cells are written
    // straight into the buffer without a look at its size for each one.
    char* const begin = Room(MostCsvRowBytes(cells, columns_));
    used_ += std::size_t(PutCsvRow(begin, cells, columns_, separator_, options_.quoteEveryField) - begin);
    for (std::size_t c = 0; c < columns_; ++c)
        cut_ += cells[c].truncated ? 1 : 0;
    ++rows_;
    if (buffer_.size() > kBufferBytes) {
        // A row longer than the buffer made it grow: it is written, and the buffer shrinks back.
        Flush();
        std::string(kBufferBytes, '\0').swap(buffer_);
    }
}

char* CsvWriter::Room(std::size_t bytes)
{
    if (used_ + bytes > buffer_.size()) {
        Flush();
        if (bytes > buffer_.size())
            buffer_.resize(bytes);
    }
    return buffer_.data() + used_;
}

void CsvWriter::Put(std::string_view bytes)
{
    if (bytes.empty())
        return;
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    used_ += bytes.size();
}

void CsvWriter::Flush()
{
    file_.Write(std::string_view(buffer_.data(), used_));
    used_ = 0;
}

void CsvWriter::End()
{
    Flush();
    file_.Commit();
}

} // namespace vostrel
