// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/Database.h"

#include "systools/Ascii.h"
#include "workbench/engine/DatabaseError.h"
#include "workbench/engine/OdbcSupport.h"
#include "workbench/engine/Query.h"
#include "workbench/engine/Session.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <mutex>

namespace vostrel {

namespace {
// The driver manager's own text for a data source name it does not know.
#ifdef _WIN32
constexpr char kNoDataSourceMessage[] =
    "[Microsoft][ODBC Driver Manager] Data source name not found and no default driver specified";
#else
constexpr char kNoDataSourceMessage[] =
    "[unixODBC][Driver Manager]Data source name not found and no default driver specified";
#endif

constexpr std::size_t kDefaultBlobKilobytes = 999; // kDefaultBlobSizeKb as a number
// How long closing waits for the engine thread to finish what it was given.
constexpr std::chrono::milliseconds kStopWait{3000};
constexpr std::size_t kMaxBlobKilobytes = 256 * 1024;

} // namespace

TDatabase::TDatabase() : session_(std::make_shared<Session>()) {}

TDatabase::~TDatabase()
{
    // The catalogue's thread is waited for as the engine thread is (a read
    // stops at its next row); Disconnect alone would leave it to end alone.
    DropCatalogue(kStopWait);
    Disconnect();
    if (engine_) {
        // Normally over at once; a driver that never answers is left behind.
        engine_->Stop(kStopWait);
    }
}

bool TDatabase::Connected() const { return connected_; }

const std::string& TDatabase::DbmsName() const { return dbmsName_; }

DbmsKind TDatabase::Dbms() const { return dbms_; }

bool TDatabase::OneOpenResult() const { return EngineOf(dbms_).oneOpenResult; }

void TDatabase::SetWaiter(EngineWaiter* waiter) { waiter_ = waiter; }

void TDatabase::SetStatementCanceller(std::function<void(void* statement)> cancel) { canceller_ = std::move(cancel); }

void TDatabase::SetConnected(bool value)
{
    if (value == connected_)
        return;
    if (value)
        Connect();
    else
        Disconnect();
}

std::size_t TDatabase::BlobSizeBytes() const
{
    std::size_t kilobytes = kDefaultBlobKilobytes;
    if (auto text = Params.Value(kParamBlobSize)) {
        std::size_t parsed = 0;
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), parsed);
        if (ec == std::errc() && end == text->data() + text->size() && parsed > 0)
            kilobytes = std::min(parsed, kMaxBlobKilobytes);
    }
    return kilobytes * 1024;
}

void TDatabase::ConnectToDriver(const std::string& connection)
{
    SetConnected(false);
    Connect(connection);
}

void TDatabase::Connect(const std::string& connection)
{
    // With an empty name the driver manager would connect to a data source
    // named DEFAULT: an empty alias fails as an unknown one does, and no
    // driver is asked.
    if (AliasName.empty() && connection.empty())
        throw EDatabaseError(kNoDataSourceMessage, {DiagRecord{"IM002", 0, kNoDataSourceMessage}});
    Call(EngineWork::Connect, [alias = AliasName, params = Params, readOnly = ReadOnly, connection](
                                  Session& s, EngineCall&) { s.Connect(alias, params, readOnly, connection); });
    // The call has ended: what the engine thread found out may be read here.
    connected_ = true;
    login_ = {AliasName, Params, connection};
    ++serial_;
    dbmsName_ = session_->dbmsName;
    dbms_ = session_->dbms;
    dialect_ = session_->dialect;
}

void TDatabase::Disconnect() noexcept
{
    for (TQuery* q : std::vector<TQuery*>(queries_))
        q->Close();
    if (connected_)
        Forget([](Session& s) { s.Drop(); }, EngineWork::Disconnect);
    DropCatalogue(std::chrono::milliseconds(0));
    connected_ = false;
    dbmsName_.clear();
    dbms_ = DbmsKind::Other;
    dialect_ = kGenericSql;
}

void TDatabase::Call(EngineWork work, std::function<void(Session&, EngineCall&)> job)
{
    Await(*Post(work, std::move(job)));
}

