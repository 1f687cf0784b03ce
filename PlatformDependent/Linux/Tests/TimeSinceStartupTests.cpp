#include "PlatformDependent/Linux/TimeSinceStartup.h"

#include <gtest/gtest.h>

namespace
{
double FixedClock() { return 42.5; }
}

TEST(TimeSinceStartup, NeverRunsBackwardsAndCanBeReplaced)
{
    double previous = GetTimeSinceStartup();
    EXPECT_GE(previous, 0.0);
    for (int i = 0; i < 1000; ++i)
    {
        const double now = GetTimeSinceStartup();
        ASSERT_GE(now, previous);
        previous = now;
    }
    SetTimeSinceStartupSource(&FixedClock);
    EXPECT_EQ(42.5, GetTimeSinceStartup());
    SetTimeSinceStartupSource(nullptr);
    EXPECT_GE(GetTimeSinceStartup(), previous);
}
