// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces every read of the catalogue is made of: a text column of the
// row just fetched, the rows of a catalogue result one by one, a text of
// SQLGetInfo, and a name as a search pattern that matches only itself.
#include "workbench/engine/OdbcSupport.h"

#include <atomic>
#include <string>

namespace vostrel::catalogue {

// One text column of the row just fetched; empty for NULL.
std::string TextColumn(SQLHSTMT stmt, SQLUSMALLINT column);
// One integer column of the row just fetched; fallback for NULL.
long IntegerColumn(SQLHSTMT stmt, SQLUSMALLINT column, long fallback);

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
std::string InfoText(SQLHDBC dbc, SQLUSMALLINT what);

// name as a search pattern that matches only itself: "_" and "%" stand for
// any character in a pattern, so they and the escape itself are escaped.
std::string ExactPattern(const std::string& name, const std::string& escape);

} // namespace vostrel::catalogue
