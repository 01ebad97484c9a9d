#pragma once
// Reading the columns of an open result: how each column's values arrive
// (bound to a row buffer that SQLFetch fills, or read with SQLGetData in
// pieces), and what the row cache keeps of them (text as UTF-8, binary as
// hexadecimal). This is the fetch loop's inner part: reading a row makes no
// allocation once the first rows are in.
#include "workbench/engine/OdbcSupport.h"
#include "workbench/engine/Query.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vostrel {

class RowCache;

class ColumnReader {
public:
    // What the connection found out about its driver, and the largest part
    // of one value that is read.
    struct Options {
        bool narrowTextIsUtf8 = false; // SQL_C_CHAR text comes as UTF-8
        bool narrowNames = false;      // the driver has no Unicode entry points
        unsigned getDataExtensions = 0;
        std::size_t blobBytes = 0;
    };

    // Describes the columns of stmt's result, plans how each is read and
    // binds those that can be; returns the fields. stmt stays the caller's
    // and must outlive the reading. Throws EDatabaseError.
    std::vector<TField> Prepare(SQLHSTMT stmt, SQLSMALLINT columns, const Options& options);

    // Appends the cells of the row SQLFetch has just fetched to cache, in
    // column order. Throws EDatabaseError (the row may be left half-made).
    void AppendRow(RowCache& cache);

    // Forgets the plan and frees the buffers.
    void Clear() noexcept;

private:
    // How one column's values arrive: bound to a buffer that SQLFetch fills,
    // or read with SQLGetData in pieces (long values, and columns of unknown
    // width).
    struct ColumnPlan {
        SQLSMALLINT sqlType = 0;
        bool bound = false;
        SQLSMALLINT cType = SQL_C_WCHAR;
        std::size_t capacity = 0; // bytes, terminator included
        std::size_t offset = 0;   // into the row buffer
        SQLLEN indicator = 0;
    };

    std::vector<TField> Describe(SQLSMALLINT count, bool narrowTextIsUtf8, bool narrowNames);
    void BindColumns(unsigned getDataExtensions);
    void ReadBoundCell(SQLUSMALLINT column, RowCache& cache);
    void ReadCell(SQLUSMALLINT column, RowCache& cache);
    void ReadBinary(SQLUSMALLINT column, bool& isNull, bool& cut);
    void ReadText(SQLUSMALLINT column, bool& isNull, bool& cut);

    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    std::vector<ColumnPlan> plan_;
    std::vector<std::uint64_t> rowBuffer_; // 8-byte aligned storage for the bound columns
    std::size_t blobBytes_ = 0;
    // Reused between cells so that reading a row allocates nothing.
    std::u16string wide_;
    std::string bytes_;
    std::string text_;
};

} // namespace vostrel
