#include "workbench/engine/Database.h"

#include "systools/Ascii.h"
#include "workbench/datasources/DataSources.h"
#include "workbench/engine/DatabaseError.h"
#include "workbench/engine/OdbcSupport.h"
#include "workbench/engine/Query.h"
#include "workbench/engine/Session.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <mutex>

namespace vostrel {

namespace {
// The pair of items named name, or items.end().
template <class Items>
auto FindName(Items& items, std::string_view name)
{
    return std::find_if(items.begin(), items.end(),
                        [&](const auto& p) { return EqualIgnoringAsciiCase(p.first, name); });
}

// The driver manager's own text for a data source name it does not know.
#ifdef _WIN32
constexpr char kNoDataSourceMessage[] =
    "[Microsoft][ODBC Driver Manager] Data source name not found and no default driver specified";
#else
constexpr char kNoDataSourceMessage[] =
    "[unixODBC][Driver Manager]Data source name not found and no default driver specified";
#endif

constexpr std::size_t kDefaultBlobKilobytes = 999; // kDefaultBlobSizeKb as a number
// How long closing waits for the engine thread to finish what it was given.
constexpr std::chrono::milliseconds kStopWait{3000};
constexpr std::size_t kMaxBlobKilobytes = 256 * 1024;

// An ODBC string argument: its length must fit the call's SQLSMALLINT.
SQLSMALLINT ArgLength(const std::u16string& s, const char* what)
{
    if (s.size() > 32767)
        throw Exception(std::string(what) + " is too long");
    return SQLSMALLINT(s.size());
}

// What the connection knows about each engine it names. A new engine is a
// new DbmsKind and one row here; it must take a bare SELECT of a literal
// (the encoding probes send one).
struct EngineTraits {
    DbmsKind kind;
    // What SQLGetInfo(SQL_DBMS_NAME) says for it.
    std::string_view dbmsName;
    // Not every driver honours the read-only access mode: the engine's own
    // setting for it, run once connected.
    std::string_view readOnlyStatement;
    // The driver runs nothing else on the connection while a streamed result is open.
    bool oneOpenResult = false;
};

constexpr EngineTraits kEngines[] = {
    {DbmsKind::SQLite, "SQLite", "PRAGMA query_only = 1"},
    {DbmsKind::PostgreSQL, "PostgreSQL", "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"},
    // The MariaDB driver names the server it reached; every later
    // transaction, each statement's own under autocommit included, refuses
    // to write.
    {DbmsKind::MariaDB, "MariaDB", "SET SESSION TRANSACTION READ ONLY", true},
    {DbmsKind::MySQL, "MySQL", "SET SESSION TRANSACTION READ ONLY", true},
};

const EngineTraits* TraitsOf(DbmsKind kind)
{
    for (const EngineTraits& e : kEngines)
        if (e.kind == kind)
            return &e;
    return nullptr;
}

DbmsKind KindOf(std::string_view dbmsName)
{
    for (const EngineTraits& e : kEngines)
        if (e.dbmsName == dbmsName)
            return e.kind;
    return DbmsKind::Other;
}

} // namespace

void TParams::SetValue(std::string_view name, std::string_view value)
{
    const auto it = FindName(items_, name);
    if (value.empty()) {
        if (it != items_.end())
            items_.erase(it);
    } else if (it != items_.end()) {
        it->second = value;
    } else {
        items_.emplace_back(std::string(name), std::string(value));
    }
}

std::optional<std::string> TParams::Value(std::string_view name) const
{
    const auto it = FindName(items_, name);
    if (it == items_.end())
        return std::nullopt;
    return it->second;
}

void Session::AllocateEnvironment()
{
    if (env)
        return;
    static std::mutex mutex;
    static std::weak_ptr<odbc::Handle> shared;
    std::lock_guard lock(mutex);
    env = shared.lock();
    if (env)
        return;
    auto made = std::make_shared<odbc::Handle>(SQL_HANDLE_ENV, SQLHANDLE{});
    odbc::Check(SQLSetEnvAttr(made->get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                SQL_HANDLE_ENV, made->get(), "Setting up ODBC");
    shared = made;
    env = std::move(made);
}

odbc::Handle Session::NewConnectionHandle(bool readOnly)
{
    odbc::Handle handle(SQL_HANDLE_DBC, env->get());
    // A server that accepts the connection and never answers must not hang the window forever.
    SQLSetConnectAttrW(handle.get(), SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(TDatabase::LoginTimeoutSeconds)), 0);
    if (readOnly)
        SQLSetConnectAttrW(handle.get(), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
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
    if (odbc::Succeeded(SQLGetInfoW(dbc.get(), SQL_DBMS_NAME, name, sizeof name, &length)))
        dbmsName = odbc::Narrow(name, std::min<std::size_t>(std::size_t(length) / sizeof(SQLWCHAR), 127));
    dbms = KindOf(dbmsName);
}

void Session::ReadGetDataExtensions()
{
    getDataExtensions = 0;
    if (!odbc::Succeeded(
            SQLGetInfoW(dbc.get(), SQL_GETDATA_EXTENSIONS, &getDataExtensions, sizeof getDataExtensions, nullptr)))
        getDataExtensions = 0;
}

void Session::ProbeEncodings()
{
    // Only the engines of the table are asked: each takes a bare SELECT of a
    // literal. A driver without Unicode entry points loses every letter
    // beyond Latin-1 of a wide statement in the driver manager; it takes
    // UTF-8 through the narrow ones.
    if (!TraitsOf(dbms))
        return;
    narrowStatements = !LiteralComesBack(false, SQL_C_WCHAR) && LiteralComesBack(true, SQL_C_WCHAR);
    narrowTextIsUtf8 = LiteralComesBack(narrowStatements, SQL_C_CHAR);
}

void Session::EnforceReadOnly()
{
    if (const EngineTraits* engine = TraitsOf(dbms))
        Execute(engine->readOnlyStatement);
}

void Session::Drop() noexcept
{
    interruptStatement.Reset();
    if (dbc) {
        SQLDisconnect(dbc.get());
        dbc.Reset();
    }
    connected = false;
    dbmsName.clear();
    dbms = DbmsKind::Other;
    getDataExtensions = 0;
    narrowTextIsUtf8 = false;
    narrowStatements = false;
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
        if (!odbc::Succeeded(odbc::ExecDirect(stmt.get(), std::string("SELECT '") + kSample + "'", narrow)) ||
            !odbc::Succeeded(SQLFetch(stmt.get())))
            return false;
        char buffer[32] = {};
        SQLLEN indicator = 0;
        if (!odbc::Succeeded(SQLGetData(stmt.get(), 1, cType, buffer, sizeof buffer - 2, &indicator)) || indicator < 0)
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
    // The SQLite driver's cancel interrupts the whole connection and then
    // closes the statement it was given, while that statement may still be
    // in use on the engine thread. Given a statement of its own, it closes
    // one nobody uses.
    if (dbms == DbmsKind::SQLite)
        interruptStatement = odbc::Handle(SQL_HANDLE_STMT, dbc.get());
}

void Session::ArmInterrupt(EngineCall& call, SQLHSTMT running)
{
    SQLHSTMT target = interruptStatement ? interruptStatement.get() : running;
    if (canceller)
        call.ArmInterrupt([target, cancel = canceller] { cancel(target); });
    else
        call.ArmInterrupt([target] { SQLCancel(target); });
}

TDatabase::TDatabase() : session_(std::make_shared<Session>()) {}

TDatabase::~TDatabase()
{
    Disconnect();
    if (engine_) {
        // Normally over at once; a driver that never answers is left behind.
        engine_->Stop(kStopWait);
    }
}

bool TDatabase::Connected() const { return connected_; }

const std::string& TDatabase::DbmsName() const { return dbmsName_; }

DbmsKind TDatabase::Dbms() const { return dbms_; }

bool TDatabase::OneOpenResult() const
{
    const EngineTraits* traits = TraitsOf(dbms_);
    return traits && traits->oneOpenResult;
}

void TDatabase::SetWaiter(EngineWaiter* waiter) { waiter_ = waiter; }

void TDatabase::SetStatementCanceller(std::function<void(void* statement)> cancel) { canceller_ = std::move(cancel); }

void TDatabase::SetConnected(bool value)
{
    if (value == connected_)
        return;
    if (value)
        Connect();
    else
        Disconnect();
}

std::size_t TDatabase::BlobSizeBytes() const
{
    std::size_t kilobytes = kDefaultBlobKilobytes;
    if (auto text = Params.Value(kParamBlobSize)) {
        std::size_t parsed = 0;
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), parsed);
        if (ec == std::errc() && end == text->data() + text->size() && parsed > 0)
            kilobytes = std::min(parsed, kMaxBlobKilobytes);
    }
    return kilobytes * 1024;
}

