/*
 * Stores finished profiler frames, writes them as a stream of 32-bit words and reads them back,
 * and recycles GPU timer queries through a shared pool. SaveToFrameData copies a recorder's lists
 * into its thread's slot, Serialize writes the slots, and Deserialize rebuilds them while checking
 * counts and indices. Serialize and Deserialize must agree word for word, so a change to one needs
 * the same change in the other. A GPU sample in a frame owns its query, and the frame hands it
 * back before its thread data is destroyed.
 */
#include "Runtime/Profiler/ProfilerFrameData.h"

#include <cstring>
#include <new>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerGfxDevice.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
typedef std::vector<GfxTimerQuery*, stl_allocator<GfxTimerQuery*, kMemDynamicArrayId>> QueryPool;

// The pool is never deleted, so frames destroyed during program exit can still release queries
// into it. It takes no lock, so its users must not run at the same time.
QueryPool& UnusedQueries()
{
    // Lives for the whole program, like the queries it holds until
    // FreeAllTimerQueries.
    static QueryPool* s_Pool = new (TOVIX_MALLOC(kMemDynamicArray, sizeof(QueryPool))) QueryPool();
    return *s_Pool;
}

ProfilerFrameData::ThreadData* NewThreadData(int count)
{
    if (count <= 0)
        return nullptr;
    void* block = TOVIX_MALLOC(kMemProfiler, sizeof(ProfilerFrameData::ThreadData) * size_t(count));
    ProfilerFrameData::ThreadData* data = static_cast<ProfilerFrameData::ThreadData*>(block);
    for (int i = 0; i < count; i++)
        new (&data[i]) ProfilerFrameData::ThreadData();
    return data;
}

// Needs the same count that was given to NewThreadData, since the block does not store it. Timer
// queries are not released here; SetThreadCount does that first.
void DeleteThreadData(ProfilerFrameData::ThreadData* data, int count)
{
    if (data == nullptr)
        return;
    for (int i = 0; i < count; i++)
        data[i].~ThreadData();
    TOVIX_FREE(kMemProfiler, data);
}
}

ProfilerFrameData::ProfilerFrameData(int threadCount, int frameID) : frameIndex(frameID)
{
    SetThreadCount(threadCount);
}

namespace
{
// A GPU sample's query goes back to the pool before the sample is dropped or
// overwritten: nothing else would ever free it.
void ReleaseTimerQueries(ProfilerFrameData::ThreadData& data)
{
    for (ProfilerData::GPUTime& gpu : data.m_GPUTimeSamples)
    {
        if (gpu.timerQuery != nullptr)
            ProfilerFrameData::ReleaseTimerQuery(gpu.timerQuery);
        // Without this, a second pass over the same sample would put the query into the pool
        // twice, and two samples could then share it.
        gpu.timerQuery = nullptr;
    }
}
} // namespace

ProfilerFrameData::~ProfilerFrameData()
{
    SetThreadCount(0);
}

void ProfilerFrameData::ClearThreadData()
{
    for (int t = 0; t < m_ThreadCount; t++)
    {
        ThreadData& data = m_ThreadData[t];
        ReleaseTimerQueries(data);
        data.m_AllSamples.clear();
        data.m_GPUTimeSamples.clear();
        data.m_SampleObjects.clear();
        data.m_AllocatedGCMemorySamples.clear();
        data.m_WarningSamples.clear();
        static const std::string kNoData = ThreadData().m_ThreadName;
        data.m_ThreadName = kNoData;
    }
}

// Drops the data of every thread, even when the count does not change; a negative count is taken
// as 0.
void ProfilerFrameData::SetThreadCount(int count)
{
    if (count < 0)
        count = 0;
    for (int t = 0; t < m_ThreadCount; t++)
        ReleaseTimerQueries(m_ThreadData[t]);
    DeleteThreadData(m_ThreadData, m_ThreadCount);
    m_ThreadData = NewThreadData(count);
    m_ThreadCount = count;
}

