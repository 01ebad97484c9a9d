// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FaultSupport.h"

#include "systools/Utf.h"
#include "tests/support/TestDataSources.h"
#include "workbench/engine/Query.h"

#include <sql.h>
#include <sqlext.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vostrel::test {

namespace {
// The newest installed server's programs, as tools/test-env.sh picked them.
std::filesystem::path PostgresBin()
{
    std::vector<int> versions;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql")) {
        const std::string name = entry.path().filename().string();
        // Names made of digits alone count as versions, and they are compared as numbers: 9 and 16
        // give 16, where text order would give 9.
        if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit))
            versions.push_back(std::stoi(name));
    }
    if (versions.empty())
        throw std::runtime_error("no PostgreSQL server installed under /usr/lib/postgresql");
    return std::filesystem::path("/usr/lib/postgresql") /
           std::to_string(*std::max_element(versions.begin(), versions.end())) / "bin";
}

std::string Quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
} // namespace

void RestartPostgres()
{
    const std::string data = RequiredEnv("VOSTREL_TEST_PG_DATA");
    struct stat st {};
    if (stat(data.c_str(), &st) != 0)
        throw std::runtime_error("no cluster at " + data);
    // PostgreSQL runs only as the cluster's owner (postgres when ./test runs as root).
    std::string prefix;
    // When the folder already belongs to the effective user, prefix stays empty and pg_ctl runs
    // directly.
    if (st.st_uid != geteuid()) {
        const passwd* owner = getpwuid(st.st_uid);
        if (!owner)
            throw std::runtime_error("the cluster's owner is unknown");
        prefix = "runuser -u " + std::string(owner->pw_name) + " -- ";
    }
    // With -w pg_ctl returns only after the restart is done, and fast mode disconnects clients
    // instead of waiting for them to leave.
    const std::string command = prefix + Quoted((PostgresBin() / "pg_ctl").string()) + " -D " + Quoted(data) + " -l " +
                                Quoted(data + "/server.log") + " -m fast -w restart >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

namespace {
// The MariaDB administrator's client on the test server, running sql; its
// output without the last line break.
std::string MariaAdmin(const std::string& sql)
{
    // -N and -B leave out column names and table borders, so a count comes back as bare text that
    // can be compared with "1".
    const std::string command = Quoted(RequiredEnv("VOSTREL_TEST_MARIA_CTL")) + " " +
                                Quoted(RequiredEnv("VOSTREL_TEST_MARIA_DIR")) + " sql -N -B -e " + Quoted(sql);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("failed: " + command);
    std::string out;
    char buffer[256];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    if (pclose(pipe) != 0)
        throw std::runtime_error("failed: " + command);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}
} // namespace

void RestartMaria()
{
    const std::string command = Quoted(RequiredEnv("VOSTREL_TEST_MARIA_CTL")) + " " +
                                Quoted(RequiredEnv("VOSTREL_TEST_MARIA_DIR")) + " restart";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

void AddDataSource(const std::string& name, const std::string& lines)
{
    std::ofstream ini(RequiredEnv("ODBCINI"), std::ios::app);
    // The leading line break keeps the section header on a line of its own even if the file's last
    // line was not ended.
    ini << "\n[" << name << "]\n" << lines << "\n";
    // Flushing here brings a write error to light while it can still be thrown.
    if (!ini.flush())
        throw std::runtime_error("cannot append to $ODBCINI");
}

OdbcIniRestorer::OdbcIniRestorer() : path_(RequiredEnv("ODBCINI"))
{
    std::ifstream ini(path_, std::ios::binary);
    content_.assign(std::istreambuf_iterator<char>(ini), std::istreambuf_iterator<char>());
}

OdbcIniRestorer::~OdbcIniRestorer()
{
    // Truncating drops every section added since the constructor ran; the saved bytes become the
    // whole file again.
    std::ofstream ini(path_, std::ios::binary | std::ios::trunc);
    ini.write(content_.data(), std::streamsize(content_.size()));
}

std::string WriteTestFile(const std::string& name, const std::string& bytes)
{
    const std::string path = RequiredEnv("VOSTREL_TEST_ROOT") + "/" + name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string MakeSqliteDataSource(const std::string& name, const std::string& script)
{
    const std::string database = RequiredEnv("VOSTREL_TEST_ROOT") + "/" + name + ".sqlite";
    // A database left by an earlier run would keep its tables, and the script would run on top of
    // them.
    std::filesystem::remove(database);
    const std::string scriptPath = WriteTestFile(name + ".sql", script);
    const std::string command = "sqlite3 " + Quoted(database) + " < " + Quoted(scriptPath) + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
    AddDataSource(name, "Driver=SQLite3\nDatabase=" + database + "\nStepAPI=1");
    return name;
}

std::string DriverText(const std::string& alias, const std::string& sql)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC version has to be set before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::u16string dsn = Utf8ToUtf16(alias), text = Utf8ToUtf16(sql);
    std::u16string value(1 << 20, u'\0');
    SQLLEN indicator = 0;
    // The chain stops at the first call that fails, so stmt may still be null below, while the
    // other handles are released on either path.
    const bool ok =
        SQL_SUCCEEDED(SQLConnectW(dbc, reinterpret_cast<SQLWCHAR*>(dsn.data()), SQLSMALLINT(dsn.size()), nullptr, 0,
                                  nullptr, 0)) &&
        SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)) &&
        SQL_SUCCEEDED(SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()))) &&
        SQL_SUCCEEDED(SQLFetch(stmt)) &&
        SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_WCHAR, value.data(), SQLLEN(value.size() * 2), &indicator));
    if (stmt)
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    // The indicator is a length in bytes or a negative mark such as SQL_NULL_DATA, so a NULL value
    // throws too. A length equal to the buffer's size is refused because the terminator needs room
    // as well.
    if (!ok || indicator < 0 || std::size_t(indicator) >= value.size() * 2)
        throw std::runtime_error("the driver did not give the value of: " + sql);
    // Bytes to UTF-16 units: an indicator of 10 leaves 5 units.
    value.resize(std::size_t(indicator) / 2);
    return Utf16ToUtf8(value);
}