void TDatabase::Connect()
{
    // With an empty name the driver manager would connect to a data source
    // named DEFAULT: an empty alias fails as an unknown one does, and no
    // driver is asked.
    if (AliasName.empty() && DriverConnection.empty())
        throw EDatabaseError(kNoDataSourceMessage, {DiagRecord{"IM002", 0, kNoDataSourceMessage}});
    Call(EngineWork::Connect, [alias = AliasName, params = Params, readOnly = ReadOnly, connection = DriverConnection](
                                  Session& s, EngineCall&) { s.Connect(alias, params, readOnly, connection); });
    // The call has ended: what the engine thread found out may be read here.
    connected_ = true;
    ++serial_;
    dbmsName_ = session_->dbmsName;
    dbms_ = session_->dbms;
}

void TDatabase::Disconnect() noexcept
{
    for (TQuery* q : std::vector<TQuery*>(queries_))
        q->Close();
    if (connected_)
        Forget([](Session& s) { s.Drop(); });
    connected_ = false;
    dbmsName_.clear();
    dbms_ = DbmsKind::Other;
}

void TDatabase::Call(EngineWork work, std::function<void(Session&, EngineCall&)> job)
{
    if (!engine_)
        engine_ = EngineThread::Start();
    auto call = engine_->Post(work, [session = session_, canceller = canceller_, job = std::move(job)](EngineCall& c) {
        session->canceller = canceller;
        if (c.Stopping())
            throw Exception(std::string(kCancelledMessage));
        job(*session, c);
    });
    ++busy_;
    struct Done {
        int& busy;
        ~Done() { --busy; }
    } done{busy_};
    (waiter_ ? *waiter_ : BlockingWaiter::Instance()).Wait(*call);
    if (call->Abandoned()) {
        Abandon();
        throw Exception(std::string(work == EngineWork::Connect ? kConnectCancelledMessage : kAbandonedMessage));
    }
    call->RethrowError();
}

