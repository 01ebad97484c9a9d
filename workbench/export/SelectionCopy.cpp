// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/SelectionCopy.h"

#include "systools/Exception.h"
#include "workbench/export/CsvFormat.h"
#include "workbench/rows/RowCache.h"

#include <algorithm>

namespace vostrel {

namespace {

// text for an HTML cell: <, >, & and " as entities, a line break (CR LF, LF
// or CR) as <br>.
void AppendHtmlText(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (const char c = text[i]) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "<br>";
            break;
        case '\n':
            out += "<br>";
            break;
        default:
            out += c;
        }
    }
}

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

// Rows [from, to) have the same chosen columns: chosen[i] for columns[i].
struct RowBand {
    std::size_t from = 0;
    std::size_t to = 0;
    std::vector<char> chosen;
};

// The rows of the ranges cut where a range begins or ends, each band with the
// columns chosen in it; bands with none are left out.
std::vector<RowBand> Bands(const std::vector<CellRange>& ranges, const std::vector<std::size_t>& columns)
{
    std::vector<std::size_t> edges;
    for (const CellRange& r : ranges) {
        edges.push_back(r.top);
        edges.push_back(r.bottom + 1);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<RowBand> bands;
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        RowBand band{edges[e], edges[e + 1], std::vector<char>(columns.size(), 0)};
        bool any = false;
        for (const CellRange& r : ranges) {
            if (r.top > band.from || r.bottom < band.from)
                continue;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (columns[i] >= r.left && columns[i] <= r.right) {
                    band.chosen[i] = 1;
                    any = true;
                }
            }
        }
        if (any)
            bands.push_back(std::move(band));
    }
    return bands;
}

} // namespace

SelectionText CopySelection(const RowCache& rows, const std::vector<TField>& fields,
                            const std::vector<CellRange>& ranges,
                            const std::function<void(std::size_t rowsSoFar)>& between)
{
    SelectionText copy;
    if (fields.empty() || rows.RowCount() == 0)
        return copy;
    std::vector<CellRange> valid;
    for (CellRange r : ranges) {
        r.right = std::min(r.right, fields.size() - 1);
        r.bottom = std::min(r.bottom, rows.RowCount() - 1);
        if (r.top <= r.bottom && r.left <= r.right)
            valid.push_back(r);
    }
    if (valid.empty())
        return copy;
    std::vector<std::size_t> columns;
    for (const CellRange& r : valid)
        for (std::size_t c = r.left; c <= r.right; ++c)
            columns.push_back(c);
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());

    const CsvOptions options{CsvFormat::Tab, false};
    const auto endLine = [&copy] {
        copy.text += '\n';
        copy.html += "</tr>\n";
    };
    copy.html = "<meta charset=\"utf-8\">\n<table>\n<tr>";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            copy.text += '\t';
        const std::string& name = fields[columns[i]].FieldName;
        AppendCsvCell(copy.text, CellView{name, false, false}, options);
        AppendHtmlCell(copy.html, "th", name);
    }
    endLine();

    std::vector<CellView> cells(rows.Columns()); // the row being copied, read from the cache at once
    for (const RowBand& band : Bands(valid, columns)) {
        for (std::size_t row = band.from; row < band.to; ++row) {
            rows.RowCells(row, 1, cells.data());
            copy.html += "<tr>";
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i > 0)
                    copy.text += '\t';
                if (!band.chosen[i]) {
                    copy.html += "<td></td>";
                    continue;
                }
                const CellView& cell = cells[columns[i]];
                copy.cutValues += cell.truncated ? 1 : 0;
                AppendCsvCell(copy.text, cell, options);
                AppendHtmlCell(copy.html, "td", cell.text);
            }
            endLine();
            if (copy.text.size() + copy.html.size() > kMaxSelectionCopyBytes)
                throw Exception("The selection is too large to copy: its text passes " +
                                std::to_string(kMaxSelectionCopyBytes >> 20) +
                                " MB. Save the result with \"Zapisz jako CSV…\" instead.");
            if (++copy.rows % kSelectionCopyBlockRows == 0 && between)
                between(copy.rows);
        }
    }
    copy.html += "</table>\n";
    return copy;
}

} // namespace vostrel
