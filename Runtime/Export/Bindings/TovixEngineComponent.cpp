// Internal calls of TovixEngine.Component: they act on the component's game
// object, as the game object's own calls do. A component without game object
// raises "The component is not attached to any game object!", except where
// the answer is simply null or false.
#include <string>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/ComponentShortcuts.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
// The calls below take their component in this wrapper and resolve it through GetRefOrRaise,
// directly or by way of GameObjectOrRaise, before they use it.
typedef ReadOnlyScriptingObjectOfType<Tovix::Component> ComponentArg;

// Resolving the link loads an unloaded game object and keeps the pointer.
Tovix::GameObject& GameObjectOrRaise(ComponentArg self)
{
    Tovix::GameObject* go = GetRefOrRaise(self).GetGameObjectPtr();
    // The raise has to leave the function, since the line after it dereferences go without another
    // test.
    if (go == nullptr)
        Scripting::RaiseMonoException("The component is not attached to any game object!");
    return *go;
}

// Turns a tag name into its number. A null name skips the lookup and keeps the -1, so it ends in
// the same exception as a name for which StringToTag answers -1.
UInt32 ExtractTagThrowing(ICallString name)
{
    int tag = -1;
    if (!name.IsNull())
        tag = StringToTag(name.AsUTF8());
    // The test has to come before the cast: -1 as a UInt32 is 4294967295 and would pass for a tag
    // number in SetTag and in the comparison of CompareTag.
    if (tag == -1)
        Scripting::RaiseMonoExceptionWithText("Tag: %s is not defined!", name);
    return UInt32(tag);
}

MonoObject* Component_CUSTOM_InternalGetTransform(ComponentArg self)
{
    // The thread check stands first in each of these calls, before the component is resolved,
    // because following the link to the game object can load it and write the pointer back.
    TOVIX_BINDING_MAIN_THREAD("InternalGetTransform");
    return Scripting::ScriptingWrapperFor(GameObjectOrRaise(self).QueryComponentTransform());
}

// The component shortcuts, checked for the main thread first.
template<int kClassID, bool kExact>
MonoObject* ShortcutComponent(ComponentArg self, const char* memberName)
{
    // memberName serves this error only; which component is fetched depends on kClassID and
    // kExact. The file and line reported are those of this shared template, not of the property
    // that was read.
    if (!Thread::CurrentThreadIsMainThread())
        RaiseNotOnMainThread(memberName, __FILE__, __LINE__);
    return ShortcutComponentWrapper(GameObjectOrRaise(self), kClassID, kExact);
}

// Makes one getter for each entry of TOVIX_COMPONENT_SHORTCUTS. The property name is pasted onto
// the prefix, so an entry Camera yields Component_Get_Custom_PropCamera, the spelling that the
// registration list further down uses.
#define TOVIX_SHORTCUT(Property, member, className, exact)                  \
    MonoObject* Component_Get_Custom_Prop##Property(ComponentArg self)     \
    {                                                                      \
        return ShortcutComponent<ClassID(className), exact>(self, member); \
    }
// A property added to this list also needs its own line in TOVIX_COMPONENT_ICALLS; without it the
// getter exists but scripts cannot reach it. An entry removed here breaks the build until its line
// there goes too.
TOVIX_COMPONENT_SHORTCUTS(TOVIX_SHORTCUT)
#undef TOVIX_SHORTCUT

MonoObject* Component_CUSTOM_InternalGetGameObject(ComponentArg self)
{
    TOVIX_BINDING_MAIN_THREAD("InternalGetGameObject");
    // Takes the pointer directly instead of going through GameObjectOrRaise: a missing game object
    // is an answer here, not an error. Only a component that cannot be resolved raises.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetGameObjectPtr());
}

MonoObject* Component_CUSTOM_GetComponent(ComponentArg self, MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("GetComponent");
    // The type goes on as the script gave it; the game object is resolved first, so a detached
    // component raises whatever type was asked for.
    return Scripting::ScriptingGetComponentOfType(GameObjectOrRaise(self), type);
}

MonoArray* Component_CUSTOM_GetComponents(ComponentArg self, MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("GetComponents");
    // Differs from GetComponentsWithCorrectReturnType in the third argument alone, false here and
    // true there. The four flags are fixed, so a script cannot influence them through this call.
    return Scripting::ScriptingGetComponentsOfType(GameObjectOrRaise(self), type, false, false, true, false);
}

