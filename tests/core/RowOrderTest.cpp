// SPDX-License-Identifier: GPL-3.0-or-later
// The order of a column's values by its type, a sorted view of a result's
// rows (also of one spilled to its file), and a search of its cells.
#include "workbench/rows/RowOrder.h"
#include "systools/Exception.h"
#include "tests/support/CacheLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include <string>
#include <vector>

using namespace vostrel;

namespace {

// Checks how a result's rows are ordered and searched, from the comparison of two cells up to
// whole columns that no longer fit in memory. CompareCells sets the order, SortedRows turns it
// into a list of row numbers, and MatchingPositions gives places in such a list, or plain row
// numbers when there is none. The large tests hold the fast paths against slow, plain ones: a
// stable sort by CompareCells, and a search of each cell by itself. Their caches are filled in
// batches under a small memory limit, so that the rows are read back from the temporary file.
const TextOrder kBytes = [](std::string_view a, std::string_view b) { return a.compare(b); };
const TextCollation kByteOrder;

CellView Value(const char* text) { return CellView{text, false, false}; }
const CellView kNull{{}, true, false};

// The expected result is compared as an exact -1, 0 or 1, not just by its sign.
struct CompareCase {
    CellKind kind;
    CellView a;
    CellView b;
    int expected;
};

// One column of cells, in the order given.
void Fill(RowCache& cache, const std::vector<CellView>& cells)
{
    // The cache closes a row after as many cells as it has columns, so with several columns the
    // cells are given row by row: the ten cells of the search test make rows 0 to 4 of two
    // columns.
    for (const CellView& cell : cells)
        cache.AppendCell(cell.text, cell.isNull, cell.truncated);
}

std::vector<std::uint32_t> Rows(const RowOrder& order) { return order.Rows(); }

} // namespace

TEST(CellOrder, ValuesCompareByTheirKindNotByTheirText)
{
    using enum CellKind;
    // Several pairs would come out wrong by a shortcut. As text "10.5" sorts before "9.75"; as
    // doubles 0.1 and 0.10000000000000000001 are the same number, and so are the two of 23 digits.
    // NULL goes before every value, even an empty text, and equals another NULL.
    const CompareCase cases[] = {
        {Exact, Value("10.5"), Value("9.75"), 1},
        {Exact, Value("-10.5"), Value("-9.75"), -1},
        {Exact, Value("-0.01"), Value("0"), -1},
        {Exact, Value("-0.00"), Value("0"), 0},
        {Exact, Value("1.50"), Value("1.5"), 0},
        {Exact, Value("0.1"), Value("0.10000000000000000001"), -1},
        {Exact, Value("12345678901234567890123"), Value("12345678901234567890124"), -1},
        {Exact, Value("007"), Value("7"), 0},
        {Exact, Value("100"), Value("99"), 1},
        {Exact, Value("1e+20"), Value("99"), 1},
        {Exact, Value("abc"), Value("99"), 1}, // a text SQLite keeps in a column of numbers goes after them
        {Float, Value("1e+20"), Value("9.5"), 1},
        {Float, Value("-2.5E-3"), Value("-0.001"), -1},
        {Float, Value("nan"), Value("1e308"), 1},
        {Time, Value("2024-01-02"), Value("2023-12-31"), 1},
        {Time, Value("2024-01-02 10:00:00"), Value("2024-01-02 09:59:59.999"), 1},
        {Time, Value("10:00:00.5"), Value("10:00:00.25"), 1},
        {Text, Value("b"), Value("a"), 1},
        {Exact, kNull, Value("-1000"), -1},
        {Text, kNull, Value(""), -1},
        {Time, Value("2024-01-02"), kNull, 1},
        {Float, kNull, kNull, 0},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(CompareCells(c.a, c.b, c.kind, kBytes), c.expected)
            << "'" << c.a.text << "' against '" << c.b.text << "' (kind " << int(c.kind) << ")";
        // Swapping the cells must flip the sign. A sort whose comparison breaks this has no
        // defined order.
        EXPECT_EQ(CompareCells(c.b, c.a, c.kind, kBytes), -c.expected) << "'" << c.b.text << "' against '" << c.a.text;
    }
}

