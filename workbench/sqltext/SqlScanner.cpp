// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sqltext/SqlScanner.h"

namespace vostrel {

namespace {

bool High(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool StartsTag(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || High(c); }
bool InTag(char c) { return StartsTag(c) || (c >= '0' && c <= '9'); }
bool IsOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

} // namespace

// The length of the dollar-quote opener at i ("$$" or "$tag$"), or 0. A "$"
// inside a word (PostgreSQL allows it in names) or before a digit ($1, a
// positional parameter) opens nothing.
std::size_t SqlScanner::DollarTagAt(std::size_t i) const
{
    if (text_[i] != '$' || (i > 0 && IsNameByte(text_[i - 1])))
        return 0;
    std::size_t j = i + 1;
    if (j < text_.size() && StartsTag(text_[j]))
        while (j < text_.size() && InTag(text_[j]))
            ++j;
    return j < text_.size() && text_[j] == '$' ? j + 1 - i : 0;
}

// Where a part that closer ends stops: past the closer, or at the end of the text.
std::size_t SqlScanner::EndOf(std::string_view closer, std::size_t from) const
{
    const std::size_t stop = text_.find(closer, from);
    return stop == std::string_view::npos ? text_.size() : stop + closer.size();
}

// Past the quote that closes a quoted text whose inside starts at from; a
// doubled quote, and with escapes a backslash's next byte, close nothing.
std::size_t SqlScanner::QuotedEnd(std::size_t from, char quote, bool escapes) const
{
    const std::size_t n = text_.size();
    std::size_t j = from;
    for (;;) {
        while (j < n && text_[j] != quote)
            j += escapes && text_[j] == '\\' ? 2 : 1;
        if (j >= n)
            return n;
        if (j + 1 < n && text_[j + 1] == quote) {
            j += 2;
            continue;
        }
        return j + 1;
    }
}

// Past the "*/" that closes a comment opened before from, each "/*" inside
// it needing its own.
std::size_t SqlScanner::NestedCommentEnd(std::size_t from) const
{
    std::size_t depth = 1;
    std::size_t j = from;
    while (j + 1 < text_.size()) {
        if (text_[j] == '/' && text_[j + 1] == '*') {
            ++depth;
            j += 2;
        } else if (text_[j] == '*' && text_[j + 1] == '/') {
            j += 2;
            if (--depth == 0)
                return j;
        } else {
            ++j;
        }
    }
    return text_.size();
}

// The length of a prefix before a quote at i (E, B, X, N before '...', U&
// before '...' or "..."), or 0; escapes tells whether the text holds
// backslash escapes.
std::size_t SqlScanner::PrefixedQuote(std::size_t i, bool& escapes) const
{
    if (!dialect_.escapeStrings || (i > 0 && IsNameByte(text_[i - 1])))
        return 0;
    const auto at = [&](std::size_t k) { return k < text_.size() ? text_[k] : '\0'; };
    const char c = text_[i];
    // N'...' is read as '...' is.
    escapes = c == 'e' || c == 'E' || ((c == 'n' || c == 'N') && dialect_.backslashEscapes);
    if (IsOneOf(c, "eEbBxXnN") && at(i + 1) == '\'')
        return 1;
    if ((c == 'u' || c == 'U') && at(i + 1) == '&' && (at(i + 2) == '\'' || at(i + 2) == '"'))
        return 2;
    return 0;
}

bool SqlScanner::LineCommentAt(std::size_t i) const
{
    const char c = text_[i];
    if (c == '#')
        return dialect_.hashComments;
    if (c != '-' || i + 1 >= text_.size() || text_[i + 1] != '-')
        return false;
    if (!dialect_.dashCommentNeedsBlank || i + 2 >= text_.size() || statementStart_)
        return true;
    return IsSqlBlank(text_[i + 2]) || text_[i + 2] == '\n';
}

bool SqlScanner::Next(SqlToken& token)
{
    if (at_ >= text_.size())
        return false;
    const std::size_t i = at_;
    const char c = text_[i];
    const char next = i + 1 < text_.size() ? text_[i + 1] : '\0';
    const char third = i + 2 < text_.size() ? text_[i + 2] : '\0';
    std::size_t end = i + 1;
    SqlTokenKind kind = SqlTokenKind::Mark;
    bool escapes = false;
    if (c == '\n') {
        kind = SqlTokenKind::LineBreak;
    } else if (IsSqlBlank(c)) {
        kind = SqlTokenKind::Blank;
        while (end < text_.size() && IsSqlBlank(text_[end]))
            ++end;
    } else if (dialect_.comments && LineCommentAt(i)) {
        kind = SqlTokenKind::LineComment;
        const std::size_t eol = text_.find('\n', i);
        end = eol == std::string_view::npos ? text_.size() : eol;
    } else if (dialect_.comments && c == '/' && next == '*' &&
               !(dialect_.versionComments &&
                 (third == '!' || (third == 'M' && i + 3 < text_.size() && text_[i + 3] == '!')))) {
        kind = SqlTokenKind::BlockComment;
        end = dialect_.nestedComments ? NestedCommentEnd(i + 2) : EndOf("*/", i + 2);
    } else if (c == '\'' || c == '"' || (c == '`' && dialect_.backquoteNames)) {
        kind = SqlTokenKind::Quoted;
        end = QuotedEnd(i + 1, c, dialect_.backslashEscapes && c != '`' && !(c == '"' && dialect_.doubleQuotedNames));
    } else if (c == '[' && dialect_.bracketNames) {
        kind = SqlTokenKind::Quoted;
        end = EndOf("]", i + 1);
    } else if (c == '\\' && dialect_.backslashCommands) {
        end = i + 2; // a mark of two bytes
    } else if (const std::size_t prefix = PrefixedQuote(i, escapes)) {
        kind = SqlTokenKind::Quoted;
        end = QuotedEnd(i + prefix + 1, text_[i + prefix], escapes);
    } else if (const std::size_t tag = dialect_.dollarQuotes ? DollarTagAt(i) : 0) {
        kind = SqlTokenKind::DollarQuoted;
        end = EndOf(text_.substr(i, tag), i + tag);
    } else if (IsNameByte(c)) {
        kind = SqlTokenKind::Word;
        while (end < text_.size() && IsNameByte(text_[end]))
            ++end;
    }
    token = {kind, i, end < text_.size() ? end : text_.size()};
    at_ = token.end;
    if (kind == SqlTokenKind::Mark && c == ';')
        statementStart_ = true;
    else if (kind != SqlTokenKind::Blank && kind != SqlTokenKind::LineBreak && kind != SqlTokenKind::LineComment &&
             kind != SqlTokenKind::BlockComment)
        statementStart_ = false;
    return true;
}

} // namespace vostrel
