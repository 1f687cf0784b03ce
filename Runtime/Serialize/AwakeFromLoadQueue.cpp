/*
 * Sorts objects into queues by class, then walks the queues in index order to check and awaken
 * them. Items keep a pointer, used just for registration, and an instance ID, through which the
 * queued passes find the object again. Batches started by code order the script behaviours by
 * execution order and run no consistency pass; batches from the persistent manager sort by
 * instance ID and run that pass first. Activations are routed through a temporary queue by a call
 * installed at static initialization.
 */
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include "Runtime/Serialize/PersistentManagerProfiler.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObjectHooks.h"

#include <algorithm>

namespace
{
int DefaultScriptExecutionOrder(Object&)
{
    return 0;
}

ScriptExecutionOrderCallback* gScriptExecutionOrder = &DefaultScriptExecutionOrder;

ProfilerInformation gAwakeFromLoad("Loading.AwakeFromLoad", kProfilerLoading);

Object* FindOrLoad(int instanceID)
{
    // ID 0 stands for no object, so it never reaches the persistent manager.
    if (instanceID == 0)
        return nullptr;
    if (Object* obj = Object::IDToPointer(instanceID))
        return obj;
    return ReadObjectFromPersistentManager(instanceID);
}

// An activation's components wake as a batch of this queue would.
void AwakeActivatedComponents(const std::vector<int>& instanceIDs, AwakeFromLoadMode mode)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // An ID with no live object is dropped here, not loaded as FindOrLoad would do.
    for (int instanceID : instanceIDs)
        if (Object* obj = Object::IDToPointer(instanceID))
            queue.Add(*obj);
    queue.AwakeFromLoad(mode);
}
// The comma expression exists to run the setter during static initialization; the constant itself
// carries no information.
const bool gActivationAwakeInstalled = (SetActivationAwakeCall(&AwakeActivatedComponents), true);

int ExecutionOrderOf(const AwakeFromLoadQueue::Item& item)
{
    // Unresolved objects and other classes count as order 0, so the callback only ever receives
    // the one class it is meant for.
    Object* obj = FindOrLoad(item.instanceID);
    if (obj == nullptr || obj->GetClassID() != ClassID(DazuRavodorud))
        return 0;
    return gScriptExecutionOrder(*obj);
}
} // namespace

void SetScriptExecutionOrderCallback(ScriptExecutionOrderCallback* callback)
{
    // Null restores the default, which keeps the pointer callable without a check in
    // ExecutionOrderOf.
    gScriptExecutionOrder = callback != nullptr ? callback : &DefaultScriptExecutionOrder;
}

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId) {}

int AwakeFromLoadQueue::DetermineQueueIndex(int classID)
{
    // Exact classes are matched before the base-class tests, so a listed class that also derives
    // from Component keeps its own queue.
    switch (classID)
    {
    case ClassID(GameObject): return kGameObjectAndComponentQueue;
    case ClassID(Rigidbody2D):
    case ClassID(Rigidbody): return kRigidbodyQueue;
    case ClassID(Animator): return kAnimatorQueue;
    case ClassID(DazuRavodorud): return kScriptBehaviourQueue;
    case ClassID(TerrainData): return kTerrainsQueue;
    case ClassID(Canvas): return kCanvasQueue;
    default: break;
    }
    if (Object::ClassDerivesFrom(classID, ClassID(Component)))
        return kGameObjectAndComponentQueue;
    if (Object::ClassDerivesFrom(classID, ClassID(GameManager)))
        return kManagersQueue;
    return kAssetQueue;
}

void AwakeFromLoadQueue::Reserve(unsigned count)
{
    for (int i = 1; i < kMaxQueues; ++i)
        m_Queues[i].reserve(count);
}

void AwakeFromLoadQueue::Add(Object& object, TypeTree*, bool, int)
{
    Item item;
    item.registerObjectPtr = &object;
    item.instanceID = object.GetInstanceID();
    item.classID = object.GetClassID();
    // Duplicates are not filtered: an object added twice is awoken twice.
    m_Queues[DetermineQueueIndex(item.classID)].push_back(item);
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    // One lock spans the whole walk because the registration call used inside does not take it.
    LockObjectCreation();
    for (const std::vector<Item>& queue : m_Queues)
        for (const Item& item : queue)
            Object::RegisterInstanceIDNoLock(item.registerObjectPtr);
    UnlockObjectCreation();
}

