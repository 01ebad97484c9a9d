// SPDX-License-Identifier: GPL-3.0-or-later
// The row cache's temporary file as the system sees it: its folder, its
// descriptor, a killed program, a folder without room.
#include "systools/Exception.h"
#include "tests/support/CacheLimit.h"
#include "tests/support/RowCacheRows.h"
#include "tests/support/SpillFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vostrel;
using test::CellOf;
using test::Expected;
using test::ExpectRows;
using test::FetchInCalls;

// Pushes a row cache over a small memory limit so that it opens its temporary file, then looks at
// that file from outside, through the folder and the open descriptors of a process. The file has
// no name in the folder while in use, so closing the descriptor is enough to free it, whether the
// cache is destroyed or the process is killed. The last test makes the file impossible to write
// and checks that the rows taken so far stay readable.
TEST(RowCacheSpill, TheTemporaryFileIsRemovedAtOnceAndClosedWithTheRows)
{
    test::SpillFolder folder;
    test::CacheLimit limit(2u << 20);
    {
        RowCache cache(3);
        FetchInCalls(cache, 40000, 1000);
        ASSERT_GT(cache.FileBytes(), 0u);
        // The file is open, and already gone from the folder.
        EXPECT_EQ(folder.OpenFiles(getpid()), 1u);
        EXPECT_TRUE(folder.Empty());
    }
    EXPECT_EQ(folder.OpenFiles(getpid()), 0u);
}

TEST(RowCacheSpill, TheTemporaryFileIsGoneWhenTheProgramIsKilled)
{
    // Folder and limit are set before the fork, so the child inherits both.
    test::SpillFolder folder;
    test::CacheLimit limit(1u << 20);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        RowCache cache(3);
        FetchInCalls(cache, 30000, 1000);
        // The byte tells the parent that the rows are in, and whether they reached the file. Until
        // then the parent waits in read.
        const char ok = cache.FileBytes() > 0 ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        // Keeps the cache alive with its file open until the signal comes. SIGKILL runs no
        // destructors, so only the system can clean up.
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_EQ(folder.OpenFiles(child), 1u);
    kill(child, SIGKILL);
    // Waits until the child is really gone before the folder is checked.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(folder.Empty());
}

TEST(RowCacheSpill, NoRoomForTheFileEndsTheRowsWithAClearErrorAndKeepsTheRest)
{
    // A folder that is not there, and where it can be mounted a full one.
    for (const auto kind : {test::SpillFolder::kMissing, test::SpillFolder::kSmallTmpfs}) {
        const auto folder = std::make_unique<test::SpillFolder>(kind);
        if (kind == test::SpillFolder::kSmallTmpfs && !folder->Usable()) {
            std::fprintf(stderr, "no tmpfs could be mounted: only the missing folder was tried\n");
            continue;
        }
        test::CacheLimit limit(1u << 20);
        RowCache cache(3);
        std::string message;
        // Declared outside the try block: after the exception it is the number of the row that
        // failed, and so the count of complete rows.
        std::size_t r = 0;
        try {
            for (; r < 200000; ++r)
                for (std::size_t c = 0; c < 3; ++c) {
                    const Expected e = CellOf(r, c);
                    cache.AppendCell(e.text, e.isNull, e.truncated);
                }
        } catch (const Exception& e) {
            message = e.what();
            // Cells of the failed row may already be in, and must go before the rows are compared.
            cache.DropPartialRow();
        }
        EXPECT_NE(message.find("Cannot keep more rows in the temporary folder " + folder->path + ": "),
                  std::string::npos)
            << message;
        EXPECT_GT(r, 100u);
        ExpectRows(cache, r);
    }
}
