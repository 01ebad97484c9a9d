// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/rows/RowOrder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vostrel {

namespace {

// How many comparisons or rows pass between two checkpoints.
constexpr std::size_t kStopEvery = 1u << 16;

void Check(const Checkpoint& checkpoint)
{
    if (checkpoint)
        checkpoint();
}

bool Contains(std::string_view text, std::string_view needle)
{
    if (needle.size() > text.size())
        return false;
#ifdef _WIN32
    // The Windows C library has no memmem.
    return text.find(needle) != std::string_view::npos;
#else
    return memmem(text.data(), text.size(), needle.data(), needle.size()) != nullptr;
#endif
}

// Memory counted with the row caches' while it lives.
class CountedBytes {
public:
    explicit CountedBytes(std::size_t bytes = 0) : bytes_(bytes) { RowCache::CountMemory(bytes_); }
    ~CountedBytes() { RowCache::UncountMemory(bytes_); }
    CountedBytes(const CountedBytes&) = delete;
    CountedBytes& operator=(const CountedBytes&) = delete;
    void Add(std::size_t bytes)
    {
        RowCache::CountMemory(bytes);
        bytes_ += bytes;
    }

private:
    std::size_t bytes_;
};

// Calls visit(position, cell) with the column's cell of each row of within
// (every row of cache where null), in order, until visit returns false;
// returns whether it never did.
template <class Visit>
bool ForEachCell(const RowCache& cache, const RowOrder* within, std::size_t column, const Checkpoint& checkpoint,
                 const Visit& visit)
{
    if (within) {
        for (std::size_t p = 0; p < within->Size(); ++p) {
            if (p % kStopEvery == 0)
                Check(checkpoint);
            if (!visit(p, cache.Cell((*within)[p], column)))
                return false;
        }
        return true;
    }
    // The cells in the order they are kept, a batch at a time.
    constexpr std::size_t kBatch = 1024;
    CellView cells[kBatch];
    for (std::size_t row = 0, count = cache.RowCount(); row < count;) {
        if (row % kStopEvery < kBatch)
            Check(checkpoint);
        const std::size_t got = cache.ColumnCells(row, std::min(kBatch, count - row), column, cells);
        if (got == 0)
            break;
        for (std::size_t i = 0; i < got; ++i)
            if (!visit(row + i, cells[i]))
                return false;
        row += got;
    }
    return true;
}

// Exact numbers as integers of their digits at the column's largest scale,
// where every value is a plain decimal that fits in 18 digits so: the keys
// of a NULL 0, of a value its integer with the sign bit turned (never 0).
bool ExactKeys(const RowCache& cache, const RowOrder* within, std::size_t column, const Checkpoint& checkpoint,
               std::vector<std::uint64_t>& keys, CountedBytes& counted)
{
    constexpr unsigned char kNullScale = 0xFF;
    std::vector<unsigned char> scales(keys.size());
    counted.Add(scales.size());
    std::size_t maxScale = 0;
    std::size_t maxWhole = 0;
    const bool plain = ForEachCell(cache, within, column, checkpoint, [&](std::size_t p, const CellView& cell) {
        if (cell.isNull) {
            scales[p] = kNullScale;
            keys[p] = 0;
            return true;
        }
        std::string_view t = cell.text;
        const bool negative = !t.empty() && t.front() == '-';
        if (!t.empty() && (t.front() == '-' || t.front() == '+'))
            t.remove_prefix(1);
        std::int64_t v = 0;
        std::size_t whole = 0;
        std::size_t scale = 0;
        bool digits = false;
        bool point = false;
        for (const char c : t) {
            if (c >= '0' && c <= '9') {
                digits = true;
                if (point)
                    ++scale;
                else
                    whole += whole > 0 || c != '0';
                if (whole + scale > 18)
                    return false;
                v = v * 10 + (c - '0');
            } else if (c == '.' && !point) {
                point = true;
            } else {
                return false;
            }
        }
        maxScale = std::max(maxScale, scale);
        maxWhole = std::max(maxWhole, whole);
        if (!digits || maxWhole + maxScale > 18)
            return false;
        keys[p] = std::uint64_t(negative ? -v : v);
        scales[p] = static_cast<unsigned char>(scale);
        return true;
    });
    if (!plain)
        return false;
    std::int64_t powers[19] = {1};
    for (std::size_t i = 1; i < 19; ++i)
        powers[i] = powers[i - 1] * 10;
    for (std::size_t p = 0; p < keys.size(); ++p) {
        if (scales[p] == kNullScale)
            continue;
        const std::int64_t v = std::int64_t(keys[p]) * powers[maxScale - scales[p]];
        keys[p] = std::uint64_t(v) ^ (std::uint64_t(1) << 63);
    }
    return true;
}

// Floating-point numbers by their bits, ordered as the numbers are: -0 as
// 0, NaN after every number; a NULL's key 0, below every value's. Only
// where every value is a number.
bool FloatKeys(const RowCache& cache, const RowOrder* within, std::size_t column, const Checkpoint& checkpoint,
               std::vector<std::uint64_t>& keys)
{
    return ForEachCell(cache, within, column, checkpoint, [&](std::size_t p, const CellView& cell) {
        keys[p] = 0;
        if (cell.isNull)
            return true;
        double d = 0;
        if (!ParseDouble(cell.text, d))
            return false;
        std::uint64_t bits = 0;
        if (std::isnan(d)) {
            bits = 0x7FF8000000000000ull;
        } else {
            if (d == 0)
                d = 0;
            std::memcpy(&bits, &d, sizeof bits);
        }
        // Negative numbers have their bits turned, positive ones their sign.
        keys[p] = (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
        return true;
    });
}

// A stable sort of items by their bits from..to, kDigitBits of them at a
// time from the lowest; digits alike in every item are passed over.
template <class Item, class KeyOf>
void RadixSort(std::vector<Item>& items, unsigned from, unsigned to, const KeyOf& keyOf, CountedBytes& counted,
               const Checkpoint& checkpoint)
{
    constexpr unsigned kDigitBits = 11;
    constexpr std::size_t kDigits = std::size_t(1) << kDigitBits;
    std::vector<Item> other(items.size());
    counted.Add(other.size() * sizeof(Item));
    std::vector<std::size_t> count(kDigits);
    for (unsigned shift = from; shift < to; shift += kDigitBits) {
        Check(checkpoint);
        std::fill(count.begin(), count.end(), 0);
        for (const Item& item : items)
            ++count[(keyOf(item) >> shift) & (kDigits - 1)];
        if (std::find(count.begin(), count.end(), items.size()) != count.end())
            continue;
        std::size_t sum = 0;
        for (std::size_t& c : count)
            sum += std::exchange(c, sum);
        for (const Item& item : items)
            other[count[(keyOf(item) >> shift) & (kDigits - 1)]++] = item;
        items.swap(other);
    }
}

// The positions in the order of the keys (a NULL's 0, every value's above
// it): ascending with NULL first, or descending with NULL last, ties in the
// order they came. The keys are taken down to the span of the values, so
// that a column of small numbers sorts in fewer passes; where they then fit
// in 32 bits, each is kept with its position in one 64-bit item, in place.
std::vector<std::uint32_t> SortByNumberKeys(std::vector<std::uint64_t>& keys, bool descending, CountedBytes& counted,
                                            const Checkpoint& checkpoint)
{
    std::uint64_t least = ~std::uint64_t(0);
    std::uint64_t most = 0;
    for (const std::uint64_t k : keys) {
        if (k == 0)
            continue;
        least = std::min(least, k);
        most = std::max(most, k);
    }
    const std::uint64_t span = least > most ? 0 : most - least + 1; // values from 1 to span
    const auto key = [&](std::uint64_t k) {
        if (k != 0)
            k = k - least + 1;
        return descending ? span + 1 - k : k; // a NULL to span + 1, after every value
    };
    unsigned bits = 0;
    for (std::uint64_t top = span + 1; top > 0 && bits < 64; top >>= 1)
        ++bits;
    std::vector<std::uint32_t> positions(keys.size());
    if (bits <= 32) {
        for (std::size_t p = 0; p < keys.size(); ++p)
            keys[p] = key(keys[p]) << 32 | p;
        RadixSort(
            keys, 32, 32 + bits, [](std::uint64_t item) { return item; }, counted, checkpoint);
        for (std::size_t i = 0; i < keys.size(); ++i)
            positions[i] = std::uint32_t(keys[i]);
        return positions;
    }
    struct Item {
        std::uint64_t key;
        std::uint32_t position;
    };
    std::vector<Item> items(keys.size());
    counted.Add(items.size() * sizeof(Item));
    for (std::size_t p = 0; p < keys.size(); ++p)
        items[p] = {key(keys[p]), std::uint32_t(p)};
    RadixSort(
        items, 0, bits, [](const Item& item) { return item.key; }, counted, checkpoint);
    for (std::size_t i = 0; i < items.size(); ++i)
        positions[i] = items[i].position;
    return positions;
}

// Texts, times and bytes by keys compared byte by byte: a text's collation
// key, the others' own bytes. The bytes every key begins with are passed
// over; the next eight are compared as one number before the rest.
struct TextKey {
    std::uint64_t head;
    std::uint32_t position;
};

std::uint64_t HeadOf(const std::string& keys, std::size_t begin, std::size_t end)
{
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i)
        head = (head << 8) | (begin + i < end ? static_cast<unsigned char>(keys[begin + i]) : 0);
    return head;
}

std::vector<std::uint32_t> SortByTextKeys(const std::vector<CellView>& cells, CellKind kind, bool descending,
                                          const TextCollation& collation, CountedBytes& counted,
                                          const Checkpoint& checkpoint)
{
    const std::size_t n = cells.size();
    std::string keys;
    std::vector<std::size_t> starts(n + 1);
    std::vector<std::uint32_t> nulls;
    for (std::size_t p = 0; p < n; ++p) {
        if (p % kStopEvery == 0)
            Check(checkpoint);
        starts[p] = keys.size();
        if (cells[p].isNull)
            nulls.push_back(std::uint32_t(p));
        else if (kind == CellKind::Text)
            collation.AppendKey(cells[p].text, keys);
        else
            keys.append(cells[p].text);
    }
    starts[n] = keys.size();
    counted.Add(keys.capacity() + starts.size() * sizeof(std::size_t) + n * sizeof(TextKey));
    // What every value's key begins with.
    std::size_t common = std::string::npos;
    std::size_t first = n;
    for (std::size_t p = 0; p < n && common > 0; ++p) {
        if (cells[p].isNull)
            continue;
        if (first == n) {
            first = p;
            continue;
        }
        const std::size_t length = std::min({common, starts[p + 1] - starts[p], starts[first + 1] - starts[first]});
        std::size_t i = 0;
        while (i < length && keys[starts[p] + i] == keys[starts[first] + i])
            ++i;
        common = i;
    }
    if (common == std::string::npos)
        common = 0;
    std::vector<TextKey> values;
    values.reserve(n - nulls.size());
    for (std::size_t p = 0; p < n; ++p)
        if (!cells[p].isNull)
            values.push_back({HeadOf(keys, starts[p] + common, starts[p + 1]), std::uint32_t(p)});
    std::size_t compared = 0;
    const auto before = [&](const TextKey& a, const TextKey& b) {
        if (++compared % kStopEvery == 0)
            Check(checkpoint);
        int c = 0;
        if (a.head != b.head) {
            c = a.head < b.head ? -1 : 1;
        } else {
            const std::size_t from = common + 8;
            const std::size_t aBegin = std::min(starts[a.position] + from, starts[a.position + 1]);
            const std::size_t bBegin = std::min(starts[b.position] + from, starts[b.position + 1]);
            const std::string_view x(keys.data() + aBegin, starts[a.position + 1] - aBegin);
            const std::string_view y(keys.data() + bBegin, starts[b.position + 1] - bBegin);
            c = x.compare(y);
        }
        if (c != 0)
            return descending ? c > 0 : c < 0;
        // Ties in the order they came.
        return a.position < b.position;
    };
    std::sort(values.begin(), values.end(), before);
    std::vector<std::uint32_t> positions;
    positions.reserve(n);
    if (!descending)
        positions = nulls;
    for (const TextKey& v : values)
        positions.push_back(v.position);
    if (descending)
        positions.insert(positions.end(), nulls.begin(), nulls.end());
    return positions;
}

// Any kind, value by value with CompareCells: the numbers of a column that
// also holds what is not a number, or more digits than a key holds.
std::vector<std::uint32_t> SortByComparing(const std::vector<CellView>& cells, CellKind kind, bool descending,
                                           const TextCollation& collation, const Checkpoint& checkpoint)
{
    const TextOrder text = [&collation](std::string_view a, std::string_view b) { return collation.Compare(a, b); };
    std::vector<std::uint32_t> positions(cells.size());
    std::iota(positions.begin(), positions.end(), std::uint32_t(0));
    std::size_t compared = 0;
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        if (++compared % kStopEvery == 0)
            Check(checkpoint);
        const int c = CompareCells(cells[a], cells[b], kind, text);
        return descending ? c > 0 : c < 0;
    };
    std::stable_sort(positions.begin(), positions.end(), before);
    return positions;
}

} // namespace

