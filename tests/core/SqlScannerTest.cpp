// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sqltext/SqlScanner.h"

#include <gtest/gtest.h>

#include <string>

using namespace vostrel;

namespace {

// The tokens of text, each as its kind's letter and its bytes in brackets:
// W word, Q quoted, D dollar-quoted, L line comment, C block comment,
// B blank, N line break, M mark.
std::string Read(std::string_view text, const SqlDialect& dialect = kGenericSql)
{
    static const char kLetters[] = "WQDLCBNM";
    std::string out;
    SqlScanner scanner(text, dialect);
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
        {"'it''s' \"x\"`y`", "Q['it''s']B[ ]Q[\"x\"]Q[`y`]"},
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
    SqlDialect unread;
    unread.comments = false;
    unread.dollarQuotes = false;
    EXPECT_EQ(Read("-- :a /* $$x$$", unread), "M[-]M[-]B[ ]M[:]W[a]B[ ]M[/]M[*]B[ ]W[$$x$$]");
}

TEST(SqlScanner, EachEngineReadsItsOwnWay)
{
    SqlDialect mariaPlain = kMariaSql;
    mariaPlain.backslashEscapes = false; // sql_mode NO_BACKSLASH_ESCAPES
    SqlDialect mariaAnsi = kMariaSql;
    mariaAnsi.doubleQuotedNames = true; // sql_mode ANSI_QUOTES
    SqlDialect postgresEscapes = kPostgresSql;
    postgresEscapes.backslashEscapes = true; // standard_conforming_strings off
    const struct {
        const char* engine;
        const SqlDialect& dialect;
        const char* text;
        const char* tokens;
    } cases[] = {
        {"generic", kGenericSql, "'a\\'b' # c", "Q['a\\']W[b]Q[' # c]"},
        {"MariaDB", kMariaSql, "'a\\'b' \"c\\\"\" `d\\`", "Q['a\\'b']B[ ]Q[\"c\\\"\"]B[ ]Q[`d\\`]"},
        {"MariaDB", kMariaSql, "a # b;\n--x -- y\n--", "W[a]B[ ]L[# b;]N[\n]M[-]M[-]W[x]B[ ]L[-- y]N[\n]L[--]"},
        // Leading a statement, "--" is a comment all the same, as the client reads it.
        {"MariaDB", kMariaSql, "--x\n/**/ --y\na;--z", "L[--x]N[\n]C[/**/]B[ ]L[--y]N[\n]W[a]M[;]L[--z]"},
        {"MariaDB", kMariaSql, "/*!40101 x */ /*M!1 y */ /* z */",
         "M[/]M[*]M[!]W[40101]B[ ]W[x]B[ ]M[*]M[/]B[ ]M[/]M[*]W[M]M[!]W[1]B[ ]W[y]B[ ]M[*]M[/]B[ ]C[/* z */]"},
        {"MariaDB", mariaPlain, "'a\\'b'", "Q['a\\']W[b]Q[']"},
        {"MariaDB", mariaAnsi, "\"a\\\"b\" 'c\\''", "Q[\"a\\\"]W[b]Q[\" 'c\\'']"},
        {"PostgreSQL", postgresEscapes, "'a\\'b' n'\\'' x'\\' \"c\\\"",
         "Q['a\\'b']B[ ]Q[n'\\'']B[ ]Q[x'\\']B[ ]Q[\"c\\\"]"},
        // Outside quotes a backslash takes the next byte along, as the client reads it.
        {"MariaDB", mariaPlain, "\\'a", "M[\\']W[a]"},
        {"PostgreSQL", kPostgresSql, "E'a\\'b' e'' 'c\\' x'1' U&'d' U&\"e\" `f`",
         "Q[E'a\\'b']B[ ]Q[e'']B[ ]Q['c\\']B[ ]Q[x'1']B[ ]Q[U&'d']B[ ]Q[U&\"e\"]B[ ]M[`]W[f]M[`]"},
        {"PostgreSQL", kPostgresSql, "xE'a\\'", "W[xE]Q['a\\']"},
        // A quote after a line break is a text of its own, as psql reads it.
        {"PostgreSQL", kPostgresSql, "E'a'\n'b\\'c'", "Q[E'a']N[\n]Q['b\\']W[c]Q[']"},
        {"PostgreSQL", kPostgresSql, "E'a' 'b'", "Q[E'a']B[ ]Q['b']"},
        {"PostgreSQL", kPostgresSql, "/* a /* b; */ c; */d /* open /* */",
         "C[/* a /* b; */ c; */]W[d]B[ ]C[/* open /* */]"},
        {"PostgreSQL", kPostgresSql, "$\xC5\xBC$ ; $\xC5\xBC$", "D[$\xC5\xBC$ ; $\xC5\xBC$]"},
        {"SQLite", kSqliteSql, "[a;b]`c` 'd\\'e' $$f$$ /* g /* */",
         "Q[[a;b]]Q[`c`]B[ ]Q['d\\']W[e]Q[' $$f$$ /* g /* */]"},
        {"SQLite", kSqliteSql, "$$f$$ /* g /* */ */", "W[$$f$$]B[ ]C[/* g /* */]B[ ]M[*]M[/]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.text, c.dialect), c.tokens) << c.engine << ": " << c.text;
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
