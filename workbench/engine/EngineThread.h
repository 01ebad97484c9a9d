// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A connection's own thread. Every ODBC call on a connection and on its
// statements runs there, in the order it was handed over, so that the
// window's thread only hands work over and waits for the answer while it goes
// on answering the user. The one call made from elsewhere is SQLCancel, and
// that from a short-lived thread of its own, since a driver manager that
// serialises calls may hold it until the running call ends.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vostrel {

// What a call does, for the progress window; the last two are work nobody
// waits for, which a call queued behind it may have to wait out.
enum class EngineWork { Connect, Execute, Fetch, Export, Copy, Sort, Find, Sum, Release, Disconnect };

class EngineThread;

// One piece of work handed to an engine thread, shared by the thread that
// waits for it and the engine thread that does it.
class EngineCall : public std::enable_shared_from_this<EngineCall> {
public:
    // How long a cancel may go unanswered before the connection may be given up.
    static constexpr std::chrono::milliseconds kCancelGrace{3000};
    // How long a single fetch call must have run before it is interrupted:
    // between calls the engine stops by itself, and an interrupted cursor
    // cannot go on.
    static constexpr std::chrono::milliseconds kFetchInterruptDelay{1000};

    explicit EngineCall(EngineWork work) : work_(work) {}
    EngineCall(const EngineCall&) = delete;
    EngineCall& operator=(const EngineCall&) = delete;

    EngineWork Work() const { return work_; }
    // The engine thread has begun the call (a call queued behind other work has not).
    bool Started() const { return started_.load(std::memory_order_relaxed); }
    // While the call has not begun: what the engine thread runs before it.
    std::optional<EngineWork> WaitingFor() const;

    // --- the waiting side ---
    // Finished: the engine has done the work (or failed at it).
    bool Finished() const;
    // Finished or abandoned: a wait returns at once.
    bool Ended() const { return ended_.load(std::memory_order_acquire); }
    // Waits until the call has finished or was abandoned, at most timeout;
    // true when it has ended either way.
    bool WaitFor(std::chrono::milliseconds timeout) const;
    void Wait() const;
    // Called once, on the engine thread (or here, at once, when the call has
    // ended already), when the call finishes or is abandoned. An empty
    // function stops the notice; after that returns, it is never called.
    void OnEnd(std::function<void()> notify);
    // Rows fetched so far by this call.
    std::size_t Rows() const { return rows_.load(std::memory_order_relaxed); }

    // Asks the engine to stop: it stops between driver calls by itself, and
    // the driver call in progress is interrupted (SQLCancel). A connect
    // cannot be interrupted: cancelling it gives it up.
    void Cancel();
    // true once a cancel was asked for: the engine side stops before the next driver call.
    bool CancelRequested() const { return cancel_.load(std::memory_order_relaxed); }
    // The cancel was asked for at least grace ago and the call is still running.
    bool CancelUnanswered(std::chrono::steady_clock::duration grace = kCancelGrace) const;
    // Stops waiting for the call: the waiter returns, and the engine thread
    // is left to finish the call and free its handles on its own.
    void Abandon();
    bool Abandoned() const;

    // Rethrows the error the work ended with, if any; the call gives it up,
    // so that only the thread that catches it holds it.
    void RethrowError();

    // --- the engine side ---
    void AddRows(std::size_t n) { rows_.fetch_add(n, std::memory_order_relaxed); }
    // While a driver call that may take long runs, action interrupts it. It
    // is run at most once, on a thread of its own. rowLoop: the engine looks
    // at the cancel between rows, and the interrupt waits kFetchInterruptDelay
    // for it to stop by itself (a fetch's and an export's always do), since
    // a cancel between two driver calls ends the cursor (the driver manager
    // takes it for SQLFreeStmt(SQL_CLOSE)).
    void ArmInterrupt(std::function<void()> action, bool rowLoop = false);
    // Returns once no interrupt runs any more: the handle it used may then be freed.
    void DisarmInterrupt();
    void Finish(std::exception_ptr error);

private:
    using Clock = std::chrono::steady_clock;
    bool EndedLocked() const { return finished_ || abandoned_; }
    void EndLocked(std::unique_lock<std::mutex>& lock);
    void StartCanceller();
    void RunCanceller();

    friend class EngineThread;
    const EngineWork work_;
    std::weak_ptr<const EngineThread> engine_;
    std::atomic<bool> started_{false};
    std::atomic<std::size_t> rows_{0};
    std::atomic<bool> cancel_{false};
    // Finished or abandoned, for a waiter's look before it sleeps.
    std::atomic<bool> ended_{false};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool finished_ = false;
    bool abandoned_ = false;
    bool notified_ = false;
    std::exception_ptr error_;
    std::function<void()> notify_;
    int notifying_ = 0;
    Clock::time_point cancelTime_{};
    bool cancellerStarted_ = false;
    std::function<void()> interrupt_;
    Clock::time_point armedAt_{};
    bool interruptRowLoop_ = false;
    bool interruptFired_ = false;
    bool interruptRunning_ = false;
};

// The thread and its queue. It lives while work is queued or running, even
// when its owner has let go of it.
class EngineThread : public std::enable_shared_from_this<EngineThread> {
public:
    static std::shared_ptr<EngineThread> Start();
    ~EngineThread();
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    // Hands job to the thread; the returned call tells when it has run. An
    // exception leaving job is kept on the call.
    std::shared_ptr<EngineCall> Post(EngineWork work, std::function<void(EngineCall&)> job);
    // Work nobody waits for (freeing a statement, disconnecting); it runs in
    // order with the rest and its failures are ignored. what says what it is
    // to a call queued behind it.
    void PostAndForget(std::function<void()> job, EngineWork what = EngineWork::Release);
    // Work nobody waits for that may run at any later moment (giving back the
    // memory of rows): it runs only while nothing else is queued, so that
    // every call handed over meanwhile goes before it.
    void PostWhenIdle(std::function<void()> job);
    // What the thread runs now; nothing while it waits for work.
    std::optional<EngineWork> Running() const;
    // No more work will come: the thread ends once the queue is empty. Waits
    // up to timeout for that; true when the thread has ended.
    bool Stop(std::chrono::milliseconds timeout);
    bool OnThisThread() const;

private:
    EngineThread() = default;
    void Run();
    struct Job {
        EngineWork what;
        std::function<void()> run;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::deque<std::function<void()>> idleQueue_;
    std::optional<EngineWork> running_;
    // Counts what was handed over (and the stop), for the thread's look before it sleeps.
    std::atomic<std::size_t> posted_{0};
    bool stopping_ = false;
    bool ended_ = false;
    std::atomic<std::thread::id> threadId_{};
    std::thread thread_;
};

// How the calling thread waits for a call. The window keeps its event loop
// turning and shows the progress; everything else simply blocks.
class EngineWaiter {
public:
    virtual ~EngineWaiter() = default;
    // Returns once call has finished or was abandoned.
    virtual void Wait(EngineCall& call) = 0;
};

// Blocks until the call ends.
class BlockingWaiter : public EngineWaiter {
public:
    void Wait(EngineCall& call) override { call.Wait(); }
    static BlockingWaiter& Instance();
};

} // namespace vostrel
