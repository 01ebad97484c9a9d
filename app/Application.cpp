#include "app/Application.h"

#include "workbench/Texts.h"

#include <QMessageBox>
#include <QWidget>

namespace vostrel {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace vostrel
