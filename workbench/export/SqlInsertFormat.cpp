// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/SqlInsertFormat.h"

#include "systools/Exception.h"
#include "workbench/engine/SqlNames.h"

#include <algorithm>

namespace vostrel {

namespace {

// Writes a result as INSERT statements. The head puts nothing in the output: it builds the opening
// with the quoted table and column names once, and each batch then starts with a copy of it, so a
// result with no rows gives no text. Each row adds one parenthesised list of values, and the count
// of rows in the open batch decides whether an opening or a comma precedes it and whether a
// semicolon follows. The tail closes a batch left partly filled.
void AppendTextLiteral(std::string& out, std::string_view text, bool backslashEscapes)
{
    // Runs between the characters written twice are appended whole.
    out += '\'';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The run is appended up to and including the character, which is then added once more:
        // it's becomes it''s.
        if (c == '\'' || (c == '\\' && backslashEscapes)) {
            out.append(text.data() + run, i + 1 - run);
            out += c;
            run = i + 1;
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '\'';
}

} // namespace

SqlInsertSink::SqlInsertSink(std::unique_ptr<ByteOutput> out, SqlInsertOptions options)
    : TextSink(std::move(out)), options_(std::move(options)), engine_(EngineOf(options_.engine))
{
    // Zero becomes 1 and 5000 becomes 1000. WriteRow closes a batch when its count, raised first,
    // equals batchRows, which a zero would not meet.
    options_.batchRows = std::clamp<std::size_t>(options_.batchRows, 1, kMaxInsertBatch);
    if (options_.table.empty())
        throw Exception("The INSERT statements need the name of a table.");
}

void SqlInsertSink::WriteHead(std::string&)
{
    statementStart_ = "INSERT INTO ";
    std::string_view rest = options_.table;
    // Each part between dots is quoted by itself. For the last part find gives npos, so substr
    // takes all that remains before the loop ends.
    for (;;) {
        const std::size_t dot = rest.find('.');
        AppendQuotedName(statementStart_, rest.substr(0, dot), engine_.identifierQuote);
        if (dot == std::string_view::npos)
            break;
        statementStart_ += '.';
        rest.remove_prefix(dot + 1);
    }
    statementStart_ += " (";
    for (std::size_t c = 0; c < Fields().size(); ++c) {
        if (c > 0)
            statementStart_ += ", ";
        AppendQuotedName(statementStart_, Fields()[c].FieldName, engine_.identifierQuote);
    }
    statementStart_ += ") VALUES";
}

void SqlInsertSink::WriteRow(std::string& text, const CellView* cells)
{
    if (inBatch_ == 0) {
        text += statementStart_;
        text += options_.batchRows == 1 ? " (" : "\n(";
    } else {
        text += ",\n(";
    }
    for (std::size_t c = 0; c < Fields().size(); ++c) {
        if (c > 0)
            text += ", ";
        const CellView& cell = cells[c];
        if (cell.isNull) {
            text += "NULL";
            continue;
        }
        switch (Kind(c)) {
        case ValueKind::Number:
            // A numeric column can still hold text that is not a plain number, such as NaN or 007;
            // that goes out quoted.
            if (IsPlainNumber(cell.text))
                text += cell.text;
            else
                AppendTextLiteral(text, cell.text, options_.backslashEscapes.value_or(engine_.backslashEscapes));
            break;
        case ValueKind::Binary:
            if (engine_.binaryLiteral == BinaryLiteral::ByteaHex) {
                text += "decode('";
                text += cell.text;
                text += "', 'hex')";
            } else {
                text += "X'";
                text += cell.text;
                text += '\'';
            }
            break;
        default:
            AppendTextLiteral(text, cell.text, options_.backslashEscapes.value_or(engine_.backslashEscapes));
        }
    }
    text += ')';
    if (++inBatch_ == options_.batchRows) {
        text += ";\n";
        inBatch_ = 0;
    }
}

void SqlInsertSink::WriteTail(std::string& text)
{
    // The count is zero after a full batch, already closed by WriteRow, and when there were no
    // rows.
    if (inBatch_ > 0)
        text += ";\n";
}

} // namespace vostrel
