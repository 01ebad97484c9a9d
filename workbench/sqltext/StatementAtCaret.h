// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statements of an editor's text, read as a dialect (SqlDialect.h) says
// its engine reads them. A statement ends at a ";" outside quoted texts,
// comments and dollar-quoted bodies, where the engine's own client ends one
// (psql not inside parentheses or a function's BEGIN ... END, sqlite3 not
// inside a trigger's body). The statement at the caret also ends at a blank
// line; a script's statements do not. Offsets are bytes of the UTF-8 text,
// as the editor counts its positions.
#include "workbench/sqltext/SqlDialect.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace vostrel {

struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0; // one past the last byte
    bool Empty() const { return begin == end; }
};

// The statement the caret is in, without the blanks around it and without
// its closing ";"; statements end at ";" and at blank lines. A caret right
// after a ";" is in the statement that ";" ends. A caret where there is no
// statement (a blank line, the blanks or comments after the last ";") takes
// the nearest statement before it, or else the one after it. An empty range
// when the text holds no statement.
TextRange StatementAt(std::string_view text, std::size_t caret, const SqlDialect& dialect = kGenericSql);

// Every statement of a script in order, ended only by ";" (the text after
// the last one is the last statement), each without the blanks around it
// and without its closing ";"; stretches of only blanks and comments are none.
std::vector<TextRange> Statements(std::string_view text, const SqlDialect& dialect = kGenericSql);

} // namespace vostrel
