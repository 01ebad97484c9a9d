// SPDX-License-Identifier: GPL-3.0-or-later
// Rows fetched in blocks against rows fetched one by one, on random tables of
// each engine: random column kinds, NULLs, the empty value, and lengths
// around every buffer's edge (bound arrays, a long column's first buffer and
// the ones it grows to, the first piece of SQLGetData, "BLOB SIZE"), through a
// streaming data source and one with the driver's defaults. Every value must come the same both ways, and as it was
// written. The seed is printed; VOSTREL_BLOCK_SEED=<seed> runs it again.
#include "workbench/engine/BlockFetch.h"
#include "tests/support/TestDataSources.h"
#include "workbench/engine/ColumnReader.h"
#include "workbench/engine/Session.h"
#include "workbench/rows/RowCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace vostrel;

namespace {

// Values longer than this many bytes are cut (small, so that the edge is cheap to reach).
constexpr std::size_t kBlobBytes = 8192;

struct Cell {
    std::string text;
    int flags = 0; // 1 NULL, 2 cut
    bool operator==(const Cell&) const = default;
};
void PrintTo(const Cell& cell, std::ostream* out)
{
    *out << "[" << cell.text.size() << " bytes, flags " << cell.flags << "] " << cell.text.substr(0, 80);
}
using Rows = std::vector<std::vector<Cell>>;

enum class Kind { Text, LongText, Binary, LongBinary, Integer, Double, Numeric };

struct ColumnKind {
    Kind kind;
    std::string declared;
    std::size_t width = 0; // characters or bytes of a bounded kind
    // Described as long by the driver, so not bound (the other kinds are bound).
    bool describedLong = kind == Kind::LongText || kind == Kind::LongBinary;
};

std::vector<ColumnKind> KindsOf(const std::string& engine)
{
    std::vector<ColumnKind> kinds;
    for (std::size_t n : {1, 7, 64, 255, 2000})
        kinds.push_back({Kind::Text, "VARCHAR(" + std::to_string(n) + ")", n});
    kinds.push_back({Kind::LongText, "TEXT"});
    kinds.push_back({Kind::Integer, engine == "sqlite" ? "INTEGER" : "BIGINT"});
    kinds.push_back({Kind::Double, engine == "postgres" ? "DOUBLE PRECISION" : engine == "sqlite" ? "REAL" : "DOUBLE"});
    if (engine == "postgres") {
        // Without a bound: described as long.
        kinds.push_back({Kind::LongText, "VARCHAR"});
        kinds.push_back({Kind::Numeric, "NUMERIC", 0, true});
        kinds.push_back({Kind::LongBinary, "BYTEA"});
    } else if (engine == "mariadb") {
        for (std::size_t n : {1, 16, 255})
            kinds.push_back({Kind::Binary, "VARBINARY(" + std::to_string(n) + ")", n});
        kinds.push_back({Kind::LongBinary, "BLOB"});
    } else {
        kinds.push_back({Kind::LongBinary, "BLOB"});
    }
    return kinds;
}

class RandomValues {
public:
    explicit RandomValues(std::uint64_t seed) : rng_(seed) {}
    std::size_t Below(std::size_t n) { return n ? std::size_t(rng_() % n) : 0; }
    std::mt19937_64& Engine() { return rng_; }

