// SPDX-License-Identifier: GPL-3.0-or-later
// Cancels at the moments where the soak of the engine thread found faults:
// a fetch cancelled before the engine thread takes it, and a cancel that
// reaches the driver while the engine is between two of its calls.
#include "tests/support/EngineFixture.h"
#include "tests/support/SoakSupport.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/EngineThread.h"
#include "workbench/engine/Query.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace vostrel;
using namespace vostrel::test;

namespace {

// Cancels each call before waiting for it: mostly before the engine takes it.
class CancelFirst : public EngineWaiter {
public:
    void Wait(EngineCall& call) override
    {
        call.Cancel();
        call.Wait();
    }
};

// Cancels each call once it has read its first row.
class CancelOnFirstRow : public EngineWaiter {
public:
    void Wait(EngineCall& call) override
    {
        while (call.Rows() == 0 && !call.WaitFor(std::chrono::milliseconds(1))) {
        }
        call.Cancel();
        call.Wait();
    }
};

class CancelFaults : public EngineFixture {};

} // namespace

// The cursor is as it was, as after a fetch stopped midway: the rows go on
// where they stopped, and nothing failed.
TEST_P(CancelFaults, AFetchCancelledBeforeTheEngineTakesItKeepsTheResultOpen)
{
    TQuery q(db);
    Run(q, NumbersStatement(GetParam(), 5000).sql);
    ASSERT_EQ(q.RecordCount(), TQuery::kFirstBlockRows);
    CancelFirst cancel;
    for (int i = 0; i < 5; ++i) {
        db.SetWaiter(&cancel);
        EXPECT_NO_THROW(q.FetchMore(1000));
        db.SetWaiter(nullptr);
        ASSERT_TRUE(q.Active());
        ASSERT_FALSE(q.AllFetched());
    }
    const std::size_t kept = q.RecordCount();
    EXPECT_EQ(q.FetchMore(1000), 1000u);
    for (std::size_t row : {kept - 1, kept, kept + 999})
        EXPECT_EQ(q.Cell(row, 0).text, NumbersCell(row, 0));
}

// A cancel while the first rows are read, many cells a row: the driver is
// asked to stop while the engine is mostly between two of its calls. The run
// stops with the cancel's message (or ends first), and the connection goes on.
TEST_P(CancelFaults, ACancelWhileTheFirstRowsAreReadStopsOnlyTheRun)
{
    std::string sql = "select n.i";
    for (int c = 1; c < 40; ++c)
        sql += ", n.name as c" + std::to_string(c);
    sql += " from (" + NumbersStatement(GetParam(), 1000).sql + ") n";
    const std::vector<std::string> cancelMessages = {std::string(kCancelledMessage), "interrupted",
                                                     "canceling statement due to user request"};
    CancelOnFirstRow cancel;
    for (int i = 0; i < 20; ++i) {
        TQuery q(db);
        q.SQL = sql;
        db.SetWaiter(&cancel);
        try {
            q.Open();
        } catch (const std::exception& e) {
            const std::string message = e.what();
            bool known = false;
            for (const std::string& m : cancelMessages)
                known = known || message.find(m) != std::string::npos;
            EXPECT_TRUE(known) << message;
        }
        db.SetWaiter(nullptr);
        EXPECT_EQ(Scalar("select 1"), "1");
    }
}

INSTANTIATE_TEST_SUITE_P(Db, CancelFaults, ::testing::Values("sqlite", "postgres", "mariadb"), Suffix);
