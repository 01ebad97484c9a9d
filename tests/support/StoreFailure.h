// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one check of a password store that fails, whichever store it is: the
// libsecret store locked or out of reach, the Windows Credential Manager
// refusing a password, the store that fails every call.
#include "settings/Settings.h"

#include <string>

namespace vostrel::test {

// Saves fields to the settings file at path (which holds a "Pass" value)
// through a store that fails, as the user's save does, and checks what the
// user is owed: the error says the password was not stored and why ("Unable
// to store the password: " and the store's own message), every "Pass" line
// stays as it was, and the new password is nowhere in the file. Returns the
// error's text, for what a test knows of its store's reason.
std::string ExpectSavingKeepsPass(const std::string& path, const ConnectionFields& fields, SecretStore& store);

} // namespace vostrel::test
