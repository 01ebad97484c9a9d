// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The temporary folder of the row caches' files, made for one test: TMPDIR
// points at a fresh folder (or one that is missing, or a small tmpfs that
// fills up) while the object lives.
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace vostrel::test {

class SpillFolder {
public:
    enum Kind { kFresh, kMissing, kSmallTmpfs };

    explicit SpillFolder(Kind kind = kFresh)
    {
        char made[] = "/tmp/vostrel-spill-test-XXXXXX";
        root_ = mkdtemp(made) ? made : "";
        path = kind == kMissing ? root_ + "/missing" : root_;
        if (kind == kSmallTmpfs)
            mounted_ = mount("tmpfs", root_.c_str(), "tmpfs", 0, "size=4m") == 0;
        if (const char* old = std::getenv("TMPDIR"))
            old_ = old, hadOld_ = true;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~SpillFolder()
    {
        if (hadOld_)
            setenv("TMPDIR", old_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        if (mounted_)
            umount2(root_.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    SpillFolder(const SpillFolder&) = delete;
    SpillFolder& operator=(const SpillFolder&) = delete;

    // A small tmpfs could be mounted (it takes a system administrator).
    bool Usable() const { return mounted_; }
    bool Empty() const { return std::filesystem::is_empty(path); }
    // Files of this folder the process pid has open (already removed from it).
    std::size_t OpenFiles(pid_t pid) const
    {
        std::size_t count = 0;
        const std::string prefix = path + "/vostrel-rows-";
        for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
            std::error_code error;
            if (std::filesystem::read_symlink(fd.path(), error).string().rfind(prefix, 0) == 0)
                ++count;
        }
        return count;
    }

    std::string path;

private:
    std::string root_;
    std::string old_;
    bool hadOld_ = false;
    bool mounted_ = false;
};

} // namespace vostrel::test
