// Cancels at the moments where the soak of the engine thread found faults:
// a fetch cancelled before the engine thread takes it.
#include "tests/support/EngineFixture.h"
#include "tests/support/SoakSupport.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/EngineThread.h"
#include "workbench/engine/Query.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Db, CancelFaults, ::testing::Values("sqlite", "postgres", "mariadb"), Suffix);
