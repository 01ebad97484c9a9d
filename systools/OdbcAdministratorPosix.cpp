// SPDX-License-Identifier: GPL-3.0-or-later
// Systems without odbcad32.exe: start a graphical ODBC administrator from the
// PATH; as a last resort open the user's data source file with the desktop's
// default program. Programs are started with their arguments as a list, never through
// a shell, and detached from this process, which neither waits for them nor
// is left with a zombie child.
#include "systools/OdbcAdministrator.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vostrel {

namespace {

// The full path of an executable file of that name in a PATH folder, or "".
// Empty PATH entries (the current folder) are skipped on purpose.
std::string FindOnPath(std::string_view name)
{
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start) {
            std::string candidate = path.substr(start, end - start);
            candidate += '/';
            candidate += name;
            struct stat st {};
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::vector<char*> ArgumentVector(std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs the program and returns what it wrote to its standard output ("" when
// it cannot be run).
std::string ReadOutputOf(const std::string& program, std::vector<std::string> arguments)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = ArgumentVector(arguments);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    if (rc == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            output.append(buffer, size_t(n));
        }
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    close(pipeFds[0]);
    return output;
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

} // namespace

// The user's data source file as the driver manager sees it: $ODBCINI when
// set, else what "odbcinst -j" names under USER DATA SOURCES, else
// ~/.odbc.ini, unixODBC's default.
std::string UserDataSourceFile()
{
    if (const char* ini = std::getenv("ODBCINI"); ini && *ini)
        return ini;
    if (const std::string odbcinst = FindOnPath("odbcinst"); !odbcinst.empty()) {
        const std::string output = ReadOutputOf(odbcinst, {"odbcinst", "-j"});
        const std::string_view label = "USER DATA SOURCES";
        size_t pos = 0;
        while (pos < output.size()) {
            size_t end = output.find('\n', pos);
            if (end == std::string::npos)
                end = output.size();
            const std::string_view line(output.data() + pos, end - pos);
            if (line.substr(0, label.size()) == label) {
                const size_t colon = line.find(": ");
                if (colon != std::string_view::npos && colon + 2 < line.size())
                    return std::string(line.substr(colon + 2));
            }
            pos = end + 1;
        }
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.odbc.ini";
}

namespace {

// Starts the program in a session of its own through an intermediate child
// that exits at once, so the program is adopted by init (or the nearest
// subreaper) and never becomes our zombie. Between fork and exec only
// async-signal-safe calls are made: the window's process has other threads.
void StartDetached(const std::string& program, std::vector<std::string> arguments)
{
    std::vector<char*> argv = ArgumentVector(arguments);
    char** const env = environ;
    const pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            // Descriptors this process left inheritable (database sockets,
            // the display connection) do not go to the administrator.
            close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            execve(program.c_str(), argv.data(), env);
            _exit(127);
        }
        _exit(0);
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool LaunchFirstAdministrator(void* /*ownerWindow*/)
{
    for (const char* name : {"ODBCManageDataSourcesQ5", "ODBCManageDataSourcesQ4", "iodbcadm-gtk"}) {
        if (const std::string admin = FindOnPath(name); !admin.empty()) {
            StartDetached(admin, {name});
            return true;
        }
    }
    return false;
}

} // namespace

bool OpenDataSourceFileWithDesktop()
{
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty())
        return false;
    const std::string file = UserDataSourceFile();
    if (file.empty())
        return false;
    // An empty file rather than none, so that there is something to open.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    StartDetached(opener, {"xdg-open", file});
    return true;
}

namespace detail {
Launcher launcher = LaunchFirstAdministrator;
} // namespace detail

bool LaunchOdbcAdministrator(void* ownerWindow) { return detail::launcher(ownerWindow); }

} // namespace vostrel
