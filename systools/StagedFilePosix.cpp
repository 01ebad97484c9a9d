// SPDX-License-Identifier: GPL-3.0-or-later
#include "systools/StagedFile.h"

#include "systools/Exception.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vostrel {

namespace {

// The file a chain of links ends at; the path itself where it is no link or
// the link's file does not exist yet.
std::string FollowLink(const std::string& path)
{
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
    return path;
}

} // namespace

StagedFile::StagedFile(std::string target, const StagedFileOptions& options)
    : target_(options.followLink ? FollowLink(target) : std::move(target))
{
    struct stat old {};
    // Through a link that is replaced as well: its file is what the user
    // knows as the old one, and its mode and owner are what the new one keeps.
    const bool exists = ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (exists && options.refuseReadOnly && ::access(target_.c_str(), W_OK) != 0)
        Fail(errno);

    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0;; ++attempt) {
        // A hidden name of our own beside the target: the rename stays within one file system.
        temporary_ = folder + "." + name + "." + std::to_string(random() % 1000000000u) + ".tmp";
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            break;
        if (errno != EEXIST || attempt == 100) {
            const int error = errno;
            temporary_.clear();
            Fail(error);
        }
    }

    int error = 0;
    if (exists && options.keepMode) {
        if (::fchmod(fd_, old.st_mode & 07777) != 0)
            error = errno;
    } else if (options.newFileMode && ::fchmod(fd_, *options.newFileMode) != 0) {
        error = errno;
    }
    const bool otherOwner = old.st_uid != ::geteuid() || old.st_gid != ::getegid();
    if (error == 0 && exists && otherOwner && options.owner != StagedFileOptions::Owner::Ours &&
        ::fchown(fd_, old.st_uid, old.st_gid) != 0 && options.owner == StagedFileOptions::Owner::Keep)
        error = errno;
    if (error != 0) {
        Discard();
        Fail(error);
    }
}

StagedFile::~StagedFile() { Discard(); }

void StagedFile::Discard() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!committed_ && !temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

void StagedFile::Fail(int error) const { throw Exception(FileErrorMessage(target_, std::strerror(error))); }

void StagedFile::Write(std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd_, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        data.remove_prefix(static_cast<std::size_t>(written));
        written_ += static_cast<std::uint64_t>(written);
    }
#ifdef __linux__
    // The disk gets what was written while the rest is still to come, so
    // that Commit's fsync of a large file waits for its last part only.
    if (written_ - writingBack_ >= kWriteBackBytes) {
        ::sync_file_range(fd_, off64_t(writingBack_), off64_t(written_ - writingBack_), SYNC_FILE_RANGE_WRITE);
        writingBack_ = written_;
    }
#endif
}

void StagedFile::Commit()
{
    int error = 0;
    if (::fsync(fd_) != 0)
        error = errno;
    // close reports what a network file system refused late.
    if (::close(fd_) != 0 && error == 0)
        error = errno;
    fd_ = -1;
    if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        error = errno;
    if (error != 0) {
        Discard();
        Fail(error);
    }
    committed_ = true;
    temporary_.clear();
}

} // namespace vostrel
