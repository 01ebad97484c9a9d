// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file written beside its target under a temporary name and put in place
// by a rename once it is complete, so that a cancel, an error or a full disk
// leaves the old file (if any) as it was and no temporary file behind. Every
// file the program saves goes through it; the options say how the new file
// treats the one it replaces.
#include "systools/NativePath.h"
#include <cstdint>
#include <optional>

#include <string>
#include <string_view>

namespace vostrel {

struct StagedFileOptions {
    // Who owns the replacement of an existing file.
    enum class Owner {
        Ours,          // whoever runs the program
        KeepIfAllowed, // the old file's owner and group where the system lets us give them away
        Keep,          // the old file's owner and group, or the save fails
    };

    // A symbolic link at the target: followed, so that the file it names is
    // replaced and the link stays a link; else the link itself is replaced by
    // the new file.
    bool followLink = false;
    // An existing file that its permissions make read-only is refused,
    // although its folder would let us replace it.
    bool refuseReadOnly = false;
    // The replacement of an existing file takes its permission bits; else it
    // gets the mode of a new file.
    bool keepMode = false;
    Owner owner = Owner::Ours;
    // The permission bits of a new file; none: 0666 less the umask, as for
    // any file the user creates.
    std::optional<unsigned> newFileMode;
};

class StagedFile {
public:
    // Creates the temporary file in the target's folder. Throws Exception
    // with the target's path and the system's reason when it cannot, or when
    // the options refuse the target. On Windows only refuseReadOnly applies.
    explicit StagedFile(std::string target, const StagedFileOptions& options = {});
    // Removes the temporary file unless Commit has put it in place.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Throws Exception (path and reason) when the system refuses the data.
    void Write(std::string_view data);
    // Flushes the file to the disk and renames it over the target; throws
    // Exception as Write does, and the temporary file is gone then too.
    void Commit();

    // The file that Commit replaces: the link's file where a link was followed.
    const std::string& Target() const { return target_; }

private:
    [[noreturn]] void Fail(int error) const;
    void Discard() noexcept;

    std::string target_;
    std::string temporary_;
    bool committed_ = false;
#ifdef _WIN32
    void* handle_ = nullptr; // a HANDLE
#else
    int fd_ = -1;
    // Bytes written, and those of them whose writing to the disk was started.
    std::uint64_t written_ = 0;
    std::uint64_t writingBack_ = 0;
    static constexpr std::uint64_t kWriteBackBytes = 8u << 20;
#endif
};

// Writes bytes to path through a StagedFile with the given options.
inline void SaveFile(const std::string& path, std::string_view bytes, const StagedFileOptions& options = {})
{
    StagedFile file(path, options);
    file.Write(bytes);
    file.Commit();
}

// The message of a failed write: the path, as the system writes it, and the system's reason.
inline std::string FileErrorMessage(std::string_view path, std::string_view reason)
{
    return "Cannot write the file " + NativePath(path) + ": " + std::string(reason);
}

} // namespace vostrel
