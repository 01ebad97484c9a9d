// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/rows/RowCache.h"

#include "systools/Exception.h"
#include "workbench/rows/CacheStorage.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vostrel {

namespace {
std::atomic<std::size_t> gMemoryInUse{0};

std::size_t DefaultLimit()
{
    if (const char* mb = std::getenv("VOSTREL_CACHE_LIMIT_MB"); mb && *mb) {
        char* end = nullptr;
        const unsigned long long value = std::strtoull(mb, &end, 10);
        if (end && *end == '\0')
            return std::size_t(value) << 20;
    }
    return cachestorage::PhysicalMemoryBytes() / 4;
}

std::atomic<std::size_t>& Limit()
{
    static std::atomic<std::size_t> limit{DefaultLimit()};
    return limit;
}

std::size_t RoundUp(std::size_t bytes)
{
    return (bytes + cachestorage::kGranularity - 1) / cachestorage::kGranularity * cachestorage::kGranularity;
}

inline std::size_t PutVarint(char* out, std::uint64_t v)
{
    std::size_t n = 0;
    while (v >= 0x80) {
        out[n++] = char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out[n++] = char(v);
    return n;
}

inline std::uint64_t GetVarint(const char*& p)
{
    std::uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        v |= std::uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
    }
}

// A cell's head: a value of up to kShortest bytes, neither NULL nor cut (all
// but a few cells), is its length in one byte; an empty NULL is kNullHead;
// any other cell is kLongHead followed by a varint of its length and flags.
constexpr unsigned char kShortest = 0xFD;
constexpr unsigned char kNullHead = 0xFE;
constexpr unsigned char kLongHead = 0xFF;
constexpr unsigned kNullFlag = 1;
constexpr unsigned kCutFlag = 2;

inline std::size_t PutHead(char* out, std::size_t size, bool isNull, bool truncated)
{
    if (!isNull && !truncated && size <= kShortest) {
        out[0] = char(size);
        return 1;
    }
    if (isNull && !truncated && size == 0) {
        out[0] = char(kNullHead);
        return 1;
    }
    out[0] = char(kLongHead);
    return 1 + PutVarint(out + 1, (std::uint64_t(size) << 2) | (isNull ? kNullFlag : 0) | (truncated ? kCutFlag : 0));
}

// Reads the head at p, leaving p at the cell's text; the length and the flags as PutHead took them.
inline std::uint64_t GetHead(const char*& p)
{
    const auto b = static_cast<unsigned char>(*p++);
    if (b <= kShortest)
        return std::uint64_t(b) << 2;
    if (b == kNullHead)
        return kNullFlag;
    return GetVarint(p);
}

// Reads the cell at p, leaving p at the next cell.
inline CellView GetCell(const char*& p)
{
    const std::uint64_t head = GetHead(p);
    const CellView cell{std::string_view(p, std::size_t(head >> 2)), (head & kNullFlag) != 0, (head & kCutFlag) != 0};
    p += head >> 2;
    return cell;
}
} // namespace

// A region holding rows, shared by the caches that continue one another.
struct RowCache::Block {
    cachestorage::Region region;
    std::shared_ptr<cachestorage::SpillFile> file; // null for memory
    bool onHeap = false;                           // a small block: never moved to the file

