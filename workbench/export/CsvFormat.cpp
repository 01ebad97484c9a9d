// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/CsvFormat.h"

#include <cstdint>
#include <cstring>

namespace vostrel {

char CsvSeparator(CsvFormat format)
{
    switch (format) {
    case CsvFormat::Excel:
        return ';';
    case CsvFormat::Tab:
        return '\t';
    case CsvFormat::Comma:
        break;
    }
    return ',';
}

std::string_view CsvPreamble(CsvFormat format)
{
    return format == CsvFormat::Excel ? std::string_view("\xEF\xBB\xBF") : std::string_view();
}

namespace {
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

// Nonzero when one of the eight bytes of word is zero.
constexpr std::uint64_t AnyZeroByte(std::uint64_t word) { return (word - kOnes) & ~word & kHighs; }

// Nonzero when one of the eight bytes of word is separator, a double quote, CR or LF.
inline std::uint64_t AnySpecial(std::uint64_t word, std::uint64_t separators)
{
    return AnyZeroByte(word ^ separators) | AnyZeroByte(word ^ (kOnes * '"')) | AnyZeroByte(word ^ (kOnes * '\r')) |
           AnyZeroByte(word ^ (kOnes * '\n'));
}

inline std::uint64_t Word(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Whether text holds a byte that makes its field quoted. Eight bytes at a
// time: nearly every field of an export is looked at and needs no quotes.
bool NeedsQuotes(std::string_view text, char separator)
{
    const char* p = text.data();
    const std::size_t n = text.size();
    if (n < sizeof(std::uint64_t)) {
        for (std::size_t i = 0; i < n; ++i)
            if (p[i] == separator || p[i] == '"' || p[i] == '\r' || p[i] == '\n')
                return true;
        return false;
    }
    const std::uint64_t separators = kOnes * static_cast<unsigned char>(separator);
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= n; i += sizeof(std::uint64_t))
        if (AnySpecial(Word(p + i), separators))
            return true;
    // The last eight bytes, overlapping the words already looked at.
    return i < n && AnySpecial(Word(p + n - sizeof(std::uint64_t)), separators);
}

char* PutQuotedField(char* out, std::string_view text, char separator, bool always)
{
    if (!always && !NeedsQuotes(text, separator)) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    *out++ = '"';
    // The text between the quotes it holds in one piece, each quote doubled.
    for (std::size_t from = 0;;) {
        const std::size_t quote = text.find('"', from);
        const std::size_t end = quote == std::string_view::npos ? text.size() : quote + 1;
        std::memcpy(out, text.data() + from, end - from);
        out += end - from;
        if (quote == std::string_view::npos)
            break;
        *out++ = '"';
        from = end;
    }
    *out++ = '"';
    return out;
}

inline char* PutCell(char* out, const CellView& cell, char separator, bool quoteEveryField)
{
    if (cell.isNull)
        return out;
    if (cell.text.empty()) {
        *out++ = '"';
        *out++ = '"';
        return out;
    }
    return PutQuotedField(out, cell.text, separator, quoteEveryField);
}
} // namespace

char* PutCsvCell(char* out, const CellView& cell, char separator, bool quoteEveryField)
{
    return PutCell(out, cell, separator, quoteEveryField);
}

std::size_t MostCsvRowBytes(const CellView* cells, std::size_t count)
{
    std::size_t most = count + kCsvLineEnd.size();
    for (std::size_t i = 0; i < count; ++i)
        most += MostCsvCellBytes(cells[i].text);
    return most;
}

char* PutCsvRow(char* out, const CellView* cells, std::size_t count, char separator, bool quoteEveryField)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            *out++ = separator;
        out = PutCell(out, cells[i], separator, quoteEveryField);
    }
    std::memcpy(out, kCsvLineEnd.data(), kCsvLineEnd.size());
    return out + kCsvLineEnd.size();
}

void AppendCsvCell(std::string& out, const CellView& cell, const CsvOptions& options)
{
    const std::size_t size = out.size();
    out.resize(size + MostCsvCellBytes(cell.text));
    char* const begin = out.data() + size;
    out.resize(size +
               std::size_t(PutCsvCell(begin, cell, CsvSeparator(options.format), options.quoteEveryField) - begin));
}

void AppendCsvHeader(std::string& out, const std::vector<TField>& fields, const CsvOptions& options)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += CsvSeparator(options.format);
        AppendCsvCell(out, CellView{fields[i].FieldName, false, false}, options);
    }
    out += kCsvLineEnd;
}

} // namespace vostrel
