// SPDX-License-Identifier: GPL-3.0-or-later
// The pane "Obiekty" of the window, connected to a data source:
//
//   bench_navigator filter DSN              words typed key by key into the
//                                           filter over a catalogue of 100,000
//                                           tables; the longest time one key
//                                           keeps the window's thread, the
//                                           median, how many were listed
//   bench_navigator expand DSN TABLE [N]    the table expanded (its columns
//                                           read and shown), N times with
//                                           "Odśwież"; the median
//
// The table is at the top level, or in the schema "public" where the driver
// has schemas. Prints one line of name=value.
#include "bench/WindowSupport.h"

#include "app/Application.h"
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/NavigatorPane.h"
#include "settings/SecretStore.h"
#include "workbench/catalogue/Catalogue.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using vostrel::TNavigatorPane;

// Waits with the event loop turning until done says so; false after a
// minute. The loop sleeps until something comes, as the window's does:
// processEvents with a time limit never sleeps, and its turning took a
// processor from the catalogue's thread and the server while they read.
bool WaitFor(const std::function<bool()>& done)
{
    QTimer wake; // to look at the limit now and then
    wake.start(20);
    const double start = bench::NowMs();
    while (!done()) {
        if (bench::NowMs() - start > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool ReadDone(QTreeWidgetItem* item)
{
    return item->data(0, TNavigatorPane::StateRole).toInt() >= TNavigatorPane::Read;
}

QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& name)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->data(0, TNavigatorPane::NameRole).toString() == name)
            return parent->child(i);
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const char* usage = "bench_navigator filter DSN | expand DSN TABLE [REPEATS]  (BENCH_UID, BENCH_PWD)";
    if (argc < 3)
        return bench::Usage(usage);
    const std::string mode = argv[1];
    vostrel::TApplication application(argc, argv);
    const auto window = bench::ShowConnectedWindow(argv[2]);
    if (!window)
        return 1;
    vostrel::TMainForm& form = *window->form;
    TNavigatorPane& pane = *form.Navigator();
    QTreeWidget& tree = *pane.Tree;
    form.Button4->click();
    const auto topRead = [&] {
        return tree.topLevelItemCount() > 0 &&
               tree.topLevelItem(0)->data(0, TNavigatorPane::KindRole).toInt() != int(TNavigatorPane::Node::Message);
    };
    if (!WaitFor(topRead))
        return 1;

    if (mode == "filter") {
        if (!WaitFor([&] { return form.DBCatalogue->TablesRead(); }))
            return 1;
        // From a match of every table to one, and words that match few or none.
        const QString words[] = {QStringLiteral("t05001"), QStringLiteral("T0999"), QStringLiteral("731"),
                                 QStringLiteral("00000"), QStringLiteral("x1")};
        std::vector<double> keys;
        int listed = 0;
        for (int round = 0; round < 5; ++round) {
            for (const QString& word : words) {
                pane.Filter->clear();
                QCoreApplication::processEvents();
                for (const QChar c : word)
                    keys.push_back(bench::KeyPressMs(pane.Filter, c));
                listed = std::max(listed, pane.Matches->topLevelItemCount());
            }
        }
        std::printf("max_key_ms=%.3f median_key_ms=%.3f tables=%zu keys=%zu listed=%d\n",
                    *std::max_element(keys.begin(), keys.end()), bench::Median(keys), form.DBCatalogue->Tables().size(),
                    keys.size(), listed);
        return 0;
    }
    if (mode != "expand" || argc < 4)
        return bench::Usage(usage);
    const QString name = QString::fromLocal8Bit(argv[3]);
    QTreeWidgetItem* parent = tree.invisibleRootItem();
    if (QTreeWidgetItem* schema = Child(parent, QStringLiteral("public"))) {
        schema->setExpanded(true);
        if (!WaitFor([&] { return ReadDone(schema); }))
            return 1;
        parent = schema;
    }
    QTreeWidgetItem* table = Child(parent, name);
    if (!table)
        return 1;
    std::vector<double> times, shownAt;
    int columns = 0;
    for (int i = 0, n = bench::Repeats(argc, argv, 4); i < n; ++i) {
        const double start = bench::NowMs();
        if (i == 0)
            table->setExpanded(true);
        else
            pane.Refresh(table);
        if (!WaitFor([&] { return ReadDone(table); }))
            return 1;
        shownAt.push_back(bench::NowMs() - start);
        // Shown: what the answer queued handled until nothing is left (the
        // rows laid out, then painted).
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
        times.push_back(bench::NowMs() - start);
        columns = table->childCount();
    }
    // Beside the whole: until the nodes were made (before their painting).
    std::printf("ms=%.3f made_ms=%.3f columns=%d\n", bench::Median(times), bench::Median(shownAt), columns);
    return 0;
}