    Block(cachestorage::Region region, std::shared_ptr<cachestorage::SpillFile> file, bool onHeap = false)
        : region(region), file(std::move(file)), onHeap(onHeap)
    {}
    ~Block()
    {
        if (file) {
            cachestorage::Unmap(region);
            return;
        }
        if (onHeap)
            std::free(region.base);
        else
            cachestorage::FreeMemory(region);
        gMemoryInUse -= region.size;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // The offset of the block's row blockRow, one of every kRowsPerOffset.
    std::uint32_t* Offset(std::size_t blockRow) const
    {
        return reinterpret_cast<std::uint32_t*>(region.base + region.size) - (blockRow / kRowsPerOffset + 1);
    }
};

RowCache::~RowCache() = default;

std::size_t RowCache::MemoryLimit() { return Limit().load(); }
void RowCache::SetMemoryLimit(std::size_t bytes) { Limit() = bytes; }
void RowCache::CountMemory(std::size_t bytes) { gMemoryInUse += bytes; }
void RowCache::UncountMemory(std::size_t bytes) noexcept { gMemoryInUse -= bytes; }
std::size_t RowCache::MemoryInUse() { return gMemoryInUse.load(); }
void RowCache::Reset(std::size_t columns)
{
    columns_ = columns;
    rows_ = 0;
    cellsInRow_ = 0;
    rowStart_ = 0;
    nextBlockSize_ = kFirstBlock;
    segments_.clear();
    segments_.shrink_to_fit();
    spill_.reset();
}

std::shared_ptr<RowCache::Block> RowCache::NewBlock(std::size_t size)
{
    // A block smaller than a mapping comes from the heap: most results are a
    // few rows (a script's are often one each), and a mapping of their own
    // cost each a system call and fresh pages faulted in at both its ends.
    // A whole number of offsets either way: they are stored from the block's end.
    const bool onHeap = size < cachestorage::kGranularity;
    size = onHeap ? (size + 7) & ~std::size_t(7) : RoundUp(size);
    if (gMemoryInUse.fetch_add(size) + size <= Limit().load()) {
        try {
            if (onHeap) {
                char* base = static_cast<char*>(std::calloc(size, 1));
                if (!base)
                    throw Exception("Not enough memory for the rows of the result");
                return std::make_shared<Block>(cachestorage::Region{base, size}, nullptr, true);
            }
            return std::make_shared<Block>(cachestorage::AllocateMemory(size), nullptr);
        } catch (...) {
            gMemoryInUse -= size;
            throw;
        }
    }
    gMemoryInUse -= size;
    const cachestorage::Region region = MapFileRegion(RoundUp(size));
    try {
        return std::make_shared<Block>(region, spill_);
    } catch (...) {
        cachestorage::Unmap(region);
        throw;
    }
}

cachestorage::Region RowCache::MapFileRegion(std::size_t size)
{
    if (!spill_)
        spill_ = cachestorage::CreateSpillFile();
    return cachestorage::MapFromFile(*spill_, size);
}

std::size_t RowCache::Room() const
{
    const Segment& s = segments_.back();
    // The offsets the block needs once the row in progress is in.
    const std::size_t offsets =
        (std::size_t(s.blockRow) + s.rows + kRowsPerOffset) / kRowsPerOffset * sizeof(std::uint32_t);
    const std::size_t used = s.dataEnd + offsets;
    return used >= s.block->region.size ? 0 : s.block->region.size - used;
}

void RowCache::Grow(std::size_t needed)
{
    const std::size_t partial = segments_.empty() ? 0 : segments_.back().dataEnd - rowStart_;
    const std::size_t wanted = partial + needed + 2 * sizeof(std::uint32_t);
    if (wanted > (std::size_t(1) << 31))
        throw Exception("A row is too large to be held");
    const std::size_t size = std::max(nextBlockSize_, wanted);
    nextBlockSize_ = std::min(kLargestBlock, std::max(nextBlockSize_, size * 2));
    std::shared_ptr<Block> block = NewBlock(size);
    if (!segments_.empty()) {
        Segment& last = segments_.back();
        std::memcpy(block->region.base, last.block->region.base + rowStart_, partial);
        last.dataEnd = rowStart_;
        // The block is full: its pages in a file need not stay in memory.
        if (last.block->file)
            cachestorage::DropResident(last.block->region);
        if (last.rows == 0)
            segments_.pop_back();
    }
    Segment segment;
    segment.block = std::move(block);
    segment.firstRow = rows_;
    segment.dataEnd = partial;
    segments_.push_back(std::move(segment));
    rowStart_ = 0;
}

void RowCache::AppendCell(std::string_view text, bool isNull, bool truncated)
{
    if (text.size() > kMaxCell)
        throw Exception("A value is too large to be held");
    if (cellsInRow_ == 0 && !segments_.empty())
        rowStart_ = segments_.back().dataEnd;
    const std::size_t needed = text.size() + 11;
    if (segments_.empty() || Room() < needed)
        Grow(needed);
    Segment& s = segments_.back();
    char* out = s.block->region.base + s.dataEnd;
    const std::size_t head = PutHead(out, text.size(), isNull, truncated);
    if (!text.empty())
        std::memcpy(out + head, text.data(), text.size());
    s.dataEnd += head + text.size();
    if (++cellsInRow_ == columns_) {
        const std::size_t blockRow = std::size_t(s.blockRow) + s.rows;
        if (blockRow % kRowsPerOffset == 0)
            *s.block->Offset(blockRow) = std::uint32_t(rowStart_);
        ++s.rows;
        cellsInRow_ = 0;
        ++rows_;
    }
}

void RowCache::DropPartialRow()
{
    if (cellsInRow_ == 0 || segments_.empty())
        return;
    segments_.back().dataEnd = rowStart_;
    cellsInRow_ = 0;
}

void RowCache::ContinueAfter(const RowCache& owner)
{
    Reset(owner.columns_);
    spill_ = owner.spill_;
    nextBlockSize_ = owner.nextBlockSize_;
    if (owner.segments_.empty())
        return;
    const Segment& tail = owner.segments_.back();
    Segment segment;
    segment.block = tail.block;
    segment.blockRow = tail.blockRow + tail.rows;
    segment.dataBegin = segment.dataEnd = tail.dataEnd;
    segments_.push_back(std::move(segment));
}

void RowCache::Append(RowCache& other)
{
    const std::size_t base = rows_;
    for (Segment& segment : other.segments_) {
        if (!segments_.empty()) {
            Segment& last = segments_.back();
            if (last.block == segment.block && std::size_t(last.blockRow) + last.rows == segment.blockRow &&
                last.dataEnd == segment.dataBegin) {
                // Rows that went on in our last block.
                last.rows += segment.rows;
                last.dataEnd = segment.dataEnd;
                continue;
            }
        }
        if (segment.rows == 0)
            continue;
        segment.firstRow += base;
        segments_.push_back(std::move(segment));
    }
    rows_ += other.rows_;
    if (!spill_)
        spill_ = other.spill_;
    nextBlockSize_ = std::max(nextBlockSize_, other.nextBlockSize_);
    other.Reset(other.columns_);
}

const RowCache::Segment& RowCache::SegmentOf(std::size_t row) const
{
    auto it = std::upper_bound(segments_.begin(), segments_.end(), row,
                               [](std::size_t r, const Segment& s) { return r < s.firstRow; });
    // A segment without rows shares its firstRow with the next one: take the last.
    return *(it - 1);
}

const char* RowCache::RowStart(const Segment& s, std::size_t row) const
{
    const std::size_t blockRow = s.blockRow + (row - s.firstRow);
    // From the row of the block that has its offset kept: its rows are one
    // after another in the block, whichever cache sharing it they belong to.
    const char* p = s.block->region.base + *s.block->Offset(blockRow);
    for (std::size_t cells = blockRow % kRowsPerOffset * columns_; cells > 0; --cells)
        p += GetHead(p) >> 2;
    return p;
}

CellView RowCache::Cell(std::size_t row, std::size_t column) const
{
    if (row >= rows_ || column >= columns_)
        return {};
    const char* p = RowStart(SegmentOf(row), row);
    for (std::size_t c = 0; c < column; ++c)
        p += GetHead(p) >> 2;
    return GetCell(p);
}

std::size_t RowCache::RowCells(std::size_t row, std::size_t count, CellView* cells) const
{
    if (row >= rows_ || count == 0)
        return 0;
    const Segment& s = SegmentOf(row);
    // The segment's rows are one after another in its block.
    const std::size_t rows = std::min(count, s.firstRow + s.rows - row);
    const char* p = RowStart(s, row);
    for (std::size_t i = 0, n = rows * columns_; i < n; ++i)
        cells[i] = GetCell(p);
    return rows;
}

std::size_t RowCache::ColumnCells(std::size_t row, std::size_t count, std::size_t column, CellView* cells) const
{
    if (row >= rows_ || count == 0 || column >= columns_)
        return 0;
    const Segment& s = SegmentOf(row);
    const std::size_t rows = std::min(count, s.firstRow + s.rows - row);
    const char* p = RowStart(s, row);
    const std::size_t after = columns_ - column - 1;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < column; ++c)
            p += GetHead(p) >> 2;
        cells[r] = GetCell(p);
        for (std::size_t c = 0; c < after; ++c)
            p += GetHead(p) >> 2;
    }
    return rows;
}

