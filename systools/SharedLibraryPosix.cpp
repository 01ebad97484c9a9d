// SPDX-License-Identifier: GPL-3.0-or-later
#include "systools/SharedLibrary.h"

#include "systools/Exception.h"

#include <dlfcn.h>

#include <string>

namespace vostrel {

// Wraps dlopen and dlsym so that failures arrive as Exception; the handle from the first call
// feeds the second and is not closed here.
void* OpenSharedLibrary(const char* name, const char* what)
{
    // RTLD_NOW makes unresolved functions fail here, not at a later call.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        throw Exception(std::string("Cannot load ") + name + ", " + what +
                        (reason ? std::string(": ") + reason : std::string()));
    }
    return library;
}

void* SharedLibraryFunction(void* library, const char* where, const char* function)
{
    void* found = dlsym(library, function);
    if (!found)
        throw Exception(std::string("Cannot find ") + function + " in " + where);
    return found;
}

} // namespace vostrel
