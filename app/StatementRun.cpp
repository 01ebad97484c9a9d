// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StatementRun.h"

#include "app/Controls.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/Query.h"
#include "workbench/texts/Texts.h"

namespace vostrel {

StatementRunner::StatementRunner(TDatabase& db, ResultPages& pages, TMemo& history, TickSource ticks,
                                 std::function<void()> connect, std::function<void(std::string_view)> errorBox)
    : db_(db), pages_(pages), history_(history), ticks_(std::move(ticks)), connect_(std::move(connect)),
      errorBox_(std::move(errorBox))
{}

bool StatementRunner::Run(const std::string& text)
{
    pages_.CloseFurther();
    return RunInto(pages_.All().front(), text);
}

bool StatementRunner::RunInto(const ResultPages::Page& page, const std::string& text)
{
    if (!EnsureConnected())
        return false;
    Start(page, text, nullptr, 0);
    return Finish(page, text) == Outcome::Ran;
}

bool StatementRunner::EnsureConnected()
{
    if (!db_.Connected())
        connect_();
    return db_.Connected();
}

void StatementRunner::Start(const ResultPages::Page& page, const std::string& text, std::shared_ptr<TScriptGate> gate,
                            std::size_t index)
{
    // Open closes the old result first (the grid empties) and gives its
    // rows back only after the open, so that nothing stands before it.
    page.query->SQL = StatementText(text);
    // A script's further pages are timed as "Dane" is.
    page.query->SetTickSource(ticks_);
    page.query->BeginOpen(std::move(gate), index);
}

StatementRunner::Outcome StatementRunner::Finish(const ResultPages::Page& page, const std::string& text)
{
    try {
        if (!page.query->EndOpen())
            return Outcome::NotRun;
        // Timed on the engine thread around the open alone.
        // The entry's three lines (header, statement, blank line) in one edit of the history.
        history_.AppendLine(HistoryHeaderLine(CurrentTimestamp(), page.query->OpenTime()) + '\n' + TrimControl(text) +
                            '\n');
        // After the entry: a view that fails leaves the entry in place, and its failure after it.
        pages_.TellResultRan(page);
        return Outcome::Ran;
    } catch (const std::exception& e) {
        ReportFailure(e.what());
        return Outcome::Failed;
    }
}

void StatementRunner::ReportFailure(std::string_view message)
{
    // The history a script holds back is there while the box is.
    history_.FlushLines();
    errorBox_(message);
    history_.AppendLine(FailureLine(CurrentTimestamp(), message));
}

} // namespace vostrel
