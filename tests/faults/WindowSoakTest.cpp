// SPDX-License-Identifier: GPL-3.0-or-later
// A soak of the window over the engine thread: for a bounded time, rounds of
// what a user does (F9 on a random statement, then Ctrl+End, scrolling for
// more rows, Ctrl+C, "Zapisz jako…" as CSV, Connect), with Esc pressed at random
// moments, the window closed during a run now and then, and a driver that
// ignores the cancel given up with "Rozłącz". After every action: it ended
// within its bound, no box stayed open, a box came only where a run was
// stopped or refused, and the grid shows the statement's rows; after every
// round, "select 1" gives 1. At the end the row caches are empty again and
// the resident memory is back near where it was.
//
// The seed is printed; VOSTREL_SOAK_SEED=<seed> repeats a run's choices,
// VOSTREL_SOAK_SECONDS sets its length.
#include "app/Application.h"
#include "app/Controls.h"
#include "app/EventLoopWaiter.h"
#include "app/MainUnit.h"
#include "app/ProgressWindow.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/SoakSupport.h"
#include "workbench/engine/Database.h"
#include "workbench/rows/RowCache.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

using namespace vostrel;
using namespace vostrel::test;

namespace {

// The statements are small: an action that takes this long hangs.
constexpr qint64 kActionBoundMs = 30000;
// Closing during a run: the cancel, then giving up after its grace, then the window goes.
constexpr qint64 kCloseBoundMs = 10000;
constexpr std::size_t kResidentSlack = 64u << 20;

// The window, its boxes closed as they come, and the soak's record of them.
struct SoakForm {
    explicit SoakForm(const DataSourceLogin& login)
    {
        form = std::make_unique<TMainForm>(dir.filePath(QStringLiteral("Vostrel.INI")).toStdString(),
                                           std::make_unique<MemorySecretStore>());
        form->AliasEdt->setText(login.alias);
        form->UserEdt->setText(login.user);
        form->PassEdt->setText(login.password);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    ModalCloser closer;
};

QString Context(const QString& engine, std::uint64_t seed, int round, const QString& action, const QString& sql)
{
    return QStringLiteral("%1, seed %2, round %3, %4: %5")
        .arg(engine, QString::number(seed), QString::number(round), action, sql);
}

} // namespace

class WindowSoak : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!SqliteDsn().isEmpty() && !PostgresLogin().alias.isEmpty() && !MariaLogin().alias.isEmpty(),
                 "run the tests through ./test");
    }

    void randomUseStoppedAndClosedAtRandomMoments_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
        QTest::newRow("mariadb") << QStringLiteral("mariadb");
    }
    void randomUseStoppedAndClosedAtRandomMoments();

private:
    // One action of the user, timed, with Esc at a random moment (or none).
    // boxAllowed: the action may show a box of its own (the note of values cut in an export).
    void Act(const char* name, const std::function<void()>& action, bool boxAllowed = false);
    // The grid shows the statement's rows, as many as the query holds.
    void CheckGrid();
    void Where(const QString& what);
    void Run(const SoakStatement& statement);
    void CloseDuringARun();
    void DeafDriver();
    void Export();
    void Copy();

    QString engine_;
    std::unique_ptr<SoakRandom> random_;
    std::uint64_t seed_ = 0;
    std::unique_ptr<SoakForm> window_;
    SoakStatement statement_;
    // A run of this round was stopped, refused or given up: a box may have come.
    bool mayFail_ = false;
    std::size_t boxesBefore_ = 0;
    int round_ = 0;
    QString action_;
    QTemporaryDir exports_;
};

