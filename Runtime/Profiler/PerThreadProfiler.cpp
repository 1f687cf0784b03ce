/*
 * Records one thread's profiler samples for a frame as a flat array in begin order, with parallel
 * stacks holding the index and start ticks of each open sample. BeginFrame opens a root at index
 * 0, BeginSample appends a child of the innermost open sample, and EndSample fills in its times
 * and pops it. Collection time measured by the runtime's callback waits in a counter until a later
 * begin or end turns it into a sample. EndFrame decides whether the frame can be kept, and
 * ClearFrame resets the failure flags.
 */
#include "Runtime/Profiler/PerThreadProfiler.h"

#include <cstring>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/ProfilerObjectQueries.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Utilities/LogAssert.h"

__thread ProfilerRecorderState* profiler_detail::t_Recorder = nullptr;

static ProfilerInformation gGCCollect("GC.Collect", kProfilerGC);
static ProfilerInformation gOverheadProfile("Overhead", kProfilerOverhead);

static const char* const kOutOfSamplesMessage =
    "The profiler has run out of samples for this frame. This frame will be skipped.";
static const char* const kNonMatchingEndMessage =
    "Non matching Profiler.EndSample (BeginSample and EndSample count must match)";
static const char* const kTooManyBeginsMessage =
    "Too many Profiler.BeginSample (BeginSample and EndSample count must match)";

void profiler_detail::BeginSampleSlow(const ProfilerInformation* information, const Object* object)
{
    TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    // Nothing allocated while the sample opens is charged to the current root.
    bool pushed = push_allocation_root(nullptr, false);
    recorder->BeginSample(information, object);
    if (pushed)
        pop_allocation_root();
}

void profiler_detail::EndSampleSlow()
{
    // The ticks are read before EndSample runs, so its bookkeeping is not counted in the sample's
    // duration.
    TovixProfilerPerThread::GetCurrent()->EndSample(GetProfilerTicks());
}

TovixProfilerPerThread::TovixProfilerPerThread(const char* threadName, bool separateThread)
    : m_ThreadName(threadName), m_SeparateThread(separateThread)
{
}

TovixProfilerPerThread::~TovixProfilerPerThread()
{
    TOVIX_FREE(kMemProfiler, m_Samples);
}

static void DestroyRecorder(TovixProfilerPerThread* recorder)
{
    TOVIX_DELETE(recorder, kMemProfiler);
}

void TovixProfilerPerThread::Initialize(const char* threadName, bool separateThread)
{
    TovixProfiler* profiler = TovixProfiler::GetPtr();
    bool pushed = profiler != nullptr && push_allocation_root(profiler, false);
    TovixProfilerPerThread* recorder = TOVIX_NEW(TovixProfilerPerThread(threadName, separateThread), kMemProfiler);
    if (pushed)
        pop_allocation_root();
    profiler_detail::t_Recorder = recorder;
    if (profiler != nullptr)
        profiler->AddPerThreadProfiler(recorder);
}

void TovixProfilerPerThread::Cleanup()
{
    TovixProfilerPerThread* recorder = GetCurrent();
    if (recorder == nullptr)
        return;
    // Unlinking comes first so that frame code walking the list cannot reach a recorder being
    // destroyed. The thread's pointer is cleared next, so a sample begun during destruction finds
    // no recorder.
    if (TovixProfiler* profiler = TovixProfiler::GetPtr())
        profiler->RemovePerThreadProfiler(recorder);
    profiler_detail::t_Recorder = nullptr;
    DestroyRecorder(recorder);
}

void TovixProfilerPerThread::BeginFrame(ProfilerMode mode)
{
    uint32_t capacity = (mode & kProfilerDeepScripts) ? kDeepScriptsSampleCapacity : kSampleCapacity;
    if (m_SampleCapacity < capacity)
    {
        // Reallocated without copying or clearing: a new frame starts here.
        TOVIX_FREE(kMemProfiler, m_Samples);
        m_Samples = static_cast<ProfilerSample*>(TOVIX_MALLOC(kMemProfiler, sizeof(ProfilerSample) * capacity));
        m_SampleCapacity = capacity;
    }

    uint64_t now = GetProfilerTicks();
    ProfilerSample& root = m_Samples[0];
    root.startTimeUS = GetProfileTime(now) / 1000;
    root.timeUS = 0;
    root.information = nullptr;
    root.nbChildren = 0;
    m_UsedSamples = 1;

    m_ManagedAllocations.clear();
    m_GPUSamples.clear();
    m_SampleObjects.clear();
    m_WarningSamples.clear();
    m_OpenSamples.clear();
    m_OpenStartTicks.clear();
    // The root is the bottom entry of both stacks, so BeginSample finds a parent even for the
    // first sample. The two stacks are pushed and popped together.
    m_OpenSamples.push_back(0);
    m_OpenStartTicks.push_back(now);
    m_PendingGCTimeNS = 0;
}

