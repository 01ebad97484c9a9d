// SPDX-License-Identifier: GPL-3.0-or-later
// The connection and the query against real ODBC drivers, one row per data source.
#include "systools/Exception.h"
#include "tests/support/Blocker.h"
#include "tests/support/CacheLimit.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SpillFolder.h"
#include "tests/support/TestFiles.h"
#include "workbench/catalogue/Catalogue.h"
#include "workbench/catalogue/CatalogueNames.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/DatabaseError.h"
#include "workbench/engine/Query.h"
#include "workbench/engine/RowSink.h"
#include "workbench/engine/Session.h"
#include "workbench/export/CsvWriter.h"
#include "workbench/export/FileSink.h"
#include "workbench/texts/Texts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

using namespace vostrel;
using vostrel::test::Blocker;
using vostrel::test::ScopedEnv;
using vostrel::test::Suffix;

namespace {

class EngineTest : public test::EngineFixture {};

// What MariaDB's driver reports for each kind of column of kinds.
const std::map<std::string, std::string> kMariaKinds = {
    {"c_char", "c_char ftFixedChar(10) "}, {"c_varchar", "c_varchar ftString(30) "},
    {"c_text", "c_text ftMemo"},           {"c_dec", "c_dec ftBCD(2) "},
    {"c_bigdec", "c_bigdec ftFMTBcd(4) "}, {"c_small", "c_small ftSmallint"},
    {"c_int", "c_int ftInteger"},          {"c_big", "c_big ftLargeint"},
    {"c_tiny", "c_tiny ftShortint"},       {"c_medium", "c_medium ftInteger"},
    {"c_uint", "c_uint ftLongWord"},       {"c_ubig", "c_ubig ftLargeint"},
    {"c_real", "c_real ftSingle"},         {"c_double", "c_double ftFloat"},
    {"c_bool", "c_bool ftShortint"},       {"c_bit", "c_bit ftBoolean"},
    {"c_bits", "c_bits ftBytes(12) "},     {"c_date", "c_date ftDate"},
    {"c_time", "c_time ftTime"},           {"c_ts", "c_ts ftDateTime"},
    {"c_stamp", "c_stamp ftDateTime"},     {"c_year", "c_year ftWord"},
    {"c_blob", "c_blob ftBlob"},           {"c_longblob", "c_longblob ftBlob"},
    {"c_binary", "c_binary ftBytes(4) "},  {"c_varbin", "c_varbin ftVarBytes(16) "},
    {"c_enum", "c_enum ftFixedChar(5) "},  {"c_set", "c_set ftFixedChar(3) "},
    {"c_json", "c_json ftMemo"},           {"c_uuid", "c_uuid ftFixedChar(36) "},
    {"c_inet", "c_inet ftFixedChar(39) "}};

} // namespace

TEST_P(EngineTest, ConnectsReadsAndNamesTheEngine)
{
    ASSERT_TRUE(db.Connected());
    const std::map<std::string, std::pair<std::string, DbmsKind>> engines = {
        {"sqlite", {"SQLite", DbmsKind::SQLite}},
        {"postgres", {"PostgreSQL", DbmsKind::PostgreSQL}},
        {"mariadb", {"MariaDB", DbmsKind::MariaDB}}};
    EXPECT_EQ(db.DbmsName(), engines.at(source.id).first);
    EXPECT_EQ(db.Dbms(), engines.at(source.id).second);
    TQuery q(db);
    Run(q, "select id, name, note from items order by id");
    ASSERT_TRUE(q.Active());
    EXPECT_TRUE(q.AllFetched());
    ASSERT_EQ(q.RecordCount(), 3u);
    EXPECT_EQ(q.Cell(1, 1).text, "second");
    // NULL and the empty string are told apart.
    EXPECT_TRUE(q.Cell(0, 2).isNull);
    EXPECT_FALSE(q.Cell(1, 2).isNull);
    EXPECT_EQ(q.Cell(1, 2).text, "");
}

