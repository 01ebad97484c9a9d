// SPDX-License-Identifier: GPL-3.0-or-later
// The tree's reads, each a function of the catalogue connection's session
// run through TDatabase::ReadCatalogue. The catalogue functions take the
// schema and table names of SQLTables and SQLColumns as patterns, and the
// drivers do not all honour the escape: every row is checked against the
// names asked for.
#include "workbench/catalogue/CatalogueTree.h"

#include "systools/Ascii.h"
#include "systools/Utf.h"
#include "workbench/catalogue/CatalogueRows.h"
#include "workbench/engine/Session.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace vostrel {

namespace {

using namespace catalogue;

// An argument of a catalogue function: null for "any" where the text is empty.
struct Argument {
    // Null and an empty string differ to a catalogue function: null leaves the argument out of the
    // search, while an empty string asks for objects that have no catalog or schema. Get points
    // into text, so the Argument must outlive the call it is passed to.
    explicit Argument(const std::string& text) : text(odbc::Wide(text)), empty(text.empty()) {}
    SQLWCHAR* Get() { return empty ? nullptr : odbc::W(text); }
    std::u16string text;
    bool empty;
};

// A failed call counts as unsupported, so the caller leaves the feature out instead of reporting
// an error.
bool HasFunction(SQLHDBC dbc, SQLUSMALLINT function)
{
    SQLUSMALLINT supported = SQL_FALSE;
    return odbc::Succeeded(
               odbc::Trace(SQLGetFunctions(dbc, function, &supported), "SQLGetFunctions", SQL_HANDLE_DBC, dbc)) &&
           supported == SQL_TRUE;
}

std::string CurrentCatalog(SQLHDBC dbc)
{
    SQLWCHAR buffer[256] = {};
    SQLINTEGER length = 0;
    if (!odbc::Succeeded(odbc::Trace(SQLGetConnectAttrW(dbc, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &length),
                                     "SQLGetConnectAttr(SQL_ATTR_CURRENT_CATALOG)", SQL_HANDLE_DBC, dbc)) ||
        length <= 0)
        return {};
    // length is in bytes and may be that of a name longer than the buffer: 10 bytes give 5 units,
    // and 600 bytes are held to 255, which leaves out the terminator.
    return odbc::Narrow(buffer, std::min<std::size_t>(std::size_t(length) / sizeof(SQLWCHAR), 255));
}

// The one value of a statement's first row; empty when it fails.
std::string Scalar(Session& session, std::string_view sql)
{
    // A refused statement, a failed fetch and a result without rows all end as empty text. Shape
    // can therefore go on without a current schema; SqlTableName then qualifies every table that
    // has a schema, where schemas are in use.
    odbc::Handle stmt(SQL_HANDLE_STMT, session.dbc.get());
    if (!odbc::Succeeded(odbc::Trace(odbc::ExecDirect(stmt.get(), sql, session.narrowStatements), "SQLExecDirect",
                                     SQL_HANDLE_STMT, stmt.get())) ||
        !odbc::Succeeded(SQLFetch(stmt.get())))
        return {};
    return TextColumn(stmt.get(), 1);
}

CatalogueShape Shape(Session& session)
{
    const SQLHDBC dbc = session.dbc.get();
    CatalogueShape shape;
    shape.dbms = session.dbms;
    shape.quote = InfoText(dbc, SQL_IDENTIFIER_QUOTE_CHAR);
    if (shape.quote == " ")
        shape.quote.clear(); // the driver's way of saying it has none
    // A bit mask of the statements that may name a schema; no bits means the engine has no schemas
    // to use. It is put back to 0 on failure, so that nothing the driver left there is read as
    // support.
    SQLUINTEGER schemaUsage = 0;
    if (!odbc::Succeeded(odbc::Trace(SQLGetInfoW(dbc, SQL_SCHEMA_USAGE, &schemaUsage, sizeof schemaUsage, nullptr),
                                     "SQLGetInfo(SQL_SCHEMA_USAGE)", SQL_HANDLE_DBC, dbc)))
        schemaUsage = 0;
    shape.schemas = schemaUsage != 0;
    shape.indexes = HasFunction(dbc, SQL_API_SQLSTATISTICS);
    shape.foreignKeys = HasFunction(dbc, SQL_API_SQLFOREIGNKEYS);
    shape.currentCatalog = CurrentCatalog(dbc);
    if (const std::string_view query = EngineOf(session.dbms).currentSchemaQuery; !query.empty())
        shape.currentSchema = Scalar(session, query);

    // The catalogs: SQL_ALL_CATALOGS with empty schema and table lists them.
    odbc::Handle stmt(SQL_HANDLE_STMT, dbc);
    std::u16string all = odbc::Wide(SQL_ALL_CATALOGS), none;
    const SQLRETURN rc =
        odbc::Trace(SQLTablesW(stmt.get(), odbc::W(all), SQL_NTS, odbc::W(none), 0, odbc::W(none), 0, odbc::W(none), 0),
                    "SQLTables", SQL_HANDLE_STMT, stmt.get());
    if (odbc::Succeeded(rc)) { // a driver without catalogs may refuse: then it has one level less
        EachRow(stmt.get(), session.stopReading, [&] {
            if (std::string name = TextColumn(stmt.get(), 1); !name.empty())
                shape.catalogs.push_back(std::move(name));
            return true;
        });
    }
    SortIgnoringCase(shape.catalogs);
    shape.catalogs.erase(std::unique(shape.catalogs.begin(), shape.catalogs.end()), shape.catalogs.end());
    // A single catalog gives no choice, so it is dropped like none at all. SqlTableName relies on
    // this too: with the list empty it never puts a catalog before a name.
    if (shape.catalogs.size() < 2)
        shape.catalogs.clear();
    return shape;
}

void SortByName(std::vector<CatalogueObject>& objects)
{
    // Stable, so names that differ only in case keep the order the driver gave them.
    std::stable_sort(objects.begin(), objects.end(), [](const CatalogueObject& a, const CatalogueObject& b) {
        return LessIgnoringCase(a.name, b.name);
    });
}

std::vector<CatalogueObject> Schemas(Session& session)
{
    odbc::Handle stmt(SQL_HANDLE_STMT, session.dbc.get());
    // none goes in as an empty string of length 0, not as null: the list of schemas is given only
    // when catalog and table are empty strings and the schema is SQL_ALL_SCHEMAS. Unlike the
    // catalogs in Shape, a refusal here is passed to Check, as the caller asked for schemas
    // outright.
    std::u16string all = odbc::Wide(SQL_ALL_SCHEMAS), none;
    odbc::Check(SQLTablesW(stmt.get(), odbc::W(none), 0, odbc::W(all), SQL_NTS, odbc::W(none), 0, odbc::W(none), 0),
                SQL_HANDLE_STMT, stmt.get(), "SQLTables");
    std::vector<CatalogueObject> schemas;
    EachRow(stmt.get(), session.stopReading, [&] {
        if (std::string name = TextColumn(stmt.get(), 2); !name.empty())
            schemas.push_back({ObjectKind::Schema, TextColumn(stmt.get(), 1), {}, std::move(name)});
        return true;
    });
    // A schema's object carries its name in both fields, so code that reads schema works on it as
    // it does on a table.
    for (CatalogueObject& s : schemas)
        s.schema = s.name;
    SortByName(schemas);
    return schemas;
}

std::vector<CatalogueObject> Tables(Session& session, const std::string& catalog, const std::string& schema)
{
    const SQLHDBC dbc = session.dbc.get();
    const std::string escape = InfoText(dbc, SQL_SEARCH_PATTERN_ESCAPE);
    // Only the schema is escaped; the catalog goes in as it stands and is checked on the rows. An
    // empty schema stays empty through ExactPattern and so becomes null, which lists the tables of
    // all schemas.
    Argument catalogArg(catalog), schemaArg(ExactPattern(schema, escape));
    std::u16string any = odbc::Wide("%");
    std::u16string types = odbc::Wide("TABLE,VIEW,SYSTEM TABLE,SYSTEM VIEW");
    odbc::Handle stmt(SQL_HANDLE_STMT, dbc);
    odbc::Check(SQLTablesW(stmt.get(), catalogArg.Get(), SQL_NTS, schemaArg.Get(), SQL_NTS, odbc::W(any), SQL_NTS,
                           odbc::W(types), SQL_NTS),
                SQL_HANDLE_STMT, stmt.get(), "SQLTables");
    const std::string_view systemPrefix = EngineOf(session.dbms).systemTablePrefix;
    std::vector<CatalogueObject> tables;
    EachRow(stmt.get(), session.stopReading, [&] {
        CatalogueObject t;
        t.catalog = TextColumn(stmt.get(), 1);
        t.schema = TextColumn(stmt.get(), 2);
        t.name = TextColumn(stmt.get(), 3);
        const std::string type = TextColumn(stmt.get(), 4);
        // Needed even with an escaped pattern: a driver that ignores the escape may answer a_b
        // with the rows of axb as well. An empty schema or catalog was not asked for, so it rules
        // out nothing.
        if (t.name.empty() || (!schema.empty() && t.schema != schema) || (!catalog.empty() && t.catalog != catalog))
            return true;
        // Whatever is neither VIEW nor TABLE counts as a system table, system views included.
        t.kind = type == "VIEW" ? ObjectKind::View : type == "TABLE" ? ObjectKind::Table : ObjectKind::SystemTable;
        // Comes after the type, because some engines list their own tables as plain ones; the
        // prefix then decides, for views as well.
        if (!systemPrefix.empty() && t.name.starts_with(systemPrefix))
            t.kind = ObjectKind::SystemTable;
        tables.push_back(std::move(t));
        // False at the 200000th kept table ends the fetch, which bounds memory and time. Rows
        // skipped above do not count towards it.
        return tables.size() < 200000;
    });
    SortByName(tables);
    return tables;
}

// Types whose length is part of the declaration. The long text and binary types are left out, as
// the size a driver reports for them is a maximum and not something the user wrote.
bool IsSizedText(SQLSMALLINT type)
{
    return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_WCHAR || type == SQL_WVARCHAR || type == SQL_BINARY ||
           type == SQL_VARBINARY;
}

// The type as the engine names it, with the size where the size is part of it.
std::string TypeText(std::string name, SQLSMALLINT type, long size, long digits)
{
    std::transform(name.begin(), name.end(), name.begin(), AsciiLower);
    if (name.find('(') != std::string::npos) // the declared type, as SQLite keeps it
        return name;
    // varchar with size 40 becomes varchar(40). A size of 0, which is also what a NULL size is
    // read as, leaves the bare name.
    if (IsSizedText(type) && size > 0)
        return name + '(' + std::to_string(size) + ')';
    // decimal with size 10 and 2 digits becomes decimal(10,2); negative digits are written as 0.
    if ((type == SQL_DECIMAL || type == SQL_NUMERIC) && size > 0)
        return name + '(' + std::to_string(size) + ',' + std::to_string(std::max(0L, digits)) + ')';
    return name;
}

std::vector<std::string> PrimaryKey(Session& session, const CatalogueObject& table)
{
    std::vector<std::string> columns;
    if (!HasFunction(session.dbc.get(), SQL_API_SQLPRIMARYKEYS))
        return columns;
    // SQLPrimaryKeys takes plain names, not patterns. Escaping them as Columns does would look for
    // a table whose name really contains the escape. SQLStatistics and SQLForeignKeys are called
    // the same way below.
    Argument catalogArg(table.catalog), schemaArg(table.schema);
    std::u16string name = odbc::Wide(table.name);
    odbc::Handle stmt(SQL_HANDLE_STMT, session.dbc.get());
    odbc::Check(
        SQLPrimaryKeysW(stmt.get(), catalogArg.Get(), SQL_NTS, schemaArg.Get(), SQL_NTS, odbc::W(name), SQL_NTS),
        SQL_HANDLE_STMT, stmt.get(), "SQLPrimaryKeys");
    EachRow(stmt.get(), session.stopReading, [&] {
        columns.push_back(TextColumn(stmt.get(), 4));
        return true;
    });
    return columns;
}

std::vector<ColumnInfo> Columns(Session& session, const CatalogueObject& table, bool primaryKey)
{
    const SQLHDBC dbc = session.dbc.get();
    const std::string escape = InfoText(dbc, SQL_SEARCH_PATTERN_ESCAPE);
    // The inner block closes the column statement before PrimaryKey opens its own: some drivers
    // allow only one active statement on a connection.
    std::vector<ColumnInfo> columns;
    {
        Argument catalogArg(table.catalog), schemaArg(ExactPattern(table.schema, escape));
        std::u16string name = odbc::Wide(ExactPattern(table.name, escape));
        // Declared before rows and so destroyed after it, which ~BoundRows needs because it still
        // makes calls on this statement.
        odbc::Handle stmt(SQL_HANDLE_STMT, dbc);
        // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, TYPE_NAME; DATA_TYPE,
        // COLUMN_SIZE, DECIMAL_DIGITS, NULLABLE.
        BoundRows rows(stmt.get(), {1, 2, 3, 4, 6}, {5, 7, 9, 11});
        // The rows are already bound, so the fetches after this call fill the buffers. The null
        // column name asks for all columns of the table.
        odbc::Check(SQLColumnsW(stmt.get(), catalogArg.Get(), SQL_NTS, schemaArg.Get(), SQL_NTS, odbc::W(name), SQL_NTS,
                                nullptr, 0),
                    SQL_HANDLE_STMT, stmt.get(), "SQLColumns");
        // The rows are told apart in the driver's own text, without a copy of each.
        const std::u16string catalog16 = Utf8ToUtf16(table.catalog), schema16 = Utf8ToUtf16(table.schema),
                             name16 = Utf8ToUtf16(table.name);
        rows.Each(session.stopReading, [&](std::size_t row) {
            // In the order of the columns: not every driver reads them in any order.
            if (!rows.TextIs(row, 3, name16) || !rows.TextIs(row, 2, schema16) ||
                (!table.catalog.empty() && !rows.TextIs(row, 1, catalog16)))
                return true;
            ColumnInfo c;
            c.name = rows.Text(row, 4);
            // A NULL type is read as unknown, for which TypeText adds no size.
            const auto type = SQLSMALLINT(rows.Integer(row, 5, SQL_UNKNOWN_TYPE));
            const long size = rows.Integer(row, 7, 0);
            const long digits = rows.Integer(row, 9, 0);
            // Only a definite "no nulls" makes a column not nullable; an unknown answer, or NULL,
            // counts as nullable.
            c.nullable = rows.Integer(row, 11, SQL_NULLABLE_UNKNOWN) != SQL_NO_NULLS;
            c.type = TypeText(rows.Text(row, 6), type, size, digits);
            columns.push_back(std::move(c));
            return columns.size() < 5000;
        });
    }
    if (primaryKey) {
        // Compared exactly, case included. A key column beyond the 5000 read above finds no match
        // and is passed over.
        for (const std::string& key : PrimaryKey(session, table))
            for (ColumnInfo& c : columns)
                if (c.name == key)
                    c.primaryKey = true;
    }
    return columns;
}

std::vector<IndexInfo> Indexes(Session& session, const CatalogueObject& table)
{
    Argument catalogArg(table.catalog), schemaArg(table.schema);
    std::u16string name = odbc::Wide(table.name);
    odbc::Handle stmt(SQL_HANDLE_STMT, session.dbc.get());
    // SQL_INDEX_ALL asks for indexes that are not unique as well. SQL_QUICK lets the driver leave
    // out row and page counts it does not have at hand, which are not used here and could be slow
    // to get.
    odbc::Check(SQLStatisticsW(stmt.get(), catalogArg.Get(), SQL_NTS, schemaArg.Get(), SQL_NTS, odbc::W(name), SQL_NTS,
                               SQL_INDEX_ALL, SQL_QUICK),
                SQL_HANDLE_STMT, stmt.get(), "SQLStatistics");
    // By name, in the order the driver first lists them; each column at its place in the index.
    std::vector<IndexInfo> indexes;
    // The inner map sorts by position, so rows that arrive as 2: b, 1: a still give the index
    // columns a, b.
    std::map<std::string, std::map<long, std::string>> columns;
    EachRow(stmt.get(), session.stopReading, [&] {
        // Such a row describes the table and names no index; kept, it would show up as an index
        // without a name. A NULL type is treated the same way.
        if (IntegerColumn(stmt.get(), 7, SQL_TABLE_STAT) == SQL_TABLE_STAT) // the table's own figures
            return true;
        const std::string index = TextColumn(stmt.get(), 6);
        // Tested before columns[index] below creates the entry, so each index is listed once, at
        // its first row. Column 4 says whether the index is not unique: SQL_FALSE means unique,
        // and NULL falls back to 1, not unique.
        if (!columns.count(index))
            indexes.push_back({index, IntegerColumn(stmt.get(), 4, 1) == SQL_FALSE, {}});
        columns[index][IntegerColumn(stmt.get(), 8, 0)] = TextColumn(stmt.get(), 9);
        return true;
    });
    for (IndexInfo& index : indexes)
        for (auto& [position, column] : columns[index.name])
            index.columns.push_back(column);
    return indexes;
}

std::vector<ForeignKeyInfo> ForeignKeys(Session& session, const CatalogueObject& table)
{
    Argument catalogArg(table.catalog), schemaArg(table.schema);
    std::u16string name = odbc::Wide(table.name);
    odbc::Handle stmt(SQL_HANDLE_STMT, session.dbc.get());
    // An engine with a statement of its own is asked through that. It takes two parameters, the
    // catalog and then the table name, and its result must have the column positions of
    // SQLForeignKeys, because the loop below reads both results alike.
    if (const std::string_view own = EngineOf(session.dbms).foreignKeysStatement; !own.empty()) {
        std::u16string sql = odbc::Wide(own);
        odbc::Check(SQLPrepareW(stmt.get(), odbc::W(sql), SQL_NTS), SQL_HANDLE_STMT, stmt.get(), "SQLPrepare");
        // The driver reads values and lengths only at SQLExecute, so these arrays and the strings
        // behind them must live until then. The lengths are in bytes and the column size in units,
        // at least 1: a table name of 6 units gives 12 and 6, an empty catalog 0 and 1.
        SQLLEN lengths[2] = {SQLLEN(catalogArg.text.size() * sizeof(char16_t)), SQLLEN(name.size() * sizeof(char16_t))};
        SQLWCHAR* values[2] = {odbc::W(catalogArg.text), odbc::W(name)};
        for (SQLUSMALLINT i = 0; i < 2; ++i) {
            odbc::Check(SQLBindParameter(stmt.get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                         SQLULEN(std::max<SQLLEN>(lengths[i], 2) / 2), 0, values[i], lengths[i],
                                         &lengths[i]),
                        SQL_HANDLE_STMT, stmt.get(), "SQLBindParameter");
        }
        odbc::Check(SQLExecute(stmt.get()), SQL_HANDLE_STMT, stmt.get(), "SQLExecute");
    } else {
        // The first three names are the referred table's and stay null; the table is given as the
        // referring side. The answer is the keys this table holds, not those that point at it.
        odbc::Check(SQLForeignKeysW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, catalogArg.Get(), SQL_NTS,
                                    schemaArg.Get(), SQL_NTS, odbc::W(name), SQL_NTS),
                    SQL_HANDLE_STMT, stmt.get(), "SQLForeignKeys");
    }
    // A key's columns come one row each, KEY_SEQ counting from 1; a driver
    // that names no key is told apart by the count starting again.
    std::vector<ForeignKeyInfo> keys;
    // Runs in step with keys: columns[i] holds the pairs of keys[i], own column first and referred
    // column second, sorted by their place in the key.
    std::vector<std::map<long, std::pair<std::string, std::string>>> columns;
    EachRow(stmt.get(), session.stopReading, [&] {
        const long seq = IntegerColumn(stmt.get(), 9, 1);
        const std::string keyName = TextColumn(stmt.get(), 12);
        const std::string referred = TextColumn(stmt.get(), 3);
        // Two unnamed keys to the same table with counts 1, 2, 1 become one key of two columns and
        // one of a single column. A NULL count is read as 1 and so starts a key of its own.
        if (keys.empty() || seq == 1 || keys.back().name != keyName || keys.back().table != referred) {
            keys.push_back({keyName, {}, TextColumn(stmt.get(), 1), TextColumn(stmt.get(), 2), referred, {}});
            columns.emplace_back();
        }
        columns.back()[seq] = {TextColumn(stmt.get(), 8), TextColumn(stmt.get(), 4)};
        return true;
    });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (auto& [seq, pair] : columns[i]) {
            keys[i].columns.push_back(pair.first);
            keys[i].referred.push_back(pair.second);
        }
    }
    return keys;
}

