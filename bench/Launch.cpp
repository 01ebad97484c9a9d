// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and measures the time until it prints "shown" (see
// FirstPaint.h), then waits for it to end.
//
//   bench_launch PROGRAM [ARGS...]   prints ms=...
#include "bench/BenchSupport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

// The child's standard output becomes a pipe that main drains to end of file; the loop notes when
// the marker arrives, and the exit status then decides whether that time is reported.
extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 2)
        return bench::Usage("bench_launch PROGRAM [ARGS...]");
    int out[2];
    if (pipe(out) != 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Taken before the spawn, so creating the process counts too.
    const double start = bench::NowMs();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], &actions, nullptr, argv + 1, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 1;
    }
    // While the parent held this write end, read could never return 0 and the loop would not end.
    close(out[1]);
    std::string seen;
    double shownMs = -1;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        // Accumulated because the marker may arrive split, say "sho" and then "wn\n".
        seen.append(buffer, std::size_t(n));
        if (shownMs < 0 && seen.find("shown\n") != std::string::npos)
            shownMs = bench::NowMs() - start;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A time already taken is discarded if the program then crashes or exits nonzero.
    if (shownMs < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not show its window (status %d)\n", argv[1], status);
        return 1;
    }
    std::printf("ms=%.3f\n", shownMs);
    return 0;
}
