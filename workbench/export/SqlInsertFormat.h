// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result as INSERT statements for the engine connected: one a row, or
// rows in batches of up to kMaxInsertBatch a statement. The table's name is
// given (parts separated by dots, as schema.table, each quoted), the
// columns' names come from the result; names are quoted with the engine's
// identifier quote (doubled inside). A number whose text is a plain number
// is written as it came, every other value as a text literal (quotes
// doubled, backslashes too where the engine reads them as escapes), which
// the engine converts to the column's type; a NULL is NULL; binary data is
// the engine's binary literal (X'00FF', or decode('00FF', 'hex') for
// PostgreSQL).
#include "workbench/engine/Engines.h"
#include "workbench/export/TextSink.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vostrel {

inline constexpr std::size_t kMaxInsertBatch = 1000;

struct SqlInsertOptions {
    std::string table;
    DbmsKind engine = DbmsKind::Other;
    // Rows a statement: 1, or up to kMaxInsertBatch.
    std::size_t batchRows = 1;
    // A backslash in a text literal is an escape to the session the
    // statements are for: the engine's usual reading where not given (a
    // MariaDB session whose sql_mode has NO_BACKSLASH_ESCAPES reads none).
    std::optional<bool> backslashEscapes = std::nullopt;
};

class SqlInsertSink final : public TextSink {
public:
    SqlInsertSink(std::unique_ptr<ByteOutput> out, SqlInsertOptions options);

private:
    void WriteHead(std::string& text) override;
    void WriteRow(std::string& text, const CellView* cells) override;
    void WriteTail(std::string& text) override;

    SqlInsertOptions options_;
    const EngineRow& engine_;
    std::string statementStart_; // INSERT INTO t (a, b) VALUES
    std::size_t inBatch_ = 0;
};

} // namespace vostrel
