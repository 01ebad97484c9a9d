// SPDX-License-Identifier: GPL-3.0-or-later
// On Windows the SQLite ODBC driver carries SQLite inside its own DLL, where
// nothing outside it can reach the library's settings.
#include "workbench/engine/SqliteLibrary.h"

namespace vostrel {

bool ConfigureSqliteLibrary() { return false; }

} // namespace vostrel
