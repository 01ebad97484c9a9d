// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the soak tests of the engine and of the window share: the seed and
// the duration (both settable, so that a failure can be run again), the
// random choices, the statements they run on each test server and what their
// rows must hold, and the process's resident memory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace vostrel::test {

// The seed of a soak: VOSTREL_SOAK_SEED when set, else a fresh one. Printed
// by the caller, so that VOSTREL_SOAK_SEED=<it> repeats the same choices.
std::uint64_t SoakSeed();

// How long a soak runs: VOSTREL_SOAK_SECONDS when set, else plainSeconds,
// or sanitizedSeconds in a build with AddressSanitizer or ThreadSanitizer
// (each step is several times slower there, and the same faults show in
// fewer steps).
std::chrono::milliseconds SoakDuration(double plainSeconds, double sanitizedSeconds);

// Built with AddressSanitizer or ThreadSanitizer: the resident memory then
// holds the sanitizer's quarantine and shadow, not the program's.
bool SanitizedBuild();

// The process's resident memory in bytes (Linux: /proc/self/statm), after
// the C library has given back what it can.
std::size_t ResidentBytes();

class SoakRandom {
public:
    explicit SoakRandom(std::uint64_t seed) : engine_(seed) {}
    // A whole number from 0 to n - 1.
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_); }
    std::size_t Between(std::size_t low, std::size_t high)
    {
        return std::uniform_int_distribution<std::size_t>(low, high)(engine_);
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(engine_); }
    std::uint64_t Next() { return engine_(); }

private:
    std::mt19937_64 engine_;
};

// The statements a soak runs, in each engine's dialect ("sqlite",
// "postgres", "mariadb": the ids of TestDataSource).
enum class SoakKind {
    // Rows 1..rows: column i the number, column name "row <number>".
    Numbers,
    // One row after the server has worked or slept for a while.
    Slow,
    // A statement the server refuses.
    Failing,
    // A result without rows.
    Empty,
    // Three rows of one value of 1.4 million characters.
    Wide,
};

struct SoakStatement {
    SoakKind kind = SoakKind::Numbers;
    std::size_t rows = 0; // what a complete result holds
    std::string sql;
};

SoakStatement NumbersStatement(const std::string& engine, std::size_t rows);
SoakStatement SlowStatement(const std::string& engine);
SoakStatement FailingStatement();
SoakStatement EmptyStatement();
SoakStatement WideStatement(const std::string& engine);
// The length of each value of WideStatement.
inline constexpr std::size_t kSoakWideChars = 1400000;
// A statement that runs for seconds, for a driver that ignores the cancel:
// "postgres" and "mariadb" only (SQLite's long statements are work, and an
// ignored cancel would leave it working).
std::string SleepSeconds(const std::string& engine, int seconds);

// One of the statements, picked at random: mostly numbers, of a few to
// tens of thousands of rows.
SoakStatement RandomStatement(const std::string& engine, SoakRandom& random);

// The text of Numbers row r (from 0), column c, as the engine must show it.
std::string NumbersCell(std::size_t row, std::size_t column);

} // namespace vostrel::test
