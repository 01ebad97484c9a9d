// SPDX-License-Identifier: GPL-3.0-or-later
// "Zapisz jako…" in its CSV formats as the user runs it: the grid's context menu, the save
// dialog, the export through the engine thread with its progress window.
// Every file is read back by Python's csv module, cell by cell; a cancelled
// export and failing ones leave the old file as it was and nothing else.
// The copy puts an HTML table beside the tab-separated text, of the values
// as the export writes them, and a large one can be watched and stopped.
#include "app/Application.h"
#include "app/Controls.h"
#include "app/EventLoopWaiter.h"
#include "app/MainUnit.h"
#include "app/ProgressWindow.h"
#include "app/QueryGrid.h"
#include "app/ResultSaveDialog.h"
#include "app/SyntaxMemo.h"
#include "tests/support/Blocker.h"
#include "tests/support/CsvCases.h"
#include "tests/support/GuiSupport.h"
#include "workbench/engine/Database.h"
#include "workbench/texts/Texts.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QItemSelection>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <functional>
#include <memory>

using namespace vostrel;
using namespace vostrel::test;

namespace {

// The text as an SQL expression: quoted runs, with each control character
// joined in by the engine's chr or char.
QString SqlText(const std::string& text, bool postgres)
{
    QStringList parts;
    QString run;
    for (const QChar c : QString::fromStdString(text)) {
        if (c.unicode() >= 32) {
            run += c == QLatin1Char('\'') ? QStringLiteral("''") : QString(c);
            continue;
        }
        if (!run.isEmpty())
            parts << QLatin1Char('\'') + run + QLatin1Char('\'');
        run.clear();
        parts
            << QStringLiteral("%1(%2)").arg(postgres ? QStringLiteral("chr") : QStringLiteral("char")).arg(c.unicode());
    }
    if (!run.isEmpty() || parts.isEmpty())
        parts << QLatin1Char('\'') + run + QLatin1Char('\'');
    return parts.join(QStringLiteral(" || "));
}

// One row: the awkward values, each in a column of its name, then NULL and
// the empty text between two plain values, a value past BLOB SIZE, binary
// data, a number and a date.
QString AwkwardRow(bool postgres)
{
    QStringList columns;
    for (const auto& value : kAwkwardCsvValues)
        columns << SqlText(value.text, postgres) + QStringLiteral(" as ") + QLatin1String(value.name);
    const QString big = postgres ? QStringLiteral("repeat('x', 1200000)")
                                 : QStringLiteral("replace(hex(zeroblob(600000)), '0', 'x')");
    const QString bin = postgres ? QStringLiteral("'\\x00ff10ab'::bytea") : QStringLiteral("l.b");
    const QString date = postgres ? QStringLiteral("date '2024-02-29'") : QStringLiteral("date('2024-02-29')");
    return QStringLiteral("select %1, 'x' as x1, null as nul, '' as empty, 'y' as x2, "
                          "%2 as big, %3 as bin, 12345.5 as num, %4 as dt%5")
        .arg(columns.join(QStringLiteral(", ")), big, bin, date,
             // A column of a table, so that the driver knows it for binary.
             postgres ? QString() : QStringLiteral(" from longvals l where l.id = 2"));
}

// The header: the awkward values' names, then those of the other columns.
QStringList AwkwardNames()
{
    QStringList names;
    for (const auto& value : kAwkwardCsvValues)
        names << QLatin1String(value.name);
    return names + QStringList{QStringLiteral("x1"),  QStringLiteral("nul"), QStringLiteral("empty"),
                               QStringLiteral("x2"),  QStringLiteral("big"), QStringLiteral("bin"),
                               QStringLiteral("num"), QStringLiteral("dt")};
}

// The texts the file holds up to the value past BLOB SIZE.
QStringList AwkwardTexts()
{
    QStringList texts;
    for (const auto& value : kAwkwardCsvValues)
        texts << QString::fromStdString(value.text);
    return texts + QStringList{QStringLiteral("x"), QString(), QString(), QStringLiteral("y")};
}

// The cells of path as Python's csv module reads them.
QList<QStringList> ReadBack(const QString& path, CsvFormat format)
{
    QList<QStringList> rows;
    for (const auto& cells : ReadCsvCells(path.toStdString(), format)) {
        QStringList row;
        for (const std::string& cell : cells)
            row << QString::fromStdString(cell);
        rows << row;
    }
    return rows;
}

struct ExportWindow : FormFixture {
    explicit ExportWindow(const DataSourceLogin& source, const QString& sql)
    {
        form->show();
        ticks.Push({0, 1, 0, 1, 0, 1});
        form->AliasEdt->setText(source.alias);
        form->UserEdt->setText(source.user);
        form->PassEdt->setText(source.password);
        form->SQLMmo->SetText(sql);
        form->acQuery->trigger();
    }
    // Runs the window's command with the dialog filled in.
    void Save(const QString& path, CsvFormat format = CsvFormat::Comma, bool quoteAll = false)
    {
        DialogFiller filler(path, format, quoteAll);
        w.acSaveResult->trigger();
        QCOMPARE(filler.shown, 1);
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    TMainForm& w = *form;
    ModalCloser closer{form.get()};
};

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class CsvExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!SqliteDsn().isEmpty() && !PostgresLogin().alias.isEmpty(), "run the tests through ./test");
    }

    void awkwardValuesComeBackCellByCell_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("quoteAll");
        for (const bool postgres : {false, true}) {
            const char* engine = postgres ? "postgres" : "sqlite";
            QTest::addRow("%s comma", engine) << postgres << int(CsvFormat::Comma) << false;
            QTest::addRow("%s excel", engine) << postgres << int(CsvFormat::Excel) << false;
            QTest::addRow("%s tab, quote every field", engine) << postgres << int(CsvFormat::Tab) << true;
        }
    }
    void awkwardValuesComeBackCellByCell()
    {
        QFETCH(bool, postgres);
        QFETCH(int, format);
        QFETCH(bool, quoteAll);
        ExportWindow f(postgres ? PostgresLogin() : SqliteLogin(), AwkwardRow(postgres));
        QCOMPARE(f.closer.boxes.size(), 0u);
        QCOMPARE(f.w.DataSource1->rowCount(), 1);
        const QString path = f.Path(QStringLiteral("awkward.csv"));
        f.Save(path, CsvFormat(format), quoteAll);

        // The value past BLOB SIZE is written as it is held, and the end says so.
        QCOMPARE(f.closer.boxes.size(), 1u);
        QVERIFY2(f.closer.boxes[0].text.contains(QStringLiteral("Values cut at BLOB SIZE (999 KB): 1.")),
                 qPrintable(f.closer.boxes[0].text));
        QVERIFY(f.w.LogMmo->toPlainText().contains(path + QStringLiteral(" (wiersze: 1, obcięte wartości: 1)")));

        const QList<QStringList> rows = ReadBack(path, CsvFormat(format));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], AwkwardNames());
        const QStringList& cells = rows[1];
        QCOMPARE(cells.size(), AwkwardNames().size());
        const QStringList texts = AwkwardTexts();
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(cells[i], texts[i]);
        const qsizetype big = texts.size();
        QCOMPARE(cells[big].size(), qsizetype(f.w.DB.BlobSizeBytes()));
        QCOMPARE(cells[big], QString(cells[big].size(), QLatin1Char('x')));
        QCOMPARE(cells[big + 1].toUpper(), postgres ? QStringLiteral("00FF10AB") : QStringLiteral("00FF"));
        QCOMPARE(cells[big + 2], QStringLiteral("12345.5"));
        QCOMPARE(cells[big + 3], QStringLiteral("2024-02-29"));
        // Numbers, dates and binary as the grid shows them.
        for (qsizetype i = big + 1; i < cells.size(); ++i)
            QCOMPARE(cells[i], f.w.DataSource1->index(0, int(i)).data().toString());

        // NULL and the empty text differ in the file, whatever the quoting.
        const char separator = CsvSeparator(CsvFormat(format));
        const QByteArray x = quoteAll ? "\"x\"" : "x";
        const QByteArray y = quoteAll ? "\"y\"" : "y";
        QVERIFY(Contents(path).contains(x + separator + separator + "\"\"" + separator + y));
        QCOMPARE(Contents(path).startsWith("\xEF\xBB\xBF"), CsvFormat(format) == CsvFormat::Excel);
        QCOMPARE(f.Files(), QStringList{QStringLiteral("awkward.csv")});
    }

    void theWholeResultIsWrittenAndTheGridGetsItsRows_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("sql");
        QTest::newRow("sqlite") << false
                                << QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                                  "where i < 25000) select i, 'row ' || i as name from n");
        QTest::newRow("postgres") << true
                                  << QStringLiteral("select i, 'row ' || i as name from generate_series(1, 25000) i");
    }
    void theWholeResultIsWrittenAndTheGridGetsItsRows()
    {
        QFETCH(bool, postgres);
        QFETCH(QString, sql);
        ExportWindow f(postgres ? PostgresLogin() : SqliteLogin(), sql);
        QCOMPARE(f.w.DataSource1->rowCount(), int(TQuery::kFirstBlockRows));
        const QString path = f.Path(QStringLiteral("all.csv"));
        f.Save(path);
        QCOMPARE(f.closer.boxes.size(), 0u);
        const QList<QStringList> rows = ReadBack(path, CsvFormat::Comma);
        QCOMPARE(rows.size(), 25001);
        for (int i : {1, 100, 101, 10001, 25000})
            QCOMPARE(rows[i], (QStringList{QString::number(i), QStringLiteral("row %1").arg(i)}));
        QTRY_COMPARE(f.w.DataSource1->rowCount(), 25000);
        QVERIFY(f.w.Q.AllFetched());
        QVERIFY(f.w.LogMmo->toPlainText().contains(QStringLiteral("(wiersze: 25000, obcięte wartości: 0)")));
    }

    void theContextMenuOffersCopyAndSave()
    {
        ExportWindow f(SqliteLogin(), QStringLiteral("select 'a' || char(9) || 'b' as t, 'c' || char(10) || 'd' as l, "
                                                     "'<&>' as h, null as n"));
        f.w.DBGrid1->setFocus();
        // The menu key, as the window system hands it over: a context menu
        // event from the keyboard, whose position says nothing.
        f.w.DBGrid1->setCurrentIndex(f.w.DataSource1->index(0, 1));
        f.w.DBGrid1->selectAll();
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
        QApplication::sendEvent(f.w.DBGrid1, &key);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // Under the current cell.
        const QRect current = f.w.DBGrid1->visualRect(f.w.DataSource1->index(0, 1));
        QVERIFY(menu->geometry().contains(f.w.DBGrid1->viewport()->mapToGlobal(current.center())) ||
                menu->pos() == f.w.DBGrid1->viewport()->mapToGlobal(current.center()));
        QStringList captions;
        for (QAction* action : menu->actions())
            captions << action->text();
        QCOMPARE(captions, (QStringList{QStringLiteral("Kopiuj"), QStringLiteral("Kopiuj jako"),
                                        QStringLiteral("Zapisz jako…"), QStringLiteral("Pokaż wartość"),
                                        QStringLiteral("Pokaż wykres"), QString(), QStringLiteral("Sortuj rosnąco"),
                                        QStringLiteral("Sortuj malejąco"), QStringLiteral("Kolejność z bazy danych")}));

        QApplication::clipboard()->clear();
        menu->actions()[0]->trigger();
        menu->close();
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), QStringLiteral("t\tl\th\tn\n\"a\tb\"\t\"c\nd\"\t<&>\t\n"));
        QVERIFY2(copied->html().contains(QStringLiteral("<tr><th>t</th><th>l</th><th>h</th><th>n</th></tr>")),
                 qPrintable(copied->html()));
        QVERIFY2(copied->html().contains(
                     QStringLiteral("<tr><td>a\tb</td><td>c<br>d</td><td>&lt;&amp;&gt;</td><td></td></tr>")),
                 qPrintable(copied->html()));

        // The save from the menu, opened with the right mouse button.
        const QPoint cell = f.w.DBGrid1->visualRect(f.w.DataSource1->index(0, 0)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, cell, f.w.DBGrid1->viewport()->mapToGlobal(cell));
        QApplication::sendEvent(f.w.DBGrid1->viewport(), &click);
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* save = menu->actions().value(2);
        QVERIFY(save && save->isEnabled());
        menu->close();
        const QString path = f.Path(QStringLiteral("menu.tsv"));
        DialogFiller filler(path, CsvFormat::Tab, false);
        save->trigger();
        QCOMPARE(filler.shown, 1);
        QCOMPARE(Contents(path), QByteArray("t\tl\th\tn\r\n\"a\tb\"\t\"c\nd\"\t<&>\t\r\n"));
    }

    // The copy gives the values as the export writes them: a cut value as it
    // is held (the grid's note is no part of it), a NULL as nothing, an
    // empty text as "", and it says that values were cut.
    void theCopyCarriesTheValuesAndSaysWhatWasCut()
    {
        ExportWindow f(SqliteLogin(), AwkwardRow(false));
        QCOMPARE(f.closer.boxes.size(), 0u);
        QCOMPARE(f.w.DataSource1->rowCount(), 1);
        f.w.DBGrid1->setFocus();
        QTest::keyClick(f.w.DBGrid1, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->clear();
        QTest::keyClick(f.w.DBGrid1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(f.closer.boxes.size(), 1u);
        QCOMPARE(f.closer.boxes[0].title, QStringLiteral("Kopiuj"));
        QCOMPARE(f.closer.boxes[0].shown, QString::fromStdString(CutValuesNote(1, f.w.DB.BlobSizeBytes())));
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        const QString big(999 * 1024, QLatin1Char('x'));
        const QString text = copied->text();
        QVERIFY(text.startsWith(AwkwardNames().join(QLatin1Char('\t')) + QLatin1Char('\n')));
        QVERIFY(!text.contains(QStringLiteral("cut at")));
        QVERIFY(text.contains(QStringLiteral("\t\"a\tb\"\t\"say \"\"hi\"\"\"\t")));
        QVERIFY(text.contains(QStringLiteral("\tx\t\t\"\"\ty\t") + big + QLatin1Char('\t')));
        const QString html = copied->html();
        QVERIFY(!html.contains(QStringLiteral("cut at")));
        QVERIFY(html.contains(QStringLiteral("<td>x</td><td></td><td></td><td>y</td><td>") + big + "</td>"));
    }

    // Rectangles of the selection, apart or overlapping, in grid order: a
    // line for each row holding a chosen cell, a field for each column
    // holding one, empty where that row's cell is not chosen.
    void theCopyTakesTheSelectionsRectangles_data()
    {
        QTest::addColumn<QList<QRect>>("rectangles"); // left, top, width, height
        QTest::addColumn<QString>("text");
        QTest::newRow("one cell") << QList<QRect>{QRect(1, 1, 1, 1)} << QStringLiteral("b\n5\n");
        QTest::newRow("corners") << QList<QRect>{QRect(0, 0, 1, 1), QRect(2, 2, 1, 1)}
                                 << QStringLiteral("a\tc\n1\t\n\t9\n");
        QTest::newRow("a row and a column")
            << QList<QRect>{QRect(0, 0, 3, 1), QRect(1, 0, 1, 3)} << QStringLiteral("a\tb\tc\n1\t2\t3\n\t5\t\n\t8\t\n");
        QTest::newRow("all, twice") << QList<QRect>{QRect(0, 0, 3, 3), QRect(0, 1, 2, 2)}
                                    << QStringLiteral("a\tb\tc\n1\t2\t3\n4\t5\t6\n7\t8\t9\n");
    }
    void theCopyTakesTheSelectionsRectangles()
    {
        QFETCH(QList<QRect>, rectangles);
        QFETCH(QString, text);
        ExportWindow f(SqliteLogin(), QStringLiteral("select 1 as a, 2 as b, 3 as c union all select 4, 5, 6 "
                                                     "union all select 7, 8, 9"));
        QCOMPARE(f.w.DataSource1->rowCount(), 3);
        QItemSelection selection;
        for (const QRect& r : rectangles)
            selection.select(f.w.DataSource1->index(r.top(), r.left()), f.w.DataSource1->index(r.bottom(), r.right()));
        f.w.DBGrid1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        QApplication::clipboard()->clear();
        f.w.DBGrid1->CopyAction()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), text);
        QCOMPARE(f.closer.boxes.size(), 0u);
    }

    // A copy of a large result runs as a long run does: the window goes on
    // answering, the progress window says what runs, and Przerwij stops it
    // with the clipboard as it was. The engine is held up by work queued
    // before the copy, so that nothing here depends on the machine's speed.
    void aLargeCopyCanBeWatchedAndStopped()
    {
        const int count = 100000;
        ExportWindow f(SqliteLogin(), QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 "
                                                     "from n where i < %1) select i, 'row ' || i as name from n")
                                          .arg(count));
        f.w.DBGrid1->setFocus();
        QTest::keyClick(f.w.DBGrid1, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(f.w.DataSource1->rowCount(), count);
        QTest::keyClick(f.w.DBGrid1, Qt::Key_A, Qt::ControlModifier);

        // Work of the engine thread that ends when the test says, standing
        // for a copy that takes long: the progress window says it copies.
        auto held = std::make_shared<Blocker>();
        struct Release {
            std::shared_ptr<Blocker> blocker;
            ~Release() { blocker->Release(); }
        } guard{held};
        f.w.DB.Forget([held](Session&) { held->Block(); }, EngineWork::Copy);

        QApplication::clipboard()->setText(QStringLiteral("before"));
        TProgressWindow* progress = f.w.Waiter->Progress();
        QString what;
        bool rowsShown = true;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!progress->isVisible())
                return;
            poll.stop();
            what = progress->WhatLabel()->text();
            rowsShown = progress->RowsLabel()->isVisible();
            QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
            held->Release();
        });
        poll.start(20);
        QTest::keyClick(f.w.DBGrid1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(what, QStringLiteral("Kopiowanie…"));
        QVERIFY(!rowsShown);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(f.closer.boxes.size(), 0u);

        // Not stopped, the whole of it.
        QTest::keyClick(f.w.DBGrid1, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), count + 2);
        QCOMPARE(lines[0], QStringLiteral("i\tname"));
        QCOMPARE(lines[count], QStringLiteral("%1\trow %1").arg(count));
        QCOMPARE(lines[count + 1], QString());
        QCOMPARE(f.closer.boxes.size(), 0u);
    }

    void aCancelledExportLeavesTheOldFile_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("sql");
        QTest::newRow("sqlite") << false
                                << QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                                  "where i < 50000000) select i, 'row ' || i as name from n");
        QTest::newRow("postgres") << true
                                  << QStringLiteral(
                                         "select i, 'row ' || i as name from generate_series(1, 50000000) i");
    }
    void aCancelledExportLeavesTheOldFile()
    {
        QFETCH(bool, postgres);
        QFETCH(QString, sql);
        ExportWindow f(postgres ? PostgresLogin() : SqliteLogin(), sql);
        QCOMPARE(f.closer.boxes.size(), 0u);
        const QString path = f.Path(QStringLiteral("old.csv"));
        Write(path, "old contents");
        TProgressWindow* progress = f.w.Waiter->Progress();
        QString what, rows;
        // Esc once the export has written some rows.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!progress->isVisible() || progress->RowsLabel()->text().endsWith(QLatin1String(" 0")))
                return;
            what = progress->WhatLabel()->text();
            rows = progress->RowsLabel()->text();
            poll.stop();
            QTest::keyClick(progress, Qt::Key_Escape);
        });
        poll.start(50);
        f.Save(path);
        QCOMPARE(what, QStringLiteral("Zapisywanie do pliku…"));
        QVERIFY2(rows.startsWith(QStringLiteral("Pobrane wiersze: ")), qPrintable(rows));
        QCOMPARE(f.closer.boxes.size(), 1u);
        QVERIFY2(f.closer.boxes[0].text.contains(QString::fromUtf8(kCancelledMessage.data())) ||
                     f.closer.boxes[0].text.contains(QStringLiteral("cancel")),
                 qPrintable(f.closer.boxes[0].text));
        QCOMPARE(Contents(path), QByteArray("old contents"));
        QCOMPARE(f.Files(), QStringList{QStringLiteral("old.csv")});
        // The rows that came stay, and the same result can still be saved
        // (a limit makes it short enough).
        QTRY_VERIFY(f.w.DataSource1->rowCount() > int(TQuery::kFirstBlockRows));
        QVERIFY(f.w.Q.Active());
    }

    void aFailingExportLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        const QString rows = QStringLiteral("select i, 'row ' || i as name from generate_series(1, 100) i");
        QTest::newRow("sqlite: a folder that is not there")
            << false << QStringLiteral("select 1 as a") << QStringLiteral("missing")
            << QStringLiteral("No such file or directory");
        QTest::newRow("postgres: a folder that is not there")
            << true << rows << QStringLiteral("missing") << QStringLiteral("No such file or directory");
        // The engine fails on the 20000th row, well after the first block.
        QTest::newRow("sqlite: a result that fails mid-fetch")
            << false
            << QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 30000) "
                              "select i, case when i < 20000 then 'row' else abs(-9223372036854775807 - 1) end as v "
                              "from n")
            << QString() << QStringLiteral("integer overflow");
        // psqlODBC reads the result in blocks of 1,000 here: the error comes with a later block.
        QTest::newRow("postgres: a result that fails mid-fetch")
            << true << QStringLiteral("select i, 1 / (i - 20000) as v from generate_series(1, 30000) i") << QString()
            << QStringLiteral("division by zero");
    }
    void aFailingExportLeavesNothingBehind()
    {
        QFETCH(bool, postgres);
        QFETCH(QString, sql);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        ExportWindow f(postgres ? PostgresLogin() : SqliteLogin(), sql);
        QCOMPARE(f.closer.boxes.size(), 0u);
        const QString path = folder.isEmpty() ? f.Path(QStringLiteral("out.csv"))
                                              : f.Path(folder + QStringLiteral("/out.csv"));
        if (folder.isEmpty())
            Write(path, "old contents");
        f.Save(path);
        QCOMPARE(f.closer.boxes.size(), 1u);
        const QString text = f.closer.boxes[0].text;
        QVERIFY2(text.contains(message), qPrintable(text));
        if (!folder.isEmpty())
            QVERIFY2(text.contains(path), qPrintable(text));
        QVERIFY(f.w.LogMmo->toPlainText().contains(message));
        QCOMPARE(f.Files(), folder.isEmpty() ? QStringList{QStringLiteral("out.csv")} : QStringList{});
        if (folder.isEmpty())
            QCOMPARE(Contents(path), QByteArray("old contents"));
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    CsvExportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CsvExportTest.moc"
