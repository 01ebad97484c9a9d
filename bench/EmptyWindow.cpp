// SPDX-License-Identifier: GPL-3.0-or-later
// The startup anchor: the least a Qt program showing a table does, an empty
// QTableView as its window.
#include "bench/FirstPaint.h"

#include <QApplication>
#include <QTableView>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTableView view;
    new bench::FirstPaint(&view);
    view.show();
    return application.exec();
}