std::shared_ptr<EngineCall> TDatabase::Post(EngineWork work, std::function<void(Session&, EngineCall&)> job)
{
    if (!engine_)
        engine_ = EngineThread::Start();
    return engine_->Post(work, [session = session_, canceller = canceller_, job = std::move(job)](EngineCall& c) {
        const odbc::TracingForWork tracing;
        session->canceller = canceller;
        if (c.CancelRequested())
            throw Exception(std::string(kCancelledMessage));
        job(*session, c);
    });
}

void TDatabase::Await(EngineCall& call)
{
    (waiter_ ? *waiter_ : BlockingWaiter::Instance()).Wait(call);
    if (call.Abandoned()) {
        Abandon();
        throw Exception(std::string(call.Work() == EngineWork::Connect ? kConnectCancelledMessage : kAbandonedMessage));
    }
    call.RethrowError();
}

void TDatabase::Forget(std::function<void(Session&)> job, EngineWork what)
{
    if (engine_)
        engine_->PostAndForget(
            [session = session_, job = std::move(job)] {
                const odbc::TracingForWork tracing;
                job(*session);
            },
            what);
}

void TDatabase::ForgetWhenIdle(std::function<void()> job)
{
    if (engine_)
        engine_->PostWhenIdle(std::move(job));
}

void TDatabase::Abandon()
{
    // Whatever the engine still runs, it finishes alone; what it has queued
    // after that, and the disconnect, free the handles on that thread.
    for (TQuery* q : std::vector<TQuery*>(queries_))
        q->Close();
    Forget([](Session& s) { s.Drop(); }, EngineWork::Disconnect);
    DropCatalogue(std::chrono::milliseconds(0));
    engine_->Stop(std::chrono::milliseconds(0));
    engine_.reset();
    session_ = std::make_shared<Session>();
    connected_ = false;
    dbmsName_.clear();
    dbms_ = DbmsKind::Other;
    dialect_ = kGenericSql;
}

void TDatabase::ReadCatalogue(std::function<void(Session&)> read,
                              std::function<void(std::optional<std::string> failure)> done)
{
    if (!connected_)
        return;
    if (!catalogueEngine_) {
        catalogueEngine_ = EngineThread::Start();
        catalogueSession_ = std::make_shared<Session>();
    }
    catalogueEngine_->PostAndForget([session = catalogueSession_, login = login_, readOnly = ReadOnly,
                                     read = std::move(read), done = std::move(done)] {
        // A read makes thousands of calls (a call or more per row): the
        // trace's setting is read from the environment once for all of them.
        const odbc::TracingForWork tracing;
        std::optional<std::string> failure;
        try {
            if (session->stopReading)
                return;
            if (!session->connected)
                session->Connect(login.alias, login.params, readOnly, login.connection);
            read(*session);
        } catch (const std::exception& e) {
            // The reader goes without this answer and asks again later, on a
            // connection made afresh: this one may be what failed.
            failure = e.what();
            session->Drop();
        }
        if (!session->stopReading)
            done(std::move(failure));
    });
}

void TDatabase::DropCatalogue(std::chrono::milliseconds wait) noexcept
{
    if (!catalogueEngine_)
        return;
    catalogueSession_->stopReading = true;
    catalogueEngine_->PostAndForget([session = catalogueSession_] { session->Drop(); }, EngineWork::Disconnect);
    catalogueEngine_->Stop(wait);
    catalogueEngine_.reset();
    catalogueSession_.reset();
}

void TDatabase::Attach(TQuery* query) { queries_.push_back(query); }

void TDatabase::Detach(TQuery* query) { std::erase(queries_, query); }

void ConnectAs(TDatabase& db, std::string_view alias, std::string_view user, std::string_view password,
               std::string_view blobSizeKb)
{
    db.SetConnected(false);
    db.AliasName = alias;
    db.Params.SetValue(kParamUserName, user);
    db.Params.SetValue(kParamPassword, password);
    db.Params.SetValue(kParamBlobSize, blobSizeKb);
    db.Params.SetValue(kParamBlobsToCache, kBlobsToCache);
    db.SetConnected(true);
}

} // namespace vostrel
