#include "Runtime/Profiler/ProfilerStats.h"

#include <cinttypes>
#include <cstdio>
#include "Runtime/Utilities/Word.h"

namespace
{
// The records below are runs of 32-bit values in field order; the stream
// and the named statistics read them by position.
static_assert(sizeof(DrawStats) == 24 * 4, "DrawStats holds 24 values");
static_assert(sizeof(PhysicsStats) == 5 * 4, "PhysicsStats holds 5 values");
static_assert(sizeof(Physics2DStats) == 20 * 4, "Physics2DStats holds 20 values");
static_assert(sizeof(DebugStats) == 3 * 4, "DebugStats holds 3 values");
static_assert(sizeof(AudioStats) == 20 * 4, "AudioStats holds 20 values");
static_assert(sizeof(ChartSample) == 14 * 4, "a chart holds 14 values");

template <class T> const int32_t* Values(const T& record)
{
    return reinterpret_cast<const int32_t*>(&record);
}
template <class T> int32_t* Values(T& record)
{
    return reinterpret_cast<int32_t*>(&record);
}
template <class T> void WriteRecord(ProfilerWordArray& words, const T& record)
{
    WriteIntArray(words, Values(record), int(sizeof(T) / 4));
}
template <class T> void ReadRecord(ProfilerWordReader& reader, T& record)
{
    ReadIntArray(reader, Values(record), int(sizeof(T) / 4));
}

const int kMemoryByteValues = 15;
const int kMemoryCountValues = 14;

uint32_t* MemoryBytes(MemoryStats& stats)
{
    return &stats.usedTotal;
}
const uint32_t* MemoryBytes(const MemoryStats& stats)
{
    return &stats.usedTotal;
}
int32_t* MemoryCounts(MemoryStats& stats)
{
    return &stats.textureCount;
}
const int32_t* MemoryCounts(const MemoryStats& stats)
{
    return &stats.textureCount;
}

// Triangle and vertex counts in DrawStats::ToString.
std::string ShortNumber(int32_t value)
{
    if (value > 999999)
        return Format("%1.1fM", double(float(value) * 0.000001f));
    if (value > 999)
        return Format("%1.1fk", double(float(value) * 0.001f));
    return Format("%d", value);
}
}

void MemoryStats::Serialize(ProfilerWordArray& words) const
{
    const uint32_t* bytes = MemoryBytes(*this);
    for (int i = 0; i < kMemoryByteValues; i++)
        words.push_back(bytes[i] >> 10);
    WriteIntArray(words, MemoryCounts(*this), kMemoryCountValues);
    words.push_back(uint32_t(classCount.size()));
    for (size_t classID = 0; classID < classCount.size(); classID++)
    {
        if (classCount[classID] == 0)
            continue;
        words.push_back(uint32_t(classID));
        words.push_back(uint32_t(classCount[classID]));
    }
    words.push_back(uint32_t(-1));
}

void MemoryStats::Deserialize(ProfilerWordReader& reader, bool)
{
    uint32_t* bytes = MemoryBytes(*this);
    for (int i = 0; i < kMemoryByteValues; i++)
        bytes[i] = reader.Read() << 10;
    ReadIntArray(reader, MemoryCounts(*this), kMemoryCountValues);

    // Class IDs are 16-bit, so a longer array is hostile: refused instead of allocated.
    uint32_t length = reader.Read();
    classCount.clear();
    if (length > 65536)
    {
        reader.m_Failed = true;
        return;
    }
    classCount.resize(length, 0);
    while (!reader.Failed())
    {
        int32_t classID = reader.ReadInt();
        if (classID == -1)
            break;
        int32_t count = reader.ReadInt();
        if (classID >= 0 && uint32_t(classID) < length)
            classCount[classID] = count;
    }
}