// Appends the direct children of a sample without clearing the output. A first child directly
// follows its parent, and each next one follows the previous child's subtree: with child counts 2,
// 1, 0, 0, sample 0 has children 1 and 3.
void ProfilerFrameData::ThreadData::ExtractAllChildSamples(uint32_t index, ProfilerArray<uint32_t>& children) const
{
    if (index >= m_AllSamples.size())
        return;
    const ProfilerSample* samples = m_AllSamples.data();
    uint32_t child = index + 1;
    for (uint32_t i = 0; i < samples[index].nbChildren && child < m_AllSamples.size(); i++)
    {
        children.push_back(child);
        child = SkipSampleRecurse(samples, uint32_t(m_AllSamples.size()), child);
    }
}

void TovixProfilerPerThread::SaveToFrameData(ProfilerFrameData& frame) const
{
    if (m_ThreadIndex < 0 || m_ThreadIndex >= frame.m_ThreadCount)
        return;
    ProfilerFrameData::ThreadData& data = frame.m_ThreadData[m_ThreadIndex];
    data.m_ThreadName = m_ThreadName;
    // The copies keep their pointers to the site records; those made by GetProfilerInformation
    // live only as long as their recorder.
    data.m_AllSamples.assign(m_Samples, m_Samples + m_UsedSamples);
    data.m_GPUTimeSamples.assign(m_GPUSamples.begin(), m_GPUSamples.end());
    data.m_SampleObjects.assign(m_SampleObjects.begin(), m_SampleObjects.end());
    data.m_AllocatedGCMemorySamples.assign(m_ManagedAllocations.begin(), m_ManagedAllocations.end());
    data.m_WarningSamples.assign(m_WarningSamples.begin(), m_WarningSamples.end());
}

void ProfilerFrameData::SerializeProfilerInformation(const ProfilerInformation& information,
                                                     ProfilerWordArray& words)
{
    WriteString(words, information.name ? information.name : "");
    // Group in the upper 16 bits, flags in the next 8, warning in the lowest: group 1 with flag 1
    // and no warning packs to 0x00010100.
    words.push_back((uint32_t(information.group) << 16) | (uint32_t(information.flags) << 8) |
                    (information.warning ? 1u : 0u));
}

void ProfilerFrameData::WriteConditionaly(ProfilerWordArray& words, const ProfilerInformation* information)
{
    if (information == nullptr)
    {
        words.push_back(0);
        return;
    }
    words.push_back(1);
    SerializeProfilerInformation(*information, words);
}

const ProfilerInformation* ProfilerFrameData::DeserializeProfilerInformation(ProfilerWordReader& reader,
                                                                             bool swapped)
{
    std::string name;
    if (!ReadString(reader, swapped, name))
        return nullptr;
    // Read before the recorder check, so that the reader stands at the next record even when this
    // one is not kept.
    uint32_t packed = reader.Read();
    TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    if (recorder == nullptr || reader.Failed())
        return nullptr;
    // The record is shared by name within this thread's recorder, so a name already known there
    // keeps its existing group, flags and warning.
    return recorder->GetProfilerInformation(name.c_str(), uint16_t(packed >> 16), uint8_t(packed >> 8),
                                            (packed & 0xFF) != 0);
}

void ProfilerFrameData::ReadConditionaly(ProfilerWordReader& reader, const ProfilerInformation*& slot, bool swapped)
{
    slot = nullptr;
    if (reader.Read() == 1)
        slot = DeserializeProfilerInformation(reader, swapped);
}

