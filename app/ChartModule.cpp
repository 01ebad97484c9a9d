// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's drawing with Qt Charts, built as the module the "Wykres" page
// loads when it is first made (see ChartCanvas.h).
#include "app/ChartCanvas.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#ifdef VOSTREL_CHART_SVG
#include <QSvgGenerator>
#endif

namespace vostrel {
namespace {

// Draws a ChartDrawing with Qt Charts in one QChartView, which also serves as the source of the
// SVG. Each drawing is built from nothing: the old series and axes go, new axes get their ranges
// and join the chart, then the series are added and attached to them. The view belongs to the
// parent widget, the canvas to whoever called the entry function at the end, which has C linkage
// so that it can be found by its plain name.
class QtChartCanvas final : public ChartCanvas {
public:
    explicit QtChartCanvas(QWidget* parent) : view_(new QChartView(parent))
    {
        view_->setObjectName(QStringLiteral("ChartView"));
        view_->setRenderHint(QPainter::Antialiasing, false);
        view_->chart()->legend()->setAlignment(Qt::AlignBottom);
    }

    QWidget* Widget() override { return view_; }

    void Draw(const ChartDrawing& d) override
    {
        QChart* chart = view_->chart();
        chart->removeAllSeries();
        // removeAxis hands the axis back to the caller, so it is deleted here; the series were
        // deleted by removeAllSeries.
        for (QAbstractAxis* axis : chart->axes()) {
            chart->removeAxis(axis);
            delete axis;
        }
        if (d.series.isEmpty())
            return;

        QAbstractAxis* x = nullptr;
        auto* y = new QValueAxis;
        // A range needs some width: when all values are 5, the axis runs from 5 to 6.
        y->setRange(d.minY, d.maxY > d.minY ? d.maxY : d.minY + 1);
        if (d.kind == ChartDrawing::Kind::Bar) {
            auto* categories = new QBarCategoryAxis;
            categories->append(d.categories);
            x = categories;
        } else if (d.xAxis == ChartDrawing::XAxis::Time) {
            auto* time = new QDateTimeAxis;
            // From three days (259,200,000 ms) up the labels show the date alone; a shorter span
            // needs the time of day to tell them apart.
            const bool days = (d.maxX - d.minX) >= 3 * 86400000.0;
            time->setFormat(days ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            time->setRange(QDateTime::fromMSecsSinceEpoch(qint64(d.minX)),
                           QDateTime::fromMSecsSinceEpoch(qint64(d.maxX > d.minX ? d.maxX : d.minX + 1000)));
            x = time;
        } else {
            auto* value = new QValueAxis;
            value->setRange(d.minX, d.maxX > d.minX ? d.maxX : d.minX + 1);
            x = value;
        }
        x->setTitleText(d.xTitle);
        // The axes join the chart, which takes ownership, before any series is attached to them.
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);

        if (d.kind == ChartDrawing::Kind::Bar) {
            // One bar series holds all the sets, so their bars stand side by side in each
            // category; a set's value n belongs to category n.
            auto* bars = new QBarSeries;
            for (const ChartDrawing::Series& s : d.series) {
                auto* set = new QBarSet(s.name);
                for (double v : s.bars)
                    set->append(v);
                bars->append(set);
            }
            chart->addSeries(bars);
            bars->attachAxis(x);
            bars->attachAxis(y);
            return;
        }
        for (const ChartDrawing::Series& s : d.series) {
            QXYSeries* series = nullptr;
            if (d.kind == ChartDrawing::Kind::Scatter) {
                auto* scatter = new QScatterSeries;
                scatter->setMarkerSize(6);
                series = scatter;
            } else {
                series = new QLineSeries;
            }
            series->setName(s.name);
            series->replace(s.points);
            // attachAxis works only on a series that is already in the chart, hence this order.
            chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        }
    }

    int PlotWidth() const override
    {
        const int plot = int(view_->chart()->plotArea().width());
        // While the plot area has no width yet, the view's own width stands in.
        return plot > 0 ? plot : view_->width();
    }

    bool WritesSvg() const override
    {
#ifdef VOSTREL_CHART_SVG
        return true;
#else
        return false;
#endif
    }

    QByteArray Svg() override
    {
        QByteArray bytes;
#ifdef VOSTREL_CHART_SVG
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(view_->size());
        generator.setViewBox(QRect(QPoint(0, 0), view_->size()));
        generator.setTitle(view_->chart()->title());
        QPainter painter(&generator);
        view_->render(&painter);
        // The generator writes the document out when painting ends, so this comes before bytes is
        // returned.
        painter.end();
#endif
        return bytes;
    }

private:
    QChartView* view_;
};

} // namespace
} // namespace vostrel

extern "C" Q_DECL_EXPORT vostrel::ChartCanvas* vostrel_make_chart_canvas(QWidget* parent)
{
    return new vostrel::QtChartCanvas(parent);
}
