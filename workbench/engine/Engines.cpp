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

// The words each engine reserves, as its manual lists them, each after a
// blank; a name that is one of them is quoted when it is written into a
// statement.
constexpr std::string_view kSqliteReserved =
    "ABORT ACTION ADD AFTER ALL ALTER ALWAYS ANALYZE AND AS ASC ATTACH AUTOINCREMENT BEFORE BEGIN BETWEEN "
    "BY CASCADE CASE CAST CHECK COLLATE COLUMN COMMIT CONFLICT CONSTRAINT CREATE CROSS CURRENT "
    "CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP DATABASE DEFAULT DEFERRABLE DEFERRED DELETE DESC DETACH "
    "DISTINCT DO DROP EACH ELSE END ESCAPE EXCEPT EXCLUDE EXCLUSIVE EXISTS EXPLAIN FAIL FILTER FIRST "
    "FOLLOWING FOR FOREIGN FROM FULL GENERATED GLOB GROUP GROUPS HAVING IF IGNORE IMMEDIATE IN INDEX "
    "INDEXED INITIALLY INNER INSERT INSTEAD INTERSECT INTO IS ISNULL JOIN KEY LAST LEFT LIKE LIMIT MATCH "
    "MATERIALIZED NATURAL NO NOT NOTHING NOTNULL NULL NULLS OF OFFSET ON OR ORDER OTHERS OUTER OVER "
    "PARTITION PLAN PRAGMA PRECEDING PRIMARY QUERY RAISE RANGE RECURSIVE REFERENCES REGEXP REINDEX "
    "RELEASE RENAME REPLACE RESTRICT RETURNING RIGHT ROLLBACK ROW ROWS SAVEPOINT SELECT SET TABLE TEMP "
    "TEMPORARY THEN TIES TO TRANSACTION TRIGGER UNBOUNDED UNION UNIQUE UPDATE USING VACUUM VALUES VIEW "
    "VIRTUAL WHEN WHERE WINDOW WITH WITHOUT";
// Adjacent literals join into one string, so each piece but the last ends in a blank. Without it
// the last word of one line and the first of the next would merge: "CHECK " and "COLLATE" would
// become CHECKCOLLATE, and neither word would be found as reserved.
constexpr std::string_view kPostgresReserved =
    "ALL ANALYSE ANALYZE AND ANY ARRAY AS ASC ASYMMETRIC AUTHORIZATION BINARY BOTH CASE CAST CHECK "
    "COLLATE COLLATION COLUMN CONCURRENTLY CONSTRAINT CREATE CROSS CURRENT_CATALOG CURRENT_DATE "
    "CURRENT_ROLE CURRENT_SCHEMA CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER DEFAULT DEFERRABLE DESC "
    "DISTINCT DO ELSE END EXCEPT FALSE FETCH FOR FOREIGN FREEZE FROM FULL GRANT GROUP HAVING ILIKE IN "
    "INITIALLY INNER INTERSECT INTO IS ISNULL JOIN LATERAL LEADING LEFT LIKE LIMIT LOCALTIME "
    "LOCALTIMESTAMP NATURAL NOT NOTNULL NULL OFFSET ON ONLY OR ORDER OUTER OVERLAPS PLACING PRIMARY "
    "REFERENCES RETURNING RIGHT SELECT SESSION_USER SIMILAR SOME SYMMETRIC SYSTEM_USER TABLE TABLESAMPLE "
    "THEN TO TRAILING TRUE UNION UNIQUE USER USING VARIADIC VERBOSE WHEN WHERE WINDOW WITH";
