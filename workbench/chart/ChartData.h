// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a chart draws of a result: a column's cells read as numbers (dates
// and times as milliseconds), the points of a series, and those points
// reduced to what a given number of pixel columns can show. A million rows
// become a few thousand points that keep every peak: in each pixel column
// the first and the last point (so that a line keeps its shape from one
// column to the next) and the least and the greatest value.
#include "workbench/engine/FieldTypes.h"
#include "workbench/rows/RowCache.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

// How a column reads on an axis: numbers, points in time, or text (categories).
enum class AxisKind { Number, Time, Text };
AxisKind AxisKindOf(TFieldType type);

// The cell's value on an axis of kind: the number, or for a time the
// milliseconds since 1970-01-01 00:00 of its wall-clock time (a time of day
// alone from midnight; an offset after a timestamp is not applied); none for
// a NULL, for text and for what does not read as a value.
std::optional<double> ValueOf(const CellView& cell, AxisKind kind);

struct ChartPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ChartPoint& other) const { return x == other.x && y == other.y; }
};

// The least and the greatest x and y of the points (all 0 when there are none).
struct ChartBounds {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool empty = true;
    void Add(const ChartPoint& p);
};

// One series: the Y column's points over the X column, in row order, with
// the rows where either cell has no value left out.
struct ChartSeries {
    std::vector<ChartPoint> points;
    ChartBounds bounds;
};

// Reads the rows from, from + 1, … to - 1 into series (appended), through
// cellAt(row, column), which returns a CellView: the row cache's Cell, or a
// query's.
template <class CellAt>
void ReadPoints(CellAt&& cellAt, std::size_t from, std::size_t to, std::size_t xColumn, AxisKind xKind,
                std::size_t yColumn, AxisKind yKind, ChartSeries& series)
{
    for (std::size_t row = from; row < to; ++row) {
        const std::optional<double> x = ValueOf(cellAt(row, xColumn), xKind);
        if (!x)
            continue;
        const std::optional<double> y = ValueOf(cellAt(row, yColumn), yKind);
        if (!y)
            continue;
        series.points.push_back({*x, *y});
        series.bounds.Add(series.points.back());
    }
}

// The points to draw in columns pixel columns over bounds' X range: points
// as they are where there are no more than four for each column; else, for
// each column from left to right, the first, the least, the greatest and the
// last of the points that fall in it (each once, in row order).
std::vector<ChartPoint> ReducePoints(const std::vector<ChartPoint>& points, const ChartBounds& bounds,
                                     std::size_t columns);

// The text an X cell gives a category: its text, "NULL" for a NULL.
std::string CategoryOf(const CellView& cell);

// Picture file types the chart is saved as.
enum class ChartImageType { Png, Svg };
// The type a file name asks for by its extension (".svg", any case), else PNG.
ChartImageType ImageTypeOf(std::string_view path);
// Saves the picture's bytes at path, safely (a file written beside it and
// renamed over it when complete). Throws Exception with the path and the reason.
void SaveChartImage(const std::string& path, std::string_view bytes);

} // namespace vostrel