TEST_P(EngineTest, AnUnknownAliasFailsWithTheDriverManagersMessage)
{
    TDatabase other;
    try {
        ConnectAs(other, "NoSuchAlias_" + source.id, "", "");
        FAIL() << "connected to an alias that does not exist";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.SqlState(), "IM002");
        EXPECT_NE(std::string(e.what()).find("Data source name not found"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(other.Connected());
}

TEST_P(EngineTest, AFailedConnectLeavesTheConnectionClosed)
{
    TQuery q(db);
    Run(q, "select * from items");
    // The same alias with a blank added is another name: passed as typed, it fails.
    EXPECT_THROW(ConnectAs(db, source.dsn + " ", source.user, source.password), EDatabaseError);
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(q.Active());
    Connect();
    EXPECT_TRUE(db.Connected());
}

TEST_P(EngineTest, DisconnectClosesTheOpenQueryAndTellsItsView)
{
    TQuery q(db);
    int changes = 0;
    q.SetStateListener([&] { ++changes; });
    Run(q, "select * from items");
    EXPECT_EQ(changes, 1);
    db.SetConnected(false);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.RecordCount(), 0u);
    EXPECT_TRUE(q.Fields().empty());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(db.DbmsName(), "");
    EXPECT_EQ(db.Dbms(), DbmsKind::Other);
}

TEST_P(EngineTest, TheConnectionIsReadOnly)
{
    TQuery q(db);
    try {
        Run(q, "insert into items (id, name) values (99, 'written')");
        FAIL() << "the insert went through";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
        if (IsMaria()) {
            EXPECT_NE(std::string(e.what()).find("Cannot execute statement in a READ ONLY transaction"),
                      std::string::npos)
                << e.what();
        }
    } catch (const Exception& e) {
        FAIL() << "the insert ran: " << e.what();
    }
    EXPECT_EQ(Scalar("select count(*) from items"), "3");
    // The user may write: the refusal is the session's own setting.
    if (IsMaria()) {
        EXPECT_EQ(Scalar("select @@session.tx_read_only"), "1");
    }
}

TEST_P(EngineTest, FieldsOfEveryMappedKind)
{
    TQuery q(db);
    Run(q, "select * from kinds");
    std::map<std::string, std::string> listing;
    for (const TField& f : q.Fields())
        listing[f.FieldName] = FieldListingLine(f.FieldName, f.DataType, f.Size);
    // What each driver reports for the same declared kinds.
    const std::map<std::string, std::string> expected =
        IsMaria() ? kMariaKinds
        : IsPostgres()
            ? std::map<std::string,
                       std::string>{{"c_char", "c_char ftFixedChar(10) "}, {"c_varchar", "c_varchar ftString(30) "},
                                    {"c_text", "c_text ftMemo"},           {"c_dec", "c_dec ftBCD(2) "},
                                    {"c_bigdec", "c_bigdec ftFMTBcd(4) "}, {"c_small", "c_small ftSmallint"},
                                    {"c_int", "c_int ftInteger"},          {"c_big", "c_big ftLargeint"},
                                    {"c_real", "c_real ftSingle"},         {"c_double", "c_double ftFloat"},
                                    {"c_bool", "c_bool ftString(5) "},     {"c_date", "c_date ftDate"},
                                    {"c_time", "c_time ftTime"},           {"c_ts", "c_ts ftDateTime"},
                                    {"c_bytea", "c_bytea ftBlob"},         {"c_uuid", "c_uuid ftGuid(38) "}}
            : std::map<std::string, std::string>{{"c_char", "c_char ftString(10) "},
                                                 {"c_varchar", "c_varchar ftString(30) "},
                                                 {"c_text", "c_text ftMemo"},
                                                 {"c_dec", "c_dec ftBCD"},
                                                 {"c_bigdec", "c_bigdec ftFloat"},
                                                 {"c_small", "c_small ftSmallint"},
                                                 {"c_int", "c_int ftInteger"},
                                                 {"c_big", "c_big ftLargeint"},
                                                 {"c_tiny", "c_tiny ftShortint"},
                                                 {"c_real", "c_real ftFloat"},
                                                 {"c_double", "c_double ftFloat"},
                                                 {"c_bit", "c_bit ftBoolean"},
                                                 {"c_date", "c_date ftDate"},
                                                 {"c_time", "c_time ftTime"},
                                                 {"c_ts", "c_ts ftDateTime"},
                                                 {"c_blob", "c_blob ftBytes(255) "},
                                                 {"c_varbin", "c_varbin ftVarBytes(16) "}};
    EXPECT_EQ(listing, expected);
    // Field order is the result's column order.
    EXPECT_EQ(q.Fields().front().FieldName, "c_char");
    EXPECT_TRUE(q.Fields()[5].IsNumeric());
    EXPECT_FALSE(q.Fields()[1].IsNumeric());

    // Display texts: numbers as the engine gives them, ISO dates, hexadecimal binary.
    auto cell = [&](const char* name) {
        for (std::size_t c = 0; c < q.Fields().size(); ++c)
            if (q.Fields()[c].FieldName == name)
                return q.DisplayText(0, c);
        return std::string("?");
    };
    EXPECT_EQ(cell("c_varchar"), "Zażółć gęślą jaźń");
    EXPECT_EQ(cell("c_dec"), "12345678.91");
    EXPECT_EQ(cell("c_big"), "9223372036854775807");
    EXPECT_EQ(cell("c_date"), "2024-02-29");
    EXPECT_EQ(cell("c_time"), "13:45:01");
    EXPECT_EQ(cell(IsPostgres() ? "c_bytea" : "c_blob"), "00FF10");
    if (IsMaria()) {
        EXPECT_EQ(cell("c_ubig"), "18446744073709551615");
        EXPECT_EQ(cell("c_bigdec"), "12345678901234567890123456.7890");
        EXPECT_EQ(cell("c_uuid"), "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11");
        EXPECT_EQ(cell("c_binary"), "00FF1000");
        EXPECT_EQ(cell("c_bit"), "1");
        EXPECT_EQ(cell("c_bits"), "0AAA");
        EXPECT_EQ(cell("c_year"), "2024");
        EXPECT_EQ(cell("c_json"), "{\"a\": 1}");
    }
    EXPECT_EQ(cell("c_ts").substr(0, 22), "2024-02-29 13:45:01.25");
    for (std::size_t c = 0; c < q.Fields().size(); ++c)
        EXPECT_TRUE(q.Cell(1, c).isNull || q.Fields()[c].FieldName == "c_varchar") << q.Fields()[c].FieldName;
}

TEST_P(EngineTest, ShortColumnsComeInBlocksAsTheyComeBesideLongOnes)
{
    // Without its long columns a result may come in blocks where with them
    // it comes row by row: every value is the same either way.
    TQuery all(db);
    Run(all, "select * from kinds");
    std::vector<std::size_t> shortColumns;
    std::string list;
    for (std::size_t c = 0; c < all.Fields().size(); ++c) {
        const TFieldType type = all.Fields()[c].DataType;
        if (type == TFieldType::ftMemo || type == TFieldType::ftWideMemo || type == TFieldType::ftBlob)
            continue;
        shortColumns.push_back(c);
        list += (list.empty() ? "" : ", ") + all.Fields()[c].FieldName;
    }
    ASSERT_GE(shortColumns.size(), 10u);
    TQuery some(db);
    Run(some, "select " + list + " from kinds");
    ASSERT_EQ(some.RecordCount(), all.RecordCount());
    for (std::size_t r = 0; r < all.RecordCount(); ++r) {
        for (std::size_t i = 0; i < shortColumns.size(); ++i) {
            const CellView a = all.Cell(r, shortColumns[i]), b = some.Cell(r, i);
            EXPECT_EQ(b.text, a.text) << all.Fields()[shortColumns[i]].FieldName;
            EXPECT_EQ(b.isNull, a.isNull) << all.Fields()[shortColumns[i]].FieldName;
            EXPECT_EQ(b.truncated, a.truncated) << all.Fields()[shortColumns[i]].FieldName;
        }
    }
}

TEST_P(EngineTest, AStatementWithoutRowsFailsAfterRunning)
{
    TQuery q(db);
    try {
        Run(q, IsPostgres() ? "set search_path = public" : IsMaria() ? "set @x = 1" : "pragma query_only = 1");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Error creating cursor handle");
    }
    EXPECT_FALSE(q.Active());
    // Only line breaks: the same failure, and the connection goes on working.
    EXPECT_THROW(Run(q, "\n\n"), Exception);
    EXPECT_EQ(Scalar("select count(*) from items"), "3");
}

TEST_P(EngineTest, AParameterMarkerFailsBeforeAnythingIsSent)
{
    TQuery q(db);
    q.SQL = StatementText("select * from items where id = :id");
    try {
        q.Open();
        FAIL();
    } catch (const EDatabaseError&) {
        FAIL() << "the statement reached the engine";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Q: No value for parameter 'id'");
    }
    EXPECT_EQ(Scalar("select count(*) from items where name = ':id' or name <> ':x'"), "3");
}

TEST_P(EngineTest, TheTextIsReadAsTheEngineReadsIt)
{
    EXPECT_EQ(db.Dialect().psqlBlocks, IsPostgres());
    EXPECT_EQ(db.Dialect().triggerBodies, IsSqlite());
    EXPECT_EQ(db.Dialect().backslashEscapes, IsMaria());
    // The parameter check reads the quotes so too: no marker in the text.
    EXPECT_EQ(Scalar(IsMaria()      ? "select 'it\\'s :x'"
                     : IsPostgres() ? "select E'it\\'s :x'"
                                    : "select 'it''s :x'"),
              "it's :x");
    if (IsSqlite())
        return;
    if (IsMaria()) {
        // A session whose sql_mode says NO_BACKSLASH_ESCAPES reads a backslash as itself, one with
        // ANSI_QUOTES "..." as a name.
        db.ConnectToDriver(
            "DSN=" + source.dsn +
            ";InitStmt={SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES,ANSI_QUOTES')}");
        EXPECT_FALSE(db.Dialect().backslashEscapes);
        EXPECT_TRUE(db.Dialect().doubleQuotedNames);
        EXPECT_TRUE(db.Dialect().hashComments);
        EXPECT_EQ(Scalar("select 'a\\'"), "a\\");
    } else {
        // One whose standard_conforming_strings is off reads a backslash in '...' as an escape.
        EXPECT_FALSE(db.Dialect().backslashEscapes);
        db.ConnectToDriver("DSN=" + source.dsn + ";ConnSettings={SET standard_conforming_strings = off}");
        EXPECT_TRUE(db.Dialect().backslashEscapes);
        EXPECT_TRUE(db.Dialect().doubleQuotedNames);
        EXPECT_EQ(Scalar("select 'it\\'s :x'"), "it's :x");
    }
    db.SetConnected(false);
    EXPECT_FALSE(db.Dialect().hashComments);
}

TEST_P(EngineTest, EngineErrorsCarryTheirTextAndStateAndTheConnectionGoesOn)
{
    const char* statements[] = {"selec 1", "select * from no_such_table"};
    for (const char* sql : statements) {
        TQuery q(db);
        try {
            Run(q, sql);
            FAIL() << sql;
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
            EXPECT_EQ(e.SqlState().size(), 5u) << e.what();
            // Each engine's own states for a syntax error and an unknown table.
            if (!IsSqlite()) {
                const bool syntax = std::string(sql) == "selec 1";
                EXPECT_EQ(e.SqlState(), IsMaria() ? (syntax ? "42000" : "42S02") : (syntax ? "42601" : "42P01"));
            }
        }
        EXPECT_EQ(Scalar("select 40 + 2"), "42");
    }
}

TEST_P(EngineTest, RowsComeInBlocksAsTheViewAsks)
{
    TQuery q(db);
    Run(q, "select id, label, half from big order by id");
    EXPECT_EQ(q.RecordCount(), TQuery::kFirstBlockRows);
    EXPECT_FALSE(q.AllFetched());
    EXPECT_EQ(q.FetchMore(1000), 1000u);
    EXPECT_EQ(q.RecordCount(), 1100u);
    EXPECT_EQ(q.Cell(1099, 1).text, "row 1100");
    while (q.FetchMore(50000) > 0) {
    }
    EXPECT_TRUE(q.AllFetched());
    EXPECT_EQ(q.RecordCount(), 200000u);
    EXPECT_EQ(q.Cell(0, 0).text, "1"); // scrolling back needs no cursor
    EXPECT_EQ(q.Cell(199999, 1).text, "row 200000");
}

TEST_P(EngineTest, LongValuesAreCutAtTheBlobSizeVisibly)
{
    TQuery q(db);
    Run(q, "select id, t, b from longvals order by id");
    ASSERT_EQ(q.RecordCount(), 2u);
    const std::size_t limit = 999 * 1024;
    const CellView text = q.Cell(0, 1);
    EXPECT_TRUE(text.truncated);
    EXPECT_EQ(text.text.size(), limit);
    EXPECT_EQ(text.text.find_first_not_of('x'), std::string_view::npos);
    const CellView bytes = q.Cell(0, 2);
    EXPECT_TRUE(bytes.truncated);
    EXPECT_EQ(bytes.text.size(), 2 * limit);
    EXPECT_EQ(q.DisplayText(0, 1).substr(limit), TruncationNote(limit));
    // Short values are whole, multi-byte letters included.
    EXPECT_FALSE(q.Cell(1, 1).truncated);
    std::string e1000;
    for (int i = 0; i < 1000; ++i)
        e1000 += "é";
    EXPECT_EQ(q.Cell(1, 1).text, e1000);
    EXPECT_EQ(q.Cell(1, 2).text, "00FF");
}

// Reading a result traces its calls as every other ODBC call: the value cut
// at its piece is told with the driver's record. The variable is read as the
// result opens, so a change between two results holds for the next.
TEST_P(EngineTest, AResultsCallsAreTracedWhileTheVariableIsSet)
{
    const std::string sql = "select id, t, b from longvals order by id";
    std::string traced;
    {
        ScopedEnv trace("VOSTREL_ODBC_TRACE", "1");
        testing::internal::CaptureStderr();
        TQuery q(db);
        Run(q, sql);
        traced = testing::internal::GetCapturedStderr();
        EXPECT_EQ(q.RecordCount(), 2u);
    }
    for (const char* line : {"ODBC SQLDescribeCol: SQL_SUCCESS\n", "ODBC SQLFetch: SQL_SUCCESS",
                             "ODBC SQLGetData: SQL_SUCCESS_WITH_INFO\n  [01004] ", "ODBC SQLFetch: SQL_NO_DATA\n"})
        EXPECT_NE(traced.find(line), std::string::npos) << line << " in\n" << traced.substr(0, 4000);

    ScopedEnv quiet("VOSTREL_ODBC_TRACE", std::nullopt);
    {
        // The first result's statement is freed on the engine thread, traced
        // while the variable was still set: a statement after it waits for that.
        TQuery after(db);
        Run(after, "select 1");
    }
    testing::internal::CaptureStderr();
    TQuery q(db);
    Run(q, sql);
    const std::string quietText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(quietText.find("ODBC "), std::string::npos) << quietText;
}

TEST_P(EngineTest, LettersBeyondLatin1ReachTheEngineAndComeBack)
{
    TQuery q(db);
    // SQLite's length() counts letters; elsewhere that is char_length().
    Run(q,
        std::string("select 'Zażółć €' as \"imię\", ") + (IsSqlite() ? "length" : "char_length") + "('Zażółć €') as n");
    ASSERT_EQ(q.RecordCount(), 1u);
    EXPECT_EQ(q.Cell(0, 0).text, "Zażółć €");
    EXPECT_EQ(q.Cell(0, 1).text, "8");
    EXPECT_EQ(q.Fields()[0].FieldName, "imię");
}

TEST_P(EngineTest, ValuesWiderThanTheirDeclaredSizeComeWhole)
{
    TQuery q(db);
    Run(q, "select id, short, num from liars order by id");
    ASSERT_EQ(q.RecordCount(), 2u);
    if (!IsSqlite()) {
        std::string expected;
        for (int i = 0; i < 20; ++i)
            expected += "far longer than the reported width ";
        EXPECT_EQ(q.Cell(0, 1).text, expected);
        EXPECT_EQ(q.Cell(0, 2).text, "123456789012345678901234567890.123456789");
    } else {
        EXPECT_EQ(q.Cell(0, 1).text, "far longer than five characters");
        EXPECT_EQ(q.Cell(0, 2).text, "not a number at all, and long at that");
    }
    EXPECT_FALSE(q.Cell(0, 1).truncated);
    EXPECT_FALSE(q.Cell(0, 2).truncated);
    EXPECT_EQ(q.Cell(1, 1).text, "ok");
    // MariaDB gives a decimal with all the digits of its scale.
    EXPECT_EQ(q.Cell(1, 2).text, IsMaria() ? "42.000000000" : "42");
}

namespace {
struct Row {
    std::vector<std::string> text;
    std::vector<int> flags; // 1 NULL, 2 cut
    bool operator==(const Row&) const = default;
};

// Every row of q, taken in blocks as the grid takes them; the error that ended them, if one did.
std::vector<Row> FetchAll(TQuery& q, std::string* error = nullptr)
{
    try {
        while (!q.AllFetched())
            q.FetchMore(1000);
    } catch (const std::exception& e) {
        if (!error)
            throw;
        *error = e.what();
    }
    std::vector<Row> rows(q.RecordCount());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < q.Fields().size(); ++c) {
            const CellView cell = q.Cell(r, c);
            rows[r].text.emplace_back(cell.text);
            rows[r].flags.push_back((cell.isNull ? 1 : 0) | (cell.truncated ? 2 : 0));
        }
    return rows;
}

// What a reading handed on, row by row.
struct KeptRows : RowSink {
    std::vector<::Row> rows;
    std::size_t columns = 0;
    bool begun = false;
    bool ended = false;
    void Begin(const std::vector<TField>& fields) override
    {
        begun = true;
        columns = fields.size();
    }
    void Row(const CellView* cells) override
    {
        ::Row& row = rows.emplace_back();
        for (std::size_t c = 0; c < columns; ++c) {
            row.text.emplace_back(cells[c].text);
            row.flags.push_back((cells[c].isNull ? 1 : 0) | (cells[c].truncated ? 2 : 0));
        }
    }
    void End() override { ended = true; }
};
} // namespace

