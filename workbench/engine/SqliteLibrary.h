// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SQLite library that the SQLite ODBC driver runs on, set up before the
// driver's first connection. SQLite locks a mutex in every call it is made
// (its "serialized" mode) so that one connection may be used from several
// threads at once; here each connection is used by its own engine thread
// only, so the lock buys nothing, and in a process with more than one thread
// each lock is an atomic instruction: about a quarter of the processor time
// of reading a large result on the streaming SQLite data source went to
// them. The driver gives no option for it; the library's own setting is
// made once, for the whole process, before SQLite has started.

namespace vostrel {

// Tells the SQLite library the driver links (libsqlite3.so.0, where it is
// installed) that each of its connections is used by one thread at a time,
// and to keep no memory statistics (a lock of its own in every allocation;
// nothing here reads them). Loads the library if it is not yet loaded and
// keeps it loaded, since its settings last as long as it does. Idempotent
// and safe from any thread; true when both settings were taken. False where
// there is no such library, where SQLite had already started in this process
// (it then stays as it was), and on Windows, where the driver carries SQLite
// inside its own DLL.
bool ConfigureSqliteLibrary();

} // namespace vostrel
