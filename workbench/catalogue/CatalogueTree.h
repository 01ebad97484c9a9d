// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The database as a tree, one level at a time, as the driver's catalogue
// functions list it: its catalogs where it has several (MariaDB's
// databases), its schemas where it has them (PostgreSQL), the tables and
// views of one of them (names and kinds only: nothing that makes the engine
// open a table), and a table's columns, indexes and foreign keys. Each read
// runs on the catalogue's own connection and thread
// (TDatabase::ReadCatalogue); done runs on that thread with what was read,
// or with the driver's message when the read failed, and not at all when
// the connection is closed before the answer.
#include "workbench/engine/Database.h"
#include "workbench/engine/SqlNames.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vostrel {

// What the tree's levels are and how names are written, read once for a connection.
struct CatalogueShape {
    DbmsKind dbms = DbmsKind::Other;
    // SQL_IDENTIFIER_QUOTE_CHAR; empty when the driver quotes nothing.
    std::string quote;
    // The connection's own catalog and schema: a name in them needs no qualifier.
    std::string currentCatalog;
    std::string currentSchema;
    // The catalogs, when there are several; empty otherwise.
    std::vector<std::string> catalogs;
    // The driver has schemas.
    bool schemas = false;
    // The driver has SQLStatistics and SQLForeignKeys (SQLGetFunctions).
    bool indexes = false;
    bool foreignKeys = false;
};

enum class ObjectKind { Catalog, Schema, Table, View, SystemTable };

// A catalog, schema, table or view, with where it is.
struct CatalogueObject {
    ObjectKind kind = ObjectKind::Table;
    std::string catalog;
    std::string schema;
    std::string name;
};

struct ColumnInfo {
    std::string name;
    // The engine's type name with its size: "varchar(30)", "integer", "numeric(12,2)".
    std::string type;
    bool nullable = true;
    bool primaryKey = false;
};

struct IndexInfo {
    std::string name;
    bool unique = false;
    std::vector<std::string> columns; // in the index's order
};

struct ForeignKeyInfo {
    std::string name;
    std::vector<std::string> columns;
    // The table referred to, and its columns in the same order.
    std::string catalog;
    std::string schema;
    std::string table;
    std::vector<std::string> referred;
};

template <class T>
using TreeDone = std::function<void(std::optional<T> read, std::string failure)>;

void ReadCatalogueShape(TDatabase& db, TreeDone<CatalogueShape> done);
// The schemas of catalog (empty: the connection's).
void ReadSchemas(TDatabase& db, std::string catalog, TreeDone<std::vector<CatalogueObject>> done);
// The tables and views of catalog and schema (either empty where the
// driver has none), system tables among them, sorted by name.
void ReadTables(TDatabase& db, std::string catalog, std::string schema, TreeDone<std::vector<CatalogueObject>> done);
// A table's columns in their order, the primary key's marked unless
// primaryKey is false (ReadPrimaryKey reads them then: a second call the
// columns need not wait for).
void ReadColumns(TDatabase& db, CatalogueObject table, TreeDone<std::vector<ColumnInfo>> done, bool primaryKey = true);
// The columns of a table's primary key; none where the driver has no SQLPrimaryKeys.
void ReadPrimaryKey(TDatabase& db, CatalogueObject table, TreeDone<std::vector<std::string>> done);
void ReadIndexes(TDatabase& db, CatalogueObject table, TreeDone<std::vector<IndexInfo>> done);
// Every foreign key of the table, to the primary key or to another unique key.
void ReadForeignKeys(TDatabase& db, CatalogueObject table, TreeDone<std::vector<ForeignKeyInfo>> done);

// A table or view as a statement names it, each name as SqlName writes it:
// with its schema, or its catalog where the driver has no schemas, when that
// is not the connection's own.
std::string SqlTableName(const CatalogueShape& shape, const CatalogueObject& table);
// "select" and the columns, each named as above, "from" and the table; "*" without columns.
std::string SelectStatement(const CatalogueShape& shape, const CatalogueObject& table,
                            const std::vector<std::string>& columns);

} // namespace vostrel
