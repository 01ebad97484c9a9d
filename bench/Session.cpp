// SPDX-License-Identifier: GPL-3.0-or-later
// A long session in the window: RUNS runs of small statements through its
// Execute command in one process, one run in ten failing (its error box
// closed as a person would close it).
//
//   bench_session DSN RUNS
//
// Prints warm_ms (runs 101 to 200, after the warm-up) and last_ms (the last
// 100 runs), the resident memory after the 100th run and after the last
// (rss_100_kb, rss_last_kb), and the bytes the history's text takes in its
// memo (UTF-16) at the same two points (history_100_bytes, history_bytes).
#include "bench/WindowSupport.h"

#include "app/Application.h"
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/SyntaxMemo.h"
#include "settings/SecretStore.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// With BENCH_SESSION_SMAPS set, the process's mappings at the two points go to files of that prefix.
void SaveMappings(const char* suffix)
{
    const std::string prefix = bench::Env("BENCH_SESSION_SMAPS");
    if (prefix.empty())
        return;
    std::FILE* in = std::fopen("/proc/self/smaps", "r");
    std::FILE* out = std::fopen((prefix + suffix).c_str(), "w");
    char buffer[4096];
    for (std::size_t n; in && out && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        std::fwrite(buffer, 1, n, out);
    if (in)
        std::fclose(in);
    if (out)
        std::fclose(out);
}

long ResidentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

QString Statement(int run)
{
    if (run % 10 == 9)
        return QStringLiteral("select id, name from no_such_table_%1").arg(run % 7);
    // Results of a few to some dozens of rows, their text varying with the run.
    return QStringLiteral("select id, qty, name, city, note from bench_rows where id <= %1 order by id")
        .arg(3 + run % 47);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Usage("bench_session DSN RUNS");
    vostrel::TApplication application(argc, argv);
    const int runs = std::max(300, std::atoi(argv[2]));
    const auto window = bench::ShowConnectedWindow(argv[1]);
    if (!window)
        return 1;
    vostrel::TMainForm& form = *window->form;
    // The error box of a failing run, closed as soon as it shows.
    int boxes = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(0);

    double warmStart = 0, warmMs = 0, lastStart = 0;
    long rss100 = 0;
    qsizetype history100 = 0;
    for (int run = 0; run < runs; ++run) {
        if (run == 100) {
            rss100 = ResidentKb();
            SaveMappings(".100");
            history100 = form.LogMmo->document()->characterCount() * 2;
            warmStart = bench::NowMs();
        }
        if (run == 200)
            warmMs = bench::NowMs() - warmStart;
        if (run == runs - 100)
            lastStart = bench::NowMs();
        form.SQLMmo->SetText(Statement(run));
        form.acQuery->trigger();
        QCoreApplication::processEvents();
    }
    const double lastMs = bench::NowMs() - lastStart;
    const long rssLast = ResidentKb();
    SaveMappings(".last");
    const qsizetype history = form.LogMmo->document()->characterCount() * 2;
    if (boxes != runs / 10) {
        std::fprintf(stderr, "%d error boxes in %d runs\n", boxes, runs);
        return 1;
    }
    std::printf("warm_ms=%.3f last_ms=%.3f rss_100_kb=%ld rss_last_kb=%ld history_100_bytes=%lld history_bytes=%lld "
                "runs=%d\n",
                warmMs, lastMs, rss100, rssLast, static_cast<long long>(history100), static_cast<long long>(history),
                runs);
    return 0;
}
