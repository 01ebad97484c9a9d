// SPDX-License-Identifier: GPL-3.0-or-later
// The program Vostrel started as app/Vostrel.cpp starts it (settings beside
// the executable, the password from the system's secret store), reporting
// its window's first paint to bench_launch.
#include "bench/FirstPaint.h"

#include "app/Application.h"
#include "app/MainUnit.h"

int main(int argc, char** argv)
{
    vostrel::TApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vostrel"));
    vostrel::TMainForm mainForm;
    new bench::FirstPaint(&mainForm);
    mainForm.show();
    return application.exec();
}
