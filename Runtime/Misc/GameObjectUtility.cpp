/*
 * Adds components to game objects, decides which may be added, replaced or removed, and creates
 * game objects from a name and a list of component names. An add has two phases:
 * CollectComponentsWithoutAdding checks the rules and gathers the component with everything it
 * requires, then AddComponentUnchecked attaches the gathered entries one by one. The phases are
 * joined by two lists: `pending` holds what has been begun, so that requirements in a circle end,
 * and `output` holds the order of attaching, requirements first. Attaching runs callbacks that may
 * destroy the game object, so it is looked up again by instance ID after an add before more is
 * attached. InstallGameObjectUtilityCalls hands some of these functions to renderers, particles,
 * trails and the hierarchy optimiser as callbacks.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/Animation/OptimizeTransformHierarchy.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectHooks.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectConsistency.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "Runtime/Utilities/LogAssert.h"

using Tovix::Component;
using Tovix::GameObject;

namespace
{
const int kScriptClassID = ClassID(DazuRavodorud);

void SetError(std::string* error, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Replaces the text in `error` and does not append to it; a null `error` means that the caller
// wants no message. Text beyond 1023 characters is cut off, since the buffer also holds the
// terminating zero.
void SetError(std::string* error, const char* format, ...)
{
    if (error == nullptr)
        return;
    va_list args;
    va_start(args, format);
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    *error = buffer;
}

const char* ClassName(int classID) { return Object::ClassIDToString(classID).c_str(); }

bool HasDerivedComponent(const GameObject& go, int classID)
{
    return go.QueryComponentImplementation(classID) != nullptr;
}

// An entry of a derived class also meets a requirement for its base class. Entries count from the
// moment they are begun, before their own requirements are gathered.
bool PendingSatisfies(const AddComponentList& pending, int classID)
{
    for (const AddComponentData& entry : pending)
        if (Object::ClassDerivesFrom(entry.classID, classID))
            return true;
    return false;
}

// Null when there is no scripting manager or no class, so callers need to test only the result.
MonoScript* RuntimeScriptOf(MonoClass* klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr && klass != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(klass) : nullptr;
}

// A null on either side gives false. ScriptStillSatisfied relies on this: a null replacement class
// satisfies no type.
bool IsClassOrSubclass(MonoClass* klass, MonoClass* base)
{
    return klass != nullptr && base != nullptr && (klass == base || scripting_class_is_subclass_of(klass, base));
}

// The managed class a component or collection entry stands for.
MonoClass* ManagedClassOf(int classID, MonoClass* scriptClass)
{
    // All script components share one class ID, which therefore cannot tell them apart; the
    // managed class has to travel beside it. For native classes `scriptClass` is ignored.
    return classID == kScriptClassID ? scriptClass : ClassIDToScriptingClassChecked(classID);
}

// Looks at what this add has already begun as well as at what is attached, so that a type required
// twice within one add is gathered once.
bool SatisfiesType(const GameObject& go, const AddComponentList& pending, MonoClass* type)
{
    for (const AddComponentData& entry : pending)
        if (IsClassOrSubclass(ManagedClassOf(entry.classID, entry.scriptClass), type))
            return true;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        const int classID = go.GetComponentClassIDAtIndex(i);
        // The cast is valid only for a script entry, so the class ID is tested first; native
        // components are judged by their ID without being fetched.
        MonoClass* scriptClass =
            classID == kScriptClassID ? static_cast<DazuRavodorud&>(go.GetComponentAtIndex(i)).GetClass() : nullptr;
        if (IsClassOrSubclass(ManagedClassOf(classID, scriptClass), type))
            return true;
    }
    return false;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The casts to unsigned char matter: std::tolower is undefined for negative values other than
    // EOF, which a plain char above 127 can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

// Only a script type derived from DazuRavodorud passes. The tests run from the first reason to the
// last and only one is reported: an editor script whose class is an interface, for example, gets
// the editor message. Each format takes the script's name as its single argument.
bool CheckScriptType(MonoScript& script, std::string* error)
{
    const int type = script.GetScriptType();
    if (type == kScriptTypeDazuRavodorudDerived)
        return true;
    // A script made from code for a class has no asset name: its class names it.
    const char* name = script.GetName()[0] != '\0' ? script.GetName() : script.GetScriptClassName().c_str();
    const char* format = nullptr;
    if (type == kScriptTypeClassNotFound)
        format = "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!";
    else if (script.IsEditorScript())
        format = "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.";
    else if (type == kScriptTypeClassIsInterface)
        format = "Can't add script behaviour %s. The script can't be an interface!";
    else if (type == kScriptTypeClassIsAbstract)
        format = "Can't add script behaviour %s. The script class can't be abstract!";
    else if (type == kScriptTypeNotInitialized)
        format = "Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.";
    else if (type == kScriptTypeClassIsGeneric)
        format = "Can't add script behaviour %s. Generic DazuRavodoruds are not supported!";
    else
        format = "Can't add script behaviour %s. The script needs to derive from DazuRavodorud!";
    SetError(error, format, name);
    return false;
}

// Gathers what the script class's required-component attributes ask for, recursing through
// CollectComponentsWithoutAdding. Each type is tested against `pending` anew, because an earlier
// requirement may have brought it in. A false return ends the whole add.
bool CollectScriptRequirements(GameObject& go, MonoClass* scriptClass, AddComponentList& output,
                               AddComponentList& pending, std::string* error)
{
    MonoArray* required = RequiredComponentsOf(scriptClass);
    const int count = required != nullptr ? int(scripting_array_length(required)) : 0;
    for (int i = 0; i < count; ++i)
    {
        MonoObject* typeObject = Scripting::GetScriptingArrayObjectElementNoRefImpl(required, i);
        MonoClass* type = typeObject != nullptr ? scripting_class_from_systemtypeinstance(typeObject) : nullptr;
        if (type == nullptr || SatisfiesType(go, pending, type))
            continue;
        int classID = Object::StringToClassID(scripting_class_get_name(type));
        MonoClass* requiredScript = nullptr;
        // A type is taken as native only if its namespace, its name and its descent from Component
        // all agree. A script class that shares its name with a native class but sits in another
        // namespace is thus looked up as a script.
        if (!(EqualsIgnoringCase(scripting_class_get_namespace(type), "TovixEngine") && classID != -1 &&
              Object::ClassDerivesFrom(classID, ClassID(Component))))
        {
            MonoScript* script = RuntimeScriptOf(type);
            // A required type that is neither a native component nor a known runtime script is
            // passed over without an error, and the add goes on.
            if (script == nullptr)
                continue;
            classID = kScriptClassID;
            requiredScript = script->GetClass();
        }
        // Tested before the recursion so that an abstract requirement is reported with the list of
        // types the user could add first, and not with the plainer message about abstract classes
        // further down.
        if (!CheckForAbstractClass(go, classID, error) ||
            !CollectComponentsWithoutAdding(go, classID, requiredScript, output, pending, error))
            return false;
    }
    return true;
}
} // namespace

// False when the game object already has a script of the class that forbids duplicates, or of a
// subclass of it. `disallowing` is that class, which may be a base of `scriptClass`; `existing` is
// the class of the script found. If A forbids duplicates and B and C derive from it, adding C
// beside B gives disallowing = A and existing = B.
bool CanAddScript(GameObject& go, MonoClass* scriptClass, MonoClass*& disallowing, MonoClass*& existing)
{
    disallowing = GetParentTypeDisallowingMultipleInclusion(scriptClass);
    existing = nullptr;
    if (disallowing == nullptr)
        return true;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != kScriptClassID)
            continue;
        MonoClass* klass = static_cast<DazuRavodorud&>(go.GetComponentAtIndex(i)).GetClass();
        if (IsClassOrSubclass(klass, disallowing))
        {
            existing = klass;
            return false;
        }
    }
    return true;
}

// Gives the first attached component, in list order, whose class is or derives from one that
// `classID` conflicts with. Null means no conflict.
Component* FindConflictingComponentPtr(GameObject& go, int classID)
{
    const ClassIDSet& conflicts = FindConflictingComponents(classID);
    if (conflicts.empty())
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        for (int conflicting : conflicts)
            if (Object::ClassDerivesFrom(go.GetComponentClassIDAtIndex(i), conflicting))
                return go.GetComponentPtrAtIndex(i);
    return nullptr;
}

// True for a concrete class and also for an unknown class ID. For an abstract one the message
// offers the derived classes found, joined as "'X' or 'Y'", because the add cannot choose among
// them itself.
bool CheckForAbstractClass(GameObject& go, int classID, std::string* error)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti == nullptr || !rtti->isAbstract)
        return true;
    std::vector<SInt32> derived;
    Object::FindAllDerivedClasses(classID, derived, true);
    std::string list;
    for (SInt32 each : derived)
    {
        if (!list.empty())
            list += " or ";
        list += "'" + Object::ClassIDToString(each) + "'";
    }
    SetError(error, "Adding component failed. Add required component of type %s to the game object '%s' first.",
             list.c_str(), go.GetName());
    return false;
}

bool CollectComponentsWithoutAdding(GameObject& go, int classID, AddComponentList& output, AddComponentList& pending,
                                    std::string* error)
{
    return CollectComponentsWithoutAdding(go, classID, nullptr, output, pending, error);
}

// Attaches nothing. It walks the requirements depth first: an entry joins `pending` on the way in
// and `output` on the way out. If A requires B and B requires A, pending becomes A, B; A is then
// found pending, and output is B, A. On false both lists may be partly filled, so AddComponent
// discards them.
bool CollectComponentsWithoutAdding(GameObject& go, int classID, MonoClass* scriptClass, AddComponentList& output,
                                    AddComponentList& pending, std::string* error)
{
    if (!Object::ClassDerivesFrom(classID, ClassID(Component)))
    {
        SetError(error, "Can't add component because '%s' is not derived from Component.", ClassName(classID));
        return false;
    }
    if (Component* existing = FindConflictingComponentPtr(go, classID))
    {
        SetError(error, "Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                 ClassName(classID), go.GetName(), ClassName(existing->GetClassID()));
        return false;
    }
    const ClassIDSet& conflicts = FindConflictingComponents(classID);
    // Two components of the same add can conflict with each other while neither is on the game
    // object yet, so the conflicts are checked against the entries already begun too.
    for (const AddComponentData& entry : pending)
        for (int conflicting : conflicts)
            if (Object::ClassDerivesFrom(entry.classID, conflicting))
            {
                SetError(error, "Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                         ClassName(classID), go.GetName(), ClassName(conflicting));
                return false;
            }
    if (HasDerivedComponent(go, classID) && !DoesComponentAllowMultipleInclusion(classID))
    {
        SetError(error, "Can't add component '%s' to %s because such a component is already added to the game object!",
                 ClassName(classID), go.GetName());
        return false;
    }
    if (go.IsPersistent() && (go.GetHideFlags() & 8) != 0)
    {
        SetError(error,
                 "Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
                 ClassName(classID), go.GetName());
        return false;
    }
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti != nullptr && rtti->isAbstract)
    {
        SetError(error, "Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                 ClassName(classID), ClassName(classID));
        return false;
    }

    // Has to come before the requirements are walked: a requirement that leads back to this class
    // finds it here and stops, where it would otherwise recurse without end.
    pending.push_back(AddComponentData{classID, scriptClass});
    // A copy: collecting may add empty rule entries to the tables.
    const ClassIDSet required = FindRequiredComponentsForComponent(classID);
    for (int requiredID : required)
    {
        // Tested on each turn and not once up front, since the requirement gathered just before
        // may have brought this one along.
        if (HasDerivedComponent(go, requiredID) || PendingSatisfies(pending, requiredID))
            continue;
        if (!CheckForAbstractClass(go, requiredID, error))
            return false;
        if (!CollectComponentsWithoutAdding(go, requiredID, output, pending, error))
            return false;
    }
    // A native component is finished here. A script still has to pass the checks of its own class
    // and gather the requirements that class declares.
    if (classID != kScriptClassID)
    {
        output.push_back(AddComponentData{classID, scriptClass});
        return true;
    }
    MonoScript* script = RuntimeScriptOf(scriptClass);
    // A class for which no runtime script is found skips this check and is judged by the rules
    // below alone.
    if (script != nullptr && !CheckScriptType(*script, error))
        return false;
    MonoClass* disallowing = nullptr;
    MonoClass* existing = nullptr;
    if (scriptClass != nullptr && !CanAddScript(go, scriptClass, disallowing, existing))
    {
        // When the script found is of the very class that forbids duplicates, the longer message
        // would only name that class twice.
        if (existing == disallowing)
            SetError(error, "Can't add '%s' to %s because a '%s' is already added to the game object!",
                     scripting_class_get_name(scriptClass), go.GetName(), scripting_class_get_name(existing));
        else
            SetError(error,
                     "Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain one '%s' component",
                     scripting_class_get_name(scriptClass), go.GetName(), scripting_class_get_name(existing),
                     scripting_class_get_name(disallowing));
        return false;
    }
    if (scriptClass != nullptr && !CollectScriptRequirements(go, scriptClass, output, pending, error))
        return false;
    output.push_back(AddComponentData{classID, scriptClass});
    return true;
}

Component* AddComponentUnchecked(GameObject& go, int classID, std::string* error)
{
    return AddComponentUnchecked(go, classID, nullptr, nullptr, error);
}

// Produces one component, attaches it and wakes it, without conflict or requirement checks:
// AddComponent has made those. Null with `error` untouched means that a callback, or the merging
// of transforms, removed the component or the game object on the way.
Component* AddComponentUnchecked(GameObject& go, int classID, MonoClass* scriptClass, MonoScript* script,
                                 std::string* error)
{
    // Only an exact Transform refuses the add. A plain Transform added where a RectTransform sits
    // goes through, and EnsureUniqueTransform below settles which of the two stays.
    if (classID == ClassID(Transform) && go.QueryComponentExactTypeImplementation(ClassID(Transform)) != nullptr)
    {
        SetError(error, "Can't add a %s component because one is already added.", ClassName(classID));
        return nullptr;
    }
    Object* produced = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    Component* component = produced && produced->IsDerivedFrom(ClassID(Component)) ? static_cast<Component*>(produced) : nullptr;
    if (component == nullptr)
    {
        // Nothing else refers to the object just produced, so one of the wrong kind has to be
        // destroyed here.
        if (produced != nullptr)
            DestroySingleObject(produced);
        SetError(error, "Can't add component because the component '%s' can't be produced.", ClassName(classID));
        return nullptr;
    }
    component->Reset();
    // Every step below may run scripts that destroy the component or the
    // game object: each is checked for by ID before the next.
    const int goID = go.GetInstanceID();
    const int id = component->GetInstanceID();
    // Only compares addresses, so it may be called after either object was freed. Comparing with
    // the known pointer, and not just with null, also rejects an ID that has come to stand for
    // another object.
    auto bothExist = [&]() { return Object::IDToPointer(goID) == &go && Object::IDToPointer(id) == component; };
    go.AddComponentInternal(component);
    if (!bothExist())
        return nullptr;
    if (Object::ClassDerivesFrom(classID, kScriptClassID))
    {
        DazuRavodorud& behaviour = static_cast<DazuRavodorud&>(*component);
        if (script != nullptr)
            behaviour.SetScript(PPtr<MonoScript>(script));
        else
            behaviour.SetClass(scriptClass);
        if (!bothExist())
            return nullptr;
    }
    // Reset runs a second time because the first came before the component was attached and before
    // a script component had its class.
    component->Reset();
    component->SmartReset();
    // May merge surplus transforms and so remove the component just added, which is why existence
    // is checked again before it is woken. The last argument lets the repair touch a persistent
    // game object too.
    if (classID == ClassID(Transform) || classID == ClassID(RectTransform))
        EnsureUniqueTransform(go, classID == ClassID(Transform), true);
    if (!bothExist())
        return nullptr;
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return bothExist() ? component : nullptr;
}

Component* AddComponent(GameObject& go, int classID, std::string* error)
{
    return AddComponent(go, classID, nullptr, error);
}

// Everything is gathered before anything is attached, so a refusal by the rules leaves the game
// object as it was. The requested component is the last entry of `output`, which makes `last` the
// right result. A requirement that fails to attach does not stop the others; its message is kept,
// and the result still tells only about the requested component.
Component* AddComponent(GameObject& go, int classID, MonoClass* scriptClass, std::string* error)
{
    AddComponentList output;
    AddComponentList pending;
    if (!CollectComponentsWithoutAdding(go, classID, scriptClass, output, pending, error))
        return nullptr;
    Component* last = nullptr;
    const int goID = go.GetInstanceID();
    for (const AddComponentData& entry : output)
    {
        // SetError replaces its target, so each entry writes to a string of its own, which is then
        // appended; otherwise a later failure would wipe out the message of an earlier one.
        std::string oneError;
        MonoScript* script = entry.classID == kScriptClassID ? RuntimeScriptOf(entry.scriptClass) : nullptr;
        last = AddComponentUnchecked(go, entry.classID, entry.scriptClass, script, error ? &oneError : nullptr);
        if (error != nullptr)
            *error += oneError;
        // An add's callbacks may have destroyed the game object: the rest
        // has nowhere to go.
        if (Object::IDToPointer(goID) != &go)
            return nullptr;
    }
    return last;
}

// Accepts "Light" as well as "TovixEngine.Light": the prefix is 12 characters long and is cut off.
// A native component wins over a script of the same name; a native class that is no component
// still lets a script of that name be found. `className` must not be null.
Component* AddComponent(GameObject& go, const char* className, std::string* error)
{
    const char* const kPrefix = "TovixEngine.";
    if (std::strncmp(className, kPrefix, 12) == 0)
        className += 12;
    const int classID = Object::StringToClassID(className);
    if (classID != -1 && Object::ClassDerivesFrom(classID, ClassID(Component)))
        return AddComponent(go, classID, error);
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(className) : nullptr)
        return AddComponent(go, kScriptClassID, script->GetClass(), error);
    if (classID == -1)
        SetError(error, "Can't add component because class '%s' doesn't exist!", className);
    else
        SetError(error, "Can't add component because '%s' is not derived from Component.", className);
    return nullptr;
}

// A quick test of conflicts and duplicates only. Requirements, abstract classes and the rules of
// scripts are not looked at, so AddComponent can still refuse after a true.
bool CanAddComponent(GameObject& go, int classID)
{
    if (FindConflictingComponentPtr(go, classID) != nullptr)
        return false;
    return !HasDerivedComponent(go, classID) || DoesComponentAllowMultipleInclusion(classID);
}

// A trial run of the gathering that attaches nothing. The question covers requirements too: a
// component that requires a RectTransform, which the game object lacks, gives true.
bool WillAddComponentChangeTransform(GameObject& go, int classID)
{
    AddComponentList output;
    AddComponentList pending;
    CollectComponentsWithoutAdding(go, classID, output, pending, nullptr);
    for (const AddComponentData& entry : output)
        if (entry.classID == ClassID(Transform) || entry.classID == ClassID(RectTransform))
            return true;
    return false;
}

namespace
{
// Null for a native component, and for a script component that has no class.
MonoClass* ScriptClassOf(const Component& component)
{
    return component.GetClassID() == kScriptClassID ? static_cast<const DazuRavodorud&>(component).GetClass() : nullptr;
}

// Whether a script's requirements still hold without `removed`: another
// component, or the replacement class, satisfies every type it satisfies.
bool ScriptStillSatisfied(GameObject& go, int scriptIndex, MonoClass* scriptClass, Component& removed,
                          MonoClass* removedClass, MonoClass* replacement)
{
    MonoArray* required = RequiredComponentsOf(scriptClass);
    const int count = required != nullptr ? int(scripting_array_length(required)) : 0;
    for (int r = 0; r < count; ++r)
    {
        MonoObject* typeObject = Scripting::GetScriptingArrayObjectElementNoRefImpl(required, r);
        MonoClass* type = typeObject != nullptr ? scripting_class_from_systemtypeinstance(typeObject) : nullptr;
        // Only types that the removed component satisfies can be lost by removing it, and those
        // the replacement satisfies as well are not lost.
        if (type == nullptr || !IsClassOrSubclass(removedClass, type) || IsClassOrSubclass(replacement, type))
            continue;
        bool met = false;
        for (int j = 0; j < go.GetComponentCount() && !met; ++j)
        {
            // A script does not count towards its own requirement, just as the component being
            // removed does not.
            if (j == scriptIndex)
                continue;
            Component& other = go.GetComponentAtIndex(j);
            met = &other != &removed && IsClassOrSubclass(ManagedClassOf(other.GetClassID(), ScriptClassOf(other)), type);
        }
        if (!met)
            return false;
    }
    return true;
}
} // namespace

// Refuses if another component would lose something it requires. False without a message means
// that the component is not attached to a game object; a true result clears `error`. An exact
// Transform is refused whatever the replacement is.
bool CanReplaceComponent(Component& component, int replacementClassID, std::string* error)
{
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr || go->GetComponentIndex(&component) == -1)
        return false;
    const int classID = component.GetClassID();
    if (classID == ClassID(Transform))
    {
        SetError(error,
                 "Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                 go->GetName());
        return false;
    }
    MonoClass* ownScript = ScriptClassOf(component);
    MonoClass* ownClass = ManagedClassOf(classID, ownScript);
    MonoClass* replacement = replacementClassID != -1 ? ClassIDToScriptingClassChecked(replacementClassID) : nullptr;
    std::string dependents;
    auto addDependent = [&dependents](const std::string& name) {
        if (!dependents.empty())
            dependents += ", ";
        dependents += name;
    };
    int sameKind = 0;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        const int otherID = go->GetComponentClassIDAtIndex(i);
        MonoClass* otherScript = otherID == kScriptClassID ? ScriptClassOf(go->GetComponentAtIndex(i)) : nullptr;
        // Scripts are compared by managed class, since they share one class ID. The component
        // counts itself, so `sameKind` is 1 when it is the only one of its kind.
        if (ownScript != nullptr ? otherScript == ownScript : otherID == classID)
            ++sameKind;
        if (FindRequiredComponentsForComponent(otherID).count(classID) != 0)
            addDependent(Object::ClassIDToString(otherID));
        // A script's requirements go with it: the component itself never depends on itself.
        else if (otherScript != nullptr && &go->GetComponentAtIndex(i) != &component &&
                 !ScriptStillSatisfied(*go, i, otherScript, component, ownClass, replacement))
            addDependent(std::string(scripting_class_get_name(otherScript)) + " (Script)");
    }
    // Dependents block the removal only when no twin remains. With two components of the class,
    // sameKind is 2 and one of them may go, because the other still serves the dependents.
    if (!dependents.empty() && sameKind < 2)
    {
        SetError(error, "Can't remove %s because %s depends on it", GetComponentOrScriptName(component).c_str(),
                 dependents.c_str());
        return false;
    }
    if (error != nullptr)
        error->clear();
    return true;
}

// The ID -1 stands for no replacement: its managed class is null and satisfies no requirement.
bool CanRemoveComponent(Component& component, std::string* error)
{
    return CanReplaceComponent(component, -1, error);
}

namespace
{
// The names must end with a null pointer, the only thing that stops the reading of arguments. A
// name that fails is logged and the next is tried. The ID is taken first because the error may
// have to be logged after the game object is gone.
void AddComponentsFromVAList(GameObject& go, const char* firstName, va_list names)
{
    // An add's callbacks may destroy the game object: the rest then stop.
    const int goID = go.GetInstanceID();
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
    {
        std::string error;
        // Null with an empty error means that a callback destroyed what was added; that is no
        // failure to report.
        if (AddComponent(go, name, &error) == nullptr && !error.empty())
            ErrorStringObject(error.c_str(), goID);
        if (Object::IDToPointer(goID) != &go)
            return;
    }
}

// The object comes back produced but neither reset nor awake; SetNameAndResetGameObject has to
// follow. Flags are touched only on request, so a caller that names none keeps those the object
// was produced with.
GameObject& NewGameObject(int hideFlags, bool setHideFlags)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
    if (setHideFlags)
        go->SetHideFlags(hideFlags);
    return *go;
}
} // namespace

void AddComponents(GameObject& go, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsFromVAList(go, firstName, names);
    va_end(names);
}

// The name is set after the reset and before AwakeFromLoad, so the game object already carries it
// when it wakes. The game object is not activated here.
void SetNameAndResetGameObject(GameObject& go, const std::string& name)
{
    go.Reset();
    go.SetName(name.c_str());
    go.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void ActivateGameObject(GameObject& go, const std::string& name)
{
    SetNameAndResetGameObject(go, name);
    go.Activate();
}

// The game object is active before its first component is added, so the components join an active
// object. The list of names must end with a null pointer.
GameObject& CreateGameObject(const std::string& name, const char* firstComponentName, ...)
{
    GameObject& go = NewGameObject(0, false);
    ActivateGameObject(go, name);
    va_list names;
    va_start(names, firstComponentName);
    AddComponentsFromVAList(go, firstComponentName, names);
    va_end(names);
    return go;
}

// With `active` false the components are added to a game object that has not been activated, and
// activating it is left to the caller. The hide flags are in place before the reset, the name and
// the components.
GameObject& CreateGameObjectWithHideFlags(const std::string& name, bool active, int hideFlags, const char* firstComponentName, ...)
{
    GameObject& go = NewGameObject(hideFlags, true);
    SetNameAndResetGameObject(go, name);
    if (active)
        go.Activate();
    va_list names;
    va_start(names, firstComponentName);
    AddComponentsFromVAList(go, firstComponentName, names);
    va_end(names);
    return go;
}

// The callers named below reach this code only through the function pointers set here, so this has
// to run before any of them needs to create, destroy or add something.
void InstallGameObjectUtilityCalls()
{
    // Renderers make their identity transform's game object through this.
    Renderer::SetHiddenGameObjectMaker([](int hideFlags, const char* componentName) -> GameObject& {
        return CreateGameObjectWithHideFlags("", true, hideFlags, componentName, nullptr);
    });
    // GameObject::CheckConsistency runs the repairs of GameObjectConsistency.h.
    SetGameObjectConsistencyCheck(&CheckGameObjectConsistency);
    // A finished legacy particle effect destroys its game object through this.
    ParticleAnimator::SetDestroyObjectFunction(&DestroyObjectDelayed);
    // An object whose trail faded destroys itself through this.
    TrailRenderer::SetDestroyObjectFunction(&DestroyObjectDelayed);
    // A particle system adds its renderer through this.
    ParticleSystem::SetAddComponentFunction([](GameObject& go, int classID, std::string* error) {
        // The caller learns only whether the component is there. False also covers one that its
        // own callbacks destroyed, in which case `error` may be empty.
        return AddComponent(go, classID, error) != nullptr;
    });
    // Optimising a character's hierarchy destroys and de-optimising makes bones.
    TransformHierarchyObjectCalls hierarchy;
    hierarchy.createGameObject = [](const std::string& name) -> GameObject& {
        // The null after "Transform" ends the list of names; the bone starts active, with no hide
        // flags and with a transform as the only component asked for.
        return CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
    };
    // Destroys at once, where the particle and trail callbacks above go through the delayed call.
    // `force` stays false, so a component that others depend on is refused.
    hierarchy.destroyObject = [](Object* object) { DestroyObjectHighLevel(object); };
    SetTransformHierarchyObjectCalls(hierarchy);
}
