// SPDX-License-Identifier: GPL-3.0-or-later
// Plans read from the real engines: the statement each is asked, the tree
// its answer makes, the actual figures of a plan with execution, a stale
// estimate found, and the engines that give no plan answered plainly.
#include "workbench/plan/Plan.h"
#include "systools/Exception.h"
#include "tests/support/EngineFixture.h"
#include "workbench/engine/DatabaseError.h"

#include <gtest/gtest.h>

#include <functional>

namespace vostrel::test {
namespace {

// Every node, depth first.
void Visit(const std::vector<PlanNode>& nodes, const std::function<void(const PlanNode&)>& take)
{
    // A parent is taken before its children, and the one callback is handed down through all
    // levels, so what it captures adds up over the whole tree.
    for (const PlanNode& node : nodes) {
        take(node);
        Visit(node.children, take);
    }
}

bool AnyNode(const Plan& plan, const std::function<bool(const PlanNode&)>& test)
{
    // Visit cannot be stopped early, so the walk goes on after a match, but the test is no longer
    // called once found is true.
    bool found = false;
    Visit(plan.roots, [&](const PlanNode& node) { found = found || test(node); });
    return found;
}

// A part of the target is enough, so the same check serves a table, an index or an alias.
bool Reads(const PlanNode& node, std::string_view what) { return node.target.find(what) != std::string::npos; }

TEST(Plan, EachEngineIsAskedInItsOwnWords)
{
    struct Case {
        DbmsKind engine;
        bool run;
        const char* expected;
    } cases[] = {
        {DbmsKind::PostgreSQL, false, "EXPLAIN (FORMAT JSON) select 1"},
        {DbmsKind::PostgreSQL, true, "EXPLAIN (ANALYZE, BUFFERS, FORMAT JSON) select 1"},
        {DbmsKind::MariaDB, false, "EXPLAIN FORMAT=JSON select 1"},
        {DbmsKind::MariaDB, true, "ANALYZE FORMAT=JSON select 1"},
        {DbmsKind::SQLite, false, "EXPLAIN QUERY PLAN select 1"},
    };
    // The blank, semicolon and line break at the end are cut before the engine's prefix is put in
    // front.
    for (const Case& c : cases)
        EXPECT_EQ(ExplainStatement(c.engine, "select 1 ;\n", c.run), c.expected);
}

TEST(Plan, WhatAnEngineCannotExplainIsSaidPlainly)
{
    struct Case {
        DbmsKind engine;
        bool run;
        const char* says;
    } cases[] = {
        {DbmsKind::SQLite, true, "SQLite gives no plan with execution"},
        {DbmsKind::Other, false, "Vostrel does not know the plans of this engine"},
        {DbmsKind::MySQL, false, "Vostrel does not know the plans of MySQL"},
    };
    // A call that returns is a failure in itself. One that throws must carry the expected words
    // somewhere in its message, so the text around them may change.
    for (const Case& c : cases) {
        try {
            ExplainStatement(c.engine, "select 1", c.run);
            ADD_FAILURE() << c.says;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // Once the semicolon and blanks are cut nothing is left to explain, which is refused before
    // any engine is asked.
    EXPECT_THROW(ExplainStatement(DbmsKind::PostgreSQL, " ;\n", false), Exception);
}

TEST(Plan, AnAnswerThatIsNoPlanFailsWithAMessage)
{
    // One answer of the wrong shape for each reader: no JSON at all, an array with no plan in it,
    // an array holding a number, and no rows.
    EXPECT_THROW(ReadPostgresPlan("not json", false), Exception);
    EXPECT_THROW(ReadPostgresPlan("[]", false), Exception);
    EXPECT_THROW(ReadMariaPlan("[1]", false), Exception);
    EXPECT_THROW(ReadSqlitePlan({}), Exception);
}

class PlanTest : public EngineFixture {
protected:
    // The same run flag goes to the statement and to the reader, because the answer has actual
    // figures only when the statement was executed.
    Plan Explain(const std::string& sql, bool run)
    {
        TQuery q(db);
        Run(q, ExplainStatement(db.Dbms(), sql, run));
        return ReadPlan(db.Dbms(), run, q);
    }
};

// Both joins read the same two tables. This one compares bare columns, so the index on customer_id
// can serve it.
constexpr const char* kIndexedJoin = "select c.name, o.amount from plan_customers c join plan_orders o "
                                     "on o.customer_id = c.id where c.id = 3";
// Adding 0 turns both sides of the join into expressions, which an index on the plain column
// cannot answer, so plan_orders has to be read in full.
constexpr const char* kUnindexedJoin = "select c.name, o.amount from plan_customers c join plan_orders o "
                                       "on o.amount + 0 = c.id + 0 where c.name like 'customer 1%'";

TEST_P(PlanTest, AJoinThroughAnIndexAndOneWithout)
{
    const Plan indexed = Explain(kIndexedJoin, false);
    EXPECT_FALSE(indexed.executed);
    EXPECT_FALSE(indexed.engineText.empty());
    EXPECT_TRUE(AnyNode(indexed, [](const PlanNode& n) { return Reads(n, "plan_orders_customer"); }))
        << indexed.engineText;
    EXPECT_TRUE(AnyNode(indexed, [](const PlanNode& n) { return !n.operation.empty(); }));

    const Plan unindexed = Explain(kUnindexedJoin, false);
    EXPECT_FALSE(AnyNode(unindexed, [](const PlanNode& n) { return Reads(n, "plan_orders_customer"); }))
        << unindexed.engineText;
    // The whole of plan_orders is read.
    EXPECT_TRUE(AnyNode(unindexed, [&](const PlanNode& n) {
        // Each engine has its own word for a full read: SCAN in SQLite, Seq Scan in PostgreSQL,
        // ALL in MariaDB. PostgreSQL is matched by the table's name, the other two by the alias.
        return (n.operation == "SCAN" && Reads(n, "o")) || (n.operation == "Seq Scan" && Reads(n, "plan_orders")) ||
               (n.operation == "ALL" && Reads(n, "o"));
    })) << unindexed.engineText;
    // SQLite's query plan carries no row estimates, so this is asked of the other engines only.
    if (!IsSqlite()) {
        EXPECT_TRUE(AnyNode(unindexed, [](const PlanNode& n) { return n.estimatedRows.has_value(); }));
    }
    // Every node keeps what the engine said of it.
    Visit(unindexed.roots, [](const PlanNode& n) { EXPECT_FALSE(n.fields.empty()) << n.operation; });
}

TEST_P(PlanTest, WithExecutionTheActualFiguresAndTheSlowestNodeAndAStaleEstimate)
{
    // For SQLite the statement itself is refused, so there is no plan to look at further.
    if (IsSqlite()) {
        EXPECT_THROW(ExplainStatement(db.Dbms(), kUnindexedJoin, true), Exception);
        return;
    }
    const Plan plan = Explain(kUnindexedJoin, true);
    EXPECT_TRUE(plan.executed);
    EXPECT_GT(plan.totalTime, 0) << plan.engineText;
    EXPECT_TRUE(AnyNode(plan, [](const PlanNode& n) { return n.actualRows && n.loops; })) << plan.engineText;
    // The nodes' own times add up to the whole statement's.
    double own = 0;
    Visit(plan.roots, [&](const PlanNode& n) { own += n.ownTime; });
    // The tolerance is one percent plus a fixed 0.01, for rounding in very short plans: a total of
    // 50 may be off by 0.51.
    EXPECT_NEAR(own, plan.totalTime, plan.totalTime * 0.01 + 0.01);

    // The node that reads plan_stale must be flagged as misestimated. The check after it is the
    // counterpart: plan_customers in the first plan must not be, so a flag set on every node would
    // fail.
    const Plan stale = Explain("select count(*) from plan_stale where v = 5000", true);
    EXPECT_TRUE(AnyNode(stale, [](const PlanNode& n) { return n.misestimated && Reads(n, "plan_stale"); }))
        << stale.engineText;
    EXPECT_FALSE(AnyNode(plan, [](const PlanNode& n) { return n.misestimated && Reads(n, "plan_customers"); }))
        << plan.engineText;
}

TEST_P(PlanTest, AStatementThatFailsFailsItsPlan)
{
    TQuery q(db);
    // The EXPLAIN text is built without looking at the tables, so the error comes from the engine
    // when the statement runs and arrives as a database error.
    EXPECT_THROW(Run(q, ExplainStatement(db.Dbms(), "select * from no_such_table", false)), EDatabaseError);
}

// Every TEST_P above runs once for each of the three engines, and Suffix makes the test names.
INSTANTIATE_TEST_SUITE_P(Db, PlanTest, ::testing::Values("sqlite", "postgres", "mariadb"), Suffix);

} // namespace
} // namespace vostrel::test
