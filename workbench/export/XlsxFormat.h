// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result as an Excel workbook, written by libxlsxwriter in its
// constant-memory mode: each row goes to the library's temporary file as it
// comes, so a million rows cost little memory. The title row (the columns'
// names) is bold and frozen; a result longer than a sheet holds
// (kXlsxSheetRows under the title) goes on in further sheets, each with its
// title row. A number is a number where its text is a plain number of at
// most 15 significant digits (what a spreadsheet's number keeps), else text;
// dates, times and timestamps are the spreadsheet's dates with a date
// format; every other value, binary data (hexadecimal) included, is text; a
// NULL and an empty text are empty cells. A text longer than a cell holds
// (kXlsxCellChars characters) is cut there and counted.
//
// The workbook is made in the temporary folder and, once complete, copied
// into the staged file beside the target, so that a stopped or failed
// export leaves nothing at the target.
#include "systools/StagedFile.h"
#include "workbench/export/ExportFormats.h"
#include "workbench/export/TextSink.h"

#include <memory>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace vostrel {

struct XlsxLibrary;

class XlsxSink final : public FileSink {
public:
    // Loads libxlsxwriter where it is not yet loaded, then creates the
    // staged file beside path (Exception as Xlsx() and StagedFile throw)
    // and the workbook in the temporary folder.
    explicit XlsxSink(std::string path);
    ~XlsxSink() override;
    XlsxSink(const XlsxSink&) = delete;
    XlsxSink& operator=(const XlsxSink&) = delete;

    void Begin(const std::vector<TField>& fields) override;
    void Row(const CellView* cells) override;
    void End() override;

    ExportSummary Summary() const override { return summary_; }

private:
    void NewSheet();
    void Check(int error, const char* what) const;

    const XlsxLibrary& xlsx_; // first: nothing is made without it
    StagedFile file_;
    std::string workbookPath_;
    std::string tmpdir_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
    lxw_format* timeFormat_ = nullptr;
    lxw_format* dateTimeFormat_ = nullptr;
    std::vector<TField> fields_;
    std::vector<ValueKind> kinds_;
    std::size_t sheets_ = 0;
    std::size_t sheetRow_ = 0; // the next row of the sheet, the title being 0
    std::string text_;         // a value with its terminating NUL, for the library
    ExportSummary summary_;
};

} // namespace vostrel
