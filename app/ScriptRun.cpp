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

#include <QTabBar>

#include <limits>

namespace vostrel {

void TMainForm::acScriptExecute()
{
    TSqlEditor* editor = SQLMmo->Editor();
    const std::string text = (editor->hasSelectedText() ? editor->selectedText() : editor->text()).toStdString();
    const std::vector<TextRange> statements = Statements(text);
    Pages->CloseFurther();
    if (statements.empty() || !EnsureConnected())
        return;

    // A tab bar lays out all its tabs at every insertion: with many result
    // pages it is hidden meanwhile and lays them out once at the end.
    struct Series {
        TEventLoopWaiter& waiter;
        QTabBar* tabs;
        Series(TEventLoopWaiter& w, QTabBar* bar) : waiter(w), tabs(bar)
        {
            waiter.BeginSeries();
            if (tabs)
                tabs->hide();
        }
        ~Series()
        {
            if (tabs)
                tabs->show();
            waiter.EndSeries();
        }
    };
    constexpr std::size_t kLayoutOnceAbove = 20;
    std::size_t ran = 0;
    bool stopped = false;
    {
        Series series(*Waiter, statements.size() > kLayoutOnceAbove ? PageControl1->tabBar() : nullptr);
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
                    try {
                        previous.query->FetchMore(std::numeric_limits<std::size_t>::max());
                        previous.model->TakeNewRows();
                    } catch (const std::exception& e) {
                        previous.model->TakeNewRows();
                        ReportFailure(e.what());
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
        }
    }
    LogMmo->AppendLine(ScriptLine(CurrentTimestamp(), ran, statements.size(), stopped));
}

} // namespace vostrel
