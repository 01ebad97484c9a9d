// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text inside the core is UTF-8; these two turn it into UTF-16 and back at
// the ODBC and Win32 boundaries. Malformed input never throws: each bad
// sequence becomes U+FFFD, so whatever a driver hands us can still be shown.
#include <string>
#include <string_view>

namespace vostrel {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Appends the UTF-8 form of text to out (no allocation once out has room).
void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);

#ifdef _WIN32
// The same for the Win32 wide functions, whose wchar_t is a UTF-16 unit.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide characters are UTF-16 code units");
inline std::wstring Utf8ToWide(std::string_view text)
{
    const std::u16string units = Utf8ToUtf16(text);
    return std::wstring(units.begin(), units.end());
}
inline std::string WideToUtf8(std::wstring_view text)
{
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}
#endif

} // namespace vostrel
