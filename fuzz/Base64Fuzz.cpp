// SPDX-License-Identifier: GPL-3.0-or-later
// The Base64 decoder of old "Pass" values on arbitrary text, and on the
// harness's own RFC 4648 encoding of arbitrary bytes. Properties: decoding
// never fails; decode(encode(x)) == x, also with characters outside the
// alphabet strewn into the encoding; characters outside the alphabet (and
// "=") change nothing; and the password conversion accepts whatever the
// decoder gives.
#include "fuzz/Require.h"
#include "settings/LegacyPassword.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool InAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string Encode(const std::string& bytes)
{
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16 |
                                std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 | std::uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += kAlphabet[(v >> shift) & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (rest == 2)
            v |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Arbitrary text: only the alphabet up to the first "=" counts.
    std::string kept;
    for (char c : text) {
        if (c == '=')
            break;
        if (InAlphabet(c))
            kept += c;
    }
    const std::string decoded = vostrel::DecodeBase64(text);
    Require(decoded == vostrel::DecodeBase64(kept));
    Require(decoded.size() == kept.size() * 6 / 8);
    (void)vostrel::DecodeLegacyPassword(text);

    // The same bytes as a password that was encoded, with noise strewn in.
    FuzzedDataProvider provider(data, size);
    const std::string noise = provider.ConsumeRandomLengthString(16);
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    const std::string encoded = Encode(bytes);
    Require(vostrel::DecodeBase64(encoded) == bytes);
    std::string strewn;
    std::size_t n = 0;
    for (char c : encoded) {
        strewn += c;
        if (!noise.empty()) {
            const char extra = noise[n++ % noise.size()];
            if (extra != '=' && !InAlphabet(extra))
                strewn += extra;
        }
    }
    Require(vostrel::DecodeBase64(strewn) == bytes);
    return 0;
}