std::string MemoryStats::ToString() const
{
    std::string text;
    text += Format("Used Total: %s   ", FormatBytes(usedTotal).c_str());
    text += Format("Tovix: %s   ", FormatBytes(usedTovix).c_str());
    text += Format("Mono: %s   ", FormatBytes(usedMono).c_str());
    text += Format("GfxDriver: %s   ", FormatBytes(usedGfx).c_str());
    text += Format("FMOD: %s   ", FormatBytes(usedFMOD).c_str());
    text += Format("Profiler: %s   ", FormatBytes(usedProfiler).c_str());
    text += Format("\nReserved Total: %s   ", FormatBytes(reservedTotal).c_str());
    text += Format("Tovix: %s   ", FormatBytes(reservedTovix).c_str());
    text += Format("Mono: %s   ", FormatBytes(reservedMono).c_str());
    text += Format("GfxDriver: %s   ", FormatBytes(reservedGfx).c_str());
    text += Format("FMOD: %s   ", FormatBytes(reservedFMOD).c_str());
    text += Format("Profiler: %s   ", FormatBytes(reservedProfiler).c_str());
    text += Format("\nTotal System Memory Usage: %s   ", FormatBytes(virtualMemory).c_str());
    text += Format("\n(WP8) Commited Limit: %s   ", FormatBytes(commitedLimit).c_str());
    text += Format("Commited Total: %s   ", FormatBytes(commitedTotal).c_str());
    text += Format("\n\nTextures: %d / %s", textureCount, FormatBytes(textureBytes).c_str());
    text += Format("\nMeshes: %d / %s", meshCount, FormatBytes(meshBytes).c_str());
    text += Format("\nMaterials: %d / %s", materialCount, FormatBytes(materialBytes).c_str());
    text += Format("\nAnimationClips: %d / %s", animationClipCount, FormatBytes(animationClipBytes).c_str());
    text += Format("\nAudioClips: %d / %s", audioCount, FormatBytes(audioBytes).c_str());
    text += Format("\nAssets: %d ", assetCount);
    text += Format("\nGameObjects in Scene: %d ", gameObjectCount);
    text += Format("\nTotal Objects in Scene: %d ", sceneObjectCount);
    text += Format("\nTotal Object Count: %d", totalObjectsCount);
    return text;
}

std::string DrawStats::GetScreenResString() const
{
    if (screenFSAA < 2)
        return Format("%ix%i", screenWidth, screenHeight);
    return Format("%ix%i %ixAA", screenWidth, screenHeight, screenFSAA);
}

std::string DrawStats::ToString() const
{
    std::string text;
    text += Format("Draw Calls: %d \tTris: %s \t Verts: %s", drawCalls, ShortNumber(triangles).c_str(),
                   ShortNumber(vertices).c_str());
    text += Format("\nBatched Draw Calls: %d \tBatched Tris: %s \t Batched Verts: %s", batchedDrawCalls,
                   ShortNumber(batchedTriangles).c_str(), ShortNumber(batchedVertices).c_str());
    text += Format("\nUsed Textures: %d / %s", usedTextureCount, FormatBytes(usedTextureBytes).c_str());
    text += Format("\nRenderTextures: %d / %s", renderTextureCount, FormatBytes(renderTextureBytes).c_str());
    text += Format("\nRenderTexture Switches: %d", renderTextureStateChanges);
    text += Format("\nScreen: %s / %s", GetScreenResString().c_str(), FormatBytes(screenBytes).c_str());
    int64_t rtAndScreen = int64_t(renderTextureBytes) + screenBytes;
    int64_t all = rtAndScreen + usedTextureBytes + vboTotalBytes;
    text += Format("\nVRAM usage: %s to %s (of %s)", FormatBytes(rtAndScreen).c_str(), FormatBytes(all).c_str(),
                   FormatBytes(int64_t(totalAvailableVRamMBytes) * 1048576).c_str());
    text += Format("\nVBO Total: %d - %s", vboTotal, FormatBytes(vboTotalBytes).c_str());
    text += Format("\nVB Uploads: %d - %s", vboUploads, FormatBytes(vboUploadBytes).c_str());
    text += Format("\nIB Uploads: %d - %s", ibUploads, FormatBytes(ibUploadBytes).c_str());
    text += Format("\nShadow Casters: %d\t ", shadowCasters);
    return text;
}

