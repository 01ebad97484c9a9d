// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sqltext/StatementAtCaret.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vostrel;

namespace {
// The statement StatementAt picks in a text whose "|" marks the caret.
std::string At(std::string marked, const SqlDialect& dialect = kGenericSql)
{
    // The caret is a byte offset, not a count of characters: in "zażółć;| b" the six letters take
    // ten bytes and the caret is 11. Once the bar is erased, the same offset points at the byte
    // that followed it. A row without a bar would make erase throw std::out_of_range, and a second
    // bar would stay in the text as SQL.
    const std::size_t caret = marked.find('|');
    marked.erase(caret, 1);
    const TextRange r = StatementAt(marked, caret, dialect);
    // The range counts bytes of the text without its bar, so it must be cut from marked after the
    // erase. An empty range, as for ";;|;", becomes "".
    return marked.substr(r.begin, r.end - r.begin);
}
} // namespace

// The picked text leaves out the ";" that ends it and the blanks around it, but keeps the line
// breaks and comments inside, which is why the expected strings can be compared byte for byte.
TEST(StatementAtCaret, TableOfCases)
{
    const struct {
        const char* text; // "|" is the caret
        const char* statement;
    } cases[] = {
        {"select| 1", "select 1"},
        {"|select 1", "select 1"},
        {"select 1|", "select 1"},
        {"sel|ect 1; select 2", "select 1"},
        {"select 1; sel|ect 2", "select 2"},
        {"select 1;| select 2", "select 1"}, // right after ";": the statement it ends
        {"select 1; |select 2", "select 2"},
        {"select 1;\n|select 2;", "select 2"},
        {"select 1;\nselect 2;|", "select 2"},
        {"select 1;\nselect 2;\n|", "select 2"}, // past the last ";": the statement before
        {"select 1;   |", "select 1"},
        {"select 1\n\nsel|ect 2", "select 2"}, // a blank line ends a statement
        {"select 1\n|\nselect 2", "select 1"}, // on the blank line: the statement before
        {"select 1\n  \t|\nselect 2", "select 1"},
        {"|\n\nselect 2", "select 2"}, // nothing before: the statement after
        {"select *\nfrom t|\nwhere a = 1\n\nselect 2", "select *\nfrom t\nwhere a = 1"},
        {"select 'a;|b' from t; select 2", "select 'a;b' from t"}, // ";" in a string
        {"select 'it''s; x' |from t; select 2", "select 'it''s; x' from t"},
        {"select \"a;b\"| from t; x", "select \"a;b\" from t"},
        {"select 'a\n\nb' |from t", "select 'a\n\nb' from t"}, // a blank line in a string
        {"select 1 -- one; |two\nfrom t; select 2", "select 1 -- one; two\nfrom t"},
        {"select 1 -- one;\n\nselect| 2", "select 2"},
        {"select| 1 -- one;\n\nselect 2", "select 1 -- one;"}, // a blank line ends it, not the ";" of its comment
        {"select 1 /* a; \n\n b| */ from t; select 2", "select 1 /* a; \n\n b */ from t"},
        {"select 1;\n-- a no|te\nselect 2", "-- a note\nselect 2"}, // a comment leads the next statement
        {"select 1;\n-- a no|te", "select 1"},                      // a comment alone is no statement
        {"create function f() returns int as $$ select 1; |$$ language sql; select 2",
         "create function f() returns int as $$ select 1; $$ language sql"},
        {"do $body$ begin; end |$body$; select 2", "do $body$ begin; end $body$"},
        {"do $b$ $$; $$ |$b$; x", "do $b$ $$; $$ $b$"}, // only the same tag closes
        {"select $1;| select 2", "select $1"},          // a positional parameter is no dollar quote
        {"select a$b;| x", "select a$b"},
        {"select 'open;| and on", "select 'open; and on"}, // an unclosed literal runs to the end
        {"zażółć;| b", "zażółć"},
        {"|", ""},
        {"  \n\n |  ", ""},
        {";;|;", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(At(c.text), c.statement) << c.text;
}

TEST(StatementAtCaret, CaretPastTheEndIsAtTheEnd)
{
    // This calls StatementAt directly because a bar in At can't stand beyond the text. The text is
    // 18 bytes long, so caret 1000 counts as 18 and picks the second statement: "select 1;" fills
    // bytes 0 to 8, the blank is byte 9, and "select 2" runs from 10 up to 18.
    const TextRange r = StatementAt("select 1; select 2", 1000);
    EXPECT_EQ(r.begin, 10u);
    EXPECT_EQ(r.end, 18u);
}

namespace {
std::vector<std::string> All(std::string_view text, const SqlDialect& dialect = kGenericSql)
{
    std::vector<std::string> out;
    // The ranges are offsets into text, copied out here so that they compare with a plain list of
    // strings. emplace_back is needed, as a std::string is made from a string_view only
    // explicitly.
    for (const TextRange r : Statements(text, dialect))
        out.emplace_back(text.substr(r.begin, r.end - r.begin));
    return out;
}
} // namespace

TEST(StatementAtCaret, EveryStatementOfAScript)
{
    using List = std::vector<std::string>;
    const struct {
        const char* text;
        List statements;
    } cases[] = {
        {"select 1; select 2;\nselect 3", List{"select 1", "select 2", "select 3"}},
        // Only a ";" ends a script's statement, not a blank line.
        {"select 1\n\nselect 2\n  \nselect 3;", List{"select 1\n\nselect 2\n  \nselect 3"}},
        {"with a as (select 1 as x)\n\nselect x from a;", List{"with a as (select 1 as x)\n\nselect x from a"}},
        {"select 'a;b'; select \"c\n\nd\"; select 3", List{"select 'a;b'", "select \"c\n\nd\"", "select 3"}},
        {"-- lead\nselect 1; /* ; */ select 2 -- ;\n;", List{"-- lead\nselect 1", "/* ; */ select 2 -- ;"}},
        {"do $b$ begin; end $b$;\r\nselect 2;\r\n\r\nselect 3", List{"do $b$ begin; end $b$", "select 2", "select 3"}},
        {"select 1;;\n;  -- only a comment\n", List{"select 1"}},
        {"", List{}},
        {"  \n\n ; -- \n", List{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(All(c.text), c.statements) << c.text;
        // The same scanner as the caret's: a caret at each statement that
        // holds no blank line finds it.
        for (const TextRange r : Statements(c.text)) {
            // StatementAt stops at a blank line where Statements reads on: a caret at the start of
            // "select 1\n\nselect 2" would find just "select 1". The test for "\n\n" is a plain
            // search, so it also passes over a statement whose blank line is inside quotes, such
            // as the one with "c\n\nd".
            if (std::string_view(c.text).substr(r.begin, r.end - r.begin).find("\n\n") != std::string_view::npos)
                continue;
            // Offsets are compared rather than texts, so finding an equal statement elsewhere in
            // the script would still fail. In "select 1; select 2;\nselect 3" the second range is
            // 10 to 18, and a caret at 10 must give both numbers back.
            const TextRange at = StatementAt(c.text, r.begin);
            EXPECT_EQ(at.begin, r.begin) << c.text;
            EXPECT_EQ(at.end, r.end) << c.text;
        }
    }
}

TEST(StatementAtCaret, EachEngineEndsAStatementWhereItsClientDoes)
{
    using List = std::vector<std::string>;
    SqlDialect mariaPlain = kMariaSql;
    // With the escape off, the quote after the backslash closes the literal, so the ";" in "select
    // 'it\'s; fine';" ends a statement. The last quote then opens a new literal that runs to the
    // end and takes the final ";" with it, giving "fine';".
    mariaPlain.backslashEscapes = false; // sql_mode NO_BACKSLASH_ESCAPES
    const struct {
        const char* engine;
        // A reference, so mariaPlain must be declared before the table and live as long as it
        // does.
        const SqlDialect& dialect;
        const char* text;
        List statements;
    } cases[] = {
        {"generic", kGenericSql, "select 'it\\'s; fine';",
         List{"select 'it\\'s", "fine';"}}, // the last quote runs to the end
        {"MariaDB", kMariaSql, "select 'it\\'s; fine';", List{"select 'it\\'s; fine'"}},
        {"MariaDB", kMariaSql, "select \"a\\\";b\", `c\\`; select 2", List{"select \"a\\\";b\", `c\\`", "select 2"}},
        {"MariaDB", mariaPlain, "select 'it\\'s; fine';", List{"select 'it\\'s", "fine';"}},
        {"MariaDB", kMariaSql, "select 1 # one; two\n, 2; select 3", List{"select 1 # one; two\n, 2", "select 3"}},
        {"MariaDB", kMariaSql, "select 1 --x;\nselect 2 -- y;\n;", List{"select 1 --x", "select 2 -- y;"}},
        {"MariaDB", kMariaSql, "/*!40101 set @a = 1 */;\n/* c */;select 2", List{"/*!40101 set @a = 1 */", "select 2"}},
        {"generic", kGenericSql, "/*!40101 set @a = 1 */;\nselect 2", List{"select 2"}},
        {"PostgreSQL", kPostgresSql, "select E'a\\';b'; select 'c\\';d'",
         List{"select E'a\\';b'", "select 'c\\'", "d'"}},
        {"PostgreSQL", kPostgresSql, "select 1 /* a /* b; */ c; */; select 2",
         List{"select 1 /* a /* b; */ c; */", "select 2"}},
        {"generic", kGenericSql, "select 1 /* a /* b; */ c; */; select 2",
         List{"select 1 /* a /* b; */ c", "*/", "select 2"}},
        {"PostgreSQL", kPostgresSql, "select $q$a;b$q$, `c;d`", List{"select $q$a;b$q$, `c", "d`"}},
        {"PostgreSQL", kPostgresSql, "select (1; 2); select 3", List{"select (1; 2)", "select 3"}},
        {"PostgreSQL", kPostgresSql,
         "create or replace function f() returns int begin atomic select case when true then 1 end; end; select 2",
         List{"create or replace function f() returns int begin atomic select case when true then 1 end; end",
              "select 2"}},
        {"PostgreSQL", kPostgresSql, "begin; select 1; end;", List{"begin", "select 1", "end"}},
        {"SQLite", kSqliteSql, "select [a;b], 'c\\'; select $$d;e$$", List{"select [a;b], 'c\\'", "select $$d", "e$$"}},
        {"SQLite", kSqliteSql, "create temp trigger t after insert on x begin select 1; delete from y; end; select 2",
         List{"create temp trigger t after insert on x begin select 1; delete from y; end", "select 2"}},
        {"SQLite", kSqliteSql, "/* a /* b */ select 1; */", List{"/* a /* b */ select 1", "*/"}},
    };
    // The engine's name goes into the failure message because the text alone would not tell which
    // dialect failed.
    for (const auto& c : cases)
        EXPECT_EQ(All(c.text, c.dialect), c.statements) << c.engine << ": " << c.text;

    // Ctrl+Enter reads the same way, and a blank line still ends its statement.
    EXPECT_EQ(At("select 'it\\'s;| fine'; select 2", kMariaSql), "select 'it\\'s; fine'");
    // The ";" under the caret belongs to a "#" comment, which ends at the line break, so the
    // statement goes on through "from t".
    EXPECT_EQ(At("select 1 # a;| b\nfrom t; select 2", kMariaSql), "select 1 # a; b\nfrom t");
    EXPECT_EQ(At("select E'a\\';|b'; select 2", kPostgresSql), "select E'a\\';b'");
    // The same kind of text comes back whole from Statements, as a script's statement. Here the
    // caret is after the blank line, so the "with" part is left out.
    EXPECT_EQ(At("with a as (select 1 as x)\n\nselect| x from a;", kPostgresSql), "select x from a");
}
