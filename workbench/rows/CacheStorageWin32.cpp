// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/rows/CacheStorage.h"

#include "systools/Exception.h"
#include "systools/SystemReasonWin32.h"
#include "systools/Utf.h"

#include <random>
#include <windows.h>

namespace vostrel::cachestorage {

namespace {
// Gives a row cache its blocks on Windows, from committed memory or from views of a temporary file
// that grows by one region at a time. CreateSpillFile makes the file, and each MapFromFile extends
// it and maps the new end, with SpillFile::size as the offset where the next region starts.
// Failures of the file calls end in FailInFolder, which takes the error code as an argument
// because looking up the folder makes system calls that may replace the last error.
[[noreturn]] void FailInFolder(DWORD error)
{
    throw Exception("Cannot keep more rows in the temporary folder " + TemporaryFolder() + ": " + SystemReason(error));
}
} // namespace

class SpillFile {
public:
    explicit SpillFile(HANDLE handle) : handle(handle) {}
    ~SpillFile() { CloseHandle(handle); }
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    const HANDLE handle;
    std::size_t size = 0;
};

Region AllocateMemory(std::size_t size)
{
    void* p = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p)
        throw Exception("Not enough memory for the rows of the result");
    return {static_cast<char*>(p), size};
}

void FreeMemory(Region region) noexcept
{
    // MEM_RELEASE demands a size of 0 and gives back the whole reservation, so base must be the
    // address AllocateMemory returned.
    if (region.base)
        VirtualFree(region.base, 0, MEM_RELEASE);
}

std::shared_ptr<SpillFile> CreateSpillFile()
{
    std::random_device seed;
    std::mt19937 random(seed());
    // CREATE_NEW refuses a name already in use, and only that error leads to another random
    // number, for at most 101 tries.
    for (int attempt = 0;; ++attempt) {
        const std::string path =
            TemporaryFolder() + "\\vostrel-rows-" + std::to_string(random() % 1000000000u) + ".tmp";
        // Deleted by the system when its last handle closes, also when the program is killed.
        HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return std::make_shared<SpillFile>(file);
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS || attempt == 100)
            FailInFolder(error);
    }
}

Region MapFromFile(SpillFile& file, std::size_t size)
{
    // A mapping larger than the file makes the file that long, space and all.
    const unsigned long long end = file.size + size;
    // Sizes and offsets go in as two 32-bit halves: an end of 5 GiB is 1 and 0x40000000.
    HANDLE mapping = CreateFileMappingW(file.handle, nullptr, PAGE_READWRITE, DWORD(end >> 32), DWORD(end), nullptr);
    if (!mapping)
        FailInFolder(GetLastError());
    const unsigned long long offset = file.size;
    // The offset must be a multiple of the system's 64 KB allocation granularity, which holds as
    // long as every size is a multiple of kGranularity.
    void* p = MapViewOfFile(mapping, FILE_MAP_WRITE, DWORD(offset >> 32), DWORD(offset), size);
    // Read before CloseHandle, which may replace the last error.
    const DWORD error = GetLastError();
    CloseHandle(mapping); // the view keeps it
    if (!p)
        FailInFolder(error);
    // Advanced only once the view exists, so after a failure the next call uses the same range
    // again.
    file.size += size;
    return {static_cast<char*>(p), size};
}

void Unmap(Region region) noexcept
{
    if (region.base)
        UnmapViewOfFile(region.base);
}

// VirtualUnlock on pages that are not locked takes them out of the working set; it reports failure
// in doing so, hence the ignored result.
void DropResident(Region region) noexcept
{
    // Written pages leave the working set; the file keeps them.
    VirtualUnlock(region.base, region.size);
}

std::string TemporaryFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    std::wstring path(folder, length);
    // CreateSpillFile adds its own separator, so trailing ones go, but three characters are kept
    // so that a root such as "C:\" stays whole.
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return WideToUtf8(path);
}

std::size_t PhysicalMemoryBytes()
{
    MEMORYSTATUSEX status{};
    // The call fails unless dwLength is set first; on failure 4 GiB is assumed.
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? std::size_t(status.ullTotalPhys) : std::size_t(4) << 30;
}

} // namespace vostrel::cachestorage
