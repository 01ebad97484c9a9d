// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rows of the row cache's tests: every kind of value, NULL and cut flag, put
// in the way a query puts them, and checked cell by cell.
#include "workbench/rows/RowCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vostrel::test {

// The cells of row r of the spill tests: every kind of value, NULL and cut flag.
struct Expected {
    std::string text;
    bool isNull;
    bool truncated;
};
// Texts are appended to, not made as a literal + a string: MinGW GCC 12
// at -O3 takes that for an overlapping copy (a false -Wrestrict).
inline Expected CellOf(std::size_t r, std::size_t c)
{
    switch (c) {
    case 0:
        return {std::to_string(r), false, false};
    case 1:
        return r % 7 == 0 ? Expected{"", true, false}
                          : Expected{std::string("v").append(std::to_string(r)), false, false};
    default:
        return {std::string(r % 97 * 13, char('a' + r % 26)), false, r % 11 == 0};
    }
}

// Fills main the way a query does: small calls, each into a cache that goes on after main's rows.
inline void FetchInCalls(RowCache& main, std::size_t rows, std::size_t perCall)
{
    RowCache incoming(3);
    for (std::size_t r = 0; r < rows;) {
        incoming.ContinueAfter(main);
        for (const std::size_t end = std::min(rows, r + perCall); r < end; ++r)
            for (std::size_t c = 0; c < 3; ++c) {
                const Expected e = CellOf(r, c);
                incoming.AppendCell(e.text, e.isNull, e.truncated);
            }
        main.Append(incoming);
    }
}

inline void ExpectRows(const RowCache& cache, std::size_t rows)
{
    ASSERT_EQ(cache.RowCount(), rows);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < 3; ++c) {
            const Expected e = CellOf(r, c);
            const CellView cell = cache.Cell(r, c);
            ASSERT_TRUE(cell.text == e.text && cell.isNull == e.isNull && cell.truncated == e.truncated)
                << "row " << r << " column " << c;
        }
    // Many rows at a time, as an export reads them: some at every call
    // until the last row, never past the end of a block.
    CellView batch[7 * 3];
    for (std::size_t r = 0; r < rows;) {
        const std::size_t got = cache.RowCells(r, 7, batch);
        ASSERT_TRUE(got > 0 && got <= 7) << "row " << r << " gave " << got;
        for (std::size_t i = 0; i < got * 3; ++i) {
            const Expected e = CellOf(r + i / 3, i % 3);
            const CellView& cell = batch[i];
            ASSERT_TRUE(cell.text == e.text && cell.isNull == e.isNull && cell.truncated == e.truncated)
                << "row " << r + i / 3 << " column " << i % 3 << " of a batch from row " << r;
        }
        r += got;
    }
    EXPECT_EQ(cache.RowCells(rows, 7, batch), 0u);
}

} // namespace vostrel::test
