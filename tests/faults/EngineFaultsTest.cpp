// SPDX-License-Identifier: GPL-3.0-or-later
// The engine against a misbehaving database and unusual data, through the
// real drivers: values too large or malformed, very wide results, rejected
// statements, a server restarted or a session killed under a run, and a
// server that never answers.
#include "tests/support/EngineFixture.h"
#include "tests/support/FaultSupport.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/DatabaseError.h"
#include "workbench/engine/Query.h"
#include "workbench/texts/Texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

using namespace vostrel;
using namespace vostrel::test;

namespace {

class EngineFaults : public EngineFixture {
protected:
    // Runs sql, which must fail, and returns the message; the connection must
    // then still answer.
    std::string Rejected(const std::string& sql)
    {
        std::string message;
        TQuery q(db);
        try {
            Run(q, sql);
            while (q.FetchMore(100000) > 0) {
            }
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const Exception& e) {
            message = e.what();
        }
        EXPECT_FALSE(message.empty()) << sql;
        EXPECT_EQ(Scalar("select 40 + 2"), "42") << "after: " << sql;
        return message;
    }
};

// Fails with MariaDB's own error at row 150,000 of big, while the rows are sent.
const std::string kMariaFailsAtRow150000 =
    "select id, (select id from items where big.id = 150000 or items.id = 1) from big";

// n characters (bytes, all ASCII) of a 7-letter pattern: a period that no
// buffer size divides, so a lost, doubled or misplaced piece shows.
std::string Pattern(std::size_t n)
{
    std::string s;
    s.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(char('a' + i % 7));
    return s;
}

// n bytes of 00 FF 7F 80 C3 repeated (NUL, bytes that are not UTF-8), and
// the same as the engine shows binary: in hexadecimal.
std::string BinaryPattern(std::size_t n)
{
    static const char kBytes[] = {'\x00', '\xFF', '\x7F', '\x80', '\xC3'};
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = kBytes[i % 5];
    return s;
}

std::string BinaryPatternHex(std::size_t n)
{
    static const char* const kBytes[] = {"00", "FF", "7F", "80", "C3"};
    std::string s;
    s.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i)
        s += kBytes[i % 5];
    return s;
}

} // namespace

// Values around every size that could go wrong: the piece size of the
// reader, 64 KiB, the "BLOB SIZE" limit itself, and several megabytes. Each
// comes back whole, or cut exactly at the limit with the cut flagged.
TEST_P(EngineFaults, LargeValuesComeWholeOrVisiblyCut)
{
    const auto textSql = [&](std::size_t n) {
        const std::size_t k = n / 7 + 1;
        return !IsSqlite() ? "select left(repeat('abcdefg', " + std::to_string(k) + "), " + std::to_string(n) + ")"
                           : "select substr(replace(hex(zeroblob(" + std::to_string(k) + ")), '00', 'abcdefg'), 1, " +
                                 std::to_string(n) + ")";
    };
    // SQLite shows a BLOB as hexadecimal only from a column declared so:
    // its values come from a database made for this test.
    const auto binarySql = [&](std::size_t n) {
        const std::size_t k = n / 5 + 1;
        if (IsMaria())
            return "select substring(unhex(repeat('00ff7f80c3', " + std::to_string(k) + ")), 1, " + std::to_string(n) +
                   ")";
        return IsPostgres() ? "select substring(decode(repeat('00ff7f80c3', " + std::to_string(k) +
                                  "), 'hex') from 1 for " + std::to_string(n) + ")"
                            : "select b from blobs where size = " + std::to_string(n);
    };
    struct Case {
        std::size_t size;
        const char* blobSizeKb;
    };
    const std::size_t kb999 = 999 * 1024;
    const Case cases[] = {
        {32 * 1024 - 1, "999"},
        {32 * 1024, "999"},
        {32 * 1024 + 1, "999"},
        {64 * 1024 - 1, "999"},
        {64 * 1024, "999"},
        {64 * 1024 + 1, "999"},
        {kb999 - 1, "999"},
        {kb999, "999"},
        {kb999 + 1, "999"},
        {5 * 1024 * 1024 + 3, "999"},
        {5 * 1024 * 1024 + 3, "8192"},
    };
    if (IsSqlite()) {
        std::string script = "create table blobs (size integer, b blob);\n";
        std::set<std::size_t> sizes;
        for (const Case& c : cases) {
            if (!sizes.insert(c.size).second)
                continue;
            const std::string path = WriteTestFile("blob" + std::to_string(c.size), BinaryPattern(c.size));
            script += "insert into blobs values (" + std::to_string(c.size) + ", readfile('" + path + "'));\n";
        }
        source.dsn = MakeSqliteDataSource("VostrelFaultBlobs", script);
    }
    for (const Case& c : cases) {
        Connect(c.blobSizeKb);
        const std::size_t limit = db.BlobSizeBytes();
        const bool cut = c.size > limit;
        const std::size_t kept = cut ? limit : c.size;
        SCOPED_TRACE(std::to_string(c.size) + " bytes, BLOB SIZE " + c.blobSizeKb);

        TQuery q(db);
        Run(q, textSql(c.size));
        ASSERT_EQ(q.RecordCount(), 1u);
        CellView cell = q.Cell(0, 0);
        EXPECT_EQ(cell.truncated, cut);
        EXPECT_EQ(cell.text.size(), kept);
        EXPECT_TRUE(cell.text == Pattern(kept)) << "text differs from the value sent";
        if (cut)
            EXPECT_EQ(q.DisplayText(0, 0).substr(kept), TruncationNote(limit));
        else
            EXPECT_EQ(q.DisplayText(0, 0).size(), kept);

        Run(q, binarySql(c.size));
        ASSERT_EQ(q.RecordCount(), 1u);
        cell = q.Cell(0, 0);
        EXPECT_EQ(cell.truncated, cut);
        EXPECT_EQ(cell.text.size(), 2 * kept);
        EXPECT_TRUE(cell.text == BinaryPatternHex(kept)) << "bytes differ from the value sent";
    }
}

