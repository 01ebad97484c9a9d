// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces every read of the catalogue is made of: a text column of the
// row just fetched, the rows of a catalogue result one by one or a block at
// a time, a text of SQLGetInfo, and a name as a search pattern that matches
// only itself.
#include "workbench/engine/OdbcSupport.h"

#include <atomic>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel::catalogue {

// One text column of the row just fetched; empty for NULL.
std::string TextColumn(SQLHSTMT stmt, SQLUSMALLINT column);
// One integer column of the row just fetched; fallback for NULL.
long IntegerColumn(SQLHSTMT stmt, SQLUSMALLINT column, long fallback);

// Fetches the rows of a catalogue result, each handed to take, until take
// says there are enough, the rows end or the read is no longer wanted.
template <class Take>
void EachRow(SQLHSTMT stmt, const std::atomic<bool>& stop, Take take)
{
    while (!stop) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        odbc::Check(rc, SQL_HANDLE_STMT, stmt, "Catalogue");
        if (!take())
            break;
    }
}

// The rows of a catalogue result fetched a block at a time into bound
// buffers, for a result of many rows: a value read with SQLGetData is a
// call through the driver manager each, which for a table of hundreds of
// columns costs more than the driver takes to list them. Made before the
// catalogue function is called, on its statement; a driver that takes no
// blocks gives a row at a time the same way.
class BoundRows {
public:
    // The columns read as text (cut as TextColumn cuts them) and as integers.
    BoundRows(SQLHSTMT stmt, std::initializer_list<SQLUSMALLINT> texts, std::initializer_list<SQLUSMALLINT> integers);
    BoundRows(const BoundRows&) = delete;
    BoundRows& operator=(const BoundRows&) = delete;
    // Unbinds the buffers: the statement may outlive them.
    ~BoundRows();

    // Fetches every row, each handed to take as its place in the block,
    // until take says there are enough, the rows end or the read is no
    // longer wanted.
    template <class Take>
    void Each(const std::atomic<bool>& stop, Take take)
    {
        while (!stop && FetchBlock()) {
            for (std::size_t row = 0; row < fetched_; ++row)
                if (Present(row) && !take(row))
                    return;
        }
    }

    // A text column of a row of the block; empty for NULL.
    std::string Text(std::size_t row, SQLUSMALLINT column) const;
    // Whether a text column of a row is text, compared unit by unit (NULL is empty).
    bool TextIs(std::size_t row, SQLUSMALLINT column, std::u16string_view text) const;
    // An integer column of a row; fallback for NULL.
    long Integer(std::size_t row, SQLUSMALLINT column, long fallback) const;

private:
    struct Bound {
        SQLUSMALLINT column;
        std::size_t offset; // of the column's first row in store_, in units of its buffer
    };
    bool FetchBlock();
    bool Present(std::size_t row) const;
    std::u16string_view TextView(std::size_t row, SQLUSMALLINT column) const;
    const Bound& Find(const std::vector<Bound>& bound, SQLUSMALLINT column) const;

    SQLHSTMT stmt_;
    SQLULEN rows_ = 1;
    SQLULEN fetched_ = 0;
    std::vector<Bound> texts_, integers_;
    std::vector<SQLWCHAR> text_;
    std::vector<SQLINTEGER> integer_;
    // One indicator per bound value: the texts' columns first, then the integers'.
    std::vector<SQLLEN> lengths_;
    std::vector<SQLUSMALLINT> status_;
};

// A text of the driver's SQLGetInfo; empty when it gives none.
std::string InfoText(SQLHDBC dbc, SQLUSMALLINT what);

// name as a search pattern that matches only itself: "_" and "%" stand for
// any character in a pattern, so they and the escape itself are escaped.
std::string ExactPattern(const std::string& name, const std::string& escape);

} // namespace vostrel::catalogue
