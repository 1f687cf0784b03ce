/*
 * Registers objects under instance IDs, finds them again and destroys them. A new object gets its
 * ID and cached class ID, then enters the map directly on the main thread, or a pending table on
 * another thread, from which the main thread moves it over. Lookups try the map, then the pending
 * table; some go on to load through the persistent manager. Destruction runs backwards: event, map
 * entry, ID, then destructor and memory. The creation lock guards the ID counter, the pending
 * table and changes to the map.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectRemovalCount.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Profiler/ProfilerObjectQueries.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>

InstanceIdToObjectPtrHashMap* Object::ms_IDToPointer = nullptr;

namespace
{
// Room for large scenes before the first rehash: 131072 buckets.
const size_t kInitialMapItems = 0x10000;
// The counter steps down by 2 before each use, so the first ID handed out is -12, not -10.
const int kFirstRuntimeInstanceID = -10;
const int kInstanceIDAfterManagers = -10000;

// The run-time ID counter; changed only under gCreateObjectMutex.
int gLowestInstanceID = kFirstRuntimeInstanceID;
// Must allow nested locking by one thread: DestroyWithoutLoadingButDontDestroyFromFile holds it
// while calling Find, which may lock again in FindPending.
BaseObjectMutex gCreateObjectMutex;

// Objects registered by other threads, waiting for the main thread to publish
// them into the map. Guarded by gCreateObjectMutex; the flag lets the main
// thread skip the lock when nothing waits.
InstanceIDHashMap* gPendingInserts = nullptr;
std::atomic<bool> gHasPendingInserts{false};

// A single slot: registering another callback replaces the previous one.
Object::DestroyedCallback* gDestroyedCallback = nullptr;
std::atomic<bool> gDisableImmediateDestruction{false};

IPersistentManager* gPersistentManager = nullptr;


void LockCreation()
{
    // Uncontended locking stays cheap; a contended one simply blocks.
    if (!gCreateObjectMutex.TryLock())
        gCreateObjectMutex.Lock();
}

void UnlockCreation()
{
    gCreateObjectMutex.Unlock();
}

struct CreationLock
{
    CreationLock() { LockCreation(); }
    ~CreationLock() { UnlockCreation(); }
};
} // namespace

bool CurrentThreadIsMainThread()
{
    return Thread::CurrentThreadIsMainThread();
}

static RegisterRuntimeInitializeAndCleanup sBaseObjectManagerCallbacks(BaseObjectManager::StaticInitialize,
                                                                       BaseObjectManager::StaticDestroy);

// The profiler sits below the object model: it learns how to read objects here,
// before any object exists.
static ProfilerObjectQueries MakeProfilerObjectQueries()
{
    ProfilerObjectQueries queries;
    queries.instanceID = [](const Object& object) { return object.GetInstanceID(); };
    queries.classID = [](const Object& object) { return object.GetClassID(); };
    queries.isPersistent = [](const Object& object) { return object.IsPersistent(); };
    queries.runtimeMemorySize = [](const Object& object) { return object.GetRuntimeMemorySize(); };
    queries.idToPointer = [](int instanceID) { return Object::IDToPointer(instanceID); };
    queries.classIDToString = [](int classID) { return Object::ClassIDToString(classID); };
    queries.loadedObjectCount = []() { return Object::GetLoadedObjectCount(); };
    return queries;
}

// The comma expression installs the queries while statics are initialised, then gives the constant
// its value.
static const bool sProfilerObjectQueriesInstalled = (SetProfilerObjectQueries(MakeProfilerObjectQueries()), true);

IPersistentManager* GetPersistentManagerInterface() { return gPersistentManager; }
void SetPersistentManagerInterface(IPersistentManager* manager) { gPersistentManager = manager; }

namespace
{
// Rises whenever Erase runs on an existing map and when the tables are torn down. An unchanged
// count therefore means that no object left the map in between.
std::atomic<std::uint64_t> gObjectRemovals{1};
}

std::uint64_t GetObjectRemovalCount()
{
    return gObjectRemovals.load(std::memory_order_relaxed);
}

// The map and its pending table; every function here expects the creation lock
// held, except where it says otherwise.
class ObjectIDMapAccess
{
public:
    static InstanceIdToObjectPtrHashMap& Map()
    {
        // Created on first use, so registration also works before StaticInitialize has run.
        if (Object::ms_IDToPointer == nullptr)
            Object::StaticInitialize();
        return *Object::ms_IDToPointer;
    }

    // Main thread only: moves waiting objects into the map.
    static void PublishPending()
    {
        // A relaxed read is enough because the caller holds the lock under which the flag is set.
        if (!gHasPendingInserts.load(std::memory_order_relaxed))
            return;
        InstanceIdToObjectPtrHashMap& map = Map();
        for (const auto& entry : *gPendingInserts)
            map.Insert(entry.first, entry.second);
        // Copying, clearing and lowering the flag happen under one lock, so an insertion from
        // another thread cannot fall between them and be lost.
        gPendingInserts->clear();
        gHasPendingInserts.store(false, std::memory_order_relaxed);
    }

    // Never replaces an entry that already holds the ID.
    static void Insert(Object* obj)
    {
        InstanceIdToObjectPtrHashMap& map = Map();
        const SInt32 id = obj->m_InstanceID;
        if (CurrentThreadIsMainThread())
        {
            // Waiting objects go in first, so an ID already claimed by another thread keeps that
            // object.
            PublishPending();
            map.Insert(id, obj);
            return;
        }
        // Another thread may read the map here because the main thread changes it only under the
        // lock this caller holds.
        if (map.Find(id) != nullptr)
            return;
        if (gPendingInserts == nullptr)
            gPendingInserts = new InstanceIDHashMap(64);
        gPendingInserts->insert(std::make_pair(id, obj));
        // Pairs with the acquire load in Find: a thread that sees the flag also sees the table
        // that was created and filled before it.
        gHasPendingInserts.store(true, std::memory_order_release);
    }

    static void Erase(SInt32 id)
    {
        if (Object::ms_IDToPointer == nullptr)
            return;
        gObjectRemovals.fetch_add(1, std::memory_order_relaxed);
        // Publishing first matters on the main thread: an entry left pending would be moved into
        // the map later and point to a destroyed object. On another thread, an object still
        // pending is removed from that table alone and the map stays untouched.
        if (CurrentThreadIsMainThread())
            PublishPending();
        else if (gPendingInserts != nullptr && gPendingInserts->erase(id) != 0)
            return;
        // Objects in the map are destroyed on the main thread; the loading
        // thread only discards objects it has not published yet.
        Object::ms_IDToPointer->Erase(id);
    }

    // Main thread without the lock, or any thread holding it.
    static Object* Find(SInt32 id)
    {
        InstanceIdToObjectPtrHashMap* map = Object::ms_IDToPointer;
        if (map == nullptr)
            return nullptr;
        if (Object* obj = map->Find(id))
            return obj;
        // With nothing pending, a miss on the main thread ends here without touching the mutex.
        if (!gHasPendingInserts.load(std::memory_order_acquire))
            return nullptr;
        return FindPending(id);
    }

    static Object* FindPending(SInt32 id)
    {
        if (CurrentThreadIsMainThread())
        {
            // The main thread got here without needing the lock, but publishing changes the map
            // and the pending table, so it takes the lock now and then repeats the lookup.
            CreationLock lock;
            PublishPending();
            return Object::ms_IDToPointer->Find(id);
        }
        // Other threads may not change the map, so they read the pending table directly, under the
        // lock their caller holds.
        InstanceIDHashMap::const_iterator it = gPendingInserts->find(id);
        return it != gPendingInserts->end() ? it->second : nullptr;
    }

    // Visits every registered object (main thread: publishes first).
    template<class Visitor>
    static void ForEach(Visitor visit)
    {
        if (Object::ms_IDToPointer == nullptr)
            return;
        // The lock covers only the publishing. The walk after it needs none on the main thread,
        // since no other thread changes the map; a visitor must not create or destroy objects, as
        // that would change the map during the walk.
        if (CurrentThreadIsMainThread())
        {
            CreationLock lock;
            PublishPending();
        }
        Object::ms_IDToPointer->ForEach([&visit](SInt32, Object* obj) { visit(obj); });
        // Other threads cannot publish, so they visit the waiting objects separately. Insert never
        // queues an ID the map already holds, so no object is visited twice.
        if (!CurrentThreadIsMainThread() && gPendingInserts != nullptr)
            for (const auto& entry : *gPendingInserts)
                visit(entry.second);
    }

    static size_t Count()
    {
        // Counted by visiting, so that objects still pending are included.
        size_t count = 0;
        ForEach([&count](Object*) { ++count; });
        return count;
    }
};

void Object::StaticInitialize()
{
    if (ms_IDToPointer == nullptr)
        ms_IDToPointer = new InstanceIdToObjectPtrHashMap(kInitialMapItems);
}

void Object::StaticDestroy()
{
    // Frees only the tables; objects still registered are not destroyed. Later lookups find no map
    // and return null.
    CreationLock lock;
    gObjectRemovals.fetch_add(1, std::memory_order_relaxed);
    delete ms_IDToPointer;
    ms_IDToPointer = nullptr;
    delete gPendingInserts;
    gPendingInserts = nullptr;
    gHasPendingInserts.store(false);
}

// The class ID bits stay 0 here, because a virtual call from this constructor would reach Object's
// own version. CalculateCachedClassID fills them in once the object is complete.
Object::Object(MemLabelId label, ObjectCreationMode)
    : m_InstanceID(0)
    , m_Bits(UInt32(label.label) & ((1u << kLabelBits) - 1))
    , m_EventIndex(nullptr)
    , m_MonoReference(0)
    , m_CachedScriptingObject(nullptr)
{
    // Remembers that the allocation has a header, so that GetMemoryLabel knows whether to fetch it
    // again.
    if (get_allocation_header_internal(this, label) != nullptr)
        m_Bits |= 1u << kProfilerHeaderShift;
}

Object::~Object()
{
    ReleaseScriptLink();
}

void Object::SetHideFlags(int flags)
{
    // Four bits are kept, so flags of 0x1F are stored as 0xF; the mask keeps them out of the
    // persistence bit and the class ID above.
    m_Bits = (m_Bits & ~(0xFu << kHideFlagsShift)) | ((UInt32(flags) & 0xFu) << kHideFlagsShift);
}

int Object::GetRuntimeMemorySize() const
{
    return int(MemoryProfiler::GetRelatedMemorySize(this));
}

void Object::SetIsPersistent(bool persistent)
{
    m_Bits = (m_Bits & ~(1u << kPersistentShift)) | (UInt32(persistent) << kPersistentShift);
}

MemLabelId Object::GetMemoryLabel() const
{
    // Rebuilds the label given at construction from the low 13 bits, adding the allocation header
    // only if one was present then.
    const MemLabelIdentifier identifier = MemLabelIdentifier(m_Bits & ((1u << kLabelBits) - 1));
    if ((m_Bits & (1u << kProfilerHeaderShift)) == 0)
        return MemLabelId(identifier);
    return MemLabelId(identifier, get_allocation_header_internal(this, MemLabelId(identifier)));
}

const std::string& Object::GetClassName() const
{
    return ClassIDToString(GetClassID());
}

// Classes that store nothing still describe themselves, so that their stored
// trees can be compared with the current ones.
void Object::VirtualRedirectTransfer(ProxyTransfer& transfer)
{
    // Asks the virtual function for the class ID, since the cached one is still 0 on an object
    // that was never registered.
    transfer.BeginTransfer("Base", ClassIDToString(GetClassIDVirtualInternal()).c_str(), this, 0);
    transfer.EndTransfer();
}

// ---- Events --------------------------------------------------------------

void Object::AddEvent(void (*callback)(void*, void*, int), void* userData)
{
    // The event manager returns the list's head after the change, which must be stored: the old
    // head may no longer be valid. RemoveEvent works the same way.
    m_EventIndex = GetEventManager().AddEvent(callback, userData, m_EventIndex);
}

void Object::RemoveEvent(void (*callback)(void*, void*, int), void* userData)
{
    m_EventIndex = GetEventManager().RemoveEvent(m_EventIndex, callback, userData);
}

bool Object::HasEvent(void (*callback)(void*, void*, int), const void* userData) const
{
    return GetEventManager().HasEvent(m_EventIndex, callback, userData);
}

void Object::InvokeEvent(int eventKind)
{
    GetEventManager().InvokeEvent(m_EventIndex, this, eventKind);
}

// ---- Script wrapper ------------------------------------------------------

void Object::ReleaseScriptLink()
{
    // The handle doubles as the "linked" flag: 0 means there is no wrapper, so a second call does
    // nothing. The wrapper's pointer is cleared before the handle is freed, while the wrapper can
    // still be reached through it.
    if (m_MonoReference == 0)
        return;
    // A weakly held wrapper that was collected has no field left to clear.
    if (ScriptingObjectPtr wrapper = GetCachedScriptingObject())
        Scripting::SetCachedPtrOnScriptingWrapper(wrapper, nullptr);
    scripting_gchandle_free(m_MonoReference);
    m_MonoReference = 0;
    m_CachedScriptingObject = nullptr;
}

ScriptingObjectPtr Object::GetWeaklyHeldScriptingObject() const
{
    return m_MonoReference != 0 ? scripting_gchandle_get_target(m_MonoReference) : nullptr;
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    // Matches only a strongly held wrapper, as the cached address is null while the handle is
    // weak. Any other wrapper first releases the old link; passing null just unlinks.
    if (wrapper != nullptr && wrapper == m_CachedScriptingObject)
        return;
    ReleaseScriptLink();
    if (wrapper == nullptr)
        return;
    m_MonoReference = scripting_gchandle_new(wrapper);
    m_CachedScriptingObject = wrapper;
}

// The wrapper stays linked (its cached pointer still names this object); only
// the handle that keeps it alive changes.
void Object::SetupWeakHandle()
{
    if (m_MonoReference == 0 || m_CachedScriptingObject == nullptr)
        return;
    // The weak handle is made before the strong one is freed, so the wrapper is never without a
    // handle in between.
    const UInt32 weak = scripting_gchandle_weak_new(m_CachedScriptingObject);
    scripting_gchandle_free(m_MonoReference);
    m_MonoReference = weak;
    // The collector may now move the wrapper, so its raw address must not be kept. A null address
    // with a non-zero handle is what marks the link as weak.
    m_CachedScriptingObject = nullptr;
}

// Returns true if the wrapper is strongly held afterwards, including when it already was. If it
// has been collected, the link is dropped and the result is false.
bool Object::RevertWeakHandle()
{
    if (m_MonoReference == 0)
        return false;
    if (m_CachedScriptingObject != nullptr)
        return true;
    ScriptingObjectPtr target = scripting_gchandle_get_target(m_MonoReference);
    scripting_gchandle_free(m_MonoReference);
    m_MonoReference = 0;
    if (target == nullptr)
        return false;
    m_MonoReference = scripting_gchandle_new(target);
    m_CachedScriptingObject = target;
    return true;
}

bool IsValidObjectReference(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return false;
    // The quick case: a native pointer is set, so no lookup is needed. Without one, the ID
    // decides, and resolving it may load the object from its file.
    if (Scripting::GetCachedPtrFromScriptingWrapper(wrapper) != nullptr)
        return true;
    const int instanceID = Scripting::GetInstanceIDFromScriptingWrapper(wrapper);
    if (instanceID == 0)
        return false;
    Object* obj = Object::IDToPointer(instanceID);
    if (obj == nullptr)
        obj = ReadObjectFromPersistentManager(instanceID);
    // Script components are valid only through their cached pointer.
    return obj != nullptr && obj->GetClassID() != ClassID(DazuRavodorud);
}

bool Scripting::CompareBaseObjects(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    // Wrappers are reduced to valid or not before their IDs are compared, so a destroyed object
    // equals null and another destroyed object, but never a live one.
    const bool lhsNull = !IsValidObjectReference(lhs);
    const bool rhsNull = !IsValidObjectReference(rhs);
    if (lhsNull || rhsNull)
        return lhsNull == rhsNull;
    return Scripting::GetInstanceIDFromScriptingWrapper(lhs) == Scripting::GetInstanceIDFromScriptingWrapper(rhs);
}

// ---- Registration --------------------------------------------------------

void Object::CalculateCachedClassID(Object* obj)
{
    // Keeps the low 20 bits and puts the class ID above them: ID 5 adds 0x500000. That leaves 12
    // bits, so class IDs above 4095 would lose their top bits.
    obj->m_Bits = (obj->m_Bits & ((1u << kClassIDShift) - 1)) | (UInt32(obj->GetClassIDVirtualInternal()) << kClassIDShift);
}

Object* Object::AllocateAndAssignInstanceID(Object* obj)
{
    CreationLock lock;
    return AllocateAndAssignInstanceIDNoLock(obj);
}

// The caller must hold the creation lock, which guards both the counter and the insertion.
Object* Object::AllocateAndAssignInstanceIDNoLock(Object* obj)
{
    // Run-time IDs only go down; one more step past INT_MIN would wrap into
    // the files' positive IDs, and a second lap into 0 and the map's keys.
    if (gLowestInstanceID < std::numeric_limits<int>::min() + 2)
    {
        FatalErrorString("Out of run-time instance IDs: too many objects were created in this session");
        std::abort();
    }
    gLowestInstanceID -= 2;
    obj->m_InstanceID = gLowestInstanceID;
    // Done before the insertion, so whoever finds the object through the map reads its real class
    // ID.
    CalculateCachedClassID(obj);
    ObjectIDMapAccess::Insert(obj);
    return obj;
}

void Object::RegisterInstanceID(Object* obj)
{
    // The object must already carry its ID. Its cached class ID is left as it is, whereas
    // RegisterInstanceIDNoLock computes it first.
    CreationLock lock;
    InsertObjectInMap(obj);
}

void Object::RegisterInstanceIDNoLock(Object* obj)
{
    CalculateCachedClassID(obj);
    InsertObjectInMap(obj);
}

void Object::InsertObjectInMap(Object* obj)
{
    ObjectIDMapAccess::Insert(obj);
}

void Object::DoneLoadingManagers()
{
    CreationLock lock;
    // Only ever lowers the counter: from -50 it jumps to -10000 and the next ID is -10002, while a
    // counter already at -10500 stays there, so no ID is handed out twice.
    if (gLowestInstanceID > kInstanceIDAfterManagers)
        gLowestInstanceID = kInstanceIDAfterManagers;
}

int Object::GetLowestInstanceIDForTesting()
{
    CreationLock lock;
    return gLowestInstanceID;
}

void Object::SetLowestInstanceIDForTesting(int id)
{
    CreationLock lock;
    // The next ID is 2 below this value, so it has to be even for IDs to stay even: -100 gives
    // -102.
    gLowestInstanceID = id;
}

// ---- Lookups -------------------------------------------------------------

Object* Object::IDToPointer(int instanceID)
{
    return ObjectIDMapAccess::Find(instanceID);
}

Object* Object::IDToPointerNoThreadCheck(int instanceID)
{
    return ObjectIDMapAccess::Find(instanceID);
}

Object* Object::IDToPointerThreadSafe(int instanceID)
{
    // The lock covers the lookup only; it does not keep the returned object alive afterwards.
    CreationLock lock;
    return ObjectIDMapAccess::Find(instanceID);
}

Object* ReadObjectFromPersistentManager(int instanceID)
{
    // Only positive IDs belong to files, so a run-time ID such as -12 gives null without asking
    // the manager.
    if (instanceID <= 0 || gPersistentManager == nullptr)
        return nullptr;
    return gPersistentManager->ReadObject(instanceID);
}

Object* InstanceIDToObjectThreadSafe(int instanceID)
{
    if (CurrentThreadIsMainThread())
    {
        if (instanceID == 0)
            return nullptr;
        if (Object* obj = Object::IDToPointer(instanceID))
            return obj;
        return ReadObjectFromPersistentManager(instanceID);
    }
    // The lookup releases the creation lock before the load begins, so loading does not hold up
    // other threads that create objects.
    if (Object* obj = Object::IDToPointerThreadSafe(instanceID))
        return obj;
    return gPersistentManager != nullptr ? gPersistentManager->ReadObjectThreaded(instanceID) : nullptr;
}

Object* InstanceIDToObjectThreadSafeNoLoad(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return CurrentThreadIsMainThread() ? Object::IDToPointer(instanceID) : Object::IDToPointerThreadSafe(instanceID);
}

bool IsObjectAvailable(int instanceID)
{
    // Answers without loading: an object counts as available if it is in memory or the persistent
    // manager says so.
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    return gPersistentManager != nullptr && gPersistentManager->IsObjectAvailable(instanceID);
}

void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out)
{
    // Without a persistent manager, out is left unchanged, so callers should initialise it. The
    // reverse conversion below behaves alike.
    if (gPersistentManager != nullptr)
        gPersistentManager->InstanceIDToLocalSerializedObjectIdentifierInternal(instanceID, out);
}

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in, int& instanceID)
{
    if (gPersistentManager != nullptr)
        gPersistentManager->LocalSerializedObjectIdentifierToInstanceIDInternal(in, instanceID);
}

void Object::CheckInstanceIDsLoaded(SInt32* instanceIDs, int count)
{
    // Leaves only the IDs that still need loading: if 6 is loaded, {4, 6, 8} becomes {4, 0, 8}. No
    // lock is taken, so off the main thread the caller must hold it.
    for (int i = 0; i < count; ++i)
        if (ObjectIDMapAccess::Find(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

bool CompareInstanceID(const Object* lhs, const Object* rhs)
{
    // Neither pointer may be null. Run-time IDs count down, so later objects sort before earlier
    // ones, and both before objects from files.
    return lhs->GetInstanceID() < rhs->GetInstanceID();
}

// Appends what `project` makes of every live object derived from classID to
// out (when given); returns how many there are.
template<class T, class Project>
static int CollectDerivedObjects(int classID, std::vector<T>* out, Project project)
{
    int count = 0;
    ObjectIDMapAccess::ForEach([&](Object* obj) {
        if (obj != nullptr && Object::ClassDerivesFrom(obj->GetClassID(), classID))
        {
            ++count;
            if (out)
                out->push_back(project(obj));
        }
    });
    return count;
}

int Object::FindAllDerivedObjects(int classID, std::vector<SInt32>* out, bool sorted)
{
    // Results are appended, and only the new part is sorted: with 8 already in out, finding 4 and
    // -12 gives 8, -12, 4.
    const size_t first = out ? out->size() : 0;
    const int count = CollectDerivedObjects(classID, out, [](Object* obj) { return obj->GetInstanceID(); });
    if (out && sorted && count > 0)
        std::sort(out->begin() + first, out->end());
    return count;
}

int Object::FindObjectsOfType(int classID, std::vector<Object*>* out, bool sorted)
{
    const size_t first = out ? out->size() : 0;
    const int count = CollectDerivedObjects(classID, out, [](Object* obj) { return obj; });
    // Sorting by ID rather than by address gives an order that does not depend on where objects
    // were allocated.
    if (out && sorted && count > 0)
        std::sort(out->begin() + first, out->end(), CompareInstanceID);
    return count;
}

size_t Object::GetLoadedObjectCount()
{
    return ObjectIDMapAccess::Count();
}

// ---- Destruction ---------------------------------------------------------

void Object::RegisterDestroyedCallback(DestroyedCallback* callback)
{
    gDestroyedCallback = callback;
}

void SetDisableImmediateDestruction(bool disable) { gDisableImmediateDestruction.store(disable); }
bool GetDisableImmediateDestruction() { return gDisableImmediateDestruction.load(); }

void LockObjectCreation() { LockCreation(); }
void UnlockObjectCreation() { UnlockCreation(); }

void delete_object_internal_step1(Object* obj)
{
    // Listeners are told while the object is still complete, in the map and carrying its ID; only
    // then is its whole event list removed.
    if (obj->m_EventIndex != nullptr)
    {
        GetEventManager().InvokeEvent(obj->m_EventIndex, obj, kWillDestroyEvent);
        obj->m_EventIndex = GetEventManager().RemoveEvent(obj->m_EventIndex);
    }
    ObjectIDMapAccess::Erase(obj->m_InstanceID);
    // Runs after the entry is gone, so looking up the ID no longer finds the object. The functions
    // below that destroy objects hold the creation lock during this call.
    if (gDestroyedCallback != nullptr)
        gDestroyedCallback(obj->m_InstanceID);
    // Cleared last, because the erasure and the callback both need the ID.
    obj->m_InstanceID = 0;
}

void delete_object_internal_step2(Object* obj)
{
    // Read before the destructor runs, since the label is stored in the object itself.
    const MemLabelId label = obj->GetMemoryLabel();
    obj->~Object();
    // The destructor is virtual, so derived parts are gone by now. The alignment of 16 matches the
    // one ProduceObjectOfType allocates with.
    BaseObjectFree(obj, 16, label);
}

void delete_object_internal(Object* obj)
{
    if (obj == nullptr)
        return;
    delete_object_internal_step1(obj);
    delete_object_internal_step2(obj);
}

void DestroySingleObject(Object* obj)
{
    if (obj == nullptr)
        return;
    // Must come before the deletion, which clears the ID, and it runs without the creation lock.
    if (obj->IsPersistent() && gPersistentManager != nullptr)
        gPersistentManager->MakeObjectUnpersistent(obj->GetInstanceID(), 1);
    CreationLock lock;
    delete_object_internal(obj);
}

void UnloadObject(Object* obj)
{
    if (obj == nullptr)
        return;
    // Unlike DestroySingleObject, this does not call MakeObjectUnpersistent, even for a persistent
    // object.
    CreationLock lock;
    delete_object_internal(obj);
}

void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID)
{
    if (gPersistentManager != nullptr)
        gPersistentManager->MakeObjectUnpersistent(instanceID, 0);
    CreationLock lock;
    // Find never loads, so if the object is not in memory only the persistent manager hears of the
    // call.
    if (Object* obj = ObjectIDMapAccess::Find(instanceID))
        delete_object_internal(obj);
}

// ---- Start-up ------------------------------------------------------------

void BaseObjectManager::StaticInitialize()
{
    // Events come first and go last, so the event manager is there for as long as the object
    // tables are.
    EventManager::StaticInitialize();
    Object::StaticInitialize();
}

void BaseObjectManager::StaticDestroy()
{
    Object::StaticDestroy();
    EventManager::StaticDestroy();
}

Object* PPtrToObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // Takes no lock for the lookup, so it is meant for the main thread or a caller holding the
    // creation lock. A miss may load the object.
    if (Object* obj = ObjectIDMapAccess::Find(instanceID))
        return obj;
    return ReadObjectFromPersistentManager(instanceID);
}
