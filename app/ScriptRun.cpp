// SPDX-License-Identifier: GPL-3.0-or-later
// F5: the statements of the selection, or else of the whole editor, run one
// after another as the Execute command runs one, each result on a page of
// its own, under one progress window.
#include "app/Controls.h"
#include "app/EventLoopWaiter.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/ResultPages.h"
#include "app/SyntaxMemo.h"
#include "workbench/sqltext/StatementAtCaret.h"
#include "workbench/texts/Texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <deque>
#include <limits>
#include <memory>
#include <string>

namespace vostrel {

namespace {
// How many statements the engine thread may be given before the window has
// taken in the result they follow.
constexpr std::size_t kStatementsAhead = 4;
} // namespace

void TMainForm::acScriptExecute()
{
    TSqlEditor* editor = SQLMmo->Editor();
    const std::string text = (editor->hasSelectedText() ? editor->selectedText() : editor->text()).toStdString();
    const std::vector<TextRange> statements = Statements(text);
    Pages->CloseFurther();
    if (statements.empty() || !EnsureConnected())
        return;

    // One progress window for the whole series; the history holds its
    // entries and takes them in a batch at a time, while the engine runs a
    // statement or as the window shows them.
    struct Series {
        TEventLoopWaiter& waiter;
        TMemo& history;
        Series(TEventLoopWaiter& w, TMemo& h) : waiter(w), history(h)
        {
            waiter.BeginSeries();
            history.HoldLines(true);
        }
        ~Series()
        {
            history.HoldLines(false);
            waiter.EndSeries();
        }
    };
    constexpr qint64 kDeliverEveryMs = 100;
    QElapsedTimer sinceDelivery;
    sinceDelivery.start();
    std::size_t ran = 0;
    bool stopped = false;
    {
        Series series(*Waiter, *LogMmo);
        const auto statementAt = [&](std::size_t i) {
            return text.substr(statements[i].begin, statements[i].end - statements[i].begin);
        };
        // A statement is handed to the engine thread a few ahead of the one
        // whose result the window takes in, so that the engine runs the next
        // while the window shows the last; the gate keeps every statement
        // after a failure or a stop from running. A driver that runs nothing
        // beside an open result gets each statement only once the result
        // before it is read to its end.
        const std::size_t ahead = DB.OneOpenResult() ? 0 : kStatementsAhead;
        const auto gate = std::make_shared<TScriptGate>();
        struct HandedOver {
            ResultPages::Page page;
            std::string statement;
        };
        std::deque<HandedOver> handedOver;
        // The statements from index from on that have not begun never run,
        // and the one the engine runs now is interrupted.
        const auto stopFrom = [&](std::size_t from) {
            gate->StopFrom(from);
            for (const HandedOver& h : handedOver)
                h.page.query->CancelRunningOpen();
        };
        std::size_t next = 0;
        ResultPages::Page previous = Pages->All().front();
        for (std::size_t i = 0; i < statements.size(); ++i) {
            // Przerwij: the statements the engine has run already count.
            if (Waiter->SeriesStopRequested() && gate->Lets(i))
                stopFrom(i);
            if (handedOver.empty() && !gate->Lets(next)) {
                stopped = true;
                break;
            }
            Waiter->SetStep(QStringLiteral("Instrukcja %1 z %2").arg(i + 1).arg(statements.size()));
            if (i > 0 && ahead == 0 && !previous.query->AllFetched()) {
                // The earlier result is read to its end first (the rows go
                // to the cache, and from there to its file as usual).
                // Stopped or failed on the way: reported as a failed fetch, and nothing more runs.
                std::string failure;
                try {
                    previous.query->FetchMore(std::numeric_limits<std::size_t>::max());
                } catch (const std::exception& e) {
                    failure = e.what();
                }
                previous.model->TakeNewRows();
                // Przerwij between two blocks of rows ends the read without
                // a failure, and leaves the result open: the next statement
                // must not run beside it.
                if (failure.empty() && !previous.query->AllFetched())
                    failure = kCancelledMessage;
                if (!failure.empty()) {
                    ReportFailure(failure);
                    stopped = true;
                    break;
                }
            }
            while (next < statements.size() && next <= i + ahead && gate->Lets(next)) {
                HandedOver h{next == 0 ? Pages->All().front() : Pages->Add(), statementAt(next)};
                StartStatement(*h.page.query, h.statement, gate, next);
                handedOver.push_back(std::move(h));
                ++next;
            }
            const HandedOver current = std::move(handedOver.front());
            handedOver.pop_front();
            // While the engine still runs the statement, the history takes
            // in the entries held so far: the window would only wait, and
            // a thousand entries at the end held it up a fifth as long again.
            if (!current.page.query->OpenEnded())
                LogMmo->FlushLines();
            if (FinishStatement(*current.page.query, current.statement) != Outcome::Ran) {
                if (i > 0)
                    Pages->Close(current.page);
                stopped = true;
                break;
            }
            ++ran;
            previous = current.page;
            // Statements answered at once leave the event loop unturned: the
            // events new pages post would pile up, and Qt looks through the
            // pile at every event posted and every widget deleted. Delivered
            // now and then, not each time: each delivery lays the pages out
            // and paints the window.
            if (sinceDelivery.elapsed() >= kDeliverEveryMs) {
                LogMmo->FlushLines();
                QCoreApplication::sendPostedEvents();
                sinceDelivery.restart();
            }
        }
        // Handed over and not taken in: they do not run, and their pages go.
        stopFrom(0);
        for (auto it = handedOver.rbegin(); it != handedOver.rend(); ++it)
            Pages->Close(it->page);
    }
    LogMmo->AppendLine(ScriptLine(CurrentTimestamp(), ran, statements.size(), stopped));
}

} // namespace vostrel
