// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sorted or filtered view of a result's rows: the numbers of the rows
// shown, in the order shown, and nothing else for each row. Its memory is
// counted with the row caches' (RowCache::CountMemory), so that a result
// past the limit keeps the rest of its rows in the file.
#include "workbench/rows/CellOrder.h"
#include "workbench/rows/RowCache.h"
#include "workbench/rows/TextCollation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vostrel {

class RowOrder {
public:
    explicit RowOrder(std::vector<std::uint32_t> rows);
    ~RowOrder();
    RowOrder(const RowOrder&) = delete;
    RowOrder& operator=(const RowOrder&) = delete;

    std::size_t Size() const { return rows_.size(); }
    // The number in the cache of the row shown at position.
    std::size_t operator[](std::size_t position) const { return rows_[position]; }
    const std::vector<std::uint32_t>& Rows() const { return rows_; }

private:
    std::vector<std::uint32_t> rows_;
};

// Called now and then during a long pass: what it throws stops the pass
// (a cancel asked for).
using Checkpoint = std::function<void()>;

// The rows of within (every row of cache where null) sorted by column, its
// values of kind, text in text's order: a stable sort, so that rows alike
// keep their order, in both directions; NULL first when ascending. Each
// value's sort key is made once (an integer of an exact number's digits, a
// floating-point number's bits, a text's collation key), held while the
// sort runs and counted with the rows.
std::shared_ptr<const RowOrder> SortedRows(const RowCache& cache, const RowOrder* within, std::size_t column,
                                           CellKind kind, bool descending, const TextCollation& text,
                                           const Checkpoint& checkpoint);

// What a search looks for: the text, in one column or in any, with regard to
// case or without (see AppendFolded). A NULL never matches; a cut value
// matches on what the cache holds of it.
struct RowSearch {
    std::string text;
    std::optional<std::size_t> column;
    bool matchCase = false;
};

// The positions in within (the rows of cache where null) of the rows that
// match search, in order. A text of ASCII letters, or any text with regard
// to case, is looked for in the bytes the rows are kept in, in one pass.
std::vector<std::uint32_t> MatchingPositions(const RowCache& cache, const RowOrder* within, const RowSearch& search,
                                             const Checkpoint& checkpoint);

// The rows of within whose positions are given, in that order.
std::shared_ptr<const RowOrder> RowsAt(const RowOrder* within, std::vector<std::uint32_t> positions);

} // namespace vostrel
