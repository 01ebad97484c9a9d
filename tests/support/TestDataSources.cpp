// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestDataSources.h"

#include <cstdlib>
#include <stdexcept>

namespace vostrel::test {

// Turns a database id into connection details taken from environment variables. DataSource chooses
// the variables by id and RequiredEnv reads each, treating an empty value like a missing one;
// either throws rather than return a partly filled source.
std::string RequiredEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw std::runtime_error(std::string(name) + " is not set: run the tests through ./test");
    return value;
}

TestDataSource DataSource(const std::string& id)
{
    // Only the DSN is required here; user and password stay empty.
    if (id == "sqlite")
        return {id, RequiredEnv("VOSTREL_TEST_SQLITE_DSN"), "", ""};
    if (id == "postgres")
        return {id, RequiredEnv("VOSTREL_TEST_PG_DSN"), RequiredEnv("VOSTREL_TEST_PG_USER"),
                RequiredEnv("VOSTREL_TEST_PG_PASSWORD")};
    if (id == "mariadb")
        return {id, RequiredEnv("VOSTREL_TEST_MARIA_DSN"), RequiredEnv("VOSTREL_TEST_MARIA_USER"),
                RequiredEnv("VOSTREL_TEST_MARIA_PASSWORD")};
    throw std::runtime_error("unknown test data source " + id);
}

} // namespace vostrel::test
