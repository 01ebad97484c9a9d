// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving when the store fails, and the settings file's name.
#include "settings/Settings.h"

#include "settings/Profile.h"
#include "tests/support/FailingStore.h"
#include "tests/support/StoreFailure.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace vostrel {
namespace {

using test::Exists;
using test::FailingStore;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// What separates folders in a message naming a file.
#ifdef _WIN32
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

struct PathCase {
    const char* executable;
    const char* settings;
};

class SettingsPath : public testing::TestWithParam<PathCase> {};

TEST_P(SettingsPath, ReplacesOrAppendsTheExtension)
{
    EXPECT_EQ(SettingsFilePath(GetParam().executable), GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsPath,
                         testing::Values(PathCase{"/opt/vostrel/bin/Vostrel", "/opt/vostrel/bin/Vostrel.INI"},
                                         PathCase{"/opt/vostrel/bin/Vostrel.exe", "/opt/vostrel/bin/Vostrel.INI"},
                                         PathCase{"/opt/vostrel/bin/Vostrel.x.bin", "/opt/vostrel/bin/Vostrel.x.INI"},
                                         PathCase{"/opt/vostrel.d/Vostrel", "/opt/vostrel.d/Vostrel.INI"},
                                         PathCase{"/opt/vostrel/.vostrel", "/opt/vostrel/.vostrel.INI"},
                                         PathCase{"/opt/vostrel/Renamed", "/opt/vostrel/Renamed.INI"},
                                         PathCase{"build/bin/Vostrel", "build/bin/Vostrel.INI"}
#ifdef _WIN32
                                         ,
                                         PathCase{"C:\\Tools\\Vostrel.exe", "C:\\Tools\\Vostrel.INI"},
                                         PathCase{"C:\\Tools.d\\Vostrel", "C:\\Tools.d\\Vostrel.INI"}
#endif
                                         ),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

#ifndef _WIN32
// Where the running program keeps its settings: beside the executable unless
// it sits in <prefix>/bin with its desktop entry installed in
// <prefix>/share/applications; then in the user's configuration folder.
struct LocationCase {
    const char* name;
    const char* executable;  // under the test's folder
    const char* desktopFile; // made under the test's folder, or nullptr
    const char* xdgConfigHome;
    const char* expected; // "~" is the test's folder
};

// Sets or unsets an environment variable for the test's time.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~EnvVar() { Set(old_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    void Set(const std::optional<std::string>& value)
    {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

class ProgramSettingsLocation : public testing::TestWithParam<LocationCase> {};

TEST_P(ProgramSettingsLocation, FollowsTheInstallation)
{
    const LocationCase& c = GetParam();
    TempDir dir;
    const std::string root = dir.Path().string();
    std::filesystem::create_directories(std::filesystem::path(dir / c.executable).parent_path());
    WriteFile(dir / c.executable, "");
    if (c.desktopFile) {
        std::filesystem::create_directories(std::filesystem::path(dir / c.desktopFile).parent_path());
        WriteFile(dir / c.desktopFile, "[Desktop Entry]\n");
    }
    const auto underRoot = [&](std::string path) { return path[0] == '~' ? path.replace(0, 1, root) : path; };
    const EnvVar home("HOME", root + "/home");
    const EnvVar xdg("XDG_CONFIG_HOME", c.xdgConfigHome ? std::optional(underRoot(c.xdgConfigHome)) : std::nullopt);
    EXPECT_EQ(ProgramSettingsFilePath(dir / c.executable), underRoot(c.expected));
}

const char* const kEntry = "usr/share/applications/org.vostrel.Vostrel.desktop";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramSettingsLocation,
    testing::Values(
        LocationCase{"BuildFolder", "build/bin/Vostrel", nullptr, nullptr, "~/build/bin/Vostrel.INI"},
        LocationCase{"BinWithoutEntry", "usr/bin/vostrel", nullptr, "~/xdg", "~/usr/bin/vostrel.INI"},
        LocationCase{"OtherEntry", "usr/bin/vostrel", "usr/share/applications/other.desktop", "~/xdg",
                     "~/usr/bin/vostrel.INI"},
        LocationCase{"EntryButNotInBin", "usr/vostrel", kEntry, "~/xdg", "~/usr/vostrel.INI"},
        LocationCase{"InstalledXdg", "usr/bin/vostrel", kEntry, "~/xdg", "~/xdg/Vostrel/Vostrel.INI"},
        LocationCase{"InstalledHome", "usr/bin/vostrel", kEntry, nullptr, "~/home/.config/Vostrel/Vostrel.INI"},
        // The XDG rules ignore a relative path.
        LocationCase{"RelativeXdg", "usr/bin/vostrel", kEntry, "xdg", "~/home/.config/Vostrel/Vostrel.INI"}),
    [](const auto& info) { return std::string(info.param.name); });

// The per-user folder is made at the first save; a missing folder elsewhere
// (the one beside an executable) still fails the write.
TEST(SettingsWithFailingStore, SavingMakesOnlyThePerUserFolder)
{
    TempDir dir;
    const EnvVar xdg("XDG_CONFIG_HOME", dir / "config");
    const std::string perUser = dir / "config/Vostrel/Vostrel.INI";
    FailingStore store;
    EXPECT_THROW(SaveSettings(perUser, {"Demo", "anna", "sekret"}, store), Exception);
    EXPECT_EQ(ReadProfileValue(perUser, "Settings", "Alias"), "Demo");
    EXPECT_EQ(ReadProfileValue(perUser, "Settings", "User"), "anna");

    const std::string elsewhere = dir / "other/Vostrel/Vostrel.INI";
    try {
        SaveSettings(elsewhere, {"Demo", "anna", "sekret"}, store);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.Path().string() + kSep + "other" + kSep +
                                             "Vostrel" + kSep + "Vostrel.INI");
    }
    EXPECT_FALSE(Exists(dir / "other"));
}
#else
// The Windows program keeps the file beside itself wherever it is, also in a
// folder laid out as a Linux installation.
TEST(ProgramSettingsLocation, IsBesideTheProgramOnWindows)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "bin");
    std::filesystem::create_directories(dir.Path() / "share" / "applications");
    WriteFile(dir / "bin/Vostrel.exe", "");
    WriteFile(dir / "share/applications/org.vostrel.Vostrel.desktop", "[Desktop Entry]\n");
    EXPECT_EQ(ProgramSettingsFilePath(dir / "bin/Vostrel.exe"), dir / "bin/Vostrel.INI");
}
#endif

