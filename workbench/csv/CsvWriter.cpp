/*
 * Gathers CSV text in a buffer and passes it to a staged file in large pieces. The preamble is
 * buffered on construction, so WriteHeader comes first, then WriteRows as often as needed, and
 * Commit last to write the rest and put the file in place.
 */
#include "workbench/csv/CsvWriter.h"

#include "workbench/rows/RowCache.h"

namespace vostrel {

CsvWriter::CsvWriter(std::string path, CsvOptions options) : file_(std::move(path)), options_(options)
{
    // A quarter more than the limit, since the buffer is tested only after a whole row and may run
    // past it.
    buffer_.reserve(kFlushBytes + (kFlushBytes >> 2));
    buffer_ += CsvPreamble(options_.format);
}

void CsvWriter::WriteHeader(const std::vector<TField>& fields)
{
    AppendCsvHeader(buffer_, fields, options_);
    FlushIfFull();
}

void CsvWriter::WriteRows(const RowCache& rows, std::size_t from, std::size_t to)
{
    const char separator = CsvSeparator(options_.format);
    for (std::size_t row = from; row < to; ++row) {
        for (std::size_t column = 0; column < rows.Columns(); ++column) {
            if (column > 0)
                buffer_ += separator;
            const CellView cell = rows.Cell(row, column);
            cut_ += cell.truncated ? 1 : 0;
            AppendCsvCell(buffer_, cell, options_);
        }
        buffer_ += kCsvLineEnd;
        ++rows_;
        FlushIfFull();
    }
}

void CsvWriter::FlushIfFull()
{
    if (buffer_.size() < kFlushBytes)
        return;
    file_.Write(buffer_);
    buffer_.clear();
}

void CsvWriter::Commit()
{
    file_.Write(buffer_);
    buffer_.clear();
    file_.Commit();
}

} // namespace vostrel
