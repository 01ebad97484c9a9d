// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copy of cells chosen in the grid, for the clipboard: tab-separated
// text with a header line of the columns' names, each value as the CSV
// export writes it (a NULL as nothing, an empty text as "", a field with a
// tab, a double quote or a line break quoted), and the same cells as an HTML
// table, which keeps a tab or a line break inside its cell. A value cut at
// BLOB SIZE is given as it was fetched, without the grid's note, and counted.
// Rows are taken a block at a time, so that the caller can look at a cancel
// between blocks; the memory grows with the text made, not with the number
// of cells chosen.
#include "workbench/engine/FieldTypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vostrel {

class RowCache;

// A rectangle of chosen cells, its bounds included.
struct CellRange {
    std::size_t top = 0;
    std::size_t left = 0;
    std::size_t bottom = 0;
    std::size_t right = 0;
};

struct SelectionText {
    std::string text;
    std::string html;
    // Rows of the selection copied (the header line not counted).
    std::size_t rows = 0;
    // Values cut at BLOB SIZE, copied as they are held.
    std::size_t cutValues = 0;
};

// The text of the cells in ranges (which may overlap), in grid order: a line
// for each row holding a chosen cell, a field for each column holding one,
// empty where that row's cell in it is not chosen. between(rowsSoFar) is
// called after each block of rows and may throw to stop. Throws Exception
// when the two texts together would pass kMaxSelectionCopyBytes.
SelectionText CopySelection(const RowCache& rows, const std::vector<TField>& fields,
                            const std::vector<CellRange>& ranges,
                            const std::function<void(std::size_t rowsSoFar)>& between = {});

// Rows copied between two calls of between.
inline constexpr std::size_t kSelectionCopyBlockRows = 10000;
// What a copy may take: the text and the HTML together.
inline constexpr std::size_t kMaxSelectionCopyBytes = std::size_t(256) << 20;

} // namespace vostrel
