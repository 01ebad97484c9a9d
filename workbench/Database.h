#pragma once
// The one database connection: an ODBC data source opened by its name (the
// alias) with the user name and password from the parameter list.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vostrel {

class TQuery;

// The engines the connection knows by name, decided once at connect from
// what the driver says it is; Other for any other.
enum class DbmsKind { Other, SQLite, PostgreSQL };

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

    // The largest part of one value that is fetched, from "BLOB SIZE" in
    // kilobytes (999 KB when missing or not a number).
    std::size_t BlobSizeBytes() const;

    struct Impl;

private:
    friend class TQuery;
    // The ODBC connection handle (SQLHDBC) while connected, and what the
    // driver allows SQLGetData to do (SQL_GETDATA_EXTENSIONS).
    void* ConnectionHandle() const;
    unsigned GetDataExtensions() const;
    // Whether the driver hands out SQL_C_CHAR text as UTF-8, so that text
    // columns can be read without a round trip through UTF-16.
    bool NarrowTextIsUtf8() const;
    // Whether statements go through the narrow entry points as UTF-8: the
    // driver has no Unicode ones (found out at connect).
    bool NarrowStatements() const;
    void Attach(TQuery* query);
    void Detach(TQuery* query);
    void Connect();
    void Disconnect() noexcept;

    std::unique_ptr<Impl> impl_;
    std::vector<TQuery*> queries_;
};

// The Connect command: closes the connection, then opens it again on alias
// with the user name and password as the window's fields give them (empty
// text passes nothing) and "BLOB SIZE" in kilobytes. Throws what
// SetConnected(true) throws; db stays disconnected then.
void ConnectAs(TDatabase& db, std::string_view alias, std::string_view user, std::string_view password,
               std::string_view blobSizeKb = kDefaultBlobSizeKb);

} // namespace vostrel
