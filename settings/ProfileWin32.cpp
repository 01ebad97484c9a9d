// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the system's own profile functions.
#include "settings/Profile.h"

#include "systools/Utf.h"

#include <windows.h>

namespace vostrel {

namespace {

// A default no file can hold: values never contain a line break.
constexpr wchar_t kAbsent[] = L"\n<absent>\n";

constexpr unsigned char kUtf16Bom[] = {0xFF, 0xFE};

bool WriteAll(HANDLE h, const void* data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(h, data, size, &written, nullptr) && written == size;
}

// Whether every character of text has a place in the ANSI code page.
bool FitsAnsiCodePage(const std::wstring& text)
{
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), int(text.size()), nullptr, 0, nullptr, &lost);
    return !lost;
}

// Windows writes into a file without a byte-order mark in the ANSI code
// page, so a value with a character outside it would lose that character
// ("łucja" would become "lucja"). Such a file is rewritten as UTF-16 first,
// with the same text, beside it and then over it; a file with a byte-order
// mark is left as it is.
bool TurnAnsiFileToUtf16(const std::wstring& file)
{
    std::string bytes;
    const HANDLE in = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return false;
    char buffer[4096];
    DWORD n = 0;
    bool ok = true;
    while ((ok = ReadFile(in, buffer, sizeof buffer, &n, nullptr) != FALSE) && n > 0)
        bytes.append(buffer, n);
    CloseHandle(in);
    if (!ok)
        return false;
    if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0 || bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        return true;
    std::wstring text(bytes.size(), L'\0');
    if (!bytes.empty()) {
        const int length =
            MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), text.data(), int(text.size()));
        if (length <= 0)
            return false;
        text.resize(length);
    }
    const std::wstring staged = file + L".utf16";
    const HANDLE out =
        CreateFileW(staged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    ok = WriteAll(out, kUtf16Bom, sizeof kUtf16Bom) &&
         WriteAll(out, text.data(), DWORD(text.size() * sizeof(wchar_t))) && FlushFileBuffers(out);
    CloseHandle(out);
    // ReplaceFileW keeps the old file's attributes and security.
    if (!ok ||
        !ReplaceFileW(file.c_str(), staged.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        DeleteFileW(staged.c_str());
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> ReadProfileValue(const std::string& path, const std::string& section, const std::string& key)
{
    wchar_t buffer[kProfileValueMaxChars + 1] = {};
    const DWORD n = GetPrivateProfileStringW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(), kAbsent, buffer,
                                             DWORD(kProfileValueMaxChars + 1), Utf8ToWide(path).c_str());
    const std::wstring value(buffer, n);
    if (value == kAbsent)
        return std::nullopt;
    return WideToUtf8(value);
}

bool WriteProfileValue(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& value)
{
    if (value.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::wstring file = Utf8ToWide(path);
    // A file that does not exist yet is made UTF-16 first: Windows writes a
    // new file in the ANSI code page, losing every character outside it.
    const std::wstring wideValue = Utf8ToWide(value);
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        const bool ok = WriteAll(h, kUtf16Bom, sizeof kUtf16Bom);
        CloseHandle(h);
        if (!ok) {
            DeleteFileW(file.c_str());
            return false;
        }
    } else if (!FitsAnsiCodePage(wideValue) && !TurnAnsiFileToUtf16(file)) {
        return false;
    }
    return WritePrivateProfileStringW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(), wideValue.c_str(),
                                      file.c_str()) != FALSE;
}

bool DeleteProfileKey(const std::string& path, const std::string& section, const std::string& key)
{
    const std::wstring file = Utf8ToWide(path);
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true; // nothing to delete
    return WritePrivateProfileStringW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(), nullptr, file.c_str()) !=
           FALSE;
}

} // namespace vostrel
