// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window tests share: a window on a temporary settings file, a
// password store in memory, a tick counter the test sets, a closer for
// modal boxes that records what they showed, and the filler of the CSV
// save dialog.
#include "app/MainUnit.h"
#include "app/ResultSaveDialog.h"
#include "settings/SecretStore.h"
#include "workbench/export/CsvFormat.h"

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vostrel::test {

class MemorySecretStore : public SecretStore {
public:
    std::optional<std::string> Read(const std::string& settingsPath) override;
    void Store(const std::string& settingsPath, const std::string& password) override;
    void Delete(const std::string& settingsPath) override;

    // Shared, so that a test still sees the entries once the form that owns
    // the store is gone.
    std::shared_ptr<std::map<std::string, std::string>> entries =
        std::make_shared<std::map<std::string, std::string>>();
};

// Gives the readings queued in it, one per call; fails the test when empty.
class QueuedTicks {
public:
    void Push(std::initializer_list<std::uint32_t> readings) { readings_.insert(readings_.end(), readings); }
    std::size_t Left() const { return readings_.size(); }
    TickSource Source();

private:
    std::deque<std::uint32_t> readings_;
};

// Fills the save dialog of "Zapisz jako…" as the user would, the moment it
// shows, and accepts it: the file type filter, the file path, then what
// options does to the format's options.
class DialogFiller : public QObject {
public:
    DialogFiller(QString path, QString filter, std::function<void(TResultSaveDialog&)> options = {});
    // A CSV format and its "quote every field".
    DialogFiller(QString path, CsvFormat format, bool quoteAll);
    ~DialogFiller() override;
    int shown = 0;
    // The dialog's file types as it offered them.
    QStringList filters;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString path_;
    QString filter_;
    std::function<void(TResultSaveDialog&)> options_;
};

// A modal box as the user saw it.
struct SeenBox {
    QString title;
    QString text;
    // The text as the box draws it: where the box takes its text for markup,
    // what the markup renders to.
    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool parentIsForm = false;
};

// Watches for modal widgets while alive; each one is recorded and closed
// with its OK button (or accepted, when it has none). A box that has the
// button named first in answers is closed with that button instead.
class ModalCloser : public QObject {
    Q_OBJECT
public:
    explicit ModalCloser(QWidget* expectedParent = nullptr);
    std::vector<SeenBox> boxes;
    std::deque<QString> answers;

private:
    void Poll();
    QTimer timer_;
    QWidget* expectedParent_;
};

// The window with its own temporary settings file and an in-memory store.
struct FormFixture {
    FormFixture();
    ~FormFixture();
    QTemporaryDir dir;
    std::string settingsPath;
    MemorySecretStore* store = nullptr; // owned by the form
    QueuedTicks ticks;
    std::unique_ptr<TMainForm> form;
};

// The SQLite test data source (VOSTREL_TEST_SQLITE_DSN, set by ./test).
QString SqliteDsn();

// What a test types into the connection fields for one of ./test's servers.
struct DataSourceLogin {
    QString alias, user, password;
};
DataSourceLogin SqliteLogin();
DataSourceLogin PostgresLogin();
DataSourceLogin MariaLogin();
// The login of "sqlite", "postgres" or "mariadb".
DataSourceLogin LoginOf(const QString& engine);
// Types the login of engine ("sqlite", "postgres", "mariadb") into form's fields.
void TypeLogin(TMainForm& form, const QString& engine);

// The lines of a memo as the user sees them (its text split at line breaks).
QStringList MemoLines(const QString& text);

// The captions of the window's pages, in order.
QStringList PageCaptions(const TMainForm& form);

// A message as the history's failure line holds it: each line break a blank.
QString OnOneLine(QString text);

} // namespace vostrel::test
