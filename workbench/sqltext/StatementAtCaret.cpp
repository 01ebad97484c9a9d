// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sqltext/StatementAtCaret.h"

#include "workbench/sqltext/SqlScanner.h"

#include <vector>

namespace vostrel {

namespace {

bool IsBlank(char c) { return IsSqlBlank(c) || c == '\n'; }

// A stretch between two statement ends. `end` includes the closing ";".
struct Piece {
    std::size_t begin;
    std::size_t end;
    bool code; // holds something besides blanks and comments
};

// Cuts the text at every ";" and blank line that is code, not quoted text or comment.
std::vector<Piece> Pieces(std::string_view text)
{
    std::vector<Piece> pieces;
    Piece piece{0, 0, false};
    bool lineBlank = true; // the current line so far holds only blanks, outside any literal
    const auto close = [&](std::size_t end, std::size_t next) {
        piece.end = end;
        pieces.push_back(piece);
        piece = Piece{next, next, false};
    };
    SqlScanner scanner(text);
    SqlToken token;
    while (scanner.Next(token)) {
        switch (token.kind) {
        case SqlTokenKind::LineBreak:
            // A line of blanks ends the statement before it; the blank
            // line itself belongs to no statement.
            if (lineBlank && piece.code) {
                const std::size_t i = token.begin;
                const std::size_t lineStart = text.rfind('\n', i == 0 ? 0 : i - 1);
                close(lineStart == std::string_view::npos ? 0 : lineStart, i + 1);
            }
            lineBlank = true;
            break;
        case SqlTokenKind::Blank:
            break;
        case SqlTokenKind::LineComment:
        case SqlTokenKind::BlockComment:
            lineBlank = false;
            break;
        default:
            lineBlank = false;
            if (token.kind == SqlTokenKind::Mark && text[token.begin] == ';')
                close(token.end, token.end);
            else
                piece.code = true;
        }
    }
    close(text.size(), text.size());
    return pieces;
}

TextRange Trimmed(std::string_view text, const Piece& piece)
{
    std::size_t begin = piece.begin;
    std::size_t end = piece.end;
    if (end > begin && text[end - 1] == ';')
        --end;
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return {begin, end};
}

} // namespace

TextRange StatementAt(std::string_view text, std::size_t caret)
{
    if (caret > text.size())
        caret = text.size();
    const std::vector<Piece> pieces = Pieces(text);
    // The piece the caret is in: a caret at a piece's end (right after its
    // ";") is still in it; one on a blank line is in none, and lands on the
    // first piece after it.
    std::size_t at = 0;
    while (at + 1 < pieces.size() && caret > pieces[at].end)
        ++at;
    const bool inside = caret >= pieces[at].begin && caret <= pieces[at].end;
    if (inside && pieces[at].code)
        return Trimmed(text, pieces[at]);
    // No statement here: the nearest before the caret, or else after it.
    for (std::size_t k = at; k-- > 0;)
        if (pieces[k].code)
            return Trimmed(text, pieces[k]);
    for (std::size_t k = at; k < pieces.size(); ++k)
        if (pieces[k].code)
            return Trimmed(text, pieces[k]);
    return {};
}

std::vector<TextRange> Statements(std::string_view text)
{
    std::vector<TextRange> statements;
    for (const Piece& piece : Pieces(text))
        if (piece.code)
            statements.push_back(Trimmed(text, piece));
    return statements;
}

} // namespace vostrel
