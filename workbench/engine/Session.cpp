// SPDX-License-Identifier: GPL-3.0-or-later
// The connect, step by step, on the engine thread: the environment, the
// connection handle, the driver's connect, then what the program finds out
// about the driver and the engine before the first statement.
#include "workbench/engine/Session.h"

#include "systools/Ascii.h"
#include "systools/Exception.h"
#include "workbench/engine/BlockFetch.h"
#include "workbench/engine/ConnectionString.h"
#include "workbench/engine/SqliteLibrary.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace vostrel {

namespace {

// An ODBC string argument: its length must fit the call's SQLSMALLINT.
SQLSMALLINT ArgLength(const std::u16string& s, const char* what)
{
    if (s.size() > 32767)
        throw Exception(std::string(what) + " is too long");
    return SQLSMALLINT(s.size());
}

} // namespace

void Session::AllocateEnvironment()
{
    if (env)
        return;
    // Before any driver is loaded: SQLite takes its settings only before
    // its first connection.
    ConfigureSqliteLibrary();
    static std::mutex mutex;
    static std::weak_ptr<odbc::Handle> shared;
    std::lock_guard lock(mutex);
    env = shared.lock();
    if (env)
        return;
    auto made = std::make_shared<odbc::Handle>(SQL_HANDLE_ENV, SQLHANDLE{});
    odbc::SetAttribute(*made, SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3, "SQL_ATTR_ODBC_VERSION", odbc::Need::Required);
    shared = made;
    env = std::move(made);
}

odbc::Handle Session::NewConnectionHandle(bool readOnly)
{
    odbc::Handle handle(SQL_HANDLE_DBC, env->get());
    // A server that accepts the connection and never answers must not hang
    // the window forever. A driver that refuses either attribute still
    // connects (a refused read-only mode is made good by the engine's own
    // statement); what it said is in the trace.
    odbc::SetAttribute(handle, SQL_ATTR_LOGIN_TIMEOUT, TDatabase::LoginTimeoutSeconds, "SQL_ATTR_LOGIN_TIMEOUT",
                       odbc::Need::Optional);
    if (readOnly)
        odbc::SetAttribute(handle, SQL_ATTR_ACCESS_MODE, SQL_MODE_READ_ONLY, "SQL_ATTR_ACCESS_MODE",
                           odbc::Need::Optional);
    return handle;
}

void Session::ConnectDriver(SQLHDBC handle, const std::string& alias, const TParams& params)
{
    // The alias, user and password go to the driver as separate arguments,
    // never spliced into a connection string, so no character in them can
    // change what is connected to.
    std::u16string dsn = odbc::Wide(alias);
    const auto user = params.Value(kParamUserName);
    const auto password = params.Value(kParamPassword);
    std::u16string user16 = user ? odbc::Wide(*user) : std::u16string();
    std::u16string password16 = password ? odbc::Wide(*password) : std::u16string();
    const SQLRETURN rc = SQLConnectW(handle, odbc::W(dsn), ArgLength(dsn, "The alias"),
                                     user ? odbc::W(user16) : nullptr, user ? ArgLength(user16, "The user name") : 0,
                                     password ? odbc::W(password16) : nullptr,
                                     password ? ArgLength(password16, "The password") : 0);
    std::fill(password16.begin(), password16.end(), u'\0');
    odbc::Check(rc, SQL_HANDLE_DBC, handle, "Connect");
}

void Session::DriverConnect(SQLHDBC handle, const std::string& connection, const TParams& params)
{
    IniEntries credentials;
    if (const auto user = params.Value(kParamUserName))
        credentials.emplace_back("UID", *user);
    if (const auto password = params.Value(kParamPassword))
        credentials.emplace_back("PWD", *password);
    std::u16string text = odbc::Wide(connection + ";" + ConnectionString(credentials));
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(handle, nullptr, odbc::W(text), ArgLength(text, "The connection string"),
                                           nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), u'\0');
    odbc::Check(rc, SQL_HANDLE_DBC, handle, "Connect");
}

