// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data sources the engine is tested against, as ./test prepared them
// (tools/test-env.sh): one row per database, from one fixture.
#include <string>

namespace vostrel::test {

struct TestDataSource {
    std::string id; // "sqlite", "postgres" or "mariadb": the test name suffix
    std::string dsn;
    std::string user;
    std::string password;
};

// Throws std::runtime_error naming the missing variable when the test
// environment is not there (the tests are meant to run through ./test).
TestDataSource DataSource(const std::string& id);

std::string RequiredEnv(const char* name);

} // namespace vostrel::test