void AwakeFromLoadQueue::AwakeFromLoad(AwakeFromLoadMode mode)
{
    for (int i = 0; i < kMaxQueues; ++i)
    {
        std::vector<Item>& queue = m_Queues[i];
        if (i == kScriptBehaviourQueue)
        {
            // Orders are worked out once per item before sorting, since finding one may load the
            // object and must not happen inside the comparison.
            std::vector<std::pair<int, Item>> ordered;
            for (const Item& item : queue)
                ordered.push_back(std::make_pair(ExecutionOrderOf(item), item));
            std::stable_sort(ordered.begin(), ordered.end(), [](const std::pair<int, Item>& a, const std::pair<int, Item>& b) {
                if (a.first != b.first)
                    return a.first < b.first;
                // Equal orders put the higher instance ID first: IDs 10, 20 and 30 with orders 0,
                // 0 and -5 awake as 30, 20, 10.
                return a.second.instanceID > b.second.instanceID;
            });
            for (size_t k = 0; k < ordered.size(); ++k)
                queue[k] = ordered[k].second;
        }
        for (const Item& item : queue)
            if (Object* obj = FindOrLoad(item.instanceID))
                obj->AwakeFromLoad(mode);
    }
}

void AwakeFromLoadQueue::SortByInstanceID(int queueIndex)
{
    // The index is not checked here; callers have already limited it to the valid range.
    std::vector<Item>& queue = m_Queues[queueIndex];
    std::stable_sort(queue.begin(), queue.end(), [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
}

void AwakeFromLoadQueue::InvokeCheckConsistency(int queueIndex)
{
    if (queueIndex < 0 || queueIndex >= kMaxQueues)
        return;
    SortByInstanceID(queueIndex);
    for (const Item& item : m_Queues[queueIndex])
        if (Object* obj = FindOrLoad(item.instanceID))
            obj->CheckConsistency();
}

void AwakeFromLoadQueue::InvokeCheckConsistency()
{
    for (int i = 0; i < kMaxQueues; ++i)
        InvokeCheckConsistency(i);
}

void AwakeFromLoadQueue::AwakeQueue(int queueIndex, AwakeFromLoadMode mode)
{
    SortByInstanceID(queueIndex);
    std::vector<Item>& queue = m_Queues[queueIndex];
    for (const Item& item : queue)
    {
        // Resolving may read the object: that time is part of its awake.
        LoadingProfilerScope sample(gAwakeFromLoad);
        if (Object* obj = FindOrLoad(item.instanceID))
            obj->AwakeFromLoad(mode);
    }
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode)
{
    // Every queue is checked before the first awake. The overload for one queue promises this only
    // within that queue.
    InvokeCheckConsistency();
    for (int i = 0; i < kMaxQueues; ++i)
        AwakeQueue(i, mode);
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(int queueIndex, int awakeMode)
{
    if (queueIndex < 0 || queueIndex >= kMaxQueues)
        return;
    InvokeCheckConsistency(queueIndex);
    AwakeQueue(queueIndex, AwakeFromLoadMode(awakeMode));
}

void AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(Object& object, TypeTree*, AwakeFromLoadMode mode, bool, void*)
{
    // Works on the object directly, with no queue or ID lookup, but keeps the order of check
    // before awake.
    LoadingProfilerScope sample(gAwakeFromLoad, &object);
    object.CheckConsistency();
    object.AwakeFromLoad(mode);
}

void AwakeFromLoadQueue::ClearQueue(int queueIndex)
{
    // Swapping with an empty vector releases the storage, which clear() would keep.
    if (queueIndex >= 0 && queueIndex < kMaxQueues)
        std::vector<Item>().swap(m_Queues[queueIndex]);
}

void AwakeFromLoadQueue::Clear()
{
    for (int i = 0; i < kMaxQueues; ++i)
        ClearQueue(i);
}
