// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChartPage.h"

#include "app/Application.h"
#include "app/QtText.h"
#include "app/QueryGrid.h"
#include "systools/Exception.h"
#include "workbench/engine/Query.h"

#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLibrary>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace vostrel {

namespace {

// Rows read into points between two turns of the window's events.
constexpr std::size_t kSliceRows = 50000;

#ifdef _WIN32
constexpr const char* kModuleFile = "vostrel_chart.dll";
#else
constexpr const char* kModuleFile = "vostrel_chart.so";
#endif

// A point in time as the core reads it (the wall clock's milliseconds as if
// in UTC) on the time axis, which shows local time.
double LocalMilliseconds(double wall)
{
    // Takes the date and time as read in UTC and reads the same clock time as local. With a zone
    // one hour ahead of UTC, 0 (midnight) becomes -3,600,000, which a local time axis shows as
    // midnight again.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(qint64(wall), Qt::UTC);
    return double(QDateTime(utc.date(), utc.time()).toMSecsSinceEpoch());
}

} // namespace

MakeChartCanvas LoadChartModule(QString& error)
{
    // A success is kept for the life of the program; a failure is not, so the next call searches
    // again.
    static MakeChartCanvas make = nullptr;
    if (make)
        return make;
    const QString here = QCoreApplication::applicationDirPath();
    // Beside the program first, then in the lib folder next to the program's own folder.
    const QStringList folders{here, here + QStringLiteral("/../lib/vostrel")};
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(kModuleFile));
        if (!QFile::exists(path))
            continue;
        // The QLibrary object may go out of scope: destroying it does not unload the library, so
        // the resolved function stays valid.
        QLibrary library(path);
        make = reinterpret_cast<MakeChartCanvas>(library.resolve(kMakeChartCanvas));
        if (make)
            return make;
        // The first file found decides: if it cannot be loaded or lacks the entry point, the
        // search ends with its error instead of trying the next folder.
        error = library.errorString();
        return nullptr;
    }
    error = QStringLiteral("Nie znaleziono biblioteki %1.").arg(QString::fromLatin1(kModuleFile));
    return nullptr;
}

TChartPage::TChartPage(QWidget* parent)
    : QWidget(parent), x_(new QComboBox(this)), y_(new QListWidget(this)), kind_(new QComboBox(this)),
      save_(new QPushButton(QStringLiteral("Zapisz wykres…"), this)), note_(new QLabel(this))
{
    x_->setObjectName(QStringLiteral("ChartX"));
    y_->setObjectName(QStringLiteral("ChartY"));
    kind_->setObjectName(QStringLiteral("ChartKind"));
    save_->setObjectName(QStringLiteral("ChartSave"));
    note_->setObjectName(QStringLiteral("ChartNote"));
    x_->setAccessibleName(QStringLiteral("Oś X"));
    y_->setAccessibleName(QStringLiteral("Oś Y"));
    kind_->setAccessibleName(QStringLiteral("Rodzaj wykresu"));
    // The kind travels as the item's data and is read back from there, so the order of the entries
    // carries no meaning.
    kind_->addItem(QStringLiteral("Liniowy"), int(ChartDrawing::Kind::Line));
    kind_->addItem(QStringLiteral("Słupkowy"), int(ChartDrawing::Kind::Bar));
    kind_->addItem(QStringLiteral("Punktowy"), int(ChartDrawing::Kind::Scatter));

    auto* choices = new QVBoxLayout;
    auto* xLabel = new QLabel(QStringLiteral("Oś &X:"), this);
    xLabel->setBuddy(x_);
    auto* yLabel = new QLabel(QStringLiteral("Oś &Y:"), this);
    yLabel->setBuddy(y_);
    auto* kindLabel = new QLabel(QStringLiteral("&Rodzaj:"), this);
    kindLabel->setBuddy(kind_);
    choices->addWidget(xLabel);
    choices->addWidget(x_);
    choices->addWidget(yLabel);
    choices->addWidget(y_, 1);
    choices->addWidget(kindLabel);
    choices->addWidget(kind_);
    choices->addWidget(save_);
    note_->setWordWrap(true);
    choices->addWidget(note_);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(choices);
    QString error;
    if (MakeChartCanvas make = LoadChartModule(error)) {
        // The widget gets the page as its parent, while canvasOwner_ holds the canvas object
        // itself.
        canvasOwner_.reset(make(this));
        canvas_ = canvasOwner_.get();
        layout->addWidget(canvas_->Widget(), 1);
    } else {
        // Without the module the page is still made, with the reason in the chart's place; canvas_
        // stays null and the drawing methods return early on it.
        auto* missing = new QLabel(QStringLiteral("Wykresy są niedostępne: %1").arg(error), this);
        missing->setWordWrap(true);
        layout->addWidget(missing, 1);
        save_->setEnabled(false);
    }

    // Connected last: adding the first kind above already changes the current index, which would
    // call Restart on a half-built page.
    connect(x_, &QComboBox::currentIndexChanged, this, &TChartPage::Restart);
    connect(kind_, &QComboBox::currentIndexChanged, this, &TChartPage::Restart);
    connect(y_, &QListWidget::itemChanged, this, &TChartPage::Restart);
    connect(save_, &QPushButton::clicked, this, &TChartPage::SaveAsked);
}

