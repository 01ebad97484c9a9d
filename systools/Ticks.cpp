// SPDX-License-Identifier: GPL-3.0-or-later
#include "systools/Ticks.h"

#ifdef _WIN32
// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <mmsystem.h>
#else
#include <time.h>
#endif

namespace vostrel {

std::uint32_t SystemTicks()
{
#ifdef _WIN32
    return timeGetTime();
#else
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms =
        static_cast<unsigned long long>(ts.tv_sec) * 1000ull + static_cast<unsigned long long>(ts.tv_nsec) / 1000000ull;
    return static_cast<std::uint32_t>(ms); // modulo 2^32, as the Windows counter wraps
#endif
}

} // namespace vostrel
