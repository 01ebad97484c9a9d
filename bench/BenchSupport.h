// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every benchmark program shares: a monotonic clock, the process's peak
// memory, the data source's credentials and the one-line report the driver
// script (bench/measure.py) reads.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace bench {

inline double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Peak resident set size in KiB: VmHWM, or getrusage where /proc is missing.
inline long PeakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The credentials come from the environment, never from the command line
// where every user could read them.
inline std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}
inline std::string User() { return Env("BENCH_UID"); }
inline std::string Password() { return Env("BENCH_PWD"); }

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// How many times a first-screen measurement is repeated in one process
// (the median is reported): argv[index] when given, else 1.
inline int Repeats(int argc, char** argv, int index) { return argc > index ? std::max(1, std::atoi(argv[index])) : 1; }

inline int Usage(const char* text)
{
    std::fprintf(stderr, "usage: %s\n", text);
    return 2;
}

} // namespace bench
