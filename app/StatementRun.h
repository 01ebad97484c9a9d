// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running one statement into a result page, the one way every command does
// it (F9, Ctrl+Enter, each statement of F5): connect first when the
// connection is closed, open timed on the engine thread, the history's
// entry, then the views that follow the pages ("Struktura"); a failure goes
// to the error box and then to the history's failure line.
#include "app/ResultPages.h"
#include "systools/Ticks.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vostrel {

class TDatabase;
class TMemo;
class TScriptGate;

class StatementRunner {
public:
    // connect runs the Connect command as its button does (it reports its
    // own failure); errorBox shows a message in the error box over the window.
    StatementRunner(TDatabase& db, ResultPages& pages, TMemo& history, TickSource ticks, std::function<void()> connect,
                    std::function<void(std::string_view)> errorBox);

    // The Execute command for text: the pages beside "Dane" close, and the
    // statement runs into "Dane". False when it did not run or failed.
    bool Run(const std::string& text);
    // The statement into page, which stays where it is among the pages (or
    // is a page of its caller's own, with its own query); the editor is not
    // read, and the other pages stay. False when it did not run or failed.
    bool RunInto(const ResultPages::Page& page, const std::string& text);

    // Connects first when the connection is closed; false when it stays closed.
    bool EnsureConnected();

    // RunInto in two halves, for a script: the open handed over under the
    // script's gate as its statement index (Start never throws), and later
    // waited for. The connection is open already.
    enum class Outcome { Ran, NotRun, Failed };
    void Start(const ResultPages::Page& page, const std::string& text, std::shared_ptr<TScriptGate> gate,
               std::size_t index);
    Outcome Finish(const ResultPages::Page& page, const std::string& text);

    // A failed run, export or fetch: the error box, then the history's
    // failure line (after the entries a script holds back).
    void ReportFailure(std::string_view message);

private:
    TDatabase& db_;
    ResultPages& pages_;
    TMemo& history_;
    TickSource ticks_;
    std::function<void()> connect_;
    std::function<void(std::string_view)> errorBox_;
};

} // namespace vostrel