TEST(RowOrder, SortsAreStableBothWaysWithNullFirstWhenAscending)
{
    RowCache cache(2);
    // Column 0 the value, column 1 the row's own number.
    const std::vector<const char*> values = {"10.5", nullptr, "9.75", "-1", "10.50", nullptr, "9.75", "100"};
    for (std::size_t i = 0; i < values.size(); ++i) {
        cache.AppendCell(values[i] ? values[i] : "", values[i] == nullptr, false);
        cache.AppendCell(std::to_string(i), false, false);
    }
    // The two NULLs are rows 1 and 5, then come -1, both 9.75, and 10.5 with 10.50, which are
    // equal as decimals and so stay in row order 0, 4.
    const auto up = SortedRows(cache, nullptr, 0, CellKind::Exact, false, kByteOrder, {});
    EXPECT_EQ(Rows(*up), (std::vector<std::uint32_t>{1, 5, 3, 2, 6, 0, 4, 7}));
    // Not the ascending list reversed: the values turn round, but equal ones keep their row order,
    // so 0 still comes before 4 and 1 before 5.
    const auto down = SortedRows(cache, nullptr, 0, CellKind::Exact, true, kByteOrder, {});
    EXPECT_EQ(Rows(*down), (std::vector<std::uint32_t>{7, 0, 4, 2, 6, 3, 1, 5}));
    // A sort of a view sorts its rows only, and the ties keep the view's order.
    const auto within = std::make_shared<RowOrder>(std::vector<std::uint32_t>{6, 4, 2, 0});
    // The view holds 9.75, 10.50, 9.75 and 10.5 in that order. Rows 6 and 2 tie and stay 6, 2 as
    // in the view, though 2 is the lower row number.
    EXPECT_EQ(Rows(*SortedRows(cache, within.get(), 0, CellKind::Exact, false, kByteOrder, {})),
              (std::vector<std::uint32_t>{6, 2, 4, 0}));
}

TEST(RowOrder, TheOrderIsCountedWithTheRowsAndASpilledResultSorts)
{
    constexpr std::size_t kRows = 200000;
    test::CacheLimit limit(1u << 20);
    RowCache cache(1);
    RowCache incoming(1);
    for (std::size_t r = 0; r < kRows; ++r) {
        // Every number twice, descending, the first of each pair marked.
        const std::size_t n = (kRows - r) / 2;
        // Rows 1 and 2 become 99999.0 and 99999.00: different texts, equal decimals. The sort has
        // to turn the column round and still leave such pairs in row order.
        incoming.AppendCell(std::to_string(n) + (r % 2 ? ".0" : ".00"), false, false);
        if (incoming.RowCount() == 1000) {
            cache.Append(incoming);
            incoming.ContinueAfter(cache);
        }
    }
    cache.Append(incoming);
    ASSERT_GT(cache.FileBytes(), 0u);
    // Taken once the cache is full, so the difference below is the order's alone: 200000 rows of 4
    // bytes, 800000 bytes. Anything the sort used on the way must be given back by the time it
    // returns.
    const std::size_t before = RowCache::MemoryInUse();
    {
        const auto order = SortedRows(cache, nullptr, 0, CellKind::Exact, false, kByteOrder, {});
        EXPECT_EQ(RowCache::MemoryInUse(), before + kRows * sizeof(std::uint32_t));
        ASSERT_EQ(order->Size(), kRows);
        for (std::size_t i = 1; i < kRows; ++i) {
            // Each neighbour pair must rise, or be equal with the lower row first. Over all pairs
            // this proves the list both sorted and stable without a second sort.
            const int c = CompareDecimals(cache.Cell((*order)[i - 1], 0).text, cache.Cell((*order)[i], 0).text);
            ASSERT_TRUE(c < 0 || (c == 0 && (*order)[i - 1] < (*order)[i])) << "at " << i;
        }
    }
    // The order is destroyed at the end of the block above, and its bytes must leave the count
    // with it.
    EXPECT_EQ(RowCache::MemoryInUse(), before);
}