RowOrder::RowOrder(std::vector<std::uint32_t> rows) : rows_(std::move(rows))
{
    rows_.shrink_to_fit();
    RowCache::CountMemory(rows_.capacity() * sizeof(std::uint32_t));
}

RowOrder::~RowOrder() { RowCache::UncountMemory(rows_.capacity() * sizeof(std::uint32_t)); }

std::shared_ptr<const RowOrder> SortedRows(const RowCache& cache, const RowOrder* within, std::size_t column,
                                           CellKind kind, bool descending, const TextCollation& text,
                                           const Checkpoint& checkpoint)
{
    const std::size_t count = within ? within->Size() : cache.RowCount();
    // The keys and what makes them are held only while the sort runs, and
    // counted as the rows are.
    CountedBytes counted;
    std::vector<std::uint32_t> positions;
    bool sorted = false;
    if (kind == CellKind::Exact || kind == CellKind::Float) {
        std::vector<std::uint64_t> keys(count);
        counted.Add(keys.size() * sizeof(std::uint64_t));
        // A column of exact numbers with a value in another form, or with
        // more digits than a key holds, is compared value by value: never
        // through binary floating point.
        if (kind == CellKind::Exact ? ExactKeys(cache, within, column, checkpoint, keys, counted)
                                    : FloatKeys(cache, within, column, checkpoint, keys)) {
            positions = SortByNumberKeys(keys, descending, counted, checkpoint);
            sorted = true;
        }
    }
    if (!sorted) {
        std::vector<CellView> cells(count);
        counted.Add(cells.size() * sizeof(CellView));
        ForEachCell(cache, within, column, checkpoint, [&cells](std::size_t p, const CellView& cell) {
            cells[p] = cell;
            return true;
        });
        if (kind == CellKind::Text || kind == CellKind::Time || kind == CellKind::Bytes)
            positions = SortByTextKeys(cells, kind, descending, text, counted, checkpoint);
        else
            positions = SortByComparing(cells, kind, descending, text, checkpoint);
    }
    Check(checkpoint);
    if (within)
        for (std::uint32_t& p : positions)
            p = std::uint32_t((*within)[p]);
    return std::make_shared<const RowOrder>(std::move(positions));
}

