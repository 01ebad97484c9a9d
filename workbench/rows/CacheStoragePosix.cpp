// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/rows/CacheStorage.h"

#include "systools/Exception.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vostrel::cachestorage {

namespace {
constexpr std::size_t kHugePage = 2u << 20;

[[noreturn]] void FailInFolder(int error)
{
    throw Exception("Cannot keep more rows in the temporary folder " + TemporaryFolder() + ": " + std::strerror(error));
}
} // namespace

class SpillFile {
public:
    explicit SpillFile(int fd) : fd(fd) {}
    ~SpillFile() { ::close(fd); }
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    const int fd;
    std::size_t size = 0;
};

Region AllocateMemory(std::size_t size)
{
    // Huge pages want a region aligned to their size: map more, trim the ends.
    const bool huge = size >= kHugePage;
    const std::size_t span = huge ? size + kHugePage : size;
    void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw Exception("Not enough memory for the rows of the result");
    char* base = static_cast<char*>(p);
    if (huge) {
        const auto address = reinterpret_cast<std::uintptr_t>(base);
        const std::size_t lead = (kHugePage - address % kHugePage) % kHugePage;
        if (lead)
            ::munmap(base, lead);
        if (kHugePage - lead)
            ::munmap(base + lead + size, kHugePage - lead);
        base += lead;
#ifdef MADV_HUGEPAGE
        // Not the last huge page's worth: a row cache fills its block from
        // both ends, and the row offsets at the end are a small part of it.
        if (size > kHugePage)
            ::madvise(base, size - kHugePage, MADV_HUGEPAGE);
#endif
    }
    return {base, size};
}

void FreeMemory(Region region) noexcept
{
    if (region.base)
        ::munmap(region.base, region.size);
}

std::shared_ptr<SpillFile> CreateSpillFile()
{
    std::string path = TemporaryFolder() + "/vostrel-rows-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        FailInFolder(errno);
    // Gone from the folder at once: the space is the system's again when the
    // last descriptor and mapping close, however the program ends.
    ::unlink(path.c_str());
    return std::make_shared<SpillFile>(fd);
}

Region MapFromFile(SpillFile& file, std::size_t size)
{
    // Reserved up front: a write through a mapping past the end of the disk
    // would be a signal, not an error to report.
    if (const int error = ::posix_fallocate(file.fd, off_t(file.size), off_t(size)))
        FailInFolder(error);
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file.fd, off_t(file.size));
    if (p == MAP_FAILED)
        FailInFolder(errno);
#ifdef MADV_POPULATE_WRITE
    // The block is about to be filled: its pages writable in one go, not a
    // fault each (older kernels refuse the advice; the faults come then).
    ::madvise(p, size, MADV_POPULATE_WRITE);
#endif
    file.size += size;
    return {static_cast<char*>(p), size};
}

void Unmap(Region region) noexcept
{
    if (region.base)
        ::munmap(region.base, region.size);
}

void DropResident(Region region) noexcept
{
    // On a shared file mapping this only unmaps the pages: what was written
    // stays in the file (and, while there is room, in the page cache).
    ::madvise(region.base, region.size, MADV_DONTNEED);
}

std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::size_t PhysicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? std::size_t(pages) * std::size_t(pageSize) : std::size_t(4) << 30;
}

} // namespace vostrel::cachestorage
