// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving the settings with the password in a real gnome-keyring:
// the runs of the program, one after another.
#include "settings/Settings.h"

#include "systools/Exception.h"
#include "tests/support/StoreFailure.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestKeyring.h"

#include <gtest/gtest.h>

namespace vostrel {
namespace {

using test::Exists;
using test::ReadFile;
using test::WriteFile;

// Load and Save stand for the start and the end of one program run. They share nothing but the
// file at path_ and the keyring entry of the same name, so whatever a later Load returns came from
// one of these two.
class SettingsRuns : public testing::Test {
protected:
    void SetUp() override
    {
        VOSTREL_REQUIRE_TEST_KEYRING();
        path_ = SettingsFilePath(dir_ / "Vostrel");
        store_ = MakeSystemSecretStore();
    }
    void TearDown() override
    {
        if (!store_)
            return;
        store_->Delete(path_);
        // Only one test stores this entry, but deleting a missing one is no error, so it is done
        // after each test.
        store_->Delete(SettingsFilePath(dir_ / "Renamed"));
    }

    ConnectionFields Load() { return LoadSettings(path_, *store_); }
    void Save(const ConnectionFields& fields) { SaveSettings(path_, fields, *store_); }

    test::TempDir dir_;
    std::string path_;
    std::unique_ptr<SecretStore> store_;
};

void ExpectFields(const ConnectionFields& f, const std::string& alias, const std::string& user,
                  const std::string& password)
{
    EXPECT_EQ(f.alias, alias);
    EXPECT_EQ(f.user, user);
    EXPECT_EQ(f.password, password);
}

// The CR LF line ends, the comment and the foreign section are there to show that saving leaves
// them alone.
const char* kWithPass = "; my settings\r\n"
                        "[Settings]\r\n"
                        "Alias=Demo\r\n"
                        "Pass=c2Vr cmV0\r\n" // "sekret", with a blank inside
                        "User=anna\r\n"
                        "\r\n"
                        "[Other]\r\n"
                        "Keep=this\r\n";

TEST_F(SettingsRuns, FirstStartThenNextStart)
{
    ExpectFields(Load(), "", "", "");
    EXPECT_FALSE(Exists(path_)) << "loading creates no file";

    Save({"Demo", "anna", "sekret"});
    // The password goes to the keyring only, so a new file has no Pass line.
    EXPECT_EQ(ReadFile(path_), "[Settings]\nAlias=Demo\nUser=anna\n");
    EXPECT_EQ(test::LookUpDirectly(path_), "sekret");

    ExpectFields(Load(), "Demo", "anna", "sekret");
}

TEST_F(SettingsRuns, HandWrittenFileWithoutPass)
{
    WriteFile(path_, "[Settings]\nAlias=Demo\nUser=anna\n");
    ExpectFields(Load(), "Demo", "anna", "");
}

TEST_F(SettingsRuns, PassMovesIntoTheStore)
{
    WriteFile(path_, kWithPass);
    ExpectFields(Load(), "Demo", "anna", "sekret");

    // Saving what was just loaded stores the password and drops the Pass line, leaving the rest of
    // the file as it was.
    Save(Load());
    EXPECT_EQ(test::LookUpDirectly(path_), "sekret");
    EXPECT_EQ(ReadFile(path_),
              "; my settings\r\n[Settings]\r\nAlias=Demo\r\nUser=anna\r\n\r\n[Other]\r\nKeep=this\r\n");

    // With Pass gone, the password can now come only from the store.
    ExpectFields(Load(), "Demo", "anna", "sekret");
}

TEST_F(SettingsRuns, TheStoreWinsOverPass)
{
    store_->Store(path_, "from the store");
    WriteFile(path_, kWithPass);
    ExpectFields(Load(), "Demo", "anna", "from the store");
}

TEST_F(SettingsRuns, EveryPassLineGoes)
{
    // The two keys differ in case and value, and both must go. User is missing here, so saving has
    // to add it.
    WriteFile(path_, "[Settings]\nPass=b2xk\nAlias=a\npass=b2xkZXI=\n");
    Save({"a", "u", "new"});
    EXPECT_EQ(ReadFile(path_), "[Settings]\nAlias=a\nUser=u\n");
    EXPECT_EQ(test::LookUpDirectly(path_), "new");
}

TEST_F(SettingsRuns, RenamedExecutableUsesAnotherFile)
{
    Save({"Demo", "anna", "sekret"});
    const std::string renamed = SettingsFilePath(dir_ / "Renamed");
    EXPECT_NE(renamed, path_);
    // The first program's entry must not show up under the new name, as entries are kept by the
    // full settings path.
    ExpectFields(LoadSettings(renamed, *store_), "", "", "");
    SaveSettings(renamed, {"Other", "bob", "other"}, *store_);
    ExpectFields(Load(), "Demo", "anna", "sekret");
    ExpectFields(LoadSettings(renamed, *store_), "Other", "bob", "other");
}

TEST_F(SettingsRuns, EmptyFieldsAreWrittenAndDeleteTheEntry)
{
    Save({"Demo", "anna", "sekret"});
    Save({"", "", ""});
    EXPECT_EQ(ReadFile(path_), "[Settings]\nAlias=\nUser=\n");
    // An empty password removes the entry instead of storing an empty string: Read gives nullopt,
    // not "".
    EXPECT_EQ(store_->Read(path_), std::nullopt);
    ExpectFields(Load(), "", "", "");
}

TEST_F(SettingsRuns, UnwritableFolderStopsTheSaving)
{
    // A plain file where the folder should be makes the write fail even for root, whom permission
    // bits would not stop.
    const std::string notAFolder = dir_ / "Vostrel";
    WriteFile(notAFolder, "");
    const std::string path = SettingsFilePath(notAFolder + "/Vostrel");
    try {
        SaveSettings(path, {"Demo", "anna", "sekret"}, *store_);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
    // The file is written before the store is used, so a failed write leaves no entry behind.
    EXPECT_EQ(store_->Read(path), std::nullopt) << "the password was not stored";
}

TEST_F(SettingsRuns, LockedStoreKeepsPass)
{
    WriteFile(path_, kWithPass);
    {
        test::LockedKeyring locked;
        // The store cannot be read while locked, so the password comes from Pass.
        ExpectFields(Load(), "Demo", "anna", "sekret");
        test::ExpectSavingKeepsPass(path_, {"Demo", "anna", "changed"}, *store_);
    }
    // The blank inside the value is still there, so the line was kept as it stood, not encoded
    // anew.
    EXPECT_NE(ReadFile(path_).find("Pass=c2Vr cmV0\r\n"), std::string::npos);
    // This has to wait until the keyring is unlocked, since Read throws while it is locked.
    EXPECT_EQ(store_->Read(path_), std::nullopt);
}

} // namespace
} // namespace vostrel
