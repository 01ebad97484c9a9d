// SPDX-License-Identifier: GPL-3.0-or-later
// A script through the window's F5: COUNT one-row statements, each on a
// result page of its own, with their history entries, in one process.
//
//   bench_script DSN COUNT PREFIX   the statements PREFIX + 1 ... PREFIX + COUNT
//
// Prints ms= (from F5 to the script's end; connected before) and statements=.
#include "bench/WindowSupport.h"

#include "app/Application.h"
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/ResultPages.h"
#include "app/SyntaxMemo.h"

int main(int argc, char** argv)
{
    if (argc < 4)
        return bench::Usage("bench_script DSN COUNT PREFIX");
    vostrel::TApplication application(argc, argv);
    const int count = std::max(1, std::atoi(argv[2]));
    const auto window = bench::ShowConnectedWindow(argv[1]);
    if (!window)
        return 1;
    vostrel::TMainForm& form = *window->form;
    QString script;
    for (int i = 1; i <= count; ++i)
        script += QString::fromLocal8Bit(argv[3]) + QString::number(i) + QStringLiteral(";\n");
    form.SQLMmo->SetText(script);
    QCoreApplication::processEvents();

    const double start = bench::NowMs();
    form.acScript->trigger();
    const double ms = bench::NowMs() - start;

    const std::size_t pages = form.Pages->All().size();
    if (pages != std::size_t(count) ||
        !form.LogMmo->toPlainText().contains(QStringLiteral(" of %1 statements.").arg(count))) {
        std::fprintf(stderr, "%zu result pages for %d statements\n", pages, count);
        return 1;
    }
    std::printf("ms=%.3f statements=%d\n", ms, count);
    return 0;
}