// Sample objects and timer query pointers are left out of the stream.
void ProfilerFrameData::Serialize(ProfilerWordArray& words) const
{
    words.push_back(m_Reserved[0]);
    words.push_back(m_Reserved[1]);
    words.push_back(uint32_t(m_StartTimeUS));
    words.push_back(uint32_t(m_TotalCPUTimeInMicroSec));
    words.push_back(uint32_t(m_TotalGPUTimeInMicroSec));
    allStats.Serialize(words);
    words.push_back(uint32_t(m_ThreadCount));
    for (int t = 0; t < m_ThreadCount; t++)
    {
        const ThreadData& data = m_ThreadData[t];
        WriteString(words, data.m_ThreadName.c_str());
        words.push_back(uint32_t(data.m_AllSamples.size()));
        for (const ProfilerSample& sample : data.m_AllSamples)
        {
            words.push_back(sample.timeUS);
            words.push_back(uint32_t(sample.startTimeUS));
            words.push_back(sample.nbChildren);
        }
        words.push_back(uint32_t(data.m_GPUTimeSamples.size()));
        for (const ProfilerData::GPUTime& gpu : data.m_GPUTimeSamples)
        {
            words.push_back(uint32_t(gpu.gpuTimeInMicroSec));
            words.push_back(gpu.relatedSampleIndex);
            words.push_back(uint32_t(gpu.gpuSection));
        }
        WriteArray(words, data.m_AllocatedGCMemorySamples);
        for (const ProfilerSample& sample : data.m_AllSamples)
            WriteConditionaly(words, sample.information);
        WriteArray(words, data.m_WarningSamples);
    }
}

namespace
{
// Whether the child counts describe whole subtrees that together cover the
// samples exactly: every walk over the samples then stays inside them.
// Iterative, with the open parents' remaining children on a stack.
bool SubtreesCoverTheSamples(const ProfilerArray<ProfilerSample>& samples)
{
    // Each entry is the number of children a parent still waits for. Counts 2, 1, 0, 0 give 2;
    // then 1, 1; then 1; then an empty stack, which passes. Counts 2, 0 leave 1 behind and fail.
    // Several top-level samples, or none, also pass.
    std::vector<uint32_t> open;
    for (const ProfilerSample& sample : samples)
    {
        if (!open.empty())
            --open.back();
        if (sample.nbChildren > 0)
            open.push_back(sample.nbChildren);
        while (!open.empty() && open.back() == 0)
            open.pop_back();
    }
    return open.empty();
}

template<class T>
bool RelatedIndicesAreBelow(const T& records, size_t count)
{
    for (const auto& record : records)
        if (record.relatedSampleIndex >= count)
            return false;
    return true;
}
} // namespace