// Letters of several UTF-8 lengths, and letters outside the 16-bit range,
// which UTF-16 splits into two units: a piece boundary falls inside such a
// pair, and the limit falls inside a multi-byte letter.
TEST_P(EngineFaults, MultiByteLettersSurvivePieceBoundariesAndTheCut)
{
    // Letters outside the 16-bit range in the statement itself reach even a
    // driver without Unicode entry points (SQLite's) whole.
    const std::string face = "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 units
    std::string expected = "a";
    for (int i = 0; i < 40000; ++i)
        expected += face;
    // The text of n copies of letter after an "a", in the engine's words.
    const auto repeated = [&](const std::string& letter, int n) {
        const std::string count = std::to_string(n);
        if (IsMaria())
            return "select concat('a', repeat('" + letter + "', " + count + "))";
        return IsPostgres() ? "select 'a' || repeat('" + letter + "', " + count + ")"
                            : "select 'a' || replace(hex(zeroblob(" + count + ")), '00', '" + letter + "')";
    };
    EXPECT_EQ(Scalar(repeated(face, 40000)), expected);

    // 999 KB of three-byte letters after one ASCII letter: the limit falls
    // inside a letter, and the cut keeps only whole ones.
    TQuery q(db);
    const std::string ze = "\xE2\x82\xAC"; // €
    Run(q, repeated(ze, 400000));
    const CellView cell = q.Cell(0, 0);
    EXPECT_TRUE(cell.truncated);
    const std::size_t limit = db.BlobSizeBytes();
    ASSERT_LE(cell.text.size(), limit);
    EXPECT_GT(cell.text.size(), limit - 3);
    EXPECT_EQ((cell.text.size() - 1) % 3, 0u) << "a letter was cut in half";
    EXPECT_EQ(cell.text.substr(cell.text.size() - 3), ze);
}

// The most columns a PostgreSQL table may have, and the same for SQLite.
TEST_P(EngineFaults, AllOf1600ColumnsAreListed)
{
    std::string sql = "select ";
    for (int i = 1; i <= 1600; ++i)
        sql += (i > 1 ? ", " : "") + std::to_string(i) + " as c" + std::to_string(i);
    TQuery q(db);
    Run(q, sql + (IsSqlite() ? " from items limit 1" : ""));
    ASSERT_EQ(q.Fields().size(), 1600u);
    ASSERT_EQ(q.RecordCount(), 1u);
    const std::vector<std::string> listing = FieldListing(q.Fields());
    ASSERT_EQ(listing.size(), 1600u);
    for (int i = 1; i <= 1600; ++i) {
        ASSERT_EQ(q.Fields()[std::size_t(i - 1)].FieldName, "c" + std::to_string(i));
        ASSERT_EQ(listing[std::size_t(i - 1)].substr(0, std::to_string(i).size() + 2), "c" + std::to_string(i) + " ");
        ASSERT_EQ(q.Cell(0, std::size_t(i - 1)).text, std::to_string(i));
    }
}

