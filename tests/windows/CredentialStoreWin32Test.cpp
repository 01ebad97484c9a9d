// SPDX-License-Identifier: GPL-3.0-or-later
// The password in the Credential Manager: a round trip through the real
// store, its documented limit of 5 x 512 bytes for a generic credential's
// secret, target names that match without regard to case, and a refused
// password as the settings see it.
#include "settings/SecretStore.h"
#include "settings/Settings.h"

#include "systools/Exception.h"
#include "tests/support/StoreFailure.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace vostrel {
namespace {

class CredentialStoreWin32 : public testing::Test {
protected:
    void SetUp() override
    {
        store_ = MakeSystemSecretStore();
        // A settings path of this run alone, so that no real entry is touched.
        path_ = "C:\\VostrelTest\\" + std::to_string(GetCurrentProcessId()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + "\\Vostrel.INI";
    }
    void TearDown() override { store_->Delete(path_); }

    std::unique_ptr<SecretStore> store_;
    std::string path_;
};

TEST_F(CredentialStoreWin32, RoundTrip)
{
    EXPECT_EQ(store_->Read(path_), std::nullopt);
    const std::string password =
        "p\xC3\xA4ss w\xC3\xB3rd \xC5\xBC \xF0\x9F\x99\x82;\"'"; // UTF-8 with a non-BMP character
    store_->Store(path_, password);
    EXPECT_EQ(store_->Read(path_), password);
    store_->Store(path_, "second");
    EXPECT_EQ(store_->Read(path_), "second");
    store_->Delete(path_);
    EXPECT_EQ(store_->Read(path_), std::nullopt);
    EXPECT_NO_THROW(store_->Delete(path_)) << "no entry is not an error";
}

TEST_F(CredentialStoreWin32, OneEntryPerSettingsFile)
{
    const std::string other = path_ + ".other";
    store_->Store(path_, "one");
    store_->Store(other, "two");
    EXPECT_EQ(store_->Read(path_), "one");
    EXPECT_EQ(store_->Read(other), "two");
    store_->Delete(other);
    EXPECT_EQ(store_->Read(path_), "one");
}

// Windows paths ignore case, and so do credential names: C:\Tools\Vostrel.INI
// and c:\tools\vostrel.ini are one file with one password.
TEST_F(CredentialStoreWin32, NamesIgnoreCase)
{
    store_->Store(path_, "shared");
    std::string lower = path_;
    for (char& c : lower)
        c = char(tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(store_->Read(lower), "shared");
}

// 2560 bytes of secret hold 1280 UTF-16 units; one more is refused with a
// message, and the entry stored before stays as it was.
TEST_F(CredentialStoreWin32, LongestPasswordAndOneUnitMore)
{
    const std::string emoji = "\xF0\x9F\x99\x82"; // two UTF-16 units
    for (const std::string& fits : {std::string(1280, 'x'), std::string(1278, 'x') + emoji}) {
        store_->Store(path_, fits);
        EXPECT_EQ(store_->Read(path_), fits);
    }
    store_->Store(path_, "kept");
    for (const std::string& tooLong : {std::string(1281, 'x'), std::string(1279, 'x') + emoji}) {
        try {
            store_->Store(path_, tooLong);
            ADD_FAILURE() << "a password of " << tooLong.size() << " bytes was stored";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("too long"), std::string::npos) << e.what();
        }
        EXPECT_EQ(store_->Read(path_), "kept");
    }
}

// A password the Credential Manager refuses fails the saving as any failing
// store does: the file keeps its "Pass", which loading still reads.
TEST_F(CredentialStoreWin32, ARefusedPasswordLeavesPassInTheFile)
{
    test::TempDir dir;
    const std::string settings = dir / "Vostrel.INI";
    test::WriteFile(settings, "[Settings]\nAlias=Demo\nUser=anna\nPass=c2VrcmV0\n"); // "sekret"
    const std::string message =
        test::ExpectSavingKeepsPass(settings, {"Demo", "anna", std::string(1281, 'x')}, *store_);
    EXPECT_NE(message.find("too long"), std::string::npos) << message;
    EXPECT_EQ(LoadSettings(settings, *store_).password, "sekret");
}

} // namespace
} // namespace vostrel
