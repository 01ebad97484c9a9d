// SPDX-License-Identifier: GPL-3.0-or-later
// The statement at the caret on arbitrary text and carets: it is a piece of
// the text, never past its end, without blanks at its ends, and it holds no
// ";" that the scanner reads as one (a ";" in a quoted text, a comment or a
// dollar-quoted body ends nothing). A caret past the end is at the end.
#include "fuzz/Require.h"
#include "workbench/sqltext/SqlScanner.h"
#include "workbench/sqltext/StatementAtCaret.h"

#include <cstdint>
#include <string_view>

namespace {

bool IsBlank(char c) { return vostrel::IsSqlBlank(c) || c == '\n'; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the caret, the rest is the text.
    const std::size_t wanted = std::size_t(data[0]) << 8 | data[1];
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t caret = wanted % (text.size() + 2);
    const vostrel::TextRange range = vostrel::StatementAt(text, caret);
    Require(range.begin <= range.end && range.end <= text.size());
    if (!range.Empty())
        Require(!IsBlank(text[range.begin]) && !IsBlank(text[range.end - 1]));
    vostrel::SqlScanner scanner(text);
    vostrel::SqlToken token;
    while (scanner.Next(token))
        if (token.kind == vostrel::SqlTokenKind::Mark && text[token.begin] == ';')
            Require(token.begin < range.begin || token.begin >= range.end);
    if (caret > text.size()) {
        const vostrel::TextRange atEnd = vostrel::StatementAt(text, text.size());
        Require(atEnd.begin == range.begin && atEnd.end == range.end);
    }
    return 0;
}
