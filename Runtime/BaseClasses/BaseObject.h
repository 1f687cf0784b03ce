#pragma once
// Object: the root of every engine object that can be stored, referenced by ID
// or handed to scripts.
//
// Identity. Every live object has an even instance ID and is entered in one map
// from ID to object. Objects made at run time get negative IDs from a counter
// (-12, -14, ...; -10002 and below once the global managers are loaded); objects
// that belong to a file get positive IDs from the persistent manager.
//
// Threads. The main thread owns the ID map: only the main thread changes it
// (under gCreateObjectMutex), so its own lookups need no lock. Other threads
// (the loading thread) take the lock for everything; their insertions wait in a
// pending table that the main thread publishes into the map on its next miss,
// so a main-thread reader never sees the map rehash under it.
//
// Classes. The class registry (ClassRegistry.cpp) maps class IDs to records,
// produces objects by class ID and answers derivation tests with one bit read.

#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectCreationMode.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Interfaces/ObjectCoreServices.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include <string>
#include <vector>

struct EventEntry;
class InstanceIdToObjectPtrHashMap;
template<bool kSwap> class StreamedBinaryRead;
template<bool kSwap> class StreamedBinaryWrite;
class SafeBinaryRead;
class ProxyTransfer;
class RemapPPtrTransfer;
struct LocalSerializedObjectIdentifier;

class Object
{
public:
    typedef Object* FactoryFunction(MemLabelId label, ObjectCreationMode mode);
    typedef void RegisterClassCallback();
    typedef void DestroyedCallback(int instanceID);

    struct RTTI
    {
        RTTI* base = nullptr;           // null for Object and for a class registered before its base
        FactoryFunction* factory = nullptr;
        int classID = -1;
        std::string className;
        int size = 0;                   // informational
        bool isAbstract = false;
    };

    Object(MemLabelId label, ObjectCreationMode mode);

    // Virtual operations; the slot order is that of every class's table.
    virtual ~Object();
    virtual void MainThreadCleanup() {}
    virtual void AwakeFromLoad(AwakeFromLoadMode) {}
    virtual void AwakeFromLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void SmartReset() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char*) {}
    virtual bool ShouldIgnoreInGarbageDependencyTracking() { return false; }
    virtual void SetHideFlags(int flags);
    virtual int GetRuntimeMemorySize() const;
    virtual int GetClassIDVirtualInternal() const { return 0; }
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>&) {}
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer&) {}
    // A root "Base" of the object's class name and no fields.
    virtual void VirtualRedirectTransfer(ProxyTransfer&);
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>&) {}
    virtual void VirtualRedirectTransfer(SafeBinaryRead&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}

    // Object stores no fields of its own: neither hide flags nor persistence are written.
    template<class TransferFunction> void Transfer(TransferFunction&) {}

    static int GetClassIDStatic() { return ClassID(Object); }
    static const char* GetClassStringStatic() { return "Object"; }
    static bool IsAbstract() { return true; }

    int GetInstanceID() const { return m_InstanceID; }
    int GetClassID() const { return int(m_Bits >> kClassIDShift); }
    const std::string& GetClassName() const;
    int GetHideFlags() const { return int((m_Bits >> kHideFlagsShift) & 0xF); }
    bool IsPersistent() const { return (m_Bits >> kPersistentShift) & 1u; }
    void SetIsPersistent(bool persistent);
    MemLabelId GetMemoryLabel() const;
    bool IsDerivedFrom(int classID) const { return ClassDerivesFrom(GetClassID(), classID); }
    template<class T> bool IsDerivedFrom() const { return IsDerivedFrom(T::GetClassIDStatic()); }

    // Event list (forwarded to the event manager with this object's head).
    void AddEvent(void (*callback)(void* userData, void* sender, int eventKind), void* userData);
    void RemoveEvent(void (*callback)(void* userData, void* sender, int eventKind), void* userData);
    bool HasEvent(void (*callback)(void* userData, void* sender, int eventKind), const void* userData) const;
    void InvokeEvent(int eventKind);

    // Managed wrapper link. A linked wrapper is held by a pinned strong
    // handle, so its address stays put. After SetupWeakHandle only a weak
    // handle holds it: the collector may move or free it, and it is read
    // through the handle (null once collected).
    void SetCachedScriptingObject(ScriptingObjectPtr wrapper);
    ScriptingObjectPtr GetCachedScriptingObject() const
    {
        return m_CachedScriptingObject != nullptr || m_MonoReference == 0 ? m_CachedScriptingObject
                                                                          : GetWeaklyHeldScriptingObject();
    }
    UInt32 GetScriptHandle() const { return m_MonoReference; }
    void SetupWeakHandle();
    bool RevertWeakHandle();
    // The target of the weak handle; null once collected.
    ScriptingObjectPtr GetWeaklyHeldScriptingObject() const;

    // Instance IDs and registration.
    static void CalculateCachedClassID(Object* obj);
    static Object* AllocateAndAssignInstanceID(Object* obj);
    static Object* AllocateAndAssignInstanceIDNoLock(Object* obj);
    static void RegisterInstanceID(Object* obj);
    static void RegisterInstanceIDNoLock(Object* obj);
    static void InsertObjectInMap(Object* obj);
    static void DoneLoadingManagers();
    static int GetLowestInstanceIDForTesting();
    static void SetLowestInstanceIDForTesting(int id);

    // Lookups without loading; main thread, or a caller holding the creation lock.
    static Object* IDToPointer(int instanceID);
    static Object* IDToPointerNoThreadCheck(int instanceID);
    static Object* IDToPointerThreadSafe(int instanceID);
    static void CheckInstanceIDsLoaded(SInt32* instanceIDs, int count);
    static int FindAllDerivedObjects(int classID, std::vector<SInt32>* out, bool sorted);
    static int FindObjectsOfType(int classID, std::vector<Object*>* out, bool sorted);
    template<class T> static int FindObjectsOfType(std::vector<T*>& out);
    static size_t GetLoadedObjectCount();

    static void RegisterDestroyedCallback(DestroyedCallback* callback);

    // Class registry.
    static void RegisterClass(int classID, int baseClassID, const std::string& name, int size,
                              FactoryFunction* factory, bool isAbstract);
    static void RegisterClass(); // Object itself: ID 0, no base, abstract
    static RTTI* ClassIDToRTTI(int classID);
    static const std::string& ClassIDToString(int classID);
    static int StringToClassID(const std::string& name);
    static int StringToClassID(const char* name);
    static int StringToClassIDCaseInsensitive(const std::string& name);
    static int GetSuperClassID(int classID);
    static void FindAllDerivedClasses(int classID, std::vector<SInt32>& out, bool onlyNonAbstract);
    static bool IsValidClassID(int classID);
    static Object* Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode);
    static int GetMaxClassID() { return ms_MaxClassID; }

    // One bit read. Class IDs outside the registered range derive from nothing,
    // so an ID read from a file can never index outside the matrix.
    static bool ClassDerivesFrom(int derivedClassID, int baseClassID)
    {
        const unsigned limit = unsigned(ms_MaxClassID);
        if (unsigned(derivedClassID) >= limit || unsigned(baseClassID) >= limit)
            return false;
        const unsigned index = unsigned(derivedClassID) * limit + unsigned(baseClassID);
        return (ms_IsDerivedFromBitMap[index >> 5] >> (index & 31)) & 1u;
    }

    static void InitializeAllClasses();
    static void CallInitializeClass();
    static void CallPostInitializeClass();
    static void CleanupAllClasses();

    static void StaticInitialize();
    static void StaticDestroy();

