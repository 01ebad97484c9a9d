// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/ColumnReader.h"

#include "systools/Exception.h"
#include "systools/Utf.h"
#include "workbench/rows/RowCache.h"

#include <algorithm>

namespace vostrel {

namespace {
// Long values are read in pieces of this many bytes (binary) or characters (text).
constexpr std::size_t kPiece = 32 * 1024;
// Most values are short: the first piece is small so that a short value costs little.
constexpr std::size_t kFirstPiece = 256;
// The most memory the bound arrays of one block take: a block of wide rows has fewer rows.
constexpr std::size_t kBlockBudget = 4u << 20;
// Bytes of a long column's first buffer in a block (terminator included):
// most values of a long column are short; the longer ones grow it.
constexpr std::size_t kLongBound = 256;

bool IsBinary(SQLSMALLINT sqlType)
{
    return sqlType == SQL_BINARY || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARBINARY;
}

void AppendHex(std::string& out, std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.reserve(out.size() + bytes.size() * 2);
    for (unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
}

// The longest prefix of text that is at most limit bytes and ends on a character boundary.
std::size_t Utf8Prefix(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// The widest text a short column can produce, in characters; 0 when it has no
// such bound. Numbers, dates and GUIDs come as ASCII text (SQL_C_CHAR).
std::size_t BoundWidth(SQLSMALLINT sqlType, SQLULEN size, bool narrowTextIsUtf8, SQLSMALLINT& cType)
{
    constexpr SQLULEN kMaxBoundCharacters = 2000;
    cType = SQL_C_CHAR;
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        if (size == 0 || size > kMaxBoundCharacters)
            return 0;
        if (narrowTextIsUtf8)
            return 4 * std::size_t(size); // the most UTF-8 bytes a character takes
        cType = SQL_C_WCHAR;
        return 2 * std::size_t(size); // characters outside the BMP take two UTF-16 units
    case SQL_BINARY:
    case SQL_VARBINARY:
        cType = SQL_C_BINARY;
        return size > 0 && size <= 2 * kMaxBoundCharacters ? std::size_t(size) : 0;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
        return 24;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return 40;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return size > 0 && size <= 200 ? std::size_t(size) + 4 : 0;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
        return 48;
    case SQL_GUID:
        return 40;
    default:
        return 0;
    }
}

// Reads one value in pieces into buffer, at most limit units (bytes for
// binary, UTF-16 units for text), and returns how many units it holds; cut
// tells that more was left unread. The buffer only grows, so that reading
// a cell neither allocates nor clears memory once the first rows are in.
template <class Unit>
std::size_t ReadPieces(SQLHSTMT stmt, bool tracing, SQLUSMALLINT column, SQLSMALLINT cType,
                       std::basic_string<Unit>& buffer, std::size_t limit, bool& isNull, bool& cut)
{
    const std::size_t terminator = cType == SQL_C_BINARY ? 0 : 1; // text pieces end with a NUL the driver writes
    std::size_t length = 0;
    while (true) {
        const std::size_t room = limit - length;
        if (room == 0) {
            cut = true; // the driver said there was more
            return length;
        }
        const std::size_t piece = std::min(room, length == 0 ? kFirstPiece : kPiece);
        if (buffer.size() < length + piece + terminator)
            buffer.resize(std::max(length + piece + terminator, 2 * buffer.size()));
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(stmt, column, cType, buffer.data() + length,
                                  SQLLEN((piece + terminator) * sizeof(Unit)), &indicator);
        if (tracing)
            odbc::Trace(rc, "SQLGetData", SQL_HANDLE_STMT, stmt, true);
        if (rc == SQL_NO_DATA)
            return length;
        if (!odbc::Succeeded(rc))
            odbc::Fail(SQL_HANDLE_STMT, stmt, "Reading a value");
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            return length;
        }
        if (indicator == SQL_NO_TOTAL || std::size_t(indicator) / sizeof(Unit) > piece) {
            length += piece; // the piece is full and more follows
            continue;
        }
        return length + std::size_t(indicator) / sizeof(Unit);
    }
}
} // namespace

std::vector<TField> ColumnReader::Prepare(SQLHSTMT stmt, SQLSMALLINT columns, const Options& options)
{
    Clear();
    stmt_ = stmt;
    tracing_ = odbc::Tracing();
    blobBytes_ = options.blobBytes;
    std::vector<TField> fields = Describe(columns, options.narrowTextIsUtf8, options.narrowNames);
    BindColumns(options);
    return fields;
}

std::vector<TField> ColumnReader::Describe(SQLSMALLINT count, bool narrowTextIsUtf8, bool narrowNames)
{
    std::vector<TField> fields;
    fields.reserve(std::size_t(count));
    plan_.reserve(std::size_t(count));
    // A driver without Unicode entry points gets the narrow call: its names
    // are UTF-8 bytes that the driver manager would widen byte by byte.
    std::u16string wideName(1024, u'\0');
    std::string narrowName(1024, '\0');
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        std::string fieldName;
        for (int attempt = 0; attempt < 2; ++attempt) {
            SQLRETURN rc;
            if (narrowNames)
                rc = SQLDescribeCol(stmt_, i, reinterpret_cast<SQLCHAR*>(narrowName.data()),
                                    SQLSMALLINT(narrowName.size()), &nameLength, &sqlType, &size, &digits, &nullable);
            else
                rc = SQLDescribeColW(stmt_, i, odbc::W(wideName), SQLSMALLINT(wideName.size()), &nameLength, &sqlType,
                                     &size, &digits, &nullable);
            Check(Traced(rc, "SQLDescribeCol"), "Describing a column");
            const std::size_t room = narrowNames ? narrowName.size() : wideName.size();
            const std::size_t length = std::size_t(std::max<SQLSMALLINT>(nameLength, 0));
            if (length < room || attempt == 1) {
                const std::size_t kept = std::min(length, room - 1);
                if (narrowNames) {
                    fieldName.assign(narrowName.data(), kept);
                } else {
                    const std::u16string_view name(wideName.data(), kept);
                    fieldName = Utf16ToUtf8(name.substr(0, name.find(u'\0')));
                }
                break;
            }
            narrowName.assign(length + 1, '\0');
            wideName.assign(length + 1, u'\0');
        }
        bool isUnsigned = false;
        if (sqlType == SQL_TINYINT || sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER) {
            SQLLEN flag = SQL_FALSE;
            if (odbc::Succeeded(Traced(SQLColAttributeW(stmt_, i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &flag),
                                       "SQLColAttribute")))
                isUnsigned = flag == SQL_TRUE;
        }
        // The SQLite driver describes a column declared DECIMAL(p,s) or DEC as
        // VARCHAR of p characters (only NUMERIC becomes a number to it), while
        // its type name keeps the declared kind: typed by that name, the
        // column's values are numbers as everywhere else. They are still read
        // as the text the driver gives; the scale it reports is not the
        // declared one, so none is claimed.
        // A text attribute of the column; empty when the driver has none or
        // it is longer than the room.
        auto attribute = [&](SQLUSMALLINT which) {
            SQLSMALLINT bytes = 0;
            if (!odbc::Succeeded(
                    Traced(SQLColAttributeW(stmt_, i, which, odbc::W(wideName),
                                            SQLSMALLINT(wideName.size() * sizeof(char16_t)), &bytes, nullptr),
                           "SQLColAttribute")) ||
                bytes <= 0 || std::size_t(bytes) / sizeof(char16_t) >= wideName.size())
                return std::string();
            const std::u16string_view text(wideName.data(), std::size_t(bytes) / sizeof(char16_t));
            return Utf16ToUtf8(text.substr(0, text.find(u'\0')));
        };
        SQLSMALLINT fieldType = sqlType;
        if ((sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR) &&
            IsDecimalTypeName(attribute(SQL_DESC_TYPE_NAME))) {
            fieldType = SQL_DECIMAL;
            digits = 0;
        }
        const FieldTypeInfo info = MapOdbcType(fieldType, isUnsigned, size, digits);
        std::string tableName = attribute(SQL_DESC_BASE_TABLE_NAME);
        ColumnPlan columnPlan;
        columnPlan.sqlType = sqlType;
        columnPlan.capacity = BoundWidth(sqlType, size, narrowTextIsUtf8, columnPlan.cType);
        plan_.push_back(columnPlan);
        TField field;
        field.FieldName = std::move(fieldName);
        field.DataType = info.type;
        field.Size = info.size;
        field.TableName = std::move(tableName);
        fields.push_back(std::move(field));
    }
    return fields;
}