bool TovixProfilerPerThread::EndFrame()
{
    // One open entry is the root itself; more means a begin without its end. The flag keeps the
    // message to one per frame.
    if (m_OpenSamples.size() > 1 && !m_Mismatched)
    {
        m_Mismatched = true;
        DebugStringToFile(kTooManyBeginsMessage, 0, __FILE__, __LINE__, kLogModeError);
    }
    bool rootHasChildren = m_UsedSamples > 0 && m_Samples[0].nbChildren > 0;
    return rootHasChildren && !m_OutOfSamples && !m_Mismatched;
}

void TovixProfilerPerThread::ClearFrame()
{
    m_UsedSamples = 0;
    m_OpenSamples.clear();
    m_OpenStartTicks.clear();
    m_GPUSamples.clear();
    m_SampleObjects.clear();
    m_ManagedAllocations.clear();
    m_WarningSamples.clear();
    m_Recording.store(false, std::memory_order_relaxed);
    m_OutOfSamples = false;
    m_Mismatched = false;
}

void TovixProfilerPerThread::SetIsActive(bool active)
{
    if (active)
    {
        // Recording can start only inside a frame, because BeginSample needs the root on the stack
        // as a parent.
        m_Recording.store(!m_OpenSamples.empty(), std::memory_order_relaxed);
        return;
    }
    if (IsRecording())
        ReportPendingGCTime();
    m_Recording.store(false, std::memory_order_relaxed);
}

ProfilerSample* TovixProfilerPerThread::BeginSample(const ProfilerInformation* information, const Object* object)
{
    // Pending collection time goes first, so it becomes an earlier sibling of the new sample and
    // not its child.
    ReportPendingGCTime();
    m_Samples[m_OpenSamples.back()].nbChildren++;

    uint32_t index = m_UsedSamples;
    m_OpenSamples.push_back(index);
    m_UsedSamples++;
    bool reportOutOfSamples = false;
    // One slot is held back for overflow. With 524288 slots, samples normally use indices 0 to
    // 524286; the next begin raises the count to 524288, which is cut back to 524287, and that
    // index is reused from then on. The open stacks still grow, so ends keep matching begins.
    if (m_UsedSamples > m_SampleCapacity - 1)
    {
        // Every later sample of the frame lands in the last slot; the frame
        // is dropped at its end.
        m_UsedSamples = m_SampleCapacity - 1;
        index = m_UsedSamples;
        m_OpenSamples.back() = index;
        reportOutOfSamples = !m_OutOfSamples;
        m_OutOfSamples = true;
    }

    ProfilerSample& sample = m_Samples[index];
    sample.information = information;
    if (information != nullptr && information->warning)
        m_WarningSamples.push_back(index);
    sample.nbChildren = 0;
    sample.startTimeUS = 0;
    sample.timeUS = 0;
    if (object != nullptr)
        m_SampleObjects.push_back(ProfilerSampleObject{index, ProfilerObjectInstanceID(*object)});
    m_OpenStartTicks.push_back(GetProfilerTicks());
    // Reported once the sample is complete: the log entry is a sample too.
    if (reportOutOfSamples)
        DebugStringToFile(kOutOfSamplesMessage, 0, __FILE__, __LINE__, kLogModeError);
    return &sample;
}

void TovixProfilerPerThread::EndSample(uint64_t endTicks)
{
    // The root cannot be closed from here: with only its entry left, this end has no begin. It is
    // ignored, and the frame is marked so that EndFrame rejects it.
    if (m_OpenSamples.size() <= 1)
    {
        if (!m_Mismatched)
        {
            m_Mismatched = true;
            DebugStringToFile(kNonMatchingEndMessage, 0, __FILE__, __LINE__, kLogModeError);
        }
        return;
    }
    uint64_t startTicks = m_OpenStartTicks.back();
    ProfilerSample& sample = m_Samples[m_OpenSamples.back()];
    sample.startTimeUS = GetProfileTime(startTicks) / 1000;
    sample.timeUS = uint32_t(GetProfileTime(endTicks - startTicks) / 1000);
    // Runs before the pop, so a collection that happened inside this sample is recorded as its
    // child.
    ReportPendingGCTime();
    m_OpenSamples.pop_back();
    m_OpenStartTicks.pop_back();
}

void TovixProfilerPerThread::ReportPendingGCTime()
{
    uint64_t pending = m_PendingGCTimeNS;
    if (pending == 0)
        return;
    // Cleared before BeginSample, which calls this method again; otherwise the two would recurse
    // without end.
    m_PendingGCTimeNS = 0;
    ProfilerSample* sample = BeginSample(&gGCCollect, nullptr);
    EndSample(GetProfilerTicks());
    // Overwrites the short duration EndSample just measured: 2500000 ns pending becomes 2500
    // microseconds. The pointer is still valid because the array is not reallocated within a
    // frame.
    sample->timeUS = uint32_t(pending / 1000);
}

