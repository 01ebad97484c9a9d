// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a result in the grid, on SQLite and PostgreSQL: numbers drawn at
// the right of their cells and titles, read back from the drawn grid.
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/PixelContrast.h"

#include <QHeaderView>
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
};

QTEST_MAIN(ResultCellsTest)
#include "ResultCellsTest.moc"
