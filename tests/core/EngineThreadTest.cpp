// SPDX-License-Identifier: GPL-3.0-or-later
// The engine thread on its own: work runs there in order, errors come back
// to the waiting thread, a cancel interrupts only what is running and only
// from a thread of its own, and an abandoned call lets the waiter go.
#include "workbench/engine/EngineThread.h"
#include "systools/Exception.h"
#include "tests/support/Blocker.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace vostrel;
using namespace std::chrono_literals;
using vostrel::test::Blocker;

TEST(EngineThreadTest, WorkRunsInOrderOnOneOtherThreadAndErrorsComeBack)
{
    auto engine = EngineThread::Start();
    std::vector<int> order;
    std::thread::id first, second;
    engine->PostAndForget([&] {
        order.push_back(1);
        first = std::this_thread::get_id();
    });
    auto call = engine->Post(EngineWork::Execute, [&](EngineCall&) {
        order.push_back(2);
        second = std::this_thread::get_id();
        throw Exception("no such table: x");
    });
    BlockingWaiter::Instance().Wait(*call);
    ASSERT_TRUE(call->Finished());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, std::this_thread::get_id());
    try {
        call->RethrowError();
        FAIL() << "the error was lost";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "no such table: x");
    }
    EXPECT_TRUE(engine->Stop(5s));
    EXPECT_THROW(engine->Post(EngineWork::Execute, [](EngineCall&) {}), Exception);
}

TEST(EngineThreadTest, ACancelInterruptsTheRunningCallFromAThreadOfItsOwn)
{
    auto engine = EngineThread::Start();
    Blocker driver;
    std::thread::id engineThread, interruptThread;
    auto call = engine->Post(EngineWork::Execute, [&](EngineCall& c) {
        engineThread = std::this_thread::get_id();
        c.ArmInterrupt([&] {
            interruptThread = std::this_thread::get_id();
            driver.Release();
        });
        driver.Block();
        c.DisarmInterrupt();
        if (c.CancelRequested())
            throw Exception("canceling statement due to user request");
    });
    EXPECT_FALSE(call->WaitFor(100ms));
    call->Cancel();
    ASSERT_TRUE(call->WaitFor(5s));
    EXPECT_NE(interruptThread, engineThread);
    EXPECT_NE(interruptThread, std::this_thread::get_id());
    EXPECT_THROW(call->RethrowError(), Exception);
    EXPECT_FALSE(call->CancelUnanswered(0ms));
    EXPECT_TRUE(engine->Stop(5s));
}

TEST(EngineThreadTest, AFetchIsInterruptedOnlyWhenItDoesNotStopByItself)
{
    auto engine = EngineThread::Start();
    std::atomic<int> interrupts{0};
    // A loop that looks at the cancel between rows stops without an interrupt.
    auto loop = engine->Post(EngineWork::Fetch, [&](EngineCall& c) {
        c.ArmInterrupt([&] { ++interrupts; });
        while (!c.CancelRequested()) {
            c.AddRows(1);
            std::this_thread::sleep_for(1ms);
        }
        c.DisarmInterrupt();
    });
    std::this_thread::sleep_for(50ms);
    loop->Cancel();
    ASSERT_TRUE(loop->WaitFor(5s));
    EXPECT_GT(loop->Rows(), 0u);
    std::this_thread::sleep_for(EngineCall::kFetchInterruptDelay + 200ms);
    EXPECT_EQ(interrupts, 0);

    // One stuck in a single driver call gets the interrupt after a moment.
    Blocker driver;
    auto stuck = engine->Post(EngineWork::Fetch, [&](EngineCall& c) {
        c.ArmInterrupt([&] {
            ++interrupts;
            driver.Release();
        });
        driver.Block();
        c.DisarmInterrupt();
    });
    std::this_thread::sleep_for(50ms);
    const auto asked = std::chrono::steady_clock::now();
    stuck->Cancel();
    ASSERT_TRUE(stuck->WaitFor(5s));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, EngineCall::kFetchInterruptDelay);
    EXPECT_EQ(interrupts, 1);
    EXPECT_TRUE(engine->Stop(5s));
}

