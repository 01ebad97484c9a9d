// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScriptRun.h"

#include "app/Controls.h"
#include "app/EventLoopWaiter.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/StatementRun.h"
#include "app/SyntaxMemo.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/Query.h"
#include "workbench/texts/Texts.h"

#include <QCoreApplication>

#include <limits>

namespace vostrel {

namespace {

// How many statements the engine thread may be given before the window has
// taken in the result they follow.
constexpr std::size_t kStatementsAhead = 4;
// How often statements answered at once let the posted events through.
constexpr qint64 kDeliverEveryMs = 100;

// One progress window for the whole series; the history holds its entries
// and takes them in a batch at a time, while the engine runs a statement or
// as the window shows them.
class Series {
public:
    Series(TEventLoopWaiter& waiter, TMemo& history) : waiter_(waiter), history_(history)
    {
        waiter_.BeginSeries();
        history_.HoldLines(true);
    }
    ~Series()
    {
        history_.HoldLines(false);
        waiter_.EndSeries();
    }
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;

private:
    TEventLoopWaiter& waiter_;
    TMemo& history_;
};

} // namespace

void TMainForm::acScriptExecute()
{
    TSqlEditor* editor = SQLMmo->Editor();
    const QString text = editor->hasSelectedText() ? editor->selectedText() : editor->text();
    ScriptRun(*Runner, *Pages, DB, *LogMmo, *Waiter).Run(text.toStdString());
}

ScriptRun::ScriptRun(StatementRunner& runner, ResultPages& pages, TDatabase& db, TMemo& history,
                     TEventLoopWaiter& waiter)
    : runner_(runner), pages_(pages), db_(db), history_(history), waiter_(waiter)
{}

ScriptRun::~ScriptRun() = default;

ScriptRun::Summary ScriptRun::Run(const std::string& text)
{
    text_ = text;
    pages_.CloseFurther();
    // Nothing to run in a text of blanks and comments; otherwise the text
    // is read as the engine it goes to reads it: connected first.
    if (Statements(text_, db_.Dialect()).empty() || !runner_.EnsureConnected())
        return summary_;
    statements_ = Statements(text_, db_.Dialect());
    if (statements_.empty())
        return summary_;
    summary_.statements = statements_.size();
    // A driver that runs nothing beside an open result gets each statement
    // only once the result before it is read to its end.
    ahead_ = db_.OneOpenResult() ? 0 : kStatementsAhead;
    gate_ = std::make_shared<TScriptGate>();
    previous_ = pages_.All().front();
    sinceDelivery_.start();
    {
        Series series(waiter_, history_);
        for (std::size_t i = 0; i < statements_.size(); ++i) {
            if (!Step(i)) {
                summary_.stopped = true;
                break;
            }
        }
        DropHandedOver();
    }
    history_.AppendLine(ScriptLine(CurrentTimestamp(), summary_.ran, summary_.statements, summary_.stopped));
    return summary_;
}

bool ScriptRun::Step(std::size_t i)
{
    if (!MayGoOn(i))
        return false;
    // The step shows while the result before it is read to its end, too.
    waiter_.SetStep(QStringLiteral("Instrukcja %1 z %2").arg(i + 1).arg(statements_.size()));
    if (!ReadPreviousToItsEnd(i))
        return false;
    HandOverAhead(i);
    if (!TakeInNext())
        return false;
    DeliverNowAndThen();
    return true;
}

bool ScriptRun::MayGoOn(std::size_t i)
{
    // Przerwij: the statements the engine has run already count.
    if (waiter_.SeriesStopRequested() && gate_->Lets(i))
        StopFrom(i);
    return !handedOver_.empty() || gate_->Lets(next_);
}

bool ScriptRun::ReadPreviousToItsEnd(std::size_t i)
{
    if (i == 0 || ahead_ > 0 || previous_.query->AllFetched())
        return true;
    // The rows go to the cache, and from there to its file as usual.
    // Stopped or failed on the way: reported as a failed fetch, and nothing more runs.
    std::string failure;
    try {
        previous_.query->FetchMore(std::numeric_limits<std::size_t>::max());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    previous_.model->TakeNewRows();
    // Przerwij between two blocks of rows ends the read without a failure,
    // and leaves the result open: the next statement must not run beside it.
    if (failure.empty() && !previous_.query->AllFetched())
        failure = kCancelledMessage;
    if (failure.empty())
        return true;
    runner_.ReportFailure(failure);
    return false;
}

void ScriptRun::HandOverAhead(std::size_t i)
{
    // The engine runs the next statements while the window shows the last.
    while (next_ < statements_.size() && next_ <= i + ahead_ && gate_->Lets(next_)) {
        const TextRange& range = statements_[next_];
        HandedOver h{next_ == 0 ? pages_.All().front() : pages_.Add(),
                     text_.substr(range.begin, range.end - range.begin)};
        runner_.Start(h.page, h.statement, gate_, next_);
        handedOver_.push_back(std::move(h));
        ++next_;
    }
}

bool ScriptRun::TakeInNext()
{
    const HandedOver current = std::move(handedOver_.front());
    handedOver_.pop_front();
    // While the engine still runs the statement, the history takes in the
    // entries held so far: the window would only wait, and a thousand
    // entries at the end held it up a fifth as long again.
    if (!current.page.query->OpenEnded())
        history_.FlushLines();
    if (runner_.Finish(current.page, current.statement) != StatementRunner::Outcome::Ran) {
        // "Dane" stays, empty; a further page of a statement that did not run goes.
        if (current.page.query != pages_.All().front().query)
            pages_.Close(current.page);
        return false;
    }
    ++summary_.ran;
    previous_ = current.page;
    return true;
}

void ScriptRun::DeliverNowAndThen()
{
    // Statements answered at once leave the event loop unturned: the events
    // new pages post would pile up, and Qt looks through the pile at every
    // event posted and every widget deleted. Delivered now and then, not
    // each time: each delivery lays the pages out and paints the window.
    if (sinceDelivery_.elapsed() < kDeliverEveryMs)
        return;
    history_.FlushLines();
    QCoreApplication::sendPostedEvents();
    sinceDelivery_.restart();
}

void ScriptRun::StopFrom(std::size_t from)
{
    gate_->StopFrom(from);
    for (const HandedOver& h : handedOver_)
        h.page.query->CancelRunningOpen();
}

void ScriptRun::DropHandedOver()
{
    StopFrom(0);
    for (auto it = handedOver_.rbegin(); it != handedOver_.rend(); ++it)
        pages_.Close(it->page);
    handedOver_.clear();
}

} // namespace vostrel
