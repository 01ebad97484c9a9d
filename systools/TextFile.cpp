// SPDX-License-Identifier: GPL-3.0-or-later
#include "systools/TextFile.h"

#include "systools/Exception.h"
#include "systools/StagedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#ifdef _WIN32
#include "systools/Utf.h"
#endif

namespace vostrel {

namespace {

// Loads a whole file into memory, separates the byte order mark from the text, and writes text
// back through a staged file. Reading runs in a fixed order: gather the bytes, strip the mark,
// check the UTF-8, find the first line break. A caller therefore gets a TextFile only when each
// step has passed. Writing checks the existing target first, then hands the replacing to
// StagedFile, with Commit as the last step.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void CannotRead(const std::string& path, int error)
{
    throw Exception("Cannot read the file " + path + ": " + std::strerror(error));
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::unique_ptr<std::FILE, FileCloser> OpenForReading(const std::string& path)
{
#ifdef _WIN32
    // Binary mode matters here: in text mode the C runtime would turn \r\n into \n, and the file's
    // line breaks would be lost.
    return std::unique_ptr<std::FILE, FileCloser>(_wfopen(Utf8ToWide(path).c_str(), L"rb"));
#else
    return std::unique_ptr<std::FILE, FileCloser>(std::fopen(path.c_str(), "rbe"));
#endif
}

} // namespace

std::optional<std::size_t> FirstInvalidUtf8(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
        // C0 and C1 could only begin overlong forms of ASCII, so they fall through to the last
        // branch, as do stray continuation bytes and F5 to FF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            if (lead == 0xF4)
                high = 0x8F; // past U+10FFFF
        } else {
            return i;
        }
        // The length test comes first so that byte(i + 1) is not read past the end. A sequence cut
        // short is reported at its lead byte: E2 82 ending a text of 7 bytes gives 5.
        if (i + length > bytes.size() || byte(i + 1) < low || byte(i + 1) > high)
            return i;
        for (std::size_t k = 2; k < length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80)
                return i;
        i += length;
    }
    return std::nullopt;
}

std::string FirstLineBreak(std::string_view text)
{
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos)
        return {};
    if (text[at] == '\r')
        return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
    return "\n";
}

TextFile ReadTextFile(const std::string& path)
{
    // Cleared so that the EIO fallback below can tell a read error that set no errno.
    errno = 0;
    const auto file = OpenForReading(path);
    if (!file)
        CannotRead(path, errno);
    std::string bytes;
    char buffer[65536];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get()))
        bytes.append(buffer, got);
    // fread returns 0 both at the end of the file and on failure; ferror tells the two apart.
    if (std::ferror(file.get()))
        CannotRead(path, errno != 0 ? errno : EIO);

    TextFile result;
    if (bytes.starts_with(kByteOrderMark)) {
        result.byteOrderMark = true;
        bytes.erase(0, kByteOrderMark.size());
    }
    if (const std::optional<std::size_t> bad = FirstInvalidUtf8(bytes)) {
        // The mark is already erased from bytes, so its 3 bytes are added back to give a position
        // in the file: 4 becomes 7.
        const std::size_t offset = *bad + (result.byteOrderMark ? kByteOrderMark.size() : 0);
        throw Exception("The file " + path + " is not UTF-8 text (byte " + std::to_string(offset) +
                        " is not part of a UTF-8 character); it was not opened");
    }
    result.lineBreak = FirstLineBreak(bytes);
    result.text = std::move(bytes);
    return result;
}

void WriteTextFile(const std::string& path, std::string_view text, bool byteOrderMark)
{
    StagedFileOptions options;
    options.followLink = true;
    options.refuseReadOnly = true;
    options.keepMode = true;
    options.owner = StagedFileOptions::Owner::KeepIfAllowed;
#ifndef _WIN32
    // Checked on the file a link names, before anything is written.
    struct stat old {};
    // When stat fails, as for a new file, both checks are skipped and StagedFile meets the path
    // itself.
    if (::stat(path.c_str(), &old) == 0) {
        // A device or a folder is never replaced by a text file.
        if (!S_ISREG(old.st_mode))
            throw Exception(FileErrorMessage(path, "not a regular file"));
        // A file nobody may write is read-only for the administrator too,
        // whom the system would let replace it.
        if ((old.st_mode & 0222) == 0)
            throw Exception(FileErrorMessage(path, std::strerror(EACCES)));
    }
#endif
    StagedFile file(path, options);
    if (byteOrderMark)
        file.Write(kByteOrderMark);
    file.Write(text);
    file.Commit();
}

} // namespace vostrel
