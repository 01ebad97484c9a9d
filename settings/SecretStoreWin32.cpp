// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the password as a generic credential of the Credential Manager,
// kept for the current user on this machine. These are local calls that do
// not wait on another program, so they need no time limit of their own.
#include "settings/SecretStore.h"

#include "systools/Exception.h"
#include "systools/Utf.h"

// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <wincred.h>

namespace vostrel {

namespace {

// A generic credential's secret holds at most 5 x 512 bytes, as documented
// for CRED_MAX_CREDENTIAL_BLOB_SIZE; some MinGW headers define it as 512.
constexpr size_t kMaxSecretBytes = 5 * 512;

// The credential's name: the settings file's full path, under our prefix.
std::wstring TargetFor(const std::string& settingsPath) { return L"Vostrel:" + Utf8ToWide(settingsPath); }

[[noreturn]] void ThrowLastError()
{
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n ? std::wstring(text, n) : L"";
    if (text)
        LocalFree(text);
    while (!message.empty() &&
           (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    if (message.empty())
        message = L"Credential Manager error " + std::to_wstring(code);
    throw Exception(WideToUtf8(message));
}

class CredentialStore final : public SecretStore {
public:
    std::optional<std::string> Read(const std::string& settingsPath) override
    {
        PCREDENTIALW credential = nullptr;
        if (!CredReadW(TargetFor(settingsPath).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
            if (GetLastError() == ERROR_NOT_FOUND)
                return std::nullopt;
            ThrowLastError();
        }
        // The blob holds the password as UTF-16.
        const auto* units = reinterpret_cast<const char16_t*>(credential->CredentialBlob);
        const std::u16string password(units, units + credential->CredentialBlobSize / sizeof(char16_t));
        CredFree(credential);
        return Utf16ToUtf8(password);
    }

    void Store(const std::string& settingsPath, const std::string& password) override
    {
        std::u16string blob = Utf8ToUtf16(password);
        const size_t bytes = blob.size() * sizeof(char16_t);
        if (bytes > kMaxSecretBytes)
            throw Exception("The password is too long for the Windows Credential Manager, which keeps at most " +
                            std::to_string(kMaxSecretBytes) + " bytes (" +
                            std::to_string(kMaxSecretBytes / sizeof(char16_t)) + " characters)");
        std::wstring target = TargetFor(settingsPath);
        std::wstring user = L"Vostrel";
        CREDENTIALW credential = {};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = target.data();
        credential.UserName = user.data();
        credential.CredentialBlobSize = DWORD(bytes);
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        const BOOL ok = CredWriteW(&credential, 0);
        SecureZeroMemory(blob.data(), bytes);
        if (!ok)
            ThrowLastError();
    }

    void Delete(const std::string& settingsPath) override
    {
        if (!CredDeleteW(TargetFor(settingsPath).c_str(), CRED_TYPE_GENERIC, 0) && GetLastError() != ERROR_NOT_FOUND)
            ThrowLastError();
    }
};

} // namespace

std::unique_ptr<SecretStore> MakeSystemSecretStore(std::chrono::milliseconds)
{
    return std::make_unique<CredentialStore>();
}

} // namespace vostrel
