// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/Engines.h"

#include "systools/Ascii.h"

namespace vostrel {

namespace {

// SQLite: StepAPI=1 steps through a result instead of reading it whole.
constexpr DriverOption kSqliteStreaming[] = {{"StepAPI", "1"}};
// psqlODBC: a cursor read 1,000 rows at a time.
constexpr DriverOption kPostgresStreaming[] = {{"UseDeclareFetch", "1"}, {"Fetch", "1000"}};
// MariaDB Connector/ODBC: a forward-only cursor streamed from the server, not cached.
constexpr DriverOption kMariaStreaming[] = {{"FORWARDONLY", "1"}, {"NO_CACHE", "1"}};

constexpr std::string_view kDatabase = "&Baza danych";

// Each row names only what its engine has; the rest keeps the member's
// default. GCC 12 still warns about the members a designated initializer
// leaves out.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
const EngineRow kEngines[] = {
    {.kind = DbmsKind::Other, .userKey = "UID", .passwordKey = "PWD", .databaseCaption = kDatabase},
    {.kind = DbmsKind::SQLite,
     .dbmsName = "SQLite",
     .readOnlyStatement = "PRAGMA query_only = 1",
     .interrupt = Interrupt::StatementOfItsOwn,
     .dialect = kSqliteSql,
     .driverName = "sqlite",
     .driverLibrary = "sqlite",
     .databaseKey = "Database",
     .streaming = kSqliteStreaming,
     .databaseCaption = "Plik &bazy danych",
     .databaseIsFile = true,
     .streamingCaption = "Czytaj wynik krok po kroku (StepAPI=1)",
     .explainPrefix = "EXPLAIN QUERY PLAN ",
     .planText = PlanText::SqliteRows},
    {.kind = DbmsKind::PostgreSQL,
     .dbmsName = "PostgreSQL",
     .readOnlyStatement = "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY",
     .dialect = kPostgresSql,
     .binaryLiteral = BinaryLiteral::ByteaHex,
     .driverName = "postgres",
     .driverLibrary = "psqlodbc",
     .serverKey = "Servername",
     .portKey = "Port",
     .databaseKey = "Database",
     .userKey = "Username",
     .passwordKey = "Password",
     .streaming = kPostgresStreaming,
     .databaseCaption = kDatabase,
     .streamingCaption = "Czytaj wynik porcjami kursorem (UseDeclareFetch=1, Fetch=1000)",
     .explainPrefix = "EXPLAIN (FORMAT JSON) ",
     .explainWithExecutionPrefix = "EXPLAIN (ANALYZE, BUFFERS, FORMAT JSON) ",
     .planText = PlanText::PostgresJson},
    // The MariaDB driver names the server it reached; every later
    // transaction, each statement's own under autocommit included, refuses
    // to write.
    {.kind = DbmsKind::MariaDB,
     .dbmsName = "MariaDB",
     .readOnlyStatement = "SET SESSION TRANSACTION READ ONLY",
     .interrupt = Interrupt::StatementOfItsOwn,
     .oneOpenResult = true,
     .dialect = kMariaSql,
     .sqlModeEscapes = true,
     .identifierQuote = '`',
     .backslashEscapes = true,
     .driverName = "mariadb",
     .driverLibrary = "maodbc",
     .serverKey = "Server",
     .portKey = "Port",
     .databaseKey = "Database",
     .userKey = "UID",
     .passwordKey = "PWD",
     .streaming = kMariaStreaming,
     .databaseCaption = kDatabase,
     .streamingCaption = "Wynik strumieniowo, kursor tylko do przodu (FORWARDONLY=1, NO_CACHE=1)",
     .explainPrefix = "EXPLAIN FORMAT=JSON ",
     .explainWithExecutionPrefix = "ANALYZE FORMAT=JSON ",
     .planText = PlanText::MariaJson},
    // Reached through the MariaDB driver or MySQL's own; the data source
    // window has no form for the latter.
    {.kind = DbmsKind::MySQL,
     .dbmsName = "MySQL",
     .readOnlyStatement = "SET SESSION TRANSACTION READ ONLY",
     .interrupt = Interrupt::StatementOfItsOwn,
     .oneOpenResult = true,
     .dialect = kMariaSql,
     .sqlModeEscapes = true,
     .identifierQuote = '`',
     .backslashEscapes = true,
     .userKey = "UID",
     .passwordKey = "PWD",
     .databaseCaption = kDatabase},
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace

std::span<const EngineRow> Engines() { return kEngines; }

const EngineRow& EngineOf(DbmsKind kind)
{
    for (const EngineRow& e : kEngines)
        if (e.kind == kind)
            return e;
    return kEngines[0];
}

DbmsKind EngineNamed(std::string_view dbmsName)
{
    for (const EngineRow& e : kEngines)
        if (!e.dbmsName.empty() && e.dbmsName == dbmsName)
            return e.kind;
    return DbmsKind::Other;
}

DbmsKind EngineOfDriver(std::string_view name, std::string_view library)
{
    for (const EngineRow& e : kEngines)
        if ((!e.driverName.empty() && ContainsIgnoringCase(name, e.driverName)) ||
            (!e.driverLibrary.empty() && ContainsIgnoringCase(library, e.driverLibrary)))
            return e.kind;
    return DbmsKind::Other;
}

} // namespace vostrel
