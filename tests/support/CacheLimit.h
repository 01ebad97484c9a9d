// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A memory limit of the row caches for one test, counted from what they hold now.
#include "workbench/rows/RowCache.h"

namespace vostrel::test {

class CacheLimit {
public:
    explicit CacheLimit(std::size_t moreBytes)
        : bytes(RowCache::MemoryInUse() + moreBytes), old_(RowCache::MemoryLimit())
    {
        RowCache::SetMemoryLimit(bytes);
    }
    ~CacheLimit() { RowCache::SetMemoryLimit(old_); }
    CacheLimit(const CacheLimit&) = delete;
    CacheLimit& operator=(const CacheLimit&) = delete;

    const std::size_t bytes;

private:
    std::size_t old_;
};

} // namespace vostrel::test
