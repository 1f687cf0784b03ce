#include "Runtime/Profiler/ProfilerStatsCollection.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/ObjectStatistics.h"
#include "Runtime/Profiler/ProfilerObjectQueries.h"
#include "Runtime/Profiler/ProfilerGfxDevice.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Profiler/ProfilerStatsProviders.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Utilities/Word.h"

namespace
{
int32_t SumRuntimeMemory(const MemoryProfilerStats::ObjectList& objects)
{
    int32_t total = 0;
    for (Object* object : objects)
        total += ProfilerObjectRuntimeMemorySize(*object);
    return total;
}

size_t AudioKitMemory(MemoryManager& manager)
{
    return manager.GetAllocatedMemory(kMemFMOD) + manager.GetAllocatedMemory(kMemFMODStream) +
           manager.GetAllocatedMemory(kMemFMODSample) + manager.GetAllocatedMemory(kMemFMODExtraDSP);
}
}

void CollectProfilerStats(AllProfilerStats& stats)
{
    CollectMemoryAllocationStats(stats.memoryStats);
    CollectDrawStats(stats.drawStats);
    if (TovixProfiler* profiler = TovixProfiler::GetPtr())
        profiler->GetDebugStats(stats.debugStats);
    const ProfilerStatsProviders& providers = GetProfilerStatsProviders();
    if (providers.audio != nullptr)
        providers.audio(stats.audioStats);
    if (providers.physics != nullptr)
        providers.physics(stats.physicsStats);
    if (providers.physics2D != nullptr)
        providers.physics2D(stats.physics2DStats);
}

void CollectMemoryAllocationStats(MemoryStats& stats)
{
    if (MemoryProfilerStats* objects = GetMemoryProfilerStatsPtr())
    {
        stats.textureCount = int32_t(objects->GetTextures().size());
        stats.textureBytes = SumRuntimeMemory(objects->GetTextures());
        stats.meshCount = int32_t(objects->GetMeshes().size());
        stats.meshBytes = SumRuntimeMemory(objects->GetMeshes());
        stats.materialCount = int32_t(objects->GetMaterials().size());
        stats.materialBytes = SumRuntimeMemory(objects->GetMaterials());
        stats.animationClipCount = int32_t(objects->GetAnimationClips().size());
        stats.animationClipBytes = SumRuntimeMemory(objects->GetAnimationClips());
        stats.audioCount = int32_t(objects->GetAudioClips().size());
        stats.audioBytes = SumRuntimeMemory(objects->GetAudioClips());
        stats.assetCount = objects->GetAssetCount();
        stats.sceneObjectCount = objects->GetSceneObjectCount();
        stats.gameObjectCount = objects->GetGameObjectCount();
        stats.classCount.assign(objects->GetClassCounts().begin(), objects->GetClassCounts().end());
    }
    stats.totalObjectsCount = int32_t(ProfilerLoadedObjectCount());

    // Memory values are 32 bits wide: 4 GB and more wrap.
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* profilerAllocator = manager.GetAllocator(kMemProfiler);
    size_t audioKit = AudioKitMemory(manager);
    size_t profilerUsed = profilerAllocator ? profilerAllocator->GetAllocatedMemorySize() : 0;
    size_t profilerReserved = profilerAllocator ? profilerAllocator->GetReservedSizeTotal() : 0;
    const ProfilerStatsProviders& providers = GetProfilerStatsProviders();
    const uint64_t monoUsed = providers.managedHeapUsed ? providers.managedHeapUsed() : 0;
    const uint64_t monoReserved = providers.managedHeapSize ? providers.managedHeapSize() : 0;
    size_t gfx = MemoryManager::GetRegisteredGfxDriverMemory();

    stats.usedProfiler = uint32_t(profilerUsed);
    stats.usedFMOD = uint32_t(audioKit);
    stats.usedTovix = uint32_t(manager.GetTotalAllocatedMemory() - profilerUsed - audioKit);
    stats.usedMono = uint32_t(monoUsed);
    stats.usedGfx = uint32_t(gfx);
    stats.usedTotal = stats.usedGfx + stats.usedTovix + stats.usedMono + stats.usedProfiler;

    stats.reservedProfiler = uint32_t(profilerReserved);
    stats.reservedFMOD = uint32_t(audioKit);
    stats.reservedTovix = uint32_t(manager.GetTotalReservedMemory() - profilerReserved - audioKit);
    stats.reservedMono = uint32_t(monoReserved);
    stats.reservedGfx = uint32_t(gfx);
    stats.reservedTotal = stats.reservedGfx + stats.reservedTovix + stats.reservedMono + stats.reservedProfiler;

    // Used virtual memory is not reported on this platform.
    stats.virtualMemory = 0;
    stats.commitedLimit = 0;
    stats.commitedTotal = 0;
}

void CollectDrawStats(DrawStats& stats)
{
    if (ProfilerGfxDevice* device = GetProfilerGfxDevice())
        device->CollectDrawStats(stats);
}

uint64_t GetUsedHeapSize()
{
    return GetMemoryManager().GetTotalAllocatedMemory();
}

std::string GetMiniMemoryOverview()
{
    return "Allocated: " + FormatBytes(int64_t(GetMemoryManager().GetTotalAllocatedMemory())) +
           " Objects: " + Format("%d", int(ProfilerLoadedObjectCount()));
}
