// Samples, frames, activity and the record rotation, driven by an injected clock.
#include <gtest/gtest.h>
#include <thread>
#include <mutex>
#include <condition_variable>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Tests/Support/LogMessageCapture.h"

using namespace profilertest;

namespace
{
// The sample sites live at file scope because samples hold pointers to them, and the tests
// recognise a sample by comparing that address.
ProfilerInformation gSampleA("Test.A", kProfilerPhysics);
ProfilerInformation gSampleB("Test.B", kProfilerRender);
ProfilerInformation gWarnSite("Test.Pitfall", kProfilerAnimation, true);

std::vector<int> g_SentFrameIDs;
std::vector<uint32_t> g_SentRootDurations;
// Copies the two values out while the sink runs, since the record behind the reference is reused
// for a later frame. Sample 0 of thread 0 is the main thread's root, so its time is that of the
// whole frame.
void RecordSent(const ProfilerFrameData& frame)
{
    g_SentFrameIDs.push_back(frame.frameIndex);
    g_SentRootDurations.push_back(frame.m_ThreadData[0].m_AllSamples[0].timeUS);
}

// Gives each test a newly initialized profiler on an injected clock, so times are exact and can be
// compared for equality. The sink's vectors are global and outlive a test, which is why SetUp has
// to empty them.
class FrameProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock goes in before Initialize, so that the profiler runs on injected time from its
        // start.
        InstallClock();
        TovixProfiler::Initialize();
        profiler = TovixProfiler::GetPtr();
        recorder = TovixProfilerPerThread::GetCurrent();
        g_SentFrameIDs.clear();
        g_SentRootDurations.clear();
        TovixProfiler::SetFrameSink(RecordSent);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the sink comes off first, so nothing reaches the vectors
        // during Cleanup, and the clock is taken away only once the profiler is gone.
        TovixProfiler::SetFrameSink(nullptr);
        TovixProfiler::Cleanup();
        RemoveClock();
    }

    // One player-loop frame from startUS: A [start+1000, start+10000),
    // B [start+10000, start+15000), frame end at start+16000.
    void RunFrame(uint64_t startUS)
    {
        // Time moves only through SetNowUS, so A lasts exactly 9000 microseconds, B 5000 and the
        // frame 16000. The 2000 left over belong to no sample, and other tests look for them as
        // overhead.
        SetNowUS(startUS);
        TovixProfiler::StartNewFrame(kProfilerGame);
        SetNowUS(startUS + 1000);
        profiler_begin(&gSampleA, nullptr);
        SetNowUS(startUS + 10000);
        profiler_end();
        profiler_begin(&gSampleB, nullptr);
        SetNowUS(startUS + 15000);
        profiler_end();
        SetNowUS(startUS + 16000);
        TovixProfiler::RecordPreviousFrame(kProfilerGame);
    }

    // Both pointers are fetched again for each test; the recorder is the one of the thread that
    // runs SetUp.
    TovixProfiler* profiler = nullptr;
    TovixProfilerPerThread* recorder = nullptr;
};
}

TEST_F(FrameProfilerTest, DisabledProfilerRecordsNothing)
{
    ASSERT_NE(nullptr, recorder);
    EXPECT_FALSE(profiler->GetEnabled());
    // Two frames rather than one, because switching on takes effect only at a frame begin: a
    // profiler that enabled itself late would show up in the second.
    RunFrame(0);
    RunFrame(20000);
    EXPECT_EQ(nullptr, profiler->GetCurrentFrameData());
    EXPECT_EQ(0u, recorder->GetUsedSamples());
}

