// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "app/Colours.h"
#include "app/Controls.h"
#include "app/QtText.h"
#include "workbench/texts/Texts.h"

#include <QEvent>
#include <QMessageBox>
#include <QWidget>

namespace vostrel {

namespace {

const QEvent::Type kWorkEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class WorkEvent final : public QEvent {
public:
    explicit WorkEvent(std::function<void()> work) : QEvent(kWorkEvent), work_(std::move(work)) {}
    void Run() const { work_(); }

private:
    std::function<void()> work_;
};

// Receives the work: the event, and the function with it, is deleted by the
// event loop of this object's thread.
class WorkInbox final : public QObject {
public:
    using QObject::QObject;

    bool event(QEvent* event) override
    {
        if (event->type() != kWorkEvent)
            return QObject::event(event);
        static_cast<WorkEvent*>(event)->Run();
        return true;
    }
};

} // namespace

std::function<void(std::function<void()>)> ApplicationThreadDelivery()
{
    static WorkInbox* const inbox = new WorkInbox(QCoreApplication::instance());
    return [inbox = inbox](std::function<void()> work) {
        QCoreApplication::postEvent(inbox, new WorkEvent(std::move(work)));
    };
}

TApplication::TApplication(int& argc, char** argv) : QApplication(WithDesktopDarkMode(argc, argv), argv)
{
    FollowDesktopPalette();
#ifdef _WIN32
    // Every window in the main window's font, resolved from the installed
    // families: Windows would give the progress window, the message boxes and
    // the save dialog its own dialog font, which Wine without that family
    // replaces with a serif one.
    setFont(UiFont());
#endif
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

QString ApplicationTitleText()
{
    return QString::fromStdString(ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
}

void ShowUnhandledError(std::string_view message)
{
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    ShowErrorMessage(owner, ApplicationTitleText(), QString::fromStdString(WithFullStop(message)));
}

void ShowErrorMessage(QWidget* owner, const QString& title, const QString& message)
{
    ShowMessage(owner, QMessageBox::Critical, title, message);
}

QMessageBox::StandardButton ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& title,
                                        const QString& message, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, message, buttons, owner);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowErrorBox(QWidget* owner, std::string_view message)
{
    ShowErrorMessage(owner, QStringLiteral("Error"), ToQString(message));
}

} // namespace vostrel
