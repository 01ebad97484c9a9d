// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a row cache keeps its blocks: large anonymous regions (transparent
// huge pages advised, so that growing the cache costs few page faults), and,
// past the cache's memory limit, regions of a temporary file mapped into
// memory. The file is made in the system's temporary folder and removed from
// it at once (on Windows it goes when its last handle closes), so nothing is
// left behind even when the program is killed.
#include <cstddef>
#include <memory>
#include <string>

namespace vostrel::cachestorage {

struct Region {
    char* base = nullptr;
    std::size_t size = 0;
};

// The temporary file of one result's blocks; closed when the last region
// mapped from it is gone.
class SpillFile;

// Regions are whole multiples of this, which both systems' mappings accept.
constexpr std::size_t kGranularity = 256u << 10;

// A zero-filled region of memory. Throws Exception when there is none.
Region AllocateMemory(std::size_t size);
void FreeMemory(Region region) noexcept;

// Makes the temporary file. Throws Exception naming the folder and the
// system's reason.
std::shared_ptr<SpillFile> CreateSpillFile();
// Adds size bytes to the file, with the disk space reserved up front (a full
// disk fails here, never later on a write through the mapping), and maps
// them. Throws Exception naming the folder and the system's reason.
Region MapFromFile(SpillFile& file, std::size_t size);
void Unmap(Region region) noexcept;
// Lets a mapped region's pages leave the process's resident memory; they come
// back from the file when read again.
void DropResident(Region region) noexcept;

// The folder the temporary files go to.
std::string TemporaryFolder();
std::size_t PhysicalMemoryBytes();

} // namespace vostrel::cachestorage
