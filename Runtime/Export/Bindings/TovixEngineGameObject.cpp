// Internal calls of TovixEngine.GameObject: creation, component queries and
// shortcuts, adding components, layer, tag, activation, searches, messages.
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/ComponentShortcuts.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/CreatePrimitive.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The form in which self reaches the calls below. They turn it into the native object with
// GetRefOrRaise, which is where a missing object becomes a script exception, so no call tests self
// on its own.
typedef ReadOnlyScriptingObjectOfType<Tovix::GameObject> GameObjectArg;

// The tag number of the name; raises "Tag: <name> is not defined!" for an
// unknown one, after the converted name is gone.
UInt32 ExtractTagThrowing(ICallString name)
{
    // -1 marks "no such tag". A null name skips the lookup and keeps the mark, so null and unknown
    // names end in the same exception.
    int tag = -1;
    if (!name.IsNull())
        tag = StringToTag(name.AsUTF8());
    // The UTF-8 string was a temporary of the assignment above and is already destroyed here. The
    // raise gets the ICallString itself, so this function owns no std::string when control leaves
    // it.
    if (tag == -1)
        Scripting::RaiseMonoExceptionWithText("Tag: %s is not defined!", name);
    // The cast must stay behind the test for -1: without it the mark would become 4294967295 and
    // be handed to callers as a tag number.
    return UInt32(tag);
}

MonoObject* GameObject_CUSTOM_CreatePrimitive(int type)
{
    TOVIX_BINDING_MAIN_THREAD("CreatePrimitive");
    // The script's number is passed on as it came, with no range check at this level.
    return Scripting::ScriptingWrapperFor(CreatePrimitive(type));
}

MonoObject* GameObject_CUSTOM_GetComponent(GameObjectArg self, MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("GetComponent");
    // The one-component query: a single wrapper comes back, unlike the list and array forms
    // further down. The type object is handed on without a check here.
    return Scripting::ScriptingGetComponentOfType(GetRefOrRaise(self), type);
}

MonoObject* GameObject_CUSTOM_GetComponentByName(GameObjectArg self, ICallString type)
{
    TOVIX_BINDING_MAIN_THREAD("GetComponentByName");
    // Self is resolved in a statement of its own. C++ does not fix the order in which arguments
    // are evaluated, so inside the call below the UTF-8 string could already exist when a missing
    // object raises.
    Tovix::GameObject& go = GetRefOrRaise(self);
    return Scripting::GetScriptingWrapperOfComponentOfGameObject(go, type.AsUTF8());
}

ScriptingBool GameObject_Get_Custom_PropIsStatic(GameObjectArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isStatic");
    return GetRefOrRaise(self).GetIsStaticDeprecated();
}

void GameObject_Set_Custom_PropIsStatic(GameObjectArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_isStatic");
    // Comparing with 0 turns the script's value into a real bool, so 1 and any other non-zero
    // value both mean true. The other setters that take a flag do the same.
    GetRefOrRaise(self).SetIsStaticDeprecated(value != 0);
}

ScriptingBool GameObject_Get_Custom_PropIsStaticBatchable(GameObjectArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isStaticBatchable");
    return GetRefOrRaise(self).IsStaticBatchable();
}

void GameObject_CUSTOM_GetComponentsForListInternal(GameObjectArg self, MonoObject* searchType,
                                                    MonoObject* listElementType, ScriptingBool recursive,
                                                    ScriptingBool includeInactive, ScriptingBool searchUpwards,
                                                    MonoObject* resultList)
{
    TOVIX_BINDING_MAIN_THREAD("GetComponentsForListInternal");
    // This form returns nothing; the list supplied by the script is passed along to receive the
    // components. The three flags sit next to each other as plain bools, so swapping two of them
    // would still compile and quietly change the search.
    Scripting::ScriptingGetComponentsOfType(GetRefOrRaise(self), searchType, listElementType, recursive != 0,
                                            includeInactive != 0, searchUpwards != 0, resultList);
}

MonoArray* GameObject_CUSTOM_GetComponentsInternal(GameObjectArg self, MonoObject* type, ScriptingBool typedResult,
                                                   ScriptingBool recursive, ScriptingBool includeInactive,
                                                   ScriptingBool searchUpwards)
{
    TOVIX_BINDING_MAIN_THREAD("GetComponentsInternal");
    // The array form of the same query. It picks its overload by argument count and types: six
    // arguments here, with a typedResult flag, against seven in the list form, which carries an
    // element type and the result list.
    return Scripting::ScriptingGetComponentsOfType(GetRefOrRaise(self), type, typedResult != 0, recursive != 0,
                                                   includeInactive != 0, searchUpwards != 0);
}

