/*
 * Stores cells as length-prefixed bytes in large chunks and finds them again by row and column.
 * AppendCell fills the last chunk, and a row becomes visible only when its last cell arrives and
 * its start offset is recorded. Cell picks the chunk by binary search on firstRow, then steps over
 * the cells before the wanted one. Chunks therefore have to stay in ascending order of firstRow,
 * which StartChunk and Append maintain.
 */
#include "workbench/RowCache.h"

#include "systools/Exception.h"

#include <algorithm>

namespace vostrel {

namespace {
// Seven bits per byte, lowest first, the high bit set on all but the last: 300 becomes AC 02.
void PutVarint(std::string& out, std::uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(char((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

// Leaves p just behind the number, at the cell's text.
std::uint64_t GetVarint(const char*& p)
{
    std::uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        v |= std::uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
    }
}
} // namespace

void RowCache::Reset(std::size_t columns)
{
    columns_ = columns;
    rows_ = 0;
    cellsInRow_ = 0;
    rowStart_ = 0;
    chunks_.clear();
    // clear() alone would keep the capacity of the chunk list.
    chunks_.shrink_to_fit();
}

void RowCache::StartChunk()
{
    if (!chunks_.empty()) {
        // Sealed: give back the growth slack of the buffers.
        chunks_.back().data.shrink_to_fit();
        chunks_.back().rowStarts.shrink_to_fit();
    }
    Chunk chunk;
    // A half-made row is not in rows_ yet, so a row moved here becomes this chunk's first.
    chunk.firstRow = rows_;
    chunks_.push_back(std::move(chunk));
}

void RowCache::AppendCell(std::string_view text, bool isNull, bool truncated)
{
    if (text.size() > kMaxCell)
        throw Exception("A value is too large to be held");
    if (cellsInRow_ == 0) {
        if (chunks_.empty() || chunks_.back().rowStarts.size() >= kRowsPerChunk ||
            chunks_.back().data.size() >= kMaxChunkData - kMaxCell * 2)
            StartChunk();
        rowStart_ = chunks_.back().data.size();
    }
    Chunk& chunk = chunks_.back();
    // Ten bytes is the longest a 64-bit number gets in this encoding.
    if (chunk.data.size() + text.size() + 10 > kMaxChunkData) {
        // Only reachable with a row of many huge cells: move the row to a chunk of its own.
        if (chunk.rowStarts.empty())
            throw Exception("A row is too large to be held");
        std::string row = chunk.data.substr(rowStart_);
        chunk.data.resize(rowStart_);
        StartChunk();
        chunks_.back().data = std::move(row);
        rowStart_ = 0;
    }
    std::string& data = chunks_.back().data;
    // The flags take the low two bits: a cut text of 5 bytes gives 5 * 4 + 2 = 22. Lengths up to
    // 31 fit one byte.
    PutVarint(data, (std::uint64_t(text.size()) << 2) | (isNull ? kNullFlag : 0) | (truncated ? kCutFlag : 0));
    data.append(text);
    if (++cellsInRow_ == columns_) {
        chunks_.back().rowStarts.push_back(std::uint32_t(rowStart_));
        cellsInRow_ = 0;
        ++rows_;
    }
}

void RowCache::DropPartialRow()
{
    if (cellsInRow_ == 0 || chunks_.empty())
        return;
    chunks_.back().data.resize(rowStart_);
    cellsInRow_ = 0;
}

// This cache must not be in the middle of a row either, as rowStart_ and cellsInRow_ are not
// adjusted.
void RowCache::Append(RowCache& other)
{
    if (other.rows_ == 0)
        return;
    if (!chunks_.empty()) {
        chunks_.back().data.shrink_to_fit();
        chunks_.back().rowStarts.shrink_to_fit();
    }
    for (Chunk& chunk : other.chunks_) {
        if (chunk.rowStarts.empty())
            continue;
        // With 10 rows here, the other cache's first chunk now starts at row 10.
        chunk.firstRow += rows_;
        chunks_.push_back(std::move(chunk));
    }
    rows_ += other.rows_;
    other.Reset(other.columns_);
}

const RowCache::Chunk& RowCache::ChunkOf(std::size_t row) const
{
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), row,
                               [](std::size_t r, const Chunk& c) { return r < c.firstRow; });
    // Empty chunks (left by a moved row) share their firstRow with the next one: take the last.
    return *(it - 1);
}

// The returned text points into the chunk, so appending further cells or a Reset can invalidate
// it.
CellView RowCache::Cell(std::size_t row, std::size_t column) const
{
    if (row >= rows_ || column >= columns_)
        return {};
    const Chunk& chunk = ChunkOf(row);
    const char* p = chunk.data.data() + chunk.rowStarts[row - chunk.firstRow];
    // GetVarint moves p past the number before the length is added, an order C++17 guarantees for
    // +=.
    for (std::size_t c = 0; c < column; ++c)
        p += GetVarint(p) >> 2;
    const std::uint64_t head = GetVarint(p);
    return {std::string_view(p, std::size_t(head >> 2)), (head & kNullFlag) != 0, (head & kCutFlag) != 0};
}

std::size_t RowCache::MemoryBytes() const
{
    std::size_t bytes = chunks_.capacity() * sizeof(Chunk);
    for (const Chunk& c : chunks_)
        bytes += c.data.capacity() + c.rowStarts.capacity() * sizeof(std::uint32_t);
    return bytes;
}

} // namespace vostrel
