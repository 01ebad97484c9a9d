#pragma once
// A file written beside its target under a temporary name and put in place
// by a rename once it is complete, so that a cancel, an error or a full disk
// leaves the old file (if any) as it was and no temporary file behind.
#include "systools/NativePath.h"

#include <string>
#include <string_view>

namespace vostrel {

class StagedFile {
public:
    // Creates the temporary file in the target's folder. Throws Exception
    // with the target's path and the system's reason when it cannot.
    explicit StagedFile(std::string target);
    // Removes the temporary file unless Commit has put it in place.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Throws Exception (path and reason) when the system refuses the data.
    void Write(std::string_view data);
    // Flushes the file to the disk and renames it over the target; throws
    // Exception as Write does, and the temporary file is gone then too.
    void Commit();

    const std::string& Target() const { return target_; }
    const std::string& TemporaryPath() const { return temporary_; }

private:
    [[noreturn]] void Fail(int error) const;
    void Discard() noexcept;

    std::string target_;
    std::string temporary_;
    // A POSIX descriptor, or a Win32 HANDLE.
    void* handle_ = nullptr;
    int fd_ = -1;
    bool committed_ = false;
};

// The message of a failed write: the path, as the system writes it, and the system's reason.
inline std::string FileErrorMessage(std::string_view path, std::string_view reason)
{
    return "Cannot write the file " + NativePath(path) + ": " + std::string(reason);
}

} // namespace vostrel
