// Delivery of one animation event to the script components of a game object.
#include "Runtime/Animation/AnimationEvent.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
// The managed event's pointer field, found by name (never by offset) for the
// class the runtime handed out; looked up again when the runtime reloads.
struct EventViewLayout
{
    MonoClass* klass = nullptr;
    int pointerOffset = -1;
};

// One cached layout serves all calls. The class is stored before the lookup, so a failed lookup is
// remembered too and the error is logged once per class change, not once per event.
EventViewLayout& ViewLayoutFor(MonoClass* klass)
{
    static EventViewLayout layout;
    if (layout.klass != klass)
    {
        layout.klass = klass;
        MonoClassField* field = scripting_class_get_field_from_name(klass, "m_Ptr");
        // A byte offset from the start of the managed object, or -1 when the class has no such
        // field.
        layout.pointerOffset = field != nullptr ? scripting_field_get_offset(field) : -1;
        if (field == nullptr)
            ErrorString("TovixEngine.AnimationEvent has no field m_Ptr: events cannot pass it.");
    }
    return layout;
}

// Stores the record's address, not its contents, so the view is usable only while the record
// lives. The offset must not be negative; NewEventView checks that before it calls this.
void SetViewPointer(MonoObject* view, const EventViewLayout& layout, AnimationEvent* record)
{
    std::memcpy(reinterpret_cast<char*>(view) + layout.pointerOffset, &record, sizeof(record));
}

// A read-only view: no constructor runs, so its source marker stays 0.
MonoObject* NewEventView(MonoClass* klass, AnimationEvent& event)
{
    const EventViewLayout& layout = ViewLayoutFor(klass);
    if (layout.pointerOffset < 0)
        return nullptr;
    MonoObject* view = scripting_object_new(klass);
    if (view != nullptr)
        SetViewPointer(view, layout, &event);
    return view;
}

// Adds the argument a one-parameter receiver takes; false for a parameter
// type events cannot pass.
bool AddArgument(ScriptingInvocation& invocation, MonoClass* klass, AnimationEvent& event, MonoObject*& view)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    if (klass == nullptr)
        return false;
    // Exact classes are tested first, then subclasses of the engine's object class, then enums. A
    // parameter class that fits none returns false, and DeliverTo logs the error.
    if (klass == common.floatSingle)
        invocation.arguments.AddFloat(event.floatParameter);
    else if (klass == common.int32)
        invocation.arguments.AddInt(event.intParameter);
    else if (klass == common.string)
        invocation.arguments.AddString(event.data);
    else if (common.animationEvent != nullptr && klass == common.animationEvent)
    {
        // The view goes back through the reference parameter because DeliverTo must detach it
        // after the call.
        view = NewEventView(klass, event);
        if (view == nullptr)
            return false;
        invocation.arguments.AddObject(view);
    }
    else if (common.engineObject != nullptr && scripting_class_is_subclass_of(klass, common.engineObject))
    {
        Object* target = event.objectReferenceParameter.IsNull() ? nullptr : event.objectReferenceParameter.Get();
        invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(target));
    }
    else if (scripting_class_is_enum(klass))
        invocation.arguments.AddEnum(event.intParameter);
    else
        return false;
    return true;
}

// Builds the argument, calls the method and detaches the event afterwards. For a method with two
// or more parameters accepted stays false, so the error is logged and nothing is invoked.
void DeliverTo(DazuRavodorud& behaviour, ScriptingMethodMono method, AnimationEvent& event, AnimationState* state)
{
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.logException = true;
    invocation.logInstanceID = behaviour.GetInstanceID();

    // Each call keeps its own view: a receiver may deliver further events.
    MonoObject* view = nullptr;
    const int parameters = scripting_method_get_argument_count(method);
    bool accepted = parameters == 0;
    if (parameters == 1)
        accepted = AddArgument(invocation, scripting_class_from_type(scripting_method_get_nth_argumenttype(method, 0)),
                               event, view);
    if (!accepted)
    {
        const std::string message = Format(
            "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the "
            "parameter can only be: string, float, int, enum, Object and AnimationEvent.",
            event.functionName.c_str(), behaviour.GetScriptClassName().c_str());
        ErrorStringObject(message.c_str(), behaviour.GetInstanceID());
        return;
    }

    // The old flag is saved and put back, not simply cleared, because deliveries can nest: when an
    // inner one ends, the flag must stay true for the outer receiver that is still running.
    const bool savedDisable = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    event.animationState = state;
    MonoObject* result = invocation.Invoke();
    SetDisableImmediateDestruction(savedDisable);
    if (result != nullptr)
        behaviour.HandleCoroutineReturnValue(method, result);
    // The record and the view part here. A script may keep the managed event object, and a null
    // m_Ptr then replaces an address that the object could outlive.
    event.animationState = nullptr;
    if (view != nullptr)
        SetViewPointer(view, ViewLayoutFor(scripting_object_get_class(view)), nullptr);
}
} // namespace

bool FireEvent(AnimationEvent& event, AnimationState* state, Tovix::Component& component)
{
    Tovix::GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return false;
    // The result tells that the game object was active, not that a receiver was found: without a
    // scripting manager nobody is called, yet it is true.
    if (GetScriptingManagerPtr() == nullptr)
        return true;
    // By index, re-reading the length: a receiver may add components.
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        if (go->GetComponentClassIDAtIndex(i) != ClassID(DazuRavodorud))
            continue;
        DazuRavodorud& behaviour = static_cast<DazuRavodorud&>(go->GetComponentAtIndex(i));
        // A behaviour without a script instance has nothing to call the method on.
        if (behaviour.GetInstance() == nullptr)
            continue;
        // A component that lacks the method is passed over silently; a method with an unsuitable
        // signature is reported by DeliverTo.
        const ScriptingMethodMono method = behaviour.FindMethod(event.functionName.c_str());
        if (method.IsNull())
            continue;
        DeliverTo(behaviour, method, event, state);
    }
    return true;
}
