// SPDX-License-Identifier: GPL-3.0-or-later
// A data source file's text changed one section at a time: every other byte
// stays, and what is read is what the driver manager reads.
#include "workbench/datasources/IniText.h"
#include "systools/Exception.h"

#include "tests/core/UserFile.h"

#include <gtest/gtest.h>

#include <string>

namespace vostrel {
namespace {

using test::kUserFile;

// Edits a text that mixes comments, odd spacing and mixed key spellings, then compares the whole
// result byte for byte, so a stray change anywhere fails. SetSection takes the complete list of a
// section's entries, and RenameSection and RemoveSection touch one section. The later tests read
// the same text back through Sections and Entries, repeat the edits with Windows line breaks, and
// check that a refused name, key or value changes nothing.
TEST(IniText, ChangesOnlyTheLinesOfTheSectionItChanges)
{
    struct Case {
        const char* name;
        void (*edit)(IniText&);
        std::string expected;
    };
    // What stands before and after [Target]. The tail opens with the blank line that closes the
    // section and ends without a line break, which the last two cases rely on.
    const std::string head = "; data sources of the tests\n# kept by hand\n[Unrelated]\nDriver = SQLite3\n"
                             "  Database =  /tmp/x.db   \n\n; the one to change\n";
    const std::string tail = "\n; about Last\n[Last]\nDriver=PostgreSQL Unicode";
    const Case cases[] = {
        {"value changed, one dropped, one added",
         [](IniText& t) {
             // The name matches [Target] in any case and the header keeps its spelling. StepAPI is
             // dropped because the list leaves it out, and Timeout goes after the last entry.
             t.SetSection("target", {{"Driver", "SQLite3"}, {"Database", "/tmp/new.db"}, {"Timeout", "100"}});
         },
         head + "[Target]\nDriver=SQLite3\n# inside\nDatabase=/tmp/new.db\nTimeout=100\n" + tail},
        {"unchanged entries keep their bytes",
         [](IniText& t) {
             // Equality is judged on trimmed values and on keys in any case, so the spaces around
             // /tmp/x.db survive.
             t.SetSection("Unrelated", {{"driver", "SQLite3"}, {"Database", "/tmp/x.db"}});
         },
         kUserFile},
        {"renamed", [](IniText& t) { t.RenameSection("Target", "Renamed"); },
         head + "[Renamed]\nDriver=SQLite3\n# inside\nDatabase=/tmp/old.db\nStepAPI=1\n" + tail},
        {"removed: the comment after it stays", [](IniText& t) { t.RemoveSection("Target"); }, head + tail.substr(1)},
        {"added at the end after a line break",
         [](IniText& t) {
             // Two line breaks come first: one ends the unfinished last line, the other makes a
             // blank line.
             t.SetSection("New", {{"Driver", "SQLite3"}});
         },
         std::string(kUserFile) + "\n\n[New]\nDriver=SQLite3\n"},
        {"the last section without a line break",
         [](IniText& t) {
             t.SetSection("Last", {{"Driver", "PostgreSQL Unicode"}, {"Port", "5432"}});
         },
         std::string(kUserFile) + "\nPort=5432\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniText text(kUserFile);
        c.edit(text);
        EXPECT_EQ(text.Text(), c.expected);
    }
}

TEST(IniText, ReadsAsTheDriverManagerReads)
{
    const IniText text(kUserFile);
    EXPECT_EQ(text.Sections(), (std::vector<std::string>{"Unrelated", "Target", "Last"}));
    EXPECT_EQ(text.Entries("UNRELATED"), (IniEntries{{"Driver", "SQLite3"}, {"Database", "/tmp/x.db"}}));
    EXPECT_TRUE(text.Entries("Missing").empty());
    // Windows line breaks are kept, and new lines get them too.
    IniText crlf("[A]\r\nDriver=X\r\n");
    crlf.SetSection("A", {{"Driver", "X"}, {"Port", "1"}});
    EXPECT_EQ(crlf.Text(), "[A]\r\nDriver=X\r\nPort=1\r\n");
}

// A Windows file cut after its last carriage return: that line gets its line
// feed only, so that no carriage return joins its name or value.
TEST(IniText, ALastLineEndingInALoneCarriageReturnKeepsItsText)
{
    struct Case {
        const char* text;
        const char* section;
        const char* expected;
    };
    // In the second case no complete Windows line break exists yet, so the new lines end in a
    // plain line feed. In the others the new lines follow the file's \r\n.
    const Case cases[] = {
        {"[A]\r\nDriver=X\r", "A", "[A]\r\nDriver=X\r\nPort=1\r\n"},
        {"[A]\r", "A", "[A]\r\nDriver=X\nPort=1\n"},
        {"[B]\r\nDriver=Y\r", "A", "[B]\r\nDriver=Y\r\n\r\n[A]\r\nDriver=X\r\nPort=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IniText text(c.text);
        text.SetSection(c.section, {{"Driver", "X"}, {"Port", "1"}});
        EXPECT_EQ(text.Text(), c.expected);
        // Reading back shows what the bytes mean: a carriage return left in the value would give
        // "X\r" here.
        EXPECT_EQ(text.Entries("A"), (IniEntries{{"Driver", "X"}, {"Port", "1"}}));
        if (text.HasSection("B")) {
            EXPECT_EQ(text.Entries("B"), (IniEntries{{"Driver", "Y"}}));
        }
    }
}

TEST(IniText, RefusesWhatWouldBreakTheFile)
{
    IniText text;
    for (const char* name : {"", " lead", "a]b", "line\nbreak"})
        EXPECT_THROW(text.SetSection(name, {}), Exception) << name;
    // Each key would read back as something else: cut at its first =, taken for a comment or a
    // header, or split over two lines.
    for (const char* key : {"", "a=b", ";x", "[x", "two\nlines"})
        EXPECT_THROW(text.SetSection("S", {{key, "1"}}), Exception) << key;
    EXPECT_THROW(text.SetSection("S", {{"Key", "a\nb"}}), Exception);
    // Section S was not started either, so the checks come before the first change.
    EXPECT_EQ(text.Text(), "");
}

} // namespace
} // namespace vostrel
