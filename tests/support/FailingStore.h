// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A store that fails every call, as a broken or unreachable one would; it
// counts the calls so a test can tell whether saving got that far.
#include "settings/SecretStore.h"
#include "systools/Exception.h"

namespace vostrel::test {

class FailingStore final : public SecretStore {
public:
    static constexpr const char* kMessage = "The store is broken";
    int calls = 0;

    std::optional<std::string> Read(const std::string&) override { Fail(); }
    void Store(const std::string&, const std::string&) override { Fail(); }
    void Delete(const std::string&) override { Fail(); }

private:
    [[noreturn]] void Fail()
    {
        ++calls;
        throw Exception(kMessage);
    }
};

} // namespace vostrel::test
