// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/catalogue/CatalogueRows.h"

#include <algorithm>
#include <stdexcept>

namespace vostrel::catalogue {

// Reads ODBC catalogue results in two ways: one value at a time from the row just fetched, or
// through BoundRows, which has the driver write whole blocks into member buffers that are then
// read by row and column number. The BoundRows constructor settles rows_ and binds the columns,
// and every later index is worked out from rows_, so neither it nor the buffers may change
// afterwards. FetchBlock refills the buffers and fetched_, so what a row holds lasts only until
// the next fetch. ExactPattern prepares names for the catalogue calls, whose rows still need
// comparing with the plain name.
std::string TextColumn(SQLHSTMT stmt, SQLUSMALLINT column)
{
    // Names longer than this are cut; no engine we know allows such names.
    SQLWCHAR buffer[512];
    SQLLEN length = 0;
    odbc::Check(SQLGetData(stmt, column, SQL_C_WCHAR, buffer, sizeof buffer, &length), SQL_HANDLE_STMT, stmt,
                "Catalogue");
    if (length == SQL_NULL_DATA)
        return {};
    // length counts bytes and is the whole value's even when it was cut. The buffer is 1024 bytes
    // with the last unit kept for the terminator: 1022 bytes give 511 units, while 1024 or more,
    // or an unknown total, also give 511.
    const std::size_t units = length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof buffer)
                                  ? sizeof buffer / sizeof(SQLWCHAR) - 1
                                  : static_cast<std::size_t>(length) / sizeof(SQLWCHAR);
    return odbc::Narrow(buffer, units);
}

long IntegerColumn(SQLHSTMT stmt, SQLUSMALLINT column, long fallback)
{
    // SQL_C_SLONG writes 32 bits, so the target must be an SQLINTEGER; a long is wider on some
    // platforms.
    SQLINTEGER value = 0;
    SQLLEN length = 0;
    odbc::Check(SQLGetData(stmt, column, SQL_C_SLONG, &value, sizeof value, &length), SQL_HANDLE_STMT, stmt,
                "Catalogue");
    return length == SQL_NULL_DATA ? fallback : long(value);
}

namespace {
// A text value's buffer, in units: TextColumn's.
constexpr std::size_t kTextUnits = 512;
// Rows a block: enough that the calls a row vanish, few enough that the
// buffers stay small.
constexpr SQLULEN kRowsABlock = 32;
} // namespace

BoundRows::BoundRows(SQLHSTMT stmt, std::initializer_list<SQLUSMALLINT> texts,
                     std::initializer_list<SQLUSMALLINT> integers)
    : stmt_(stmt)
{
    const auto set = [stmt](SQLINTEGER attribute, SQLPOINTER value, std::string_view what) {
        return odbc::SetAttribute(SQL_HANDLE_STMT, stmt, attribute, value, what, odbc::Need::Optional).empty();
    };
    // A driver may change the size asked for: one that put in a size of its
    // own would write past the buffers, so anything but a size read back
    // within it is a row at a time, and so is a driver that will not count
    // the rows of a block.
    SQLULEN rows = 0;
    // The tests run in this order and stop at the first refusal, so a block is asked for only once
    // column-wise binding and the row count are both accepted.
    if (set(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), "SQL_ATTR_ROW_BIND_TYPE") &&
        set(SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, "SQL_ATTR_ROWS_FETCHED_PTR") &&
        set(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowsABlock), "SQL_ATTR_ROW_ARRAY_SIZE") &&
        odbc::Succeeded(odbc::Trace(SQLGetStmtAttrW(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr), "SQLGetStmtAttr",
                                    SQL_HANDLE_STMT, stmt)) &&
        rows >= 1 && rows <= kRowsABlock)
        rows_ = rows;
    else
        odbc::SetAttribute(SQL_HANDLE_STMT, stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)),
                           "SQL_ATTR_ROW_ARRAY_SIZE", odbc::Need::Required);
    // Sized once, before the driver is given addresses; a later resize would leave it writing to
    // freed memory. Five texts and four integers at 32 rows take 81920 text units, 128 integers
    // and 288 indicators.
    text_.resize(texts.size() * rows_ * kTextUnits);
    integer_.resize(integers.size() * rows_);
    lengths_.resize((texts.size() + integers.size()) * rows_);
    // Starts as success so that, if the driver refuses the status array, Present accepts the rows
    // that were counted.
    status_.assign(rows_, SQL_ROW_SUCCESS);
    odbc::SetAttribute(SQL_HANDLE_STMT, stmt, SQL_ATTR_ROW_STATUS_PTR, status_.data(), "SQL_ATTR_ROW_STATUS_PTR",
                       odbc::Need::Optional);
    // Runs on through both loops, which puts the integers' indicators after the texts'.
    std::size_t value = 0;
    for (const SQLUSMALLINT column : texts) {
        const std::size_t offset = texts_.size() * rows_;
        texts_.push_back({column, offset});
        odbc::Check(odbc::Trace(SQLBindCol(stmt, column, SQL_C_WCHAR, &text_[offset * kTextUnits],
                                           kTextUnits * sizeof(SQLWCHAR), &lengths_[value++ * rows_]),
                                "SQLBindCol", SQL_HANDLE_STMT, stmt),
                    SQL_HANDLE_STMT, stmt, "SQLBindCol");
    }
    for (const SQLUSMALLINT column : integers) {
        const std::size_t offset = integers_.size() * rows_;
        integers_.push_back({column, offset});
        odbc::Check(odbc::Trace(SQLBindCol(stmt, column, SQL_C_SLONG, &integer_[offset], sizeof(SQLINTEGER),
                                           &lengths_[value++ * rows_]),
                                "SQLBindCol", SQL_HANDLE_STMT, stmt),
                    SQL_HANDLE_STMT, stmt, "SQLBindCol");
    }
}

