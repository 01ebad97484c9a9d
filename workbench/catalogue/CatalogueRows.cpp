// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/catalogue/CatalogueRows.h"

#include <algorithm>

namespace vostrel::catalogue {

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

long IntegerColumn(SQLHSTMT stmt, SQLUSMALLINT column, long fallback)
{
    SQLINTEGER value = 0;
    SQLLEN length = 0;
    odbc::Check(SQLGetData(stmt, column, SQL_C_SLONG, &value, sizeof value, &length), SQL_HANDLE_STMT, stmt,
                "Catalogue");
    return length == SQL_NULL_DATA ? fallback : long(value);
}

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

} // namespace vostrel::catalogue
