// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/chart/ChartData.h"

#include "systools/Ascii.h"
#include "systools/StagedFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vostrel {

AxisKind AxisKindOf(TFieldType type)
{
    // Types not listed, such as texts, become categories: ValueOf gives no number for them and
    // CategoryOf supplies their label.
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftExtended:
    case TFieldType::ftSingle:
        return AxisKind::Number;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftOraTimeStamp:
    case TFieldType::ftTimeStampOffset:
        return AxisKind::Time;
    default:
        return AxisKind::Text;
    }
}

namespace {

// Reads digits digits at text[at] into value; false when they are not all there.
bool Digits(std::string_view text, std::size_t at, std::size_t digits, int& value)
{
    // Checked before any byte is read, so callers may ask beyond the end. On false, value may hold
    // the digits read so far and must not be used.
    if (at + digits > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to the civil date (the proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    // An era is 400 years or 146097 days. Division rounds towards zero, so y - 399 makes negative
    // years round down and keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468
    // is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// "HH:MM[:SS[.fff…]]" at text[at] as milliseconds; none when it is not one.
std::optional<double> TimeOfDay(std::string_view text, std::size_t at)
{
    int h = 0, m = 0, s = 0;
    // The order matters: the length is tested before the colon's byte is read.
    if (!Digits(text, at, 2, h) || at + 2 >= text.size() || text[at + 2] != ':' || !Digits(text, at + 3, 2, m))
        return std::nullopt;
    double ms = (h * 60.0 + m) * 60000.0;
    std::size_t i = at + 5;
    if (i < text.size() && text[i] == ':') {
        if (!Digits(text, i + 1, 2, s))
            return std::nullopt;
        ms += s * 1000.0;
        i += 3;
        if (i < text.size() && text[i] == '.') {
            // The first digit after the point is worth 100 ms, the next 10: ".25" adds 200 + 50.
            // From the fourth digit on, fractions of a millisecond are added.
            double scale = 100.0;
            for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
                ms += (text[i] - '0') * scale;
        }
    }
    return ms;
}

std::optional<double> TimeValue(std::string_view text)
{
    int y = 0, mo = 0, d = 0;
    // A colon in third place marks a time of day alone; a date has a digit of its year there.
    if (text.size() >= 5 && text[2] == ':')
        return TimeOfDay(text, 0);
    // Digits checks its own range, but the size test must stand before text[4] and text[7] are
    // read.
    if (!Digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, mo) || text[7] != '-' ||
        !Digits(text, 8, 2, d) || mo < 1 || mo > 12 || d < 1 || d > 31)
        return std::nullopt;
    double ms = static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d))) * 86400000.0;
    // A date with nothing after the separator counts as midnight. Where something follows that is
    // no time, the whole cell has no value, rather than being drawn at midnight.
    if (text.size() > 11 && (text[10] == ' ' || text[10] == 'T')) {
        const std::optional<double> time = TimeOfDay(text, 11);
        if (!time)
            return std::nullopt;
        ms += *time;
    }
    return ms;
}

std::optional<double> NumberValue(std::string_view text)
{
    // std::from_chars takes neither leading spaces nor a plus sign, so both are removed first. It
    // ignores the locale: the decimal mark is a point.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12 kg" is no number. from_chars also reads "inf" and
    // "nan"; they are refused because they would spoil the bounds and the scale.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> ValueOf(const CellView& cell, AxisKind kind)
{
    if (cell.isNull)
        return std::nullopt;
    switch (kind) {
    case AxisKind::Number:
        return NumberValue(cell.text);
    case AxisKind::Time:
        return TimeValue(cell.text);
    case AxisKind::Text:
        break;
    }
    return std::nullopt;
}

void ChartBounds::Add(const ChartPoint& p)
{
    // The first point sets all four limits; compared with the initial zeros instead, points from
    // 50 to 60 would get a range from 0.
    if (empty) {
        minX = maxX = p.x;
        minY = maxY = p.y;
        empty = false;
        return;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
}

std::vector<ChartPoint> ReducePoints(const std::vector<ChartPoint>& points, const ChartBounds& bounds,
                                     std::size_t columns)
{
    // Four points are kept per column at most, so a shorter list would gain nothing. Zero columns
    // must leave here, since columns - 1 below would wrap.
    if (columns == 0 || points.size() <= columns * 4)
        return points;
    // Per column: the indexes of its first, least, greatest and last point.
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    struct Column {
        std::size_t first = kNone, least = kNone, greatest = kNone, last = kNone;
    };
    std::vector<Column> cells(columns);
    const double span = bounds.maxX - bounds.minX;
    // When all points share one x, the scale is 0 and they fall into column 0, without a division
    // by zero.
    const double scale = span > 0 ? static_cast<double>(columns) / span : 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ChartPoint& p = points[i];
        const double at = (p.x - bounds.minX) * scale;
        // With x from 0 to 100 and 10 columns, 35 goes to column 3; 100 gives 10 and is brought
        // back to 9. Values not above 0 are caught before the cast to an unsigned type.
        const std::size_t c = at <= 0 ? 0 : std::min(columns - 1, static_cast<std::size_t>(at));
        Column& column = cells[c];
        if (column.first == kNone) {
            column.first = column.least = column.greatest = i;
        } else {
            // Strict comparisons keep the earliest of equal values.
            if (p.y < points[column.least].y)
                column.least = i;
            if (p.y > points[column.greatest].y)
                column.greatest = i;
        }
        column.last = i;
    }
    std::vector<ChartPoint> reduced;
    reduced.reserve(columns * 4);
    for (const Column& column : cells) {
        if (column.first == kNone)
            continue;
        std::array<std::size_t, 4> kept{column.first, column.least, column.greatest, column.last};
        // Sorting the indexes restores row order and puts repeats side by side: 3, 7, 3, 9 becomes
        // 3, 3, 7, 9, and 3, 7, 9 are kept.
        std::sort(kept.begin(), kept.end());
        for (std::size_t k = 0; k < kept.size(); ++k)
            if (k == 0 || kept[k] != kept[k - 1])
                reduced.push_back(points[kept[k]]);
    }
    return reduced;
}

std::string CategoryOf(const CellView& cell) { return cell.isNull ? std::string("NULL") : std::string(cell.text); }

ChartImageType ImageTypeOf(std::string_view path)
{
    const std::string_view svg = ".svg";
    // The size test comes first, or the subtraction would wrap for a name shorter than the
    // extension.
    if (path.size() >= svg.size() && EqualIgnoringAsciiCase(path.substr(path.size() - svg.size()), svg))
        return ChartImageType::Svg;
    return ChartImageType::Png;
}

void SaveChartImage(const std::string& path, std::string_view bytes) { SaveFile(path, bytes); }

} // namespace vostrel
