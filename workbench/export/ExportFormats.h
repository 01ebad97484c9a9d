// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The formats a result can be saved in, and the one place that makes the
// writer of each: the save dialog offers what FileFormats lists, and the
// copy takes the text formats into a string through the same writers.
#include "workbench/export/CsvFormat.h"
#include "workbench/export/FileSink.h"
#include "workbench/export/SqlInsertFormat.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

class ByteOutput;

enum class ExportFormat { Csv, Json, JsonLines, Xlsx, SqlInsert, Markdown, Html };

// What a spreadsheet's sheet holds under its title row, and a cell's text.
inline constexpr std::size_t kXlsxSheetRows = 1048575;
inline constexpr std::size_t kXlsxCellChars = 32767;

struct ExportOptions {
    CsvOptions csv;          // for Csv
    SqlInsertOptions insert; // for SqlInsert
};

// Every format this build writes to a file, in the order the dialog offers them
// (Excel only where the build has libxlsxwriter).
std::span<const ExportFormat> FileFormats();
// The file name's extension of a format, without the dot (CSV's by its separator).
std::string_view FormatExtension(ExportFormat format, CsvFormat csv = CsvFormat::Comma);

// The writer of format to a file beside path, put in place at its End.
// Throws Exception as StagedFile does, or for options the format refuses
// (INSERT statements without a table's name).
std::shared_ptr<FileSink> MakeFileSink(ExportFormat format, const std::string& path, const ExportOptions& options);
// The writer of a text format (not CSV, whose copy is Ctrl+C's, nor Excel)
// into out.
std::shared_ptr<FileSink> MakeTextSink(ExportFormat format, std::unique_ptr<ByteOutput> out,
                                       const ExportOptions& options);

class TQuery;
struct CellRange;

// The rows and columns of query's rows fetched so far that hold a cell of
// ranges, written in a text format into a string, on the engine thread as
// the grid's copy is (watched and stoppable). Each row of the text is a row
// holding a chosen cell, with the values of the chosen columns (a cell of
// them not chosen in that row included). "" when the query is closed or no
// cell is chosen. Throws Exception when stopped or past kMaxSelectionCopyBytes.
// With shown, the ranges are of the rows a sorted or filtered view shows.
std::string CopySelectionAs(TQuery& query, const std::vector<CellRange>& ranges, ExportFormat format,
                            const ExportOptions& options, const RowOrder* shown = nullptr);

// The table the result's columns come from when they all name the same one
// (the columns of expressions naming none), else "".
std::string ResultTable(const std::vector<TField>& fields);

} // namespace vostrel
