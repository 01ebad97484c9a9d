// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one database connection: an ODBC data source opened by its name (the
// alias) with the user name and password from the parameter list.
#include "workbench/engine/EngineThread.h"
#include "workbench/engine/Engines.h"
#include "workbench/engine/Params.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vostrel {

class TQuery;
struct Session;

// Failures of our own when a run is stopped and the driver says nothing.
inline constexpr std::string_view kCancelledMessage = "The statement was cancelled";
inline constexpr std::string_view kConnectCancelledMessage = "Connecting was cancelled";
inline constexpr std::string_view kAbandonedMessage =
    "The driver did not stop the statement: the connection was given up";

class TDatabase {
public:
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const bool ReadOnly = true;
    // Seconds a connect may take before the driver gives up.
    static constexpr unsigned LoginTimeoutSeconds = 15;

    std::string AliasName;
    TParams Params;

    bool Connected() const;
    // true connects with AliasName and Params (throws EDatabaseError or
    // Exception); false closes every query open on the connection, then
    // disconnects (never throws).
    void SetConnected(bool value);

    // Closes the connection, then connects with a connection string
    // (SQLDriverConnect; the user name and password from Params added to it)
    // in place of the alias, which stays as it is for the next connect: the
    // data source window tests options before they are saved. Throws as
    // SetConnected(true) does.
    void ConnectToDriver(const std::string& connection);

    // What SQLGetInfo(SQL_DBMS_NAME) said at connect ("SQLite",
    // "PostgreSQL", ...); empty while disconnected.
    const std::string& DbmsName() const;
    // The engine that name stands for; Other while disconnected.
    DbmsKind Dbms() const;
    // The engine's driver runs nothing else on the connection while a
    // result is open and not read to its end (MariaDB, MySQL): a second
    // query must wait until the first has all its rows.
    bool OneOpenResult() const;
    // How the connected engine reads SQL text; kGenericSql while disconnected.
    const SqlDialect& Dialect() const { return dialect_; }

    // The largest part of one value that is fetched, from "BLOB SIZE" in
    // kilobytes (999 KB when missing or not a number).
    std::size_t BlobSizeBytes() const;

    // Every ODBC call of the connection and its queries runs on the
    // connection's own engine thread; the calling thread waits as waiter
    // does (blocking when none is set). A run given up by the waiter leaves
    // the connection closed, and the next connect starts a new one.
    void SetWaiter(EngineWaiter* waiter);
    // Counts the connects that succeeded: what was read from one connection
    // (the catalogue) is stale once this has changed or Connected() is false.
    std::uint64_t ConnectionSerial() const { return serial_; }

    // Runs read on the catalogue's connection (workbench/catalogue/ holds the
    // reads): a connection of its own, made by its first read with the data
    // source and parameters of the last connect, on a thread of its own, so
    // that the user's statements never wait behind it. read gets that
    // connection's session; then done runs on the same thread, with the
    // message of what threw when the connect or read did (the connection is
    // dropped then, and the next read connects afresh), with none when it
    // succeeded. Neither runs once the connection is closed (a read under
    // way stops at its next row), and nothing while it is not connected.
    void ReadCatalogue(std::function<void(Session&)> read,
                       std::function<void(std::optional<std::string> failure)> done);

    // Work nobody waits for (the queries' releases; tests: a queued job that
    // holds the thread). Runs job later on the engine thread, in order with
    // the calls; what tells a call queued behind it what it waits for.
    // Nothing runs while the connection has no engine thread.
    void Forget(std::function<void(Session&)> job, EngineWork what = EngineWork::Release);
    // Runs job on the engine thread once no call is queued: for work that may
    // come at any later time (giving back memory).
    void ForgetWhenIdle(std::function<void()> job);

    // Replaces SQLCancel for this connection's statements (tests: a driver
    // that ignores the cancel). Set while no call runs.
    void SetStatementCanceller(std::function<void(void* statement)> cancel);

private:
    friend class TQuery;
    void Attach(TQuery* query);
    void Detach(TQuery* query);
    // connection: a connection string to use in place of AliasName (empty: the alias).
    void Connect(const std::string& connection = {});
    void Disconnect() noexcept;
    // Runs job on the engine thread and waits for it; throws what it threw,
    // or a message of ours when the call was cancelled or given up.
    void Call(EngineWork work, std::function<void(Session&, EngineCall&)> job);
    // Call in two halves: hands job over, and later waits for it.
    std::shared_ptr<EngineCall> Post(EngineWork work, std::function<void(Session&, EngineCall&)> job);
    void Await(EngineCall& call);
    // Lets the catalogue's connection go: it ends on its own thread.
    // wait: how long to wait for that thread to end.
    void DropCatalogue(std::chrono::milliseconds wait) noexcept;
    // Leaves the engine thread to finish alone and starts afresh.
    void Abandon();

    std::shared_ptr<Session> session_;
    std::shared_ptr<EngineThread> engine_;
    // The catalogue's connection: made by its first read with what the last
    // connect used.
    struct Login {
        std::string alias;
        TParams params;
        std::string connection;
    };
    Login login_;
    std::shared_ptr<Session> catalogueSession_;
    std::shared_ptr<EngineThread> catalogueEngine_;
    EngineWaiter* waiter_ = nullptr;
    std::function<void(void*)> canceller_;
    bool connected_ = false;
    std::string dbmsName_;
    DbmsKind dbms_ = DbmsKind::Other;
    SqlDialect dialect_ = kGenericSql;
    std::uint64_t serial_ = 0;
    std::vector<TQuery*> queries_;
};

// The Connect command: closes the connection, then opens it again on alias
// with the user name and password as the window's fields give them (empty
// text passes nothing) and "BLOB SIZE" in kilobytes. Throws what
// SetConnected(true) throws; db stays disconnected then.
void ConnectAs(TDatabase& db, std::string_view alias, std::string_view user, std::string_view password,
               std::string_view blobSizeKb = kDefaultBlobSizeKb);

} // namespace vostrel
