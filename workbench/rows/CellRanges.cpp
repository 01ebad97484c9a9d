// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/rows/CellRanges.h"

#include <algorithm>
#include <utility>

namespace vostrel {

std::vector<CellRange> DisjointRanges(const std::vector<CellRange>& ranges)
{
    std::vector<CellRange> valid;
    for (const CellRange& r : ranges)
        if (r.top <= r.bottom && r.left <= r.right)
            valid.push_back(r);
    if (valid.size() <= 1)
        return valid;

    // Every top and every row after a bottom starts a band; each range then
    // covers a band whole or not at all.
    std::vector<std::size_t> starts;
    for (const CellRange& r : valid) {
        starts.push_back(r.top);
        starts.push_back(r.bottom + 1);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

    std::vector<CellRange> out;
    // The rectangles of the band above (none after a band without cells), to run
    // on while the columns stay the same.
    std::size_t bandAbove = 0;
    std::vector<std::pair<std::size_t, std::size_t>> columns, columnsAbove;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        const std::size_t top = starts[i], bottom = starts[i + 1] - 1;
        columns.clear();
        for (const CellRange& r : valid)
            if (r.top <= top && r.bottom >= bottom)
                columns.emplace_back(r.left, r.right);
        std::sort(columns.begin(), columns.end());
        std::size_t merged = 0;
        for (const auto& c : columns) {
            // Columns that overlap or touch are one run of columns.
            if (merged > 0 && c.first <= columns[merged - 1].second + 1)
                columns[merged - 1].second = std::max(columns[merged - 1].second, c.second);
            else
                columns[merged++] = c;
        }
        columns.resize(merged);
        if (!columns.empty() && columns == columnsAbove) {
            for (std::size_t k = bandAbove; k < out.size(); ++k)
                out[k].bottom = bottom;
            continue;
        }
        bandAbove = out.size();
        for (const auto& c : columns)
            out.push_back({top, c.first, bottom, c.second});
        columnsAbove = columns;
    }
    return out;
}

std::size_t CellCount(const std::vector<CellRange>& ranges)
{
    std::size_t cells = 0;
    for (const CellRange& r : ranges)
        if (r.top <= r.bottom && r.left <= r.right)
            cells += (r.bottom - r.top + 1) * (r.right - r.left + 1);
    return cells;
}

} // namespace vostrel
