// SPDX-License-Identifier: GPL-3.0-or-later
// The formats' rules that need no database: the keys of repeated column
// names, what counts as a number written as it came, an export stopped or
// failed leaving nothing behind, and a result longer than a sheet going on
// into a second one (read back by openpyxl and Python's zipfile).
#include "tests/support/CsvCases.h"
#include "tests/support/TestFiles.h"
#include "workbench/export/HtmlFormat.h"
#include "workbench/export/JsonFormat.h"
#include "workbench/export/MarkdownFormat.h"
#include "workbench/export/SqlInsertFormat.h"
#ifdef VOSTREL_XLSX
#include "workbench/export/XlsxFormat.h"
#endif

#include "systools/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

using namespace vostrel;
namespace fs = std::filesystem;

namespace {

std::vector<TField> Fields(std::initializer_list<const char*> names)
{
    std::vector<TField> fields;
    for (const char* name : names)
        fields.push_back({name, TFieldType::ftString, 10});
    return fields;
}

std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

TEST(Formats, ARepeatedColumnNameGetsTheFirstFreeSuffix)
{
    EXPECT_EQ(JsonKeys(Fields({"id", "id", "name", "id"})), (std::vector<std::string>{"id", "id_2", "name", "id_3"}));
    // A suffix another column has is passed over; that column keeps its name.
    EXPECT_EQ(JsonKeys(Fields({"id", "id", "id_2"})), (std::vector<std::string>{"id", "id_3", "id_2"}));
}

TEST(Formats, OnlyAPlainNumberIsWrittenAsOne)
{
    for (const char* yes : {"0", "-0", "12.50", "-0.01", "1e10", "1E+10", "2.5e-3", "123456789012345678901234567890"})
        EXPECT_TRUE(IsPlainNumber(yes)) << yes;
    for (const char* no : {"", "-", "007", "1.", ".5", "+1", "1e", "NaN", "Infinity", "1,5", " 1", "0x10", "1_000"})
        EXPECT_FALSE(IsPlainNumber(no)) << no;
}

TEST(Formats, AStoppedOrFailedExportLeavesNoFile)
{
    test::TempDir dir;
    // Work files of the workbook go to the temporary folder: one of the test's own.
    const fs::path temp = dir.Path() / "tmp";
    fs::create_directory(temp);
    setenv("TMPDIR", temp.c_str(), 1);
    const fs::path target = dir.Path() / "out" / "result";
    fs::create_directory(target.parent_path());
    const std::vector<TField> fields = Fields({"a", "b"});
    const CellView row[] = {{"x"}, {"y"}};
    using Out = std::unique_ptr<ByteOutput>;
    using Make = std::function<std::unique_ptr<RowSink>(Out)>;
    const std::vector<std::pair<const char*, Make>> formats = {
        {"json", [](Out o) { return std::make_unique<JsonSink>(std::move(o), JsonLayout::Array); }},
        {"jsonl", [](Out o) { return std::make_unique<JsonSink>(std::move(o), JsonLayout::Lines); }},
        {"md", [](Out o) { return std::make_unique<MarkdownSink>(std::move(o)); }},
        {"html", [](Out o) { return std::make_unique<HtmlSink>(std::move(o)); }},
        {"sql", [](Out o) { return std::make_unique<SqlInsertSink>(std::move(o), SqlInsertOptions{.table = "t"}); }},
    };
    for (const auto& [name, make] : formats) {
        SCOPED_TRACE(name);
        {
            // Stopped (or failed while reading) after many rows: End never comes.
            const auto sink = make(std::make_unique<FileOutput>(target.string()));
            sink->Begin(fields);
            for (int i = 0; i < 100000; ++i)
                sink->Row(row);
        }
        EXPECT_EQ(Listing(target.parent_path()), std::vector<std::string>{});
        // A folder that is not there: the failure names the file.
        try {
            FileOutput out((dir.Path() / "missing" / "result").string());
            FAIL() << "no failure";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
        }
    }
#ifdef VOSTREL_XLSX
    {
        XlsxSink sink(target.string());
        sink.Begin(fields);
        for (int i = 0; i < 100000; ++i)
            sink.Row(row);
    }
    EXPECT_EQ(Listing(target.parent_path()), std::vector<std::string>{});
    EXPECT_EQ(Listing(temp), std::vector<std::string>{});
    EXPECT_THROW(XlsxSink((dir.Path() / "missing" / "result.xlsx").string()), Exception);
    EXPECT_EQ(Listing(temp), std::vector<std::string>{});
#endif
    unsetenv("TMPDIR");
}

#ifdef VOSTREL_XLSX
TEST(Formats, AResultLongerThanASheetGoesOnInASecondOne)
{
    test::TempDir dir;
    const std::string path = dir / "long.xlsx";
    {
        XlsxSink sink(path);
        TField number{"n", TFieldType::ftInteger, 0};
        sink.Begin({number});
        std::string text;
        for (std::size_t i = 1; i <= kXlsxSheetRows + 2; ++i) {
            text = std::to_string(i);
            const CellView cell{text};
            sink.Row(&cell);
        }
        sink.End();
        EXPECT_EQ(sink.Summary().rows, kXlsxSheetRows + 2);
    }
    // The first sheet's rows counted in its XML (reading them as cells takes
    // minutes), the second sheet read whole by openpyxl.
    const std::string count = "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                              "n = z.read('xl/worksheets/sheet1.xml').count(b'<row '); sys.exit(0 if n == " +
                              std::to_string(kXlsxSheetRows + 1) + " else 1)\" '" + path + "'";
    EXPECT_EQ(std::system(count.c_str()), 0);
    const test::CsvCells cells = test::ReadFormatCells("xlsx:1", path);
    EXPECT_EQ(cells, (test::CsvCells{{"sheet", "41726b75737a32", "A2"}, // "Arkusz2"
                                     {"S:n"},
                                     {"F:" + std::to_string(kXlsxSheetRows + 1)},
                                     {"F:" + std::to_string(kXlsxSheetRows + 2)}}));
}
#endif

TEST(Formats, ABackslashInAnInsertsTextIsDoubledOnlyWhereTheSessionReadsEscapes)
{
    struct Case {
        std::optional<bool> backslashEscapes;
        const char* literal;
    } cases[] = {
        {std::nullopt, "'a\\\\b'"}, // MariaDB's usual reading
        {true, "'a\\\\b'"},
        {false, "'a\\b'"}, // sql_mode with NO_BACKSLASH_ESCAPES
    };
    for (const Case& c : cases) {
        auto out = std::make_unique<StringOutput>(std::size_t(1) << 20, [] {});
        StringOutput* text = out.get();
        SqlInsertOptions options{.table = "t", .engine = DbmsKind::MariaDB};
        options.backslashEscapes = c.backslashEscapes;
        SqlInsertSink sink(std::move(out), options);
        const std::vector<TField> fields = Fields({"a"});
        const CellView row[] = {{"a\\b"}};
        sink.Begin(fields);
        sink.Row(row);
        sink.End();
        const std::string written = text->Take();
        EXPECT_NE(written.find(std::string("(") + c.literal + ")"), std::string::npos) << written;
    }
}
