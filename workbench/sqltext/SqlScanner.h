// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one reading of SQL text that the editor's services share: the text cut
// into words, quoted texts ('...', "...", `...`), comments (-- to the line's
// end, /* */), PostgreSQL dollar-quoted bodies ($$...$$, $tag$...$tag$),
// blanks, line breaks and single marks. A quoted text, comment or body left
// open runs to the end of the text; a doubled quote closes and reopens (two
// tokens, the same reading). Each service keeps its own rule on top: the
// statement at the caret cuts at ";" and blank lines, completion reads names,
// the parameter check looks for ":name" outside quotes (comments and dollar
// quotes are not its business: it reads with them off).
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
    Quoted,       // quotes included; the quote is the first byte
    DollarQuoted, // the tags included
    LineComment,  // "--" up to the line break, which is not part of it
    BlockComment, // "/*" to "*/" included
    Blank,        // a run of blanks within a line
    LineBreak,    // one "\n"
    Mark,         // any other single byte
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Mark;
    std::size_t begin = 0;
    std::size_t end = 0; // one past the last byte; never before begin + 1
};

class SqlScanner {
public:
    struct Options {
        bool comments = true;
        bool dollarQuotes = true;
    };

    explicit SqlScanner(std::string_view text) : SqlScanner(text, Options{}) {}
    SqlScanner(std::string_view text, Options options) : text_(text), options_(options) {}

    // The next token, or false at the end of the text.
    bool Next(SqlToken& token);
    // Goes on reading at offset: past a part the caller has read by its own rule.
    void MoveTo(std::size_t offset) { at_ = offset < text_.size() ? offset : text_.size(); }

private:
    std::size_t DollarTagAt(std::size_t i) const;
    std::size_t EndOf(std::string_view closer, std::size_t from) const;

    std::string_view text_;
    Options options_;
    std::size_t at_ = 0;
};

} // namespace vostrel
