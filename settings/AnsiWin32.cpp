// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the system's ANSI code page.
#include "settings/LegacyPassword.h"

#include "systools/Utf.h"

#include <windows.h>

namespace vostrel {

// Goes from the code page to UTF-16, measured first and then filled, and on to UTF-8.
std::string AnsiToUtf8(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    // With an explicit length, n counts no added terminator, so wide fits the text exactly.
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::u16string wide(size_t(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t*>(wide.data()), n);
    return Utf16ToUtf8(wide);
}

} // namespace vostrel
