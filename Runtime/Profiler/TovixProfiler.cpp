/*
 * Decides at the start of a frame whether the recorders capture it, and at its end gathers what
 * they captured into one of two records used in turn. StartNewFrame latches the requested mode and
 * switches activity on; RecordPreviousFrame switches it off and lets EndFrame poll, deliver and
 * rotate the records. Separate threads begin and end their own recorders and find the matching
 * record by the frame id that EndFrame sends out. Delivered records go to the log files and the
 * sink, and the stream in the data log can be read back. The frame and mode free functions do
 * nothing without an instance.
 */
#include "Runtime/Profiler/TovixProfiler.h"

#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/ProfilerGfxDevice.h"
#include "Runtime/Profiler/ProfilerStatsCollection.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

TovixProfiler* TovixProfiler::ms_Instance = nullptr;
TovixProfiler::FrameSink TovixProfiler::ms_FrameSink = nullptr;

TovixProfiler::TovixProfiler() : m_MainThread(pthread_self()) {}

// The empty path closes open log files before their objects are deleted. The recorders are only
// detached, not deleted. Clearing m_Linked matters for one that lives on: a later profiler can add
// it without first unlinking it from a list that is gone.
TovixProfiler::~TovixProfiler()
{
    SetLogPath(std::string());
    TOVIX_DELETE(m_TextLog, kMemProfiler);
    TOVIX_DELETE(m_DataLog, kMemProfiler);
    ClearPendingFrames();
    for (TovixProfilerPerThread* r = m_ListHead; r != nullptr;)
    {
        TovixProfilerPerThread* next = r->m_ListNext;
        r->m_ListPrevious = r->m_ListNext = nullptr;
        r->m_Linked = false;
        r = next;
    }
}

static void DestroyTovixProfiler(TovixProfiler* profiler)
{
    TOVIX_DELETE(profiler, kMemProfiler);
}

// The log channel and the job workers sit below the profiler and reach it
// through hooks. Both are harmless without a profiler, so they stay installed.
static ProfilerInformation gProfilerLogString("LogStringToConsole", kProfilerOther);

static void InstallLowerLayerHooks()
{
    // Both tables are static because only their addresses are handed over, so they have to outlive
    // this call. The lambdas capture nothing and therefore convert to plain function pointers.
    static const LogProfilerHooks logHooks = {
        [] { profiler_begin(&gProfilerLogString, nullptr); },
        [] { profiler_end(); },
    };
    static const JobSchedulerProfilerHooks workerHooks = {
        &profiler_initialize_thread,
        &profiler_cleanup_thread,
        [](int mode) { profiler_begin_frame_seperate_thread(ProfilerMode(mode)); },
        &profiler_end_frame_seperate_thread,
        &profiler_set_active_seperate_thread,
    };
    RegisterLogProfilerHooks(&logHooks);
    SetJobSchedulerProfilerHooks(&workerHooks);
}

void TovixProfiler::Initialize()
{
    if (ms_Instance != nullptr)
        return;
    InstallLowerLayerHooks();
    TovixProfiler* profiler = TOVIX_NEW(TovixProfiler(), kMemProfiler);
    assign_allocation_root(profiler, kMemProfiler, "Profiler", "");
    // Set before the main thread's recorder is made, so that code run by that step already finds
    // the profiler through GetPtr.
    ms_Instance = profiler;
    TovixProfilerPerThread::Initialize("Main Thread", false);
}

void TovixProfiler::Cleanup()
{
    // The calling thread's recorder goes first, while the instance can still be reached. The
    // pointer is then cleared before the profiler is destroyed, so nothing that runs during
    // destruction can get at it through GetPtr.
    TovixProfilerPerThread::Cleanup();
    TovixProfiler* profiler = ms_Instance;
    if (profiler == nullptr)
        return;
    ms_Instance = nullptr;
    DestroyTovixProfiler(profiler);
}

void TovixProfiler::CleanupGfx()
{
    if (TovixProfiler* profiler = ms_Instance)
    {
        // The records give up their queries first and the pool is emptied afterwards. In the other
        // order, queries handed back late would remain in the pool. Only thread 0 is visited, the
        // one whose GPU samples EndFrame polls and totals.
        ProfilerFrameData* frames[2] = {profiler->m_CurrentFrame, profiler->m_PreviousFrame};
        for (ProfilerFrameData* frame : frames)
        {
            if (frame != nullptr && frame->m_ThreadCount > 0)
                GPUProfiler::ClearTimerQueries(frame->m_ThreadData[0].m_GPUTimeSamples);
        }
    }
    ProfilerFrameData::FreeAllTimerQueries();
}

