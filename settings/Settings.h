#pragma once
// The three connection fields remembered between runs: alias and user name in
// the settings file beside the executable, the password in the system's
// protected store.
#include <string>
#include <string_view>

namespace vostrel {

class SecretStore;

struct ConnectionFields {
    std::string alias;
    std::string user;
    std::string password;
};

// The executable's full path with its extension replaced by ".INI" (appended
// where the file name has none).
std::string SettingsFilePath(std::string_view executablePath);

// Never throws: what cannot be read reads as empty.
ConnectionFields LoadSettings(const std::string& settingsPath, SecretStore& store);

// Writes "Alias", then "User", then stores the password and deletes "Pass".
// Throws vostrel::Exception ("Unable to write to <path>", or "Unable to store
// the password: <the store's message>") and stops at the failing step.
void SaveSettings(const std::string& settingsPath, const ConnectionFields& fields, SecretStore& store);

} // namespace vostrel
