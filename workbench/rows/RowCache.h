// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of an open result, kept compactly so that a large result costs
// little more than its text. Cells are appended row by row into blocks, each
// twice the size of the one before from a small first one (most results are
// a few rows) up to large ones: each cell is a head followed by its text,
// from the block's start (the head is one byte for a value of up to 253
// bytes and for an empty NULL; other cells have a marker byte and their
// length and flags as a variable-length number); the 32-bit start offset of
// every kRowsPerOffset-th row of a block is stored from the block's end
// backwards, and a row between two of them is found by stepping over the
// cells of the rows before it. No object per cell, no allocation per row.
//
// Blocks live in memory while the memory all row caches hold stays within a
// limit (a quarter of the physical memory, or VOSTREL_CACHE_LIMIT_MB); past
// it, new blocks are regions of a temporary file mapped into memory (see
// CacheStorage.h), so that a result larger than memory can be held to its
// end. Reading a row is the same either way.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

// One fetched cell. text is the display text (numbers as the engine gives
// them, dates and times in ISO form, binary as hexadecimal); a NULL has empty
// text and isNull set; a value longer than "BLOB SIZE" holds its first part
// and has truncated set.
struct CellView {
    std::string_view text;
    bool isNull = false;
    bool truncated = false;
};

namespace cachestorage {
class SpillFile;
struct Region;
} // namespace cachestorage

// Threads: a cache is appended to by one thread at a time (the engine
// thread, into the query's incoming cache, while a call runs) and read by
// any; a cache that others read is only appended to through Append, on the
// thread that reads it (the window's, between calls). An export reads the
// query's cache on the engine thread while the window reads it too; nothing
// appends to it meanwhile. The memory limit is shared by all caches and kept
// with atomics.
class RowCache {
public:
    explicit RowCache(std::size_t columns = 0) { Reset(columns); }
    ~RowCache();
    RowCache(const RowCache&) = delete;
    RowCache& operator=(const RowCache&) = delete;

    // Forgets every row and sets the number of cells in a row.
    void Reset(std::size_t columns);

    // Cells of the next row, in column order. A row counts once all its
    // cells are in; DropPartialRow() forgets a row left half-made by an error.
    // Throws Exception when a value is too large, or when there is neither
    // memory nor room in the temporary folder for it: the rows before stay.
    void AppendCell(std::string_view text, bool isNull, bool truncated);
    void DropPartialRow();

    // Makes this cache (emptied) go on where owner's last row ends, in the
    // free space of owner's last block, so that rows fetched in many small
    // calls still fill large blocks. Until owner takes them with Append,
    // nothing else may append to owner; owner's rows can be read meanwhile,
    // also from another thread.
    void ContinueAfter(const RowCache& owner);
    // Moves every row of other (which has the same columns and no row half
    // made) to the end of this cache, without copying them; other is left empty.
    void Append(RowCache& other);

    std::size_t Columns() const { return columns_; }
    std::size_t RowCount() const { return rows_; }
    CellView Cell(std::size_t row, std::size_t column) const;
    // The cells of up to count rows from row on, row by row in column order,
    // into cells (room for count * Columns()); returns how many rows came:
    // fewer where the rows' block ends, 0 past the last row. The rows are
    // found once, where Cell finds its row again for each cell.
    std::size_t RowCells(std::size_t row, std::size_t count, CellView* cells) const;
    // The same for one column's cell of each row: cells has room for count.
    std::size_t ColumnCells(std::size_t row, std::size_t count, std::size_t column, CellView* cells) const;

    // The rows as the bytes they are kept in, for a search that reads them
    // straight: runs of whole rows stored one after another, each cell a
    // head and its text. RowAt finds which row of a run a byte belongs to.
    struct Run {
        const char* begin = nullptr;
        const char* end = nullptr;
        std::size_t firstRow = 0;
        std::size_t rows = 0;
        std::size_t segment = 0;
    };
    std::size_t RunCount() const { return segments_.size(); }
    Run RunOf(std::size_t index) const;
    // The row of run holding the byte at, not before the row from (one of
    // run's, whose first cell starts at or before at); start is left where
    // that row's first cell head is.
    std::size_t RowAt(const Run& run, const char* at, std::size_t from, const char*& start) const;
    // The cell whose head is at p: its view, p left at the next cell's head.
    static CellView NextCell(const char*& p);

    // Bytes of the rows held (in memory and in the file), for the memory
    // budget and its tests; FileBytes the part of them in the temporary file.
    std::size_t MemoryBytes() const;
    std::size_t FileBytes() const;

    // The limit of the memory all row caches together keep their blocks in.
    static std::size_t MemoryLimit();
    static void SetMemoryLimit(std::size_t bytes);
    // Bytes of blocks in memory, of every row cache.
    static std::size_t MemoryInUse();
    // Memory kept beside the rows for them (a sorted or filtered order):
    // counted as the blocks are, so that later blocks go to the file sooner.
    static void CountMemory(std::size_t bytes);
    static void UncountMemory(std::size_t bytes) noexcept;

private:
    struct Block;
    // The rows of this cache in one block: the block's rows blockRow.. (the
    // block's rows are numbered across the caches that share it), text from
    // dataBegin to dataEnd.
    struct Segment {
        std::shared_ptr<Block> block;
        std::size_t firstRow = 0;
        std::uint32_t blockRow = 0;
        std::uint32_t rows = 0;
        std::size_t dataBegin = 0;
        std::size_t dataEnd = 0;
    };
    // The first block is small, and each next one twice the size of the one
    // before, up to the largest.
    static constexpr std::size_t kFirstBlock = 256;
    static constexpr std::size_t kLargestBlock = 8u << 20;
    static constexpr std::size_t kMaxCell = 256u << 20;
    // A row's offset is kept for one row in this many: a byte a row, not
    // four, for the price of stepping over the heads of at most three rows.
    static constexpr std::size_t kRowsPerOffset = 4;

    // Room left in the last block for the row in progress (its offset slot counted).
    std::size_t Room() const;
    // Starts a block with room for at least needed more bytes, carrying the row in progress over.
    void Grow(std::size_t needed);
    std::shared_ptr<Block> NewBlock(std::size_t size);
    // A region of size bytes at the end of the cache's temporary file, made at the first call.
    cachestorage::Region MapFileRegion(std::size_t size);
    const Segment& SegmentOf(std::size_t row) const;
    // The bytes of s's rows: their text and their share of the block's offsets.
    static std::size_t SegmentBytes(const Segment& s);
    // Where the first cell head of row, one of s's rows, is.
    const char* RowStart(const Segment& s, std::size_t row) const;

    std::size_t columns_ = 0;
    std::size_t rows_ = 0;
    std::size_t cellsInRow_ = 0;
    std::size_t rowStart_ = 0; // where the row being appended begins in the last block
    std::size_t nextBlockSize_ = kFirstBlock;
    std::vector<Segment> segments_;
    std::shared_ptr<cachestorage::SpillFile> spill_;
};

} // namespace vostrel
