// SPDX-License-Identifier: GPL-3.0-or-later
#include "systools/IniLines.h"

namespace vostrel {

// Cuts a text into line spans and classifies single lines, with every difference between the INI
// kinds taken from the dialect passed in. Each span starts where the previous one ended, so
// together they cover the text without gaps. Spans are offsets, and names and values are views, so
// the caller's text must outlive them.
std::vector<IniLineSpan> SplitIniLines(std::string_view text, const IniDialect& dialect)
{
    constexpr std::size_t npos = std::string_view::npos;
    std::vector<IniLineSpan> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        IniLineSpan line{pos, text.size(), text.size()};
        if (dialect.lineBreaks == IniLineBreaks::CrLfCrOrLf) {
            const std::size_t stop = text.find_first_of("\r\n", pos);
            if (stop != npos) {
                line.textEnd = stop;
                // compare stops at the text's end, so a final lone "\r" counts as one character;
                // "a\r\nb" gives textEnd 1 and end 3.
                line.end = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
            }
        } else {
            const std::size_t nl = text.find('\n', pos);
            if (nl != npos)
                line.textEnd = nl, line.end = nl + 1;
            // Also runs without a "\n": a last line "a\r" gets textEnd 1, end 2.
            if (line.textEnd > pos && text[line.textEnd - 1] == '\r')
                --line.textEnd;
        }
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}

std::string_view TrimIni(std::string_view s, const IniDialect& dialect)
{
    const std::size_t first = s.find_first_not_of(dialect.blanks);
    // substr would throw on npos.
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(dialect.blanks) - first + 1);
}

IniLine ReadIniLine(std::string_view line, const IniDialect& dialect)
{
    const std::string_view t = TrimIni(line, dialect);
    if (t.empty())
        return {};
    if (dialect.commentMarks.find(t.front()) != std::string_view::npos)
        return {IniLineKind::Comment, {}, {}, false};
    if (t.front() == '[') {
        if (dialect.headerEnd == IniHeaderEnd::FirstBracketOrEnd) {
            const std::size_t close = t.find(']');
            // As a count, npos takes the whole rest; "[a]b]" has close 2, hence one character,
            // "a".
            return {IniLineKind::Header,
                    TrimIni(t.substr(1, close == std::string_view::npos ? close : close - 1), dialect),
                    {},
                    false};
        }
        const std::size_t close = t.rfind(']');
        // Without "]" the line falls through to the entry rules: "[a=b" is named "[a".
        if (close != std::string_view::npos)
            return {IniLineKind::Header, TrimIni(t.substr(1, close - 1), dialect), {}, false};
    }
    // The first "=" splits, so "a=b=c" has the value "b=c".
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return {IniLineKind::Entry, t, {}, false};
    return {IniLineKind::Entry, TrimIni(t.substr(0, eq), dialect), TrimIni(t.substr(eq + 1), dialect), true};
}

} // namespace vostrel
