// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one query: the statement text, its open result's fields, and the rows
// fetched so far. Rows come from a forward-only cursor in blocks, on demand,
// and are kept in a compact cache so that the grid can scroll back.
#include "systools/Ticks.h"
#include "workbench/engine/FieldTypes.h"
#include "workbench/rows/RowCache.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

class TDatabase;
struct CellRange;
struct CsvOptions;
struct SelectionText;

// What a finished export wrote.
struct CsvExportSummary {
    std::size_t rows = 0;
    // Values cut at BLOB SIZE, written as they are held.
    std::size_t cutValues = 0;
};

// The statements of a script handed to the engine thread ahead of the
// window's thread: a statement's open runs only while no statement before
// it has failed and the script has not been stopped.
class TScriptGate {
public:
    // The statements from index on do not run; one under way goes on.
    void StopFrom(std::size_t index);
    bool Lets(std::size_t index) const { return index < stopAt_.load(); }

private:
    std::atomic<std::size_t> stopAt_{std::numeric_limits<std::size_t>::max()};
};

class TQuery {
public:
    explicit TQuery(TDatabase& database);
    ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    const std::string Name = "Q";
    const std::string DatabaseName = "DB";
    std::string SQL;

    // Checks the parameter markers, runs SQL as one statement and reads the
    // first block of rows. Throws Exception / EDatabaseError; the query is
    // closed after a failure. The rows of the result it replaces are given
    // back after the open, never before it.
    void Open();
    // Open in two halves, for a script. BeginOpen hands the open over (it
    // runs after what was handed over before it) and never throws; EndOpen
    // waits for it and throws what Open would. With a gate the open is the
    // script's statement index: it does not run when the gate is shut to it
    // (EndOpen then returns false and the query stays closed), and a failure
    // shuts the gate to the statements after it.
    void BeginOpen(std::shared_ptr<TScriptGate> gate = nullptr, std::size_t index = 0);
    bool EndOpen();
    // An open handed over has ended: EndOpen will not wait.
    bool OpenEnded() const;
    // Interrupts an open handed over that the engine runs now.
    void CancelRunningOpen();
    // The clock an open is timed with (SystemTicks unless set). It is read on
    // the engine thread right before and right after the open, so that work
    // queued before it is not counted: once before a failed open.
    void SetTickSource(TickSource ticks) { ticks_ = std::move(ticks); }
    // Milliseconds the last successful Open took, from the tick source.
    std::uint32_t OpenTime() const { return openTime_; }
    // Frees the result; a no-op when closed. Never throws.
    void Close() noexcept;
    bool Active() const;

    const std::vector<TField>& Fields() const;

    // Rows fetched so far, and whether the cursor has given its last row.
    std::size_t RecordCount() const;
    bool AllFetched() const;
    // Fetches up to maxRows more rows; returns how many came. Throws
    // EDatabaseError when the engine fails mid-result (the rows fetched
    // before stay, and no more are fetched).
    std::size_t FetchMore(std::size_t maxRows);

    // Writes the whole result to path as CSV: the rows fetched so far, then
    // the rest of the cursor in blocks on the engine thread, each block
    // written as it comes. The fetched rows join the query's rows as
    // FetchMore's do, so the result is held once. The file is written under
    // a temporary name and renamed over path at the end; a cancel or any
    // failure leaves path as it was and throws (Exception with the path and
    // the system's reason for the file, EDatabaseError for the engine).
    CsvExportSummary SaveAsCsv(const std::string& path, const CsvOptions& options);

    // The cells of ranges among the rows fetched so far as the clipboard
    // takes them (CopySelection), made on the engine thread while the caller
    // waits, so that a copy of a million rows can be watched and stopped.
    // Nothing is fetched meanwhile. Throws Exception when cancelled or too
    // large.
    SelectionText CopyCells(const std::vector<CellRange>& ranges);
    // The BLOB SIZE the open result was fetched with, in bytes.
    std::size_t BlobSizeBytes() const;

    CellView Cell(std::size_t row, std::size_t column) const;
    // The text the grid shows: the value, with a note when it was cut.
    std::string DisplayText(std::size_t row, std::size_t column) const;

    // Called after the query opened or closed (also when the connection
    // closes it), so that a view can reset.
    void SetStateListener(std::function<void()> listener);

    // How many rows Open reads before it returns.
    static constexpr std::size_t kFirstBlockRows = 100;
    // Rows an export fetches and writes between two looks at a cancel.
    static constexpr std::size_t kExportBlockRows = 10000;

    struct Impl;

private:
    friend class TDatabase;
    void FinishIfAllFetched();
    // Close without giving back the rows: the caller hands them to the engine thread.
    std::shared_ptr<void> CloseKeepingRows() noexcept;
    TDatabase& database_;
    TickSource ticks_ = SystemTicks;
    std::uint32_t openTime_ = 0;
    std::unique_ptr<Impl> impl_;
    std::function<void()> listener_;
};

// The note appended to a cut value's display text.
std::string TruncationNote(std::size_t blobSizeBytes);

} // namespace vostrel
