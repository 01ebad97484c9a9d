// SPDX-License-Identifier: GPL-3.0-or-later
// The tree of the database as the real drivers list it, level by level, and
// the names it writes into statements, run on each engine.
#include "workbench/catalogue/CatalogueTree.h"
#include "systools/Ascii.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

using namespace vostrel;
using vostrel::test::Suffix;

namespace {

// A read waited for: its answer, or a failure of the test with the driver's message.
template <class T, class Start>
T Wait(Start start)
{
    // The answer and its failure text travel as one pair through a single promise, so the test
    // thread blocks on one future however the read ends.
    std::promise<std::pair<std::optional<T>, std::string>> promise;
    auto got = promise.get_future();
    start([&promise](std::optional<T> read, std::string failure) {
        promise.set_value({std::move(read), std::move(failure)});
    });
    // The wait is bounded, so a driver that does not answer within 30 seconds costs one failed
    // test and not a hung run. The caller gets a default T and goes on.
    if (got.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "no answer";
        return T();
    }
    auto [read, failure] = got.get();
    // An empty optional means the read failed: the driver's text goes into the test report and the
    // caller receives an empty T. Nothing is thrown, so callers that index into the result check
    // its size first.
    EXPECT_TRUE(read.has_value()) << failure;
    return read ? std::move(*read) : T();
}

class CatalogueTreeTest : public test::EngineFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the next step already reads through db.
        EngineFixture::SetUp();
        shape = Wait<CatalogueShape>([this](auto done) { ReadCatalogueShape(db, done); });
    }

    std::vector<CatalogueObject> TablesOf(const std::string& catalog, const std::string& schema)
    {
        return Wait<std::vector<CatalogueObject>>([&](auto done) { ReadTables(db, catalog, schema, done); });
    }
    // The table of that name where the connection is (the database or schema it starts in).
    CatalogueObject Table(const std::string& name, const std::string& place = {})
    {
        // Exactly one of the two names can be filled, depending on the engine. With schemas,
        // Table("customers", "nav") asks for catalog "" and schema "nav"; without them,
        // Table("customers", "vostrel_nav") asks for catalog "vostrel_nav" and schema "".
        const std::string schema = shape.schemas ? (place.empty() ? shape.currentSchema : place) : std::string();
        const std::string catalog = shape.schemas ? std::string() : (place.empty() ? shape.currentCatalog : place);
        // The listing lives as long as the loop, and the match is copied out of it. Names are
        // compared byte for byte, so "orders" would not find "Orders".
        for (CatalogueObject& t : TablesOf(catalog, schema))
            if (t.name == name)
                return t;
        // This failure does not stop the test: the caller carries on with an empty object, and the
        // checks after it may fail as well.
        ADD_FAILURE() << name << " not listed";
        return {};
    }
    std::vector<ColumnInfo> ColumnsOf(const CatalogueObject& table)
    {
        return Wait<std::vector<ColumnInfo>>([&](auto done) { ReadColumns(db, table, done); });
    }

    // Read once per test in SetUp. It decides whether a place is a schema or a catalog, and it is
    // handed to the functions that write SQL.
    CatalogueShape shape;
};

