#pragma once
// One closed profiler frame: its times, its statistics and, per recording
// thread, the samples, GPU timer samples, managed allocations and warning
// samples. Every finished record is written as the frame stream, a run of
// 32-bit words (1, kProfilerDataStreamVersion, the body, 0xAFAFAFAF) that the
// development tool and the profiler's data log receive.
#include <cstdint>
#include <string>
#include "Runtime/Profiler/ProfilerSample.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Profiler/ProfilerWords.h"

class GfxTimerQuery;
struct ProfilerInformation;

const uint32_t kProfilerDataStreamVersion = 0x20122123;
const uint32_t kProfilerDataStreamEnd = 0xAFAFAFAF;

class ProfilerFrameData
{
public:
    struct ThreadData
    {
        ProfilerArray<ProfilerSample> m_AllSamples;
        ProfilerArray<ProfilerData::GPUTime> m_GPUTimeSamples;
        ProfilerArray<ProfilerSampleObject> m_SampleObjects;
        ProfilerArray<ProfilerData::AllocatedGCMemory> m_AllocatedGCMemorySamples;
        ProfilerArray<uint32_t> m_WarningSamples;
        std::string m_ThreadName = "<no data this frame>";

        // Appends the indices of the sample's direct children in order.
        void ExtractAllChildSamples(uint32_t index, ProfilerArray<uint32_t>& children) const;
    };

    ProfilerFrameData(int threadCount, int frameID);
    // Timer queries still held by GPU samples go back to the pool.
    ~ProfilerFrameData();
    ProfilerFrameData(const ProfilerFrameData&) = delete;
    ProfilerFrameData& operator=(const ProfilerFrameData&) = delete;

    // The frame body.
    void Serialize(ProfilerWordArray& words) const;
    void Deserialize(ProfilerWordReader& reader, bool swapped);

    static void SerializeProfilerInformation(const ProfilerInformation& information, ProfilerWordArray& words);
    static void WriteConditionaly(ProfilerWordArray& words, const ProfilerInformation* information);
    // Resolved in the calling thread's recorder's name map; null without one.
    static const ProfilerInformation* DeserializeProfilerInformation(ProfilerWordReader& reader, bool swapped);
    static void ReadConditionaly(ProfilerWordReader& reader, const ProfilerInformation*& slot, bool swapped);

    // The pool of GPU timer queries (main thread only).
    static GfxTimerQuery* AllocTimerQuery();
    static void ReleaseTimerQuery(GfxTimerQuery* query);
    static void FreeAllTimerQueries();
    static size_t GetUnusedQueryCountForTesting();

    int GetThreadCount() const { return m_ThreadCount; }
    void SetThreadCount(int count);
    // Empties every thread's arrays (keeping their storage), queries returned.
    void ClearThreadData();

    int32_t frameIndex;
    uint32_t m_Reserved[2] = {0, 0}; // carried through the stream; 0 in the player
    AllProfilerStats allStats;
    ThreadData* m_ThreadData = nullptr;
    int32_t m_ThreadCount = 0;
    uint64_t m_StartTimeUS = 0;
    int32_t m_TotalCPUTimeInMicroSec = 0;
    int32_t m_TotalGPUTimeInMicroSec = 0;
};

template <class T> void WriteArray(ProfilerWordArray& words, const ProfilerArray<T>& array)
{
    static_assert(sizeof(T) % 4 == 0, "raw words");
    words.push_back(uint32_t(array.size()));
    const uint32_t* raw = reinterpret_cast<const uint32_t*>(array.data());
    words.insert(words.end(), raw, raw + array.size() * (sizeof(T) / 4));
}
