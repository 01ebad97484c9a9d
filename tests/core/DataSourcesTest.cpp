// SPDX-License-Identifier: GPL-3.0-or-later
// The data source files and lists: edits that leave every other byte of the
// file alone, the driver manager seeing what was written, and the form's
// fields mapped to each driver's option names.
#include "workbench/datasources/DataSources.h"
#include "systools/Exception.h"
#include "workbench/engine/ConnectionString.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/DatabaseError.h"

#include "tests/core/UserFile.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace vostrel {
namespace {

using test::kUserFile;
using test::ReadFile;
using test::ScopedEnv;

namespace fs = std::filesystem;

// Checks the data source code from plain functions up to the driver manager: form fields turned
// into driver options and back, a connection string built from options, trace lines caught from
// stderr, and a registry that edits odbc.ini files. The Registry fixture writes a known user file
// into a temporary folder before each test, and the tests reach their files through the ODBCINI
// variable or through paths given to the constructor. Some tests need unixODBC with a driver
// registered as SQLite3, and the connection test is skipped unless the environment names a
// database file.
TEST(DriverForms, MapTheFormToEachDriversOptionNames)
{
    DataSourceFields fields;
    fields.driver = "PostgreSQL Unicode";
    fields.server = "db.example";
    fields.port = "5433";
    fields.database = "shop";
    fields.streaming = true;
    fields.user = "ann";
    fields.password = "secret";
    fields.others = {{"SSLmode", "require"}};
    const DriverFamily pg = FamilyOfDriver("PostgreSQL Unicode", "psqlodbcw.so");
    ASSERT_EQ(pg, DriverFamily::PostgreSQL);
    // With false as the last argument the user and password are left out. The one streaming flag
    // becomes the two options UseDeclareFetch and Fetch of this driver family.
    EXPECT_EQ(ComposeOptions(fields, pg, false), (IniEntries{{"Driver", "PostgreSQL Unicode"},
                                                             {"Servername", "db.example"},
                                                             {"Port", "5433"},
                                                             {"Database", "shop"},
                                                             {"UseDeclareFetch", "1"},
                                                             {"Fetch", "1000"},
                                                             {"SSLmode", "require"}}));
    // With true the user and password are among the options, so splitting them must give back what
    // the form held; the streaming pair turns into the flag again and does not show up in others.
    const IniEntries stored = ComposeOptions(fields, pg, true);
    const DataSourceFields back = SplitOptions(stored, pg);
    EXPECT_EQ(back.user, "ann");
    EXPECT_EQ(back.password, "secret");
    EXPECT_TRUE(back.streaming);
    EXPECT_EQ(back.others, fields.others);

    // One streaming option of another value is the user's own, kept as it is.
    const DataSourceFields partial = SplitOptions({{"Driver", "X"}, {"UseDeclareFetch", "1"}, {"Fetch", "50"}}, pg);
    // Fetch=50 is not the 1000 that belongs to this family's streaming pair. The flag therefore
    // stays false, and composing must return 50 and not overwrite it.
    EXPECT_FALSE(partial.streaming);
    EXPECT_EQ(ComposeOptions(partial, pg, false),
              (IniEntries{{"Driver", "X"}, {"Fetch", "50"}, {"UseDeclareFetch", "1"}}));

    EXPECT_EQ(FamilyOfDriver("SQLite3", "libsqlite3odbc.so"), DriverFamily::SQLite);
    EXPECT_EQ(FamilyOfDriver("MariaDB Unicode", "libmaodbc.so"), DriverFamily::MariaDB);
    EXPECT_EQ(FamilyOfDriver("Other", "libother.so"), DriverFamily::Other);
    EXPECT_EQ(FormOf(DriverFamily::SQLite).streaming, (IniEntries{{"StepAPI", "1"}}));
    EXPECT_EQ(FormOf(DriverFamily::MariaDB).streaming, (IniEntries{{"FORWARDONLY", "1"}, {"NO_CACHE", "1"}}));
}

TEST(DriverForms, ConnectionStringBracesWhatItsSyntaxWouldRead)
{
    // The blank, the semicolon and the closing brace each call for braces, and a closing brace
    // inside is doubled: a;b}c becomes {a;b}}c}. 5432 needs none, and an empty value is written as
    // {}.
    EXPECT_EQ(ConnectionString({{"Driver", "PostgreSQL Unicode"}, {"Port", "5432"}, {"PWD", "a;b}c"}, {"UID", ""}}),
              "Driver={PostgreSQL Unicode};Port=5432;PWD={a;b}}c};UID={}");
}

// Each call's line and, under a failed one, the driver manager's records;
// nothing without the variable.
TEST(OdbcTrace, WritesEachCallItsReturnCodeAndDiagnostics)
{
    std::string traced;
    {
        // Lives only in this block, so the variable is put back before the second half of the
        // test, while traced outlives it for the checks.
        ScopedEnv trace("VOSTREL_ODBC_TRACE", "1");
        testing::internal::CaptureStderr();
        ListDataSources();
        TDatabase db;
        // Makes the connect fail in the driver manager itself, with state IM002, so that the trace
        // has an error record to show whatever drivers are installed.
        db.AliasName = "No such data source";
        EXPECT_THROW(db.SetConnected(true), EDatabaseError);
        traced = testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(traced.find("ODBC SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION): SQL_SUCCESS\n"), std::string::npos) << traced;
    EXPECT_NE(traced.find("ODBC SQLSetConnectAttr(SQL_ATTR_LOGIN_TIMEOUT): SQL_SUCCESS\n"), std::string::npos)
        << traced;
    EXPECT_NE(traced.find("ODBC Connect: SQL_ERROR\n  [IM002] 0 "), std::string::npos) << traced;
    // Calls whose result the code only tests, too: the listing's own.
    EXPECT_NE(traced.find("ODBC SQLDataSources: "), std::string::npos) << traced;

    // nullopt takes the variable out of the environment, even if the test run was started with it
    // set.
    ScopedEnv quiet("VOSTREL_ODBC_TRACE", std::nullopt);
    testing::internal::CaptureStderr();
    ListDataSources();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("ODBC "), std::string::npos);
}

class Registry : public testing::Test {
protected:
    void SetUp() override
    {
        user_ = root_ / "odbc.ini";
        std::ofstream(user_, std::ios::binary) << kUserFile;
        // Differs from the 0600 that a newly created file gets, so a save that made the file anew
        // with that mode would be noticed.
        fs::permissions(user_, fs::perms(0640));
    }
    test::TempDir dir_;
    const fs::path root_ = dir_.Path();
    fs::path user_;
};

// Where unixODBC's own writer would drop the comments and respace every
// line, the registry changes only the data source it writes; the file keeps
// its mode and the driver manager sees the change at once.
TEST_F(Registry, WritesOneDataSourceAndLeavesTheRestOfTheFileAlone)
{
    // unixODBC takes the user's file from this variable, so the registry and the driver manager
    // work on the same file. It has to be set before the registry is made.
    ScopedEnv odbcini("ODBCINI", user_.string());
    DataSourceRegistry registry;
    ASSERT_EQ(registry.UserFile(), user_.string());
    // An empty first argument adds a data source; a name there, as in the rename below, says which
    // one to replace.
    registry.Save("", "Added", {{"Description", "added by the test"}, {"Driver", "SQLite3"}, {"Database", "/tmp/a"}});
    EXPECT_EQ(ReadFile(user_),
              std::string(kUserFile) + "\n\n[Added]\nDescription=added by the test\nDriver=SQLite3\nDatabase=/tmp/a\n");
    EXPECT_EQ(fs::status(user_).permissions() & fs::perms::all, fs::perms(0640));

    bool listed = false;
    // This list comes from the driver manager and not from the registry, so it shows that the
    // written file is read by others as meant.
    for (const DataSourceName& s : ListDataSources()) {
        if (s.name == "Added") {
            listed = true;
            EXPECT_EQ(s.description, "added by the test");
            EXPECT_FALSE(s.system);
        }
    }
    EXPECT_TRUE(listed);

    // The new options replace the old ones as a whole, under the new name.
    registry.Save("Added", "Renamed", {{"Driver", "SQLite3"}});
    registry.Remove("Renamed");
    // Removing takes out the section but not the blank lines added before it, so the file ends
    // with two line breaks more than at the start.
    EXPECT_EQ(ReadFile(user_), std::string(kUserFile) + "\n\n");
    // The name is already gone: removing it again is an error, not a silent success. Options
    // without a Driver are refused too, two lines below.
    EXPECT_THROW(registry.Remove("Renamed"), Exception);
    EXPECT_THROW(registry.Save("", "unrelated", {{"Driver", "SQLite3"}}), Exception);
    EXPECT_THROW(registry.Save("", "NoDriver", {{"Database", "x"}}), Exception);
}

TEST_F(Registry, ListsBothFilesAndANewUserFileIsTheOwnersAlone)
{
    const fs::path system = root_ / "system.ini";
    std::ofstream(system) << "[SysSource]\nDriver=SQLite3\nDescription=from the system\n";
    // Only the folder is created. List must treat the missing user file as empty, and the first
    // Save has to create it.
    const fs::path fresh = root_ / "sub" / "new.ini";
    fs::create_directories(fresh.parent_path());
    DataSourceRegistry registry(fresh.string(), system.string());
    ASSERT_EQ(registry.List().size(), 1u);
    EXPECT_EQ(registry.List()[0].description, "from the system");
    EXPECT_TRUE(registry.List()[0].system);
    registry.Save("", "Mine", {{"Driver", "SQLite3"}});
    // Stored options can include a password, so a new file is readable and writable by its owner
    // only.
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms(0600));
    const std::vector<DataSourceInfo> list = registry.List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Mine");
    EXPECT_EQ(list[0].driver, "SQLite3");
    EXPECT_FALSE(list[0].system);
    // The drivers come from odbcinst.ini.
    bool sqlite = false;
    for (const DriverInfo& d : registry.Drivers())
        sqlite = sqlite || d.name == "SQLite3";
    EXPECT_TRUE(sqlite);
}