void Session::ReadDbms()
{
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    dbmsName.clear();
    if (odbc::Succeeded(odbc::Trace(SQLGetInfoW(dbc.get(), SQL_DBMS_NAME, name, sizeof name, &length),
                                    "SQLGetInfo(SQL_DBMS_NAME)", SQL_HANDLE_DBC, dbc.get())))
        dbmsName = odbc::Narrow(name, std::min<std::size_t>(std::size_t(length) / sizeof(SQLWCHAR), 127));
    dbms = EngineNamed(dbmsName);
}

void Session::ReadGetDataExtensions()
{
    getDataExtensions = 0;
    if (!odbc::Succeeded(odbc::Trace(
            SQLGetInfoW(dbc.get(), SQL_GETDATA_EXTENSIONS, &getDataExtensions, sizeof getDataExtensions, nullptr),
            "SQLGetInfo(SQL_GETDATA_EXTENSIONS)", SQL_HANDLE_DBC, dbc.get())))
        getDataExtensions = 0;
}

void Session::ProbeEncodings()
{
    // Only the engines of the table are asked: each takes a bare SELECT of a
    // literal. A driver without Unicode entry points loses every letter
    // beyond Latin-1 of a wide statement in the driver manager; it takes
    // UTF-8 through the narrow ones.
    if (dbms == DbmsKind::Other)
        return;
    narrowStatements = !LiteralComesBack(false, SQL_C_WCHAR) && LiteralComesBack(true, SQL_C_WCHAR);
    narrowTextIsUtf8 = LiteralComesBack(narrowStatements, SQL_C_CHAR);
}

void Session::ProbeBlockFetch()
{
    positionedReads = ProbePositionedReads(dbc.get(), narrowStatements, getDataExtensions);
}

void Session::EnforceReadOnly()
{
    if (const std::string_view statement = EngineOf(dbms).readOnlyStatement; !statement.empty())
        Execute(statement);
}

// The first value of a one-row answer, as text.
std::string Session::SettingValue(std::string_view sql)
{
    odbc::Handle stmt(SQL_HANDLE_STMT, dbc.get());
    odbc::Check(odbc::ExecDirect(stmt.get(), sql, narrowStatements), SQL_HANDLE_STMT, stmt.get(), "Setting");
    odbc::Check(SQLFetch(stmt.get()), SQL_HANDLE_STMT, stmt.get(), "Setting");
    std::string value;
    char buffer[512];
    SQLLEN indicator = 0;
    for (;;) {
        const SQLRETURN rc = SQLGetData(stmt.get(), 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA || indicator == SQL_NULL_DATA)
            break;
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get(), "Setting");
        const std::size_t got = indicator == SQL_NO_TOTAL || std::size_t(indicator) >= sizeof buffer
                                    ? sizeof buffer - 1
                                    : std::size_t(indicator);
        value.append(buffer, got);
        if (rc == SQL_SUCCESS)
            break;
    }
    return value;
}

// Where a session's settings change the reading, the engine's own client
// asks the server the same at connect: MariaDB's sql_mode, PostgreSQL's
// standard_conforming_strings.
void Session::ReadDialect()
{
    const EngineRow& engine = EngineOf(dbms);
    dialect = engine.dialect;
    try {
        ReadSessionQuoting(engine.sessionQuoting);
    } catch (const Exception&) {
        // A server that will not say keeps its engine's usual reading: the
        // connection itself is sound.
        dialect = engine.dialect;
    }
}

void Session::ReadSessionQuoting(SessionQuoting quoting)
{
    switch (quoting) {
    case SessionQuoting::None:
        break;
    case SessionQuoting::SqlMode: {
        const std::string mode = SettingValue("SELECT @@SESSION.sql_mode");
        if (ContainsIgnoringCase(mode, "NO_BACKSLASH_ESCAPES"))
            dialect.backslashEscapes = false;
        if (ContainsIgnoringCase(mode, "ANSI_QUOTES"))
            dialect.doubleQuotedNames = true;
        break;
    }
    case SessionQuoting::StandardStrings:
        if (EqualIgnoringAsciiCase(SettingValue("SHOW standard_conforming_strings"), "off"))
            dialect.backslashEscapes = true;
        break;
    }
}

