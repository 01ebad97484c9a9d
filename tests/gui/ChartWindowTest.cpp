// SPDX-License-Identifier: GPL-3.0-or-later
// The "Wykres" page against PostgreSQL: a result of dates and amounts drawn
// on a time axis with the ranges of the rows read, following the rows after
// Ctrl+End, and its PNG and SVG files read back by Qt's own readers.
#include "app/ChartCommand.h"
#include "app/ChartPage.h"
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/PageControl.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"
#include "workbench/engine/Query.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QSvgRenderer>
#include <QTest>
#include <QValueAxis>

using namespace vostrel;
using namespace vostrel::test;

namespace {

// A thousand days from 2024-01-01, an amount each: a slow saw with one peak
// and one trough, far from the first rows.
constexpr int kRows = 1000;
const char* const kDatesAndAmounts =
    "select date '2024-01-01' + i as dzien,"
    " (case when i = 640 then 5000 when i = 870 then -300 else i % 50 end)::numeric(10,2) as kwota,"
    " i * 2 as podwojone"
    " from generate_series(0, 999) as i order by i";

struct ChartWindow : FormFixture {
    ChartWindow()
    {
        for (int i = 0; i < 4; ++i)
            ticks.Push({0, 1});
        form->resize(1000, 700);
        form->show();
        const DataSourceLogin source = PostgresLogin();
        w.AliasEdt->setText(source.alias);
        w.UserEdt->setText(source.user);
        w.PassEdt->setText(source.password);
    }
    TMainForm& w = *form;
    ModalCloser closer{form.get()};

    QStringList Captions() const { return PageCaptions(w); }
    TChartPage* Page() const { return w.Charts->Page(); }
    QChart* Chart() const
    {
        auto* view = Page()->findChild<QChartView*>();
        return view ? view->chart() : nullptr;
    }
    template <class Axis>
    Axis* AxisOf(Qt::Orientation orientation) const
    {
        const QList<QAbstractAxis*> axes = Chart()->axes(orientation);
        return axes.isEmpty() ? nullptr : qobject_cast<Axis*>(axes.front());
    }
};

double AmountOf(int i) { return i == 640 ? 5000 : i == 870 ? -300 : i % 50; }

} // namespace

class ChartWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(!SqliteDsn().isEmpty(), "run the tests through ./test"); }

    void datesAndAmountsFollowTheRowsAndSave()
    {
        ChartWindow f;
        QCOMPARE(f.Captions(), (QStringList{"Dane", "Struktura", "Historia"}));
        f.w.SQLMmo->SetText(QString::fromLatin1(kDatesAndAmounts));
        f.w.acQuery->trigger();
        QTRY_VERIFY(f.w.Q.Active());
        const int first = int(f.w.Q.RecordCount());
        QVERIFY(first < 640);

        f.w.acChart->trigger();
        QVERIFY(f.Page());
        QCOMPARE(f.Captions(), (QStringList{"Dane", "Struktura", "Historia", "Wykres"}));
        QCOMPARE(f.w.PageControl1->currentWidget(), f.Page());
        QVERIFY2(f.Page()->Canvas(), qPrintable(f.Page()->findChild<QLabel*>()->text()));
        // X is the first column, Y the first numeric one after it.
        QCOMPARE(f.Page()->XColumn()->currentText(), QStringLiteral("dzien"));
        QCOMPARE(f.Page()->YColumns()->count(), 2);
        QCOMPARE(f.Page()->YColumns()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(f.Page()->YColumns()->item(1)->checkState(), Qt::Unchecked);
        QTRY_VERIFY(f.Page()->UpToDate());

        const QDate start(2024, 1, 1);
        auto checkRanges = [&](int rows) {
            auto* x = f.AxisOf<QDateTimeAxis>(Qt::Horizontal);
            auto* y = f.AxisOf<QValueAxis>(Qt::Vertical);
            QVERIFY(x && y);
            QCOMPARE(x->min(), start.startOfDay());
            QCOMPARE(x->max(), start.addDays(rows - 1).startOfDay());
            double least = AmountOf(0), greatest = AmountOf(0);
            for (int i = 1; i < rows; ++i)
                least = std::min(least, AmountOf(i)), greatest = std::max(greatest, AmountOf(i));
            QCOMPARE(y->min(), least);
            QCOMPARE(y->max(), greatest);
            QCOMPARE(f.Chart()->series().size(), 1);
            auto* line = qobject_cast<QLineSeries*>(f.Chart()->series().front());
            QVERIFY(line);
            QCOMPARE(line->name(), QStringLiteral("kwota"));
            QVERIFY(line->count() > 0 && line->count() <= rows);
        };
        checkRanges(first);

        // Ctrl+End reads every row: the chart follows, with the peak and the trough.
        f.w.PageControl1->setCurrentIndex(0);
        f.w.DBGrid1->setFocus();
        QTest::keyClick(f.w.DBGrid1, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(int(f.w.Q.RecordCount()), kRows);
        QTRY_VERIFY(f.Page()->UpToDate());
        checkRanges(kRows);

        // A filter in the grid: the chart draws the rows the grid shows, and all of them again after.
        QVERIFY(f.w.DataSource1->Arrange(-1, Qt::AscendingOrder, RowSearch{"2024-02", 0, false}));
        QTRY_VERIFY(f.Page()->UpToDate());
        QCOMPARE(f.AxisOf<QDateTimeAxis>(Qt::Horizontal)->min(), QDate(2024, 2, 1).startOfDay());
        QCOMPARE(f.AxisOf<QDateTimeAxis>(Qt::Horizontal)->max(), QDate(2024, 2, 29).startOfDay());
        QVERIFY(f.w.DataSource1->Arrange(-1, Qt::AscendingOrder, std::nullopt));
        QTRY_VERIFY(f.Page()->UpToDate());
        checkRanges(kRows);

        // A second Y column is a second series; bars take the dates as categories.
        f.w.PageControl1->setCurrentWidget(f.Page());
        f.Page()->YColumns()->item(1)->setCheckState(Qt::Checked);
        QTRY_VERIFY(f.Page()->UpToDate());
        QCOMPARE(f.Chart()->series().size(), 2);
        f.Page()->KindBox()->setCurrentIndex(1);
        QTRY_VERIFY(f.Page()->UpToDate());
        auto* categories = f.AxisOf<QBarCategoryAxis>(Qt::Horizontal);
        QVERIFY(categories);
        QCOMPARE(categories->count(), int(TChartPage::kMaxBars));
        QCOMPARE(categories->at(0), QStringLiteral("2024-01-01"));
        f.Page()->KindBox()->setCurrentIndex(0);
        QTRY_VERIFY(f.Page()->UpToDate());

        // The files, read back by Qt's readers.
        const QString png = f.dir.filePath(QStringLiteral("wykres.png"));
        const QString svg = f.dir.filePath(QStringLiteral("wykres.svg"));
        f.Page()->SaveTo(png);
        f.Page()->SaveTo(svg);
        QImageReader reader(png);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), f.Page()->Canvas()->Widget()->size() * f.Page()->devicePixelRatio());
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBox().size(), f.Page()->Canvas()->Widget()->size());
    }
};

QTEST_MAIN(ChartWindowTest)
#include "ChartWindowTest.moc"