SessionKiller::SessionKiller(std::function<bool()> killIfRunning)
{
    // The thread works on its own copy of the function and on this base class's members, which are
    // initialised by now; it needs nothing from a derived object. error_ has no lock, so read it
    // only after Join.
    thread_ = std::thread([this, kill = std::move(killIfRunning)] {
        try {
            // 200 pauses of 50 ms make 10 s; time spent inside kill comes on top.
            for (int i = 0; i < 200; ++i) {
                if (kill()) {
                    killed_ = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            error_ = "the statement never showed as running";
        } catch (const std::exception& e) {
            // An exception leaving a thread's function would end the whole program, so it is kept
            // as text.
            error_ = e.what();
        }
    });
}

SessionKiller::~SessionKiller() { Join(); }

void SessionKiller::Join()
{
    // False once the thread has been joined, which lets the destructor follow an explicit Join.
    if (thread_.joinable())
        thread_.join();
}

// std::function needs a callable that can be copied; the shared pointer allows that and gives all
// copies one connection. It is opened at the first attempt, on the polling thread, and reused by
// later ones.
BackendKiller::BackendKiller(std::string pid, std::string alias, std::string user, std::string password)
    : SessionKiller([pid, alias, user, password, other = std::make_shared<TDatabase>()] {
          if (!other->Connected())
              ConnectAs(*other, alias, user, password);
          TQuery k(*other);
          // An idle backend counts 0 here, so it is left alone until it runs a statement.
          k.SQL = "select count(*) from pg_stat_activity where pid = " + pid + " and state = 'active'";
          k.Open();
          if (k.Cell(0, 0).text != "1")
              return false;
          k.SQL = "select pg_terminate_backend(" + pid + ")";
          k.Open();
          if (k.Cell(0, 0).text != "1")
              throw std::runtime_error("pg_terminate_backend(" + pid + ") did not end the session");
          return true;
      })
{}

MariaSessionKiller::MariaSessionKiller(std::string id)
    : SessionKiller([id] {
          // An idle connection shows the command Sleep and gives 0, which makes the polling thread
          // try again later.
          if (MariaAdmin("select count(*) from information_schema.processlist where id = " + id +
                         " and command <> 'Sleep'") != "1")
              return false;
          MariaAdmin("kill connection " + id);
          return true;
      })
{}

SilentServer::SilentServer()
{
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        throw std::runtime_error("socket() failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
    // back. On failure the socket is closed here, since no destructor runs for an object whose
    // constructor throws.
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(socket_, 16) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(socket_);
        throw std::runtime_error("cannot listen on a loopback port");
    }
    port_ = ntohs(address.sin_port);
}

SilentServer::~SilentServer() { ::close(socket_); }

} // namespace vostrel::test