void TDatabase::Forget(std::function<void(Session&)> job)
{
    if (engine_)
        engine_->PostAndForget([session = session_, job = std::move(job)] { job(*session); });
}

void TDatabase::Abandon()
{
    // Whatever the engine still runs, it finishes alone; what it has queued
    // after that, and the disconnect, free the handles on that thread.
    for (TQuery* q : std::vector<TQuery*>(queries_))
        q->Close();
    Forget([](Session& s) { s.Drop(); });
    engine_->Stop(std::chrono::milliseconds(0));
    engine_.reset();
    session_ = std::make_shared<Session>();
    connected_ = false;
    dbmsName_.clear();
    dbms_ = DbmsKind::Other;
}

void TDatabase::ReadTableNames(std::size_t limit, NamesDone done)
{
    Forget([limit, done = std::move(done)](Session& s) {
        std::vector<std::string> names;
        try {
            if (s.connected)
                names = s.TableNames(limit);
        } catch (const std::exception&) {
            names.clear(); // completion goes without the catalogue
        }
        done(std::move(names));
    });
}

void TDatabase::ReadColumnNames(std::string table, std::size_t limit, NamesDone done)
{
    Forget([table = std::move(table), limit, done = std::move(done)](Session& s) {
        std::vector<std::string> names;
        try {
            if (s.connected)
                names = s.ColumnNames(table, limit);
        } catch (const std::exception&) {
            names.clear();
        }
        done(std::move(names));
    });
}

void TDatabase::Attach(TQuery* query) { queries_.push_back(query); }

void TDatabase::Detach(TQuery* query) { std::erase(queries_, query); }

void ConnectAs(TDatabase& db, std::string_view alias, std::string_view user, std::string_view password,
               std::string_view blobSizeKb)
{
    db.SetConnected(false);
    db.AliasName = alias;
    db.Params.SetValue(kParamUserName, user);
    db.Params.SetValue(kParamPassword, password);
    db.Params.SetValue(kParamBlobSize, blobSizeKb);
    db.Params.SetValue(kParamBlobsToCache, kBlobsToCache);
    db.SetConnected(true);
}

} // namespace vostrel
