// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/Query.h"

#include "workbench/engine/BlockFetch.h"
#include "workbench/engine/ColumnReader.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/DatabaseError.h"
#include "workbench/engine/OdbcSupport.h"
#include "workbench/engine/RowSink.h"
#include "workbench/engine/Session.h"
#include "workbench/rows/RowCache.h"
#include "workbench/sqltext/ParamMarkers.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace vostrel {

std::string TruncationNote(std::size_t blobSizeBytes)
{
    return " [… cut at " + std::to_string(blobSizeBytes / 1024) + " KB]";
}

// The open result as the engine thread holds it: the statement, how its
// columns are read, and the rows of the call in progress, which the owner
// takes over once the call has ended.
struct Cursor {
    ColumnReader reader;
    odbc::Handle stmt;
    std::vector<TField> fields;
    RowCache incoming;
    bool allFetched = false;

    void Open(Session& session, EngineCall& call, const std::string& sql, std::size_t blobBytes);
    // Fetches up to maxRows rows into incoming; stops early, keeping what
    // came, when the call is cancelled.
    void Fetch(Session& session, EngineCall& call, std::size_t maxRows);
    // Ends the cursor (and a server-side transaction) once the last row is
    // in, and frees the statement and the arrays it was read through: the
    // rows and fields are all kept, the driver manager looks through every
    // statement a connection has at each call, and a script's thousand
    // finished results would each keep their arrays, so that every open
    // grew the heap instead of reusing the arrays of the one before.
    void Finish() noexcept
    {
        stmt.Reset();
        reader.Clear();
    }
};

namespace {
// Lets a cancel interrupt the driver call running while it is alive.
class Interruptible {
public:
    Interruptible(Session& session, EngineCall& call, SQLHSTMT stmt, bool rowLoop) : call_(call)
    {
        session.ArmInterrupt(call, stmt, rowLoop);
    }
    ~Interruptible() { call_.DisarmInterrupt(); }
    Interruptible(const Interruptible&) = delete;
    Interruptible& operator=(const Interruptible&) = delete;

private:
    EngineCall& call_;
};

// A reading of the query's rows runs on the engine thread while it lives:
// nothing fetches meanwhile.
class ReadingRows {
public:
    explicit ReadingRows(bool& flag) : flag_(flag) { flag_ = true; }
    ~ReadingRows() { flag_ = false; }
    ReadingRows(const ReadingRows&) = delete;
    ReadingRows& operator=(const ReadingRows&) = delete;

private:
    bool& flag_;
};

void StopIfCancelled(const EngineCall& call)
{
    if (call.CancelRequested())
        throw Exception(std::string(kCancelledMessage));
}

// Rows of a row cache handed on to a sink, their cells gathered kRowsAtOnce
// rows at a time (the cache finds a row once for all its cells, and the
// sink gets them while they are still in the processor's cache), with a
// look at a cancel before every kReadBlockRows rows.
class RowFeed {
public:
    RowFeed(RowSink& sink, EngineCall& call, std::size_t columns)
        : sink_(sink), call_(call), columns_(columns), cells_(kRowsAtOnce * columns)
    {}

    // Rows [from, to) of rows. counted: the call's row count grows by them
    // at the end of each block and of the call; rows a fetch has counted
    // already are not.
    void Hand(const RowCache& rows, std::size_t from, std::size_t to, bool counted)
    {
        while (from < to) {
            if (inBlock_ == 0)
                StopIfCancelled(call_);
            const std::size_t want = std::min({kRowsAtOnce, to - from, TQuery::kReadBlockRows - inBlock_});
            const std::size_t got = rows.RowCells(from, want, cells_.data());
            if (got == 0)
                throw Exception("Row " + std::to_string(from) + " is not among the rows fetched");
            for (std::size_t i = 0; i < got; ++i)
                sink_.Row(cells_.data() + i * columns_);
            from += got;
            inBlock_ += got;
            uncounted_ += counted ? got : 0;
            if (inBlock_ == TQuery::kReadBlockRows) {
                inBlock_ = 0;
                Count();
            }
        }
    }
    // The rows handed on since the last count go to the call's count.
    void Count()
    {
        if (uncounted_ > 0)
            call_.AddRows(std::exchange(uncounted_, 0));
    }

private:
    static constexpr std::size_t kRowsAtOnce = 64;

    RowSink& sink_;
    EngineCall& call_;
    const std::size_t columns_;
    std::vector<CellView> cells_;
    std::size_t inBlock_ = 0;
    std::size_t uncounted_ = 0;
};
} // namespace