protected:
    // The label's number occupies the low bits of the flag word.
    enum
    {
        kLabelBits = 13,
        kProfilerHeaderShift = 13,
        kHideFlagsShift = 15,
        kPersistentShift = 19,
        kClassIDShift = 20
    };

private:
    friend void delete_object_internal_step1(Object* obj);
    friend void delete_object_internal_step2(Object* obj);
    friend class ObjectIDMapAccess;
    void ReleaseScriptLink();

    SInt32 m_InstanceID;
    UInt32 m_Bits;
    EventEntry* m_EventIndex;
    UInt32 m_MonoReference;
    ScriptingObjectPtr m_CachedScriptingObject;

    static InstanceIdToObjectPtrHashMap* ms_IDToPointer;
    static int ms_MaxClassID;
    static const UInt32* ms_IsDerivedFromBitMap;
};

// The object model's process-wide tables: the ID map and the class registry.
struct BaseObjectManager
{
    static void StaticInitialize();
    static void StaticDestroy();
};

// Registers a class's callbacks under its ID (see ClassRegistry.cpp).
void RegisterInitializeClassCallback(int classID, Object::RegisterClassCallback* registerClass,
                                     Object::RegisterClassCallback* initClass,
                                     Object::RegisterClassCallback* postInitClass,
                                     Object::RegisterClassCallback* cleanupClass);

// Runs the register function entered for the class ID (Object's own for 0);
// nothing when none was entered. For registering a missing base.
void CallRegisterClassCallback(int classID);

// Lookup that loads on a miss through the persistent manager; safe on any thread.
Object* InstanceIDToObjectThreadSafe(int instanceID);
// The same lookup without loading: null for an object not in memory. For jobs
// the main thread waits on, where a load could wait on the main thread.
Object* InstanceIDToObjectThreadSafeNoLoad(int instanceID);
Object* ReadObjectFromPersistentManager(int instanceID);
bool IsObjectAvailable(int instanceID);
void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out);
void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in, int& instanceID);

// Destruction. Step 1 takes the object out of the map, step 2 destroys and frees it.
void DestroySingleObject(Object* obj);
void UnloadObject(Object* obj);
void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID);
void delete_object_internal(Object* obj); // caller holds the creation lock
void delete_object_internal_step1(Object* obj);
void delete_object_internal_step2(Object* obj);

void LockObjectCreation();
void UnlockObjectCreation();

void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

bool CompareInstanceID(const Object* lhs, const Object* rhs);

// Significant bits of n (0 for 0).
int bitsRequired(int n);

namespace Scripting
{
// Scripting equality of engine objects: null equals null, live wrappers by instance ID.
bool CompareBaseObjects(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs);
}
// A wrapper is valid when it has a native pointer or its ID resolves (not for script components).
bool IsValidObjectReference(ScriptingObjectPtr wrapper);

template<class T>
int Object::FindObjectsOfType(std::vector<T*>& out)
{
    std::vector<Object*> found;
    int count = FindObjectsOfType(T::GetClassIDStatic(), &found, false);
    for (Object* obj : found)
        out.push_back(static_cast<T*>(obj));
    return count;
}

// Allocates and constructs a T under the label (16-byte aligned) as an
// allocation root of its own: what it allocates while it is built, and later
// under its own label, is charged to it. The body of every non-abstract
// class's PRODUCE.
template<class T>
Object* ProduceObjectOfType(MemLabelId label, ObjectCreationMode mode)
{
    T* obj = new (label, true, 16, __FILE__, __LINE__) T(label, mode);
    set_root_allocation(obj, label, nullptr, nullptr);
    return obj;
}