// Stops at the first count or index that cannot be right and leaves the frame partly filled, so
// the caller must check the reader before using the frame.
void ProfilerFrameData::Deserialize(ProfilerWordReader& reader, bool swapped)
{
    m_Reserved[0] = reader.Read();
    m_Reserved[1] = reader.Read();
    m_StartTimeUS = uint64_t(int64_t(reader.ReadInt()));
    m_TotalCPUTimeInMicroSec = reader.ReadInt();
    m_TotalGPUTimeInMicroSec = reader.ReadInt();
    allStats.Deserialize(reader, swapped);

    // Every thread block takes at least six words: a larger count is hostile.
    uint32_t threadCount = reader.Read();
    // With 60 words left, at most 10 threads are accepted. Dividing the remainder instead of
    // multiplying the count avoids overflow, and the limit is checked before any slot is
    // allocated.
    if (reader.Failed() || threadCount > reader.Remaining() / 6)
    {
        reader.m_Failed = true;
        return;
    }
    if (int(threadCount) != m_ThreadCount)
        SetThreadCount(int(threadCount));

    for (int t = 0; t < m_ThreadCount && !reader.Failed(); t++)
    {
        ThreadData& data = m_ThreadData[t];
        if (!ReadString(reader, swapped, data.m_ThreadName))
            return;

        uint32_t sampleCount = reader.Read();
        // Checked before the resize, so a wrong count cannot ask for a huge array.
        if (!reader.Has(size_t(sampleCount) * 3))
            return;
        data.m_AllSamples.resize(sampleCount);
        for (ProfilerSample& sample : data.m_AllSamples)
        {
            sample.timeUS = reader.Read();
            sample.startTimeUS = reader.Read();
            sample.nbChildren = reader.Read();
            // The records come later in the stream. Until then, a slot kept by the resize must not
            // show a pointer from an earlier read.
            sample.information = nullptr;
        }
        if (!SubtreesCoverTheSamples(data.m_AllSamples))
        {
            reader.m_Failed = true;
            return;
        }

        uint32_t gpuCount = reader.Read();
        if (!reader.Has(size_t(gpuCount) * 3))
            return;
        ReleaseTimerQueries(data);
        data.m_GPUTimeSamples.resize(gpuCount);
        for (ProfilerData::GPUTime& gpu : data.m_GPUTimeSamples)
        {
            gpu.gpuTimeInMicroSec = reader.ReadInt();
            gpu.relatedSampleIndex = reader.Read();
            gpu.gpuSection = reader.ReadInt();
            gpu.timerQuery = nullptr;
        }
        if (!RelatedIndicesAreBelow(data.m_GPUTimeSamples, sampleCount))
        {
            reader.m_Failed = true;
            return;
        }

        data.m_SampleObjects.clear();

        uint32_t allocationCount = reader.Read();
        if (!reader.Has(size_t(allocationCount) * 2))
            return;
        data.m_AllocatedGCMemorySamples.resize(allocationCount);
        for (ProfilerData::AllocatedGCMemory& allocation : data.m_AllocatedGCMemorySamples)
        {
            allocation.relatedSampleIndex = reader.Read();
            allocation.allocatedGCMemory = reader.Read();
        }
        if (!RelatedIndicesAreBelow(data.m_AllocatedGCMemorySamples, sampleCount))
        {
            reader.m_Failed = true;
            return;
        }

        for (ProfilerSample& sample : data.m_AllSamples)
            ReadConditionaly(reader, sample.information, swapped);

        uint32_t warningCount = reader.Read();
        if (!reader.Has(warningCount))
            return;
        data.m_WarningSamples.resize(warningCount);
        for (uint32_t& warning : data.m_WarningSamples)
        {
            warning = reader.Read();
            if (warning >= sampleCount)
            {
                reader.m_Failed = true;
                return;
            }
        }
    }
}

// Reuses the most recently returned query before asking the device for a new one. The result is
// null when the pool is empty and there is no device, so callers must check it.
GfxTimerQuery* ProfilerFrameData::AllocTimerQuery()
{
    QueryPool& pool = UnusedQueries();
    if (!pool.empty())
    {
        GfxTimerQuery* query = pool.back();
        pool.pop_back();
        return query;
    }
    ProfilerGfxDevice* device = GetProfilerGfxDevice();
    return device ? device->CreateTimerQuery() : nullptr;
}

// The query is stored as given, so it must not be null or already in the pool: AllocTimerQuery
// would hand it out again unchanged.
void ProfilerFrameData::ReleaseTimerQuery(GfxTimerQuery* query)
{
    UnusedQueries().push_back(query);
}

// Covers only the queries lying in the pool; those owned by frame samples are untouched. Call it
// while the device still exists, because without one the pointers are dropped and nothing is
// deleted.
void ProfilerFrameData::FreeAllTimerQueries()
{
    QueryPool& pool = UnusedQueries();
    ProfilerGfxDevice* device = GetProfilerGfxDevice();
    for (GfxTimerQuery* query : pool)
    {
        if (device != nullptr)
            device->DeleteTimerQuery(query);
    }
    // Swapping with a temporary also frees the vector's storage, which clear() would keep.
    QueryPool().swap(pool);
}

size_t ProfilerFrameData::GetUnusedQueryCountForTesting()
{
    return UnusedQueries().size();
}
