// SPDX-License-Identifier: GPL-3.0-or-later
// The grid side: our engine with the window's result model and grid.
//
//   bench_grid first_screen DSN SQL [REPEATS]  TQuery::Open until the model holds
//                                              the first 100 rows
//   bench_grid scroll DSN SQL                  the grid scrolled to its last row, the
//                                              way a user drags the scroll bar down
//   bench_grid ui_stall DSN SQL                the result opened, scrolled, taken to its
//                                              end with Ctrl+End and closed, waiting for
//                                              the engine as the window does
//   bench_grid export_csv DSN SQL FILE         the result opened and saved as CSV
//                                              to FILE as "Zapisz jako…" saves it as CSV;
//                                              export_json, export_insert (batches of
//                                              1,000 rows) and export_xlsx the same in
//                                              those formats
//   bench_grid huge_result DSN SQL             the result opened and taken to its end
//                                              with Ctrl+End, then scrolled back to its
//                                              first rows and to its middle
//   bench_grid ui_stall_window DSN SQL         in the window: the result run, sorted
//                                              by a column's title (read to its end
//                                              first), searched with the find bar and
//                                              only the matching rows shown, then
//                                              every cell selected (Ctrl+A) and summed
//   bench_grid sort DSN SQL COLUMN             the result read to its end, then sorted
//                                              by the column (0-based) as a click on
//                                              its title sorts it, in Polish order
//   bench_grid filter DSN SQL WORD             the result read to its end, then the
//                                              rows that hold WORD found as the find
//                                              bar finds them (without regard to case)
//
// scroll prints the longest step (scroll, the block the view asks for,
// repaint) and the longest fetchMore alone. ui_stall prints the longest time
// the thread was kept from its event loop, measured by a timer that fires on
// every pass of the loop.
#include "bench/EngineSupport.h"
#include "bench/WindowSupport.h"

#include "app/EventLoopWaiter.h"
#include "app/GridFindBar.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/SelectionSums.h"
#include "app/SyntaxMemo.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/Query.h"
#include "workbench/export/ExportFormats.h"
#include "workbench/rows/RowOrder.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTimer>

#include <ctime>
#include <functional>
#include <utility>

namespace {

// The window's model, timing each block the view asks for.
class TimedModel : public vostrel::TQueryModel {
public:
    using TQueryModel::TQueryModel;
    double longestMs = 0;
    double sinceReset = 0; // fetchMore time since the caller last zeroed it

    void fetchMore(const QModelIndex& parent) override
    {
        const double start = bench::NowMs();
        TQueryModel::fetchMore(parent);
        const double ms = bench::NowMs() - start;
        longestMs = std::max(longestMs, ms);
        sinceReset += ms;
    }
};

// The first screen is there once Open has returned and the model has taken
// the rows: the grid can paint them. Reading them through the model as the
// grid's display text is timed as well (display_ms), for the record; the
// plain program has no such step.
int FirstScreen(vostrel::TDatabase& db, vostrel::TQuery& query, TimedModel& model, int repeats)
{
    std::vector<double> times, displayTimes;
    for (int i = 0; i < repeats; ++i) {
        const double start = bench::NowMs();
        query.Open();
        const int rows = std::min(model.rowCount(), 100);
        times.push_back(bench::NowMs() - start);
        qsizetype chars = 0;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                chars += model.data(model.index(row, column), Qt::DisplayRole).toString().size();
        }
        displayTimes.push_back(bench::NowMs() - start);
        if (rows < 100 || chars == 0) {
            std::fprintf(stderr, "the model showed %d rows\n", rows);
            return 1;
        }
        query.Close();
        bench::Settle(db);
    }
    std::printf("ms=%.3f display_ms=%.3f\n", bench::Median(times), bench::Median(displayTimes));
    return 0;
}

