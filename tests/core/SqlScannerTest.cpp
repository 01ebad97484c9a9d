// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sqltext/SqlScanner.h"

#include <gtest/gtest.h>

#include <string>

using namespace vostrel;

namespace {

// The tokens of text, each as its kind's letter and its bytes in brackets:
// W word, Q quoted, D dollar-quoted, L line comment, C block comment,
// B blank, N line break, M mark.
std::string Read(std::string_view text, SqlScanner::Options options = {})
{
    static const char kLetters[] = "WQDLCBNM";
    std::string out;
    SqlScanner scanner(text, options);
    SqlToken token;
    while (scanner.Next(token))
        out += std::string(1, kLetters[static_cast<int>(token.kind)]) + "[" +
               std::string(text.substr(token.begin, token.end - token.begin)) + "]";
    return out;
}

TEST(SqlScanner, TableOfTexts)
{
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"select a1,b from t;", "W[select]B[ ]W[a1]M[,]W[b]B[ ]W[from]B[ ]W[t]M[;]"},
        {"'it''s' \"x\"`y`", "Q['it']Q['s']B[ ]Q[\"x\"]Q[`y`]"},
        {"'open to the end", "Q['open to the end]"},
        {"a--x;\nb", "W[a]L[--x;]N[\n]W[b]"},
        {"a/*x\n;*/b /* open", "W[a]C[/*x\n;*/]W[b]B[ ]C[/* open]"},
        {"$$a;'b$$ $tag$ $$ ; $tag$", "D[$$a;'b$$]B[ ]D[$tag$ $$ ; $tag$]"},
        // A "$" in a name or before a digit opens no body.
        {"a$$b $1 x$y$", "W[a$$b]B[ ]W[$1]B[ ]W[x$y$]"},
        {"$$a$$$$b$$", "D[$$a$$]W[$$b$$]"},
        {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \t\r\n-/", "W[za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87]B[ \t\r]N[\n]M[-]M[/]"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.text), c.tokens) << c.text;
}

TEST(SqlScanner, CommentsAndDollarQuotesCanBeLeftUnread)
{
    EXPECT_EQ(Read("-- :a /* $$x$$", {.comments = false, .dollarQuotes = false}),
              "M[-]M[-]B[ ]M[:]W[a]B[ ]M[/]M[*]B[ ]W[$$x$$]");
}

TEST(SqlScanner, GoesOnWhereTheCallerSays)
{
    const std::string_view text = "a 'b' c";
    SqlScanner scanner(text);
    SqlToken token;
    scanner.MoveTo(3);
    ASSERT_TRUE(scanner.Next(token));
    EXPECT_EQ(text.substr(token.begin, token.end - token.begin), "b");
    scanner.MoveTo(100);
    EXPECT_FALSE(scanner.Next(token));
}

} // namespace
