// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/engine/EngineThread.h"

#include "systools/Exception.h"
#include "workbench/engine/DatabaseError.h"

#include <thread>
#include <utility>

namespace vostrel {

namespace {
// An error of the engine thread as a new object with buffers of its own: the
// one thrown there is released there, the copy by the thread that catches it.
std::exception_ptr CopyForAnotherThread(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EDatabaseError& e) {
        return std::make_exception_ptr(EDatabaseError(std::string(e.what()), e.Records()));
    } catch (const std::exception& e) {
        return std::make_exception_ptr(Exception(std::string(e.what())));
    } catch (...) {
        return std::make_exception_ptr(Exception("Unknown error"));
    }
}

// How long a thread that waits for the other one looks before it sleeps.
constexpr std::chrono::microseconds kSpin{50};

// Looks at ready for a moment before the caller sleeps: an answer that comes
// within it costs neither thread a sleep and a wake-up through the system
// (a script's statements each wait for one, the engine for the next
// statement, the window for the result). Not on a single processor, where
// the other thread cannot run meanwhile.
template <class Ready>
bool ReadyWithinSpin(Ready ready)
{
    static const bool worthIt = std::thread::hardware_concurrency() > 1;
    if (!worthIt)
        return ready();
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (unsigned i = 1;; ++i) {
        if (ready())
            return true;
        if (i % 64 == 0 && std::chrono::steady_clock::now() >= until)
            return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
}
} // namespace

bool EngineCall::Finished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

bool EngineCall::WaitFor(std::chrono::milliseconds timeout) const
{
    if (timeout.count() > 0 && ReadyWithinSpin([this] { return ended_.load(std::memory_order_acquire); }))
        return true;
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return EndedLocked(); });
}

void EngineCall::Wait() const
{
    if (ReadyWithinSpin([this] { return ended_.load(std::memory_order_acquire); }))
        return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return EndedLocked(); });
}

void EngineCall::OnEnd(std::function<void()> notify)
{
    std::unique_lock lock(mutex_);
    if (!notify) {
        notify_ = nullptr;
        // A notice already on its way finishes before the caller goes on.
        changed_.wait(lock, [this] { return notifying_ == 0; });
        return;
    }
    notify_ = std::move(notify);
    if (EndedLocked() && !notified_)
        EndLocked(lock);
}

void EngineCall::EndLocked(std::unique_lock<std::mutex>& lock)
{
    ended_.store(true, std::memory_order_release);
    changed_.notify_all();
    if (notified_ || !notify_)
        return;
    notified_ = true;
    const std::function<void()> notify = notify_;
    ++notifying_;
    lock.unlock();
    notify();
    lock.lock();
    --notifying_;
    changed_.notify_all();
}

void EngineCall::Finish(std::exception_ptr error)
{
    std::unique_lock lock(mutex_);
    error_ = std::move(error);
    finished_ = true;
    EndLocked(lock);
}

void EngineCall::Abandon()
{
    std::unique_lock lock(mutex_);
    if (EndedLocked())
        return;
    abandoned_ = true;
    EndLocked(lock);
}

bool EngineCall::Abandoned() const
{
    std::lock_guard lock(mutex_);
    return abandoned_;
}

