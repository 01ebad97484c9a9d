// SPDX-License-Identifier: GPL-3.0-or-later
// The window while the engine works: long runs show the progress window and
// stop on Esc with the engine's own message, the window keeps answering,
// short runs never flash the progress window, a cancelled Ctrl+End keeps its
// rows, a driver that ignores the cancel is given up with "Rozłącz", a run
// queued behind work that cannot be stopped says so, and closing the window
// during a run ends it. Every run is timed after its connect. Real drivers,
// real window.
#include "app/Application.h"
#include "app/Controls.h"
#include "app/EventLoopWaiter.h"
#include "app/MainUnit.h"
#include "app/ProgressWindow.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "settings/Settings.h"
#include "tests/support/Blocker.h"
#include "tests/support/FaultSupport.h"
#include "tests/support/GuiSupport.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/Session.h"

#include <QElapsedTimer>
#include <QTest>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

using namespace vostrel;
using namespace vostrel::test;

namespace {

// A join that would run for hours, and a result of millions of rows that come slowly enough to stop.
const QString kEndlessSqliteJoin =
    QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
                   "select count(*) from n a join n b on a.i + b.i = 7");
const QString kManySqliteRows =
    QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 50000000) "
                   "select i, 'row ' || i as name from n");

void Fill(TMainForm& form, const DataSourceLogin& source, const QString& sql)
{
    form.AliasEdt->setText(source.alias);
    form.UserEdt->setText(source.user);
    form.PassEdt->setText(source.password);
    form.SQLMmo->SetText(sql);
}

// Calls action once, after ms, while a run waits in the event loop.
void After(int ms, std::function<void()> action) { QTimer::singleShot(ms, qApp, std::move(action)); }

// Calls action as soon as the progress window is up, and tells when that was.
struct ProgressWatch : QObject {
    explicit ProgressWatch(TMainForm& form, std::function<void()> onShown = {})
        : progress(form.Waiter->Progress()), action(std::move(onShown))
    {
        progress->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            ++shown;
            shownAfterMs = clock.elapsed();
            if (action)
                QTimer::singleShot(0, this, action);
        }
        return false;
    }
    TProgressWindow* progress;
    std::function<void()> action;
    QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    int shown = 0;
    qint64 shownAfterMs = -1;
};

// The longest gap between the ticks of a timer on the window's thread.
struct Heartbeat : QObject {
    Heartbeat()
    {
        clock.start();
        connect(&timer, &QTimer::timeout, this, [this] {
            longestGapMs = std::max(longestGapMs, clock.restart());
            ++beats;
        });
        timer.start(10);
    }
    QTimer timer;
    QElapsedTimer clock;
    qint64 longestGapMs = 0;
    int beats = 0;
};

struct RunWindow : FormFixture {
    RunWindow()
    {
        form->show();
        ticks.Push({0, 1, 0, 1, 0, 1, 0, 1});
    }
    TMainForm& w = *form;
    ModalCloser closer{form.get()};
};

} // namespace

class RunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!SqliteDsn().isEmpty() && !PostgresLogin().alias.isEmpty() && !MariaLogin().alias.isEmpty(),
                 "run the tests through ./test");
    }

    void aLongStatementShowsProgressAndStopsOnEsc_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << kEndlessSqliteJoin << QStringLiteral("interrupted");
        QTest::newRow("postgres") << QStringLiteral("postgres") << QStringLiteral("select pg_sleep(60)")
                                  << QStringLiteral("canceling statement due to user request");
        QTest::newRow("mariadb") << QStringLiteral("mariadb") << QStringLiteral("select sleep(60)")
                                 << QStringLiteral("Query execution was interrupted");
    }
    void aLongStatementShowsProgressAndStopsOnEsc()
    {
        QFETCH(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QString, message);
        RunWindow f;
        const DataSourceLogin source = LoginOf(engine);
        Fill(f.w, source, sql);
        // Connected first: however long the connect takes, it is not the statement's progress.
        f.w.acConnect->trigger();
        QVERIFY(f.w.DB.Connected());
        Heartbeat heartbeat;
        QElapsedTimer sinceEsc;
        ProgressWatch watch(f.w, [&] {
            QCOMPARE(f.w.Waiter->Progress()->WhatLabel()->text(), QStringLiteral("Wykonywanie zapytania…"));
            After(300, [&] {
                sinceEsc.start();
                QTest::keyClick(f.w.Waiter->Progress(), Qt::Key_Escape);
            });
        });
        f.w.acQuery->trigger();
        QVERIFY(sinceEsc.isValid());
        QVERIFY2(sinceEsc.elapsed() < 2000, qPrintable(QString::number(sinceEsc.elapsed())));
        QCOMPARE(watch.shown, 1);
        QVERIFY(watch.shownAfterMs >= TEventLoopWaiter::kShowAfterMs - 20);
        QVERIFY(!watch.progress->isVisible());
        // Generous for a loaded machine and the sanitizer builds: a frozen window misses seconds, not fractions.
        QVERIFY2(heartbeat.longestGapMs < 500, qPrintable(QString::number(heartbeat.longestGapMs)));
        // The loop turned all along (how often depends on the machine: the gap above says it never stalled).
        QVERIFY(heartbeat.beats > 1);

        QCOMPARE(f.closer.boxes.size(), 1u);
        QVERIFY2(f.closer.boxes[0].text.contains(message), qPrintable(f.closer.boxes[0].text));
        QVERIFY(f.w.LogMmo->toPlainText().contains(message));
        QCOMPARE(f.w.DataSource1->rowCount(), 0);
        QVERIFY(f.w.DB.Connected());

        // The same connection runs the next statement.
        f.w.SQLMmo->SetText(QStringLiteral("select 1"));
        f.w.acQuery->trigger();
        QCOMPARE(f.closer.boxes.size(), 1u);
        QCOMPARE(f.w.DataSource1->rowCount(), 1);
        QCOMPARE(f.w.DataSource1->index(0, 0).data().toString(), QStringLiteral("1"));
    }

    void aRunQueuedBehindWorkThatCannotBeStoppedSaysWhatItWaitsFor()
    {
        RunWindow f;
        Fill(f.w, SqliteLogin(), QStringLiteral("select * from items"));
        f.w.acQuery->trigger();
        QCOMPARE(f.w.DataSource1->rowCount(), 3);
        // Work of the engine's own, queued before the next run and holding the thread.
        auto held = std::make_shared<Blocker>();
        f.w.DB.Forget([held](Session&) { held->Block(); });
        QString waiting, cancelling;
        bool cancelEnabledAfter = true;
        ProgressWatch watch(f.w, [&] {
            TProgressWindow* progress = f.w.Waiter->Progress();
            waiting = progress->WhatLabel()->text();
            QTest::keyClick(progress, Qt::Key_Escape);
            cancelling = progress->WhatLabel()->text();
            cancelEnabledAfter = progress->CancelButton()->isEnabled();
            After(200, [held] { held->Release(); });
        });
        f.w.SQLMmo->SetText(QStringLiteral("select 1"));
        f.w.acQuery->trigger();
        QCOMPARE(watch.shown, 1);
        QCOMPARE(waiting, QStringLiteral("Zamykanie poprzedniego wyniku…"));
        QCOMPARE(cancelling, QStringLiteral("Przerywanie…\nZamykanie poprzedniego wyniku… Tego nie można przerwać."));
        QVERIFY(!cancelEnabledAfter);
        // Stopped as it began: the cancel's message, and the connection goes on.
        QCOMPARE(f.closer.boxes.size(), 1u);
        QCOMPARE(f.closer.boxes[0].text, QString::fromUtf8(kCancelledMessage.data(), kCancelledMessage.size()));
        QVERIFY(f.w.DB.Connected());
        f.w.acQuery->trigger();
        QCOMPARE(f.closer.boxes.size(), 1u);
        QCOMPARE(f.w.DataSource1->index(0, 0).data().toString(), QStringLiteral("1"));
    }

    void aShortRunNeverShowsTheProgressWindow()
    {
        RunWindow f;
        Fill(f.w, SqliteLogin(), QStringLiteral("select * from items"));
        ProgressWatch watch(f.w);
        f.w.acQuery->trigger();
        f.w.acQuery->trigger();
        QCOMPARE(f.closer.boxes.size(), 0u);
        QCOMPARE(f.w.DataSource1->rowCount(), 3);
        QCOMPARE(watch.shown, 0);
    }

    void aCancelledCtrlEndKeepsItsRowsAndTheResultOpen()
    {
        RunWindow f;
        Fill(f.w, SqliteLogin(), kManySqliteRows);
        f.w.acQuery->trigger();
        QCOMPARE(f.w.DataSource1->rowCount(), int(TQuery::kFirstBlockRows));
        ProgressWatch watch(f.w, [&] {
            QCOMPARE(f.w.Waiter->Progress()->WhatLabel()->text(), QStringLiteral("Pobieranie wierszy…"));
            After(300, [&] { QTest::keyClick(f.w.Waiter->Progress(), Qt::Key_Escape); });
        });
        f.w.DBGrid1->setFocus();
        QTest::keyClick(f.w.DBGrid1, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(watch.shown, 1);
        QVERIFY(watch.progress->RowsLabel()->text().startsWith(QStringLiteral("Pobrane wiersze: ")));
        QTRY_VERIFY(f.w.DataSource1->Settled());
        const int kept = f.w.DataSource1->rowCount();
        QCOMPARE(std::size_t(kept), f.w.Q.RecordCount());
        // Ctrl+End went to the last row that came (the view, at the bottom, may ask for one block more).
        QVERIFY(f.w.DBGrid1->currentIndex().row() >= kept - 1 - int(TQueryModel::kFetchBlockRows));
        QVERIFY2(kept > int(TQuery::kFirstBlockRows), qPrintable(QString::number(kept)));
        QCOMPARE(f.closer.boxes.size(), 0u);
        // The rows go on where they stopped.
        QVERIFY(f.w.DataSource1->canFetchMore({}));
        f.w.DataSource1->fetchMore({});
        QCOMPARE(f.w.DataSource1->rowCount(), kept + int(TQueryModel::kFetchBlockRows));
        QCOMPARE(f.w.DataSource1->index(kept, 0).data().toString(), QString::number(kept + 1));
    }

    void aDriverThatIgnoresTheCancelIsGivenUpWithDisconnect()
    {
        RunWindow f;
        // The driver returns from its cancel and goes on with the statement.
        f.w.DB.SetStatementCanceller([](void*) {});
        Fill(f.w, PostgresLogin(), QStringLiteral("select pg_sleep(6)"));
        f.w.acConnect->trigger(); // the times below are the statement's
        QVERIFY(f.w.DB.Connected());
        QElapsedTimer clock;
        clock.start();
        qint64 offeredAfterMs = -1;
        ProgressWatch watch(f.w, [&] {
            QTest::keyClick(f.w.Waiter->Progress(), Qt::Key_Escape);
            QTimer* poll = new QTimer(&watch);
            connect(poll, &QTimer::timeout, [&, poll] {
                QPushButton* disconnect = f.w.Waiter->Progress()->DisconnectButton();
                if (!disconnect->isVisible())
                    return;
                poll->stop();
                offeredAfterMs = clock.elapsed();
                QTest::mouseClick(disconnect, Qt::LeftButton);
            });
            poll->start(50);
        });
        f.w.acQuery->trigger();
        QVERIFY(offeredAfterMs >= 3000 && offeredAfterMs < 5000);
        QVERIFY(clock.elapsed() < 5500); // the statement itself would have run for 6 s
        QCOMPARE(f.closer.boxes.size(), 1u);
        QCOMPARE(f.closer.boxes[0].text, QString::fromUtf8(kAbandonedMessage.data(), kAbandonedMessage.size()));
        QVERIFY(!f.w.DB.Connected());
        QCOMPARE(f.w.DataSource1->rowCount(), 0);
        QCOMPARE(f.w.AliasEdt->text(), PostgresLogin().alias);

        // The next F9 connects afresh.
        f.w.DB.SetStatementCanceller({});
        f.w.SQLMmo->SetText(QStringLiteral("select 2"));
        f.w.acQuery->trigger();
        QCOMPARE(f.closer.boxes.size(), 1u);
        QVERIFY(f.w.DB.Connected());
        QCOMPARE(f.w.DataSource1->index(0, 0).data().toString(), QStringLiteral("2"));
    }

    void cancellingAConnectLeavesTheConnectionClosed()
    {
        SilentServer silent;
        // A name of this process's own: another build's run of this test may have left its section in the same file.
        const std::string alias = "VostrelSilentRun" + std::to_string(QCoreApplication::applicationPid());
        AddDataSource(alias, "Driver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" + std::to_string(silent.Port()) +
                                 "\nDatabase=vostrel\n");
        RunWindow f;
        Fill(f.w, {QString::fromStdString(alias), QStringLiteral("u"), QStringLiteral("p")},
             QStringLiteral("select 1"));
        QElapsedTimer clock;
        clock.start();
        ProgressWatch watch(f.w, [&] {
            QCOMPARE(f.w.Waiter->Progress()->WhatLabel()->text(), QStringLiteral("Łączenie z bazą danych…"));
            QTest::keyClick(f.w.Waiter->Progress(), Qt::Key_Escape);
        });
        f.w.acQuery->trigger();
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(f.closer.boxes.size(), 1u);
        QCOMPARE(f.closer.boxes[0].text,
                 QString::fromUtf8(kConnectCancelledMessage.data(), kConnectCancelledMessage.size()));
        QVERIFY(!f.w.DB.Connected());
        QCOMPARE(f.w.LogMmo->toPlainText(), QString()); // a failed connect is not logged
    }

    void closingDuringARunEndsTheWindowSoonAndSavesTheSettings()
    {
        RunWindow f;
        // The worst case: the driver never answers the cancel.
        f.w.DB.SetStatementCanceller([](void*) {});
        Fill(f.w, PostgresLogin(), QStringLiteral("select pg_sleep(8)"));
        f.w.acConnect->trigger(); // closed while the statement runs, not while it connects
        QVERIFY(f.w.DB.Connected());
        QElapsedTimer sinceClose;
        After(600, [&] {
            sinceClose.start();
            f.w.close();
        });
        f.w.acQuery->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!f.w.isVisible(), 5000);
        MemorySecretStore stored;
        stored.entries = f.store->entries;
        f.form.reset(); // what the program does once its window has closed: the settings are saved
        QVERIFY2(sinceClose.elapsed() < 5000, qPrintable(QString::number(sinceClose.elapsed())));
        QCOMPARE(f.closer.boxes.size(), 0u);
        const ConnectionFields saved = LoadSettings(f.settingsPath, stored);
        QCOMPARE(QString::fromStdString(saved.alias), PostgresLogin().alias);
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    RunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RunTest.moc"
