// SPDX-License-Identifier: GPL-3.0-or-later
// "Zapisz jako…" in the formats beside CSV, as the user runs it: the save
// dialog offers every format as a file type, the type sets the extension and
// its options, and each file is read back by a reader that is not ours;
// "Kopiuj jako" puts the selection on the clipboard through the same writers.
#include "app/Application.h"
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/ResultSaveDialog.h"
#include "app/SyntaxMemo.h"
#include "tests/support/CsvCases.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace vostrel;
using namespace vostrel::test;

namespace {

// The window is shown, logged in and filled with the query's result by the time the constructor
// returns, so a test can read the grid straight away.
struct FormatsWindow : FormFixture {
    explicit FormatsWindow(const QString& sql)
    {
        form->show();
        // The login fields and the statement are filled before acQuery fires, because the command
        // connects with what the fields hold at that moment.
        const DataSourceLogin source = SqliteLogin();
        form->AliasEdt->setText(source.alias);
        form->UserEdt->setText(source.user);
        form->PassEdt->setText(source.password);
        form->SQLMmo->SetText(sql);
        form->acQuery->trigger();
    }
    // Bound after the FormFixture base is built, so form already exists; it stays valid only while
    // the fixture keeps that same form.
    TMainForm& w = *form;
};

// The rows of the fixture's items table, as a table reader gives them.
const CsvCells kItems = {
    {"S:id", "S:name", "S:note"}, {"D:1", "S:first", "N"}, {"D:2", "S:second", "S:"}, {"D:3", "S:third", "S:x"}};

} // namespace

class FormatsExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so a missing data source gives one
    // clear message.
    void initTestCase() { QVERIFY2(!SqliteDsn().isEmpty(), "run the tests through ./test"); }

    // One window and one result serve all formats: each pass drives the save dialog, then checks
    // the offered file types, the history line and the written file.
    void theDialogOffersEveryFormatAndEachFileReadsBack()
    {
        FormatsWindow f(QStringLiteral("select id, name, note from items order by id"));
        ModalCloser closer(f.form.get());
        QCOMPARE(f.w.DataSource1->rowCount(), 3);
        // A null reader marks the format checked by running its file through sqlite3; file is the
        // name expected once the extension has been added to "wynik".
        struct Case {
            ExportFormat format;
            const char* reader;
            QString file;
        };
        const QList<Case> cases = {
            {ExportFormat::Json, "json", QStringLiteral("wynik.json")},
            {ExportFormat::JsonLines, "jsonl", QStringLiteral("wynik.jsonl")},
#ifdef VOSTREL_XLSX
            {ExportFormat::Xlsx, "xlsx", QStringLiteral("wynik.xlsx")},
#endif
            {ExportFormat::Markdown, "md", QStringLiteral("wynik.md")},
            {ExportFormat::Html, "html", QStringLiteral("wynik.html")},
            {ExportFormat::SqlInsert, nullptr, QStringLiteral("wynik.sql")},
        };
        for (const Case& c : cases) {
            // The name typed without an extension: the file type gives it.
            const QString typed = f.dir.filePath(QStringLiteral("wynik"));
            // Set up before the command is triggered, since the dialog has come and gone when
            // trigger returns. A QCOMPARE that fails in this lambda leaves only the lambda, so the
            // save still goes on.
            DialogFiller filler(typed, TResultSaveDialog::FilterOf(c.format), [&](TResultSaveDialog& dialog) {
                // Each format's options are there only while it is chosen.
                QCOMPARE(dialog.QuoteEveryFieldBox()->isEnabled(), false);
                QCOMPARE(dialog.TableEdit()->isEnabled(), c.format == ExportFormat::SqlInsert);
                // The result's own table is offered.
                QCOMPARE(dialog.TableEdit()->text(), QStringLiteral("items"));
                // Ticked for each format, but it matters to the SQL check below, which expects a
                // single INSERT for the three rows.
                dialog.BatchBox()->setChecked(true);
            });
            f.w.acSaveResult->trigger();
            QCOMPARE(filler.shown, 1);
            // The order counts too: the three CSV variants first, then the other formats as
            // FileFormats() lists them. Csv itself is left out there because its variants already
            // stand for it.
            QStringList expected;
            for (const CsvFormat csv : {CsvFormat::Comma, CsvFormat::Excel, CsvFormat::Tab})
                expected << TResultSaveDialog::FilterOf(csv);
            for (const ExportFormat format : FileFormats())
                if (format != ExportFormat::Csv)
                    expected << TResultSaveDialog::FilterOf(format);
            QCOMPARE(filler.filters, expected);
            QCOMPARE(closer.boxes.size(), 0u);
            const QString path = f.dir.filePath(c.file);
            QVERIFY2(QFile::exists(path), qPrintable(path));
            QVERIFY(f.w.LogMmo->toPlainText().contains(QDir::toNativeSeparators(path) +
                                                       QStringLiteral(" (wiersze: 3, obcięte wartości: 0)")));
            // The workbook reads back differently from kItems: numbers come as F, and the second
            // row's empty note comes as N, like a NULL. The first record is at index 2, not 1.
            if (c.reader && c.format == ExportFormat::Xlsx) {
                const CsvCells cells = ReadFormatCells(c.reader, path.toStdString());
                QCOMPARE(cells.size(), std::size_t(5));
                QCOMPARE(cells[2], (std::vector<std::string>{"F:1", "S:first", "N"}));
                QCOMPARE(cells[3], (std::vector<std::string>{"F:2", "S:second", "N"}));
            } else if (c.reader) {
                // JSON and JSON Lines keep numbers, NULL and empty text apart, so kItems holds for
                // them unchanged.
                CsvCells expectedCells = kItems;
                if (c.format == ExportFormat::Markdown || c.format == ExportFormat::Html) {
                    // A table: every cell a text, the empty one "".
                    expectedCells = {{"S:id", "S:name", "S:note"},
                                     {"S:1", "S:first", "S:"},
                                     {"S:2", "S:second", "S:\"\""},
                                     {"S:3", "S:third", "S:x"}};
                }
                QCOMPARE(ReadFormatCells(c.reader, path.toStdString()), expectedCells);
            } else {
                // The statements, in one batch, run by sqlite3 into an empty table.
                QProcess sqlite;
                // The table is named items because that is the name the dialog offered. Its
                // columns have no types, so SQLite converts nothing on insert: an id written as
                // text would come out as '1', not 1. quote() likewise tells NULL from ''.
                sqlite.start(QStringLiteral("sqlite3"),
                             {QStringLiteral(":memory:"), QStringLiteral("CREATE TABLE items (id, name, note);"),
                              QStringLiteral(".read ") + path,
                              QStringLiteral("SELECT quote(id), quote(name), "
                                             "quote(note) FROM items;")});
                // Also false when sqlite3 cannot be started, so the program has to be on the path.
                QVERIFY(sqlite.waitForFinished());
                QCOMPARE(sqlite.exitCode(), 0);
                QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()),
                         QStringLiteral("1|'first'|NULL\n2|'second'|''\n3|'third'|'x'\n"));
                QCOMPARE(QString::fromUtf8(ReadFile(path.toStdString())).count(QStringLiteral("INSERT")), 1);
            }
        }
    }

    void copyAsPutsTheSelectionOnTheClipboard()
    {
        FormatsWindow f(QStringLiteral("select id, name, note from items order by id"));
        QCOMPARE(f.w.DataSource1->rowCount(), 3);
        // Rows 1 and 2, the columns name and note.
        f.w.DBGrid1->selectionModel()->select(
            QItemSelection(f.w.DataSource1->index(0, 1), f.w.DataSource1->index(1, 2)), QItemSelectionModel::Select);
        QMenu* copyAs = f.w.DBGrid1->CopyAsMenu();
        // The clipboard is emptied first, so text left by the previous format cannot pass for this
        // one's. Actions are found by object name, which must match the menu's.
        const auto copy = [&](const char* name) {
            QApplication::clipboard()->clear();
            copyAs->findChild<QAction*>(QLatin1String(name))->trigger();
            return QApplication::clipboard()->text();
        };
        QCOMPARE(copy("acCopyJson"), QStringLiteral("[\n{\"name\":\"first\",\"note\":null},\n"
                                                    "{\"name\":\"second\",\"note\":\"\"}\n]\n"));
        QCOMPARE(copy("acCopyMarkdown"),
                 QStringLiteral("| name | note |\n| --- | --- |\n| first |  |\n| second | \"\" |\n"));
        // The table's name is asked, the result's own offered.
        QTimer::singleShot(0, [] {
            // Queued before the copy starts, this runs in the event loop of the name question,
            // while trigger is still waiting for the answer.
            auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(ask);
            QCOMPARE(ask->textValue(), QStringLiteral("items"));
            ask->setTextValue(QStringLiteral("copied"));
            ask->accept();
        });
        // The typed name replaces items, and the two rows give two statements, unlike the batch in
        // the saved file.
        QCOMPARE(copy("acCopyInsert"), QStringLiteral("INSERT INTO \"copied\" (\"name\", \"note\") VALUES "
                                                      "('first', NULL);\nINSERT INTO \"copied\" (\"name\", \"note\") "
                                                      "VALUES ('second', '');\n"));
    }
};

int main(int argc, char** argv)
{
    // Created before the test object and destroyed after it, as widgets need a living application.
    TApplication application(argc, argv);
    FormatsExportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FormatsExportTest.moc"