void ColumnReader::BindColumns(const Options& options)
{
    blockRows_ = arraySize_ = stride_ = 1;
    positionedReads_ = options.positionedReads;
    // Bound columns spare a driver-manager call per cell. A bound value that
    // does not fit (a driver whose declared sizes are not enforced) is read
    // again whole with SQLGetData, which needs SQL_GD_BOUND; unbound columns
    // between bound ones need SQL_GD_ANY_COLUMN.
    const bool anyLong = std::any_of(plan_.begin(), plan_.end(), [](const ColumnPlan& p) { return p.capacity == 0; });
    if (!(options.getDataExtensions & SQL_GD_BOUND) || (anyLong && !(options.getDataExtensions & SQL_GD_ANY_COLUMN)))
        return;
    // Rows come in blocks only where every value of a block can be had:
    // bound ones whole, or read again on their row. Where the driver has
    // shown that it reads a row of a block again, long columns are bound
    // too, to a short buffer that most values fit, and only the values cut
    // there are read again: positioning on every row of a block would cost
    // the driver more than fetching the rows one by one (psqlODBC: twice the
    // instructions). Elsewhere a result with a long column comes row by row,
    // and so does one from an engine that gives values wider than described.
    const bool blocks = options.blockRows > 1 && (options.positionedReads || (!anyLong && options.widthsHold));
    // psqlODBC 13 converts the bound values of a fetch through one buffer
    // of its own, which it keeps while the value in it is cut; a binary
    // value exactly as long as that buffer then gets a terminator one byte
    // past its end, and the heap is corrupted: a value of a later row or
    // result read wrong, or the process aborted. So where a text value may
    // be cut in a block, binary columns are not bound but read on their row.
    const bool textMayBeCut = blocks && options.positionedReads &&
                              std::any_of(plan_.begin(), plan_.end(), [&](const ColumnPlan& p) {
                                  return !IsBinary(p.sqlType) && (p.capacity == 0 || !options.widthsHold);
                              });
    std::size_t rowBytes = 0;
    for (ColumnPlan& p : plan_) {
        if (textMayBeCut && IsBinary(p.sqlType)) {
            p.capacity = 0;
            continue;
        }
        if (p.capacity == 0) {
            if (!blocks)
                continue;
            p.grows = true;
            p.cType = IsBinary(p.sqlType) ? SQL_C_BINARY : SQL_C_WCHAR; // as SQLGetData reads it
            p.capacity = kLongBound;
        } else {
            const std::size_t unit = p.cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
            const std::size_t terminator = p.cType == SQL_C_BINARY ? 0 : unit;
            p.capacity = p.capacity * unit + terminator;
        }
        rowBytes += p.capacity + sizeof(SQLLEN);
    }
    const std::size_t rows =
        blocks ? std::clamp(kBlockBudget / std::max<std::size_t>(rowBytes, 1), std::size_t(1), options.blockRows) : 1;
    stride_ = options.firstRows > 0 ? std::min(rows, options.firstRows) : rows;
    const bool allBound = BindArrays();
    if (rows == 1 || (!allBound && !options.positionedReads))
        return;
    rowStatus_.reset(new SQLUSMALLINT[rows]);
    if (!SetAttribute(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN),
                      "SQL_ATTR_ROW_BIND_TYPE", odbc::Need::Optional)
             .empty() ||
        !SetAttribute(SQL_ATTR_ROW_STATUS_PTR, rowStatus_.get(), "SQL_ATTR_ROW_STATUS_PTR", odbc::Need::Optional)
             .empty() ||
        !SetAttribute(SQL_ATTR_ROWS_FETCHED_PTR, &rowsFetched_, "SQL_ATTR_ROWS_FETCHED_PTR", odbc::Need::Optional)
             .empty())
        return;
    blockRows_ = rows;
}

