#pragma once
// Names that match without regard to ASCII case (connection parameters,
// profile sections and keys): only A-Z and a-z are folded, so that a letter
// beyond ASCII never matches another by accident of a locale.
#include <algorithm>
#include <string_view>

namespace vostrel {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

} // namespace vostrel