void Cursor::Open(Session& session, EngineCall& call, const std::string& sql, std::size_t blobBytes)
{
    stmt = odbc::Handle(SQL_HANDLE_STMT, session.dbc.get());
    // A forward-only, read-only cursor lets the drivers stream the result
    // instead of loading all of it before the first row; a driver that
    // refuses them still runs the statement.
    odbc::SetAttribute(stmt, SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY, "SQL_ATTR_CURSOR_TYPE",
                       odbc::Need::Optional);
    odbc::SetAttribute(stmt, SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY, "SQL_ATTR_CONCURRENCY", odbc::Need::Optional);
    SQLRETURN rc;
    {
        Interruptible interruptible(session, call, stmt.get(), false);
        rc = odbc::ExecDirect(stmt.get(), sql, session.narrowStatements);
    }
    if (rc != SQL_NO_DATA)
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get(), "Statement");
    if (call.CancelRequested())
        throw Exception(std::string(kCancelledMessage));
    SQLSMALLINT columns = 0;
    odbc::Check(SQLNumResultCols(stmt.get(), &columns), SQL_HANDLE_STMT, stmt.get(), "Statement");
    if (columns <= 0)
        throw Exception("Error creating cursor handle");
    ColumnReader::Options options = ReaderOptions(session, blobBytes, sql);
    options.firstRows = TQuery::kFirstBlockRows;
    fields = reader.Prepare(stmt.get(), columns, options);
    incoming.Reset(std::size_t(columns));
    Fetch(session, call, TQuery::kFirstBlockRows);
    if (call.CancelRequested())
        throw Exception(std::string(kCancelledMessage));
    // A result that came whole with its first block is small: its statement
    // goes now, not in a job of its own later.
    if (allFetched)
        Finish();
}

void Cursor::Fetch(Session& session, EngineCall& call, std::size_t maxRows)
{
    Interruptible interruptible(session, call, stmt.get(), true);
    std::size_t fetched = 0;
    try {
        while (fetched < maxRows && !call.CancelRequested()) {
            const std::size_t rows = reader.FetchBlock(incoming, maxRows - fetched);
            if (rows == 0) {
                allFetched = true;
                break;
            }
            fetched += rows;
            call.AddRows(rows);
        }
    } catch (...) {
        incoming.DropPartialRow();
        allFetched = true;
        throw;
    }
}

namespace {
// An open handed over and not yet waited for.
struct PendingOpen {
    std::shared_ptr<EngineCall> call;
    // Failed before it was handed over.
    std::exception_ptr error;
    // The open's time, set once it has run.
    std::shared_ptr<std::optional<std::uint32_t>> elapsed = std::make_shared<std::optional<std::uint32_t>>();
};
} // namespace

struct TQuery::Impl {
    // Shared with the engine thread's calls; only they touch it while one runs.
    std::shared_ptr<Cursor> cursor;
    std::vector<TField> fields;
    // Shared with an export's call, which writes it out on the engine thread
    // while the grid goes on reading it; nothing appends to it meanwhile.
    std::shared_ptr<RowCache> cache = std::make_shared<RowCache>();
    bool active = false;
    // A reading hands the rows on on the engine thread: nothing else fetches.
    bool reading = false;
    bool allFetched = false;
    std::size_t blobBytes = 0;
    std::optional<PendingOpen> pending;

    // Takes over the rows the last call fetched; the next call's rows go on
    // in the same block.
    void TakeRows()
    {
        cache->Append(cursor->incoming);
        cursor->incoming.ContinueAfter(*cache);
    }
};

TQuery::TQuery(TDatabase& database) : database_(database), impl_(std::make_unique<Impl>()) { database_.Attach(this); }

TQuery::~TQuery()
{
    listener_ = nullptr;
    Close();
    database_.Detach(this);
}

void TQuery::SetStateListener(std::function<void()> listener) { listener_ = std::move(listener); }

bool TQuery::Active() const { return impl_->active; }

const std::vector<TField>& TQuery::Fields() const { return impl_->fields; }

std::size_t TQuery::RecordCount() const { return impl_->cache->RowCount(); }

bool TQuery::AllFetched() const { return !impl_->active || impl_->allFetched; }

CellView TQuery::Cell(std::size_t row, std::size_t column) const { return impl_->cache->Cell(row, column); }

std::string TQuery::DisplayText(std::size_t row, std::size_t column) const
{
    const CellView cell = Cell(row, column);
    std::string s(cell.text);
    if (cell.truncated)
        s += TruncationNote(impl_->blobBytes);
    return s;
}

void TQuery::Close() noexcept
{
    if (std::shared_ptr<void> rows = CloseKeepingRows())
        database_.ForgetWhenIdle([rows = std::move(rows)] {});
}

