// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three connection fields remembered between runs: alias and user name in
// the settings file (beside the executable, or in the user's configuration
// folder for an installed Linux program), the password in the system's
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

// The desktop entry's name (without ".desktop") that an installation puts in
// <prefix>/share/applications; its presence beside the executable's "bin"
// folder is what marks the program as installed.
inline constexpr const char* kDesktopId = "org.vostrel.Vostrel";

// The settings file the running program uses. On Windows, and for a program
// run from its build folder or any folder of its own, SettingsFilePath (the
// file beside the executable). A Linux program installed as
// <prefix>/bin/<name> with its desktop entry in <prefix>/share/applications
// usually cannot write its folder, so it uses Vostrel/Vostrel.INI in the
// user's configuration folder ($XDG_CONFIG_HOME, or ~/.config where that is
// unset or not an absolute path); same format, same keys.
std::string ProgramSettingsFilePath(std::string_view executablePath);

// Never throws: what cannot be read reads as empty. The password comes from
// the store; when the store has no entry for this file, or fails, from the
// file's old "Pass" value.
ConnectionFields LoadSettings(const std::string& settingsPath, SecretStore& store);

// The two halves of LoadSettings, for a program that shows its window before
// it waits for the store: the alias and user name from the file, then the
// password (and passwordUnread) into the fields.
ConnectionFields LoadSettingsFile(const std::string& settingsPath);
void LoadPassword(const std::string& settingsPath, SecretStore& store, ConnectionFields& fields);

// Writes "Alias", then "User", then stores the password (an empty one
// deletes the store's entry, unless it was never read) and only then deletes
// "Pass". The per-user file's folder (Vostrel in the configuration folder)
// is made first where it is missing; any other missing folder fails.
// Throws vostrel::Exception ("Unable to write to <path>", or "Unable to store
// the password: <the store's message>") and stops at the failing step.
void SaveSettings(const std::string& settingsPath, const ConnectionFields& fields, SecretStore& store);

} // namespace vostrel
