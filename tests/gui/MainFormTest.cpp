// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the offscreen platform against the SQLite test data
// source: layout, keyboard, the Connect and Execute commands, the grid and
// the top-level error handler.
#include "app/Application.h"
#include "app/ChartCanvas.h"
#include "app/ChartCommand.h"
#include "app/ChartPage.h"
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "systools/Exception.h"
#include "systools/NativePath.h"
#include "systools/OdbcAdministrator.h"
#include "tests/support/GuiSupport.h"
#include "workbench/texts/Texts.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexersql.h>

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionTabWidgetFrame>
#include <QTest>

using namespace vostrel;
using namespace vostrel::test;

namespace {

QRect RectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

void ShowAndActivate(TMainForm& form)
{
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// Fills the fields for the SQLite test data source and the editor.
void Prepare(TMainForm& form, const QString& sql, const QString& alias = SqliteDsn())
{
    form.AliasEdt->setText(alias);
    form.UserEdt->clear();
    form.PassEdt->clear();
    form.SQLMmo->SetText(sql);
}

// Presses F9 on widget as the user would, with the window active.
void PressF9(QWidget* widget)
{
    // A closed box hands the activation back to the window.
    widget->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(widget->window()));
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_F9);
}

// The time stamp at the start of a history line, checked for its form
// ("hh:nn:ss" with the locale's separator) and replaced by "T".
QString Untimed(const QString& line)
{
    const QString separator = QRegularExpression::escape(QString::fromStdString(LocaleTimeSeparator()));
    static const QString digits = QStringLiteral("(0\\d|1\\d|2[0-3])%1[0-5]\\d%1[0-5]\\d");
    QRegularExpression stamp(QStringLiteral("^\\[") + digits.arg(separator) + QStringLiteral("\\] "));
    QString copy = line;
    return copy.replace(stamp, QStringLiteral("[T] "));
}

QStringList UntimedLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : MemoLines(text))
        lines << Untimed(line);
    return lines;
}

void ExpectErrorBox(const SeenBox& box)
{
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(box.parentIsForm);
    QVERIFY(!box.text.isEmpty());
    // Drawn as it came, never as markup.
    QCOMPARE(box.shown, box.text);
}

// The window shown and active, filled for the SQLite test data source, with
// its boxes recorded and closed.
struct ShownWindow : FormFixture {
    ShownWindow()
    {
        ShowAndActivate(*form);
        Prepare(*form, QString());
    }
    // Puts sql in the editor and presses F9 there; a good open reads the
    // tick counter twice, a failed one once.
    void Run(const QString& sql, std::initializer_list<std::uint32_t> readings = {0, 1})
    {
        form->SQLMmo->SetText(sql);
        ticks.Push(readings);
        PressF9(form->SQLMmo->Editor());
    }
    TMainForm& w = *form;
    ModalCloser closer{form.get()};
};

// A window on an empty store whose editor draws no caret: two pictures of it
// differ only where what it shows differs, whenever they are taken.
struct SteadyWindow : FormFixture {
    SteadyWindow()
    {
        form->SQLMmo->Editor()->SendScintilla(QsciScintillaBase::SCI_SETCARETSTYLE,
                                              long(QsciScintillaBase::CARETSTYLE_INVISIBLE));
    }
    // Shows the window and waits for what comes after its first paint.
    void Settle()
    {
        form->show();
        QTRY_VERIFY(form->SQLMmo->Lexer()->font(QsciLexerSQL::Keyword).bold());
        QTRY_VERIFY(!form->PasswordPending());
    }
    QImage Picture() const { return form->grab().toImage(); }
};

// Throws from inside event delivery, as a faulty handler would.
class ThrowingObject : public QObject {
public:
    explicit ThrowingObject(std::string message) : message_(std::move(message)) {}
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw Exception(message_);
        return QObject::event(event);
    }

