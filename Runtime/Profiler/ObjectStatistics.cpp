/*
 * Keeps running statistics of live engine objects: pointer lists for five classes, an array of
 * counts per class ID, and counters that split the objects into persistent and other ones. The
 * free functions at the end forward to a single heap-allocated instance. Registering and
 * unregistering each ask for the object's persistence anew, so a change in between has to come
 * through ChangePersistancyflag, or the wrong counter would be lowered at the end. The lists and
 * class counts are changed without a lock here, so callers must serialize those calls.
 */
#include "Runtime/Profiler/ObjectStatistics.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/ProfilerObjectQueries.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
MemoryProfilerStats* g_MemoryProfilerStats = nullptr;

const int kGameObjectClassID = 1;
const int kTexture2DClassID = 28;
const int kMeshClassID = 43;
const int kMaterialClassID = 21;
const int kAnimationClipClassID = 74;
const int kAudioClipClassID = 83;
}

// Matches the exact ID, so an object of any other class gets null and is only counted. The pointer
// refers to a member of this instance.
MemoryProfilerStats::ObjectList* MemoryProfilerStats::ListForClass(int classID)
{
    switch (classID)
    {
    case kTexture2DClassID: return &m_Textures;
    case kMeshClassID: return &m_Meshes;
    case kMaterialClassID: return &m_Materials;
    case kAnimationClipClassID: return &m_AnimationClips;
    case kAudioClipClassID: return &m_AudioClips;
    default: return nullptr;
    }
}

void MemoryProfilerStats::RegisterObject(Object* object)
{
    int classID = ProfilerObjectClassID(*object);
    if (ObjectList* list = ListForClass(classID))
        list->push_back(object);
    if (classID >= 0)
    {
        // The class ID is the index, so the array grows to the highest ID seen: a first object of
        // class 28 makes 29 entries, the new ones starting at 0.
        if (m_ClassCounts.size() < size_t(classID) + 1)
            m_ClassCounts.resize(size_t(classID) + 1, 0);
        m_ClassCounts[classID]++;
    }
    if (ProfilerObjectIsPersistent(*object))
        m_AssetCount.fetch_add(1);
    else
        AddDynamicObjectCount(object, classID);
}

void MemoryProfilerStats::UnregisterObject(Object* object)
{
    int classID = ProfilerObjectClassID(*object);
    if (ObjectList* list = ListForClass(classID))
    {
        bool found = false;
        // Searches from the end, so recently added objects are found soonest. Testing before the
        // decrement lets the unsigned index reach 0 without wrapping and skips an empty list.
        for (size_t i = list->size(); i-- > 0;)
        {
            if ((*list)[i] == object)
            {
                list->erase(list->begin() + i);
                found = true;
                break;
            }
        }
        if (!found)
            ErrorString(Format("An object that was removed, was not found in the object list for that type (%s)",
                               ProfilerClassIDToString(classID).c_str())
                            .c_str());
    }
    // An ID beyond the highest one registered has no entry to lower.
    if (classID >= 0 && size_t(classID) < m_ClassCounts.size())
        m_ClassCounts[classID]--;
    if (ProfilerObjectIsPersistent(*object))
        m_AssetCount.fetch_sub(1);
    else
        RemoveDynamicObjectCount(object, classID);
}

void MemoryProfilerStats::ChangePersistancyflag(int instanceID, bool oldPersistent, bool newPersistent)
{
    // Equal flags mean no move between the counters; without this test, true and true would add an
    // asset and take away a scene object.
    if (oldPersistent == newPersistent || !Thread::CurrentThreadIsMainThread())
        return;
    Object* object = ProfilerObjectFromInstanceID(instanceID);
    if (object == nullptr)
        return;
    // The object moves from one counter to the other while the class lists and counts stay as they
    // are. A game object losing persistence turns 5 assets and 7 scene objects into 4 and 8, and
    // adds one game object.
    if (!newPersistent)
    {
        m_AssetCount.fetch_sub(1);
        AddDynamicObjectCount(object, ProfilerObjectClassID(*object));
    }
    else
    {
        m_AssetCount.fetch_add(1);
        RemoveDynamicObjectCount(object, ProfilerObjectClassID(*object));
    }
}

void MemoryProfilerStats::AddDynamicObjectCount(Object*, int classID)
{
    // Game objects are counted here as well as in their own counter, so the two numbers overlap
    // and must not be added up.
    m_SceneObjectCount.fetch_add(1);
    if (classID == kGameObjectClassID)
        m_GameObjectCount.fetch_add(1);
}

void MemoryProfilerStats::RemoveDynamicObjectCount(Object*, int classID)
{
    m_SceneObjectCount.fetch_sub(1);
    if (classID == kGameObjectClassID)
        m_GameObjectCount.fetch_sub(1);
}

MemoryProfilerStats* GetMemoryProfilerStatsPtr()
{
    return g_MemoryProfilerStats;
}

MemoryProfilerStats& GetMemoryProfilerStats()
{
    // Needs an existing instance; callers that may run before initialization or after cleanup use
    // the pointer form and test it.
    return *g_MemoryProfilerStats;
}

void InitializeMemoryProfilerStats()
{
    // A repeated call keeps the existing instance with its counts.
    if (g_MemoryProfilerStats == nullptr)
        g_MemoryProfilerStats = TOVIX_NEW(MemoryProfilerStats(), kMemProfiler);
}

void CleanupMemoryProfilerStats()
{
    TOVIX_DELETE(g_MemoryProfilerStats, kMemProfiler);
    // Turns the hooks below into no-ops again and lets a later initialization create a new
    // instance.
    g_MemoryProfilerStats = nullptr;
}

void profiler_register_object(Object* object)
{
    if (g_MemoryProfilerStats)
        g_MemoryProfilerStats->RegisterObject(object);
}

void profiler_unregister_object(Object* object)
{
    if (g_MemoryProfilerStats)
        g_MemoryProfilerStats->UnregisterObject(object);
}

void profiler_change_persistancy(int instanceID, bool oldPersistent, bool newPersistent)
{
    if (g_MemoryProfilerStats)
        g_MemoryProfilerStats->ChangePersistancyflag(instanceID, oldPersistent, newPersistent);
}
