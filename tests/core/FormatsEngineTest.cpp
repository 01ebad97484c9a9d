// SPDX-License-Identifier: GPL-3.0-or-later
// Every format a result is saved in, on each engine, from one table of
// awkward values: each file read back by a reader that is not ours (Python's
// json, openpyxl, Python-Markdown, html.parser) and compared value by value
// with what the engine gave; the INSERT statements run into an empty table by
// the engine's own client, and that table read back as the source was.
#include "systools/StagedFile.h"
#include "tests/support/CsvCases.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TestFiles.h"
#include "workbench/export/ExportFormats.h"
#include "workbench/export/FileSink.h"
#include "workbench/export/HtmlFormat.h"
#include "workbench/export/JsonFormat.h"
#include "workbench/export/MarkdownFormat.h"
#include "workbench/export/SelectionCopy.h"
#include "workbench/export/SqlInsertFormat.h"
#ifdef VOSTREL_XLSX
#include "workbench/export/XlsxFormat.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace vostrel;
using namespace vostrel::test;

namespace {

// The rows as they came: each cell's text, or nullopt for a NULL.
using Rows = std::vector<std::vector<std::optional<std::string>>>;

constexpr std::size_t kLongChars = 40000;

// The texts of the table's text column, beside the CSV tests' own.
std::vector<std::optional<std::string>> Texts()
{
    std::vector<std::optional<std::string>> texts = {
        std::nullopt, "", "a|b|c", "<&>", "\"\"", "say \"hi\"", "*not* _emphasis_ `code` [link](x) \\"};
    for (const auto& value : kAwkwardCsvValues)
        texts.push_back(value.text);
    std::string longText;
    for (std::size_t i = 0; i < kLongChars; ++i)
        longText += i % 100 == 99 ? "\xC5\xBC" : "x"; // ż among ASCII
    texts.push_back(longText);
    return texts;
}

class FormatsEngineTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The program connects read-only: the tables are made by the engine's client.
        std::string script = Drops() + Create("fmt_source");
        const auto texts = Texts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The first rows carry the numbers, dates and bytes; the rest NULLs there.
            static const char* const kNums[] = {"12.50", "-0.01", "0", "123456789.99"};
            static const char* const kBytes[] = {"00FF10AB", "", "5C27"};
            std::string row = std::to_string(i + 1) + ", " + (texts[i] ? Quote(*texts[i]) : "NULL");
            row += ", " + std::string(i < 4 ? kNums[i] : "NULL");
            if (i == 0)
                row += ", '2024-02-29', '2024-02-29 23:59:58'";
            else if (i == 1)
                row += ", '1999-12-31', '2000-01-01 00:00:00'";
            else
                row += ", NULL, NULL";
            row += ", " + (i < 3 ? Binary(kBytes[i]) : std::string("NULL"));
            script += "INSERT INTO fmt_source VALUES (" + row + ");\n";
        }
        RunClient(script);
        source_ = Read(query_, "fmt_source");
    }
    void TearDown() override { RunClient(Drops()); }

    std::string Create(const std::string& table) const
    {
        const char* text = IsMaria() ? "LONGTEXT" : "TEXT";
        const char* bytes = IsPostgres() ? "BYTEA" : IsMaria() ? "LONGBLOB" : "BLOB";
        const char* stamp = IsMaria() ? "DATETIME" : "TIMESTAMP";
        return "CREATE TABLE " + table + " (id INTEGER, txt " + text + ", num DECIMAL(12,2), day DATE, stamp " + stamp +
               ", bin " + bytes + ");\n";
    }
    static std::string Drops() { return "DROP TABLE IF EXISTS fmt_source;\nDROP TABLE IF EXISTS fmt_target;\n"; }
    // The engine's own command-line client, reading statements from its input.
    std::string Client() const
    {
        if (IsSqlite())
            return "sqlite3 -bail '" + RequiredEnv("VOSTREL_TEST_SQLITE_FILE") + "'";
        if (IsPostgres())
            return "PGPASSWORD='" + source.password + "' psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " +
                   RequiredEnv("VOSTREL_TEST_PG_PORT") + " -U " + source.user + " -d vostrel";
        return "'" + RequiredEnv("VOSTREL_TEST_MARIA_CTL") + "' '" + RequiredEnv("VOSTREL_TEST_MARIA_DIR") +
               "' sql vostrel";
    }
    void RunFile(const std::string& path) const
    {
        const std::string command = Client() + " < '" + path + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void RunClient(const std::string& script) const
    {
        const std::string path = dir_ / "script.sql";
        SaveFile(path, script);
        RunFile(path);
    }
    std::string Quote(const std::string& text) const
    {
        std::string out = "'";
        for (char c : text) {
            if (c == '\'' || (c == '\\' && IsMaria()))
                out += c;
            out += c;
        }
        return out + "'";
    }
    std::string Binary(const std::string& hex) const
    {
        return IsPostgres() ? "decode('" + hex + "', 'hex')" : "X'" + hex + "'";
    }
    // The rows of table, every one fetched, read by q.
    Rows Read(TQuery& q, const std::string& table)
    {
        Run(q, "SELECT id, txt, num, day, stamp, bin FROM " + table + " ORDER BY id");
        while (!q.AllFetched())
            q.FetchMore(1000);
        fields_ = q.Fields();
        Rows rows;
        for (std::size_t r = 0; r < q.RecordCount(); ++r) {
            auto& row = rows.emplace_back();
            for (std::size_t c = 0; c < fields_.size(); ++c) {
                const CellView cell = q.Cell(r, c);
                EXPECT_FALSE(cell.truncated);
                row.push_back(cell.isNull ? std::nullopt : std::optional<std::string>(cell.text));
            }
        }
        return rows;
    }
    Rows Read(const std::string& table)
    {
        TQuery q(db);
        return Read(q, table);
    }
    // The source's whole result saved to name with sink, as the window saves it.
    std::string Save(const std::string& name, const std::function<std::shared_ptr<FileSink>(const std::string&)>& make)
    {
        const std::string path = dir_ / name;
        const ExportSummary summary = SaveResult(query_, [make, path] { return make(path); });
        EXPECT_EQ(summary.rows, source_.size());
        return path;
    }
    template <class Sink, class... Args>
    std::string Save(const std::string& name, Args... args)
    {
        return Save(name, [&](const std::string& path) {
            return std::make_shared<Sink>(std::make_unique<FileOutput>(path), args...);
        });
    }
    // What a table reader gives for the source, a cell at a time.
    CsvCells Expected(const std::function<std::string(std::size_t column, const std::optional<std::string>&)>& cell,
                      const std::function<std::string(const std::string&)>& name) const
    {
        CsvCells rows(1);
        for (const TField& f : fields_)
            rows[0].push_back(name(f.FieldName));
        for (const auto& row : source_) {
            auto& out = rows.emplace_back();
            for (std::size_t c = 0; c < row.size(); ++c)
                out.push_back(cell(c, row[c]));
        }
        return rows;
    }
    void ExpectSame(const CsvCells& got, const CsvCells& expected) const
    {
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t r = 0; r < got.size(); ++r)
            EXPECT_EQ(got[r], expected[r]) << "row " << r;
    }

    TempDir dir_;
    TQuery query_{db};
    std::vector<TField> fields_;
    Rows source_;
};

