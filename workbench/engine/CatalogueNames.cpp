// The catalogue as the driver lists it: the names of tables and views
// (SQLTables) and of a table's columns (SQLColumns), read on the engine
// thread for completion in the editor.
#include "workbench/engine/Session.h"

namespace vostrel {

namespace {

// Reads one text column of every row of a catalogue result, up to limit rows.
std::vector<std::string> NameColumn(SQLHSTMT stmt, SQLUSMALLINT column, std::size_t limit)
{
    std::vector<std::string> names;
    // Names longer than this are cut; no engine we know allows such names.
    SQLWCHAR buffer[512];
    while (names.size() < limit) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        odbc::Check(rc, SQL_HANDLE_STMT, stmt, "Catalogue");
        SQLLEN length = 0;
        odbc::Check(SQLGetData(stmt, column, SQL_C_WCHAR, buffer, sizeof buffer, &length), SQL_HANDLE_STMT, stmt,
                    "Catalogue");
        if (length == SQL_NULL_DATA)
            continue;
        const std::size_t units = length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof buffer)
                                      ? sizeof buffer / sizeof(SQLWCHAR) - 1
                                      : static_cast<std::size_t>(length) / sizeof(SQLWCHAR);
        names.push_back(odbc::Narrow(buffer, units));
    }
    return names;
}

} // namespace

std::vector<std::string> Session::TableNames(std::size_t limit)
{
    odbc::Handle stmt(SQL_HANDLE_STMT, dbc.get());
    std::u16string types = odbc::Wide("TABLE,VIEW");
    odbc::Check(SQLTablesW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, odbc::W(types), SQL_NTS), SQL_HANDLE_STMT,
                stmt.get(), "Catalogue");
    return NameColumn(stmt.get(), 3, limit); // TABLE_NAME
}

std::vector<std::string> Session::ColumnNames(const std::string& table, std::size_t limit)
{
    odbc::Handle stmt(SQL_HANDLE_STMT, dbc.get());
    std::u16string name = odbc::Wide(table);
    odbc::Check(SQLColumnsW(stmt.get(), nullptr, 0, nullptr, 0, odbc::W(name), SQL_NTS, nullptr, 0), SQL_HANDLE_STMT,
                stmt.get(), "Catalogue");
    return NameColumn(stmt.get(), 4, limit); // COLUMN_NAME
}

} // namespace vostrel
