// SPDX-License-Identifier: GPL-3.0-or-later
// Our profile-file layer: what a read finds, and what a write or a deletion
// leaves in the file, byte for byte. The Windows build runs the same cases
// against the system's profile functions.
#include "settings/Profile.h"

#include "tests/support/TestFiles.h"
#ifdef _WIN32
#include "settings/LegacyPassword.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace vostrel {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Two tables drive most of the checks. A read case seeds a file and compares one looked-up value;
// an edit case seeds a file, does one write or deletion in the Settings section, and compares what
// is left in the file and in its folder. The single tests after them cover what a table row cannot
// show, such as round trips, replacement by a new file, refused values and places that cannot be
// written. Each test works in a temporary folder of its own, so their order does not matter.
// Throughout, nullopt means no file or no value, which is not the same as an empty string.
const std::string kUtf8Bom = "\xEF\xBB\xBF";

// UTF-16 bytes with a byte-order mark, from ASCII text.
std::string Utf16(const std::string& ascii, bool bigEndian)
{
    // The mark is U+FEFF in the chosen byte order, so its two bytes swap along with those of the
    // text.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        // An ASCII character is its own low byte under a zero high byte: 'A' becomes 00 41 in
        // big-endian order and 41 00 in little-endian. Other input would come out wrong.
        bytes.push_back(bigEndian ? '\0' : c);
        bytes.push_back(bigEndian ? c : '\0');
    }
    return bytes;
}

struct ReadCase {
    const char* name;
    std::optional<std::string> file; // nullopt: no file at all
    std::string section;
    std::string key;
    // "Alias=" expects an empty string, while a line "Alias" without the equals sign expects
    // nullopt.
    std::optional<std::string> expected;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsTheValue)
{
    const ReadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    if (c.file)
        WriteFile(path, *c.file);
    std::optional<std::string> expected = c.expected;
#ifdef _WIN32
    // Windows reads a file without a byte-order mark in the ANSI code page
    // (a single-byte one here), where our layer reads UTF-8, which is what it
    // writes and what Linux systems use as their character set.
    const bool bom = c.file && (c.file->rfind(kUtf8Bom, 0) == 0 || c.file->rfind("\xFF\xFE", 0) == 0 ||
                                c.file->rfind("\xFE\xFF", 0) == 0);
    // A row expects a value only when it has a file, so c.file can be dereferenced below.
    if (expected && !bom) {
        // Takes the text from the first '=' to the end of that line. This fits rows whose first
        // key is the one looked up and whose lines end in \n, as the rows with non-ASCII bytes
        // are.
        const size_t start = c.file->find('=') + 1;
        const std::string raw = c.file->substr(start, c.file->find('\n', start) - start);
        // Pure ASCII reads the same either way, so only rows with high bytes get a new
        // expectation. The cut comes before the conversion because one byte is one character in a
        // single-byte code page.
        if (std::any_of(raw.begin(), raw.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }))
            expected = AnsiToUtf8(raw.substr(0, kProfileValueMaxChars));
    }
#endif
    EXPECT_EQ(ReadProfileValue(path, c.section, c.key), expected);
}

// 53 characters more than the 2047 that a read returns.
const std::string k2100(2100, 'x');
std::string Repeat(const std::string& s, int n)
{
    // The count is of copies, not bytes: 2047 copies of a two-byte character make 4094 bytes. Zero
    // or less gives an empty string.
    std::string r;
    while (n-- > 0)
        r += s;
    return r;
}

