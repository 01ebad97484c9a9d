// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one reading of a whole result (TQuery::ReadRows): which rows it hands
// on and in what order, and the sink it hands them to. Every format a result
// is written in, the grid's copy and the plan are sinks; none of them walks
// the rows, fetches, or looks at a cancel itself.
#include "workbench/engine/FieldTypes.h"
#include "workbench/rows/RowCache.h"
#include "workbench/rows/RowOrder.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace vostrel {

// What the one reading of a whole result hands its rows to, in order, on the engine thread.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Once, before the first row: the result's fields.
    virtual void Begin(const std::vector<TField>& fields) = 0;
    // One row: fields.size() cells, in the order the rows are read.
    virtual void Row(const CellView* cells) = 0;
    // Once, after the last row, when nothing failed and nothing was stopped: put the output in place.
    virtual void End() = 0;
};

// Rows [from, to) of the rows fetched.
struct RowSpan {
    std::size_t from = 0;
    std::size_t to = 0;
};

// Which rows a reading hands on, and in what order: the whole result, spans
// of the rows fetched, or rows by their numbers in any order (a sorted or
// filtered view's). Rows with consecutive numbers are read from the cache
// together however they were asked for.
class RowsToRead {
public:
    // Every row fetched so far, then, when fetchRest, the rest of the result:
    // fetched a block at a time, each block handed on as it comes and kept
    // by the query as FetchMore's rows are.
    static RowsToRead All(bool fetchRest)
    {
        RowsToRead rows;
        rows.all_ = true;
        rows.fetchRest_ = fetchRest;
        return rows;
    }
    // The rows of each span, span after span.
    static RowsToRead Spans(std::vector<RowSpan> spans)
    {
        RowsToRead rows;
        rows.spans_ = std::move(spans);
        return rows;
    }
    // The rows numbered in numbers, in that order.
    static RowsToRead Numbered(const std::vector<std::size_t>& numbers)
    {
        RowsToRead rows;
        for (const std::size_t n : numbers) {
            if (!rows.spans_.empty() && rows.spans_.back().to == n)
                ++rows.spans_.back().to;
            else
                rows.spans_.push_back({n, n + 1});
        }
        return rows;
    }

    // The rows a sorted or filtered view shows at each span of positions, in
    // the view's order.
    static RowsToRead Shown(const RowOrder& order, const std::vector<RowSpan>& positions)
    {
        RowsToRead rows;
        for (const RowSpan& span : positions) {
            for (std::size_t p = span.from; p < span.to && p < order.Size(); ++p) {
                const std::size_t n = order[p];
                if (!rows.spans_.empty() && rows.spans_.back().to == n)
                    ++rows.spans_.back().to;
                else
                    rows.spans_.push_back({n, n + 1});
            }
        }
        return rows;
    }

    bool FetchesRest() const { return all_ && fetchRest_; }
    // The runs of consecutive rows to read from fetched rows, in order.
    std::vector<RowSpan> Runs(std::size_t fetched) const
    {
        if (all_)
            return {{0, fetched}};
        return spans_;
    }

private:
    RowsToRead() = default;
    bool all_ = false;
    bool fetchRest_ = false;
    std::vector<RowSpan> spans_;
};

} // namespace vostrel
