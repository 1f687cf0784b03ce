#pragma once
// The counters every recorded frame carries beside its samples, their place
// in the frame stream and their text forms. Filled once per recorded frame by
// CollectProfilerStats (Runtime/Profiler/ProfilerStatsCollection.h).
#include <cstdint>
#include <string>
#include "Runtime/Profiler/ProfilerWords.h"

struct MemoryStats
{
    // Bytes; written to the stream in whole kilobytes.
    uint32_t usedTotal = 0, usedTovix = 0, usedMono = 0, usedGfx = 0, usedFMOD = 0, usedProfiler = 0;
    uint32_t reservedTotal = 0, reservedTovix = 0, reservedMono = 0, reservedGfx = 0, reservedFMOD = 0,
             reservedProfiler = 0;
    uint32_t virtualMemory = 0, commitedLimit = 0, commitedTotal = 0;
    // Counts and bytes, written as they are.
    int32_t textureCount = 0, textureBytes = 0;
    int32_t meshCount = 0, meshBytes = 0;
    int32_t materialCount = 0, materialBytes = 0;
    int32_t animationClipCount = 0, animationClipBytes = 0;
    int32_t audioCount = 0, audioBytes = 0;
    int32_t assetCount = 0, sceneObjectCount = 0, gameObjectCount = 0, totalObjectsCount = 0;
    // Live objects per class ID.
    ProfilerArray<int32_t> classCount;

    void Serialize(ProfilerWordArray& words) const;
    void Deserialize(ProfilerWordReader& reader, bool swapped);
    std::string ToString() const;
};

struct DrawStats
{
    int32_t drawCalls = 0, triangles = 0, vertices = 0;
    int32_t batchedDrawCalls = 0, batchedTriangles = 0, batchedVertices = 0;
    int32_t shadowCasters = 0;
    int32_t usedTextureCount = 0, usedTextureBytes = 0;
    int32_t renderTextureCount = 0, renderTextureBytes = 0, renderTextureStateChanges = 0;
    int32_t screenWidth = 0, screenHeight = 0, screenFSAA = 0, screenBytes = 0;
    int32_t vboTotal = 0, vboTotalBytes = 0, vboUploads = 0, vboUploadBytes = 0, ibUploads = 0, ibUploadBytes = 0;
    int32_t visibleSkinnedMeshes = 0;
    int32_t totalAvailableVRamMBytes = 0;

    std::string ToString() const;
    std::string GetScreenResString() const;
};

struct PhysicsStats
{
    int32_t activeRigidbodies = 0, sleepingRigidbodies = 0, numberOfShapePairs = 0, numberOfStaticColliders = 0,
            numberOfDynamicColliders = 0;
};

struct Physics2DStats
{
    int32_t totalBodies = 0, activeBodies = 0, sleepingBodies = 0, dynamicBodies = 0, kinematicBodies = 0,
            discreteBodies = 0, continuousBodies = 0, joints = 0, contacts = 0, staticColliderShapes = 0,
            activeColliderShapes = 0, sleepingColliderShapes = 0;
    int32_t stepTime = 0, contactTime = 0, solveTime = 0, solveInitialization = 0, solveVelocity = 0,
            solvePosition = 0, solveBroadphase = 0, solveTimeOfImpact = 0;
};

struct DebugStats
{
    int32_t m_ProfilerMemoryUsage = 0;      // bytes
    int32_t m_ProfilerMemoryUsageOthers = 0; // bytes
    int32_t m_AllocatedProfileSamples = 0;

    void Serialize(ProfilerWordArray& words) const;
    void Deserialize(ProfilerWordReader& reader, bool swapped);
    std::string ToString() const;
};

struct AudioStats
{
    int32_t totalSources = 0, playingSources = 0, pausedSources = 0, audioClipCount = 0, audioVoiceCount = 0;
    int32_t cpuTotal = 0, cpuDSP = 0, cpuStreaming = 0, cpuOther = 0; // percentages
    int32_t memoryTotal = 0, memoryStreamingSounds = 0, memorySampleSounds = 0, memoryChannels = 0, memoryDSP = 0,
            memoryExtraDSPBuffers = 0, memoryCodecs = 0, memoryRecord = 0, memoryReverb = 0,
            memoryOtherAudioBuffers = 0, memoryOther = 0;
};

// Frame chart times: CPU rendering, scripts, physics, garbage collector,
// vertical sync, others; GPU opaque, transparent, shadows/depth,
// post-process, deferred pre-pass, deferred lighting, other; a fourteenth
// value. The player never assigns them.
struct ChartSample
{
    enum { kCount = 14 };
    int32_t values[kCount] = {};
};

struct AllProfilerStats
{
    MemoryStats memoryStats;
    DrawStats drawStats;
    PhysicsStats physicsStats;
    Physics2DStats physics2DStats;
    DebugStats debugStats;
    AudioStats audioStats;
    ChartSample chartSample;
    ChartSample chartSampleSelected;

    void Serialize(ProfilerWordArray& words) const;
    void Deserialize(ProfilerWordReader& reader, bool swapped);
};

// One named statistic for a viewer.
struct StatisticsProperty
{
    enum Format { kTime = 0, kCount = 1, kBytes = 2, kPercentage = 3 };
    enum Area { kCPU = 0, kGPU = 1, kRendering = 2, kMemory = 3, kAudio = 4, kPhysics = 5, kPhysics2D = 6 };

    // The record a value is read from, by its 32-bit position in it.
    enum Source { kFromMemory, kFromDraw, kFromPhysics, kFromPhysics2D, kFromAudio, kFromChart, kFromChartSelected };

    const char* name;
    Source source;
    int index;
    Format format;
    Area area;
    bool shown;
};

// Appends the 80 named statistics in viewer order.
void InitializeStatisticsProperties(ProfilerArray<StatisticsProperty>& properties);
// The value a property shows.
int32_t GetStatisticsValue(const AllProfilerStats& stats, const StatisticsProperty& property);

// Nanoseconds as milliseconds with four decimals ("%d nano" up to 99999).
std::string GetFormattedSmallTime(uint64_t nanoseconds);
