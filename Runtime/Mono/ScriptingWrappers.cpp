/*
 * Ties native engine objects to their managed counterparts: it makes and links wrappers, maps
 * managed classes back to engine class IDs, and answers type searches with managed arrays. A
 * search uses all of this in turn: the type becomes a class ID, the class ID a list of instance
 * IDs, and each object that passes the mode filter gives its wrapper, which is kept if its managed
 * class fits. A link is stored on both sides, in the wrapper's fields and in the object, and is
 * written under the object-creation lock after a check that no link exists yet.
 */
#include "Runtime/Mono/ScriptingWrappers.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingGCUnsafeRegion.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kHideFlagDontFind = 4;

// Scoped object-creation lock; released before anything that may raise.
struct ObjectCreationLock
{
    ObjectCreationLock() { LockObjectCreation(); }
    ~ObjectCreationLock() { UnlockObjectCreation(); }
};

// The caller must hold the object-creation lock and have found the object unlinked, since an
// existing link would be overwritten here. The object's side is set last, after the wrapper's two
// fields are filled, because ScriptingWrapperFor first reads that side without the lock.
void LinkWrapperLocked(MonoObject* wrapper, Object& object)
{
    Scripting::SetCachedPtrOnScriptingWrapper(wrapper, &object);
    Scripting::SetInstanceIDOnScriptingWrapper(wrapper, object.GetInstanceID());
    object.SetCachedScriptingObject(wrapper);
}

bool IsScriptableObject(Object& object)
{
    // The class ID test has to come first: it is what makes the cast valid.
    return object.GetClassID() == ClassID(DazuRavodorud) && static_cast<DazuRavodorud&>(object).IsScriptableObject();
}

bool PassesFindMode(Object& object, Scripting::FindMode mode)
{
    if (mode == Scripting::kFindAnything)
        return true;
    // Tested as a bit, so other flags do not matter: 5 (4 + 1) is hidden, 3 (2 + 1) is not.
    if ((object.GetHideFlags() & kHideFlagDontFind) != 0)
        return false;
    if (mode == Scripting::kFindAssets)
        return true;
    if (object.IsPersistent())
        return false;
    if (object.IsDerivedFrom(ClassID(GameObject)))
        return static_cast<Tovix::GameObject&>(object).IsActive();
    if (object.IsDerivedFrom(ClassID(Component)))
    {
        // A component without a game object has no active state to ask. It passes only if it is a
        // scriptable object; any other loose component is left out.
        Tovix::GameObject* go = static_cast<Tovix::Component&>(object).GetGameObjectPtr();
        if (go != nullptr)
            return go->IsActive();
        return IsScriptableObject(object);
    }
    // Neither game object nor component: being unhidden and not persistent is enough.
    return true;
}

} // namespace

MonoClass* ClassIDToScriptingClassChecked(int classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || classID < 0 || size_t(classID) >= manager->GetClassIDToMonoClass().size())
        return nullptr;
    return manager->ClassIDToScriptingClass(classID);
}

MonoObject* Scripting::InstantiateScriptingWrapperForClassID(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    // The index is checked against the size of the manager's class table but used on
    // gClassIDToVTable, so the two must cover the same class IDs.
    if (manager == nullptr || gClassIDToVTable == nullptr || classID < 0 ||
        size_t(classID) >= manager->GetClassIDToMonoClass().size() || gClassIDToVTable[classID] == nullptr)
        return nullptr;
    ScriptingGCUnsafeRegion managedMode; // as every allocation from native code (scripting_object_new)
    return mono_object_new_specific(gClassIDToVTable[classID]);
}

MonoObject* Scripting::ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (MonoObject* linked = object->GetCachedScriptingObject())
        return linked;
    // An unlinked script component has no instance. A wrapper made here would have the managed
    // class of the class ID, not the script's own class, so null is returned instead.
    if (object->GetClassID() == ClassID(DazuRavodorud))
        return nullptr;
    // Allocated before the lock is taken, since an allocation may raise and the lock must not be
    // held then. This is why the link has to be checked a second time below.
    MonoObject* wrapper = InstantiateScriptingWrapperForClassID(object->GetClassID());
    if (wrapper == nullptr)
        return nullptr;
    ObjectCreationLock lock;
    // Another thread may have linked one meanwhile: ours goes to the collector.
    if (MonoObject* linked = object->GetCachedScriptingObject())
        return linked;
    LinkWrapperLocked(wrapper, *object);
    return wrapper;
}

// An existing link wins: the wrapper passed in is then left untouched, so callers must go on with
// the returned one. With a null wrapper this only reads the link.
MonoObject* Scripting::ConnectScriptingWrapperToObject(MonoObject* wrapper, Object* object)
{
    if (object == nullptr)
        return nullptr;
    ObjectCreationLock lock;
    if (MonoObject* linked = object->GetCachedScriptingObject())
        return linked;
    if (wrapper != nullptr)
        LinkWrapperLocked(wrapper, *object);
    return wrapper;
}

MonoObject* Scripting::GetScriptingWrapperForInstanceID(int instanceID)
{
    return ScriptingWrapperFor(PPtrToObject(instanceID));
}

