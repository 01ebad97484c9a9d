// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one reading of SQL text that the editor's services share: the text cut
// into words, quoted texts and names, comments, dollar-quoted bodies, blanks,
// line breaks and single marks, as a dialect (SqlDialect.h) says its engine
// reads them. A quoted text, comment or body left open runs to the end of
// the text; a doubled quote stays inside its quoted text. Each service keeps
// its own rule on top: the statement at the caret cuts at ";" (and at blank
// lines), completion reads names, the parameter check looks for ":name"
// outside quotes (comments and dollar quotes are not its business: it reads
// with them off).
#include "workbench/sqltext/SqlDialect.h"

#include <cstddef>
#include <string_view>

namespace vostrel {

// A byte of a name: ASCII letters and digits, "_", "$", and every byte of a
// UTF-8 sequence beyond ASCII.
constexpr bool IsNameByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A blank within a line (a line break is a token of its own).
constexpr bool IsSqlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

enum class SqlTokenKind {
    Word,         // a run of name bytes
    Quoted,       // quotes included: '...', "...", `...`, [...]; a prefix (E, U&, ...) first where the dialect has one
    DollarQuoted, // the tags included
    LineComment,  // "--" or "#" up to the line break, which is not part of it
    BlockComment, // "/*" to "*/" included
    Blank,        // a run of blanks within a line
    LineBreak,    // one "\n"
    Mark,         // any other single byte; a backslash and the byte after it where the dialect pairs them
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Mark;
    std::size_t begin = 0;
    std::size_t end = 0; // one past the last byte; never before begin + 1
};

class SqlScanner {
public:
    explicit SqlScanner(std::string_view text, const SqlDialect& dialect = kGenericSql) : text_(text), dialect_(dialect)
    {}

    // The next token, or false at the end of the text.
    bool Next(SqlToken& token);
    // Goes on reading at offset: past a part the caller has read by its own rule.
    void MoveTo(std::size_t offset) { at_ = offset < text_.size() ? offset : text_.size(); }

private:
    std::size_t DollarTagAt(std::size_t i) const;
    std::size_t EndOf(std::string_view closer, std::size_t from) const;
    std::size_t QuotedEnd(std::size_t from, char quote, bool escapes) const;
    std::size_t NestedCommentEnd(std::size_t from) const;
    std::size_t PrefixedQuote(std::size_t i, bool& escapes) const;
    bool LineCommentAt(std::size_t i) const;

    std::string_view text_;
    SqlDialect dialect_;
    std::size_t at_ = 0;
    // Only blanks and comments since the text's start or the last ";".
    bool statementStart_ = true;
};

} // namespace vostrel
