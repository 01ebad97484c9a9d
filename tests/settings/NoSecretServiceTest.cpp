// SPDX-License-Identifier: GPL-3.0-or-later
// With no Secret Service to reach at all: every call is a failure, quickly,
// and the settings fall back to "Pass" and keep it.
#include "settings/Settings.h"

#include "systools/Exception.h"
#include "tests/support/StoreFailure.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace vostrel {
namespace {

using namespace std::chrono_literals;

template <typename Call>
void ExpectQuickFailure(Call call)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(call(), Exception);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kSecretStoreTimeout);
}

TEST(NoSecretService, EveryCallFails)
{
    test::TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    auto store = MakeSystemSecretStore();
    ExpectQuickFailure([&] { store->Read(path); });
    ExpectQuickFailure([&] { store->Store(path, "sekret"); });
    ExpectQuickFailure([&] { store->Delete(path); });
}

TEST(NoSecretService, SettingsKeepPass)
{
    test::TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    test::WriteFile(path, "[Settings]\nAlias=Demo\nPass=c2VrcmV0\n");
    auto store = MakeSystemSecretStore();
    const ConnectionFields fields = LoadSettings(path, *store);
    EXPECT_EQ(fields.password, "sekret");
    test::ExpectSavingKeepsPass(path, fields, *store);
    EXPECT_EQ(test::ReadFile(path), "[Settings]\nAlias=Demo\nPass=c2VrcmV0\nUser=\n");
}

} // namespace
} // namespace vostrel

int main(int argc, char** argv)
{
    // A session bus that is not there, whatever the environment says.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vostrel-test-bus", 1);
    unsetenv("DISPLAY");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
