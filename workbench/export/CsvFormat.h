// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fields and lines of comma-separated text as RFC 4180 has them: a field is
// quoted when it holds the separator, a double quote, CR or LF (or always,
// when asked), quotes inside are doubled, never escaped with a backslash,
// and lines end with CR LF. A NULL is an empty field and an empty text is
// "", so that a reader can tell them apart.
#include "workbench/engine/FieldTypes.h"
#include "workbench/rows/RowCache.h"

#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

enum class CsvFormat {
    Comma, // comma, UTF-8
    Excel, // semicolon, UTF-8 with a byte-order mark, which the spreadsheet needs to read UTF-8
    Tab,   // tab-separated, UTF-8
};

struct CsvOptions {
    CsvFormat format = CsvFormat::Comma;
    // Quotes every field that holds a value, not only those that need it.
    bool quoteEveryField = false;
};

char CsvSeparator(CsvFormat format);
// What the file starts with (the UTF-8 byte-order mark for Excel, else nothing).
std::string_view CsvPreamble(CsvFormat format);
inline constexpr std::string_view kCsvLineEnd = "\r\n";

// The most bytes a cell of text takes as a field: every byte a doubled
// quote, and the quotes around.
constexpr std::size_t MostCsvCellBytes(std::string_view text) { return 2 * text.size() + 2; }
// Writes one cell at out, which has room for MostCsvCellBytes(cell.text),
// and returns the end of what it wrote: a NULL as nothing, an empty text as
// "", any other text as it is, in double quotes (those inside doubled) when
// it holds separator, a double quote, CR or LF, or when quoteEveryField is
// set. A cut value is written as it is held.
char* PutCsvCell(char* out, const CellView& cell, char separator, bool quoteEveryField);
// The most bytes the line of count cells takes, separators and line end included.
std::size_t MostCsvRowBytes(const CellView* cells, std::size_t count);
// Writes the line of count cells at out, which has room for
// MostCsvRowBytes: the cells as PutCsvCell writes them, separated, and the
// line end; returns the end of what it wrote.
char* PutCsvRow(char* out, const CellView* cells, std::size_t count, char separator, bool quoteEveryField);
// Appends one cell as PutCsvCell writes it, with the options' separator.
void AppendCsvCell(std::string& out, const CellView& cell, const CsvOptions& options);
// Appends the header line of the columns' names, with its line end.
void AppendCsvHeader(std::string& out, const std::vector<TField>& fields, const CsvOptions& options);

} // namespace vostrel
