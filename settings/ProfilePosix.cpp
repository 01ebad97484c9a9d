// SPDX-License-Identifier: GPL-3.0-or-later
// Our own profile-file layer for systems without the Windows profile
// functions. A file is read whole, one line is changed, and the result is
// written to a temporary file beside it that then replaces the old one, so a
// failed write never leaves half a file behind.
#include "settings/Profile.h"

#include "systools/Ascii.h"
#include "systools/Exception.h"
#include "systools/IniLines.h"
#include "systools/StagedFile.h"
#include "systools/Utf.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vostrel {

namespace {

enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };

struct Line {
    std::string text; // UTF-8, without the line end
    std::string end;  // "\r\n", "\n", "\r", or "" for a last line without one
};

struct Document {
    Encoding encoding = Encoding::Utf8;
    std::vector<Line> lines;
};

enum class LoadResult { Missing, Loaded, Unreadable };

// ---- Reading and writing the bytes ---------------------------------------

LoadResult ReadBytes(const std::string& path, std::string& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? LoadResult::Missing : LoadResult::Unreadable;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return LoadResult::Unreadable;
        }
        if (n == 0)
            break;
        bytes.append(buffer, size_t(n));
    }
    close(fd);
    return LoadResult::Loaded;
}

// Writes the new content beside the file and renames it over the old one. A
// file the user made read-only stays as it is, although the folder would
// let us replace it; the replacement keeps the old file's permissions and,
// where we may give it away, its owner; a link in the file's place becomes
// the file.
bool ReplaceFile(const std::string& path, std::string_view bytes)
{
    StagedFileOptions options;
    options.refuseReadOnly = true;
    options.keepMode = true;
    options.owner = StagedFileOptions::Owner::KeepIfAllowed;
    try {
        SaveFile(path, bytes, options);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// ---- Encodings and lines ---------------------------------------------------

std::string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned char a = static_cast<unsigned char>(bytes[i]);
        const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a));
    }
    return Utf16ToUtf8(units);
}

std::string EncodeUtf16(std::string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : Utf8ToUtf16(text)) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        bytes.push_back(bigEndian ? hi : lo);
        bytes.push_back(bigEndian ? lo : hi);
    }
    return bytes;
}

Document Parse(std::string_view bytes)
{
    Document doc;
    std::string text;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        doc.encoding = Encoding::Utf8Bom;
        text = bytes.substr(3);
    } else if (bytes.starts_with("\xFF\xFE")) {
        doc.encoding = Encoding::Utf16Le;
        text = DecodeUtf16(bytes.substr(2), false);
    } else if (bytes.starts_with("\xFE\xFF")) {
        doc.encoding = Encoding::Utf16Be;
        text = DecodeUtf16(bytes.substr(2), true);
    } else {
        text = bytes;
    }
    for (const IniLineSpan& line : SplitIniLines(text, kProfileIni))
        doc.lines.push_back(
            {text.substr(line.begin, line.textEnd - line.begin), text.substr(line.textEnd, line.end - line.textEnd)});
    return doc;
}

std::string Serialize(const Document& doc)
{
    std::string text;
    for (const Line& line : doc.lines)
        text += line.text + line.end;
    switch (doc.encoding) {
    case Encoding::Utf8:
        return text;
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + text;
    case Encoding::Utf16Le:
        return EncodeUtf16(text, false);
    case Encoding::Utf16Be:
        return EncodeUtf16(text, true);
    }
    return text;
}

LoadResult Load(const std::string& path, Document& doc)
{
    std::string bytes;
    const LoadResult result = ReadBytes(path, bytes);
    if (result == LoadResult::Loaded)
        doc = Parse(bytes);
    return result;
}

// ---- The lines' meaning ----------------------------------------------------

std::string_view Trim(std::string_view s) { return TrimIni(s, kProfileIni); }

IniLine ParseLine(std::string_view line) { return ReadIniLine(line, kProfileIni); }

// Where a section's lines are: its header, and the end of its body.
struct Place {
    size_t header = 0;
    size_t end = 0;
    bool found = false;
};

Place FindSection(const Document& doc, std::string_view section)
{
    Place place;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const IniLine p = ParseLine(doc.lines[i].text);
        if (p.kind != IniLineKind::Header)
            continue;
        if (place.found) {
            place.end = i;
            return place;
        }
        if (EqualIgnoringAsciiCase(p.name, section)) {
            place.header = i;
            place.found = true;
        }
    }
    place.end = doc.lines.size();
    return place;
}

