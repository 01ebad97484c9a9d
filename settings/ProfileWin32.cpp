// Windows: the system's own profile functions.
#include "settings/Profile.h"

#include "systools/Utf.h"

#include <windows.h>

namespace vostrel {

namespace {

// A default no file can hold: values never contain a line break.
constexpr wchar_t kAbsent[] = L"\n<absent>\n";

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
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        static const unsigned char kBom[] = {0xFF, 0xFE};
        DWORD written = 0;
        const BOOL ok = WriteFile(h, kBom, sizeof kBom, &written, nullptr);
        CloseHandle(h);
        if (!ok || written != sizeof kBom) {
            DeleteFileW(file.c_str());
            return false;
        }
    }
    return WritePrivateProfileStringW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(), Utf8ToWide(value).c_str(),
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
