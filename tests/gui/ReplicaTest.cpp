// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a data source that names a primary and its hot standby
// (VOSTREL_TEST_PG_REPLICAS_DSN: both servers, preferring a standby), as
// ./test's fixture sets them up (tools/test-pg-standby.sh): reads go to the
// standby and give the primary's rows, writes are refused, and when the
// standby stops under a connected window the next run fails visibly and
// Connect reaches the primary through the same data source.
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>

using namespace vostrel;
using namespace vostrel::test;

namespace {

struct ReplicasWindow {
    ReplicasWindow() : form(std::string(), nullptr)
    {
        const DataSourceLogin login = PostgresLogin();
        form.AliasEdt->setText(qEnvironmentVariable("VOSTREL_TEST_PG_REPLICAS_DSN"));
        form.UserEdt->setText(login.user);
        form.PassEdt->setText(login.password);
        form.show();
    }
    // Runs sql with F9, as the user does, in the active window.
    void PressF9(const QString& sql)
    {
        form.SQLMmo->SetText(sql);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.SQLMmo->setFocus();
        QTest::keyClick(form.SQLMmo, Qt::Key_F9);
    }
    // The first cell of the result, or "" without one.
    std::string FirstCell() const { return form.Q.Active() ? form.Q.DisplayText(0, 0) : std::string(); }
    // Every row of the result, the rest fetched as the grid would on scrolling.
    QStringList Rows()
    {
        while (!form.Q.AllFetched())
            form.Q.FetchMore(1000);
        QStringList rows;
        for (std::size_t r = 0; r < form.Q.RecordCount(); ++r) {
            QStringList cells;
            for (std::size_t c = 0; c < form.Q.Fields().size(); ++c)
                cells << QString::fromStdString(form.Q.DisplayText(r, c));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // The history's last line (the memo ends each line with a line break).
    QString LastHistoryLine() const
    {
        QStringList lines = MemoLines(form.LogMmo->toPlainText());
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines.value(lines.size() - 1);
    }

    TMainForm form;
};

const QString kWhere = QStringLiteral("select pg_is_in_recovery(), inet_server_addr()");
const QString kReadings = QStringLiteral("select * from readings order by id");

} // namespace

class Replicas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Reads run on the standby; a write is refused there by the read-only
    // session and, once the session lets it, by the server itself.
    void theStandbyServesReadsAndRefusesWrites()
    {
        ReplicasWindow w;
        ModalCloser closer(&w.form);
        w.PressF9(kWhere);
        QCOMPARE(closer.boxes.size(), std::size_t(0));
        QCOMPARE(w.FirstCell(), std::string("1"));
        QCOMPARE(w.form.Q.DisplayText(0, 1), std::string("127.0.0.2"));
        w.PressF9(kReadings);
        QCOMPARE(w.Rows().size(), 500);

        w.PressF9(QStringLiteral("insert into readings (id) values (0)"));
        QCOMPARE(closer.boxes.size(), std::size_t(1));
        QVERIFY2(closer.boxes[0].text.contains(QStringLiteral("cannot execute INSERT in a read-only transaction")),
                 qPrintable(closer.boxes[0].text));
        // Lifting the session's read-only mode is the server's to refuse on
        // a standby.
        w.PressF9(QStringLiteral("set transaction_read_only = off"));
        QCOMPARE(closer.boxes.size(), std::size_t(2));
        QVERIFY2(
            closer.boxes[1].text.contains(QStringLiteral("cannot set transaction read-write mode during recovery")),
            qPrintable(closer.boxes[1].text));
        w.PressF9(QStringLiteral("select set_config('default_transaction_read_only', 'off', false)"));
        QCOMPARE(closer.boxes.size(), std::size_t(2));
        QCOMPARE(w.FirstCell(), std::string("off"));
        w.PressF9(QStringLiteral("insert into readings (id) values (0)"));
        QCOMPARE(closer.boxes.size(), std::size_t(3));
        QVERIFY2(closer.boxes[2].text.contains(QStringLiteral("cannot execute INSERT in a read-only transaction")),
                 qPrintable(closer.boxes[2].text));
        w.PressF9(QStringLiteral("select count(*) from readings where id = 0"));
        QCOMPARE(w.FirstCell(), std::string("0"));
    }

    // The standby stops while the window is connected to it: the next F9
    // shows the driver's message in the error box and the failure line and
    // leaves the window free; Connect then reaches the primary through the
    // same data source, with the same rows.
    void theStandbyStopsAndConnectReachesThePrimary()
    {
        ReplicasWindow w;
        ModalCloser closer(&w.form);
        w.PressF9(kReadings);
        const QStringList fromStandby = w.Rows();
        QCOMPARE(fromStandby.size(), 500);
        w.PressF9(kWhere);
        QCOMPARE(w.FirstCell(), std::string("1"));

        const QByteArray stop = qgetenv("VOSTREL_TEST_PG_STANDBY_CTL") + " stop";
        QCOMPARE(std::system(stop.constData()), 0);
        QElapsedTimer clock;
        clock.start();
        w.PressF9(kWhere);
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(closer.boxes.size(), std::size_t(1));
        QCOMPARE(closer.boxes[0].title, QStringLiteral("Error"));
        QVERIFY2(closer.boxes[0].text.contains(QStringLiteral("connection")), qPrintable(closer.boxes[0].text));
        QVERIFY2(w.LastHistoryLine().contains(OnOneLine(closer.boxes[0].text)),
                 qPrintable(w.LastHistoryLine() + QStringLiteral(" / ") + closer.boxes[0].text));
        QVERIFY(!w.form.Q.Active());
        QCOMPARE(w.form.SQLMmo->Text(), kWhere);
        QVERIFY(w.form.acQuery->isEnabled());
        QVERIFY(w.form.Button1->isEnabled());

        QTest::mouseClick(w.form.Button1, Qt::LeftButton);
        QVERIFY(w.form.DB.Connected());
        w.PressF9(kWhere);
        QCOMPARE(closer.boxes.size(), std::size_t(1));
        QCOMPARE(w.FirstCell(), std::string("0"));
        QCOMPARE(w.form.Q.DisplayText(0, 1), std::string("127.0.0.1"));
        w.PressF9(kReadings);
        QCOMPARE(w.Rows(), fromStandby);
        // The primary takes no write either: the session is read-only there too.
        w.PressF9(QStringLiteral("insert into readings (id) values (0)"));
        QCOMPARE(closer.boxes.size(), std::size_t(2));
        QVERIFY2(closer.boxes[1].text.contains(QStringLiteral("read-only transaction")),
                 qPrintable(closer.boxes[1].text));
    }
};

QTEST_MAIN(Replicas)
#include "ReplicaTest.moc"
