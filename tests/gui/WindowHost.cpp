// SPDX-License-Identifier: GPL-3.0-or-later
// The window on its own, with a temporary settings file and a store in
// memory, for the checks that need another process to look at it.
//   window_host --serve            shows the window until it is closed
//   window_host --screenshot FILE ALIAS SQL
//                                  runs SQL on ALIAS and saves the window as FILE
//   window_host --data-sources LIST WINDOW EDIT
//                                  saves the Alias field's open list as LIST,
//                                  and the data source window as WINDOW with
//                                  the form of data source EDIT beside it
#include "app/AliasList.h"
#include "app/Application.h"
#include "app/Controls.h"
#include "app/DataSourceWindow.h"
#include "app/MainUnit.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTimer>

#include <cstdio>

using namespace vostrel;

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    test::FormFixture fixture;
    TMainForm& form = *fixture.form;
    form.show();

    if (args.size() == 5 && args[1] == QLatin1String("--screenshot")) {
        form.AliasEdt->setText(args[3]);
        form.SQLMmo->SetText(args[4]);
        QTimer::singleShot(300, &form, [&] {
            fixture.ticks.Push({SystemTicks(), SystemTicks() + 16});
            form.acQuery->trigger();
            form.SQLMmo->Editor()->setCursorPosition(0, 0);
            form.SQLMmo->Editor()->setFocus();
            QTimer::singleShot(300, &form, [&] {
                const bool saved = form.grab().save(args[2]);
                std::printf("%s\n", saved ? "saved" : "not saved");
                QCoreApplication::exit(saved ? 0 : 1);
            });
        });
        return application.exec();
    }
    if (args.size() == 5 && args[1] == QLatin1String("--data-sources")) {
        QTimer::singleShot(300, &form, [&] {
            form.AliasEdt->setFocus();
            form.AliasList->ShowAll();
            QTimer::singleShot(300, &form, [&] {
                // The list is a window of its own: drawn over the main window where it stands.
                QWidget* popup = form.AliasList->Completer()->popup();
                const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - form.mapToGlobal(QPoint(0, 0));
                QImage list(form.width(), at.y() + popup->height() + 12, QImage::Format_ARGB32);
                QPainter painter(&list);
                form.render(&painter);
                painter.drawPixmap(at, popup->grab());
                painter.end();
                bool saved = list.save(args[2]);
                popup->hide();
                form.acODBC->trigger();
                auto* window = form.findChild<TDataSourceWindow*>(QStringLiteral("DataSourceWindow"));
                if (!window) {
                    std::fprintf(stderr, "no data source window\n");
                    QCoreApplication::exit(1);
                    return;
                }
                window->SourcesLst->setCurrentItem(window->SourcesLst->findItems(args[4], Qt::MatchExactly).value(0));
                window->EditBtn->click();
                QTimer::singleShot(300, &form, [&, window, saved]() mutable {
                    const QPixmap list = window->grab();
                    const QPixmap edit = window->Editor() ? window->Editor()->grab() : QPixmap();
                    QImage both(list.width() + 12 + edit.width(), std::max(list.height(), edit.height()),
                                QImage::Format_ARGB32);
                    both.fill(Qt::white);
                    QPainter p(&both);
                    p.drawPixmap(0, 0, list);
                    p.drawPixmap(list.width() + 12, 0, edit);
                    p.end();
                    saved = saved && !edit.isNull() && both.save(args[3]);
                    std::printf("%s\n", saved ? "saved" : "not saved");
                    QCoreApplication::exit(saved ? 0 : 1);
                });
            });
        });
        return application.exec();
    }
    if (args.size() == 2 && args[1] == QLatin1String("--serve")) {
        // A data source that does not exist, so that Connect shows its error box.
        form.AliasEdt->setText(QStringLiteral("NoSuchAlias"));
        form.PassEdt->setText(QStringLiteral("sekret"));
        std::printf("ready\n");
        std::fflush(stdout);
        return application.exec();
    }
    std::fprintf(stderr,
                 "usage: window_host --serve | --screenshot FILE ALIAS SQL | --data-sources LIST WINDOW EDIT\n");
    return 2;
}