void TovixProfiler::ClearPendingFrames()
{
    // Separate threads write into these records under the same lock. With both pointers null, the
    // next recorded frame starts again with a new record.
    Mutex::AutoLock lock(m_FrameLock);
    if (m_CurrentFrame)
        TOVIX_DELETE(m_CurrentFrame, kMemProfiler);
    if (m_PreviousFrame)
        TOVIX_DELETE(m_PreviousFrame, kMemProfiler);
    m_CurrentFrame = nullptr;
    m_PreviousFrame = nullptr;
}

template <class Fn> void TovixProfiler::ForEachMainRecorder(Fn fn)
{
    for (TovixProfilerPerThread* r = m_ListHead; r != nullptr; r = r->m_ListNext)
    {
        if (!r->IsSeparateThread())
            fn(*r);
    }
}

void TovixProfiler::Notify(int kind, int32_t value)
{
    // Without a device the notice is dropped, and the frame logic runs on unchanged.
    if (ProfilerGfxDevice* device = GetProfilerGfxDevice())
        device->ProfileControl(GfxProfileControl(kind), value);
}

bool TovixProfiler::StartNewFrame(ProfilerMode callerMode)
{
    TovixProfiler* profiler = ms_Instance;
    if (profiler == nullptr)
        return false;
    // The requested mode is tested, not the latched one, so a change made by SetEnabled shows up
    // here. While profiling is off the result is true only if an earlier frame is still open.
    if (!(profiler->m_RequestedMode & kProfilerEnabled))
    {
        profiler->m_Mode = profiler->m_RequestedMode;
        return profiler->m_FrameStarted;
    }
    profiler->BeginFrame();
    if (callerMode & profiler->m_Mode)
        profiler->SetIsActive(true);
    // Follows SetIsActive because the GPU profiler records samples of its own here, which need
    // active recorders.
    GPUProfiler::BeginFrame();
    profiler->m_FrameStarted = true;
    return true;
}

void TovixProfiler::RecordPreviousFrame(ProfilerMode callerMode)
{
    TovixProfiler* profiler = ms_Instance;
    if (profiler == nullptr || !profiler->m_FrameStarted)
        return;
    // Undoes StartNewFrame in reverse order, so the closing GPU work still runs while the
    // recorders are active. m_Mode was latched at the start, so a SetEnabled call in between does
    // not unbalance the activity switch.
    GPUProfiler::EndFrame();
    if (callerMode & profiler->m_Mode)
        profiler->SetIsActive(false);
    profiler->EndFrame();
    profiler->m_FrameStarted = false;
}

void TovixProfiler::BeginFrame()
{
    // Sampling stops on the device and on the recorders before the new mode is looked at, so a
    // frame that turns out not to be profiled leaves them stopped.
    Notify(kGfxProfDisableSampling, 0);
    m_Mode = m_RequestedMode;
    m_ActiveThisFrame = (m_Mode & kProfilerEnabled) != 0;
    {
        Mutex::AutoLock lock(m_RecorderListLock);
        ForEachMainRecorder([](TovixProfilerPerThread& r) { r.m_Recording.store(false, std::memory_order_relaxed); });
    }
    m_IsActive = false;
    if (!m_ActiveThisFrame)
        return;
    Notify(kGfxProfBeginFrame, int32_t(m_Mode));
    {
        Mutex::AutoLock lock(m_RecorderListLock);
        ProfilerMode mode = m_Mode;
        ForEachMainRecorder([mode](TovixProfilerPerThread& r) { r.BeginFrame(mode); });
    }
    // Holds the start in ticks while the frame runs; EndFrame replaces it with the duration.
    m_FrameStart = GetProfilerTicks();
    m_ActiveTime = 0;
}

