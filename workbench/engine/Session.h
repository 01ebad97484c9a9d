// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The connection as its engine thread holds it: the ODBC handles and what
// was found out about the driver at connect. Only the engine thread touches
// it while it is in use; the owner reads it once a call has ended.
#include "workbench/engine/Database.h"
#include "workbench/engine/EngineThread.h"
#include "workbench/engine/OdbcSupport.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

struct Session {
    // The program's one ODBC environment, shared by every connection: a
    // driver may tear down state of its own when an environment is freed,
    // while a connection given up on another thread still runs.
    std::shared_ptr<odbc::Handle> env;
    odbc::Handle dbc;
    // A statement only ever handed to SQLCancel, for drivers whose cancel
    // frees the statement it is given (SQLite).
    odbc::Handle interruptStatement;
    bool connected = false;
    std::string dbmsName;
    DbmsKind dbms = DbmsKind::Other;
    SQLUINTEGER getDataExtensions = 0;
    bool narrowTextIsUtf8 = false;
    bool narrowStatements = false;
    // The driver reads a value of any row of a block again (see BlockFetch.h).
    bool positionedReads = false;
    // How the connected engine reads SQL text (its row's dialect, escapes
    // off where the session's sql_mode says so).
    SqlDialect dialect = kGenericSql;
    // Replaces SQLCancel when set (tests: a driver that ignores the cancel).
    std::function<void(void*)> canceller;
    // Set from another thread when nobody wants the catalogue's answers any
    // more: a read of the catalogue stops at its next row.
    std::atomic<bool> stopReading{false};

    // The connect, step by step; throws, and is dropped again, when a step fails.
    // connection: a connection string to use in place of the alias (empty: the alias).
    void Connect(const std::string& alias, const TParams& params, bool readOnly, const std::string& connection = {});
    void AllocateEnvironment();
    odbc::Handle NewConnectionHandle(bool readOnly);
    static void ConnectDriver(SQLHDBC handle, const std::string& alias, const TParams& params);
    static void DriverConnect(SQLHDBC handle, const std::string& connection, const TParams& params);
    void ReadDbms();
    void ReadGetDataExtensions();
    void ProbeEncodings();
    void ProbeBlockFetch();
    void EnforceReadOnly();
    void ReadDialect();
    void ReadSessionQuoting(SessionQuoting quoting);
    std::string SettingValue(std::string_view sql);
    void PrepareInterrupt();
    // Ends the driver's connection and forgets what was found out about it.
    void Drop() noexcept;

    // Lets a cancel of call interrupt the statement running now.
    void ArmInterrupt(EngineCall& call, SQLHSTMT running, bool rowLoop);

    bool LiteralComesBack(bool narrow, SQLSMALLINT cType);
    void Execute(std::string_view sql);
};

} // namespace vostrel