std::shared_ptr<void> TQuery::CloseKeepingRows() noexcept
{
    Impl& d = *impl_;
    const bool wasActive = d.active;
    d.pending.reset();
    if (d.cursor) {
        // The statement is freed on the engine thread, after whatever it still
        // does with it, and before the next statement: a driver that streams
        // may not run another one while a result is open.
        database_.Forget([cursor = std::move(d.cursor)](Session&) mutable { cursor.reset(); });
        d.cursor.reset();
    }
    // Giving back the memory of millions of rows takes a moment: the engine
    // thread does it once it has nothing else to do.
    std::shared_ptr<void> rows;
    if (d.cache->RowCount() > 0)
        rows = std::move(d.cache);
    d.cache = std::make_shared<RowCache>();
    d.active = false;
    d.allFetched = false;
    d.fields.clear();
    if (wasActive && listener_)
        listener_();
    return rows;
}

void TScriptGate::StopFrom(std::size_t index)
{
    std::size_t at = stopAt_.load();
    while (index < at && !stopAt_.compare_exchange_weak(at, index)) {
    }
}

void TQuery::Open()
{
    BeginOpen();
    EndOpen();
}

void TQuery::BeginOpen(std::shared_ptr<TScriptGate> gate, std::size_t index)
{
    // The old rows are given back once the open has run, failed or not.
    struct ReleaseAfter {
        TDatabase& database;
        std::shared_ptr<void> rows;
        ~ReleaseAfter()
        {
            if (rows)
                database.ForgetWhenIdle([rows = std::move(rows)] {});
        }
    } oldRows{database_, CloseKeepingRows()};
    Impl& d = *impl_;
    PendingOpen& pending = d.pending.emplace();
    try {
        if (const std::vector<ParamMarker> markers = FindParamMarkers(SQL, database_.Dialect()); !markers.empty())
            throw Exception(Name + ": No value for parameter '" + markers.front().name + "'");
        if (!database_.Connected())
            throw Exception(Name + ": Database " + DatabaseName + " is not connected");
        d.blobBytes = database_.BlobSizeBytes();
        d.cursor = std::make_shared<Cursor>();
        pending.call =
            database_.Post(EngineWork::Execute, [cursor = d.cursor, sql = SQL, blobBytes = d.blobBytes, ticks = ticks_,
                                                 elapsed = pending.elapsed, gate, index](Session& s, EngineCall& c) {
                if (gate && !gate->Lets(index))
                    return;
                try {
                    // Only the open: not the work queued before it, not the handing back.
                    const std::uint32_t start = ticks();
                    cursor->Open(s, c, sql, blobBytes);
                    *elapsed = ElapsedTicks(start, ticks());
                } catch (...) {
                    if (gate)
                        gate->StopFrom(index + 1);
                    throw;
                }
            });
    } catch (...) {
        if (gate)
            gate->StopFrom(index);
        pending.error = std::current_exception();
    }
}

bool TQuery::EndOpen()
{
    Impl& d = *impl_;
    // Closed meanwhile: the connection was given up while an earlier open ran.
    if (!d.pending)
        return false;
    const PendingOpen pending = std::move(*d.pending);
    d.pending.reset();
    try {
        if (pending.error)
            std::rethrow_exception(pending.error);
        database_.Await(*pending.call);
        if (!d.cursor || !*pending.elapsed) {
            Close();
            return false;
        }
        openTime_ = **pending.elapsed;
        d.fields = d.cursor->fields;
        d.cache->Reset(d.fields.size());
        d.TakeRows();
        d.active = true;
        FinishIfAllFetched();
    } catch (...) {
        Close();
        throw;
    }
    if (listener_)
        listener_();
    return true;
}

bool TQuery::OpenEnded() const
{
    const std::optional<PendingOpen>& pending = impl_->pending;
    return !pending || !pending->call || pending->call->Ended();
}

void TQuery::CancelRunningOpen()
{
    // One still queued is left to the gate: a cancel waits for a call to start.
    const std::optional<PendingOpen>& pending = impl_->pending;
    if (pending && pending->call && pending->call->Started() && !pending->call->Finished())
        pending->call->Cancel();
}

