// SPDX-License-Identifier: GPL-3.0-or-later
// The order of a column's values by its type, a sorted view of a result's
// rows (also of one spilled to its file), and a search of its cells.
#include "workbench/rows/RowOrder.h"
#include "systools/Exception.h"
#include "tests/support/CacheLimit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vostrel;

namespace {

const TextOrder kBytes = [](std::string_view a, std::string_view b) { return a.compare(b); };

CellView Value(const char* text) { return CellView{text, false, false}; }
const CellView kNull{{}, true, false};

struct CompareCase {
    CellKind kind;
    CellView a;
    CellView b;
    int expected;
};

// One column of cells, in the order given.
void Fill(RowCache& cache, const std::vector<CellView>& cells)
{
    for (const CellView& cell : cells)
        cache.AppendCell(cell.text, cell.isNull, cell.truncated);
}

std::vector<std::uint32_t> Rows(const RowOrder& order) { return order.Rows(); }

} // namespace

TEST(CellOrder, ValuesCompareByTheirKindNotByTheirText)
{
    using enum CellKind;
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
    const auto up = SortedRows(cache, nullptr, 0, CellKind::Exact, false, kBytes, {});
    EXPECT_EQ(Rows(*up), (std::vector<std::uint32_t>{1, 5, 3, 2, 6, 0, 4, 7}));
    const auto down = SortedRows(cache, nullptr, 0, CellKind::Exact, true, kBytes, {});
    EXPECT_EQ(Rows(*down), (std::vector<std::uint32_t>{7, 0, 4, 2, 6, 3, 1, 5}));
    // A sort of a view sorts its rows only, and the ties keep the view's order.
    const auto within = std::make_shared<RowOrder>(std::vector<std::uint32_t>{6, 4, 2, 0});
    EXPECT_EQ(Rows(*SortedRows(cache, within.get(), 0, CellKind::Exact, false, kBytes, {})),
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
        incoming.AppendCell(std::to_string(n) + (r % 2 ? ".0" : ".00"), false, false);
        if (incoming.RowCount() == 1000) {
            cache.Append(incoming);
            incoming.ContinueAfter(cache);
        }
    }
    cache.Append(incoming);
    ASSERT_GT(cache.FileBytes(), 0u);
    const std::size_t before = RowCache::MemoryInUse();
    {
        const auto order = SortedRows(cache, nullptr, 0, CellKind::Exact, false, kBytes, {});
        EXPECT_EQ(RowCache::MemoryInUse(), before + kRows * sizeof(std::uint32_t));
        ASSERT_EQ(order->Size(), kRows);
        for (std::size_t i = 1; i < kRows; ++i) {
            const int c = CompareDecimals(cache.Cell((*order)[i - 1], 0).text, cache.Cell((*order)[i], 0).text);
            ASSERT_TRUE(c < 0 || (c == 0 && (*order)[i - 1] < (*order)[i])) << "at " << i;
        }
    }
    EXPECT_EQ(RowCache::MemoryInUse(), before);
}

TEST(RowOrder, ACheckpointThatThrowsStopsTheSort)
{
    RowCache cache(1);
    for (int i = 0; i < 100000; ++i)
        cache.AppendCell(std::to_string(i * 7919 % 100000), false, false);
    int calls = 0;
    EXPECT_THROW(SortedRows(cache, nullptr, 0, CellKind::Exact, false, kBytes,
                            [&calls] {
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
    EXPECT_EQ(find("GĘŚ", std::nullopt, false), (V{0, 1, 4}));
    EXPECT_EQ(find("gęś", std::nullopt, true), (V{1, 4}));
    EXPECT_EQ(find("gęślą", 0, false), (V{0}));
    EXPECT_EQ(find("привет", std::nullopt, false), (V{2}));
    EXPECT_EQ(find("STRASSE", std::nullopt, false), (V{})); // ß is not folded to ss
    EXPECT_EQ(find("null", std::nullopt, false), (V{}));    // a NULL has no text
    EXPECT_EQ(find("", std::nullopt, false), (V{}));
    // Positions in a view, mapped back to rows.
    const auto view = std::make_shared<RowOrder>(V{4, 3, 1, 0});
    const V positions = MatchingPositions(cache, view.get(), RowSearch{"gęś", std::nullopt, false}, {});
    EXPECT_EQ(positions, (V{0, 2, 3}));
    EXPECT_EQ(RowsAt(view.get(), positions)->Rows(), (V{4, 1, 0}));
}