// read's answer handed to done, or the message of what failed.
template <class T>
void Read(TDatabase& db, std::function<T(Session&)> read, TreeDone<T> done)
{
    // Written by read and taken by done, one after the other on the reading thread.
    auto answer = std::make_shared<T>();
    // The answer is shared because the two functions are separate objects and either may outlive
    // this call. When read throws, nothing is assigned, and done gets the failure without looking
    // at the answer.
    db.ReadCatalogue([read = std::move(read), answer](Session& session) { *answer = read(session); },
                     [answer, done = std::move(done)](std::optional<std::string> failure) {
                         if (failure)
                             done(std::nullopt, std::move(*failure));
                         else
                             done(std::move(*answer), {});
                     });
}

} // namespace

void ReadCatalogueShape(TDatabase& db, TreeDone<CatalogueShape> done)
{
    Read<CatalogueShape>(db, Shape, std::move(done));
}

void ReadSchemas(TDatabase& db, std::string catalog, TreeDone<std::vector<CatalogueObject>> done)
{
    Read<std::vector<CatalogueObject>>(
        db,
        [catalog = std::move(catalog)](Session& s) {
            // The catalog cannot be part of the SQLTables call, which lists schemas only when its
            // catalog is empty. Rows without a catalog are kept, as they cannot be told to belong
            // elsewhere.
            std::vector<CatalogueObject> schemas = Schemas(s);
            // Listed for every catalog by some drivers: those of the one asked for.
            if (!catalog.empty())
                std::erase_if(schemas,
                              [&](const CatalogueObject& o) { return !o.catalog.empty() && o.catalog != catalog; });
            return schemas;
        },
        std::move(done));
}

