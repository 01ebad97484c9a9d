// The data source files and lists: edits that leave every other byte of the
// file alone, the driver manager seeing what was written, and the form's
// fields mapped to each driver's option names.
#include "workbench/datasources/DataSources.h"
#include "systools/Exception.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/DatabaseError.h"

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

using test::ReadFile;
using test::ScopedEnv;

namespace fs = std::filesystem;

// A file with what unixODBC's own writer loses: comments, blanks around
// "=", an unrelated data source, no line break at the end.
constexpr const char* kUserFile = "; data sources of the tests\n"
                                  "# kept by hand\n"
                                  "[Unrelated]\n"
                                  "Driver = SQLite3\n"
                                  "  Database =  /tmp/x.db   \n"
                                  "\n"
                                  "; the one to change\n"
                                  "[Target]\n"
                                  "Driver=SQLite3\n"
                                  "# inside\n"
                                  "Database=/tmp/old.db\n"
                                  "StepAPI=1\n"
                                  "\n"
                                  "; about Last\n"
                                  "[Last]\n"
                                  "Driver=PostgreSQL Unicode";

TEST(IniText, ChangesOnlyTheLinesOfTheSectionItChanges)
{
    struct Case {
        const char* name;
        void (*edit)(IniText&);
        std::string expected;
    };
    const std::string head = "; data sources of the tests\n# kept by hand\n[Unrelated]\nDriver = SQLite3\n"
                             "  Database =  /tmp/x.db   \n\n; the one to change\n";
    const std::string tail = "\n; about Last\n[Last]\nDriver=PostgreSQL Unicode";
    const Case cases[] = {
        {"value changed, one dropped, one added",
         [](IniText& t) {
             t.SetSection("target", {{"Driver", "SQLite3"}, {"Database", "/tmp/new.db"}, {"Timeout", "100"}});
         },
         head + "[Target]\nDriver=SQLite3\n# inside\nDatabase=/tmp/new.db\nTimeout=100\n" + tail},
        {"unchanged entries keep their bytes",
         [](IniText& t) {
             t.SetSection("Unrelated", {{"driver", "SQLite3"}, {"Database", "/tmp/x.db"}});
         },
         kUserFile},
        {"renamed", [](IniText& t) { t.RenameSection("Target", "Renamed"); },
         head + "[Renamed]\nDriver=SQLite3\n# inside\nDatabase=/tmp/old.db\nStepAPI=1\n" + tail},
        {"removed: the comment after it stays", [](IniText& t) { t.RemoveSection("Target"); }, head + tail.substr(1)},
        {"added at the end after a line break",
         [](IniText& t) {
             t.SetSection("New", {{"Driver", "SQLite3"}});
         },
         std::string(kUserFile) + "\n\n[New]\nDriver=SQLite3\n"},
        {"the last section without a line break",
         [](IniText& t) {
             t.SetSection("Last", {{"Driver", "PostgreSQL Unicode"}, {"Port", "5432"}});
         },
         std::string(kUserFile) + "\nPort=5432\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniText text(kUserFile);
        c.edit(text);
        EXPECT_EQ(text.Text(), c.expected);
    }
}

TEST(IniText, ReadsAsTheDriverManagerReads)
{
    const IniText text(kUserFile);
    EXPECT_EQ(text.Sections(), (std::vector<std::string>{"Unrelated", "Target", "Last"}));
    EXPECT_EQ(text.Entries("UNRELATED"), (IniEntries{{"Driver", "SQLite3"}, {"Database", "/tmp/x.db"}}));
    EXPECT_TRUE(text.Entries("Missing").empty());
    // Windows line breaks are kept, and new lines get them too.
    IniText crlf("[A]\r\nDriver=X\r\n");
    crlf.SetSection("A", {{"Driver", "X"}, {"Port", "1"}});
    EXPECT_EQ(crlf.Text(), "[A]\r\nDriver=X\r\nPort=1\r\n");
}

TEST(IniText, RefusesWhatWouldBreakTheFile)
{
    IniText text;
    for (const char* name : {"", " lead", "a]b", "line\nbreak"})
        EXPECT_THROW(text.SetSection(name, {}), Exception) << name;
    for (const char* key : {"", "a=b", ";x", "[x", "two\nlines"})
        EXPECT_THROW(text.SetSection("S", {{key, "1"}}), Exception) << key;
    EXPECT_THROW(text.SetSection("S", {{"Key", "a\nb"}}), Exception);
    EXPECT_EQ(text.Text(), "");
}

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
    EXPECT_EQ(ComposeOptions(fields, pg, false), (IniEntries{{"Driver", "PostgreSQL Unicode"},
                                                             {"Servername", "db.example"},
                                                             {"Port", "5433"},
                                                             {"Database", "shop"},
                                                             {"UseDeclareFetch", "1"},
                                                             {"Fetch", "1000"},
                                                             {"SSLmode", "require"}}));
    const IniEntries stored = ComposeOptions(fields, pg, true);
    const DataSourceFields back = SplitOptions(stored, pg);
    EXPECT_EQ(back.user, "ann");
    EXPECT_EQ(back.password, "secret");
    EXPECT_TRUE(back.streaming);
    EXPECT_EQ(back.others, fields.others);

    // One streaming option of another value is the user's own, kept as it is.
    const DataSourceFields partial = SplitOptions({{"Driver", "X"}, {"UseDeclareFetch", "1"}, {"Fetch", "50"}}, pg);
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
    EXPECT_EQ(ConnectionString({{"Driver", "PostgreSQL Unicode"}, {"Port", "5432"}, {"PWD", "a;b}c"}, {"UID", ""}}),
              "Driver={PostgreSQL Unicode};Port=5432;PWD={a;b}}c};UID={}");
}

