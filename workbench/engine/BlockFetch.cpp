// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/BlockFetch.h"

#include "systools/Ascii.h"
#include "systools/Exception.h"
#include "workbench/engine/Session.h"
#include "workbench/sqltext/SqlScanner.h"

#include <array>
#include <string>

namespace vostrel {

bool ProbePositionedReads(SQLHDBC dbc, bool narrow, SQLUINTEGER getDataExtensions)
{
    constexpr SQLUSMALLINT kGetDataNeeded = SQL_GD_BLOCK | SQL_GD_BOUND | SQL_GD_ANY_COLUMN;
    if ((getDataExtensions & kGetDataNeeded) != kGetDataNeeded)
        return false;
    std::string longValue;
    for (int i = 0; i < 30; ++i)
        longValue += "0123456789";
    const std::array<std::string, 3> values = {"a", longValue, "c"};
    // n is bound, v bound to a buffer too small for the middle value, w left
    // unbound: both ways a value is read again in a block.
    const std::string sql = "SELECT n, v, v AS w FROM (SELECT 1 AS n, '" + values[0] + "' AS v UNION ALL SELECT 2, '" +
                            values[1] + "' UNION ALL SELECT 3, '" + values[2] + "') t ORDER BY n";
    try {
        odbc::Handle stmt(SQL_HANDLE_STMT, dbc);
        SQLHSTMT h = stmt.get();
        const auto traced = [h](SQLRETURN rc, std::string_view call) {
            return odbc::Succeeded(odbc::Trace(rc, call, SQL_HANDLE_STMT, h));
        };
        const auto set = [h](SQLINTEGER attribute, SQLPOINTER value, std::string_view what, odbc::Need need) {
            odbc::SetAttribute(SQL_HANDLE_STMT, h, attribute, value, what, need);
        };
        constexpr std::size_t kRows = 3, kSmall = 16;
        char numbers[kRows][24] = {};
        char small[kRows][kSmall] = {};
        SQLLEN numberLengths[kRows] = {}, smallLengths[kRows] = {};
        SQLUSMALLINT status[kRows] = {};
        SQLULEN fetched = 0;
        // The cursor the queries open, where the driver has a say.
        set(SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), "SQL_ATTR_CURSOR_TYPE",
            odbc::Need::Optional);
        set(SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), "SQL_ATTR_CONCURRENCY",
            odbc::Need::Optional);
        // Without these there is no block: a refusal throws, which means no.
        set(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), "SQL_ATTR_ROW_BIND_TYPE",
            odbc::Need::Required);
        set(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(kRows)), "SQL_ATTR_ROW_ARRAY_SIZE",
            odbc::Need::Required);
        set(SQL_ATTR_ROW_STATUS_PTR, status, "SQL_ATTR_ROW_STATUS_PTR", odbc::Need::Required);
        set(SQL_ATTR_ROWS_FETCHED_PTR, &fetched, "SQL_ATTR_ROWS_FETCHED_PTR", odbc::Need::Required);
        // A driver that put in an array size of its own would write past the arrays.
        SQLULEN arraySize = 0;
        if (!traced(SQLGetStmtAttrW(h, SQL_ATTR_ROW_ARRAY_SIZE, &arraySize, 0, nullptr), "SQLGetStmtAttr") ||
            arraySize != kRows)
            return false;
        if (!traced(odbc::ExecDirect(h, sql, narrow), "SQLExecDirect") ||
            !traced(SQLBindCol(h, 1, SQL_C_CHAR, numbers, sizeof numbers[0], numberLengths), "SQLBindCol") ||
            !traced(SQLBindCol(h, 2, SQL_C_CHAR, small, kSmall, smallLengths), "SQLBindCol") ||
            !traced(SQLFetch(h), "SQLFetch") || fetched != kRows)
            return false;
        for (std::size_t r = 0; r < kRows; ++r) {
            if (status[r] != SQL_ROW_SUCCESS && status[r] != SQL_ROW_SUCCESS_WITH_INFO)
                return false;
            if (std::string(numbers[r], std::size_t(std::max<SQLLEN>(numberLengths[r], 0))) != std::to_string(r + 1))
                return false;
        }
        if (smallLengths[1] != SQL_NO_TOTAL && smallLengths[1] < SQLLEN(kSmall))
            return false; // the middle value was meant to be cut
        for (std::size_t r = 0; r < kRows; ++r) {
            if (!traced(SQLSetPos(h, SQLSETPOSIROW(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), "SQLSetPos"))
                return false;
            for (SQLUSMALLINT column : {SQLUSMALLINT(2), SQLUSMALLINT(3)}) {
                char whole[512] = {};
                SQLLEN length = 0;
                if (!traced(SQLGetData(h, column, SQL_C_CHAR, whole, sizeof whole, &length), "SQLGetData") ||
                    length < 0 || std::string(whole, std::size_t(length)) != values[r])
                    return false;
            }
        }
        // The reads moved nothing: the cursor ends where the block did.
        return odbc::Trace(SQLFetch(h), "SQLFetch", SQL_HANDLE_STMT, h) == SQL_NO_DATA;
    } catch (const Exception&) {
        return false;
    }
}

bool WidthsHold(DbmsKind dbms, std::string_view sql)
{
    // MariaDB's server describes every column of a query's result by the
    // widest value it can hold, but not the plan it writes itself: the JSON
    // document of EXPLAIN FORMAT=JSON and ANALYZE FORMAT=JSON comes in a
    // column described far narrower than it is.
    // PostgreSQL's driver describes an unbounded varchar or numeric by a
    // width of its own that a value may pass.
    if (dbms != DbmsKind::MariaDB)
        return false;
    SqlScanner scanner(sql);
    SqlToken token;
    while (scanner.Next(token)) {
        if (token.kind != SqlTokenKind::Word)
            continue;
        const std::string_view word = sql.substr(token.begin, token.end - token.begin);
        for (std::string_view own : {"EXPLAIN", "ANALYZE", "DESCRIBE", "DESC"})
            if (EqualIgnoringAsciiCase(word, own))
                return false;
        return true;
    }
    return true;
}

ColumnReader::Options ReaderOptions(const Session& session, std::size_t blobBytes, std::string_view sql)
{
    ColumnReader::Options options;
    options.narrowTextIsUtf8 = session.narrowTextIsUtf8;
    options.narrowNames = session.narrowStatements;
    options.getDataExtensions = session.getDataExtensions;
    options.blobBytes = blobBytes;
    options.blockRows = kBlockRows;
    options.positionedReads = session.positionedReads;
    options.widthsHold = WidthsHold(session.dbms, sql);
    return options;
}

} // namespace vostrel
