// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the WOW64 check and the start of odbcad32.exe through the shell.
#include "systools/OdbcAdministrator.h"

#include "systools/Exception.h"

// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <shellapi.h>

namespace vostrel {

namespace {

void ShellExecuteOpen(void* owner, const wchar_t* operation, const wchar_t* file, const wchar_t* parameters,
                      const wchar_t* directory, int showCommand)
{
    ::ShellExecuteW(static_cast<HWND>(owner), operation, file, parameters, directory, showCommand);
}

detail::IsWow64ProcessFn IsWow64ProcessOfKernel32()
{
    const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "IsWow64Process");
    // Through void(*)() so that the compiler accepts the change of signature.
    return reinterpret_cast<detail::IsWow64ProcessFn>(reinterpret_cast<void (*)()>(found));
}

// Looked up at every call: kernel32 of older systems has no IsWow64Process,
// and there the process cannot be a WOW64 one.
bool Is64Bits()
{
    bool result = false;
    const detail::IsWow64ProcessFn isWow64Process = detail::findIsWow64Process();
    if (!isWow64Process)
        return result;
    BOOL wow64 = FALSE;
    if (!isWow64Process(::GetCurrentProcess(), &wow64))
        throw Exception("Invalid handle");
    result = wow64 != FALSE;
    return result;
}

bool LaunchOdbcAd32(void* ownerWindow)
{
    const wchar_t* file = Is64BitSystem() ? L"c:\\Windows\\SysWOW64\\odbcad32.exe"
                                          : L"c:\\Windows\\System32\\odbcad32.exe";
    // The administrator is a dialog, which shows itself whatever the show
    // command says. A start that fails (no such file, no access) is not reported.
    detail::shellOpen(ownerWindow, L"open", file, L"", L"", SW_HIDE);
    return true;
}

} // namespace

namespace detail {
ShellOpen shellOpen = ShellExecuteOpen;
FindIsWow64Process findIsWow64Process = IsWow64ProcessOfKernel32;
Launcher launcher = LaunchOdbcAd32;
} // namespace detail

bool Is64BitSystem() { return Is64Bits(); }

bool LaunchOdbcAdministrator(void* ownerWindow) { return detail::launcher(ownerWindow); }

} // namespace vostrel
