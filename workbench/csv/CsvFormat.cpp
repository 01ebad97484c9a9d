/*
 * Turns cells and field names into CSV text, appended to a string the caller owns. The chosen
 * format decides the separator and what stands at the start of the file; header names take the
 * same path as cells, so both are quoted by one rule.
 */
#include "workbench/csv/CsvFormat.h"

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

void AppendQuotedField(std::string& out, std::string_view text, char separator, bool always)
{
    // The final zero ends the set for find_first_of, which reads it as a C string.
    const char specials[] = {separator, '"', '\r', '\n', '\0'};
    if (!always && text.find_first_of(specials) == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (std::size_t from = 0;;) {
        const std::size_t quote = text.find('"', from);
        // Copies up to and including the quote, and the line below the break adds the second one:
        // a"b becomes "a""b".
        out += text.substr(from, quote == std::string_view::npos ? quote : quote - from + 1);
        if (quote == std::string_view::npos)
            break;
        out += '"';
        from = quote + 1;
    }
    out += '"';
}

void AppendCsvCell(std::string& out, const CellView& cell, const CsvOptions& options)
{
    // NULL leaves the field bare while an empty text is written as two quotes, so a reader can
    // tell them apart.
    if (cell.isNull)
        return;
    if (cell.text.empty()) {
        out += "\"\"";
        return;
    }
    AppendQuotedField(out, cell.text, CsvSeparator(options.format), options.quoteEveryField);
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
