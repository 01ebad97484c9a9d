// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue as the driver lists it: the names of tables and views
// (SQLTables) and of a table's columns (SQLColumns), read on the catalogue's
// own connection for completion in the editor.
#include "workbench/engine/Session.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace vostrel {

namespace {

// One text column of the row just fetched; empty for NULL.
std::string TextColumn(SQLHSTMT stmt, SQLUSMALLINT column)
{
    // Names longer than this are cut; no engine we know allows such names.
    SQLWCHAR buffer[512];
    SQLLEN length = 0;
    odbc::Check(SQLGetData(stmt, column, SQL_C_WCHAR, buffer, sizeof buffer, &length), SQL_HANDLE_STMT, stmt,
                "Catalogue");
    if (length == SQL_NULL_DATA)
        return {};
    const std::size_t units = length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof buffer)
                                  ? sizeof buffer / sizeof(SQLWCHAR) - 1
                                  : static_cast<std::size_t>(length) / sizeof(SQLWCHAR);
    return odbc::Narrow(buffer, units);
}

// Fetches the rows of a catalogue result, each handed to take, until take
// says there are enough, the rows end or the read is no longer wanted.
template <class Take>
void EachRow(SQLHSTMT stmt, const std::atomic<bool>& stop, Take take)
{
    while (!stop) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        odbc::Check(rc, SQL_HANDLE_STMT, stmt, "Catalogue");
        if (!take())
            break;
    }
}

// A text of the driver's SQLGetInfo; empty when it gives none.
std::string InfoText(SQLHDBC dbc, SQLUSMALLINT what)
{
    SQLWCHAR buffer[32] = {};
    SQLSMALLINT length = 0;
    if (!odbc::Succeeded(
            odbc::Trace(SQLGetInfoW(dbc, what, buffer, sizeof buffer, &length), "SQLGetInfo", SQL_HANDLE_DBC, dbc)) ||
        length < 0)
        return {};
    return odbc::Narrow(buffer, std::min<std::size_t>(std::size_t(length) / sizeof(SQLWCHAR), 31));
}

// name as a search pattern that matches only itself: "_" and "%" stand for
// any character in a pattern, so they and the escape itself are escaped.
std::string ExactPattern(const std::string& name, const std::string& escape)
{
    if (escape.empty())
        return name; // the rows are still checked against the name
    std::string pattern;
    for (const char c : name) {
        if (c == '_' || c == '%' || escape.find(c) != std::string::npos)
            pattern += escape;
        pattern += c;
    }
    return pattern;
}

} // namespace

std::vector<std::string> Session::TableNames(std::size_t limit)
{
    odbc::Handle stmt(SQL_HANDLE_STMT, dbc.get());
    std::u16string types = odbc::Wide("TABLE,VIEW");
    odbc::Check(SQLTablesW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, odbc::W(types), SQL_NTS), SQL_HANDLE_STMT,
                stmt.get(), "Catalogue");
    std::vector<std::string> names;
    EachRow(stmt.get(), stopReading, [&] {
        if (std::string name = TextColumn(stmt.get(), 3); !name.empty()) // TABLE_NAME
            names.push_back(std::move(name));
        return names.size() < limit;
    });
    return names;
}

std::vector<std::string> Session::ColumnNames(const std::string& schema, const std::string& table, std::size_t limit)
{
    const std::string escape = InfoText(dbc.get(), SQL_SEARCH_PATTERN_ESCAPE);
    // An engine without schemas (MariaDB) takes the qualifier for its catalogue, the database.
    SQLUINTEGER schemaUsage = 0;
    if (!odbc::Succeeded(
            odbc::Trace(SQLGetInfoW(dbc.get(), SQL_SCHEMA_USAGE, &schemaUsage, sizeof schemaUsage, nullptr),
                        "SQLGetInfo(SQL_SCHEMA_USAGE)", SQL_HANDLE_DBC, dbc.get())))
        schemaUsage = 0;
    const bool schemaIsCatalog = !schema.empty() && (schemaUsage & SQL_SU_DML_STATEMENTS) == 0;
    std::u16string catalog16 = odbc::Wide(schemaIsCatalog ? schema : std::string());
    std::u16string schema16 = odbc::Wide(schemaIsCatalog ? std::string() : ExactPattern(schema, escape));
    std::u16string table16 = odbc::Wide(ExactPattern(table, escape));
    odbc::Handle stmt(SQL_HANDLE_STMT, dbc.get());
    odbc::Check(SQLColumnsW(stmt.get(), catalog16.empty() ? nullptr : odbc::W(catalog16), SQL_NTS,
                            schema16.empty() ? nullptr : odbc::W(schema16), SQL_NTS, odbc::W(table16), SQL_NTS, nullptr,
                            0),
                SQL_HANDLE_STMT, stmt.get(), "Catalogue");
    // Only the table named, and of one schema: a driver that ignores the
    // escape, or a table of the same name in another schema, adds nothing.
    std::vector<std::string> names;
    std::string owner;
    bool ownerSeen = false;
    EachRow(stmt.get(), stopReading, [&] {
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

} // namespace vostrel
