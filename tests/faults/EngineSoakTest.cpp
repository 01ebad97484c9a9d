// SPDX-License-Identifier: GPL-3.0-or-later
// A soak of the engine thread: for a bounded time, random work on one
// connection (statements on two queries, fetching more, fetching to the end,
// exports, reading every cell, closing, disconnecting, reconnecting, the
// catalogue's reads, a driver that ignores the cancel, a connection dropped
// with work queued), each call cancelled at a random moment from another
// thread: before the engine takes it, while it runs, or the moment it has
// ended. After every step: no call outlived its bound, the rows are the
// statement's rows, no export left a file behind, and the connection answers
// "select 1" or was given up cleanly. At the end the row caches hold what
// they held before and the resident memory is back near where it was.
//
// The seed is printed; VOSTREL_SOAK_SEED=<seed> repeats a run's choices,
// VOSTREL_SOAK_SECONDS sets its length.
#include "tests/support/EngineFixture.h"
#include "tests/support/SoakSupport.h"
#include "tests/support/TestFiles.h"
#include "workbench/catalogue/CatalogueNames.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/EngineThread.h"
#include "workbench/engine/Query.h"
#include "workbench/export/CsvWriter.h"
#include "workbench/rows/RowCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

using namespace vostrel;
using namespace vostrel::test;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The statements are small: a call nobody cancels and that runs this long hangs.
constexpr auto kCallBound = 30s;
// From a cancel to the end of the call: the fetch's wait before it
// interrupts the driver, then the driver's answer. Longer is a hang.
constexpr auto kCancelBound = EngineCall::kFetchInterruptDelay + 9s;
// The resident memory may keep this much of a few minutes' work (the
// drivers' and the C library's own caches, thread stacks).
constexpr std::size_t kResidentSlack = 48u << 20;

enum class CancelAt { Never, Before, During, RightAfter };

const char* NameOf(CancelAt at)
{
    switch (at) {
    case CancelAt::Never:
        return "no cancel";
    case CancelAt::Before:
        return "cancel before";
    case CancelAt::During:
        return "cancel during";
    case CancelAt::RightAfter:
        return "cancel right after";
    }
    return "";
}

// Waits for the connection's calls as a user who stops them at random
// moments would, from other threads, and holds every call to its bound.
class SoakWaiter : public EngineWaiter {
public:
    explicit SoakWaiter(SoakRandom& random) : random_(random) {}

    // From now on, calls are cancelled at random (on) or never (off: the checks).
    void SetCancelling(bool on) { cancelling_ = on; }
    // A cancel unanswered for the grace gives the call up, as "Rozłącz" does
    // for a driver that ignores it; otherwise that is a fault.
    void SetGiveUpAllowed(bool on) { giveUpAllowed_ = on; }
    // Cancels every call of the next step while it runs.
    void ForceDuring(bool on) { forceDuring_ = on; }

    void BeginStep()
    {
        cancelled_ = false;
        gaveUp_ = false;
        calls_.clear();
    }
    // A call of this step was cancelled before or while it ran: it may fail.
    bool Cancelled() const { return cancelled_; }
    bool GaveUp() const { return gaveUp_; }
    // What each call of the step was given, for a failure's message.
    std::string Calls() const { return calls_; }
    std::vector<std::string> TakeViolations() { return std::exchange(violations_, {}); }

