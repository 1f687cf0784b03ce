#pragma once
// Awakes a batch of freshly read objects in a fixed class order: managers,
// assets, physics bodies, canvases, game objects and components, animators,
// terrain data, script behaviours last. Objects are found again by instance
// ID at awake time, so one destroyed by an earlier awake of the batch is
// skipped and one unloaded meanwhile is loaded again.
//
// Filling may happen on the loading thread (RegisterObjectInstanceIDs then
// runs under the object-creation lock); awaking runs on the main thread.
//
// What the persistent manager loaded gets its consistency pass first: every
// object's CheckConsistency, before any of the batch is awoken, so repairs of
// stored values and links are in place when the awakening uses them.

#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Interfaces/IPersistentManager.h"

#include <vector>

class Object;
class TypeTree;

// The execution order of a script behaviour's script; the script runtime
// installs the real one. Until then every script has order 0.
typedef int ScriptExecutionOrderCallback(Object& scriptBehaviour);
void SetScriptExecutionOrderCallback(ScriptExecutionOrderCallback* callback);

class AwakeFromLoadQueue : public IManagerAwakeQueue
{
public:
    enum
    {
        kManagersQueue = 0,
        kAssetQueue = 1,
        kRigidbodyQueue = 2,
        kCanvasQueue = 3,
        kGameObjectAndComponentQueue = 4,
        kAnimatorQueue = 5,
        kTerrainsQueue = 6,
        kScriptBehaviourQueue = 7,
        kMaxQueues = 8
    };

    struct Item
    {
        Object* registerObjectPtr; // may not be registered yet
        int instanceID;
        int classID;
    };

    explicit AwakeFromLoadQueue(MemLabelId label = kMemTempAlloc);

    static int DetermineQueueIndex(int classID);

    void Reserve(unsigned count);
    // The last three arguments are kept for the callers; they are not used.
    void Add(Object& object, TypeTree* storedTree = nullptr, bool didChangeLayout = false, int awakeMode = -1);
    // Under the object-creation lock, queue by queue.
    void RegisterObjectInstanceIDs();

    // Code-driven batches: script behaviours in execution order.
    void AwakeFromLoad(AwakeFromLoadMode mode);
    // Batches the persistent manager loaded: every queue by instance ID.
    void PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode);
    void PersistentManagerAwakeFromLoad(int queueIndex, int awakeMode) override;
    static void PersistentManagerAwakeSingleObject(Object& object, TypeTree* storedTree, AwakeFromLoadMode mode,
                                                   bool didChangeLayout, void* callback);

    void ClearQueue(int queueIndex) override;
    void Clear();
    size_t GetQueueSize(int queueIndex) const { return m_Queues[queueIndex].size(); }
    const Item& GetItem(int queueIndex, size_t index) const { return m_Queues[queueIndex][index]; }

    // The consistency pass of one queue (or of all, queue by queue).
    void InvokeCheckConsistency(int queueIndex);
    void InvokeCheckConsistency();

private:
    void SortByInstanceID(int queueIndex);
    void AwakeQueue(int queueIndex, AwakeFromLoadMode mode);
    std::vector<Item> m_Queues[kMaxQueues];
};
