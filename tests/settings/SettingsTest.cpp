// Loading and saving when the store fails, and the settings file's name.
#include "settings/Settings.h"

#include "settings/Profile.h"
#include "tests/settings/FailingStore.h"
#include "tests/settings/TestFiles.h"

#include <gtest/gtest.h>

namespace vostrel {
namespace {

using test::Exists;
using test::FailingStore;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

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
        try {
            SaveSettings(path, {"Other", "bob", password}, store);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Unable to store the password: The store is broken");
        }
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
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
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
