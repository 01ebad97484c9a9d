// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's reads, each a function of the catalogue connection's
// session (its handles, and the flag that says nobody wants the answer any
// more) run through TDatabase::ReadCatalogue.
#include "workbench/catalogue/CatalogueNames.h"

#include "workbench/catalogue/CatalogueRows.h"
#include "workbench/engine/Session.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace vostrel {

namespace {

using namespace catalogue;

std::vector<TableName> TableNames(Session& session, std::size_t limit)
{
    odbc::Handle stmt(SQL_HANDLE_STMT, session.dbc.get());
    std::u16string types = odbc::Wide("TABLE,VIEW");
    odbc::Check(SQLTablesW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, odbc::W(types), SQL_NTS), SQL_HANDLE_STMT,
                stmt.get(), "SQLTables");
    std::vector<TableName> tables;
    EachRow(stmt.get(), session.stopReading, [&] {
        if (std::string name = TextColumn(stmt.get(), 3); !name.empty()) { // TABLE_NAME
            tables.push_back({TextColumn(stmt.get(), 1), TextColumn(stmt.get(), 2), std::move(name),
                              TextColumn(stmt.get(), 4) == "VIEW"});
        }
        return tables.size() < limit;
    });
    return tables;
}

std::vector<std::string> ColumnNames(Session& session, const std::string& schema, const std::string& table,
                                     std::size_t limit)
{
    const SQLHDBC dbc = session.dbc.get();
    const std::string escape = InfoText(dbc, SQL_SEARCH_PATTERN_ESCAPE);
    // An engine without schemas (MariaDB) takes the qualifier for its catalogue, the database.
    SQLUINTEGER schemaUsage = 0;
    if (!odbc::Succeeded(odbc::Trace(SQLGetInfoW(dbc, SQL_SCHEMA_USAGE, &schemaUsage, sizeof schemaUsage, nullptr),
                                     "SQLGetInfo(SQL_SCHEMA_USAGE)", SQL_HANDLE_DBC, dbc)))
        schemaUsage = 0;
    const bool schemaIsCatalog = !schema.empty() && (schemaUsage & SQL_SU_DML_STATEMENTS) == 0;
    std::u16string catalog16 = odbc::Wide(schemaIsCatalog ? schema : std::string());
    std::u16string schema16 = odbc::Wide(schemaIsCatalog ? std::string() : ExactPattern(schema, escape));
    std::u16string table16 = odbc::Wide(ExactPattern(table, escape));
    odbc::Handle stmt(SQL_HANDLE_STMT, dbc);
    odbc::Check(SQLColumnsW(stmt.get(), catalog16.empty() ? nullptr : odbc::W(catalog16), SQL_NTS,
                            schema16.empty() ? nullptr : odbc::W(schema16), SQL_NTS, odbc::W(table16), SQL_NTS, nullptr,
                            0),
                SQL_HANDLE_STMT, stmt.get(), "SQLColumns");
    // Only the table named, and of one schema: a driver that ignores the
    // escape, or a table of the same name in another schema, adds nothing.
    std::vector<std::string> names;
    std::string owner;
    bool ownerSeen = false;
    EachRow(stmt.get(), session.stopReading, [&] {
        // In the order of the columns: not every driver reads them in any order.
        std::string rowOwner = TextColumn(stmt.get(), 1); // TABLE_CAT
        rowOwner += '.' + TextColumn(stmt.get(), 2);      // TABLE_SCHEM
        if (TextColumn(stmt.get(), 3) != table)           // TABLE_NAME
            return true;
        if (!ownerSeen) {
            owner = std::move(rowOwner);
            ownerSeen = true;
        } else if (rowOwner != owner) {
            return true;
        }
        names.push_back(TextColumn(stmt.get(), 4)); // COLUMN_NAME
        return names.size() < limit;
    });
    return names;
}

// read's names handed to done, or none when the read failed.
template <class Names>
void ReadNames(TDatabase& db, std::function<Names(Session&)> read, std::function<void(std::optional<Names>)> done)
{
    // Written by read and taken by done, one after the other on the reading thread.
    auto names = std::make_shared<Names>();
    db.ReadCatalogue([read = std::move(read), names](Session& session) { *names = read(session); },
                     [names, done = std::move(done)](std::optional<std::string> failure) {
                         done(failure ? std::nullopt : std::optional(std::move(*names)));
                     });
}

} // namespace

void ReadTableNames(TDatabase& db, std::size_t limit, TableNamesDone done)
{
    ReadNames<std::vector<TableName>>(
        db, [limit](Session& s) { return TableNames(s, limit); }, std::move(done));
}

void ReadColumnNames(TDatabase& db, std::string schema, std::string table, std::size_t limit, NamesDone done)
{
    ReadNames<std::vector<std::string>>(
        db,
        [schema = std::move(schema), table = std::move(table), limit](Session& s) {
            return ColumnNames(s, schema, table, limit);
        },
        std::move(done));
}

} // namespace vostrel
