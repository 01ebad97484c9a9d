// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sqltext/SqlScanner.h"

namespace vostrel {

namespace {

bool StartsTag(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool InTag(char c) { return StartsTag(c) || (c >= '0' && c <= '9'); }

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

bool SqlScanner::Next(SqlToken& token)
{
    if (at_ >= text_.size())
        return false;
    const std::size_t i = at_;
    const char c = text_[i];
    const char next = i + 1 < text_.size() ? text_[i + 1] : '\0';
    std::size_t end = i + 1;
    SqlTokenKind kind = SqlTokenKind::Mark;
    if (c == '\n') {
        kind = SqlTokenKind::LineBreak;
    } else if (IsSqlBlank(c)) {
        kind = SqlTokenKind::Blank;
        while (end < text_.size() && IsSqlBlank(text_[end]))
            ++end;
    } else if (options_.comments && c == '-' && next == '-') {
        kind = SqlTokenKind::LineComment;
        const std::size_t eol = text_.find('\n', i);
        end = eol == std::string_view::npos ? text_.size() : eol;
    } else if (options_.comments && c == '/' && next == '*') {
        kind = SqlTokenKind::BlockComment;
        end = EndOf("*/", i + 2);
    } else if (c == '\'' || c == '"' || c == '`') {
        kind = SqlTokenKind::Quoted;
        end = EndOf(text_.substr(i, 1), i + 1);
    } else if (const std::size_t tag = options_.dollarQuotes ? DollarTagAt(i) : 0) {
        kind = SqlTokenKind::DollarQuoted;
        end = EndOf(text_.substr(i, tag), i + tag);
    } else if (IsNameByte(c)) {
        kind = SqlTokenKind::Word;
        while (end < text_.size() && IsNameByte(text_[end]))
            ++end;
    }
    token = {kind, i, end};
    at_ = end;
    return true;
}

} // namespace vostrel
