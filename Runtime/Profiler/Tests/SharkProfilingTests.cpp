/*
 * Checks that a missing framework is reported once: later calls, even a direct load that fails,
 * add no second message.
 */
#include "Runtime/Profiler/SharkProfiling.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

TEST(SharkProfiling, OnlyTheFirstCallReportsTheMissingFramework)
{
    LogMessageCapture log;
    SharkBeginRemoteProfiling();
    EXPECT_EQ(1, log.CountContaining("Failed loading Shark system library"));
    SharkEndRemoteProfiling();
    SharkBeginRemoteProfiling();
    EXPECT_FALSE(LoadChudFunctionPointers());
    EXPECT_EQ(1u, log.Count());
}