// Destroying a std::thread that is still joinable would end the program. A drawing the thread has
// already queued is discarded by Qt along with the page.
TChartPage::~TChartPage()
{
    // The thread calls back into the page: it ends first.
    if (reducer_.joinable())
        reducer_.join();
}

// fresh means the query has run again: the pointer may be the same while its columns are not.
// Otherwise the same query keeps the user's choice of columns, but its points are still read from
// the start.
void TChartPage::Follow(TQuery* query, const TQueryModel* model, bool fresh)
{
    const bool changed = query != query_;
    query_ = query;
    model_ = model;
    if (changed || fresh)
        FillColumns();
    Restart();
}

// Where neither the points read nor the model has an order of its own, reading goes on from
// readRows_: with 1,000 rows read and 1,500 there now, rows 1,000 to 1,499 are added to the
// points.
void TChartPage::RowsChanged()
{
    // A new order, or the engine's again: the points are read anew in it.
    if (ordered_ || (model_ && model_->Order()))
        readRows_ = std::numeric_limits<std::size_t>::max();
    ScheduleRead();
}

std::size_t TChartPage::RowsShown() const
{
    if (!query_ || !query_->Active())
        return 0;
    // The smaller of the two counts keeps a position valid both in the model's order and in the
    // query's records.
    if (model_ && model_->Order())
        return std::min(query_->RecordCount(), std::size_t(model_->rowCount()));
    return query_->RecordCount();
}

// Turns a position on the screen into the engine's row; without an order the two are the same.
std::size_t TChartPage::SourceRow(std::size_t position) const
{
    return model_ && model_->Order() ? model_->SourceRow(int(position)) : position;
}

