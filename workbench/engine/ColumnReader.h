// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the columns of an open result: how each column's values arrive
// (bound to arrays that one SQLFetch fills for a block of rows, or read with
// SQLGetData in pieces), and what the row cache keeps of them (text as UTF-8,
// binary as hexadecimal). This is the fetch loop's inner part: reading a row
// makes no allocation once the first rows are in.
#include "workbench/engine/OdbcSupport.h"
#include "workbench/engine/Query.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vostrel {

class RowCache;

class ColumnReader {
public:
    ColumnReader() = default;
    // The arrays go to this thread's spare (see BindArrays).
    ~ColumnReader() { Clear(); }
    ColumnReader(const ColumnReader&) = delete;
    ColumnReader& operator=(const ColumnReader&) = delete;

    // What the connection found out about its driver, and the largest part
    // of one value that is read.
    struct Options {
        bool narrowTextIsUtf8 = false; // SQL_C_CHAR text comes as UTF-8
        bool narrowNames = false;      // the driver has no Unicode entry points
        unsigned getDataExtensions = 0;
        std::size_t blobBytes = 0;
        // The most rows one fetch brings (1: row by row).
        std::size_t blockRows = 1;
        // Rows the first fetch wants (0: a whole block): the arrays are
        // made for these and grow when a later fetch wants more, so that
        // opening a result does not pay for a block nobody asked for yet.
        std::size_t firstRows = 0;
        // The driver reads a value of any row of a block again (SQLSetPos,
        // then SQLGetData), as found at connect (see BlockFetch.h).
        bool positionedReads = false;
        // The engine never gives a value wider than its column's
        // description, so bound values of a block are never cut.
        bool widthsHold = false;
    };

    // Describes the columns of stmt's result, plans how each is read and
    // binds those that can be; returns the fields. stmt stays the caller's
    // and must outlive the reading. Throws EDatabaseError.
    std::vector<TField> Prepare(SQLHSTMT stmt, SQLSMALLINT columns, const Options& options);

    // Fetches the next rows, at most maxRows (fewer where a block's memory
    // budget or the plan allows fewer), and appends their cells to cache, in
    // column order; returns how many rows came, 0 at the result's end.
    // Throws EDatabaseError (the rows of the block before the failing one
    // stay; the row in progress may be left half-made).
    std::size_t FetchBlock(RowCache& cache, std::size_t maxRows);

    // Rows one fetch brings at most, as planned by Prepare.
    std::size_t BlockRows() const { return blockRows_; }

    // Forgets the plan and lets go of the buffers: the arrays stay with this
    // thread for the next result it reads.
    void Clear() noexcept;

private:
    // An array and the elements it has room for.
    template <class T>
    struct Array {
        std::unique_ptr<T[]> data;
        std::size_t size = 0;
    };
    // How one column's values arrive: bound to an array that SQLFetch fills,
    // or read with SQLGetData in pieces (long values, and columns of unknown
    // width).
    struct ColumnPlan {
        SQLSMALLINT sqlType = 0;
        bool bound = false;
        SQLSMALLINT cType = SQL_C_WCHAR;
        std::size_t capacity = 0; // bytes of one value, terminator included
        std::size_t offset = 0;   // of the column's array in the block buffer
        // A long column bound in blocks: its buffer grows for the following
        // blocks to the bytes the longest value cut in this one wanted.
        bool grows = false;
        std::size_t wanted = 0;
        std::size_t cuts = 0; // values cut in this block
    };

    std::vector<TField> Describe(SQLSMALLINT count, bool narrowTextIsUtf8, bool narrowNames);
    void BindColumns(const Options& options);
    // Lays the bound columns' arrays out in a new block buffer for stride_
    // rows, with new indicators, and binds them; true when the driver took
    // every one. Neither is cleared: a value is read only where the
    // driver's indicator for it says what it wrote.
    bool BindArrays();
    // Gives array room for size elements, from this thread's spare when it has room.
    template <class T>
    void Reserve(Array<T>& array, std::size_t size);
    template <class T>
    static void GiveBack(Array<T>& array) noexcept;
    // This thread's spare arrays of T.
    template <class T>
    static Array<T>& Spare();
    // Gives the long columns whose values were cut in the block of rows
    // just read the room those values wanted, within the block's budget:
    // where they were many, with fewer rows a block.
    void GrowLongBuffers(std::size_t rows);
    // Sets the statement's row array size (rows of the next fetch).
    void SetArraySize(std::size_t rows);
    // Appends the cells of row (of the block just fetched) to cache.
    void AppendRow(std::size_t row, RowCache& cache);
    // Makes row of the block the one SQLGetData reads.
    void PositionOn(std::size_t row);
    void ReadBoundCell(SQLUSMALLINT column, std::size_t row, RowCache& cache);
    void ReadCell(SQLUSMALLINT column, RowCache& cache);
    void ReadBinary(SQLUSMALLINT column, bool& isNull, bool& cut);
    void ReadText(SQLUSMALLINT column, bool& isNull, bool& cut);

    // The statement's calls, traced when tracing was on as the result was prepared.
    SQLRETURN Traced(SQLRETURN rc, std::string_view call) const;
    // Throws EDatabaseError with the statement's records when rc is a failure; what names the step.
    void Check(SQLRETURN rc, std::string_view what) const;
    std::vector<DiagRecord> SetAttribute(SQLINTEGER attribute, SQLPOINTER value, std::string_view what,
                                         odbc::Need need);

    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    bool tracing_ = false; // read once a result: the fetch loop asks the environment nothing
    std::vector<ColumnPlan> plan_;
    Array<std::uint64_t> blockBuffer_;          // 8-byte aligned arrays of the bound columns, one after another
    Array<SQLLEN> indicators_;                  // column c's for the block's rows from c * stride_ on
    std::size_t stride_ = 1;                    // rows the arrays hold now, at most blockRows_
    std::unique_ptr<SQLUSMALLINT[]> rowStatus_; // for blockRows_ rows as first planned
    SQLULEN rowsFetched_ = 0;
    std::size_t blockRows_ = 1; // rows a block may have
    std::size_t arraySize_ = 1; // the statement's row array size now
    bool positionedReads_ = false;
    bool positioned_ = false; // SQLSetPos has made the row being appended current
    std::size_t blobBytes_ = 0;
    // Reused between cells so that reading a row allocates nothing.
    std::u16string wide_;
    std::string bytes_;
    std::string text_;
};

} // namespace vostrel
