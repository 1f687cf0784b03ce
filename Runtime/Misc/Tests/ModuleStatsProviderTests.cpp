#include <gtest/gtest.h>

#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Profiler/ProfilerStatsCollection.h"
#include "Runtime/Profiler/ProfilerStatsProviders.h"

// The profiler reads the audio, 3D and 2D physics figures through what the
// modules register, for exactly as long as they are registered. Without a
// manager or a 2D world the figures stay as they were.
TEST(ModuleStatsProviders, RegisteredWithTheModulesAndClearedAtTheirCleanUp)
{
    RegisterAvailableModules();
    const ProfilerStatsProviders& providers = GetProfilerStatsProviders();
    EXPECT_NE(nullptr, providers.audio);
    EXPECT_NE(nullptr, providers.physics);
    EXPECT_NE(nullptr, providers.physics2D);

    AllProfilerStats stats;
    stats.audioStats.playingSources = 21;
    stats.physicsStats.activeRigidbodies = 22;
    stats.physics2DStats.totalBodies = 23;
    CollectProfilerStats(stats);
    EXPECT_EQ(21, stats.audioStats.playingSources);
    EXPECT_EQ(22, stats.physicsStats.activeRigidbodies);
    EXPECT_EQ(23, stats.physics2DStats.totalBodies);

    CleanupAvailableModules();
    EXPECT_EQ(nullptr, providers.audio);
    EXPECT_EQ(nullptr, providers.physics);
    EXPECT_EQ(nullptr, providers.physics2D);
}
