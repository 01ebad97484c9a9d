// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result as an HTML page holding one table: a header row of the columns'
// names, a row for each row, numbers aligned right. < > & " are entities and
// a line break (CR LF, LF or CR) is <br>; the cells keep their blanks and
// tabs as they are (white-space: pre-wrap). A NULL is an empty cell; an
// empty text is "" (two double quotes), so that the two can be told apart.
#include "workbench/export/TextSink.h"

#include <memory>
#include <string>
#include <string_view>

namespace vostrel {

// Appends text for an HTML cell: < > & " as entities, a line break as <br>.
void AppendHtmlText(std::string& out, std::string_view text);

class HtmlSink final : public TextSink {
public:
    explicit HtmlSink(std::unique_ptr<ByteOutput> out) : TextSink(std::move(out)) {}

private:
    void WriteHead(std::string& text) override;
    void WriteRow(std::string& text, const CellView* cells) override;
    void WriteTail(std::string& text) override;
};

} // namespace vostrel
