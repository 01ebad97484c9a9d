// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/sqltext/ParamMarkers.h"

#include <gtest/gtest.h>

using namespace vostrel;

namespace {
std::vector<std::string> Names(std::string_view sql, const SqlDialect& dialect = kGenericSql)
{
    std::vector<std::string> names;
    for (const auto& m : FindParamMarkers(sql, dialect))
        names.push_back(m.name);
    return names;
}
} // namespace

TEST(ParamMarkers, TableOfCases)
{
    using V = std::vector<std::string>;
    const struct {
        std::string sql;
        V names;
    } cases[] = {
        {"select * from t where id = :id", {"id"}},
        {"select * from t where id = :id\r\n", {"id"}},
        {"where a = :a and b = :b;", {"a", "b"}},
        {"in (:x,:y)", {"x", "y"}},
        {"select x::int from t", {}}, // a cast, not a marker
        {"select ':id' from t", {}},
        {"select \":id\" from t", {}},
        {"select `:id` from t", {}},
        {"select 'it''s :x' , :y", {"y"}}, // a doubled quote stays inside the literal
        {"select 'open :x", {}},           // an unclosed literal runs to the end
        {"time '10:30'", {}},
        {"a = :", {}}, // a colon with no name marks nothing
        {"a = : b", {}},
        {"a = :x\tb", {"x"}},
        {"a = :x=1", {"x=1"}}, // the name runs up to a delimiter only
        {"a = :zażółć)", {"zażółć"}},
        {"-- :c\nselect 1", {"c"}}, // comments are not literals
        {"select a:::b", {"b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(c.sql), c.names) << c.sql;
}

TEST(ParamMarkers, QuotesAreReadAsTheEngineReadsThem)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Names("select 'it\\'s :x'", kGenericSql), V{"x'"});
    EXPECT_EQ(Names("select 'it\\'s :x'", kMariaSql), V{});
    EXPECT_EQ(Names("select \"a\\\" :x\", :y", kMariaSql), V{"y"});
    EXPECT_EQ(Names("select E'\\' :x', ':y\\', :z", kPostgresSql), V{"z"});
    EXPECT_EQ(Names("select `:x`", kPostgresSql), V{"x`"});           // no quote there
    EXPECT_EQ(Names("select [:x] # :y", kSqliteSql), (V{"x]", "y"})); // only quotes hide one
}

TEST(ParamMarkers, OffsetPointsAtTheColon)
{
    const auto markers = FindParamMarkers("x = :id");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].offset, 4u);
}
