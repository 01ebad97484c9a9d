// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/TextSink.h"

namespace vostrel {

// Holds what the text formats have in common: sorting columns into kinds, testing numbers,
// decoding hexadecimal, and the buffering sink itself. Begin stores the fields and their kinds
// before it asks the format for its head, because the format reads both; Row and End then let the
// format append to the same buffer. The buffer goes to the output when it reaches its bound and
// once more at the end, after which the output is committed.
ValueKind KindOf(const TField& field)
{
    using enum TFieldType;
    if (field.IsNumeric())
        return ValueKind::Number;
    switch (field.DataType) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
        return ValueKind::Binary;
    case ftDate:
        return ValueKind::Date;
    case ftTime:
        return ValueKind::Time;
    case ftDateTime:
    case ftTimeStamp:
        return ValueKind::DateTime;
    default:
        return ValueKind::Text;
    }
}

bool IsPlainNumber(std::string_view text)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    const std::size_t whole = i;
    const std::size_t wholeDigits = digits();
    // A lone zero may stand before a fraction, so 0 and 0.5 pass while 007 and .5 do not.
    if (wholeDigits == 0 || (wholeDigits > 1 && text[whole] == '0'))
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    // Anything left over, such as a blank or a unit, makes the text no plain number.
    return i == text.size();
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

} // namespace

std::string BytesOfHex(std::string_view hex)
{
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(HexDigit(hex[2 * i]) << 4 | HexDigit(hex[2 * i + 1]));
    return bytes;
}

void AppendTableCell(std::string& out, const CellView& cell, void (*escape)(std::string&, std::string_view))
{
    // Tested before emptiness, so that a NULL does not come out as the two quotes of an empty
    // text.
    if (cell.isNull)
        return;
    if (cell.text.empty())
        out += "\"\"";
    else
        escape(out, cell.text);
}

void TextSink::Begin(const std::vector<TField>& fields)
{
    fields_ = fields;
    kinds_.clear();
    for (const TField& field : fields_)
        kinds_.push_back(KindOf(field));
    // The extra quarter leaves room for the row that crosses the bound, so the buffer seldom has
    // to grow.
    text_.reserve(kBufferBytes + (kBufferBytes >> 2));
    WriteHead(text_);
}

void TextSink::Row(const CellView* cells)
{
    WriteRow(text_, cells);
    for (std::size_t c = 0; c < fields_.size(); ++c)
        summary_.cutValues += cells[c].truncated ? 1 : 0;
    ++summary_.rows;
    if (text_.size() >= kBufferBytes) {
        out_->Write(text_);
        text_.clear();
        // A row longer than the buffer made it grow: it shrinks back.
        if (text_.capacity() > 4 * kBufferBytes)
            std::string().swap(text_);
    }
}

void TextSink::End()
{
    // The tail and whatever is still buffered must reach the output before Commit.
    WriteTail(text_);
    out_->Write(text_);
    text_.clear();
    out_->Commit();
}

} // namespace vostrel
