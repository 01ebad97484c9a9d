// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sqltext/StatementAtCaret.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vostrel;

namespace {
// The statement StatementAt picks in a text whose "|" marks the caret.
std::string At(std::string marked)
{
    const std::size_t caret = marked.find('|');
    marked.erase(caret, 1);
    const TextRange r = StatementAt(marked, caret);
    return marked.substr(r.begin, r.end - r.begin);
}
} // namespace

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
    const TextRange r = StatementAt("select 1; select 2", 1000);
    EXPECT_EQ(r.begin, 10u);
    EXPECT_EQ(r.end, 18u);
}

namespace {
std::vector<std::string> All(std::string_view text)
{
    std::vector<std::string> out;
    for (const TextRange r : Statements(text))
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
        {"select 1\n\nselect 2\n  \nselect 3;", List{"select 1", "select 2", "select 3"}},
        {"select 'a;b'; select \"c\n\nd\"; select 3", List{"select 'a;b'", "select \"c\n\nd\"", "select 3"}},
        {"-- lead\nselect 1; /* ; */ select 2 -- ;\n;", List{"-- lead\nselect 1", "/* ; */ select 2 -- ;"}},
        {"do $b$ begin; end $b$;\r\nselect 2;\r\n\r\nselect 3", List{"do $b$ begin; end $b$", "select 2", "select 3"}},
        {"select 1;;\n;  -- only a comment\n", List{"select 1"}},
        {"", List{}},
        {"  \n\n ; -- \n", List{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(All(c.text), c.statements) << c.text;
        // The same scanner as the caret's: a caret at each statement finds it.
        for (const TextRange r : Statements(c.text)) {
            const TextRange at = StatementAt(c.text, r.begin);
            EXPECT_EQ(at.begin, r.begin) << c.text;
            EXPECT_EQ(at.end, r.end) << c.text;
        }
    }
}
