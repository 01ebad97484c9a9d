// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/MarkdownFormat.h"

#include "workbench/export/HtmlFormat.h"

namespace vostrel {

void AppendMarkdownText(std::string& out, std::string_view text)
{
    // The table trims a cell's blanks: those at the ends are kept as references.
    std::size_t from = 0;
    std::size_t to = text.size();
    for (; from < to && text[from] == ' '; ++from)
        out += "&#32;";
    std::size_t trailing = 0;
    for (; to > from && text[to - 1] == ' '; --to)
        ++trailing;
    // What is not Markdown's own is written as HTML writes it: < > & " as
    // entities, a line break as <br>; a run of it at a time.
    std::size_t run = from;
    for (std::size_t i = from; i < to; ++i) {
        const char c = text[i];
        if (c != '|' && c != '\\' && c != '`' && c != '*' && c != '_' && c != '[' && c != ']' && c != '\t')
            continue;
        AppendHtmlText(out, text.substr(run, i - run));
        run = i + 1;
        if (c == '\t') {
            out += "&#9;";
        } else {
            out += '\\';
            out += c;
        }
    }
    AppendHtmlText(out, text.substr(run, to - run));
    for (; trailing > 0; --trailing)
        out += "&#32;";
}

void MarkdownSink::WriteHead(std::string& text)
{
    text += '|';
    for (const TField& field : Fields()) {
        text += ' ';
        AppendMarkdownText(text, field.FieldName);
        text += " |";
    }
    text += "\n|";
    for (std::size_t c = 0; c < Fields().size(); ++c)
        text += Kind(c) == ValueKind::Number ? " ---: |" : " --- |";
    text += '\n';
}

void MarkdownSink::WriteRow(std::string& text, const CellView* cells)
{
    text += '|';
    for (std::size_t c = 0; c < Fields().size(); ++c) {
        text += ' ';
        AppendTableCell(text, cells[c], AppendMarkdownText);
        text += " |";
    }
    text += '\n';
}

} // namespace vostrel
