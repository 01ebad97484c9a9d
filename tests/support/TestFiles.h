// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small file and environment helpers shared by the tests of several folders.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vostrel::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// The names in a folder, to show that a failed write left nothing behind.
std::string ListFolder(const std::filesystem::path& folder);

#ifndef _WIN32
// Sets (or, with nullopt, removes) an environment variable for one test and
// puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Runs `action` as a user without rights to other users' files: the current
// user where that is not root, else "nobody" in a child process, since root
// writes through any permission bits. False also when the child could not
// become nobody (the test's failure says so).
bool RunUnprivileged(const std::function<bool()>& action);
// Gives path to the user RunUnprivileged runs as (nobody, where we are root).
void GiveToUnprivileged(const std::string& path);
#endif

} // namespace vostrel::test