TEST_P(EngineTest, RowsPastTheCacheLimitComeBackAsFetchedAndTheirFileGoesWithTheQuery)
{
    Connect("1"); // values over 1 KB are cut
    // Long values of letters of two bytes and one, cut at 1 KB in every fifth row; NULLs in every seventh.
    const std::string longText = IsPostgres() || IsMaria()
                                     ? "substr(repeat('\u00e9a', 700), 1, 1000 + i % 50)"
                                     : "substr(replace(hex(zeroblob(700)), '00', '\u00e9a'), 1, 1000 + i % 50)";
    const std::string shortText = IsMaria() ? "concat('v', i)" : "'v' || i";
    // MariaDB stops a recursive query at 1,000 rounds; its sequence engine counts instead.
    const std::string numbers =
        IsMaria() ? "with n(i) as (select seq from seq_1_to_20000) "
                  : "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) ";
    const std::string sql = numbers + "select i, case when i % 7 = 0 then null else " + shortText +
                            " end, case when i % 5 = 0 then " + longText + " else 'short' end from n";
    TQuery q(db);
    Run(q, sql);
    const std::vector<Row> inMemory = FetchAll(q);
    ASSERT_EQ(inMemory.size(), 20000u);
    ASSERT_EQ(inMemory[4].flags[2], 2);
    ASSERT_EQ(inMemory[6].flags[1], 1);
    q.Close();
    Settle(); // the engine thread has freed the closed query's rows before the limit is set

    test::SpillFolder folder;
    {
        test::CacheLimit limit(1u << 20);
        Run(q, sql);
        EXPECT_TRUE(FetchAll(q) == inMemory);
        EXPECT_LE(RowCache::MemoryInUse(), limit.bytes);

        // Rows read by their numbers come in that order, from memory and
        // from the file alike: every third backwards, then a run forwards.
        std::vector<std::size_t> numbers;
        for (std::size_t r = inMemory.size(); r-- > 0;)
            if (r % 3 == 0)
                numbers.push_back(r);
        for (std::size_t r = 5000; r < 5300; ++r)
            numbers.push_back(r);
        auto kept = std::make_shared<KeptRows>();
        q.ReadRows(RowsToRead::Numbered(numbers), kept, EngineWork::Copy);
        EXPECT_TRUE(kept->ended);
        ASSERT_EQ(kept->rows.size(), numbers.size());
        for (std::size_t i = 0; i < numbers.size(); ++i)
            ASSERT_TRUE(kept->rows[i] == inMemory[numbers[i]]) << "row " << numbers[i];
        // A row that was not fetched: nothing is handed on.
        auto none = std::make_shared<KeptRows>();
        EXPECT_THROW(q.ReadRows(RowsToRead::Numbered({5, inMemory.size()}), none, EngineWork::Copy), Exception);
        EXPECT_FALSE(none->begun);
        EXPECT_EQ(folder.OpenFiles(getpid()), 1u);
        EXPECT_TRUE(folder.Empty());
    }
    q.Close();
    Settle();
    EXPECT_EQ(folder.OpenFiles(getpid()), 0u);

    // No room for the file: the fetch ends with the error, the rows before it stay as they came.
    test::SpillFolder missing(test::SpillFolder::kMissing);
    test::CacheLimit limit(1u << 20);
    Run(q, sql);
    std::string error;
    const std::vector<Row> kept = FetchAll(q, &error);
    EXPECT_NE(error.find("Cannot keep more rows in the temporary folder " + missing.path + ": "), std::string::npos)
        << error;
    EXPECT_TRUE(q.AllFetched());
    ASSERT_GT(kept.size(), 100u);
    ASSERT_LT(kept.size(), inMemory.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), inMemory.begin()));
}