void WindowSoak::Act(const char* name, const std::function<void()>& action, bool boxAllowed)
{
    action_ = QString::fromUtf8(name);
    TMainForm& w = *window_->form;
    // The offscreen platform has no window manager to hand the activation
    // back once a box or the progress window has gone: the user clicks the window.
    if (QApplication::activeWindow() != &w) {
        QWidget* focus = w.focusWidget();
        QApplication::setActiveWindow(&w);
        QTRY_VERIFY(QApplication::activeWindow() == &w);
        if (focus)
            focus->setFocus();
    }
    // Esc at a random moment: on the progress window while it shows (the run
    // stops), else on the focused widget (before the run shows, or after it).
    QTimer esc;
    esc.setSingleShot(true);
    bool escStopped = false;
    connect(&esc, &QTimer::timeout, [&] {
        TProgressWindow* progress = w.Waiter->Progress();
        if (progress->isVisible()) {
            escStopped = true;
            QTest::keyClick(progress, Qt::Key_Escape);
        } else if (QWidget* focus = QApplication::focusWidget()) {
            QTest::keyClick(focus, Qt::Key_Escape);
        }
    });
    if (random_->Chance(0.4))
        esc.start(int(random_->Below(1500)));
    QElapsedTimer clock;
    clock.start();
    action();
    const qint64 ms = clock.elapsed();
    esc.stop();
    const QString where = Context(engine_, seed_, round_, action_, QString::fromStdString(statement_.sql));
    QVERIFY2(ms < kActionBoundMs, qPrintable(where + QStringLiteral(": took %1 ms").arg(ms)));
    mayFail_ = mayFail_ || escStopped;
    QVERIFY2(!QApplication::activeModalWidget(), qPrintable(where + QStringLiteral(": a box stayed open")));
    if (!mayFail_ && !boxAllowed && window_->closer.boxes.size() > boxesBefore_)
        QFAIL(qPrintable(where + QStringLiteral(": a box without a stop: ") + window_->closer.boxes.back().text));
    boxesBefore_ = window_->closer.boxes.size();
}

void WindowSoak::CheckGrid()
{
    TMainForm& w = *window_->form;
    const QString where = Context(engine_, seed_, round_, action_, QString::fromStdString(statement_.sql));
    QTRY_VERIFY2_WITH_TIMEOUT(w.DataSource1->Settled(), qPrintable(where), 10000);
    const int rows = w.DataSource1->rowCount();
    QVERIFY2(std::size_t(rows) == w.Q.RecordCount(), qPrintable(where));
    if (!w.Q.Active())
        return;
    QVERIFY2(std::size_t(rows) <= statement_.rows, qPrintable(where));
    if (w.Q.AllFetched() && !mayFail_)
        QVERIFY2(std::size_t(rows) == statement_.rows, qPrintable(where + QStringLiteral(": %1 rows").arg(rows)));
    if (statement_.kind != SoakKind::Numbers || rows == 0)
        return;
    for (int r : {0, rows - 1, int(random_->Below(std::size_t(rows)))})
        for (int c = 0; c < 2; ++c)
            QVERIFY2(w.DataSource1->index(r, c).data().toString().toStdString() == NumbersCell(std::size_t(r), c),
                     qPrintable(where + QStringLiteral(": row %1").arg(r)));
}

void WindowSoak::Run(const SoakStatement& statement)
{
    statement_ = statement;
    mayFail_ = statement.kind == SoakKind::Failing;
    TMainForm& w = *window_->form;
    w.SQLMmo->SetText(QString::fromStdString(statement.sql));
    w.SQLMmo->setFocus();
    Act("F9", [&] { QTest::keyClick(w.SQLMmo, Qt::Key_F9); });
}

void WindowSoak::Export()
{
    TMainForm& w = *window_->form;
    const QString path = exports_.filePath(QStringLiteral("soak-%1.csv").arg(round_));
    DialogFiller filler(path, CsvFormat::Comma, false);
    const bool active = w.Q.Active();
    Act(
        "Zapisz jako", [&] { w.acSaveResult->trigger(); }, statement_.kind == SoakKind::Wide);
    if (!active)
        return;
    QFile file(path);
    if (file.exists()) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The header, a line per row, and nothing after the last line end.
        QCOMPARE(lines.size(), int(w.Q.RecordCount()) + 2);
        file.close();
        file.remove();
    } else {
        QVERIFY2(mayFail_, qPrintable(Context(engine_, seed_, round_, action_, path) + QStringLiteral(": no file")));
    }
    QVERIFY2(QDir(exports_.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             "an export left a file behind");
}