    void Wait(EngineCall& call) override
    {
        const Clock::time_point started = Clock::now();
        CancelAt at = CancelAt::Never;
        if (forceDuring_)
            at = CancelAt::During;
        else if (cancelling_) {
            const std::size_t pick = random_.Below(100);
            at = pick < 50   ? CancelAt::Never
                 : pick < 65 ? CancelAt::Before
                 : pick < 88 ? CancelAt::During
                             : CancelAt::RightAfter;
        }
        const auto delay = std::chrono::milliseconds(random_.Below(forceDuring_ ? 500 : 700));
        calls_ += std::string(calls_.empty() ? "" : ", ") + WorkName(call.Work()) + " (" + NameOf(at) +
                  (at == CancelAt::During ? " at " + std::to_string(delay.count()) + " ms" : "") + ")";
        std::shared_ptr<EngineCall> shared = call.shared_from_this();
        std::thread canceller;
        switch (at) {
        case CancelAt::Never:
            break;
        case CancelAt::Before:
            cancelled_ = true;
            call.Cancel();
            break;
        case CancelAt::During:
            cancelled_ = true;
            canceller = std::thread([shared, delay] {
                if (!shared->WaitFor(delay))
                    shared->Cancel();
            });
            break;
        case CancelAt::RightAfter:
            // Races the window's thread taking the call's rows and handing over the next one.
            canceller = std::thread([shared] {
                shared->Wait();
                shared->Cancel();
            });
            break;
        }
        bool overrun = false;
        while (!call.WaitFor(20ms)) {
            if (call.CancelUnanswered(EngineCall::kCancelGrace) && giveUpAllowed_) {
                gaveUp_ = true;
                call.Abandon();
                break;
            }
            if (call.CancelUnanswered(kCancelBound)) {
                violations_.push_back(std::string(WorkName(call.Work())) + " went on " +
                                      std::to_string(kCancelBound.count()) + " s after its cancel");
                gaveUp_ = true;
                call.Abandon();
                break;
            }
            if (!overrun && !call.CancelRequested() && Clock::now() - started > kCallBound) {
                violations_.push_back(std::string(WorkName(call.Work())) + " ran over " +
                                      std::to_string(kCallBound.count()) + " s");
                overrun = true;
                call.Cancel();
            }
        }
        if (canceller.joinable())
            canceller.join();
    }

private:
    static const char* WorkName(EngineWork work)
    {
        switch (work) {
        case EngineWork::Connect:
            return "connect";
        case EngineWork::Execute:
            return "open";
        case EngineWork::Fetch:
            return "fetch";
        case EngineWork::Export:
            return "export";
        case EngineWork::Copy:
            return "copy";
        case EngineWork::Sort:
            return "sort";
        case EngineWork::Find:
            return "find";
        case EngineWork::Sum:
            return "sum";
        case EngineWork::Release:
            return "release";
        case EngineWork::Disconnect:
            return "disconnect";
        }
        return "";
    }

    SoakRandom& random_;
    bool cancelling_ = false;
    bool giveUpAllowed_ = false;
    bool forceDuring_ = false;
    bool cancelled_ = false;
    bool gaveUp_ = false;
    std::string calls_;
    std::vector<std::string> violations_;
};

// A query and what its rows must be.
struct Slot {
    std::unique_ptr<TQuery> q;
    SoakStatement statement;
    // A call failed mid-result: the rows that came stay, and no more come.
    bool cutShort = false;
};

// Names read for completion, counted where they arrive (the engine thread).
struct CatalogueReads {
    std::atomic<int> asked{0};
    std::atomic<int> answered{0};
};

