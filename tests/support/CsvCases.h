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

} // namespace vostrel::test
