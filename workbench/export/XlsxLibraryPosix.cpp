// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/XlsxLibrary.h"

#include "systools/Exception.h"
#include "systools/SharedLibrary.h"

#include <string>

namespace vostrel {

namespace {

// Loads libxlsxwriter once, on the first call to Xlsx(), and keeps either the filled table of
// functions or the reason it could not be filled. An empty failure means the table can be used.
struct Loaded {
    XlsxLibrary functions{};
    std::string failure;
};

Loaded Load()
{
    Loaded loaded;
    try {
        // Never closed: the program may write another workbook.
        void* library = OpenSharedLibrary(VOSTREL_XLSXWRITER_SONAME, "which writes Excel workbooks");
// One name gives the member, its type and the symbol looked up, so the three cannot drift apart.
// If a lookup throws halfway, the members already set stay, but failure is set too and Xlsx() does
// not hand the table out.
#define VOSTREL_XLSX_RESOLVE(name)                                                                                     \
    loaded.functions.name = reinterpret_cast<decltype(loaded.functions.name)>(                                         \
        SharedLibraryFunction(library, VOSTREL_XLSXWRITER_SONAME, #name));
        VOSTREL_XLSX_FUNCTIONS(VOSTREL_XLSX_RESOLVE)
#undef VOSTREL_XLSX_RESOLVE
    } catch (const Exception& e) {
        loaded.failure = e.what();
    }
    return loaded;
}

} // namespace

const XlsxLibrary& Xlsx()
{
    // Load() catches the Exception itself because one leaving a static's initializer would make
    // the next call run it again. This way the load is tried once and its reason repeated.
    static const Loaded loaded = Load();
    if (!loaded.failure.empty())
        throw Exception(loaded.failure);
    return loaded.functions;
}

} // namespace vostrel
