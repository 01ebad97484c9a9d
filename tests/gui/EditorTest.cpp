// SPDX-License-Identifier: GPL-3.0-or-later
// The editor in the real window: Ctrl+Enter runs the statement at the caret
// (or the selection) through the Execute command against real data sources
// and writes it in the history; find and replace with their options.
#include "app/Application.h"
#include "app/Controls.h"
#include "app/FindBar.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"
#include "workbench/catalogue/Catalogue.h"

#include <QAction>
// Mouse events through the window system, as a user's click arrives: an open
// list sees a click outside it first.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

using namespace vostrel;
using namespace vostrel::test;

namespace {

// Drives a real main form with key presses and mouse clicks and checks what comes out: the editor
// text, the selection, the history, the result grid's headers and the completion list. Tests that
// use the form build their own Window, so they share no editor text, history or connection through
// it. Connect only fills in the login fields; opening the database is left to the command under
// test or to acConnect. SetMarked then places the text with its caret or selection, keys go to the
// editor or the find bar, and Selected turns the outcome into a string that can be compared.
void Connect(TMainForm& form, const QString& source)
{
    if (source == QLatin1String("postgres")) {
        form.AliasEdt->setText(qEnvironmentVariable("VOSTREL_TEST_PG_DSN"));
        form.UserEdt->setText(qEnvironmentVariable("VOSTREL_TEST_PG_USER"));
        form.PassEdt->setText(qEnvironmentVariable("VOSTREL_TEST_PG_PASSWORD"));
    } else {
        // Any source name other than "postgres" ends up here, and the user and password fields
        // stay as the form has them.
        form.AliasEdt->setText(SqliteDsn());
    }
}

// Puts text in the editor with "|" as the caret, or "[...]" as the selection.
void SetMarked(TSyntaxMemo& memo, QString marked)
{
    // The text must carry one of the two markers. A "[" anywhere means a selection, so a "|" is
    // then ordinary text; without it the first "|" is the caret and is removed.
    const int open = marked.indexOf(QLatin1Char('['));
    if (open >= 0) {
        const QByteArray before = marked.left(open).toUtf8();
        marked.remove(open, 1);
        // Searched after "[" is gone, so the index already fits the final text. In "select [name]
        // from items" open is 7 and close is 11, and the selection covers positions 7 to 11.
        const int close = marked.indexOf(QLatin1Char(']'));
        const QByteArray upTo = marked.left(close).toUtf8();
        marked.remove(close, 1);
        memo.SetText(marked);
        // Scintilla counts positions in bytes of the UTF-8 text, not in QString characters, which
        // is why the prefixes are converted before their size is taken. Any letter outside ASCII
        // ahead of the marker would otherwise shift the selection.
        memo.Editor()->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(before.size()),
                                     static_cast<long>(upTo.size()));
        return;
    }
    const int caret = marked.indexOf(QLatin1Char('|'));
    const QByteArray before = marked.left(caret).toUtf8();
    marked.remove(caret, 1);
    memo.SetText(marked);
    // SCI_GOTOPOS also drops any selection, so the text starts with a bare caret.
    memo.Editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<long>(before.size()));
}

// The form on screen with the editor focused, plus short names for its parts. The members are
// initialised from form, which belongs to the base and so exists before them and outlives them.
// They are set before the constructor body runs.
struct Window : FormFixture {
    Window()
    {
        form->show();
        form->activateWindow();
        // Keyboard focus depends on an active window. A window that stays inactive gives only a
        // warning here, and the checks on focusWidget() are where it would show as a failure.
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the window did not become active");
        form->SQLMmo->Editor()->setFocus();
    }
    TMainForm& w = *form;
    TSqlEditor* editor = form->SQLMmo->Editor();
    TFindBar* finder = form->SQLMmo->Finder();
    ModalCloser closer{form.get()};
};

// The line and index where the selection starts, and the selected text.
QString Selected(QsciScintilla* editor)
{
    // QScintilla sets all four to -1 when nothing is selected, so an empty selection reads "-1:-1
    // " and cannot be taken for a match at the start of the text.
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // Lines and indexes count from 0, and the index is in characters. For "select * from items"
    // with the last word selected this gives "0:14 items". The text is filled in last, so a "%1"
    // inside it would stay as it is.
    return QStringLiteral("%1:%2 %3").arg(lineFrom).arg(indexFrom).arg(editor->selectedText());
}

