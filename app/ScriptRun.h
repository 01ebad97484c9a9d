// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// F5: the statements of a text run one after another as the Execute command
// runs one (StatementRunner), each result on a page of its own, under one
// progress window. Statements are handed to the engine thread a few ahead
// of the one whose result the window takes in, under a gate that keeps
// every statement after a failure or a stop from running; the history
// ends with the script's line.
#include "app/ResultPages.h"
#include "workbench/sqltext/StatementAtCaret.h"

#include <QElapsedTimer>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vostrel {

class StatementRunner;
class TDatabase;
class TEventLoopWaiter;
class TMemo;
class TScriptGate;

// One run of a script: made for it, and Run once.
class ScriptRun {
public:
    ScriptRun(StatementRunner& runner, ResultPages& pages, TDatabase& db, TMemo& history, TEventLoopWaiter& waiter);
    ~ScriptRun();

    struct Summary {
        std::size_t ran = 0;
        std::size_t statements = 0;
        bool stopped = false;
    };
    // The pages beside "Dane" close, the connection opens when it is closed,
    // and text's statements run; the first failure or Przerwij stops the
    // rest. A text without statements, or a connection that stays closed,
    // runs nothing and writes no script line.
    Summary Run(const std::string& text);

private:
    struct HandedOver {
        ResultPages::Page page;
        std::string statement;
    };

    // Statement i, step by step: false when the script stops there.
    bool Step(std::size_t i);
    // Przerwij and the gate: whether anything is left to take in.
    bool MayGoOn(std::size_t i);
    // A driver that runs nothing beside an open result: the result before
    // i is read to its end first.
    bool ReadPreviousToItsEnd(std::size_t i);
    // Statements up to i + ahead_ go to the engine thread under the gate.
    void HandOverAhead(std::size_t i);
    // The next result: waited for, its history entry, its page.
    bool TakeInNext();
    // The events the pages post, let through now and then.
    void DeliverNowAndThen();
    // The statements from index from on that have not begun never run, and
    // the one the engine runs now is interrupted.
    void StopFrom(std::size_t from);
    // Handed over and not taken in: they do not run, and their pages go.
    void DropHandedOver();

    StatementRunner& runner_;
    ResultPages& pages_;
    TDatabase& db_;
    TMemo& history_;
    TEventLoopWaiter& waiter_;

    std::string text_;
    std::vector<TextRange> statements_;
    std::size_t ahead_ = 0;
    std::shared_ptr<TScriptGate> gate_;
    std::deque<HandedOver> handedOver_;
    // The next statement to hand over.
    std::size_t next_ = 0;
    ResultPages::Page previous_;
    QElapsedTimer sinceDelivery_;
    Summary summary_;
};

} // namespace vostrel