void WindowSoak::Copy()
{
    TMainForm& w = *window_->form;
    const int rows = w.DataSource1->rowCount();
    if (rows == 0 || statement_.kind != SoakKind::Numbers)
        return;
    const int row = int(random_->Below(std::size_t(rows)));
    w.DBGrid1->selectionModel()->setCurrentIndex(w.DataSource1->index(row, 1), QItemSelectionModel::ClearAndSelect);
    w.DBGrid1->setFocus();
    QApplication::clipboard()->clear();
    Act("Ctrl+C", [&] { QTest::keyClick(w.DBGrid1, Qt::Key_C, Qt::ControlModifier); });
    const QString copied = QApplication::clipboard()->text();
    QStringList lines = copied.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    QVERIFY2(lines.contains(QString::fromStdString(NumbersCell(std::size_t(row), 1))),
             qPrintable(Context(engine_, seed_, round_, action_, copied.left(200))));
}

void WindowSoak::CloseDuringARun()
{
    // The window closes at a random moment of a run (or just after it); it
    // goes within its bound whatever the driver does, and a new one takes over.
    TMainForm& w = *window_->form;
    statement_ = random_->Chance(0.5) ? SlowStatement(engine_.toStdString())
                                      : NumbersStatement(engine_.toStdString(), 40000);
    w.SQLMmo->SetText(QString::fromStdString(statement_.sql));
    QElapsedTimer sinceClose;
    QTimer::singleShot(int(random_->Below(1200)), &w, [&] {
        sinceClose.start();
        w.close();
    });
    action_ = QStringLiteral("closing during a run");
    QTest::keyClick(w.SQLMmo, Qt::Key_F9);
    if (w.isVisible() && statement_.kind == SoakKind::Numbers)
        QTest::keyClick(w.DBGrid1, Qt::Key_End, Qt::ControlModifier);
    const QString where = Context(engine_, seed_, round_, action_, QString::fromStdString(statement_.sql));
    QTRY_VERIFY2_WITH_TIMEOUT(sinceClose.isValid() && !w.isVisible(), qPrintable(where), int(kCloseBoundMs));
    window_->form.reset();
    QVERIFY2(sinceClose.elapsed() < kCloseBoundMs,
             qPrintable(where + QStringLiteral(": %1 ms").arg(sinceClose.elapsed())));
    window_ = std::make_unique<SoakForm>(LoginOf(engine_));
    boxesBefore_ = 0;
    mayFail_ = false;
}

void WindowSoak::DeafDriver()
{
    // The driver returns from its cancel and goes on: Esc, then "Rozłącz".
    TMainForm& w = *window_->form;
    w.DB.SetStatementCanceller([](void*) {});
    statement_ = {SoakKind::Slow, 1, SleepSeconds(engine_.toStdString(), 6)};
    mayFail_ = true;
    w.SQLMmo->SetText(QString::fromStdString(statement_.sql));
    QTimer poll;
    bool escSent = false;
    connect(&poll, &QTimer::timeout, [&] {
        TProgressWindow* progress = w.Waiter->Progress();
        if (!progress->isVisible())
            return;
        if (progress->DisconnectButton()->isVisible()) {
            poll.stop();
            QTest::mouseClick(progress->DisconnectButton(), Qt::LeftButton);
        } else if (!escSent) {
            escSent = true;
            QTest::keyClick(progress, Qt::Key_Escape);
        }
    });
    poll.start(50);
    Act("F9, Esc, Rozłącz", [&] { QTest::keyClick(w.SQLMmo, Qt::Key_F9); });
    w.DB.SetStatementCanceller({});
    const QString where = Context(engine_, seed_, round_, action_, QString::fromStdString(statement_.sql));
    QVERIFY2(!w.DB.Connected(), qPrintable(where));
    QVERIFY2(!window_->closer.boxes.empty() &&
                 window_->closer.boxes.back().text ==
                     QString::fromUtf8(kAbandonedMessage.data(), int(kAbandonedMessage.size())),
             qPrintable(where));
}

