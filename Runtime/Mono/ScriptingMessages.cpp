#include "Runtime/Mono/ScriptingMessages.h"

#include <algorithm>
#include <map>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ComponentListGeneration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kScriptClassID = ClassID(DazuRavodorud);

bool GameObjectStillExists(int instanceID)
{
    return PPtrToObject(instanceID) != nullptr;
}

Tovix::GameObject* GameObjectOfID(int instanceID)
{
    Object* object = PPtrToObject(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID(GameObject)) ? static_cast<Tovix::GameObject*>(object)
                                                                            : nullptr;
}

enum MatchKind
{
    kEngineKind = 0,
    kScriptKind = 1
};

// The requested type, decided once per query.
struct ComponentType
{
    MatchKind kind = kScriptKind;
    int classID = -1;
    MonoClass* klass = nullptr;
};

ComponentType TypeOfClass(MonoClass* klass)
{
    ComponentType type;
    type.klass = klass;
    ScriptingManager* manager = GetScriptingManagerPtr();
    const int classID = manager != nullptr ? manager->ClassIDForScriptingClass(klass) : -1;
    if (classID != -1)
    {
        type.kind = kEngineKind;
        type.classID = classID;
    }
    return type;
}

bool ScriptClassMatches(MonoClass* scriptClass, MonoClass* requested)
{
    return scriptClass != nullptr && (scriptClass == requested || scripting_class_is_subclass_of(scriptClass, requested));
}

bool EntryMatches(const Tovix::GameObject& go, int index, const ComponentType& type)
{
    const int entryClassID = go.GetComponentClassIDAtIndex(index);
    if (type.kind == kEngineKind)
    {
        // Cameras and animations are asked for by their exact class only.
        if (type.classID == ClassID(Camera) || type.classID == ClassID(Animation))
            return entryClassID == type.classID;
        return Object::ClassDerivesFrom(entryClassID, type.classID);
    }
    if (entryClassID != kScriptClassID)
        return false;
    const DazuRavodorud& behaviour = static_cast<const DazuRavodorud&>(go.GetComponentAtIndex(index));
    return ScriptClassMatches(behaviour.GetClass(), type.klass);
}
} // namespace

// ---- Messages ----------------------------------------------------------------

bool Scripting::SendScriptingMessage(Tovix::GameObject& go, const char* name, MonoObject* argument)
{
    if (!go.IsActive())
        return false;
    const int goID = go.GetInstanceID();
    // By index over the live list: a script added by a called method is
    // called in the same walk. When a call changed any component list, the
    // walk starts over and passes the scripts already called, so that one
    // after a removed component is not skipped.
    uint64_t generation = GetComponentListGeneration();
    std::vector<int> calledIDs;
    bool called = false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != kScriptClassID)
            continue;
        DazuRavodorud& behaviour = static_cast<DazuRavodorud&>(go.GetComponentAtIndex(i));
        if (behaviour.GetInstance() == nullptr)
            continue;
        const int id = behaviour.GetInstanceID();
        if (std::find(calledIDs.begin(), calledIDs.end(), id) != calledIDs.end())
            continue;
        const ScriptingMethodMono method = behaviour.FindMethod(name);
        if (method.IsNull())
            continue;
        calledIDs.push_back(id);
        behaviour.InvokeMethodOrCoroutineChecked(method, argument);
        called = true;
        if (!GameObjectStillExists(goID))
            return true;
        if (GetComponentListGeneration() != generation)
        {
            generation = GetComponentListGeneration();
            i = -1;
        }
    }
    return called;
}

bool Scripting::SendScriptingMessageUpwards(Tovix::GameObject& go, const char* name, MonoObject* argument)
{
    // Ancestors by ID: a handler may destroy any of them.
    std::vector<int> chain;
    for (Transform* t = go.QueryComponentTransform(); t != nullptr; t = t->GetParent())
        if (t->GetGameObjectPtr() != nullptr)
            chain.push_back(t->GetGameObjectPtr()->GetInstanceID());
    if (chain.empty())
        chain.push_back(go.GetInstanceID());
    bool called = false;
    for (int id : chain)
        if (Tovix::GameObject* each = GameObjectOfID(id))
            called = SendScriptingMessage(*each, name, argument) || called;
    return called;
}

