// SPDX-License-Identifier: GPL-3.0-or-later
#include "systools/StagedFile.h"

#include "systools/Exception.h"
#include "systools/SystemReasonWin32.h"
#include "systools/Utf.h"

#include <algorithm>
#include <random>
#include <windows.h>

namespace vostrel {

namespace {

// Builds the new file under a temporary name in the target's folder and moves it over the target
// at the end. The constructor opens the handle, Write fills the file, and Commit flushes, closes
// and renames, in that order. What handle_, temporary_ and committed_ hold tells Discard what is
// left to undo.
HANDLE AsHandle(void* handle) { return static_cast<HANDLE>(handle); }

} // namespace

StagedFile::StagedFile(std::string target, const StagedFileOptions& options) : target_(std::move(target))
{
    // The new file takes its folder's inherited permissions; links, modes and
    // owners are POSIX matters.
    if (options.refuseReadOnly) {
        const DWORD attributes = GetFileAttributesW(Utf8ToWide(target_).c_str());
        // A target that does not exist yet has no attributes and passes.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            Fail(ERROR_ACCESS_DENIED);
    }
    // Either separator counts: "C:/a\b.ini" splits into "C:/a\" and "b.ini".
    const std::size_t slash = target_.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0;; ++attempt) {
        temporary_ = folder + "~" + name + "." + std::to_string(random() % 1000000000u) + ".tmp";
        // CREATE_NEW refuses an existing name, so no other file is overwritten.
        HANDLE file = CreateFileW(Utf8ToWide(temporary_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = file;
            return;
        }
        const DWORD error = GetLastError();
        // Only a taken name is worth another number, for at most 101 tries; other errors end the
        // loop at once.
        if (error != ERROR_FILE_EXISTS || attempt == 100) {
            temporary_.clear();
            Fail(static_cast<int>(error));
        }
    }
}

StagedFile::~StagedFile() { Discard(); }

// Closes before deleting, since the file was opened without sharing. The cleared members make a
// second call harmless, as when the destructor follows a failed Commit.
void StagedFile::Discard() noexcept
{
    if (handle_)
        CloseHandle(AsHandle(handle_));
    handle_ = nullptr;
    if (!committed_ && !temporary_.empty())
        DeleteFileW(Utf8ToWide(temporary_).c_str());
    temporary_.clear();
}

void StagedFile::Fail(int error) const
{
    throw Exception(FileErrorMessage(target_, SystemReason(static_cast<DWORD>(error))));
}

void StagedFile::Write(std::string_view data)
{
    while (!data.empty()) {
        // WriteFile counts in 32 bits, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(AsHandle(handle_), data.data(), chunk, &written, nullptr))
            Fail(static_cast<int>(GetLastError()));
        data.remove_prefix(written);
    }
}

void StagedFile::Commit()
{
    DWORD error = 0;
    if (!FlushFileBuffers(AsHandle(handle_)))
        error = GetLastError();
    // The unshared handle would block the rename.
    CloseHandle(AsHandle(handle_));
    handle_ = nullptr;
    if (error == 0 && !MoveFileExW(Utf8ToWide(temporary_).c_str(), Utf8ToWide(target_).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != 0) {
        // Fail throws, so the cleanup comes first; error already holds the reason.
        Discard();
        Fail(static_cast<int>(error));
    }
    committed_ = true;
    temporary_.clear();
}

} // namespace vostrel
