// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/LegacyPassword.h"

namespace vostrel {

namespace {

int Base64Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string DecodeBase64(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    unsigned bits = 0; // the pending bits, the newest lowest
    int pending = 0;   // how many of them
    for (const char c : text) {
        if (c == '=')
            break;
        const int digit = Base64Digit(c);
        if (digit < 0)
            continue;
        bits = (bits << 6) | unsigned(digit);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            bytes.push_back(char((bits >> pending) & 0xFF));
        }
    }
    // Fewer than 8 bits left over hold no whole byte: a lone trailing
    // character, or the zero fill of a complete final group.
    return bytes;
}

std::string DecodeLegacyPassword(std::string_view passValue) { return AnsiToUtf8(DecodeBase64(passValue)); }

} // namespace vostrel
