// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/GuiSupport.h"

#include "app/Controls.h"

#include "app/PageControl.h"
#include "app/ResultSaveDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

namespace vostrel::test {

std::optional<std::string> MemorySecretStore::Read(const std::string& settingsPath)
{
    const auto it = entries->find(settingsPath);
    if (it == entries->end())
        return std::nullopt;
    return it->second;
}

void MemorySecretStore::Store(const std::string& settingsPath, const std::string& password)
{
    (*entries)[settingsPath] = password;
}

void MemorySecretStore::Delete(const std::string& settingsPath) { entries->erase(settingsPath); }

TickSource QueuedTicks::Source()
{
    // The function returned points back to this object, which must therefore outlive whoever reads
    // the ticks.
    return [this]() -> std::uint32_t {
        if (readings_.empty()) {
            qWarning("the tick counter was read more often than the test expected");
            return 0;
        }
        const std::uint32_t value = readings_.front();
        readings_.pop_front();
        return value;
    };
}

DialogFiller::DialogFiller(QString path, QString filter, std::function<void(TResultSaveDialog&)> options)
    : path_(std::move(path)), filter_(std::move(filter)), options_(std::move(options))
{
    qApp->installEventFilter(this);
}

DialogFiller::DialogFiller(QString path, CsvFormat format, bool quoteAll)
    : DialogFiller(std::move(path), TResultSaveDialog::FilterOf(format),
                   [quoteAll](TResultSaveDialog& dialog) { dialog.QuoteEveryFieldBox()->setChecked(quoteAll); })
{}

DialogFiller::~DialogFiller() { qApp->removeEventFilter(this); }

bool DialogFiller::eventFilter(QObject* watched, QEvent* event)
{
    auto* dialog = qobject_cast<TResultSaveDialog*>(watched);
    if (!dialog || event->type() != QEvent::Show)
        return false;
    ++shown;
    filters = dialog->nameFilters();
    // The user has said yes to replacing the file.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // As a click on the file type does: the type's extension and options follow.
    dialog->selectNameFilter(filter_);
    Q_EMIT dialog->filterSelected(filter_);
    dialog->selectFile(path_);
    if (options_)
        options_(*dialog);
    QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
    return false;
}

ModalCloser::ModalCloser(QWidget* expectedParent) : expectedParent_(expectedParent)
{
    connect(&timer_, &QTimer::timeout, this, &ModalCloser::Poll);
    timer_.start(10);
}

void ModalCloser::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    SeenBox seen;
    seen.title = modal->windowTitle();
    seen.parentIsForm = expectedParent_ && modal->parentWidget() == expectedParent_;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.text = box->text();
        seen.shown = seen.text;
        const Qt::TextFormat format = box->textFormat();
        // Follows the message box's own rule for automatic text: "<b>Hi</b>" is recorded in shown
        // as "Hi", while text keeps the tags.
        if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(seen.text))) {
            QTextDocument rendered;
            rendered.setHtml(seen.text);
            seen.shown = rendered.toPlainText();
        }
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text().remove(QLatin1Char('&'));
        boxes.push_back(seen);
        // An answer is used up only by a box that has such a button; otherwise it stays queued and
        // this box is closed the default way.
        if (!answers.empty() && seen.buttons.contains(answers.front())) {
            const QString answer = answers.front();
            answers.pop_front();
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove(QLatin1Char('&')) == answer) {
                    button->click();
                    return;
                }
        }
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
            return;
        }
    } else {
        boxes.push_back(seen);
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->accept();
    else
        modal->close();
}

FormFixture::FormFixture()
{
    settingsPath = dir.filePath(QStringLiteral("Vostrel.INI")).toStdString();
    auto memory = std::make_unique<MemorySecretStore>();
    // Taken before the move empties memory; the form owns the store from then on.
    store = memory.get();
    form = std::make_unique<TMainForm>(settingsPath, std::move(memory), ticks.Source());
}

// The form goes first, while the ticks its source points to still exist.
FormFixture::~FormFixture() { form.reset(); }

QString SqliteDsn() { return qEnvironmentVariable("VOSTREL_TEST_SQLITE_DSN"); }

DataSourceLogin SqliteLogin() { return {SqliteDsn(), {}, {}}; }

DataSourceLogin PostgresLogin()
{
    return {qEnvironmentVariable("VOSTREL_TEST_PG_DSN"), qEnvironmentVariable("VOSTREL_TEST_PG_USER"),
            qEnvironmentVariable("VOSTREL_TEST_PG_PASSWORD")};
}

DataSourceLogin MariaLogin()
{
    return {qEnvironmentVariable("VOSTREL_TEST_MARIA_DSN"), qEnvironmentVariable("VOSTREL_TEST_MARIA_USER"),
            qEnvironmentVariable("VOSTREL_TEST_MARIA_PASSWORD")};
}

void TypeLogin(TMainForm& form, const QString& engine)
{
    const DataSourceLogin source = LoginOf(engine);
    form.AliasEdt->setText(source.alias);
    form.UserEdt->setText(source.user);
    form.PassEdt->setText(source.password);
}

DataSourceLogin LoginOf(const QString& engine)
{
    return engine == QLatin1String("postgres")  ? PostgresLogin()
           : engine == QLatin1String("mariadb") ? MariaLogin()
                                                : SqliteLogin();
}

QStringList MemoLines(const QString& text) { return text.split(QLatin1Char('\n')); }

QStringList PageCaptions(const TMainForm& form)
{
    QStringList captions;
    for (int i = 0; i < form.PageControl1->count(); ++i)
        captions << form.PageControl1->tabText(i);
    return captions;
}

QString OnOneLine(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\r\n|\n|\r")), QStringLiteral(" "));
}

} // namespace vostrel::test
