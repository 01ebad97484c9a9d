// SPDX-License-Identifier: GPL-3.0-or-later
// The shared SQL scanner on arbitrary text, in each engine's reading and
// with comments and dollar quotes left unread: the tokens follow one
// another without gap or overlap from the first byte to the last, none is
// empty, and each holds what its kind says.
#include "fuzz/Require.h"
#include "workbench/sqltext/SqlScanner.h"

#include <cstdint>
#include <string_view>

namespace {

using vostrel::SqlDialect;
using vostrel::SqlScanner;
using vostrel::SqlToken;
using vostrel::SqlTokenKind;

// An empty part passes too, so Check requires a non-empty token before it relies on this.
bool All(std::string_view part, bool (*test)(char))
{
    for (const char c : part)
        if (!test(c))
            return false;
    return true;
}

// Tells whether c can open a quoted token in dialect d; the closing "]" is not counted. Check uses
// it both ways: a Mark must not start with such a character, and a Quoted token that doesn't must
// carry a prefix.
bool IsQuote(char c, const SqlDialect& d)
{
    return c == '\'' || c == '"' || (c == '`' && d.backquoteNames) || (c == '[' && d.bracketNames);
}

void Check(std::string_view text, const SqlDialect& d)
{
    SqlScanner scanner(text, d);
    SqlToken token;
    std::size_t at = 0;
    while (scanner.Next(token)) {
        // Starting where the last token ended rules out gaps and overlaps. With the non-empty
        // check below, at grows on every pass, so the loop must end.
        Require(token.begin == at);
        Require(token.end > token.begin && token.end <= text.size());
        const std::string_view part = text.substr(token.begin, token.end - token.begin);
        const bool atEnd = token.end == text.size();
        switch (token.kind) {
        case SqlTokenKind::Word:
            Require(All(part, [](char c) { return vostrel::IsNameByte(c); }));
            // The token must be as long as it can be: "ab" cut from "abc" fails here.
            Require(atEnd || !vostrel::IsNameByte(text[token.end]));
            break;
        case SqlTokenKind::Blank:
            Require(All(part, [](char c) { return vostrel::IsSqlBlank(c); }));
            Require(atEnd || !vostrel::IsSqlBlank(text[token.end]));
            break;
        case SqlTokenKind::LineBreak:
            Require(part == "\n");
            break;
        case SqlTokenKind::Mark:
            Require(part.size() == 1 || (d.backslashCommands && part[0] == '\\' && part.size() == 2));
            Require(!vostrel::IsNameByte(part[0]) && !vostrel::IsSqlBlank(part[0]));
            Require(part[0] != '\n' && !IsQuote(part[0], d));
            break;
        case SqlTokenKind::Quoted: {
            // A quote, or a prefix and its quote; closed by its own quote, or open to the end.
            std::size_t open = 0;
            if (!IsQuote(part[0], d)) {
                Require(d.escapeStrings && part.size() >= 2);
                // The opening quote follows a prefix of one or two characters: E'a' gives open =
                // 1, U&"a" gives open = 2. Only the two-character form may be followed by a double
                // quote.
                open = part[1] == '&' ? 2 : 1;
                Require(open < part.size() && (part[open] == '\'' || (open == 2 && part[open] == '"')));
            }
            const char closer = part[open] == '[' ? ']' : part[open];
            // The size check keeps an opening quote from passing as its own closer: a lone '
            // before more text fails.
            Require(atEnd || (part.size() > open + 1 && part.back() == closer));
            if (!d.backslashEscapes && !d.escapeStrings && part[open] != '[')
                // Without escapes only doubled quotes stand inside.
                for (std::size_t k = open + 1; k + 1 < part.size(); ++k)
                    if (part[k] == closer)
                        Require(part[++k] == closer || k == part.size());
            break;
        }
        case SqlTokenKind::LineComment:
            Require(d.comments && (part.starts_with("--") || (d.hashComments && part[0] == '#')));
            Require(part.find('\n') == std::string_view::npos);
            // The line break stays outside the comment and comes as a token of its own.
            Require(atEnd || text[token.end] == '\n');
            break;
        case SqlTokenKind::BlockComment:
            Require(d.comments && part.starts_with("/*"));
            // MariaDB runs the content of these comments, so they must not be reported as plain
            // ones.
            Require(!d.versionComments || !(part.starts_with("/*!") || part.starts_with("/*M!")));
            if (!d.nestedComments)
                Require(part.find("*/", 2) == std::string_view::npos || part.find("*/", 2) == part.size() - 2);
            Require(atEnd || part.ends_with("*/"));
            break;
        case SqlTokenKind::DollarQuoted: {
            Require(d.dollarQuotes && part[0] == '$');
            Require(token.begin == 0 || !vostrel::IsNameByte(text[token.begin - 1]));
            // "$fn$" for $fn$x$fn$. Without a second "$", npos + 1 wraps to 0, and the empty tag
            // fails the size check below.
            const std::string_view tag = part.substr(0, part.find('$', 1) + 1);
            Require(tag.size() >= 2 && (tag.size() == 2 || !(tag[1] >= '0' && tag[1] <= '9')));
            // Searched from behind the opening tag; its first repeat must end the token: in
            // $a$x$a$, 4 + 3 = 7, the whole size.
            const std::size_t close = part.find(tag, tag.size());
            Require(close == std::string_view::npos ? atEnd : close + tag.size() == part.size());
            break;
        }
        }
        at = token.end;
    }
    // Catches a scanner that stops early; empty text passes with no token.
    Require(at == text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SqlDialect mariaPlain = vostrel::kMariaSql;
    mariaPlain.backslashEscapes = false;
    mariaPlain.doubleQuotedNames = true;
    SqlDialect postgresEscapes = vostrel::kPostgresSql;
    postgresEscapes.backslashEscapes = true;
    for (const SqlDialect& dialect : {vostrel::kGenericSql, vostrel::kSqliteSql, vostrel::kPostgresSql,
                                      vostrel::kMariaSql, mariaPlain, postgresEscapes})
        for (const bool comments : {true, false})
            for (const bool dollarQuotes : {true, false}) {
                SqlDialect d = dialect;
                d.comments = comments;
                // Only ever switches dollar quotes off, never on for a dialect without them.
                d.dollarQuotes = dollarQuotes && dialect.dollarQuotes;
                Check(text, d);
            }
    return 0;
}