void WindowSoak::randomUseStoppedAndClosedAtRandomMoments()
{
    QFETCH(QString, engine);
    engine_ = engine;
    round_ = 0;
    seed_ = SoakSeed();
    random_ = std::make_unique<SoakRandom>(seed_);
    const std::chrono::milliseconds duration = SoakDuration(10, 6);
    qInfo("%s: seed %llu (VOSTREL_SOAK_SEED=%llu repeats it)", qPrintable(engine), (unsigned long long)seed_,
          (unsigned long long)seed_);

    const std::size_t cacheBytes = RowCache::MemoryInUse();
    window_ = std::make_unique<SoakForm>(LoginOf(engine));
    // Warm up: the drivers and the window's own caches loaded before memory is counted.
    Run(NumbersStatement(engine.toStdString(), 40000));
    window_->form->DBGrid1->setFocus();
    Act("Ctrl+End", [&] { QTest::keyClick(window_->form->DBGrid1, Qt::Key_End, Qt::ControlModifier); });
    Export();
    const std::size_t residentBytes = ResidentBytes();

    std::map<QString, int> counts;
    QElapsedTimer clock;
    clock.start();
    qint64 nextDeafDriverMs = 0;
    while (clock.elapsed() < duration.count()) {
        ++round_;
        const std::size_t pick = random_->Below(100);
        if (pick < 4) {
            CloseDuringARun();
            ++counts[QStringLiteral("close during a run")];
        } else if (pick < 6 && engine != QLatin1String("sqlite") && clock.elapsed() >= nextDeafDriverMs) {
            // Each costs the cancel's grace: one now and then is enough.
            nextDeafDriverMs = clock.elapsed() + 10000;
            DeafDriver();
            ++counts[QStringLiteral("Rozłącz")];
        } else {
            Run(RandomStatement(engine.toStdString(), *random_));
            ++counts[QStringLiteral("F9")];
            CheckGrid();
            for (std::size_t n = random_->Below(4); n > 0 && !QTest::currentTestFailed(); --n) {
                TMainForm& w = *window_->form;
                switch (random_->Below(5)) {
                case 0:
                    w.DBGrid1->setFocus();
                    Act("Ctrl+End", [&] { QTest::keyClick(w.DBGrid1, Qt::Key_End, Qt::ControlModifier); });
                    break;
                case 1:
                    Act("scrolling for more rows", [&] {
                        if (w.DataSource1->canFetchMore({}))
                            w.DataSource1->fetchMore({});
                    });
                    break;
                case 2:
                    Copy();
                    break;
                case 3:
                    Export();
                    break;
                case 4:
                    Act("Połącz", [&] { w.acConnect->trigger(); });
                    break;
                }
                ++counts[action_];
                CheckGrid();
            }
        }
        if (QTest::currentTestFailed())
            return;
        // The connection answers, or was given up and connects again.
        Run({SoakKind::Numbers, 1, "select 1"});
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(window_->form->DB.Connected() && window_->form->DataSource1->rowCount() == 1 &&
                     window_->form->DataSource1->index(0, 0).data().toString() == QStringLiteral("1"),
                 qPrintable(Context(engine_, seed_, round_, QStringLiteral("select 1"),
                                    QStringLiteral("connected %1, %2 rows, boxes %3, Q.SQL %4, history %5")
                                        .arg(window_->form->DB.Connected())
                                        .arg(window_->form->DataSource1->rowCount())
                                        .arg(window_->closer.boxes.size())
                                        .arg(QString::fromStdString(window_->form->Q.SQL))
                                        .arg(window_->form->LogMmo->toPlainText().right(300)))));
    }
    QString summary;
    for (const auto& [name, count] : counts)
        summary += QStringLiteral(" %1 %2;").arg(name).arg(count);
    qInfo("%s: %d rounds in %lld s:%s", qPrintable(engine), round_, (long long)(duration.count() / 1000),
          qPrintable(summary));

    window_.reset();
    QTRY_VERIFY_WITH_TIMEOUT(RowCache::MemoryInUse() == cacheBytes, 20000);
    const std::size_t resident = ResidentBytes();
    qInfo("%s: resident memory %zu KB after the warm-up, %zu KB at the end", qPrintable(engine), residentBytes / 1024,
          resident / 1024);
    // The sanitizers keep freed memory in quarantine; their own checks find leaks there.
    if (!SanitizedBuild())
        QVERIFY2(resident <= residentBytes + kResidentSlack, "the resident memory grew");
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    WindowSoak test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowSoakTest.moc"