MonoObject* GameObject_Get_Custom_PropTransform(GameObjectArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_transform");
    // The transform has its own query and does not go through the shortcut template below.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).QueryComponentTransform());
}

// The component shortcuts, checked for the main thread first.
template<int kClassID, bool kExact>
MonoObject* ShortcutComponent(GameObjectArg self, const char* memberName)
{
    // The check is written out because the member name arrives as a run-time argument. __FILE__
    // and __LINE__ point at this template for each shortcut alike, so memberName is the part that
    // tells the script which property was read.
    if (!Thread::CurrentThreadIsMainThread())
        RaiseNotOnMainThread(memberName, __FILE__, __LINE__);
    // The class and the exact flag are template arguments, so each shortcut gets its own instance
    // with both values fixed at compile time. They travel on as ordinary arguments to one shared
    // lookup.
    return ShortcutComponentWrapper(GetRefOrRaise(self), kClassID, kExact);
}

// Turns one list entry into one getter. An entry whose Property is Camera, for example, defines
// GameObject_Get_Custom_PropCamera, which the call table below registers as get_camera. The member
// text is used only for the thread check, while className is turned into the class number.
#define TOVIX_SHORTCUT(Property, member, className, exact)                  \
    MonoObject* GameObject_Get_Custom_Prop##Property(GameObjectArg self)     \
    {                                                                      \
        return ShortcutComponent<ClassID(className), exact>(self, member); \
    }
// Expands the shared list into the getters. A new entry here only defines a function; scripts can
// reach it once the call table below has a row for it too. A row without a matching entry does not
// compile.
TOVIX_COMPONENT_SHORTCUTS(TOVIX_SHORTCUT)
#undef TOVIX_SHORTCUT

int GameObject_Get_Custom_PropLayer(GameObjectArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_layer");
    return GetRefOrRaise(self).GetLayer();
}

void GameObject_Set_Custom_PropLayer(GameObjectArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_layer");
    // The layer number goes to the object as given; no range is enforced at this level.
    GetRefOrRaise(self).SetLayer(value);
}

// Answers from IsActive, the same source as get_activeInHierarchy, and not from the object's own
// flag.
ScriptingBool GameObject_Get_Custom_PropActive(GameObjectArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_active");
    return GetRefOrRaise(self).IsActive();
}

// Writes the object's own flag, while get_active reads IsActive. The two are not a matching pair,
// so a script should not count on reading back what it has just set; get_activeSelf is the reader
// that goes with this setter.
void GameObject_Set_Custom_PropActive(GameObjectArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_active");
    GetRefOrRaise(self).SetSelfActive(value != 0);
}

// Does the same work as the set_active property, so a change to one of them belongs in the other
// as well.
void GameObject_CUSTOM_SetActive(GameObjectArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("SetActive");
    GetRefOrRaise(self).SetSelfActive(value != 0);
}

// Reads the flag that SetActive and set_active write, whatever get_activeInHierarchy answers.
ScriptingBool GameObject_Get_Custom_PropActiveSelf(GameObjectArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_activeSelf");
    return GetRefOrRaise(self).IsSelfActive();
}

ScriptingBool GameObject_Get_Custom_PropActiveInHierarchy(GameObjectArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_activeInHierarchy");
    return GetRefOrRaise(self).IsActive();
}

// Takes a separate native path from SetActive: the recursive call is made once on this object, and
// no walk over children happens here.
void GameObject_CUSTOM_SetActiveRecursively(GameObjectArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("SetActiveRecursively");
    GetRefOrRaise(self).SetActiveRecursivelyDeprecated(value != 0);
}

MonoString* GameObject_Get_Custom_PropTag(GameObjectArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_tag");
    const std::string& name = TagToString(GetRefOrRaise(self).GetTag());
    // An empty name means that the object's tag number has no name. That is raised as an error and
    // not returned as an empty string, so a script that gets a string back has a defined tag.
    if (name.empty())
        Scripting::RaiseMonoException("GameObject has undefined tag!");
    // Builds a new managed string from the characters, so the script does not hold on to the
    // native name.
    return scripting_string_new(name.c_str());
}

