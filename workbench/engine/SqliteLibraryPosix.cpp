// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite library's settings, made through the library the driver loads
// (dlopen), so that the program needs neither SQLite's header nor its library
// to build, and runs where no SQLite is installed.
#include "workbench/engine/SqliteLibrary.h"

#include <dlfcn.h>

namespace vostrel {

namespace {

// sqlite3_config's options and result, as sqlite3.h numbers them.
constexpr int kConfigMultithread = 2; // SQLITE_CONFIG_MULTITHREAD
constexpr int kConfigMemstatus = 9;   // SQLITE_CONFIG_MEMSTATUS
constexpr int kSqliteOk = 0;

bool Configure()
{
    // Never closed: a library unloaded forgets its settings, and the driver
    // loaded later must find this one in the process.
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    using Config = int (*)(int, ...);
    const auto config = reinterpret_cast<Config>(dlsym(library, "sqlite3_config"));
    // Both fail once SQLite has started (SQLITE_MISUSE) and change nothing then.
    return config && config(kConfigMultithread) == kSqliteOk && config(kConfigMemstatus, 0) == kSqliteOk;
}

} // namespace

bool ConfigureSqliteLibrary()
{
    // Made once, before any caller goes on: sqlite3_config must not run
    // beside another SQLite call, and every connection waits here first.
    static const bool configured = Configure();
    return configured;
}

} // namespace vostrel
