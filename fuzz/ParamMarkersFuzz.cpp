// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter-marker scanner on arbitrary statement text. The harness
// finds the markers again by its own reading of the rule (a colon followed
// by a name, outside text in single quotes, double quotes or backquotes; two
// colons in a row mark none; a name runs up to a blank, a line break, ")",
// "," or ";") and checks that every marker the scanner reports lies outside
// quotes, has a non-empty name free of delimiters, and that both agree.
#include "fuzz/Require.h"
#include "workbench/sqltext/ParamMarkers.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ')' || c == ',' || c == ';'; }

bool IsQuote(char c) { return c == '\'' || c == '"' || c == '`'; }

// For every byte: whether it lies inside a quoted literal (the quotes
// themselves included), and the markers' colons, found in one pass over
// tokens rather than a character-by-character state machine.
struct Reading {
    std::vector<bool> quoted;
    std::vector<std::size_t> colons;
    std::vector<std::string_view> names;
};

Reading Read(std::string_view sql)
{
    Reading r;
    r.quoted.assign(sql.size(), false);
    std::size_t i = 0;
    while (i < sql.size()) {
        if (IsQuote(sql[i])) {
            // A literal runs to the next same quote, or to the end.
            const std::size_t close = sql.find(sql[i], i + 1);
            const std::size_t end = close == std::string_view::npos ? sql.size() : close + 1;
            for (std::size_t k = i; k < end; ++k)
                r.quoted[k] = true;
            i = end;
            continue;
        }
        if (sql.substr(i, 2) == "::") {
            i += 2;
            continue;
        }
        if (sql[i] == ':') {
            std::size_t end = i + 1;
            while (end < sql.size() && !IsDelimiter(sql[end]))
                ++end;
            if (end > i + 1) {
                r.colons.push_back(i);
                r.names.push_back(sql.substr(i + 1, end - i - 1));
            }
            i = end;
            continue;
        }
        ++i;
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    const std::vector<vostrel::ParamMarker> markers = vostrel::FindParamMarkers(sql);
    const Reading expected = Read(sql);

    std::size_t previousEnd = 0;
    for (const vostrel::ParamMarker& m : markers) {
        Require(m.offset < sql.size() && sql[m.offset] == ':');
        Require(!expected.quoted[m.offset]);
        Require(!m.name.empty());
        for (char c : m.name)
            Require(!IsDelimiter(c));
        // The name is the text right after the colon, and it runs to a delimiter or the end.
        Require(sql.substr(m.offset + 1, m.name.size()) == m.name);
        const std::size_t end = m.offset + 1 + m.name.size();
        Require(end == sql.size() || IsDelimiter(sql[end]));
        Require(m.offset >= previousEnd); // in order, never overlapping
        previousEnd = end;
    }
    Require(markers.size() == expected.colons.size());
    for (std::size_t k = 0; k < markers.size(); ++k) {
        Require(markers[k].offset == expected.colons[k]);
        Require(markers[k].name == expected.names[k]);
    }
    return 0;
}
