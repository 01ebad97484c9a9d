// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/texts/Texts.h"
#include "workbench/engine/Query.h"

#include <gtest/gtest.h>

using namespace vostrel;

TEST(HistoryTexts, LinesOfASuccessfulAndAFailedRun)
{
    // The zeroed tm needs just its three time fields set. Each is padded to two digits, so 9 gives
    // "09" and 0 gives "00", and the separator is passed in to keep these checks free of the
    // machine's locale.
    std::tm t{};
    t.tm_hour = 9;
    t.tm_min = 41;
    t.tm_sec = 7;
    EXPECT_EQ(FormatTimeOfDay(t, ":"), "09:41:07");
    EXPECT_EQ(FormatTimeOfDay(t, "."), "09.41.07");
    t.tm_hour = 23;
    t.tm_min = 0;
    t.tm_sec = 59;
    EXPECT_EQ(FormatTimeOfDay(t, ":"), "23:00:59");

    EXPECT_EQ(HistoryHeaderLine("09:41:07", 16), "[09:41:07] 16ms:");
    EXPECT_EQ(HistoryHeaderLine("09:41:07", 0), "[09:41:07] 0ms:");
    // The largest 32-bit unsigned value must not come out negative or cut short.
    EXPECT_EQ(HistoryHeaderLine("09:41:07", 4294967295u), "[09:41:07] 4294967295ms:");
    EXPECT_EQ(FailureLine("09:41:07", "Q: No value for parameter 'id'"), "[09:41:07] Q: No value for parameter 'id'");
    // The statement it stopped at is the number completed plus one: 3 done gives "stopped at 4",
    // and 0 done gives "stopped at 1".
    EXPECT_EQ(ScriptLine("09:41:07", 3, 5, true), "[09:41:07] Script: 3 of 5 statements, stopped at 4.");
    EXPECT_EQ(ScriptLine("09:41:07", 0, 1, true), "[09:41:07] Script: 0 of 1 statements, stopped at 1.");
    EXPECT_EQ(ScriptLine("09:41:07", 5, 5, false), "[09:41:07] Script: 5 of 5 statements.");
}

// CR LF counts as one break and a lone CR or LF as one each, and a break becomes one blank.
// Nothing is trimmed or merged, so a break at the end leaves a blank there.
TEST(HistoryTexts, FailureLineKeepsEveryRecordOnOneLine)
{
    // Records joined by the engine, and drivers' own breaks inside one record.
    const struct {
        std::string message, line;
    } cases[] = {
        {"ERROR: x", "[T] ERROR: x"},
        {"first record\nsecond record", "[T] first record second record"},
        {"ERROR: syntax error\r\nLINE 1: selec 1", "[T] ERROR: syntax error LINE 1: selec 1"},
        {"a\rb", "[T] a b"},
        {"a\n\r\nb", "[T] a  b"}, // LF, then CR LF: two breaks, two blanks
        {"a\r\rb", "[T] a  b"},
        {"ends with a break\n", "[T] ends with a break "},
        {"\r\n", "[T]  "},
        {"tab\tstays", "[T] tab\tstays"},
        {"", "[T] "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailureLine("T", c.message), c.line) << c.message;
}

TEST(HistoryTexts, CurrentTimestampHasTheLocaleShape)
{
    const std::string sep = LocaleTimeSeparator();
    const std::string ts = CurrentTimestamp();
    // The time varies, so only its shape is checked: six digits and two separators, which may be
    // longer than one byte. With ":" that makes 8. The assertion stops the test before substr
    // could throw on a text that is too short.
    ASSERT_EQ(ts.size(), 6 + 2 * sep.size());
    EXPECT_EQ(ts.substr(2, sep.size()), sep);
}

// Characters up to U+0020 are cut from each end until a higher one is met, so the kept U+007F also
// keeps the blank before it. The Polish row ends in a byte above 0x7F, which a comparison of
// signed chars would take for a control character.
TEST(HistoryTexts, StatementTrimRemovesControlCharactersAtBothEndsOnly)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"select 1", "select 1"},
        {"\r\n\r\n  select 1\t\r\n\r\n", "select 1"},
        {"select *\r\nfrom t\r\n", "select *\r\nfrom t"},
        {"\x01\x1f select 1 \x7f", "select 1 \x7f"}, // U+007F is above U+0020: kept
        {"\r\n\r\n", ""},
        {"", ""},
        {" zażółć ", "zażółć"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimControl(c.in), c.out) << c.in;
}

// A text with n breaks has n + 1 lines, and the last one gets its CR LF too: "a\r\nb\rc\n" is a,
// b, c and an empty line.
TEST(HistoryTexts, StatementIsEveryEditorLineFollowedByCrLf)
{
    const struct {
        std::string editor, sent;
    } cases[] = {
        {"", "\r\n"}, // the initial single empty line
        {"select 1", "select 1\r\n"},
        {"select *\nfrom t", "select *\r\nfrom t\r\n"},
        {"a\r\nb\rc\n", "a\r\nb\r\nc\r\n\r\n"},
        {"\n\n", "\r\n\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatementText(c.editor), c.sent) << c.editor;
}

TEST(FieldListingTexts, SizeAboveZeroGetsParenthesesAndOneTrailingBlank)
{
    // The trailing blank comes with the parentheses; a size of zero or below gives neither.
    EXPECT_EQ(FieldListingLine("NAME", TFieldType::ftString, 30), "NAME ftString(30) ");
    EXPECT_EQ(FieldListingLine("NAME", TFieldType::ftInteger, 0), "NAME ftInteger");
    EXPECT_EQ(FieldListingLine("x", TFieldType::ftBCD, -1), "x ftBCD");
    EXPECT_EQ(FieldListingLine("imię", TFieldType::ftFixedChar, 2147483647), "imię ftFixedChar(2147483647) ");
    EXPECT_TRUE(FieldListing({}).empty());
    std::vector<TField> fields{{"id", TFieldType::ftInteger, 0}, {"name", TFieldType::ftString, 40}};
    EXPECT_EQ(FieldListing(fields), (std::vector<std::string>{"id ftInteger", "name ftString(40) "}));
}

// The last character decides: "!", ")", "-" and the blank sort below the full stop and get none.
// An empty text has no last character and stays empty.
TEST(TopLevelErrorText, FullStopOnlyAfterCharactersAboveTheFullStop)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"Invalid handle", "Invalid handle."},
        {"Done.", "Done."},
        {"Trailing blank ", "Trailing blank "},
        {"Wow!", "Wow!"},
        {"(see log)", "(see log)"},
        {"Path /", "Path /."},  // '/' is U+002F, above the full stop
        {"Minus -", "Minus -"}, // '-' is U+002D
        {"Zażółć", "Zażółć."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithFullStop(c.in), c.out) << c.in;
}

// Both "/" and "\" end a folder name. The first letter keeps its case and the rest become small,
// so "VOSTREL" gives "Vostrel" but "vOSTREL" gives "vostrel".
TEST(TopLevelErrorText, TitleIsTheFileNameUpToItsFirstFullStop)
{
    EXPECT_EQ(ApplicationTitle("/work/build/bin/Vostrel"), "Vostrel");
    EXPECT_EQ(ApplicationTitle("C:\\Tools\\VOSTREL.EXE"), "Vostrel");
    EXPECT_EQ(ApplicationTitle("/x/my.tool.exe"), "my");
    EXPECT_EQ(ApplicationTitle("/x/vOSTREL"), "vostrel");
}
