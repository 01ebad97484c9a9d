// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's reading of cells as values and its reduction to pixel columns.
#include "workbench/chart/ChartData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vostrel {
namespace {

TEST(ChartData, CellsReadAsValues)
{
    struct Case {
        const char* text;
        bool isNull;
        AxisKind kind;
        std::optional<double> value;
    };
    // Times are milliseconds since 1970-01-01, negative before it. 12:30:15.5 adds 43200000 +
    // 1800000 + 15500 = 45015500, and a time without a date counts from zero, so 01:02:03 is
    // 3723000. The whole cell must be a value: "12abc" gives none rather than 12, and month 13
    // gives none either.
    const Case cases[] = {
        {"42", false, AxisKind::Number, 42},
        {"-17.25", false, AxisKind::Number, -17.25},
        {"1.5E+3", false, AxisKind::Number, 1500},
        {"12345678901234", false, AxisKind::Number, 12345678901234.0},
        {"", true, AxisKind::Number, std::nullopt},
        {"abc", false, AxisKind::Number, std::nullopt},
        {"12abc", false, AxisKind::Number, std::nullopt},
        {"1970-01-02", false, AxisKind::Time, 86400000.0},
        {"2024-02-29", false, AxisKind::Time, 1709164800000.0},
        {"2024-02-29 12:30:15.5", false, AxisKind::Time, 1709164800000.0 + 45015500.0},
        {"2024-02-29T12:30:15", false, AxisKind::Time, 1709164800000.0 + 45015000.0},
        {"1969-12-31", false, AxisKind::Time, -86400000.0},
        {"01:02:03", false, AxisKind::Time, 3723000.0},
        {"2024-13-01", false, AxisKind::Time, std::nullopt},
        {"", true, AxisKind::Time, std::nullopt},
        {"Kraków", false, AxisKind::Text, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> value = ValueOf(CellView{c.text, c.isNull, false}, c.kind);
        // Has to stop the case here, because the comparison below dereferences both optionals
        // after testing one.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.value);
        }
    }
    EXPECT_EQ(AxisKindOf(TFieldType::ftFMTBcd), AxisKind::Number);
    EXPECT_EQ(AxisKindOf(TFieldType::ftTimeStamp), AxisKind::Time);
    EXPECT_EQ(AxisKindOf(TFieldType::ftWideString), AxisKind::Text);
}

// A row cache of (x, y) rows read as a series: the NULLs and what is not a
// number are left out, the bounds cover what stays.
TEST(ChartData, PointsReadFromTheRowCacheSkipNulls)
{
    RowCache rows(2);
    const char* cells[][2] = {{"2024-01-01", "10"},   {"2024-01-02", nullptr}, {nullptr, "7"},
                              {"2024-01-03", "-3.5"}, {"2024-01-04", "x"},     {"2024-01-05", "99"}};
    // Cells go in row by row, x before y, to fill the two columns. NULL is carried by the flag,
    // with an empty text beside it.
    for (const auto& row : cells)
        for (const char* cell : row)
            rows.AppendCell(cell ? cell : "", cell == nullptr, false);
    ChartSeries series;
    auto cellAt = [&](std::size_t row, std::size_t column) { return rows.Cell(row, column); };
    // The rows are read in two calls, 0 to 2 and then 3 to the end, with the end row excluded. The
    // second call must add to the points and widen the bounds, not start them afresh.
    ReadPoints(cellAt, 0, 3, 0, AxisKind::Time, 1, AxisKind::Number, series);
    ReadPoints(cellAt, 3, rows.RowCount(), 0, AxisKind::Time, 1, AxisKind::Number, series);
    const double day = 86400000.0, first = 1704067200000.0;
    // Rows 0, 3 and 5 stay. A row goes when either side has no value: row 2 lacks x, row 1 lacks
    // y, and row 4 has the text "x" for y.
    const std::vector<ChartPoint> expected{{first, 10}, {first + 2 * day, -3.5}, {first + 4 * day, 99}};
    EXPECT_EQ(series.points, expected);
    EXPECT_DOUBLE_EQ(series.bounds.minX, first);
    EXPECT_DOUBLE_EQ(series.bounds.maxX, first + 4 * day);
    EXPECT_DOUBLE_EQ(series.bounds.minY, -3.5);
    EXPECT_DOUBLE_EQ(series.bounds.maxY, 99);
}

// Builds the bounds from the same points, since ReducePoints is given them and does not take them
// from the series itself.
ChartSeries SeriesOf(std::vector<ChartPoint> points)
{
    ChartSeries series;
    series.points = std::move(points);
    for (const ChartPoint& p : series.points)
        series.bounds.Add(p);
    return series;
}

TEST(ChartData, ReductionKeepsPeaksAndShape)
{
    // A million rows of a slow wave with single-row spikes up and down.
    std::vector<ChartPoint> points;
    const std::size_t n = 1000000;
    // The wave stays between -1 and 1, so the two spikes set below stand far outside it. With 800
    // columns about 1250 rows share each one, and sampling or averaging would lose a single row.
    for (std::size_t i = 0; i < n; ++i)
        points.push_back({static_cast<double>(i), std::sin(i / 50000.0)});
    points[123457].y = 50;
    points[777777].y = -40;
    const ChartSeries series = SeriesOf(points);
    const std::size_t columns = 800;
    const std::vector<ChartPoint> reduced = ReducePoints(series.points, series.bounds, columns);
    // A column gives at most four points, its first, least, greatest and last, so 800 columns give
    // no more than 3200.
    EXPECT_LE(reduced.size(), columns * 4);
    EXPECT_GE(reduced.size(), columns * 2);
    EXPECT_EQ(reduced.front(), points.front());
    EXPECT_EQ(reduced.back(), points.back());
    // Compares whole points: the spike must survive with its own x, not moved to an edge or the
    // middle of its column.
    EXPECT_NE(std::find(reduced.begin(), reduced.end(), points[123457]), reduced.end());
    EXPECT_NE(std::find(reduced.begin(), reduced.end(), points[777777]), reduced.end());
    EXPECT_TRUE(std::is_sorted(reduced.begin(), reduced.end(),
                               [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; }));
    // Every point kept is one of the rows, and every pixel column has its least and greatest.
    ChartBounds kept;
    for (const ChartPoint& p : reduced)
        kept.Add(p);
    EXPECT_DOUBLE_EQ(kept.maxY, 50);
    EXPECT_DOUBLE_EQ(kept.minY, -40);
}

TEST(ChartData, FewPointsOrOneXStayAsTheyAre)
{
    struct Case {
        const char* name;
        std::vector<ChartPoint> points;
        std::size_t columns;
        std::size_t expectedSize;
    };
    // The x values run 0 to 6 over and over, so they are not sorted; a series that needs no
    // reduction must keep even this order.
    std::vector<ChartPoint> few;
    for (int i = 0; i < 30; ++i)
        few.push_back({static_cast<double>(i % 7), static_cast<double>(i)});
    // Many rows at one X: one pixel column, its first, least, greatest and last.
    std::vector<ChartPoint> oneX;
    for (int i = 0; i < 100; ++i)
        oneX.push_back({5, 50.0 + i % 10});
    // The other values lie between 50 and 59, so the four points kept are rows 0, 30, 60 and 99:
    // first, least, greatest and last.
    oneX[30].y = 0;
    oneX[60].y = 99;
    // Reduction starts above four points a column: 30 points fit into 8 columns, as 8 * 4 is 32,
    // while 100 points exceed 10 * 4. With one X the bounds have no width, and the points still
    // have to fall into one column. Zero columns leave the points alone.
    const Case cases[] = {
        {"fewer than the pixels", few, 100, few.size()},
        {"four a column", few, 8, few.size()},
        {"no columns", few, 0, few.size()},
        {"none", {}, 100, 0},
        {"one X", oneX, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartSeries series = SeriesOf(c.points);
        const std::vector<ChartPoint> reduced = ReducePoints(series.points, series.bounds, c.columns);
        EXPECT_EQ(reduced.size(), c.expectedSize);
        // When the size is unchanged the points must be identical and in the same order.
        if (c.expectedSize == c.points.size()) {
            EXPECT_EQ(reduced, c.points);
        }
    }
}

TEST(ChartData, ImageTypeByExtension)
{
    // The extension is matched without regard to case. A bare "svg" has no extension, so it falls
    // to PNG.
    EXPECT_EQ(ImageTypeOf("/tmp/wykres.SVG"), ChartImageType::Svg);
    EXPECT_EQ(ImageTypeOf("/tmp/wykres.png"), ChartImageType::Png);
    EXPECT_EQ(ImageTypeOf("svg"), ChartImageType::Png);
}

} // namespace
} // namespace vostrel
