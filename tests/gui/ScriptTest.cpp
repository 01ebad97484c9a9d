// SPDX-License-Identifier: GPL-3.0-or-later
// F5 and SQL files, driven as a user drives them, against the real drivers:
// a script's result pages (each scrolled, exported and closed, each one's
// view kept while another is shown), its stop at
// the first failure and at Przerwij, the one-result-at-a-time driver, the
// script on its parts without the window; files
// opened, saved byte for byte, refused, the unsaved-changes question and a
// save that fails.
#include "app/Application.h"
#include "app/Controls.h"
#include "app/EventLoopWaiter.h"
#include "app/MainUnit.h"
#include "app/PageControl.h"
#include "app/ProgressWindow.h"
#include "app/QueryGrid.h"
#include "app/ResultPages.h"
#include "app/ResultSaveDialog.h"
#include "app/ScriptRun.h"
#include "app/SqlFile.h"
#include "app/StatementRun.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestFiles.h"

#include <Qsci/qscilexersql.h>

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <algorithm>

#include <sys/stat.h>

using namespace vostrel;
using namespace vostrel::test;

namespace {

// n rows of one column i (1..n) on each engine.
QString Rows(const QString& engine, int n)
{
    if (engine == QLatin1String("mariadb"))
        return QStringLiteral("select seq as i from seq_1_to_%1").arg(n);
    return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                          "select i from n")
        .arg(n);
}

// A statement that runs until it is stopped.
QString Endless(const QString& engine)
{
    if (engine == QLatin1String("postgres"))
        return QStringLiteral("select pg_sleep(60)");
    return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
                          "select count(*) from n a join n b on a.i + b.i = 7");
}

struct ScriptWindow : FormFixture {
    explicit ScriptWindow(const QString& engine = QStringLiteral("sqlite"))
    {
        form->show();
        active = Activate();
        for (int i = 0; i < 50; ++i)
            ticks.Push({0, 1});
        const DataSourceLogin source = LoginOf(engine);
        w.AliasEdt->setText(source.alias);
        w.UserEdt->setText(source.user);
        w.PassEdt->setText(source.password);
    }
    TMainForm& w = *form;
    ModalCloser closer{form.get()};
    bool active = false;

    // Keys reach the window's commands only in the active window (again after a dialog).
    bool Activate()
    {
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < w.PageControl1->count(); ++i)
            captions << w.PageControl1->tabText(i);
        return captions;
    }
    QString History() const { return w.LogMmo->toPlainText(); }
    // The history's lines, without the empty one after its last line break.
    QStringList HistoryLines() const
    {
        QStringList lines = MemoLines(History());
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.pop_back();
        return lines;
    }
    void Run(const QString& script)
    {
        w.SQLMmo->SetText(script);
        w.acScript->trigger();
    }
};

const QStringList kFixedPages{QStringLiteral("Dane"), QStringLiteral("Struktura"), QStringLiteral("Historia")};

// Fills the CSV save dialog with path the moment it shows.
class CsvDialogFiller : public QObject {
public:
    explicit CsvDialogFiller(QString path) : path_(std::move(path)) { qApp->installEventFilter(this); }
    ~CsvDialogFiller() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (!dialog || event->type() != QEvent::Show)
            return false;
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(path_);
        QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
        return false;
    }

private:
    QString path_;
};

// A script's parts without the window: "Dane" on a tab strip, the history,
// the waiter, the runner with an error box that records.
struct ScriptParts {
    explicit ScriptParts(const DataSourceLogin& source)
        : runner(
              db, pages, history, SystemTicks,
              [this, source] {
                  ConnectAs(db, source.alias.toStdString(), source.user.toStdString(), source.password.toStdString());
              },
              [this](std::string_view message) { boxes.emplace_back(message); })
    {
        db.SetWaiter(&waiter);
        grid->setModel(model.get());
        tabs->addTab(sheet, QStringLiteral("Dane"));
    }
    ~ScriptParts() { grid->setModel(nullptr); }

    QWidget owner;
    TPageControl* tabs = new TPageControl(&owner);
    QWidget* sheet = new QWidget(&owner);
    TDBGrid* grid = new TDBGrid(sheet);
    TMemo history{&owner};
    TEventLoopWaiter waiter{&owner};
    TDatabase db;
    TQuery q{db};
    std::unique_ptr<TQueryModel> model = std::make_unique<TQueryModel>(q, nullptr);
    ResultPages pages{tabs, db, sheet, ResultPages::Page{&q, model.get(), grid}, {}};
    std::vector<std::string> boxes;
    StatementRunner runner;
};

int LineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

} // namespace

class ScriptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!SqliteDsn().isEmpty() && !PostgresLogin().alias.isEmpty() && !MariaLogin().alias.isEmpty(),
                 "run the tests through ./test");
    }

    // The script's steps on the parts it is given, without the window: on
    // a driver that takes statements ahead, and on one that runs nothing
    // beside an open result, whose first result (more than one block of
    // rows) is read to its end before the next statement runs.
    void theScriptRunsOnItsPartsAlone_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("mariadb") << QStringLiteral("mariadb");
    }
    void theScriptRunsOnItsPartsAlone()
    {
        QFETCH(QString, engine);
        ScriptParts parts(LoginOf(engine));
        const ScriptRun::Summary summary =
            ScriptRun(parts.runner, parts.pages, parts.db, parts.history, parts.waiter)
                .Run((Rows(engine, 5000) + QStringLiteral(";\nselect 'two' as b;\nselect * from no_such_table;\n"
                                                          "select 4 as d;"))
                         .toStdString());
        QCOMPARE(summary.ran, std::size_t(2));
        QCOMPARE(summary.statements, std::size_t(4));
        QVERIFY(summary.stopped);
        const std::vector<ResultPages::Page> pages = parts.pages.All();
        QCOMPARE(pages.size(), 2u);
        QCOMPARE(pages[0].query, &parts.q);
        if (engine == QLatin1String("mariadb"))
            QCOMPARE(pages[0].model->rowCount(), 5000);
        QCOMPARE(pages[1].model->index(0, 0).data().toString(), QStringLiteral("two"));
        QCOMPARE(parts.boxes.size(), 1u);
        QVERIFY2(QString::fromStdString(parts.boxes[0]).contains(QStringLiteral("no_such_table")),
                 parts.boxes[0].c_str());
        const QStringList lines = MemoLines(parts.history.toPlainText());
        QVERIFY2(lines.size() == 3 + 3 + 1 + 1 + 1, qPrintable(parts.history.toPlainText()));
        QCOMPARE(lines[4], QStringLiteral("select 'two' as b"));
        QVERIFY(lines[6].contains(QStringLiteral("no_such_table")));
        QVERIFY(lines[7].endsWith(QStringLiteral("] Script: 2 of 4 statements, stopped at 3.")));
    }

    void theFirstFailureStopsTheScript_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }
    void theFirstFailureStopsTheScript()
    {
        QFETCH(QString, engine);
        ScriptWindow f(engine);
        f.Run(QStringLiteral("select 1 as a;\n"
                             "-- the second\n"
                             "select 'two' as b, 2 as c;\n"
                             "\n"
                             "select 'x;y' as d union all select 'z';\n"
                             "select * from no_such_table;\n"
                             "select 5 as e;"));
        QCOMPARE(f.Captions(), (QStringList{QStringLiteral("Dane"), QStringLiteral("Dane 2"), QStringLiteral("Dane 3"),
                                            QStringLiteral("Struktura"), QStringLiteral("Historia")}));
        const std::vector<ResultPages::Page> pages = f.w.Pages->All();
        QCOMPARE(pages.size(), 3u);
        QCOMPARE(pages[0].model->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(pages[1].model->index(0, 0).data().toString(), QStringLiteral("two"));
        QCOMPARE(pages[2].model->rowCount(), 2);
        QCOMPARE(pages[2].model->index(1, 0).data().toString(), QStringLiteral("z"));

        QCOMPARE(f.closer.boxes.size(), 1u);
        QVERIFY2(f.closer.boxes[0].text.contains(QStringLiteral("no_such_table")), qPrintable(f.closer.boxes[0].text));
        // Three runs (header, statement, blank line), the failure, then the script line.
        const QStringList lines = f.HistoryLines();
        QVERIFY2(lines.size() == 10 + 1 + 1, qPrintable(f.History()));
        QCOMPARE(lines[1], QStringLiteral("select 1 as a"));
        QCOMPARE(lines[4], QStringLiteral("-- the second"));
        QVERIFY2(lines[10].contains(QStringLiteral("no_such_table")), qPrintable(lines[10]));
        QVERIFY(lines[11].endsWith(QStringLiteral("] Script: 3 of 5 statements, stopped at 4.")));
        QVERIFY(!f.History().contains(QStringLiteral("select 5")));

        // "Struktura" lists the fields of the result page shown.
        QCOMPARE(f.w.PageControl1->currentWidget(), f.w.TabSheet1);
        QCOMPARE(f.w.StrukturaMmo->toPlainText().trimmed().section(QLatin1Char(' '), 0, 0), QStringLiteral("a"));
        f.w.Pages->Show(pages[1]);
        f.w.PageControl1->setCurrentWidget(f.w.Struktura);
        QVERIFY2(f.w.StrukturaMmo->toPlainText().startsWith(QStringLiteral("b ")),
                 qPrintable(f.w.StrukturaMmo->toPlainText()));
        QVERIFY(f.w.StrukturaMmo->toPlainText().contains(QStringLiteral("\nc ")));

        // The next F9 closes the further pages.
        f.w.SQLMmo->SetText(QStringLiteral("select 7"));
        f.w.acQuery->trigger();
        QCOMPARE(f.Captions(), kFixedPages);
        QCOMPARE(f.w.DataSource1->index(0, 0).data().toString(), QStringLiteral("7"));
        QCOMPARE(f.w.Pages->Shown().query, pages[0].query);
    }

    void aScriptIsCutWhereTheEnginesClientCutsIt_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("second");
        // A blank line ends nothing; quotes and comments hold their ";" as the engine reads them.
        const QString first = QStringLiteral("with a as (select 1 as x)\n\nselect x from a;\n");
        QTest::newRow("mariadb") << QStringLiteral("mariadb")
                                 << first + QStringLiteral("select 'it\\'s; fine' as b # one; two\n;\nselect 3 as c")
                                 << QStringLiteral("it's; fine");
        QTest::newRow("postgres") << QStringLiteral("postgres")
                                  << first + QStringLiteral("select E'a\\';b' as b /* a /* b; */ c; */;\nselect 3 as c")
                                  << QStringLiteral("a';b");
    }
    void aScriptIsCutWhereTheEnginesClientCutsIt()
    {
        QFETCH(QString, engine);
        QFETCH(QString, script);
        QFETCH(QString, second);
        ScriptWindow f(engine);
        QVERIFY(f.active);
        f.w.SQLMmo->SetText(script);
        f.w.SQLMmo->Editor()->setFocus();
        QTest::keyClick(f.w.SQLMmo->Editor(), Qt::Key_F5);
        QCOMPARE(f.closer.boxes.size(), 0u);
        const std::vector<ResultPages::Page> pages = f.w.Pages->All();
        QCOMPARE(pages.size(), 3u);
        QCOMPARE(pages[0].model->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(pages[1].model->index(0, 0).data().toString(), second);
        QCOMPARE(pages[2].model->index(0, 0).data().toString(), QStringLiteral("3"));
        QVERIFY(f.HistoryLines().last().endsWith(QStringLiteral("] Script: 3 of 3 statements.")));

        // The highlighting reads as the engine does: "#" starts a comment on MariaDB only.
        const bool maria = engine == QLatin1String("mariadb");
        QCOMPARE(f.w.SQLMmo->Lexer()->hashComments(), maria);
        QCOMPARE(f.w.SQLMmo->Lexer()->backslashEscapes(), maria);
        TSqlEditor* editor = f.w.SQLMmo->Editor();
        editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const QByteArray bytes = script.toUtf8();
        const auto styleAt = [&](const char* part, int past = 0) {
            return int(editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                             static_cast<unsigned long>(bytes.indexOf(part) + past)));
        };
        if (maria) {
            QCOMPARE(styleAt("# one"), int(QsciLexerSQL::CommentLineHash));
            QCOMPARE(styleAt("s; fine"), int(QsciLexerSQL::SingleQuotedString)); // past the escaped quote
        }
    }

    void aSelectionRunsAsAScript_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("F5") << false;
        QTest::newRow("the editor's menu") << true;
    }
    void aSelectionRunsAsAScript()
    {
        QFETCH(bool, fromMenu);
        ScriptWindow f;
        QVERIFY(f.active);
        f.w.SQLMmo->SetText(QStringLiteral("select 1;\nselect 2;\nselect 3;\nselect 4;"));
        f.w.SQLMmo->Editor()->setSelection(1, 0, 2, 9);
        f.w.SQLMmo->Editor()->setFocus();
        if (fromMenu) {
            // The right mouse button over the text: the editor's own entries, then the window's.
            QWidget* text = f.w.SQLMmo->Editor()->viewport();
            const QPoint at(20, 5);
            QStringList captions;
            QAction* script = nullptr;
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction* action : menu->actions())
                    captions << action->text();
                script = menu->actions().last();
                menu->close();
            });
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, text->mapToGlobal(at));
            QApplication::sendEvent(text, &click);
            QVERIFY2(captions.size() > 2, qPrintable(captions.join(QLatin1Char('|')))); // the editor's own stay
            QCOMPARE(captions.last(), QStringLiteral("Wykonaj skrypt"));
            QVERIFY(script->isEnabled());
            script->trigger();
        } else {
            QTest::keyClick(f.w.SQLMmo->Editor(), Qt::Key_F5);
        }
        const std::vector<ResultPages::Page> pages = f.w.Pages->All();
        QCOMPARE(pages.size(), 2u);
        QCOMPARE(pages[0].model->index(0, 0).data().toString(), QStringLiteral("2"));
        QCOMPARE(pages[1].model->index(0, 0).data().toString(), QStringLiteral("3"));
        QVERIFY(f.HistoryLines().last().endsWith(QStringLiteral("] Script: 2 of 2 statements.")));
        QCOMPARE(f.closer.boxes.size(), 0u);
        // Ctrl+Enter closes the further pages too.
        QVERIFY(f.Activate()); // again after the menu
        QTest::keyClick(f.w.SQLMmo->Editor(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.w.Pages->All().size(), 1u);
    }

    void przerwijStopsTheRunningStatementAndTheRest_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("script");
        const QString endlessSecond = QStringLiteral("select 1;\n%1;\nselect 3;");
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << endlessSecond.arg(Endless(QStringLiteral("sqlite")));
        QTest::newRow("postgres") << QStringLiteral("postgres")
                                  << endlessSecond.arg(Endless(QStringLiteral("postgres")));
        // One result at a time: the stop comes while the first result is read
        // to its end (two million rows), before the second statement may run.
        // The half second's pause at its start keeps the window up from the
        // first statement on, so that it is there for the whole read.
        QTest::newRow("mariadb, reading the earlier result")
            << QStringLiteral("mariadb")
            << QStringLiteral("%1 join (select sleep(0.5) as pause) as p;\nselect 2;\nselect 3;")
                   .arg(Rows(QStringLiteral("mariadb"), 2000000));
    }
    void przerwijStopsTheRunningStatementAndTheRest()
    {
        QFETCH(QString, engine);
        QFETCH(QString, script);
        ScriptWindow f(engine);
        TProgressWindow* progress = f.w.Waiter->Progress();
        // The step the window shows first, and Przerwij once it shows the second statement's.
        QString firstStep;
        bool clicked = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            if (!progress->isVisible())
                return;
            const QString step = progress->WhatLabel()->text();
            if (firstStep.isEmpty())
                firstStep = step;
            if (clicked || step != QStringLiteral("Instrukcja 2 z 3"))
                return;
            clicked = true;
            QTimer::singleShot(engine == QLatin1String("mariadb") ? 0 : 200, progress,
                               [progress] { QTest::mouseClick(progress->CancelButton(), Qt::LeftButton); });
        });
        poll.start(20);
        f.Run(script);
        QVERIFY(clicked);
        // MariaDB's driver may read the first result whole at execute, long enough for the window to show.
        if (engine != QLatin1String("mariadb"))
            QCOMPARE(firstStep, QStringLiteral("Instrukcja 2 z 3"));
        QVERIFY2(f.HistoryLines().last().endsWith(QStringLiteral("] Script: 1 of 3 statements, stopped at 2.")),
                 qPrintable(f.History()));
        QVERIFY(!progress->isVisible());
        QCOMPARE(f.closer.boxes.size(), 1u);
        QVERIFY(f.HistoryLines().last().endsWith(QStringLiteral("] Script: 1 of 3 statements, stopped at 2.")));
        QVERIFY(!f.History().contains(QStringLiteral("select 3")));
        QCOMPARE(f.Captions(), kFixedPages);
        QCOMPARE(f.w.DataSource1->index(0, 0).data().toString(), QStringLiteral("1"));
        // What was read before the stop stays on its page; the rest was not.
        QVERIFY(f.w.DataSource1->rowCount() >= 1 && f.w.DataSource1->rowCount() < 2000000);
        QVERIFY(f.w.DB.Connected());
        // The history: the first statement's entry, the stop as the failure the box showed, the script line.
        const QStringList lines = f.HistoryLines();
        QVERIFY2(lines.size() == 5, qPrintable(f.History()));
        const QString said = f.closer.boxes[0].text.section(QLatin1Char('\n'), 0, 0).trimmed();
        QVERIFY2(!said.isEmpty() && lines[3].contains(said), qPrintable(lines[3] + QLatin1String(" / ") + said));

        // The window goes on: the next run uses the same connection.
        f.w.SQLMmo->SetText(QStringLiteral("select 7 as seven"));
        f.w.acQuery->trigger();
        QCOMPARE(f.closer.boxes.size(), 1u);
        QCOMPARE(f.w.DataSource1->index(0, 0).data().toString(), QStringLiteral("7"));
        QVERIFY(f.HistoryLines().contains(QStringLiteral("select 7 as seven")));
    }

    void eachPageScrollsExportsAndCloses_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
        QTest::newRow("mariadb") << QStringLiteral("mariadb");
    }
    void eachPageScrollsExportsAndCloses()
    {
        QFETCH(QString, engine);
        ScriptWindow f(engine);
        f.Run(QStringLiteral("%1;\n%2;\nselect 3 as k;").arg(Rows(engine, 3000), Rows(engine, 5000)));
        QCOMPARE(f.closer.boxes.size(), 0u);
        const std::vector<ResultPages::Page> pages = f.w.Pages->All();
        QCOMPARE(pages.size(), 3u);
        if (f.w.DB.OneOpenResult()) {
            // One result at a time: each earlier result was read to its end before the next statement ran.
            QVERIFY(pages[0].query->AllFetched() && pages[1].query->AllFetched());
            QCOMPARE(pages[0].model->rowCount(), 3000);
            QCOMPARE(pages[1].model->rowCount(), 5000);
        } else {
            // Every result stays open on the one connection, and scrolls on its own.
            QCOMPARE(pages[0].model->rowCount(), int(TQuery::kFirstBlockRows));
            QCOMPARE(pages[1].model->rowCount(), int(TQuery::kFirstBlockRows));
            QVERIFY(!pages[0].query->AllFetched() && !pages[1].query->AllFetched());
        }
        // Ctrl+End on the second page, then on the first.
        f.w.Pages->Show(pages[1]);
        pages[1].grid->setFocus();
        QTest::keyClick(pages[1].grid, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(pages[1].model->rowCount(), 5000);
        QCOMPARE(pages[1].model->index(4999, 0).data().toString(), QStringLiteral("5000"));
        f.w.Pages->Show(pages[0]);
        pages[0].grid->setFocus();
        QTest::keyClick(pages[0].grid, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(pages[0].model->rowCount(), 3000);

        // Each page exports its own rows.
        TempDir dir;
        f.w.Pages->Show(pages[1]);
        {
            CsvDialogFiller filler(QString::fromStdString(dir / "second.csv"));
            f.w.acSaveResult->trigger();
        }
        f.w.Pages->Show(pages[2]);
        {
            CsvDialogFiller filler(QString::fromStdString(dir / "third.csv"));
            f.w.acSaveResult->trigger();
        }
        QCOMPARE(f.closer.boxes.size(), 0u);
        const std::string second = ReadFile(dir / "second.csv");
        QCOMPARE(LineCount(second), 5001);
        QVERIFY(second.ends_with("5000\r\n") || second.ends_with("5000\n"));
        QCOMPARE(LineCount(ReadFile(dir / "third.csv")), 2);

        // Ctrl+W closes the page shown; its close button closes another; "Dane" has none.
        QVERIFY(f.Activate());
        f.w.Pages->Show(pages[2]);
        pages[2].grid->setFocus();
        QTest::keyClick(pages[2].grid, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(f.w.Pages->All().size(), 2u);
        QCOMPARE(f.w.PageControl1->currentIndex(), f.w.Pages->TabOf(pages[1]));
        TPageTabs* tabs = f.w.PageControl1->tabBar();
        const int second_ = f.w.Pages->TabOf(pages[1]);
        QWidget* closeButton = tabs->tabButton(second_, QTabBar::RightSide);
        if (!closeButton)
            closeButton = tabs->tabButton(second_, QTabBar::LeftSide);
        QVERIFY(closeButton);
        QVERIFY(!tabs->tabButton(0, QTabBar::RightSide) && !tabs->tabButton(0, QTabBar::LeftSide));
        QTest::mouseClick(closeButton, Qt::LeftButton);
        QCOMPARE(f.Captions(), kFixedPages);
        QCOMPARE(f.w.PageControl1->currentWidget(), f.w.TabSheet1);
        f.w.DBGrid1->setFocus();
        QTest::keyClick(f.w.DBGrid1, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(f.Captions(), kFixedPages);
    }

    // A long script's pages, more than the strip shows: every tab in order, the one shown scrolled into view.
    void aLongScriptShowsEveryPageInOrder()
    {
        ScriptWindow f;
        QVERIFY(f.active);
        const int count = 40;
        QString script;
        for (int i = 1; i <= count; ++i)
            script += QStringLiteral("select %1 as n;\n").arg(i);
        f.Run(script);
        QCOMPARE(f.closer.boxes.size(), 0u);
        const std::vector<ResultPages::Page> pages = f.w.Pages->All();
        QCOMPARE(int(pages.size()), count);
        TPageTabs* tabs = f.w.PageControl1->tabBar();
        QCOMPARE(tabs->count(), count + 2);
        QCOMPARE(tabs->tabText(count - 1), QStringLiteral("Dane %1").arg(count));
        QCOMPARE(tabs->tabText(count), QStringLiteral("Struktura"));
        for (int i = 1; i < tabs->count(); ++i)
            QCOMPARE(tabs->tabRect(i).left(), tabs->tabRect(i - 1).right() + 1);
        QVERIFY(tabs->tabRect(tabs->count() - 1).right() > tabs->width());

        // The last page shows its own row; its tab comes into view with its close button, and a click on it stays.
        f.w.Pages->Show(pages.back());
        QCOMPARE(pages.back().grid->model()->index(0, 0).data().toString(), QString::number(count));
        const QRect last = tabs->tabRect(count - 1);
        QVERIFY(last.left() >= 0 && last.right() < tabs->width());
        QVERIFY(tabs->tabButton(count - 1, QTabBar::RightSide) || tabs->tabButton(count - 1, QTabBar::LeftSide));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, last.center() - QPoint(last.width() / 4, 0));
        QCOMPARE(f.w.PageControl1->currentIndex(), f.w.Pages->TabOf(pages.back()));
        // A click on another tab shows its page.
        const QRect before = tabs->tabRect(count - 2);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, before.center());
        QCOMPARE(f.w.PageControl1->currentIndex(), f.w.Pages->TabOf(pages[std::size_t(count - 2)]));
        QVERIFY(f.HistoryLines().last().endsWith(QStringLiteral("] Script: %1 of %1 statements.").arg(count)));

        f.w.SQLMmo->SetText(QStringLiteral("select 7"));
        f.w.acQuery->trigger();
        QCOMPARE(f.Captions(), kFixedPages);
        QCOMPARE(tabs->tabRect(0).left(), 0);
    }

    // The further pages share one grid: each page's view comes back as it was left.
    void eachPageKeepsItsViewWhileAnotherIsShown()
    {
        ScriptWindow f;
        QVERIFY(f.active);
        const QString rows = Rows(QStringLiteral("sqlite"), 3000);
        f.Run(QStringLiteral("select 1 as a;\n%1;\n%1;").arg(rows));
        const std::vector<ResultPages::Page> pages = f.w.Pages->All();
        QCOMPARE(pages.size(), 3u);
        QCOMPARE(pages[1].grid, pages[2].grid);
        TDBGrid* grid = pages[1].grid;

        // The second page: at its end, three cells up selected, its column widened.
        f.w.Pages->Show(pages[1]);
        QCOMPARE(grid->model(), pages[1].model);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(grid->currentIndex().row(), 2999);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(grid, Qt::Key_Up, Qt::ShiftModifier);
        grid->setColumnWidth(0, 211);
        const int scrolled = grid->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        QCOMPARE(grid->currentIndex().row(), 2996);
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 4);

        // The third page shows its own rows from the top, with its own columns.
        f.w.Pages->Show(pages[2]);
        QCOMPARE(grid->model(), pages[2].model);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QVERIFY(!grid->selectionModel()->hasSelection());
        QVERIFY(grid->columnWidth(0) != 211);
        grid->setFocus();
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(grid, Qt::Key_Down);
        const int third = grid->currentIndex().row();
        QVERIFY(third > 0);

        // Back on the second: as it was left; then the third, by way of "Dane", as it was.
        f.w.Pages->Show(pages[1]);
        QCOMPARE(grid->model(), pages[1].model);
        QCOMPARE(grid->verticalScrollBar()->value(), scrolled);
        QCOMPARE(grid->currentIndex().row(), 2996);
        QCOMPARE(grid->columnWidth(0), 211);
        QModelIndexList selected = grid->selectionModel()->selectedIndexes();
        std::sort(selected.begin(), selected.end());
        QCOMPARE(selected.size(), 4);
        QCOMPARE(selected.front().row(), 2996);
        QCOMPARE(selected.back().row(), 2999);
        f.w.PageControl1->setCurrentWidget(f.w.TabSheet1);
        f.w.Pages->Show(pages[2]);
        QCOMPARE(grid->model(), pages[2].model);
        QCOMPARE(grid->currentIndex().row(), third);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);

        // The page shown closes: the grid stays, on the page before, as that was left.
        QTest::keyClick(grid, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(f.w.Pages->All().size(), 2u);
        QCOMPARE(grid->model(), pages[1].model);
        QCOMPARE(grid->currentIndex().row(), 2996);
        QVERIFY(grid->isVisible());
    }

    // Files.

    void aFileComesBackByteForByte()
    {
        ScriptWindow f;
        QVERIFY(f.active);
        TempDir dir;
        const std::string path = dir / "zapytania.sql";
        WriteFile(path, "\xEF\xBB\xBF-- zażółć gęślą jaźń\r\nselect 'Łódź';\r\n");
        QVERIFY(f.w.File->Open(QString::fromStdString(path)));
        TSqlEditor* editor = f.w.SQLMmo->Editor();
        QCOMPARE(editor->text(), QStringLiteral("-- zażółć gęślą jaźń\r\nselect 'Łódź';\r\n"));
        QCOMPARE(f.w.windowTitle(), QStringLiteral("zapytania.sql[*] – Vostrel"));
        QVERIFY(!f.w.isWindowModified());

        // A new line takes the file's line break; the title shows the mark.
        editor->setCursorPosition(2, 0);
        editor->setFocus();
        editor->insert(QStringLiteral("select 'ą'"));
        editor->setCursorPosition(2, 10);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(f.w.isWindowModified());
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!f.w.isWindowModified());
        QCOMPARE(ReadFile(path), std::string("\xEF\xBB\xBF-- zażółć gęślą jaźń\r\nselect 'Łódź';\r\nselect 'ą'\r\n"));

        // Saved under another name through the dialog: that file is the editor's now.
        const std::string other = dir / "inna.sql";
        {
            CsvDialogFiller filler(QString::fromStdString(other));
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QCOMPARE(ReadFile(other), std::string("-- zażółć gęślą jaźń\r\nselect 'Łódź';\r\nselect 'ą'\r\n"));
        QCOMPARE(f.w.File->Path(), QString::fromStdString(other));
        QCOMPARE(f.w.windowTitle(), QStringLiteral("inna.sql[*] – Vostrel"));

        // Ctrl+O through the dialog, and a file dropped on the editor.
        const std::string lf = dir / "lf.sql";
        WriteFile(lf, "select 1;\nselect 2;\n");
        QVERIFY(f.Activate());
        editor->setFocus();
        {
            CsvDialogFiller filler(QString::fromStdString(lf));
            QTest::keyClick(editor, Qt::Key_O, Qt::ControlModifier);
        }
        QCOMPARE(editor->text(), QStringLiteral("select 1;\nselect 2;\n"));
        QCOMPARE(editor->eolMode(), QsciScintilla::EolUnix);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The drag enters first: the drop goes where the entering drag was taken.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QApplication::sendEvent(editor->viewport(), &drop);
        QTRY_COMPARE(f.w.File->Path(), QString::fromStdString(path));
        QVERIFY(editor->text().startsWith(QStringLiteral("-- zażółć")));
        QCOMPARE(f.closer.boxes.size(), 0u);
    }

    void textThatIsNotUtf8IsRefused()
    {
        ScriptWindow f;
        TempDir dir;
        const std::string path = dir / "cp1250.sql";
        WriteFile(path, "select '\xB3\xF3\xBF';");
        f.w.SQLMmo->SetText(QStringLiteral("select 1"));
        f.w.SQLMmo->Editor()->setModified(false);
        QVERIFY(!f.w.File->Open(QString::fromStdString(path)));
        QCOMPARE(f.closer.boxes.size(), 1u);
        QCOMPARE(f.closer.boxes[0].text, QString::fromStdString("The file " + path +
                                                                " is not UTF-8 text (byte 8 is not part of a UTF-8 "
                                                                "character); it was not opened"));
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select 1"));
        QCOMPARE(f.w.windowTitle(), QStringLiteral("Vostrel"));
        QCOMPARE(f.w.File->Path(), QString());
    }

    void unsavedChangesAreAskedAbout()
    {
        ScriptWindow f;
        TempDir dir;
        const std::string a = dir / "a.sql";
        const std::string b = dir / "b.sql";
        WriteFile(a, "select 'a'");
        WriteFile(b, "select 'b'");
        QVERIFY(f.w.File->Open(QString::fromStdString(a)));
        f.w.SQLMmo->Editor()->append(QStringLiteral(" -- changed"));

        // Anuluj: nothing changes.
        f.closer.answers = {QStringLiteral("Anuluj")};
        QVERIFY(!f.w.File->Open(QString::fromStdString(b)));
        QStringList buttons = f.closer.boxes.back().buttons;
        buttons.sort();
        QCOMPARE(buttons,
                 (QStringList{QStringLiteral("Anuluj"), QStringLiteral("Nie zapisuj"), QStringLiteral("Zapisz")}));
        QCOMPARE(f.closer.boxes.back().text, QStringLiteral("Zapisać zmiany w pliku a.sql?"));
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select 'a' -- changed"));
        QVERIFY(f.w.isWindowModified());

        // Nie zapisuj: the other file opens, the first stays as it was.
        f.closer.answers = {QStringLiteral("Nie zapisuj")};
        QVERIFY(f.w.File->Open(QString::fromStdString(b)));
        QCOMPARE(ReadFile(a), std::string("select 'a'"));
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select 'b'"));

        // Zapisz: saved, then the other file opens.
        f.w.SQLMmo->Editor()->append(QStringLiteral(";"));
        f.closer.answers = {QStringLiteral("Zapisz")};
        QVERIFY(f.w.File->Open(QString::fromStdString(a)));
        QCOMPARE(ReadFile(b), std::string("select 'b';"));
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select 'a'"));
        QCOMPARE(f.closer.boxes.size(), 3u);

        // Closing the window: Anuluj keeps it open, Nie zapisuj closes it.
        f.w.SQLMmo->Editor()->append(QStringLiteral(" "));
        f.closer.answers = {QStringLiteral("Anuluj")};
        QVERIFY(!f.w.close());
        QVERIFY(f.w.isVisible());
        f.closer.answers = {QStringLiteral("Nie zapisuj")};
        QVERIFY(f.w.close());
        QCOMPARE(ReadFile(a), std::string("select 'a'"));
        QCOMPARE(f.closer.boxes.size(), 5u);
    }

    void aFailingSaveKeepsTheOldFile()
    {
        ScriptWindow f;
        TempDir dir;
        const std::string path = dir / "tylko-do-odczytu.sql";
        WriteFile(path, "select 1");
        QVERIFY(f.w.File->Open(QString::fromStdString(path)));
        ::chmod(path.c_str(), 0444);
        f.w.SQLMmo->Editor()->append(QStringLiteral(" + 1"));
        f.w.acSave->trigger();
        QCOMPARE(f.closer.boxes.size(), 1u);
        QCOMPARE(f.closer.boxes[0].text,
                 QString::fromStdString("Cannot write the file " + path + ": Permission denied"));
        QCOMPARE(ReadFile(path), std::string("select 1"));
        QVERIFY(f.w.isWindowModified());
        QCOMPARE(ListFolder(dir.Path()), std::string("tylko-do-odczytu.sql\n"));

        // A folder that is gone.
        const std::string gone = dir / "gone/x.sql";
        QVERIFY(!f.w.File->SaveAs(QString::fromStdString(gone)));
        QCOMPARE(f.closer.boxes.back().text,
                 QString::fromStdString("Cannot write the file " + gone + ": No such file or directory"));
        QCOMPARE(f.w.File->Path(), QString::fromStdString(path));
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    ScriptTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScriptTest.moc"