class EngineSoak : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        source = DataSource(GetParam());
        seed = SoakSeed();
        random = std::make_unique<SoakRandom>(seed);
        waiter = std::make_unique<SoakWaiter>(*random);
        std::cout << "[ soak     ] " << GetParam() << ": seed " << seed << " (VOSTREL_SOAK_SEED=" << seed
                  << " repeats it)" << std::endl;
        RecordProperty("seed", std::to_string(seed));
    }

    void NewConnection()
    {
        for (Slot& s : slots)
            s.q.reset();
        db = std::make_unique<TDatabase>();
        db->SetWaiter(waiter.get());
        Connect(kDefaultBlobSizeKb);
        for (Slot& s : slots)
            s.q = std::make_unique<TQuery>(*db);
    }
    void Connect(std::string_view blobSizeKb) { ConnectAs(*db, source.dsn, source.user, source.password, blobSizeKb); }
    void DropConnection()
    {
        for (Slot& s : slots)
            s.q.reset();
        db.reset();
    }

    // The step's context for a failure's message.
    std::string Where() const
    {
        std::ostringstream out;
        out << GetParam() << ", seed " << seed << ", step " << step << " (" << stepName << ": " << detail
            << "; calls: " << waiter->Calls() << ")";
        return out.str();
    }

    // Every fetched row of a query is the statement's row; a result that
    // came to its end without a failure has all of them.
    void CheckRows(const Slot& s, bool everyRow)
    {
        const TQuery& q = *s.q;
        if (!q.Active()) {
            EXPECT_EQ(q.RecordCount(), 0u) << Where();
            return;
        }
        const std::size_t n = q.RecordCount();
        ASSERT_LE(n, s.statement.rows) << Where();
        if (q.AllFetched() && !s.cutShort) {
            EXPECT_EQ(n, s.statement.rows) << Where() << ": " << s.statement.sql;
        }
        if (n == 0)
            return;
        std::vector<std::size_t> rows{0, n - 1};
        if (everyRow) {
            rows.clear();
            for (std::size_t r = 0; r < n; ++r)
                rows.push_back(r);
        } else {
            for (int i = 0; i < 4; ++i)
                rows.push_back(random->Below(n));
        }
        for (std::size_t r : rows) {
            switch (s.statement.kind) {
            case SoakKind::Numbers:
                for (std::size_t c = 0; c < 2; ++c)
                    ASSERT_EQ(q.Cell(r, c).text, NumbersCell(r, c)) << Where() << ": row " << r;
                break;
            case SoakKind::Wide: {
                const CellView cell = q.Cell(r, 0);
                const std::size_t kept = std::min(kSoakWideChars, db->BlobSizeBytes());
                ASSERT_EQ(cell.truncated, kept < kSoakWideChars) << Where();
                ASSERT_EQ(cell.text.size(), kept) << Where();
                ASSERT_EQ(cell.text.find_first_not_of('x'), std::string_view::npos) << Where();
                break;
            }
            default:
                break;
            }
        }
    }

    void OpenStep(Slot& s, const SoakStatement& statement)
    {
        s.statement = statement;
        s.cutShort = false;
        s.q->SQL = statement.sql;
        detail = statement.sql;
        s.q->Open();
        if (statement.kind == SoakKind::Failing)
            ADD_FAILURE() << Where() << ": a statement the server refuses opened";
        // A good open has its first block, whole.
        EXPECT_EQ(s.q->RecordCount(), std::min(statement.rows, TQuery::kFirstBlockRows)) << Where();
        EXPECT_EQ(s.q->AllFetched(), statement.rows <= TQuery::kFirstBlockRows) << Where();
    }

    void FetchToEnd(Slot& s)
    {
        // A cancelled fetch returns what came; a few rounds more than the rows need.
        for (std::size_t round = 0; round < s.statement.rows / 10000 + 3 && !s.q->AllFetched(); ++round)
            if (s.q->FetchMore(10000) == 0 && waiter->Cancelled())
                break;
        if (!waiter->Cancelled()) {
            EXPECT_TRUE(s.q->AllFetched()) << Where();
        }
    }

    void ExportStep(Slot& s)
    {
        const std::filesystem::path path = folder.Path() / ("export-" + std::to_string(step) + ".csv");
        ExportSummary summary;
        try {
            summary = SaveResult(*s.q, [path] { return std::make_shared<CsvWriter>(path.string(), CsvOptions{}); });
        } catch (...) {
            // The file is not there (nor a half-written one beside it: the step's check).
            EXPECT_FALSE(std::filesystem::exists(path)) << Where();
            throw;
        }
        EXPECT_TRUE(s.q->AllFetched()) << Where();
        EXPECT_EQ(summary.rows, s.q->RecordCount()) << Where();
        std::ifstream in(path, std::ios::binary);
        std::size_t lines = 0;
        for (std::string line; std::getline(in, line);)
            ++lines;
        EXPECT_EQ(lines, summary.rows + 1) << Where(); // the header, then a line per row
        in.close();
        std::filesystem::remove(path);
    }

    void DeafDriverStep(Slot& s)
    {
        // The driver returns from its cancel and goes on with the statement:
        // the call is given up, and with it the connection.
        db->SetStatementCanceller([](void*) {});
        waiter->ForceDuring(true);
        waiter->SetGiveUpAllowed(true);
        s.statement = {SoakKind::Slow, 1, SleepSeconds(GetParam(), 5)};
        s.q->SQL = s.statement.sql;
        detail = s.statement.sql;
        struct Restore {
            EngineSoak& t;
            ~Restore()
            {
                t.waiter->ForceDuring(false);
                t.waiter->SetGiveUpAllowed(false);
                if (t.db)
                    t.db->SetStatementCanceller({});
            }
        } restore{*this};
        try {
            s.q->Open();
        } catch (const std::exception& e) {
            if (waiter->GaveUp()) {
                EXPECT_EQ(e.what(), std::string(kAbandonedMessage)) << Where();
                EXPECT_FALSE(db->Connected()) << Where();
            }
            throw;
        }
    }

    void CatalogueStep()
    {
        const auto count = [reads = catalogue](const auto&) { ++reads->answered; };
        catalogue->asked += 2;
        ReadTableNames(*db, random->Between(1, 1000), count);
        ReadColumnNames(*db, "", random->Chance(0.5) ? "items" : "soak_no_such_table", 100, count);
    }

    // The connection answers "select 1" at once, or was given up with every
    // query closed and connects again.
    void CheckConnection()
    {
        waiter->SetCancelling(false);
        struct Again {
            SoakWaiter& w;
            ~Again() { w.SetCancelling(true); }
        } again{*waiter};
        if (!db->Connected()) {
            for (const Slot& s : slots)
                EXPECT_FALSE(s.q->Active()) << Where();
            try {
                Connect(kDefaultBlobSizeKb);
            } catch (const std::exception& e) {
                ADD_FAILURE() << Where() << ": connecting again failed: " << e.what();
                return;
            }
        }
        try {
            TQuery probe(*db);
            probe.SQL = "select 1";
            probe.Open();
            ASSERT_EQ(probe.RecordCount(), 1u) << Where();
            EXPECT_EQ(probe.Cell(0, 0).text, "1") << Where();
        } catch (const std::exception& e) {
            ADD_FAILURE() << Where() << ": the connection does not answer select 1: " << e.what();
        }
    }

    TestDataSource source;
    std::uint64_t seed = 0;
    std::unique_ptr<SoakRandom> random;
    std::unique_ptr<SoakWaiter> waiter;
    std::unique_ptr<TDatabase> db;
    Slot slots[2];
    std::shared_ptr<CatalogueReads> catalogue = std::make_shared<CatalogueReads>();
    TempDir folder;
    std::size_t step = 0;
    std::string stepName;
    std::string detail;
};