std::size_t TQuery::FetchMore(std::size_t maxRows)
{
    Impl& d = *impl_;
    // The view may ask for rows while a reading waits: the reading fetches them.
    if (!d.active || d.allFetched || d.reading)
        return 0;
    const std::size_t before = d.cache->RowCount();
    try {
        database_.Call(EngineWork::Fetch,
                       [cursor = d.cursor, maxRows](Session& s, EngineCall& c) { cursor->Fetch(s, c, maxRows); });
    } catch (...) {
        // Cancelled before the engine took the fetch, the cursor is as it was
        // (a failure in the fetch ends it): the rows go on later, as after a
        // fetch stopped midway.
        if (d.cursor && !d.cursor->allFetched)
            return 0;
        // Given up, the query was closed with the connection; otherwise the
        // rows that came before the failure stay, and no more are fetched.
        if (d.cursor) {
            d.TakeRows();
            d.allFetched = true;
            database_.Forget([cursor = d.cursor](Session&) { cursor->Finish(); });
        }
        throw;
    }
    d.TakeRows();
    FinishIfAllFetched();
    return d.cache->RowCount() - before;
}

void TQuery::ReadRows(const RowsToRead& rows, std::shared_ptr<RowSink> sink, EngineWork work)
{
    Impl& d = *impl_;
    if (!d.active)
        throw Exception(Name + ": Cannot perform this operation on a closed dataset");
    std::vector<RowSpan> runs = rows.Runs(d.cache->RowCount());
    for (const RowSpan& run : runs) {
        if (run.from > run.to || run.to > d.cache->RowCount())
            throw Exception(Name + ": Row " + std::to_string(run.from > run.to ? run.from : run.to - 1) +
                            " is not among the " + std::to_string(d.cache->RowCount()) + " rows fetched");
    }
    const ReadingRows reading(d.reading);
    const bool fetchRest = rows.FetchesRest() && !d.allFetched;
    try {
        database_.Call(work, [cursor = d.cursor, cache = d.cache, fields = d.fields, runs = std::move(runs), fetchRest,
                              sink = std::move(sink)](Session& s, EngineCall& c) mutable {
            // The sink goes with the call, not with whoever holds the call
            // last: a file that is not finished is gone once the call ends.
            const std::shared_ptr<RowSink> out = std::move(sink);
            StopIfCancelled(c);
            out->Begin(fields);
            RowFeed feed(*out, c, fields.size());
            for (const RowSpan& run : runs)
                feed.Hand(*cache, run.from, run.to, true);
            feed.Count();
            // The rest is fetched a block at a time into the rows the query
            // takes over afterwards, and each block is handed on as it comes.
            while (fetchRest && !cursor->allFetched) {
                StopIfCancelled(c);
                const std::size_t from = cursor->incoming.RowCount();
                cursor->Fetch(s, c, kReadBlockRows);
                feed.Hand(cursor->incoming, from, cursor->incoming.RowCount(), false);
            }
            StopIfCancelled(c);
            out->End();
        });
    } catch (...) {
        // The rows that came stay, as after FetchMore; a cursor that failed
        // (or was given up with the connection) gives no more.
        if (d.cursor && fetchRest) {
            d.TakeRows();
            FinishIfAllFetched();
        }
        throw;
    }
    if (fetchRest && d.cursor) {
        d.TakeRows();
        FinishIfAllFetched();
    }
}

void TQuery::PassOverRows(EngineWork work,
                          std::function<void(const RowCache& rows, const std::function<void()>& checkpoint)> pass)
{
    Impl& d = *impl_;
    if (!d.active)
        throw Exception(Name + ": Cannot perform this operation on a closed dataset");
    const ReadingRows reading(d.reading);
    database_.Call(work, [cache = d.cache, pass = std::move(pass)](Session&, EngineCall& c) {
        StopIfCancelled(c);
        pass(*cache, [&c] { StopIfCancelled(c); });
    });
}

std::shared_ptr<EngineCall>
TQuery::PostPassOverRows(EngineWork work,
                         std::function<void(const RowCache& rows, const std::function<void()>& checkpoint)> pass)
{
    Impl& d = *impl_;
    if (!d.active)
        throw Exception(Name + ": Cannot perform this operation on a closed dataset");
    return database_.Post(work, [cache = d.cache, pass = std::move(pass)](Session&, EngineCall& c) {
        StopIfCancelled(c);
        pass(*cache, [&c] { StopIfCancelled(c); });
    });
}

std::size_t TQuery::BlobSizeBytes() const { return impl_->blobBytes; }

void TQuery::FinishIfAllFetched()
{
    Impl& d = *impl_;
    if (d.allFetched || !d.cursor->allFetched)
        return;
    d.allFetched = true;
    // Freeing a driver's copy of a large result takes a while: nobody waits
    // for it. The engine is done with the cursor once its call has ended.
    if (d.cursor->stmt)
        database_.Forget([cursor = d.cursor](Session&) { cursor->Finish(); });
}

} // namespace vostrel