// Switches nest, and only the outermost pair has an effect. StartNewFrame raises the depth from 0
// to 1 and switches on; a StartProfilingMode inside the frame makes it 2 and its end 1, both
// without effect; RecordPreviousFrame brings it to 0 and switches off.
void TovixProfiler::SetIsActive(bool active)
{
    if (active)
    {
        // Runs ahead of the early returns, so pending GC time is discarded on nested calls and in
        // unprofiled frames as well.
        Mutex::AutoLock lock(m_RecorderListLock);
        ForEachMainRecorder([](TovixProfilerPerThread& r) { r.DiscardPendingGCTime(); });
    }
    if (!m_ActiveThisFrame)
        return;
    m_ActivityDepth += active ? 1 : -1;
    if ((active && m_ActivityDepth != 1) || (!active && m_ActivityDepth != 0))
        return;
    if (!active && m_IsActive)
    {
        // The clock is read before the recorders are switched off, and on the way in only after
        // they are switched on, so the cost of switching is not counted as active time.
        m_ActiveTime += GetProfileTime(GetProfilerTicks() - m_ActiveStart);
        m_ActiveStart = 0;
    }
    m_IsActive = active;
    {
        Mutex::AutoLock lock(m_RecorderListLock);
        ForEachMainRecorder([active](TovixProfilerPerThread& r) { r.SetIsActive(active); });
    }
    Notify(kGfxProfSetActive, active ? 1 : 0);
    if (active)
        m_ActiveStart = GetProfilerTicks();
}

void TovixProfiler::EndFrame()
{
    if (!m_ActiveThisFrame)
        return;

    bool recorded = true;
    {
        Mutex::AutoLock lock(m_RecorderListLock);
        int index = 0;
        for (TovixProfilerPerThread* r = m_ListHead; r != nullptr; r = r->m_ListNext)
        {
            // The index counts all linked recorders, separate-thread ones included, and is the
            // slot a recorder saves to. The first recorder's EndFrame result decides whether the
            // frame gets a record; if it is false, polling, delivery and rotation are skipped.
            r->SetThreadIndex(index);
            if (index == 0 && !r->IsSeparateThread())
                recorded = r->EndFrame();
            index++;
        }
    }

    uint32_t endValue = 0;
    if (recorded)
    {
        // Activity was switched off before the frame was closed, so it is switched on again for
        // the samples added here. m_ActiveTime is copied before this extra stretch ends, so the
        // stretch is not part of the reported time.
        if (m_Mode & kProfilerGame)
            SetIsActive(true);
        {
            Mutex::AutoLock lock(m_RecorderListLock);
            uint64_t activeTime = m_ActiveTime;
            ForEachMainRecorder([activeTime](TovixProfilerPerThread& r) {
                r.AddMiscSamplesAfterFrame(activeTime, r.GetThreadIndex() == 0);
            });
        }
        if (m_Mode & kProfilerGame)
            SetIsActive(false);

        // m_CurrentFrame is still the record of the previous frame here. This poll does not wait;
        // queries without an answer stay for ComputeGPUTime one frame later.
        if (m_CurrentFrame != nullptr && m_CurrentFrame->m_ThreadCount > 0)
            GPUProfiler::CollectGPUTime(m_CurrentFrame->m_ThreadData[0].m_GPUTimeSamples, false);

        // Rotation, starting with no records: frame 1 makes A, frame 2 makes B and moves A to
        // previous, frame 3 sends A and then refills it while B becomes previous. From then on the
        // two records alternate without a new allocation.
        ProfilerFrameData* sent = m_PreviousFrame;
        if (sent != nullptr)
        {
            // This can wait for the GPU, so it is done before the frame lock is taken and a
            // separate thread that needs the lock is not held up meanwhile.
            if (sent->m_ThreadCount > 0)
                sent->m_TotalGPUTimeInMicroSec = GPUProfiler::ComputeGPUTime(sent->m_ThreadData[0].m_GPUTimeSamples);
            Mutex::AutoLock frameLock(m_FrameLock);
            LogFrame(*sent);
            if (ms_FrameSink != nullptr)
                ms_FrameSink(*sent);
        }

        {
            // Both pointers change under one lock, because EndFrameSeparateThread compares its
            // frame id with both records.
            Mutex::AutoLock frameLock(m_FrameLock);
            m_PreviousFrame = m_CurrentFrame;
            if (sent != nullptr)
            {
                // A separate thread that saves nothing this frame must not
                // leave the samples it saved into this record two frames ago.
                sent->ClearThreadData();
                m_CurrentFrame = sent;
            }
            else
                m_CurrentFrame = TOVIX_NEW(ProfilerFrameData(m_RecorderCount, ++m_FrameIDCounter), kMemProfiler);
        }
        ProfilerFrameData* current = m_CurrentFrame;
        {
            Mutex::AutoLock lock(m_RecorderListLock);
            // The record got its thread count when it was made, so a recorder added since may have
            // no slot in it. With two slots, a recorder with index 2 is passed over.
            ForEachMainRecorder([current](TovixProfilerPerThread& r) {
                if (r.GetThreadIndex() < current->m_ThreadCount)
                    r.SaveToFrameData(*current);
            });
            CollectProfilerStats(current->allStats);
        }
        // The top bit says that a record exists and the low 31 bits carry its id, so id 5 becomes
        // 0x80000005. A plain 0 means nothing was recorded, which keeps that case apart from id 0.
        endValue = uint32_t(current->frameIndex) | 0x80000000u;
    }

    // Sent only after the rotation, so a thread that reacts at once already finds the record with
    // this id in place.
    Notify(kGfxProfEndFrame, int32_t(endValue));
    if (JobScheduler* scheduler = GetJobScheduler())
        scheduler->EndProfilerFrame(endValue);

    // Read after the GPU wait, the logging and the rotation, so the CPU total includes them. The
    // times are in nanoseconds and are stored as microseconds.
    uint64_t now = GetProfilerTicks();
    uint64_t startTicks = m_FrameStart;
    m_FrameStart = now - startTicks;
    if (recorded)
    {
        m_CurrentFrame->m_StartTimeUS = GetProfileTime(startTicks) / 1000;
        m_CurrentFrame->m_TotalCPUTimeInMicroSec = int32_t(GetProfileTime(m_FrameStart) / 1000);
    }

    {
        Mutex::AutoLock lock(m_RecorderListLock);
        // The recorders may be emptied only now that their samples have been saved. With
        // m_ActiveThisFrame false, a second EndFrame returns at once.
        ForEachMainRecorder([](TovixProfilerPerThread& r) { r.ClearFrame(); });
    }
    m_ActiveThisFrame = false;
    m_IsActive = false;
}