template <class T>
ColumnReader::Array<T>& ColumnReader::Spare()
{
    // The arrays of the last result read on this thread, for the next one:
    // each result's first block took tens of kilobytes and gave them back,
    // which the heap handed to the system and took again, fresh pages
    // faulted in, at every statement of a script.
    thread_local Array<T> spare;
    return spare;
}

template <class T>
void ColumnReader::Reserve(Array<T>& array, std::size_t size)
{
    if (array.size >= size)
        return;
    GiveBack(array);
    if (Array<T>& spare = Spare<T>(); spare.size >= size) {
        array = std::exchange(spare, Array<T>());
        return;
    }
    // new T[n], not a vector: clearing a block's arrays at every open cost
    // more than the rest of the reader's work on a first screen.
    array.data.reset(new T[size]);
    array.size = size;
}

template <class T>
void ColumnReader::GiveBack(Array<T>& array) noexcept
{
    // The larger of the two stays, within a block's budget.
    Array<T>& spare = Spare<T>();
    if (array.size > spare.size && array.size * sizeof(T) <= 2 * kBlockBudget)
        spare = std::move(array);
    array = Array<T>();
}

bool ColumnReader::BindArrays()
{
    std::size_t total = 0;
    for (ColumnPlan& p : plan_) {
        if (p.capacity == 0)
            continue;
        p.offset = total;
        total += (p.capacity * stride_ + 7) & ~std::size_t(7);
    }
    Reserve(blockBuffer_, (total + 7) / 8);
    Reserve(indicators_, plan_.size() * stride_);
    auto* base = reinterpret_cast<char*>(blockBuffer_.data.get());
    bool allBound = true;
    for (std::size_t i = 0; i < plan_.size(); ++i) {
        ColumnPlan& p = plan_[i];
        if (p.capacity == 0)
            continue;
        const SQLRETURN rc = Traced(SQLBindCol(stmt_, SQLUSMALLINT(i + 1), p.cType, base + p.offset, SQLLEN(p.capacity),
                                               &indicators_.data[i * stride_]),
                                    "SQLBindCol");
        p.bound = odbc::Succeeded(rc);
        allBound = allBound && p.bound;
    }
    return allBound;
}

