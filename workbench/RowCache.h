#pragma once
// The rows of an open result, kept compactly so that a large result costs
// little more than its text: cells are appended row by row into chunks, each
// one byte buffer in which every cell is its length (a variable-length number
// that also carries the NULL and cut flags, one byte for short values)
// followed by its text, plus a 32-bit start offset per row. No object per
// cell, no per-row allocation.
#include "workbench/Query.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

class RowCache {
public:
    explicit RowCache(std::size_t columns = 0) { Reset(columns); }

    // Forgets every row and sets the number of cells in a row.
    void Reset(std::size_t columns);

    // Cells of the next row, in column order. A row counts once all its
    // cells are in; DropPartialRow() forgets a row left half-made by an error.
    void AppendCell(std::string_view text, bool isNull, bool truncated);
    void DropPartialRow();
    // Moves every row of other (which has the same columns and no row half
    // made) to the end of this cache, without copying them; other is left empty.
    void Append(RowCache& other);

    std::size_t Columns() const { return columns_; }
    std::size_t RowCount() const { return rows_; }
    CellView Cell(std::size_t row, std::size_t column) const;

    // Bytes held, for the memory budget and its tests.
    std::size_t MemoryBytes() const;

private:
    struct Chunk {
        std::size_t firstRow = 0;
        std::string data;
        std::vector<std::uint32_t> rowStarts; // one per complete row
    };
    static constexpr unsigned kNullFlag = 1;
    static constexpr unsigned kCutFlag = 2;
    // A chunk is sealed after this many rows or this much data; its offsets stay within 32 bits.
    static constexpr std::size_t kRowsPerChunk = 4096;
    static constexpr std::size_t kMaxChunkData = 1u << 30;
    static constexpr std::size_t kMaxCell = 256u << 20;

    void StartChunk();
    const Chunk& ChunkOf(std::size_t row) const;

    std::size_t columns_ = 0;
    std::size_t rows_ = 0;
    std::size_t cellsInRow_ = 0;
    std::size_t rowStart_ = 0; // where the row being appended begins in the last chunk
    std::vector<Chunk> chunks_;
};

} // namespace vostrel