void TovixProfiler::SetEnabled(bool enabled)
{
    // Changes the enabled bit alone and keeps the other mode bits. A running frame goes on with
    // m_Mode as it was latched.
    m_RequestedMode = ProfilerMode(enabled ? (m_RequestedMode | kProfilerEnabled) : (m_RequestedMode & ~kProfilerEnabled));
}

void TovixProfiler::StartProfilingMode(ProfilerMode mode)
{
    // Tested against the latched mode, as in EndProfilingMode. A pair has to see the same m_Mode
    // on both sides, or the activity depth would stay off by one.
    if (mode & m_Mode)
        SetIsActive(true);
}

void TovixProfiler::EndProfilingMode(ProfilerMode mode)
{
    if (mode & m_Mode)
        SetIsActive(false);
}

// The caller holds the recorder-list lock. Head and tail are passed by reference so that removing
// the first or last recorder moves them too; removing the only one leaves both null.
static void Unlink(TovixProfilerPerThread*& head, TovixProfilerPerThread*& tail, TovixProfilerPerThread* r)
{
    if (r->m_ListPrevious)
        r->m_ListPrevious->m_ListNext = r->m_ListNext;
    else
        head = r->m_ListNext;
    if (r->m_ListNext)
        r->m_ListNext->m_ListPrevious = r->m_ListPrevious;
    else
        tail = r->m_ListPrevious;
    r->m_ListPrevious = r->m_ListNext = nullptr;
    r->m_Linked = false;
}

void TovixProfiler::AddPerThreadProfiler(TovixProfilerPerThread* recorder)
{
    Mutex::AutoLock lock(m_RecorderListLock);
    if (recorder->m_Linked)
        Unlink(m_ListHead, m_ListTail, recorder);
    // Appending keeps the order of arrival, and that order gives the thread indices: the first
    // recorder in the list stays index 0, whose GPU samples and root sample stand for the frame.
    recorder->m_ListPrevious = m_ListTail;
    if (m_ListTail)
        m_ListTail->m_ListNext = recorder;
    else
        m_ListHead = recorder;
    m_ListTail = recorder;
    recorder->m_Linked = true;
    m_RecorderCount++;
}

void TovixProfiler::RemovePerThreadProfiler(TovixProfilerPerThread* recorder)
{
    Mutex::AutoLock lock(m_RecorderListLock);
    if (!recorder->m_Linked)
        return;
    Unlink(m_ListHead, m_ListTail, recorder);
    m_RecorderCount--;
}

void TovixProfiler::GetDebugStats(DebugStats& stats)
{
    Mutex::AutoLock lock(m_RecorderListLock);
    stats.m_ProfilerMemoryUsage = 0;
    stats.m_AllocatedProfileSamples = 0;
    size_t informationStores = 0;
    // The sum covers separate-thread recorders too, and the lock keeps recorders from leaving the
    // list during the walk.
    for (TovixProfilerPerThread* r = m_ListHead; r != nullptr; r = r->m_ListNext)
        informationStores += r->GetInformationStoreUsed();
    stats.m_ProfilerMemoryUsageOthers = int32_t(informationStores);
}

