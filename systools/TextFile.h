// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A UTF-8 text file as the editor holds it, and saved back as it was found:
// the byte order mark kept or left out as the file had it, the line breaks
// left in the text as they came. Saving is staged (StagedFile): a failure
// leaves the old file as it was.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vostrel {

struct TextFile {
    // The text without the byte order mark, line breaks as in the file.
    std::string text;
    bool byteOrderMark = false;
    // The file's first line break ("\r\n", "\n" or "\r"); empty when it has none.
    std::string lineBreak;
};

// Reads path. Throws Exception with the path and the system's reason when it
// cannot, and with the offset of the first bad byte when the file is not
// valid UTF-8.
TextFile ReadTextFile(const std::string& path);

// Writes text (with the mark in front when byteOrderMark) over path, beside
// it first and renamed over it when complete. An existing file keeps its
// permissions; a read-only one is refused. Throws Exception with the path
// and the system's reason; the old file is untouched then.
void WriteTextFile(const std::string& path, std::string_view text, bool byteOrderMark);

// The offset of the first byte that does not belong to a well-formed UTF-8
// sequence (overlong forms, surrogates and code points past U+10FFFF are
// not), or nullopt when every byte does.
std::optional<std::size_t> FirstInvalidUtf8(std::string_view bytes);

// The text's first line break, or empty text when it has none.
std::string FirstLineBreak(std::string_view text);

} // namespace vostrel
