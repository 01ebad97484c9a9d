// The window on its own, with a temporary settings file and a store in
// memory, for the checks that need another process to look at it.
//   window_host --serve            shows the window until it is closed
//   window_host --screenshot FILE ALIAS SQL
//                                  runs SQL on ALIAS and saves the window as FILE
#include "app/Application.h"
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/SyntaxMemo.h"
#include "tests/gui/GuiSupport.h"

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
    if (args.size() == 2 && args[1] == QLatin1String("--serve")) {
        // A data source that does not exist, so that Connect shows its error box.
        form.AliasEdt->setText(QStringLiteral("NoSuchAlias"));
        form.PassEdt->setText(QStringLiteral("sekret"));
        std::printf("ready\n");
        std::fflush(stdout);
        return application.exec();
    }
    std::fprintf(stderr, "usage: window_host --serve | --screenshot FILE ALIAS SQL\n");
    return 2;
}
