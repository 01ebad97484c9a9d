// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/CsvCases.h"

#include <cstdio>
#include <iostream>
#include <sstream>

namespace vostrel::test {
namespace {

// The word in single quotes for the shell, quotes inside included.
std::string ShellWord(const std::string& word)
{
    std::string out = "'";
    // A quote ends the quoted word, adds an escaped quote and opens the word again.
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Letters must be lower case: 'c' gives 99 - 97 + 10 = 12.
int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// csv_cells.py writes each cell as the hexadecimal of its bytes, "." when empty.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    if (hex == ".")
        return bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
    return bytes;
}

// The lines command prints, each split at blanks, every word given to
// word; empty when the command fails (its reason is on standard error).
CsvCells ReadWords(const std::string& command, std::string (*word)(const std::string&))
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        std::cerr << "cannot start " << command << "\n";
        return {};
    }
    std::string out;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    if (const int status = pclose(pipe); status != 0) {
        std::cerr << command << " failed (status " << status << ")\n";
        return {};
    }
    CsvCells rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> row;
        std::istringstream cells(line);
        for (std::string cell; cells >> cell;)
            row.push_back(word(cell));
        rows.push_back(row);
    }
    return rows;
}

// A tagged cell of format_cells.py: its tag and colon, then its bytes.
std::string TaggedCell(const std::string& cell)
{
    const std::size_t colon = cell.find(':');
    if (colon == std::string::npos)
        return cell;
    return cell.substr(0, colon + 1) + FromHex(cell.substr(colon + 1));
}

} // namespace

CsvCells ReadCsvCells(const std::string& path, CsvFormat format)
{
    const std::string delimiter = format == CsvFormat::Tab ? "tab" : std::string(1, CsvSeparator(format));
    return ReadWords(
        "python3 " + ShellWord(VOSTREL_CSV_CELLS_SCRIPT) + " " + ShellWord(path) + " " + ShellWord(delimiter), FromHex);
}

CsvCells ReadFormatCells(const std::string& format, const std::string& path,
                         const std::vector<std::string>& binaryColumns)
{
    // Run by its own first line: the system's Python, which has the readers' modules.
    std::string command = ShellWord(VOSTREL_FORMAT_CELLS_SCRIPT) + " " + ShellWord(format) + " " + ShellWord(path);
    for (const std::string& column : binaryColumns)
        command += " " + ShellWord(column);
    return ReadWords(command, TaggedCell);
}

} // namespace vostrel::test
