// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operating system's protected per-user store that keeps the password,
// one entry per settings file, named after the file's full path.
//
// Every failure (no store running, a locked store, a store that does not
// answer in time) throws vostrel::Exception with the store's message. Only
// "no entry for this file" is an answer: Read returns std::nullopt for it.
// Nothing is ever kept unencrypted instead.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace vostrel {

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The password stored for this settings file, or std::nullopt when the
    // store holds no entry for it.
    virtual std::optional<std::string> Read(const std::string& settingsPath) = 0;

    // Creates or replaces the entry of this settings file.
    virtual void Store(const std::string& settingsPath, const std::string& password) = 0;

    // Removes the entry of this settings file; no entry is not an error.
    virtual void Delete(const std::string& settingsPath) = 0;
};

// How long one call may wait for the store before it counts as a failure.
inline constexpr std::chrono::milliseconds kSecretStoreTimeout{5000};

// The Secret Service (libsecret) on Linux, the Credential Manager on Windows.
std::unique_ptr<SecretStore> MakeSystemSecretStore(std::chrono::milliseconds timeout = kSecretStoreTimeout);

} // namespace vostrel
