// SPDX-License-Identifier: GPL-3.0-or-later
// value_open_ms: the pane "Wartość" opened on a large value of the grid, as
// Shift+Enter opens it, until the pane is drawn:
//
//   bench_value DSN SQL [ROUNDS]
//
// SQL gives one row; each of its columns is one value to open (a 999 KB
// binary value, long JSON, XML and plain texts), named by its column. Each
// round closes the pane, makes the next column's cell current and opens the
// pane on it, timed from the command until its view has been painted and the
// event loop is free again. Prints "<column>_ms=<median> <column>_max_ms=…"
// for every column, and "max_ms=…", the slowest median.
#include "bench/WindowSupport.h"

#include "app/Application.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "app/ValuePane.h"

#include <QAbstractScrollArea>
#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Says when the widget it watches has been painted.
class PaintSeen : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

QWidget* Painted(QWidget* shown)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(shown);
    return area ? area->viewport() : shown;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Usage("bench_value DSN SQL [ROUNDS]");
    vostrel::TApplication application(argc, argv);
    const int rounds = argc > 3 ? bench::Repeats(argc, argv, 3) : 7;
    const auto window = bench::ShowConnectedWindow(argv[1]);
    if (!window)
        return 1;
    vostrel::TMainForm& form = *window->form;
    form.resize(1280, 900);
    form.SQLMmo->SetText(QString::fromUtf8(argv[2]));
    form.acQuery->trigger();
    QCoreApplication::processEvents();
    vostrel::TDBGrid& grid = *form.DBGrid1;
    const QAbstractItemModel& model = *grid.model();
    if (model.rowCount() < 1) {
        std::fprintf(stderr, "the statement gave no row\n");
        return 1;
    }
    vostrel::TValuePane& pane = *form.ValuePane();
    const int columns = model.columnCount();
    // What each column's value must open as, for the figure to mean what it says.
    const auto expected = [&](int column) {
        const QString name = model.headerData(column, Qt::Horizontal).toString();
        return name == QLatin1String("bin")                                    ? pane.Hex()
               : name == QLatin1String("json") || name == QLatin1String("xml") ? static_cast<QWidget*>(pane.Code())
                                                                               : pane.Text();
    };
    std::vector<std::vector<double>> times(static_cast<std::size_t>(columns));
    for (int round = 0; round < rounds; ++round) {
        for (int column = 0; column < columns; ++column) {
            pane.hide();
            grid.setFocus();
            grid.setCurrentIndex(model.index(0, column));
            QCoreApplication::processEvents();
            const double start = bench::NowMs();
            form.acShowValue->trigger();
            PaintSeen seen;
            QWidget* painted = Painted(pane.Shown());
            painted->installEventFilter(&seen);
            while (!seen.painted && bench::NowMs() - start < 10000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            // What the paint queued is part of the open too.
            QCoreApplication::processEvents();
            times[std::size_t(column)].push_back(bench::NowMs() - start);
            painted->removeEventFilter(&seen);
            if (!seen.painted || pane.Shown() != expected(column)) {
                std::fprintf(stderr, "column %s: the pane %s %s\n",
                             qPrintable(model.headerData(column, Qt::Horizontal).toString()),
                             seen.painted ? "showed" : "was not painted showing",
                             qPrintable(pane.Shown()->objectName()));
                return 1;
            }
        }
    }
    double worst = 0;
    std::string line;
    for (int column = 0; column < columns; ++column) {
        const std::vector<double>& t = times[std::size_t(column)];
        const double median = bench::Median(t);
        worst = std::max(worst, median);
        const std::string name = model.headerData(column, Qt::Horizontal).toString().toStdString();
        char part[200];
        std::snprintf(part, sizeof part, "%s_ms=%.3f %s_max_ms=%.3f ", name.c_str(), median, name.c_str(),
                      *std::max_element(t.begin(), t.end()));
        line += part;
    }
    std::printf("%smax_ms=%.3f\n", line.c_str(), worst);
    return 0;
}