void GameObject_Set_Custom_PropTag(GameObjectArg self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_tag");
    // Called only for its check: a missing object raises before the tag is looked up. When both
    // the object and the tag are bad, the script therefore hears about the object.
    GetRefOrRaise(self);
    // An unknown tag raises here, before anything is written, so a failed assignment leaves the
    // object's old tag in place.
    const UInt32 tag = ExtractTagThrowing(value);
    GetRefOrRaise(self).SetTag(tag);
}

ScriptingBool GameObject_CUSTOM_CompareTag(GameObjectArg self, ICallString tag)
{
    TOVIX_BINDING_MAIN_THREAD("CompareTag");
    // The name is resolved before self, the reverse of set_tag. An undefined tag thus raises and
    // does not simply compare as false, and it is reported first even if the object is missing
    // too.
    const UInt32 number = ExtractTagThrowing(tag);
    // Tags are compared as numbers, so no string for the object's own tag is built as get_tag
    // would do.
    return GetRefOrRaise(self).GetTag() == number;
}

MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(ICallString tag)
{
    TOVIX_BINDING_MAIN_THREAD("FindGameObjectWithTag");
    // The tag is resolved first, so an undefined tag raises, while a defined tag that no object
    // carries is left to the search to answer.
    return Scripting::ScriptingWrapperFor(FindGameObjectWithTag(ExtractTagThrowing(tag)));
}

MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(ICallString tag)
{
    TOVIX_BINDING_MAIN_THREAD("FindGameObjectsWithTag");
    // Resolved before the shared vector is touched, so a bad tag raises without disturbing it.
    const UInt32 number = ExtractTagThrowing(tag);
    // Reused from call to call: the file's only state.
    static std::vector<Tovix::GameObject*> found;
    // The vector is static and still holds the pointers of the previous call, whose objects may be
    // gone by now. Clearing it drops those pointers but normally keeps the memory for reuse.
    // Sharing it relies on the thread check above, since two threads filling it at once would
    // corrupt it.
    found.clear();
    FindGameObjectsWithTag(number, found);
    MonoClass* gameObjectClass = ClassIDToScriptingClassChecked(ClassID(GameObject));
    // The length is fixed from the finished search, so the search has to come first. With no
    // matches the script gets an array of length 0 and not null, and can loop over it without a
    // test.
    MonoArray* array = scripting_array_new(gameObjectClass, sizeof(MonoObject*), found.size());
    // Slot i takes the wrapper of found[i], so the search order is kept: three matches fill slots
    // 0, 1 and 2, which is the whole array.
    for (size_t i = 0; i < found.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, int(i), Scripting::ScriptingWrapperFor(found[i]));
    return array;
}

void GameObject_CUSTOM_SendMessageUpwards(GameObjectArg self, ICallString methodName, MonoObject* value, int options)
{
    TOVIX_BINDING_MAIN_THREAD("SendMessageUpwards");
    // Resolved apart from the call, as in GetComponentByName, so that a missing object raises
    // before the method name is converted. SendMessage and BroadcastMessage follow the same order.
    Tovix::GameObject& go = GetRefOrRaise(self);
    Scripting::SendScriptingMessageUpwards(go, methodName.AsUTF8(), value, options);
}

void GameObject_CUSTOM_SendMessage(GameObjectArg self, ICallString methodName, MonoObject* value, int options)
{
    TOVIX_BINDING_MAIN_THREAD("SendMessage");
    Tovix::GameObject& go = GetRefOrRaise(self);
    // Differs from the upwards and broadcast forms only in the function called; value and options
    // pass through all three untouched.
    Scripting::SendScriptingMessage(go, methodName.AsUTF8(), value, options);
}

void GameObject_CUSTOM_BroadcastMessage(GameObjectArg self, ICallString methodName, MonoObject* value, int options)
{
    TOVIX_BINDING_MAIN_THREAD("BroadcastMessage");
    Tovix::GameObject& go = GetRefOrRaise(self);
    Scripting::BroadcastScriptingMessage(go, methodName.AsUTF8(), value, options);
}

