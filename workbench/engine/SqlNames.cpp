// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/SqlNames.h"

#include "systools/Ascii.h"

#include <algorithm>

namespace vostrel {

namespace {

bool IsReserved(DbmsKind dbms, std::string_view name)
{
    std::string_view words = EngineOf(dbms).reservedWords;
    while (!words.empty()) {
        // The last word has no blank after it: find gives npos, and the clamp makes the word run
        // to the end of the list.
        const std::size_t blank = std::min(words.find(' '), words.size());
        if (EqualIgnoringAsciiCase(words.substr(0, blank), name))
            return true;
        // Clamped again, as remove_prefix past the end is undefined; after the last word this
        // empties the list and ends the loop.
        words.remove_prefix(std::min(blank + 1, words.size()));
    }
    return false;
}

} // namespace

void AppendQuotedName(std::string& out, std::string_view name, std::string_view quote)
{
    out += quote;
    // An empty quote would be found at every position without moving at forward, so the loop below
    // would never end.
    if (quote.empty()) {
        out += name;
        return;
    }
    for (std::size_t at = 0;;) {
        const std::size_t inside = name.find(quote, at);
        if (inside == std::string_view::npos) {
            out += name.substr(at);
            break;
        }
        // Copies up to and including the quote found, then adds it once more: a"b becomes "a""b".
        out += name.substr(at, inside + quote.size() - at);
        out += quote;
        at = inside + quote.size();
    }
    out += quote;
}

std::string SqlName(DbmsKind dbms, std::string_view quote, std::string_view name)
{
    if (quote.empty())
        return std::string(name);
    const bool folds = EngineOf(dbms).nameFold == NameFold::ToLower;
    // The empty test comes first because name[0] needs a character; an empty name ends up as a
    // bare pair of quotes.
    bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9') && !IsReserved(dbms, name);
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up, the parts of a UTF-8 letter, need no quotes. A capital does where
        // the engine folds to lower case: Orders unquoted would be read as orders.
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || u >= 0x80 ||
                                   (c >= 'A' && c <= 'Z' && !folds);
        plain = plain && letterOrDigit;
    }
    if (plain)
        return std::string(name);
    std::string quoted;
    AppendQuotedName(quoted, name, quote);
    return quoted;
}

} // namespace vostrel
