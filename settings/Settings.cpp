// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"

#include "settings/LegacyPassword.h"
#include "settings/Profile.h"
#include "systools/Exception.h"
#include "systools/NativePath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace vostrel {

namespace {

const std::string kSection = "Settings";
const std::string kAlias = "Alias";
const std::string kUser = "User";
const std::string kPass = "Pass";

#ifdef _WIN32
constexpr std::string_view kPathSeparators = "\\/:";
#else
constexpr std::string_view kPathSeparators = "/";
#endif

// Our paths are UTF-8; a std::filesystem::path made from a plain std::string
// would take the ANSI code page on Windows.
std::filesystem::path FsPath(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The settings file in the user's configuration folder as the XDG base
// directories define it, or "" when not even a home folder is known (and on
// Windows, where the program always keeps the file beside itself).
std::string PerUserSettingsFilePath()
{
#ifdef _WIN32
    return "";
#else
    const auto inFolder = [](const std::string& folder) { return folder + "/Vostrel/Vostrel.INI"; };
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return inFolder(xdg);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return inFolder(std::string(home) + "/.config");
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return inFolder(std::string(pw->pw_dir) + "/.config");
    return "";
#endif
}

#ifndef _WIN32

// <prefix>/bin/<name> with <prefix>/share/applications/<desktop id>.desktop.
bool IsInstalledProgram(std::string_view executablePath)
{
    std::error_code ec;
    const std::filesystem::path folder = FsPath(executablePath).parent_path();
    if (folder.filename() != "bin")
        return false;
    const auto entry = folder.parent_path() / "share" / "applications" / (std::string(kDesktopId) + ".desktop");
    return std::filesystem::is_regular_file(entry, ec);
}
#endif

[[noreturn]] void ThrowUnableToWrite(const std::string& settingsPath)
{
    throw Exception("Unable to write to " + NativePath(settingsPath));
}

} // namespace

std::string SettingsFilePath(std::string_view executablePath)
{
    const size_t nameStart = [&] {
        const size_t sep = executablePath.find_last_of(kPathSeparators);
        return sep == std::string_view::npos ? 0 : sep + 1;
    }();
    const size_t dot = executablePath.rfind('.');
    // A dot that opens the name (".vostrel") starts no extension.
    const size_t stemEnd = dot != std::string_view::npos && dot > nameStart ? dot : executablePath.size();
    return std::string(executablePath.substr(0, stemEnd)) + ".INI";
}

std::string ProgramSettingsFilePath(std::string_view executablePath)
{
#ifndef _WIN32
    if (IsInstalledProgram(executablePath)) {
        if (std::string path = PerUserSettingsFilePath(); !path.empty())
            return path;
    }
#endif
    return SettingsFilePath(executablePath);
}

ConnectionFields LoadSettingsFile(const std::string& settingsPath)
{
    ConnectionFields fields;
    try {
        fields.alias = ReadProfileValue(settingsPath, kSection, kAlias).value_or("");
        fields.user = ReadProfileValue(settingsPath, kSection, kUser).value_or("");
    } catch (const std::exception&) {
        // Only running out of memory gets here; the fields read so far stay.
    }
    return fields;
}

void LoadPassword(const std::string& settingsPath, SecretStore& store, ConnectionFields& fields)
{
    try {
        std::optional<std::string> stored;
        try {
            stored = store.Read(settingsPath);
            fields.passwordUnread = false;
        } catch (const std::exception&) {
            // The store cannot answer now; the old value, where the file
            // still holds one, is the best we have.
            fields.passwordUnread = true;
        }
        fields.password = stored ? *stored
                                 : DecodeLegacyPassword(ReadProfileValue(settingsPath, kSection, kPass).value_or(""));
    } catch (const std::exception&) {
        // Only running out of memory gets here.
    }
}

ConnectionFields LoadSettings(const std::string& settingsPath, SecretStore& store)
{
    ConnectionFields fields = LoadSettingsFile(settingsPath);
    LoadPassword(settingsPath, store, fields);
    return fields;
}

void SaveSettings(const std::string& settingsPath, const ConnectionFields& fields, SecretStore& store)
{
    // The per-user configuration folder is made at the first save, like the
    // file itself; a failure here shows as the write's failure just below.
    // Any other missing folder stays an error.
    if (settingsPath == PerUserSettingsFilePath()) {
        std::error_code ec;
        std::filesystem::create_directories(FsPath(settingsPath).parent_path(), ec);
    }
    if (!WriteProfileValue(settingsPath, kSection, kAlias, fields.alias))
        ThrowUnableToWrite(settingsPath);
    if (!WriteProfileValue(settingsPath, kSection, kUser, fields.user))
        ThrowUnableToWrite(settingsPath);
    // A store that failed at start left the field empty: deleting the entry
    // now would lose a password the user never asked to forget.
    if (fields.password.empty() && fields.passwordUnread)
        return;
    try {
        if (fields.password.empty())
            store.Delete(settingsPath);
        else
            store.Store(settingsPath, fields.password);
    } catch (const std::exception& e) {
        // "Pass" stays as it was: the file is never given the password.
        throw Exception(std::string("Unable to store the password: ") + e.what());
    }
    // Every "Pass" line of the section goes: a second one left behind would
    // bring an old password back once the store's entry is gone.
    for (int guard = 0; guard < 100 && ReadProfileValue(settingsPath, kSection, kPass); ++guard)
        if (!DeleteProfileKey(settingsPath, kSection, kPass))
            ThrowUnableToWrite(settingsPath);
}

} // namespace vostrel