// Blanks are trimmed before one matching pair of quotes is removed, so blanks inside the quotes
// survive. A semicolon starts a comment only as the first non-blank character of a line. The
// length limit counts characters: 2100 two-byte characters are cut to 2047 of them, not to 2047
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    testing::Values(
        ReadCase{"MissingFile", std::nullopt, "Settings", "Alias", std::nullopt},
        ReadCase{"MissingSection", "[Other]\nAlias=x\n", "Settings", "Alias", std::nullopt},
        ReadCase{"MissingKey", "[Settings]\nUser=u\n", "Settings", "Alias", std::nullopt},
        ReadCase{"KeyBeforeAnySection", "Alias=x\n[Settings]\n", "Settings", "Alias", std::nullopt},
        ReadCase{"KeyOfTheNextSection", "[Settings]\n[Other]\nAlias=x\n", "Settings", "Alias", std::nullopt},
        ReadCase{"Plain", "[Settings]\nAlias=abc\n", "Settings", "Alias", "abc"},
        ReadCase{"NamesIgnoreCase", "[sETTINGS]\nALIAS=abc\n", "Settings", "Alias", "abc"},
        ReadCase{"BlanksTrimmed", "  [ Settings ]  \n \t Alias \t= \t a b \t\n", "Settings", "Alias", "a b"},
        ReadCase{"TextAfterTheBracket", "[Settings] ; main\nAlias=a\n", "Settings", "Alias", "a"},
        ReadCase{"CommentLineSkipped", "[Settings]\n;Alias=x\nAlias=y\n", "Settings", "Alias", "y"},
        ReadCase{"IndentedCommentSkipped", "[Settings]\n   ;Alias=x\n", "Settings", "Alias", std::nullopt},
        ReadCase{"HashIsNoComment", "[Settings]\n#Alias=x\nAlias=y\n", "Settings", "#Alias", "x"},
        ReadCase{"SemicolonInValue", "[Settings]\nAlias=a ;b\n", "Settings", "Alias", "a ;b"},
        ReadCase{"DoubleQuotesRemoved", "[Settings]\nAlias=\" a b \"\n", "Settings", "Alias", " a b "},
        ReadCase{"SingleQuotesRemoved", "[Settings]\nAlias='x'\n", "Settings", "Alias", "x"},
        ReadCase{"UnmatchedQuotesKept", "[Settings]\nAlias=\"x'\n", "Settings", "Alias", "\"x'"},
        ReadCase{"LoneQuoteKept", "[Settings]\nAlias=\"\n", "Settings", "Alias", "\""},
        ReadCase{"EqualsInValue", "[Settings]\nPass=QQ==\n", "Settings", "Pass", "QQ=="},
        ReadCase{"FirstOfTwoKeysWins", "[Settings]\nAlias=1\nalias=2\n", "Settings", "Alias", "1"},
        ReadCase{"EmptyValue", "[Settings]\nAlias=\n", "Settings", "Alias", ""},
        ReadCase{"KeyWithoutEquals", "[Settings]\nAlias\n", "Settings", "Alias", std::nullopt},
        ReadCase{"CrLineEnds", "[Settings]\rAlias=a\rUser=u", "Settings", "User", "u"},
        ReadCase{"CrLfLineEnds", "[Settings]\r\nAlias=a\r\nUser=u\r\n", "Settings", "Alias", "a"},
        ReadCase{"MixedLineEnds", "[Settings]\nAlias=a\r\rUser=u\r\n", "Settings", "User", "u"},
        ReadCase{"Utf8", "[Settings]\nAlias=Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\n", "Settings", "Alias",
                 "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"},
        ReadCase{"Utf8WithBom", kUtf8Bom + "[Settings]\nAlias=Za\xC5\xBC\n", "Settings", "Alias", "Za\xC5\xBC"},
        ReadCase{"Utf16LittleEndian", Utf16("[Settings]\r\nAlias=abc\r\n", false), "Settings", "Alias", "abc"},
        ReadCase{"Utf16BigEndian", Utf16("[Settings]\r\nAlias=abc\r\n", true), "Settings", "Alias", "abc"},
        ReadCase{"Longest", "[Settings]\nAlias=" + std::string(2047, 'x') + "\n", "Settings", "Alias",
                 std::string(2047, 'x')},
        ReadCase{"LongerCut", "[Settings]\nAlias=" + k2100 + "\n", "Settings", "Alias", std::string(2047, 'x')},
        ReadCase{"CutCountsCharacters", "[Settings]\nAlias=" + Repeat("\xC5\xBC", 2100) + "\n", "Settings", "Alias",
                 Repeat("\xC5\xBC", 2047)},
        ReadCase{"MalformedUtf8Replaced", "[Settings]\nAlias=a\xFFz\n", "Settings", "Alias", "a\xEF\xBF\xBDz"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Writes and deletions ----------------------------------------------------

enum class Op { Write, Delete };

struct EditCase {
    const char* name;
    std::optional<std::string> file;
    Op op;
    std::string key;
    // Not used by deletions, whose rows leave it empty.
    std::string value;
    std::optional<std::string> expected; // the file afterwards; nullopt: still no file
};

std::ostream& operator<<(std::ostream& os, const EditCase& c) { return os << c.name; }

class ProfileEdit : public testing::TestWithParam<EditCase> {};

TEST_P(ProfileEdit, ChangesOnlyThatLine)
{
    const EditCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    if (c.file)
        WriteFile(path, *c.file);
    // The section is fixed, so a row can vary only the key, the value and the starting file.
    const bool ok = c.op == Op::Write ? WriteProfileValue(path, "Settings", c.key, c.value)
                                      : DeleteProfileKey(path, "Settings", c.key);
    // Deleting a key or a file that is not there also counts as success.
    EXPECT_TRUE(ok);
#ifdef _WIN32
    // The system's functions may re-space and re-encode the lines they
    // rewrite: what counts there is that every value reads as in the file
    // our layer leaves.
    if (c.expected) {
        const std::string want = dir / "expected.ini";
        WriteFile(want, *c.expected);
        // These lists hold the section and key names used in the table; a row with a new name
        // needs it added here, or Windows would not check it. A pair absent from both files
        // compares equal as nullopt.
        for (const char* section : {"Settings", "Other", "Last"})
            for (const char* key : {"Alias", "User", "Pass", "Extra", "Key", "k", "x"})
                EXPECT_EQ(ReadProfileValue(path, section, key), ReadProfileValue(want, section, key))
                    << section << "/" << key << " in\n"
                    << ReadFile(path);
        // Must go before the folder is listed below, or the listing would hold this file too.
        std::remove(want.c_str());
    } else {
        EXPECT_FALSE(Exists(path));
    }
#else
    if (c.expected) {
        EXPECT_EQ(ReadFile(path), *c.expected);
    } else {
        EXPECT_FALSE(Exists(path));
    }
#endif
    // Nothing else in the folder: no temporary file left behind.
    EXPECT_EQ(test::ListFolder(dir.Path()), c.expected ? "Vostrel.INI\n" : "");
}

// Mixes CRLF line ends, a lower-case section name, blanks around names and values, comments and a
// last line without a line end. An edit to one line must leave all of these as they are elsewhere.
const std::string kMixed = "; written by hand\r\n"
                           "[Other]\r\n"
                           "Key = value ; not a comment\r\n"
                           "\r\n"
                           "[settings]\r\n"
                           "  alias = old  \r\n"
                           "; a note\r\n"
                           "Pass=UGFzcw==\r\n"
                           "User=u\r\n"
                           "\r\n"
                           "[Last]\r\n"
                           "x=1";

// A replaced line keeps the file's spelling of the key but loses its indentation and blanks: "
// alias = old  " becomes "alias=new". New lines use the file's own line end, or \n when it has
// none. A new section is set off by one blank line, which is not added when the file already ends
// in one: "k=v" gains two line ends before the section, "k=v\r\r" gains none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileEdit,
    testing::Values(
        EditCase{"CreatesTheFile", std::nullopt, Op::Write, "Alias", "x", "[Settings]\nAlias=x\n"},
        EditCase{"WritesAnEmptyValue", "[Settings]\n", Op::Write, "User", "", "[Settings]\nUser=\n"},
        EditCase{"GivesAKeyWithoutEqualsItsValue", "[Settings]\nUser\n", Op::Write, "User", "", "[Settings]\nUser=\n"},
        EditCase{"ReplacesOnlyThatLine", kMixed, Op::Write, "Alias", "new",
                 "; written by hand\r\n[Other]\r\nKey = value ; not a comment\r\n\r\n[settings]\r\n"
                 "alias=new\r\n; a note\r\nPass=UGFzcw==\r\nUser=u\r\n\r\n[Last]\r\nx=1"},
        EditCase{"AddsAKeyBeforeTheBlankLines", kMixed, Op::Write, "Extra", "e",
                 "; written by hand\r\n[Other]\r\nKey = value ; not a comment\r\n\r\n[settings]\r\n"
                 "  alias = old  \r\n; a note\r\nPass=UGFzcw==\r\nUser=u\r\nExtra=e\r\n\r\n[Last]\r\nx=1"},
        EditCase{"DeletesOnlyThatLine", kMixed, Op::Delete, "PASS", "",
                 "; written by hand\r\n[Other]\r\nKey = value ; not a comment\r\n\r\n[settings]\r\n"
                 "  alias = old  \r\n; a note\r\nUser=u\r\n\r\n[Last]\r\nx=1"},
        EditCase{"AddsTheSectionAtTheEnd", "[Other]\nk=v", Op::Write, "Alias", "a",
                 "[Other]\nk=v\n\n[Settings]\nAlias=a\n"},
        EditCase{"NewLinesTakeTheFilesLineEnd", "[Other]\rk=v\r\r", Op::Write, "Alias", "a",
                 "[Other]\rk=v\r\r[Settings]\rAlias=a\r"},
        EditCase{"SectionAtTheEndWithoutLineEnd", "[Settings]", Op::Write, "Alias", "a", "[Settings]\nAlias=a\n"},
        EditCase{"ReplacesTheFirstOfTwo", "[Settings]\nAlias=1\nAlias=2\n", Op::Write, "alias", "3",
                 "[Settings]\nAlias=3\nAlias=2\n"},
        EditCase{"KeepsTheUtf8Bom", kUtf8Bom + "[Settings]\nAlias=a\n", Op::Write, "Alias", "Za\xC5\xBC",
                 kUtf8Bom + "[Settings]\nAlias=Za\xC5\xBC\n"},
        EditCase{"KeepsUtf16", Utf16("[Settings]\r\nAlias=a\r\n", false), Op::Write, "User", "u",
                 Utf16("[Settings]\r\nAlias=a\r\nUser=u\r\n", false)},
        EditCase{"KeepsUtf16BigEndian", Utf16("[Settings]\r\nAlias=a\r\n", true), Op::Delete, "Alias", "",
                 Utf16("[Settings]\r\n", true)},
        EditCase{"SemicolonWrittenAsValue", "[Settings]\n", Op::Write, "Alias", "a;b", "[Settings]\nAlias=a;b\n"},
        EditCase{"DeleteOfAMissingKey", "[Settings]\nAlias=a", Op::Delete, "Pass", "", "[Settings]\nAlias=a"},
        EditCase{"DeleteCreatesNoFile", std::nullopt, Op::Delete, "Pass", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileFile, ReadsBackWhatItWrote)
{
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    // The third value is the longest that reads back whole. Each pass overwrites the one before,
    // and the last must read as an empty string rather than as a missing key.
    for (const std::string& value : {std::string("a;b"), std::string("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"),
                                     std::string(2047, 'v'), std::string()}) {
        ASSERT_TRUE(WriteProfileValue(path, "Settings", "Alias", value));
        // Looked up in lower case, so the round trip also relies on names ignoring case.
        EXPECT_EQ(ReadProfileValue(path, "settings", "alias"), value);
    }
}

#ifdef _WIN32
// A file without a byte-order mark is in the ANSI code page, which has no
// place for every character: a value with one outside it turns the file to
// UTF-16 with its text kept; a value inside it leaves the file as it was.
TEST(ProfileFile, AnAnsiFileTakesAValueOutsideItsCodePage)
{
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    const std::string ansi = "; r\xE9sum\xE9\r\n[Other]\r\nk=caf\xE9\r\n[Settings]\r\nAlias=a\r\n";
    WriteFile(path, ansi);
    // Converted through the machine's own code page, so the expectation holds whichever character
    // that byte stands for there.
    const std::string cafe = AnsiToUtf8("caf\xE9");
    // An ASCII value fits the code page, so this write gives no reason to change the encoding.
    ASSERT_TRUE(WriteProfileValue(path, "Settings", "User", "anna"));
    // Still single bytes: the system rewrites the file as it found it.
    EXPECT_NE(ReadFile(path).find("k=caf\xE9\r\n"), std::string::npos) << ReadFile(path);
    EXPECT_NE(ReadFile(path).find("User=anna\r\n"), std::string::npos) << ReadFile(path);

    const std::string lucja = "\xC5\x82ucja"; // ł: in no single-byte Western code page
    ASSERT_TRUE(WriteProfileValue(path, "Settings", "User", lucja));
    // The little-endian byte-order mark shows that the file has become UTF-16.
    EXPECT_EQ(ReadFile(path).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(ReadProfileValue(path, "Settings", "User"), lucja);
    EXPECT_EQ(ReadProfileValue(path, "Settings", "Alias"), "a");
    // The older text must have been converted along with the file, not just put behind a new mark.
    EXPECT_EQ(ReadProfileValue(path, "Other", "k"), cafe);
    EXPECT_EQ(test::ListFolder(dir.Path()), "Vostrel.INI\n");
}
#endif

#ifndef _WIN32 // file modes, inodes and users are POSIX matters
TEST(ProfileFile, ReplacesTheFileRatherThanRewritingIt)
{
    // A reader that opened the old file still sees it whole: the new content
    // went to another file that took the old one's name.
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    WriteFile(path, "[Settings]\nAlias=old\n");
    // A mode that a newly made file would not usually get, so finding it again afterwards shows
    // that it was carried over.
    chmod(path.c_str(), 0640);
    // The open handle stays with the old inode even after another file takes its name; writing in
    // place would show the new text through it.
    FILE* old = fopen(path.c_str(), "rb");
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(WriteProfileValue(path, "Settings", "Alias", "new"));
    char buffer[64] = {};
    // Reads one byte less than the zeroed buffer holds, so the text is always terminated for the
    // string comparison.
    fread(buffer, 1, sizeof buffer - 1, old);
    fclose(old);
    EXPECT_STREQ(buffer, "[Settings]\nAlias=old\n");
    EXPECT_EQ(ReadFile(path), "[Settings]\nAlias=new\n");
    struct stat st {};
    stat(path.c_str(), &st);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replacement keeps the file's permissions";
}

TEST(ProfileFile, UnchangedValueIsNotRewritten)
{
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    WriteFile(path, "[Settings]\nAlias = same \n");
    struct stat before {
    }, after{};
    stat(path.c_str(), &before);
    ASSERT_TRUE(WriteProfileValue(path, "Settings", "Alias", "same"));
    stat(path.c_str(), &after);
    // A replacement would be a different file with its own inode, so the same number means that
    // nothing was written.
    EXPECT_EQ(before.st_ino, after.st_ino);
    // The blanks show it too, as a rewritten line would read "Alias=same". The comparison is with
    // the trimmed value.
    EXPECT_EQ(ReadFile(path), "[Settings]\nAlias = same \n");
}

#endif

TEST(ProfileFile, RefusesLineBreaksThatWouldAddLines)
{
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    // Written as it stands, this value would add a section header and a Pass line of its own.
    EXPECT_FALSE(WriteProfileValue(path, "Settings", "Alias", "a\n[Settings]\nPass=x"));
    // A lone \r ends a line for the reader as well, so it is refused like \n.
    EXPECT_FALSE(WriteProfileValue(path, "Settings", "Alias", "a\rb"));
    // The refusal comes before any file is created.
    EXPECT_FALSE(Exists(path));
}

// ---- Folders and files we may not write -----------------------------------

#ifndef _WIN32

using test::RunUnprivileged;

TEST(ProfileFile, FolderWithoutWriteAccess)
{
    TempDir dir;
    const std::string folder = dir / "ro";
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/Vostrel.INI";
    WriteFile(path, "[Settings]\nAlias=old\n");
    // The file itself is writable by everyone, so only the folder's mode can make the calls fail.
    chmod(path.c_str(), 0666);
    // Lets the unprivileged user pass through the temporary folder; otherwise the calls could fail
    // there and prove nothing about the inner one.
    chmod(dir.Path().c_str(), 0755);
    // Set last, because the file has to be created in the folder first.
    chmod(folder.c_str(), 0555);
    // Root is not held back by file modes, so the call has to run as another user.
    EXPECT_FALSE(RunUnprivileged([&] { return WriteProfileValue(path, "Settings", "Alias", "new"); }));
    EXPECT_FALSE(RunUnprivileged([&] { return DeleteProfileKey(path, "Settings", "Alias"); }));
    EXPECT_EQ(ReadFile(path), "[Settings]\nAlias=old\n");
    // A failed attempt must not leave a temporary file either.
    EXPECT_EQ(test::ListFolder(folder), "Vostrel.INI\n");
}

TEST(ProfileFile, ReadOnlyFileInAWritableFolder)
{
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    WriteFile(path, "[Settings]\nAlias=old\n");
    chmod(path.c_str(), 0444);
    chmod(dir.Path().c_str(), 0777);
    // Renaming a new file over this one needs write access to the folder only, which is granted
    // here. The refusal must therefore come from looking at the file's own mode.
    EXPECT_FALSE(RunUnprivileged([&] { return WriteProfileValue(path, "Settings", "Alias", "new"); }));
    EXPECT_EQ(ReadFile(path), "[Settings]\nAlias=old\n");
}

TEST(ProfileFile, PlacesNoUserCanWrite)
{
    // These stop root as well.
    TempDir dir;
    const std::string notAFolder = dir / "file";
    WriteFile(notAFolder, "");
    // A regular file used as a folder, a file system that takes no new files, and a folder that
    // does not exist.
    for (const std::string& path : {notAFolder + "/Vostrel.INI", std::string("/proc/Vostrel.INI"),
                                    std::string("/nonexistent-folder/Vostrel.INI")}) {
        EXPECT_FALSE(WriteProfileValue(path, "Settings", "Alias", "x")) << path;
        // A deletion succeeds where a write fails, because without a file the key is already gone.
        EXPECT_TRUE(DeleteProfileKey(path, "Settings", "Alias")) << path << ": nothing to delete";
        EXPECT_EQ(ReadProfileValue(path, "Settings", "Alias"), std::nullopt) << path;
    }
    EXPECT_EQ(ReadFile(notAFolder), "");
}

#endif

TEST(ProfileFile, AFolderWhereTheFileShouldBe)
{
    TempDir dir;
    const std::string path = dir / "Vostrel.INI";
    std::filesystem::create_directory(path);
    EXPECT_EQ(ReadProfileValue(path, "Settings", "Alias"), std::nullopt);
    EXPECT_FALSE(WriteProfileValue(path, "Settings", "Alias", "x"));
    // Unlike a missing file, something does stand at this path and cannot be read as a profile, so
    // the deletion reports failure instead of "nothing to delete".
    EXPECT_FALSE(DeleteProfileKey(path, "Settings", "Alias"));
}

} // namespace
} // namespace vostrel