namespace {

// A needle found in bytes as they are kept, without folding them first:
// without regard to case (a needle of ASCII bytes), a letter of the needle
// matches either case of it.
class ByteFinder {
public:
    ByteFinder(std::string_view needle, bool matchCase) : needle_(needle), anyCase_(!matchCase)
    {
        if (anyCase_)
            for (char& c : needle_)
                if (c >= 'A' && c <= 'Z')
                    c = char(c + 32);
        first_ = static_cast<unsigned char>(needle_.front());
        last_ = static_cast<unsigned char>(needle_.back());
        firstFolds_ = anyCase_ && first_ >= 'a' && first_ <= 'z';
        lastFolds_ = anyCase_ && last_ >= 'a' && last_ <= 'z';
    }

    std::size_t Size() const { return needle_.size(); }

    // The first place from p on where the needle is, or end.
    const char* Find(const char* p, const char* end) const
    {
        const std::size_t k = needle_.size();
        if (std::size_t(end - p) < k)
            return end;
        const char* lastStart = end - k; // the last place a match can begin
#if defined(__SSE2__)
        const __m128i first = _mm_set1_epi8(char(first_));
        const __m128i last = _mm_set1_epi8(char(last_));
        const __m128i firstFold = _mm_set1_epi8(firstFolds_ ? 0x20 : 0);
        const __m128i lastFold = _mm_set1_epi8(lastFolds_ ? 0x20 : 0);
        for (; p + 16 <= lastStart + 1; p += 16) {
            const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), firstFold);
            const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 1)), lastFold);
            unsigned mask =
                unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            while (mask) {
                const int bit = __builtin_ctz(mask);
                if (At(p + bit))
                    return p + bit;
                mask &= mask - 1;
            }
        }
