// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The awkward values every CSV test writes, and the one way a test reads a
// CSV file back: through Python's csv module (csv_cells.py), a reader that
// is not ours.
#include "workbench/export/CsvFormat.h"

#include <string>
#include <vector>

namespace vostrel::test {

struct AwkwardCsvValue {
    // Also the value's column name in a query, so a plain lower-case word.
    const char* name;
    std::string text;
};

// Each value holds something a writer must quote, keep or pass through
// unchanged: the three separators, a quote, each line end, blanks at the
// ends, letters beyond ASCII and beyond 16 bits, a backslash that is no
// escape, and texts that look like a number, a date and binary data.
inline const std::vector<AwkwardCsvValue> kAwkwardCsvValues = {
    {"comma", "a,b"},
    {"semicolon", "a;b"},
    {"tab", "a\tb"},
    {"quote", "say \"hi\""},
    {"cr", "a\rb"},
    {"lf", "a\nb"},
    {"crlf", "a\r\nb"},
    {"blanks", "  both ends  "},
    {"polish", "zażółć gęślą jaźń ŻÓŁW"},
    {"astral", "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E"},
    {"backslash", "C:\\temp\\\"x\\"},
    {"number", "-12345.678"},
    {"date", "2024-02-29 23:59:58"},
    {"hex", "00FF10AB"},
};

using CsvCells = std::vector<std::vector<std::string>>;

// The cells of the file at path as Python's csv module reads them with the
// format's separator, one vector per row, a leading byte-order mark taken off.
// Empty when the reader fails (a file that is not strict CSV or not UTF-8);
// its reason is on standard error.
CsvCells ReadCsvCells(const std::string& path, CsvFormat format);

// The table of a file written as format ("json", "jsonl", "xlsx", "md",
// "html") as format_cells.py reads it with a reader that is not ours: the
// first row the column names, then the rows (for xlsx, each sheet a line
// "sheet <name hex> <frozen cell>" and its rows, the title first). Each cell
// is a tag, a colon and the bytes: "N" null or empty, "S:" text, "D:" a JSON
// number's text, "F:" an Excel number printed with %.15g, "T:" an Excel date
// as YYYY-MM-DD HH:MM:SS, "B:" the bytes of a Base64 string in one of
// binaryColumns. Empty when the reader fails; its reason is on standard error.
CsvCells ReadFormatCells(const std::string& format, const std::string& path,
                         const std::vector<std::string>& binaryColumns = {});

} // namespace vostrel::test
