#pragma once
// The three connection fields remembered between runs: alias and user name in
// the settings file beside the executable, the password in the system's
// protected store.
#include "settings/SecretStore.h"

#include <string>
#include <string_view>

namespace vostrel {

struct ConnectionFields {
    std::string alias;
    std::string user;
    std::string password;
    // Set by LoadSettings when the store could not be read: an empty password
    // then means "unknown", and saving it must not delete what the store holds.
    bool passwordUnread = false;
};

// The executable's full path with its extension replaced by ".INI" (appended
// where the file name has none).
std::string SettingsFilePath(std::string_view executablePath);

// Never throws: what cannot be read reads as empty. The password comes from
// the store; when the store has no entry for this file, or fails, from the
// file's old "Pass" value.
ConnectionFields LoadSettings(const std::string& settingsPath, SecretStore& store);

// Writes "Alias", then "User", then stores the password (an empty one
// deletes the store's entry, unless it was never read) and only then deletes
// "Pass".
// Throws vostrel::Exception ("Unable to write to <path>", or "Unable to store
// the password: <the store's message>") and stops at the failing step.
void SaveSettings(const std::string& settingsPath, const ConnectionFields& fields, SecretStore& store);

} // namespace vostrel
