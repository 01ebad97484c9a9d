// SPDX-License-Identifier: GPL-3.0-or-later
// completion_keystroke_ms: the window connected to a data source with a
// large catalogue (100,000 tables), completion on; statements typed key by
// key, Ctrl+Space among them. Reports the longest time one key press keeps
// the window's thread (the key handled and the events it queued delivered),
// the median, and how long the catalogue took to arrive.
#include "bench/WindowSupport.h"

#include "app/Application.h"
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/SyntaxMemo.h"
#include "settings/SecretStore.h"
#include "workbench/catalogue/Catalogue.h"

#include <QKeyEvent>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return bench::Usage("bench_completion <data source>  (BENCH_UID, BENCH_PWD)");
    vostrel::TApplication application(argc, argv);
    vostrel::TMainForm form(std::string(), nullptr);
    form.AliasEdt->setText(QString::fromLocal8Bit(argv[1]));
    form.UserEdt->setText(QString::fromStdString(bench::User()));
    form.PassEdt->setText(QString::fromStdString(bench::Password()));
    form.show();
    form.acConnect->trigger();
    if (!form.DB.Connected())
        return 1;
    const double asked = bench::NowMs();
    while (!form.DBCatalogue->TablesRead() && bench::NowMs() - asked < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double readMs = bench::NowMs() - asked;

    QWidget* editor = form.SQLMmo->Editor();
    editor->setFocus();
    const QString typed[] = {
        QStringLiteral("select * from t0500"),
        QStringLiteral(" a join t0731 b on b.id = a.id where a.na"),
        QStringLiteral(" and b.v > 1 and t09"),
    };
    std::vector<double> keys;
    double completeMs = 0;
    for (int round = 0; round < 5; ++round) {
        form.SQLMmo->SetText(QString());
        for (const QString& part : typed) {
            for (const QChar c : part)
                keys.push_back(bench::KeyPressMs(editor, c));
            // Ctrl+Space at the end of each part.
            const double start = bench::NowMs();
            form.SQLMmo->ShowCompletion(true);
            QCoreApplication::processEvents();
            completeMs = std::max(completeMs, bench::NowMs() - start);
            keys.push_back(bench::NowMs() - start);
        }
    }
    const double maxKey = *std::max_element(keys.begin(), keys.end());
    std::printf("max_key_ms=%.3f median_key_ms=%.3f max_ctrl_space_ms=%.3f tables=%zu read_ms=%.0f keys=%zu\n", maxKey,
                bench::Median(keys), completeMs, form.DBCatalogue->Tables().size(), readMs, keys.size());
    return 0;
}
