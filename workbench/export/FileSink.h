// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result written to a file: every format's writer is a sink of the one
// reading of the result, and says afterwards what it wrote.
#include "workbench/engine/RowSink.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace vostrel {

class TQuery;

// What a finished export wrote.
struct ExportSummary {
    std::size_t rows = 0;
    // Values cut at BLOB SIZE, written as they are held.
    std::size_t cutValues = 0;
    // Texts cut to what a cell of the format holds (a spreadsheet's 32,767 characters).
    std::size_t cutToCell = 0;
};

// A sink that writes a file under a temporary name and puts it in place at
// End; a sink that goes without End leaves the file as it was. (The text
// formats write into a string the same way, for the copy.)
class FileSink : public RowSink {
public:
    // What was written so far: all of it, once ended.
    virtual ExportSummary Summary() const = 0;
};

// Writes the whole of query's result with the sink make gives: the rows
// fetched so far, then the rest of the cursor as it comes (the progress
// window says "saving to a file"). The sink is made on the engine thread
// when the reading begins, so that a reading stopped before it began (a
// cancel while work before it runs) makes no file at all, even while the
// call waits in the engine's queue after the caller has been told.
// Throws as TQuery::ReadRows does, or as make does; the file is left as it
// was then. With shown (a sorted or filtered view of the whole result), the
// rows it shows, in its order.
using FileSinkMaker = std::function<std::shared_ptr<FileSink>()>;
ExportSummary SaveResult(TQuery& query, FileSinkMaker make, const RowOrder* shown = nullptr);

} // namespace vostrel
