// Statistics records, their text forms, and GPU timing through a fake device.
#include <gtest/gtest.h>

#include <deque>
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/ProfilerGfxDevice.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Profiler/ProfilerStatsCollection.h"
#include "Runtime/Profiler/ProfilerStatsProviders.h"
#include "Runtime/Profiler/TovixProfiler.h"

// usedTotal is written in whole kilobytes with the remainder dropped: 1535 / 1024 gives 1. The
// class counts start after 29 fixed words, so the second check begins there.
TEST(ProfilerStats, MemoryBlockInKilobytesAndSparseClassList)
{
    MemoryStats stats;
    stats.usedTotal = 1535;
    stats.classCount.assign(22, 0);
    stats.classCount[1] = 3;
    stats.classCount[21] = 2;
    ProfilerWordArray words;
    stats.Serialize(words);
    EXPECT_EQ(1u, words[0]);
    // 22 is the length of the class table. Then come index and count pairs for the nonzero
    // entries, class 1 with 3 and class 21 with 2, and uint32_t(-1) ends the list.
    EXPECT_EQ((std::vector<uint32_t>{22, 1, 3, 21, 2, uint32_t(-1)}),
              std::vector<uint32_t>(words.begin() + 29, words.end()));
}

TEST(ProfilerStats, TextForms)
{
    DrawStats draw;
    draw.screenWidth = 1024;
    draw.screenHeight = 768;
    draw.screenFSAA = 1;
    EXPECT_EQ("1024x768", draw.GetScreenResString());
    draw.screenFSAA = 4;
    EXPECT_EQ("1024x768 4xAA", draw.GetScreenResString());

    // The unit is picked from the value before rounding. 999999 is still below a million, so it
    // prints in thousands and rounds up to 1000.0k, not to 1.0M.
    struct Short { int32_t value; const char* text; } shorts[] = {
        {999, "999"}, {1000, "1.0k"}, {999999, "1000.0k"}, {1000000, "1.0M"}};
    for (const Short& s : shorts)
    {
        draw.triangles = s.value;
        std::string text = draw.ToString();
        EXPECT_NE(std::string::npos, text.find(std::string("Tris: ") + s.text + " \t")) << text;
    }
    EXPECT_EQ(0u, draw.ToString().find("Draw Calls: 0 \tTris: "));

    // Below 100000 ns the count itself is printed. From there on the text is milliseconds with
    // four decimals, cut off and not rounded: 123456 ns is 0.123456 ms and gives 0.1234, where
    // rounding would give 0.1235.
    struct Small { uint64_t ns; const char* text; } smalls[] = {
        {99999, "99999 nano"}, {100000, "0.1000"}, {123456, "0.1234"}, {12345678, "12.3456"}};
    for (const Small& s : smalls)
        EXPECT_EQ(s.text, GetFormattedSmallTime(s.ns));

    DebugStats debug;
    debug.m_ProfilerMemoryUsage = 100;
    debug.m_ProfilerMemoryUsageOthers = 2048;
    EXPECT_EQ("Profiler Memory: 100 B\nProfiler Memory Misc: 2.0 KB\n", debug.ToString());
    MemoryStats memory;
    EXPECT_EQ(0u, memory.ToString().find("Used Total: 0 B   Tovix: 0 B   "));
}

TEST(ProfilerStats, NamedStatisticsTable)
{
    ProfilerArray<StatisticsProperty> properties;
    InitializeStatisticsProperties(properties);
    // The names pin fixed positions because the value checks below address entries by index. An
    // entry inserted in the middle would shift the ones after it.
    ASSERT_EQ(80u, properties.size());
    EXPECT_STREQ("Rendering", properties[0].name);
    EXPECT_STREQ("SelectedRendering", properties[1].name);
    EXPECT_STREQ("PostProcess", properties[22].name);
    EXPECT_STREQ("Draw Calls", properties[26].name);
    EXPECT_STREQ("Solve TOI Time", properties[79].name);

    AllProfilerStats stats;
    stats.chartSample.values[9] = 33; // post-process
    stats.drawStats.usedTextureBytes = 4096;
    stats.memoryStats.totalObjectsCount = 17;
    // The three entries read from different parts of the record: a chart value, a draw figure and
    // a memory figure. Each source holds a different number, so a lookup that lands in the wrong
    // place is noticed.
    EXPECT_EQ(33, GetStatisticsValue(stats, properties[22]));
    EXPECT_EQ(4096, GetStatisticsValue(stats, properties[30]));
    EXPECT_EQ(17, GetStatisticsValue(stats, properties[34]));
    int shown = 0;
    for (const StatisticsProperty& p : properties)
        shown += p.shown ? 1 : 0;
    EXPECT_EQ(6 + 7 + 3 + 5 + 4 + 2 + 8, shown);
}