// Keeps the order of the listing, so comparing the result with a literal vector checks the order
// as well as the names.
std::vector<std::string> Names(const std::vector<CatalogueObject>& objects)
{
    std::vector<std::string> names;
    for (const CatalogueObject& o : objects)
        names.push_back(o.name);
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TEST(SqlName, QuotesOnlyWhatAnUnquotedNameWouldNotName)
{
    // The quote is passed in, as a driver would report it, so these cases need no connection. A
    // quote mark inside a name is doubled within the outer pair: a`b c becomes `a``b c`. Reserved
    // words, blanks and a leading digit force quoting, while letters outside ASCII do not. With an
    // empty quote the name comes back unchanged, even with a blank in it.
    const struct {
        DbmsKind dbms;
        const char* quote;
        const char* name;
        const char* written;
    } cases[] = {
        {DbmsKind::PostgreSQL, "\"", "orders", "orders"},
        {DbmsKind::PostgreSQL, "\"", "Orders", "\"Orders\""}, // folded to lower case unquoted
        {DbmsKind::PostgreSQL, "\"", "Ord Ers", "\"Ord Ers\""},
        {DbmsKind::PostgreSQL, "\"", "user", "\"user\""},
        {DbmsKind::PostgreSQL, "\"", "zażółć", "zażółć"},
        {DbmsKind::PostgreSQL, "\"", "a\"b", "\"a\"\"b\""},
        {DbmsKind::PostgreSQL, "\"", "1st", "\"1st\""},
        {DbmsKind::MariaDB, "`", "Orders", "Orders"}, // found as written
        {DbmsKind::MariaDB, "`", "user", "user"},     // not reserved there
        {DbmsKind::MariaDB, "`", "order", "`order`"},
        {DbmsKind::MariaDB, "`", "a`b c", "`a``b c`"},
        {DbmsKind::SQLite, "\"", "Items", "Items"},
        {DbmsKind::SQLite, "\"", "group", "\"group\""},
        {DbmsKind::Other, "", "two words", "two words"}, // a driver that quotes nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlName(c.dbms, c.quote, c.name), c.written) << c.name;
}

TEST_P(CatalogueTreeTest, TheLevelsAboveTheTables)
{
    EXPECT_EQ(shape.quote, IsMaria() ? "`" : "\"");
    EXPECT_TRUE(shape.indexes);
    EXPECT_TRUE(shape.foreignKeys);
    if (IsMaria()) {
        EXPECT_FALSE(shape.schemas);
        EXPECT_EQ(shape.currentCatalog, "vostrel");
        // Membership and not equality, as a server may list databases of its own beside these two.
        EXPECT_TRUE(Has(shape.catalogs, "vostrel")) << shape.catalogs.size();
        EXPECT_TRUE(Has(shape.catalogs, "vostrel_nav"));
        // This list is compared whole: the second database must yield its one table and nothing
        // from the database the connection is in.
        EXPECT_EQ(Names(TablesOf("vostrel_nav", "")), std::vector<std::string>{"customers"});
    } else if (IsPostgres()) {
        EXPECT_TRUE(shape.schemas);
        // An engine with schemas leaves the catalog list empty, which is why the schema reads
        // below pass "" as the catalog.
        EXPECT_TRUE(shape.catalogs.empty());
        EXPECT_EQ(shape.currentSchema, "public");
        const std::vector<std::string> schemas =
            Names(Wait<std::vector<CatalogueObject>>([&](auto done) { ReadSchemas(db, "", done); }));
        EXPECT_TRUE(Has(schemas, "public"));
        EXPECT_TRUE(Has(schemas, "nav"));
        // The view open_orders is expected in the same list as the table, sorted by name with it.
        EXPECT_EQ(Names(TablesOf("", "nav")), (std::vector<std::string>{"customers", "open_orders"}));
    } else {
        // SQLite has neither level here, so its tables hang directly under the connection.
        EXPECT_FALSE(shape.schemas);
        EXPECT_TRUE(shape.catalogs.empty());
    }
}

TEST_P(CatalogueTreeTest, TablesAndViewsByNameAndKind)
{
    // The same choice Table() makes for an empty place, written out because this test needs the
    // whole list and not one entry.
    const std::vector<CatalogueObject> tables =
        TablesOf(shape.schemas ? "" : shape.currentCatalog, shape.schemas ? shape.currentSchema : "");
    const std::vector<std::string> names = Names(tables);
    // The order ignores case. By plain bytes "Ord Ers" would come before "a_b", since capitals
    // precede small letters in ASCII; here it has to come after.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); }));
    // Gives -1 for a name that is not listed, so a test can also assert absence. The kinds are
    // turned into int to share a type with that -1.
    const auto kind = [&](const std::string& name) {
        for (const CatalogueObject& t : tables)
            if (t.name == name)
                return int(t.kind);
        return -1;
    };
    EXPECT_EQ(kind("items"), int(ObjectKind::Table));
    EXPECT_EQ(kind("a_b"), int(ObjectKind::Table));
    if (IsSqlite()) {
        EXPECT_EQ(kind("nav_open_orders"), int(ObjectKind::View));
        EXPECT_EQ(kind("sqlite_stat1"), int(ObjectKind::SystemTable)); // the engine's own, listed as a table
    }
    if (IsPostgres()) {
        EXPECT_EQ(kind("Ord Ers"), int(ObjectKind::Table));
        EXPECT_EQ(kind("customers"), -1); // in the other schema
    }
}

TEST_P(CatalogueTreeTest, ColumnsWithTheirTypesNullAndThePrimaryKey)
{
    // Holds just the four properties compared below.
    struct Column {
        std::string name, type;
        bool nullable, primaryKey;
    };
    // On SQLite the place stays empty, which Table() takes as where the connection is; the other
    // two engines keep customers in a second schema or database.
    const std::string customers = IsPostgres() ? "nav" : IsMaria() ? "vostrel_nav" : "";
    const std::vector<ColumnInfo> columns = ColumnsOf(Table(IsSqlite() ? "nav_customers" : "customers", customers));
    // Chosen by statements, not in one conditional expression: GCC takes the
    // temporaries of its arms for uninitialised.
    std::vector<Column> expected;
    if (IsSqlite())
        expected = {{"id", "integer", true, true},
                    {"name", "varchar(30)", false, false},
                    {"credit", "numeric(12,2)", true, false}};
    else if (IsPostgres())
        expected = {{"id", "int4", false, true},
                    {"code", "varchar(10)", false, false},
                    {"credit", "numeric(12,2)", true, false}};
    else
        expected = {{"id", "int", false, true},
                    {"code", "varchar(10)", false, false},
                    {"credit", "decimal(12,2)", true, false}};
    // Has to be an ASSERT: the loop indexes expected by the position in columns, and a longer
    // answer would read past its end.
    ASSERT_EQ(columns.size(), expected.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].name, expected[i].name);
        EXPECT_EQ(columns[i].type, expected[i].type) << expected[i].name;
        // Nullability alone is skipped, and for SQLite's first column alone; its name, type and
        // key flag are still compared.
        if (!IsSqlite() || i > 0) { // SQLite lets an INTEGER PRIMARY KEY be said to allow NULL
            EXPECT_EQ(columns[i].nullable, expected[i].nullable) << expected[i].name;
        }
        EXPECT_EQ(columns[i].primaryKey, expected[i].primaryKey) << expected[i].name;
    }
}

