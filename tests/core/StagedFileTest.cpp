// SPDX-License-Identifier: GPL-3.0-or-later
// The one safe-save helper and the three files the program saves through it:
// a CSV export, a data source file and the settings file each treat the file
// they replace in their own way, and one table says how.
#include "systools/StagedFile.h"
#include "settings/Profile.h"
#include "systools/Exception.h"
#include "workbench/datasources/DataSources.h"
#include "workbench/export/CsvWriter.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using test::ListFolder;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The old contents stay readable until Commit. They are longer than the new ones, so writing over
// them in place would leave a tail behind, and the listing shows that the staged file is gone from
// the folder.
TEST(StagedFile, CommitReplacesTheOldFile)
{
    TempDir dir;
    const std::string file = dir / "replace.csv";
    WriteFile(file, "old contents that are longer");
    StagedFile staged(file);
    staged.Write("new");
    EXPECT_EQ(ReadFile(file), "old contents that are longer");
    staged.Commit();
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(ListFolder(dir.Path()), "replace.csv\n");
}

// The inner block destroys the staged file without a Commit, which must remove what was written
// and leave the target alone.
TEST(StagedFile, AFileThatIsNotCommittedLeavesNothingBehind)
{
    TempDir dir;
    const std::string file = dir / "keep.ini";
    WriteFile(file, "old");
    {
        StagedFile staged(file);
        staged.Write("new");
    }
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(ListFolder(dir.Path()), "keep.ini\n");
}

// Gives the permission bits of the file a link points to, or 0 when it cannot be read, which
// matches no mode expected here.
unsigned ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Each caller saves through its own entry point; true when the file was written.
struct Saver {
    const char* name;
    std::function<bool(const std::string& path)> save;
    unsigned newFileMode; // under a umask of 022
    bool keepsMode;       // an existing 0640 file stays 0640
    bool linkStays;       // a link in the file's place keeps pointing at the file written
    bool refusesReadOnly; // an existing 0444 file of the user's own stays as it was
};

// GoogleTest finds this by the argument's namespace and prints the saver's name in failures
// instead of the bytes of the struct.
void PrintTo(const Saver& saver, std::ostream* out) { *out << saver.name; }

// Only the program's own Exception counts as a refusal; any other exception goes on and fails the
// test.
template <class F>
bool Saves(F&& save)
{
    try {
        save();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

const Saver kSavers[] = {
    {"CSV export",
     [](const std::string& path) {
         return Saves([&] {
             CsvWriter writer(path, {});
             writer.Begin({{"a", TFieldType::ftString, 0}});
             writer.End();
         });
     },
     0644, false, false, false},
    {"data source file",
     [](const std::string& path) {
         return Saves([&] { DataSourceRegistry(path, "").Save("", "Added", {{"Driver", "SQLite3"}}); });
     },
     0600, true, true, false},
    {"settings file", [](const std::string& path) { return WriteProfileValue(path, "Settings", "Alias", "new"); }, 0644,
     true, false, true},
};

// The text is a valid settings and data source file, so the savers that read before they write can
// take it in.
const char kOld[] = "[Old]\nDriver=x\n";

class SavedFiles : public testing::TestWithParam<Saver> {
protected:
    // The modes of new files depend on the umask, which belongs to the whole process: it is fixed
    // for the test and put back afterwards. With 022, a file asked for as 0666 becomes 0644.
    void SetUp() override { oldMask_ = ::umask(022); }
    void TearDown() override { ::umask(oldMask_); }
    mode_t oldMask_ = 0;
};

TEST_P(SavedFiles, TreatTheFileTheyReplaceAsTheirUsersExpect)
{
    const Saver& saver = GetParam();
    TempDir dir;

    const std::string fresh = dir / "new";
    ASSERT_TRUE(saver.save(fresh));
    EXPECT_EQ(ModeOf(fresh), saver.newFileMode) << "a new file";

    const std::string existing = dir / "existing";
    WriteFile(existing, kOld);
    ::chmod(existing.c_str(), 0640);
    ASSERT_TRUE(saver.save(existing));
    EXPECT_NE(ReadFile(existing), kOld);
    // 0640 differs from both new-file modes, 0644 and 0600, so a kept mode cannot be mistaken for
    // a fresh one.
    EXPECT_EQ(ModeOf(existing), saver.keepsMode ? 0640u : saver.newFileMode) << "an existing file";

    const std::string linked = dir / "linked";
    const std::string link = dir / "link";
    WriteFile(linked, kOld);
    fs::create_symlink(linked, link);
    ASSERT_TRUE(saver.save(link));
    // The two checks go together: a saver that follows the link changes the linked file, and one
    // that replaces the link leaves that file with its old text.
    EXPECT_EQ(fs::is_symlink(link), saver.linkStays);
    EXPECT_EQ(ReadFile(linked) == kOld, !saver.linkStays) << "the linked file";

    const std::string readOnly = dir / "read-only";
    WriteFile(readOnly, kOld);
    ::chmod(readOnly.c_str(), 0444);
    // Root may write a file whatever its mode, so the save runs as an ordinary user who owns the
    // file. The folder is opened to everyone, so that a refusal comes from the file's mode and not
    // from a temporary file that could not be made.
    test::GiveToUnprivileged(readOnly);
    ::chmod(dir.Path().c_str(), 0777);
    EXPECT_EQ(test::RunUnprivileged([&] { return saver.save(readOnly); }), !saver.refusesReadOnly);
    EXPECT_EQ(ReadFile(readOnly) == kOld, saver.refusesReadOnly) << "a read-only file";
    EXPECT_EQ(ListFolder(dir.Path()), "existing\nlink\nlinked\nnew\nread-only\n") << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Callers, SavedFiles, testing::ValuesIn(kSavers),
                         [](const testing::TestParamInfo<Saver>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "CSV export" becomes "CSV_export".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace vostrel