// The driver also holds the addresses of fetched_ and status_, so unbinding the columns is not
// enough. The statement must still be open here; results are ignored, since a destructor has no
// way to report them.
BoundRows::~BoundRows()
{
    SQLFreeStmt(stmt_, SQL_UNBIND);
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
}

bool BoundRows::FetchBlock()
{
    // Cleared first, so that a count left from the last block is not taken for this one.
    fetched_ = 0;
    const SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA)
        return false;
    odbc::Check(rc, SQL_HANDLE_STMT, stmt_, "Catalogue");
    // A driver that leaves the count alone gave the one row asked for.
    if (rows_ == 1)
        fetched_ = 1;
    // Keeps row numbers inside the buffers whatever count the driver reports.
    fetched_ = std::min(fetched_, rows_);
    return fetched_ > 0;
}

bool BoundRows::Present(std::size_t row) const
{
    return status_[row] != SQL_ROW_ERROR && status_[row] != SQL_ROW_NOROW;
}

// A column must be asked for by the type it was bound as: a text column looked up among the
// integers throws too.
const BoundRows::Bound& BoundRows::Find(const std::vector<Bound>& bound, SQLUSMALLINT column) const
{
    for (const Bound& b : bound)
        if (b.column == column)
            return b;
    throw std::logic_error("catalogue column not bound");
}

std::u16string_view BoundRows::TextView(std::size_t row, SQLUSMALLINT column) const
{
    const Bound& b = Find(texts_, column);
    // offset / rows_ is the column's place among the texts. With 32 rows, the third text has
    // offset 64, so row 5 has indicator 69 and its text starts at unit 69 * 512 = 35328.
    const SQLLEN length = lengths_[(b.offset / rows_) * rows_ + row];
    if (length == SQL_NULL_DATA)
        return {};
    const std::size_t units = length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(kTextUnits * sizeof(SQLWCHAR))
                                  ? kTextUnits - 1
                                  : static_cast<std::size_t>(length) / sizeof(SQLWCHAR);
    return {reinterpret_cast<const char16_t*>(&text_[(b.offset + row) * kTextUnits]), units};
}

std::string BoundRows::Text(std::size_t row, SQLUSMALLINT column) const
{
    const std::u16string_view text = TextView(row, column);
    return odbc::Narrow(reinterpret_cast<const SQLWCHAR*>(text.data()), text.size());
}

bool BoundRows::TextIs(std::size_t row, SQLUSMALLINT column, std::u16string_view text) const
{
    return TextView(row, column) == text;
}

long BoundRows::Integer(std::size_t row, SQLUSMALLINT column, long fallback) const
{
    const Bound& b = Find(integers_, column);
    // The texts' indicators come first: with five texts and 32 rows, row 3 of the second integer
    // is at 160 + 32 + 3 = 195.
    const SQLLEN length = lengths_[texts_.size() * rows_ + (b.offset / rows_) * rows_ + row];
    return length == SQL_NULL_DATA ? fallback : long(integer_[b.offset + row]);
}

std::string InfoText(SQLHDBC dbc, SQLUSMALLINT what)
{
    SQLWCHAR buffer[32] = {};
    SQLSMALLINT length = 0;
    if (!odbc::Succeeded(
            odbc::Trace(SQLGetInfoW(dbc, what, buffer, sizeof buffer, &length), "SQLGetInfo", SQL_HANDLE_DBC, dbc)) ||
        length < 0)
        return {};
    // length is in bytes and may exceed the buffer when the text was cut, hence the limit of 31
    // units.
    return odbc::Narrow(buffer, std::min<std::size_t>(std::size_t(length) / sizeof(SQLWCHAR), 31));
}

std::string ExactPattern(const std::string& name, const std::string& escape)
{
    if (escape.empty())
        return name; // the rows are still checked against the name
    std::string pattern;
    for (const char c : name) {
        // With a backslash as escape, order_items becomes order\_items, and a backslash in the
        // name is doubled.
        if (c == '_' || c == '%' || escape.find(c) != std::string::npos)
            pattern += escape;
        pattern += c;
    }
    return pattern;
}

} // namespace vostrel::catalogue
