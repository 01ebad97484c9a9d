// SPDX-License-Identifier: GPL-3.0-or-later
// The two dialects where they part: each line read by both, so that a change
// to one reading shows as a difference from the table in IniLines.h.
#include "systools/IniLines.h"

#include <gtest/gtest.h>

#include <string>

using namespace vostrel;

namespace {

// Texts are appended to, not made as a literal + a string: MinGW GCC 12
// at -O3 takes that for an overlapping copy (a false -Wrestrict).

// A line's reading as one word: "blank", "comment", "[name]", "name=value"
// or "name" for an entry without "=".
std::string Reading(std::string_view line, const IniDialect& dialect)
{
    const IniLine read = ReadIniLine(line, dialect);
    switch (read.kind) {
    case IniLineKind::Blank:
        return "blank";
    case IniLineKind::Comment:
        return "comment";
    case IniLineKind::Header:
        return std::string("[").append(read.name).append("]");
    case IniLineKind::Entry: {
        std::string entry(read.name);
        if (read.hasEquals)
            entry.append("=").append(read.value);
        return entry;
    }
    }
    return {};
}

// Each line's text and break, joined as "text|break" per line.
std::string Split(std::string_view text, const IniDialect& dialect)
{
    std::string out;
    for (const IniLineSpan& line : SplitIniLines(text, dialect)) {
        out.append("<").append(text.substr(line.begin, line.textEnd - line.begin)).append("|");
        for (const char c : text.substr(line.textEnd, line.end - line.textEnd))
            out += c == '\r' ? "CR" : "LF";
        out += ">";
    }
    return out;
}

} // namespace

TEST(IniLines, LinesReadAsEachOwnerReadsThem)
{
    struct Case {
        std::string_view line, profile, odbc;
    };
    const Case cases[] = {
        {"", "blank", "blank"},
        {" \t", "blank", "blank"},
        {"\v\f\x1A", "blank", "\v\f\x1A"},
        {" ; note", "comment", "comment"},
        {"# note", "# note", "comment"},
        {" [ Main ] ", "[Main]", "[Main]"},
        {"[a]b]", "[a]b]", "[a]"},
        {"[open", "[open", "[open]"},
        {"[a=b", "[a=b", "[a=b]"},
        {" Key = \"v\" ", "Key=\"v\"", "Key=\"v\""},
        {"\x1AKey=v\v", "Key=v", "\x1AKey=v\v"},
        {"=v", "=v", "=v"},
        {"no equals", "no equals", "no equals"},
        {"a=b=c", "a=b=c", "a=b=c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Reading(c.line, kProfileIni), c.profile) << c.line;
        EXPECT_EQ(Reading(c.line, kOdbcIni), c.odbc) << c.line;
    }
}

TEST(IniLines, LineBreaksAsEachOwnerReadsThem)
{
    struct Case {
        std::string_view text, profile, odbc;
    };
    const Case cases[] = {
        {"", "", ""},
        {"a\nb", "<a|LF><b|>", "<a|LF><b|>"},
        {"a\r\nb\r\n", "<a|CRLF><b|CRLF>", "<a|CRLF><b|CRLF>"},
        {"a\rb", "<a|CR><b|>", "<a\rb|>"},
        {"a\r", "<a|CR>", "<a|CR>"},
        {"a\r\r\n", "<a|CR><|CRLF>", "<a\r|CRLF>"},
        {"\n\n", "<|LF><|LF>", "<|LF><|LF>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Split(c.text, kProfileIni), c.profile);
        EXPECT_EQ(Split(c.text, kOdbcIni), c.odbc);
    }
}
