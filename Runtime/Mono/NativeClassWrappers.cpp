#include "Runtime/Mono/NativeClassWrappers.h"

#include <mono/metadata/loader.h>
#include "Runtime/IMGUI/GUIStyle.h"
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

void Add(const char* name, const void* function)
{
    mono_add_internal_call(name, function);
}
} // namespace

void RegisterNativeClassWrapperBindings()
{
    Add("TovixEngine.RectOffset::Init", reinterpret_cast<const void*>(&Init<RectOffset>));
    Add("TovixEngine.RectOffset::Cleanup", reinterpret_cast<const void*>(&Cleanup<RectOffset>));
    Add("TovixEngine.RectOffset::get_left", reinterpret_cast<const void*>(&GetOffset<&RectOffset::m_Left>));
    Add("TovixEngine.RectOffset::set_left", reinterpret_cast<const void*>(&SetOffset<&RectOffset::m_Left>));
    Add("TovixEngine.RectOffset::get_right", reinterpret_cast<const void*>(&GetOffset<&RectOffset::m_Right>));
    Add("TovixEngine.RectOffset::set_right", reinterpret_cast<const void*>(&SetOffset<&RectOffset::m_Right>));
    Add("TovixEngine.RectOffset::get_top", reinterpret_cast<const void*>(&GetOffset<&RectOffset::m_Top>));
    Add("TovixEngine.RectOffset::set_top", reinterpret_cast<const void*>(&SetOffset<&RectOffset::m_Top>));
    Add("TovixEngine.RectOffset::get_bottom", reinterpret_cast<const void*>(&GetOffset<&RectOffset::m_Bottom>));
    Add("TovixEngine.RectOffset::set_bottom", reinterpret_cast<const void*>(&SetOffset<&RectOffset::m_Bottom>));
    Add("TovixEngine.GUIStyle::Init", reinterpret_cast<const void*>(&Init<GUIStyle>));
    Add("TovixEngine.GUIStyle::Cleanup", reinterpret_cast<const void*>(&Cleanup<GUIStyle>));
    Add("TovixEngine.GUIStyle::get_name", reinterpret_cast<const void*>(&GetStyleName));
    Add("TovixEngine.GUIStyle::set_name", reinterpret_cast<const void*>(&SetStyleName));
}
