// SPDX-License-Identifier: GPL-3.0-or-later
// The pane "Obiekty" against the real drivers: closed at start, nothing read
// before it opens nor for a node never expanded (the driver's catalogue
// calls counted in the ODBC trace), a failed read in its node and read again,
// the filter, the names put into the editor and run there, a drop, "Pokaż
// dane", and the keyboard path.
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/NavigatorPane.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"
#include "workbench/catalogue/Catalogue.h"
#include "workbench/texts/Texts.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace vostrel;
using namespace vostrel::test;

namespace {

using Node = TNavigatorPane::Node;

// What the program writes to its standard error while alive: the ODBC
// trace, whose lines name each call the driver was given.
class TraceCapture {
public:
    TraceCapture()
    {
        qputenv("VOSTREL_ODBC_TRACE", "1");
        std::fflush(stderr);
        saved_ = dup(2);
        const int file =
            open(dir_.filePath(QStringLiteral("trace")).toLocal8Bit().constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        dup2(file, 2);
        close(file);
    }
    ~TraceCapture()
    {
        qunsetenv("VOSTREL_ODBC_TRACE");
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }
    // How many calls of function the driver was given so far.
    int Calls(const char* function) const
    {
        std::fflush(stderr);
        QFile file(dir_.filePath(QStringLiteral("trace")));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return int(file.readAll().count(QByteArray("ODBC ") + function + ':'));
    }

private:
    QTemporaryDir dir_;
    int saved_ = -1;
};

struct NavWindow : FormFixture {
    explicit NavWindow(const QString& engine)
    {
        for (int i = 0; i < 40; ++i)
            ticks.Push({0, 1});
        TypeLogin(w, engine);
        form->show();
    }
    TMainForm& w = *form;
    TNavigatorPane& pane = *w.Navigator();
    QTreeWidget& tree = *w.Navigator()->Tree;
    ModalCloser closer{form.get()};

    // The item named so among the children of parent (the top level of the tree when null).
    QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& name, QTreeWidget* in = nullptr) const
    {
        QTreeWidgetItem* root = parent ? parent : (in ? in : &tree)->invisibleRootItem();
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem* item = root->child(i);
            if (item->data(0, TNavigatorPane::NameRole).toString() == name || item->text(0) == name)
                return item;
        }
        return nullptr;
    }
    QStringList Texts(QTreeWidgetItem* parent, QTreeWidget* in = nullptr) const
    {
        QTreeWidgetItem* root = parent ? parent : (in ? in : &tree)->invisibleRootItem();
        QStringList texts;
        for (int i = 0; i < root->childCount(); ++i)
            texts << root->child(i)->text(0);
        return texts;
    }
    // Expands item and waits for its children.
    bool Expand(QTreeWidgetItem* item)
    {
        item->setExpanded(true);
        return QTest::qWaitFor([&] { return item->data(0, TNavigatorPane::StateRole).toInt() >= TNavigatorPane::Read; },
                               20000);
    }
    // The path of names from the top level down, each expanded on the way.
    QTreeWidgetItem* Path(const QStringList& names)
    {
        QTreeWidgetItem* item = nullptr;
        for (const QString& name : names) {
            if (item && !Expand(item))
                return nullptr;
            QTreeWidgetItem* child = nullptr;
            if (!QTest::qWaitFor([&] { return (child = Child(item, name)) != nullptr; }, 20000))
                return nullptr;
            item = child;
        }
        return item;
    }
    void Open()
    {
        w.Button4->click();
        QVERIFY2(QTest::qWaitFor(
                     [&] { return tree.topLevelItemCount() > 0 && !Texts(nullptr).contains("Wczytywanie…"); }, 20000),
                 "the tree's top level was not read within 20 s");
    }
    // Chooses caption in the menu of item, opened as the menu key opens it.
    QStringList Menu(QTreeWidgetItem* item, const QString& caption)
    {
        tree.setCurrentItem(item);
        tree.setFocus();
        QStringList captions;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                captions << action->text();
                if (action->text() == caption)
                    chosen = action;
            }
            // As a click does: the menu goes, then the command runs.
            menu->hide();
            if (chosen)
                chosen->trigger();
        });
        // From the keyboard the menu stands at the current item, wherever the pointer is.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), tree.viewport()->mapToGlobal(QPoint()));
        QApplication::sendEvent(tree.viewport(), &event);
        return captions;
    }
    QStringList HistoryLines() const
    {
        QStringList lines = MemoLines(w.LogMmo->toPlainText());
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.pop_back();
        return lines;
    }
    // Runs the editor's text through the Execute command; true when it ran and gave rows.
    bool RunEditor()
    {
        const int before = HistoryLines().size();
        w.acQuery->trigger();
        const bool ran = closer.boxes.empty() && HistoryLines().size() > before && w.Q.RecordCount() >= 1;
        if (!ran)
            qWarning() << "not run:" << HistoryLines() << (closer.boxes.empty() ? QString() : closer.boxes[0].text)
                       << w.Q.RecordCount();
        return ran;
    }
};

} // namespace

class NavigatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closedAtStartThenReadOnlyAsItIsOpenedAndExpanded()
    {
        TraceCapture trace;
        NavWindow f(QStringLiteral("sqlite"));
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        QVERIFY(!f.pane.isVisible());
        QCOMPARE(f.w.SQLMmo->width(), TMainForm::kClientWidth); // the window as it always was
        QCOMPARE(f.w.Button4->geometry(), QRect(632, 24, 75, 21));
        QCOMPARE(f.w.Button4->text(), QStringLiteral("Obiekty"));
        QVERIFY(f.w.Button4->isCheckable());
        QVERIFY(f.w.Button4->toolTip().contains(QStringLiteral("Ctrl+Shift+O")));
        QCOMPARE(f.w.Button3->nextInFocusChain(), static_cast<QWidget*>(f.w.Button4));

        f.w.acConnect->trigger();
        QVERIFY(f.w.DB.Connected());
        QTRY_VERIFY_WITH_TIMEOUT(f.w.DBCatalogue->TablesRead(), 20000);
        for (const char* call : {"SQLGetFunctions", "SQLColumns", "SQLPrimaryKeys", "SQLStatistics", "SQLForeignKeys"})
            QVERIFY2(trace.Calls(call) == 0, call);

        // The shortcut opens it with the focus in the filter; the top level is read.
        f.w.SQLMmo->Editor()->setFocus();
        QTest::keyClick(f.w.SQLMmo->Editor(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(f.pane.isVisible());
        QVERIFY(f.w.Button4->isChecked());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.pane.Filter));
        // Its bar moves width between it and the editor with the pages.
        const int width = f.pane.width();
        QWidget* bar = f.w.Splitter2;
        QTRY_COMPARE(f.w.SQLMmo->x(), width + bar->width());
        const QPoint local(1, 10);
        const QPointF global = bar->mapToGlobal(QPointF(local));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(local) + QPointF(40, 0), global + QPointF(40, 0), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTRY_COMPARE(f.pane.width(), width + 40);
        QTRY_COMPARE(f.w.SQLMmo->x(), width + 40 + bar->width());
        QVERIFY(f.Path({"nav_orders"}));
        QVERIFY(f.Child(nullptr, "nav_open_orders"));
        QVERIFY(!f.Child(nullptr, "sqlite_stat1")); // among the system tables, collapsed
        QVERIFY(f.Child(f.Child(nullptr, "Tabele systemowe"), "sqlite_stat1"));
        QVERIFY(!f.Child(nullptr, "Tabele systemowe")->isExpanded());
        QCOMPARE(f.Child(nullptr, "nav_open_orders")->data(0, Qt::AccessibleTextRole).toString(),
                 QStringLiteral("widok nav_open_orders"));
        QCOMPARE(trace.Calls("SQLColumns"), 0);

        // The keyboard: Tab to the tree, type-ahead to the table, Right opens it.
        QTest::keyClick(f.pane.Filter, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&f.tree));
        QTest::keyClicks(&f.tree, "nav_orders");
        QTreeWidgetItem* orders = f.tree.currentItem();
        QVERIFY(orders);
        QCOMPARE(orders->text(0), QStringLiteral("nav_orders"));
        QTest::keyClick(&f.tree, Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(orders->data(0, TNavigatorPane::StateRole).toInt(), int(TNavigatorPane::Read), 20000);
        // The primary key is marked once its own read has come, after the columns.
        QTRY_COMPARE(f.Texts(orders),
                     (QStringList{"id — integer, NULL, klucz główny", "customer_id — integer, NOT NULL",
                                  "placed — date, NULL", "Indeksy", "Klucze obce"}));
        QCOMPARE(trace.Calls("SQLColumns"), 1);
        // Only the group expanded is read.
        QCOMPARE(trace.Calls("SQLStatistics"), 0);
        QCOMPARE(trace.Calls("SQLForeignKeys"), 0);
        QVERIFY(f.Expand(f.Child(orders, "Indeksy")));
        QVERIFY(f.Texts(f.Child(orders, "Indeksy")).contains("nav_orders_placed (placed, customer_id), unikalny"));
        QCOMPARE(trace.Calls("SQLStatistics"), 1);
        QCOMPARE(trace.Calls("SQLForeignKeys"), 0);
        QVERIFY(f.Expand(f.Child(orders, "Klucze obce")));
        QCOMPARE(f.Texts(f.Child(orders, "Klucze obce")), QStringList{"(customer_id) → nav_customers (id)"});

        // Enter on the table and on a column puts their names at the caret; Left closes the table.
        f.tree.setCurrentItem(orders);
        QTest::keyClick(&f.tree, Qt::Key_Return);
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("nav_orders"));
        f.w.SQLMmo->SetText(QStringLiteral("select  from nav_orders"));
        f.w.SQLMmo->Editor()->setCursorPosition(0, 7);
        QTest::keyClick(&f.tree, Qt::Key_Down);
        QTest::keyClick(&f.tree, Qt::Key_Down);
        QTest::keyClick(&f.tree, Qt::Key_Return);
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select customer_id from nav_orders"));
        QVERIFY(f.RunEditor());
        QTest::keyClick(&f.tree, Qt::Key_Left);
        QCOMPARE(f.tree.currentItem(), orders);
        QTest::keyClick(&f.tree, Qt::Key_Left);
        QVERIFY(!orders->isExpanded());

        // The menu key's menu, and "Wstaw SELECT" at the caret.
        f.w.SQLMmo->SetText(QString());
        QCOMPARE(f.Menu(orders, QStringLiteral("Wstaw SELECT")),
                 (QStringList{"Wstaw nazwę", "Wstaw SELECT", "Kopiuj nazwę", "Pokaż dane", "Odśwież"}));
        QTRY_COMPARE(f.w.SQLMmo->Text(), QStringLiteral("select id, customer_id, placed from nav_orders"));
        QVERIFY(f.RunEditor());
        QVERIFY(f.closer.boxes.empty());
    }

    void theNamesPutIntoTheEditorRunOnTheirEngine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("tables"); // paths from the top level, one per table, "/" between
        QTest::newRow("sqlite") << "sqlite" << QStringList{"nav_customers", "nav_open_orders"};
        QTest::newRow("postgres") << "postgres"
                                  << QStringList{"public/Ord Ers", "public/user", "nav/customers", "nav/open_orders"};
        QTest::newRow("mariadb") << "mariadb" << QStringList{"vostrel/nav_orders", "vostrel_nav/customers"};
    }

    void theNamesPutIntoTheEditorRunOnTheirEngine()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, tables);
        NavWindow f(engine);
        f.w.acConnect->trigger();
        QVERIFY(f.w.DB.Connected());
        f.Open();
        for (const QString& path : tables) {
            QTreeWidgetItem* table = f.Path(path.split(QLatin1Char('/')));
            QVERIFY2(table, qPrintable(path));
            f.w.SQLMmo->SetText(QString());
            f.Menu(table, QStringLiteral("Wstaw SELECT"));
            QTRY_VERIFY(!f.w.SQLMmo->Text().isEmpty());
            QVERIFY2(f.RunEditor(), qPrintable(f.w.SQLMmo->Text()));
            // A column by a double-click, after "select " of a statement of that table.
            QVERIFY(f.Expand(table));
            f.w.SQLMmo->SetText(QStringLiteral("select "));
            f.w.SQLMmo->Editor()->setCursorPosition(0, 7);
            Q_EMIT f.tree.itemDoubleClicked(table->child(0), 0);
            f.w.SQLMmo->Editor()->append(QStringLiteral(" from "));
            f.w.SQLMmo->Editor()->setCursorPosition(0, f.w.SQLMmo->Text().size());
            Q_EMIT f.tree.itemDoubleClicked(table, 0);
            QVERIFY2(f.RunEditor(), qPrintable(f.w.SQLMmo->Text()));
        }
        if (engine == QLatin1String("postgres")) {
            QTreeWidgetItem* keys = f.Child(f.Path({"public", "Ord Ers"}), "Klucze obce");
            QVERIFY(f.Expand(keys));
            QStringList texts = f.Texts(keys);
            texts.sort();
            QCOMPARE(texts.size(), 2);
            QVERIFY2(texts[0].endsWith("(customer_code) → nav.customers (code)"), qPrintable(texts[0]));
            QVERIFY2(texts[1].endsWith("(customer_id) → nav.customers (id)"), qPrintable(texts[1]));
        }
        if (engine == QLatin1String("mariadb")) // the foreign key to a unique key that is not the primary key
            QVERIFY(f.Expand(f.Child(f.Path({"vostrel", "nav_orders"}), "Klucze obce")));
        QVERIFY(f.closer.boxes.empty());
    }

    void aFailedReadShowsInItsNodeAndIsReadAgainAtTheNextExpand()
    {
        NavWindow f(QStringLiteral("postgres"));
        f.w.acConnect->trigger();
        f.Open();
        QTreeWidgetItem* table = f.Path({"public", "Ord Ers"});
        QVERIFY(table);
        // The catalogue's connection is ended from the user's one: its next read fails.
        TQuery q(f.w.DB);
        q.SQL = StatementText("select count(pg_terminate_backend(pid)) from pg_stat_activity"
                              " where usename = current_user and backend_start >"
                              " (select backend_start from pg_stat_activity where pid = pg_backend_pid())");
        q.Open();
        q.Close();
        QVERIFY(f.Expand(table));
        QCOMPARE(table->data(0, TNavigatorPane::StateRole).toInt(), int(TNavigatorPane::ReadFailed));
        QCOMPARE(table->childCount(), 1);
        QVERIFY(!table->child(0)->text(0).isEmpty());
        QVERIFY(f.closer.boxes.empty()); // no error box
        table->setExpanded(false);
        QVERIFY(f.Expand(table));
        QCOMPARE(table->data(0, TNavigatorPane::StateRole).toInt(), int(TNavigatorPane::Read));
        QVERIFY(f.Child(table, "customer_code"));
    }

    void theFilterMarksWhatMatchesAndEscEmptiesIt()
    {
        NavWindow f(QStringLiteral("sqlite"));
        f.w.Button4->click();
        QCOMPARE(f.Texts(nullptr), QStringList{"Brak połączenia"});
        f.w.acConnect->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(f.Child(nullptr, "nav_orders"), 20000); // filled after the connect
        QTRY_VERIFY_WITH_TIMEOUT(f.w.DBCatalogue->TablesRead(), 20000);
        f.pane.Filter->setFocus();
        QTest::keyClicks(f.pane.Filter, "ORD");
        QVERIFY(f.pane.Matches->isVisible());
        QVERIFY(!f.tree.isVisible());
        QStringList shown = f.Texts(nullptr, f.pane.Matches);
        shown.sort();
        QCOMPARE(shown, (QStringList{"nav_open_orders", "nav_orders", "plan_orders"}));
        QTreeWidgetItem* open = f.Child(nullptr, "nav_open_orders", f.pane.Matches);
        // Tab goes from the filter to the matches.
        QTest::keyClick(f.pane.Filter, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.pane.Matches));
        QCOMPARE(open->data(0, TNavigatorPane::MatchRole).toPoint(), QPoint(9, 3));
        // A match is a table like any other: expanded, it reads its columns.
        QVERIFY(f.Expand(open));
        QVERIFY(f.Child(open, "customer_id — integer, NULL") || f.Child(open, "customer_id — integer, NOT NULL"));
        f.pane.Filter->setFocus();
        QTest::keyClick(f.pane.Filter, Qt::Key_Escape);
        QVERIFY(f.pane.Filter->text().isEmpty());
        QVERIFY(f.tree.isVisible());
        QVERIFY(f.Child(nullptr, "nav_customers"));
        QVERIFY(f.Child(nullptr, "kinds"));
    }

    void aDropPutsTheNameAtTheDropPoint()
    {
        NavWindow f(QStringLiteral("postgres"));
        f.w.acConnect->trigger();
        f.Open();
        QTreeWidgetItem* table = f.Path({"nav", "customers"});
        QVERIFY(table);
        // The drag's data as the tree gives it; the drop as the platform delivers it.
        std::unique_ptr<QMimeData> data(new QMimeData);
        data->setText(f.pane.SqlNameOf(table));
        QCOMPARE(data->text(), QStringLiteral("nav.customers"));
        TSqlEditor* editor = f.w.SQLMmo->Editor();
        f.w.SQLMmo->SetText(QStringLiteral("select * from "));
        const QPoint at(int(editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, 14L)) + 1,
                        int(editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, 14L)) + 4);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &drop);
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select * from nav.customers"));
        QVERIFY(f.RunEditor());
    }

    void showDataRunsAsF9AndLeavesTheEditorAlone()
    {
        NavWindow f(QStringLiteral("sqlite"));
        f.w.Button4->click();
        f.w.SQLMmo->SetText(QStringLiteral("-- mine"));
        f.w.acConnect->trigger();
        QTreeWidgetItem* table = f.Path({"nav_customers"});
        QVERIFY(table);
        f.w.acConnect->trigger(); // a new Connect: the tree of that connection
        table = f.Path({"nav_customers"});
        QVERIFY(table);
        f.w.DB.SetConnected(false); // "Pokaż dane" connects first, as F9 does
        f.Menu(table, QStringLiteral("Pokaż dane"));
        QTRY_COMPARE(f.w.Q.RecordCount(), std::size_t(1));
        QVERIFY(f.w.DB.Connected());
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("-- mine"));
        const QStringList lines = f.HistoryLines();
        QVERIFY(lines.size() >= 2);
        QVERIFY2(lines[lines.size() - 2].endsWith(QStringLiteral("1ms:")), qPrintable(lines.join('|')));
        QCOMPARE(lines.back(), QStringLiteral("select * from nav_customers"));
        QVERIFY(f.w.StrukturaMmo->toPlainText().contains(QStringLiteral("credit")));
        QVERIFY(f.closer.boxes.empty());
    }
};

QTEST_MAIN(NavigatorTest)
#include "NavigatorTest.moc"