TEST_F(FrameProfilerTest, FramesAreSentTwoFramesLateWithAlternatingRecords)
{
    profiler->SetEnabled(true);
    // Enabling takes effect at the next frame begin.
    EXPECT_EQ(nullptr, profiler->GetCurrentFrameData());
    RunFrame(0);
    EXPECT_TRUE(g_SentFrameIDs.empty());
    ASSERT_NE(nullptr, profiler->GetCurrentFrameData());
    // The first recorded frame has index 2. The index then alternates with the record, as 2, 3, 2.
    EXPECT_EQ(2, profiler->GetCurrentFrameData()->frameIndex);
    RunFrame(20000);
    EXPECT_TRUE(g_SentFrameIDs.empty());
    EXPECT_EQ(3, profiler->GetCurrentFrameData()->frameIndex);
    EXPECT_EQ(2, profiler->GetPreviousFrameData()->frameIndex);
    RunFrame(40000);
    RunFrame(60000);
    RunFrame(80000);
    // Of five frames the last two are still held, so three have been sent: the third run sends the
    // first frame, the fourth the second and the fifth the third, which carries index 2 again.
    EXPECT_EQ((std::vector<int>{2, 3, 2}), g_SentFrameIDs);
    EXPECT_EQ((std::vector<uint32_t>{16000, 16000, 16000}), g_SentRootDurations);
}

// A reused record starts empty: a separate thread that saves nothing in a
// frame does not leave the samples it saved two frames earlier.
TEST_F(FrameProfilerTest, AReusedRecordKeepsNoSamplesOfASeparateThreadFromTwoFramesAgo)
{
    profiler->SetEnabled(true);
    // The steps pass the turn between the two threads, so they do not work on the frame record at
    // the same time. The mutex also makes workerRecorder, written before step 1, visible to the
    // main thread once its wait returns.
    std::mutex lock;
    std::condition_variable changed;
    int step = 0; // 1 worker ready, 2 save into the frame, 3 saved, 4 done
    TovixProfilerPerThread* workerRecorder = nullptr;
    auto waitFor = [&](int wanted) {
        std::unique_lock<std::mutex> hold(lock);
        // Steps only grow, so testing with >= is right even if the notification came before the
        // wait started, and the predicate also absorbs spurious wake-ups.
        changed.wait(hold, [&] { return step >= wanted; });
    };
    auto advance = [&](int to) {
        {
            std::lock_guard<std::mutex> hold(lock);
            step = to;
        }
        changed.notify_all();
    };
    std::thread worker([&] {
        TovixProfilerPerThread::Initialize("Worker", true);
        workerRecorder = TovixProfilerPerThread::GetCurrent();
        advance(1);
        waitFor(2);
        profiler_begin_frame_seperate_thread(kProfilerGame);
        profiler_begin(&gSampleA, nullptr);
        profiler_end();
        // The argument is the current frame index with the top bit set: index 2 is passed as
        // 0x80000002. The current record cannot change here, because the main thread is waiting
        // for step 3.
        profiler_end_frame_seperate_thread(int(0x80000000u | uint32_t(profiler->GetCurrentFrameData()->frameIndex)));
        advance(3);
        // The worker's recorder has to stay registered until the main thread has made its last
        // check. Otherwise the empty sample list could come from the thread having gone rather
        // than from the record having been cleared.
        waitFor(4);
        TovixProfilerPerThread::Cleanup();
    });
    waitFor(1);
    RunFrame(0); // numbers the recorders: the worker comes after the main thread
    // Read only after a complete frame, since the index is given out during it.
    const int workerIndex = workerRecorder->GetThreadIndex();
    ASSERT_GT(workerIndex, 0);
    advance(2);
    waitFor(3);
    ProfilerFrameData* saved = profiler->GetCurrentFrameData();
    ASSERT_GT(saved->m_ThreadCount, workerIndex);
    EXPECT_FALSE(saved->m_ThreadData[workerIndex].m_AllSamples.empty()) << "the worker saved into this record";
    RunFrame(20000);
    RunFrame(40000); // sends the first record and reuses it
    // The same address shows that the record has come round again, which the two checks below
    // depend on; a different record would be empty for the worker anyway.
    ASSERT_EQ(saved, profiler->GetCurrentFrameData());
    EXPECT_TRUE(saved->m_ThreadData[workerIndex].m_AllSamples.empty());
    EXPECT_FALSE(saved->m_ThreadData[0].m_AllSamples.empty()) << "the main thread saved this frame";
    advance(4);
    worker.join();
}

