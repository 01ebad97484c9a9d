// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's reads, each a function of the catalogue connection's
// session (its handles, and the flag that says nobody wants the answer any
// more) run through TDatabase::ReadCatalogue.
#include "workbench/catalogue/CatalogueNames.h"

#include "workbench/engine/Session.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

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

std::vector<std::string> TableNames(Session& session, std::size_t limit)
{
    odbc::Handle stmt(SQL_HANDLE_STMT, session.dbc.get());
    std::u16string types = odbc::Wide("TABLE,VIEW");
    odbc::Check(SQLTablesW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, odbc::W(types), SQL_NTS), SQL_HANDLE_STMT,
                stmt.get(), "Catalogue");
    std::vector<std::string> names;
    EachRow(stmt.get(), session.stopReading, [&] {
        if (std::string name = TextColumn(stmt.get(), 3); !name.empty()) // TABLE_NAME
            names.push_back(std::move(name));
        return names.size() < limit;
    });
    return names;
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
                SQL_HANDLE_STMT, stmt.get(), "Catalogue");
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
void ReadNames(TDatabase& db, std::function<std::vector<std::string>(Session&)> read, NamesDone done)
{
    // Written by read and taken by done, one after the other on the reading thread.
    auto names = std::make_shared<std::vector<std::string>>();
    db.ReadCatalogue([read = std::move(read), names](Session& session) { *names = read(session); },
                     [names, done = std::move(done)](bool succeeded) {
                         done(succeeded ? std::optional(std::move(*names)) : std::nullopt);
                     });
}

} // namespace

void ReadTableNames(TDatabase& db, std::size_t limit, NamesDone done)
{
    ReadNames(
        db, [limit](Session& s) { return TableNames(s, limit); }, std::move(done));
}

void ReadColumnNames(TDatabase& db, std::string schema, std::string table, std::size_t limit, NamesDone done)
{
    ReadNames(
        db,
        [schema = std::move(schema), table = std::move(table), limit](Session& s) {
            return ColumnNames(s, schema, table, limit);
        },
        std::move(done));
}

} // namespace vostrel