void ColumnReader::GrowLongBuffers(std::size_t rows)
{
    bool grow = false, often = false;
    for (const ColumnPlan& p : plan_) {
        grow = grow || p.wanted > p.capacity;
        often = often || (p.wanted > p.capacity && p.cuts * 8 >= rows);
    }
    if (!grow)
        return;
    // No more than a value the row cache keeps whole, and a multiple of 8,
    // so that every row's UTF-16 value stays aligned.
    const auto fitting = [this](const ColumnPlan& p) {
        const std::size_t unit = p.cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
        const std::size_t whole = (blobBytes_ + 1) * unit; // a value cut at blobBytes_ and its terminator
        return std::max(std::min((p.wanted + 63) & ~std::size_t(63), whole) & ~std::size_t(7), p.capacity);
    };
    std::size_t rowBytes = 0;
    for (const ColumnPlan& p : plan_)
        rowBytes += (p.wanted > p.capacity ? fitting(p) : p.capacity) + sizeof(SQLLEN);
    // The budget holds for a whole block, though the arrays may not have
    // grown to one yet.
    if (often && rowBytes * blockRows_ > kBlockBudget) {
        // Values that do not fit come often: fewer rows a block, each with
        // room for them, cost less than reading them again row by row.
        for (ColumnPlan& p : plan_)
            p.capacity = p.wanted > p.capacity ? fitting(p) : p.capacity;
        blockRows_ = std::clamp(kBlockBudget / rowBytes, std::size_t(1), blockRows_);
        stride_ = std::min(stride_, blockRows_);
    } else {
        // Now and then a longer value: within the block's budget, a long
        // column takes what the others leave of a row's share.
        const std::size_t share = kBlockBudget / blockRows_;
        rowBytes = 0;
        for (const ColumnPlan& p : plan_)
            rowBytes += p.capacity + sizeof(SQLLEN);
        for (ColumnPlan& p : plan_) {
            if (p.wanted <= p.capacity || share <= rowBytes)
                continue;
            const std::size_t capacity = std::min(fitting(p), (share - rowBytes + p.capacity) & ~std::size_t(7));
            if (capacity > p.capacity) {
                rowBytes += capacity - p.capacity;
                p.capacity = capacity;
            }
        }
    }
    for (ColumnPlan& p : plan_)
        p.wanted = p.cuts = 0;
    BindArrays();
}