// Separate-thread operations: the calling thread's own recorder.
void TovixProfiler::SetActiveSeparateThread(bool active)
{
    Mutex::AutoLock lock(m_RecorderListLock);
    if (TovixProfilerPerThread* r = TovixProfilerPerThread::GetCurrent())
        r->SetIsActive(active);
}

void TovixProfiler::BeginFrameSeparateThread(ProfilerMode mode)
{
    Mutex::AutoLock lock(m_RecorderListLock);
    if (TovixProfilerPerThread* r = TovixProfilerPerThread::GetCurrent())
        r->BeginFrame(mode);
}

void TovixProfiler::DisableSamplingSeparateThread()
{
    Mutex::AutoLock lock(m_RecorderListLock);
    if (TovixProfilerPerThread* r = TovixProfilerPerThread::GetCurrent())
        r->m_Recording.store(false, std::memory_order_relaxed);
}

void TovixProfiler::EndFrameSeparateThread(uint32_t endValue)
{
    Mutex::AutoLock lock(m_RecorderListLock);
    TovixProfilerPerThread* r = TovixProfilerPerThread::GetCurrent();
    if (r == nullptr)
        return;
    r->EndFrame(); // logs unbalanced begins once and marks the frame
    if (endValue & 0x80000000u)
    {
        int frameID = int(endValue & 0x7FFFFFFFu);
        Mutex::AutoLock frameLock(m_FrameLock);
        // The main thread may have rotated the records before this thread reports, so the id is
        // looked for in both. If neither has it, or nothing was recorded, the samples are dropped
        // by ClearFrame.
        if (m_CurrentFrame && m_CurrentFrame->frameIndex == frameID)
            r->SaveToFrameData(*m_CurrentFrame);
        if (m_PreviousFrame && m_PreviousFrame->frameIndex == frameID)
            r->SaveToFrameData(*m_PreviousFrame);
    }
    r->ClearFrame();
}

// A limit belongs to the band above it: 20 is "Okay" and 40 is "Very Good".
const char* GetFramerateRating(float fps)
{
    if (fps < 10)
        return "Very Low";
    if (fps < 20)
        return "Low";
    if (fps < 25)
        return "Okay";
    if (fps < 40)
        return "Good";
    return "Very Good";
}

void TovixProfiler::SetLogPath(const std::string& path)
{
    // Setting the same path again leaves the files open and the frame count running, so a log in
    // progress is not started over.
    if (path == m_LogPath)
        return;
    m_LogPath = path;
    // Closes the files but keeps the File objects, which a later path opens again.
    if (path.empty())
    {
        if (m_TextLog)
            m_TextLog->Close();
        if (m_DataLog)
            m_DataLog->Close();
        return;
    }
    m_LoggedFrames = 0;
    if (m_TextLog == nullptr)
        m_TextLog = TOVIX_NEW(File(), kMemProfiler);
    if (m_DataLog == nullptr)
        m_DataLog = TOVIX_NEW(File(), kMemProfiler);
    if (m_TextLog->IsOpen())
        m_TextLog->Close();
    if (m_DataLog->IsOpen())
        m_DataLog->Close();

    if (m_TextLog->Open(path, File::kWritePermission, File::kSilentReturnOnOpenFail))
        printf_console("Opening profile log at '%s'\n", path.c_str());
    else
        ErrorString(Format("Failed to open '%s'", path.c_str()).c_str());
    std::string dataPath = path + ".data";
    // The two files are opened independently. LogFrame checks each with IsOpen, so either one is
    // written even if the other failed to open.
    if (m_DataLog->Open(dataPath, File::kWritePermission, File::kSilentReturnOnOpenFail))
        printf_console("Opening profile log data at '%s.data'\n", path.c_str());
    else
        ErrorString(Format("Failed to open '%s.data'", path.c_str()).c_str());
}

