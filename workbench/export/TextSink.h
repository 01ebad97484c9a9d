// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the text formats (JSON, JSON Lines, Markdown, HTML, INSERT
// statements) share: each writes its text into one buffer, handed to the
// output whenever it passes a bound and put in place at the end, and counts
// the rows and the values cut at BLOB SIZE, which it writes as they are held.
// The kind of each column decides how its values are written.
#include "workbench/export/ByteOutput.h"
#include "workbench/export/FileSink.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

// How a column's values are written: as numbers, as bytes (their text is
// hexadecimal), as dates and times (ISO text), or as text.
enum class ValueKind { Text, Number, Binary, Date, Time, DateTime };
ValueKind KindOf(const TField& field);

// text is a number as JSON writes one: an optional minus, digits without a
// leading zero, an optional fraction and exponent. Such a text is also a
// numeric literal in SQL and a number to a spreadsheet.
bool IsPlainNumber(std::string_view text);

// Bytes of the hexadecimal text a binary value is shown as (upper or lower
// case digits; a lone last digit is dropped).
std::string BytesOfHex(std::string_view hex);

// A cell of a table a reader looks at (Markdown, HTML): a NULL as nothing,
// an empty text as "" (two double quotes), any other text as escape writes it.
void AppendTableCell(std::string& out, const CellView& cell, void (*escape)(std::string&, std::string_view));

class TextSink : public FileSink {
public:
    void Begin(const std::vector<TField>& fields) final;
    void Row(const CellView* cells) final;
    void End() final;

    ExportSummary Summary() const override { return summary_; }

    // The buffer is handed to the output once it holds this much.
    static constexpr std::size_t kBufferBytes = 256u << 10;

protected:
    explicit TextSink(std::unique_ptr<ByteOutput> out) : out_(std::move(out)) {}

    // The format's own text before the rows, for a row and after the last,
    // each appended to text.
    virtual void WriteHead(std::string& text) = 0;
    virtual void WriteRow(std::string& text, const CellView* cells) = 0;
    virtual void WriteTail(std::string& text) = 0;

    const std::vector<TField>& Fields() const { return fields_; }
    ValueKind Kind(std::size_t column) const { return kinds_[column]; }

private:
    std::unique_ptr<ByteOutput> out_;
    std::vector<TField> fields_;
    std::vector<ValueKind> kinds_;
    std::string text_;
    ExportSummary summary_;
};

} // namespace vostrel
