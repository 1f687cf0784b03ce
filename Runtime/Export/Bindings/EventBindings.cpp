// Internal calls of TovixEngine.Event: a script's view of one GUI event
// record, owned (Init, InitCopy) or borrowed from the GUI (InitPtr), its
// fields, its type as the GUI sees it, and draining the GUI event queue.
// The record calls run on any thread (the finaliser frees records); Cleanup
// zeroes the pointer field, so a second Cleanup frees nothing.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Camera/RenderLayers/GUICoordinateLimits.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <cstring>

namespace
{
// The way to the record for the field and queue calls: a script object without one raises here.
// Init, InitCopy, InitPtr and Cleanup use the slot instead, because they must be able to see or
// replace an empty pointer.
InputEvent& Record(MonoObject* self) { return NativeRecordOrRaise<InputEvent>(self); }

void Init(MonoObject* self)
{
    // A reference to the pointer field inside the script object, so assigning to slot changes the
    // object itself.
    InputEvent*& slot = NativeRecordSlot<InputEvent>(self);
    // A second Init keeps the existing record and its values instead of replacing it.
    if (slot == nullptr)
        slot = new InputEvent();
}

void Cleanup(MonoObject* self)
{
    // A null object has no slot to look at, so this test must come before the slot is fetched.
    if (self == nullptr)
        return;
    InputEvent*& slot = NativeRecordSlot<InputEvent>(self);
    // Deleting a null pointer does nothing, so an object that never received a record passes
    // through here unharmed.
    delete slot;
    slot = nullptr;
}

void InitCopy(MonoObject* self, MonoObject* other)
{
    // The source is resolved before self is touched: if other has no record, the raise leaves self
    // with the record it had.
    const InputEvent& source = Record(other);
    InputEvent*& slot = NativeRecordSlot<InputEvent>(self);
    delete slot;
    slot = new InputEvent(source);
}

void InitPtr(MonoObject* self, void* pointer)
{
    // Nothing is allocated or copied. The object then works on the very record the pointer names,
    // so its setters write straight into that record.
    NativeRecordSlot<InputEvent>(self) = static_cast<InputEvent*>(pointer);
}

int GetRawType(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_rawType");
    // The stored type, without asking the GUI state. GetType passes the same record through the
    // GUI state, so the two can answer differently for one event.
    return Record(self).type;
}

int GetType(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_type");
    // The GUI state takes part in the answer, so the result can change between two calls although
    // the record did not.
    return IMGUI::GetEventType(GetGUIState(), Record(self));
}

void SetType(MonoObject* self, int type)
{
    TOVIX_BINDING_MAIN_THREAD("set_type");
    // Stored as given, with no check against the known event types. It changes what get_rawType
    // answers, and is the input from which get_type works.
    Record(self).type = type;
}

int GetTypeForControl(MonoObject* self, int controlID)
{
    TOVIX_BINDING_MAIN_THREAD("GetTypeForControl");
    // Like get_type, but the answer is for one control, so two control IDs can see the same event
    // differently.
    return IMGUI::GetEventTypeForControl(GetGUIState(), Record(self), controlID);
}

void SetMousePosition(MonoObject* self, const Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_SetMousePosition");
    // Controls hit-test and drag by these: a NaN position or delta matches
    // no rectangle and moves a dragged value to NaN.
    RequireFiniteWithin("Event.mousePosition", value, kMaxGUICoordinate);
    // Reached only with a finite position inside the range. A refused value raises first, so the
    // record keeps its old position.
    Record(self).mousePosition = value;
}

void GetMousePosition(MonoObject* self, Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetMousePosition");
    // The result goes out through the reference. If there is no record, the raise comes before
    // value is written.
    value = Record(self).mousePosition;
}

void SetMouseDelta(MonoObject* self, const Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_SetMouseDelta");
    // The same limit as for the position, and for the same reason. The value is checked before the
    // record is looked up, so a bad delta on an object without a record raises for the delta.
    RequireFiniteWithin("Event.delta", value, kMaxGUICoordinate);
    Record(self).delta = value;
}

void GetMouseDelta(MonoObject* self, Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetMouseDelta");
    value = Record(self).delta;
}

// Float fields (the pen's pressure) must be finite; whole numbers are stored as given.
inline void CheckEventField(const char* member, float value) { RequireFinite(member, value); }
// Takes every type but float. For a float both overloads match exactly and C++ prefers the plain
// function; for an int or uint16_t the template is the exact match, so no conversion to float
// happens and nothing is checked.
template<class T>
inline void CheckEventField(const char*, T)
{
}

// One getter and setter per plain field; the names are the managed members'.
#define EVENT_FIELD(Type, field, getName, setName)             \
    Type Get_##field(MonoObject* self)                          \
    {                                                           \
        TOVIX_BINDING_MAIN_THREAD(getName);                     \
        return Record(self).field;                              \
    }                                                           \
    void Set_##field(MonoObject* self, Type value)              \
    {                                                           \
        TOVIX_BINDING_MAIN_THREAD(setName);                     \
        CheckEventField("Event." #field, value);                \
        Record(self).field = value;                             \
    }
// This row makes Get_button and Set_button, the names registered below. The setter checks the
// value before it resolves the record, and the error names the field, as in Event.pressure.
EVENT_FIELD(int, button, "get_button", "set_button")
EVENT_FIELD(int, modifiers, "get_modifiers", "set_modifiers")
EVENT_FIELD(float, pressure, "get_pressure", "set_pressure")
EVENT_FIELD(int, clickCount, "get_clickCount", "set_clickCount")
EVENT_FIELD(uint16_t, character, "get_character", "set_character")
#undef EVENT_FIELD

MonoString* GetCommandName(MonoObject* self)
{
    // Reading gives an empty string for a record without a command name, so a script cannot tell
    // an unset name from an empty one.
    TOVIX_BINDING_MAIN_THREAD("get_commandName");
    const char* name = Record(self).commandName;
    return scripting_string_new(name != nullptr ? name : "");
}

void SetCommandName(MonoObject* self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("set_commandName");
    // Resolved before anything is freed or converted, so an object without a record raises with
    // nothing changed.
    InputEvent& event = Record(self);
    // The record holds the name as a raw heap block. It is freed under the same memory label that
    // the allocation below uses, and the two must stay paired.
    if (event.commandName != nullptr)
        TOVIX_FREE(kMemInput, event.commandName);
    // Cleared before the null test and the conversion, so the record never keeps a pointer to the
    // freed block, whichever way the method leaves.
    event.commandName = nullptr;
    // A null name ends here with no command name stored. An empty one goes on and gets a block of
    // one byte.
    if (name.IsNull())
        return;
    const std::string text = name.AsUTF8();
    // One byte more for the closing zero: "Copy" has 4 bytes of text and takes 5.
    event.commandName = static_cast<char*>(TOVIX_MALLOC(kMemInput, text.size() + 1));
    // c_str() ends in a zero, so copying size + 1 bytes brings the terminator along.
    std::memcpy(event.commandName, text.c_str(), text.size() + 1);
}

int GetKeyCode(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_keyCode");
    return Record(self).keyCode;
}

void SetKeyCode(MonoObject* self, int code)
{
    TOVIX_BINDING_MAIN_THREAD("set_keyCode");
    // The field has 16 bits, so only the low half of the code is kept: 65 stays 65, 65601 (65536 +
    // 65) also becomes 65, and -1 becomes 65535.
    Record(self).keyCode = static_cast<unsigned short>(code & 0xffff);
}

void SetNativeEvent(void* pointer)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetNativeEvent");
    // The pointer is passed on as it comes, null included; no script object is involved and no
    // record is made here.
    GetGUIState().Internal_SetManagedEvent(static_cast<InputEvent*>(pointer));
}

void Use(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("Use");
    // Only the type changes. Position, button, key and the other fields keep their values and can
    // still be read after the event is used.
    Record(self).type = InputEvent::kUsed;
}

ScriptingBool PopEvent(MonoObject* event)
{
    TOVIX_BINDING_MAIN_THREAD("PopEvent");
    // The queue is given the script's own record to work on, so the object must have been
    // initialised first; without a record this raises and the queue is not asked.
    return GetGUIEventManager().PopEvent(Record(event)) ? 1 : 0;
}

int GetEventCount()
{
    TOVIX_BINDING_MAIN_THREAD("GetEventCount");
    // Needs no event object, so a script can ask for the count before it has made one to pop into.
    return GetGUIEventManager().GetEventCount();
}
} // namespace