// The middle of the left edge of the character at line and index, in the editor's viewport.
QPoint PointAt(QsciScintilla* editor, int line, int index)
{
    // The point messages want a byte position, so line and index are converted first.
    const long position = editor->positionFromLineIndex(line, index);
    const int x = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
    const int y = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position));
    // One pixel to the right keeps the point off the border with the character before, and half
    // the line height keeps it off the border with the line above. A click there puts the caret
    // just before the character.
    return QPoint(x + 1, y + editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL) / 2);
}

} // namespace

// Qt Test runs the private slots as tests. A slot with the suffix _data fills the table for the
// slot of the same name, which then runs once per row and reads the row with QFETCH.
class EditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot before the others, and a failure here keeps the tests from running,
    // so a missing data source is reported once and not as a failure in test after test.
    void initTestCase()
    {
        QVERIFY2(!SqliteDsn().isEmpty(), "VOSTREL_TEST_SQLITE_DSN is not set: run the tests through ./test");
        QVERIFY2(!qEnvironmentVariable("VOSTREL_TEST_PG_DSN").isEmpty(), "VOSTREL_TEST_PG_DSN is not set");
    }

    // Each row gives the marked text, the statement expected in the history and the name of the
    // result's first column. The expected statement has no closing ";" and no blank space around
    // it, but keeps its comments and inner line breaks.
    void ctrlEnterRunsTheStatementAtTheCaret_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("column"); // the result's first column: which statement ran
        const QString two = QStringLiteral("select 1 as a;\nselect 2 as b;\n\nselect id from items");
        QTest::newRow("inside") << "sqlite"
                                << "select 1 as a;\nselect 2| as b;"
                                << "select 2 as b"
                                << "b";
        QTest::newRow("at the start") << "sqlite"
                                      << "select 1 as a;\n|select 2 as b;"
                                      << "select 2 as b"
                                      << "b";
        QTest::newRow("at the end") << "sqlite"
                                    << "select 1 as a;\nselect 2 as b|"
                                    << "select 2 as b"
                                    << "b";
        // Right after the ";" the caret still belongs to the statement before it, even though the
        // next one starts on the following line.
        QTest::newRow("after ;") << "sqlite"
                                 << "select 1 as a;|\nselect 2 as b;"
                                 << "select 1 as a"
                                 << "a";
        // There is no ";" here: the blank line alone separates the two statements, and a caret on
        // it takes the one above.
        QTest::newRow("on a blank line") << "sqlite"
                                         << "select 1 as a\n|\nselect 2 as b"
                                         << "select 1 as a"
                                         << "a";
        QTest::newRow("after a blank line") << "sqlite"
                                            << "select 1 as a\n\n|select id\nfrom items"
                                            << "select id\nfrom items"
                                            << "id";
        // A ";" inside quotes does not end the statement, even with the caret directly behind it.
        QTest::newRow("string with ;") << "sqlite"
                                       << "select 'x;|y' as a;\nselect 2 as b"
                                       << "select 'x;y' as a"
                                       << "a";
        // The SQLite driver cuts statements at every ";" itself, comments or not.
        QTest::newRow("comment") << "sqlite"
                                 << "select 2 as b;\nselect 1 as a /* one|\n\n two */;"
                                 << "select 1 as a /* one\n\n two */"
                                 << "a";
        QTest::newRow("; in a comment") << "postgres"
                                        << "select 1 as a /* ;|\n\n */;\nselect 2 as b"
                                        << "select 1 as a /* ;\n\n */"
                                        << "a";
        // The "; two" belongs to the line comment, so the statement ends at the ";" on the next
        // line. The line break before that ";" is trimmed from what runs.
        QTest::newRow("; in a line comment") << "postgres"
                                             << "select 2 as b;\nselect 1 as a -- one;| two\n;"
                                             << "select 1 as a -- one; two"
                                             << "a";
        // A selection takes the place of the search for a statement: exactly the selected text
        // runs, though three statements share the line.
        QTest::newRow("selection") << "sqlite"
                                   << "select 1 as a; [select 2 as b]; select 3 as c"
                                   << "select 2 as b"
                                   << "b";
        // Between the $$ marks both a ";" and a blank line are plain text, so neither splits the
        // statement.
        QTest::newRow("dollar quoting") << "postgres"
                                        << "select $$a;\n\nb$$ as a;|\nselect 2 as b"
                                        << "select $$a;\n\nb$$ as a"
                                        << "a";
        // Only the same tag closes the string: the inner $$ and the ";" after it are still content
        // until the second $x$.
        QTest::newRow("tagged dollar quoting") << "postgres"
                                               << "select 1 as a;\nselect $x$ $$; $x$| as b"
                                               << "select $x$ $$; $x$ as b"
                                               << "b";
        // The first line and its line break are 15 characters, so the caret lands directly before
        // "select 2".
        QTest::newRow("postgres inside") << "postgres" << two.left(15) + "|" + two.mid(15) << "select 2 as b"
                                         << "b";
    }

    void ctrlEnterRunsTheStatementAtTheCaret()
    {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QFETCH(QString, statement);
        QFETCH(QString, column);
        Window f;
        Connect(f.w, source);
        SetMarked(*f.w.SQLMmo, text);
        // Read back after SetMarked, so the markers are already out of the text used for the
        // comparison at the end.
        const QString inEditor = f.w.SQLMmo->Text();
        // The two clock readings for the run. Their difference is the "1ms:" expected in the
        // history's header line, and Left() being 0 afterwards shows that both were used.
        f.ticks.Push({0, 1});
        QTest::keyClick(f.editor, Qt::Key_Return, Qt::ControlModifier);
        // The message can be evaluated even when the check passes, so front() is asked for only if
        // there is a box.
        QVERIFY2(f.closer.boxes.empty(), f.closer.boxes.empty() ? "" : qPrintable(f.closer.boxes.front().text));
        QCOMPARE(f.ticks.Left(), 0u);
        // The history holds the statement that ran, after the header line.
        const QString history = f.w.LogMmo->toPlainText();
        QCOMPARE(history.section(QLatin1Char('\n'), 0, 0).endsWith(QLatin1String("1ms:")), true);
        // Everything after the first line is compared in one piece, so a second entry or a stray
        // ";" in the history would fail too.
        QCOMPARE(history.section(QLatin1Char('\n'), 1), statement + "\n\n");
        QCOMPARE(f.w.DataSource1->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), column);
        // The editor took nothing from the key.
        QCOMPARE(f.w.SQLMmo->Text(), inEditor);
    }

    // Runs the same text twice, once through the key and once through the button, and expects the
    // same result from both.
    void f9AndTheButtonStillRunTheWholeText()
    {
        // One statement with a blank line in it: Ctrl+Enter would take its first half only.
        const QString text = QStringLiteral("select 1 as a,\n\n2 as b");
        for (const bool button : {false, true}) {
            // A new form for each round, so the history holds one entry and the clock starts with
            // its own two readings.
            Window f;
            Connect(f.w, QStringLiteral("sqlite"));
            SetMarked(*f.w.SQLMmo, QStringLiteral("select 1 as a,\n|\n2 as b"));
            f.ticks.Push({0, 1});
            if (button)
                f.w.Button2->click();
            else
                QTest::keyClick(f.editor, Qt::Key_F9);
            QCOMPARE(f.closer.boxes.size(), 0u);
            // Two columns show that the part after the blank line ran as well.
            QCOMPARE(f.w.DataSource1->columnCount(), 2);
            QCOMPARE(f.w.LogMmo->toPlainText().section(QLatin1Char('\n'), 1), text + "\n\n");
        }
    }

    void theViewScrollsBackWhenTheTextNoLongerNeedsTheWidth()
    {
        Window f;
        // A lambda, so that every check reads the horizontal scroll offset afresh.
        const auto offset = [&] { return f.editor->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET); };
        f.w.SQLMmo->SetText(QStringLiteral("select '%1'").arg(QString(400, QLatin1Char('x'))));
        f.editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QTest::keyClicks(f.editor, QStringLiteral(" as a"));
        // Lets the pending events run first, so that the offset is read after the view has caught
        // up with the typing.
        QApplication::processEvents();
        QVERIFY(offset() > 0); // typing at the end of a long line keeps it in view
        // With everything selected, the first key typed replaces the long line, and the text then
        // fits without scrolling.
        QTest::keyClick(f.editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.editor, QStringLiteral("select 1"));
        QApplication::processEvents();
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select 1"));
        QCOMPARE(offset(), 0);
    }

    // Blank space and a comment alone do not count as a statement. As running one would open the
    // connection, a database still closed shows that nothing was sent, and there is neither a
    // history entry nor a message box.
    void ctrlEnterWithNoStatementDoesNothing()
    {
        Window f;
        Connect(f.w, QStringLiteral("sqlite"));
        SetMarked(*f.w.SQLMmo, QStringLiteral("  \n|\n -- nothing"));
        QTest::keyClick(f.editor, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!f.w.DB.Connected());
        QVERIFY(f.w.LogMmo->toPlainText().isEmpty());
        QCOMPARE(f.closer.boxes.size(), 0u);
    }

    void findGoesForwardAndBackWithTheOptions()
    {
        Window f;
        f.w.SQLMmo->SetText(QStringLiteral("select * from items;\nselect name from Items where name = 'items_x';"));
        QTest::keyClick(f.editor, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(f.finder->isVisible());
        QVERIFY(!f.finder->ReplaceEdit->isVisible());
        QCOMPARE(QApplication::focusWidget(), f.finder->FindEdit);
        QTest::keyClicks(f.finder->FindEdit, QStringLiteral("items"));
        QTest::keyClick(f.finder->FindEdit, Qt::Key_Return);
        QCOMPARE(Selected(f.editor), QStringLiteral("0:14 items"));
        // F3 from the bar and from the editor; case does not matter by default.
        QTest::keyClick(f.finder->FindEdit, Qt::Key_F3);
        QCOMPARE(Selected(f.editor), QStringLiteral("1:17 Items"));
        f.editor->setFocus();
        QTest::keyClick(f.editor, Qt::Key_F3);
        QCOMPARE(Selected(f.editor), QStringLiteral("1:37 items"));
        QTest::keyClick(f.editor, Qt::Key_F3); // wraps to the top
        QCOMPARE(Selected(f.editor), QStringLiteral("0:14 items"));
        QTest::keyClick(f.editor, Qt::Key_F3, Qt::ShiftModifier); // back, wrapping to the end
        QCOMPARE(Selected(f.editor), QStringLiteral("1:37 items"));
        QTest::keyClick(f.editor, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(Selected(f.editor), QStringLiteral("1:17 Items"));

        // From here the options change one at a time while the selection from the step before
        // stays, since a search goes on from there.
        f.finder->MatchCase->setChecked(true);
        f.finder->FindEdit->setText(QStringLiteral("Items"));
        QTest::keyClick(f.editor, Qt::Key_F3);
        QCOMPARE(Selected(f.editor), QStringLiteral("1:17 Items")); // the only one, found again
        f.finder->FindEdit->setText(QStringLiteral("ITEMS"));
        // Find returns false when nothing matches even after wrapping. With case on, "ITEMS" fits
        // neither "items" nor "Items".
        QVERIFY(!f.finder->Find(true));

        f.finder->MatchCase->setChecked(false);
        f.finder->WholeWords->setChecked(true);
        f.finder->FindEdit->setText(QStringLiteral("items"));
        // The caret is put inside "Items" on the second line, so the next candidate is "items_x".
        // The underscore counts as part of the word, so that one is passed over and the search
        // wraps to the first line.
        f.editor->setCursorPosition(1, 20);
        QTest::keyClick(f.editor, Qt::Key_F3); // not the "items" in items_x
        QCOMPARE(Selected(f.editor), QStringLiteral("0:14 items"));

        f.finder->WholeWords->setChecked(false);
        f.finder->RegularExpression->setChecked(true);
        // The pattern needs an underscore after the letters, which only "items_x" has. The plain
        // "items" and "Items" do not match.
        f.finder->FindEdit->setText(QStringLiteral("it[a-z]+_[a-z]"));
        QTest::keyClick(f.editor, Qt::Key_F3);
        QCOMPARE(Selected(f.editor), QStringLiteral("1:37 items_x"));

        // Esc closes the bar and the editor has the focus again.
        f.finder->FindEdit->setFocus();
        QTest::keyClick(f.finder->FindEdit, Qt::Key_Escape);
        QVERIFY(!f.finder->isVisible());
        QCOMPARE(QApplication::focusWidget(), f.editor);
    }

    void ctrlFTakesTheSelectionToFind()
    {
        Window f;
        SetMarked(*f.w.SQLMmo, QStringLiteral("select [name] from items where name = 'x'"));
        QTest::keyClick(f.editor, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(f.finder->FindEdit->text(), QStringLiteral("name"));
        QTest::keyClick(f.finder->FindEdit, Qt::Key_Return);
        // The search starts behind the selection, so Return goes to the second "name" at 29 and
        // does not find the selected one at 7 again.
        QCOMPARE(Selected(f.editor), QStringLiteral("0:29 name"));
    }

    void replaceOneAndAllWithTheOptions()
    {
        Window f;
        f.w.SQLMmo->SetText(QStringLiteral("select Id, id, idx from items where id = 1"));
        QTest::keyClick(f.editor, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(f.finder->ReplaceEdit->isVisible());
        QTest::keyClicks(f.finder->FindEdit, QStringLiteral("id"));
        f.finder->ReplaceEdit->setText(QStringLiteral("name"));
        // With both options on, "Id" fails on case and "idx" on the word's end, which leaves the
        // "id" at 11 and the one after "where".
        f.finder->MatchCase->setChecked(true);
        f.finder->WholeWords->setChecked(true);
        // The first Replace only finds; the next replaces what was found and finds on.
        f.editor->setCursorPosition(0, 0);
        f.finder->ReplaceButton->click();
        QCOMPARE(Selected(f.editor), QStringLiteral("0:11 id"));
        f.finder->ReplaceButton->click();
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select Id, name, idx from items where id = 1"));
        // The last "id" stood at 36. Replacing two letters with four moved it to 38, so the search
        // goes on in the changed text.
        QCOMPARE(Selected(f.editor), QStringLiteral("0:38 id"));

        f.finder->ReplaceEdit->setText(QStringLiteral("x"));
        f.finder->WholeWords->setChecked(false);
        f.finder->MatchCase->setChecked(false);
        // Without the options "Id", the start of "idx" and the last "id" all match, which makes
        // three. "idx" keeps its last letter and becomes "xx".
        QCOMPARE(f.finder->ReplaceAll(), 3);
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select x, name, xx from items where x = 1"));
        // One undo step brings all of it back.
        f.editor->undo();
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select Id, name, idx from items where id = 1"));

        f.finder->RegularExpression->setChecked(true);
        f.finder->FindEdit->setText(QStringLiteral("i[a-z]*"));
        f.finder->ReplaceEdit->setText(QStringLiteral("q"));
        // The pattern takes an "i" and the letters after it, with case ignored: "Id", "idx",
        // "items" and "id" are the four.
        QCOMPARE(f.finder->ReplaceAll(), 4);
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select q, name, q from q where q = 1"));
    }

    void completionOffersKeywordsWhileDisconnected()
    {
        Window f;
        // By itself from the third letter; Return takes the entry.
        QTest::keyClicks(f.editor, QStringLiteral("se"));
        QCOMPARE(f.w.SQLMmo->CompletionList(), QStringList());
        QTest::keyClicks(f.editor, QStringLiteral("l"));
        // The typed letters are lower case and the entry is upper case. Taking it replaces what
        // was typed, so the text becomes "SELECT" and not "selECT".
        QCOMPARE(f.w.SQLMmo->CompletionList(), QStringList{QStringLiteral("SELECT")});
        QTest::keyClick(f.editor, Qt::Key_Return);
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("SELECT"));
        // A word typed out to its only entry closes the list: Return breaks the line.
        f.w.SQLMmo->SetText(QString());
        QTest::keyClicks(f.editor, QStringLiteral("select"));
        QCOMPARE(f.w.SQLMmo->CompletionList(), QStringList());
        QTest::keyClick(f.editor, Qt::Key_Return);
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select\n"));
        f.w.SQLMmo->SetText(QStringLiteral("SELECT"));
        f.editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        // Ctrl+Space for fewer letters.
        QTest::keyClicks(f.editor, QStringLiteral(" * from x w"));
        // The last word is the single letter "w", too short for the list to open by itself.
        QCOMPARE(f.w.SQLMmo->CompletionList(), QStringList());
        QTest::keyClick(f.editor, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(f.w.SQLMmo->CompletionList(), (QStringList{"WHEN", "WHERE", "WITH"}));
        // The open list follows the typing: "whe" would be WHEN, "wher" is WHERE.
        QTest::keyClicks(f.editor, QStringLiteral("her"));
        // Tab takes the entry as Return does. "wher" leaves WHERE as the only keyword, so the key
        // has no other choice to make.
        QTest::keyClick(f.editor, Qt::Key_Tab);
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("SELECT * from x WHERE"));
        QVERIFY(!f.w.DB.Connected());
    }

    // An open list closes at a click outside it, and the click lands where
    // it was aimed: elsewhere in the editor (the caret goes there), or in
    // another field (which takes the keyboard).
    void aClickOutsideTheCompletionListLandsWhereAimed_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("editor") << "editor";
        QTest::newRow("user field") << "user";
    }
    void aClickOutsideTheCompletionListLandsWhereAimed()
    {
        QFETCH(QString, target);
        Window f;
        // Emptied so that the field holds exactly "X" if the typing reaches it.
        f.w.UserEdt->clear();
        f.w.SQLMmo->SetText(QStringLiteral("select 1\n"));
        f.editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QTest::keyClicks(f.editor, QStringLiteral("sel"));
        QCOMPARE(f.w.SQLMmo->CompletionList(), QStringList{QStringLiteral("SELECT")});
        if (target == QLatin1String("editor"))
            QTest::mouseClick(f.editor->viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(f.editor, 0, 7));
        else
            QTest::mouseClick(f.w.UserEdt, Qt::LeftButton);
        // The list closes and the focus moves through the event loop, so these checks retry for a
        // while before they fail.
        QTRY_COMPARE(f.w.SQLMmo->CompletionList(), QStringList());
        // The two widgets have different types, and the cast gives both branches a common one.
        QWidget* aimed = target == QLatin1String("editor") ? static_cast<QWidget*>(f.editor) : f.w.UserEdt;
        QTRY_COMPARE(QApplication::focusWidget(), aimed);
        // Typing a letter shows where the keyboard really went. In the editor row the click was
        // aimed before the "1" at index 7, hence "select X1"; "sel" is left as typed in both rows,
        // so the click did not take the entry.
        QTest::keyClicks(aimed, QStringLiteral("X"));
        if (target == QLatin1String("editor")) {
            QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select X1\nsel"));
        } else {
            QCOMPARE(f.w.UserEdt->text(), QStringLiteral("X"));
            QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select 1\nsel"));
        }
    }

    void completionOffersTablesAndColumns_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgres") << "postgres";
    }

    void completionOffersTablesAndColumns()
    {
        QFETCH(QString, source);
        Window f;
        Connect(f.w, source);
        f.w.acConnect->trigger();
        QVERIFY(f.w.DB.Connected());
        // The table names may arrive after the connection is open, and completion can offer a
        // table only once they are there.
        QTRY_VERIFY(f.w.DBCatalogue->TablesRead());

        // A table after three letters, in the catalogue's spelling whatever the case typed.
        QTest::keyClicks(f.editor, QStringLiteral("select * from ITE"));
        QCOMPARE(f.w.SQLMmo->CompletionList(), QStringList{QStringLiteral("items")});
        QTest::keyClick(f.editor, Qt::Key_Return);
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select * from items"));

        // Columns after "table.": read the first time, shown when they come.
        const QStringList columns{"id", "name", "note"};
        // The caret stands before FROM, so the rest of the statement is already there when the
        // table name and the dot are typed.
        SetMarked(*f.w.SQLMmo, QStringLiteral("select | from items"));
        QTest::keyClicks(f.editor, QStringLiteral("items."));
        QTRY_COMPARE(f.w.SQLMmo->CompletionList(), columns);
        QTest::keyClicks(f.editor, QStringLiteral("na"));
        QTest::keyClick(f.editor, Qt::Key_Return);
        QCOMPARE(f.w.SQLMmo->Text(), QStringLiteral("select items.name from items"));

        // After an alias of FROM and of JOIN, on Ctrl+Space.
        SetMarked(*f.w.SQLMmo, QStringLiteral("select i.| from items i join kinds as k on k.c_int = i.id"));
        QTest::keyClick(f.editor, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(f.w.SQLMmo->CompletionList(), columns); // read before: shown at once
        // Closes the list so that the next text starts without one and the next check cannot see
        // the old entries.
        f.editor->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
        SetMarked(*f.w.SQLMmo, QStringLiteral("select k.c_i| from items i join kinds as k on k.c_int = i.id"));
        QTest::keyClick(f.editor, Qt::Key_Space, Qt::ControlModifier);
        // Here the check waits again, because the columns of this table have not been asked for
        // before. The letters after the dot narrow them to one.
        QTRY_COMPARE(f.w.SQLMmo->CompletionList(), QStringList{QStringLiteral("c_int")});
        f.editor->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);

        // Dropped at disconnect: keywords only.
        f.w.DB.SetConnected(false);
        SetMarked(*f.w.SQLMmo, QStringLiteral("select * from ite|"));
        QTest::keyClick(f.editor, Qt::Key_Space, Qt::ControlModifier);
        // "ite" begins no keyword, so with the tables gone even Ctrl+Space has nothing to show.
        QCOMPARE(f.w.SQLMmo->CompletionList(), QStringList());
        QVERIFY(f.w.DBCatalogue->Tables().empty());
    }
};

// The application object must exist before any window is made. qExec returns the number of failed
// tests, so the program's exit code is 0 only if none failed.
int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    EditorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EditorTest.moc"