void DebugStats::Serialize(ProfilerWordArray& words) const
{
    WriteRecord(words, *this);
}

void DebugStats::Deserialize(ProfilerWordReader& reader, bool)
{
    ReadRecord(reader, *this);
}

std::string DebugStats::ToString() const
{
    return Format("Profiler Memory: %s\n", FormatBytes(m_ProfilerMemoryUsage).c_str()) +
           Format("Profiler Memory Misc: %s\n", FormatBytes(m_ProfilerMemoryUsageOthers).c_str());
}

void AllProfilerStats::Serialize(ProfilerWordArray& words) const
{
    memoryStats.Serialize(words);
    WriteRecord(words, drawStats);
    WriteRecord(words, physicsStats);
    WriteRecord(words, physics2DStats);
    debugStats.Serialize(words);
    WriteRecord(words, audioStats);
    WriteRecord(words, chartSample);
    WriteRecord(words, chartSampleSelected);
}

void AllProfilerStats::Deserialize(ProfilerWordReader& reader, bool swapped)
{
    memoryStats.Deserialize(reader, swapped);
    ReadRecord(reader, drawStats);
    ReadRecord(reader, physicsStats);
    ReadRecord(reader, physics2DStats);
    debugStats.Deserialize(reader, swapped);
    ReadRecord(reader, audioStats);
    ReadRecord(reader, chartSample);
    ReadRecord(reader, chartSampleSelected);
}

int32_t GetStatisticsValue(const AllProfilerStats& stats, const StatisticsProperty& property)
{
    switch (property.source)
    {
    case StatisticsProperty::kFromMemory:
        return property.index < kMemoryByteValues
                   ? int32_t(MemoryBytes(stats.memoryStats)[property.index])
                   : MemoryCounts(stats.memoryStats)[property.index - kMemoryByteValues];
    case StatisticsProperty::kFromDraw: return Values(stats.drawStats)[property.index];
    case StatisticsProperty::kFromPhysics: return Values(stats.physicsStats)[property.index];
    case StatisticsProperty::kFromPhysics2D: return Values(stats.physics2DStats)[property.index];
    case StatisticsProperty::kFromAudio: return Values(stats.audioStats)[property.index];
    case StatisticsProperty::kFromChart: return stats.chartSample.values[property.index];
    case StatisticsProperty::kFromChartSelected: return stats.chartSampleSelected.values[property.index];
    }
    return 0;
}