    // Text of count letters of one, two, three and four UTF-8 bytes (the
    // last two UTF-16 units), all of one size or mixed.
    std::string Text(std::size_t count)
    {
        static const char* const kLetters[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
        const std::size_t mode = Below(6);
        std::string s;
        for (std::size_t i = 0; i < count; ++i)
            s += kLetters[mode < 4 ? mode : Below(4)];
        return s;
    }
    std::string Bytes(std::size_t count)
    {
        std::string s;
        for (std::size_t i = 0; i < count; ++i)
            s.push_back(char(Below(256)));
        return s;
    }
    // A length near one of edges, or any up to most.
    std::size_t Length(const std::vector<std::size_t>& edges, std::size_t most)
    {
        if (Below(10) < 6 || edges.empty())
            return Below(most + 1);
        const std::size_t edge = edges[Below(edges.size())];
        const std::size_t near = edge + Below(3);
        return near >= 1 ? near - 1 : 0;
    }

private:
    std::mt19937_64 rng_;
};

std::string Hex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

// What the row cache holds of a value: at most kBlobBytes bytes (whole letters), cut flagged.
Cell Held(std::string text, bool binary)
{
    Cell cell;
    if (binary) {
        if (text.size() > kBlobBytes) {
            text.resize(kBlobBytes);
            cell.flags = 2;
        }
        cell.text = Hex(text);
        return cell;
    }
    if (text.size() > kBlobBytes) {
        std::size_t n = kBlobBytes;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        text.resize(n);
        cell.flags = 2;
    }
    cell.text = std::move(text);
    return cell;
}

// A double as the engine wrote it, against the one written: the same number.
void ExpectSameNumber(const Cell& got, const Cell& written)
{
    EXPECT_EQ(got.flags, 0);
    EXPECT_EQ(std::strtod(got.text.c_str(), nullptr), std::strtod(written.text.c_str(), nullptr))
        << got.text << " read, " << written.text << " written";
}

class BlockFetchTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        test::TestDataSource source = test::DataSource(Engine());
        if (Engine() != GetParam()) {
            // The same database through a data source with the driver's defaults.
            const std::map<std::string, const char*> defaults = {{"sqlite", "VOSTREL_TEST_SQLITE_DEFAULT_DSN"},
                                                                 {"postgres", "VOSTREL_TEST_PG_DEFAULT_DSN"},
                                                                 {"mariadb", "VOSTREL_TEST_MARIA_DEFAULT_DSN"}};
            source.dsn = test::RequiredEnv(defaults.at(Engine()));
        }
        TParams params;
        params.SetValue(kParamUserName, source.user);
        params.SetValue(kParamPassword, source.password);
        session.Connect(source.dsn, params, false);
    }
    void TearDown() override { session.Drop(); }

    // "sqlite", "postgres" or "mariadb", of a row named so or with "_default".
    std::string Engine() const { return GetParam().substr(0, GetParam().find('_')); }

    ColumnReader::Options Options(std::size_t blockRows, std::size_t firstRows) const
    {
        ColumnReader::Options o = ReaderOptions(session, kBlobBytes);
        o.blockRows = blockRows;
        o.firstRows = firstRows;
        return o;
    }

