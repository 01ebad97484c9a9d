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

#include <limits>
#include <string>

namespace vostrel {

void TMainForm::acScriptExecute()
{
    TSqlEditor* editor = SQLMmo->Editor();
    const std::string text = (editor->hasSelectedText() ? editor->selectedText() : editor->text()).toStdString();
    const std::vector<TextRange> statements = Statements(text);
    Pages->CloseFurther();
    if (statements.empty() || !EnsureConnected())
        return;

    // One progress window for the whole series; the tab bar lays its tabs out once, at the end.
    struct Series {
        TEventLoopWaiter& waiter;
        TabBarHold hold;
        Series(TEventLoopWaiter& w, QTabWidget* tabs, std::size_t pages) : waiter(w), hold(tabs, pages)
        {
            waiter.BeginSeries();
        }
        ~Series() { waiter.EndSeries(); }
    };
    constexpr qint64 kDeliverEveryMs = 100;
    QElapsedTimer sinceDelivery;
    sinceDelivery.start();
    std::size_t ran = 0;
    bool stopped = false;
    {
        Series series(*Waiter, PageControl1, statements.size());
        ResultPages::Page previous = Pages->All().front();
        for (std::size_t i = 0; i < statements.size(); ++i) {
            if (Waiter->SeriesStopRequested()) {
                stopped = true;
                break;
            }
            Waiter->SetStep(QStringLiteral("Instrukcja %1 z %2").arg(i + 1).arg(statements.size()));
            const std::string statement(text.substr(statements[i].begin, statements[i].end - statements[i].begin));
            ResultPages::Page page = previous;
            if (i > 0) {
                // A driver that runs nothing beside an open result gets the
                // earlier one read to its end first (the rows go to the cache,
                // and from there to its file as usual).
                if (DB.OneOpenResult() && !previous.query->AllFetched()) {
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
                page = Pages->Add();
            }
            if (!RunStatement(*page.query, statement)) {
                if (i > 0)
                    Pages->Close(page.sheet);
                stopped = true;
                break;
            }
            ++ran;
            previous = page;
            // Statements answered at once leave the event loop unturned: the
            // events new pages post would pile up, and Qt looks through the
            // pile at every event posted and every widget deleted. Delivered
            // now and then, not each time: each delivery lays the pages out
            // and paints the window.
            if (sinceDelivery.elapsed() >= kDeliverEveryMs) {
                QCoreApplication::sendPostedEvents();
                sinceDelivery.restart();
            }
        }
    }
    LogMmo->AppendLine(ScriptLine(CurrentTimestamp(), ran, statements.size(), stopped));
}

} // namespace vostrel
