// SPDX-License-Identifier: GPL-3.0-or-later
#include "systools/Base64.h"

namespace vostrel {

namespace {

// Gives the 6-bit value of a Base64 character, or -1 for one outside the alphabet, '=' included.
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

// Lenient by design of the loop: the first '=' ends the input, and other foreign characters, such
// as line breaks, are skipped rather than reported.
std::string DecodeBase64(std::string_view text)
{
    std::string bytes;
    // Enough for unpadded text too: 7 characters reserve 5 bytes, just what their 42 bits hold.
    bytes.reserve(text.size() / 4 * 3 + 2);
    unsigned bits = 0; // the pending bits, the newest lowest
    int pending = 0;   // how many of them
    for (const char c : text) {
        if (c == '=')
            break;
        const int digit = Base64Digit(c);
        if (digit < 0)
            continue;
        // Bits already written out are not cleared; they shift off the top of the unsigned value,
        // and the mask below hides them.
        bits = (bits << 6) | unsigned(digit);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            // For "TW", 19 and 22 make 1238 with 12 bits pending; 1238 >> 4 is 77, 'M'.
            bytes.push_back(char((bits >> pending) & 0xFF));
        }
    }
    // Fewer than 8 bits left over hold no whole byte: a lone trailing
    // character, or the zero fill of a complete final group.
    return bytes;
}

std::string EncodeBase64(std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the unsigned char casts, a byte from 0x80 up could sign-extend and push the
        // index past the table.
        const unsigned group = unsigned(static_cast<unsigned char>(bytes[i])) << 16 |
                               unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                               unsigned(static_cast<unsigned char>(bytes[i + 2]));
        text += kDigits[group >> 18];
        text += kDigits[(group >> 12) & 63];
        text += kDigits[(group >> 6) & 63];
        text += kDigits[group & 63];
    }
    // One or two bytes remain, padded to four characters: "M" becomes "TQ==".
    if (const std::size_t left = bytes.size() - i) {
        unsigned group = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (left == 2)
            group |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text += kDigits[group >> 18];
        text += kDigits[(group >> 12) & 63];
        text += left == 2 ? kDigits[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

} // namespace vostrel
