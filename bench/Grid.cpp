// The grid side: our engine with the window's result model and grid.
//
//   bench_grid first_screen DSN SQL [REPEATS]  TQuery::Open until the model's first
//                                              100 rows are read as display text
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

    void fetchMore(const QModelIndex& parent) override
    {
        const double start = bench::NowMs();
        TQueryModel::fetchMore(parent);
        longestMs = std::max(longestMs, bench::NowMs() - start);
    }
};

int FirstScreen(vostrel::TQuery& query, TimedModel& model, int repeats)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const double start = bench::NowMs();
        query.Open();
        const int rows = std::min(model.rowCount(), 100);
        qsizetype chars = 0;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                chars += model.data(model.index(row, column), Qt::DisplayRole).toString().size();
        }
        times.push_back(bench::NowMs() - start);
        if (rows < 100 || chars == 0) {
            std::fprintf(stderr, "the model showed %d rows\n", rows);
            return 1;
        }
        query.Close();
    }
    std::printf("ms=%.3f\n", bench::Median(times));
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
    int stalls = 0;
    while (!query.AllFetched() && stalls < 10) {
        const int before = model.rowCount();
        const double start = bench::NowMs();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        steps.push_back(bench::NowMs() - start);
        stalls = model.rowCount() == before ? stalls + 1 : 0;
    }
    if (!query.AllFetched()) {
        std::fprintf(stderr, "the grid stopped asking for rows at %d\n", model.rowCount());
        return 1;
    }
    const double longest = *std::max_element(steps.begin(), steps.end());
    std::printf("max_step_ms=%.3f median_step_ms=%.3f max_fetch_ms=%.3f steps=%zu rows=%d\n", longest,
                bench::Median(steps), model.longestMs, steps.size(), model.rowCount());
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
    bench::Connect(db, argv[2]);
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
