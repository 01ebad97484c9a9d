// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/rows/CellRanges.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

using namespace vostrel;

TEST(CellRanges, ACellSelectedTwiceIsOneCell)
{
    // A range is written top, left, bottom, right, with both ends included. In "two that cross",
    // rows 2 and 3 belong to both ranges and merge into columns 0 to 2, leaving rows 0 to 1 and 4
    // to 5 as pieces of their own. A range whose bottom is above its top, or whose right is before
    // its left, holds no cells.
    const struct {
        const char* name;
        std::vector<CellRange> chosen;
        std::vector<CellRange> disjoint;
    } cases[] = {
        {"one range stays that range", {{0, 0, 999999, 3}}, {{0, 0, 999999, 3}}},
        {"a range inside another", {{0, 0, 9, 2}, {2, 1, 4, 1}}, {{0, 0, 9, 2}}},
        {"the same range twice", {{3, 1, 5, 1}, {3, 1, 5, 1}}, {{3, 1, 5, 1}}},
        {"two that cross", {{0, 0, 3, 1}, {2, 1, 5, 2}}, {{0, 0, 1, 1}, {2, 0, 3, 2}, {4, 1, 5, 2}}},
        {"side by side, one run of columns", {{0, 0, 4, 0}, {0, 1, 4, 1}}, {{0, 0, 4, 1}}},
        {"apart, each kept", {{0, 0, 0, 0}, {2, 2, 2, 2}}, {{0, 0, 0, 0}, {2, 2, 2, 2}}},
        {"a row across a column", {{4, 0, 4, 5}, {0, 2, 9, 2}}, {{0, 2, 3, 2}, {4, 0, 4, 5}, {5, 2, 9, 2}}},
        {"no cells", {{5, 0, 4, 1}, {1, 3, 1, 2}}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisjointRanges(c.chosen), c.disjoint) << c.name;

    // Random selections on a small sheet: every cell of theirs once, and no other.
    std::mt19937 random(20270103);
    for (int round = 0; round < 2000; ++round) {
        std::vector<CellRange> chosen(1 + random() % 6);
        std::set<std::pair<std::size_t, std::size_t>> cells;
        for (CellRange& b : chosen) {
            // Rows stay within 0 to 15 and columns within 0 to 10, so up to six ranges often
            // overlap or touch.
            b.top = random() % 12;
            b.bottom = b.top + random() % 5;
            b.left = random() % 8;
            b.right = b.left + random() % 4;
            for (std::size_t r = b.top; r <= b.bottom; ++r)
                for (std::size_t col = b.left; col <= b.right; ++col)
                    cells.emplace(r, col);
        }
        const std::vector<CellRange> disjoint = DisjointRanges(chosen);
        // The set built below would swallow a cell that two ranges share, so a duplicate can show
        // only in this count.
        ASSERT_EQ(CellCount(disjoint), cells.size()) << "round " << round;
        std::set<std::pair<std::size_t, std::size_t>> covered;
        for (const CellRange& b : disjoint)
            for (std::size_t r = b.top; r <= b.bottom; ++r)
                for (std::size_t col = b.left; col <= b.right; ++col)
                    covered.emplace(r, col);
        // Equal sets rule out both a lost cell and an added one.
        ASSERT_EQ(covered, cells) << "round " << round;
    }
}