TEST_F(Registry, TestConnectionReportsTheDriversMessage)
{
    const char* sqliteFile = std::getenv("VOSTREL_TEST_SQLITE_FILE");
    if (!sqliteFile)
        GTEST_SKIP() << "run through ./test";
    TDatabase db;
    // Connects the object it is given and leaves it connected, so the engine can be asked for
    // right after.
    TestConnection(db, {{"Driver", "SQLite3"}, {"Database", sqliteFile}, {"StepAPI", "1"}}, "", "");
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.Dbms(), DbmsKind::SQLite);
    // The data source's name is untouched: the next Connect uses the alias again.
    EXPECT_TRUE(db.AliasName.empty());
    db.SetConnected(false);
    // The alias is empty and the options counted for that one connect only, so there is nothing
    // left to connect with.
    EXPECT_THROW(db.SetConnected(true), EDatabaseError) << "the options were not kept for the next connect";
    try {
        TestConnection(db, {{"Driver", "No Such Driver"}}, "", "");
        FAIL() << "connected without a driver";
    } catch (const std::exception& e) {
        // The message has to name the driver that was asked for, so the user can see which option
        // is wrong.
        EXPECT_NE(std::string(e.what()).find("No Such Driver"), std::string::npos) << e.what();
    }
    // A failed trial leaves the connection closed.
    EXPECT_FALSE(db.Connected());
}

} // namespace
} // namespace vostrel