void ReadTables(TDatabase& db, std::string catalog, std::string schema, TreeDone<std::vector<CatalogueObject>> done)
{
    // The names are moved into the function, as it runs later on the reading thread, when the
    // caller's strings may be gone.
    Read<std::vector<CatalogueObject>>(
        db,
        [catalog = std::move(catalog), schema = std::move(schema)](Session& s) { return Tables(s, catalog, schema); },
        std::move(done));
}

void ReadColumns(TDatabase& db, CatalogueObject table, TreeDone<std::vector<ColumnInfo>> done, bool primaryKey)
{
    // The primary key costs a second catalogue call, made only when primaryKey is set; otherwise
    // each column keeps its default mark.
    Read<std::vector<ColumnInfo>>(
        db, [table = std::move(table), primaryKey](Session& s) { return Columns(s, table, primaryKey); },
        std::move(done));
}

void ReadPrimaryKey(TDatabase& db, CatalogueObject table, TreeDone<std::vector<std::string>> done)
{
    Read<std::vector<std::string>>(
        db, [table = std::move(table)](Session& s) { return PrimaryKey(s, table); }, std::move(done));
}

void ReadIndexes(TDatabase& db, CatalogueObject table, TreeDone<std::vector<IndexInfo>> done)
{
    Read<std::vector<IndexInfo>>(
        db, [table = std::move(table)](Session& s) { return Indexes(s, table); }, std::move(done));
}

