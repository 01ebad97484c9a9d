// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/rows/RowCache.h"

#include "tests/support/CacheLimit.h"
#include "tests/support/RowCacheRows.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace vostrel;

// Texts are appended to, not made as a literal + a string: MinGW GCC 12
// at -O3 takes that for an overlapping copy (a false -Wrestrict).

TEST(RowCache, KeepsTextAndFlagsAcrossManyChunks)
{
    RowCache cache(3);
    const std::size_t rows = 10000; // several chunks
    for (std::size_t r = 0; r < rows; ++r) {
        cache.AppendCell(std::to_string(r), false, false);
        cache.AppendCell(r % 7 == 0 ? "" : std::string("v").append(std::to_string(r)), r % 7 == 0, false);
        cache.AppendCell(std::string(r % 5, 'x'), false, r % 11 == 0);
    }
    ASSERT_EQ(cache.RowCount(), rows);
    for (const std::size_t r : std::initializer_list<std::size_t>{0, 1, 4095, 4096, 4097, 7777, rows - 1}) {
        EXPECT_EQ(cache.Cell(r, 0).text, std::to_string(r));
        EXPECT_EQ(cache.Cell(r, 1).isNull, r % 7 == 0) << r;
        EXPECT_EQ(cache.Cell(r, 2).text.size(), r % 5);
        EXPECT_EQ(cache.Cell(r, 2).truncated, r % 11 == 0) << r;
        EXPECT_FALSE(cache.Cell(r, 0).isNull);
    }
    EXPECT_TRUE(cache.Cell(rows, 0).text.empty());
}

TEST(RowCache, LongCellsAndManyColumns)
{
    const std::size_t columns = 1600;
    RowCache cache(columns);
    const std::string big(200000, 'b');
    for (int r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            cache.AppendCell(c == 7 ? std::string_view(big)
                                    : std::string_view(std::string("c").append(std::to_string(c))),
                             false, c == 7);
    ASSERT_EQ(cache.RowCount(), 3u);
    EXPECT_EQ(cache.Cell(2, 7).text.size(), big.size());
    EXPECT_TRUE(cache.Cell(2, 7).truncated);
    EXPECT_EQ(cache.Cell(2, 1599).text, "c1599");
    EXPECT_EQ(cache.Cell(1, 8).text, "c8");
}

TEST(RowCache, NullAndEmptyStringStayApart)
{
    RowCache cache(2);
    cache.AppendCell("", true, false);
    cache.AppendCell("", false, false);
    EXPECT_TRUE(cache.Cell(0, 0).isNull);
    EXPECT_FALSE(cache.Cell(0, 1).isNull);
}

// Every length around the edges of a cell's one-byte head, with each flag,
// between neighbours that must be found past it.
TEST(RowCache, EveryLengthAndFlagAtTheEdgesOfTheCellHeadComesBack)
{
    struct Case {
        std::size_t size;
        bool isNull;
        bool truncated;
    };
    // The 14 lengths with both values of each flag make 56 rows. Null cells with text are among
    // them: the flag must not cost the cell its bytes.
    std::vector<Case> cases;
    for (const std::size_t size : {0, 1, 31, 32, 127, 128, 252, 253, 254, 255, 256, 16383, 16384, 70000})
        for (const bool isNull : {false, true})
            for (const bool truncated : {false, true})
                cases.push_back({size, isNull, truncated});
    RowCache cache(3);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cache.AppendCell("before " + std::to_string(i), false, false);
        // The letter changes with the row, so a cell of the right length from the row before does
        // not pass: row 0 holds "a", row 1 "b", row 26 "a" again.
        cache.AppendCell(std::string(cases[i].size, char('a' + i % 26)), cases[i].isNull, cases[i].truncated);
        cache.AppendCell("after " + std::to_string(i), false, i % 2 == 1);
    }
    ASSERT_EQ(cache.RowCount(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "size " << c.size << " null " << c.isNull << " cut " << c.truncated);
        EXPECT_EQ(cache.Cell(i, 0).text, "before " + std::to_string(i));
        const CellView cell = cache.Cell(i, 1);
        EXPECT_EQ(cell.text, std::string(c.size, char('a' + i % 26)));
        EXPECT_EQ(cell.isNull, c.isNull);
        EXPECT_EQ(cell.truncated, c.truncated);
        const CellView after = cache.Cell(i, 2);
        EXPECT_EQ(after.text, "after " + std::to_string(i));
        EXPECT_FALSE(after.isNull);
        EXPECT_EQ(after.truncated, i % 2 == 1);
        // The whole row at once, as an export reads it, is the same cells.
        CellView row[3];
        // The array needs a place for each column of each row asked for, here three for one row;
        // the result is the number of rows filled.
        ASSERT_EQ(cache.RowCells(i, 1, row), 1u);
        for (std::size_t column = 0; column < 3; ++column) {
            const CellView one = cache.Cell(i, column);
            EXPECT_EQ(row[column].text, one.text) << column;
            EXPECT_EQ(row[column].isNull, one.isNull) << column;
            EXPECT_EQ(row[column].truncated, one.truncated) << column;
        }
    }
}

