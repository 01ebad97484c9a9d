// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a connection finds out at connect about fetching rows in blocks: can
// its driver read a value of any row of a block again, and does its engine
// keep every value within its column's description. ColumnReader plans each
// result's fetch from these (see docs/ARCHITECTURE.md, "Rows in blocks").
#include "workbench/engine/ColumnReader.h"

#include "workbench/engine/Database.h"
#include "workbench/engine/OdbcSupport.h"
#include <string_view>

#include <cstddef>

namespace vostrel {

struct Session;

// The most rows one fetch brings.
inline constexpr std::size_t kBlockRows = 1000;

// Runs a three-row result with one long value in the middle, fetches it as
// one block into buffers too small for that value, and reads every row's
// values again with SQLSetPos(SQL_POSITION) and SQLGetData; true when every
// value comes back as it was and the cursor then ends. Any failure means no.
// narrow: the statement goes through the narrow entry point.
bool ProbePositionedReads(SQLHDBC dbc, bool narrow, SQLUINTEGER getDataExtensions);

// Whether the engine never gives a value wider than its column's
// description in the result of sql (SQLite's declared types are not
// enforced; an engine not known is not trusted).
bool WidthsHold(DbmsKind dbms, std::string_view sql);

// How the result of sql on session's connection is read: what was found out
// about its driver, values cut at blobBytes, rows in blocks where they can be.
ColumnReader::Options ReaderOptions(const Session& session, std::size_t blobBytes, std::string_view sql = {});

} // namespace vostrel