enum class Step {
    Open,
    FetchSome,
    FetchToEnd,
    Export,
    ReadEveryCell,
    Close,
    Disconnect,
    Reconnect,
    Catalogue,
    DeafDriver,
    NewConnection,
};

struct StepWeight {
    Step step;
    const char* name;
    std::size_t weight;
};

constexpr StepWeight kSteps[] = {
    {Step::Open, "open", 26},
    {Step::FetchSome, "fetch more", 16},
    {Step::FetchToEnd, "fetch to the end", 10},
    {Step::Export, "export", 10},
    {Step::ReadEveryCell, "read every cell", 8},
    {Step::Close, "close", 8},
    {Step::Disconnect, "disconnect", 4},
    {Step::Reconnect, "reconnect", 5},
    {Step::Catalogue, "catalogue", 6},
    {Step::DeafDriver, "a driver that ignores the cancel", 1},
    {Step::NewConnection, "a new connection, the old one dropped with its work", 3},
};

const StepWeight& PickStep(SoakRandom& random)
{
    std::size_t total = 0;
    for (const StepWeight& s : kSteps)
        total += s.weight;
    std::size_t pick = random.Below(total);
    for (const StepWeight& s : kSteps) {
        if (pick < s.weight)
            return s;
        pick -= s.weight;
    }
    return kSteps[0];
}

} // namespace

