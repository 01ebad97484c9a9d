// SPDX-License-Identifier: GPL-3.0-or-later
#include "systools/Ticks.h"

#include <gtest/gtest.h>

using namespace vostrel;

TEST(Ticks, ElapsedTimeSurvivesAWrapOfTheCounter)
{
    EXPECT_EQ(ElapsedTicks(100, 116), 16u);
    // 0x10 ticks up to the wrap to zero, then 0x10 more: 0x20.
    EXPECT_EQ(ElapsedTicks(0xFFFFFFF0u, 0x00000010u), 0x20u);
    EXPECT_EQ(ElapsedTicks(0xFFFFFFFFu, 0u), 1u);
    const std::uint32_t a = SystemTicks();
    const std::uint32_t b = SystemTicks();
    // A clock stepping back would wrap to a huge difference and fail too.
    EXPECT_LT(ElapsedTicks(a, b), 1000u);
}
