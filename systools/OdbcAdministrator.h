// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command behind the window's "ODBC" button: start the system's ODBC data
// source administrator and return at once. It does not wait for the program.
//
// Windows: odbcad32.exe, the 32-bit copy in SysWOW64 when this process is a
// 32-bit one on 64-bit Windows, else the one in System32, both at their fixed
// c:\Windows paths; a start that fails is not reported. Elsewhere: the first
// of ODBCManageDataSourcesQ5, ODBCManageDataSourcesQ4 and iodbcadm-gtk found
// on the PATH; where none is installed the window opens its own data source
// window instead.

#include <string>

namespace vostrel {

// ownerWindow: the window the shell may own its messages by (an HWND on
// Windows, may be null); unused elsewhere. Returns false when there is no
// administrator program to start (never on Windows).
// Windows: throws vostrel::Exception("Invalid handle") when the WOW64 check fails.
bool LaunchOdbcAdministrator(void* ownerWindow);

#ifndef _WIN32
// The last resort where the window's own data source window cannot be
// opened: the user's data source file (created empty, readable by the user
// alone, when missing) opened with xdg-open. False when xdg-open is not on
// the PATH or the file cannot be made.
bool OpenDataSourceFileWithDesktop();
// The user's data source file as the driver manager names it.
std::string UserDataSourceFile();
#endif

namespace detail {
// What LaunchOdbcAdministrator runs: the platform's launcher described above.
// Tests put their own here to stand for a launcher that fails.
using Launcher = bool (*)(void* ownerWindow);
extern Launcher launcher;
} // namespace detail

#ifdef _WIN32
// True when this process runs under WOW64, the 32-bit layer of 64-bit Windows.
// Throws vostrel::Exception("Invalid handle") when the system cannot tell.
bool Is64BitSystem();

namespace detail {
// The shell's open-a-file call with ShellExecuteW's arguments. Tests put their
// own here to see what the shell was asked to start; the result is ignored.
using ShellOpen = void (*)(void* owner, const wchar_t* operation, const wchar_t* file, const wchar_t* parameters,
                           const wchar_t* directory, int showCommand);
extern ShellOpen shellOpen;

// kernel32's IsWow64Process (BOOL WINAPI (HANDLE, PBOOL)), and where it is
// found: looked up by name at every check, null where kernel32 has none.
// Tests put their own finder here for the check's two failures, which no
// real system gives on demand.
using IsWow64ProcessFn = int(__stdcall*)(void* process, int* wow64);
using FindIsWow64Process = IsWow64ProcessFn (*)();
extern FindIsWow64Process findIsWow64Process;
} // namespace detail
#endif

} // namespace vostrel
