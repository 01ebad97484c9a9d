// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/XlsxLibrary.h"

#include "systools/Exception.h"

#include <dlfcn.h>

#include <string>

namespace vostrel {

namespace {

struct Loaded {
    XlsxLibrary functions{};
    std::string failure;
};

template <typename Function>
void Resolve(void* library, const char* name, Function& function, std::string& failure)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function && failure.empty())
        failure = std::string("Cannot find ") + name + " in " + VOSTREL_XLSXWRITER_SONAME;
}

Loaded Load()
{
    Loaded loaded;
    // Never closed: the program may write another workbook.
    void* library = dlopen(VOSTREL_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        loaded.failure = std::string("Cannot load ") + VOSTREL_XLSXWRITER_SONAME + ", which writes Excel workbooks" +
                         (reason ? std::string(": ") + reason : std::string());
        return loaded;
    }
#define VOSTREL_XLSX_RESOLVE(name) Resolve(library, #name, loaded.functions.name, loaded.failure);
    VOSTREL_XLSX_FUNCTIONS(VOSTREL_XLSX_RESOLVE)
#undef VOSTREL_XLSX_RESOLVE
    return loaded;
}

} // namespace

const XlsxLibrary& Xlsx()
{
    static const Loaded loaded = Load();
    if (!loaded.failure.empty())
        throw Exception(loaded.failure);
    return loaded.functions;
}

} // namespace vostrel
