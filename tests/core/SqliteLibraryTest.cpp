// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite library under the SQLite ODBC driver, set up before the
// driver's first connection: the setting is seen in the library itself, and
// connections read on their own engine threads at the same time.
#include "workbench/engine/SqliteLibrary.h"
#include "tests/support/TestDataSources.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/Query.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <thread>
#include <vector>

using namespace vostrel;

namespace {

constexpr int kConfigMultithread = 2; // SQLITE_CONFIG_MULTITHREAD
constexpr int kSqliteMisuse = 21;     // SQLITE_MISUSE

void Connect(TDatabase& db)
{
    const test::TestDataSource source = test::DataSource("sqlite");
    ConnectAs(db, source.dsn, source.user, source.password);
}

// The rows 1..count of a result made by SQLite itself.
std::string Counting(int count)
{
    return "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(count) +
           ") select i, 'row ' || i from n";
}

TEST(SqliteLibrary, TheDriversLibraryHasItsSettingsBeforeItsFirstConnection)
{
    TDatabase db;
    Connect(db);
    TQuery q(db);
    q.SQL = Counting(500);
    q.Open();
    ASSERT_GE(q.RecordCount(), 1u);
    EXPECT_TRUE(ConfigureSqliteLibrary());

    // The library the driver loaded, as it stands now: it keeps no memory
    // statistics (with them, the connection's memory would be counted), and
    // it has started, so a setting made now would be refused.
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    const auto memoryUsed = reinterpret_cast<long long (*)()>(dlsym(library, "sqlite3_memory_used"));
    const auto config = reinterpret_cast<int (*)(int, ...)>(dlsym(library, "sqlite3_config"));
    ASSERT_TRUE(memoryUsed && config);
    EXPECT_EQ(memoryUsed(), 0);
    EXPECT_EQ(config(kConfigMultithread), kSqliteMisuse);
    dlclose(library);
}

TEST(SqliteLibrary, ConnectionsReadOnTheirOwnThreadsAtTheSameTime)
{
    constexpr int kConnections = 4;
    constexpr int kRows = 20000;
    std::vector<std::string> failures(kConnections);
    std::vector<std::thread> readers;
    for (int c = 0; c < kConnections; ++c) {
        readers.emplace_back([c, &failures] {
            try {
                TDatabase db;
                Connect(db);
                TQuery q(db);
                q.SQL = Counting(kRows);
                q.Open();
                while (!q.AllFetched())
                    q.FetchMore(1000);
                if (q.RecordCount() != std::size_t(kRows))
                    failures[c] = std::to_string(q.RecordCount()) + " rows";
                for (std::size_t row = 0; row < q.RecordCount() && failures[c].empty(); ++row) {
                    const std::string i = std::to_string(row + 1);
                    if (q.Cell(row, 0).text != i || q.Cell(row, 1).text != "row " + i)
                        failures[c] = "row " + i + ": " + std::string(q.Cell(row, 1).text);
                }
            } catch (const std::exception& e) {
                failures[c] = e.what();
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    for (int c = 0; c < kConnections; ++c)
        EXPECT_EQ(failures[c], "") << "connection " << c;
}

} // namespace
