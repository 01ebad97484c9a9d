// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one fixture of the engine and fault tests: a connection to one of the
// data sources of ./test per row, made as the Connect command makes it, and
// the few steps those tests take again and again.
#include "tests/support/TestDataSources.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/Query.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vostrel::test {

class EngineFixture : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;

    bool IsSqlite() const { return source.id == "sqlite"; }
    bool IsPostgres() const { return source.id == "postgres"; }
    bool IsMaria() const { return source.id == "mariadb"; }
    // Connects db to the row's data source again, with this "BLOB SIZE".
    void Connect(std::string_view blobSizeKb = kDefaultBlobSizeKb);
    // Opens q on sql as the window runs it (StatementText).
    void Run(TQuery& q, const std::string& sql);
    // The first row's first value of sql; "" (and a failure) when there is no row.
    std::string Scalar(const std::string& sql);
    // Returns once the engine thread has done all it was given, the work for
    // idle moments (giving back closed results' rows) too.
    void Settle();

    TestDataSource source;
    TDatabase db;
};

// The test name suffix of a row: its data source's id.
std::string Suffix(const ::testing::TestParamInfo<std::string>& info);

} // namespace vostrel::test
