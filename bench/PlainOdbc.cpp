// SPDX-License-Identifier: GPL-3.0-or-later
// The anchor: what a plain ODBC program does to read a result as fast as
// the driver allows. A forward-only, read-only cursor, every column bound
// as text (SQL_C_CHAR) and rows fetched in blocks of an array size.
//
//   bench_plain first_screen DSN SQL [REPEATS]  execute, then the first 100 rows
//   bench_plain fetch_all DSN SQL               every row
//   bench_plain fetch_all_kept DSN SQL          every row, each value kept
//   bench_plain script DSN PREFIX COUNT          the statements PREFIX + 1 ...
//                                                PREFIX + COUNT, each executed
//                                                and read to its end
//   bench_plain columns DSN TABLE [REPEATS]      SQLColumns of the table, every
//                                                row's name, type, size and
//                                                NULL read with SQLGetData
//                                                and kept
//   bench_plain export_xlsx DSN SQL FILE         every row written to a workbook
//                                                with libxlsxwriter in its
//                                                constant-memory mode: numbers
//                                                as numbers, timestamps as dates,
//                                                the rest as text (where the
//                                                build has libxlsxwriter)
//   bench_plain sort DSN SQL COLUMN LOCALE       every row read, then the values
//                                                of the column (0-based) sorted
//                                                in memory with std::sort: text
//                                                with ICU's collation of LOCALE,
//                                                or with LOCALE "number" as
//                                                doubles
//   bench_plain filter DSN SQL WORD              every row read into one buffer
//                                                (cells after a tab, rows after
//                                                a line feed), then the rows that
//                                                hold WORD counted by memmem
//
// Prints one line: ms=... (and execute_ms=, rows=, bytes=, peak_kb=).
#include "bench/BenchSupport.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifdef VOSTREL_BENCH_ICU
#include <unicode/ucol.h>
#endif

#ifdef VOSTREL_BENCH_XLSX
#include <xlsxwriter.h>

#include <cstdlib>
#endif

namespace {

[[noreturn]] void Die(SQLSMALLINT type, SQLHANDLE handle, const char* what)
{
    SQLCHAR state[6] = {}, message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (handle)
        SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
    std::fprintf(stderr, "%s failed: [%s] %s\n", what, state, message);
    std::exit(1);
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what)
{
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        Die(type, handle, what);
}

struct Column {
    SQLSMALLINT sqlType = 0;
    SQLLEN width = 0;            // bytes per value, with the terminating NUL
    std::vector<char> values;    // column-wise: arraySize values of width bytes
    std::vector<SQLLEN> lengths; // one indicator per row of the block
};

struct Result {
    double executeMs = 0;
    double totalMs = 0;
    std::size_t rows = 0;
    std::size_t bytes = 0;
    std::size_t cut = 0; // values longer than their buffer (must stay 0)
};

// Appends the rows of a block to store, row by row, each value after its length.
void Keep(const std::vector<Column>& columns, SQLULEN rows, std::vector<char>& store)
{
    for (SQLULEN i = 0; i < rows; ++i) {
        for (const Column& col : columns) {
            const SQLLEN n = col.lengths[i];
            const std::int32_t length = n == SQL_NULL_DATA ? -1 : std::int32_t(std::min(n, col.width - 1));
            const char* bytes = reinterpret_cast<const char*>(&length);
            store.insert(store.end(), bytes, bytes + sizeof length);
            if (length > 0) {
                const char* value = col.values.data() + std::size_t(col.width) * i;
                store.insert(store.end(), value, value + length);
            }
        }
    }
}

// Each block of rows fetched: the columns and how many rows they hold.
using BlockVisitor = std::function<void(const std::vector<Column>& columns, SQLULEN rows)>;

// Runs sql and fetches up to maxRows rows (all when 0) in blocks of arraySize.
// With a store, each block's values are appended to it as they came, each
// after its length (-1: NULL): the least a program that keeps what it
// fetches does. visit, where given, sees each block as it came.
Result Run(SQLHDBC dbc, const char* sql, SQLULEN arraySize, std::size_t maxRows, std::vector<char>* store = nullptr,
           const BlockVisitor& visit = {})
{
    Result r;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
    SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);