TEST(EngineThreadTest, DisarmingWaitsForAnInterruptStillRunning)
{
    auto engine = EngineThread::Start();
    std::atomic<bool> interruptDone{false};
    bool doneWhenDisarmed = false;
    Blocker driver;
    auto call = engine->Post(EngineWork::Execute, [&](EngineCall& c) {
        c.ArmInterrupt([&] {
            driver.Release();
            // The driver's cancel is still busy when the call it cancelled returns.
            std::this_thread::sleep_for(200ms);
            interruptDone = true;
        });
        driver.Block();
        c.DisarmInterrupt();
        doneWhenDisarmed = interruptDone;
    });
    call->Cancel();
    ASSERT_TRUE(call->WaitFor(5s));
    EXPECT_TRUE(doneWhenDisarmed);
    EXPECT_TRUE(engine->Stop(5s));
}

TEST(EngineThreadTest, AnIgnoredCancelLetsTheWaiterAbandonTheCall)
{
    auto engine = EngineThread::Start();
    Blocker driver;
    auto call = engine->Post(EngineWork::Execute, [&](EngineCall& c) {
        c.ArmInterrupt([] {}); // a driver that returns from its cancel and goes on
        driver.Block();
        c.DisarmInterrupt();
    });
    int notices = 0;
    call->OnEnd([&] { ++notices; });
    call->Cancel();
    EXPECT_FALSE(call->WaitFor(200ms));
    EXPECT_TRUE(call->CancelUnanswered(100ms));
    EXPECT_FALSE(call->CancelUnanswered(1h));
    call->Abandon();
    EXPECT_TRUE(call->WaitFor(0ms));
    EXPECT_TRUE(call->Abandoned());
    EXPECT_FALSE(call->Finished());
    EXPECT_EQ(notices, 1);
    // The thread finishes the call on its own later; the notice is not repeated.
    driver.Release();
    EXPECT_TRUE(engine->Stop(5s));
    EXPECT_TRUE(call->Finished());
    EXPECT_EQ(notices, 1);
}

TEST(EngineThreadTest, CancellingAConnectGivesItUpAtOnce)
{
    auto engine = EngineThread::Start();
    Blocker server;
    auto call = engine->Post(EngineWork::Connect, [&](EngineCall&) { server.Block(); });
    call->Cancel();
    EXPECT_TRUE(call->WaitFor(0ms));
    EXPECT_TRUE(call->Abandoned());
    server.Release();
    EXPECT_TRUE(engine->Stop(5s));
}

TEST(EngineThreadTest, CallsGoBeforeWorkForIdleMomentsAndSayWhatTheyWaitFor)
{
    auto engine = EngineThread::Start();
    Blocker release; // closing the old result, in order before the next call
    std::vector<std::string> order;
    engine->PostAndForget([&] { release.Block(); }, EngineWork::Release);
    engine->PostWhenIdle([&] { order.push_back("rows given back"); });
    auto call = engine->Post(EngineWork::Execute, [&](EngineCall&) { order.push_back("open"); });
    // Queued behind the release: not begun, and it knows what holds it.
    while (engine->Running() != EngineWork::Release)
        std::this_thread::yield();
    EXPECT_FALSE(call->Started());
    EXPECT_EQ(call->WaitingFor(), EngineWork::Release);
    release.Release();
    ASSERT_TRUE(call->WaitFor(5s));
    EXPECT_TRUE(call->Started());
    EXPECT_EQ(call->WaitingFor(), std::nullopt);
    EXPECT_TRUE(engine->Stop(5s));
    // The work for idle moments came after the call handed over after it.
    EXPECT_EQ(order, (std::vector<std::string>{"open", "rows given back"}));
}