RowCache::Run RowCache::RunOf(std::size_t index) const
{
    const Segment& s = segments_[index];
    const char* base = s.block->region.base;
    return Run{base + s.dataBegin, base + s.dataEnd, s.firstRow, s.rows, index};
}

std::size_t RowCache::RowAt(const Run& run, const char* at, std::size_t from, const char*& start) const
{
    const Segment& s = segments_[run.segment];
    const Block& block = *s.block;
    const std::size_t offset = std::size_t(at - block.region.base);
    // The last row with its offset kept that starts at or before the byte,
    // searched among those after from's.
    std::size_t low = (s.blockRow + (from - s.firstRow)) / kRowsPerOffset;
    std::size_t high = (std::size_t(s.blockRow) + s.rows - 1) / kRowsPerOffset;
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (*block.Offset(mid * kRowsPerOffset) <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    std::size_t blockRow = low * kRowsPerOffset;
    const char* p = block.region.base + *block.Offset(blockRow);
    const std::size_t fromBlockRow = s.blockRow + (from - s.firstRow);
    if (blockRow < fromBlockRow) {
        p = start;
        blockRow = fromBlockRow;
    }
    for (;;) {
        const char* next = p;
        for (std::size_t c = 0; c < columns_; ++c)
            next += GetHead(next) >> 2;
        if (next > at || blockRow + 1 >= std::size_t(s.blockRow) + s.rows)
            break;
        p = next;
        ++blockRow;
    }
    start = p;
    return s.firstRow + (blockRow - s.blockRow);
}

CellView RowCache::NextCell(const char*& p) { return GetCell(p); }

std::size_t RowCache::SegmentBytes(const Segment& s)
{
    return s.dataEnd - s.dataBegin + std::size_t(s.rows) * sizeof(std::uint32_t) / kRowsPerOffset;
}

std::size_t RowCache::MemoryBytes() const
{
    std::size_t bytes = segments_.capacity() * sizeof(Segment);
    for (const Segment& s : segments_)
        bytes += SegmentBytes(s);
    return bytes;
}

std::size_t RowCache::FileBytes() const
{
    std::size_t bytes = 0;
    for (const Segment& s : segments_)
        if (s.block->file)
            bytes += SegmentBytes(s);
    return bytes;
}

} // namespace vostrel