void EngineCall::RethrowError()
{
    std::exception_ptr error;
    {
        std::lock_guard lock(mutex_);
        error = std::exchange(error_, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}

void EngineCall::Cancel()
{
    cancel_.store(true, std::memory_order_relaxed);
    std::unique_lock lock(mutex_);
    if (finished_)
        return;
    if (cancelTime_ == Clock::time_point{})
        cancelTime_ = Clock::now();
    if (work_ == EngineWork::Connect) {
        // Nothing interrupts a connect that waits for the server.
        if (!abandoned_) {
            abandoned_ = true;
            EndLocked(lock);
        }
        return;
    }
    if (!cancellerStarted_) {
        cancellerStarted_ = true;
        std::thread([self = shared_from_this()] { self->RunCanceller(); }).detach();
    }
}

bool EngineCall::CancelUnanswered(Clock::duration grace) const
{
    std::lock_guard lock(mutex_);
    return cancelTime_ != Clock::time_point{} && !finished_ && Clock::now() - cancelTime_ >= grace;
}

void EngineCall::ArmInterrupt(std::function<void()> action, bool rowLoop)
{
    std::lock_guard lock(mutex_);
    interrupt_ = std::move(action);
    interruptRowLoop_ = rowLoop;
    interruptFired_ = false;
    // Only a canceller, started by a cancel, looks at what is armed; waking
    // the caller waiting for the call's end at every open would have it
    // scheduled for nothing.
    if (cancellerStarted_)
        changed_.notify_all();
}

void EngineCall::DisarmInterrupt()
{
    std::unique_lock lock(mutex_);
    interrupt_ = nullptr;
    changed_.wait(lock, [this] { return !interruptRunning_; });
}

void EngineCall::RunCanceller()
{
    // A fetch loop (an export's, an open's first rows too) looks at the
    // cancel after every row; one that has not stopped a moment later sits
    // in a single driver call. What is armed decides, as the open goes from
    // its statement to its first rows.
    std::unique_lock lock(mutex_);
    while (!finished_) {
        const bool rowLoop = work_ == EngineWork::Fetch || work_ == EngineWork::Export || interruptRowLoop_;
        const Clock::duration delay = rowLoop ? Clock::duration(kFetchInterruptDelay) : Clock::duration::zero();
        const Clock::time_point due = cancelTime_ + delay;
        if (Clock::now() < due) {
            changed_.wait_until(lock, due);
            continue;
        }
        if (interrupt_ && !interruptFired_) {
            interruptFired_ = true;
            interruptRunning_ = true;
            const std::function<void()> action = interrupt_;
            lock.unlock();
            try {
                action();
            } catch (...) {
                // The engine still stops at its next look at the cancel.
            }
            lock.lock();
            interruptRunning_ = false;
            changed_.notify_all();
            continue;
        }
        changed_.wait(lock);
    }
}

std::shared_ptr<EngineThread> EngineThread::Start()
{
    std::shared_ptr<EngineThread> engine(new EngineThread);
    std::lock_guard lock(engine->mutex_);
    engine->thread_ = std::thread([engine] { engine->Run(); });
    return engine;
}

void EngineThread::Run()
{
    threadId_.store(std::this_thread::get_id());
    std::unique_lock lock(mutex_);
    const auto hasWork = [this] { return stopping_ || !queue_.empty() || !idleQueue_.empty(); };
    while (true) {
        if (!hasWork()) {
            const std::size_t seen = posted_.load(std::memory_order_relaxed);
            lock.unlock();
            ReadyWithinSpin([&] { return posted_.load(std::memory_order_acquire) != seen; });
            lock.lock();
        }
        changed_.wait(lock, hasWork);
        std::function<void()> job;
        if (!queue_.empty()) {
            running_ = queue_.front().what;
            job = std::move(queue_.front().run);
            queue_.pop_front();
        } else if (!idleQueue_.empty()) {
            running_ = EngineWork::Release;
            job = std::move(idleQueue_.front());
            idleQueue_.pop_front();
        } else {
            break;
        }
        lock.unlock();
        job();
        job = nullptr; // what the job held is freed here, on this thread
        lock.lock();
        running_.reset();
    }
    ended_ = true;
    changed_.notify_all();
}

std::optional<EngineWork> EngineThread::Running() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

std::optional<EngineWork> EngineCall::WaitingFor() const
{
    if (Started())
        return std::nullopt;
    const auto engine = engine_.lock();
    return engine ? engine->Running() : std::nullopt;
}

bool EngineThread::OnThisThread() const { return threadId_.load() == std::this_thread::get_id(); }

std::shared_ptr<EngineCall> EngineThread::Post(EngineWork work, std::function<void(EngineCall&)> job)
{
    auto call = std::make_shared<EngineCall>(work);
    call->engine_ = weak_from_this();
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            throw Exception("The connection's engine has stopped");
        posted_.fetch_add(1, std::memory_order_release);
        queue_.push_back({work, [call, job = std::move(job)] {
                              call->started_.store(true, std::memory_order_relaxed);
                              try {
                                  job(*call);
                                  call->Finish(nullptr);
                              } catch (...) {
                                  call->Finish(CopyForAnotherThread(std::current_exception()));
                              }
                          }});
    }
    changed_.notify_all();
    return call;
}

void EngineThread::PostAndForget(std::function<void()> job, EngineWork what)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        posted_.fetch_add(1, std::memory_order_release);
        queue_.push_back({what, [job = std::move(job)] {
                              try {
                                  job();
                              } catch (...) {
                              }
                          }});
    }
    changed_.notify_all();
}

void EngineThread::PostWhenIdle(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        posted_.fetch_add(1, std::memory_order_release);
        idleQueue_.push_back([job = std::move(job)] {
            try {
                job();
            } catch (...) {
            }
        });
    }
    changed_.notify_all();
}

bool EngineThread::Stop(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    stopping_ = true;
    posted_.fetch_add(1, std::memory_order_release);
    changed_.notify_all();
    if (OnThisThread())
        return false; // it ends once the job that asked has returned
    if (!changed_.wait_for(lock, timeout, [this] { return ended_; }))
        return false;
    // What the drivers' libraries keep per thread is freed as the thread
    // ends: wait for that too.
    std::thread thread = std::move(thread_);
    lock.unlock();
    if (thread.joinable())
        thread.join();
    return true;
}

EngineThread::~EngineThread()
{
    // Whoever lets go last: the thread itself when it was left to finish alone.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

BlockingWaiter& BlockingWaiter::Instance()
{
    static BlockingWaiter waiter;
    return waiter;
}

} // namespace vostrel