void ExportEventBindings()
{
    // Each string is the managed class and method, each pointer a function private to this
    // translation unit. The registration is what makes them reachable, so a function without a row
    // cannot be called from scripts.
    RegisterInternalCall("TovixEngine.Event::Init", &Init);
    RegisterInternalCall("TovixEngine.Event::Cleanup", &Cleanup);
    RegisterInternalCall("TovixEngine.Event::InitCopy", &InitCopy);
    RegisterInternalCall("TovixEngine.Event::InitPtr", &InitPtr);
    RegisterInternalCall("TovixEngine.Event::get_rawType", &GetRawType);
    RegisterInternalCall("TovixEngine.Event::get_type", &GetType);
    RegisterInternalCall("TovixEngine.Event::set_type", &SetType);
    RegisterInternalCall("TovixEngine.Event::GetTypeForControl", &GetTypeForControl);
    RegisterInternalCall("TovixEngine.Event::INTERNAL_CALL_Internal_SetMousePosition", &SetMousePosition);
    RegisterInternalCall("TovixEngine.Event::Internal_GetMousePosition", &GetMousePosition);
    RegisterInternalCall("TovixEngine.Event::INTERNAL_CALL_Internal_SetMouseDelta", &SetMouseDelta);
    RegisterInternalCall("TovixEngine.Event::Internal_GetMouseDelta", &GetMouseDelta);
    // The Get_ and Set_ functions from here to character come from EVENT_FIELD; renaming a field
    // there changes the names needed here.
    RegisterInternalCall("TovixEngine.Event::get_button", &Get_button);
    RegisterInternalCall("TovixEngine.Event::set_button", &Set_button);
    RegisterInternalCall("TovixEngine.Event::get_modifiers", &Get_modifiers);
    RegisterInternalCall("TovixEngine.Event::set_modifiers", &Set_modifiers);
    RegisterInternalCall("TovixEngine.Event::get_pressure", &Get_pressure);
    RegisterInternalCall("TovixEngine.Event::set_pressure", &Set_pressure);
    RegisterInternalCall("TovixEngine.Event::get_clickCount", &Get_clickCount);
    RegisterInternalCall("TovixEngine.Event::set_clickCount", &Set_clickCount);
    RegisterInternalCall("TovixEngine.Event::get_character", &Get_character);
    RegisterInternalCall("TovixEngine.Event::set_character", &Set_character);
    RegisterInternalCall("TovixEngine.Event::get_commandName", &GetCommandName);
    RegisterInternalCall("TovixEngine.Event::set_commandName", &SetCommandName);
    RegisterInternalCall("TovixEngine.Event::get_keyCode", &GetKeyCode);
    RegisterInternalCall("TovixEngine.Event::set_keyCode", &SetKeyCode);
    RegisterInternalCall("TovixEngine.Event::Internal_SetNativeEvent", &SetNativeEvent);
    RegisterInternalCall("TovixEngine.Event::Use", &Use);
    RegisterInternalCall("TovixEngine.Event::PopEvent", &PopEvent);
    RegisterInternalCall("TovixEngine.Event::GetEventCount", &GetEventCount);
}
