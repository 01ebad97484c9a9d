// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/JsonFormat.h"

#include "systools/Base64.h"

#include <nlohmann/json.hpp>

#include <set>

namespace vostrel {

// JSON strings written by the library's own serializer straight into the
// text, one value kept for reuse, so that a cell costs no allocation. A text
// of printable ASCII without a quote or a backslash, which JSON writes as it
// is, skips the serializer: most values are such, and the serializer's
// reading of UTF-8 a byte at a time cost a third of a million rows' fetch.
class JsonSink::Strings {
public:
    explicit Strings(std::string& text)
        : text_(text), value_(nlohmann::json::value_t::string),
          serializer_(std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(text), ' ',
                      nlohmann::json::error_handler_t::replace)
    {}
    void Put(std::string_view s)
    {
        if (AsItIs(s)) {
            text_ += '"';
            text_ += s;
            text_ += '"';
            return;
        }
        value_.get_ref<std::string&>().assign(s.data(), s.size());
        serializer_.dump(value_, false, false, 0);
    }

private:
    static bool AsItIs(std::string_view s)
    {
        for (const char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\')
                return false;
        }
        return true;
    }

    std::string& text_;
    nlohmann::json value_;
    nlohmann::detail::serializer<nlohmann::json> serializer_;
};

std::vector<std::string> JsonKeys(const std::vector<TField>& fields)
{
    std::set<std::string> taken;
    for (const TField& field : fields)
        taken.insert(field.FieldName);
    std::vector<std::string> keys;
    std::set<std::string> given;
    for (const TField& field : fields) {
        std::string key = field.FieldName;
        // The first free suffix, and no other column's name.
        for (int n = 2; given.count(key) != 0 || (n > 2 && taken.count(key) != 0); ++n)
            key = field.FieldName + "_" + std::to_string(n);
        given.insert(key);
        keys.push_back(key);
    }
    return keys;
}

JsonSink::JsonSink(std::unique_ptr<ByteOutput> out, JsonLayout layout) : TextSink(std::move(out)), layout_(layout) {}

JsonSink::~JsonSink() = default;

void JsonSink::WriteHead(std::string& text)
{
    strings_ = std::make_unique<Strings>(text);
    keys_.clear();
    std::string key;
    Strings keyText(key);
    for (const std::string& name : JsonKeys(Fields())) {
        key.clear();
        key += keys_.empty() ? '{' : ',';
        keyText.Put(name);
        keys_.push_back(key + ':');
    }
    if (layout_ == JsonLayout::Array)
        text += '[';
}

void JsonSink::WriteRow(std::string& text, const CellView* cells)
{
    if (layout_ == JsonLayout::Array)
        text += first_ ? "\n" : ",\n";
    first_ = false;
    if (keys_.empty())
        text += '{';
    for (std::size_t c = 0; c < keys_.size(); ++c) {
        text += keys_[c];
        const CellView& cell = cells[c];
        if (cell.isNull) {
            text += "null";
            continue;
        }
        switch (Kind(c)) {
        case ValueKind::Number:
            if (IsPlainNumber(cell.text)) {
                text += cell.text;
                break;
            }
            strings_->Put(cell.text);
            break;
        case ValueKind::Binary:
            text += '"';
            text += EncodeBase64(BytesOfHex(cell.text));
            text += '"';
            break;
        default:
            strings_->Put(cell.text);
        }
    }
    text += '}';
    if (layout_ == JsonLayout::Lines)
        text += '\n';
}

void JsonSink::WriteTail(std::string& text)
{
    if (layout_ == JsonLayout::Array)
        text += "\n]\n";
}

} // namespace vostrel
