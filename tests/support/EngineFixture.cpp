// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/EngineFixture.h"

#include "workbench/texts/Texts.h"

#include <chrono>
#include <future>

namespace vostrel::test {

void EngineFixture::SetUp()
{
    // Filled first, because Connect takes the name and login from it.
    source = DataSource(GetParam());
    Connect();
}

void EngineFixture::Connect(std::string_view blobSizeKb)
{
    ConnectAs(db, source.dsn, source.user, source.password, blobSizeKb);
}

void EngineFixture::Run(TQuery& q, const std::string& sql)
{
    q.SQL = StatementText(sql);
    q.Open();
}

std::string EngineFixture::Scalar(const std::string& sql)
{
    TQuery q(db);
    Run(q, sql);
    // EXPECT_GE records a failure but does not leave the function, so the return still has to
    // check the count before it touches a cell.
    EXPECT_GE(q.RecordCount(), 1u);
    return q.RecordCount() ? std::string(q.Cell(0, 0).text) : std::string();
}

void EngineFixture::Settle()
{
    // Work for idle moments runs in the order it was given: this runs last.
    std::promise<void> done;
    std::future<void> settled = done.get_future();
    db.ForgetWhenIdle([&done] { done.set_value(); });
    ASSERT_EQ(settled.wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

std::string Suffix(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

} // namespace vostrel::test
