// Internal calls of the managed edge offsets and GUI styles: their records'
// lifetime and the fields scripts reach so far. Cleanup zeroes the pointer
// field, so a dispose followed by the finaliser frees once.
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
template<class Record>
void Init(MonoObject* self)
{
    Record*& slot = NativeRecordSlot<Record>(self);
    if (slot == nullptr)
        slot = new Record();
}

template<class Record>
void Cleanup(MonoObject* self)
{
    Record*& slot = NativeRecordSlot<Record>(self);
    delete slot;
    slot = nullptr;
}

// A disposed wrapper reads as 0 and ignores writes.
template<int RectOffset::*kMember>
int GetOffset(MonoObject* self)
{
    const RectOffset* record = NativeRecordOf<RectOffset>(self);
    return record != nullptr ? record->*kMember : 0;
}

template<int RectOffset::*kMember>
void SetOffset(MonoObject* self, int value)
{
    if (RectOffset* record = NativeRecordOf<RectOffset>(self))
        record->*kMember = value;
}

MonoString* GetStyleName(MonoObject* self)
{
    const GUIStyle* style = NativeRecordOf<GUIStyle>(self);
    return scripting_string_new(style != nullptr ? style->m_Name.c_str() : "");
}

void SetStyleName(MonoObject* self, MonoString* name)
{
    if (GUIStyle* style = NativeRecordOf<GUIStyle>(self))
        style->m_Name = name != nullptr ? scripting_cpp_string_for(name) : std::string();
}
} // namespace

void ExportGUIStyleBindings()
{
    RegisterInternalCall("TovixEngine.RectOffset::Init", &Init<RectOffset>);
    RegisterInternalCall("TovixEngine.RectOffset::Cleanup", &Cleanup<RectOffset>);
    RegisterInternalCall("TovixEngine.RectOffset::get_left", &GetOffset<&RectOffset::m_Left>);
    RegisterInternalCall("TovixEngine.RectOffset::set_left", &SetOffset<&RectOffset::m_Left>);
    RegisterInternalCall("TovixEngine.RectOffset::get_right", &GetOffset<&RectOffset::m_Right>);
    RegisterInternalCall("TovixEngine.RectOffset::set_right", &SetOffset<&RectOffset::m_Right>);
    RegisterInternalCall("TovixEngine.RectOffset::get_top", &GetOffset<&RectOffset::m_Top>);
    RegisterInternalCall("TovixEngine.RectOffset::set_top", &SetOffset<&RectOffset::m_Top>);
    RegisterInternalCall("TovixEngine.RectOffset::get_bottom", &GetOffset<&RectOffset::m_Bottom>);
    RegisterInternalCall("TovixEngine.RectOffset::set_bottom", &SetOffset<&RectOffset::m_Bottom>);
    RegisterInternalCall("TovixEngine.GUIStyle::Init", &Init<GUIStyle>);
    RegisterInternalCall("TovixEngine.GUIStyle::Cleanup", &Cleanup<GUIStyle>);
    RegisterInternalCall("TovixEngine.GUIStyle::get_name", &GetStyleName);
    RegisterInternalCall("TovixEngine.GUIStyle::set_name", &SetStyleName);
}