TEST(RowOrder, ACheckpointThatThrowsStopsTheSort)
{
    RowCache cache(1);
    // 7919 shares no factor with 100000, so every number from 0 to 99999 occurs once, in scattered
    // order.
    for (int i = 0; i < 100000; ++i)
        cache.AppendCell(std::to_string(i * 7919 % 100000), false, false);
    int calls = 0;
    EXPECT_THROW(SortedRows(cache, nullptr, 0, CellKind::Exact, false, kByteOrder,
                            [&calls] {
                                // Letting the first call pass shows that the checkpoint is called
                                // again during the work, not just once at the start.
                                if (++calls == 2)
                                    throw Exception("stopped");
                            }),
                 Exception);
}

TEST(RowSearch, FindsTextInAnyColumnOrOneWithOrWithoutCase)
{
    RowCache cache(2);
    Fill(cache, {Value("Zażółć GĘŚLĄ"), Value("x"),             // 0
                 kNull, Value("gęślą jaźń"),                    // 1
                 Value("ПРИВЕТ"), Value("Straße"),              // 2
                 Value("nothing"), kNull,                       // 3
                 CellView{"cut gęś", false, true}, Value("")}); // 4
    const auto find = [&](const char* text, std::optional<std::size_t> column, bool matchCase) {
        return MatchingPositions(cache, nullptr, RowSearch{text, column, matchCase}, {});
    };
    using V = std::vector<std::uint32_t>;
    EXPECT_EQ(find("gęślą", std::nullopt, false), (V{0, 1}));
    // Row 4 is found although its value was cut: the text that was kept is searched like any
    // other.
    EXPECT_EQ(find("GĘŚ", std::nullopt, false), (V{0, 1, 4}));
    // Row 0 has the word in capitals only, so it drops out when case counts.
    EXPECT_EQ(find("gęś", std::nullopt, true), (V{1, 4}));
    // Row 1 has the word in its second column and a NULL in the first, so a search of column 0
    // leaves it out.
    EXPECT_EQ(find("gęślą", 0, false), (V{0}));
    EXPECT_EQ(find("привет", std::nullopt, false), (V{2}));
    EXPECT_EQ(find("STRASSE", std::nullopt, false), (V{})); // ß is not folded to ss
    EXPECT_EQ(find("null", std::nullopt, false), (V{}));    // a NULL has no text
    // An empty text is contained in every string, yet the search finds nothing for it.
    EXPECT_EQ(find("", std::nullopt, false), (V{}));
    // Positions in a view, mapped back to rows.
    const auto view = std::make_shared<RowOrder>(V{4, 3, 1, 0});
    // The view lists rows 4, 3, 1, 0. Row 3, at position 1, has no match, which leaves positions
    // 0, 2 and 3, and RowsAt turns these into rows 4, 1 and 0.
    const V positions = MatchingPositions(cache, view.get(), RowSearch{"gęś", std::nullopt, false}, {});
    EXPECT_EQ(positions, (V{0, 2, 3}));
    EXPECT_EQ(RowsAt(view.get(), positions)->Rows(), (V{4, 1, 0}));
}

