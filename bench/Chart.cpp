// SPDX-License-Identifier: GPL-3.0-or-later
// chart_draw_ms: a line chart of 1,000,000 rows as the "Wykres" page draws
// it. The reduction to the plot's pixel columns runs off the window's thread
// (timed on its own, reduce_ms); what the window's thread does once it has
// the points (the chart's series replaced and the widget painted) is ms, the
// median of a few draws. Prints "ms=… reduce_ms=… points=…".
#include "app/ChartCanvas.h"
#include "app/ChartPage.h"
#include "workbench/chart/ChartData.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace vostrel;

namespace {

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1200, 700);
    QString error;
    const MakeChartCanvas make = LoadChartModule(error);
    if (!make) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    std::unique_ptr<ChartCanvas> canvas(make(&window));
    canvas->Widget()->resize(window.size());
    window.show();
    app.processEvents();

    ChartSeries series;
    const std::size_t rows = 1000000;
    series.points.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        series.points.push_back({double(i), std::sin(double(i) / 20000.0) * 100 + double(i % 97)});
        series.bounds.Add(series.points.back());
    }

    std::vector<double> draws, reductions;
    std::size_t kept = 0;
    for (int round = 0; round < 7; ++round) {
        ChartDrawing drawing;
        const std::size_t columns = std::size_t(std::max(canvas->PlotWidth(), 100));
        // As the page does: on a thread of its own.
        std::thread reducer([&] {
            const auto start = std::chrono::steady_clock::now();
            const std::vector<ChartPoint> reduced = ReducePoints(series.points, series.bounds, columns);
            ChartDrawing::Series s{QStringLiteral("y"), {}, {}};
            s.points.reserve(qsizetype(reduced.size()));
            for (const ChartPoint& p : reduced)
                s.points.append(QPointF(p.x, p.y));
            drawing.series.append(s);
            kept = reduced.size();
            reductions.push_back(Since(start));
        });
        reducer.join();
        drawing.minX = series.bounds.minX;
        drawing.maxX = series.bounds.maxX;
        drawing.minY = series.bounds.minY;
        drawing.maxY = series.bounds.maxY;
        const auto start = std::chrono::steady_clock::now();
        canvas->Draw(drawing);
        canvas->Widget()->repaint();
        app.processEvents();
        draws.push_back(Since(start));
    }
    std::sort(draws.begin(), draws.end());
    std::sort(reductions.begin(), reductions.end());
    std::printf("ms=%.3f reduce_ms=%.3f points=%zu\n", draws[draws.size() / 2], reductions[reductions.size() / 2],
                kept);
    return 0;
}
