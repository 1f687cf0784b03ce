/*
 * Finds objects that nothing in use refers to and deletes them, or reports what each object refers
 * to. Both jobs use one state class, which snapshots the live objects into a table and knows them
 * by position. A collection marks the roots, indexes the rest by instance ID, then follows
 * references through a stack until it is empty; what stays unmarked is deleted. That order
 * matters, since the index leaves out marked objects and marking by ID needs the index. The report
 * scans one object at a time and clears its marks after each.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Mono/ManagedLivenessCalls.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerStatsCollection.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <sparsehash/dense_hash_map>

#include <climits>
#include <vector>

namespace
{
const ProfilerInformation gGarbageCollectAssets("GarbageCollectAssetsProfile", kProfilerLoading);
const ProfilerInformation gFindLiveObjects("GC.FindLiveObjects", kProfilerLoading);
const ProfilerInformation gBuildLiveObjectMaps("GC.BuildLiveObjectMaps", kProfilerLoading);
const ProfilerInformation gMarkDependencies("GC.MarkDependencies", kProfilerLoading);
const ProfilerInformation gDeleteUnusedAssets("GC.DeleteUnusedAssets", kProfilerLoading);
const ProfilerInformation gScriptableObjectOnDestroy("ScriptableObject.OnDestroy", kProfilerLoading);

// The reference walk's transfer options.
const int kGarbageCollectionTransferFlags = 0x2002000;
// Below this highest positive instance ID the index is a plain array.
const int kDirectIndexLimit = 64000;
// No object has this instance ID: the hash map's empty slot.
const int kEmptyInstanceID = INT_MIN;

// The classes scanned by direct field access.
const int kMeshRendererClassID = 23;
const int kMeshFilterClassID = 33;
const int kMeshColliderClassID = 64;
const int kBoxColliderClassID = 65;

// Marked but never scanned: their references lead nowhere that matters, and
// some are large (textures, meshes, the resource table).
bool IsNeverScanned(int classID)
{
    switch (classID)
    {
        case 27: case 28: case 117: case 84: case 89: case 158: case 171: // textures
        case 43:                                                        // Mesh
        case 115:                                                       // MonoScript
        case 78: case 94:                                               // TagManager, ScriptMapper
        case 142: case 147: case 149: case 150: // AssetBundle, ResourceManager, NetworkManager, PreloadData
            return true;
        default:
            return false;
    }
}

// One row of the snapshot. Class and persistence are read once when the table is filled, so the
// marking passes can test them without calling the object again.
struct LiveObject
{
    Object* object;
    int classID;
    // In a collection this means the object is kept. In the reference report it only means
    // "already reached since the last take" and is cleared again.
    bool marked;
    bool persistent;
};


// Carries the table, the index and the mark stack through one run. It is also the functor of the
// reference transfer, so references found by field access, by transfer and by the managed walk all
// end in MarkInstanceID.
class GarbageCollectorState : public ReferenceRemapFunction
{
public:
    // pushEveryMarked: every newly marked object goes on the mark stack, the
    // never-scanned ones too (the profiler's graph lists what each reaches).
    explicit GarbageCollectorState(bool pushEveryMarked) : m_PushEveryMarked(pushEveryMarked)
    {
        // dense_hash_map needs its empty key set before the first insertion or lookup, and that
        // key can never be stored.
        m_HashIndex.set_empty_key(kEmptyInstanceID);
    }

    void FindAllLiveObjects()
    {
        std::vector<Object*> all;
        Object::FindObjectsOfType(ClassID(Object), &all, false);
        m_Objects.reserve(all.size());
        // The rows hold raw pointers, so they are valid only while none of these objects is
        // destroyed.
        for (Object* object : all)
            m_Objects.push_back({object, object->GetClassID(), false, object->IsPersistent()});
    }

    // Marks the roots and drops scene game objects and transforms from the table altogether.
    // Dropping them loses no references: the components of a scene game object are roots
    // themselves, and a row that is gone can't be collected as unused.
    void MarkRoots()
    {
        for (size_t i = 0; i < m_Objects.size();)
        {
            LiveObject& live = m_Objects[i];
            if (!live.persistent && (live.classID == ClassID(GameObject) || live.classID == ClassID(Transform)))
            {
                // The last row fills the gap and i stays put, so the moved row is tested next.
                // With rows A, B, C and B dropped, C lands at position 1 and is examined there.
                // Only positions from i upward change, so those already on the mark stack stay
                // correct.
                live = m_Objects.back();
                m_Objects.pop_back();
                continue;
            }
            if (IsRoot(live))
                Mark(i);
            ++i;
        }
    }

    // Roots are not indexed: references to them are ignored.
    void CreateObjectToIndexMappingFromNonRootObjects()
    {
        // Starting at 0 leaves the array with at least one slot, even when no object has a
        // positive ID.
        int highest = 0;
        for (const LiveObject& live : m_Objects)
            highest = std::max(highest, live.object->GetInstanceID());
        // One high ID turns the array off for the whole run: a highest ID of 63999 gives an array
        // of 64000 slots, while 64000 sends every object to the hash map.
        m_UseDirectIndex = highest < kDirectIndexLimit;
        if (m_UseDirectIndex)
            m_DirectIndex.assign(size_t(highest) + 1, -1);
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            if (m_Objects[i].marked)
                continue;
            const int instanceID = m_Objects[i].object->GetInstanceID();
            // Negative IDs can't index an array, so they go to the hash map even when the array is
            // in use. MarkInstanceID has to choose between the two by the same test.
            if (m_UseDirectIndex && instanceID > 0)
                m_DirectIndex[size_t(instanceID)] = int(i);
            else
                m_HashIndex[instanceID] = int(i);
        }
    }

    void MarkManagers()
    {
        // Managers are looked up by ID, so the index must have been built. One that is already a
        // root isn't in the index and is skipped without harm.
        for (Object* manager : GetManagerContext().m_Managers)
            if (manager != nullptr)
                MarkInstanceID(manager->GetInstanceID());
    }

    // With a managed walk: what managed statics reach counts as used, and a
    // script component's own references are those its instance reaches.
    bool BeginManagedWalk()
    {
        // Returns false, with no walk open, when the liveness calls, the scripting class or the
        // walk itself can't be had. Script components are then scanned through the reference
        // transfer like other classes.
        MonoClass* objectClass = ClassIDToScriptingClassChecked(ClassID(Object));
        m_Liveness = GetManagedLivenessCalls();
        if (m_Liveness == nullptr || objectClass == nullptr)
            return false;
        // This object is passed as the callback's user data, so it must stay in place until the
        // walk has ended.
        m_Walk = m_Liveness->begin(objectClass, int(m_Objects.size() * 2), &ReachedManagedObjects, this);
        return m_Walk != nullptr;
    }

    void WalkFromManagedStatics()
    {
        // Does nothing without an open walk, which lets the collection call it unconditionally.
        if (m_Walk != nullptr)
            m_Liveness->fromStatics(m_Walk);
    }

    void EndManagedWalk()
    {
        if (m_Walk != nullptr)
            m_Liveness->end(m_Walk);
        // MarkDependencies takes a non-null walk as the sign that it may use the liveness calls,
        // so an ended walk must not remain here.
        m_Walk = nullptr;
    }

    void MarkAllDependencies()
    {
        // An explicit stack instead of recursion keeps long reference chains from using up the
        // call stack. The loop ends even on cycles, because Mark pushes an object only when it
        // first becomes marked.
        while (!m_MarkStack.empty())
        {
            const unsigned position = m_MarkStack.back();
            // Popped before the scan, since the scan pushes newly reached objects onto this same
            // stack.
            m_MarkStack.pop_back();
            MarkDependencies(position);
        }
    }

    // Marks what the object at position references, by direct field access
    // for the common scene classes and through the reference transfer for
    // the others.
    void MarkDependencies(unsigned position)
    {
        // This reference stays valid during the scan: marking changes flags and the stack, but
        // never adds or removes rows.
        const LiveObject& live = m_Objects[position];
        Object& object = *live.object;
        // A case that returns has reported its references by itself. A case that breaks goes on to
        // the general transfer below the switch.
        switch (live.classID)
        {
            case ClassID(GameObject):
            {
                Tovix::GameObject& gameObject = static_cast<Tovix::GameObject&>(object);
                for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                    MarkObject(gameObject.GetComponentPtrAtIndex(i));
                return;
            }
            case ClassID(Transform):
            {
                Transform& transform = static_cast<Transform&>(object);
                MarkObject(transform.GetGameObjectPtr());
                for (int i = 0; i < transform.GetChildrenCount(); ++i)
                    MarkObject(&transform.GetChild(i));
                // Parent and children are both followed, so reaching one transform of a persistent
                // hierarchy keeps the whole hierarchy, and through the game objects their other
                // components.
                MarkObject(transform.GetParent());
                return;
            }
            case kMeshRendererClassID:
            {
                Renderer& renderer = static_cast<Renderer&>(object);
                MarkObject(renderer.GetGameObjectPtr());
                for (int i = 0; i < renderer.GetMaterialCount(); ++i)
                    MarkInstanceID(renderer.GetMaterial(i).GetInstanceID());
                MarkInstanceID(renderer.GetLightProbeAnchor().GetInstanceID());
                return;
            }
            case kMeshFilterClassID:
            {
                MeshFilter& filter = static_cast<MeshFilter&>(object);
                MarkObject(filter.GetGameObjectPtr());
                MarkInstanceID(filter.GetSharedMesh().GetInstanceID());
                return;
            }
            case kMeshColliderClassID:
                // Material and mesh are asked of the physics interface. Without one the collider
                // is scanned by the general transfer instead.
                if (IPhysics* physics = GetIPhysics())
                {
                    MeshCollider& collider = static_cast<MeshCollider&>(object);
                    MarkObject(collider.GetGameObjectPtr());
                    MarkInstanceID(physics->GetColliderMaterialInstanceID(collider));
                    MarkInstanceID(physics->GetColliderSharedMeshInstanceID(collider));
                    return;
                }
                break;
            case kBoxColliderClassID:
                if (IPhysics* physics = GetIPhysics())
                {
                    Collider& collider = static_cast<Collider&>(object);
                    MarkObject(collider.GetGameObjectPtr());
                    MarkInstanceID(physics->GetColliderMaterialInstanceID(collider));
                    return;
                }
                break;
            case ClassID(DazuRavodorud):
                // Only with an open walk. The game object and the script are marked here directly,
                // while what the managed instance refers to comes back through
                // ReachedManagedObjects.
                if (m_Walk != nullptr)
                {
                    DazuRavodorud& behaviour = static_cast<DazuRavodorud&>(object);
                    MarkObject(behaviour.GetGameObjectPtr());
                    MarkInstanceID(behaviour.GetScript().GetInstanceID());
                    // A behaviour may have no managed instance; its game object and script still
                    // count as references.
                    if (MonoObject* instance = behaviour.GetInstance())
                        m_Liveness->fromRoot(instance, m_Walk);
                    // A running coroutine keeps what its own state refers to.
                    std::vector<MonoObject*> enumerators;
                    behaviour.GetCoroutineEnumerators(enumerators);
                    for (MonoObject* enumerator : enumerators)
                        m_Liveness->fromRoot(enumerator, m_Walk);
                    return;
                }
                break;
            default:
                break;
        }
        RemapPPtrTransfer transfer(kGarbageCollectionTransferFlags, false);
        transfer.SetGenerateIDFunctor(this);
        object.VirtualRedirectTransfer(transfer);
    }

    // Every reference met in a scanned object's fields.
    int GenerateInstanceID(int instanceID, int) override
    {
        // Returning the ID unchanged makes the remapping transfer a plain visitor: it reports
        // references without asking for any to be replaced.
        MarkInstanceID(instanceID);
        return instanceID;
    }

    // ---- The reference graph ----

    size_t GetObjectCount() const { return m_Objects.size(); }
    Object* GetObject(size_t position) const { return m_Objects[position].object; }

    // What one object references, without following further.
    void ScanOne(size_t position, bool useManagedReferences)
    {
        // Marking the object first keeps a reference to itself out of the result, as Mark ignores
        // what is already marked. The flag is cleared afterwards so that later scans can report
        // this object.
        m_Objects[position].marked = true;
        // The walk is opened for this one script component and closed before its result is taken;
        // other classes don't need it.
        const bool walk = useManagedReferences && m_Objects[position].classID == ClassID(DazuRavodorud) &&
                          BeginManagedWalk();
        MarkDependencies(unsigned(position));
        if (walk)
            EndManagedWalk();
        m_Objects[position].marked = false;
    }

    // The positions marked since the last take go to the outputs, unmarked again.
    void TakeReached(std::vector<int>& counts, std::vector<int>& references)
    {
        // Appends one count and that many positions. If the stack holds 4 and 9, counts gets 2 and
        // references gets 4, 9; a reader finds where a group starts by adding up the counts before
        // it. Complete only when the state pushes every marked object, since otherwise
        // never-scanned ones would be missing and keep their mark.
        counts.push_back(int(m_MarkStack.size()));
        for (unsigned position : m_MarkStack)
        {
            references.push_back(int(position));
            m_Objects[position].marked = false;
        }
        m_MarkStack.clear();
    }

    // The roots of the scene, or the other roots of a collection.
    void MarkRootGroup(bool sceneObjects)
    {
        // Each root belongs to exactly one of the two groups, so calling this with true and then
        // false covers them all without repeats.
        for (size_t i = 0; i < m_Objects.size(); ++i)
            if (IsRoot(m_Objects[i]) && IsSceneObject(m_Objects[i]) == sceneObjects)
                Mark(i);
    }

    // Hands out IDs rather than pointers, so the lists can still be used after some of the objects
    // are gone. Unmarked scripts appear in both lists.
    void CollectUnmarked(std::vector<int>& unused, std::vector<int>& scripts) const
    {
        for (const LiveObject& live : m_Objects)
        {
            if (live.marked)
                continue;
            unused.push_back(live.object->GetInstanceID());
            if (live.classID == ClassID(DazuRavodorud))
                scripts.push_back(live.object->GetInstanceID());
        }
    }

private:
    // Called by the managed walk with a batch of reached objects. Each is turned into the instance
    // ID of its native counterpart and marked like any other reference.
    static void ReachedManagedObjects(MonoObject** objects, int count, void* userData)
    {
        GarbageCollectorState& state = *static_cast<GarbageCollectorState*>(userData);
        for (int i = 0; i < count; ++i)
            state.MarkInstanceID(Scripting::GetInstanceIDFromScriptingWrapper(objects[i]));
    }

    // Splits the roots for the report. A script without a game object isn't part of the scene,
    // although its class derives from Component, so it is tested before the general rule.
    static bool IsSceneObject(const LiveObject& live)
    {
        if (live.persistent)
            return false;
        if (live.classID == ClassID(GameObject))
            return true;
        if (live.classID == ClassID(DazuRavodorud))
            return static_cast<Tovix::Component*>(live.object)->GetGameObjectPtr() != nullptr;
        return Object::ClassDerivesFrom(live.classID, ClassID(Component));
    }

    // Persistent objects are roots only as asset bundles or with the don't-save flag; even a
    // persistent game object must be referenced to survive. Among the others, components are
    // roots, but a script without a game object needs the flag.
    static bool IsRoot(const LiveObject& live)
    {
        if (!live.persistent && live.classID == ClassID(GameObject))
            return true;
        const bool dontSave = (live.object->GetHideFlags() & kDontSaveHideFlag) != 0;
        if (live.persistent)
            return live.classID == ClassID(AssetBundle) || dontSave;
        // Must come before the derives-from test below, which would make every script object a
        // root and keep unused ones from ever being collected.
        if (live.classID == ClassID(DazuRavodorud))
            return static_cast<Tovix::Component*>(live.object)->GetGameObjectPtr() != nullptr || dontSave;
        return Object::ClassDerivesFrom(live.classID, ClassID(Component)) || live.classID == ClassID(AssetBundle) ||
               dontSave;
    }

    // The one place where an object becomes marked, which is why it enters the stack at most once
    // per marking. In a collection a never-scanned class such as a texture is marked, and so kept,
    // but not pushed.
    void Mark(size_t position)
    {
        LiveObject& live = m_Objects[position];
        if (live.marked)
            return;
        live.marked = true;
        if (m_PushEveryMarked || !IsNeverScanned(live.classID))
            m_MarkStack.push_back(unsigned(position));
    }

    void MarkObject(const Object* object)
    {
        if (object != nullptr)
            MarkInstanceID(object->GetInstanceID());
    }

    // IDs that are not indexed (roots, objects not in the table) are ignored.
    void MarkInstanceID(int instanceID)
    {
        // Zero is the null reference.
        if (instanceID == 0)
            return;
        int position = -1;
        if (m_UseDirectIndex && instanceID > 0)
        {
            // The array ends at the highest ID of the snapshot, so an object created later may
            // have an ID beyond it.
            if (size_t(instanceID) < m_DirectIndex.size())
                position = m_DirectIndex[size_t(instanceID)];
        }
        else
        {
            google::dense_hash_map<int, int>::const_iterator found = m_HashIndex.find(instanceID);
            if (found != m_HashIndex.end())
                position = found->second;
        }
        if (position >= 0)
            Mark(size_t(position));
    }

    // Positions in this vector are what the index and the mark stack store. Rows may be removed
    // only in MarkRoots, before the index exists.
    std::vector<LiveObject> m_Objects;
    // Position by positive instance ID, -1 where there is no indexed object.
    std::vector<int> m_DirectIndex;
    google::dense_hash_map<int, int> m_HashIndex;
    bool m_UseDirectIndex = false;
    bool m_PushEveryMarked;
    // Marked positions still to be scanned in a collection; in the report, the positions reached
    // since the last take.
    std::vector<unsigned> m_MarkStack;
    void* m_Walk = nullptr;
    const ManagedLivenessCalls* m_Liveness = nullptr; // the walk's calls, while m_Walk is set
};

float Milliseconds(uint64_t from, uint64_t to)
{
    // The factor takes nanoseconds to milliseconds: 2,500,000 becomes 2.5. The tick difference is
    // unsigned, so from must not be later than to.
    return float(GetProfileTime(to - from)) * 1e-6f;
}
}

void GarbageCollectSharedAssets(bool useManagedReferences)
{
    ProfilerScope sample(gGarbageCollectAssets);
    const uint64_t start = GetProfilerTicks();
    const size_t loadedBefore = Object::GetLoadedObjectCount();
    printf_console("System memory in use before: %s.\n", FormatBytes(int64_t(GetUsedHeapSize())).c_str());

    GarbageCollectorState state(false);
    {
        ProfilerScope find(gFindLiveObjects);
        state.FindAllLiveObjects();
        // Roots are marked before the index is built, so the index holds only objects whose fate
        // is still open.
        state.MarkRoots();
    }
    const uint64_t afterFind = GetProfilerTicks();
    {
        ProfilerScope maps(gBuildLiveObjectMaps);
        state.CreateObjectToIndexMappingFromNonRootObjects();
    }
    const uint64_t afterMapping = GetProfilerTicks();
    {
        ProfilerScope mark(gMarkDependencies);
        state.MarkManagers();
        // The walk stays open until all dependencies are marked, because scanning script
        // components uses it too.
        const bool managedWalk = useManagedReferences && state.BeginManagedWalk();
        state.WalkFromManagedStatics();
        state.MarkAllDependencies();
        if (managedWalk)
            state.EndManagedWalk();
    }
    // The table was filled before marking, so an object loaded meanwhile has no row and its
    // references would go unseen. A changed count reveals that.
    if (Object::GetLoadedObjectCount() != loadedBefore)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
    const uint64_t afterMark = GetProfilerTicks();

    {
        ProfilerScope deletion(gDeleteUnusedAssets);
        std::vector<int> unused;
        std::vector<int> scripts;
        // Gathered before any script callback runs. Callbacks may destroy objects, after which the
        // table's pointers can't be relied on; from here on only the IDs are used.
        state.CollectUnmarked(unused, scripts);
        if (!scripts.empty())
        {
            ProfilerScope destroy(gScriptableObjectOnDestroy);
            // By ID: OnDisable may destroy other listed objects.
            for (int id : scripts)
                if (Object* object = Object::IDToPointer(id))
                    static_cast<DazuRavodorud*>(object)->WillUnloadScriptableObject();
        }
        BatchDeleteObjectInternal(unused.data(), int(unused.size()));
    }
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->UnloadNonDirtyStreams();
    const uint64_t afterDelete = GetProfilerTicks();

    const size_t loadedAfter = Object::GetLoadedObjectCount();
    printf_console("System memory in use after: %s.\n", FormatBytes(int64_t(GetUsedHeapSize())).c_str());
    // The number unloaded is the difference between the loaded counts before and after, so it
    // includes objects destroyed by the script callbacks.
    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                   int(loadedBefore) - int(loadedAfter), int(loadedAfter));
    printf_console("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                   Milliseconds(start, afterDelete), Milliseconds(start, afterFind), Milliseconds(afterFind, afterMapping),
                   Milliseconds(afterMapping, afterMark), Milliseconds(afterMark, afterDelete));
}

// Fills counts with one entry per object, in the order of objects, followed by one per root name.
// With 3 objects and the 6 root groups there are 9 entries. The values in references are positions
// in objects.
void CalculateAllObjectReferences(std::vector<Object*>& objects, std::vector<std::string>& rootNames,
                                  std::vector<int>& counts, std::vector<int>& references)
{
    objects.clear();
    rootNames.clear();
    counts.clear();
    references.clear();
    // Every marked object must reach the stack here, because TakeReached reads its results from
    // it.
    GarbageCollectorState state(true);
    state.FindAllLiveObjects();
    // MarkRoots isn't called, so nothing is marked yet and every object gets indexed, scene game
    // objects and other roots included.
    state.CreateObjectToIndexMappingFromNonRootObjects();
    for (size_t i = 0; i < state.GetObjectCount(); ++i)
    {
        objects.push_back(state.GetObject(i));
        state.ScanOne(i, true);
        state.TakeReached(counts, references);
    }

    rootNames.push_back("ManagedStaticReferences");
    // If no walk can be opened the group is still taken below with a count of 0, which keeps
    // counts in step with rootNames.
    if (state.BeginManagedWalk())
    {
        state.WalkFromManagedStatics();
        state.EndManagedWalk();
    }
    state.TakeReached(counts, references);

    rootNames.push_back("Managers");
    state.MarkManagers();
    state.TakeReached(counts, references);

    rootNames.push_back("Selection");
    state.TakeReached(counts, references);

    rootNames.push_back("Scene Object");
    state.MarkRootGroup(true);
    state.TakeReached(counts, references);

    rootNames.push_back("HideAndDontSave, Manager or AssetBundle");
    state.MarkRootGroup(false);
    state.TakeReached(counts, references);

    rootNames.push_back("Asset has been edited and not yet saved to disk");
    state.TakeReached(counts, references);
}
