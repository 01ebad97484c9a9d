// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/rows/TextCollation.h"

#include <algorithm>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#elif defined(VOSTREL_HAVE_ICU)
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#endif

namespace vostrel {

namespace {

// Orders UTF-8 texts by a locale's rules, through the Windows string calls or ICU as the build has
// it, and byte by byte where rule_ is empty. The constructor turns a locale name into a Rule or
// leaves rule_ empty. Compare then orders two texts directly, while AppendKey writes a key whose
// plain byte order follows the locale, so that a sort can make each key once and compare only
// bytes.
int Sign(int v) { return (v > 0) - (v < 0); }

#if defined(_WIN32)
std::wstring Wide(std::string_view text)
{
    std::wstring out;
    // MultiByteToWideChar fails on a length of 0, so an empty text is answered here.
    if (text.empty())
        return out;
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    out.resize(std::size_t(n));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}
#endif

} // namespace

#if defined(_WIN32)
struct TextCollation::Rule {
    std::wstring name; // "pl-PL"
};
#elif defined(VOSTREL_HAVE_ICU)
struct TextCollation::Rule {
    UCollator* collator = nullptr;
    ~Rule() { ucol_close(collator); }
};
#else
struct TextCollation::Rule {};
#endif

TextCollation::TextCollation() = default;
TextCollation::~TextCollation() = default;
// Copies share one Rule; an ICU collator is closed when the last of them goes.
TextCollation::TextCollation(const TextCollation&) = default;
TextCollation& TextCollation::operator=(const TextCollation&) = default;

TextCollation::TextCollation(const std::string& locale)
{
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return;
#if defined(_WIN32)
    // "pl_PL.UTF-8" becomes "pl-PL"; without a dot the whole name is kept.
    std::string name = locale.substr(0, locale.find('.'));
    std::replace(name.begin(), name.end(), '_', '-');
    auto rule = std::make_shared<Rule>();
    rule->name = Wide(name);
    if (!IsValidLocaleName(rule->name.c_str()))
        return;
    rule_ = std::move(rule);
#elif defined(VOSTREL_HAVE_ICU)
    std::string name = locale.substr(0, locale.find('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(name.c_str(), &status);
    // A locale ICU has no rules for is only a warning here, and gets the root collation.
    if (U_FAILURE(status) || !collator) {
        ucol_close(collator);
        return;
    }
    auto rule = std::make_shared<Rule>();
    rule->collator = collator;
    rule_ = std::move(rule);
#endif
}

int TextCollation::Compare(std::string_view a, std::string_view b) const
{
    if (!rule_)
        return Sign(a.compare(b));
#if defined(_WIN32)
    const std::wstring x = Wide(a);
    const std::wstring y = Wide(b);
    const int c =
        CompareStringEx(rule_->name.c_str(), 0, x.data(), int(x.size()), y.data(), int(y.size()), nullptr, nullptr, 0);
    // 0 is a failed call, not equality, and falls back to bytes; the results 1, 2 and 3 become -1,
    // 0 and 1.
    return c == 0 ? Sign(a.compare(b)) : c - CSTR_EQUAL;
#elif defined(VOSTREL_HAVE_ICU)
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult c =
        ucol_strcollUTF8(rule_->collator, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &status);
    return U_FAILURE(status) ? Sign(a.compare(b)) : int(c);
#else
    return Sign(a.compare(b));
#endif
}

void TextCollation::AppendKey(std::string_view text, std::string& key) const
{
    if (!rule_) {
        key.append(text);
        return;
    }
#if defined(_WIN32)
    const std::wstring wide = Wide(text);
    const int n = LCMapStringEx(rule_->name.c_str(), LCMAP_SORTKEY, wide.data(), int(wide.size()), nullptr, 0, nullptr,
                                nullptr, 0);
    const std::size_t at = key.size();
    // For a sort key n counts bytes, not wide characters; what key already held stays before it.
    key.resize(at + std::size_t(n));
    LCMapStringEx(rule_->name.c_str(), LCMAP_SORTKEY, wide.data(), int(wide.size()),
                  reinterpret_cast<LPWSTR>(key.data() + at), n, nullptr, nullptr, 0);
    // The key ends in a zero byte: a shorter key comes first without it.
    while (key.size() > at && key.back() == '\0')
        key.pop_back();
#elif defined(VOSTREL_HAVE_ICU)
    // The text as UTF-16 (an ill-formed byte as U+FFFD, as the comparison reads it).
    thread_local std::vector<UChar> wide;
    // UTF-16 never needs more units than UTF-8 has bytes: a four-byte character takes two.
    wide.resize(text.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8WithSub(wide.data(), int32_t(wide.size()), &length, text.data(), int32_t(text.size()), 0xFFFD, nullptr,
                         &status);
    const std::size_t at = key.size();
    // A first guess: 5 bytes of text get room for 36.
    std::size_t room = text.size() * 4 + 16;
    for (;;) {
        key.resize(at + room);
        const int32_t n = ucol_getSortKey(rule_->collator, wide.data(), length,
                                          reinterpret_cast<uint8_t*>(key.data() + at), int32_t(room));
        // The call returns the size the key needs even when it did not fit, so a second round has
        // exactly enough room.
        if (std::size_t(n) <= room) {
            // Without the key's closing zero byte.
            key.resize(at + std::size_t(n > 0 ? n - 1 : 0));
            return;
        }
        room = std::size_t(n);
    }
#endif
}

} // namespace vostrel
