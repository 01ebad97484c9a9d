// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Wykres" page: the result page shown, drawn as a chart of the X
// column chosen and one or more numeric Y columns, as a line, bars or
// points; a date or time X is a time axis, a text X gives categories in
// bars. It follows the rows of the page: those read so far, all of them
// after Ctrl+End. The rows are read into points a slice at a time between
// the window's events; more points than the plot has pixel columns are
// reduced on a thread of the page's own, and the few thousand that remain
// are drawn in one go. "Zapisz wykres…" saves it as PNG or SVG. Qt Charts
// is in a module loaded when the page is made (ChartCanvas.h).
#include "app/ChartCanvas.h"
#include "app/ResultPages.h"
#include "workbench/chart/ChartData.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vostrel {

class TQuery;
class TQueryModel;

// The module's entry point, from beside the program (the build's bin folder,
// the Windows program's folder) and then from where the Linux install puts
// it (<prefix>/lib/vostrel); null with error set where it cannot be loaded.
// The library stays loaded until the program ends.
MakeChartCanvas LoadChartModule(QString& error);

class TChartPage : public QWidget {
    Q_OBJECT
public:
    explicit TChartPage(QWidget* parent = nullptr);
    ~TChartPage() override;

    // Draws query's rows as model shows them (in a sorted or filtered order
    // where it has one) from now on; fresh: its fields are new, and the
    // columns are chosen again.
    void Follow(TQuery* query, const TQueryModel* model, bool fresh);
    // The rows of the query followed changed, or their order.
    void RowsChanged();
    // Saves the chart as the file name's extension says (PNG unless
    // ".svg"); throws Exception with the path and the reason.
    void SaveTo(const QString& path);

    QComboBox* XColumn() const { return x_; }
    QListWidget* YColumns() const { return y_; }
    QComboBox* KindBox() const { return kind_; }
    QPushButton* SaveButton() const { return save_; }
    QLabel* Note() const { return note_; }
    // The canvas, or null where the module could not be loaded.
    ChartCanvas* Canvas() const { return canvas_; }
    // Whether the chart shows every row the query has now.
    bool UpToDate() const { return upToDate_; }

    // The most points of a bar chart's categories: bars beyond them are too thin to read.
    static constexpr std::size_t kMaxBars = 200;

Q_SIGNALS:
    // A chart of the rows read so far has been drawn.
    void Drawn();

private:
    void FillColumns();
    // Reading starts again from the first row.
    void Restart();
    void ScheduleRead();
    void ReadSlice();
    void Redraw();
    void DrawBars();
    // The rows there are to draw, and the query's row at a position among them.
    std::size_t RowsShown() const;
    std::size_t SourceRow(std::size_t position) const;
    void SaveAsked();
    AxisKind XKind() const;
    std::vector<std::size_t> ChosenY() const;

    QComboBox* x_;
    QListWidget* y_;
    QComboBox* kind_;
    QPushButton* save_;
    QLabel* note_;
    ChartCanvas* canvas_ = nullptr;
    // The canvas (its widget is a child of the page's, deleted with it).
    std::unique_ptr<ChartCanvas> canvasOwner_;

    TQuery* query_ = nullptr;
    QPointer<const TQueryModel> model_;
    // Whether the points were read in an order of the model's.
    bool ordered_ = false;
    // The points of each Y column chosen, of the rows read so far; shared
    // with the thread that reduces them, and copied before it changes while
    // that thread still holds it.
    std::shared_ptr<std::vector<ChartSeries>> series_;
    std::size_t readRows_ = 0;
    bool readScheduled_ = false;
    bool upToDate_ = false;
    std::thread reducer_;
    // Which drawing is the latest: a reduced one that comes late is dropped.
    std::uint64_t generation_ = 0;
};

} // namespace vostrel