    const double start = bench::NowMs();
    Check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS), SQL_HANDLE_STMT, stmt,
          "SQLExecDirect");
    r.executeMs = bench::NowMs() - start;

    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt, "SQLNumResultCols");
    std::vector<Column> columns(static_cast<std::size_t>(count));
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
        SQLLEN display = 0;
        Check(SQLColAttribute(stmt, c, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display), SQL_HANDLE_STMT, stmt,
              "SQLColAttribute");
        // UTF-8 takes up to four bytes a character; numbers may print longer
        // than their precision says.
        Column& col = columns[c - 1];
        SQLLEN type = 0;
        SQLColAttribute(stmt, c, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
        col.sqlType = SQLSMALLINT(type);
        col.width = std::min<SQLLEN>(std::max<SQLLEN>(display, 40) * 4 + 1, 64 * 1024);
        col.values.resize(std::size_t(col.width) * arraySize);
        col.lengths.resize(arraySize);
    }
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(arraySize), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
        Column& col = columns[c - 1];
        Check(SQLBindCol(stmt, c, SQL_C_CHAR, col.values.data(), col.width, col.lengths.data()), SQL_HANDLE_STMT, stmt,
              "SQLBindCol");
    }
    while (maxRows == 0 || r.rows < maxRows) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
        if (store)
            Keep(columns, fetched, *store);
        for (const Column& col : columns) {
            for (SQLULEN i = 0; i < fetched; ++i) {
                const SQLLEN n = col.lengths[i];
                if (n == SQL_NULL_DATA)
                    continue;
                if (n == SQL_NO_TOTAL || n >= col.width) {
                    ++r.cut;
                    continue;
                }
                r.bytes += std::size_t(n);
            }
        }
        if (visit)
            visit(columns, fetched);
        r.rows += fetched;
    }
    r.totalMs = bench::NowMs() - start;
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return r;
}

// A column as the plain program keeps it: the values it read, as text.
struct ColumnRow {
    std::string name, type, size, digits, nullable;
};

