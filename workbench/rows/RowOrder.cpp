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
#ifdef _WIN32
    // The Windows C library has no memmem.
    return text.find(needle) != std::string_view::npos;
#else
    return memmem(text.data(), text.size(), needle.data(), needle.size()) != nullptr;
#endif
}

} // namespace

RowOrder::RowOrder(std::vector<std::uint32_t> rows) : rows_(std::move(rows))
{
    rows_.shrink_to_fit();
    RowCache::CountMemory(rows_.capacity() * sizeof(std::uint32_t));
}

RowOrder::~RowOrder() { RowCache::UncountMemory(rows_.capacity() * sizeof(std::uint32_t)); }

// Memory counted with the row caches' while it lives.
class CountedBytes {
public:
    explicit CountedBytes(std::size_t bytes) : bytes_(bytes) { RowCache::CountMemory(bytes_); }
    ~CountedBytes() { RowCache::UncountMemory(bytes_); }
    CountedBytes(const CountedBytes&) = delete;
    CountedBytes& operator=(const CountedBytes&) = delete;

private:
    std::size_t bytes_;
};

std::shared_ptr<const RowOrder> SortedRows(const RowCache& cache, const RowOrder* within, std::size_t column,
                                           CellKind kind, bool descending, const TextOrder& text,
                                           const Checkpoint& checkpoint)
{
    std::vector<std::uint32_t> rows = RowsOf(cache, within);
    // The column's cells found once for the sort, not at each comparison
    // (a row is found by stepping over the cells before it): held only
    // while it runs, and counted as the rows are.
    const CountedBytes counted(rows.size() * (sizeof(CellView) + sizeof(std::uint32_t)));
    std::vector<CellView> cells(rows.size());
    for (std::size_t p = 0; p < rows.size(); ++p) {
        if (p % kStopEvery == 0)
            Check(checkpoint);
        cells[p] = cache.Cell(rows[p], column);
    }
    std::vector<std::uint32_t> positions(rows.size());
    std::iota(positions.begin(), positions.end(), std::uint32_t(0));
    std::size_t compared = 0;
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        if (++compared % kStopEvery == 0)
            Check(checkpoint);
        const int c = CompareCells(cells[a], cells[b], kind, text);
        return descending ? c > 0 : c < 0;
    };
    std::stable_sort(positions.begin(), positions.end(), before);
    Check(checkpoint);
    for (std::uint32_t& p : positions)
        p = rows[p];
    return std::make_shared<const RowOrder>(std::move(positions));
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
