// SPDX-License-Identifier: GPL-3.0-or-later
// Our engine alone (no window): TQuery over the data source.
//
//   bench_ours first_screen DSN SQL [REPEATS]  TQuery::Open, which reads the first rows
//   bench_ours fetch_all DSN SQL               Open, then FetchMore until the last row
//   bench_ours script DSN PREFIX COUNT         the statements PREFIX + 1 ... PREFIX +
//                                              COUNT, each opened on a query of its
//                                              own and kept open, handed over a few
//                                              ahead as F5 does: the engine's part
//                                              of a script, without the window
//
// fetch_all also reports the peak memory with every row held, the result's
// size as display text (the denominator of the memory figure) and the size
// of the row cache's blocks.
#include "bench/EngineSupport.h"

#include "workbench/engine/Database.h"
#include "workbench/engine/Query.h"
#include "workbench/rows/RowCache.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Bytes of display text of every fetched cell, as the grid would show it.
std::size_t DisplayBytes(const vostrel::TQuery& query, std::size_t blobSizeBytes)
{
    const std::size_t note = vostrel::TruncationNote(blobSizeBytes).size();
    std::size_t bytes = 0;
    const std::size_t columns = query.Fields().size();
    for (std::size_t row = 0; row < query.RecordCount(); ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            const vostrel::CellView cell = query.Cell(row, column);
            bytes += cell.text.size() + (cell.truncated ? note : 0);
        }
    }
    return bytes;
}

int Main(int argc, char** argv)
{
    const char* usage = "bench_ours first_screen|fetch_all|script DSN SQL [REPEATS|COUNT]";
    if (argc < 4)
        return bench::Usage(usage);
    const std::string mode = argv[1];

    vostrel::TDatabase db;
    vostrel::ConnectAs(db, argv[2], bench::User(), bench::Password());
    vostrel::TQuery query(db);
    query.SQL = argv[3];

    if (mode == "first_screen") {
        std::vector<double> times;
        for (int i = 0, n = bench::Repeats(argc, argv, 4); i < n; ++i) {
            const double start = bench::NowMs();
            query.Open();
            times.push_back(bench::NowMs() - start);
            if (query.RecordCount() < vostrel::TQuery::kFirstBlockRows && !query.AllFetched()) {
                std::fprintf(stderr, "Open returned %zu rows\n", query.RecordCount());
                return 1;
            }
            query.Close();
            bench::Settle(db);
        }
        std::printf("ms=%.3f\n", bench::Median(times));
    } else if (mode == "fetch_all") {
        const double start = bench::NowMs();
        query.Open();
        while (!query.AllFetched())
            query.FetchMore(1000);
        const double ms = bench::NowMs() - start;
        const long peak = bench::PeakRssKb();
        std::printf("ms=%.3f rows=%zu bytes=%zu peak_kb=%ld cache_kb=%zu\n", ms, query.RecordCount(),
                    DisplayBytes(query, db.BlobSizeBytes()), peak, vostrel::RowCache::MemoryInUse() / 1024);
    } else if (mode == "script") {
        const std::size_t count = std::size_t(bench::Repeats(argc, argv, 4));
        constexpr std::size_t kAhead = 4;
        std::vector<std::unique_ptr<vostrel::TQuery>> queries;
        for (std::size_t i = 1; i <= count; ++i) {
            queries.push_back(std::make_unique<vostrel::TQuery>(db));
            queries.back()->SQL = argv[3] + std::to_string(i);
        }
        std::size_t rows = 0;
        const double start = bench::NowMs();
        for (std::size_t i = 0, next = 0; i < count; ++i) {
            for (; next < count && next <= i + kAhead; ++next)
                queries[next]->BeginOpen();
            if (!queries[i]->EndOpen())
                return 1;
            rows += queries[i]->RecordCount();
        }
        std::printf("ms=%.3f statements=%zu rows=%zu\n", bench::NowMs() - start, count, rows);
    } else {
        return bench::Usage(usage);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::Guarded([&] { return Main(argc, argv); });
}
