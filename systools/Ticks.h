// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The millisecond tick counter used to time a query's open: an unsigned
// 32-bit count that wraps at 2^32, as Windows' timeGetTime does.
#include <cstdint>
#include <functional>

namespace vostrel {

using TickSource = std::function<std::uint32_t()>;

// timeGetTime() on Windows; the monotonic clock in milliseconds, modulo 2^32, elsewhere.
std::uint32_t SystemTicks();

// The time from start to end, correct across one wrap of the counter.
constexpr std::uint32_t ElapsedTicks(std::uint32_t start, std::uint32_t end) { return end - start; }

} // namespace vostrel
