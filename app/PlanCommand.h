// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plan commands: Ctrl+E explains the statement without running it,
// Ctrl+Shift+E runs it and shows what really happened. Each runs like F9
// (connect first if needed, the progress window, the error box and the
// history's failure line on an error, the history's entry with the
// explaining statement) into a query of its own, so that "Dane" keeps its
// result, and shows the plan on the "Plan" page, which comes beside
// "Historia" with the first plan: the window starts with its three pages.
#include "workbench/engine/Query.h"

#include <string>

namespace vostrel {

class StatementRunner;
class TDatabase;
class TPageControl;
class TPlanPage;

class PlanCommand {
public:
    PlanCommand(TDatabase& db, StatementRunner& runner, TPageControl* pages);

    // The plan of text on the connected engine; false when none was shown.
    bool Explain(const std::string& text, bool withExecution);
    // The "Plan" page, once a plan has been shown; null before.
    TPlanPage* Page() const { return page_; }

private:
    TDatabase& db_;
    StatementRunner& runner_;
    TPageControl* pages_;
    TPlanPage* page_ = nullptr;
    TQuery query_;
};

} // namespace vostrel