void InitializeStatisticsProperties(ProfilerArray<StatisticsProperty>& properties)
{
    typedef StatisticsProperty P;
    auto add = [&](const char* name, P::Source source, int index, P::Format format, P::Area area, bool shown) {
        properties.push_back(P{name, source, index, format, area, shown});
    };

    // CPU: each chart value, then its selected twin.
    static const char* const kCPU[][2] = {{"Rendering", "SelectedRendering"}, {"Scripts", "SelectedScripts"},
                                          {"Physics", "SelectedPhysics"},
                                          {"GarbageCollector", "SelectedGarbageCollector"},
                                          {"VSync", "SelectedVSync"}, {"Others", "SelectedOthers"}};
    for (int i = 0; i < 6; i++)
    {
        add(kCPU[i][0], P::kFromChart, i, P::kTime, P::kCPU, true);
        add(kCPU[i][1], P::kFromChartSelected, i, P::kTime, P::kCPU, false);
    }
    // GPU, in viewer order: post-process (chart value 9) lies before the two
    // deferred values (10, 11) in the chart.
    static const struct { const char* name; const char* selected; int index; } kGPU[] = {
        {"Opaque", "SelectedOpaque", 6},
        {"Transparent", "SelectedTransparent", 7},
        {"Shadows/Depth", "SelectedShadows/Depth", 8},
        {"Deferred PrePass", "SelectedDeferred PrePass", 10},
        {"Deferred Lighting", "SelectedDeferred Lighting", 11},
        {"PostProcess", "SelectedPostProcess", 9},
        {"Other", "SelectedOther", 12}};
    for (const auto& gpu : kGPU)
    {
        add(gpu.name, P::kFromChart, gpu.index, P::kTime, P::kGPU, true);
        add(gpu.selected, P::kFromChartSelected, gpu.index, P::kTime, P::kGPU, false);
    }

    add("Draw Calls", P::kFromDraw, 0, P::kCount, P::kRendering, true);
    add("Triangles", P::kFromDraw, 1, P::kCount, P::kRendering, true);
    add("Vertices", P::kFromDraw, 2, P::kCount, P::kRendering, true);

    add("Total Allocated", P::kFromMemory, 0, P::kBytes, P::kMemory, true);
    add("Texture Memory", P::kFromDraw, 8, P::kBytes, P::kMemory, true);
    add("Texture Count", P::kFromMemory, kMemoryByteValues + 0, P::kCount, P::kMemory, false);
    add("Mesh Count", P::kFromMemory, kMemoryByteValues + 2, P::kCount, P::kMemory, true);
    add("Material Count", P::kFromMemory, kMemoryByteValues + 4, P::kCount, P::kMemory, true);
    add("Object Count", P::kFromMemory, kMemoryByteValues + 13, P::kCount, P::kMemory, true);

    static const char* const kAudio[] = {"Total Sources", "Playing Sources", "Paused Sources", "Audio Clip Count",
                                         "Playing Voices", "Total Audio CPU", "DSP CPU", "Streaming CPU",
                                         "Other CPU", "Total Audio Memory", "Streaming Sound Memory",
                                         "Sample Sound Memory", "Voice Memory", "DSP Memory",
                                         "Extra DSP Buffer Memory", "Codec Memory", "Recording Memory",
                                         "Reverb Memory", "Other Audio Buffers", "Other Memory"};
    for (int i = 0; i < 20; i++)
    {
        P::Format format = i < 5 ? P::kCount : i < 9 ? P::kPercentage : P::kBytes;
        bool shown = i == 1 || i == 4 || i == 5 || i == 9;
        add(kAudio[i], P::kFromAudio, i, format, P::kAudio, shown);
    }

    static const char* const kPhysics[] = {"Active Rigidbodies", "Sleeping Rigidbodies", "Number of Contacts",
                                           "Static Colliders", "Dynamic Colliders"};
    for (int i = 0; i < 5; i++)
        add(kPhysics[i], P::kFromPhysics, i, P::kCount, P::kPhysics, i == 0 || i == 2);

    static const char* const kPhysics2D[] = {
        "Total Bodies", "Active Bodies", "Sleeping Bodies", "Dynamic Bodies", "Kinematic Bodies",
        "Discrete Bodies", "Continuous Bodies", "Joints", "Contacts", "Static Collider Shapes",
        "Active Collider Shapes", "Sleeping Collider Shapes", "Step Time", "Contact Time", "Solve Time",
        "Solve Initialization Time", "Solve Velocity Time", "Solve Position Time", "Solve Broadphase Time",
        "Solve TOI Time"};
    for (int i = 0; i < 20; i++)
        add(kPhysics2D[i], P::kFromPhysics2D, i, i < 12 ? P::kCount : P::kTime, P::kPhysics2D, i >= 1 && i <= 8);
}

std::string GetFormattedSmallTime(uint64_t nanoseconds)
{
    if (nanoseconds <= 99999)
        return Format("%d nano", int(nanoseconds));
    std::string digits = Format("%u", unsigned(nanoseconds / 100));
    if (digits.size() < 5)
        return "0." + std::string(4 - digits.size(), '0') + digits;
    digits.insert(digits.size() - 4, ".");
    return digits;
}