TEST_P(EngineFaults, ColumnNamesInAnyScriptAreListedAsTheyCame)
{
    const std::string polish = "Zażółć_gęślą_jaźń";
    const std::string mixed = "Ωμέγα_кириллица_日本語_\xF0\x9F\x98\x80";
    TQuery q(db);
    Run(q, "select 1 as \"" + polish + "\", 'x' as \"" + mixed + "\"");
    ASSERT_EQ(q.Fields().size(), 2u);
    EXPECT_EQ(q.Fields()[0].FieldName, polish);
    // MariaDB keeps names in three-byte UTF-8: a letter beyond 16 bits
    // comes back from the server itself as "?".
    EXPECT_EQ(q.Fields()[1].FieldName, IsMaria() ? mixed.substr(0, mixed.size() - 4) + "?" : mixed);
    EXPECT_EQ(FieldListing(q.Fields()).at(0).substr(0, polish.size() + 1), polish + " ");
    if (IsSqlite()) {
        // Longer than any name buffer a driver is first offered (PostgreSQL
        // cuts names at 63 bytes itself, MariaDB refuses more than 256 letters).
        std::string longName;
        for (int i = 0; i < 300; ++i)
            longName += "ł";
        Run(q, "select 1 as \"" + longName + "\"");
        EXPECT_EQ(q.Fields().at(0).FieldName, longName);
    }
}

// Statements rejected at every stage: parsing, planning, and in the middle
// of the rows. Each gives the engine's message, and the same connection
// runs the next statement.
TEST_P(EngineFaults, EachRejectedStatementGivesItsMessageAndTheConnectionGoesOn)
{
    struct Case {
        std::string sql;
        std::string expected; // part of the message
    };
    std::vector<Case> cases = {{"selec 1", IsMaria() ? "error in your SQL syntax" : "syntax error"},
                               {"select * from no_such_table", "no_such_table"}};
    if (IsMaria()) {
        // MariaDB divides by zero without complaint too: a subquery that
        // gives more than one row for one row of big fails in the middle.
        cases.push_back({kMariaFailsAtRow150000, "Subquery returns more than 1 row"});
    } else if (IsPostgres()) {
        cases.push_back({"select 1/(id-150000) from big", "division by zero"});
        cases.push_back({"select convert_from('\\xff'::bytea, 'UTF8')", "invalid byte sequence"});
    } else {
        // SQLite divides by zero without complaint: a malformed JSON text is
        // its error in the middle of a result.
        cases.push_back({"select json(case when id = 150000 then '{' else id end) from big", "malformed JSON"});
    }
    for (const Case& c : cases) {
        const std::string message = Rejected(c.sql);
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.sql << " gave: " << message;
    }
}

