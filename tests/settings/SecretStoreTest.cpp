// SPDX-License-Identifier: GPL-3.0-or-later
// The libsecret store against a real gnome-keyring.
#include "settings/SecretStore.h"

#include "systools/Exception.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestKeyring.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vostrel {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Each test gets its own folder and so its own entry name. The path serves only as that name here;
// no settings file is written.
class KeyringStore : public testing::Test {
protected:
    void SetUp() override
    {
        VOSTREL_REQUIRE_TEST_KEYRING();
        path_ = dir_ / "Vostrel.INI";
        store_ = MakeSystemSecretStore();
    }
    void TearDown() override
    {
        // googletest runs TearDown even when SetUp ended early, and store_ is then still null. The
        // entry lives in the keyring, so it would outlast the temporary folder.
        if (store_)
            store_->Delete(path_);
    }

    test::TempDir dir_;
    std::string path_;
    std::unique_ptr<SecretStore> store_;
};

// Runs the call and expects it to fail, not to answer "no entry", within
// the store's time limit and a little more.
template <typename Call>
std::string ExpectFailure(Call call, std::chrono::milliseconds limit)
{
    const auto start = Clock::now();
    std::string message;
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        message = e.what();
    }
    // With a limit of 1000 ms the call has to end in under 2500 ms.
    EXPECT_LT(Clock::now() - start, limit + 1500ms);
    return message;
}

TEST_F(KeyringStore, StoresReadsReplacesAndDeletes)
{
    EXPECT_EQ(store_->Read(path_), std::nullopt);
    store_->Store(path_, "first");
    EXPECT_EQ(store_->Read(path_), "first");
    // Multi-byte UTF-8 mixed with blanks, quotes and INI punctuation, which must come back byte
    // for byte.
    const std::string unusual = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE2\x98\x83 ;=\"' x";
    store_->Store(path_, unusual);
    EXPECT_EQ(store_->Read(path_), unusual);
    EXPECT_EQ(test::LookUpDirectly(path_), unusual) << "one entry, named after the settings file";
    store_->Delete(path_);
    EXPECT_EQ(store_->Read(path_), std::nullopt);
    EXPECT_EQ(test::LookUpDirectly(path_), "");
    store_->Delete(path_); // nothing left to delete is no error
}

TEST_F(KeyringStore, OneEntryPerSettingsFile)
{
    const std::string other = dir_ / "Renamed.INI";
    store_->Store(path_, "mine");
    EXPECT_EQ(store_->Read(other), std::nullopt);
    store_->Store(other, "other");
    EXPECT_EQ(store_->Read(path_), "mine");
    // TearDown deletes only the entry for path_, so this one has to go here.
    store_->Delete(other);
    EXPECT_EQ(store_->Read(path_), "mine");
}

TEST_F(KeyringStore, LockedIsAFailureNotAMissingEntry)
{
    store_->Store(path_, "secret");
    {
        test::LockedKeyring locked;
        // The braced list is built before the first pass, so all four calls run in order while the
        // keyring is locked. Even a path without an entry must fail, not read as empty.
        for (const std::string& message :
             {ExpectFailure([&] { store_->Read(path_); }, kSecretStoreTimeout),
              ExpectFailure([&] { store_->Read(dir_ / "NeverStored.INI"); }, kSecretStoreTimeout),
              ExpectFailure([&] { store_->Store(path_, "new"); }, kSecretStoreTimeout),
              ExpectFailure([&] { store_->Delete(path_); }, kSecretStoreTimeout)})
            EXPECT_FALSE(message.empty());
    }
    EXPECT_EQ(store_->Read(path_), "secret") << "nothing changed while it was locked";
}

TEST_F(KeyringStore, AStoreThatDoesNotAnswerTimesOut)
{
    store_->Store(path_, "secret");
    auto impatient = MakeSystemSecretStore(1000ms);
    {
        test::FrozenKeyring frozen;
        const auto start = Clock::now();
        EXPECT_EQ(ExpectFailure([&] { impatient->Read(path_); }, 1000ms),
                  "The Secret Service did not answer within 1 s");
        // Together with the upper bound in ExpectFailure this shows that the call really waited,
        // instead of failing at once.
        EXPECT_GE(Clock::now() - start, 900ms);
        ExpectFailure([&] { impatient->Store(path_, "new"); }, 1000ms);
        ExpectFailure([&] { impatient->Delete(path_); }, 1000ms);
    }
    // Read after the keyring is released: neither the timed-out Store nor the Delete may have
    // taken effect.
    EXPECT_EQ(store_->Read(path_), "secret");
}

} // namespace
} // namespace vostrel