namespace {

// A column of kind, its values drawn from pool (nullptr a NULL), in a cache
// of three columns (the column sorted in the middle) spilled to its file.
struct PoolCase {
    const char* name;
    CellKind kind;
    std::vector<const char*> pool;
};

// The order a plain stable sort by CompareCells gives.
std::vector<std::uint32_t> ReferenceOrder(const RowCache& cache, std::size_t column, CellKind kind, bool descending,
                                          const TextCollation& collation)
{
    const TextOrder text = [&](std::string_view a, std::string_view b) { return collation.Compare(a, b); };
    std::vector<std::uint32_t> rows(cache.RowCount());
    // Starts from row order, which is what the stable sort keeps among equal values.
    std::iota(rows.begin(), rows.end(), 0u);
    std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = CompareCells(cache.Cell(a, column), cache.Cell(b, column), kind, text);
        // Descending swaps the comparison rather than reversing the finished list, which would
        // also reverse the ties.
        return descending ? c > 0 : c < 0;
    });
    return rows;
}

} // namespace

TEST(RowOrder, SortsByKeysInTheOrderOfTheComparison)
{
    using enum CellKind;
    // Each pool holds values that a compact sort key may fail to tell apart or to place: -0.00
    // beside 0, two numbers that differ only in their 21st digit, words among numbers, nan and the
    // infinities, accented letters.
    const PoolCase cases[] = {
        {"decimals of mixed scales",
         Exact,
         {"10.5", "-10.50", "0", "-0.00", "007", "+3", "99", "1.25", "-1.251", nullptr}},
        {"a decimal past a key's digits",
         Exact,
         {"1.5", "12345678901234567890.5", "-2", nullptr, "12345678901234567890"}},
        {"a text among exact numbers", Exact, {"2", "abc", "-1", "10", "Abc", nullptr}},
        {"floating point", Float, {"1e+20", "-2.5E-3", "-0.001", "0", "-0", "nan", "inf", "-inf", "3.25", nullptr}},
        {"a text among floating point", Float, {"1.5", "x", "-3", nullptr}},
        {"times", Time, {"2024-01-02 10:00:00", "2024-01-02 09:59:59.999", "2023-12-31", "10:00:00.5", nullptr}},
        {"Polish text",
         Text,
         {"żb", "ąb", "m", "ab", "źa", "łm", "Łm", "b", "śa", "lz", "za", "ac", "ta", "sz", "", "Ab", nullptr}},
    };
    const TextCollation polish("pl_PL");
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::CacheLimit limit(1u << 20);
        RowCache cache(3);
        RowCache incoming(3);
        constexpr std::size_t kRows = 30000;
        for (std::size_t r = 0; r < kRows; ++r) {
            // Few values over 30000 rows give long runs of ties. The r / 13 term shifts the
            // pattern every 13 rows: in a pool of ten, row 1 takes value 9 and row 13 value 8.
            const char* value = c.pool[(r * 7919 + r / 13) % c.pool.size()];
            incoming.AppendCell(std::to_string(r), false, false);
            incoming.AppendCell(value ? value : "", value == nullptr, false);
            // Padding of 0 to 160 bytes makes rows of uneven length and carries the cache past its
            // 1 MiB limit.
            incoming.AppendCell(std::string(r % 5 * 40, 'x'), false, false);
            if (incoming.RowCount() == 700) {
                cache.Append(incoming);
                incoming.ContinueAfter(cache);
            }
        }
        // The batches of 700 do not divide 30000, so the last 600 rows are handed over here.
        cache.Append(incoming);
        ASSERT_GT(cache.FileBytes(), 0u);
        for (const bool descending : {false, true}) {
            EXPECT_EQ(Rows(*SortedRows(cache, nullptr, 1, c.kind, descending, polish, {})),
                      ReferenceOrder(cache, 1, c.kind, descending, polish))
                << (descending ? "descending" : "ascending");
        }
    }
    // The collation keys order Polish text as a Polish reader does, and as the comparison does.
    std::string a;
    std::string b;
    // AppendKey adds to the string it is given, so each key starts from an empty one of its own.
    polish.AppendKey("łm", a);
    polish.AppendKey("m", b);
    // Keys are compared as plain bytes. In UTF-8 the first byte of ł is above m, so the texts
    // themselves would sort the other way round.
    EXPECT_LT(a, b);
    EXPECT_LT(polish.Compare("łm", "m"), 0);
    // In Polish ł is a letter of its own after l, so it outweighs the second letters, where m
    // comes before z.
    EXPECT_GT(polish.Compare("łm", "lz"), 0);
}