void ColumnReader::SetArraySize(std::size_t rows)
{
    if (rows == arraySize_)
        return;
    SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)),
                 "SQL_ATTR_ROW_ARRAY_SIZE", odbc::Need::Required);
    // A driver may put in a size of its own (SQL_SUCCESS_WITH_INFO, 01S02).
    SQLULEN actual = rows;
    Traced(SQLGetStmtAttrW(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, &actual, 0, nullptr), "SQLGetStmtAttr");
    if (actual < 1 || actual > stride_) {
        // A size beyond the arrays: row by row from here on.
        SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), "SQL_ATTR_ROW_ARRAY_SIZE",
                     odbc::Need::Optional);
        blockRows_ = 1;
        actual = 1;
    }
    arraySize_ = std::size_t(actual);
}

std::size_t ColumnReader::FetchBlock(RowCache& cache, std::size_t maxRows)
{
    if (maxRows == 0)
        return 0;
    if (blockRows_ > 1 || arraySize_ > 1) { // blocks, or blocks until their rows came down to one
        const std::size_t rows = std::min(blockRows_, maxRows);
        if (rows > stride_) {
            // The first fetch wanted fewer: from here on, whole blocks.
            stride_ = blockRows_;
            BindArrays();
        }
        SetArraySize(rows);
    }
    if (arraySize_ == 1) {
        const SQLRETURN rc = Traced(SQLFetch(stmt_), "SQLFetch");
        if (rc == SQL_NO_DATA)
            return 0;
        Check(rc, "Fetch");
        AppendRow(0, cache);
        return 1;
    }
    rowsFetched_ = 0;
    const SQLRETURN rc = Traced(SQLFetch(stmt_), "SQLFetch");
    if (rc == SQL_NO_DATA)
        return 0;
    Check(rc, "Fetch");
    const std::size_t rows = std::min(std::size_t(rowsFetched_), arraySize_);
    for (std::size_t r = 0; r < rows; ++r) {
        if (rowStatus_[r] == SQL_ROW_ERROR)
            odbc::Fail(SQL_HANDLE_STMT, stmt_, "Fetch");
        AppendRow(r, cache);
    }
    GrowLongBuffers(rows);
    return rows;
}

void ColumnReader::AppendRow(std::size_t row, RowCache& cache)
{
    positioned_ = false;
    const auto columns = SQLUSMALLINT(plan_.size());
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        if (plan_[c - 1].bound) {
            ReadBoundCell(c, row, cache);
        } else {
            PositionOn(row);
            ReadCell(c, cache);
        }
    }
}

void ColumnReader::PositionOn(std::size_t row)
{
    if (arraySize_ == 1 || positioned_)
        return; // the one row fetched is the current one
    if (!positionedReads_)
        throw Exception("A value longer than its column's described size came in a block of rows, and the driver "
                        "cannot read a row of a block again");
    Check(Traced(SQLSetPos(stmt_, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), "SQLSetPos"), "Fetch");
    positioned_ = true;
}

void ColumnReader::ReadBinary(SQLUSMALLINT column, bool& isNull, bool& cut)
{
    const std::size_t length = ReadPieces(stmt_, tracing_, column, SQL_C_BINARY, bytes_, blobBytes_, isNull, cut);
    text_.clear();
    AppendHex(text_, std::string_view(bytes_.data(), length));
}

void ColumnReader::ReadText(SQLUSMALLINT column, bool& isNull, bool& cut)
{
    // Every UTF-16 unit makes at least one UTF-8 byte: reading more units
    // than the byte limit could never be shown.
    const std::size_t length = ReadPieces(stmt_, tracing_, column, SQL_C_WCHAR, wide_, blobBytes_, isNull, cut);
    text_.clear();
    AppendUtf16AsUtf8(text_, std::u16string_view(wide_.data(), length));
    if (text_.size() > blobBytes_) {
        text_.resize(Utf8Prefix(text_, blobBytes_));
        cut = true;
    }
}