void TovixProfiler::LogFrame(ProfilerFrameData& frame)
{
    if (m_LogPath.empty())
        return;
    // The root sample's duration stands for the whole frame. 20000 microseconds give 1000000 /
    // 20000 = 50.0 frames per second, rated "Very Good".
    uint32_t rootUS = (frame.m_ThreadCount > 0 && !frame.m_ThreadData[0].m_AllSamples.empty())
                          ? frame.m_ThreadData[0].m_AllSamples[0].timeUS
                          : 0;
    float fps = float(1000000.0 / double(rootUS));
    m_LoggedFrames++;
    std::string line = Format(" -- Frame %d Framerate: %.1f [%s Framerate]\n", m_LoggedFrames, double(fps),
                              GetFramerateRating(fps));
    if (m_TextLog && m_TextLog->IsOpen())
        m_TextLog->Write(line.data(), int(line.size()));

    if (m_BinaryLog && m_DataLog && m_DataLog->IsOpen())
    {
        ProfilerWordArray words;
        SerializeFrameData(frame, words);
        // Precedes each frame in the data log and gives the stream's size in bytes, so a reader
        // can step over a frame without parsing it: 100 words are announced as 400. The stream
        // that follows starts with its own 1 and version again.
        uint32_t header[4] = {1, kProfilerDataStreamVersion, uint32_t(words.size() * 4), uint32_t(frame.m_ThreadCount)};
        m_DataLog->Write(header, int(sizeof(header)));
        m_DataLog->Write(words.data(), int(words.size() * 4));
    }
}

void TovixProfiler::SerializeFrameData(const ProfilerFrameData& frame, ProfilerWordArray& words)
{
    words.push_back(1);
    words.push_back(kProfilerDataStreamVersion);
    frame.Serialize(words);
    words.push_back(kProfilerDataStreamEnd);
}

bool TovixProfiler::DeserializeFrameData(ProfilerFrameData& frame, const void* bytes, size_t byteLength)
{
    // Bytes beyond the last full word are ignored, so 11 bytes count as 2 words. Two is the
    // minimum because the first two words are read before the bounds-checked reader takes over.
    size_t wordCount = byteLength / 4;
    if (bytes == nullptr || wordCount < 2)
    {
        ErrorString("Profiler frame stream is too short");
        return false;
    }
    // A private copy: swapping happens in place, and the bytes may be unaligned.
    ProfilerWordArray words(wordCount);
    std::memcpy(words.data(), bytes, wordCount * 4);
    // A first word of 0 asks for swapping. Zero reads the same in either byte order, so it can be
    // tested before anything is swapped, and the loop then starts at the next word.
    bool swapped = words[0] == 0;
    if (swapped)
    {
        for (size_t i = 1; i < wordCount; i++)
            words[i] = SwapWord(words[i]);
    }
    if (words[1] != kProfilerDataStreamVersion)
        return false;
    ProfilerWordReader reader(words.data(), wordCount);
    reader.Skip(2);
    frame.Deserialize(reader, swapped);
    // The check comes after the read, so on this path the record may already be partly overwritten
    // and should not be used.
    if (reader.Failed())
    {
        ErrorString("Profiler frame stream is truncated or damaged");
        return false;
    }
    return true;
}

// Free functions.
void profiler_initialize_thread(const char*, bool) {}

void profiler_cleanup_thread()
{
    TovixProfilerPerThread::Cleanup();
}

void profiler_begin_frame()
{
    if (TovixProfiler* p = TovixProfiler::GetPtr())
        p->BeginFrame();
}

void profiler_end_frame()
{
    if (TovixProfiler* p = TovixProfiler::GetPtr())
        p->EndFrame();
}

void profiler_start_mode(ProfilerMode mode)
{
    if (TovixProfiler* p = TovixProfiler::GetPtr())
        p->StartProfilingMode(mode);
}

void profiler_end_mode(ProfilerMode mode)
{
    if (TovixProfiler* p = TovixProfiler::GetPtr())
        p->EndProfilingMode(mode);
}

void profiler_set_active_seperate_thread(bool active)
{
    if (TovixProfiler* p = TovixProfiler::GetPtr())
        p->SetActiveSeparateThread(active);
}

void profiler_begin_frame_seperate_thread(ProfilerMode mode)
{
    if (TovixProfiler* p = TovixProfiler::GetPtr())
        p->BeginFrameSeparateThread(mode);
}

void profiler_disable_sampling_seperate_thread()
{
    if (TovixProfiler* p = TovixProfiler::GetPtr())
        p->DisableSamplingSeparateThread();
}

void profiler_end_frame_seperate_thread(int endValue)
{
    // The hook passes a signed int, so a value with the top bit set arrives negative. The cast
    // restores the same bits, and the marker and the id can be read again.
    if (TovixProfiler* p = TovixProfiler::GetPtr())
        p->EndFrameSeparateThread(uint32_t(endValue));
}
