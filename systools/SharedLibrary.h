// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A library opened while the program runs (off Windows) and kept for the
// process, for what the window's start should not pay: the driver manager
// at the first ODBC call, libxlsxwriter at the first workbook.

namespace vostrel {

// The library's handle; throws Exception "Cannot load NAME, WHAT: reason".
void* OpenSharedLibrary(const char* name, const char* what);

// The function of that name in library; throws Exception "Cannot find
// FUNCTION in WHERE".
void* SharedLibraryFunction(void* library, const char* where, const char* function);

} // namespace vostrel