int Scroll(vostrel::TQuery& query, TimedModel& model)
{
    vostrel::TDBGrid grid(nullptr);
    grid.setModel(&model);
    grid.resize(947, 519);
    grid.show();
    query.Open();
    grid.FitColumns();
    QCoreApplication::processEvents();

    QScrollBar* bar = grid.verticalScrollBar();
    std::vector<double> steps;
    double longestView = 0; // the view's own share of a step: scrolling, taking the rows, painting
    int stalls = 0;
    while (!query.AllFetched() && stalls < 10) {
        const int before = model.rowCount();
        model.sinceReset = 0;
        const double start = bench::NowMs();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        steps.push_back(bench::NowMs() - start);
        longestView = std::max(longestView, steps.back() - model.sinceReset);
        stalls = model.rowCount() == before ? stalls + 1 : 0;
    }
    if (!query.AllFetched()) {
        std::fprintf(stderr, "the grid stopped asking for rows at %d\n", model.rowCount());
        return 1;
    }
    const double longest = *std::max_element(steps.begin(), steps.end());
    const auto over = std::count_if(steps.begin(), steps.end(), [](double ms) { return ms > 50; });
    std::printf("max_step_ms=%.3f median_step_ms=%.3f max_fetch_ms=%.3f max_view_ms=%.3f steps=%zu over_50ms=%zd "
                "rows=%d\n",
                longest, bench::Median(steps), model.longestMs, longestView, steps.size(), over, model.rowCount());
    return 0;
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The longest gap between two passes of the event loop while it is watched,
// in all and since the last phase was taken.
class LoopWatch {
public:
    LoopWatch()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = clock_.nsecsElapsed() / 1e6;
            const double cpu = ThreadCpuMs();
            if (watching_) {
                longestMs_ = std::max(longestMs_, now - lastMs_);
                phaseMs_ = std::max(phaseMs_, now - lastMs_);
                longestCpuMs_ = std::max(longestCpuMs_, cpu - lastCpuMs_);
                phaseCpuMs_ = std::max(phaseCpuMs_, cpu - lastCpuMs_);
            }
            lastMs_ = now;
            lastCpuMs_ = cpu;
        });
        clock_.start();
        timer_.start(0);
    }
    void Watch(bool on)
    {
        lastMs_ = clock_.nsecsElapsed() / 1e6;
        lastCpuMs_ = ThreadCpuMs();
        watching_ = on;
    }
    double LongestMs() const { return longestMs_; }
    double TakePhase() { return std::exchange(phaseMs_, 0.0); }
    // The same in the window's thread's own processor time, which other
    // programs on a busy machine do not stretch.
    double LongestCpuMs() const { return longestCpuMs_; }
    double TakeCpuPhase() { return std::exchange(phaseCpuMs_, 0.0); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double lastMs_ = 0;
    double longestMs_ = 0;
    double phaseMs_ = 0;
    double lastCpuMs_ = 0;
    double longestCpuMs_ = 0;
    double phaseCpuMs_ = 0;
    bool watching_ = false;
};

