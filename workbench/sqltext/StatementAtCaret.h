// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statement around a caret in an editor holding several statements.
// Statements end at ";" and at blank lines; a ";" or a blank line inside a
// quoted text ('...', "...", `...`), a comment (-- to the line's end, /* */)
// or a PostgreSQL dollar-quoted body ($$...$$, $tag$...$tag$) ends nothing.
// Offsets are bytes of the UTF-8 text, as the editor counts its positions.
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
// its closing ";". A caret right after a ";" is in the statement that ";"
// ends. A caret where there is no statement (a blank line, the blanks or
// comments after the last ";") takes the nearest statement before it, or
// else the one after it. An empty range when the text holds no statement.
TextRange StatementAt(std::string_view text, std::size_t caret);

// Every statement of the text in order, each as StatementAt gives it (no
// blanks around it, no closing ";"); stretches of only blanks and comments
// are none.
std::vector<TextRange> Statements(std::string_view text);

} // namespace vostrel
