// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a result in the grid, on SQLite, PostgreSQL and MariaDB: numbers
// drawn at the right of their cells and titles, read back from the drawn
// grid; the selection's sums, exact on decimals, a cell chosen twice summed
// once, and summed off the window's thread when large; the value pane with
// JSON and XML folded at the margin, a picture, other bytes, NULL and the
// empty text, a cut value, a value saved back byte for byte, and the pane
// following the result pages of a script.
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/ResultPages.h"
#include "app/SelectionSums.h"
#include "app/SyntaxMemo.h"
#include "app/ValuePane.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/PixelContrast.h"

#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QItemSelection>
#include <QJsonDocument>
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
        // Active, so that the focus can be read.
        form->activateWindow();
        active = QTest::qWaitForWindowActive(form.get());
        ticks.Push({0, 1, 0, 1, 0, 1});
        form->AliasEdt->setText(source.alias);
        form->UserEdt->setText(source.user);
        form->PassEdt->setText(source.password);
        form->SQLMmo->SetText(sql);
        form->acQuery->trigger();
    }
    bool active = false;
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

// The lines of code a fold leaves shown.
QStringList ShownLines(QsciScintilla& code)
{
    QStringList lines;
    for (int line = 0; line < code.lines(); ++line) {
        if (code.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line))
            lines << code.text(line).chopped(code.text(line).endsWith('\n') ? 1 : 0);
    }
    return lines;
}

// A click on the fold margin beside line, as the user folds or unfolds it.
void ClickFoldMargin(QsciScintilla& code, int line)
{
    // Drawn first, as the user sees it before a click.
    QApplication::processEvents();
    const long position = code.positionFromLineIndex(line, 0);
    const int y = int(code.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) +
                  int(code.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line)) / 2;
    const int x = code.marginWidth(0) + code.marginWidth(1) + code.marginWidth(2) / 2;
    QTest::mouseClick(code.viewport(), Qt::LeftButton, {}, QPoint(x, y));
}

} // namespace

class ResultCellsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!SqliteDsn().isEmpty() && !PostgresLogin().alias.isEmpty() && !MariaLogin().alias.isEmpty(),
                 "run the tests through ./test");
    }

    void engines_data()
    {
        QTest::addColumn<QString>("engine");
        for (const char* engine : {"sqlite", "postgres", "mariadb"})
            QTest::newRow(engine) << QString::fromLatin1(engine);
    }

    void numbersStandAtTheRightOfTheirCellsAndTitles_data() { engines_data(); }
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
        QTest::addColumn<QString>("overlapping");
        // SQLite keeps 0.10 as the double 0.1, which its driver writes "0.1".
        QTest::newRow("sqlite") << QStringLiteral("sqlite")
                                << QStringLiteral("Zaznaczono: 10 · liczb: 10 · suma: 1.0 · średnia: 0.1 · "
                                                  "najmniejsza: 0.1 · największa: 0.1")
                                << QStringLiteral("Zaznaczono: 30 · liczb: 20 · suma: 56.0 · średnia: 2.8 · "
                                                  "najmniejsza: 0.1 · największa: 10")
                                << QStringLiteral("Zaznaczono: 15 · liczb: 15 · suma: 16.0 · średnia: 1.067 · "
                                                  "najmniejsza: 0.1 · największa: 5");
        for (const char* engine : {"postgres", "mariadb"})
            QTest::newRow(engine) << QString::fromLatin1(engine)
                                  << QStringLiteral("Zaznaczono: 10 · liczb: 10 · suma: 1.00 · średnia: 0.10 · "
                                                    "najmniejsza: 0.10 · największa: 0.10")
                                  << QStringLiteral("Zaznaczono: 30 · liczb: 20 · suma: 56.00 · średnia: 2.80 · "
                                                    "najmniejsza: 0.10 · największa: 10")
                                  << QStringLiteral("Zaznaczono: 15 · liczb: 15 · suma: 16.00 · średnia: 1.0667 · "
                                                    "najmniejsza: 0.10 · największa: 5");
    }
    void theSelectedCellsAreSummedExactly()
    {
        QFETCH(QString, engine);
        QFETCH(QString, tenths);
        QFETCH(QString, all);
        QFETCH(QString, overlapping);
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
        // Ranges over the same cells, as Ctrl+click and Ctrl+drag add them:
        // a cell chosen twice is one cell, counted and summed once.
        QItemSelection twice(model.index(0, 0), model.index(4, 1));
        twice.select(model.index(3, 1), model.index(9, 1));
        twice.select(model.index(2, 0), model.index(2, 0));
        grid.selectionModel()->select(twice, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(grid.selectionModel()->selection().size(), 3);
        QTRY_COMPARE(line->text(), overlapping);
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

    void aLargeSelectionIsSummedOffTheWindowsThread_data() { engines_data(); }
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

    void theValuePaneShowsTheCurrentCellWhole_data() { engines_data(); }
    void theValuePaneShowsTheCurrentCellWhole()
    {
        QFETCH(QString, engine);
        CellsWindow f(LoginOf(engine), QStringLiteral("select id, t, b from value_cells order by id"));
        QCOMPARE(f.closer.boxes.size(), 0u);
        TDBGrid& grid = *f.w.DBGrid1;
        const QAbstractItemModel& model = *grid.model();
        TValuePane& pane = *f.w.ValuePane();
        grid.setFocus();
        grid.setCurrentIndex(model.index(0, 1));
        QTest::keyClick(&grid, Qt::Key_Return, Qt::ShiftModifier);
        QTRY_VERIFY(pane.isVisible());
        QVERIFY(pane.geometry().left() >= grid.geometry().right());
        // The grid keeps the cell asked for and the focus: the pane beside it
        // follows the cell as the keys move it.
        QCOMPARE(grid.currentIndex(), model.index(0, 1));
        QVERIFY(f.active);
        QVERIFY(grid.hasFocus());

        // JSON indented, its array folded at the margin; the copy and the
        // save take the value as held.
        const QByteArray json = R"({"a": [1, 2], "b": {"c": "ż"}})";
        QsciScintilla& code = *pane.Code();
        QCOMPARE(pane.Shown(), &code);
        const QString indented = QString::fromUtf8(QJsonDocument::fromJson(json).toJson());
        QCOMPARE(code.text(), indented);
        QCOMPARE(ShownLines(code), indented.split('\n'));
        QVERIFY2(
            pane.Info()->text().contains(
                QStringLiteral("znaki: %1, bajty: %2 · JSON").arg(QString::fromUtf8(json).size()).arg(json.size())),
            qPrintable(pane.Info()->text()));
        ClickFoldMargin(code, 1);
        QCOMPARE(ShownLines(code),
                 (QStringList{"{", R"(    "a": [)", R"(    "b": {)", R"(        "c": "ż")", "    }", "}", ""}));
        QApplication::clipboard()->clear();
        pane.findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)->click();
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8(json));
        const QString jsonPath = f.dir.filePath(QStringLiteral("value.json"));
        pane.SaveTo(jsonPath);
        QFile jsonSaved(jsonPath);
        QVERIFY(jsonSaved.open(QIODevice::ReadOnly));
        QCOMPARE(jsonSaved.readAll(), json);

        // The pane follows the current cell: XML indented, its levels folding too.
        grid.setCurrentIndex(model.index(1, 1));
        QCOMPARE(pane.Shown(), &code);
        QVERIFY2(code.text().contains(QStringLiteral("\n  <a x=\"1\">t</a>\n  <b/>\n</r>")), qPrintable(code.text()));
        ClickFoldMargin(code, 0);
        QCOMPARE(ShownLines(code).first(), QStringLiteral("<r>"));
        QCOMPARE(ShownLines(code).size(), 2);
        // NULL apart from the empty text, both plain text.
        grid.setCurrentIndex(model.index(2, 1));
        QCOMPARE(pane.Text()->toPlainText(), QStringLiteral("NULL"));
        QVERIFY(pane.Info()->text().endsWith(QStringLiteral(": NULL")));
        grid.setCurrentIndex(model.index(3, 1));
        QCOMPARE(pane.Text()->toPlainText(), QString());
        QVERIFY2(pane.Info()->text().contains(QStringLiteral("znaki: 0, bajty: 0")), qPrintable(pane.Info()->text()));

        // A picture, and saved back byte for byte.
        const QByteArray png = QByteArray::fromHex(
            "89504E470D0A1A0A0000000D49484452000000030000000208020000001216F14D0000001049444154789C63F8CFC000410C701600"
            "41D205FB87F0B9480000000049454E44AE426082");
        grid.setCurrentIndex(model.index(2, 2));
        QCOMPARE(pane.Shown(), pane.Picture());
        QVERIFY2(pane.Info()->text().contains(QStringLiteral("obraz 3 × 2 px")), qPrintable(pane.Info()->text()));
        const QString path = f.dir.filePath(QStringLiteral("value.png"));
        pane.SaveTo(path);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), png);
        QImage read;
        QVERIFY(read.load(path));
        QCOMPARE(read.size(), QSize(3, 2));

        // Other bytes as a hex view.
        grid.setCurrentIndex(model.index(3, 2));
        QCOMPARE(pane.Shown(), pane.Hex());
        QCOMPARE(pane.Hex()->LineText(0).simplified(), QStringLiteral("00000000 00 FF 10 AB 7F 80 01 FE ........"));
        // A failed save says so with its path.
        const QString nowhere = f.dir.filePath(QStringLiteral("no such folder/value.bin"));
        pane.SaveTo(nowhere);
        QTRY_COMPARE(f.closer.boxes.size(), 1u);
        QVERIFY2(f.closer.boxes[0].text.contains(nowhere), qPrintable(f.closer.boxes[0].text));

        // Esc in the pane closes it.
        pane.Hex()->setFocus();
        QTest::keyClick(pane.Hex(), Qt::Key_Escape);
        QVERIFY(!pane.isVisible());
        // A double-click on a cell opens it on that cell.
        const QRect cell = grid.visualRect(model.index(1, 1));
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(pane.isVisible());
        QVERIFY(pane.Info()->text().contains(QStringLiteral("XML")));
        // Esc in the indented text closes it too.
        code.setFocus();
        QTest::keyClick(&code, Qt::Key_Escape);
        QVERIFY(!pane.isVisible());
    }

    void theValuePaneFollowsTheResultPagesOfAScript_data() { engines_data(); }
    void theValuePaneFollowsTheResultPagesOfAScript()
    {
        QFETCH(QString, engine);
        CellsWindow f(LoginOf(engine), QStringLiteral("select id from value_cells where id = 1"));
        for (int i = 0; i < 20; ++i)
            f.ticks.Push({0, 1});
        f.w.SQLMmo->SetText(QStringLiteral("select t from value_cells where id = 1;\n"
                                           "select b from value_cells where id = 4;"));
        f.w.acScript->trigger();
        QCOMPARE(f.closer.boxes.size(), 0u);
        const std::vector<ResultPages::Page> pages = f.w.Pages->All();
        QCOMPARE(pages.size(), 2u);
        TValuePane& pane = *f.w.ValuePane();
        pages[0].grid->setCurrentIndex(pages[0].model->index(0, 0));
        // Opened on the second page's bytes.
        f.w.Pages->Show(pages[1]);
        TDBGrid& second = *pages[1].grid;
        second.setFocus();
        second.setCurrentIndex(pages[1].model->index(0, 0));
        QTest::keyClick(&second, Qt::Key_Return, Qt::ShiftModifier);
        QTRY_VERIFY(pane.isVisible());
        QCOMPARE(pane.Shown(), pane.Hex());
        QCOMPARE(pane.Hex()->LineText(0).simplified(), QStringLiteral("00000000 00 FF 10 AB 7F 80 01 FE ........"));
        // "Dane" shown: the pane beside its grid, on its cell.
        f.w.Pages->Show(pages[0]);
        QTRY_VERIFY(pane.isVisible());
        QCOMPARE(pane.parentWidget(), pages[0].grid->parentWidget());
        QCOMPARE(pane.Shown(), pane.Code());
        QVERIFY2(pane.Info()->text().startsWith(QStringLiteral("t: ")), qPrintable(pane.Info()->text()));
        QVERIFY(pane.Info()->text().contains(QStringLiteral("JSON")));
        // And back.
        f.w.Pages->Show(pages[1]);
        QTRY_VERIFY(pane.isVisible());
        QCOMPARE(pane.parentWidget(), second.parentWidget());
        QCOMPARE(pane.Shown(), pane.Hex());
    }

    void aValueCutAtBlobSizeSaysSo_data() { engines_data(); }
    void aValueCutAtBlobSizeSaysSo()
    {
        QFETCH(QString, engine);
        CellsWindow f(LoginOf(engine), QStringLiteral("select t from longvals where id = 1"));
        TDBGrid& grid = *f.w.DBGrid1;
        grid.setCurrentIndex(grid.model()->index(0, 0));
        f.w.acShowValue->trigger();
        TValuePane& pane = *f.w.ValuePane();
        QTRY_VERIFY(pane.isVisible());
        QVERIFY2(pane.Info()->text().contains(QStringLiteral("[… cut at 999 KB]")), qPrintable(pane.Info()->text()));
        QCOMPARE(pane.Text()->toPlainText().size(), qsizetype(f.w.DB.BlobSizeBytes()));
    }
};

QTEST_MAIN(ResultCellsTest)
#include "ResultCellsTest.moc"
