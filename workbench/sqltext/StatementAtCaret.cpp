// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sqltext/StatementAtCaret.h"

#include "systools/Ascii.h"
#include "workbench/sqltext/SqlScanner.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vostrel {

namespace {

bool IsBlank(char c) { return IsSqlBlank(c) || c == '\n'; }

// Whether a ";" ends the statement it stands in, as the engine's client
// decides: it follows the statement's words and parentheses.
class EndRule {
public:
    explicit EndRule(const SqlDialect& dialect) : dialect_(dialect) {}

    // variable: the word follows a single ":" (psql reads ":name" as one of its variables).
    void Word(std::string_view word, bool variable)
    {
        if (dialect_.psqlBlocks && !variable)
            PsqlWord(word);
        if (dialect_.triggerBodies)
            Trigger(TriggerToken(word));
    }
    void Other(char mark)
    {
        if (dialect_.psqlBlocks) {
            if (mark == '(')
                ++parentheses_;
            else if (mark == ')' && parentheses_ > 0)
                --parentheses_;
        }
        if (dialect_.triggerBodies)
            Trigger(kOther);
    }
    // At a ";": true when it ends the statement, and the next begins afresh.
    bool Semicolon()
    {
        bool ends = parentheses_ == 0 && begins_ == 0;
        if (dialect_.triggerBodies) {
            Trigger(kSemicolon);
            ends = trigger_ == kStart;
        }
        if (ends)
            Reset();
        return ends;
    }
    void Reset()
    {
        parentheses_ = 0;
        begins_ = 0;
        words_ = 0;
        leading_ = {};
        trigger_ = kStart;
    }

private:
    // psql's heuristic: a statement that begins CREATE [OR REPLACE]
    // FUNCTION or PROCEDURE counts BEGIN (and, inside one, CASE) against
    // END outside parentheses.
    void PsqlWord(std::string_view word)
    {
        const char first = word[0];
        if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_' ||
              static_cast<unsigned char>(first) >= 0x80))
            return; // a number, not a name
        if (words_ == 0)
            leading_ = {};
        for (const std::string_view kept : {"create", "function", "procedure", "or", "replace"})
            if (EqualIgnoringAsciiCase(word, kept) && words_ < leading_.size())
                leading_[words_] = kept[0];
        ++words_;
        const auto& l = leading_;
        const bool routine =
            l[0] == 'c' && (l[1] == 'f' || l[1] == 'p' || (l[1] == 'o' && l[2] == 'r' && (l[3] == 'f' || l[3] == 'p')));
        if (!routine || parentheses_ > 0)
            return;
        if (EqualIgnoringAsciiCase(word, "begin"))
            ++begins_;
        else if (EqualIgnoringAsciiCase(word, "case") && begins_ > 0)
            ++begins_;
        else if (EqualIgnoringAsciiCase(word, "end") && begins_ > 0)
            --begins_;
    }

    // sqlite3_complete's states and tokens.
    enum : std::uint8_t { kInvalid, kStart, kNormal, kExplain, kCreate, kTrigger, kSemi, kEnd };
    enum : std::uint8_t { kSemicolon, kSpace, kOther, kExplainWord, kCreateWord, kTemp, kTriggerWord, kEndWord };
    static std::uint8_t TriggerToken(std::string_view word)
    {
        if (EqualIgnoringAsciiCase(word, "create"))
            return kCreateWord;
        if (EqualIgnoringAsciiCase(word, "trigger"))
            return kTriggerWord;
        if (EqualIgnoringAsciiCase(word, "temp") || EqualIgnoringAsciiCase(word, "temporary"))
            return kTemp;
        if (EqualIgnoringAsciiCase(word, "end"))
            return kEndWord;
        if (EqualIgnoringAsciiCase(word, "explain"))
            return kExplainWord;
        return kOther;
    }
    void Trigger(std::uint8_t token)
    {
        static constexpr std::uint8_t kMoves[8][8] = {
            {1, 0, 2, 3, 4, 2, 2, 2}, // invalid
            {1, 1, 2, 3, 4, 2, 2, 2}, // start
            {1, 2, 2, 2, 2, 2, 2, 2}, // normal
            {1, 3, 3, 2, 4, 2, 2, 2}, // explain
            {1, 4, 2, 2, 2, 4, 5, 2}, // create
            {6, 5, 5, 5, 5, 5, 5, 5}, // trigger
            {6, 6, 5, 5, 5, 5, 5, 7}, // semi
            {1, 7, 5, 5, 5, 5, 5, 5}, // end
        };
        trigger_ = kMoves[trigger_][token];
    }

    SqlDialect dialect_;
    std::size_t parentheses_ = 0;
    std::size_t begins_ = 0;
    std::size_t words_ = 0;
    std::array<char, 4> leading_{};
    std::uint8_t trigger_ = kStart;
};

// A stretch between two statement ends. `end` includes the closing ";".
struct Piece {
    std::size_t begin;
    std::size_t end;
    bool code;      // holds something besides blanks and comments
    bool semicolon; // ended by a ";" (not a blank line or the text's end)
};

// Cuts the text at every ";" that ends a statement, and with blankLines at
// every blank line that is not inside a quoted text or comment.
std::vector<Piece> Pieces(std::string_view text, const SqlDialect& dialect, bool blankLines)
{
    std::vector<Piece> pieces;
    Piece piece{0, 0, false, false};
    EndRule rule(dialect);
    bool lineBlank = true; // the current line so far holds only blanks, outside any literal
    const auto close = [&](std::size_t end, std::size_t next, bool semicolon = false) {
        piece.end = end;
        piece.semicolon = semicolon;
        pieces.push_back(piece);
        piece = Piece{next, next, false, false};
        rule.Reset();
    };
    SqlScanner scanner(text, dialect);
    SqlToken token;
    while (scanner.Next(token)) {
        switch (token.kind) {
        case SqlTokenKind::LineBreak:
            // A line of blanks ends the statement before it; the blank
            // line itself belongs to no statement.
            if (blankLines && lineBlank && piece.code) {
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
        case SqlTokenKind::Word:
            lineBlank = false;
            piece.code = true;
            rule.Word(text.substr(token.begin, token.end - token.begin),
                      token.begin > 0 && text[token.begin - 1] == ':' &&
                          (token.begin == 1 || text[token.begin - 2] != ':'));
            break;
        default:
            lineBlank = false;
            if (token.kind == SqlTokenKind::Mark && text[token.begin] == ';') {
                if (rule.Semicolon())
                    close(token.end, token.end, true);
                else
                    piece.code = true; // inside a body, which is code already
            } else {
                piece.code = true;
                rule.Other(text[token.begin]);
            }
        }
    }
    close(text.size(), text.size());
    return pieces;
}

TextRange Trimmed(std::string_view text, const Piece& piece)
{
    std::size_t begin = piece.begin;
    std::size_t end = piece.end;
    if (piece.semicolon)
        --end;
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return {begin, end};
}

} // namespace

TextRange StatementAt(std::string_view text, std::size_t caret, const SqlDialect& dialect)
{
    if (caret > text.size())
        caret = text.size();
    const std::vector<Piece> pieces = Pieces(text, dialect, true);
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

std::vector<TextRange> Statements(std::string_view text, const SqlDialect& dialect)
{
    std::vector<TextRange> statements;
    for (const Piece& piece : Pieces(text, dialect, false))
        if (piece.code)
            statements.push_back(Trimmed(text, piece));
    return statements;
}

} // namespace vostrel