void ReadForeignKeys(TDatabase& db, CatalogueObject table, TreeDone<std::vector<ForeignKeyInfo>> done)
{
    Read<std::vector<ForeignKeyInfo>>(
        db, [table = std::move(table)](Session& s) { return ForeignKeys(s, table); }, std::move(done));
}

std::string SqlTableName(const CatalogueShape& shape, const CatalogueObject& table)
{
    const std::string name = SqlName(shape.dbms, shape.quote, table.name);
    // The current schema is left out, as the engine finds its tables unqualified. With sales
    // current, orders in sales stays orders, and orders in archive becomes archive.orders, each
    // part going through SqlName.
    if (shape.schemas && !table.schema.empty() && table.schema != shape.currentSchema)
        return SqlName(shape.dbms, shape.quote, table.schema) + '.' + name;
    // For engines where the catalog takes the schema's place, so a name gets one qualifier at
    // most. Needs two or more catalogs, since Shape empties a shorter list.
    if (!shape.schemas && !shape.catalogs.empty() && !table.catalog.empty() && table.catalog != shape.currentCatalog)
        return SqlName(shape.dbms, shape.quote, table.catalog) + '.' + name;
    return name;
}

std::string SelectStatement(const CatalogueShape& shape, const CatalogueObject& table,
                            const std::vector<std::string>& columns)
{
    std::string sql = "select ";
    // The columns id and name of orders give select id, name from orders; without columns it is
    // select * from orders. No limit on rows and no closing semicolon is added.
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + SqlName(shape.dbms, shape.quote, columns[i]);
    if (columns.empty())
        sql += '*';
    return sql + " from " + SqlTableName(shape, table);
}

} // namespace vostrel
