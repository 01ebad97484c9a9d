// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the "Wykres" page asks of the library that draws its chart with Qt
// Charts. That library is a module of its own, loaded when the page is first
// made, so that the window's start pays nothing for Qt Charts; what crosses
// between them is this interface and Qt's own types alone.
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class QByteArray;
class QWidget;

namespace vostrel {

struct ChartDrawing {
    enum class Kind { Line, Bar, Scatter };
    enum class XAxis { Number, Time, Categories };
    struct Series {
        QString name;
        // Line and scatter: the points (x in milliseconds since 1970 for a
        // time axis, local time). Bars: one value for each category.
        QList<QPointF> points;
        QList<double> bars;
    };
    Kind kind = Kind::Line;
    XAxis xAxis = XAxis::Number;
    QString xTitle;
    QList<Series> series;
    QStringList categories;
    // The axes' ranges (for bars, of the values alone).
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
};

class ChartCanvas {
public:
    virtual ~ChartCanvas() = default;
    // The chart's widget, made with the canvas and owned by its parent.
    virtual QWidget* Widget() = 0;
    // Draws drawing in place of what was drawn before; an empty one clears the chart.
    virtual void Draw(const ChartDrawing& drawing) = 0;
    // The width of the plot area in pixels: the columns the points are reduced to.
    virtual int PlotWidth() const = 0;
    // Whether Svg() can write the chart.
    virtual bool WritesSvg() const = 0;
    // The chart as an SVG document, at the widget's size.
    virtual QByteArray Svg() = 0;
};

// The module's one entry point: a canvas whose widget has parent.
using MakeChartCanvas = ChartCanvas* (*)(QWidget* parent);
inline constexpr const char* kMakeChartCanvas = "vostrel_make_chart_canvas";

} // namespace vostrel
