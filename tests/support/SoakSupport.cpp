// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/SoakSupport.h"

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace vostrel::test {

namespace {
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Supplies soak tests with their seed, run time, memory reading and SQL statements. Seed and
// duration come from the environment when set there, otherwise from std::random_device and from
// the caller's figure for this kind of build. Statements are worded per engine through one
// three-way choice, and each carries the row count a complete result holds, so that a caller can
// compare. RandomStatement draws from the caller's SoakRandom, so the same seed and engine repeat
// the same sequence.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// An id other than "sqlite" and "postgres" gets the MariaDB text, with no error for an unknown
// one.
std::string Sql(const std::string& engine, const std::string& sqlite, const std::string& postgres,
                const std::string& mariadb)
{
    return engine == "sqlite" ? sqlite : engine == "postgres" ? postgres : mariadb;
}
} // namespace

std::uint64_t SoakSeed()
{
    if (const char* text = std::getenv("VOSTREL_SOAK_SEED"); text && *text)
        return std::strtoull(text, nullptr, 10);
    // Each random_device call gives 32 bits: multiplying by 2^32 puts the first in the upper half,
    // and the second fills the lower.
    return std::random_device{}() * 4294967296ull + std::random_device{}();
}

std::chrono::milliseconds SoakDuration(double plainSeconds, double sanitizedSeconds)
{
    double seconds = kSanitized ? sanitizedSeconds : plainSeconds;
    if (const char* text = std::getenv("VOSTREL_SOAK_SECONDS"); text && *text)
        seconds = std::strtod(text, nullptr);
    // Multiplied before the cast, so fractions count: 0.5 seconds become 500 ms.
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

bool SanitizedBuild() { return kSanitized; }

std::size_t ResidentBytes()
{
    // Hands free heap pages back to the system first, so that memory already freed does not look
    // like growth.
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    // Both fields count pages. The first, the total size, is read only to reach the second.
    statm >> pages >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

SoakStatement NumbersStatement(const std::string& engine, std::size_t rows)
{
    const std::string n = std::to_string(rows);
    return {SoakKind::Numbers, rows,
            Sql(engine,
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + n +
                    ") select i, 'row ' || i as name from n",
                "select i, 'row ' || i as name from generate_series(1, " + n + ") as g(i)",
                "select seq as i, concat('row ', seq) as name from seq_1_to_" + n)};
}

SoakStatement SlowStatement(const std::string& engine)
{
    // SQLite has no sleep function, so it counts two million generated rows instead.
    return {SoakKind::Slow, 1,
            Sql(engine,
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000000) "
                "select count(*) from n",
                "select pg_sleep(0.4)", "select sleep(0.4)")};
}

SoakStatement FailingStatement() { return {SoakKind::Failing, 0, "select * from soak_no_such_table"}; }

SoakStatement EmptyStatement() { return {SoakKind::Empty, 0, "select i from (select 1 as i) t where i = 0"}; }

SoakStatement WideStatement(const std::string& engine)
{
    const std::string chars = std::to_string(kSoakWideChars);
    // hex() writes two digits per byte, so 700000 zero bytes become 1400000 zeros, each then
    // replaced by an x.
    return {SoakKind::Wide, 3,
            Sql(engine,
                "select replace(hex(zeroblob(" + std::to_string(kSoakWideChars / 2) +
                    ")), '0', 'x') as w from (select 1 union all select 2 union all select 3)",
                "select repeat('x', " + chars + ") as w from generate_series(1, 3)",
                "select repeat('x', " + chars + ") as w from seq_1_to_3")};
}

std::string SleepSeconds(const std::string& engine, int seconds)
{
    return engine == "postgres" ? "select pg_sleep(" + std::to_string(seconds) + ")"
                                : "select sleep(" + std::to_string(seconds) + ")";
}

SoakStatement RandomStatement(const std::string& engine, SoakRandom& random)
{
    // Out of 100: 60 numbers, 12 slow, 8 failing, 8 empty, 12 wide. A pick of 71 is slow, 72
    // failing.
    const std::size_t pick = random.Below(100);
    if (pick < 60) {
        static constexpr std::size_t kRows[] = {1, 150, 5000, 40000};
        return NumbersStatement(engine, kRows[random.Below(std::size(kRows))]);
    }
    if (pick < 72)
        return SlowStatement(engine);
    if (pick < 80)
        return FailingStatement();
    if (pick < 88)
        return EmptyStatement();
    return WideStatement(engine);
}

std::string NumbersCell(std::size_t row, std::size_t column)
{
    // Rows count from 0 here but from 1 in the SQL: row 0, column 1 is "row 1".
    return (column == 0 ? "" : "row ") + std::to_string(row + 1);
}

} // namespace vostrel::test
