// The grid side: our engine with the window's result model and grid.
//
//   bench_grid first_screen DSN SQL [REPEATS]  TQuery::Open until the model holds
//                                              the first 100 rows
//   bench_grid scroll DSN SQL                  the grid scrolled to its last row, the
//                                              way a user drags the scroll bar down
//
// scroll prints the longest step (scroll, the block the view asks for,
// repaint) and the longest fetchMore alone.
#include "EngineSupport.h"

#include "Database.h"
#include "Query.h"
#include "QueryGrid.h"

#include <QApplication>
#include <QScrollBar>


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
int FirstScreen(vostrel::TQuery& query, TimedModel& model, int repeats)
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

int Main(int argc, char** argv)
{
    const char* usage = "bench_grid first_screen|scroll DSN SQL [REPEATS]";
    if (argc < 4)
        return bench::Usage(usage);
    QApplication application(argc, argv);
    const std::string mode = argv[1];
    vostrel::TDatabase db;
    vostrel::ConnectAs(db, argv[2], bench::User(), bench::Password());
    vostrel::TQuery query(db);
    query.SQL = argv[3];
    TimedModel model(query, nullptr);
    if (mode == "first_screen")
        return FirstScreen(query, model, bench::Repeats(argc, argv, 4));
    if (mode == "scroll")
        return Scroll(query, model);
    return bench::Usage(usage);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::Guarded([&] { return Main(argc, argv); });
}
