// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue as completion reads it: the names of tables and views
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

// A table or view as SQLTables lists it: where it is, and its name.
struct TableName {
    std::string catalog; // empty where the driver has none
    std::string schema;  // empty where the driver has none
    std::string name;
    bool view = false;
};
using TableNamesDone = std::function<void(std::optional<std::vector<TableName>> tables)>;

// At most limit tables and views.
void ReadTableNames(TDatabase& db, std::size_t limit, TableNamesDone done);
// At most limit columns of one table; schema empty when the table was named without one.
void ReadColumnNames(TDatabase& db, std::string schema, std::string table, std::size_t limit, NamesDone done);

} // namespace vostrel
