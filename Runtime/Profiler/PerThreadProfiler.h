#pragma once
// The recorder of one thread: the samples of the current frame as a flat
// array in begin order, with the stack of samples still open. Written by its
// own thread; the profiler's frame code on the main thread reads and resets
// recorders that are not separate-thread recorders under the recorder-list
// lock (Runtime/Profiler/TovixProfiler.h).
#include <cstdint>
#include <map>
#include <string>
#include "Runtime/Allocator/LinearAllocator.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerSample.h"

class ProfilerFrameData;

class TovixProfilerPerThread : public ProfilerRecorderState
{
public:
    enum
    {
        kSampleCapacity = 524288,
        kDeepScriptsSampleCapacity = 4194304,
        // Script-method records are small and many: whole blocks keep them
        // from fragmenting the profiler's heap.
        kInformationStoreBlockSize = 131072,
        kMaxMethodNameLength = 255
    };

    // Makes the calling thread's recorder and links it into the profiler's list.
    static void Initialize(const char* threadName, bool separateThread);
    // Unlinks and destroys the calling thread's recorder, if it has one.
    static void Cleanup();
    static TovixProfilerPerThread* GetCurrent()
    {
        return static_cast<TovixProfilerPerThread*>(profiler_detail::t_Recorder);
    }

    void BeginFrame(ProfilerMode mode);
    // Checks the nesting; true when the frame is worth recording.
    bool EndFrame();
    void ClearFrame();
    void SetIsActive(bool active);

    ProfilerSample* BeginSample(const ProfilerInformation* information, const Object* object);
    void EndSample(uint64_t endTicks);
    void BeginSampleDynamic(const char* name, const Object* object);
    const ProfilerInformation* GetProfilerInformation(const char* name, uint16_t group, uint8_t flags, bool warning);
    // A new script-method record named so (cut to 255 characters), kept with
    // its name in the information store until the recorder goes; the caller
    // looks records up by method. Null when the store cannot grow.
    const ProfilerInformation* CreateProfilerInformationForMethod(const char* name);
    // Bytes filled in the information store.
    size_t GetInformationStoreUsed() const { return m_InformationStore.GetUsedSize(); }
    // The open sample that many levels outside the innermost (0); null out of range.
    ProfilerSample* GetActiveSample(int depth);

    void InjectGCCollectSample();
    void AddMiscSamplesAfterFrame(uint64_t rootDurationNS, bool addOverhead);
    void CreateOverheadSample();
    // A managed allocation of the given size in bytes.
    void SampleGCAllocation(uint32_t bytes);
    // Collection event of the managed runtime (1 mark start, 4 reclaim end).
    static void SampleGCMonoCallback(void* userData, int event, int generation);
    void SaveToFrameData(ProfilerFrameData& frame) const;

    // Reports pending collection time as a "GC.Collect" child of the innermost sample.
    void ReportPendingGCTime();
    void DiscardPendingGCTime() { m_PendingGCTimeNS = 0; }

    bool IsRecording() const { return m_Recording.load(std::memory_order_relaxed); }
    uint32_t GetUsedSamples() const { return m_UsedSamples; }
    const ProfilerSample* GetSamples() const { return m_Samples; }
    uint32_t GetSampleCapacity() const { return m_SampleCapacity; }
    size_t GetOpenSampleCount() const { return m_OpenSamples.size(); }
    bool HasOpenFrame() const { return !m_OpenSamples.empty(); }
    const ProfilerArray<ProfilerData::GPUTime>& GetGPUSamples() const { return m_GPUSamples; }
    ProfilerArray<ProfilerData::GPUTime>& GetGPUSamples() { return m_GPUSamples; }
    const ProfilerArray<ProfilerSampleObject>& GetSampleObjects() const { return m_SampleObjects; }
    const ProfilerArray<uint32_t>& GetWarningSamples() const { return m_WarningSamples; }
    size_t GetNameMapSize() const { return m_NameMap.size(); }
    const char* GetThreadName() const { return m_ThreadName; }
    bool IsSeparateThread() const { return m_SeparateThread; }
    int GetThreadIndex() const { return m_ThreadIndex; }
    void SetThreadIndex(int index) { m_ThreadIndex = index; }
    uint32_t GetInnermostSampleIndex() const { return m_OpenSamples.empty() ? 0 : m_OpenSamples.back(); }

    // Recorder-list links (owned by TovixProfiler).
    TovixProfilerPerThread* m_ListPrevious = nullptr;
    TovixProfilerPerThread* m_ListNext = nullptr;
    bool m_Linked = false;

    // Made and destroyed only through Initialize and Cleanup.
    TovixProfilerPerThread(const char* threadName, bool separateThread);
    ~TovixProfilerPerThread();

private:

    typedef std::map<std::string, ProfilerInformation, std::less<std::string>,
                     stl_allocator<std::pair<const std::string, ProfilerInformation>, kMemProfilerId>>
        NameMap;

    uint32_t m_UsedSamples = 0;
    // The sample array: reserved once for the capacity and never shrunk.
    // Slots are written before they are read, so a frame begin does not
    // initialise the (large) array.
    ProfilerSample* m_Samples = nullptr;
    uint32_t m_SampleCapacity = 0;
    ProfilerArray<uint32_t> m_OpenSamples;
    ProfilerArray<uint64_t> m_OpenStartTicks;
    ProfilerArray<ProfilerData::GPUTime> m_GPUSamples;
    ProfilerArray<ProfilerSampleObject> m_SampleObjects;
    ProfilerArray<ProfilerData::AllocatedGCMemory> m_ManagedAllocations;
    ProfilerArray<uint32_t> m_WarningSamples;
    bool m_OutOfSamples = false;
    bool m_Mismatched = false;
    uint64_t m_PendingGCTimeNS = 0;
    NameMap m_NameMap;
    ForwardLinearAllocator m_InformationStore{kInformationStoreBlockSize, kMemProfiler};
    uint64_t m_GCStartTicks = 0;
    const char* m_ThreadName;
    int m_ThreadIndex = 0;
    bool m_SeparateThread;

    friend class ProfilerFrameData;
};
