#pragma once
// The one database connection: an ODBC data source opened by its name (the
// alias) with the user name and password from the parameter list.
#include "workbench/engine/EngineThread.h"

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

// The engines the connection knows by name, decided once at connect from
// what the driver says it is; Other for any other.
enum class DbmsKind { Other, SQLite, PostgreSQL, MariaDB, MySQL };

// The names of the connection parameters, and the values the Connect
// command passes for the two it does not take from the window's fields.
// "BLOBS TO CACHE" is passed on as the command passes it; nothing reads it.
inline constexpr std::string_view kParamUserName = "USER NAME";
inline constexpr std::string_view kParamPassword = "PASSWORD";
inline constexpr std::string_view kParamBlobSize = "BLOB SIZE";
inline constexpr std::string_view kParamBlobsToCache = "BLOBS TO CACHE";
inline constexpr std::string_view kDefaultBlobSizeKb = "999";
inline constexpr std::string_view kBlobsToCache = "65535";

// Ordered name=value pairs handed to the engine when connecting. Setting a
// name replaces its value, or appends the pair when the name is not there;
// setting it to empty text removes the pair. Names match without regard to
// ASCII case.
class TParams {
public:
    void SetValue(std::string_view name, std::string_view value);
    std::optional<std::string> Value(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

class TDatabase {
public:
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const std::string DatabaseName = "DB";
    const bool ReadOnly = true;
    // Seconds a connect may take before the driver gives up.
    static constexpr unsigned LoginTimeoutSeconds = 15;

    std::string AliasName;
    TParams Params;
    // When not empty, a connect uses this connection string (SQLDriverConnect,
    // the user name and password from Params added to it) in place of
    // AliasName: the data source window tests options before they are saved.
    std::string DriverConnection;

    bool Connected() const;
    // true connects with AliasName and Params (throws EDatabaseError or
    // Exception); false closes every query open on the connection, then
    // disconnects (never throws).
    void SetConnected(bool value);

    // What SQLGetInfo(SQL_DBMS_NAME) said at connect ("SQLite",
    // "PostgreSQL", ...); empty while disconnected.
    const std::string& DbmsName() const;
    // The engine that name stands for; Other while disconnected.
    DbmsKind Dbms() const;
    // The engine's driver runs nothing else on the connection while a
    // result is open and not read to its end (MariaDB, MySQL): a second
    // query must wait until the first has all its rows.
    bool OneOpenResult() const;

    // The largest part of one value that is fetched, from "BLOB SIZE" in
    // kilobytes (999 KB when missing or not a number).
    std::size_t BlobSizeBytes() const;

    // Every ODBC call of the connection and its queries runs on the
    // connection's own engine thread; the calling thread waits as waiter
    // does (blocking when none is set). A run given up by the waiter leaves
    // the connection closed, and the next connect starts a new one.
    void SetWaiter(EngineWaiter* waiter);
    // A call is being waited for.
    bool Busy() const { return busy_ > 0; }
    // Counts the connects that succeeded: what was read from one connection
    // (the catalogue) is stale once this has changed or Connected() is false.
    std::uint64_t ConnectionSerial() const { return serial_; }

    // Reads, on the engine thread after the work queued before and without
    // waiting, the names of at most limit tables and views (SQLTables), or
    // of the columns of one table (SQLColumns). done runs on the engine
    // thread with the names; a failure, or no connection by then, gives none.
    using NamesDone = std::function<void(std::vector<std::string> names)>;
    void ReadTableNames(std::size_t limit, NamesDone done);
    void ReadColumnNames(std::string table, std::size_t limit, NamesDone done);

    // Replaces SQLCancel for this connection's statements (tests: a driver
    // that ignores the cancel). Set while no call runs.
    void SetStatementCanceller(std::function<void(void* statement)> cancel);

private:
    friend class TQuery;
    void Attach(TQuery* query);
    void Detach(TQuery* query);
    void Connect();
    void Disconnect() noexcept;
    // Runs job on the engine thread and waits for it; throws what it threw,
    // or a message of ours when the call was cancelled or given up.
    void Call(EngineWork work, std::function<void(Session&, EngineCall&)> job);
    // Runs job later on the engine thread; nobody waits for it.
    void Forget(std::function<void(Session&)> job);
    // Leaves the engine thread to finish alone and starts afresh.
    void Abandon();

    std::shared_ptr<Session> session_;
    std::shared_ptr<EngineThread> engine_;
    EngineWaiter* waiter_ = nullptr;
    std::function<void(void*)> canceller_;
    bool connected_ = false;
    std::string dbmsName_;
    DbmsKind dbms_ = DbmsKind::Other;
    int busy_ = 0;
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
