// SPDX-License-Identifier: GPL-3.0-or-later
// The shared SQL scanner on arbitrary text, with each set of options: the
// tokens follow one another without gap or overlap from the first byte to
// the last, none is empty, and each holds what its kind says.
#include "fuzz/Require.h"
#include "workbench/sqltext/SqlScanner.h"

#include <cstdint>
#include <string_view>

namespace {

using vostrel::SqlScanner;
using vostrel::SqlToken;
using vostrel::SqlTokenKind;

bool All(std::string_view part, bool (*test)(char))
{
    for (const char c : part)
        if (!test(c))
            return false;
    return true;
}

void Check(std::string_view text, SqlScanner::Options options)
{
    SqlScanner scanner(text, options);
    SqlToken token;
    std::size_t at = 0;
    while (scanner.Next(token)) {
        Require(token.begin == at);
        Require(token.end > token.begin && token.end <= text.size());
        const std::string_view part = text.substr(token.begin, token.end - token.begin);
        const bool atEnd = token.end == text.size();
        switch (token.kind) {
        case SqlTokenKind::Word:
            Require(All(part, [](char c) { return vostrel::IsNameByte(c); }));
            Require(atEnd || !vostrel::IsNameByte(text[token.end]));
            break;
        case SqlTokenKind::Blank:
            Require(All(part, [](char c) { return vostrel::IsSqlBlank(c); }));
            Require(atEnd || !vostrel::IsSqlBlank(text[token.end]));
            break;
        case SqlTokenKind::LineBreak:
            Require(part == "\n");
            break;
        case SqlTokenKind::Mark:
            Require(part.size() == 1 && !vostrel::IsNameByte(part[0]) && !vostrel::IsSqlBlank(part[0]));
            Require(part[0] != '\n' && part[0] != '\'' && part[0] != '"' && part[0] != '`');
            break;
        case SqlTokenKind::Quoted:
            // Closed by the first same quote after the opening one, or open to the end.
            Require(part[0] == '\'' || part[0] == '"' || part[0] == '`');
            Require(part.find(part[0], 1) == std::string_view::npos || part.find(part[0], 1) == part.size() - 1);
            Require(atEnd || (part.size() > 1 && part.back() == part[0]));
            break;
        case SqlTokenKind::LineComment:
            Require(options.comments && part.starts_with("--") && part.find('\n') == std::string_view::npos);
            Require(atEnd || text[token.end] == '\n');
            break;
        case SqlTokenKind::BlockComment:
            Require(options.comments && part.starts_with("/*"));
            Require(part.find("*/", 2) == std::string_view::npos || part.find("*/", 2) == part.size() - 2);
            Require(atEnd || part.ends_with("*/"));
            break;
        case SqlTokenKind::DollarQuoted: {
            Require(options.dollarQuotes && part[0] == '$');
            Require(token.begin == 0 || !vostrel::IsNameByte(text[token.begin - 1]));
            const std::string_view tag = part.substr(0, part.find('$', 1) + 1);
            Require(tag.size() >= 2 && (tag.size() == 2 || !(tag[1] >= '0' && tag[1] <= '9')));
            const std::size_t close = part.find(tag, tag.size());
            Require(close == std::string_view::npos ? atEnd : close + tag.size() == part.size());
            break;
        }
        }
        at = token.end;
    }
    Require(at == text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool comments : {true, false})
        for (const bool dollarQuotes : {true, false})
            Check(text, {.comments = comments, .dollarQuotes = dollarQuotes});
    return 0;
}
