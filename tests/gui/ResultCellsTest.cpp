// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a result in the grid, on SQLite and PostgreSQL: numbers drawn at
// the right of their cells and titles, read back from the drawn grid; the
// selection's sums, exact on decimals, and summed off the window's thread
// when large.
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/SelectionSums.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/PixelContrast.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QTest>

using namespace vostrel;
using namespace vostrel::test;

namespace {

struct CellsWindow : FormFixture {
    CellsWindow(const DataSourceLogin& source, const QString& sql)
    {
        form->resize(1000, 700);
        form->show();
        ticks.Push({0, 1, 0, 1, 0, 1});
        form->AliasEdt->setText(source.alias);
        form->UserEdt->setText(source.user);
        form->PassEdt->setText(source.password);
        form->SQLMmo->SetText(sql);
        form->acQuery->trigger();
    }
    TMainForm& w = *form;
    ModalCloser closer{form.get()};
};

// Where the ink of region stands: -1 at its left, 1 at its right, 0 when
// neither side is plainly nearer (or there is no ink).
int InkSide(const QImage& picture, const QRect& region)
{
    const QRect ink = InkBounds(picture, region);
    if (ink.isEmpty())
        return 0;
    const int left = ink.left() - region.left();
    const int right = region.right() - ink.right();
    if (left < 12 && right > 3 * left + 20)
        return -1;
    if (right < 12 && left > 3 * right + 20)
        return 1;
    return 0;
}

} // namespace

class ResultCellsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!SqliteDsn().isEmpty() && !PostgresLogin().alias.isEmpty(), "run the tests through ./test");
    }

    void numbersStandAtTheRightOfTheirCellsAndTitles_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }
    void numbersStandAtTheRightOfTheirCellsAndTitles()
    {
        QFETCH(QString, engine);
        CellsWindow f(LoginOf(engine), QStringLiteral("select id, amount, label from amounts order by id"));
        QCOMPARE(f.closer.boxes.size(), 0u);
        TDBGrid& grid = *f.w.DBGrid1;
        QCOMPARE(grid.model()->columnCount(), 3);
        for (int c = 0; c < 3; ++c)
            grid.setColumnWidth(c, 200);
        QApplication::processEvents();
        const QImage cells = grid.viewport()->grab().toImage();
        QHeaderView& header = *grid.horizontalHeader();
        const QImage titles = header.grab().toImage();
        const int expected[] = {1, 1, -1}; // the integer, the decimal, the text
        for (int c = 0; c < 3; ++c) {
            const QRect cell = InDevicePixels(cells, grid.visualRect(grid.model()->index(0, c)).adjusted(1, 1, -2, -2));
            QCOMPARE(InkSide(cells, cell), expected[c]);
            const QRect title = InDevicePixels(
                titles, QRect(header.sectionViewportPosition(c), 0, header.sectionSize(c), header.height())
                            .adjusted(1, 1, -2, -2));
            QCOMPARE(InkSide(titles, title), expected[c]);
        }
    }

    void theSelectedCellsAreSummedExactly_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("tenths");
        QTest::addColumn<QString>("all");
        // SQLite keeps 0.10 as the double 0.1, which its driver writes "0.1".
        QTest::newRow("sqlite") << QStringLiteral("sqlite")
                                << QStringLiteral("Zaznaczono: 10 · liczb: 10 · suma: 1.0 · średnia: 0.1 · "
                                                  "najmniejsza: 0.1 · największa: 0.1")
                                << QStringLiteral("Zaznaczono: 30 · liczb: 20 · suma: 56.0 · średnia: 2.8 · "
                                                  "najmniejsza: 0.1 · największa: 10");
        QTest::newRow("postgres") << QStringLiteral("postgres")
                                  << QStringLiteral("Zaznaczono: 10 · liczb: 10 · suma: 1.00 · średnia: 0.10 · "
                                                    "najmniejsza: 0.10 · największa: 0.10")
                                  << QStringLiteral("Zaznaczono: 30 · liczb: 20 · suma: 56.00 · średnia: 2.80 · "
                                                    "najmniejsza: 0.10 · największa: 10");
    }
    void theSelectedCellsAreSummedExactly()
    {
        QFETCH(QString, engine);
        QFETCH(QString, tenths);
        QFETCH(QString, all);
        CellsWindow f(LoginOf(engine), QStringLiteral("select id, amount, label from amounts order by id"));
        TDBGrid& grid = *f.w.DBGrid1;
        QLabel* line = f.w.Sums->LineOf(&grid);
        QVERIFY(line);
        QCOMPARE(line->text(), QString());
        const QAbstractItemModel& model = *grid.model();
        grid.selectionModel()->select(QItemSelection(model.index(0, 1), model.index(9, 1)),
                                      QItemSelectionModel::ClearAndSelect);
        QTRY_COMPARE(line->text(), tenths);
        // The texts and the NULL among them are counted, not summed.
        grid.selectionModel()->select(QItemSelection(model.index(0, 0), model.index(9, 2)),
                                      QItemSelectionModel::ClearAndSelect);
        QTRY_COMPARE(line->text(), all);
        QVERIFY(line->isVisible());
        QVERIFY(line->geometry().top() >= grid.geometry().bottom());
        // In the order shown: the two rows at the top after a descending sort.
        grid.setCurrentIndex(model.index(0, 0));
        grid.SortCurrentColumn(Qt::DescendingOrder);
        QTRY_COMPARE(model.index(0, 0).data().toString(), QStringLiteral("10"));
        grid.selectionModel()->select(QItemSelection(model.index(0, 0), model.index(1, 0)),
                                      QItemSelectionModel::ClearAndSelect);
        QTRY_COMPARE(line->text(), QStringLiteral("Zaznaczono: 2 · liczb: 2 · suma: 19 · średnia: 9.5 · "
                                                  "najmniejsza: 9 · największa: 10"));
        grid.clearSelection();
        QTRY_COMPARE(line->text(), QString());
    }

    void aLargeSelectionIsSummedOffTheWindowsThread_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }
    void aLargeSelectionIsSummedOffTheWindowsThread()
    {
        QFETCH(QString, engine);
        CellsWindow f(LoginOf(engine), QStringLiteral("select id, amount from plan_orders order by id"));
        TDBGrid& grid = *f.w.DBGrid1;
        f.w.DataSource1->FetchAll();
        QTRY_COMPARE(grid.model()->rowCount(), 20000);
        QLabel* line = f.w.Sums->LineOf(&grid);
        grid.selectAll();
        QApplication::processEvents();
        long long sum = 0;
        for (long long i = 1; i <= 20000; ++i)
            sum += i + i % 977;
        QString average = QString::number(double(sum) / 40000, 'f', 2);
        while (average.endsWith(QLatin1Char('0')))
            average.chop(1);
        if (average.endsWith(QLatin1Char('.')))
            average.chop(1);
        const QString done = QStringLiteral("Zaznaczono: 40000 · liczb: 40000 · suma: %1 · średnia: %2 · "
                                            "najmniejsza: 0 · największa: 20000")
                                 .arg(sum)
                                 .arg(average);
        QVERIFY2(line->text() == QStringLiteral("Zaznaczono: 40000 · …") || line->text() == done,
                 qPrintable(line->text()));
        QTRY_COMPARE(line->text(), done);
    }
};

QTEST_MAIN(ResultCellsTest)
#include "ResultCellsTest.moc"