const char* kHandWritten = "; my settings\n"
                           "[Settings]\n"
                           "Alias=Demo\n"
                           "User=anna\n"
                           "Pass=c2VrcmV0\n" // "sekret"
                           "[Other]\n"
                           "Keep=this\n";

TEST(SettingsWithFailingStore, LoadingFallsBackToPass)
{
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    WriteFile(path, kHandWritten);
    FailingStore store;
    const ConnectionFields fields = LoadSettings(path, store);
    EXPECT_EQ(fields.alias, "Demo");
    EXPECT_EQ(fields.user, "anna");
    EXPECT_EQ(fields.password, "sekret");
    EXPECT_EQ(store.calls, 1);
}

TEST(SettingsWithFailingStore, LoadingWithoutPassGivesNoPassword)
{
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    WriteFile(path, "[Settings]\nAlias=Demo\n");
    FailingStore store;
    const ConnectionFields fields = LoadSettings(path, store);
    EXPECT_EQ(fields.alias, "Demo");
    EXPECT_EQ(fields.user, "");
    EXPECT_EQ(fields.password, "");
}

TEST(SettingsWithFailingStore, SavingKeepsPassAndReportsTheStore)
{
    for (const std::string password : {"new secret", ""}) { // storing, and deleting the entry
        TempDir dir;
        const std::string path = dir / "Vostrel.INI";
        WriteFile(path, kHandWritten);
        FailingStore store;
        EXPECT_EQ(test::ExpectSavingKeepsPass(path, {"Other", "bob", password}, store),
                  "Unable to store the password: The store is broken");
        // Alias and User were written before the store was asked; "Pass"
        // stays exactly as it was and the new password is nowhere in the file.
        std::string file = ReadFile(path);
#ifdef _WIN32
        // The system's profile functions write the file back with CR LF line ends.
        for (size_t at; (at = file.find("\r\n")) != std::string::npos;)
            file.erase(at, 1);
#endif
        EXPECT_EQ(file, "; my settings\n[Settings]\nAlias=Other\nUser=bob\nPass=c2VrcmV0\n"
                        "[Other]\nKeep=this\n");
        EXPECT_EQ(store.calls, 1);
    }
}

// A store that cannot be read at start but works at the end, as a keyring
// that was still locked or not yet started would.
class LateStore final : public SecretStore {
public:
    std::optional<std::string> Read(const std::string&) override { throw Exception("Not yet"); }
    void Store(const std::string&, const std::string& password) override { stored = password; }
    void Delete(const std::string&) override { ++deletes; }
    std::optional<std::string> stored;
    int deletes = 0;
};

TEST(SettingsWithFailingStore, APasswordThatCouldNotBeReadIsNotDeletedOnSaving)
{
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    WriteFile(path, "[Settings]\nAlias=Demo\nUser=anna\n");
    LateStore store;
    ConnectionFields fields = LoadSettings(path, store);
    EXPECT_TRUE(fields.passwordUnread);
    EXPECT_EQ(fields.password, "");
    SaveSettings(path, fields, store);
    EXPECT_EQ(store.deletes, 0);
    EXPECT_FALSE(store.stored);
    // A password typed since is stored as usual.
    fields.password = "typed";
    SaveSettings(path, fields, store);
    EXPECT_EQ(store.stored, "typed");
}

TEST(SettingsWithFailingStore, UnwritableFileStopsBeforeTheStore)
{
    TempDir dir;
    const std::string notAFolder = dir / "Vostrel";
    WriteFile(notAFolder, "");
    const std::string path = notAFolder + "/Vostrel.INI";
    FailingStore store;
    try {
        SaveSettings(path, {"Demo", "anna", "sekret"}, store);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + notAFolder + kSep + "Vostrel.INI");
    }
    EXPECT_EQ(store.calls, 0);
}

TEST(SettingsWithFailingStore, UnreadableFileLoadsEmpty)
{
    TempDir dir;
    FailingStore store;
    const ConnectionFields fields = LoadSettings(dir / "missing/Vostrel.INI", store);
    EXPECT_EQ(fields.alias, "");
    EXPECT_EQ(fields.user, "");
    EXPECT_EQ(fields.password, "");
    EXPECT_FALSE(Exists(dir / "missing"));
}

} // namespace
} // namespace vostrel