MonoArray* Component_CUSTOM_GetComponentsWithCorrectReturnType(ComponentArg self, MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("GetComponentsWithCorrectReturnType");
    return Scripting::ScriptingGetComponentsOfType(GameObjectOrRaise(self), type, true, false, true, false);
}

// Returns nothing: the components found are delivered through resultList. The search type and the
// list's element type are separate arguments, and the caller chooses both flags, unlike in the two
// array calls above.
void Component_CUSTOM_GetComponentsForListInternal(ComponentArg self, MonoObject* searchType,
                                                   MonoObject* listElementType, ScriptingBool recursive,
                                                   ScriptingBool includeInactive, MonoObject* resultList)
{
    TOVIX_BINDING_MAIN_THREAD("GetComponentsForListInternal");
    Scripting::ScriptingGetComponentsOfType(GameObjectOrRaise(self), searchType, listElementType, recursive != 0,
                                            includeInactive != 0, false, resultList);
}

ScriptingBool Component_Get_Custom_PropActive(ComponentArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_active");
    Tovix::GameObject* go = GetRefOrRaise(self).GetGameObjectPtr();
    // The null test comes first, so IsActive is not called without a game object. A detached
    // component therefore reads as inactive, although setting the same property on it raises.
    return go != nullptr && go->IsActive();
}

void Component_Set_Custom_PropActive(ComponentArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_active");
    // Resolved before the value is looked at, so a detached component raises for true and for
    // false alike.
    Tovix::GameObject& go = GameObjectOrRaise(self);
    if (value != 0)
        go.Activate();
    else
        go.Deactivate(kNormalDeactivate);
}

MonoString* Component_Get_Custom_PropTag(ComponentArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_tag");
    const std::string& name = TagToString(GameObjectOrRaise(self).GetTag());
    // An empty name means that the game object carries a tag number without a name; the script
    // gets an exception instead of an empty string.
    if (name.empty())
        Scripting::RaiseMonoException("GameObject has undefined tag!");
    return scripting_string_new(name.c_str());
}

void Component_Set_Custom_PropTag(ComponentArg self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_tag");
    // Called for its checks alone, with the result dropped. It makes the component's errors come
    // before the tag's: a detached component given an undefined tag reports the missing game
    // object.
    GameObjectOrRaise(self);
    const UInt32 tag = ExtractTagThrowing(value);
    GameObjectOrRaise(self).SetTag(tag);
}

ScriptingBool Component_CUSTOM_CompareTag(ComponentArg self, ICallString tag)
{
    TOVIX_BINDING_MAIN_THREAD("CompareTag");
    // The tag is looked up first here, the other way round from set_tag: a detached component
    // compared with an undefined tag reports the tag. An undefined tag raises and does not just
    // compare as false.
    const UInt32 number = ExtractTagThrowing(tag);
    return GameObjectOrRaise(self).GetTag() == number;
}

void Component_CUSTOM_SendMessageUpwards(ComponentArg self, ICallString methodName, MonoObject* value, int options)
{
    TOVIX_BINDING_MAIN_THREAD("SendMessageUpwards");
    // Resolving the game object in a statement of its own fixes the order: its errors come before
    // the method name is converted. As arguments of a single call the two could be evaluated in
    // either order.
    Tovix::GameObject& go = GameObjectOrRaise(self);
    Scripting::SendScriptingMessageUpwards(go, methodName.AsUTF8(), value, options);
}

void Component_CUSTOM_SendMessage(ComponentArg self, ICallString methodName, MonoObject* value, int options)
{
    TOVIX_BINDING_MAIN_THREAD("SendMessage");
    Tovix::GameObject& go = GameObjectOrRaise(self);
    // The value and the options pass through unread, so their meaning and any check of them belong
    // to the messaging function. SendMessageUpwards and BroadcastMessage do the same and differ
    // only in the function they call.
    Scripting::SendScriptingMessage(go, methodName.AsUTF8(), value, options);
}