void Session::Drop() noexcept
{
    interruptStatement.Reset();
    if (dbc) {
        odbc::Trace(SQLDisconnect(dbc.get()), "SQLDisconnect", SQL_HANDLE_DBC, dbc.get());
        dbc.Reset();
    }
    connected = false;
    dbmsName.clear();
    dbms = DbmsKind::Other;
    getDataExtensions = 0;
    narrowTextIsUtf8 = false;
    narrowStatements = false;
    positionedReads = false;
    dialect = kGenericSql;
}

// Runs SELECT of a non-ASCII literal (sent narrow or wide) and reads it back
// as cType; true when the bytes are the literal's UTF-8 (SQL_C_CHAR) or
// UTF-16 (SQL_C_WCHAR) form. Any failure means no.
bool Session::LiteralComesBack(bool narrow, SQLSMALLINT cType)
{
    // Beyond Latin-1, and beyond 16 bits: the driver manager converts a
    // wide statement for such a driver as UCS-2, which has no U+1F600.
    static constexpr char kSample[] = "\xC5\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"; // "ż€😀"
    try {
        odbc::Handle stmt(SQL_HANDLE_STMT, dbc.get());
        if (!odbc::Succeeded(odbc::Trace(odbc::ExecDirect(stmt.get(), std::string("SELECT '") + kSample + "'", narrow),
                                         "SQLExecDirect", SQL_HANDLE_STMT, stmt.get())) ||
            !odbc::Succeeded(odbc::Trace(SQLFetch(stmt.get()), "SQLFetch", SQL_HANDLE_STMT, stmt.get())))
            return false;
        char buffer[32] = {};
        SQLLEN indicator = 0;
        if (!odbc::Succeeded(odbc::Trace(SQLGetData(stmt.get(), 1, cType, buffer, sizeof buffer - 2, &indicator),
                                         "SQLGetData", SQL_HANDLE_STMT, stmt.get())) ||
            indicator < 0)
            return false;
        const std::string_view got(buffer, std::size_t(indicator));
        if (cType == SQL_C_CHAR)
            return got == kSample;
        const std::u16string wide = odbc::Wide(kSample);
        return got == std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    } catch (const Exception&) {
        return false;
    }
}

// Runs a statement that returns nothing the caller needs.
void Session::Execute(std::string_view sql)
{
    odbc::Handle stmt(SQL_HANDLE_STMT, dbc.get());
    const SQLRETURN rc = odbc::ExecDirect(stmt.get(), sql, narrowStatements);
    if (rc != SQL_NO_DATA)
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get(), "Statement");
}

void Session::Connect(const std::string& alias, const TParams& params, bool readOnly, const std::string& connection)
{
    AllocateEnvironment();
    odbc::Handle handle = NewConnectionHandle(readOnly);
    if (connection.empty())
        ConnectDriver(handle.get(), alias, params);
    else
        DriverConnect(handle.get(), connection, params);
    dbc = std::move(handle);
    try {
        ReadDbms();
        ReadGetDataExtensions();
        ProbeEncodings();
        ProbeBlockFetch();
        ReadDialect();
        if (readOnly)
            EnforceReadOnly();
        PrepareInterrupt();
    } catch (...) {
        Drop();
        throw;
    }
    connected = true;
}

void Session::PrepareInterrupt()
{
    if (EngineOf(dbms).interrupt == Interrupt::StatementOfItsOwn)
        interruptStatement = odbc::Handle(SQL_HANDLE_STMT, dbc.get());
}

void Session::ArmInterrupt(EngineCall& call, SQLHSTMT running, bool rowLoop)
{
    SQLHSTMT target = interruptStatement ? interruptStatement.get() : running;
    if (canceller)
        call.ArmInterrupt([target, cancel = canceller] { cancel(target); }, rowLoop);
    else {
        // Traced without the statement's records: the engine thread may be
        // reading them at this moment.
        call.ArmInterrupt([target] { odbc::Trace(SQLCancel(target), "SQLCancel", 0, SQL_NULL_HANDLE); }, rowLoop);
    }
}

} // namespace vostrel