namespace {

// The user waits for a call, while the clock runs on, then the work queued
// before the call lets the engine go.
struct ReleasingWaiter : EngineWaiter {
    std::atomic<std::uint32_t>& clock;
    Blocker& queued;
    ReleasingWaiter(std::atomic<std::uint32_t>& c, Blocker& q) : clock(c), queued(q) {}
    void Wait(EngineCall& call) override
    {
        clock += 5000;
        queued.Release();
        call.Wait();
    }
};

// The catalogue's answers, run on the test's thread as the window runs them on its own.
struct Answers {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> queue;
    Catalogue::Deliver Deliver()
    {
        return [this](std::function<void()> answer) {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(answer));
            cv.notify_all();
        };
    }
    // Runs the next answer; false when none came in time.
    bool RunNext()
    {
        std::unique_lock lock(mutex);
        if (!cv.wait_for(lock, std::chrono::seconds(30), [this] { return !queue.empty(); }))
            return false;
        std::function<void()> answer = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        answer();
        return true;
    }
};

// The columns of schema.table, waited for.
std::optional<std::vector<std::string>> ReadColumns(TDatabase& db, const std::string& schema, const std::string& table)
{
    std::promise<std::optional<std::vector<std::string>>> answer;
    std::future<std::optional<std::vector<std::string>>> got = answer.get_future();
    ReadColumnNames(db, schema, table, 100, [&answer](auto names) { answer.set_value(std::move(names)); });
    if (got.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        return std::vector<std::string>{"(no answer)"};
    return got.get();
}

} // namespace

