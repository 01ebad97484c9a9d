// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copy of cells chosen in the grid, for the clipboard: tab-separated
// text with a header line of the columns' names, each value as the CSV
// export writes it (a NULL as nothing, an empty text as "", a field with a
// tab, a double quote or a line break quoted), and the same cells as an HTML
// table, which keeps a tab or a line break inside its cell. A value cut at
// BLOB SIZE is given as it was fetched, without the grid's note, and counted.
// The copy is a sink of the one reading of the result: its memory grows
// with the text made, not with the number of cells chosen.
#include "workbench/engine/RowSink.h"
#include "workbench/rows/CellRanges.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vostrel {

class TQuery;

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
// empty where that row's cell in it is not chosen. Row throws Exception
// when the two texts together would pass kMaxSelectionCopyBytes.
class SelectionCopy : public RowSink {
public:
    // ranges among rowCount rows of columns columns; what lies outside them is not chosen.
    SelectionCopy(const std::vector<CellRange>& ranges, std::size_t rowCount, std::size_t columns);

    // No cell is chosen: there is nothing to read, and the copy is empty.
    bool Empty() const { return bands_.empty(); }
    // The rows holding a chosen cell, in grid order: what the reading hands on.
    RowsToRead Rows(const RowOrder* shown = nullptr) const;
    // The columns holding a chosen cell, in order.
    const std::vector<std::size_t>& Columns() const { return columns_; }

    // The header line of the chosen columns' names.
    void Begin(const std::vector<TField>& fields) override;
    void Row(const CellView* cells) override;
    void End() override;
    // The texts made, once ended.
    SelectionText Take() { return std::move(copy_); }

private:
    // Rows [from, to) have the same chosen columns: chosen[i] for columns_[i].
    struct RowBand {
        std::size_t from = 0;
        std::size_t to = 0;
        std::vector<char> chosen;
    };
    // The rows of ranges cut where the columns chosen change, each band with
    // the columns chosen in it; bands with none are left out.
    static std::vector<RowBand> Bands(const std::vector<CellRange>& ranges, const std::vector<std::size_t>& columns);
    void EndLine();

    std::vector<std::size_t> columns_; // the columns holding a chosen cell, in order
    std::vector<RowBand> bands_;
    std::size_t band_ = 0;   // the band of the next row
    std::size_t inBand_ = 0; // rows of it handed on
    SelectionText copy_;
};

// The copy of the cells in ranges among query's rows fetched so far, made on
// the engine thread while the caller waits, so that a copy of a million rows
// can be watched and stopped; nothing is fetched meanwhile. Empty when the
// query is closed or no cell is chosen. Throws Exception when stopped or too large.
// With shown, the ranges are of the rows a sorted or filtered view shows.
SelectionText CopySelection(TQuery& query, const std::vector<CellRange>& ranges, const RowOrder* shown = nullptr);

// What a copy may take: the text and the HTML together.
inline constexpr std::size_t kMaxSelectionCopyBytes = std::size_t(256) << 20;
// Throws the Exception of a copy that passes kMaxSelectionCopyBytes.
[[noreturn]] void ThrowSelectionTooLarge();

} // namespace vostrel
