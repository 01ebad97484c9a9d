// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result as JSON: an array of objects, one a row, or JSON Lines, one object
// a line. Each object has a member for each column, in the columns' order,
// keyed by the column's name; a name that came before gets the first of
// "_2", "_3", ... that no column is named (id, id_2). A numeric column's
// value is a JSON number where its text is one, so a decimal keeps every
// digit it came with; otherwise, and in every other column, a string. A NULL
// is null, binary data is Base64. The text is escaped by the JSON library;
// text that is not UTF-8 (a value cut inside a character) becomes U+FFFD.
#include "workbench/export/TextSink.h"

#include <memory>
#include <string>
#include <vector>

namespace vostrel {

enum class JsonLayout {
    Array, // [ {...}, {...} ], an object a line between the brackets
    Lines, // {...} a line, each line ended by LF
};

// The keys of the columns named names, in their order, repeats suffixed.
std::vector<std::string> JsonKeys(const std::vector<TField>& fields);

class JsonSink final : public TextSink {
public:
    JsonSink(std::unique_ptr<ByteOutput> out, JsonLayout layout);
    ~JsonSink() override;

private:
    void WriteHead(std::string& text) override;
    void WriteRow(std::string& text, const CellView* cells) override;
    void WriteTail(std::string& text) override;

    class Strings;
    JsonLayout layout_;
    std::unique_ptr<Strings> strings_;
    std::vector<std::string> keys_; // each a JSON string with its colon, after "{" or ","
    bool first_ = true;
};

} // namespace vostrel