TEST_P(CatalogueTreeTest, TheColumnsOfAWideTableComeInTheirOrderAcrossTheBlocksTheyAreReadIn)
{
    // nav_wide has more columns than one block of SQLColumns' rows holds, twice over.
    const std::vector<ColumnInfo> columns = ColumnsOf(Table("nav_wide"));
    ASSERT_EQ(columns.size(), 75u);
    const std::string integer = IsPostgres() ? "int4" : IsMaria() ? "int" : "integer";
    // Counts from 1 to match the names w1 to w75. Odd columns are integers and even ones
    // varchar(7), and each third one is NOT NULL: w6 is a varchar(7) that refuses NULL. A block
    // repeated, lost or shifted shows at the first wrong name.
    for (std::size_t i = 1; i <= columns.size(); ++i) {
        const ColumnInfo& c = columns[i - 1];
        EXPECT_EQ(c.name, "w" + std::to_string(i));
        EXPECT_EQ(c.type, i % 2 ? integer : "varchar(7)") << c.name;
        EXPECT_EQ(c.nullable, i % 3 != 0) << c.name;
        EXPECT_FALSE(c.primaryKey) << c.name;
    }
}

TEST_P(CatalogueTreeTest, IndexesAndForeignKeysToThePrimaryAndToAnotherUniqueKey)
{
    const CatalogueObject orders = Table(IsSqlite() ? "nav_orders" : IsPostgres() ? "Ord Ers" : "nav_orders");
    const std::vector<IndexInfo> indexes =
        Wait<std::vector<IndexInfo>>([&](auto done) { ReadIndexes(db, orders, done); });
    const std::string named = IsSqlite() ? "nav_orders_placed" : IsPostgres() ? "Ord Ers by code" : "customer_code";
    // Picked out by name, so further indexes in the answer, and their order, do not matter.
    const auto index =
        std::find_if(indexes.begin(), indexes.end(), [&](const IndexInfo& i) { return i.name == named; });
    // Stops the test before the end iterator would be dereferenced.
    ASSERT_NE(index, indexes.end()) << named;
    EXPECT_EQ(index->unique, IsSqlite());
    // The order inside the index counts: SQLite's has placed ahead of customer_id, which a sorted
    // list of columns would turn round.
    EXPECT_EQ(index->columns, IsSqlite()     ? (std::vector<std::string>{"placed", "customer_id"})
                              : IsPostgres() ? (std::vector<std::string>{"customer_code", "id"})
                                             : (std::vector<std::string>{"customer_code"}));

    std::vector<ForeignKeyInfo> keys =
        Wait<std::vector<ForeignKeyInfo>>([&](auto done) { ReadForeignKeys(db, orders, done); });
    // The order in which a driver lists foreign keys is not relied on. Vectors compare element by
    // element, so {"customer_code"} goes before {"customer_id"}, the order in which expected is
    // written.
    std::sort(keys.begin(), keys.end(),
              [](const ForeignKeyInfo& a, const ForeignKeyInfo& b) { return a.columns < b.columns; });
    struct Key {
        std::vector<std::string> columns;
        std::string table;
        std::vector<std::string> referred;
    };
    // PostgreSQL's table has two keys to the same table, one to its primary key id and one to the
    // unique code, so the referred columns must be reported for each key separately.
    std::vector<Key> expected;
    if (IsSqlite())
        expected = {{{"customer_id"}, "nav_customers", {"id"}}};
    else if (IsPostgres())
        expected = {{{"customer_code"}, "customers", {"code"}}, {{"customer_id"}, "customers", {"id"}}};
    else
        expected = {{{"customer_code"}, "customers", {"code"}}};
    ASSERT_EQ(keys.size(), expected.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].columns, expected[i].columns);
        EXPECT_EQ(keys[i].table, expected[i].table);
        EXPECT_EQ(keys[i].referred, expected[i].referred);
        // The referred table lies outside the place the connection is in, so its schema or
        // database must come with the key; the table name alone would not find it.
        if (IsPostgres()) {
            EXPECT_EQ(keys[i].schema, "nav");
        }
        if (IsMaria()) {
            EXPECT_EQ(keys[i].catalog, "vostrel_nav");
        }
    }
}

