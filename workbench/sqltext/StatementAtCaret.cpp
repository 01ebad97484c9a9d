#include "workbench/sqltext/StatementAtCaret.h"

#include <vector>

namespace vostrel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool StartsTag(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool InTag(char c) { return StartsTag(c) || (c >= '0' && c <= '9'); }
bool InWord(char c) { return InTag(c) || c == '$' || static_cast<unsigned char>(c) >= 0x80; }

// The length of the dollar-quote opener at i ("$$" or "$tag$"), or 0. A "$"
// inside a word (PostgreSQL allows it in names) or before a digit ($1, a
// positional parameter) opens nothing.
std::size_t DollarTagAt(std::string_view text, std::size_t i)
{
    if (text[i] != '$' || (i > 0 && InWord(text[i - 1])))
        return 0;
    std::size_t j = i + 1;
    if (j < text.size() && StartsTag(text[j]))
        while (j < text.size() && InTag(text[j]))
            ++j;
    return j < text.size() && text[j] == '$' ? j + 1 - i : 0;
}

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
    std::size_t i = 0;
    const auto close = [&](std::size_t end, std::size_t next) {
        piece.end = end;
        pieces.push_back(piece);
        piece = Piece{next, next, false};
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            // A line of blanks ends the statement before it; the blank
            // line itself belongs to no statement.
            if (lineBlank && piece.code) {
                const std::size_t lineStart = text.rfind('\n', i == 0 ? 0 : i - 1);
                close(lineStart == std::string_view::npos ? 0 : lineStart, i + 1);
            }
            lineBlank = true;
            ++i;
            continue;
        }
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        lineBlank = false;
        if (c == ';') {
            close(i + 1, i + 1);
            ++i;
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            const std::size_t eol = text.find('\n', i);
            i = eol == std::string_view::npos ? text.size() : eol;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t stop = text.find("*/", i + 2);
            i = stop == std::string_view::npos ? text.size() : stop + 2;
        } else if (c == '\'' || c == '"' || c == '`') {
            // A doubled quote closes and reopens: the same result.
            const std::size_t stop = text.find(c, i + 1);
            i = stop == std::string_view::npos ? text.size() : stop + 1;
            piece.code = true;
        } else if (const std::size_t tag = DollarTagAt(text, i)) {
            const std::size_t stop = text.find(text.substr(i, tag), i + tag);
            i = stop == std::string_view::npos ? text.size() : stop + tag;
            piece.code = true;
        } else {
            piece.code = true;
            ++i;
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
