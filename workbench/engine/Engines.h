// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What differs from one database engine to the next, as one row of one
// table: how the connection knows it, makes it read-only and interrupts it,
// and how the data source window edits a data source of its driver. A new
// engine is a new DbmsKind and one row in Engines.cpp; it must take a bare
// SELECT of a literal (the encoding probes send one).
#include "workbench/sqltext/SqlDialect.h"

#include <span>
#include <string_view>

namespace vostrel {

// The engines the connection knows by name, decided once at connect from
// what the driver says it is; Other for any other.
enum class DbmsKind { Other, SQLite, PostgreSQL, MariaDB, MySQL };

// How a cancel reaches a running statement.
enum class Interrupt {
    // SQLCancel on the statement that runs.
    RunningStatement,
    // SQLCancel on a statement of the connection's own that nothing else
    // uses: the SQLite driver's cancel interrupts the whole connection and
    // then closes the statement it was given, while that statement may
    // still be in use on the engine thread. The MariaDB and MySQL drivers
    // stop what the connection runs on the server (KILL QUERY on a
    // connection of their own), but when the connection is between two
    // calls they close the statement's cursor instead, under the engine
    // reading its rows.
    StatementOfItsOwn,
};

// How the engine answers a statement that asks for its plan.
enum class PlanText {
    // It has no plan this program can read.
    None,
    // One JSON document: a list of statements, each with its tree of nodes.
    PostgresJson,
    // One JSON document: the query block and what it reads, nested.
    MariaJson,
    // Rows of id, parent, an unused column and the node's words.
    SqliteRows,
};

// How the engine's SQL writes a binary value as a literal.
enum class BinaryLiteral {
    HexString, // X'00FF', as standard SQL has it
    ByteaHex,  // decode('00FF', 'hex'), PostgreSQL's bytea
};

// What the engine does to the letters of a name written without quotes.
enum class NameFold {
    // Nothing: the name is found as written, or without regard to case.
    None,
    // Upper-case letters become lower case (PostgreSQL): a name that has
    // them is found only when quoted.
    ToLower,
};

// Settings of a session that change how its text is read.
enum class SessionQuoting {
    None,
    // sql_mode: NO_BACKSLASH_ESCAPES turns the backslash escapes off,
    // ANSI_QUOTES makes "..." a name (MariaDB, MySQL).
    SqlMode,
    // standard_conforming_strings off: '...' holds backslash escapes
    // (PostgreSQL).
    StandardStrings,
};

struct DriverOption {
    std::string_view name;
    std::string_view value;
};

struct EngineRow {
    DbmsKind kind = DbmsKind::Other;
    // What SQLGetInfo(SQL_DBMS_NAME) says for it; empty for Other.
    std::string_view dbmsName;
    // Not every driver honours the read-only access mode: the engine's own
    // setting for it, run once connected. Empty for Other, which is not
    // probed either.
    std::string_view readOnlyStatement;
    Interrupt interrupt = Interrupt::RunningStatement;
    // The driver runs nothing else on the connection while a streamed result
    // is open: a second result waits until the first is read to its end.
    bool oneOpenResult = false;
    // How the engine and its own client read SQL text: where a statement
    // ends, its quotes, escapes and comments.
    SqlDialect dialect = kGenericSql;
    // What of the dialect the session's settings change, read at connect.
    SessionQuoting sessionQuoting = SessionQuoting::None;

    // How the statements written for it (an export as INSERT) quote a name
    // and write literals: the identifier quote, a backslash in a text
    // literal doubled (it escapes there in the engine's default mode),
    // binary values.
    std::string_view identifierQuote = "\"";
    bool backslashEscapes = false;
    BinaryLiteral binaryLiteral = BinaryLiteral::HexString;

    // Its driver, known by a part of the driver's name or its library's
    // name, without regard to case; empty: no driver is taken for it.
    std::string_view driverName;
    std::string_view driverLibrary;
    // The names of the driver's connection options that the data source
    // window has fields for (empty where the driver has none); the user name
    // and password are kept only when the user asks for it.
    std::string_view serverKey;
    std::string_view portKey;
    std::string_view databaseKey;
    std::string_view userKey;
    std::string_view passwordKey;
    // The options this program relies on to read large results a block at
    // a time, with the values set for new data sources.
    std::span<const DriverOption> streaming;
    // The data source window's captions (UTF-8): the database field, whether
    // it names a file (a button browses for it), the streaming check box.
    std::string_view databaseCaption;
    bool databaseIsFile = false;
    std::string_view streamingCaption;

    // The plan: what goes before a statement to have it explained without
    // running it, and with running it (empty: the engine gives no such
    // plan), and how the answer reads.
    std::string_view explainPrefix;
    std::string_view explainWithExecutionPrefix;
    PlanText planText = PlanText::None;

    // Names written into a statement: what the engine does to the letters
    // of an unquoted name, and its words that an unquoted name cannot be
    // (upper case, one blank between two). A statement whose one value
    // is the connection's current schema (empty: none is asked for).
    NameFold nameFold = NameFold::None;
    std::string_view reservedWords;
    std::string_view currentSchemaQuery;
    // Where the driver's SQLForeignKeys lists only the keys that refer to a
    // primary key (MariaDB Connector/ODBC): a statement that lists a table's
    // foreign keys in the columns of SQLForeignKeys, its two parameters the
    // table's catalog and name. Empty: SQLForeignKeys lists them all.
    std::string_view foreignKeysStatement;
    // Where the driver lists the engine's own tables as tables: the start of their names.
    std::string_view systemTablePrefix;
};

// Every row, Other's first.
std::span<const EngineRow> Engines();
// The row of an engine; Other's row for Other.
const EngineRow& EngineOf(DbmsKind kind);
// The engine SQLGetInfo(SQL_DBMS_NAME) names, or Other.
DbmsKind EngineNamed(std::string_view dbmsName);
// The engine a driver's name or library file stands for, or Other.
DbmsKind EngineOfDriver(std::string_view name, std::string_view library);

} // namespace vostrel
