// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cells chosen in the grid, as rectangles of the rows shown. A grid's
// selection can hold rectangles over the same cells (Ctrl+click and
// Ctrl+drag add them over cells already chosen); a cell chosen twice is
// still one cell, copied once and counted and summed once.
#include <cstddef>
#include <vector>

namespace vostrel {

// A rectangle of chosen cells, its bounds included.
struct CellRange {
    std::size_t top = 0;
    std::size_t left = 0;
    std::size_t bottom = 0;
    std::size_t right = 0;
    bool operator==(const CellRange&) const = default;
};

// The cells of ranges, each once, in rectangles that do not overlap: bands
// of rows from the top, each band's columns from the left, a band running on
// as long as its columns stay the same (a single range stays that range).
// Ranges with a bottom above their top or a right left of their left hold no
// cells.
std::vector<CellRange> DisjointRanges(const std::vector<CellRange>& ranges);

// How many cells ranges hold, counting a cell as often as ranges cover it.
std::size_t CellCount(const std::vector<CellRange>& ranges);

} // namespace vostrel