void TChartPage::FillColumns()
{
    // Filling the lists would set off Restart for each change; Follow calls it once afterwards
    // instead.
    const QSignalBlocker blockX(x_);
    const QSignalBlocker blockY(y_);
    x_->clear();
    y_->clear();
    if (!query_ || !query_->Active())
        return;
    const std::vector<TField>& fields = query_->Fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        x_->addItem(ToQString(fields[i].FieldName), int(i));
    bool checked = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (AxisKindOf(fields[i].DataType) != AxisKind::Number)
            continue;
        auto* item = new QListWidgetItem(ToQString(fields[i].FieldName), y_);
        // The list leaves out columns that are not numeric, so its rows are not field numbers: the
        // item carries the field's index. With id (number), name (text) and price (number), price
        // is list row 1 but field 2, and it is the one checked, since id at index 0 is the X axis.
        item->setData(Qt::UserRole, int(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The first numeric column after X is drawn until another is chosen.
        const bool first = !checked && i != 0;
        item->setCheckState(first ? Qt::Checked : Qt::Unchecked);
        checked = checked || first;
    }
    x_->setCurrentIndex(fields.empty() ? -1 : 0);
}

AxisKind TChartPage::XKind() const
{
    const int x = x_->currentData().isValid() ? x_->currentData().toInt() : -1;
    // No column or no query counts as text, which leads ReadSlice to DrawBars instead of to
    // reading points.
    if (!query_ || x < 0 || std::size_t(x) >= query_->Fields().size())
        return AxisKind::Text;
    return AxisKindOf(query_->Fields()[std::size_t(x)].DataType);
}

std::vector<std::size_t> TChartPage::ChosenY() const
{
    std::vector<std::size_t> chosen;
    for (int i = 0; i < y_->count(); ++i)
        if (y_->item(i)->checkState() == Qt::Checked)
            chosen.push_back(std::size_t(y_->item(i)->data(Qt::UserRole).toInt()));
    return chosen;
}

void TChartPage::Restart()
{
    // A new vector rather than a cleared one, as the reducing thread may still be reading the old.
    // The new generation makes a drawing still on its way from that thread be dropped when it
    // arrives.
    series_ = std::make_shared<std::vector<ChartSeries>>(ChosenY().size());
    readRows_ = 0;
    ++generation_;
    // A text X can only be categories.
    const bool text = XKind() == AxisKind::Text;
    if (text && kind_->currentData().toInt() != int(ChartDrawing::Kind::Bar)) {
        // Blocked, as the change of kind would call Restart again from within itself.
        const QSignalBlocker block(kind_);
        kind_->setCurrentIndex(kind_->findData(int(ChartDrawing::Kind::Bar)));
    }
    ScheduleRead();
}

void TChartPage::ScheduleRead()
{
    // Cleared even when a read is already waiting, since that read has yet to take in the change.
    // Several calls before it runs lead to one read, and the zero timer lets the window handle
    // events between slices.
    upToDate_ = false;
    if (readScheduled_)
        return;
    readScheduled_ = true;
    QTimer::singleShot(0, this, &TChartPage::ReadSlice);
}

void TChartPage::ReadSlice()
{
    readScheduled_ = false;
    const std::size_t rows = RowsShown();
    const std::vector<std::size_t> ys = ChosenY();
    // Fewer rows than were read means the points no longer fit the result. RowsChanged sets
    // readRows_ to the largest value to bring this about on purpose.
    if (rows < readRows_ || ys.size() != series_->size()) {
        series_ = std::make_shared<std::vector<ChartSeries>>(ys.size());
        readRows_ = 0;
    }
    // Remembered so that RowsChanged can tell that the points were read in the model's order even
    // after that order is gone.
    ordered_ = model_ && model_->Order();
    const AxisKind xKind = XKind();
    if (kind_->currentData().toInt() == int(ChartDrawing::Kind::Bar) || xKind == AxisKind::Text) {
        DrawBars();
        return;
    }
    if (readRows_ < rows && !ys.empty()) {
        // The reducing thread may still hold the points: it keeps its own copy.
        if (series_.use_count() > 1)
            series_ = std::make_shared<std::vector<ChartSeries>>(*series_);
        // For 120,000 rows the slices end at 50,000, 100,000 and 120,000; the chart is drawn once,
        // after the last.
        const std::size_t to = std::min(rows, readRows_ + kSliceRows);
        const std::size_t x = std::size_t(x_->currentData().toInt());
        auto cellAt = [this](std::size_t row, std::size_t column) { return query_->Cell(SourceRow(row), column); };
        for (std::size_t s = 0; s < ys.size(); ++s)
            ReadPoints(cellAt, readRows_, to, x, xKind, ys[s], AxisKind::Number, (*series_)[s]);
        readRows_ = to;
        if (readRows_ < rows) {
            ScheduleRead();
            return;
        }
    }
    readRows_ = rows;
    Redraw();
}

void TChartPage::Redraw()
{
    if (!canvas_)
        return;
    ChartDrawing drawing;
    drawing.kind = ChartDrawing::Kind(kind_->currentData().toInt());
    drawing.xAxis = XKind() == AxisKind::Time ? ChartDrawing::XAxis::Time : ChartDrawing::XAxis::Number;
    drawing.xTitle = x_->currentText();
    // The same walk over the checked items as in ChosenY, so series s here is the one whose points
    // are in (*series_)[s].
    for (int i = 0; i < y_->count(); ++i)
        if (y_->item(i)->checkState() == Qt::Checked)
            drawing.series.append({y_->item(i)->text(), {}, {}});

    // Assigning to a thread that is still joinable would end the program; this waits for the
    // previous reduction to finish.
    if (reducer_.joinable())
        reducer_.join();
    // The generation and the plot width are taken here, on the window's thread; the reducing
    // thread works with its copies and does not touch the widgets.
    const std::uint64_t generation = ++generation_;
    const std::size_t columns = std::size_t(std::max(canvas_->PlotWidth(), 100));
    // The points are reduced and made the toolkit's off the window's thread;
    // the drawing comes back to it as a queued call.
    reducer_ = std::thread([this, generation, columns, drawing = std::move(drawing),
                            series = std::shared_ptr<const std::vector<ChartSeries>>(series_)]() mutable {
        ChartBounds all;
        const bool time = drawing.xAxis == ChartDrawing::XAxis::Time;
        for (std::size_t s = 0; s < series->size(); ++s) {
            const ChartSeries& one = (*series)[s];
            // A series without points is left out of the common range. For the others two corners
            // are enough: Y from 2 to 5 and from 3 to 9 gives 2 to 9.
            if (!one.bounds.empty) {
                all.Add({one.bounds.minX, one.bounds.minY});
                all.Add({one.bounds.maxX, one.bounds.maxY});
            }
            const std::vector<ChartPoint> reduced = ReducePoints(one.points, one.bounds, columns);
            QList<QPointF>& points = drawing.series[qsizetype(s)].points;
            points.reserve(qsizetype(reduced.size()));
            for (const ChartPoint& p : reduced)
                points.append(QPointF(time ? LocalMilliseconds(p.x) : p.x, p.y));
        }
        // The limits get the same conversion as the points, or the axis would be shifted against
        // them by the zone's offset from UTC.
        drawing.minX = time ? LocalMilliseconds(all.minX) : all.minX;
        drawing.maxX = time ? LocalMilliseconds(all.maxX) : all.maxX;
        drawing.minY = all.minY;
        drawing.maxY = all.maxY;
        QMetaObject::invokeMethod(
            this,
            [this, generation, drawing = std::move(drawing)] {
                // Restart, a later Redraw or DrawBars has raised the number since: this drawing
                // shows an outdated choice and is dropped.
                if (generation != generation_)
                    return;
                canvas_->Draw(drawing);
                // If more rows are waiting to be read, the drawing is shown but does not count as
                // the final one.
                upToDate_ = !readScheduled_;
                Q_EMIT Drawn();
            },
            Qt::QueuedConnection);
    });
}

// Bars need no reduction, so they are read and drawn in one go on the window's thread, for at most
// kMaxBars rows.
void TChartPage::DrawBars()
{
    if (!canvas_)
        return;
    ChartDrawing drawing;
    drawing.kind = ChartDrawing::Kind::Bar;
    drawing.xTitle = x_->currentText();
    const std::size_t shown = RowsShown();
    const std::size_t rows = std::min(shown, kMaxBars);
    const std::size_t x = std::size_t(x_->currentData().toInt());
    ChartBounds bounds;
    // Zero is put in the range so that the bars have their base on the axis: values 5 and 8 give 0
    // to 8.
    bounds.Add({0, 0});
    for (std::size_t row = 0; row < rows; ++row)
        drawing.categories << ToQString(CategoryOf(query_->Cell(SourceRow(row), x)));
    for (int i = 0; i < y_->count(); ++i) {
        if (y_->item(i)->checkState() != Qt::Checked)
            continue;
        ChartDrawing::Series series{y_->item(i)->text(), {}, {}};
        const std::size_t column = std::size_t(y_->item(i)->data(Qt::UserRole).toInt());
        for (std::size_t row = 0; row < rows; ++row) {
            // A cell without a number becomes 0 instead of being skipped, which keeps the later
            // values under their own categories.
            const double value = ValueOf(query_->Cell(SourceRow(row), column), AxisKind::Number).value_or(0);
            series.bars << value;
            bounds.Add({0, value});
        }
        drawing.series << series;
    }
    drawing.minY = bounds.minY;
    drawing.maxY = bounds.maxY;
    note_->setText(shown > kMaxBars ? QStringLiteral("Słupki pierwszych %1 wierszy.").arg(kMaxBars) : QString());
    // A line or scatter drawing still coming from the reducing thread would otherwise replace
    // these bars.
    ++generation_;
    canvas_->Draw(drawing);
    readRows_ = shown;
    ordered_ = model_ && model_->Order();
    upToDate_ = true;
    Q_EMIT Drawn();
}

// The format follows from the path. The image is made in memory first, so a missing canvas or SVG
// support throws before SaveChartImage is called.
void TChartPage::SaveTo(const QString& path)
{
    if (!canvas_)
        throw Exception("Wykresy są niedostępne.");
    const std::string target = path.toStdString();
    QByteArray bytes;
    if (ImageTypeOf(target) == ChartImageType::Svg) {
        if (!canvas_->WritesSvg())
            throw Exception("Ten program nie zapisuje wykresów w formacie SVG.");
        bytes = canvas_->Svg();
    } else {
        const QImage image = canvas_->Widget()->grab().toImage();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    SaveChartImage(target, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void TChartPage::SaveAsked()
{
    QString filters = QStringLiteral("Obraz PNG (*.png)");
    if (canvas_ && canvas_->WritesSvg())
        filters += QStringLiteral(";;Rysunek SVG (*.svg)");
    QString chosen;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz wykres"), QString(), filters, &chosen);
    if (path.isEmpty())
        return;
    // A name typed without an extension gets the one of the chosen filter: "wykres" under the SVG
    // filter becomes "wykres.svg". The extension matters because SaveTo goes by the path alone.
    if (QFileInfo(path).suffix().isEmpty())
        path += chosen.contains(QStringLiteral("svg")) ? QStringLiteral(".svg") : QStringLiteral(".png");
    try {
        SaveTo(path);
    } catch (const std::exception& e) {
        // A failed save is reported over the page, and the chart stays as it was.
        ShowErrorBox(this, e.what());
    }
}

} // namespace vostrel