// The MariaDB and MySQL rows share this list, so a word added or removed here changes which names
// count as reserved for both. Some words are parts of others (INT in INT1 and INTEGER, KEY in
// KEYS), so a lookup has to compare whole words between blanks, not search for a piece of text.
constexpr std::string_view kMariaReserved =
    "ACCESSIBLE ADD ALL ALTER ANALYZE AND AS ASC ASENSITIVE BEFORE BETWEEN BIGINT BINARY BLOB BOTH BY "
    "CALL CASCADE CASE CHANGE CHAR CHARACTER CHECK COLLATE COLUMN CONDITION CONSTRAINT CONTINUE CONVERT "
    "CREATE CROSS CURRENT_DATE CURRENT_ROLE CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER CURSOR DATABASE "
    "DATABASES DAY_HOUR DAY_MICROSECOND DAY_MINUTE DAY_SECOND DEC DECIMAL DECLARE DEFAULT DELAYED DELETE "
    "DELETE_DOMAIN_ID DESC DESCRIBE DETERMINISTIC DISTINCT DISTINCTROW DIV DO_DOMAIN_IDS DOUBLE DROP DUAL "
    "EACH ELSE ELSEIF ENCLOSED ESCAPED EXCEPT EXISTS EXIT EXPLAIN FALSE FETCH FLOAT FLOAT4 FLOAT8 FOR "
    "FORCE FOREIGN FROM FULLTEXT GENERAL GRANT GROUP HAVING HIGH_PRIORITY HOUR_MICROSECOND HOUR_MINUTE "
    "HOUR_SECOND IF IGNORE IGNORE_DOMAIN_IDS IGNORE_SERVER_IDS IN INDEX INFILE INNER INOUT INSENSITIVE "
    "INSERT INT INT1 INT2 INT3 INT4 INT8 INTEGER INTERSECT INTERVAL INTO IS ITERATE JOIN KEY KEYS KILL "
    "LEADING LEAVE LEFT LIKE LIMIT LINEAR LINES LOAD LOCALTIME LOCALTIMESTAMP LOCK LONG LONGBLOB LONGTEXT "
    "LOOP LOW_PRIORITY MASTER_HEARTBEAT_PERIOD MASTER_SSL_VERIFY_SERVER_CERT MATCH MAXVALUE MEDIUMBLOB "
    "MEDIUMINT MEDIUMTEXT MIDDLEINT MINUTE_MICROSECOND MINUTE_SECOND MOD MODIFIES NATURAL NOT "
    "NO_WRITE_TO_BINLOG NULL NUMERIC OFFSET ON OPTIMIZE OPTION OPTIONALLY OR ORDER OUT OUTER OUTFILE OVER "
    "PAGE_CHECKSUM PARSE_VCOL_EXPR PARTITION POSITION PRECISION PRIMARY PROCEDURE PURGE RANGE READ READS "
    "READ_WRITE REAL RECURSIVE REFERENCES REF_SYSTEM_ID REGEXP RELEASE RENAME REPEAT REPLACE REQUIRE "
    "RESIGNAL RESTRICT RETURN RETURNING REVOKE RIGHT RLIKE ROW_NUMBER ROWS SCHEMA SCHEMAS "
    "SECOND_MICROSECOND SELECT SENSITIVE SEPARATOR SET SHOW SIGNAL SLOW SMALLINT SPATIAL SPECIFIC SQL "
    "SQLEXCEPTION SQLSTATE SQLWARNING SQL_BIG_RESULT SQL_CALC_FOUND_ROWS SQL_SMALL_RESULT SSL STARTING "
    "STATS_AUTO_RECALC STATS_PERSISTENT STATS_SAMPLE_PAGES STRAIGHT_JOIN TABLE TERMINATED THEN TINYBLOB "
    "TINYINT TINYTEXT TO TRAILING TRIGGER TRUE UNDO UNION UNIQUE UNLOCK UNSIGNED UPDATE USAGE USE USING "
    "UTC_DATE UTC_TIME UTC_TIMESTAMP VALUES VARBINARY VARCHAR VARCHARACTER VARYING WHEN WHERE WHILE "
    "WINDOW WITH WRITE XOR YEAR_MONTH ZEROFILL";
// Words every engine we do not know is taken to reserve: the SQL standard's
// that statements of every engine use.
constexpr std::string_view kCommonReserved =
    "ALL AND AS ASC BETWEEN BY CASE CHECK COLUMN CREATE CROSS DEFAULT DELETE DESC DISTINCT DROP ELSE END "
    "EXISTS FOR FOREIGN FROM FULL GROUP HAVING IN INNER INSERT INTO IS JOIN KEY LEFT LIKE NOT NULL ON OR "
    "ORDER OUTER PRIMARY REFERENCES RIGHT SELECT SET TABLE THEN TO UNION UNIQUE UPDATE USER USING VALUES "
    "VIEW WHEN WHERE WITH";

// Every foreign key of a table, to the primary key or another unique key,
// as MariaDB and MySQL keep them.
constexpr std::string_view kMariaForeignKeys =
    "SELECT REFERENCED_TABLE_SCHEMA, NULL, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME, TABLE_SCHEMA, NULL,"
    " TABLE_NAME, COLUMN_NAME, POSITION_IN_UNIQUE_CONSTRAINT, NULL, NULL, CONSTRAINT_NAME"
    " FROM information_schema.KEY_COLUMN_USAGE"
    " WHERE REFERENCED_TABLE_NAME IS NOT NULL AND TABLE_SCHEMA = ? AND TABLE_NAME = ?"
    " ORDER BY CONSTRAINT_NAME, POSITION_IN_UNIQUE_CONSTRAINT";

// The caption of the rows whose database is a name on a server, and of Other. SQLite's row has its
// own, since its database is a file; the ampersand stands before the b of the same word in both.
constexpr std::string_view kDatabase = "&Baza danych";

