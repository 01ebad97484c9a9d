/*
 * Runs one SQL statement over the database's ODBC connection and keeps its rows in memory, reading
 * forward only as far as it is asked. Open executes the statement, has the reader prepare the
 * columns and fetches a first block; FetchMore then moves further rows through the reader into the
 * cache, from which Cell and DisplayText answer. Close returns to the empty state and also serves
 * as the cleanup when Open fails. The query registers with its database, which closes open queries
 * before it disconnects.
 */
#include "Query.h"

#include "ColumnReader.h"
#include "Database.h"
#include "DatabaseError.h"
#include "OdbcSupport.h"
#include "ParamMarkers.h"
#include "RowCache.h"

namespace vostrel {

// A type missing from this list counts as not numeric, so a new numeric type has to be added here.
bool TField::IsNumeric() const
{
    using enum TFieldType;
    switch (DataType) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint: case ftByte: case ftExtended: case ftSingle:
        return true;
    default:
        return false;
    }
}

// Whole kilobytes, rounded down: 1022976 bytes give 999, and less than 1024 give 0.
std::string TruncationNote(std::size_t blobSizeBytes)
{
    return " [… cut at " + std::to_string(blobSizeBytes / 1024) + " KB]";
}

struct TQuery::Impl {
    odbc::Handle stmt;
    std::vector<TField> fields;
    ColumnReader reader;
    RowCache cache;
    bool active = false;
    // Set at the end of the data and also after a failed fetch, as neither can be read past.
    bool allFetched = false;
    // The limit this result was read with; the database's parameters may change while it is open.
    std::size_t blobBytes = 0;
};

// The destructor calls the database again, so the database must outlive the query.
TQuery::TQuery(TDatabase& database) : database_(database), impl_(std::make_unique<Impl>())
{
    database_.Attach(this);
}

TQuery::~TQuery()
{
    // Cleared first, so that Close does not call back into an owner that may be half destroyed.
    listener_ = nullptr;
    Close();
    database_.Detach(this);
}

void TQuery::SetStateListener(std::function<void()> listener) { listener_ = std::move(listener); }

bool TQuery::Active() const { return impl_->active; }

const std::vector<TField>& TQuery::Fields() const { return impl_->fields; }

// Rows fetched so far, which is the full count only once AllFetched is true.
std::size_t TQuery::RecordCount() const { return impl_->cache.RowCount(); }

bool TQuery::AllFetched() const { return !impl_->active || impl_->allFetched; }

CellView TQuery::Cell(std::size_t row, std::size_t column) const { return impl_->cache.Cell(row, column); }

std::string TQuery::DisplayText(std::size_t row, std::size_t column) const
{
    const CellView cell = Cell(row, column);
    std::string s(cell.text);
    if (cell.truncated)
        s += TruncationNote(impl_->blobBytes);
    return s;
}

// The listener runs last and finds the query already closed. It must not throw, because this
// function is noexcept.
void TQuery::Close() noexcept
{
    Impl& d = *impl_;
    const bool wasActive = d.active;
    d.stmt.Reset();
    d.active = false;
    d.allFetched = false;
    d.fields.clear();
    d.reader.Clear();
    d.cache.Reset(0);
    if (wasActive && listener_)
        listener_();
}

void TQuery::Open()
{
    // Comes before the checks, so a refused Open also loses the previous result.
    Close();
    if (const std::vector<ParamMarker> markers = FindParamMarkers(SQL); !markers.empty())
        throw Exception(Name + ": No value for parameter '" + markers.front().name + "'");
    if (!database_.Connected())
        throw Exception(Name + ": Database " + DatabaseName + " is not connected");

    Impl& d = *impl_;
    try {
        d.stmt = odbc::Handle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(database_.ConnectionHandle()));
        // A forward-only, read-only cursor lets the drivers stream the result
        // instead of loading all of it before the first row.
        SQLSetStmtAttrW(d.stmt.get(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
        SQLSetStmtAttrW(d.stmt.get(), SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
        const SQLRETURN rc = odbc::ExecDirect(d.stmt.get(), SQL, database_.NarrowStatements());
        // An UPDATE or DELETE that touches no row reports SQL_NO_DATA; it passes here and ends at
        // the column check below.
        if (rc != SQL_NO_DATA)
            odbc::Check(rc, SQL_HANDLE_STMT, d.stmt.get(), "Statement");
        SQLSMALLINT columns = 0;
        odbc::Check(SQLNumResultCols(d.stmt.get(), &columns), SQL_HANDLE_STMT, d.stmt.get(), "Statement");
        if (columns <= 0)
            throw Exception("Error creating cursor handle");
        ColumnReader::Options options;
        options.narrowTextIsUtf8 = database_.NarrowTextIsUtf8();
        options.narrowNames = database_.NarrowStatements();
        options.getDataExtensions = database_.GetDataExtensions();
        options.blobBytes = database_.BlobSizeBytes();
        d.fields = d.reader.Prepare(d.stmt.get(), columns, options);
        d.blobBytes = options.blobBytes;
        d.cache.Reset(std::size_t(columns));
        // FetchMore returns at once on an inactive query, so this must precede it.
        d.active = true;
        FetchMore(kFirstBlockRows);
    } catch (...) {
        Close();
        throw;
    }
    if (listener_)
        listener_();
}

// The end shows only when a fetch finds no row: with 200 rows and blocks of 100, the third call
// returns 0 and sets allFetched.
std::size_t TQuery::FetchMore(std::size_t maxRows)
{
    Impl& d = *impl_;
    if (!d.active || d.allFetched)
        return 0;
    std::size_t fetched = 0;
    try {
        while (fetched < maxRows) {
            const SQLRETURN rc = SQLFetch(d.stmt.get());
            if (rc == SQL_NO_DATA) {
                d.allFetched = true;
                // Ends the cursor (and a server-side transaction) as soon as the last row is in.
                SQLFreeStmt(d.stmt.get(), SQL_CLOSE);
                break;
            }
            odbc::Check(rc, SQL_HANDLE_STMT, d.stmt.get(), "Fetch");
            d.reader.AppendRow(d.cache);
            ++fetched;
        }
    } catch (...) {
        // Complete rows stay readable after an error; only the half-read one goes.
        d.cache.DropPartialRow();
        d.allFetched = true;
        SQLFreeStmt(d.stmt.get(), SQL_CLOSE);
        throw;
    }
    return fetched;
}

} // namespace vostrel
