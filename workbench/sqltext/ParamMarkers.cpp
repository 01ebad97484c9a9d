// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sqltext/ParamMarkers.h"

#include "workbench/sqltext/SqlScanner.h"

namespace vostrel {

namespace {
bool EndsName(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ')' || c == ',' || c == ';'; }
} // namespace

std::vector<ParamMarker> FindParamMarkers(std::string_view sql, const SqlDialect& dialect)
{
    std::vector<ParamMarker> markers;
    // Only quotes hide a marker: one in a comment, a dollar-quoted body or
    // a bracketed name is found, as the statement is sent with it.
    SqlDialect quotesOnly = dialect;
    quotesOnly.comments = false;
    quotesOnly.dollarQuotes = false;
    quotesOnly.bracketNames = false;
    SqlScanner scanner(sql, quotesOnly);
    SqlToken token;
    while (scanner.Next(token)) {
        const std::size_t i = token.begin;
        if (token.kind != SqlTokenKind::Mark || sql[i] != ':')
            continue;
        if (i + 1 < sql.size() && sql[i + 1] == ':') {
            scanner.MoveTo(i + 2); // a cast such as x::int marks nothing
            continue;
        }
        // The name is read by its own rule: up to a delimiter, whatever stands between.
        std::size_t end = i + 1;
        while (end < sql.size() && !EndsName(sql[end]))
            ++end;
        if (end > i + 1)
            markers.push_back({i, std::string(sql.substr(i + 1, end - i - 1))});
        scanner.MoveTo(end);
    }
    return markers;
}

} // namespace vostrel
