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
class RowSink;
class RowsToRead;
class EngineCall;
enum class EngineWork;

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

    // The one reading of the result, for every format it is written in,
    // the grid's copy and the plan: hands the rows that rows names to sink on the
    // engine thread, in their order, while the caller waits as for a fetch
    // (work says what the progress window shows); nothing else fetches
    // meanwhile. Begin comes first, then a Row for each row, then End, once
    // nothing has failed and nothing was stopped. A cancel is looked at every
    // kReadBlockRows rows and stops the fetch too. The rows fetched join the
    // query's rows as FetchMore's do (also after a failure or a stop), so
    // that the result is held once. Throws Exception when the query is
    // closed, when a row asked for is not among those fetched and when
    // stopped, what the sink throws, and EDatabaseError for the engine.
    void ReadRows(const RowsToRead& rows, std::shared_ptr<RowSink> sink, EngineWork work);
    // Runs pass over the rows fetched on the engine thread while the caller
    // waits as for a fetch (a sort or a search of the whole result): the
    // window keeps answering, and after a while shows the progress window,
    // whose stop throws from the checkpoint pass calls now and then. Throws
    // Exception when the query is closed or stopped, and what pass throws.
    void PassOverRows(EngineWork work,
                      std::function<void(const RowCache& rows, const std::function<void()>& checkpoint)> pass);
    // PassOverRows without waiting, for work the window does not wait for
    // (the selection's sums): pass runs on the engine thread after what was
    // handed over before it, and nothing appends to the rows meanwhile (the
    // window's fetches are engine calls queued behind it). The call is
    // cancelled to stop it (the checkpoint then throws) and tells its end
    // through OnEnd; it keeps the rows it reads alive however the query goes
    // on. Throws Exception when the query is closed.
    std::shared_ptr<EngineCall>
    PostPassOverRows(EngineWork work,
                     std::function<void(const RowCache& rows, const std::function<void()>& checkpoint)> pass);
    // The BLOB SIZE the open result was fetched with, in bytes.
    std::size_t BlobSizeBytes() const;
    // The connection the query runs on.
    TDatabase& Database() const { return database_; }

    CellView Cell(std::size_t row, std::size_t column) const;
    // The text the grid shows: the value, with a note when it was cut.
    std::string DisplayText(std::size_t row, std::size_t column) const;

    // Called after the query opened or closed (also when the connection
    // closes it), so that a view can reset.
    void SetStateListener(std::function<void()> listener);

    // How many rows Open reads before it returns.
    static constexpr std::size_t kFirstBlockRows = 100;
    // Rows a reading hands on (and fetches) between two looks at a cancel.
    static constexpr std::size_t kReadBlockRows = 10000;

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
