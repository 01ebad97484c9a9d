// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV text and the file it goes to: each field rule on its own, then
// whole files of awkward values read back by Python's csv module, and files
// that fail or are not finished leaving the old file as it was and nothing
// else behind.
#include "workbench/export/CsvWriter.h"
#include "workbench/export/CsvFormat.h"
#include "workbench/rows/RowCache.h"

#include "systools/Exception.h"
#include "tests/support/CsvCases.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

using namespace vostrel;
namespace fs = std::filesystem;

namespace {

// Checks the CSV output from the smallest piece up: single cells through AppendCsvCell, then whole
// files through CsvWriter, whose calls run in the order constructor, Begin with the fields, Row
// for each row, End. The rows come from a RowCache, and files are read back and compared with that
// same cache, so the expected values are not written twice. The file tests work in a temporary
// folder of their own, where a listing shows whether a temporary file was left. A writer destroyed
// without End, or stopped by an error, must leave the old file in place.
struct FieldCase {
    const char* name;
    std::string text;
    bool isNull;
    CsvFormat format;
    bool quoteEveryField;
    std::string expected;
};

// Rows [from, to) of rows handed to the writer one by one, as the reading of a result hands them.
void WriteRows(CsvWriter& writer, const RowCache& rows, std::size_t from, std::size_t to)
{
    // One array of views serves all the rows: RowCells fills it with a single row, which the
    // writer must take in before the next turn overwrites it.
    std::vector<CellView> cells(rows.Columns());
    for (std::size_t row = from; row < to; ++row) {
        rows.RowCells(row, 1, cells.data());
        writer.Row(cells.data());
    }
}

class CsvFileTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    // Initialised from dir_, so it has to stay declared after it.
    const fs::path folder_ = dir_.Path();
};

} // namespace

TEST(CsvFormat, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    // NULL gives nothing even when every field is quoted, while empty text gives a pair of quotes;
    // that is how the two stay apart in the file. In "quotes doubled" the value a"b"" holds three
    // quotes: they become six, and the enclosing pair makes eight.
    const std::vector<FieldCase> cases = {
        {"plain", "abc", false, CsvFormat::Comma, false, "abc"},
        {"null", "", true, CsvFormat::Comma, false, ""},
        {"empty text", "", false, CsvFormat::Comma, false, "\"\""},
        {"null with every field quoted", "", true, CsvFormat::Comma, true, ""},
        {"quote every field", "abc", false, CsvFormat::Comma, true, "\"abc\""},
        {"comma", "a,b", false, CsvFormat::Comma, false, "\"a,b\""},
        {"comma under semicolons", "a,b", false, CsvFormat::Excel, false, "a,b"},
        {"semicolon under semicolons", "a;b", false, CsvFormat::Excel, false, "\"a;b\""},
        {"semicolon under commas", "a;b", false, CsvFormat::Comma, false, "a;b"},
        {"tab under tabs", "a\tb", false, CsvFormat::Tab, false, "\"a\tb\""},
        {"comma under tabs", "a,b", false, CsvFormat::Tab, false, "a,b"},
        {"quotes doubled", "a\"b\"\"", false, CsvFormat::Comma, false, "\"a\"\"b\"\"\"\"\""},
        {"only a quote", "\"", false, CsvFormat::Tab, false, "\"\"\"\""},
        {"cr", "a\rb", false, CsvFormat::Comma, false, "\"a\rb\""},
        {"lf", "a\nb", false, CsvFormat::Tab, false, "\"a\nb\""},
        {"backslash is no escape", "a\\b", false, CsvFormat::Comma, false, "a\\b"},
        {"blanks kept unquoted", " a ", false, CsvFormat::Comma, false, " a "},
    };
    for (const FieldCase& c : cases) {
        // The text already there must survive: the cell is appended to the row built so far, not
        // assigned.
        std::string out = "x";
        AppendCsvCell(out, CellView{c.text, c.isNull, false}, CsvOptions{c.format, c.quoteEveryField});
        EXPECT_EQ(out, "x" + c.expected) << c.name;
    }
}