TEST(RowSearch, TheSearchOfTheKeptBytesFindsWhatAFoldedSearchOfEachCellFinds)
{
    // Values whose bytes meet a needle across a cell's end, a head, a long
    // value's head and a NULL; the search of the kept bytes against a plain
    // search of each folded cell.
    const std::vector<const char*> pool = {"abc",
                                           "xab",
                                           "cx",
                                           "ABC",
                                           "a",
                                           "bc",
                                           "Ab\x03"
                                           "c",
                                           nullptr,
                                           "",
                                           "zażółć abc"};
    test::CacheLimit limit(1u << 20);
    RowCache cache(3);
    RowCache incoming(3);
    constexpr std::size_t kRows = 60000;
    for (std::size_t r = 0; r < kRows; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            const char* value = pool[(r * 31 + c * 7 + r / 11) % pool.size()];
            std::string text = value ? value : "";
            if ((r + c) % 97 == 0)
                text = std::string(300, 'q') + text; // a long value's head
            // A NULL cell can be given the long text too, and must still never match.
            incoming.AppendCell(text, value == nullptr, (r + c) % 89 == 0);
        }
        if (incoming.RowCount() == 500) {
            cache.Append(incoming);
            incoming.ContinueAfter(cache);
        }
    }
    cache.Append(incoming);
    ASSERT_GT(cache.FileBytes(), 0u);
    // Holds every row, but in descending order of column 1, so a position and its row number
    // differ and mixing them up shows.
    const auto view = std::make_shared<RowOrder>(ReferenceOrder(cache, 1, CellKind::Text, true, TextCollation()));
    // No value contains "abcabc" or "c\x03", so a hit would come from bytes that cross from one
    // cell into the next or belong to no text. The split literals are needed because \x takes in
    // every hex digit after it, and c is one.
    for (const char* needle : {"abc", "ABC", "bc",
                               "b\x03"
                               "c",
                               "c\x03", "\x03", "qa", "x", "abcabc"}) {
        for (const bool matchCase : {false, true}) {
            for (const std::optional<std::size_t> column :
                 {std::optional<std::size_t>(), std::optional<std::size_t>(2)}) {
                for (const RowOrder* within : std::vector<const RowOrder*>{nullptr, view.get()}) {
                    std::vector<std::uint32_t> expected;
                    std::string want;
                    // The needle is folded the same way as the cells below, so both sides of the
                    // plain search are in the same form.
                    if (matchCase)
                        want = needle;
                    else
                        AppendFolded(want, needle);
                    for (std::size_t p = 0; p < (within ? within->Size() : cache.RowCount()); ++p) {
                        const std::size_t row = within ? (*within)[p] : p;
                        // With a column given the loop runs once, from 2 to below 3 here; without
                        // one it covers all three.
                        for (std::size_t c = column.value_or(0); c < (column ? *column + 1 : 3); ++c) {
                            const CellView cell = cache.Cell(row, c);
                            std::string text;
                            if (matchCase)
                                text = cell.text;
                            else
                                AppendFolded(text, cell.text);
                            if (!cell.isNull && text.find(want) != std::string::npos) {
                                expected.push_back(std::uint32_t(p));
                                // A row counts once, however many of its cells match.
                                break;
                            }
                        }
                    }
                    EXPECT_EQ(MatchingPositions(cache, within, RowSearch{needle, column, matchCase}, {}), expected)
                        << "'" << needle << "', case " << matchCase << ", column " << column.value_or(99)
                        << (within ? ", in a view" : "");
                }
            }
        }
    }
}