TEST_F(FrameProfilerTest, RecordHoldsTreeTimesAndOverhead)
{
    profiler->SetEnabled(true);
    RunFrame(5000);
    const ProfilerFrameData* frame = profiler->GetCurrentFrameData();
    ASSERT_NE(nullptr, frame);
    ASSERT_EQ(1, frame->m_ThreadCount);
    const ProfilerFrameData::ThreadData& thread = frame->m_ThreadData[0];
    EXPECT_EQ("Main Thread", thread.m_ThreadName);
    // The root, A, B and the overhead sample, in that order. Starting the frame at 5000 instead of
    // 0 tells the two times apart: startTimeUS is a clock reading (5000 + 1000 = 6000 for A),
    // while timeUS is a length.
    ASSERT_EQ(4u, thread.m_AllSamples.size());
    const ProfilerSample& root = thread.m_AllSamples[0];
    EXPECT_EQ(nullptr, root.information);
    EXPECT_EQ(16000u, root.timeUS);
    EXPECT_EQ(3u, root.nbChildren);
    EXPECT_EQ(&gSampleA, thread.m_AllSamples[1].information);
    EXPECT_EQ(6000u, thread.m_AllSamples[1].startTimeUS);
    EXPECT_EQ(9000u, thread.m_AllSamples[1].timeUS);
    EXPECT_EQ(5000u, thread.m_AllSamples[2].timeUS);
    // The part of the frame no sample covers: 16000 - 9000 - 5000.
    EXPECT_STREQ("Overhead", thread.m_AllSamples[3].information->name);
    EXPECT_EQ(2000u, thread.m_AllSamples[3].timeUS);
    EXPECT_EQ(5000u, frame->m_StartTimeUS);
    EXPECT_EQ(16000, frame->m_TotalCPUTimeInMicroSec);

    ProfilerArray<uint32_t> children;
    // The children come back as indexes into m_AllSamples. They are consecutive here only because
    // neither A nor B has children, which would otherwise lie between them.
    thread.ExtractAllChildSamples(0, children);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), std::vector<uint32_t>(children.begin(), children.end()));
}