int Scripting::GetClassIDFromScriptingClass(MonoClass* klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || klass == nullptr)
        return -1;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (common.engineObject == nullptr || (klass != common.engineObject && !scripting_class_is_subclass_of(klass, common.engineObject)))
        return -1;
    // Tells whether the class comes from one of the two script bases; the name lookup below has to
    // agree with it.
    const bool isScript = (common.dazuRavodorud != nullptr && scripting_class_is_subclass_of(klass, common.dazuRavodorud)) ||
                          (common.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, common.scriptableObject));
    // Climbs from the class to its bases until a name is known to the engine. A script class Door
    // whose name is unknown is passed over, and its base DazuRavodorud gives the ID. Climbing past
    // the engine's root class ends the search with -1.
    for (MonoClass* each = klass; each != nullptr; each = scripting_class_get_parent(each))
    {
        if (each != common.engineObject && !scripting_class_is_subclass_of(each, common.engineObject))
            return -1;
        const char* name = scripting_class_get_name(each);
        // Scriptable objects are DazuRavodorud objects natively, so that base is looked up under
        // the other name. The namespace is compared too, so a user class called ScriptableObject
        // is not mistaken for it.
        const bool scriptableBase = std::string(name) == "ScriptableObject" &&
                                    std::string(scripting_class_get_namespace(each)) == "TovixEngine";
        const int classID = Object::StringToClassID(scriptableBase ? "DazuRavodorud" : name);
        // A name alone is not enough: a script class called Camera would find the engine's Camera
        // ID. That ID does not derive from DazuRavodorud while isScript is true, so it is refused
        // and the climb goes on to the base class.
        if (classID >= 0 && Object::ClassDerivesFrom(classID, ClassID(DazuRavodorud)) == isScript)
            return classID;
    }
    return -1;
}

MonoArray* Scripting::CreateScriptingArrayFromScriptingObjects(MonoObject* const* objects, int count,
                                                               MonoClass* elementClass)
{
    // A negative count gives an empty array, like 0. The references are copied through the write
    // barrier because the collector has to learn of references stored into a managed array.
    MonoArray* array = scripting_array_new(elementClass, sizeof(MonoObject*), uintptr_t(std::max(count, 0)));
    if (count > 0)
        mono_gc_wbarrier_arrayref_copy(GetScriptingArrayObjectStartImpl(array), const_cast<MonoObject**>(objects), count);
    return array;
}

MonoArray* Scripting::FindObjectsOfType(MonoObject* typeObject, FindMode mode)
{
    // A null type object is passed on as a null class, so both overloads log the same error.
    return FindObjectsOfType(typeObject != nullptr ? scripting_class_from_systemtypeinstance(typeObject) : nullptr, mode);
}

MonoArray* Scripting::FindObjectsOfType(MonoClass* klass, FindMode mode)
{
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    // This is only the coarse filter: for a script class Door it is the ID shared by all script
    // components, and the class test in the loop narrows the result.
    const int classID = GetClassIDFromScriptingClass(klass);
    if (classID < 0 || classID >= Object::GetMaxClassID())
    {
        ErrorString((std::string("FindAllObjectsOfType: The type has to be derived from TovixEngine.Object. Type is ") +
                    scripting_class_get_name(klass) + ".").c_str());
        return nullptr;
    }
    std::vector<SInt32> ids;
    // Only IDs are collected. Each is resolved again in the loop, and one that gives no object is
    // skipped.
    Object::FindAllDerivedObjects(classID, &ids, true);
    // Every kept wrapper is linked to its object through a pinned handle, so
    // native memory may hold it until it is stored into the array.
    const size_t kStackSlots = 496;
    // Room for every ID is set aside up front, so the loop stores without a bounds check: 496 IDs
    // still fit on the stack, 497 go to the heap.
    MonoObject* stackSlots[kStackSlots];
    std::unique_ptr<MonoObject*[]> heapSlots;
    MonoObject** kept = stackSlots;
    if (ids.size() > kStackSlots)
    {
        heapSlots.reset(new MonoObject*[ids.size()]);
        kept = heapSlots.get();
    }
    // The wrapper's class is known natively (the script's class, or the class
    // ID's managed class), so the managed objects themselves are not read;
    // the answer for the last class asked is kept.
    MonoClass* lastClass = nullptr;
    // Starts as false to match the null lastClass: an object whose class is unknown is then
    // refused even when it comes first.
    bool lastMatches = false;
    int count = 0;
    for (SInt32 id : ids)
    {
        Object* object = PPtrToObject(id);
        if (object == nullptr || !PassesFindMode(*object, mode))
            continue;
        MonoObject* wrapper = ScriptingWrapperFor(object);
        if (wrapper == nullptr)
            continue;
        MonoClass* wrapperClass = object->GetClassID() == ClassID(DazuRavodorud)
                                      ? static_cast<DazuRavodorud*>(object)->GetClass()
                                      : ClassIDToScriptingClassChecked(object->GetClassID());
        if (wrapperClass != lastClass)
        {
            lastClass = wrapperClass;
            lastMatches = wrapperClass != nullptr &&
                          (wrapperClass == klass || scripting_class_is_subclass_of(wrapperClass, klass));
        }
        if (lastMatches)
            kept[count++] = wrapper;
    }
    return CreateScriptingArrayFromScriptingObjects(kept, count, klass);
}
