// SPDX-License-Identifier: GPL-3.0-or-later
// The statements of arbitrary text, in each engine's reading. The statement
// at a caret is a piece of the text, never past its end, without blanks at
// its ends; a caret past the end is at the end. A script's statements are
// pieces of the text in order, never overlapping, none empty nor with
// blanks at its ends; a caret at the end of one on a single line finds it.
// Neither holds a ";" that the scanner reads as one outside the bodies the
// dialect keeps together.
#include "fuzz/Require.h"
#include "workbench/sqltext/SqlScanner.h"
#include "workbench/sqltext/StatementAtCaret.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

bool IsBlank(char c) { return vostrel::IsSqlBlank(c) || c == '\n'; }

void RequireTrimmedPiece(std::string_view text, vostrel::TextRange range)
{
    Require(range.begin <= range.end && range.end <= text.size());
    if (!range.Empty())
        Require(!IsBlank(text[range.begin]) && !IsBlank(text[range.end - 1]));
}

void Check(std::string_view text, std::size_t caret, const vostrel::SqlDialect& dialect)
{
    const vostrel::TextRange range = vostrel::StatementAt(text, caret, dialect);
    RequireTrimmedPiece(text, range);
    const bool bodies = dialect.psqlBlocks || dialect.triggerBodies;
    vostrel::SqlScanner scanner(text, dialect);
    vostrel::SqlToken token;
    std::vector<std::size_t> semicolons;
    while (scanner.Next(token))
        if (token.kind == vostrel::SqlTokenKind::Mark && text[token.begin] == ';')
            semicolons.push_back(token.begin);
    if (!bodies)
        for (const std::size_t at : semicolons)
            Require(at < range.begin || at >= range.end);
    if (caret > text.size()) {
        const vostrel::TextRange atEnd = vostrel::StatementAt(text, text.size(), dialect);
        Require(atEnd.begin == range.begin && atEnd.end == range.end);
    }

    std::size_t after = 0;
    for (const vostrel::TextRange r : vostrel::Statements(text, dialect)) {
        RequireTrimmedPiece(text, r);
        Require(!r.Empty() && r.begin >= after);
        after = r.end;
        if (!bodies)
            for (const std::size_t at : semicolons)
                Require(at < r.begin || at >= r.end);
        if (text.substr(r.begin, r.end - r.begin).find('\n') == std::string_view::npos) {
            // At its end: a caret at its beginning may stand right after the ";" before it.
            const vostrel::TextRange at = vostrel::StatementAt(text, r.end, dialect);
            Require(at.begin == r.begin && at.end == r.end);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the caret, the rest is the text.
    const std::size_t wanted = std::size_t(data[0]) << 8 | data[1];
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t caret = wanted % (text.size() + 2);
    for (const vostrel::SqlDialect& dialect :
         {vostrel::kGenericSql, vostrel::kSqliteSql, vostrel::kPostgresSql, vostrel::kMariaSql})
        Check(text, caret, dialect);
    return 0;
}