// Unlike ReportPendingGCTime, this adds a sample even when nothing is pending, with a duration of
// 0.
void TovixProfilerPerThread::InjectGCCollectSample()
{
    uint64_t pending = m_PendingGCTimeNS;
    m_PendingGCTimeNS = 0;
    ProfilerSample* sample = BeginSample(&gGCCollect, nullptr);
    EndSample(GetProfilerTicks());
    sample->timeUS = uint32_t(pending / 1000);
}

void TovixProfilerPerThread::BeginSampleDynamic(const char* name, const Object* object)
{
    if (!IsRecording())
        return;
    BeginSample(GetProfilerInformation(name, kProfilerScripts, 0, false), object);
}

// Records are found by name alone, so the first caller's group, flags and warning stay in force
// for later calls with that name. Returned pointers stay valid as the map grows, since std::map
// does not move its entries. The name must not be null.
const ProfilerInformation* TovixProfilerPerThread::GetProfilerInformation(const char* name, uint16_t group,
                                                                          uint8_t flags, bool warning)
{
    NameMap::iterator it = m_NameMap.find(name);
    if (it == m_NameMap.end())
    {
        it = m_NameMap.emplace(name, ProfilerInformation(nullptr, group, warning)).first;
        // The record names its own key's characters: they live as long as the entry.
        it->second.name = it->first.c_str();
        it->second.flags = flags;
    }
    return &it->second;
}

const ProfilerInformation* TovixProfilerPerThread::CreateProfilerInformationForMethod(const char* name)
{
    const size_t length = name != nullptr ? strnlen(name, kMaxMethodNameLength) : 0;
    void* recordMemory = m_InformationStore.allocate(sizeof(ProfilerInformation), alignof(ProfilerInformation));
    char* nameMemory = static_cast<char*>(m_InformationStore.allocate(length + 1, 1));
    if (recordMemory == nullptr || nameMemory == nullptr)
        return nullptr;
    if (length != 0)
        memcpy(nameMemory, name, length);
    nameMemory[length] = '\0';
    ProfilerInformation* record = new (recordMemory) ProfilerInformation(nameMemory, kProfilerScripts, false);
    record->flags = ProfilerInformation::kFlagScriptMethod;
    return record;
}

ProfilerSample* TovixProfilerPerThread::GetActiveSample(int depth)
{
    if (depth < 0 || size_t(depth) >= m_OpenSamples.size())
        return nullptr;
    // With open indices 0, 4 and 9, depth 0 gives sample 9, depth 1 gives 4 and depth 2 gives the
    // root.
    return &m_Samples[m_OpenSamples[m_OpenSamples.size() - 1 - depth]];
}

void TovixProfilerPerThread::AddMiscSamplesAfterFrame(uint64_t rootDurationNS, bool addOverhead)
{
    // Collection time is turned into a child first, so that the overhead computed below counts it
    // as covered.
    ReportPendingGCTime();
    if (m_UsedSamples > 0)
        m_Samples[0].timeUS = uint32_t(rootDurationNS / 1000);
    if (addOverhead)
        CreateOverheadSample();
}

// Needs the root to be the innermost open sample, so that the new sample becomes its last child.
// For a root of 16000 microseconds with children of 9000 and 4000, the overhead is 3000.
void TovixProfilerPerThread::CreateOverheadSample()
{
    if (m_UsedSamples == 0 || m_OpenSamples.empty())
        return;
    ProfilerSample* overhead = BeginSample(&gOverheadProfile, nullptr);
    EndSample(GetProfilerTicks());
    if (m_OutOfSamples)
        return;

    const ProfilerSample& root = m_Samples[0];
    uint64_t covered = 0;
    uint32_t child = 1;
    // Every direct child but the overhead sample itself (the last one).
    for (uint32_t i = 0; i + 1 < root.nbChildren; i++)
    {
        covered += m_Samples[child].timeUS;
        child = SkipSampleRecurse(m_Samples, m_UsedSamples, child);
    }
    // When the children add up to more than the root (clock granularity), the
    // uncovered part is nothing rather than a wrapped-around huge value.
    overhead->timeUS = covered >= root.timeUS ? 0 : uint32_t(root.timeUS - covered);
}

void TovixProfilerPerThread::SampleGCAllocation(uint32_t bytes)
{
    if (!IsRecording())
        return;
    m_ManagedAllocations.push_back(ProfilerData::AllocatedGCMemory{GetInnermostSampleIndex(), bytes});
}

void TovixProfilerPerThread::SampleGCMonoCallback(void*, int event, int)
{
    TovixProfilerPerThread* recorder = GetCurrent();
    if (recorder == nullptr)
        return;
    // Only the time is gathered here; the sample is added later by ReportPendingGCTime. Several
    // collections before that add up: 300000 ns and 200000 ns give one sample of 500 microseconds.
    if (event == 1)
        recorder->m_GCStartTicks = GetProfilerTicks();
    else if (event == 4)
        recorder->m_PendingGCTimeNS += GetProfileTime(GetProfilerTicks() - recorder->m_GCStartTicks);
}