// The first line of the section that holds the key, or npos.
size_t FindKey(const Document& doc, const Place& section, std::string_view key)
{
    for (size_t i = section.header + 1; i < section.end; ++i) {
        const IniLine p = ParseLine(doc.lines[i].text);
        if (p.kind == IniLineKind::Entry && EqualIgnoringAsciiCase(p.name, key))
            return i;
    }
    return std::string::npos;
}

std::string UnquoteAndCut(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // Whatever the file holds, the caller gets well-formed UTF-8.
    std::string text = Utf16ToUtf8(Utf8ToUtf16(value));
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue; // inside a character
        if (chars++ == kProfileValueMaxChars) {
            text.resize(i);
            break;
        }
    }
    return text;
}

std::string LineEndOf(const Document& doc)
{
    for (const Line& line : doc.lines)
        if (!line.end.empty())
            return line.end;
    return "\n";
}

// Inserts a line before line `at` (at the end when `at` is the line count);
// a line before it that had no line end gets one.
void InsertLine(Document& doc, size_t at, std::string text)
{
    const std::string end = LineEndOf(doc);
    if (at > 0 && doc.lines[at - 1].end.empty())
        doc.lines[at - 1].end = end;
    doc.lines.insert(doc.lines.begin() + std::ptrdiff_t(at), Line{std::move(text), end});
}

bool HoldsLineBreak(const std::string& s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

} // namespace

std::optional<std::string> ReadProfileValue(const std::string& path, const std::string& section, const std::string& key)
{
    try {
        Document doc;
        if (Load(path, doc) != LoadResult::Loaded)
            return std::nullopt;
        const Place place = FindSection(doc, section);
        if (!place.found)
            return std::nullopt;
        const size_t line = FindKey(doc, place, key);
        if (line == std::string::npos)
            return std::nullopt;
        // A key without "=" has no value: it reads as missing, as with the
        // Windows profile functions.
        const IniLine entry = ParseLine(doc.lines[line].text);
        if (!entry.hasEquals)
            return std::nullopt;
        return UnquoteAndCut(entry.value);
    } catch (const std::exception&) {
        return std::nullopt; // out of memory on an absurd file: reads as missing
    }
}

bool WriteProfileValue(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& value)
{
    // A line break would split the line and plant whatever follows it in
    // the file as lines of their own.
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value))
        return false;
    try {
        Document doc;
        if (Load(path, doc) == LoadResult::Unreadable)
            return false;
        const Place place = FindSection(doc, section);
        if (!place.found) {
            if (!doc.lines.empty() && !Trim(doc.lines.back().text).empty())
                InsertLine(doc, doc.lines.size(), "");
            InsertLine(doc, doc.lines.size(), "[" + section + "]");
            InsertLine(doc, doc.lines.size(), key + "=" + value);
        } else if (const size_t line = FindKey(doc, place, key); line != std::string::npos) {
            const IniLine p = ParseLine(doc.lines[line].text);
            if (p.value == value && p.hasEquals)
                return true; // already so: nothing to write
            doc.lines[line].text = std::string(p.name) + "=" + value;
        } else {
            // After the section's last non-blank line, so that the blank
            // lines before the next section stay before it.
            size_t at = place.end;
            while (at > place.header + 1 && Trim(doc.lines[at - 1].text).empty())
                --at;
            InsertLine(doc, at, key + "=" + value);
        }
        return ReplaceFile(path, Serialize(doc));
    } catch (const std::exception&) {
        return false;
    }
}

bool DeleteProfileKey(const std::string& path, const std::string& section, const std::string& key)
{
    try {
        Document doc;
        const LoadResult loaded = Load(path, doc);
        if (loaded == LoadResult::Missing)
            return true;
        if (loaded == LoadResult::Unreadable)
            return false;
        const Place place = FindSection(doc, section);
        if (!place.found)
            return true;
        const size_t line = FindKey(doc, place, key);
        if (line == std::string::npos)
            return true;
        doc.lines.erase(doc.lines.begin() + std::ptrdiff_t(line));
        return ReplaceFile(path, Serialize(doc));
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace vostrel