// SQLColumns of table, each row's columns that a tree of the catalogue
// shows read, and the column's name, type, size and NULL kept; returns them.
std::vector<ColumnRow> Columns(SQLHDBC dbc, const char* table)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
    Check(SQLColumns(stmt, nullptr, 0, nullptr, 0, (SQLCHAR*)table, SQL_NTS, nullptr, 0), SQL_HANDLE_STMT, stmt,
          "SQLColumns");
    std::vector<ColumnRow> rows;
    char text[256];
    SQLLEN length = 0;
    const auto value = [&](SQLUSMALLINT column) {
        SQLGetData(stmt, column, SQL_C_CHAR, text, sizeof text, &length);
        return length < 0 ? std::string()
                          : std::string(text, std::min<std::size_t>(std::size_t(length), sizeof text - 1));
    };
    while (SQLFetch(stmt) == SQL_SUCCESS) {
        // The table's catalog, schema and name, which a program that asked for one table looks at.
        for (SQLUSMALLINT column : {1, 2, 3, 5})
            SQLGetData(stmt, column, SQL_C_CHAR, text, sizeof text, &length);
        ColumnRow row;
        row.name = value(4);
        row.type = value(6);
        row.size = value(7);
        row.digits = value(9);
        row.nullable = value(11);
        rows.push_back(std::move(row));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

// The values of one column (NULLs left out) sorted as they are in memory:
// numbers as numbers, text in the order of the locale's collation. (The
// SQLite driver calls a DECIMAL column text: the caller says which.)
int Sort(SQLHDBC dbc, const char* sql, std::size_t column, const char* locale)
{
    std::vector<double> numbers;
    std::vector<std::string> texts;
    const bool number = std::strcmp(locale, "number") == 0;
    const Result r = Run(dbc, sql, 1000, 0, nullptr, [&](const std::vector<Column>& columns, SQLULEN rows) {
        const Column& col = columns.at(column);
        for (SQLULEN i = 0; i < rows; ++i) {
            if (col.lengths[i] == SQL_NULL_DATA)
                continue;
            const char* text = col.values.data() + std::size_t(col.width) * i;
            if (number)
                numbers.push_back(std::strtod(text, nullptr));
            else
                texts.emplace_back(text, std::size_t(col.lengths[i]));
        }
    });
    double start = 0;
    if (number) {
        start = bench::NowMs();
        std::sort(numbers.begin(), numbers.end());
    } else {
#ifdef VOSTREL_BENCH_ICU
        UErrorCode status = U_ZERO_ERROR;
        UCollator* collator = ucol_open(locale, &status);
        if (U_FAILURE(status))
            Die(0, nullptr, "ucol_open");
        start = bench::NowMs();
        std::sort(texts.begin(), texts.end(), [collator](const std::string& a, const std::string& b) {
            UErrorCode e = U_ZERO_ERROR;
            return ucol_strcollUTF8(collator, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &e) ==
                   UCOL_LESS;
        });
        const double ms = bench::NowMs() - start;
        ucol_close(collator);
        std::printf("ms=%.3f rows=%zu values=%zu\n", ms, r.rows, texts.size());
        return 0;
#else
        (void)locale;
        Die(0, nullptr, "a text sort without ICU");
#endif
    }
    std::printf("ms=%.3f rows=%zu values=%zu\n", bench::NowMs() - start, r.rows, numbers.size() + texts.size());
    return 0;
}

// The rows that hold word, counted by one memmem pass over the result's text.
int Filter(SQLHDBC dbc, const char* sql, const char* word)
{
    std::string text;
    const Result r = Run(dbc, sql, 1000, 0, nullptr, [&](const std::vector<Column>& columns, SQLULEN rows) {
        for (SQLULEN i = 0; i < rows; ++i) {
            for (const Column& col : columns) {
                if (col.lengths[i] != SQL_NULL_DATA)
                    text.append(col.values.data() + std::size_t(col.width) * i, std::size_t(col.lengths[i]));
                text += '\t';
            }
            text.back() = '\n';
        }
    });
    const std::size_t length = std::strlen(word);
    std::size_t matching = 0;
    const double start = bench::NowMs();
    const char* p = text.data();
    const char* end = p + text.size();
    while (const char* hit = static_cast<const char*>(memmem(p, std::size_t(end - p), word, length))) {
        ++matching;
        const char* line = static_cast<const char*>(std::memchr(hit, '\n', std::size_t(end - hit)));
        if (!line)
            break;
        p = line + 1;
    }
    std::printf("ms=%.3f rows=%zu matching=%zu bytes=%zu\n", bench::NowMs() - start, r.rows, matching, text.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return bench::Usage(
            "bench_plain first_screen|fetch_all|fetch_all_kept|script|columns|sort|filter DSN SQL|TABLE "
            "[REPEATS|COUNT|COLUMN LOCALE|WORD]");
    const std::string mode = argv[1];
    const std::string dsn = argv[2];
    const char* sql = argv[3];

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const std::string user = bench::User(), password = bench::Password();
    Check(SQLConnect(dbc, (SQLCHAR*)dsn.c_str(), SQL_NTS, (SQLCHAR*)user.c_str(), SQL_NTS, (SQLCHAR*)password.c_str(),
                     SQL_NTS),
          SQL_HANDLE_DBC, dbc, "SQLConnect");

    if (mode == "sort" && argc > 5)
        return Sort(dbc, sql, std::size_t(std::atoi(argv[4])), argv[5]);
    if (mode == "filter" && argc > 4)
        return Filter(dbc, sql, argv[4]);
    if (mode == "first_screen") {
        std::vector<double> total, execute;
        std::size_t rows = 0;
        for (int i = 0, n = bench::Repeats(argc, argv, 4); i < n; ++i) {
            const Result r = Run(dbc, sql, 100, 100);
            total.push_back(r.totalMs);
            execute.push_back(r.executeMs);
            rows = r.rows;
        }
        std::printf("ms=%.3f execute_ms=%.3f rows=%zu\n", bench::Median(total), bench::Median(execute), rows);
    } else if (mode == "fetch_all" || mode == "fetch_all_kept") {
        std::vector<char> store;
        const Result r = Run(dbc, sql, 1000, 0, mode == "fetch_all_kept" ? &store : nullptr);
        std::printf("ms=%.3f execute_ms=%.3f rows=%zu bytes=%zu cut=%zu peak_kb=%ld\n", r.totalMs, r.executeMs, r.rows,
                    r.bytes, r.cut, bench::PeakRssKb());
    } else if (mode == "script") {
        const int count = bench::Repeats(argc, argv, 4);
        std::vector<std::string> statements;
        for (int i = 1; i <= count; ++i)
            statements.push_back(sql + std::to_string(i));
        std::size_t rows = 0;
        const double start = bench::NowMs();
        for (const std::string& statement : statements)
            rows += Run(dbc, statement.c_str(), 100, 0).rows;
        std::printf("ms=%.3f statements=%d rows=%zu\n", bench::NowMs() - start, count, rows);
    } else if (mode == "columns") {
        std::vector<double> times;
        std::size_t rows = 0;
        for (int i = 0, n = bench::Repeats(argc, argv, 4); i < n; ++i) {
            const double start = bench::NowMs();
            rows = Columns(dbc, sql).size();
            times.push_back(bench::NowMs() - start);
        }
        std::printf("ms=%.3f columns=%zu\n", bench::Median(times), rows);
#ifdef VOSTREL_BENCH_XLSX
    } else if (mode == "export_xlsx" && argc > 4) {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        std::string tmpdir = "/tmp";
        if (const char* t = std::getenv("TMPDIR"))
            tmpdir = t;
        options.tmpdir = tmpdir.data();
        lxw_workbook* book = workbook_new_opt(argv[4], &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_format* dateFormat = workbook_add_format(book);
        format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm:ss");
        lxw_row_t row = 0;
        const double start = bench::NowMs();
        const Result r = Run(dbc, sql, 1000, 0, nullptr, [&](const std::vector<Column>& columns, SQLULEN rows) {
            for (SQLULEN i = 0; i < rows; ++i, ++row) {
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    const Column& col = columns[c];
                    if (col.lengths[i] == SQL_NULL_DATA)
                        continue;
                    const char* text = col.values.data() + std::size_t(col.width) * i;
                    const auto column = lxw_col_t(c);
                    switch (col.sqlType) {
                    case SQL_INTEGER:
                    case SQL_BIGINT:
                    case SQL_SMALLINT:
                    case SQL_DOUBLE:
                    case SQL_FLOAT:
                    case SQL_REAL:
                    case SQL_DECIMAL:
                    case SQL_NUMERIC:
                        worksheet_write_number(sheet, row, column, std::strtod(text, nullptr), nullptr);
                        break;
                    case SQL_TYPE_TIMESTAMP: {
                        lxw_datetime when = {};
                        std::sscanf(text, "%d-%d-%d %d:%d:%lf", &when.year, &when.month, &when.day, &when.hour,
                                    &when.min, &when.sec);
                        worksheet_write_datetime(sheet, row, column, &when, dateFormat);
                        break;
                    }
                    default:
                        worksheet_write_string(sheet, row, column, text, nullptr);
                    }
                }
            }
        });
        if (workbook_close(book) != LXW_NO_ERROR)
            Die(0, nullptr, "workbook_close");
        std::printf("ms=%.3f rows=%zu peak_kb=%ld\n", bench::NowMs() - start, r.rows, bench::PeakRssKb());
#endif
    } else {
        return bench::Usage(
            "bench_plain first_screen|fetch_all|fetch_all_kept|script|columns DSN SQL|TABLE [REPEATS|COUNT]");
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}