// Stops the call before it begins and gives up waiting for it, as the
// window does once a call held up by the work before it does not answer its
// stop: the call stays in the engine's queue after the caller has gone on.
struct GivingUpWaiter : EngineWaiter {
    void Wait(EngineCall& call) override
    {
        call.Cancel();
        call.Abandon();
    }
};

TEST_P(EngineTest, AnExportStoppedBeforeItBeginsLeavesNoFileWhileItWaitsInTheQueue)
{
    // The file is the same on every engine; a server's connection given up
    // with the call is still being let go on its thread when the test
    // process ends, which the leak check would take for a leak.
    if (!IsSqlite())
        GTEST_SKIP() << "the export's file, once";
    TQuery q(db);
    Run(q, "select id, name from items");
    vostrel::test::TempDir folder;
    const std::string path = folder / "rows.csv";
    Blocker queued;
    db.Forget([&queued](Session&) { queued.Block(); });
    GivingUpWaiter waiter;
    db.SetWaiter(&waiter);
    EXPECT_THROW(SaveResult(q, [path] { return std::make_shared<CsvWriter>(path, CsvOptions{}); }), Exception);
    db.SetWaiter(nullptr);
    // Nothing, not even a temporary file beside it, while the export still
    // waits behind the work before it (the connection is given up with the
    // call; its thread runs what it holds and ends).
    EXPECT_EQ(vostrel::test::ListFolder(folder.Path()), "");
    queued.Release();
}

