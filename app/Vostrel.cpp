// SPDX-License-Identifier: GPL-3.0-or-later
// Vostrel: runs ad-hoc SQL statements against an ODBC data source.
#include "app/Application.h"
#include "app/MainUnit.h"
#include "settings/Settings.h"

int main(int argc, char** argv)
{
    vostrel::TApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vostrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VOSTREL_VERSION));
    // Lets a desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(vostrel::kDesktopId));
    vostrel::TMainForm mainForm;
    mainForm.show();
    return application.exec();
}