TEST(CsvFormat, ASpecialByteIsFoundWhereverItStandsInAValue)
{
    // Values are looked at eight bytes at a time, the last eight overlapping:
    // every length around those steps, the byte at every place.
    struct Special {
        char byte;
        CsvFormat format;
        // Whether this byte forces quotes in this format.
        bool quoted;
    };
    // The last six must not cause quoting: separators of other formats, and bytes that a search
    // working on whole words could mistake for a special one. 0xC5 has its top bit set, as the
    // first byte of the UTF-8 letter "ż" does.
    const std::vector<Special> specials = {
        {',', CsvFormat::Comma, true},     {'"', CsvFormat::Comma, true},   {'\r', CsvFormat::Comma, true},
        {'\n', CsvFormat::Comma, true},    {';', CsvFormat::Excel, true},   {'\t', CsvFormat::Tab, true},
        {';', CsvFormat::Comma, false},    {',', CsvFormat::Tab, false},    {'\t', CsvFormat::Excel, false},
        {'\xC5', CsvFormat::Comma, false}, {'\0', CsvFormat::Comma, false}, {'\x7F', CsvFormat::Tab, false},
    };
    for (const Special& special : specials) {
        // Lengths 1 to 7 are shorter than one step of eight, 8, 16 and 24 are whole steps, and the
        // others leave a remainder. Each special is tried at 325 places (1 + 2 + ... + 25).
        for (std::size_t length = 1; length <= 25; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text[at] = special.byte;
                std::string expected = text;
                if (special.quoted) {
                    // Only a quote is doubled as well as enclosed: length 3 with the quote at 1 is
                    // a"a, then a""a, then "a""a".
                    if (special.byte == '"')
                        expected.insert(at, 1, '"');
                    expected = '"' + expected + '"';
                }
                std::string out;
                AppendCsvCell(out, CellView{text, false, false}, CsvOptions{special.format, false});
                // The byte is printed as a number because a line break or a zero byte would not be
                // readable in the message.
                EXPECT_EQ(out, expected) << "byte " << int(special.byte) << " length " << length << " at " << at;
            }
        }
    }
}

TEST_F(CsvFileTest, AwkwardValuesComeBackCellByCellInEveryFormat)
{
    // The second name holds a semicolon, quotes and a comma, so the header line has to be quoted
    // by the same rules as the values.
    std::vector<TField> fields = {{"name", TFieldType::ftString, 0},
                                  {"value; \"quoted\", too", TFieldType::ftString, 0}};
    RowCache rows(2);
    for (const auto& [name, value] : test::kAwkwardCsvValues) {
        rows.AppendCell(name, false, false);
        rows.AppendCell(value, false, false);
    }
    rows.AppendCell("cut", false, false);
    // The third argument marks a value cut short when it was fetched. The writer puts out the part
    // that is held, with no note in the file, and counts it in cutValues.
    rows.AppendCell("held part", false, true);
    for (const auto format : {CsvFormat::Comma, CsvFormat::Excel, CsvFormat::Tab}) {
        for (const bool quoteAll : {false, true}) {
            // All six passes write the same name, so from the second on End has to replace a file
            // that already exists.
            const fs::path file = folder_ / "out.csv";
            CsvWriter writer(file.string(), {format, quoteAll});
            writer.Begin(fields);
            // Two ranges, as an export writes the cached rows and then the fetched ones.
            WriteRows(writer, rows, 0, 5);
            WriteRows(writer, rows, 5, rows.RowCount());
            writer.End();
            EXPECT_EQ(writer.Summary().rows, rows.RowCount());
            EXPECT_EQ(writer.Summary().cutValues, 1u);

            const std::string bytes = test::ReadFile(file.string());
            // rfind with position 0 only tests the start: the UTF-8 byte order mark belongs to the
            // Excel format and must be missing from the other two.
            EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, format == CsvFormat::Excel);
            EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
            const auto back = test::ReadCsvCells(file.string(), format);
            // One more than the rows, for the header. It has to be an ASSERT, as the loop below
            // indexes back by r + 1.
            ASSERT_EQ(back.size(), rows.RowCount() + 1) << int(format) << quoteAll;
            EXPECT_EQ(back[0], (std::vector<std::string>{"name", fields[1].FieldName}));
            for (std::size_t r = 0; r < rows.RowCount(); ++r) {
                EXPECT_EQ(back[r + 1], (std::vector<std::string>{std::string(rows.Cell(r, 0).text),
                                                                 std::string(rows.Cell(r, 1).text)}))
                    << rows.Cell(r, 0).text << " format " << int(format) << " quote all " << quoteAll;
            }
            EXPECT_EQ(test::ListFolder(folder_), "out.csv\n");
        }
    }
}