#endif
        for (; p <= lastStart; ++p)
            if (At(p))
                return p;
        return end;
    }

private:
    bool At(const char* p) const
    {
        for (std::size_t i = 0; i < needle_.size(); ++i) {
            auto c = static_cast<unsigned char>(p[i]);
            if (anyCase_ && c >= 'A' && c <= 'Z')
                c = static_cast<unsigned char>(c + 32);
            if (c != static_cast<unsigned char>(needle_[i]))
                return false;
        }
        return true;
    }

    std::string needle_;
    bool anyCase_;
    unsigned char first_ = 0;
    unsigned char last_ = 0;
    bool firstFolds_ = false;
    bool lastFolds_ = false;
};

// The rows of cache (all of them) with a cell of the columns first..last
// that holds the needle, read straight from the bytes the rows are kept in:
// a place found is a match when it lies within one cell's text.
std::vector<bool> RowsHolding(const RowCache& cache, const ByteFinder& finder, std::size_t first, std::size_t last,
                              const Checkpoint& checkpoint)
{
    std::vector<bool> holding(cache.RowCount());
    const std::size_t columns = cache.Columns();
    const std::size_t k = finder.Size();
    for (std::size_t r = 0; r < cache.RunCount(); ++r) {
        const RowCache::Run run = cache.RunOf(r);
        if (run.rows == 0)
            continue;
        std::size_t row = run.firstRow;
        const char* rowStart = run.begin;
        const char* p = run.begin;
        while (p < run.end) {
            // In pieces, for the checkpoint.
            const char* pieceEnd = std::min(run.end, p + (std::size_t(1) << 20));
            const char* found = finder.Find(p, std::min(run.end, pieceEnd + k - 1));
            if (found >= pieceEnd || found + k > run.end) {
                p = pieceEnd;
                Check(checkpoint);
                continue;
            }
            row = cache.RowAt(run, found, row, rowStart);
            // The cell that holds the place, if one does.
            const char* cell = rowStart;
            const char* next = found + 1;
            bool match = false;
            for (std::size_t c = 0; c < columns; ++c) {
                const CellView view = RowCache::NextCell(cell);
                if (found < view.text.data())
                    break;
                if (found + k <= view.text.data() + view.text.size()) {
                    if (c >= first && c < last && !view.isNull)
                        match = true;
                    break;
                }
            }
            if (match) {
                holding[row] = true;
                // The rest of the row need not be read: its next cell on.
                const char* end = rowStart;
                for (std::size_t c = 0; c < columns; ++c)
                    RowCache::NextCell(end);
                next = end;
            }
            p = next;
        }
    }
    return holding;
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::vector<std::uint32_t> MatchingPositions(const RowCache& cache, const RowOrder* within, const RowSearch& search,
                                             const Checkpoint& checkpoint)
{
    std::vector<std::uint32_t> found;
    const std::size_t columns = cache.Columns();
    if (search.text.empty() || columns == 0 || (search.column && *search.column >= columns))
        return found;
    const std::size_t count = within ? within->Size() : cache.RowCount();
    const std::size_t first = search.column.value_or(0);
    const std::size_t last = search.column ? first + 1 : columns;
    // Folding changes no byte below 0x80 into one above it nor back, and
    // keeps every character's length: a needle of ASCII bytes is found in
    // the folded text where it is found in the text letter by letter.
    if (search.matchCase || IsAscii(search.text)) {
        const ByteFinder finder(search.text, search.matchCase);
        const CountedBytes counted(cache.RowCount() / 8);
        const std::vector<bool> holding = RowsHolding(cache, finder, first, last, checkpoint);
        for (std::size_t position = 0; position < count; ++position)
            if (holding[within ? (*within)[position] : position])
                found.push_back(std::uint32_t(position));
        Check(checkpoint);
        return found;
    }
    std::string needle;
    AppendFolded(needle, search.text);
    std::string folded;
    std::vector<CellView> cells(columns);
    for (std::size_t position = 0; position < count; ++position) {
        if (position % kStopEvery == 0)
            Check(checkpoint);
        const std::size_t row = within ? (*within)[position] : position;
        cache.RowCells(row, 1, cells.data());
        for (std::size_t c = first; c < last; ++c) {
            const CellView& cell = cells[c];
            if (cell.isNull)
                continue;
            folded.clear();
            AppendFolded(folded, cell.text);
            if (Contains(folded, needle)) {
                found.push_back(std::uint32_t(position));
                break;
            }
        }
    }
    Check(checkpoint);
    return found;
}

std::shared_ptr<const RowOrder> RowsAt(const RowOrder* within, std::vector<std::uint32_t> positions)
{
    if (within)
        for (std::uint32_t& p : positions)
            p = std::uint32_t((*within)[p]);
    return std::make_shared<const RowOrder>(std::move(positions));
}

} // namespace vostrel
