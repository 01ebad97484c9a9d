// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that runs until the test lets it go: a driver call that never ends by
// itself, or a job queued on an engine thread that holds it.
#include <condition_variable>
#include <mutex>

namespace vostrel::test {

struct Blocker {
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    void Block()
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return released; });
    }
    void Release()
    {
        std::lock_guard lock(mutex);
        released = true;
        cv.notify_all();
    }
};

} // namespace vostrel::test
