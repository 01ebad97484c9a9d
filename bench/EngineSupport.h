// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the programs measuring our side share: the error report. They connect
// as the window does, with vostrel::ConnectAs.
#include "bench/BenchSupport.h"

#include "workbench/engine/Database.h"

#include <exception>
#include <future>

namespace bench {

// Runs a program's body; an error ends it with its message and status 1.
template <class Body>
int Guarded(Body&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Returns once db's engine thread has done all it was given (a closed
// result's close among it). first_screen's repeats settle the previous
// result's close before timing the next open: the plain program frees its
// statement after its timer stops, so the two time the same work.
inline void Settle(vostrel::TDatabase& db)
{
    std::promise<void> done;
    std::future<void> settled = done.get_future();
    db.ForgetWhenIdle([&done] { done.set_value(); });
    settled.wait();
}

} // namespace bench
