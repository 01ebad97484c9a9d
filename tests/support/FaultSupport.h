// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fault tests need beyond the data sources ./test prepared: the
// Connect command's steps, control of the throwaway PostgreSQL and MariaDB
// servers, a server that never answers, and a clock.
#include "tests/support/TestDataSources.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/EngineThread.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace vostrel::test {

// Restarts the test cluster ("pg_ctl restart -m fast" as the cluster's
// owner), which ends every open session; returns when it accepts
// connections again.
void RestartPostgres();

// Restarts the test MariaDB server (tools/test-mariadb.sh), which ends every
// open session; returns when it accepts connections again.
void RestartMaria();

// Appends a data source to the test ODBC ini file ($ODBCINI): "[name]" and
// the given lines.
void AddDataSource(const std::string& name, const std::string& lines);

// Puts the test ODBC ini file back as it was when this was made, so that a
// data source which changes where other names go (DEFAULT, where the driver
// manager sends a name it does not know) does not outlive its test.
class OdbcIniRestorer {
public:
    OdbcIniRestorer();
    ~OdbcIniRestorer();
    OdbcIniRestorer(const OdbcIniRestorer&) = delete;
    OdbcIniRestorer& operator=(const OdbcIniRestorer&) = delete;

private:
    std::string path_;
    std::string content_;
};

// Makes an SQLite database file in the test folder from an SQL script (run
// by the sqlite3 shell, whose readfile() loads a file's bytes as a BLOB) and
// adds a data source for it; returns the data source's name.
std::string MakeSqliteDataSource(const std::string& name, const std::string& script);

// A file in the test folder holding the given bytes; returns its path.
std::string WriteTestFile(const std::string& name, const std::string& bytes);

// The first row's value of column 1 as the driver hands it over (SQLGetData
// as UTF-16 text into one buffer large enough), in UTF-8, without the
// engine in between.
std::string DriverText(const std::string& alias, const std::string& sql);

// A loopback TCP port that accepts connections (the kernel completes them
// for the listening socket) and never sends a byte.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int Port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

// Ends a session from outside, on a thread of its own, as soon as that
// session runs a statement: the engine runs a statement to its end on the
// calling thread. killIfRunning is tried every 50 ms, for 10 s at most, until
// it has ended the session.
class SessionKiller {
public:
    explicit SessionKiller(std::function<bool()> killIfRunning);
    virtual ~SessionKiller();
    SessionKiller(const SessionKiller&) = delete;
    SessionKiller& operator=(const SessionKiller&) = delete;
    // Waits for the thread; then Killed() tells whether the session was ended.
    void Join();
    bool Killed() const { return killed_; }
    const std::string& Error() const { return error_; }

private:
    std::atomic<bool> killed_{false};
    std::string error_;
    std::thread thread_;
};

// The PostgreSQL session of backend pid, ended from a second connection.
class BackendKiller : public SessionKiller {
public:
    BackendKiller(std::string pid, std::string alias, std::string user, std::string password);
};

// The MariaDB session with connection id id, ended by the server's administrator.
class MariaSessionKiller : public SessionKiller {
public:
    explicit MariaSessionKiller(std::string id);
};

// Waits for a call as the window does when the user stops it after delay:
// asks for the cancel, then waits for the end (a driver that ignores the
// cancel for 10 s is given up, as the window gives it up).
class CancellingWaiter : public EngineWaiter {
public:
    explicit CancellingWaiter(std::chrono::milliseconds delay) : delay_(delay) {}
    void Wait(EngineCall& call) override
    {
        if (!call.WaitFor(delay_)) {
            cancelled_ = true;
            call.Cancel();
            if (!call.WaitFor(std::chrono::seconds(10)))
                call.Abandon();
        }
        call.Wait();
    }
    bool Cancelled() const { return cancelled_; }

private:
    std::chrono::milliseconds delay_;
    bool cancelled_ = false;
};

class Stopwatch {
public:
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace vostrel::test