void Component_CUSTOM_BroadcastMessage(ComponentArg self, ICallString methodName, MonoObject* value, int options)
{
    TOVIX_BINDING_MAIN_THREAD("BroadcastMessage");
    Tovix::GameObject& go = GameObjectOrRaise(self);
    Scripting::BroadcastScriptingMessage(go, methodName.AsUTF8(), value, options);
}

// Pairs the managed name of each call with its native function. Mono finds an internal call by
// this string, so it has to match the managed declaration letter by letter, and the native
// parameters have to follow the managed ones in order and type.
#define TOVIX_COMPONENT_ICALLS(X)                                                                          \
    X("TovixEngine.Component::InternalGetTransform", Component_CUSTOM_InternalGetTransform)                \
    X("TovixEngine.Component::get_rigidbody", Component_Get_Custom_PropRigidbody)                          \
    X("TovixEngine.Component::get_rigidbody2D", Component_Get_Custom_PropRigidbody2D)                      \
    X("TovixEngine.Component::get_camera", Component_Get_Custom_PropCamera)                                \
    X("TovixEngine.Component::get_light", Component_Get_Custom_PropLight)                                  \
    X("TovixEngine.Component::get_animation", Component_Get_Custom_PropAnimation)                          \
    X("TovixEngine.Component::get_constantForce", Component_Get_Custom_PropConstantForce)                  \
    X("TovixEngine.Component::get_renderer", Component_Get_Custom_PropRenderer)                            \
    X("TovixEngine.Component::get_audio", Component_Get_Custom_PropAudio)                                  \
    X("TovixEngine.Component::get_guiText", Component_Get_Custom_PropGuiText)                              \
    X("TovixEngine.Component::get_networkView", Component_Get_Custom_PropNetworkView)                      \
    X("TovixEngine.Component::get_guiElement", Component_Get_Custom_PropGuiElement)                        \
    X("TovixEngine.Component::get_guiTexture", Component_Get_Custom_PropGuiTexture)                        \
    X("TovixEngine.Component::get_collider", Component_Get_Custom_PropCollider)                            \
    X("TovixEngine.Component::get_collider2D", Component_Get_Custom_PropCollider2D)                        \
    X("TovixEngine.Component::get_hingeJoint", Component_Get_Custom_PropHingeJoint)                        \
    X("TovixEngine.Component::get_particleEmitter", Component_Get_Custom_PropParticleEmitter)              \
    X("TovixEngine.Component::get_particleSystem", Component_Get_Custom_PropParticleSystem)                \
    X("TovixEngine.Component::InternalGetGameObject", Component_CUSTOM_InternalGetGameObject)              \
    X("TovixEngine.Component::GetComponent", Component_CUSTOM_GetComponent)                                \
    X("TovixEngine.Component::GetComponents", Component_CUSTOM_GetComponents)                              \
    X("TovixEngine.Component::GetComponentsWithCorrectReturnType",                                         \
      Component_CUSTOM_GetComponentsWithCorrectReturnType)                                                 \
    X("TovixEngine.Component::GetComponentsForListInternal", Component_CUSTOM_GetComponentsForListInternal) \
    X("TovixEngine.Component::get_active", Component_Get_Custom_PropActive)                                \
    X("TovixEngine.Component::set_active", Component_Set_Custom_PropActive)                                \
    X("TovixEngine.Component::get_tag", Component_Get_Custom_PropTag)                                      \
    X("TovixEngine.Component::set_tag", Component_Set_Custom_PropTag)                                      \
    X("TovixEngine.Component::CompareTag", Component_CUSTOM_CompareTag)                                    \
    X("TovixEngine.Component::SendMessageUpwards", Component_CUSTOM_SendMessageUpwards)                    \
    X("TovixEngine.Component::SendMessage", Component_CUSTOM_SendMessage)                                  \
    X("TovixEngine.Component::BroadcastMessage", Component_CUSTOM_BroadcastMessage)

// Expands the list into the registration code; the first argument becomes part of the name
// RegisterTovixEngineComponentTable, which the export function below calls.
TOVIX_ICALL_TABLES(TovixEngineComponent, TOVIX_COMPONENT_ICALLS)
} // namespace

// Stands outside the unnamed namespace so that other sources can call it. The functions above are
// local to this source and reach scripts only through this registration, which has to run before a
// script makes one of the calls.
void ExportTovixEngineComponent()
{
    RegisterTovixEngineComponentTable();
}
