#include "Database.h"

#include "DatabaseError.h"
#include "OdbcSupport.h"
#include "Query.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace vostrel {

namespace {
bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The driver manager's own text for a data source name it does not know.
#ifdef _WIN32
constexpr char kNoDataSourceMessage[] =
    "[Microsoft][ODBC Driver Manager] Data source name not found and no default driver specified";
#else
constexpr char kNoDataSourceMessage[] =
    "[unixODBC][Driver Manager]Data source name not found and no default driver specified";
#endif

constexpr std::size_t kDefaultBlobKilobytes = 999;
constexpr std::size_t kMaxBlobKilobytes = 256 * 1024;

// An ODBC string argument: its length must fit the call's SQLSMALLINT.
SQLSMALLINT ArgLength(const std::u16string& s, const char* what)
{
    if (s.size() > 32767)
        throw Exception(std::string(what) + " is too long");
    return SQLSMALLINT(s.size());
}
} // namespace

void TParams::SetValue(std::string_view name, std::string_view value)
{
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return SameName(p.first, name); });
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
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return SameName(p.first, name); });
    if (it == items_.end())
        return std::nullopt;
    return it->second;
}

struct TDatabase::Impl {
    odbc::Handle env;
    odbc::Handle dbc;
    bool connected = false;
    std::string dbms;
    SQLUINTEGER getDataExtensions = 0;
    bool narrowTextIsUtf8 = false;
    bool narrowStatements = false;

    // Runs SELECT of a non-ASCII literal (sent narrow or wide) and reads it
    // back as cType; true when the bytes are the literal's UTF-8 (SQL_C_CHAR)
    // or UTF-16 (SQL_C_WCHAR) form. Any failure means no.
    bool LiteralComesBack(bool narrow, SQLSMALLINT cType)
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
            if (!odbc::Succeeded(SQLGetData(stmt.get(), 1, cType, buffer, sizeof buffer - 2, &indicator)) ||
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
    void Execute(std::string_view sql)
    {
        odbc::Handle stmt(SQL_HANDLE_STMT, dbc.get());
        std::u16string text = odbc::Wide(sql);
        const SQLRETURN rc = odbc::ExecDirect(stmt.get(), sql, narrowStatements);
        if (rc != SQL_NO_DATA)
            odbc::Check(rc, SQL_HANDLE_STMT, stmt.get(), "Statement");
    }
};

TDatabase::TDatabase() : impl_(std::make_unique<Impl>()) {}

TDatabase::~TDatabase() { Disconnect(); }

bool TDatabase::Connected() const { return impl_->connected; }

const std::string& TDatabase::DbmsName() const { return impl_->dbms; }

void TDatabase::SetConnected(bool value)
{
    if (value == impl_->connected)
        return;
    if (value)
        Connect();
    else
        Disconnect();
}

std::size_t TDatabase::BlobSizeBytes() const
{
    std::size_t kilobytes = kDefaultBlobKilobytes;
    if (auto text = Params.Value("BLOB SIZE")) {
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
    if (AliasName.empty())
        throw EDatabaseError(kNoDataSourceMessage, {DiagRecord{"IM002", 0, kNoDataSourceMessage}});

    Impl& d = *impl_;
    if (!d.env) {
        d.env = odbc::Handle(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
        odbc::Check(SQLSetEnvAttr(d.env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                    SQL_HANDLE_ENV, d.env.get(), "Setting up ODBC");
    }
    odbc::Handle dbc(SQL_HANDLE_DBC, d.env.get());
    // A server that accepts the connection and never answers must not hang the window forever.
    SQLSetConnectAttrW(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(LoginTimeoutSeconds)), 0);
    if (ReadOnly)
        SQLSetConnectAttrW(dbc.get(), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);

    // The alias, user and password go to the driver as separate arguments,
    // never spliced into a connection string, so no character in them can
    // change what is connected to.
    std::u16string dsn = odbc::Wide(AliasName);
    const auto user = Params.Value("USER NAME");
    const auto password = Params.Value("PASSWORD");
    std::u16string user16 = user ? odbc::Wide(*user) : std::u16string();
    std::u16string password16 = password ? odbc::Wide(*password) : std::u16string();
    const SQLRETURN rc = SQLConnectW(dbc.get(), odbc::W(dsn), ArgLength(dsn, "The alias"),
                                     user ? odbc::W(user16) : nullptr, user ? ArgLength(user16, "The user name") : 0,
                                     password ? odbc::W(password16) : nullptr,
                                     password ? ArgLength(password16, "The password") : 0);
    std::fill(password16.begin(), password16.end(), u'\0');
    odbc::Check(rc, SQL_HANDLE_DBC, dbc.get(), "Connect");

    d.dbc = std::move(dbc);
    try {
        SQLWCHAR name[128] = {};
        SQLSMALLINT length = 0;
        if (odbc::Succeeded(SQLGetInfoW(d.dbc.get(), SQL_DBMS_NAME, name, sizeof name, &length)))
            d.dbms = odbc::Narrow(name, std::min<std::size_t>(std::size_t(length) / sizeof(SQLWCHAR), 127));
        d.getDataExtensions = 0;
        if (!odbc::Succeeded(SQLGetInfoW(d.dbc.get(), SQL_GETDATA_EXTENSIONS, &d.getDataExtensions,
                                         sizeof d.getDataExtensions, nullptr)))
            d.getDataExtensions = 0;
        // Only engines known to take a bare SELECT of a literal are asked.
        // A driver without Unicode entry points loses every letter beyond
        // Latin-1 of a wide statement in the driver manager; it takes UTF-8
        // through the narrow ones.
        if (d.dbms == "SQLite" || d.dbms == "PostgreSQL") {
            d.narrowStatements = !d.LiteralComesBack(false, SQL_C_WCHAR) && d.LiteralComesBack(true, SQL_C_WCHAR);
            d.narrowTextIsUtf8 = d.LiteralComesBack(d.narrowStatements, SQL_C_CHAR);
        }
        if (ReadOnly) {
            // Not every driver honours the read-only access mode: ask the
            // engine itself where it has a setting for it.
            if (d.dbms == "SQLite")
                d.Execute("PRAGMA query_only = 1");
            else if (d.dbms == "PostgreSQL")
                d.Execute("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
        }
    } catch (...) {
        SQLDisconnect(d.dbc.get());
        d.dbc.Reset();
        d.dbms.clear();
        throw;
    }
    d.connected = true;
}

void TDatabase::Disconnect() noexcept
{
    for (TQuery* q : std::vector<TQuery*>(queries_))
        q->Close();
    Impl& d = *impl_;
    if (d.dbc) {
        SQLDisconnect(d.dbc.get());
        d.dbc.Reset();
    }
    d.connected = false;
    d.narrowTextIsUtf8 = false;
    d.narrowStatements = false;
    d.dbms.clear();
}

void* TDatabase::ConnectionHandle() const { return impl_->dbc.get(); }

unsigned TDatabase::GetDataExtensions() const { return impl_->getDataExtensions; }

bool TDatabase::NarrowTextIsUtf8() const { return impl_->narrowTextIsUtf8; }

bool TDatabase::NarrowStatements() const { return impl_->narrowStatements; }

void TDatabase::Attach(TQuery* query) { queries_.push_back(query); }

void TDatabase::Detach(TQuery* query) { std::erase(queries_, query); }

} // namespace vostrel