TEST_P(EngineTest, TheOpenIsTimedOnTheEngineThreadWithoutTheWorkQueuedBeforeIt)
{
    std::atomic<std::uint32_t> clock{0xFFFFFFFAu}; // and across a wrap of the counter
    std::mutex readersMutex;
    std::vector<std::thread::id> readers;
    TQuery q(db);
    // Each reading moves the clock on by 7 ms.
    q.SetTickSource([&] {
        std::lock_guard lock(readersMutex);
        readers.push_back(std::this_thread::get_id());
        return clock.fetch_add(7);
    });
    Blocker queued;
    ReleasingWaiter waiter(clock, queued);
    db.SetWaiter(&waiter);
    db.Forget([&queued](Session&) { queued.Block(); });
    Run(q, "select id from items");
    EXPECT_EQ(q.OpenTime(), 7u); // not the 5 s the run waited behind the queued work
    ASSERT_EQ(readers.size(), 2u);
    EXPECT_NE(readers[0], std::this_thread::get_id());
    EXPECT_EQ(readers[0], readers[1]);

    // A failed open reads the clock once, before it; one that never reaches
    // the engine does not read it.
    readers.clear();
    Blocker again;
    ReleasingWaiter waiter2(clock, again);
    db.SetWaiter(&waiter2);
    db.Forget([&again](Session&) { again.Block(); });
    EXPECT_THROW(Run(q, "select * from no_such_table"), EDatabaseError);
    EXPECT_EQ(readers.size(), 1u);
    EXPECT_THROW(Run(q, "select :id"), Exception);
    EXPECT_EQ(readers.size(), 1u);
    db.SetWaiter(nullptr);
}

