#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/profiler.h>
#include <atomic>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingProfiler_Mono.h"
#include "Runtime/Scripting/Tests/ScriptingTestRuntime.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
std::atomic<int> gCollectionStarts{0};
std::atomic<int> gTrackedAllocations{0};
MonoClass* gTrackedClass = nullptr;

void CountCollection(MonoProfiler*, int event, int)
{
    if (event == MONO_GC_EVENT_START)
        ++gCollectionStarts;
}

void CountAllocation(MonoProfiler*, MonoObject*, MonoClass* klass)
{
    if (klass == gTrackedClass)
        ++gTrackedAllocations;
}

// The process's runtime was started with the frame profiler's hooks: these
// replace them for the rest of the test process, which records no frames.
TEST(ScriptingProfiler, TheEventMaskSwitchesInstalledHooks)
{
    const int startMask = scripting_profiler_get_events();
    EXPECT_NE(0, startMask & kScriptingProfileGC);
    gTrackedClass = GetTestClass("Counter");
    scripting_profiler_install_gc(CountCollection, nullptr);
    // Too late to switch allocation reports on, but start-up already did.
    EXPECT_FALSE(scripting_profiler_install_allocation(CountAllocation));

    struct Case
    {
        int mask;
        bool collections, allocations;
    } cases[] = {
        {kScriptingProfileGC | kScriptingProfileAllocations, true, true},
        {kScriptingProfileGC, true, false},
        {kScriptingProfileAllocations, false, true},
        {kScriptingProfileNone, false, false},
    };
    for (const Case& c : cases)
    {
        scripting_profiler_set_events(c.mask);
        gCollectionStarts = 0;
        gTrackedAllocations = 0;
        scripting_object_new(gTrackedClass);
        mono_gc_collect(0);
        EXPECT_EQ(c.collections, gCollectionStarts > 0) << c.mask;
        EXPECT_EQ(c.allocations ? 1 : 0, gTrackedAllocations.load()) << c.mask;
    }
    scripting_profiler_set_events(startMask);
}

TEST(ScriptingProfiler, InstallsOnce)
{
    LogMessageCapture capture;
    EXPECT_FALSE(scripting_profiler_install(nullptr, nullptr));
    EXPECT_TRUE(capture.Contains("The scripting profiler is already installed"));
}
} // namespace
