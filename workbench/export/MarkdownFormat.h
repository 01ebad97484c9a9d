// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result as a Markdown table (the pipe tables of GitHub's Markdown and of
// Python-Markdown's tables extension): a header row of the columns' names,
// the rule under it, a row a line. What would end a cell, break the line or
// read as markup is escaped: | \ ` * _ [ ] with a backslash, < > & " as
// entities, a line break (CR LF, LF or CR) as <br>, a tab and the blanks at
// a value's ends as character references, which the table would otherwise
// drop. A NULL is an empty cell; an empty text is "" (two double quotes).
#include "workbench/export/TextSink.h"

#include <memory>
#include <string>
#include <string_view>

namespace vostrel {

// Appends text escaped for a cell of a Markdown table.
void AppendMarkdownText(std::string& out, std::string_view text);

class MarkdownSink final : public TextSink {
public:
    explicit MarkdownSink(std::unique_ptr<ByteOutput> out) : TextSink(std::move(out)) {}

private:
    void WriteHead(std::string& text) override;
    void WriteRow(std::string& text, const CellView* cells) override;
    void WriteTail(std::string&) override {}
};

} // namespace vostrel