MonoObject* GameObject_CUSTOM_AddComponent(GameObjectArg self, ICallString className)
{
    TOVIX_BINDING_MAIN_THREAD("AddComponent");
    // Again self comes first, so a missing object raises before the class name becomes a
    // std::string.
    Tovix::GameObject& go = GetRefOrRaise(self);
    // The pointer from c_str() belongs to a temporary that lives until the end of this statement.
    // It is good for the length of the call and must not be kept after it.
    return MonoAddComponent(go, className.AsUTF8().c_str());
}

MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(GameObjectArg self, MonoObject* componentType)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_AddComponentWithType");
    // The form that takes a type object; with no name to convert, self can be resolved inside the
    // call.
    return MonoAddComponentWithType(GetRefOrRaise(self), componentType);
}

// The script object already exists and arrives as mono; this call gives it a native side. The
// result is therefore the link made at the end and not a return value, and mono is not put through
// GetRefOrRaise, since the native object is only created here.
void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectOfType<Tovix::GameObject> mono, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CreateGameObject");
    // A null name is passed on as a null pointer, which keeps "no name given" apart from a name
    // that was given. Otherwise the temporary string lives until the full statement ends, which
    // covers the call.
    Tovix::GameObject& go = MonoCreateGameObject(name.IsNull() ? nullptr : name.AsUTF8().c_str());
    // Must follow the creation, because it needs the address of the new object. From here on the
    // wrapper and the native object belong together.
    Scripting::ConnectScriptingWrapperToObject(mono.GetScriptingObject(), &go);
}

void GameObject_CUSTOM_PlayAnimation(GameObjectArg, MonoObject*)
{
    TOVIX_BINDING_MAIN_THREAD("PlayAnimation");
    // Logs an error and returns normally, so an old script goes on running. The object is not
    // looked at, and a missing one does not raise here.
    ErrorString("gameObject.PlayAnimation(); is not supported anymore.");
}

