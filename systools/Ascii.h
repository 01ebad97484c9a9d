// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names that match without regard to ASCII case (connection parameters,
// profile sections and keys, catalogue names, driver names): only A-Z and
// a-z are folded, so that a letter beyond ASCII never matches another by
// accident of a locale.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool ContainsIgnoringCase(std::string_view text, std::string_view part)
{
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (EqualIgnoringAsciiCase(text.substr(i, part.size()), part))
            return true;
    }
    return false;
}

constexpr bool LessIgnoringCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
}

// Sorts names without regard to ASCII case; names equal but for case keep their order.
inline void SortIgnoringCase(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
}

} // namespace vostrel
