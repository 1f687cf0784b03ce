// What the profiler learns from the script host: a sample per script call
// under the method's own record, and the managed heap's figures.

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Profiler/ProfilerStatsCollection.h"
#include "Runtime/Profiler/ProfilerStatsProviders.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Scripting/ScriptingProfilerSamples.h"

#include <string>

// Drives the profiler by hand: it is initialized, enabled and given an open frame before the
// message goes out, because the samples are read straight from this thread's recorder while that
// frame is still open.
TEST_F(ScriptComponentTest, ScriptCallsAreSampledUnderScriptMethodRecords)
{
    Tovix::GameObject& go = NewObject("Profiled");
    AddScript(go, "RenderListener");
    TovixProfiler::Initialize();
    TovixProfiler* profiler = TovixProfiler::GetPtr();
    TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    ASSERT_NE(nullptr, recorder);
    profiler->SetEnabled(true);
    TovixProfiler::StartNewFrame(kProfilerGame);
    MessageData data;
    go.SendMessageAny(kBecameVisible, data);

    // Samples may carry no information, so null is skipped before the name is read. The name is
    // compared as a string, not by pointer, and with several matches the last one is kept.
    const ProfilerInformation* record = nullptr;
    for (uint32_t i = 0; i < recorder->GetUsedSamples(); ++i)
    {
        const ProfilerInformation* information = recorder->GetSamples()[i].information;
        if (information != nullptr && std::string(information->name) == "RenderListener.OnBecameVisible()")
            record = information;
    }
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(kProfilerScripts, record->group);
    EXPECT_EQ(ProfilerInformation::kFlagScriptMethod, record->flags);

    DebugStats debug;
    profiler->GetDebugStats(debug);
    EXPECT_GT(debug.m_ProfilerMemoryUsageOthers, 0);
    // Closes the frame opened above before the teardown. The checks on `record` have to come
    // before the cleanup, since it points into data that goes with the recorder.
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    TovixProfiler::Cleanup();
    // The records went with the recorder; the runtime lives on in this process.
    CleanupMonoMethodSampleCache();
}

TEST_F(ScriptComponentTest, TheManagedHeapFiguresComeFromTheRuntime)
{
    const ProfilerStatsProviders& providers = GetProfilerStatsProviders();
    ASSERT_NE(nullptr, providers.managedHeapUsed);
    ASSERT_NE(nullptr, providers.managedHeapSize);
    MemoryStats stats;
    CollectMemoryAllocationStats(stats);
    EXPECT_GT(stats.usedMono, 0u);
    EXPECT_GE(stats.reservedMono, stats.usedMono);
    // Total must be exactly the sum of the four parts, so a category left out or counted twice
    // shows up here.
    EXPECT_EQ(stats.usedGfx + stats.usedTovix + stats.usedMono + stats.usedProfiler, stats.usedTotal);
}
