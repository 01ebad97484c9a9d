// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object and its top-level error handler: an error that
// escapes a command handler or a window event is shown in a modal box with
// the application's title as caption, and the program goes on.
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <string_view>
#include <utility>

namespace vostrel {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    // Last line of defence for exceptions thrown inside event delivery.
    bool notify(QObject* receiver, QEvent* event) override;
};

// Returns a function any thread may call to have work done on the
// application's thread. The work runs there and is destroyed there, so what
// it captured never ends its life on the thread that sent it. Call it first
// on the application's thread; work still queued when the application ends is
// dropped.
std::function<void(std::function<void()>)> ApplicationThreadDelivery();

// The executable's file name up to its first full stop, letters after the
// first in lower case.
QString ApplicationTitleText();

// A modal box with the error icon, one OK button and the message as plain
// text: engine and platform messages are shown as they come, and a table
// named "<b>x</b>" must not turn bold. Returns when the user has closed it.
void ShowErrorMessage(QWidget* owner, const QString& title, const QString& message);
// The error box of the commands: that box titled "Error", over owner, with a
// message of the core (UTF-8).
void ShowErrorBox(QWidget* owner, std::string_view message);
// Any modal box of the program: the message as plain text, as above, the
// buttons given; returns the one the user pressed.
QMessageBox::StandardButton ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& title,
                                        const QString& message, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Shows the top-level error box: error icon, the message with a full stop
// added where it ends in a character above ".", the application's title as
// caption, one OK button; returns when the user has closed it.
void ShowUnhandledError(std::string_view message);

// Runs one handler; an error escaping it goes to the top-level box. Commands
// and window events are dispatched through here, so that an error never has
// to unwind through the toolkit's own frames.
template <typename Handler>
void RunGuarded(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        ShowUnhandledError(e.what());
    } catch (...) {
        ShowUnhandledError("Unknown error");
    }
}

} // namespace vostrel
