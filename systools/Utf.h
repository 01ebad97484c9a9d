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

} // namespace vostrel