void GameObject_CUSTOM_StopAnimation(GameObjectArg)
{
    TOVIX_BINDING_MAIN_THREAD("StopAnimation");
    ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

MonoObject* GameObject_CUSTOM_Find(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("Find");
    // A null name skips the search and counts as not found. The search yields a transform, which
    // is why the result needs one more step below.
    Transform* found = name.IsNull() ? nullptr : FindActiveTransformWithPath(name.AsUTF8().c_str());
    // Goes from the transform to its game object. A miss is sent on as a null pointer and not
    // raised, so failing to find an object is an ordinary answer for the script.
    return Scripting::ScriptingWrapperFor(found != nullptr ? found->GetGameObjectPtr() : nullptr);
}

// One row for each call: the full managed name and the function that serves it. The compiler
// checks that the function exists but not that the text matches the script side, so a misspelt
// name still builds. A new call needs both its function above and a row here.
#define TOVIX_GAMEOBJECT_ICALLS(X)                                                                         \
    X("TovixEngine.GameObject::CreatePrimitive", GameObject_CUSTOM_CreatePrimitive)                        \
    X("TovixEngine.GameObject::GetComponent", GameObject_CUSTOM_GetComponent)                              \
    X("TovixEngine.GameObject::GetComponentByName", GameObject_CUSTOM_GetComponentByName)                  \
    X("TovixEngine.GameObject::get_isStatic", GameObject_Get_Custom_PropIsStatic)                          \
    X("TovixEngine.GameObject::set_isStatic", GameObject_Set_Custom_PropIsStatic)                          \
    X("TovixEngine.GameObject::get_isStaticBatchable", GameObject_Get_Custom_PropIsStaticBatchable)        \
    X("TovixEngine.GameObject::GetComponentsForListInternal", GameObject_CUSTOM_GetComponentsForListInternal) \
    X("TovixEngine.GameObject::GetComponentsInternal", GameObject_CUSTOM_GetComponentsInternal)            \
    X("TovixEngine.GameObject::get_transform", GameObject_Get_Custom_PropTransform)                        \
    X("TovixEngine.GameObject::get_rigidbody", GameObject_Get_Custom_PropRigidbody)                        \
    X("TovixEngine.GameObject::get_rigidbody2D", GameObject_Get_Custom_PropRigidbody2D)                    \
    X("TovixEngine.GameObject::get_camera", GameObject_Get_Custom_PropCamera)                              \
    X("TovixEngine.GameObject::get_light", GameObject_Get_Custom_PropLight)                                \
    X("TovixEngine.GameObject::get_animation", GameObject_Get_Custom_PropAnimation)                        \
    X("TovixEngine.GameObject::get_constantForce", GameObject_Get_Custom_PropConstantForce)                \
    X("TovixEngine.GameObject::get_renderer", GameObject_Get_Custom_PropRenderer)                          \
    X("TovixEngine.GameObject::get_audio", GameObject_Get_Custom_PropAudio)                                \
    X("TovixEngine.GameObject::get_guiText", GameObject_Get_Custom_PropGuiText)                            \
    X("TovixEngine.GameObject::get_networkView", GameObject_Get_Custom_PropNetworkView)                    \
    X("TovixEngine.GameObject::get_guiElement", GameObject_Get_Custom_PropGuiElement)                      \
    X("TovixEngine.GameObject::get_guiTexture", GameObject_Get_Custom_PropGuiTexture)                      \
    X("TovixEngine.GameObject::get_collider", GameObject_Get_Custom_PropCollider)                          \
    X("TovixEngine.GameObject::get_collider2D", GameObject_Get_Custom_PropCollider2D)                      \
    X("TovixEngine.GameObject::get_hingeJoint", GameObject_Get_Custom_PropHingeJoint)                      \
    X("TovixEngine.GameObject::get_particleEmitter", GameObject_Get_Custom_PropParticleEmitter)            \
    X("TovixEngine.GameObject::get_particleSystem", GameObject_Get_Custom_PropParticleSystem)              \
    X("TovixEngine.GameObject::get_layer", GameObject_Get_Custom_PropLayer)                                \
    X("TovixEngine.GameObject::set_layer", GameObject_Set_Custom_PropLayer)                                \
    X("TovixEngine.GameObject::get_active", GameObject_Get_Custom_PropActive)                              \
    X("TovixEngine.GameObject::set_active", GameObject_Set_Custom_PropActive)                              \
    X("TovixEngine.GameObject::SetActive", GameObject_CUSTOM_SetActive)                                    \
    X("TovixEngine.GameObject::get_activeSelf", GameObject_Get_Custom_PropActiveSelf)                      \
    X("TovixEngine.GameObject::get_activeInHierarchy", GameObject_Get_Custom_PropActiveInHierarchy)        \
    X("TovixEngine.GameObject::SetActiveRecursively", GameObject_CUSTOM_SetActiveRecursively)              \
    X("TovixEngine.GameObject::get_tag", GameObject_Get_Custom_PropTag)                                    \
    X("TovixEngine.GameObject::set_tag", GameObject_Set_Custom_PropTag)                                    \
    X("TovixEngine.GameObject::CompareTag", GameObject_CUSTOM_CompareTag)                                  \
    X("TovixEngine.GameObject::FindGameObjectWithTag", GameObject_CUSTOM_FindGameObjectWithTag)            \
    X("TovixEngine.GameObject::FindGameObjectsWithTag", GameObject_CUSTOM_FindGameObjectsWithTag)          \
    X("TovixEngine.GameObject::SendMessageUpwards", GameObject_CUSTOM_SendMessageUpwards)                  \
    X("TovixEngine.GameObject::SendMessage", GameObject_CUSTOM_SendMessage)                                \
    X("TovixEngine.GameObject::BroadcastMessage", GameObject_CUSTOM_BroadcastMessage)                      \
    X("TovixEngine.GameObject::AddComponent", GameObject_CUSTOM_AddComponent)                              \
    X("TovixEngine.GameObject::Internal_AddComponentWithType", GameObject_CUSTOM_Internal_AddComponentWithType) \
    X("TovixEngine.GameObject::Internal_CreateGameObject", GameObject_CUSTOM_Internal_CreateGameObject)    \
    X("TovixEngine.GameObject::PlayAnimation", GameObject_CUSTOM_PlayAnimation)                            \
    X("TovixEngine.GameObject::StopAnimation", GameObject_CUSTOM_StopAnimation)                            \
    X("TovixEngine.GameObject::Find", GameObject_CUSTOM_Find)

// Expands the rows for this class. The first argument becomes part of the generated names, such as
// the register function called below, so the two must be changed together.
TOVIX_ICALL_TABLES(TovixEngineGameObject, TOVIX_GAMEOBJECT_ICALLS)
} // namespace

void ExportTovixEngineGameObject()
{
    // The functions and the table are local to this file through the unnamed namespace; this call
    // is the way they reach the runtime.
    RegisterTovixEngineGameObjectTable();
}
