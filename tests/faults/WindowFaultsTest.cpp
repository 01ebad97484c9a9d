// SPDX-License-Identifier: GPL-3.0-or-later
// The window when what it stands on fails: the database server restarts or
// ends the session under a run, the keyring is locked or does not answer,
// and the settings file is binary, cut short, replaced while the program
// runs, or cannot be a file at all. What the user is shown, what the
// history and the fields keep, what is saved, and that nothing hangs.
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "settings/Profile.h"
#include "settings/SecretStore.h"
#include "tests/support/FaultSupport.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestDataSources.h"
#include "tests/support/TestKeyring.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace vostrel;
using namespace vostrel::test;

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Every file left in the folder: a half-written or temporary one shows here.
QStringList FilesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The window on the PostgreSQL test data source, without settings of its own.
struct PostgresWindow {
    PostgresWindow() : form(std::string(), nullptr)
    {
        form.AliasEdt->setText(QString::fromStdString(source.dsn));
        form.UserEdt->setText(QString::fromStdString(source.user));
        form.PassEdt->setText(QString::fromStdString(source.password));
        form.show();
    }
    void Run(const QString& sql)
    {
        form.SQLMmo->SetText(sql);
        form.acQueryExecute();
    }
    QStringList History() const { return MemoLines(form.LogMmo->toPlainText()); }

    TestDataSource source = DataSource("postgres");
    TMainForm form;
};

// The window on a settings file in a folder of its own.
struct SettingsWindow {
    explicit SettingsWindow(const std::string& fileBytes, std::unique_ptr<SecretStore> store = nullptr)
    {
        path = dir.filePath(QStringLiteral("Vostrel.INI")).toStdString();
        PutFile(path, fileBytes);
        Open(store ? std::move(store) : std::make_unique<MemorySecretStore>());
    }
    void Open(std::unique_ptr<SecretStore> store)
    {
        QElapsedTimer clock;
        clock.start();
        form = std::make_unique<TMainForm>(path, std::move(store));
        // The store is asked once the window has been painted.
        form->show();
        QVERIFY(QTest::qWaitFor([this] { return !form->PasswordPending(); }, 20000));
        startMs = clock.elapsed();
    }
    // Closes the window (the settings are saved), recording the boxes shown.
    void Close()
    {
        ModalCloser closer;
        QElapsedTimer clock;
        clock.start();
        form.reset();
        closeMs = clock.elapsed();
        boxes = closer.boxes;
    }
    QTemporaryDir dir;
    std::string path;
    std::unique_ptr<TMainForm> form;
    qint64 startMs = 0;
    qint64 closeMs = 0;
    std::vector<SeenBox> boxes;
};

} // namespace

class WindowFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The session ended from outside while a statement runs: the run fails
    // with the server's message in the error box and in the history, the
    // editor and the earlier history stay, and Connect works again.
    void aSessionKilledDuringARun()
    {
        PostgresWindow w;
        w.Run(QStringLiteral("select pg_backend_pid()"));
        QVERIFY(w.form.Q.Active());
        const std::string pid(w.form.Q.Cell(0, 0).text);
        const QStringList before = w.History();

        const QString sql = QStringLiteral("select pg_sleep(60)");
        BackendKiller killer(pid, w.source.dsn, w.source.user, w.source.password);
        ModalCloser closer(&w.form);
        QElapsedTimer clock;
        clock.start();
        w.Run(sql);
        killer.Join();
        QVERIFY2(killer.Killed(), killer.Error().c_str());
        QVERIFY(clock.elapsed() < 30000);

        QCOMPARE(closer.boxes.size(), std::size_t(1));
        QCOMPARE(closer.boxes[0].title, QStringLiteral("Error"));
        QVERIFY2(closer.boxes[0].text.contains(QStringLiteral("terminating connection")),
                 qPrintable(closer.boxes[0].text));
        const QStringList after = w.History();
        QCOMPARE(after.mid(0, 3), before.mid(0, 3));
        QVERIFY2(after.join(QLatin1Char('\n'))
                     .mid(before.join(QLatin1Char('\n')).size())
                     .contains(QStringLiteral("] FATAL: terminating connection")),
                 qPrintable(after.join(QLatin1Char('|'))));
        QCOMPARE(w.form.SQLMmo->Text(), sql);
        QVERIFY(!w.form.Q.Active());

        w.form.acConnectExecute();
        QCOMPARE(closer.boxes.size(), std::size_t(1));
        w.Run(QStringLiteral("select count(*) from items"));
        QCOMPARE(closer.boxes.size(), std::size_t(1));
        QCOMPARE(std::string(w.form.Q.Cell(0, 0).text), std::string("3"));
    }

    // The server restarted between two runs: the second fails visibly, and
    // Connect works again.
    void aServerRestartedBetweenRuns()
    {
        PostgresWindow w;
        w.Run(QStringLiteral("select 1"));
        QVERIFY(w.form.Q.Active());
        const QStringList before = w.History();
        RestartPostgres();
        ModalCloser closer(&w.form);
        QElapsedTimer clock;
        clock.start();
        w.Run(QStringLiteral("select 2"));
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(closer.boxes.size(), std::size_t(1));
        QVERIFY2(closer.boxes[0].text.contains(QStringLiteral("connection")), qPrintable(closer.boxes[0].text));
        QCOMPARE(w.History().mid(0, 3), before.mid(0, 3));
        QVERIFY(w.History().join(QLatin1Char('\n')).contains(OnOneLine(closer.boxes[0].text)));
        w.form.acConnectExecute();
        w.Run(QStringLiteral("select 3"));
        QCOMPARE(closer.boxes.size(), std::size_t(1));
        QCOMPARE(std::string(w.form.Q.Cell(0, 0).text), std::string("3"));
    }

    // psqlODBC gives the engine's message and a line of its own in one
    // record: the box shows both lines as they came, the history one line.
    void aMessageOnSeveralLinesTakesOneHistoryLine()
    {
        PostgresWindow w;
        ModalCloser closer(&w.form);
        w.Run(QStringLiteral("select 1/0"));
        QCOMPARE(closer.boxes.size(), std::size_t(1));
        const QString text = closer.boxes[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("ERROR: division by zero")) && text.contains(QLatin1Char('\n')),
                 qPrintable(text));
        QCOMPARE(closer.boxes[0].shown, text);
        const QStringList history = w.History();
        QCOMPARE(history.size(), 2); // the failure line, and nothing after its line break
        QVERIFY2(history[0].endsWith(QStringLiteral("] ") + OnOneLine(text)),
                 qPrintable(history.join(QLatin1Char('|'))));
        QCOMPARE(history[1], QString());
    }

    // 1,600 columns, the most a PostgreSQL table may have, one of them named
    // in Polish: the grid has a column for each, titled with its name, and
    // the listing a line for each.
    void allOf1600ColumnsInTheGridAndTheListing()
    {
        PostgresWindow w;
        QString sql = QStringLiteral("select 0 as \"zażółć_gęślą\"");
        for (int i = 2; i <= 1600; ++i)
            sql += QStringLiteral(", %1 as c%1").arg(i);
        ModalCloser closer(&w.form);
        w.Run(sql);
        QCOMPARE(closer.boxes.size(), std::size_t(0));
        QCOMPARE(w.form.DataSource1->columnCount(), 1600);
        QCOMPARE(w.form.DataSource1->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("zażółć_gęślą"));
        QCOMPARE(w.form.DataSource1->headerData(1599, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("c1600"));
        QCOMPARE(w.form.DataSource1->data(w.form.DataSource1->index(0, 1599), Qt::DisplayRole).toString(),
                 QStringLiteral("1600"));
        const QStringList listing = MemoLines(w.form.StrukturaMmo->toPlainText());
        QVERIFY(listing.size() >= 1600);
        QCOMPARE(listing[0], QStringLiteral("zażółć_gęślą ftInteger"));
        QCOMPARE(listing[1599], QStringLiteral("c1600 ftInteger"));
    }

    // A keyring that is locked, or that does not answer at all: start-up and
    // shut-down end within the store's time limit, the fields come from what
    // could be read (the file's old "Pass"), and the user is told that the
    // password was not stored; the file keeps "Pass" and gets the rest.
    void aLockedOrSilentKeyring_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::newRow("locked") << false;
        QTest::newRow("not answering") << true;
    }
    void aLockedOrSilentKeyring()
    {
        if (!InTestKeyring())
            QSKIP("needs the throwaway keyring of ./test");
        QFETCH(bool, frozen);
        const std::string file = "[Settings]\nAlias=Demo\nUser=jan\nPass=c3RhcmU=\n"; // "stare"
        const qint64 limitMs = std::chrono::milliseconds(kSecretStoreTimeout).count() + 3000;
        std::unique_ptr<LockedKeyring> locked;
        std::unique_ptr<FrozenKeyring> stopped;
        if (frozen)
            stopped = std::make_unique<FrozenKeyring>();
        else
            locked = std::make_unique<LockedKeyring>();

        SettingsWindow w(file, MakeSystemSecretStore());
        QVERIFY(w.startMs < limitMs);
        QCOMPARE(w.form->AliasEdt->text(), QStringLiteral("Demo"));
        QCOMPARE(w.form->UserEdt->text(), QStringLiteral("jan"));
        QCOMPARE(w.form->PassEdt->text(), QStringLiteral("stare"));
        w.form->UserEdt->setText(QStringLiteral("ewa"));
        w.form->PassEdt->setText(QStringLiteral("nowe"));
        w.Close();
        QVERIFY2(w.closeMs < limitMs, qPrintable(QString::number(w.closeMs)));
        QCOMPARE(w.boxes.size(), std::size_t(1));
        QVERIFY2(w.boxes[0].text.startsWith(QStringLiteral("Unable to store the password")),
                 qPrintable(w.boxes[0].text));
        QVERIFY(!w.boxes[0].text.contains(QStringLiteral("nowe")));
        QCOMPARE(FileBytes(w.path), std::string("[Settings]\nAlias=Demo\nUser=ewa\nPass=c3RhcmU=\n"));
        QCOMPARE(FilesIn(w.dir), QStringList{QStringLiteral("Vostrel.INI")});
    }

    // No keyring at all: no session bus to reach (ctest runs this one alone
    // with a bus address that leads nowhere, as libsecret keeps the first
    // bus it finds for the life of the process). Start-up and shut-down take
    // no time, the old "Pass" fills the password, and the user is told.
    void aKeyringThatIsNotThere()
    {
        if (qEnvironmentVariable("VOSTREL_TEST_NO_BUS") != QStringLiteral("1"))
            QSKIP("runs as faults.window.nobus, without a session bus");
        SettingsWindow w("[Settings]\nAlias=Demo\nPass=c3RhcmU=\n", MakeSystemSecretStore());
        QVERIFY(w.startMs < 2000);
        QCOMPARE(w.form->PassEdt->text(), QStringLiteral("stare"));
        w.Close();
        QVERIFY(w.closeMs < 2000);
        QCOMPARE(w.boxes.size(), std::size_t(1));
        QVERIFY2(w.boxes[0].text.startsWith(QStringLiteral("Unable to store the password")),
                 qPrintable(w.boxes[0].text));
        QCOMPARE(FileBytes(w.path), std::string("[Settings]\nAlias=Demo\nPass=c3RhcmU=\nUser=\n"));
    }

    // Binary bytes, a file cut in the middle of a line, and a file another
    // program replaced while the window was open: the window starts with
    // what can be read, and saving changes only its own lines.
    void anOddSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("atStart");
        QTest::addColumn<QByteArray>("meanwhile"); // empty: left alone
        QTest::addColumn<QString>("alias");        // read at start
        QTest::addColumn<QByteArray>("saved");
        // Its first line ends in a lone CR: the lines added end so too.
        const QByteArray binary("\x00\xFF\xFE\r\x1A[Set\x00tings]\n\xC3\x28=\x00\x01\x02", 23);
        QTest::newRow("binary") << binary << QByteArray() << QString()
                                << binary + "\r\r[Settings]\rAlias=Demo\rUser=jan\r";
        QTest::newRow("truncated") << QByteArray("[Settings]\r\nAlias=Dem") << QByteArray() << QStringLiteral("Dem")
                                   << QByteArray("[Settings]\r\nAlias=Demo\r\nUser=jan\r\n");
        QTest::newRow("replaced") << QByteArray("[Settings]\nAlias=one\nUser=u\n")
                                  << QByteArray("[Other]\nkeep=1\n[Settings]\nAlias=two\nUser=v\nExtra=x\n")
                                  << QStringLiteral("one")
                                  << QByteArray("[Other]\nkeep=1\n[Settings]\nAlias=Demo\nUser=jan\nExtra=x\n");
        QTest::newRow("removed") << QByteArray("[Settings]\nAlias=one\n") << QByteArray("-") << QStringLiteral("one")
                                 << QByteArray("[Settings]\nAlias=Demo\nUser=jan\n");
    }
    void anOddSettingsFile()
    {
        QFETCH(QByteArray, atStart);
        QFETCH(QByteArray, meanwhile);
        QFETCH(QString, alias);
        QFETCH(QByteArray, saved);
        SettingsWindow w(atStart.toStdString());
        QCOMPARE(w.form->AliasEdt->text(), alias);
        if (meanwhile == "-") {
            std::filesystem::remove(w.path);
        } else if (!meanwhile.isEmpty()) {
            // As an editor saves: a new file renamed over the old one.
            PutFile(w.path + ".new", meanwhile.toStdString());
            std::filesystem::rename(w.path + ".new", w.path);
        }
        w.form->AliasEdt->setText(QStringLiteral("Demo"));
        w.form->UserEdt->setText(QStringLiteral("jan"));
        w.Close();
        QCOMPARE(w.boxes.size(), std::size_t(0));
        QCOMPARE(QByteArray::fromStdString(FileBytes(w.path)), saved);
        QCOMPARE(FilesIn(w.dir), QStringList{QStringLiteral("Vostrel.INI")});
    }

    // A folder where the settings file should be: nothing can be read or
    // written there. The window starts empty, and at the end says what it
    // could not save; the program still ends.
    void aSettingsFileThatCannotBeRead()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("Vostrel.INI")).toStdString();
        std::filesystem::create_directory(path);
        auto form = std::make_unique<TMainForm>(path, std::make_unique<MemorySecretStore>());
        QCOMPARE(form->AliasEdt->text(), QString());
        form->AliasEdt->setText(QStringLiteral("Demo"));
        ModalCloser closer;
        form.reset();
        QCOMPARE(closer.boxes.size(), std::size_t(1));
        QCOMPARE(closer.boxes[0].text, QString::fromStdString("Unable to write to " + path + "."));
        QVERIFY(std::filesystem::is_directory(path));
        QCOMPARE(FilesIn(dir), QStringList{QStringLiteral("Vostrel.INI")});
    }
};

QTEST_MAIN(WindowFaults)
#include "WindowFaultsTest.moc"