bool Scripting::BroadcastScriptingMessage(Tovix::GameObject& go, const char* name, MonoObject* argument)
{
    // Pre-order. The game objects still to call wait on an explicit stack by
    // ID (a deep chain costs no native stack; a handler may destroy any of
    // them); a game object's children are taken after its own handlers ran.
    std::vector<int> waiting{go.GetInstanceID()};
    bool called = false;
    while (!waiting.empty())
    {
        const int id = waiting.back();
        waiting.pop_back();
        Tovix::GameObject* each = GameObjectOfID(id);
        if (each == nullptr)
            continue;
        called = SendScriptingMessage(*each, name, argument) || called;
        Tovix::GameObject* self = GameObjectOfID(id);
        Transform* transform = self != nullptr ? self->QueryComponentTransform() : nullptr;
        if (transform == nullptr)
            continue;
        for (int i = transform->GetChildrenCount(); i-- > 0;)
            if (Tovix::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                waiting.push_back(child->GetInstanceID());
    }
    return called;
}

bool Scripting::SendScriptingMessage(Tovix::GameObject& go, const std::string& name, MonoObject* argument, int)
{
    return SendScriptingMessage(go, name.c_str(), argument);
}

bool Scripting::SendScriptingMessageUpwards(Tovix::GameObject& go, const std::string& name, MonoObject* argument, int)
{
    return SendScriptingMessageUpwards(go, name.c_str(), argument);
}

bool Scripting::BroadcastScriptingMessage(Tovix::GameObject& go, const std::string& name, MonoObject* argument, int)
{
    return BroadcastScriptingMessage(go, name.c_str(), argument);
}

// ---- Component queries --------------------------------------------------------

namespace
{
// Appends the matches of one game object; the single form stops at the first.
bool CollectFrom(Tovix::GameObject& go, bool includeInactive, const ComponentType& type, bool single,
                 std::vector<Tovix::Component*>& out)
{
    if (!includeInactive && !go.IsActive())
        return false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (!EntryMatches(go, i, type))
            continue;
        if (out.empty() && out.capacity() < 10)
            out.reserve(10);
        out.push_back(go.GetComponentPtrAtIndex(i));
        if (single)
            return true;
    }
    return false;
}

// Pre-order, with an explicit stack of the children still to visit (the
// next one last), so that a deep chain costs no native stack.
void CollectFromChildren(Tovix::GameObject& root, bool includeInactive, const ComponentType& type,
                         std::vector<Tovix::Component*>& out)
{
    std::vector<Tovix::GameObject*, stl_allocator<Tovix::GameObject*, kMemTempAllocId>> open{&root};
    while (!open.empty())
    {
        Tovix::GameObject& go = *open.back();
        open.pop_back();
        CollectFrom(go, includeInactive, type, false, out);
        if (Transform* transform = go.QueryComponentTransform())
            for (int i = transform->GetChildrenCount(); i-- > 0;)
                if (Tovix::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    open.push_back(child);
    }
}

void CollectFromParents(Tovix::GameObject& go, bool includeInactive, const ComponentType& type,
                        std::vector<Tovix::Component*>& out)
{
    CollectFrom(go, includeInactive, type, false, out);
    Transform* transform = go.QueryComponentTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
        if (Tovix::GameObject* each = parent->GetGameObjectPtr())
            CollectFrom(*each, includeInactive, type, false, out);
}

MonoClass* ClassOfTypeOrRaise(MonoObject* typeObject)
{
    if (typeObject == nullptr)
        Scripting::RaiseArgumentException("Type cannot be null.");
    return scripting_class_from_systemtypeinstance(typeObject);
}

std::map<MonoClass*, ScriptingListLayout>& ListLayouts()
{
    static std::map<MonoClass*, ScriptingListLayout> layouts;
    return layouts;
}

template<class T> T* FieldAt(MonoObject* object, int offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}
} // namespace

MonoObject* Scripting::ScriptingGetComponentOfType(Tovix::GameObject& go, MonoObject* typeObject, bool)
{
    return ScriptingGetComponentOfType(go, ClassOfTypeOrRaise(typeObject));
}

MonoObject* Scripting::ScriptingGetComponentOfType(Tovix::GameObject& go, MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    const ComponentType type = TypeOfClass(klass);
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (EntryMatches(go, i, type))
            return ScriptingWrapperFor(go.GetComponentPtrAtIndex(i));
    return nullptr;
}

MonoClass* Scripting::ScriptingGetComponentsOfType(Tovix::GameObject& go, MonoClass* klass, bool typedResult,
                                                   bool recursive, bool includeInactive, bool searchUpwards,
                                                   std::vector<Tovix::Component*>& out)
{
    MonoClass* elementClass = typedResult ? klass : ClassIDToScriptingClassChecked(ClassID(Component));
    if (klass == nullptr)
        return elementClass;
    const ComponentType type = TypeOfClass(klass);
    if (!recursive)
        CollectFrom(go, includeInactive, type, false, out);
    else if (!searchUpwards)
        CollectFromChildren(go, includeInactive, type, out);
    else
        CollectFromParents(go, includeInactive, type, out);
    return elementClass;
}

MonoArray* Scripting::ScriptingGetComponentsOfType(Tovix::GameObject& go, MonoObject* typeObject, bool typedResult,
                                                   bool recursive, bool includeInactive, bool searchUpwards)
{
    MonoClass* klass = ClassOfTypeOrRaise(typeObject);
    std::vector<Tovix::Component*> found;
    MonoClass* elementClass =
        ScriptingGetComponentsOfType(go, klass, typedResult, recursive, includeInactive, searchUpwards, found);
    MonoArray* array = scripting_array_new(elementClass, sizeof(MonoObject*), found.size());
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayObjectElementImpl(array, int(i), ScriptingWrapperFor(found[i]));
    return array;
}

bool GetScriptingListLayout(MonoClass* listClass, ScriptingListLayout& layout)
{
    auto known = ListLayouts().find(listClass);
    if (known == ListLayouts().end())
    {
        ScriptingListLayout found;
        MonoClassField* items = scripting_class_get_field_from_name(listClass, "_items");
        MonoClassField* size = scripting_class_get_field_from_name(listClass, "_size");
        MonoClassField* version = scripting_class_get_field_from_name(listClass, "_version");
        if (items != nullptr && size != nullptr && version != nullptr)
        {
            found.itemsOffset = scripting_field_get_offset(items);
            found.sizeOffset = scripting_field_get_offset(size);
            found.versionOffset = scripting_field_get_offset(version);
        }
        else
            ErrorString((std::string("The list class ") + scripting_class_get_name(listClass) +
                        " has no _items, _size and _version fields").c_str());
        known = ListLayouts().emplace(listClass, found).first;
    }
    layout = known->second;
    return layout.itemsOffset >= 0;
}

namespace
{
bool HoldsReferences(MonoArray* array)
{
    MonoClass* arrayClass = scripting_object_get_class(reinterpret_cast<MonoObject*>(array));
    MonoClass* element = scripting_type_get_class_or_element_class(scripting_class_get_type(arrayClass));
    return element != nullptr && !scripting_class_is_valuetype(element);
}
} // namespace

void Scripting::ScriptingGetComponentsOfType(Tovix::GameObject& go, MonoObject* typeObject,
                                             MonoObject* elementTypeObject, bool recursive, bool includeInactive,
                                             bool searchUpwards, MonoObject* list)
{
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
    MonoClass* klass = ClassOfTypeOrRaise(typeObject);
    ScriptingListLayout layout;
    if (!GetScriptingListLayout(scripting_object_get_class(list), layout))
        return;
    MonoClass* elementClass = scripting_class_from_systemtypeinstance(elementTypeObject);
    if (elementClass == nullptr)
        elementClass = klass;
    // No component is a value: a list of values gets none, and its array
    // (of values, not references) is never written.
    if (scripting_class_is_valuetype(elementClass))
    {
        *FieldAt<int>(list, layout.sizeOffset) = 0;
        *FieldAt<int>(list, layout.versionOffset) += 1;
        return;
    }
    std::vector<Tovix::Component*> found;
    ScriptingGetComponentsOfType(go, klass, true, recursive, includeInactive, searchUpwards, found);
    MonoArray* items = *FieldAt<MonoArray*>(list, layout.itemsOffset);
    if (items == nullptr || scripting_array_length(items) < found.size() || !HoldsReferences(items))
    {
        items = scripting_array_new(elementClass, sizeof(MonoObject*), found.size());
        scripting_object_set_field_reference(list, FieldAt<MonoArray*>(list, layout.itemsOffset),
                                             reinterpret_cast<MonoObject*>(items));
    }
    const int length = int(scripting_array_length(items));
    for (int i = 0; i < length; ++i)
        SetScriptingArrayObjectElementImpl(items, i, i < int(found.size()) ? ScriptingWrapperFor(found[size_t(i)]) : nullptr);
    *FieldAt<int>(list, layout.sizeOffset) = int(found.size());
    *FieldAt<int>(list, layout.versionOffset) += 1;
}

MonoObject* Scripting::GetScriptingWrapperOfComponentOfGameObject(Tovix::GameObject& go, const std::string& name)
{
    const int classID = Object::StringToClassID(name);
    if (classID != -1 && Object::ClassDerivesFrom(classID, ClassID(Component)))
        return ScriptingWrapperFor(go.QueryComponentImplementation(classID));
    MonoClass* klass = nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(name) : nullptr)
        klass = script->GetClass();
    if (klass == nullptr && !name.empty())
        for (int i = 0; i < go.GetComponentCount(); ++i)
            if (go.GetComponentClassIDAtIndex(i) == kScriptClassID)
            {
                const DazuRavodorud& behaviour = static_cast<const DazuRavodorud&>(go.GetComponentAtIndex(i));
                if (behaviour.GetScriptFullClassName() == name)
                    klass = behaviour.GetClass();
            }
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (go.GetComponentClassIDAtIndex(i) == kScriptClassID)
        {
            DazuRavodorud& behaviour = static_cast<DazuRavodorud&>(go.GetComponentAtIndex(i));
            MonoObject* instance = behaviour.GetInstance();
            if (instance != nullptr && ScriptClassMatches(scripting_object_get_class(instance), klass))
                return instance;
        }
    return nullptr;
}
