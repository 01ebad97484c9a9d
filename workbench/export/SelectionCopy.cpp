// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/SelectionCopy.h"

#include "systools/Exception.h"
#include "workbench/engine/EngineThread.h"
#include "workbench/engine/Query.h"
#include "workbench/export/CsvFormat.h"
#include "workbench/export/HtmlFormat.h"

#include <algorithm>
#include <memory>

namespace vostrel {

namespace {

// The text is written as the tab-separated export writes it.
const CsvOptions kCopyOptions{CsvFormat::Tab, false};

// The tag goes out as given, so callers pass a bare element name; only text is escaped.
void AppendHtmlCell(std::string& out, std::string_view tag, std::string_view text)
{
    out += '<';
    out += tag;
    out += '>';
    AppendHtmlText(out, text);
    out += "</";
    out += tag;
    out += '>';
}

} // namespace

// Builds the bands from rectangles in row order, opening a band when the top changes and marking
// columns in the band last opened. With column 0 chosen in rows 0 to 1 and column 2 in rows 1 to
// 2, columns is {0, 2} and the bands are [0,1) with {1,0}, [1,2) with {1,1} and [2,3) with {0,1}.
std::vector<SelectionCopy::RowBand> SelectionCopy::Bands(const std::vector<CellRange>& ranges,
                                                         const std::vector<std::size_t>& columns)
{
    std::vector<RowBand> bands;
    // The rectangles of one band share its rows and come one after another.
    for (const CellRange& r : DisjointRanges(ranges)) {
        // A range's bottom is its last row, a band's to is one past it.
        if (bands.empty() || bands.back().from != r.top)
            bands.push_back({r.top, r.bottom + 1, std::vector<char>(columns.size(), 0)});
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] >= r.left && columns[i] <= r.right)
                bands.back().chosen[i] = 1;
    }
    return bands;
}

SelectionCopy::SelectionCopy(const std::vector<CellRange>& ranges, std::size_t rowCount, std::size_t columns)
{
    // Without this return, the subtractions below would wrap around at zero.
    if (columns == 0 || rowCount == 0)
        return;
    std::vector<CellRange> valid;
    for (CellRange r : ranges) {
        // Only the far edges are clamped. A range wholly outside then has its edges crossed and is
        // dropped: among 3 columns, 5 to 9 becomes 5 to 2.
        r.right = std::min(r.right, columns - 1);
        r.bottom = std::min(r.bottom, rowCount - 1);
        if (r.top <= r.bottom && r.left <= r.right)
            valid.push_back(r);
    }
    for (const CellRange& r : valid)
        for (std::size_t c = r.left; c <= r.right; ++c)
            columns_.push_back(c);
    // unique drops neighbouring duplicates only, hence the sort first.
    std::sort(columns_.begin(), columns_.end());
    columns_.erase(std::unique(columns_.begin(), columns_.end()), columns_.end());
    // Must follow the clean-up of columns_, since each band's chosen flags are indexed by position
    // in it.
    bands_ = Bands(valid, columns_);
}

RowsToRead SelectionCopy::Rows(const RowOrder* shown) const
{
    std::vector<RowSpan> spans;
    for (const RowBand& band : bands_)
        spans.push_back({band.from, band.to});
    return shown ? RowsToRead::Shown(*shown, spans) : RowsToRead::Spans(std::move(spans));
}

void SelectionCopy::EndLine()
{
    copy_.text += '\n';
    copy_.html += "</tr>\n";
}

void SelectionCopy::Begin(const std::vector<TField>& fields)
{
    copy_.html = "<meta charset=\"utf-8\">\n<table>\n<tr>";
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0)
            copy_.text += '\t';
        const std::string& name = fields[columns_[i]].FieldName;
        AppendCsvCell(copy_.text, CellView{name, false, false}, kCopyOptions);
        AppendHtmlCell(copy_.html, "th", name);
    }
    EndLine();
}

void SelectionCopy::Row(const CellView* cells)
{
    // Rows carry no number here, so the band is found by counting: the reading must hand on
    // exactly the rows that Rows() names, in that order. A band [2,5) takes three rows and the
    // fourth moves on. Stepping at the start of a row keeps band_ in range after the last one.
    if (inBand_ == bands_[band_].to - bands_[band_].from) {
        ++band_;
        inBand_ = 0;
    }
    const RowBand& band = bands_[band_];
    ++inBand_;
    copy_.html += "<tr>";
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0)
            copy_.text += '\t';
        // The tab is already written, so an unchosen cell still takes its place and later columns
        // stay aligned.
        if (!band.chosen[i]) {
            copy_.html += "<td></td>";
            continue;
        }
        const CellView& cell = cells[columns_[i]];
        copy_.cutValues += cell.truncated ? 1 : 0;
        AppendCsvCell(copy_.text, cell, kCopyOptions);
        AppendHtmlCell(copy_.html, "td", cell.text);
    }
    EndLine();
    // Tested after the row is appended, so the texts can pass the bound by one row before the copy
    // stops.
    if (copy_.text.size() + copy_.html.size() > kMaxSelectionCopyBytes)
        ThrowSelectionTooLarge();
    ++copy_.rows;
}

void SelectionCopy::End() { copy_.html += "</table>\n"; }

void ThrowSelectionTooLarge()
{
    throw Exception("The selection is too large to copy: its text passes " +
                    std::to_string(kMaxSelectionCopyBytes >> 20) +
                    " MB. Save the result with \"Zapisz jako…\" instead.");
}

SelectionText CopySelection(TQuery& query, const std::vector<CellRange>& ranges, const RowOrder* shown)
{
    if (!query.Active())
        return {};
    // Ranges count rows of the view when shown is given, so its size is the limit then, not the
    // query's.
    auto copy =
        std::make_shared<SelectionCopy>(ranges, shown ? shown->Size() : query.RecordCount(), query.Fields().size());
    if (copy->Empty())
        return {};
    query.ReadRows(copy->Rows(shown), copy, EngineWork::Copy);
    return copy->Take();
}

} // namespace vostrel