// Runs step from the event loop, as a command or a key would, and returns
// once it is done; the loop turns meanwhile.
void FromTheLoop(const std::function<void()>& step)
{
    bool done = false;
    QTimer::singleShot(0, [&] {
        step();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Once more, so that the time the step held the loop counts for it.
    QCoreApplication::processEvents();
}

// The grid shown at the window's size, with the connection waiting as the window waits.
struct WaitingGrid {
    WaitingGrid(vostrel::TDatabase& database, TimedModel& model) : db(database)
    {
        grid.setModel(&model);
        // Fitted as the window fits them: before the reset result is painted.
        QObject::connect(&model, &QAbstractItemModel::modelReset, &grid, &vostrel::TDBGrid::FitColumns);
        grid.resize(947, 519);
        grid.show();
        db.SetWaiter(&waiter);
    }
    ~WaitingGrid() { db.SetWaiter(nullptr); }
    vostrel::TDatabase& db;
    vostrel::TDBGrid grid{nullptr};
    vostrel::TEventLoopWaiter waiter{&grid};
};

int UiStall(vostrel::TDatabase& db, vostrel::TQuery& query, TimedModel& model)
{
    WaitingGrid shown(db, model);
    vostrel::TDBGrid& grid = shown.grid;
    LoopWatch watch;
    QCoreApplication::processEvents();

    watch.Watch(true);
    FromTheLoop([&] { query.Open(); });
    const double openMs = watch.TakePhase();
    const double openCpuMs = watch.TakeCpuPhase();
    QScrollBar* bar = grid.verticalScrollBar();
    for (int i = 0; i < 20 && !query.AllFetched(); ++i)
        FromTheLoop([&] { bar->setValue(bar->maximum()); });
    const double scrollMs = watch.TakePhase();
    const double scrollCpuMs = watch.TakeCpuPhase();
    FromTheLoop([&] {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(&grid, &end);
    });
    while (!model.Settled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const int rows = model.rowCount();
    const double endMs = watch.TakePhase();
    const double endCpuMs = watch.TakeCpuPhase();
    FromTheLoop([&] { query.Close(); });
    // What the engine thread still frees after the close must not reach the loop.
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double closeMs = watch.TakePhase();
    const double closeCpuMs = watch.TakeCpuPhase();
    watch.Watch(false);
    db.SetWaiter(nullptr);
    if (rows < 1000) {
        std::fprintf(stderr, "Ctrl+End brought %d rows\n", rows);
        return 1;
    }
    std::printf("max_stall_ms=%.3f open_ms=%.3f scroll_ms=%.3f end_ms=%.3f close_ms=%.3f rows=%d max_cpu_ms=%.3f "
                "open_cpu_ms=%.3f scroll_cpu_ms=%.3f end_cpu_ms=%.3f close_cpu_ms=%.3f\n",
                watch.LongestMs(), openMs, scrollMs, endMs, closeMs, rows, watch.LongestCpuMs(), openCpuMs, scrollCpuMs,
                endCpuMs, closeCpuMs);
    return 0;
}

// The window's sort, search and sums of a whole result: the longest time
// the window's thread is kept from its event loop while the result is run,
// sorted by its text column with "Sortuj rosnąco" (read to its end first, as the sort
// does), searched with the find bar ("Tylko pasujące" on, then off again)
// and summed whole (Ctrl+A, every cell).
int UiStallWindow(const char* dsn, const char* sql)
{
    const auto window = bench::ShowConnectedWindow(dsn);
    if (!window)
        return 1;
    vostrel::TMainForm& form = *window->form;
    vostrel::TDBGrid& grid = *form.DBGrid1;
    vostrel::TQueryModel& model = *form.DataSource1;
    vostrel::TGridFindBar& bar = *grid.FindBar();
    LoopWatch watch;
    form.SQLMmo->SetText(QString::fromUtf8(sql));
    QCoreApplication::processEvents();

    watch.Watch(true);
    FromTheLoop([&] { form.acQuery->trigger(); });
    const double runMs = watch.TakePhase();
    const double runCpuMs = watch.TakeCpuPhase();
    constexpr int kTextColumn = 5;
    FromTheLoop([&] {
        grid.setFocus();
        grid.setCurrentIndex(model.index(0, kTextColumn));
        grid.SortCurrentColumn(Qt::AscendingOrder);
    });
    const int rows = model.rowCount();
    const bool sorted = grid.horizontalHeader()->sortIndicatorSection() == kTextColumn;
    const double sortMs = watch.TakePhase();
    const double sortCpuMs = watch.TakeCpuPhase();
    FromTheLoop([&] {
        QKeyEvent find(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
        QCoreApplication::sendEvent(&grid, &find);
    });
    FromTheLoop([&] { bar.FindEdit->setText(QStringLiteral("szczecin")); });
    FromTheLoop([&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(bar.FindEdit, &enter);
    });
    const QString count = bar.Count->text();
    FromTheLoop([&] { bar.OnlyMatching->setChecked(true); });
    const int matching = model.rowCount();
    FromTheLoop([&] { bar.OnlyMatching->setChecked(false); });
    const double findMs = watch.TakePhase();
    const double findCpuMs = watch.TakeCpuPhase();
    FromTheLoop([&] {
        grid.setFocus();
        QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(&grid, &all);
    });
    // Summed once the line no longer waits for the engine.
    const QLabel* line = form.Sums->LineOf(&grid);
    QElapsedTimer summing;
    summing.start();
    while (line && (line->text().isEmpty() || line->text().endsWith(QStringLiteral("…"))) && summing.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double sumMs = watch.TakePhase();
    const double sumCpuMs = watch.TakeCpuPhase();
    watch.Watch(false);
    if (!sorted || rows < 1000 || matching == 0 || matching >= rows || !line ||
        line->text().endsWith(QStringLiteral("…"))) {
        std::fprintf(stderr, "sorted %d, %d rows, %d matching (%s), the sums: %s\n", int(sorted), rows, matching,
                     qPrintable(count), line ? qPrintable(line->text()) : "no line");
        return 1;
    }
    std::printf("max_stall_ms=%.3f run_ms=%.3f sort_ms=%.3f find_ms=%.3f sum_ms=%.3f rows=%d matching=%d "
                "max_cpu_ms=%.3f run_cpu_ms=%.3f sort_cpu_ms=%.3f find_cpu_ms=%.3f sum_cpu_ms=%.3f\n",
                watch.LongestMs(), runMs, sortMs, findMs, sumMs, rows, matching, watch.LongestCpuMs(), runCpuMs,
                sortCpuMs, findCpuMs, sumCpuMs);
    return 0;
}

// A result larger than the row cache's memory limit taken to its end as a
// person would: the time from the open until the last row is in (the
// anchor is the plain program's fetch of the same rows), the peak resident
// memory, and the longest stall of the loop while the grid goes back to rows
// that live in the temporary file.
int HugeResult(vostrel::TDatabase& db, vostrel::TQuery& query, TimedModel& model)
{
    WaitingGrid shown(db, model);
    vostrel::TDBGrid& grid = shown.grid;
    QCoreApplication::processEvents();
    const double start = bench::NowMs();
    FromTheLoop([&] { query.Open(); });
    FromTheLoop([&] {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(&grid, &end);
    });
    while (!model.Settled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = bench::NowMs() - start;
    const int rows = model.rowCount();
    LoopWatch watch;
    watch.Watch(true);
    FromTheLoop([&] {
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::sendEvent(&grid, &home);
    });
    QScrollBar* bar = grid.verticalScrollBar();
    for (int step = 1; step <= 10; ++step)
        FromTheLoop([&] { bar->setValue(bar->maximum() / 20 * step); });
    const double backMs = watch.LongestMs();
    watch.Watch(false);
    const long peak = bench::PeakRssKb();
    std::printf("ms=%.3f rows=%d peak_kb=%ld back_stall_ms=%.3f\n", ms, rows, peak, backMs);
    return 0;
}

// The cached rows of the whole result sorted by a column, as a click on its
// title sorts them (the reading of the rows is not timed: the anchor has
// its values in memory already).
int Sort(vostrel::TDatabase& db, vostrel::TQuery& query, TimedModel& model, int column)
{
    query.Open();
    model.FetchAll();
    // The driver's own copy of a result it read whole at execute is let go
    // on the engine thread after the last row; the plain program frees its
    // statement before its timer starts, too.
    bench::Settle(db);
    const double start = bench::NowMs();
    if (!model.Arrange(column, Qt::AscendingOrder, std::nullopt)) {
        std::fprintf(stderr, "the sort failed\n");
        return 1;
    }
    const double ms = bench::NowMs() - start;
    std::printf("ms=%.3f rows=%d peak_kb=%ld\n", ms, model.rowCount(), bench::PeakRssKb());
    return 0;
}

// The rows of the whole result that hold word, found as the find bar finds
// them (in any column, without regard to case).
int Filter(vostrel::TDatabase& db, vostrel::TQuery& query, TimedModel& model, const char* word)
{
    query.Open();
    model.FetchAll();
    bench::Settle(db); // as for Sort
    const double start = bench::NowMs();
    const auto found = model.Find(vostrel::RowSearch{word, std::nullopt, false});
    const double ms = bench::NowMs() - start;
    if (!found) {
        std::fprintf(stderr, "the search failed\n");
        return 1;
    }
    std::printf("ms=%.3f rows=%d matching=%zu\n", ms, model.rowCount(), found->size());
    return 0;
}

// The window's export: the first rows opened into the grid, then the whole
// result saved through the engine thread while the window's loop turns, and
// the rows it fetched shown to the grid. Timed from the open, as fetch_all is.
int Export(vostrel::TDatabase& db, vostrel::TQuery& query, TimedModel& model, vostrel::ExportFormat format,
           const char* path)
{
    WaitingGrid shown(db, model);
    QCoreApplication::processEvents();
    const double start = bench::NowMs();
    vostrel::ExportSummary summary;
    FromTheLoop([&] {
        query.Open();
        vostrel::ExportOptions options;
        // INSERT statements in batches, for a table of the benchmark's name.
        options.insert = {"bench_copy", db.Dbms(), vostrel::kMaxInsertBatch};
        summary = vostrel::SaveResult(query, [&] { return vostrel::MakeFileSink(format, path, options); });
        model.TakeNewRows();
    });
    const double ms = bench::NowMs() - start;
    const long peak = bench::PeakRssKb();
    std::printf("ms=%.3f rows=%zu file_bytes=%lld cut=%zu peak_kb=%ld\n", ms, summary.rows,
                static_cast<long long>(QFileInfo(QString::fromLocal8Bit(path)).size()), summary.cutValues, peak);
    return 0;
}

int Main(int argc, char** argv)
{
    const char* usage = "bench_grid "
                        "first_screen|scroll|ui_stall|ui_stall_window|export_csv|export_json|export_insert|export_xlsx|"
                        "huge_result|sort|"
                        "filter DSN SQL [REPEATS|FILE|COLUMN|WORD]";
    if (argc < 4)
        return bench::Usage(usage);
    QApplication application(argc, argv);
    const std::string mode = argv[1];
    if (mode == "ui_stall_window")
        return UiStallWindow(argv[2], argv[3]);
    vostrel::TDatabase db;
    vostrel::ConnectAs(db, argv[2], bench::User(), bench::Password());
    vostrel::TQuery query(db);
    query.SQL = argv[3];
    TimedModel model(query, nullptr);
    if (mode == "first_screen")
        return FirstScreen(db, query, model, bench::Repeats(argc, argv, 4));
    if (mode == "scroll")
        return Scroll(query, model);
    if (mode == "ui_stall")
        return UiStall(db, query, model);
    if (mode == "huge_result")
        return HugeResult(db, query, model);
    if (mode == "sort" && argc > 4) {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        return Sort(db, query, model, std::atoi(argv[4]));
    }
    if (mode == "filter" && argc > 4)
        return Filter(db, query, model, argv[4]);
    const std::pair<const char*, vostrel::ExportFormat> exports[] = {
        {"export_csv", vostrel::ExportFormat::Csv},
        {"export_json", vostrel::ExportFormat::Json},
        {"export_insert", vostrel::ExportFormat::SqlInsert},
        {"export_xlsx", vostrel::ExportFormat::Xlsx},
    };
    for (const auto& [name, format] : exports)
        if (mode == name && argc > 4)
            return Export(db, query, model, format, argv[4]);
    return bench::Usage(usage);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::Guarded([&] { return Main(argc, argv); });
}