TEST_F(CsvFileTest, RowsLongerThanTheWriteBufferComeBackWhole)
{
    // Rows are written into a buffer of a bounded size: one longer than it,
    // quotes doubled, between short ones on either side of a full buffer.
    RowCache rows(2);
    // Longer than the buffer even before quoting. With an even buffer size B the value has B + 5
    // bytes, and 1.5 B + 8 once its quotes are doubled and it is enclosed.
    const std::string longValue =
        std::string(CsvWriter::kBufferBytes / 2, 'q') + "\"" + std::string(CsvWriter::kBufferBytes / 2, '"') + ",end";
    for (int r = 0; r < 20000; ++r) {
        rows.AppendCell(std::to_string(r), false, false);
        // 7000 and 7001 put two long rows next to each other, and 19999 is the last row, so End
        // follows directly on a long one.
        rows.AppendCell(r == 7000 || r == 7001 || r == 19999 ? longValue : "short, value", false, false);
    }
    const fs::path file = folder_ / "long.csv";
    CsvWriter writer(file.string(), {});
    writer.Begin({{"n", TFieldType::ftInteger, 0}, {"text", TFieldType::ftString, 0}});
    WriteRows(writer, rows, 0, rows.RowCount());
    writer.End();
    const auto back = test::ReadCsvCells(file.string(), CsvFormat::Comma);
    ASSERT_EQ(back.size(), rows.RowCount() + 1);
    for (std::size_t r = 0; r < rows.RowCount(); ++r)
        ASSERT_EQ(back[r + 1],
                  (std::vector<std::string>{std::string(rows.Cell(r, 0).text), std::string(rows.Cell(r, 1).text)}))
            << "row " << r;
}

TEST_F(CsvFileTest, NullAndEmptyTextDifferInTheFile)
{
    RowCache rows(3);
    rows.AppendCell("", true, false);
    rows.AppendCell("", false, false);
    rows.AppendCell("", true, false);
    const fs::path file = folder_ / "nulls.csv";
    CsvWriter writer(file.string(), {});
    writer.Begin({{"a", TFieldType::ftString, 0}, {"b", TFieldType::ftString, 0}, {"c", TFieldType::ftString, 0}});
    WriteRows(writer, rows, 0, 1);
    writer.End();
    // The row is NULL, empty text, NULL: nothing before the first comma, a pair of quotes, nothing
    // after the second.
    EXPECT_EQ(test::ReadFile(file.string()), "a,b,c\r\n,\"\",\r\n");
}

TEST_F(CsvFileTest, AnUnfinishedFileLeavesTheOldOneAndNoTemporaryFile)
{
    const fs::path file = folder_ / "keep.csv";
    // The unnamed stream is closed at the end of this statement, so the old contents are on disk
    // before a writer starts.
    std::ofstream(file, std::ios::binary) << "old contents";
    RowCache rows(1);
    for (int r = 0; r < 200000; ++r)
        rows.AppendCell("row " + std::to_string(r), false, false);
    {
        // The inner block matters: the writer's destructor has to run before the folder is looked
        // at again.
        CsvWriter writer(file.string(), {});
        writer.Begin({{"a", TFieldType::ftString, 0}});
        WriteRows(writer, rows, 0, rows.RowCount());           // past the buffer: the temporary file holds data
        const std::string listing = test::ListFolder(folder_); // the file and the temporary one
        // The listing gives each name its own line, so two line breaks mean two files.
        EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 2) << listing;
        // Cancelled: the writer goes without End.
    }
    EXPECT_EQ(test::ListFolder(folder_), "keep.csv\n");
    EXPECT_EQ(test::ReadFile(file.string()), "old contents");
}

TEST_F(CsvFileTest, AFolderThatCannotBeWrittenNamesThePathAndTheReason)
{
    const fs::path file = folder_ / "missing" / "out.csv";
    try {
        // The folder "missing" was not created, and the error has to come from the constructor,
        // before any row is read or written.
        CsvWriter writer(file.string(), {});
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ListFolder(folder_), "");
}

TEST_F(CsvFileTest, AFullDiskLeavesTheOldFileAndNoTemporaryFile)
{
    // The file size limit makes the system refuse the data as a full disk does.
    const fs::path file = folder_ / "keep.csv";
    std::ofstream(file, std::ios::binary) << "old contents";
    RowCache rows(1);
    // About 4.2 MB in the file (40 letters and a line end, 100,000 times), far above the limit of
    // 256 KB set below.
    for (int r = 0; r < 100000; ++r)
        rows.AppendCell(std::string(40, 'x'), false, false);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which the
    // writer can report; so this has to come before the limit is lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered: a process may raise it again up to the hard limit, which
    // restoring it below relies on.
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        CsvWriter writer(file.string(), {});
        writer.Begin({{"a", TFieldType::ftString, 0}});
        WriteRows(writer, rows, 0, rows.RowCount());
        writer.End();
    } catch (const Exception& e) {
        message = e.what();
    }
    // The limit and the signal handler belong to the whole process, so they are put back before
    // the checks and before any later test writes a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(message.find(file.string() + ": File too large"), std::string::npos) << message;
    EXPECT_EQ(test::ListFolder(folder_), "keep.csv\n");
    EXPECT_EQ(test::ReadFile(file.string()), "old contents");
}