namespace
{
// A timer query whose answers the test scripts.
struct FakeQuery : GfxTimerQuery
{
    // Each GetElapsed call uses up one answer, front first. Once none is left the query reports
    // kNotReady, so a query without a script stays pending.
    std::deque<uint64_t> answers;
    int measured = 0;
    void Measure() override { measured++; }
    // The argument is ignored, so a caller that asks to wait gets the next scripted answer at once
    // instead of blocking.
    uint64_t GetElapsed(uint32_t) override
    {
        if (answers.empty())
            return kNotReady;
        uint64_t a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Counts queries made and deleted, so a test can check that none is left over, and keeps the kind
// of each notice in order of arrival. The value sent with a notice is dropped.
struct FakeDevice : ProfilerGfxDevice
{
    bool timerQueries = true;
    int created = 0, deleted = 0;
    std::vector<int> notices;
    bool HasTimerQueries() const override { return timerQueries; }
    GfxTimerQuery* CreateTimerQuery() override
    {
        created++;
        return new FakeQuery();
    }
    void DeleteTimerQuery(GfxTimerQuery* q) override
    {
        deleted++;
        delete q;
    }
    void BeginTimerQueries() override {}
    void EndTimerQueries() override {}
    void ProfileControl(GfxProfileControl kind, int32_t) override { notices.push_back(kind); }
    void CollectDrawStats(DrawStats& stats) override { stats.drawCalls = 5; }
};

// Installs the fake device around each test. TearDown frees the pooled queries while the device is
// still set, since they are deleted through it, and then clears the pointer because the device is
// destroyed with the fixture.
class GPUTimingTest : public ::testing::Test
{
protected:
    void SetUp() override { SetProfilerGfxDevice(&device); }
    void TearDown() override
    {
        ProfilerFrameData::FreeAllTimerQueries();
        SetProfilerGfxDevice(nullptr);
    }
    // An unresolved sample: the query is still attached and the time is -1 until an answer
    // arrives.
    ProfilerData::GPUTime Sample(FakeQuery* q) { return ProfilerData::GPUTime{0, q, -1, 0}; }
    FakeDevice device;
};
}

// Polls without waiting. The unanswered query stays with its sample for the next poll, while
// kInvalid is a final answer, so that query goes back to the pool.
TEST_F(GPUTimingTest, PollKeepsPendingQueriesAndReturnsAnswered)
{
    FakeQuery* late = static_cast<FakeQuery*>(ProfilerFrameData::AllocTimerQuery());
    FakeQuery* never = static_cast<FakeQuery*>(ProfilerFrameData::AllocTimerQuery());
    never->answers = {GfxTimerQuery::kInvalid};
    ProfilerArray<ProfilerData::GPUTime> samples{Sample(late), Sample(never)};
    EXPECT_TRUE(GPUProfiler::CollectGPUTime(samples, false));
    EXPECT_EQ(-1, samples[0].gpuTimeInMicroSec);
    EXPECT_EQ(late, samples[0].timerQuery);
    EXPECT_EQ(nullptr, samples[1].timerQuery);
    EXPECT_EQ(1u, ProfilerFrameData::GetUnusedQueryCountForTesting());

    // 250999 ns is cut to 250 microseconds, and this query joins the first one in the pool, which
    // makes two.
    late->answers = {250999};
    EXPECT_TRUE(GPUProfiler::CollectGPUTime(samples, false));
    EXPECT_EQ(250, samples[0].gpuTimeInMicroSec);
    EXPECT_EQ(nullptr, samples[0].timerQuery);
    EXPECT_EQ(2u, ProfilerFrameData::GetUnusedQueryCountForTesting());
}

TEST_F(GPUTimingTest, FrameTotalSkipsFirstAndMissingTimes)
{
    ProfilerArray<ProfilerData::GPUTime> samples;
    const uint64_t answers[] = {500000, 300000, GfxTimerQuery::kNotReady, 200000};
    for (uint64_t a : answers)
    {
        FakeQuery* q = static_cast<FakeQuery*>(ProfilerFrameData::AllocTimerQuery());
        q->answers = {a};
        samples.push_back(Sample(q));
    }
    // The 500 here is not the first mark's time, which is left out. It is 300 + 200 from the
    // second and fourth samples; the unanswered third adds nothing.
    EXPECT_EQ(500, GPUProfiler::ComputeGPUTime(samples));
    for (const ProfilerData::GPUTime& s : samples)
        EXPECT_EQ(nullptr, s.timerQuery); // waiting always returns the query
}

// Without timer query support polling reports false, the total is 0 and gpu_time_sample records
// nothing, so no query is requested from the device.
TEST_F(GPUTimingTest, WithoutTimerQueriesNothingIsSampled)
{
    device.timerQueries = false;
    ProfilerArray<ProfilerData::GPUTime> samples;
    EXPECT_FALSE(GPUProfiler::CollectGPUTime(samples, false));
    EXPECT_EQ(0, GPUProfiler::ComputeGPUTime(samples));

    TovixProfiler::Initialize();
    TovixProfiler::GetPtr()->SetEnabled(true);
    TovixProfiler::StartNewFrame(kProfilerGame);
    gpu_time_sample();
    EXPECT_TRUE(TovixProfilerPerThread::GetCurrent()->GetGPUSamples().empty());
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    TovixProfiler::Cleanup();
    EXPECT_EQ(0, device.created);
}

// Three frames are the fewest that bring a record back into use. The ends of the first two each
// make a new record; the end of the third resolves the record of frame 1 and refills it, and that
// is the one examined here.
TEST_F(GPUTimingTest, ProfiledFramesMeasureAndResolveTwoFramesLater)
{
    static ProfilerInformation draw("Test.Draw", kProfilerRender);
    TovixProfiler::Initialize();
    TovixProfiler* profiler = TovixProfiler::GetPtr();
    profiler->SetEnabled(true);
    for (int frame = 0; frame < 3; frame++)
    {
        TovixProfiler::StartNewFrame(kProfilerGame);
        gpu_time_sample();
        // The section is a global that is picked up when a GPU sample is taken, so it has to be
        // set before the draw's mark. It goes back to 0 before the frame is closed.
        g_CurrentGPUSection = 1;
        profiler_begin(&draw, nullptr);
        gpu_time_sample();
        profiler_end();
        g_CurrentGPUSection = 0;
        TovixProfiler::RecordPreviousFrame(kProfilerGame);
    }
    // Each frame: two marks plus the closing one; nothing answered, so after
    // three frames the first record was waited for and its queries returned.
    ProfilerFrameData* current = profiler->GetCurrentFrameData();
    ASSERT_NE(nullptr, current);
    const auto& gpu = current->m_ThreadData[0].m_GPUTimeSamples;
    ASSERT_EQ(3u, gpu.size());
    // Sample 1 is "GPUProfiler.BeginQueries"; the draw sample is 2.
    EXPECT_EQ(2u, gpu[1].relatedSampleIndex);
    EXPECT_EQ(1, gpu[1].gpuSection);
    // 5 is what the fake device reports, so this shows that the statistics were collected into the
    // record at frame end.
    EXPECT_EQ(5, current->allStats.drawStats.drawCalls);
    EXPECT_EQ(0, current->m_TotalGPUTimeInMicroSec); // nothing was answered
    EXPECT_EQ(2, device.notices[0]);                   // sampling off first
    // Has to come before Cleanup: the current and previous records still hold queries, and
    // CleanupGfx reaches them through the profiler.
    TovixProfiler::CleanupGfx();
    TovixProfiler::Cleanup();
    EXPECT_EQ(device.created, device.deleted);
}

namespace
{
// The fakes return figures that differ from 0 and from the 11, 12 and 13 stored beforehand, so
// each value shows whether its provider was called.
void FakeAudio(AudioStats& stats)
{
    stats.playingSources = 3;
}
void FakePhysics(PhysicsStats& stats)
{
    stats.activeRigidbodies = 4;
}
void FakePhysics2D(Physics2DStats& stats)
{
    stats.totalBodies = 5;
}
uint64_t FakeHeapUsed()
{
    return 3000;
}
uint64_t FakeHeapSize()
{
    return 8000;
}
}

// What a tool sees of the modules in a recorded frame: each registered
// provider's figures, and an absent module's previous values.
TEST(ProfilerStats, ModulesAndManagedHeapComeFromTheirProviders)
{
    ProfilerStatsProviders& providers = GetProfilerStatsProviders();
    // The provider table is shared by the whole process. The EXPECT checks carry on after a
    // failure, so the restore at the end is still reached and later tests see the table as it was.
    const ProfilerStatsProviders saved = providers;

    AllProfilerStats stats;
    stats.audioStats.playingSources = 11;
    stats.physicsStats.activeRigidbodies = 12;
    stats.physics2DStats.totalBodies = 13;
    providers = ProfilerStatsProviders();
    CollectProfilerStats(stats);
    EXPECT_EQ(11, stats.audioStats.playingSources);
    EXPECT_EQ(12, stats.physicsStats.activeRigidbodies);
    EXPECT_EQ(13, stats.physics2DStats.totalBodies);
    EXPECT_EQ(0u, stats.memoryStats.usedMono);
    EXPECT_EQ(0u, stats.memoryStats.reservedMono);

    providers.audio = &FakeAudio;
    providers.physics = &FakePhysics;
    providers.physics2D = &FakePhysics2D;
    providers.managedHeapUsed = &FakeHeapUsed;
    providers.managedHeapSize = &FakeHeapSize;
    CollectProfilerStats(stats);
    EXPECT_EQ(3, stats.audioStats.playingSources);
    EXPECT_EQ(4, stats.physicsStats.activeRigidbodies);
    EXPECT_EQ(5, stats.physics2DStats.totalBodies);
    EXPECT_EQ(3000u, stats.memoryStats.usedMono);
    EXPECT_EQ(8000u, stats.memoryStats.reservedMono);
    // The managed heap enters the total with its 3000 used bytes, not with the 8000 reserved.
    EXPECT_EQ(stats.memoryStats.usedGfx + stats.memoryStats.usedTovix + 3000u + stats.memoryStats.usedProfiler,
              stats.memoryStats.usedTotal);

    providers = saved;
}

// Reading a stream into a record that still holds timer queries, or giving it
// another thread count, hands the queries back to the pool.
TEST_F(GPUTimingTest, ReusedRecordsReturnTheirQueries)
{
    TovixProfiler::Initialize();
    ProfilerFrameData source(1, 0);
    source.m_ThreadData[0].m_ThreadName = "Main Thread";
    source.m_ThreadData[0].m_AllSamples = {{0, 10, nullptr, 0}};
    ProfilerWordArray words;
    TovixProfiler::SerializeFrameData(source, words);

    // The stream describes one thread. A record made for one thread keeps its count and a record
    // made for two has to change it; either way the two queries it held must come back.
    for (int threads : {1, 2})
    {
        SCOPED_TRACE(threads);
        ProfilerFrameData record(threads, 0);
        record.m_ThreadData[0].m_GPUTimeSamples = {Sample(static_cast<FakeQuery*>(ProfilerFrameData::AllocTimerQuery())),
                                                   Sample(static_cast<FakeQuery*>(ProfilerFrameData::AllocTimerQuery()))};
        // Counted after the two allocations, because these may themselves take queries from the
        // pool: the second round can reuse the two handed back in the first.
        const size_t pooled = ProfilerFrameData::GetUnusedQueryCountForTesting();
        ASSERT_TRUE(TovixProfiler::DeserializeFrameData(record, words.data(), words.size() * 4));
        EXPECT_EQ(pooled + 2, ProfilerFrameData::GetUnusedQueryCountForTesting());
    }
    TovixProfiler::Cleanup();
}
