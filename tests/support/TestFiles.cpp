// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>
#ifdef _WIN32
#include <process.h>
#else
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vostrel::test {

// Gives tests a temporary folder, whole-file reads and writes and, outside Windows, a scoped
// environment variable and a way to run code without root's rights. TempDir and ScopedEnv undo
// their work in their destructors. Under root, RunUnprivileged forks and turns the child's exit
// status back into a result; files the child must own are handed over with GiveToUnprivileged
// beforehand.
TempDir::TempDir()
{
#ifdef _WIN32
    // No mkdtemp: a name of this process and a counter, made where free.
    static unsigned counter = 0;
    for (;;) {
        path_ = std::filesystem::temp_directory_path() /
                ("vostrel-settings." + std::to_string(_getpid()) + "." + std::to_string(++counter));
        if (std::filesystem::create_directory(path_))
            break;
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "vostrel-settings.XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
}

TempDir::~TempDir()
{
    std::error_code ec;
    // A test may have taken the folder's own permissions away, and remove_all could not empty it
    // then. Errors go to ec, as a throw from a destructor would end the program.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string ListFolder(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string list;
    for (const auto& n : names)
        list += n + "\n";
    return list;
}

#ifndef _WIN32
// Keeps the pointer, not a copy, so name must outlive the object.
ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
{
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (old_)
        setenv(name_, old_->c_str(), 1);
    else
        unsetenv(name_);
}
#endif

#ifndef _WIN32
namespace {
constexpr uid_t kNobody = 65534;
}

bool RunUnprivileged(const std::function<bool()>& action)
{
    if (geteuid() != 0)
        return action();
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once setuid has dropped root, setgid would be refused.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(2);
        // Only this status reaches the parent; variables that action changes in the child are
        // lost.
        _exit(action() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Status 2 means the switch of user failed, 1 that action returned false.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
        ADD_FAILURE() << "could not become nobody";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void GiveToUnprivileged(const std::string& path)
{
    // lchown changes a symbolic link itself, not its target.
    if (geteuid() == 0 && lchown(path.c_str(), kNobody, kNobody) != 0)
        ADD_FAILURE() << "could not give " << path << " to nobody";
}
#endif

} // namespace vostrel::test