// The cell "half" would be column 0 of row 1. Unless it is dropped, "d" lands in column 1 and
// every later cell is shifted by one.
TEST(RowCache, APartialRowIsDroppedWhole)
{
    RowCache cache(3);
    cache.AppendCell("a", false, false);
    cache.AppendCell("b", false, false);
    cache.AppendCell("c", false, false);
    cache.AppendCell("half", false, false);
    EXPECT_EQ(cache.RowCount(), 1u);
    cache.DropPartialRow();
    cache.AppendCell("d", false, false);
    cache.AppendCell("e", false, false);
    cache.AppendCell("f", false, false);
    ASSERT_EQ(cache.RowCount(), 2u);
    EXPECT_EQ(cache.Cell(1, 0).text, "d");
    EXPECT_EQ(cache.Cell(0, 2).text, "c");
}

TEST(RowCache, CostsLittleMoreThanTheText)
{
    RowCache cache(10);
    std::size_t text = 0;
    for (int r = 0; r < 100000; ++r)
        for (int c = 0; c < 10; ++c) {
            const std::string v = "value " + std::to_string(r * 10 + c);
            text += v.size();
            cache.AppendCell(v, false, false);
        }
    // One length byte per short cell and 4 bytes per row on top of the text,
    // and the slack of one open chunk.
    EXPECT_LT(cache.MemoryBytes(), text + 100000 * 10 + 100000 * 4 + (1u << 20));

    // Names and notes of tens to hundreds of characters keep a one-byte head too.
    RowCache longer(10);
    std::size_t longerText = 0;
    for (int r = 0; r < 10000; ++r)
        for (int c = 0; c < 10; ++c) {
            // The lengths run from 30 to 253. A second head byte in each of the 100000 cells would
            // add 100000 bytes, more than the 65536 of slack allowed below.
            const std::string v(std::size_t(30 + (r * 10 + c) % 224), 'n');
            longerText += v.size();
            longer.AppendCell(v, false, false);
        }
    EXPECT_LT(longer.MemoryBytes(), longerText + 10000 * 10 + 10000 * 4 + (64u << 10));
}

TEST(RowCache, RowsFetchedInSmallCallsFillLargeBlocks)
{
    RowCache cache(3);
    test::FetchInCalls(cache, 60000, 1000);
    test::ExpectRows(cache, 60000);
    EXPECT_EQ(cache.FileBytes(), 0u);
    // Rows continue in the blocks before: what is held is the rows, not 60 part-filled blocks.
    EXPECT_LT(RowCache::MemoryInUse(), cache.MemoryBytes() + (16u << 20));
}

TEST(RowCache, RowsPastTheMemoryLimitComeBackExactly)
{
    test::CacheLimit limit(2u << 20);
    RowCache cache(3);
    test::FetchInCalls(cache, 40000, 1000);
    // Enough must have gone to the file that reading all the rows back really goes through it.
    EXPECT_GT(cache.FileBytes(), cache.MemoryBytes() / 2);
    EXPECT_LE(RowCache::MemoryInUse(), limit.bytes);
    test::ExpectRows(cache, 40000);
    // A row of many long cells straddles blocks in the file.
    RowCache wide(300);
    for (std::size_t c = 0; c < 300; ++c)
        wide.AppendCell(std::string(20000, char('A' + c % 26)), false, c == 299);
    // The last cell is filled with "N", since 299 % 26 is 13; finding it means passing the 299
    // long cells before it.
    EXPECT_EQ(wide.Cell(0, 299).text, std::string(20000, char('A' + 299 % 26)));
    EXPECT_TRUE(wide.Cell(0, 299).truncated);
}