// Rows fetched before a mid-result failure stay; no more are fetched.
TEST_P(EngineFaults, AFailureMidFetchKeepsTheRowsBeforeIt)
{
    TQuery q(db);
    if (IsMaria()) {
        // MariaDB's driver reads the whole result at execute: the failure
        // comes before the first row, and the connection goes on.
        try {
            Run(q, kMariaFailsAtRow150000);
            FAIL() << "the failing statement gave rows";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("Subquery returns more than 1 row"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(q.Active());
        EXPECT_EQ(Scalar("select count(*) from items"), "3");
        return;
    }
    Run(q, IsPostgres() ? "select id, 1/(id-150000) from big"
                        : "select id, json(case when id = 150000 then '{' else id end) from big");
    EXPECT_FALSE(q.AllFetched());
    std::size_t rows = q.RecordCount();
    try {
        while (q.FetchMore(10000) > 0) {
        }
        FAIL() << "the failing row was fetched";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    rows = q.RecordCount();
    EXPECT_GE(rows, 100u);
    EXPECT_LT(rows, 150000u);
    EXPECT_TRUE(q.AllFetched());
    EXPECT_EQ(q.FetchMore(10), 0u);
    EXPECT_EQ(q.Cell(rows - 1, 0).text, std::to_string(rows));
    EXPECT_EQ(Scalar("select count(*) from items"), "3");
}

INSTANTIATE_TEST_SUITE_P(Db, EngineFaults, ::testing::Values("sqlite", "postgres", "mariadb"), Suffix);

// SQLite stores whatever bytes it is given as text: NUL characters and
// sequences that are not UTF-8.
class SqliteOddText : public EngineFaults {};

TEST_P(SqliteOddText, TextWithNulAndInvalidBytesIsShownAsTheDriverGivesIt)
{
    const std::string alias = MakeSqliteDataSource(
        "VostrelFaultText", "create table odd (id integer, t text);\n"
                            "insert into odd values (1, cast(x'41004200' as text)), (2, cast(x'41ff42c3' as text)),\n"
                            "  (3, cast(x'c0afe282' as text) || 'tail'), (4, cast(x'00' as text));\n");
    source.dsn = alias;
    Connect();
    for (int id = 1; id <= 4; ++id) {
        const std::string sql = "select t from odd where id = " + std::to_string(id);
        TQuery q(db);
        Run(q, sql);
        ASSERT_EQ(q.RecordCount(), 1u) << sql;
        EXPECT_FALSE(q.Cell(0, 0).truncated) << sql;
        EXPECT_EQ(q.Cell(0, 0).text, DriverText(alias, sql)) << sql;
    }
    EXPECT_EQ(Scalar("select count(*) from odd"), "4");
}

INSTANTIATE_TEST_SUITE_P(Db, SqliteOddText, ::testing::Values("sqlite"), Suffix);

// The server going away under the connection: restarted, or the session
// ended from outside.
class ServerFaults : public EngineFaults {
protected:
    std::string SessionId() { return Scalar(IsMaria() ? "select connection_id()" : "select pg_backend_pid()"); }
    void Restart() { IsMaria() ? RestartMaria() : RestartPostgres(); }
};

TEST_P(ServerFaults, ARestartBetweenRunsFailsTheNextRunAndConnectRecovers)
{
    TQuery q(db);
    Run(q, "select count(*) from items");
    Restart();
    Stopwatch clock;
    try {
        Run(q, "select count(*) from items");
        FAIL() << "ran on a connection the server had closed";
    } catch (const EDatabaseError& e) {
        // MariaDB's driver gives its words for the closed socket: "Write error:
        // Broken pipe", or "Lost connection" when the statement is a new one.
        const std::string message = e.what();
        EXPECT_TRUE(message.find("connection") != std::string::npos ||
                    (IsMaria() && message.find("error") != std::string::npos))
            << message;
    }
    EXPECT_LT(clock.Seconds(), 10.0);
    EXPECT_FALSE(q.Active());
    Connect();
    EXPECT_EQ(Scalar("select count(*) from items"), "3");
}

TEST_P(ServerFaults, ASessionKilledDuringAStatementFailsTheRunAndConnectRecovers)
{
    const std::string id = SessionId();
    std::unique_ptr<SessionKiller> killer;
    if (IsMaria())
        killer = std::make_unique<MariaSessionKiller>(id);
    else
        killer = std::make_unique<BackendKiller>(id, source.dsn, source.user, source.password);
    Stopwatch clock;
    std::string message;
    try {
        TQuery q(db);
        Run(q, IsMaria() ? "select sleep(60)" : "select pg_sleep(60)");
    } catch (const EDatabaseError& e) {
        message = e.what();
    }
    killer->Join();
    ASSERT_TRUE(killer->Killed()) << killer->Error();
    EXPECT_NE(message.find(IsMaria() ? "Lost connection" : "terminating connection"), std::string::npos) << message;
    EXPECT_LT(clock.Seconds(), 30.0);
    Connect();
    EXPECT_EQ(Scalar("select count(*) from items"), "3");
    EXPECT_NE(SessionId(), id);
}

INSTANTIATE_TEST_SUITE_P(Db, ServerFaults, ::testing::Values("postgres", "mariadb"), Suffix);

// PostgreSQL: a session ended between fetches, rights, a silent server.
class PostgresFaults : public EngineFaults {
protected:
    std::string BackendPid() { return Scalar("select pg_backend_pid()"); }
};

TEST_P(PostgresFaults, ABackendKilledBetweenFetchesFailsTheNextFetch)
{
    const std::string pid = BackendPid();
    TQuery q(db);
    Run(q, "select id, label from big");
    ASSERT_EQ(q.FetchMore(1000), 1000u);
    {
        TDatabase other;
        ConnectAs(other, source.dsn, source.user, source.password);
        TQuery k(other);
        k.SQL = "select pg_terminate_backend(" + pid + ")";
        k.Open();
        ASSERT_EQ(k.Cell(0, 0).text, "1");
    }
    Stopwatch clock;
    std::string message;
    try {
        while (q.FetchMore(10000) > 0) {
        }
    } catch (const EDatabaseError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("terminating connection"), std::string::npos)
        << "fetched " << q.RecordCount() << " rows from a killed session: " << message;
    EXPECT_LT(clock.Seconds(), 10.0);
    EXPECT_GE(q.RecordCount(), 1100u);
    EXPECT_EQ(q.Cell(1099, 1).text, "row 1100");
    Connect();
    EXPECT_EQ(Scalar("select count(*) from items"), "3");
}

TEST_P(PostgresFaults, ARoleWithoutRightsGetsTheServersRefusal)
{
    ConnectAs(db, source.dsn, "vostrel_noaccess", "noaccess-test");
    const std::string message = Rejected("select * from items");
    EXPECT_NE(message.find("permission denied"), std::string::npos) << message;
}

TEST_P(PostgresFaults, ASilentServerFailsTheConnectWithinTheLoginTimeout)
{
    SilentServer server;
    const std::string alias = "VostrelSilent" + std::to_string(server.Port());
    AddDataSource(alias, "Driver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" + std::to_string(server.Port()) +
                             "\nDatabase=vostrel\nREAD_TIMEOUT=3\n");
    TDatabase silent;
    Stopwatch clock;
    std::string message;
    try {
        ConnectAs(silent, alias, source.user, source.password);
    } catch (const Exception& e) {
        message = e.what();
    }
    const double seconds = clock.Seconds();
    EXPECT_FALSE(silent.Connected());
    EXPECT_NE(message.find("timeout expired"), std::string::npos) << message;
    EXPECT_LE(seconds, TDatabase::LoginTimeoutSeconds + 5.0);
}

INSTANTIATE_TEST_SUITE_P(Db, PostgresFaults, ::testing::Values("postgres"), Suffix);

// MariaDB refusing a user, and a statement stopped by the user.
class MariaFaults : public EngineFaults {};

TEST_P(MariaFaults, AUserWithoutRightsGetsTheServersRefusalAtConnect)
{
    try {
        ConnectAs(db, source.dsn, "vostrel_noaccess", "noaccess-test");
        FAIL() << "connected to a database the user may not use";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Access denied for user 'vostrel_noaccess'"), std::string::npos)
            << e.what();
        EXPECT_EQ(e.SqlState(), "42000") << e.what();
    }
    EXPECT_FALSE(db.Connected());
}

// The driver stops a statement by killing the query from a connection of
// its own (KILL QUERY); the statement fails with the server's message and its
// connection goes on.
TEST_P(MariaFaults, ACancelStopsALongStatementWithinTwoSecondsAndTheConnectionGoesOn)
{
    CancellingWaiter waiter(std::chrono::milliseconds(300));
    db.SetWaiter(&waiter);
    Stopwatch clock;
    std::string message;
    try {
        TQuery q(db);
        Run(q, "select sleep(60)");
        FAIL() << "the statement was not stopped";
    } catch (const Exception& e) {
        message = e.what();
    }
    EXPECT_TRUE(waiter.Cancelled());
    EXPECT_LT(clock.Seconds(), 2.3) << message;
    EXPECT_NE(message.find("Query execution was interrupted"), std::string::npos) << message;
    db.SetWaiter(nullptr);
    ASSERT_TRUE(db.Connected()) << message;
    EXPECT_EQ(Scalar("select count(*) from items"), "3");
}

INSTANTIATE_TEST_SUITE_P(Db, MariaFaults, ::testing::Values("mariadb"), Suffix);

// The driver manager connects an empty name to a data source named DEFAULT
// where there is one. An empty alias fails with the driver manager's own
// message for a name it does not know, and never reaches that data source's
// driver: the SQLite file the driver would create on connecting stays absent.
TEST(EmptyAlias, FailsWithTheDriverManagersMessageWhereADefaultDataSourceExists)
{
    // Added before this process asks the driver manager anything, which
    // reads the file once.
    const OdbcIniRestorer restorer;
    const std::string database = RequiredEnv("VOSTREL_TEST_ROOT") + "/default.sqlite";
    std::filesystem::remove(database);
    AddDataSource("DEFAULT", "Driver=SQLite3\nDatabase=" + database + "\nStepAPI=1");

    TDatabase db;
    try {
        ConnectAs(db, "", "", "");
        ADD_FAILURE() << "an empty alias connected";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "[unixODBC][Driver Manager]Data source name not found and no default driver specified");
        EXPECT_EQ(e.SqlState(), "IM002");
    }
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(std::filesystem::exists(database));

    // The data source works by its name, and a non-empty alias as before.
    ConnectAs(db, "DEFAULT", "", "");
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(std::filesystem::exists(database));
    ConnectAs(db, RequiredEnv("VOSTREL_TEST_SQLITE_DSN"), "", "");
    EXPECT_TRUE(db.Connected());
}
