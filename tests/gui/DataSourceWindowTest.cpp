// SPDX-License-Identifier: GPL-3.0-or-later
// The data sources as a user meets them: the drop-down of the Alias field
// and, off Windows without an ODBC administrator program, the data source
// window behind the "ODBC" button. Real driver manager on a temporary
// ODBCINI, real SQLite and PostgreSQL drivers, real window (offscreen).
#include "app/DataSourceWindow.h"
#include "app/AliasList.h"
#include "app/Application.h"
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"

#include <QAbstractItemView>
#include <QFile>
// Mouse events through the window system, as a user's click arrives: an open
// list sees a click outside it first.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

using namespace vostrel;
using namespace vostrel::test;

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A text as a label, a box or a tip draws it: markup rendered where the
// format, or the text's look, says it is markup.
QString Shown(const QString& text, Qt::TextFormat format = Qt::AutoText)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument rendered;
    rendered.setHtml(text);
    return rendered.toPlainText();
}

// Answers the message boxes that come while alive with the given button,
// recording their titles and texts as shown; other modal windows are left alone.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer)
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            titles << box->windowTitle();
            texts << Shown(box->text(), box->textFormat());
            if (QAbstractButton* button = box->button(answer_))
                button->click();
        });
        timer_.start(10);
    }
    QStringList titles;
    QStringList texts;

private:
    QMessageBox::StandardButton answer_;
    QTimer timer_;
};

// The rows of a completer's list: "name|description".
QStringList Offered(QCompleter* completer)
{
    QStringList rows;
    QAbstractItemModel* model = completer->completionModel();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString() + QLatin1Char('|') + model->index(r, 1).data().toString();
    return rows;
}

} // namespace

class DataSourceWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString ini_;
    QByteArray original_;
    QByteArray oldOdbcIni_;

    TDataSourceWindow* OpenWindow(TMainForm& form)
    {
        form.Button3->click();
        return form.findChild<TDataSourceWindow*>(QStringLiteral("DataSourceWindow"));
    }

    // Fills a new data source's form and saves it.
    void AddThroughWindow(TDataSourceWindow* window, const QString& name, const QString& driver, const QString& server,
                          const QString& port, const QString& database)
    {
        window->AddBtn->click();
        TDataSourceEditor* editor = window->Editor();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        editor->NameEdt->setText(name);
        editor->DriverCmb->setCurrentText(driver);
        QCOMPARE(editor->DriverCmb->currentText(), driver);
        // New data sources stream by default.
        QVERIFY(editor->StreamingChk->isChecked());
        QCOMPARE(editor->ServerEdt->isVisibleTo(editor), !server.isNull());
        editor->ServerEdt->setText(server);
        editor->PortEdt->setText(port);
        editor->DatabaseEdt->setText(database);
        editor->Buttons->button(QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!window->Editor());
        QVERIFY(!window->SourcesLst->findItems(name, Qt::MatchExactly).isEmpty());
    }

    void Connect(TMainForm& form, const QString& alias, const QString& user = {}, const QString& password = {})
    {
        form.AliasEdt->setText(alias);
        form.UserEdt->setText(user);
        form.PassEdt->setText(password);
        ModalCloser closer(&form);
        form.acConnect->trigger();
        QVERIFY2(closer.boxes.empty(), qPrintable(closer.boxes.empty() ? QString() : closer.boxes[0].text));
        QVERIFY(form.DB.Connected());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ini_ = dir_.filePath(QStringLiteral("odbc.ini"));
        oldOdbcIni_ = qgetenv("ODBCINI");
        original_ = "; Vostrel's window tests (kept by hand)\n"
                    "[VostrelSqlite]\n"
                    "Description=Test SQLite\n"
                    "Driver=SQLite3\n"
                    "Database=" +
                    qgetenv("VOSTREL_TEST_SQLITE_FILE") +
                    "\n"
                    "StepAPI=1\n"
                    "\n"
                    "# not ours: it must stay as it is\n"
                    "[Marked]\n"
                    "Description=<b>x</b>\n"
                    "Driver=SQLite3\n"
                    "Database=/nonexistent/marked.sqlite\n"
                    "[Unrelated]\n"
                    "Description =  Nie ruszać\n"
                    "Driver=SQLite3\n"
                    "Database=/nonexistent/unrelated.sqlite\n";
        QVERIFY(!qgetenv("VOSTREL_TEST_SQLITE_FILE").isEmpty());
        QFile file(ini_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original_);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        qputenv("ODBCINI", ini_.toLocal8Bit());
    }

    void cleanupTestCase() { qputenv("ODBCINI", oldOdbcIni_); }

    void aliasListOffersTheDataSourcesFiltersAndPicks()
    {
        FormFixture f;
        TMainForm& form = *f.form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCompleter* completer = form.AliasList->Completer();
        form.AliasEdt->clear();
        form.AliasEdt->setFocus();

        // The whole list, each with its description.
        form.AliasList->ShowAll();
        QTRY_VERIFY(completer->popup()->isVisible());
        const QStringList all = Offered(completer);
        QVERIFY2(all.contains(QStringLiteral("VostrelSqlite|Test SQLite")), qPrintable(all.join(',')));
        QVERIFY2(all.contains(QStringLiteral("Unrelated|Nie ruszać")), qPrintable(all.join(',')));
        // A description is shown as typed, in the list and in the name's tip.
        QVERIFY2(all.contains(QStringLiteral("Marked|<b>x</b>")), qPrintable(all.join(',')));
        const QModelIndexList marked = completer->completionModel()->match(
            completer->completionModel()->index(0, 0), Qt::DisplayRole, QStringLiteral("Marked"), 1, Qt::MatchExactly);
        QCOMPARE(marked.size(), 1);
        QCOMPARE(Shown(marked[0].data(Qt::ToolTipRole).toString()), QStringLiteral("<b>x</b>"));
        completer->popup()->hide();

        // Typing filters (any part of the name, any case); the text stays what is typed.
        QTest::keyClicks(form.AliasEdt, QStringLiteral(" sql"));
        QCOMPARE(form.AliasEdt->text(), QStringLiteral(" sql"));
        QTest::keyClick(form.AliasEdt, Qt::Key_Backspace);
        QTest::keyClick(form.AliasEdt, Qt::Key_Backspace);
        QTest::keyClick(form.AliasEdt, Qt::Key_Backspace);
        QTest::keyClick(form.AliasEdt, Qt::Key_Backspace);
        QTest::keyClicks(form.AliasEdt, QStringLiteral("SQL"));
        QTRY_VERIFY(completer->popup()->isVisible());
        QCOMPARE(Offered(completer), QStringList{QStringLiteral("VostrelSqlite|Test SQLite")});

        // Picking puts the name in the field.
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(form.AliasEdt->text(), QStringLiteral("VostrelSqlite"));
        QVERIFY(!completer->popup()->isVisible());

        // Read again when it opens: a data source added meanwhile is there.
        QFile file(ini_);
        QVERIFY(file.open(QIODevice::Append));
        file.write("\n[AddedMeanwhile]\nDescription=Dopisane\nDriver=SQLite3\n");
        file.close();
        QTest::keyClick(form.AliasEdt, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(completer->popup()->isVisible());
        QVERIFY(Offered(completer).contains(QStringLiteral("AddedMeanwhile|Dopisane")));
        completer->popup()->hide();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(original_);
        file.close();
    }

    // The driver manager reads its files at each call, on the window's
    // thread: the list asks it once when it opens and filters that reading
    // while the user types; an opening after the user closed it asks again.
    void aliasListReadsTheDataSourcesOnceWhenItOpens()
    {
        QLineEdit edit;
        int reads = 0;
        TAliasList list(&edit, [&reads] {
            ++reads;
            return ListDataSources();
        });
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        QWidget* popup = list.Completer()->popup();

        QTest::keyClicks(&edit, QStringLiteral("vostrel"));
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(Offered(list.Completer()), QStringList{QStringLiteral("VostrelSqlite|Test SQLite")});
        // Nothing matches, then something again: the same reading, filtered.
        QTest::keyClicks(&edit, QStringLiteral("xyz"));
        QVERIFY(!popup->isVisible());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&edit, Qt::Key_Backspace);
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(reads, 1);

        // Closed with Esc: typing opens it again, read anew; so does the arrow.
        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(reads, 2);
        list.ShowAll();
        QCOMPARE(reads, 3);
        QCOMPARE(Offered(list.Completer()).size(), 3); // every data source of the file
    }

    // Typing opens the list; a click into another field closes it and lands
    // there, focus and caret, so that what is typed next goes where aimed.
    void aClickOutsideTheAliasListLandsWhereAimed_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("editor") << "editor";
        QTest::newRow("user field") << "user";
        // The field's own arrow closes the list, as a combo box's does.
        QTest::newRow("the arrow") << "arrow";
    }
    void aClickOutsideTheAliasListLandsWhereAimed()
    {
        QFETCH(QString, target);
        FormFixture f;
        TMainForm& form = *f.form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget* popup = form.AliasList->Completer()->popup();
        form.SQLMmo->SetText(QStringLiteral("select 1\nselect 2"));
        form.UserEdt->setText(QStringLiteral("abcdef"));
        form.UserEdt->setCursorPosition(0);
        form.AliasEdt->clear();
        form.AliasEdt->setFocus();
        QTest::keyClicks(form.AliasEdt, QStringLiteral("Vostrel"));
        QTRY_VERIFY(popup->isVisible());

        QsciScintilla* editor = form.SQLMmo->Editor();
        QWidget* aimed = target == QLatin1String("editor") ? static_cast<QWidget*>(editor) : form.UserEdt;
        QWidget* clicked = target == QLatin1String("editor") ? editor->viewport() : form.UserEdt;
        QPoint at;
        if (target == QLatin1String("arrow")) {
            aimed = form.AliasEdt;
            clicked = form.AliasEdt->findChild<QToolButton*>();
            QVERIFY(clicked);
            at = clicked->rect().center();
        } else if (aimed == editor) {
            // The start of "2" on the second line.
            const long position = editor->positionFromLineIndex(1, 7);
            at = QPoint(int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position)) + 1,
                        int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) + 4);
        } else {
            // Between "abc" and "def".
            const int x = form.UserEdt->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() +
                          form.UserEdt->fontMetrics().horizontalAdvance(QStringLiteral("abc"));
            at = QPoint(x, form.UserEdt->height() / 2);
        }
        QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY(!popup->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), aimed);
        if (target == QLatin1String("arrow")) {
            // A reopened list would show at the release, within the click.
            QVERIFY(!popup->isVisible());
            return;
        }
        QTest::keyClicks(aimed, QStringLiteral("X"));
        QCOMPARE(form.AliasEdt->text(), QStringLiteral("Vostrel"));
        if (aimed == editor)
            QCOMPARE(form.SQLMmo->Text(), QStringLiteral("select 1\nselect X2"));
        else
            QCOMPARE(form.UserEdt->text(), QStringLiteral("abcXdef"));
    }

    // No administrator program and no xdg-open on the PATH: the button opens our window.
    void odbcButtonOpensTheDataSourceWindow()
    {
        QTemporaryDir emptyBin;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyBin.path().toLocal8Bit());
        FormFixture f;
        TDataSourceWindow* window = OpenWindow(*f.form);
        qputenv("PATH", path);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Źródła danych ODBC"));
        const QList<QTreeWidgetItem*> found =
            window->SourcesLst->findItems(QStringLiteral("VostrelSqlite"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0]->text(1), QStringLiteral("użytkownika"));
        QCOMPARE(found[0]->text(2), QStringLiteral("SQLite3"));
        QCOMPARE(found[0]->text(3), QStringLiteral("Test SQLite"));
        // A second press brings the same window forward.
        f.form->Button3->click();
        QCOMPARE(f.form->findChildren<TDataSourceWindow*>().size(), 1);
    }

    // Where not even this window can read the data source file and there is
    // no xdg-open, the error box says which file to edit and what to install.
    void odbcButtonIsNeverSilent()
    {
        QTemporaryDir emptyBin;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyBin.path().toLocal8Bit());
        qputenv("ODBCINI", emptyBin.path().toLocal8Bit()); // a folder, not a file
        FormFixture f;
        ModalCloser closer(f.form.get());
        f.form->Button3->click();
        qputenv("PATH", path);
        qputenv("ODBCINI", ini_.toLocal8Bit());
        QVERIFY(!f.form->findChild<TDataSourceWindow*>());
        QCOMPARE(closer.boxes.size(), 1u);
        QCOMPARE(closer.boxes[0].title, QStringLiteral("Error"));
        QVERIFY2(closer.boxes[0].text.contains(emptyBin.path() + QStringLiteral(" is not a file")),
                 qPrintable(closer.boxes[0].text));
        QVERIFY(closer.boxes[0].text.contains(QStringLiteral("xdg-open")));
    }

    // Data sources added in the window connect through the Alias field; the
    // file's other lines stay byte for byte and the password is not written.
    void addedDataSourcesConnect()
    {
        FormFixture f;
        TMainForm& form = *f.form;
        TDataSourceWindow* window = OpenWindow(form);
        QVERIFY(window);
        const QString sqliteFile = qEnvironmentVariable("VOSTREL_TEST_SQLITE_FILE");
        AddThroughWindow(window, QStringLiteral("DodanySqlite"), QStringLiteral("SQLite3"), QString(), QString(),
                         sqliteFile);
        AddThroughWindow(window, QStringLiteral("DodanyPg"), QStringLiteral("PostgreSQL Unicode"),
                         QStringLiteral("127.0.0.1"), qEnvironmentVariable("VOSTREL_TEST_PG_PORT"),
                         QStringLiteral("vostrel"));
        const QByteArray text = ReadFile(ini_);
        QCOMPARE(text, original_ + "\n[DodanySqlite]\nDriver=SQLite3\nDatabase=" + sqliteFile.toUtf8() +
                           "\nStepAPI=1\n\n[DodanyPg]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" +
                           qgetenv("VOSTREL_TEST_PG_PORT") + "\nDatabase=vostrel\nUseDeclareFetch=1\nFetch=1000\n");
        // The file keeps its mode.
        QCOMPARE(std::filesystem::status(ini_.toStdString()).permissions() & std::filesystem::perms::all,
                 std::filesystem::perms(0640));

        Connect(form, QStringLiteral("DodanySqlite"));
        QCOMPARE(form.DB.Dbms(), DbmsKind::SQLite);
        Connect(form, QStringLiteral("DodanyPg"), qEnvironmentVariable("VOSTREL_TEST_PG_USER"),
                qEnvironmentVariable("VOSTREL_TEST_PG_PASSWORD"));
        QCOMPARE(form.DB.Dbms(), DbmsKind::PostgreSQL);
        form.DB.SetConnected(false);
    }

    void editCopyAndRemoveLeaveTheRestAlone()
    {
        const QByteArray before = ReadFile(ini_);
        QVERIFY(before.contains("[DodanySqlite]"));
        FormFixture f;
        TDataSourceWindow* window = OpenWindow(*f.form);
        QVERIFY(window);
        window->SourcesLst->setCurrentItem(
            window->SourcesLst->findItems(QStringLiteral("DodanySqlite"), Qt::MatchExactly).value(0));
        window->EditBtn->click();
        TDataSourceEditor* editor = window->Editor();
        QVERIFY(editor);
        QCOMPARE(editor->NameEdt->text(), QStringLiteral("DodanySqlite"));
        QCOMPARE(editor->DatabaseEdt->text(), qEnvironmentVariable("VOSTREL_TEST_SQLITE_FILE"));
        QVERIFY(editor->StreamingChk->isChecked());
        editor->DescriptionEdt->setText(QStringLiteral("Zmieniony"));
        editor->Buttons->button(QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!window->Editor());
        // The new entry follows the section's last one.
        QVERIFY(ReadFile(ini_).contains("StepAPI=1\nDescription=Zmieniony\n\n[DodanyPg]"));

        // A copy is a new user data source of its own.
        window->CopyBtn->click();
        QVERIFY(window->Editor());
        QCOMPARE(window->Editor()->NameEdt->text(), QStringLiteral("DodanySqlite (kopia)"));
        // Named like markup: every box shows the name as typed.
        window->Editor()->NameEdt->setText(QStringLiteral("<b>kopia</b>"));
        window->Editor()->Buttons->button(QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!window->Editor());
        QVERIFY(ReadFile(ini_).contains("[<b>kopia</b>]\nDescription=Zmieniony\nDriver=SQLite3\n"));

        // Removing both leaves the file as the tests wrote it, byte for byte.
        for (const QString& name :
             {QStringLiteral("<b>kopia</b>"), QStringLiteral("DodanySqlite"), QStringLiteral("DodanyPg")}) {
            window->SourcesLst->setCurrentItem(window->SourcesLst->findItems(name, Qt::MatchExactly).value(0));
            BoxAnswerer yes(QMessageBox::Yes);
            window->RemoveBtn->click();
            QCOMPARE(yes.titles, QStringList{QStringLiteral("Usuń")});
            QCOMPARE(yes.texts, QStringList{QStringLiteral("Remove the data source \"%1\"?").arg(name)});
        }
        QCOMPARE(ReadFile(ini_), original_ + "\n");
        QVERIFY(window->SourcesLst->findItems(QStringLiteral("DodanyPg"), Qt::MatchExactly).isEmpty());
    }

    // "Test" connects with what the form holds and the user name and
    // password typed there: a bad option comes back with the driver's message.
    void testReportsTheDriversMessage()
    {
        FormFixture f;
        TDataSourceWindow* window = OpenWindow(*f.form);
        QVERIFY(window);
        window->AddBtn->click();
        TDataSourceEditor* editor = window->Editor();
        QVERIFY(editor);
        editor->NameEdt->setText(QStringLiteral("<b>Nowy</b>"));
        editor->DriverCmb->setCurrentText(QStringLiteral("PostgreSQL Unicode"));
        editor->ServerEdt->setText(QStringLiteral("127.0.0.1"));
        editor->PortEdt->setText(qEnvironmentVariable("VOSTREL_TEST_PG_PORT"));
        editor->DatabaseEdt->setText(QStringLiteral("<i>no_such_database</i>"));
        editor->UserEdt->setText(qEnvironmentVariable("VOSTREL_TEST_PG_USER"));
        editor->PassEdt->setText(qEnvironmentVariable("VOSTREL_TEST_PG_PASSWORD"));
        {
            BoxAnswerer ok(QMessageBox::Ok);
            editor->TestBtn->click();
            QCOMPARE(ok.titles, QStringList{QStringLiteral("Error")});
            QVERIFY2(ok.texts.value(0).contains(QStringLiteral("\"<i>no_such_database</i>\"")),
                     qPrintable(ok.texts.value(0)));
        }
        editor->DatabaseEdt->setText(QStringLiteral("vostrel"));
        {
            BoxAnswerer ok(QMessageBox::Ok);
            editor->TestBtn->click();
            QCOMPARE(ok.titles, QStringList{QStringLiteral("Test")});
            QCOMPARE(ok.texts, QStringList{QStringLiteral("Connected to \"<b>Nowy</b>\" (PostgreSQL).")});
        }
        // Asked to keep the password, the form warns that the file is plain text.
        QVERIFY(!editor->PlainTextWarningLbl->isVisibleTo(editor));
        editor->StoreCredentialsChk->setChecked(true);
        QVERIFY(editor->PlainTextWarningLbl->isVisibleTo(editor));
        QVERIFY(editor->PlainTextWarningLbl->text().contains(QStringLiteral("zwykłym plikiem tekstowym")));
        editor->Buttons->button(QDialogButtonBox::Cancel)->click();
        QTRY_VERIFY(!window->Editor());
        QCOMPARE(ReadFile(ini_), original_ + "\n");
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    DataSourceWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DataSourceWindowTest.moc"
