// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue as the driver lists it: the names of tables and views
// (SQLTables) and of a table's columns (SQLColumns). Each read runs on the
// catalogue's own connection and thread (TDatabase::ReadCatalogue), so that
// the user's statements never wait behind it; done runs on that thread with
// the names, or with none when the read failed, and not at all when the
// connection is closed before the answer.
#include "workbench/engine/Database.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vostrel {

using NamesDone = std::function<void(std::optional<std::vector<std::string>> names)>;

// At most limit tables and views.
void ReadTableNames(TDatabase& db, std::size_t limit, NamesDone done);
// At most limit columns of one table; schema empty when the table was named without one.
void ReadColumnNames(TDatabase& db, std::string schema, std::string table, std::size_t limit, NamesDone done);

} // namespace vostrel
