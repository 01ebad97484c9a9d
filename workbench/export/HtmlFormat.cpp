// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/HtmlFormat.h"

namespace vostrel {

// Copies byte by byte, replacing only single ASCII characters, so the bytes of a multibyte UTF-8
// character pass through unchanged.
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
            // Steps over the LF of a CR LF pair so that it makes one break: "a\r\n\r\nb" becomes
            // a<br><br>b.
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

void HtmlSink::WriteHead(std::string& text)
{
    // The body, table and tbody opened here stay open until WriteTail closes them, so a change to
    // one needs the other. The td.n rule is what aligns the cells WriteRow marks as numbers.
    text += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Vostrel</title>\n"
            "<style>td, th { white-space: pre-wrap; vertical-align: top; } td.n { text-align: right; }</style>\n"
            "</head>\n<body>\n<table>\n<thead>\n<tr>";
    for (const TField& field : Fields()) {
        text += "<th>";
        AppendHtmlText(text, field.FieldName);
        text += "</th>";
    }
    text += "</tr>\n</thead>\n<tbody>\n";
}

void HtmlSink::WriteRow(std::string& text, const CellView* cells)
{
    text += "<tr>";
    // Runs over the fields, so cells must hold one entry for each of them.
    for (std::size_t c = 0; c < Fields().size(); ++c) {
        text += Kind(c) == ValueKind::Number ? "<td class=\"n\">" : "<td>";
        AppendTableCell(text, cells[c], AppendHtmlText);
        text += "</td>";
    }
    text += "</tr>\n";
}

void HtmlSink::WriteTail(std::string& text) { text += "</tbody>\n</table>\n</body>\n</html>\n"; }

} // namespace vostrel
