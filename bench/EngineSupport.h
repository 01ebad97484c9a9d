#pragma once
// What the programs measuring our side share: the error report. They connect
// as the window does, with vostrel::ConnectAs.
#include "bench/BenchSupport.h"

#include "workbench/engine/Database.h"

#include <exception>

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

} // namespace bench
