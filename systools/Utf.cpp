// SPDX-License-Identifier: GPL-3.0-or-later
#include "systools/Utf.h"

namespace vostrel {

// Decodes UTF-8 to code points and encodes them as UTF-16, and does the reverse by writing onto
// the end of a caller's string. Both directions pass ASCII straight through and assemble a code
// point for the rest. Bad input becomes U+FFFD in place and the loop carries on, so malformed text
// does not survive a round trip unchanged.
std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            out.push_back(char16_t(c));
            ++i;
            continue;
        }
        size_t len = 0;
        char32_t cp = 0;
        // The smallest code point that needs this length; anything below it is overlong. C0 80
        // decodes to 0, under 0x80, and is refused.
        char32_t min = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
            min = 0x10000;
        }
        // len is still 0 for a byte that cannot lead a sequence.
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(u'\uFFFD');
            // Only the lead byte is skipped, so a cut-off E2 82 yields two U+FFFD, one for each
            // byte.
            ++i; // resynchronise on the next byte
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200,
            // give DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return out;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view s)
{
    const std::size_t start = out.size();
    out.resize(start + s.size() * 3); // the most one UTF-16 unit can take
    // Taken after the resize, which may move the buffer.
    char* p = out.data() + start;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        if (cp < 0x80) {
            *p++ = char(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // Steps over the low surrogate, already used in cp.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // a lone surrogate
        }
        if (cp < 0x800) {
            *p++ = char(0xC0 | (cp >> 6));
            *p++ = char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *p++ = char(0xE0 | (cp >> 12));
            *p++ = char(0x80 | ((cp >> 6) & 0x3F));
            *p++ = char(0x80 | (cp & 0x3F));
        } else { // a surrogate pair: two units in, four bytes out
            *p++ = char(0xF0 | (cp >> 18));
            *p++ = char(0x80 | ((cp >> 12) & 0x3F));
            *p++ = char(0x80 | ((cp >> 6) & 0x3F));
            *p++ = char(0x80 | (cp & 0x3F));
        }
    }
    // Drops the unused tail: "ab" reserved 6 bytes and keeps 2.
    out.resize(std::size_t(p - out.data()));
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    AppendUtf16AsUtf8(out, s);
    return out;
}

} // namespace vostrel