TEST_P(CatalogueTreeTest, EveryNameWrittenIntoAStatementRunsOnTheEngine)
{
    // The PostgreSQL names each test something different: a blank and capitals, a reserved word, a
    // table in another schema and a view there.
    std::vector<CatalogueObject> tables;
    if (IsPostgres()) {
        tables = {Table("Ord Ers"), Table("user"), Table("customers", "nav"), Table("open_orders", "nav")};
    } else if (IsMaria()) {
        tables = {Table("nav_orders"), Table("customers", "vostrel_nav")};
    } else {
        tables = {Table("nav_orders"), Table("nav_open_orders")};
    }
    for (const CatalogueObject& table : tables) {
        std::vector<std::string> columns;
        for (const ColumnInfo& c : ColumnsOf(table))
            columns.push_back(c.name);
        // Each table is read twice, once with its columns written out and once with an empty list,
        // so both forms of the statement have to be accepted by the engine.
        for (const std::string& sql : {SelectStatement(shape, table, columns), SelectStatement(shape, table, {})}) {
            TQuery q(db);
            // EXPECT and not ASSERT, so one refused statement does not hide the result of those
            // after it. The row count then needs at least one row in each of these tables and
            // views.
            EXPECT_NO_THROW(Run(q, sql)) << sql;
            EXPECT_GE(q.RecordCount(), 1u) << sql;
        }
    }
    if (IsPostgres()) { // the schema the connection is in needs no qualifier; another does
        EXPECT_EQ(SqlTableName(shape, Table("Ord Ers")), "\"Ord Ers\"");
    }
    // The connection is in vostrel, so the table of the other database gets its qualifier. Both
    // parts are plain names and stay unquoted.
    if (IsMaria()) {
        EXPECT_EQ(SqlTableName(shape, Table("customers", "vostrel_nav")), "vostrel_nav.customers");
    }
}

// Runs each TEST_P above once per engine. The SqlName cases are a plain TEST and run once.
INSTANTIATE_TEST_SUITE_P(Db, CatalogueTreeTest, ::testing::Values("sqlite", "postgres", "mariadb"), Suffix);
