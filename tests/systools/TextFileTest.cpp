// SPDX-License-Identifier: GPL-3.0-or-later
// SQL files: read and written back byte for byte (mark, line breaks, Polish
// letters), text that is not UTF-8 refused, and a failed save (refused, no
// folder, no room) that leaves the old file as it was.
#include "systools/TextFile.h"
#include "systools/Exception.h"
#include "tests/support/SpillFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

using namespace vostrel;
using namespace vostrel::test;

namespace {

std::string FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no failure";
}

} // namespace

TEST(TextFile, ComesBackByteForByte)
{
    const struct {
        const char* name;
        std::string bytes;
        bool mark;
        const char* lineBreak;
    } cases[] = {
        {"crlf with mark", "\xEF\xBB\xBFselect 'zażółć gęślą jaźń';\r\nselect 2;\r\n", true, "\r\n"},
        {"lf without mark", "select 'Łódź';\nselect 2\n\nselect 3", false, "\n"},
        {"cr", "select 1;\rselect 2;", false, "\r"},
        {"mixed", "select 1;\r\nselect 2;\nselect 3;\r", false, "\r\n"},
        {"one line", "select 1", false, ""},
        {"mark only", "\xEF\xBB\xBF", true, ""},
        {"empty", "", false, ""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir / "script.sql";
        WriteFile(path, c.bytes);
        const TextFile file = ReadTextFile(path);
        EXPECT_EQ(file.byteOrderMark, c.mark) << c.name;
        EXPECT_EQ(file.lineBreak, c.lineBreak) << c.name;
        EXPECT_FALSE(file.text.starts_with("\xEF\xBB\xBF")) << c.name;
        const std::string copy = dir / "copy.sql";
        WriteTextFile(copy, file.text, file.byteOrderMark);
        EXPECT_EQ(ReadFile(copy), c.bytes) << c.name;
    }
    EXPECT_EQ(ListFolder(dir.Path()), "copy.sql\nscript.sql\n");
}

TEST(TextFile, TextThatIsNotUtf8IsRefused)
{
    const struct {
        std::string bytes;
        std::size_t offset;
    } cases[] = {
        {"select '\xB3\xF3\xBF';", 8}, // Windows-1250 "łóż"
        {"ab\xC3", 2},                 // cut short at the end
        {"\xC0\xAF", 0},               // overlong "/"
        {"x\xE0\x80\xAF", 1},          // overlong, three bytes
        {"\xED\xA0\x80", 0},           // a surrogate
        {"\xF4\x90\x80\x80", 0},       // past U+10FFFF
        {"\xEF\xBB\xBF"
         "ok \xFF",
         6},                                             // counted from the file's start, mark included
        {"\xC3\xB3\xE2\x82\xAC\xF0\x9F\x98\x80\x80", 9}, // good ó € 😀, then a lone continuation byte
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir / "bad.sql";
        WriteFile(path, c.bytes);
        EXPECT_EQ(FailureOf([&] { ReadTextFile(path); }), "The file " + path + " is not UTF-8 text (byte " +
                                                              std::to_string(c.offset) +
                                                              " is not part of a UTF-8 character); it was not opened")
            << c.bytes;
    }
    EXPECT_EQ(FirstInvalidUtf8("zażółć \xF0\x9F\x98\x80"), std::nullopt);
}

TEST(TextFile, AFailedSaveKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir / "kept.sql";
    WriteFile(path, "old text");

    // Read-only: refused, even for the administrator who could replace it.
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(FailureOf([&] { WriteTextFile(path, "new text", false); }),
              "Cannot write the file " + path + ": Permission denied");
    EXPECT_EQ(ReadFile(path), "old text");

    // A private file stays private.
    ::chmod(path.c_str(), 0600);
    WriteTextFile(path, "new text", false);
    EXPECT_EQ(ReadFile(path), "new text");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string gone = dir / "gone/x.sql";
    EXPECT_EQ(FailureOf([&] { WriteTextFile(gone, "text", false); }),
              "Cannot write the file " + gone + ": No such file or directory");
    const std::string missing = dir / "missing.sql";
    EXPECT_EQ(FailureOf([&] { ReadTextFile(missing); }),
              "Cannot read the file " + missing + ": No such file or directory");
    EXPECT_EQ(ListFolder(dir.Path()), "kept.sql\n");
}

// A disk that fills up while the new text is written: the old file stays
// whole and nothing is left beside it.
TEST(TextFile, ASaveThatFindsNoRoomKeepsTheOldFile)
{
    SpillFolder full(SpillFolder::kSmallTmpfs); // 4 MB
    if (!full.Usable())
        GTEST_SKIP() << "mounting a small tmpfs takes a system administrator";
    const std::string path = full.path + "/kept.sql";
    WriteFile(path, "old text");
    EXPECT_EQ(FailureOf([&] { WriteTextFile(path, std::string(5 << 20, 'x'), false); }),
              "Cannot write the file " + path + ": No space left on device");
    EXPECT_EQ(ReadFile(path), "old text");
    EXPECT_EQ(ListFolder(full.path), "kept.sql\n");
}

TEST(TextFile, ALinkIsSavedThrough)
{
    TempDir dir;
    const std::string target = dir / "target.sql";
    const std::string link = dir / "link.sql";
    WriteFile(target, "old");
    std::filesystem::create_symlink(target, link);
    WriteTextFile(link, "new", false);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(FailureOf([] { WriteTextFile("/dev/null", "x", false); }),
              "Cannot write the file /dev/null: not a regular file");
}