    // Every row of sql, fetched as a query does, in calls of random sizes;
    // blockRows tells how many rows one fetch could bring. The arrays are
    // first made for a random number of rows (as for a query's first
    // screen), so that they grow between fetches of one result, also after
    // a long column's buffer grew.
    Rows Read(const std::string& sql, std::size_t blockRows, RandomValues& random, std::size_t& planned)
    {
        ColumnReader reader;
        odbc::Handle stmt(SQL_HANDLE_STMT, session.dbc.get());
        SQLSetStmtAttrW(stmt.get(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
        SQLSetStmtAttrW(stmt.get(), SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
        odbc::Check(odbc::ExecDirect(stmt.get(), sql, session.narrowStatements), SQL_HANDLE_STMT, stmt.get(), sql);
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt.get(), &columns);
        reader.Prepare(stmt.get(), columns, Options(blockRows, random.Below(blockRows + 1)));
        planned = reader.BlockRows();
        RowCache cache{std::size_t(columns)};
        while (reader.FetchBlock(cache, 1 + random.Below(1500)) > 0) {
        }
        Rows rows(cache.RowCount());
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < cache.Columns(); ++c) {
                const CellView v = cache.Cell(r, c);
                rows[r].push_back({std::string(v.text), (v.isNull ? 1 : 0) | (v.truncated ? 2 : 0)});
            }
        return rows;
    }

    std::string Literal(const std::string& value, bool binary) const
    {
        if (binary)
            return Engine() == "postgres" ? "decode('" + Hex(value) + "', 'hex')" : "X'" + Hex(value) + "'";
        std::string quoted = "'";
        for (char ch : value)
            quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        return quoted + "'";
    }

    Session session;
};

TEST_P(BlockFetchTest, EveryValueOfRandomTablesComesAsRowByRowAndAsWritten)
{
    const std::string engine = Engine();
    std::uint64_t seed = std::random_device{}();
    if (const char* given = std::getenv("VOSTREL_BLOCK_SEED"); given && *given)
        seed = std::strtoull(given, nullptr, 10);
    std::cout << "seed " << seed << " (VOSTREL_BLOCK_SEED=" << seed << " runs it again)\n";
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("VOSTREL_BLOCK_SEED=" + std::to_string(seed));
    RandomValues random(seed);

    // What each driver was found to do at connect, as docs/ARCHITECTURE.md lists it.
    EXPECT_EQ(session.positionedReads, engine == "postgres");

    const std::vector<ColumnKind> kinds = KindsOf(engine);
    const bool sqlite = engine == "sqlite";
    for (int round = 0; round < 6; ++round) {
        // Two rounds have only bounded columns: blocks even where a row of a
        // block cannot be read again. In two others the long columns' values
        // are mostly short with a few long ones among them, as in most
        // tables: a long column bound in blocks whose buffer grows as they come.
        const bool boundedOnly = round == 1 || round == 3;
        const bool mostlyShort = round == 2 || round == 4;
        std::vector<ColumnKind> columns;
        const std::size_t count = 1 + random.Below(6);
        while (columns.size() < count) {
            const ColumnKind& k = kinds[random.Below(kinds.size())];
            const bool isLong = k.describedLong;
            if (!boundedOnly || !isLong) {
                columns.push_back(k);
            }
        }
        std::string create = "CREATE TEMPORARY TABLE t" + std::to_string(round) + " (id INTEGER";
        std::string select = "SELECT id";
        for (std::size_t c = 0; c < columns.size(); ++c) {
            create += ", c" + std::to_string(c) + " " + columns[c].declared;
            select += ", c" + std::to_string(c);
        }
        session.Execute(create + ")");
        select += " FROM t" + std::to_string(round) + " ORDER BY id";

        const std::size_t rowCount = 1 + random.Below(2300);
        Rows expected(rowCount);
        std::vector<bool> exact(columns.size() + 1, true);
        std::string insert;
        for (std::size_t r = 0; r < rowCount; ++r) {
            std::string values = "(" + std::to_string(r);
            expected[r].push_back({std::to_string(r), 0});
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const ColumnKind& k = columns[c];
                if (random.Below(8) == 0) {
                    values += ", NULL";
                    expected[r].push_back({"", 1});
                    continue;
                }
                std::string value;
                bool binary = k.kind == Kind::Binary || k.kind == Kind::LongBinary;
                switch (k.kind) {
                case Kind::Text:
                    // SQLite keeps a text longer than its declared size.
                    value = random.Text(sqlite
                                            ? random.Length({k.width, 2 * k.width, 4 * k.width, 256}, 2 * k.width + 8)
                                            : std::min(random.Length({0, 1, k.width}, k.width), k.width));
                    break;
                case Kind::LongText:
                    // 127 UTF-16 units fill a long column's first buffer.
                    value = random.Text(mostlyShort && random.Below(40) != 0
                                            ? random.Below(40)
                                            : random.Length({126, 127, 128, 255, 256, 1024, 2048, 2730, 4096, 8192},
                                                            mostlyShort ? 9000 : 300));
                    break;
                case Kind::Binary:
                    value = random.Bytes(std::min(random.Length({0, 1, k.width}, k.width), k.width));
                    break;
                case Kind::LongBinary:
                    value = random.Bytes(mostlyShort && random.Below(40) != 0
                                             ? random.Below(40)
                                             : random.Length({255, 256, 320, 4096, 8192}, mostlyShort ? 9000 : 300));
                    break;
                case Kind::Integer:
                    value = std::to_string(std::int64_t(random.Engine()()) >> random.Below(64));
                    break;
                case Kind::Numeric: {
                    const std::size_t digits = random.Length({28, 30, 32}, 60);
                    value = (random.Below(2) ? "-" : "") + std::to_string(1 + random.Below(9));
                    for (std::size_t d = 0; d < digits; ++d)
                        value += char('0' + random.Below(10));
                    if (random.Below(2))
                        value += "." + std::to_string(random.Below(1000000));
                    break;
                }
                case Kind::Double:
                    value = std::to_string(double(random.Below(2000000)) / 64.0 - 10000.0);
                    exact[c + 1] = false; // each engine writes a double its own way
                    break;
                }
                const bool number = k.kind == Kind::Integer || k.kind == Kind::Double || k.kind == Kind::Numeric;
                values += ", " + (number ? value : Literal(value, binary));
                expected[r].push_back(Held(value, binary));
            }
            insert += (insert.empty() ? "INSERT INTO t" + std::to_string(round) + " VALUES " : ", ") + values + ")";
            if (r % 100 == 99 || r + 1 == rowCount) {
                session.Execute(insert);
                insert.clear();
            }
        }

        std::size_t blockRows = 0, oneRow = 0;
        const Rows inBlocks = Read(select, kBlockRows, random, blockRows);
        const Rows rowByRow = Read(select, 1, random, oneRow);
        SCOPED_TRACE(select + " (" + [&] {
            std::string d;
            for (const ColumnKind& k : columns)
                d += k.declared + " ";
            return d;
        }() + ")");
        EXPECT_EQ(oneRow, 1u);
        // Never blocks on SQLite (any value may be wider than described);
        // always on PostgreSQL, whose driver reads a cut value again on its
        // row; elsewhere blocks at least where every column is a number.
        const bool numbersOnly = std::all_of(columns.begin(), columns.end(), [](const ColumnKind& k) {
            return k.kind == Kind::Integer || k.kind == Kind::Double;
        });
        if (sqlite) {
            EXPECT_EQ(blockRows, 1u);
        } else if (numbersOnly || engine == "postgres") {
            EXPECT_GT(blockRows, 1u);
        }
        ASSERT_EQ(inBlocks.size(), rowCount);
        ASSERT_EQ(rowByRow.size(), rowCount);
        for (std::size_t r = 0; r < rowCount; ++r) {
            ASSERT_EQ(inBlocks[r], rowByRow[r]) << "row " << r;
            for (std::size_t c = 0; c < expected[r].size(); ++c) {
                if (exact[c] || expected[r][c].flags == 1) {
                    ASSERT_EQ(inBlocks[r][c], expected[r][c]) << "row " << r << ", column " << c;
                } else {
                    ExpectSameNumber(inBlocks[r][c], expected[r][c]);
                }
            }
        }
    }
}