// Each row names only what its engine has; the rest keeps the member's
// default. GCC 12 still warns about the members a designated initializer
// leaves out.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
// The order of the rows matters. Other's must stay first, because EngineOf falls back to index 0,
// and EngineOfDriver takes the first row that matches. A member left out is an empty view or the
// default in EngineRow, and the lookups skip empty names: the MySQL row has no driverName or
// driverLibrary, so it is found by its DBMS name or its kind but never by a driver. Designated
// initializers have to follow the order in which EngineRow declares its members, so a member moved
// there must move in these rows too.
const EngineRow kEngines[] = {
    {.kind = DbmsKind::Other,
     .userKey = "UID",
     .passwordKey = "PWD",
     .databaseCaption = kDatabase,
     .reservedWords = kCommonReserved},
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
     .planText = PlanText::SqliteRows,
     .reservedWords = kSqliteReserved,
     .systemTablePrefix = "sqlite_"},
    {.kind = DbmsKind::PostgreSQL,
     .dbmsName = "PostgreSQL",
     .readOnlyStatement = "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY",
     .dialect = kPostgresSql,
     .sessionQuoting = SessionQuoting::StandardStrings,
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
     .planText = PlanText::PostgresJson,
     .nameFold = NameFold::ToLower,
     .reservedWords = kPostgresReserved,
     .currentSchemaQuery = "SELECT current_schema()"},
    // The MariaDB driver names the server it reached; every later
    // transaction, each statement's own under autocommit included, refuses
    // to write.
    {.kind = DbmsKind::MariaDB,
     .dbmsName = "MariaDB",
     .readOnlyStatement = "SET SESSION TRANSACTION READ ONLY",
     .interrupt = Interrupt::StatementOfItsOwn,
     .oneOpenResult = true,
     .dialect = kMariaSql,
     .sessionQuoting = SessionQuoting::SqlMode,
     .identifierQuote = "`",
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
     .planText = PlanText::MariaJson,
     .reservedWords = kMariaReserved,
     .foreignKeysStatement = kMariaForeignKeys},
    // Reached through the MariaDB driver or MySQL's own; the data source
    // window has no form for the latter.
    {.kind = DbmsKind::MySQL,
     .dbmsName = "MySQL",
     .readOnlyStatement = "SET SESSION TRANSACTION READ ONLY",
     .interrupt = Interrupt::StatementOfItsOwn,
     .oneOpenResult = true,
     .dialect = kMariaSql,
     .sessionQuoting = SessionQuoting::SqlMode,
     .identifierQuote = "`",
     .backslashEscapes = true,
     .userKey = "UID",
     .passwordKey = "PWD",
     .databaseCaption = kDatabase,
     .reservedWords = kMariaReserved,
     .foreignKeysStatement = kMariaForeignKeys},
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace

// The span looks straight into the static table, so nothing is copied and the view stays valid
// while the program runs. Its length comes from the array, so a new row is included without a
// change here.
std::span<const EngineRow> Engines() { return kEngines; }

// Returns a reference into the static table, so a caller may keep it and has no null to check for.
// Each kind has one row, which makes the first match the only one; a second row of the same kind
// would never be reached through here.
const EngineRow& EngineOf(DbmsKind kind)
{
    // A scan by kind rather than an index by the enum's value, so apart from Other's place at the
    // front the rows need not follow the order of DbmsKind.
    for (const EngineRow& e : kEngines)
        if (e.kind == kind)
            return e;
    // Other itself is found by the loop. This line serves a kind that has no row, such as an
    // enumerator added to DbmsKind before its row is written: it gets the generic dialect and no
    // read-only statement, instead of another engine's settings.
    return kEngines[0];
}

// Compares the whole name, letter case included, unlike EngineOfDriver, which looks for a part of
// a name. "PostgreSQL" gives PostgreSQL, while "postgresql" or a name with anything added to it
// gives Other.
DbmsKind EngineNamed(std::string_view dbmsName)
{
    // Rows without a dbmsName are passed over, so an empty name from the driver equals no row and
    // ends in the return below.
    for (const EngineRow& e : kEngines)
        if (!e.dbmsName.empty() && e.dbmsName == dbmsName)
            return e.kind;
    // A name that is not in the table is no error: Other has a row of its own, so the result can
    // go straight to EngineOf.
    return DbmsKind::Other;
}

// One matching hint is enough, so a data source can be recognised by its library when its driver
// has an unusual name. A library file called libmaodbc.so contains "maodbc" and gives MariaDB
// whatever the name says; a driver named "SQLite3 ODBC Driver" gives SQLite even with an empty
// library.
DbmsKind EngineOfDriver(std::string_view name, std::string_view library)
{
    // The empty checks keep out the rows that name no driver, Other and MySQL. An ordinary
    // substring search finds an empty string in any text, so without them Other's row, being
    // first, could match every driver. Both hints are tried on one row before the next, so the
    // table's order settles a conflict: a name with "mariadb" and a library with "psqlodbc" give
    // PostgreSQL, whose row comes earlier.
    for (const EngineRow& e : kEngines)
        if ((!e.driverName.empty() && ContainsIgnoringCase(name, e.driverName)) ||
            (!e.driverLibrary.empty() && ContainsIgnoringCase(library, e.driverLibrary)))
            return e.kind;
    // MySQL's own driver ends here too when neither its name nor its library contains one of the
    // parts in the table. The engine can still be recognised once connected, through EngineNamed.
    return DbmsKind::Other;
}

} // namespace vostrel