TEST_P(EngineSoak, RandomWorkCancelledAtRandomMomentsLeavesAWorkingConnection)
{
    const std::chrono::milliseconds duration = SoakDuration(20, 8);
    const std::size_t cacheBytes = RowCache::MemoryInUse();
    NewConnection();

    // Warm up: the drivers' libraries and caches loaded, before memory is counted.
    waiter->SetCancelling(false);
    slots[0].statement = NumbersStatement(GetParam(), 40000);
    slots[0].q->SQL = slots[0].statement.sql;
    slots[0].q->Open();
    ExportStep(slots[0]);
    slots[0].q->Close();
    CheckConnection(); // the rows are given back on the engine thread, before its answer
    const std::size_t residentBytes = ResidentBytes();
    waiter->SetCancelling(true);

    std::map<std::string, std::size_t> counts;
    Clock::time_point nextDeafDriver{};
    const Clock::time_point end = Clock::now() + duration;
    while (Clock::now() < end && !HasFailure()) {
        ++step;
        const StepWeight& picked = PickStep(*random);
        // Each costs the cancel's grace: one now and then is enough.
        if (picked.step == Step::DeafDriver && (GetParam() == "sqlite" || Clock::now() < nextDeafDriver))
            continue;
        if (picked.step == Step::DeafDriver)
            nextDeafDriver = Clock::now() + 12s;
        stepName = picked.name;
        detail.clear();
        waiter->BeginStep();
        // SQLite's interrupt holds for the whole connection until none of
        // its statements runs: a cancel with a second cursor open fails the
        // next statement too ("interrupted"). The window holds one query.
        Slot& s = slots[GetParam() == "sqlite" ? 0 : random->Below(2)];
        bool refused = false;
        try {
            switch (picked.step) {
            case Step::Open: {
                const SoakStatement statement = RandomStatement(GetParam(), *random);
                refused = statement.kind == SoakKind::Failing;
                OpenStep(s, statement);
                break;
            }
            case Step::FetchSome:
                detail = s.statement.sql;
                s.q->FetchMore(random->Between(1, 5000));
                break;
            case Step::FetchToEnd:
                detail = s.statement.sql;
                FetchToEnd(s);
                break;
            case Step::Export:
                detail = s.statement.sql;
                if (s.q->Active())
                    ExportStep(s);
                break;
            case Step::ReadEveryCell:
                CheckRows(s, true);
                break;
            case Step::Close:
                s.q->Close();
                EXPECT_FALSE(s.q->Active()) << Where();
                EXPECT_EQ(s.q->RecordCount(), 0u) << Where();
                break;
            case Step::Disconnect:
                db->SetConnected(false);
                for (const Slot& other : slots)
                    EXPECT_FALSE(other.q->Active()) << Where();
                break;
            case Step::Reconnect: {
                static constexpr std::string_view kBlobSizes[] = {"1", "64", "999"};
                detail = std::string("BLOB SIZE ") + std::string(kBlobSizes[random->Below(3)]);
                Connect(detail.substr(10));
                break;
            }
            case Step::Catalogue:
                CatalogueStep();
                break;
            case Step::DeafDriver:
                DeafDriverStep(s);
                break;
            case Step::NewConnection:
                if (s.q->Active() && !s.q->AllFetched())
                    s.q->FetchMore(random->Between(1, 5000));
                DropConnection();
                waiter->SetCancelling(false);
                NewConnection();
                waiter->SetCancelling(true);
                break;
            }
        } catch (const std::exception& e) {
            if (!waiter->Cancelled() && !refused && picked.step != Step::DeafDriver)
                ADD_FAILURE() << Where() << ": failed without a cancel: " << e.what();
            // A failure mid-result ends it with the rows that came.
            if (picked.step == Step::FetchSome || picked.step == Step::FetchToEnd || picked.step == Step::Export ||
                picked.step == Step::NewConnection)
                s.cutShort = true;
        }
        ++counts[stepName];
        for (const std::string& v : waiter->TakeViolations())
            ADD_FAILURE() << Where() << ": " << v;
        for (const Slot& each : slots)
            CheckRows(each, false);
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << Where() << ": an export left a file";
        CheckConnection();
    }
    std::cout << "[ soak     ] " << GetParam() << ": " << step << " steps in " << duration.count() / 1000.0 << " s:";
    for (const auto& [name, count] : counts)
        std::cout << " " << name << " " << count << ";";
    std::cout << std::endl;

    // Everything given back: the rows of every result, and the memory.
    DropConnection();
    waiter->SetCancelling(false);
    const Clock::time_point settle = Clock::now() + 20s;
    while (Clock::now() < settle && RowCache::MemoryInUse() != cacheBytes)
        std::this_thread::sleep_for(20ms);
    // The catalogue reads on a connection of their own, dropped with the
    // user's: a read still queued or running then is given up without an
    // answer (the window asks again after the next connect). So no more
    // answers than questions, and some answers in a run that asked.
    EXPECT_LE(catalogue->answered.load(), catalogue->asked.load()) << "a catalogue read answered twice";
    if (catalogue->asked.load() > 20) {
        EXPECT_GT(catalogue->answered.load(), 0) << "no catalogue read ever answered";
    }
    EXPECT_EQ(RowCache::MemoryInUse(), cacheBytes) << "the row caches hold rows of closed results";
    const std::size_t resident = ResidentBytes();
    std::cout << "[ soak     ] " << GetParam() << ": resident memory " << residentBytes / 1024
              << " KB after the warm-up, " << resident / 1024 << " KB at the end" << std::endl;
    // The sanitizers keep freed memory in quarantine; their own checks find leaks there.
    if (!SanitizedBuild()) {
        EXPECT_LE(resident, residentBytes + kResidentSlack);
    }
}

INSTANTIATE_TEST_SUITE_P(Soak, EngineSoak, ::testing::Values("sqlite", "postgres", "mariadb"), Suffix);
