#include "RowCache.h"

#include "Exception.h"

#include <algorithm>

namespace vostrel {

void RowCache::Reset(std::size_t columns)
{
    columns_ = columns;
    rows_ = 0;
    cellsInRow_ = 0;
    chunks_.clear();
    chunks_.shrink_to_fit();
}

void RowCache::StartChunk()
{
    if (!chunks_.empty()) {
        // Sealed: give back the growth slack of the buffers.
        chunks_.back().text.shrink_to_fit();
        chunks_.back().ends.shrink_to_fit();
    }
    Chunk chunk;
    chunk.firstRow = rows_;
    chunk.ends.reserve(std::min<std::size_t>(kRowsPerChunk, 64) * std::max<std::size_t>(columns_, 1));
    chunks_.push_back(std::move(chunk));
}

void RowCache::AppendCell(std::string_view text, bool isNull, bool truncated)
{
    if (text.size() > kMaxChunkText)
        throw Exception("A value is too large to be held");
    if (cellsInRow_ == 0) {
        const bool needNew = chunks_.empty() || rows_ - chunks_.back().firstRow >= kRowsPerChunk ||
                             chunks_.back().text.size() >= kMaxChunkText;
        if (needNew)
            StartChunk();
    }
    Chunk& chunk = chunks_.back();
    if (chunk.text.size() + text.size() > kOffsetMask) {
        // Only reachable with a row of many huge cells: move the row to a chunk of its own.
        const std::size_t kept = chunk.ends.size() - cellsInRow_;
        if (kept == 0)
            throw Exception("A row is too large to be held");
        Chunk fresh;
        fresh.firstRow = rows_;
        const std::size_t rowStart = chunk.ends[kept - 1] & kOffsetMask;
        fresh.text.assign(chunk.text, rowStart);
        for (std::size_t i = kept; i < chunk.ends.size(); ++i) {
            const std::uint32_t e = chunk.ends[i];
            fresh.ends.push_back(((e & kOffsetMask) - std::uint32_t(rowStart)) | (e & ~kOffsetMask));
        }
        chunk.text.resize(rowStart);
        chunk.ends.resize(kept);
        chunks_.push_back(std::move(fresh));
        AppendCell(text, isNull, truncated);
        return;
    }
    chunk.text.append(text);
    std::uint32_t end = std::uint32_t(chunk.text.size());
    if (isNull)
        end |= kNullFlag;
    if (truncated)
        end |= kCutFlag;
    chunk.ends.push_back(end);
    if (++cellsInRow_ == columns_) {
        cellsInRow_ = 0;
        ++rows_;
    }
}

void RowCache::DropPartialRow()
{
    if (cellsInRow_ == 0 || chunks_.empty())
        return;
    Chunk& chunk = chunks_.back();
    chunk.ends.resize(chunk.ends.size() - cellsInRow_);
    chunk.text.resize(chunk.ends.empty() ? 0 : (chunk.ends.back() & kOffsetMask));
    cellsInRow_ = 0;
    if (chunk.ends.empty())
        chunks_.pop_back();
}

const RowCache::Chunk& RowCache::ChunkOf(std::size_t row) const
{
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), row,
                               [](std::size_t r, const Chunk& c) { return r < c.firstRow; });
    return *(it - 1);
}

CellView RowCache::Cell(std::size_t row, std::size_t column) const
{
    if (row >= rows_ || column >= columns_)
        return {};
    const Chunk& chunk = ChunkOf(row);
    const std::size_t index = (row - chunk.firstRow) * columns_ + column;
    const std::uint32_t endField = chunk.ends[index];
    const std::size_t begin = index == 0 ? 0 : (chunk.ends[index - 1] & kOffsetMask);
    const std::size_t end = endField & kOffsetMask;
    return {std::string_view(chunk.text).substr(begin, end - begin), (endField & kNullFlag) != 0,
            (endField & kCutFlag) != 0};
}

std::size_t RowCache::MemoryBytes() const
{
    std::size_t bytes = chunks_.capacity() * sizeof(Chunk);
    for (const Chunk& c : chunks_)
        bytes += c.text.capacity() + c.ends.capacity() * sizeof(std::uint32_t);
    return bytes;
}

} // namespace vostrel
