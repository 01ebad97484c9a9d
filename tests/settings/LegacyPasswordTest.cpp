// SPDX-License-Identifier: GPL-3.0-or-later
// The "Pass" value of older settings files.
#include "settings/LegacyPassword.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vostrel {
namespace {

// Turns an older Pass value into UTF-8 text in stages that are checked apart and then together:
// Base64 digits to bytes, bytes in a named character set to UTF-8, and both under the locale's
// character set. The first stage runs from a table whose case names become the test names. The
// others are plain tests, built only where iconv does the conversion.
struct Base64Case {
    const char* name;
    std::string text;
    std::string bytes;
};

class Base64 : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64, Decodes) { EXPECT_EQ(DecodeBase64(GetParam().text), GetParam().bytes); }

// Two leftover digits carry 12 bits and give one byte, three carry 18 and give two, one carries 6
// and gives none. The first padding ends the data, so "UA==UA==" is one P. The 64-digit case holds
// 64 * 6 / 8 = 48 bytes and passes that length, because its leading zero byte would otherwise end
// the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64,
    testing::Values(Base64Case{"Empty", "", ""}, Base64Case{"Padded", "UGFzcw==", "Pass"},
                    Base64Case{"WholeGroups", "UGFzc3dvcmQx", "Password1"},
                    Base64Case{"AllSixtyFourDigits", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
                               std::string("\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97"
                                           "\x61\x96\x9b\x71\xd7\x9f\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf"
                                           "\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf",
                                           48)},
                    Base64Case{"BlanksAndLineBreaks", " UG Fz\r\nc3dv\tcmQ x\n", "Password1"},
                    Base64Case{"OtherCharactersSkipped", "U!G@F#z$c%w-=", "Pass"},
                    Base64Case{"MissingPadding", "UGFzcw", "Pass"}, Base64Case{"ThreeOfFour", "UGFzc3c", "Passw"},
                    Base64Case{"OneOfFourHoldsNoByte", "UGFzc", "Pas"},
                    Base64Case{"PaddingEndsTheData", "UA==UA==", "P"},
                    Base64Case{"BinaryBytes", "/+7dzA==", "\xFF\xEE\xDD\xCC"}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32 // iconv and the locale's character set: Windows has its ANSI code page instead
TEST(LegacyPassword, BytesFollowTheCharacterSet)
{
    // "żółć" in the Windows Central European code page and in ISO 8859-2.
    EXPECT_EQ(CharsetToUtf8("\xBF\xF3\xB3\xE6", "CP1250"), "\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
    EXPECT_EQ(CharsetToUtf8("\xBF\xF3\xB3\xE6", "ISO-8859-2"), "\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
    // The literals are split because "b" is a hex digit and would be read as part of the \x escape
    // before it.
    EXPECT_EQ(CharsetToUtf8("a\xC5\xBC"
                            "b",
                            "UTF-8"),
              "a\xC5\xBC"
              "b");
    // What does not convert is marked, and the rest still comes through.
    EXPECT_EQ(CharsetToUtf8("a\xFF"
                            "b\xC5",
                            "UTF-8"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    // With an unknown character set ASCII still comes through, and the other byte is marked.
    EXPECT_EQ(CharsetToUtf8("a\xE9", "no-such-charset"), "a\xEF\xBF\xBD");
}

TEST(LegacyPassword, UsesTheLocalesCharacterSet)
{
    const char* old = std::getenv("LC_ALL");
    // Copied, since setenv may invalidate the text getenv returned. Afterwards the old pointer
    // only tells an unset variable from an empty one.
    const std::string saved = old ? old : "";
    // LC_ALL outranks LANG and the other LC_ variables, so the result does not depend on the
    // machine's own locale.
    setenv("LC_ALL", "C.UTF-8", 1);
    // "Zażółć" encoded as UTF-8 bytes, then Base64.
    EXPECT_EQ(DecodeLegacyPassword("WmHFvMOzxYLEhw=="), "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
    EXPECT_EQ(DecodeLegacyPassword(""), "");
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}
#endif

} // namespace
} // namespace vostrel