// A script's balanced samples may nest as deep as the recorder holds: the
// frame's end walks them without a stack frame per level. In a child
// process, since a walk that nests would end it.
TEST_F(FrameProfilerTest, DeeplyNestedScriptSamplesCloseTheFrame)
{
    // In this style the child process starts the test program anew, so SetUp runs there as well
    // and the child works on a profiler of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const uint32_t depth = 520000;
    // The child reports through its exit code, as a failed expectation inside it would not reach
    // this process. The nest covers 1000 to 9000 of a 10000 microsecond frame, which leaves 2000
    // for the overhead sample. The record holds depth + 2 samples: the nested ones, the root and
    // the overhead.
    EXPECT_EXIT(
        {
            profiler->SetEnabled(true);
            TovixProfiler::StartNewFrame(kProfilerGame);
            SetNowUS(1000);
            for (uint32_t i = 0; i < depth; i++)
                recorder->BeginSampleDynamic("deep", nullptr);
            SetNowUS(9000);
            for (uint32_t i = 0; i < depth; i++)
                recorder->EndSample(GetProfilerTicks());
            SetNowUS(10000);
            TovixProfiler::RecordPreviousFrame(kProfilerGame);
            const ProfilerFrameData* frame = profiler->GetCurrentFrameData();
            const bool recorded = frame != nullptr && frame->m_ThreadData[0].m_AllSamples.size() == depth + 2;
            // The overhead sample is the root's last child: the part no script sample covers.
            const bool overhead = recorded && frame->m_ThreadData[0].m_AllSamples.back().timeUS == 2000;
            std::exit(recorded && overhead ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(FrameProfilerTest, FrameWithoutSamplesIsNotRecorded)
{
    profiler->SetEnabled(true);
    RunFrame(0);
    RunFrame(20000);
    // Two records are filled by now, so one more recorded frame would both change the current
    // record and send the first one. That is what gives the two checks below their force.
    ProfilerFrameData* current = profiler->GetCurrentFrameData();
    // An empty frame: the pipeline does not advance and nothing is sent.
    TovixProfiler::StartNewFrame(kProfilerGame);
    SetNowUS(50000);
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    EXPECT_EQ(current, profiler->GetCurrentFrameData());
    EXPECT_TRUE(g_SentFrameIDs.empty());
}

TEST_F(FrameProfilerTest, UnbalancedSamplesDropTheFrameAndLogOncePerFrame)
{
    profiler->SetEnabled(true);
    LogMessageCapture log;
    TovixProfiler::StartNewFrame(kProfilerGame);
    profiler_begin(&gSampleA, nullptr);
    profiler_end();
    // This end and the next are surplus. Two of them in one frame still give a single message.
    profiler_end();
    profiler_end();
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    EXPECT_EQ(1, log.CountContaining("Non matching Profiler.EndSample (BeginSample and EndSample count must match)"));
    EXPECT_EQ(nullptr, profiler->GetCurrentFrameData());

    TovixProfiler::StartNewFrame(kProfilerGame);
    // The opposite case: A is still open when the frame ends. The message differs, but the frame
    // is dropped in the same way.
    profiler_begin(&gSampleA, nullptr);
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    EXPECT_EQ(1, log.CountContaining("Too many Profiler.BeginSample (BeginSample and EndSample count must match)"));
    EXPECT_EQ(nullptr, profiler->GetCurrentFrameData());

    // The flags last one frame: a clean frame afterwards is recorded.
    RunFrame(100000);
    EXPECT_NE(nullptr, profiler->GetCurrentFrameData());
}

TEST_F(FrameProfilerTest, NestedActivityCountsActiveTimeOnce)
{
    profiler->SetEnabled(true);
    SetNowUS(0);
    TovixProfiler::StartNewFrame(kProfilerGame); // depth 1
    profiler->SetIsActive(true);                  // depth 2
    SetNowUS(3000);
    profiler->SetIsActive(false);                 // depth 1: still on
    EXPECT_TRUE(profiler->GetIsActive());
    EXPECT_TRUE(recorder->IsRecording());
    profiler_begin(&gSampleA, nullptr);
    SetNowUS(4000);
    profiler_end();
    profiler->SetIsActive(false); // depth 0: off
    EXPECT_FALSE(profiler->GetIsActive());
    EXPECT_FALSE(recorder->IsRecording());
    // Activity lasted from 0 to 4000 microseconds, which is 4000000 ns. Adding up each activation
    // by itself would count the nested 3000 microseconds twice and give 7000000.
    EXPECT_EQ(4000000u, profiler->GetActiveTimeNS());
    profiler_begin(&gSampleB, nullptr); // ignored while inactive
    // The two are the root and A; B was begun while inactive and took no slot. No profiler_end
    // follows it, as there is nothing to close.
    EXPECT_EQ(2u, recorder->GetUsedSamples());
    profiler->SetIsActive(true); // the caller's RecordPreviousFrame switches it off again
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    ASSERT_NE(nullptr, profiler->GetCurrentFrameData());
    // The clock has stood at 4000 since A ended, so switching on again adds nothing to the root's
    // time.
    EXPECT_EQ(4000u, profiler->GetCurrentFrameData()->m_ThreadData[0].m_AllSamples[0].timeUS);
}

TEST_F(FrameProfilerTest, CollectionTimeBecomesChildOfTheOpenSample)
{
    profiler->SetEnabled(true);
    SetNowUS(0);
    TovixProfiler::StartNewFrame(kProfilerGame);
    profiler_begin(&gSampleA, nullptr);
    // Two collections inside A: one "GC.Collect" of their summed length.
    TovixProfilerPerThread::SampleGCMonoCallback(nullptr, 1, 0);
    // Event 1 opens a measured span and event 4 closes it. The spans 0 to 300 and 300 to 500 both
    // fall inside A, so they add up to one sample of 500.
    SetNowUS(300);
    TovixProfilerPerThread::SampleGCMonoCallback(nullptr, 4, 0);
    TovixProfilerPerThread::SampleGCMonoCallback(nullptr, 1, 0);
    SetNowUS(500);
    TovixProfilerPerThread::SampleGCMonoCallback(nullptr, 4, 0);
    SetNowUS(1000);
    profiler_end();
    // One after the last sample event shows under the root.
    TovixProfilerPerThread::SampleGCMonoCallback(nullptr, 1, 0);
    SetNowUS(1100);
    TovixProfilerPerThread::SampleGCMonoCallback(nullptr, 4, 0);
    TovixProfiler::RecordPreviousFrame(kProfilerGame);

    const ProfilerFrameData::ThreadData& thread = profiler->GetCurrentFrameData()->m_ThreadData[0];
    // The order is the root, A, the collection inside A, the later collection, the overhead. The
    // root lasts 1100, A 1000 and the later collection 100, so nothing is left uncovered, yet the
    // overhead sample is still present.
    ASSERT_EQ(5u, thread.m_AllSamples.size());
    EXPECT_EQ(&gSampleA, thread.m_AllSamples[1].information);
    EXPECT_EQ(1u, thread.m_AllSamples[1].nbChildren);
    EXPECT_STREQ("GC.Collect", thread.m_AllSamples[2].information->name);
    EXPECT_EQ(500u, thread.m_AllSamples[2].timeUS);
    EXPECT_STREQ("GC.Collect", thread.m_AllSamples[3].information->name);
    EXPECT_EQ(100u, thread.m_AllSamples[3].timeUS);
    EXPECT_STREQ("Overhead", thread.m_AllSamples[4].information->name);
    // A, the later collection and the overhead. The collection inside A counts as A's child, not
    // the root's.
    EXPECT_EQ(3u, thread.m_AllSamples[0].nbChildren);
}

TEST_F(FrameProfilerTest, RecorderQueriesWarningsAndNamedSamples)
{
    profiler->SetEnabled(true);
    TovixProfiler::StartNewFrame(kProfilerGame);
    profiler_begin(&gWarnSite, nullptr);
    recorder->BeginSampleDynamic("Player.Jump", nullptr);
    recorder->BeginSampleDynamic("Player.Jump", nullptr);
    // Both samples share one entry, since dynamic samples are looked up by name.
    EXPECT_EQ(1u, recorder->GetNameMapSize());
    // The argument counts outwards from the innermost open sample: 0 and 1 are the two
    // "Player.Jump" samples, 2 is the warning site, 3 is the root. Anything outside that range
    // gives null.
    ProfilerSample* innermost = recorder->GetActiveSample(0);
    ASSERT_NE(nullptr, innermost);
    EXPECT_STREQ("Player.Jump", innermost->information->name);
    EXPECT_EQ(kProfilerScripts, innermost->information->group);
    EXPECT_EQ(&gWarnSite, recorder->GetActiveSample(2)->information);
    EXPECT_EQ(nullptr, recorder->GetActiveSample(3)->information); // the root
    EXPECT_EQ(nullptr, recorder->GetActiveSample(4));
    EXPECT_EQ(nullptr, recorder->GetActiveSample(-1));
    // The list holds sample indexes. The root has index 0, so the warning site, begun first, is 1;
    // the dynamic samples add nothing to the list.
    ASSERT_EQ(1u, recorder->GetWarningSamples().size());
    EXPECT_EQ(1u, recorder->GetWarningSamples()[0]);
    profiler_end();
    profiler_end();
    profiler_end();
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
}

// Script-method records are separate per call site (no sharing by name), carry
// the script-method flag, and the profiler's own statistics count their bytes.
TEST_F(FrameProfilerTest, ScriptMethodRecordsLiveInTheInformationStore)
{
    DebugStats before;
    profiler->GetDebugStats(before);
    EXPECT_EQ(0, before.m_ProfilerMemoryUsageOthers);

    const ProfilerInformation* update = recorder->CreateProfilerInformationForMethod("Player.Update()");
    const ProfilerInformation* again = recorder->CreateProfilerInformationForMethod("Player.Update()");
    ASSERT_NE(nullptr, update);
    ASSERT_NE(nullptr, again);
    EXPECT_NE(update, again);
    EXPECT_STREQ("Player.Update()", update->name);
    EXPECT_EQ(kProfilerScripts, update->group);
    EXPECT_EQ(ProfilerInformation::kFlagScriptMethod, update->flags);
    EXPECT_FALSE(update->warning);
    // Method records bypass the name map that BeginSampleDynamic uses, so the map stays empty
    // although the same name came twice.
    EXPECT_EQ(0u, recorder->GetNameMapSize());

    const std::string longName(1000, 'x');
    const ProfilerInformation* cut = recorder->CreateProfilerInformationForMethod(longName.c_str());
    ASSERT_NE(nullptr, cut);
    // The 1000 characters are cut to 255, which with the terminator makes 256 bytes.
    EXPECT_EQ(std::string(255, 'x'), cut->name);
    const ProfilerInformation* unnamed = recorder->CreateProfilerInformationForMethod(nullptr);
    ASSERT_NE(nullptr, unnamed);
    EXPECT_STREQ("", unnamed->name);

    DebugStats after;
    // Starting from 7 shows that GetDebugStats really writes these two fields; with a start value
    // of 0, fields left untouched would pass as well.
    after.m_ProfilerMemoryUsage = after.m_AllocatedProfileSamples = 7;
    profiler->GetDebugStats(after);
    EXPECT_EQ(0, after.m_ProfilerMemoryUsage);
    EXPECT_EQ(0, after.m_AllocatedProfileSamples);
    EXPECT_EQ(int32_t(recorder->GetInformationStoreUsed()), after.m_ProfilerMemoryUsageOthers);
    // The two full names take 16 bytes each, the cut one 256 and the empty one its terminator: 289
    // bytes. Together with four records this is a lower bound, so the store may use more, for
    // instance as padding.
    const size_t names = sizeof("Player.Update()") * 2 + 256 + 1;
    EXPECT_GE(size_t(after.m_ProfilerMemoryUsageOthers), 4 * sizeof(ProfilerInformation) + names);

    // A record is usable as a sample site like any other.
    profiler->SetEnabled(true);
    TovixProfiler::StartNewFrame(kProfilerGame);
    profiler_begin(update, nullptr);
    EXPECT_EQ(update, recorder->GetActiveSample(0)->information);
    profiler_end();
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
}

TEST_F(FrameProfilerTest, RunningOutOfSamplesWritesTheLastSlotAndDropsTheFrame)
{
    profiler->SetEnabled(true);
    LogMessageCapture log;
    TovixProfiler::StartNewFrame(kProfilerGame);
    const uint32_t capacity = recorder->GetSampleCapacity();
    ASSERT_EQ(uint32_t(TovixProfilerPerThread::kSampleCapacity), capacity);
    for (uint32_t i = 0; i < capacity + 10; i++)
    {
        // The root has slot 0, so begin number i goes to slot i + 1. With a capacity of 8, A would
        // fill slots 1 to 6 for i = 0 to 5, and B would start at i = 6 in slot 7, the last.
        // Finding B there proves that the last slot was written.
        profiler_begin(i < capacity - 2 ? &gSampleA : &gSampleB, nullptr);
        profiler_end();
    }
    // The count stops one short of the capacity, so the begins that follow land in the last slot
    // again and never beyond the buffer.
    EXPECT_EQ(capacity - 1, recorder->GetUsedSamples());
    EXPECT_EQ(&gSampleB, recorder->GetSamples()[capacity - 1].information);
    EXPECT_EQ(&gSampleA, recorder->GetSamples()[capacity - 3].information);
    // Begins and ends match in this frame, so it is dropped for the lack of samples and not for
    // being unbalanced.
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    EXPECT_EQ(1, log.CountContaining("The profiler has run out of samples for this frame. This frame will be skipped."));
    EXPECT_EQ(nullptr, profiler->GetCurrentFrameData());
}

// The log channel sits below the profiler: the profiler's start-up hooks
// every entry into a sample of its own, a child of the sample open meanwhile.
TEST_F(FrameProfilerTest, EachLogEntryIsALogStringToConsoleSample)
{
    profiler->SetEnabled(true);
    LogMessageCapture log;
    SetNowUS(0);
    TovixProfiler::StartNewFrame(kProfilerGame);
    SetNowUS(1000);
    profiler_begin(&gSampleA, nullptr);
    // Written while A is open, so the entry's sample comes right after A in the array and counts
    // as A's child.
    DebugStringToFile("logged inside A", 0, __FILE__, __LINE__, kLogModeLog);
    SetNowUS(2000);
    profiler_end();
    SetNowUS(16000);
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    // The hook adds a sample but neither swallows the message nor logs it twice.
    EXPECT_EQ(1, log.CountContaining("logged inside A"));

    const ProfilerFrameData* frame = profiler->GetCurrentFrameData();
    ASSERT_NE(nullptr, frame);
    const auto& samples = frame->m_ThreadData[0].m_AllSamples;
    ASSERT_EQ(4u, samples.size()); // root, A, the log entry, overhead
    EXPECT_EQ(&gSampleA, samples[1].information);
    EXPECT_EQ(1u, samples[1].nbChildren);
    ASSERT_NE(nullptr, samples[2].information);
    EXPECT_STREQ("LogStringToConsole", samples[2].information->name);
    EXPECT_EQ(kProfilerOther, samples[2].information->group);
}

TEST_F(FrameProfilerTest, LogFileRatesFramesAndKeepsCountForSamePath)
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array; afterwards
    // it holds the directory's name, which the path and the final rmdir use.
    char pattern[] = "/tmp/profilerlogXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string path = std::string(pattern) + "/profile.log";
    profiler->SetEnabled(true);
    // The binary log goes to a second file beside the text, named after the path with ".data"
    // added.
    profiler->SetBinaryLog(true);
    profiler->SetLogPath(path);
    for (int i = 0; i < 4; i++)
        RunFrame(uint64_t(i) * 20000);
    profiler->SetLogPath(path); // same path: not reopened, count kept
    // Frames are logged when they are sent, two frames late, so four runs have logged two. Had the
    // same path been opened afresh, the count would have started over.
    EXPECT_EQ(2, profiler->GetLoggedFrames());

    ProfilerFrameData frame(1, 7);
    const uint32_t durations[] = {40000, 100001};
    for (uint32_t duration : durations)
    {
        // A single root sample is enough for a rating, as its time is the frame's length. Calling
        // LogFrame directly also avoids the two-frame delay.
        frame.m_ThreadData[0].m_AllSamples.assign(1, ProfilerSample{0, duration, nullptr, 0});
        profiler->LogFrame(frame);
    }
    profiler->SetLogPath("");

    std::ifstream text(path);
    std::stringstream lines;
    lines << text.rdbuf();
    // The numbers count logged frames and are not frame indexes: the first two records carried 2
    // and 3. The rate is 1000000 divided by the root's microseconds: 16000 gives 62.5, 40000 gives
    // 25.0, and 100001 gives 9.9999, which is printed as 10.0.
    EXPECT_EQ(" -- Frame 1 Framerate: 62.5 [Very Good Framerate]\n"
              " -- Frame 2 Framerate: 62.5 [Very Good Framerate]\n"
              " -- Frame 3 Framerate: 25.0 [Good Framerate]\n"
              " -- Frame 4 Framerate: 10.0 [Very Low Framerate]\n",
              lines.str());

    // The data log: per frame 1, the version, the stream length, the thread count, the stream.
    std::ifstream data(path + ".data", std::ios::binary);
    uint32_t header[4] = {};
    data.read(reinterpret_cast<char*>(header), sizeof(header));
    EXPECT_EQ(1u, header[0]);
    EXPECT_EQ(kProfilerDataStreamVersion, header[1]);
    EXPECT_EQ(1u, header[3]);
    // The length is stored in bytes, so it is divided by 4 for the vector's size but used as it
    // stands for the read.
    std::vector<uint32_t> stream(header[2] / 4);
    data.read(reinterpret_cast<char*>(stream.data()), header[2]);
    // Has to be an assertion that ends the test, since stream[0] and back() are undefined on an
    // empty vector.
    ASSERT_GE(stream.size(), 3u);
    EXPECT_EQ(1u, stream[0]);
    EXPECT_EQ(kProfilerDataStreamEnd, stream.back());

    // The files go first, because rmdir removes only an empty directory.
    std::remove((path + ".data").c_str());
    std::remove(path.c_str());
    rmdir(pattern);
}

TEST(FramerateRating, Thresholds)
{
    // 25.0 still counts as Good, and 24.9 drops to Okay. The first and last rates are derived from
    // frame times: 16667 microseconds give 59.9988, which is still Very Good, and 100001 give
    // 9.9999.
    struct Case { float fps; const char* rating; } cases[] = {
        {float(1000000.0 / 16667), "Very Good"}, {25.0f, "Good"}, {24.9f, "Okay"}, {19.9f, "Low"},
        {float(1000000.0 / 100001), "Very Low"}};
    for (const Case& c : cases)
        EXPECT_STREQ(c.rating, GetFramerateRating(c.fps)) << c.fps;
}

TEST(ProfilerTime, ConversionsAndClamp)
{
    // A plain unsigned 5 - 7 would wrap to a huge number.
    EXPECT_EQ(0u, SubtractAbsoluteTimeClamp(5, 7));
    EXPECT_EQ(2u, SubtractAbsoluteTimeClamp(7, 5));
    // The ratio and values divide evenly, so the round trip is exact: 24 * 125 / 3 is 1000, and
    // 1000 * 3 / 125 is 24. Other values could lose a remainder to the integer division.
    SetProfilerTickSourceForTesting([]() -> uint64_t { return 0; }, 125, 3);
    EXPECT_EQ(1000u, GetProfileTime(24));
    EXPECT_EQ(24u, ProfileTimeToAbsoluteTime(1000));
    EXPECT_EQ(12u, DivideAbsoluteTime(24, 2));
    // The ratio is global and would distort the times of later tests, so it is put back here; 24
    // ticks reading as 24 ns confirms it.
    SetProfilerTickSourceForTesting(nullptr);
    EXPECT_EQ(24u, GetProfileTime(24));
}

TEST(ProfilerSamples, NoRecorderMeansNothingHappens)
{
    // Off the profiler entirely: no recorder on this thread.
    EXPECT_EQ(nullptr, TovixProfilerPerThread::GetCurrent());
    // This test uses no fixture, so Initialize has not run for it. What is checked is that the
    // calls return: each of them has to cope with a thread that has no recorder, even when given a
    // frame index.
    profiler_begin(&gSampleA, nullptr);
    profiler_end();
    profiler_end_frame_seperate_thread(int(0x80000002u));
    SUCCEED();
}