TEST_P(EngineTest, AScriptsStatementsHandedOverAheadRunOnlyUntilAFailureOrAStop)
{
    // A statement the test can see the effect of, on the connection itself.
    const std::string effect = IsPostgres() ? "set application_name = 'gate'"
                               : IsMaria()  ? "set @gate = 1"
                                            : "pragma query_only = 1";
    const std::string effectRead = IsPostgres() ? "select current_setting('application_name')"
                                   : IsMaria()  ? "select coalesce(@gate, 0)"
                                                : "pragma query_only";
    const std::string before = Scalar(effectRead);
    const auto begin = [](TQuery& q, const std::string& sql, const std::shared_ptr<TScriptGate>& gate,
                          std::size_t index) {
        q.SQL = sql;
        q.BeginOpen(gate, index);
    };
    TQuery a(db), b(db), c(db), d(db);

    // Handed over before the failure ran: the ones after it never run.
    auto gate = std::make_shared<TScriptGate>();
    begin(a, "select 1", gate, 0);
    begin(b, "select * from no_such_table", gate, 1);
    begin(c, effect, gate, 2);
    begin(d, "select 4", gate, 3);
    EXPECT_TRUE(a.EndOpen());
    EXPECT_THROW(b.EndOpen(), EDatabaseError);
    EXPECT_FALSE(c.EndOpen());
    EXPECT_FALSE(d.EndOpen());
    EXPECT_TRUE(a.Active());
    EXPECT_FALSE(c.Active());
    EXPECT_EQ(Scalar(effectRead), before);

    // Stopped by the waiting side while the engine is busy: what has not begun does not run.
    gate = std::make_shared<TScriptGate>();
    Blocker busy;
    db.Forget([&busy](Session&) { busy.Block(); });
    begin(a, "select 1", gate, 0);
    begin(c, effect, gate, 1);
    gate->StopFrom(1);
    busy.Release();
    EXPECT_TRUE(a.EndOpen());
    EXPECT_FALSE(c.EndOpen());
    EXPECT_EQ(Scalar(effectRead), before);

    // A statement refused before it is handed over stops the ones after it too.
    gate = std::make_shared<TScriptGate>();
    begin(b, "select :id", gate, 0);
    begin(c, effect, gate, 1);
    EXPECT_THROW(b.EndOpen(), Exception);
    EXPECT_FALSE(c.EndOpen());
    EXPECT_EQ(Scalar(effectRead), before);
}

TEST_P(EngineTest, CompletionReadsTheColumnsOfExactlyTheTableNamed)
{
    const struct {
        std::string schema;
        std::string table;
        std::vector<std::string> columns;
    } common[] = {
        // "_" is any one character to SQLColumns: a_b would take axb's too.
        {"", "a_b", {"ab_id", "ab_name"}},
        {"", "axb", {"axb_id"}},
        {"", "a%", {}},
    };
    for (const auto& c : common)
        EXPECT_EQ(ReadColumns(db, c.schema, c.table), c.columns) << c.table;
    if (IsPostgres()) {
        // The same name in another schema mixes nothing in; the schema named is the one read.
        EXPECT_EQ(ReadColumns(db, "other", "a_b"), (std::vector<std::string>{"other_id"}));
        EXPECT_EQ(ReadColumns(db, "public", "a_b"), (std::vector<std::string>{"ab_id", "ab_name"}));
        EXPECT_EQ(ReadColumns(db, "other", "axb"), std::vector<std::string>{});
    }
    if (IsMaria()) { // no schemas: the qualifier is the database
        EXPECT_EQ(ReadColumns(db, "vostrel", "a_b"), (std::vector<std::string>{"ab_id", "ab_name"}));
    }
}

