// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlanCommand.h"

#include "app/PageControl.h"
#include "app/PlanPage.h"
#include "app/StatementRun.h"
#include "workbench/engine/Database.h"
#include "workbench/plan/Plan.h"

namespace vostrel {

PlanCommand::PlanCommand(TDatabase& db, StatementRunner& runner, TPageControl* pages)
    : db_(db), runner_(runner), pages_(pages), query_(db)
{}

// Two stages: the runner executes the explaining statement into query_, then ReadPlan turns that
// result into a Plan. A failure at either stage returns false before the tab is switched, so the
// user stays on the page they were on.
bool PlanCommand::Explain(const std::string& text, bool withExecution)
{
    // The engine is known once connected: how it explains is its own.
    if (!runner_.EnsureConnected())
        return false;
    std::string explaining;
    try {
        explaining = ExplainStatement(db_.Dbms(), text, withExecution);
    } catch (const std::exception& e) {
        runner_.ReportFailure(e.what());
        return false;
    }
    if (!runner_.RunInto(ResultPages::Page{&query_, nullptr, nullptr}, explaining))
        return false;
    try {
        Plan plan = ReadPlan(db_.Dbms(), withExecution, query_);
        // The result is needed only while ReadPlan runs, so query_ is closed before the page is
        // touched; the catch below closes it on the failing path.
        query_.Close();
        // The page is made only after a plan has been read, so a failed first attempt adds no tab;
        // later plans reuse it.
        if (!page_) {
            page_ = new TPlanPage(pages_);
            pages_->addTab(page_, QStringLiteral("Plan"));
        }
        page_->ShowPlan(std::move(plan));
    } catch (const std::exception& e) {
        query_.Close();
        runner_.ReportFailure(e.what());
        return false;
    }
    pages_->setCurrentWidget(page_);
    return true;
}

} // namespace vostrel
