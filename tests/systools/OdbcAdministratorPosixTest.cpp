// SPDX-License-Identifier: GPL-3.0-or-later
// The ODBC button off Windows: which program is started, with which
// arguments, and that it runs on its own; where none is installed the
// launcher says so and starts nothing, and the data source file is opened
// with xdg-open only as the window's last resort. The administrators are graphical
// programs, so stand-in scripts of the same names record how they were started.
#include "systools/OdbcAdministrator.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vostrel {
namespace {

using test::ReadFile;
using test::ScopedEnv;

namespace fs = std::filesystem;

// What one stand-in program recorded: its name, its arguments, and the
// parent and session it ran in.
struct Start {
    std::string program;
    std::vector<std::string> arguments;
    pid_t parent = 0;
    pid_t session = 0;
};

class OdbcAdministratorPosix : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root_ / "bin1");
        fs::create_directories(root_ / "bin2");
    }
    void TearDown() override
    {
        std::ofstream(root_ / "release").put('\n'); // lets a waiting stand-in end
    }

    // A stand-in that writes its name, arguments, parent and session to
    // "record", then waits until the test has created "release".
    void AddProgram(const std::string& folder, const std::string& name, bool executable = true)
    {
        const fs::path script = root_ / folder / name;
        std::ofstream out(script);
        // It lets go of the test runner's output at once and gives up waiting
        // after five seconds, so that nothing of it outlives the test for long.
        out << "#!/bin/sh\n"
               "exec >/dev/null 2>&1 </dev/null\n"
               "read -r pid comm state ppid pgrp sid rest < /proc/$$/stat\n"
               "{ printf '%s\\n' \"${0##*/}\" \"$ppid\" \"$sid\" \"$#\"; printf '%s\\0' \"$@\"; } > '"
            << (root_ / "record.part").string() << "'\n"
            << "/bin/mv '" << (root_ / "record.part").string() << "' '" << (root_ / "record").string() << "'\n"
            << "i=0\n"
            << "until [ -e '" << (root_ / "release").string()
            << "' ] || [ $i -ge 100 ]; do /bin/sleep 0.05; i=$((i + 1)); done\n";
        out.close();
        fs::permissions(script, executable ? fs::perms(0755) : fs::perms(0644));
    }

    // The record of the started program, waiting for it a few seconds.
    std::optional<Start> WaitForStart()
    {
        const fs::path record = root_ / "record";
        for (int i = 0; i < 200 && !fs::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!fs::exists(record))
            return std::nullopt;
        std::istringstream in(ReadFile(record));
        Start s;
        int count = 0;
        in >> s.program >> s.parent >> s.session >> count;
        in.get();
        for (int i = 0; i < count; ++i) {
            std::string a;
            std::getline(in, a, '\0');
            s.arguments.push_back(a);
        }
        return s;
    }

    std::string SearchPath() const { return (root_ / "bin1").string() + ":" + (root_ / "bin2").string(); }

    test::TempDir dir_;
    const fs::path root_ = dir_.Path();
};

struct ChoiceCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> programs; // folder, name
    std::string expected;
};

TEST_F(OdbcAdministratorPosix, StartsTheFirstAdministratorOfTheListThatIsOnThePath)
{
    const ChoiceCase cases[] = {
        {"all three",
         {{"bin1", "ODBCManageDataSourcesQ5"},
          {"bin1", "ODBCManageDataSourcesQ4"},
          {"bin1", "iodbcadm-gtk"},
          {"bin1", "xdg-open"}},
         "ODBCManageDataSourcesQ5"},
        {"list order beats PATH order",
         {{"bin1", "iodbcadm-gtk"}, {"bin1", "ODBCManageDataSourcesQ4"}, {"bin2", "ODBCManageDataSourcesQ5"}},
         "ODBCManageDataSourcesQ5"},
        {"no Qt 5 one",
         {{"bin2", "ODBCManageDataSourcesQ4"}, {"bin1", "iodbcadm-gtk"}, {"bin1", "xdg-open"}},
         "ODBCManageDataSourcesQ4"},
        {"iODBC's only", {{"bin2", "iodbcadm-gtk"}, {"bin1", "xdg-open"}}, "iodbcadm-gtk"},
    };
    ScopedEnv path("PATH", SearchPath());
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_ / "bin1");
        fs::remove_all(root_ / "bin2");
        fs::create_directories(root_ / "bin1");
        fs::create_directories(root_ / "bin2");
        fs::remove(root_ / "release");
        fs::remove(root_ / "record");
        for (const auto& [folder, name] : c.programs)
            AddProgram(folder, name);
        EXPECT_TRUE(LaunchOdbcAdministrator(nullptr));
        const std::optional<Start> start = WaitForStart();
        ASSERT_TRUE(start);
        EXPECT_EQ(start->program, c.expected);
        EXPECT_TRUE(start->arguments.empty());
        std::ofstream(root_ / "release").put('\n');
    }
}

