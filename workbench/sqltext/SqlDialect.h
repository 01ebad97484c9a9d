// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How an engine reads SQL text: what quotes, escapes and comments it knows,
// and where its own command-line client ends a statement. The scanner, the
// statement at the caret, the script's statements, completion and the
// parameter check all read with one of these; the engine table gives each
// engine its own, and a text read before any connect takes kGenericSql.
namespace vostrel {

struct SqlDialect {
    // Backquoted names (`a b`).
    bool backquoteNames = true;
    // [a b] names (SQLite).
    bool bracketNames = false;
    // A backslash escapes the next byte in '...' and, unless they are
    // names, "..." (MariaDB, MySQL unless the session's sql_mode has
    // NO_BACKSLASH_ESCAPES; PostgreSQL's '...' where the session's
    // standard_conforming_strings is off).
    bool backslashEscapes = false;
    // "..." is a name, with no escapes (PostgreSQL, SQLite; MariaDB and
    // MySQL where sql_mode has ANSI_QUOTES).
    bool doubleQuotedNames = false;
    // A backslash outside quoted texts takes the next byte with it: the
    // mariadb client reads "\x" as a command of its own, whatever sql_mode
    // says (MariaDB, MySQL).
    bool backslashCommands = false;
    // E'...' holds backslash escapes, and B'...', X'...', N'...', U&'...'
    // are quoted texts with their prefix (PostgreSQL). A quote after a
    // line break does not go on with a closed E'...': psql reads the text a
    // line at a time and never sees the server's quote continuation.
    bool escapeStrings = false;
    // $$...$$ and $tag$...$tag$ bodies.
    bool dollarQuotes = true;
    // Comments are read at all ("--" and "/* */"); the parameter check
    // reads without them.
    bool comments = true;
    // "#" to the line's end is a comment (MariaDB, MySQL).
    bool hashComments = false;
    // "--" is a comment only when a blank, a line break or the end follows,
    // or when nothing but blanks and comments stands before it since the
    // last ";" (the mariadb client takes such a line for a comment).
    bool dashCommentNeedsBlank = false;
    // "/* /* */ */" is one comment.
    bool nestedComments = false;
    // "/*!" and "/*M!" open no comment: what they hold is part of the
    // statement, read as any other text of it.
    bool versionComments = false;
    // A ";" inside parentheses, or inside the BEGIN ... END of a CREATE
    // [OR REPLACE] FUNCTION or PROCEDURE, ends nothing (psql's rule).
    bool psqlBlocks = false;
    // A ";" inside the body of a CREATE TRIGGER, up to its END, ends nothing
    // (sqlite3_complete's rule).
    bool triggerBodies = false;
};

// Before a connect, and for engines not known by name: the three quotes
// without escapes, "--" and "/* */" comments, dollar-quoted bodies.
inline constexpr SqlDialect kGenericSql{};

inline constexpr SqlDialect kSqliteSql = [] {
    SqlDialect d;
    d.bracketNames = true;
    d.doubleQuotedNames = true;
    d.dollarQuotes = false;
    d.triggerBodies = true;
    return d;
}();

inline constexpr SqlDialect kPostgresSql = [] {
    SqlDialect d;
    d.backquoteNames = false;
    d.doubleQuotedNames = true;
    d.escapeStrings = true;
    d.nestedComments = true;
    d.psqlBlocks = true;
    return d;
}();

inline constexpr SqlDialect kMariaSql = [] {
    SqlDialect d;
    d.backslashEscapes = true;
    d.backslashCommands = true;
    d.dollarQuotes = false;
    d.hashComments = true;
    d.dashCommentNeedsBlank = true;
    d.versionComments = true;
    return d;
}();

} // namespace vostrel
