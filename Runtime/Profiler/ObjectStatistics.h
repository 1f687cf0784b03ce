#pragma once
// MemoryProfilerStats: live objects by class, the five class lists the
// memory statistics report (exact class IDs 28, 43, 21, 74, 83), and the
// asset / scene-object / game-object counters. The object model registers
// objects under its object-creation lock; the counters change only by atomic
// adds, so the frame end reads them without that lock.
#include <atomic>
#include <cstdint>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"

class Object;

class MemoryProfilerStats
{
public:
    typedef std::vector<Object*, stl_allocator<Object*, kMemDynamicArrayId>> ObjectList;
    typedef std::vector<int32_t, stl_allocator<int32_t, kMemDynamicArrayId>> ClassCounts;

    void RegisterObject(Object* object);
    void UnregisterObject(Object* object);
    // Main thread only; other threads change nothing.
    void ChangePersistancyflag(int instanceID, bool oldPersistent, bool newPersistent);
    void AddDynamicObjectCount(Object* object, int classID);
    void RemoveDynamicObjectCount(Object* object, int classID);

    const ObjectList& GetTextures() const { return m_Textures; }
    const ObjectList& GetMeshes() const { return m_Meshes; }
    const ObjectList& GetMaterials() const { return m_Materials; }
    const ObjectList& GetAnimationClips() const { return m_AnimationClips; }
    const ObjectList& GetAudioClips() const { return m_AudioClips; }
    int32_t GetAssetCount() const { return m_AssetCount.load(); }
    int32_t GetSceneObjectCount() const { return m_SceneObjectCount.load(); }
    int32_t GetGameObjectCount() const { return m_GameObjectCount.load(); }
    const ClassCounts& GetClassCounts() const { return m_ClassCounts; }

private:
    ObjectList* ListForClass(int classID);

    ObjectList m_Textures, m_Meshes, m_Materials, m_AnimationClips, m_AudioClips;
    std::atomic<int32_t> m_AssetCount{0};
    std::atomic<int32_t> m_SceneObjectCount{0};
    std::atomic<int32_t> m_GameObjectCount{0};
    ClassCounts m_ClassCounts;
};

// Null outside InitializeMemoryProfilerStats .. CleanupMemoryProfilerStats.
MemoryProfilerStats* GetMemoryProfilerStatsPtr();
MemoryProfilerStats& GetMemoryProfilerStats();
void InitializeMemoryProfilerStats();
void CleanupMemoryProfilerStats();

// The object model's hooks; nothing while the stats do not exist.
void profiler_register_object(Object* object);
void profiler_unregister_object(Object* object);
void profiler_change_persistancy(int instanceID, bool oldPersistent, bool newPersistent);