// A binary value as long as the driver's own buffer for a text value cut
// before it in a block (two bytes a UTF-16 unit and the terminator): the
// driver must not be handed it bound, as it writes past that buffer.
TEST_P(BlockFetchTest, BinaryValuesAsLongAsACutTextBeforeThemComeWhole)
{
    const std::string engine = Engine();
    const std::string binary = engine == "postgres" ? "BYTEA" : "BLOB";
    const std::string real = engine == "postgres" ? "DOUBLE PRECISION" : engine == "sqlite" ? "REAL" : "DOUBLE";
    session.Execute("CREATE TEMPORARY TABLE cut (id INTEGER, t TEXT, b " + binary + ", d " + real + ")");
    Rows expected;
    std::string insert;
    for (std::size_t r = 0; r < 300; ++r) {
        // Past the 127 units of a long column's first buffer, through every
        // length the heap rounds its blocks to.
        const std::size_t units = 128 + r % 64;
        const std::string text(units, 'a');
        std::string bytes;
        for (std::size_t i = 0; i < 2 * units + 2; ++i)
            bytes.push_back(char(i * 7 + r));
        const std::string number = std::to_string(r) + ".5";
        expected.push_back({{std::to_string(r), 0}, Held(text, false), Held(bytes, true), {number, 0}});
        insert += (insert.empty() ? "INSERT INTO cut VALUES " : ", ") + ("(" + std::to_string(r) + ", ") +
                  Literal(text, false) + ", " + Literal(bytes, true) + ", " + number + ")";
        if (r % 100 == 99) {
            session.Execute(insert);
            insert.clear();
        }
    }
    RandomValues random(7);
    for (std::size_t blockRows : {kBlockRows, std::size_t(1)}) {
        std::size_t planned = 0;
        const Rows rows = Read("SELECT id, t, b, d FROM cut ORDER BY id", blockRows, random, planned);
        ASSERT_EQ(rows.size(), expected.size());
        if (engine == "postgres") {
            EXPECT_EQ(planned > 1, blockRows > 1); // still in blocks
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < 3; ++c)
                ASSERT_EQ(rows[r][c], expected[r][c])
                    << "row " << r << ", column " << c << ", " << planned << " rows a block";
            ExpectSameNumber(rows[r][3], expected[r][3]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Db, BlockFetchTest,
                         ::testing::Values("sqlite", "sqlite_default", "postgres", "postgres_default", "mariadb",
                                           "mariadb_default"),
                         [](const auto& info) { return info.param; });

} // namespace
