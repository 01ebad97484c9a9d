// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiving end of the one reading of a whole result: every format
// written and the grid's copy take the rows through it.
#include "workbench/engine/Query.h"
#include "workbench/rows/RowCache.h"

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

} // namespace vostrel