void ColumnReader::ReadBoundCell(SQLUSMALLINT column, std::size_t row, RowCache& cache)
{
    ColumnPlan& p = plan_[column - 1];
    const SQLLEN indicator = indicators_.data[(column - 1) * stride_ + row];
    if (indicator == SQL_NULL_DATA) {
        cache.AppendCell({}, true, false);
        return;
    }
    // A cut value is told by its length, not by a warning: some drivers give none.
    const std::size_t terminator = p.cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : p.cType == SQL_C_CHAR ? 1 : 0;
    if (indicator == SQL_NO_TOTAL || indicator < 0 || std::size_t(indicator) + terminator > p.capacity) {
        if (p.grows) { // the following blocks get room for a value of this length
            p.wanted = std::max(p.wanted, indicator < 0 ? 2 * p.capacity : std::size_t(indicator) + terminator);
            ++p.cuts;
        }
        PositionOn(row);
        ReadCell(column, cache); // longer than its buffer: read it whole
        return;
    }
    const char* data = reinterpret_cast<const char*>(blockBuffer_.data.get()) + p.offset + row * p.capacity;
    auto length = std::size_t(indicator);
    // Cut at blobBytes_ as a value read in pieces is.
    bool cut = false;
    if (p.cType == SQL_C_CHAR) {
        // MariaDB's driver hands a BIT(1) over as its raw byte, not as "0" or "1".
        if (p.sqlType == SQL_BIT && length == 1 && (data[0] == '\0' || data[0] == '\1')) {
            cache.AppendCell(data[0] ? "1" : "0", false, false);
            return;
        }
        std::string_view text(data, length);
        if (text.size() > blobBytes_) {
            text = text.substr(0, Utf8Prefix(text, blobBytes_));
            cut = true;
        }
        cache.AppendCell(text, false, cut);
    } else if (p.cType == SQL_C_WCHAR) {
        text_.clear();
        const auto* units = reinterpret_cast<const char16_t*>(data);
        AppendUtf16AsUtf8(text_, std::u16string_view(units, length / sizeof(char16_t)));
        if (text_.size() > blobBytes_) {
            text_.resize(Utf8Prefix(text_, blobBytes_));
            cut = true;
        }
        cache.AppendCell(text_, false, cut);
    } else {
        if (length > blobBytes_) {
            length = blobBytes_;
            cut = true;
        }
        text_.clear();
        AppendHex(text_, std::string_view(data, length));
        cache.AppendCell(text_, false, cut);
    }
}

void ColumnReader::ReadCell(SQLUSMALLINT column, RowCache& cache)
{
    bool isNull = false;
    bool cut = false;
    if (IsBinary(plan_[column - 1].sqlType)) {
        ReadBinary(column, isNull, cut);
    } else {
        ReadText(column, isNull, cut);
    }
    cache.AppendCell(text_, isNull, cut);
}

SQLRETURN ColumnReader::Traced(SQLRETURN rc, std::string_view call) const
{
    return tracing_ ? odbc::Trace(rc, call, SQL_HANDLE_STMT, stmt_, true) : rc;
}

void ColumnReader::Check(SQLRETURN rc, std::string_view what) const
{
    if (!odbc::Succeeded(rc))
        odbc::Fail(SQL_HANDLE_STMT, stmt_, what);
}

std::vector<DiagRecord> ColumnReader::SetAttribute(SQLINTEGER attribute, SQLPOINTER value, std::string_view what,
                                                   odbc::Need need)
{
    return odbc::SetAttribute(SQL_HANDLE_STMT, stmt_, attribute, value, what, need, tracing_);
}

void ColumnReader::Clear() noexcept
{
    stmt_ = SQL_NULL_HSTMT;
    plan_.clear();
    GiveBack(blockBuffer_);
    GiveBack(indicators_);
    rowStatus_.reset();
    blockRows_ = arraySize_ = stride_ = 1;
    wide_.clear();
    wide_.shrink_to_fit();
    bytes_.clear();
    bytes_.shrink_to_fit();
}

} // namespace vostrel