TEST_F(OdbcAdministratorPosix, SkipsAFileOfTheRightNameThatIsNoProgram)
{
    AddProgram("bin1", "ODBCManageDataSourcesQ5", /*executable=*/false);
    AddProgram("bin2", "ODBCManageDataSourcesQ4");
    ScopedEnv path("PATH", SearchPath());
    LaunchOdbcAdministrator(nullptr);
    const std::optional<Start> start = WaitForStart();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->program, "ODBCManageDataSourcesQ4");
}

TEST_F(OdbcAdministratorPosix, RunsDetachedAndReturnsWithoutWaiting)
{
    AddProgram("bin1", "ODBCManageDataSourcesQ5");
    ScopedEnv path("PATH", SearchPath());
    LaunchOdbcAdministrator(nullptr);
    // The stand-in is still waiting for "release" here: the command has returned without it.
    const std::optional<Start> start = WaitForStart();
    ASSERT_TRUE(start);
    EXPECT_NE(start->parent, getpid());
    EXPECT_NE(start->session, getsid(0));
    // Neither the program nor a helper is left as our child to be reaped.
    int status = 0;
    errno = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(OdbcAdministratorPosix, TheDesktopOpensTheDataSourceFileAsOneArgument)
{
    AddProgram("bin2", "xdg-open");
    // Blanks, quotes and shell syntax in the name reach the opener untouched.
    const fs::path folder = root_ / "odd $(touch pwned); 'x'";
    fs::create_directories(folder);
    const fs::path ini = folder / "user \"dsn\".ini";
    ScopedEnv path("PATH", SearchPath());
    ScopedEnv odbcini("ODBCINI", ini.string());
    EXPECT_TRUE(OpenDataSourceFileWithDesktop());
    const std::optional<Start> start = WaitForStart();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->program, "xdg-open");
    EXPECT_EQ(start->arguments, std::vector<std::string>{ini.string()});
    // Created empty, readable by the user alone: data source files may hold passwords.
    ASSERT_TRUE(fs::exists(ini));
    EXPECT_EQ(fs::file_size(ini), 0u);
    EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST_F(OdbcAdministratorPosix, KeepsAnExistingDataSourceFileAsItIs)
{
    AddProgram("bin1", "xdg-open");
    const fs::path ini = root_ / "odbc.ini";
    std::ofstream(ini) << "[Demo]\nDriver=SQLite3\n";
    ScopedEnv path("PATH", SearchPath());
    ScopedEnv odbcini("ODBCINI", ini.string());
    EXPECT_TRUE(OpenDataSourceFileWithDesktop());
    const std::optional<Start> start = WaitForStart();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->arguments, std::vector<std::string>{ini.string()});
    EXPECT_EQ(ReadFile(ini), "[Demo]\nDriver=SQLite3\n");
}

// Without $ODBCINI the file is the one the driver manager itself names.
TEST_F(OdbcAdministratorPosix, AsksTheDriverManagerForTheUserDataSourceFile)
{
    const char* real = "/usr/bin/odbcinst";
    ASSERT_EQ(access(real, X_OK), 0) << "unixODBC's odbcinst is part of the test set-up";
    ScopedEnv odbcini("ODBCINI", std::nullopt);
    std::string named;
    {
        FILE* p = popen("/usr/bin/odbcinst -j", "r");
        ASSERT_NE(p, nullptr);
        char line[4096];
        while (fgets(line, sizeof line, p)) {
            std::string l(line);
            if (l.rfind("USER DATA SOURCES", 0) != 0)
                continue;
            if (!l.empty() && l.back() == '\n')
                l.pop_back();
            named = l.substr(l.find(": ") + 2);
        }
        pclose(p);
    }
    ASSERT_FALSE(named.empty());
    // The user's own file is opened, never created or changed by this test.
    if (!fs::exists(named))
        GTEST_SKIP() << named << " does not exist";
    const std::string before = ReadFile(named);
    AddProgram("bin1", "xdg-open");
    fs::create_symlink(real, root_ / "bin2" / "odbcinst");
    ScopedEnv path("PATH", SearchPath());
    EXPECT_TRUE(OpenDataSourceFileWithDesktop());
    const std::optional<Start> start = WaitForStart();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->arguments, std::vector<std::string>{named});
    EXPECT_EQ(ReadFile(named), before);
}

// Without an administrator program the launcher starts nothing, not even
// xdg-open: the window shows its own data source window then.
TEST_F(OdbcAdministratorPosix, WithoutAnAdministratorStartsNothingAndSaysSo)
{
    AddProgram("bin1", "xdg-open");
    const fs::path ini = root_ / "odbc.ini";
    ScopedEnv path("PATH", SearchPath());
    ScopedEnv odbcini("ODBCINI", ini.string());
    EXPECT_FALSE(LaunchOdbcAdministrator(nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(root_ / "record"));
    EXPECT_FALSE(fs::exists(ini));
}

TEST_F(OdbcAdministratorPosix, TheDesktopOpensNothingWithoutXdgOpen)
{
    const fs::path ini = root_ / "odbc.ini";
    ScopedEnv path("PATH", SearchPath());
    ScopedEnv odbcini("ODBCINI", ini.string());
    EXPECT_FALSE(OpenDataSourceFileWithDesktop());
    EXPECT_FALSE(fs::exists(ini));
}

} // namespace
} // namespace vostrel
