// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's text for a Win32 error code, in UTF-8, without its closing stop.
#include "systools/Utf.h"

#include <string>
#include <windows.h>

namespace vostrel {

inline std::string SystemReason(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason(text ? text : L"", length);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L'.'))
        reason.pop_back();
    return reason.empty() ? "error " + std::to_string(error) : WideToUtf8(reason);
}

} // namespace vostrel