private:
    std::string message_;
};

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!SqliteDsn().isEmpty(), "VOSTREL_TEST_SQLITE_DSN is not set: run the tests through ./test");
    }

    void layoutFollowsTheTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("expected");
        // Positions in the window's client area at 96 dots per inch.
        QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 947, 57);
        QTest::newRow("SQLMmo") << "SQLMmo" << QRect(0, 57, 947, 200);
        QTest::newRow("Splitter1") << "Splitter1" << QRect(0, 257, 947, 3);
        QTest::newRow("PageControl1") << "PageControl1" << QRect(0, 260, 947, 259);
        QTest::newRow("AliasEdt") << "AliasEdt" << QRect(8, 24, 121, 21);
        QTest::newRow("UserEdt") << "UserEdt" << QRect(135, 24, 121, 21);
        QTest::newRow("PassEdt") << "PassEdt" << QRect(262, 24, 121, 21);
        QTest::newRow("Button1") << "Button1" << QRect(389, 24, 75, 21);
        QTest::newRow("Button2") << "Button2" << QRect(470, 24, 75, 21);
        QTest::newRow("Button3") << "Button3" << QRect(551, 24, 75, 21);
        QTest::newRow("Button4") << "Button4" << QRect(632, 24, 75, 21);
    }

    void layoutFollowsTheTable()
    {
        QFETCH(QString, name);
        QFETCH(QRect, expected);
        FormFixture f;
        ShowAndActivate(*f.form);
        QCOMPARE(f.form->logicalDpiY(), 96);
        QCOMPARE(f.form->size(), QSize(947, 519));
        auto* widget = f.form->findChild<QWidget*>(name);
        QVERIFY(widget);
        const QWidget* origin = widget->parentWidget() == f.form->Panel1 ? static_cast<QWidget*>(f.form->Panel1)
                                                                         : f.form.get();
        QCOMPARE(RectIn(widget, origin), expected);
    }

    void labelsCaptionsAndFonts()
    {
        FormFixture f;
        TMainForm& form = *f.form;
        ShowAndActivate(form);
        QCOMPARE(form.objectName(), QStringLiteral("MainForm"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Vostrel"));
        const struct {
            TLabeledEdit* edit;
            const char* caption;
        } edits[] = {{form.AliasEdt, "Alias"}, {form.UserEdt, "Użytkownik"}, {form.PassEdt, "Hasło"}};
        for (const auto& e : edits) {
            QLabel* label = e.edit->EditLabel();
            QCOMPARE(label->text(), QString::fromUtf8(e.caption));
            QCOMPARE(label->height(), 13);
            QCOMPARE(label->x(), e.edit->x());
            QCOMPARE(label->geometry().bottom() + 1 + 3, e.edit->y());
            QVERIFY(label->width() >= label->sizeHint().width());
        }
        QCOMPARE(form.Button1->text(), QStringLiteral("Połącz"));
        QCOMPARE(form.Button2->text(), QStringLiteral("Wykonaj"));
        QCOMPARE(form.Button3->text(), QStringLiteral("ODBC"));
        QCOMPARE(form.acQuery->shortcut(), QKeySequence(Qt::Key_F9));
        QVERIFY(form.acConnect->shortcut().isEmpty());
        QVERIFY(form.acODBC->shortcut().isEmpty());
        // A caption follows its command.
        form.acODBC->setText(QStringLiteral("X"));
        QCOMPARE(form.Button3->text(), QStringLiteral("X"));

        QCOMPARE(form.font().pixelSize(), 11);
        QCOMPARE(form.DBGrid1->horizontalHeader()->font().pixelSize(), 11);
        QCOMPARE(form.DBGrid1->horizontalHeader()->font().family(), UiFont().family());
        QCOMPARE(form.SQLMmo->Lexer()->font(QsciLexerSQL::Default).family(), CodeFont().family());
        QCOMPARE(QFontInfo(form.SQLMmo->Lexer()->font(QsciLexerSQL::Default)).pixelSize(), 13);

        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
        const QStringList captions = {form.PageControl1->tabText(0), form.PageControl1->tabText(1),
                                      form.PageControl1->tabText(2)};
        QCOMPARE(captions, (QStringList{"Dane", "Struktura", "Historia"}));
        QCOMPARE(form.PageControl1->widget(1), form.Struktura);
        QCOMPARE(form.PageControl1->widget(2), form.Historia);
        QVERIFY(form.PageControl1->tabBar()->geometry().top() > form.TabSheet1->geometry().bottom());
        // The arrows on the tabs, and Ctrl+Tab and Ctrl+Shift+Tab round the pages.
        QWidget* tabs = form.PageControl1->tabBar();
        QTest::keyClick(tabs, Qt::Key_Right);
        QCOMPARE(form.PageControl1->currentWidget(), form.Struktura);
        QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form.PageControl1->currentWidget(), form.Historia);
        QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
        QTest::keyClick(tabs, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form.PageControl1->currentWidget(), form.Historia);
        QTest::keyClick(tabs, Qt::Key_Left);
        QCOMPARE(form.PageControl1->currentWidget(), form.Struktura);
        form.PageControl1->setCurrentWidget(form.TabSheet1);
        // From within a page too: the grid and the memos leave these keys to the pages.
        QTest::keyClick(form.DBGrid1, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(form.PageControl1->currentWidget(), form.Struktura);
        QTest::keyClick(form.StrukturaMmo, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form.PageControl1->currentWidget(), form.Historia);
        QTest::keyClick(form.LogMmo, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(form.PageControl1->currentWidget(), form.Struktura);
        form.PageControl1->setCurrentWidget(form.TabSheet1);
        QCOMPARE(form.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
        for (TMemo* memo : {form.StrukturaMmo, form.LogMmo}) {
            QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QVERIFY(!memo->isReadOnly());
            QVERIFY(memo->toPlainText().isEmpty());
        }
        QCOMPARE(form.SQLMmo->Text(), QString());
        QCOMPARE(form.Splitter1->cursor().shape(), Qt::SizeVerCursor);
    }

    void extraHeightGoesToThePagesAndTheSplitterMovesIt()
    {
        FormFixture f;
        TMainForm& form = *f.form;
        ShowAndActivate(form);
        form.resize(1100, 719);
        QTRY_COMPARE(form.PageControl1->height(), 459);
        QCOMPARE(form.Panel1->height(), 57);
        QCOMPARE(form.SQLMmo->height(), 200);
        QCOMPARE(form.PageControl1->width(), 1100);

        // Drag the bar 50 pixels down, then far up: the editor gives and
        // takes height, the pages take or give the same amount.
        const auto drag = [&](int dy) {
            QWidget* bar = form.Splitter1;
            const QPoint local(10, 1);
            const QPointF global = bar->mapToGlobal(QPointF(local));
            QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &press);
            QMouseEvent move(QEvent::MouseMove, QPointF(local) + QPointF(0, dy), global + QPointF(0, dy), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local) + QPointF(0, dy), global + QPointF(0, dy),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &release);
        };
        drag(50);
        QTRY_COMPARE(form.SQLMmo->height(), 250);
        QTRY_COMPARE(form.PageControl1->height(), 409);
        QCOMPARE(form.Splitter1->y(), 57 + 250);
        drag(-1000);
        QTRY_COMPARE(form.SQLMmo->height(), TSplitter::kMinSize);
        QTRY_COMPARE(form.PageControl1->height(), 719 - 57 - 3 - TSplitter::kMinSize);
    }

    void tabOrder()
    {
        FormFixture f;
        TMainForm& form = *f.form;
        ShowAndActivate(form);
        // The editor has the focus at start and comes first in the order.
        QTRY_COMPARE(QApplication::focusWidget(), form.SQLMmo->Editor());
        QList<QWidget*> chain;
        for (QWidget* w = form.SQLMmo->Editor(); chain.size() < 10; w = w->nextInFocusChain()) {
            QWidget* target = w;
            while (target->focusProxy())
                target = target->focusProxy();
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !chain.contains(target))
                chain << target;
        }
        const QList<QWidget*> expected = {form.SQLMmo->Editor(), form.AliasEdt, form.UserEdt,
                                          form.PassEdt,          form.Button1,  form.Button2,
                                          form.Button3,          form.Button4,  form.PageControl1->tabBar(),
                                          form.DBGrid1};
        QCOMPARE(chain, expected);
        // And the Tab key walks it.
        form.AliasEdt->setFocus();
        for (int i = 2; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i]);
        }
    }

    // The tabbed pages on their own: the strip under the pages at its font's height, a page deleted takes its tab.
    void pageControlPlacesItsStripAndFollowsItsPages()
    {
        TPageControl pages(nullptr);
        QWidget* one = new QWidget;
        QWidget* two = new QWidget;
        QWidget* three = new QWidget;
        pages.addTab(one, QStringLiteral("Jeden"));
        pages.addTab(three, QStringLiteral("Trzy"));
        QCOMPARE(pages.insertTab(1, two, QStringLiteral("Dwa")), 1);
        pages.resize(400, 300);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        TPageTabs* tabs = pages.tabBar();
        const auto stripAtTheBottom = [&] {
            return tabs->geometry().bottom() == pages.height() - 1 &&
                   one->mapTo(&pages, one->rect().bottomLeft()).y() < tabs->geometry().top() + 3;
        };
        QVERIFY(stripAtTheBottom());
        QCOMPARE(pages.currentWidget(), one);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Dwa"));

        const int height = tabs->height();
        QFont larger = pages.font();
        larger.setPixelSize(3 * QFontInfo(larger).pixelSize());
        tabs->setFont(larger);
        QTRY_VERIFY(tabs->height() > height);
        QTRY_VERIFY(stripAtTheBottom());
        QVERIFY(tabs->tabRect(1).width() > 0 && tabs->tabRect(2).left() == tabs->tabRect(1).right() + 1);

        // The page shown goes: the one after it is shown, and the signal says so.
        pages.setCurrentWidget(two);
        QSignalSpy changed(&pages, &TPageControl::currentChanged);
        delete two;
        QCOMPARE(pages.count(), 2);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(pages.currentWidget(), three);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Trzy"));
        // A page before the one shown goes: the same page stays shown.
        delete one;
        QCOMPARE(pages.currentWidget(), three);
        QCOMPARE(tabs->currentIndex(), 0);

        // Tabs sharing a page: each shows it and says so; a tab removed leaves
        // the page to the others, and the page deleted takes all its tabs.
        QWidget* shared = new QWidget;
        pages.addTab(shared, QStringLiteral("A"));
        pages.addTab(shared, QStringLiteral("B"));
        pages.addTab(shared, QStringLiteral("C"));
        QCOMPARE(pages.count(), 4);
        QCOMPARE(pages.indexOf(shared), 1);
        pages.setCurrentIndex(2);
        QCOMPARE(pages.currentWidget(), shared);
        QTRY_VERIFY(shared->isVisible() && !three->isVisible());
        changed.clear();
        pages.setCurrentIndex(3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.takeFirst().at(0).toInt(), 3);
        QVERIFY(shared->isVisible());
        pages.removeTab(3);
        QCOMPARE(pages.count(), 3);
        QCOMPARE(pages.currentIndex(), 2);
        QCOMPARE(tabs->tabText(2), QStringLiteral("B"));
        QCOMPARE(pages.currentWidget(), shared);
        delete shared;
        QCOMPARE(pages.count(), 1);
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(pages.currentWidget(), three);
        QVERIFY(three->isVisible());
    }

    // The pages' frame is drawn piece by piece (to keep its translucent lines
    // on the painting thread): the pieces must leave the same pixels as the
    // style's frame drawn whole, at a width and height of many pieces and of
    // less than one.
    void pageControlFrameIsTheStylesFrameDrawnWhole()
    {
        if (!TPageControl::DrawsFrameInPieces(QApplication::style()))
            QSKIP("This style's frame is drawn whole");
        for (const QSize size : {QSize(947, 519), QSize(60, 70)}) {
            TPageControl pages(nullptr);
            pages.addTab(new QWidget, QStringLiteral("Jeden"));
            pages.resize(size);
            pages.show();
            QVERIFY(QTest::qWaitForWindowExposed(&pages));
            const QImage drawn = pages.grab().toImage();

            QStyleOptionTabWidgetFrame option;
            option.initFrom(&pages);
            const int strip = pages.tabBar()->geometry().top();
            option.rect = QRect(0, 0, pages.width(),
                                strip + pages.style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, &pages));
            option.shape = QTabBar::RoundedSouth;
            option.lineWidth = pages.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &pages);
            QImage whole(drawn.size(), drawn.format());
            whole.fill(pages.palette().color(QPalette::Window));
            {
                QPainter painter(&whole);
                pages.style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, &pages);
            }
            QCOMPARE(drawn.copy(0, 0, drawn.width(), strip), whole.copy(0, 0, whole.width(), strip));
        }
    }

    void passwordNeverShowsItsCharacters()
    {
        FormFixture f;
        TMainForm& form = *f.form;
        ShowAndActivate(form);
        form.PassEdt->setFocus();
        QTest::keyClicks(form.PassEdt, QStringLiteral("tajne has"));
        QTest::sendKeyEvent(QTest::Click, form.PassEdt, Qt::Key_unknown, QStringLiteral("ł"), Qt::NoModifier);
        QTest::keyClick(form.PassEdt, Qt::Key_O);
        QCOMPARE(form.PassEdt->text(), QStringLiteral("tajne hasło"));
        QCOMPARE(form.PassEdt->echoMode(), QLineEdit::Password);
        QCOMPARE(form.PassEdt->displayText(), QString(11, QLatin1Char('*')));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form.PassEdt);
        QVERIFY(accessible);
        QVERIFY(!accessible->text(QAccessible::Value).contains(QStringLiteral("tajne")));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        form.PassEdt->selectAll();
        QTest::keyClick(form.PassEdt, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void f9RunsTheQueryWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("editor") << "editor";
        QTest::newRow("alias") << "AliasEdt";
        QTest::newRow("button") << "Button3";
        QTest::newRow("grid") << "DBGrid1";
        QTest::newRow("history") << "LogMmo";
        QTest::newRow("listing") << "StrukturaMmo";
    }

    void f9RunsTheQueryWhereverTheFocusIs()
    {
        QFETCH(QString, focus);
        ShownWindow f;
        QWidget* target = focus == QLatin1String("editor") ? f.w.SQLMmo->Editor() : f.w.findChild<QWidget*>(focus);
        QVERIFY(target);
        if (target == f.w.LogMmo)
            f.w.PageControl1->setCurrentWidget(f.w.Historia);
        if (target == f.w.StrukturaMmo)
            f.w.PageControl1->setCurrentWidget(f.w.Struktura);
        f.w.SQLMmo->SetText(QStringLiteral("select * from items"));
        f.ticks.Push({10, 20});
        PressF9(target);
        QCOMPARE(QApplication::focusWidget(), target);
        QCOMPARE(f.closer.boxes.size(), 0u);
        QCOMPARE(f.w.DataSource1->rowCount(), 3);
        QCOMPARE(UntimedLines(f.w.LogMmo->toPlainText()), (QStringList{"[T] 10ms:", "select * from items", "", ""}));
        // The editor took nothing from the key.
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select * from items"));
    }

    void f9WinsOverAnEditorBindingOfItsOwn()
    {
        ShownWindow f;
        // Bound like this, the editor would delete the line on F9.
        QsciCommand* deleteLine = f.w.SQLMmo->Editor()->standardCommands()->find(QsciCommand::LineDelete);
        QVERIFY(deleteLine);
        deleteLine->setKey(Qt::Key_F9);
        f.Run(QStringLiteral("select * from items"), {0, 1});
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select * from items"));
        QCOMPARE(f.w.DataSource1->rowCount(), 3);
        QCOMPARE(f.closer.boxes.size(), 0u);
    }

    void firstF9WithABadAliasShowsOnlyTheConnectError()
    {
        ShownWindow f;
        f.w.AliasEdt->setText(QStringLiteral("NoSuchAlias"));
        f.Run(QStringLiteral("select * from items"), {});
        QCOMPARE(f.closer.boxes.size(), 1u);
        ExpectErrorBox(f.closer.boxes[0]);
        QVERIFY(!f.w.DB.Connected());
        QVERIFY(f.w.LogMmo->toPlainText().isEmpty());
        QVERIFY(f.w.StrukturaMmo->toPlainText().isEmpty());
    }

    void historyOfTwoGoodRunsWithAFailedOneBetween()
    {
        ShownWindow f;
        // A run across a wrap of the tick counter takes the small difference.
        f.Run(QStringLiteral("select * from items"), {0xFFFFFFF0u, 0x10u});
        // The failed open reads the counter once, before it.
        f.Run(QStringLiteral("select * from no_such_table"), {100});
        // A statement on several lines, with blank lines and blanks around
        // it, run with the button this time.
        f.w.SQLMmo->SetText(QStringLiteral("\n\t select id\n  from items  \n\n"));
        f.ticks.Push({5000, 5007});
        f.w.Button2->click();

        QCOMPARE(f.ticks.Left(), 0u);
        QCOMPARE(f.closer.boxes.size(), 1u);
        ExpectErrorBox(f.closer.boxes[0]);
        QVERIFY(f.closer.boxes[0].text.contains(QStringLiteral("no_such_table")));
        const QStringList expected = {"[T] 32ms:",
                                      "select * from items",
                                      "",
                                      "[T] " + f.closer.boxes[0].text,
                                      "[T] 7ms:",
                                      "select id",
                                      "  from items",
                                      "",
                                      ""};
        QCOMPARE(UntimedLines(f.w.LogMmo->toPlainText()), expected);
        // The editor holds five lines, the last two empty; each is sent with CR LF.
        QCOMPARE(f.w.Q.SQL, std::string("\r\n\t select id\r\n  from items  \r\n\r\n\r\n"));
        QCOMPARE(f.w.DataSource1->rowCount(), 3);
        QCOMPARE(f.w.DataSource1->columnCount(), 1);
    }

    void engineMessageIsShownAsItCame()
    {
        ShownWindow f;
        // The box and the history show the name with its tags and entity.
        f.Run(QStringLiteral("select * from \"<b>x</b>&amp;\""), {1});
        QCOMPARE(f.closer.boxes.size(), 1u);
        ExpectErrorBox(f.closer.boxes[0]);
        QVERIFY2(f.closer.boxes[0].shown.contains(QStringLiteral("<b>x</b>&amp;")),
                 qPrintable(f.closer.boxes[0].shown));
        QCOMPARE(UntimedLines(f.w.LogMmo->toPlainText()), (QStringList{"[T] " + f.closer.boxes[0].text, ""}));
    }

    void emptyEditorIsSentAsALineBreakAndTheFailureLogged()
    {
        ShownWindow f;
        f.Run(QString(), {1});
        QCOMPARE(f.w.Q.SQL, std::string("\r\n"));
        QCOMPARE(f.closer.boxes.size(), 1u);
        QCOMPARE(UntimedLines(f.w.LogMmo->toPlainText()), (QStringList{"[T] " + f.closer.boxes[0].text, ""}));
    }

    void connectWhileConnectedEmptiesTheGrid()
    {
        ShownWindow f;
        f.Run(QStringLiteral("select * from items"));
        QCOMPARE(f.w.DataSource1->rowCount(), 3);
        const QString history = f.w.LogMmo->toPlainText();
        QTest::mouseClick(f.w.Button1, Qt::LeftButton);
        QVERIFY(f.w.DB.Connected());
        QVERIFY(!f.w.Q.Active());
        QCOMPARE(f.w.DataSource1->rowCount(), 0);
        QCOMPARE(f.w.DataSource1->columnCount(), 0);
        QCOMPARE(f.w.DBGrid1->model(), f.w.DataSource1);
        QCOMPARE(f.w.LogMmo->toPlainText(), history);
        QCOMPARE(f.closer.boxes.size(), 0u);
    }

    void failedConnectAfterAGoodOneLeavesTheSystemDisconnected()
    {
        ShownWindow f;
        f.Run(QStringLiteral("select * from items"));
        QVERIFY(f.w.DB.Connected());
        const QString history = f.w.LogMmo->toPlainText();

        f.w.AliasEdt->setText(QStringLiteral("NoSuchAlias"));
        QTest::mouseClick(f.w.Button1, Qt::LeftButton);
        QCOMPARE(f.closer.boxes.size(), 1u);
        ExpectErrorBox(f.closer.boxes[0]);
        QVERIFY(!f.w.DB.Connected());
        QCOMPARE(f.w.DataSource1->rowCount(), 0);
        QCOMPARE(f.w.AliasEdt->text(), QStringLiteral("NoSuchAlias"));
        // The next F9 tries to connect again and logs nothing.
        f.Run(QStringLiteral("select * from items"), {});
        QCOMPARE(f.closer.boxes.size(), 2u);
        QVERIFY(!f.w.DB.Connected());
        QCOMPARE(f.w.LogMmo->toPlainText(), history);
    }

    void connectPassesTheFieldsAndTheFixedParameters()
    {
        ShownWindow f;
        f.w.UserEdt->setText(QStringLiteral("użytkownik"));
        f.w.PassEdt->setText(QStringLiteral("x"));
        f.w.Button1->click();
        QVERIFY(f.w.DB.Connected());
        QCOMPARE(f.w.DB.AliasName, SqliteDsn().toStdString());
        using Pairs = std::vector<std::pair<std::string, std::string>>;
        QCOMPARE(
            f.w.DB.Params.Items(),
            (Pairs{{"USER NAME", "użytkownik"}, {"PASSWORD", "x"}, {"BLOB SIZE", "999"}, {"BLOBS TO CACHE", "65535"}}));
        // Emptied fields take their pairs away.
        f.w.UserEdt->clear();
        f.w.PassEdt->clear();
        f.w.Button1->click();
        QCOMPARE(f.w.DB.Params.Items(), (Pairs{{"BLOB SIZE", "999"}, {"BLOBS TO CACHE", "65535"}}));
        QCOMPARE(f.closer.boxes.size(), 0u);
    }

    void listingIsRebuiltByAGoodRunAndSurvivesAFailedOne()
    {
        ShownWindow f;
        f.Run(QStringLiteral("select id, name from items"));
        const QString listing = f.w.StrukturaMmo->toPlainText();
        QCOMPARE(MemoLines(listing).size(), 3); // two fields, each line ended
        QVERIFY(listing.startsWith(QStringLiteral("id ")));
        QVERIFY(MemoLines(listing)[1].startsWith(QStringLiteral("name ")));

        f.Run(QStringLiteral("select * from no_such_table"), {2});
        QCOMPARE(f.closer.boxes.size(), 1u);
        QCOMPARE(f.w.StrukturaMmo->toPlainText(), listing);
        QVERIFY(!f.w.Q.Active());
        QCOMPARE(f.w.DataSource1->rowCount(), 0);

        // What the user typed there is replaced by the next good run.
        f.w.StrukturaMmo->setPlainText(QStringLiteral("typed by hand"));
        f.Run(QStringLiteral("select note from items"));
        QCOMPARE(MemoLines(f.w.StrukturaMmo->toPlainText()).size(), 2);
        QVERIFY(f.w.StrukturaMmo->toPlainText().startsWith(QStringLiteral("note ")));
    }

    void gridShowsFieldsValuesAndNulls()
    {
        ShownWindow f;
        f.Run(QStringLiteral("select id, name, note from items order by id"));
        QAbstractItemModel* model = f.w.DBGrid1->model();
        QCOMPARE(model, f.w.DataSource1);
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("note"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("first"));
        QVERIFY(model->index(0, 0).data(Qt::TextAlignmentRole).value<int>() & Qt::AlignRight);
        QVERIFY(model->index(0, 1).data(Qt::TextAlignmentRole).value<int>() & Qt::AlignLeft);
        // NULL and the empty string look apart, and the mark is no value.
        QVERIFY(model->index(0, 2).data(TQueryModel::IsNullRole).toBool());
        QCOMPARE(model->index(0, 2).data().toString(), QString());
        QCOMPARE(model->index(0, 2).data(Qt::AccessibleTextRole).toString(), TNullMarkDelegate::kMark);
        QVERIFY(!model->index(1, 2).data(TQueryModel::IsNullRole).toBool());
        QCOMPARE(model->index(1, 2).data().toString(), QString());
        QVERIFY(!model->index(0, 2).flags().testFlag(Qt::ItemIsEditable));
    }

    void gridShowsALongValueCutWithItsNote()
    {
        ShownWindow f;
        f.Run(QStringLiteral("select id, t from longvals order by id"));
        const QString note = QString::fromStdString(TruncationNote(f.w.DB.BlobSizeBytes()));
        const QModelIndex cut = f.w.DataSource1->index(0, 1);
        const QString shown = cut.data().toString();
        QVERIFY(shown.endsWith(note));
        QCOMPARE(shown.size(), qsizetype(999 * 1024) + note.size());
        QCOMPARE(cut.data(Qt::ToolTipRole).toString(), note.trimmed());
        QVERIFY(f.w.DataSource1->index(1, 1).data(Qt::ToolTipRole).isNull());
        QVERIFY(!f.w.DataSource1->index(1, 1).data().toString().endsWith(note));
        // Drawing it is drawing its start only.
        QVERIFY(!f.w.DBGrid1->grab().isNull());
    }

    void gridDrawsCellsAsTheStyleDoes()
    {
        // The grid draws plain cells itself: every cell must look as the
        // style draws it. Numbers to the right, text to the left, NULL, an
        // empty value, two lines, a value too wide for its column, a block
        // of selected cells and the current cell with its focus frame.
        ShownWindow f;
        f.Run(
            QStringLiteral("select id, substr(hex(zeroblob(300)), 1, 600) as wide, name, note, id * 1.5 as half, "
                           "'one' || char(10) || 'two' as two, 'zażółć gęślą' as accents, "
                           "'zażółć gęślą jaźń, ' || substr(hex(zeroblob(60)), 1, 120) as cut from items order by id"));
        TDBGrid* grid = f.w.DBGrid1;
        QVERIFY(f.w.DataSource1->rowCount() >= 2);
        grid->setFocus();
        grid->setCurrentIndex(f.w.DataSource1->index(1, 1));
        grid->selectionModel()->select(QItemSelection(f.w.DataSource1->index(0, 0), f.w.DataSource1->index(1, 3)),
                                       QItemSelectionModel::Select);
        struct StyleDrawn : TNullMarkDelegate {
            using TNullMarkDelegate::TNullMarkDelegate;
            void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
            {
                QStyledItemDelegate::paint(painter, option, index);
            }
        };
        // The grid paints the rows of a new result a pass of the event loop
        // after the reset: until then both pictures would be blank.
        QTRY_VERIFY(grid->viewport()->updatesEnabled());
        QAbstractItemDelegate* ours = grid->itemDelegate();
        StyleDrawn theStyles(grid);
        for (const bool focused : {true, false}) {
            if (!focused)
                f.w.SQLMmo->Editor()->setFocus();
            grid->setItemDelegate(ours);
            const QImage drawn = grid->grab().toImage();
            grid->setItemDelegate(&theStyles);
            const QImage expected = grid->grab().toImage();
            grid->setItemDelegate(ours);
            QVERIFY2(drawn == expected, focused ? "with the grid focused" : "with the editor focused");
        }
    }

    void gridFitsColumnsToTheRowsInView()
    {
        // A wide value in view widens its column; one far below the view does not.
        ShownWindow f;
        const QString wide = QStringLiteral("a value much wider than the others in its column");
        int widths[2] = {};
        for (const int row : {1, 90}) {
            f.Run(QStringLiteral("select case when id = %1 then '%2' else 'x' end as v from big order by id")
                      .arg(row)
                      .arg(wide));
            QVERIFY(f.w.DBGrid1->rowAt(f.w.DBGrid1->viewport()->height() - 1) < 89);
            widths[row == 1 ? 0 : 1] = f.w.DBGrid1->columnWidth(0);
        }
        QVERIFY(widths[0] > f.w.DBGrid1->fontMetrics().horizontalAdvance(wide));
        QVERIFY(widths[1] < f.w.DBGrid1->fontMetrics().horizontalAdvance(wide));
    }

    void gridFetchesRowsInBlocksAsItScrolls()
    {
        ShownWindow f;
        QSignalSpy resets(f.w.DataSource1, &QAbstractItemModel::modelReset);
        f.Run(QStringLiteral("select * from big"));
        const std::size_t first = TQuery::kFirstBlockRows, block = TQueryModel::kFetchBlockRows;
        QCOMPARE(std::size_t(f.w.DataSource1->rowCount()), first);
        QCOMPARE(f.w.Q.RecordCount(), first);
        f.w.DBGrid1->scrollToBottom();
        QTRY_COMPARE(std::size_t(f.w.DataSource1->rowCount()), first + block);
        QCOMPARE(f.w.Q.RecordCount(), first + block);
        f.w.DBGrid1->scrollToBottom();
        QTRY_COMPARE(std::size_t(f.w.DataSource1->rowCount()), first + 2 * block);
        const QModelIndex last = f.w.DataSource1->index(f.w.DataSource1->rowCount() - 1, 0);
        QCOMPARE(last.data().toString(), QString::number(f.w.DataSource1->rowCount()));
        QVERIFY(!f.w.Q.AllFetched());
        // The next run resets the same model.
        const int resetsBefore = resets.count();
        f.Run(QStringLiteral("select 1 as one"));
        QVERIFY(resets.count() > resetsBefore);
        QCOMPARE(f.w.DBGrid1->model(), f.w.DataSource1);
        QCOMPARE(f.w.DataSource1->rowCount(), 1);
        QVERIFY(!f.w.DataSource1->canFetchMore({}));
    }

    void aFetchFailureIsReportedAndKeepsTheRowsFetched()
    {
        ShownWindow f;
        // SQLite computes each row as it is fetched: row 151 overflows, after
        // the first block has been shown.
        f.Run(QStringLiteral("select case when id > 150 then abs(-9223372036854775808) else id end as v "
                             "from big"));
        QCOMPARE(f.closer.boxes.size(), 0u);
        QCOMPARE(std::size_t(f.w.DataSource1->rowCount()), TQuery::kFirstBlockRows);
        const QStringList before = UntimedLines(f.w.LogMmo->toPlainText());
        f.w.DBGrid1->scrollToBottom();
        QTRY_COMPARE(f.closer.boxes.size(), 1u);
        ExpectErrorBox(f.closer.boxes[0]);
        QCOMPARE(f.w.DataSource1->rowCount(), 150);
        QVERIFY(!f.w.DataSource1->canFetchMore({}));
        QCOMPARE(UntimedLines(f.w.LogMmo->toPlainText()), QStringList(before.mid(0, before.size() - 1))
                                                              << "[T] " + f.closer.boxes[0].text << "");
        // Scrolling on asks for nothing more and shows no second box.
        f.w.DBGrid1->scrollToBottom();
        QTest::qWait(50);
        QCOMPARE(f.closer.boxes.size(), 1u);
    }

    void copyGivesTabSeparatedTextWithAHeaderLine_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QRect>("cells");
        QTest::addColumn<QString>("expected");
        QTest::newRow("block") << "select id, name, note from items order by id" << QRect(0, 0, 2, 2)
                               << "id\tname\n1\tfirst\n2\tsecond\n";
        // As the CSV export writes them: a NULL as nothing, an empty text as "".
        QTest::newRow("null and empty") << "select id, note from items order by id" << QRect(0, 0, 2, 3)
                                        << "id\tnote\n1\t\n2\t\"\"\n3\tx\n";
        QTest::newRow("quoted") << "select 'a' || char(9) || 'b' as t, 'say \"hi\"' as q, 'l1' || char(10) || 'l2' as n"
                                << QRect(0, 0, 3, 1) << "t\tq\tn\n\"a\tb\"\t\"say \"\"hi\"\"\"\t\"l1\nl2\"\n";
    }

    void copyGivesTabSeparatedTextWithAHeaderLine()
    {
        QFETCH(QString, sql);
        QFETCH(QRect, cells);
        QFETCH(QString, expected);
        ShownWindow f;
        f.Run(sql);
        QCOMPARE(f.closer.boxes.size(), 0u);
        QAbstractItemModel* model = f.w.DataSource1;
        f.w.DBGrid1->selectionModel()->select(
            QItemSelection(model->index(cells.top(), cells.left()), model->index(cells.bottom(), cells.right())),
            QItemSelectionModel::ClearAndSelect);
        f.w.DBGrid1->setFocus();
        QApplication::clipboard()->clear();
        QTest::keyClick(f.w.DBGrid1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }
    // Ctrl+End and Ctrl+Home select the cell they go to, so that the copy
    // after them is of that cell; with Shift the selection reaches it.
    // "Pokaż wykres" loads the chart's module from beside the program (on
    // Windows too) and draws the result: the page is not blank.
    void theChartPageDrawsTheResult()
    {
        ShownWindow f;
        f.Run(QStringLiteral("select id, half from big order by id"));
        QVERIFY(f.w.Q.Active());
        f.w.acChart->trigger();
        TChartPage* page = f.w.Charts->Page();
        QVERIFY(page);
        QCOMPARE(f.w.PageControl1->currentWidget(), page);
        QVERIFY2(page->Canvas(), qPrintable(page->findChildren<QLabel*>().back()->text()));
        QTRY_VERIFY(page->UpToDate());
        const QImage image = page->Canvas()->Widget()->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 3, "the chart is blank");
    }

    void ctrlEndAndCtrlHomeSelectWhereTheyGo_data()
    {
        QTest::addColumn<QList<int>>("keys"); // each with Ctrl
        QTest::addColumn<QString>("expected");
        QTest::newRow("Ctrl+End") << QList<int>{Qt::Key_End} << "id\n3\n";
        QTest::newRow("Ctrl+End, Ctrl+Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << "id\n1\n";
        QTest::newRow("Ctrl+End, Shift+Ctrl+Home")
            << QList<int>{Qt::Key_End, int(Qt::SHIFT) | Qt::Key_Home} << "id\n1\n2\n3\n";
    }
    void ctrlEndAndCtrlHomeSelectWhereTheyGo()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, expected);
        ShownWindow f;
        f.Run(QStringLiteral("select id from items order by id"));
        QCOMPARE(f.closer.boxes.size(), 0u);
        QAbstractItemModel* model = f.w.DataSource1;
        f.w.DBGrid1->setFocus();
        f.w.DBGrid1->setCurrentIndex(model->index(1, 0));
        for (int key : keys) {
            const auto modifiers = Qt::KeyboardModifiers(key & int(Qt::KeyboardModifierMask)) | Qt::ControlModifier;
            QTest::keyClick(f.w.DBGrid1, Qt::Key(key & ~int(Qt::KeyboardModifierMask)), modifiers);
        }
        QApplication::clipboard()->clear();
        QTest::keyClick(f.w.DBGrid1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    // The grid places and moves through its rows itself: keys go where a
    // table view's go, from the cell (1, 1) of 300 rows of three columns.
    void gridKeysMoveTheCurrentCell_data()
    {
        QTest::addColumn<QList<int>>("keys"); // with their modifiers
        QTest::addColumn<QPoint>("expected"); // column, row; a row of -1 is one page below the start
        QTest::newRow("arrows") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right} << QPoint(2, 3);
        QTest::newRow("past the edges") << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Left, Qt::Key_Left}
                                        << QPoint(0, 0);
        QTest::newRow("End") << QList<int>{Qt::Key_End} << QPoint(2, 1);
        QTest::newRow("Tab wraps to the next row") << QList<int>{Qt::Key_Tab, Qt::Key_Tab} << QPoint(0, 2);
        QTest::newRow("Backtab wraps back") << QList<int>{Qt::Key_Backtab, Qt::Key_Backtab} << QPoint(2, 0);
        QTest::newRow("Ctrl+Home") << QList<int>{int(Qt::CTRL) | Qt::Key_Home} << QPoint(0, 0);
        QTest::newRow("a page down") << QList<int>{Qt::Key_PageDown} << QPoint(1, -1);
        QTest::newRow("a page down and up") << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp} << QPoint(1, 1);
        QTest::newRow("Ctrl+End, the last row of all") << QList<int>{int(Qt::CTRL) | Qt::Key_End} << QPoint(2, 299);
    }
    void gridKeysMoveTheCurrentCell()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QPoint, expected);
        ShownWindow f;
        f.Run(QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 from r where i < 300) "
                             "select i, i * 2 as b, i * 3 as c from r"));
        TDBGrid* grid = f.w.DBGrid1;
        QTRY_VERIFY(grid->viewport()->updatesEnabled());
        grid->setFocus();
        grid->setCurrentIndex(f.w.DataSource1->index(1, 1));
        const int page = grid->viewport()->height() / grid->visualRect(grid->currentIndex()).height();
        for (int key : keys)
            QTest::keyClick(grid, Qt::Key(key & ~int(Qt::KeyboardModifierMask)),
                            Qt::KeyboardModifiers(key & int(Qt::KeyboardModifierMask)));
        const int row = expected.y() < 0 ? 1 + page : expected.y();
        QCOMPARE(grid->currentIndex(), f.w.DataSource1->index(row, expected.x()));
        // The current cell is in view, whole.
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
        QCOMPARE(grid->indexAt(grid->visualRect(grid->currentIndex()).center()), grid->currentIndex());
        // Whatever the rows, the row header is told of none of them.
        QCOMPARE(grid->verticalHeader()->count(), 0);
    }

    // Clicks and drags select as in a table view: a cell, a block with
    // Shift or a drag, a whole column from its title.
    void gridMouseSelects()
    {
        ShownWindow f;
        f.Run(QStringLiteral("select id, label, half from big order by id"));
        TDBGrid* grid = f.w.DBGrid1;
        QAbstractItemModel* model = f.w.DataSource1;
        QTRY_VERIFY(grid->viewport()->updatesEnabled());
        const auto at = [&](int row, int column) { return grid->visualRect(model->index(row, column)).center(); };
        // The selection's bounds (column, row, width, height) and its count of cells.
        const auto selected = [&] {
            QRect cells;
            for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
                cells |= QRect(index.column(), index.row(), 1, 1);
            return std::make_pair(cells, grid->selectionModel()->selectedIndexes().size());
        };
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(2, 1));
        QCOMPARE(grid->currentIndex(), model->index(2, 1));
        QCOMPARE(selected(), std::make_pair(QRect(1, 2, 1, 1), qsizetype(1)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(4, 2));
        QCOMPARE(selected(), std::make_pair(QRect(1, 2, 2, 3), qsizetype(6)));

        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at(1, 0));
        QMouseEvent drag(QEvent::MouseMove, at(3, 1), grid->viewport()->mapToGlobal(at(3, 1)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &drag);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at(3, 1));
        QCOMPARE(selected(), std::make_pair(QRect(0, 1, 2, 3), qsizetype(6)));

        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        // The click sorted the rows too (read to their end for it), and left the column selected.
        const int rows = model->rowCount();
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(selected(), std::make_pair(QRect(1, 0, 1, rows), qsizetype(rows)));
        QApplication::clipboard()->clear();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text().count(QLatin1Char('\n')), rows + 1);
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("label\n")));
    }

    // Qt's own code reaches the grid through the table view: the calls it
    // makes for the mouse, Ctrl+A and a screen reader find the rows the grid
    // places, far down a result too; the column titles select through the
    // grid alone.
    void gridAnswersTheTableViewsOwnCalls()
    {
        ShownWindow f;
        f.Run(QStringLiteral("select id, label, half from big order by id"));
        TDBGrid* grid = f.w.DBGrid1;
        QVERIFY(grid->OwnColumnSelection());
        QAbstractItemView* view = grid;
        QAbstractItemModel* model = f.w.DataSource1;
        QVERIFY(model->rowCount() > 50);
        const QModelIndex far = model->index(model->rowCount() - 1, 1);
        view->scrollTo(far, QAbstractItemView::PositionAtCenter);
        const QRect rect = view->visualRect(far);
        QVERIFY(grid->viewport()->rect().contains(rect));
        QCOMPARE(view->indexAt(rect.center()), far);

        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface* cell = table->childAt(grid->viewport()->mapToGlobal(rect.center()).x(),
                                                    grid->viewport()->mapToGlobal(rect.center()).y());
        QVERIFY(cell && cell->tableCellInterface());
        QCOMPARE(cell->tableCellInterface()->rowIndex(), far.row());
        QCOMPARE(cell->tableCellInterface()->columnIndex(), far.column());
        QCOMPARE(cell->text(QAccessible::Name), far.data().toString());

        view->selectAll();
        const QItemSelection all = grid->selectionModel()->selection();
        QCOMPARE(all.size(), qsizetype(1));
        QCOMPARE(all.front().bottomRight(), model->index(model->rowCount() - 1, model->columnCount() - 1));
        QCOMPARE(all.front().topLeft(), model->index(0, 0));
    }

    // Ctrl+Tab leaves the grid for the next page, as it does on the others.
    void ctrlTabInTheGridGoesToTheNextPage()
    {
        ShownWindow f;
        f.Run(QStringLiteral("select id from items order by id"));
        f.w.DBGrid1->setFocus();
        f.w.DBGrid1->setCurrentIndex(f.w.DataSource1->index(0, 0));
        QTest::keyClick(f.w.DBGrid1, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(f.w.PageControl1->currentWidget() != f.w.TabSheet1);
        QCOMPARE(f.w.DBGrid1->currentIndex(), f.w.DataSource1->index(0, 0));
    }

    void editorLooksAsSetAndShowsTheCaret()
    {
        FormFixture f;
        TMainForm& form = *f.form;
        ShowAndActivate(form);
        QsciLexerSQL* lexer = form.SQLMmo->Lexer();
        const QColor navy(0, 0, 0x80);
        // The bold and the italic font come once the editor has been painted.
        QTRY_VERIFY(lexer->font(QsciLexerSQL::Keyword).bold());
        QVERIFY(!lexer->font(QsciLexerSQL::Default).bold());
        for (int style : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine}) {
            QVERIFY(lexer->font(style).italic());
            QCOMPARE(lexer->color(style), navy);
        }
        QCOMPARE(lexer->color(QsciLexerSQL::SingleQuotedString), navy);
        QVERIFY(!lexer->font(QsciLexerSQL::SingleQuotedString).italic());
        QCOMPARE(lexer->color(QsciLexerSQL::Keyword), form.palette().color(QPalette::WindowText));
        QsciScintilla* editor = form.SQLMmo->Editor();
        QVERIFY(editor->marginWidth(0) > 0);
        QCOMPARE(editor->marginType(0), QsciScintilla::NumberMargin);
        QVERIFY(!editor->isReadOnly());

        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("select"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("  za"));
        for (const QString& letter :
             {QStringLiteral("ż"), QStringLiteral("ó"), QStringLiteral("ł"), QStringLiteral("ć")})
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, letter, Qt::NoModifier);
        QCOMPARE(editor->text(), QStringLiteral("select\n  zażółć"));
        QTRY_COMPARE(form.SQLMmo->Footer()->text(), QStringLiteral("2: 9"));
        editor->setCursorPosition(0, 3);
        QTRY_COMPARE(form.SQLMmo->Footer()->text(), QStringLiteral("1: 4"));
        // The keyword is drawn in the keyword style.
        const long style = editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 1);
        QCOMPARE(int(style), int(QsciLexerSQL::Keyword));
    }

    // What waits for the first paint (the stored password, the editor's bold
    // and italic fonts) changes nothing the first frame shows, and what is
    // typed before it has come is drawn as what is typed after it.
    void whatWaitsForTheFirstPaintChangesNothingShown()
    {
        const QString typed = QStringLiteral("select 1 -- one");
        QImage firstFrame;
        QImage typedEarly;
        {
            SteadyWindow early;
            AfterFirstPaint(early.form.get(), [&] {
                firstFrame = early.Picture();
                // The keys come before the editor's other fonts.
                QVERIFY(!early.form->SQLMmo->Lexer()->font(QsciLexerSQL::Keyword).bold());
                QTest::keyClicks(early.form->SQLMmo->Editor(), typed);
            });
            early.Settle();
            QVERIFY(!firstFrame.isNull());
            typedEarly = early.Picture();
        }
        SteadyWindow later;
        later.Settle();
        QCOMPARE(later.Picture(), firstFrame);
        QTest::keyClicks(later.form->SQLMmo->Editor(), typed);
        QCOMPARE(later.form->SQLMmo->Text(), typed);
        QCOMPARE(later.Picture(), typedEarly);
    }

    void topLevelHandlerShowsTheMessageWithAFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Invalid handle"
                               << "Invalid handle.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("blank") << "Trailing "
                               << "Trailing ";
        QTest::newRow("exclamation") << "Stop!"
                                     << "Stop!";
        QTest::newRow("parenthesis") << "(x)"
                                     << "(x)";
        QTest::newRow("slash") << "a/"
                               << "a/.";
        QTest::newRow("letter beyond ASCII") << "Zażółć"
                                             << "Zażółć.";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("markup") << "<b>x</b>&amp;"
                                << "<b>x</b>&amp;.";
    }

    void topLevelHandlerShowsTheMessageWithAFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ShownWindow f;
        ThrowingObject thrower(message.toStdString());
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(f.closer.boxes.size(), 1u);
        const SeenBox& box = f.closer.boxes[0];
        QCOMPARE(box.text, shown);
        QCOMPARE(box.shown, shown);
        QCOMPARE(box.title,
                 QString::fromStdString(ApplicationTitle(QCoreApplication::applicationFilePath().toStdString())));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        // The program goes on: the window still runs its commands.
        f.Run(QStringLiteral("select 1"));
        QCOMPARE(f.w.DataSource1->rowCount(), 1);
    }

    // The ODBC command lets the launcher's one error through to the top-level
    // box, with its full stop and the program's title; no "Error" box, no
    // history line. The launcher stands in for a system whose WOW64 check
    // fails, which the window's platform cannot produce.
    void odbcButtonLeavesInvalidHandleToTheTopLevelHandler()
    {
        ShownWindow f;
        const detail::Launcher platformLauncher = detail::launcher;
        detail::launcher = [](void*) -> bool { throw Exception("Invalid handle"); };
        QTest::mouseClick(f.w.Button3, Qt::LeftButton);
        detail::launcher = platformLauncher;
        QCOMPARE(f.closer.boxes.size(), 1u);
        const SeenBox& box = f.closer.boxes[0];
        QCOMPARE(box.shown, QStringLiteral("Invalid handle."));
        QCOMPARE(box.title,
                 QString::fromStdString(ApplicationTitle(QCoreApplication::applicationFilePath().toStdString())));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(f.w.LogMmo->toPlainText().isEmpty());
        QVERIFY(!f.w.DB.Connected());
    }

    // The alias and user name come with the window; the password once the
    // window has been painted, or at the latest when the user connects.
    // Closed before that, the store keeps the password it holds.
    void settingsAreLoadedAtStartAndSavedAtEnd_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("shown") << "show";
        QTest::newRow("connected before it was painted") << "connect";
        QTest::newRow("closed before it was painted") << "close";
    }

    void settingsAreLoadedAtStartAndSavedAtEnd()
    {
        QFETCH(QString, before);
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("Vostrel.INI")).toStdString();
        const QString alias = SqliteDsn();
        {
            QFile file(QString::fromStdString(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(("[Settings]\nAlias=" + alias.toStdString() + "\nUser=anna\n").c_str());
        }
        auto store = std::make_unique<MemorySecretStore>();
        (*store->entries)[path] = "sekret";
        const auto entries = store->entries;
        QueuedTicks ticks;
        auto form = std::make_unique<TMainForm>(path, std::move(store), ticks.Source());
        QCOMPARE(form->AliasEdt->text(), alias);
        QCOMPARE(form->UserEdt->text(), QStringLiteral("anna"));
        if (before == QStringLiteral("close")) {
            form.reset();
            QCOMPARE(entries->at(path), std::string("sekret"));
            return;
        }
        if (before == QStringLiteral("show")) {
            form->show();
            QTRY_COMPARE(form->PassEdt->text(), QStringLiteral("sekret"));
        } else {
            form->acConnect->trigger();
            QVERIFY(form->DB.Connected());
            QCOMPARE(form->PassEdt->text(), QStringLiteral("sekret"));
        }
        form->AliasEdt->setText(QStringLiteral("Inny"));
        form->UserEdt->setText(QStringLiteral("łucja"));
        form->PassEdt->setText(QStringLiteral("nowe"));
        form.reset();
        QCOMPARE(entries->at(path), std::string("nowe"));
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Windows turns the file to UTF-16 for a name its ANSI code page cannot hold.
        const QByteArray bytes = file.readAll();
        const QString text =
            bytes.startsWith("\xFF\xFE")
                ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
                : QString::fromUtf8(bytes);
        QVERIFY2(text.contains(QStringLiteral("Alias=Inny")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("User=łucja")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("nowe")));
    }

    void aFailedSaveIsShownByTheTopLevelHandler()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("missing/Vostrel.INI")).toStdString();
        QueuedTicks ticks;
        ModalCloser closer;
        {
            TMainForm form(path, std::make_unique<MemorySecretStore>(), ticks.Source());
            form.AliasEdt->setText(QStringLiteral("Demo"));
        }
        QCOMPARE(closer.boxes.size(), 1u);
        QCOMPARE(closer.boxes[0].text, QString::fromStdString("Unable to write to " + NativePath(path) + "."));
        QCOMPARE(closer.boxes[0].title,
                 QString::fromStdString(ApplicationTitle(QCoreApplication::applicationFilePath().toStdString())));
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainFormTest.moc"