// Each call's line and, under a failed one, the driver manager's records;
// nothing without the variable.
TEST(OdbcTrace, WritesEachCallItsReturnCodeAndDiagnostics)
{
    std::string traced;
    {
        ScopedEnv trace("VOSTREL_ODBC_TRACE", "1");
        testing::internal::CaptureStderr();
        ListDataSources();
        TDatabase db;
        db.AliasName = "No such data source";
        EXPECT_THROW(db.SetConnected(true), EDatabaseError);
        traced = testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(traced.find("ODBC SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION): SQL_SUCCESS\n"), std::string::npos) << traced;
    EXPECT_NE(traced.find("ODBC SQLSetConnectAttr(SQL_ATTR_LOGIN_TIMEOUT): SQL_SUCCESS\n"), std::string::npos)
        << traced;
    EXPECT_NE(traced.find("ODBC Connect: SQL_ERROR\n  [IM002] 0 "), std::string::npos) << traced;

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
    ScopedEnv odbcini("ODBCINI", user_.string());
    DataSourceRegistry registry;
    ASSERT_EQ(registry.UserFile(), user_.string());
    registry.Save("", "Added", {{"Description", "added by the test"}, {"Driver", "SQLite3"}, {"Database", "/tmp/a"}});
    EXPECT_EQ(ReadFile(user_),
              std::string(kUserFile) + "\n\n[Added]\nDescription=added by the test\nDriver=SQLite3\nDatabase=/tmp/a\n");
    EXPECT_EQ(fs::status(user_).permissions() & fs::perms::all, fs::perms(0640));

    bool listed = false;
    for (const DataSourceName& s : ListDataSources()) {
        if (s.name == "Added") {
            listed = true;
            EXPECT_EQ(s.description, "added by the test");
            EXPECT_FALSE(s.system);
        }
    }
    EXPECT_TRUE(listed);

    registry.Save("Added", "Renamed", {{"Driver", "SQLite3"}});
    registry.Remove("Renamed");
    EXPECT_EQ(ReadFile(user_), std::string(kUserFile) + "\n\n");
    EXPECT_THROW(registry.Remove("Renamed"), Exception);
    EXPECT_THROW(registry.Save("", "unrelated", {{"Driver", "SQLite3"}}), Exception);
    EXPECT_THROW(registry.Save("", "NoDriver", {{"Database", "x"}}), Exception);
}

TEST_F(Registry, ListsBothFilesAndANewUserFileIsTheOwnersAlone)
{
    const fs::path system = root_ / "system.ini";
    std::ofstream(system) << "[SysSource]\nDriver=SQLite3\nDescription=from the system\n";
    const fs::path fresh = root_ / "sub" / "new.ini";
    fs::create_directories(fresh.parent_path());
    DataSourceRegistry registry(fresh.string(), system.string());
    ASSERT_EQ(registry.List().size(), 1u);
    EXPECT_EQ(registry.List()[0].description, "from the system");
    EXPECT_TRUE(registry.List()[0].system);
    registry.Save("", "Mine", {{"Driver", "SQLite3"}});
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
    TestConnection(db, {{"Driver", "SQLite3"}, {"Database", sqliteFile}, {"StepAPI", "1"}}, "", "");
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.Dbms(), DbmsKind::SQLite);
    // The data source's name is untouched: the next Connect uses the alias again.
    EXPECT_TRUE(db.AliasName.empty());
    db.SetConnected(false);
    EXPECT_THROW(db.SetConnected(true), EDatabaseError) << "the options were not kept for the next connect";
    try {
        TestConnection(db, {{"Driver", "No Such Driver"}}, "", "");
        FAIL() << "connected without a driver";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("No Such Driver"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(db.Connected());
}

} // namespace
} // namespace vostrel