// Line breaks as a page shows them (<br>), each one LF.
std::string OneLineBreak(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

TEST_P(FormatsEngineTest, JsonAndJsonLinesKeepEveryValueAndItsKind)
{
    const auto cell = [&](std::size_t c, const std::optional<std::string>& v) -> std::string {
        if (!v)
            return "N";
        if (c == 5)
            return "B:" + BytesOfHex(*v);
        if (fields_[c].IsNumeric())
            return "D:" + *v;
        return "S:" + *v;
    };
    const auto name = [](const std::string& n) { return "S:" + n; };
    const CsvCells expected = Expected(cell, name);
    ExpectSame(ReadFormatCells("json", Save<JsonSink>("r.json", JsonLayout::Array), {"bin"}), expected);
    ExpectSame(ReadFormatCells("jsonl", Save<JsonSink>("r.jsonl", JsonLayout::Lines), {"bin"}), expected);
    // The copy of a selection goes through the same writer: its rows and columns.
    const std::string copy = dir_ / "copy.json";
    SaveFile(copy, CopySelectionAs(query_, {{0, 1, 1, 2}, {1, 2, 1, 2}}, ExportFormat::Json, {}));
    ExpectSame(ReadFormatCells("json", copy),
               {{"S:txt", "S:num"}, {expected[1][1], expected[1][2]}, {expected[2][1], expected[2][2]}});
    // The decimal keeps its digits where the engine keeps them.
    if (!IsSqlite()) {
        EXPECT_EQ(expected[1][2], "D:12.50");
    }
}

TEST_P(FormatsEngineTest, MarkdownAndHtmlTablesShowEveryTextAndTellNullFromEmpty)
{
    const auto cell = [&](std::size_t, const std::optional<std::string>& v) -> std::string {
        return "S:" + (!v ? std::string() : v->empty() ? std::string("\"\"") : OneLineBreak(*v));
    };
    const auto name = [](const std::string& n) { return "S:" + n; };
    const CsvCells expected = Expected(cell, name);
    ExpectSame(ReadFormatCells("md", Save<MarkdownSink>("r.md")), expected);
    ExpectSame(ReadFormatCells("html", Save<HtmlSink>("r.html")), expected);
}

#ifdef VOSTREL_XLSX
TEST_P(FormatsEngineTest, ExcelCellsAreNumbersDatesAndTextsWithTheTitleBoldAndFrozen)
{
    std::shared_ptr<XlsxSink> sink;
    const std::string path = Save("r.xlsx", [&](const std::string& p) { return sink = std::make_shared<XlsxSink>(p); });
    EXPECT_EQ(sink->Summary().cutToCell, 1u);
    const auto cell = [&](std::size_t c, const std::optional<std::string>& v) -> std::string {
        if (!v || v->empty())
            return "N";
        if (fields_[c].IsNumeric()) {
            char text[64];
            std::snprintf(text, sizeof text, "%.15g", std::strtod(v->c_str(), nullptr));
            return std::string("F:") + text;
        }
        if (fields_[c].DataType == TFieldType::ftDate)
            return "T:" + *v + " 00:00:00";
        if (fields_[c].DataType == TFieldType::ftDateTime)
            return "T:" + v->substr(0, 19);
        if (v->size() > kLongChars) // the long text: cut to the cell's 32,767 characters
            return "S:" + v->substr(0, kXlsxCellChars + kXlsxCellChars / 100);
        return "S:" + *v;
    };
    CsvCells expected = Expected(cell, [](const std::string& n) { return "S:" + n; });
    expected.insert(expected.begin(), {"sheet", "41726b75737a31", "A2"}); // "Arkusz1"
    ExpectSame(ReadFormatCells("xlsx", path), expected);
}
#endif

TEST_P(FormatsEngineTest, InsertStatementsRunByTheEnginesClientMakeTheSameTable)
{
    // The dialog offers the result's own table.
    EXPECT_EQ(ResultTable(fields_), "fmt_source");
    for (const std::size_t batch : {std::size_t(1), kMaxInsertBatch}) {
        SCOPED_TRACE("rows a statement: " + std::to_string(batch));
        RunClient("DROP TABLE IF EXISTS fmt_target;\n" + Create("fmt_target"));
        RunFile(Save<SqlInsertSink>("r.sql",
                                    SqlInsertOptions{.table = "fmt_target", .engine = db.Dbms(), .batchRows = batch}));
        const Rows target = Read("fmt_target");
        ASSERT_EQ(target.size(), source_.size());
        for (std::size_t r = 0; r < target.size(); ++r)
            EXPECT_EQ(target[r], source_[r]) << "row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Db, FormatsEngineTest, ::testing::Values("sqlite", "postgres", "mariadb"), Suffix);
