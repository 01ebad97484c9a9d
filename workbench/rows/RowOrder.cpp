// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/rows/RowOrder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace vostrel {

namespace {

// How many comparisons or rows pass between two checkpoints.
constexpr std::size_t kStopEvery = 1u << 16;

void Check(const Checkpoint& checkpoint)
{
    if (checkpoint)
        checkpoint();
}

std::vector<std::uint32_t> RowsOf(const RowCache& cache, const RowOrder* within)
{
    if (within)
        return within->Rows();
    std::vector<std::uint32_t> rows(cache.RowCount());
    std::iota(rows.begin(), rows.end(), std::uint32_t(0));
    return rows;
}

bool Contains(std::string_view text, std::string_view needle)
{
    if (needle.size() > text.size())
        return false;
    return memmem(text.data(), text.size(), needle.data(), needle.size()) != nullptr;
}

} // namespace

RowOrder::RowOrder(std::vector<std::uint32_t> rows) : rows_(std::move(rows))
{
    rows_.shrink_to_fit();
    RowCache::CountMemory(rows_.capacity() * sizeof(std::uint32_t));
}

RowOrder::~RowOrder() { RowCache::UncountMemory(rows_.capacity() * sizeof(std::uint32_t)); }

std::shared_ptr<const RowOrder> SortedRows(const RowCache& cache, const RowOrder* within, std::size_t column,
                                           CellKind kind, bool descending, const TextOrder& text,
                                           const Checkpoint& checkpoint)
{
    std::vector<std::uint32_t> rows = RowsOf(cache, within);
    std::size_t compared = 0;
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        if (++compared % kStopEvery == 0)
            Check(checkpoint);
        const int c = CompareCells(cache.Cell(a, column), cache.Cell(b, column), kind, text);
        return descending ? c > 0 : c < 0;
    };
    std::stable_sort(rows.begin(), rows.end(), before);
    Check(checkpoint);
    return std::make_shared<const RowOrder>(std::move(rows));
}

std::vector<std::uint32_t> MatchingPositions(const RowCache& cache, const RowOrder* within, const RowSearch& search,
                                             const Checkpoint& checkpoint)
{
    std::vector<std::uint32_t> found;
    const std::size_t columns = cache.Columns();
    if (search.text.empty() || columns == 0 || (search.column && *search.column >= columns))
        return found;
    std::string needle;
    if (search.matchCase)
        needle = search.text;
    else
        AppendFolded(needle, search.text);
    const std::size_t count = within ? within->Size() : cache.RowCount();
    const std::size_t first = search.column.value_or(0);
    const std::size_t last = search.column ? first + 1 : columns;
    std::string folded;
    std::vector<CellView> cells(columns);
    for (std::size_t position = 0; position < count; ++position) {
        if (position % kStopEvery == 0)
            Check(checkpoint);
        const std::size_t row = within ? (*within)[position] : position;
        cache.RowCells(row, 1, cells.data());
        for (std::size_t c = first; c < last; ++c) {
            const CellView& cell = cells[c];
            if (cell.isNull)
                continue;
            bool match = false;
            if (search.matchCase) {
                match = Contains(cell.text, needle);
            } else {
                folded.clear();
                AppendFolded(folded, cell.text);
                match = Contains(folded, needle);
            }
            if (match) {
                found.push_back(std::uint32_t(position));
                break;
            }
        }
    }
    Check(checkpoint);
    return found;
}

std::shared_ptr<const RowOrder> RowsAt(const RowOrder* within, std::vector<std::uint32_t> positions)
{
    if (within)
        for (std::uint32_t& p : positions)
            p = std::uint32_t((*within)[p]);
    return std::make_shared<const RowOrder>(std::move(positions));
}

} // namespace vostrel
