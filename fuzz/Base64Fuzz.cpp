// SPDX-License-Identifier: GPL-3.0-or-later
// The Base64 decoder of old "Pass" values on arbitrary text, and on the
// encoder's RFC 4648 encoding of arbitrary bytes (the one JSON's binary
// values are written with). Properties: decoding never fails; the encoding
// is whole groups of four of the alphabet and "="; decode(encode(x)) == x, also with characters outside the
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

bool InAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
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
    const std::string encoded = vostrel::EncodeBase64(bytes);
    Require(encoded.size() == (bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < encoded.size(); ++i)
        Require(InAlphabet(encoded[i]) || (encoded[i] == '=' && i + 2 >= encoded.size()));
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
