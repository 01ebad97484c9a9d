// SPDX-License-Identifier: GPL-3.0-or-later
// The plan commands in the window, against the real drivers: Ctrl+E and
// Ctrl+Shift+E run like F9 into a query of their own and show the "Plan"
// page beside "Historia" (which the window does not have until then); the
// plan's nodes, its bars, the slowest and the misestimated nodes, the copy
// of the engine's own text, and the errors answered with the error box and
// the history's failure line.
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/PageControl.h"
#include "app/PlanCommand.h"
#include "app/PlanPage.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

using namespace vostrel;
using namespace vostrel::test;

namespace {

// Runs plan commands in a window logged in to a test database and checks the tree, the tabs, the
// clipboard, the history and the error boxes. Each test builds its own fixture from an engine
// name, so no tab or history line carries over between rows. Explain sets the SQL and triggers the
// action; Items and Count then read the resulting tree. They dereference the plan page, so they
// may be used only once Explain has returned true. Error boxes collect in closer, which the tests
// inspect after the call.
struct PlanWindow : FormFixture {
    explicit PlanWindow(const QString& engine)
    {
        for (int i = 0; i < 20; ++i)
            ticks.Push({0, 1});
        TypeLogin(w, engine);
        form->show();
    }
    // Members are initialised after the base and before the constructor body, so form already
    // exists here and w is usable in TypeLogin. closer is destroyed before the base, while its
    // form is still alive.
    TMainForm& w = *form;
    ModalCloser closer{form.get()};

    QStringList Captions() const { return PageCaptions(w); }
    QStringList HistoryLines() const
    {
        QStringList lines = MemoLines(w.LogMmo->toPlainText());
        // Trailing empty lines are dropped so that back() is the last entry written. An empty
        // history gives an empty list, which callers must test before back().
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.pop_back();
        return lines;
    }
    // True when the plan page exists and is the current tab. On a second call the page may already
    // be there, so callers go on to check its nodes.
    bool Explain(const QString& sql, bool run)
    {
        w.SQLMmo->SetText(sql);
        (run ? w.acPlanWithExecution : w.acPlan)->trigger();
        return w.Plans->Page() && w.PageControl1->currentWidget() == w.Plans->Page();
    }
    // Every item of the plan's tree, depth first.
    QList<QTreeWidgetItem*> Items() const
    {
        QList<QTreeWidgetItem*> items;
        // The lambda calls itself, so it needs a named std::function rather than auto. A parent is
        // added before its children.
        const std::function<void(QTreeWidgetItem*)> take = [&](QTreeWidgetItem* item) {
            items << item;
            for (int i = 0; i < item->childCount(); ++i)
                take(item->child(i));
        };
        QTreeWidget* tree = w.Plans->Page()->Tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            take(tree->topLevelItem(i));
        return items;
    }
    int Count(const std::function<bool(QTreeWidgetItem*)>& test) const
    {
        int n = 0;
        for (QTreeWidgetItem* item : Items())
            n += test(item) ? 1 : 0;
        return n;
    }
};

const char* kIndexedJoin = "select c.name, o.amount from plan_customers c join plan_orders o "
                           "on o.customer_id = c.id where c.id = 3";
// Adding 0 turns both join columns into expressions, so a plain index on either cannot serve the
// join condition.
const char* kUnindexedJoin = "select c.name, o.amount from plan_customers c join plan_orders o "
                             "on o.amount + 0 = c.id + 0 where c.name like 'customer 1%'";

void AddEngines(std::initializer_list<const char*> engines)
{
    QTest::addColumn<QString>("engine");
    for (const char* engine : engines)
        QTest::newRow(engine) << QString::fromLatin1(engine);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus _data first fills
// its table of rows.
class PlanWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here keeps the other tests from running, so a missing database is reported
        // once.
        QVERIFY2(!SqliteDsn().isEmpty() && !PostgresLogin().alias.isEmpty() && !MariaLogin().alias.isEmpty(),
                 "run the tests through ./test");
    }

