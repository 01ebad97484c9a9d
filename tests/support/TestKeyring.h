// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The throwaway gnome-keyring that ./test starts (tools/test-session.sh):
// whether it is there, and ways to lock it and to stop it answering.
#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>

namespace vostrel::test {

// Skips the test outside the test session: the keyring tests must never
// touch the user's own keyring.
#define VOSTREL_REQUIRE_TEST_KEYRING()                                                                                 \
    do {                                                                                                               \
        if (!::vostrel::test::InTestKeyring())                                                                         \
            GTEST_SKIP() << "needs the throwaway keyring of ./test";                                                   \
    } while (0)

bool InTestKeyring();

// Locks the keyring's login collection for the life of the object, then
// unlocks it again with its password.
class LockedKeyring {
public:
    LockedKeyring();
    ~LockedKeyring();
    LockedKeyring(const LockedKeyring&) = delete;
    LockedKeyring& operator=(const LockedKeyring&) = delete;
};

// Stops the Secret Service's process (SIGSTOP) for the life of the object:
// it keeps its bus name and its calls, and answers none of them.
class FrozenKeyring {
public:
    FrozenKeyring();
    ~FrozenKeyring();
    FrozenKeyring(const FrozenKeyring&) = delete;
    FrozenKeyring& operator=(const FrozenKeyring&) = delete;

private:
    pid_t pid_ = 0;
};

// The password stored under our schema for this settings file, looked up
// directly through libsecret, or "" when there is none.
std::string LookUpDirectly(const std::string& settingsPath);

} // namespace vostrel::test