TEST_P(EngineTest, AFailedColumnReadIsTriedAgainTheNextTimeTheColumnsAreWanted)
{
    if (IsSqlite())
        GTEST_SKIP() << "nothing ends a SQLite connection from outside";
    Answers answers;
    Catalogue names(db, answers.Deliver());
    names.Sync();
    ASSERT_TRUE(answers.RunNext()); // the tables
    ASSERT_TRUE(names.TablesRead());
    // The catalogue's connection is ended from the user's one: its next read fails.
    if (IsPostgres()) {
        // The sessions of this user that began after the user's own.
        EXPECT_NE(Scalar("select count(pg_terminate_backend(pid)) from pg_stat_activity"
                         " where usename = current_user and backend_start >"
                         " (select backend_start from pg_stat_activity where pid = pg_backend_pid())"),
                  "0");
    } else {
        TQuery q(db);
        Run(q, "select id from information_schema.processlist where user = substring_index(current_user(), '@', 1)"
               " and id > connection_id()");
        ASSERT_EQ(q.RecordCount(), 1u);
        const std::string id(q.Cell(0, 0).text);
        q.Close();
        EXPECT_THROW(Run(q, "kill " + id), Exception); // it ends the connection, and returns no rows
    }
    EXPECT_EQ(names.Columns("", "a_b"), nullptr);
    ASSERT_TRUE(answers.RunNext()); // the failure
    // Not "no columns": asked again, they are read again, on a new connection.
    EXPECT_EQ(names.Columns("", "a_b"), nullptr);
    ASSERT_TRUE(answers.RunNext());
    const std::vector<std::string>* columns = names.Columns("", "a_b");
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(*columns, (std::vector<std::string>{"ab_id", "ab_name"}));
}

INSTANTIATE_TEST_SUITE_P(Db, EngineTest, ::testing::Values("sqlite", "postgres", "mariadb"), Suffix);

// The servers check the password: what the user typed must reach them
// unchanged, the user name too, however many characters in them mean
// something in a connection string.
class PasswordTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PasswordTest, ReachesTheServerExactlyAsTypedAndNeverShows)
{
    struct Server {
        const char* prefix;  // of the test environment's variables
        const char* whoAmI;  // the user and database of the session
        const char* refusal; // the server's own words for a wrong password
        const char* wrong;   // the password with one letter changed
    };
    const std::map<std::string, Server> servers = {
        {"postgres",
         {"VOSTREL_TEST_PG_", "select current_user, current_database()", "password authentication failed",
          "p;Database=other}x e"}},
        {"mariadb",
         {"VOSTREL_TEST_MARIA_", "select substring_index(current_user(), '@', 1), database()", "Access denied for user",
          " p;Database=other}{x=é z "}}};
    const Server& server = servers.at(GetParam());
    const auto env = [&](const char* name) { return test::RequiredEnv((server.prefix + std::string(name)).c_str()); };
    const std::string dsn = env("DSN");
    const std::string user = env("SPECIAL_USER");
    const std::string password = env("SPECIAL_PASSWORD");
    for (const char* special : {";", "}", "="})
        ASSERT_NE(password.find(special), std::string::npos);
    TDatabase db;
    ConnectAs(db, dsn, user, password);
    TQuery q(db);
    q.SQL = std::string(server.whoAmI) + "\r\n";
    q.Open();
    EXPECT_EQ(q.Cell(0, 0).text, user);
    EXPECT_EQ(q.Cell(0, 1).text, "vostrel");

    // Wrong passwords with the same special characters are rejected, and
    // not echoed: one letter changed, and the same without its blanks.
    const std::string wrong = server.wrong;
    std::string trimmed = password.substr(password.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    for (const std::string& bad : {wrong, trimmed}) {
        if (bad == password)
            continue;
        try {
            ConnectAs(db, dsn, user, bad);
            ADD_FAILURE() << "a wrong password was accepted: [" << bad << "]";
        } catch (const EDatabaseError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(server.refusal), std::string::npos) << message;
            EXPECT_EQ(message.find(bad), std::string::npos);
            EXPECT_EQ(message.find("Database=other"), std::string::npos);
        }
        EXPECT_FALSE(db.Connected());
    }
}

INSTANTIATE_TEST_SUITE_P(Db, PasswordTest, ::testing::Values("postgres", "mariadb"),
                         [](const auto& info) { return info.param; });