    void thePlanOfAJoinComesBesideTheHistoryAndLeavesTheDataAlone_data()
    {
        AddEngines({"sqlite", "postgres", "mariadb"});
    }
    void thePlanOfAJoinComesBesideTheHistoryAndLeavesTheDataAlone()
    {
        QFETCH(QString, engine);
        PlanWindow f(engine);
        QCOMPARE(f.Captions(),
                 (QStringList{QStringLiteral("Dane"), QStringLiteral("Struktura"), QStringLiteral("Historia")}));
        // Puts a known 7 in the grid first, so a plan command that replaced the result would be
        // noticed below.
        f.w.SQLMmo->SetText(QStringLiteral("select 7 as seven"));
        f.w.acQuery->trigger();
        QVERIFY(f.Explain(QString::fromLatin1(kIndexedJoin), false));
        // The message may be evaluated even when the check passes, so boxes[0] is read only if a
        // box exists.
        QVERIFY2(f.closer.boxes.empty(), f.closer.boxes.empty() ? "" : qPrintable(f.closer.boxes[0].text));
        QCOMPARE(f.Captions(), (QStringList{QStringLiteral("Dane"), QStringLiteral("Struktura"),
                                            QStringLiteral("Historia"), QStringLiteral("Plan")}));
        // "Dane" and "Struktura" keep the statement's result.
        QCOMPARE(f.w.DataSource1->index(0, 0).data().toString(), QStringLiteral("7"));
        QVERIFY(f.w.StrukturaMmo->toPlainText().startsWith(QStringLiteral("seven")));
        QVERIFY(f.Count([](QTreeWidgetItem* i) {
            return i->text(TPlanPage::kTarget).contains(QStringLiteral("plan_orders_customer"));
        }) >= 1);
        // Without execution there are no actual figures to show.
        QVERIFY(f.w.Plans->Page()->Tree()->isColumnHidden(TPlanPage::kActualRows));
        // The history's entry is the explaining statement's.
        const QStringList lines = f.HistoryLines();
        QVERIFY2(lines.size() >= 2 && lines.back().startsWith(QStringLiteral("EXPLAIN")), qPrintable(lines.join('\n')));

        // The copy is the engine's own text as it came.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(f.w.Plans->Page()->CopyButton(), Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, QString::fromStdString(f.w.Plans->Page()->Shown().engineText));
        // fromJson gives a null document for text that does not parse. SQLite's plan is not held
        // to JSON, so the index name is looked for instead.
        if (engine != QLatin1String("sqlite"))
            QVERIFY2(!QJsonDocument::fromJson(copied.toUtf8()).isNull(), qPrintable(copied));
        else
            QVERIFY2(copied.contains(QStringLiteral("plan_orders_customer")), qPrintable(copied));

        // A join without an index reads the whole of a table, and the page shows the new plan alone.
        QVERIFY(f.Explain(QString::fromLatin1(kUnindexedJoin), false));
        QCOMPARE(f.Count([](QTreeWidgetItem* i) {
            return i->text(TPlanPage::kTarget).contains(QStringLiteral("plan_orders_customer"));
        }),
                 0);
        // The second plan must reuse the tab, not add another.
        QCOMPARE(f.Captions().count(QStringLiteral("Plan")), 1);
        // Choosing a node shows every field the engine gave for it.
        QTreeWidget* tree = f.w.Plans->Page()->Tree();
        tree->setCurrentItem(tree->topLevelItem(0));
        QVERIFY(f.w.Plans->Page()->Fields()->topLevelItemCount() > 0);
    }

    // SQLite is left out because it refuses a plan with execution, as the last test checks.
    void withExecutionTheSlowestAndTheMisestimatedNodesStandOut_data() { AddEngines({"postgres", "mariadb"}); }
    void withExecutionTheSlowestAndTheMisestimatedNodesStandOut()
    {
        QFETCH(QString, engine);
        PlanWindow f(engine);
        QVERIFY(f.Explain(QString::fromLatin1(kUnindexedJoin), true));
        QVERIFY2(f.closer.boxes.empty(), f.closer.boxes.empty() ? "" : qPrintable(f.closer.boxes[0].text));
        QVERIFY(!f.w.Plans->Page()->Tree()->isColumnHidden(TPlanPage::kActualRows));
        QCOMPARE(f.Count([](QTreeWidgetItem* i) {
            return i->data(TPlanPage::kOperation, TPlanPage::kSlowestRole).toBool();
        }),
                 1);
        QVERIFY(f.Count([](QTreeWidgetItem* i) { return !i->text(TPlanPage::kActualRows).isEmpty(); }) >= 1);
        // Shares must add up to about 1, so a node's share may not include its children's. A
        // parent at 1.0 over a child at 0.4 would give 1.4 and fail; 0.6 and 0.4 pass.
        double shares = 0;
        for (QTreeWidgetItem* item : f.Items())
            shares += item->data(TPlanPage::kShare, TPlanPage::kShareRole).toDouble();
        QVERIFY2(shares > 0.98 && shares < 1.02, qPrintable(QString::number(shares)));

        QVERIFY(f.Explain(QStringLiteral("select count(*) from plan_stale where v = 5000"), true));
        // Both conditions must hold on one node, so a misestimated node without this table as its
        // target does not disturb the count.
        QVERIFY(f.Count([](QTreeWidgetItem* i) {
            return i->data(TPlanPage::kOperation, TPlanPage::kMisestimatedRole).toBool() &&
                   i->text(TPlanPage::kTarget).contains(QStringLiteral("plan_stale"));
        }) == 1);
    }

    void whatCannotBeExplainedIsAnsweredWithTheBoxAndTheFailureLine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("run");
        // A fragment expected in both the error box and the last history line. Row values must
        // follow the order and types of these columns.
        QTest::addColumn<QString>("says");
        QTest::newRow("an error in the statement")
            << QStringLiteral("postgres") << QStringLiteral("select * from no_such_table") << false
            << QStringLiteral("no_such_table");
        QTest::newRow("SQLite with execution") << QStringLiteral("sqlite") << QStringLiteral("select 1") << true
                                               << QStringLiteral("SQLite gives no plan with execution");
    }
    void whatCannotBeExplainedIsAnsweredWithTheBoxAndTheFailureLine()
    {
        QFETCH(QString, engine);
        QFETCH(QString, sql);
        QFETCH(bool, run);
        QFETCH(QString, says);
        PlanWindow f(engine);
        QVERIFY(!f.Explain(sql, run));
        // A failed comparison leaves the test, so boxes[0] exists below.
        QCOMPARE(f.closer.boxes.size(), 1u);
        QVERIFY2(f.closer.boxes[0].text.contains(says), qPrintable(f.closer.boxes[0].text));
        const QStringList lines = f.HistoryLines();
        QVERIFY2(!lines.isEmpty() && lines.back().contains(says), qPrintable(lines.join('\n')));
        QVERIFY(!f.Captions().contains(QStringLiteral("Plan")));
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output is included after the definition.
QTEST_MAIN(PlanWindowTest)
#include "PlanWindowTest.moc"
