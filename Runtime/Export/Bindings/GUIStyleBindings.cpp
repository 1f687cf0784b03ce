// Internal calls of the managed GUI style states, edge offsets and GUI
// styles: their records' lifetime, their fields, and drawing and measuring
// with a style. Init, InitCopy and Cleanup run on any thread (the finaliser
// frees records); Cleanup zeroes the pointer field, so a dispose followed by
// the finaliser frees once. A freed or missing record raises "GetRef", also
// where the draw and measure calls are handed a bare style pointer.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/MonoGUIContent.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Camera/RenderLayers/GUICoordinateLimits.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <algorithm>
#include <limits>

namespace
{
// A member name as a template argument, for the main-thread message.
template<size_t N>
struct MemberName
{
    // The characters are held by value because a pointer to a string literal cannot be a template
    // argument. N counts the terminating zero, so text can be passed on as a C string.
    char text[N];
    // Implicit, so a literal can stand directly in a template argument list. Adjacent literals are
    // joined first: "get_" "left" arrives as one name with N = 9, eight letters and the zero.
    constexpr MemberName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// A second Init keeps the record that is already there, with its values, and allocates nothing.
template<class Record>
void Init(MonoObject* self)
{
    // A reference to the pointer field itself, so that the assignment below lands in the managed
    // object and not in a local copy.
    Record*& slot = NativeRecordSlot<Record>(self);
    if (slot == nullptr)
        slot = new Record();
}

template<class Record>
void Cleanup(MonoObject* self)
{
    if (self == nullptr)
        return;
    Record*& slot = NativeRecordSlot<Record>(self);
    // Deleting a null slot does nothing, so cleaning up an object that was never initialised, or
    // was already cleaned up, is harmless.
    delete slot;
    slot = nullptr;
}

void InitCopyStyle(MonoObject* self, MonoObject* other)
{
    // Resolved first, so that a missing source raises while the destination still has its old
    // record.
    const GUIStyle& source = NativeRecordOrRaise<GUIStyle>(other);
    GUIStyle*& slot = NativeRecordSlot<GUIStyle>(self);
    delete slot;
    slot = new GUIStyle(source);
}

// Tests for null and nothing more, as a bare pointer carries no other information. The managed
// caller must keep the style alive until the call returns.
GUIStyle& StyleAt(void* pointer)
{
    if (pointer == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *static_cast<GUIStyle*>(pointer);
}

// Plain fields: one getter and setter per member, named as the managed members.
template<MemberName kName, class Record, class Value, Value Record::*kMember>
Value GetField(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD(kName.text);
    // The member is a template argument, so each field gets a function of its own whose address
    // can be registered. The managed call then needs no extra argument to say which field it
    // means.
    return NativeRecordOrRaise<Record>(self).*kMember;
}

template<MemberName kName, class Record, class Value, Value Record::*kMember>
void SetField(MonoObject* self, Value value)
{
    TOVIX_BINDING_MAIN_THREAD(kName.text);
    // The value is stored as given, with no range check; the float and colour setters below use
    // the checked variants.
    NativeRecordOrRaise<Record>(self).*kMember = value;
}

// Sizes, offsets and colours go into every rectangle and vertex the style
// draws: a NaN or infinite one is refused, naming the script member, and the
// old value kept; so is a size or offset past the GUI's range, which layouts
// add up.
inline void RequireFiniteStyleValue(const char* member, float value) { RequireFiniteWithin(member, value, kMaxGUICoordinate); }
inline void RequireFiniteStyleValue(const char* member, const Vector2f& value)
{
    RequireFiniteWithin(member, value, kMaxGUICoordinate);
}
// Colours are only required to be finite and no limit is passed, so components below 0 or above 1
// are accepted.
inline void RequireFiniteStyleValue(const char* member, const ColorRGBAf& color)
{
    RequireFinite(member, color);
}

// Two names are needed: kName is the internal call, for the thread message, and kMember is what
// the script's author wrote, for the exception. For one field these are "set_fixedWidth" and
// "GUIStyle.fixedWidth".
template<MemberName kName, MemberName kMember, class Record, class Value, Value Record::*kField>
void SetFiniteField(MonoObject* self, Value value)
{
    TOVIX_BINDING_MAIN_THREAD(kName.text);
    // Runs before the record is touched, so a refused value changes nothing. It also means that a
    // bad value on a freed style raises for the value and not for the style.
    RequireFiniteStyleValue(kMember.text, value);
    NativeRecordOrRaise<Record>(self).*kField = value;
}

// The same steps as SetFiniteField for structs, which the managed side passes by address.
template<MemberName kName, MemberName kMember, class Record, class Value, Value Record::*kField>
void SetFiniteByRef(MonoObject* self, const Value& value)
{
    TOVIX_BINDING_MAIN_THREAD(kName.text);
    RequireFiniteStyleValue(kMember.text, value);
    NativeRecordOrRaise<Record>(self).*kField = value;
}

// Byte flags answer and store 0 or 1.
template<MemberName kName, uint8_t GUIStyle::*kMember>
ScriptingBool GetFlag(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD(kName.text);
    // Any non-zero byte reads as true, so a flag that was written elsewhere as 2 still answers 1.
    return NativeRecordOrRaise<GUIStyle>(self).*kMember != 0;
}

template<MemberName kName, uint8_t GUIStyle::*kMember>
void SetFlag(MonoObject* self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD(kName.text);
    NativeRecordOrRaise<GUIStyle>(self).*kMember = value != 0 ? 1 : 0;
}

// The struct goes into storage the caller provides, and that storage stays unwritten if the record
// is missing and the call raises.
template<MemberName kName, class Record, class Value, Value Record::*kMember>
void GetByRef(MonoObject* self, Value& value)
{
    TOVIX_BINDING_MAIN_THREAD(kName.text);
    value = NativeRecordOrRaise<Record>(self).*kMember;
}

template<MemberName kName, class Record, class Value, Value Record::*kMember>
void SetByRef(MonoObject* self, const Value& value)
{
    TOVIX_BINDING_MAIN_THREAD(kName.text);
    NativeRecordOrRaise<Record>(self).*kMember = value;
}

// An object reference answers the wrapper of what it names; null when gone.
template<class T>
MonoObject* WrapperOfReference(const PPtr<T>& reference)
{
    // The cast makes the PPtr look up its instance ID, so the object is found anew on each call
    // and a destroyed one gives null.
    return Scripting::ScriptingWrapperFor(static_cast<T*>(reference));
}

// A script wrapper can outlive its engine object and still carry the old ID. Such a reference is
// stored as 0, meaning no object: a live texture with ID 42 gives 42, a destroyed one gives 0.
template<class T>
int LiveInstanceID(ReadOnlyScriptingObjectOfType<T> object)
{
    return object.GetPtr() != nullptr ? object.GetInstanceID() : 0;
}

// GUIStyleState

void SetBackground(MonoObject* self, ReadOnlyScriptingObjectOfType<Texture2D> texture)
{
    TOVIX_BINDING_MAIN_THREAD("SetBackgroundInternal");
    const int id = LiveInstanceID(texture);
    // Only the number is stored. The style state does not own the texture or keep it loaded, and
    // GetBackground resolves the number again.
    NativeRecordOrRaise<GUIStyleState>(self).m_Background.SetInstanceID(id);
}

MonoObject* GetBackground(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("GetBackgroundInternal");
    return WrapperOfReference(NativeRecordOrRaise<GUIStyleState>(self).m_Background);
}

// RectOffset

// The script's int: the sum saturates instead of wrapping.
int SaturatedInt(int64_t sum)
{
    // The sum has to arrive in 64 bits, or it would have overflowed before the clamp could act.
    // Edges of 2147483647 and 1 add up to 2147483648, which comes back as 2147483647.
    return int(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int GetHorizontal(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_horizontal");
    const RectOffset& offset = NativeRecordOrRaise<RectOffset>(self);
    return SaturatedInt(offset.GetHorizontal());
}

int GetVertical(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_vertical");
    const RectOffset& offset = NativeRecordOrRaise<RectOffset>(self);
    return SaturatedInt(offset.GetVertical());
}

// Grows a rectangle outwards by the four edges. With left 2, right 3, top 4 and bottom 5, (10, 20,
// 100, 50) becomes (8, 16, 105, 59).
void AddOffset(MonoObject* self, const Rectf& rect, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Add");
    const RectOffset& o = NativeRecordOrRaise<RectOffset>(self);
    // Each edge is turned into a float before it is added, so two large edges cannot overflow an
    // int sum. The new rectangle is complete before it is assigned, so rect and value may be the
    // same storage.
    value = Rectf(rect.x - float(o.m_Left), rect.y - float(o.m_Top), rect.width + float(o.m_Left) + float(o.m_Right),
                  rect.height + float(o.m_Top) + float(o.m_Bottom));
}

// The inverse of AddOffset: the same edges take (8, 16, 105, 59) back to (10, 20, 100, 50).
// Nothing is clamped, so edges wider than the rectangle give a negative size: width 4 with left 3
// and right 3 becomes -2.
void RemoveOffset(MonoObject* self, const Rectf& rect, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Remove");
    const RectOffset& o = NativeRecordOrRaise<RectOffset>(self);
    value = Rectf(rect.x + float(o.m_Left), rect.y + float(o.m_Top), rect.width - float(o.m_Left) - float(o.m_Right),
                  rect.height - float(o.m_Top) - float(o.m_Bottom));
}

// GUIStyle

MonoString* GetStyleName(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_name");
    return scripting_string_new(NativeRecordOrRaise<GUIStyle>(self).m_Name.c_str());
}

void SetStyleName(MonoObject* self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("set_name");
    // The style is resolved before the name is converted, so a raise for a missing style has no
    // string to leave behind.
    GUIStyle& style = NativeRecordOrRaise<GUIStyle>(self);
    style.m_Name = name.AsUTF8();
}

// Out-of-range indexes raise rather than reach past the style.
void CheckIndex(int index, int count)
{
    // The upper bound is exclusive but the message shows the last valid index: with a count of 8,
    // index 8 raises "Index 8 is outside 0 to 7."
    if (index < 0 || index >= count)
        Scripting::RaiseOutOfRangeException("Index %d is outside 0 to %d.", index, count - 1);
}

// The order of this table fixes the meaning of the script's index: 0 border, 1 margin, 2 padding,
// 3 overflow. Reordering it would silently redirect both calls that use it. The index is not
// tested here, so CheckIndex with a count of 4 must come first.
RectOffset& OffsetAt(GUIStyle& style, int index)
{
    RectOffset* offsets[] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    return *offsets[index];
}

void* GetStyleStatePtr(MonoObject* self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("GetStyleStatePtr");
    GUIStyle& style = NativeRecordOrRaise<GUIStyle>(self);
    CheckIndex(index, 8);
    // The address of the style's own state, not of a copy, so what the script writes through it
    // changes this style.
    return &style.GetStyleState(index);
}

// Copies the values of the source into the style. The two stay separate afterwards, and the source
// still belongs to whoever passed it.
void AssignStyleState(MonoObject* self, int index, void* source)
{
    TOVIX_BINDING_MAIN_THREAD("AssignStyleState");
    GUIStyle& style = NativeRecordOrRaise<GUIStyle>(self);
    CheckIndex(index, 8);
    if (source == nullptr)
        Scripting::RaiseNullException("GetRef");
    style.GetStyleState(index) = *static_cast<const GUIStyleState*>(source);
}

// The pointer leads to a member inside the style. It must never be deleted on its own and is dead
// once the style is freed, so the managed holder has to keep the style alive for as long as it
// uses the pointer.
void* GetRectOffsetPtr(MonoObject* self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("GetRectOffsetPtr");
    GUIStyle& style = NativeRecordOrRaise<GUIStyle>(self);
    CheckIndex(index, 4);
    return &OffsetAt(style, index);
}

void AssignRectOffset(MonoObject* self, int index, void* source)
{
    TOVIX_BINDING_MAIN_THREAD("AssignRectOffset");
    GUIStyle& style = NativeRecordOrRaise<GUIStyle>(self);
    CheckIndex(index, 4);
    if (source == nullptr)
        Scripting::RaiseNullException("GetRef");
    // A copy by value into the style's member, so pointers handed out earlier by GetRectOffsetPtr
    // stay valid and see the new edges.
    OffsetAt(style, index) = *static_cast<const RectOffset*>(source);
}

float GetLineHeight(void* style)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetLineHeight");
    return StyleAt(style).GetLineHeight();
}

void SetFont(MonoObject* self, ReadOnlyScriptingObjectOfType<Font> font)
{
    TOVIX_BINDING_MAIN_THREAD("SetFontInternal");
    // A destroyed font is stored as no font, by the same rule as for backgrounds.
    const int id = LiveInstanceID(font);
    NativeRecordOrRaise<GUIStyle>(self).m_Font.SetInstanceID(id);
}

MonoObject* GetFont(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("GetFontInternal");
    return WrapperOfReference(NativeRecordOrRaise<GUIStyle>(self).m_Font);
}

// The managed draw arguments, field for field; flags are 32-bit.
struct DrawArguments
{
    void* style;
    Rectf rect;
    // These stay ints because the struct is read straight from managed memory: a C++ bool takes
    // one byte, so the later flags would be read from the wrong offsets.
    int hover, active, on, hasKeyboardFocus;
};

void Draw(MonoObject* content, const DrawArguments& arguments)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Draw");
    // The style is tested before the content is converted, so a null style raises before any other
    // work. The draw and measure calls below keep this order.
    GUIStyle& style = StyleAt(arguments.style);
    style.Draw(GetGUIState(), arguments.rect, MonoGUIContentToTempNative(content), arguments.hover != 0, arguments.active != 0,
               arguments.on != 0, arguments.hasKeyboardFocus != 0);
}

void Draw2(void* style, const Rectf& rect, MonoObject* content, int controlID, ScriptingBool on)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_Draw2");
    GUIStyle& native = StyleAt(style);
    // This overload gets a control ID in place of the hover, active and focus flags that Draw
    // passes, so those states are not the script's to choose here.
    native.Draw(GetGUIState(), rect, MonoGUIContentToTempNative(content), controlID, on != 0);
}

void DrawPrefixLabel(void* style, const Rectf& rect, MonoObject* content, int controlID, ScriptingBool on)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_DrawPrefixLabel");
    GUIStyle& native = StyleAt(style);
    // Differs from Draw2 only in how the content is converted.
    native.Draw(GetGUIState(), rect, MonoGUIContentToTempPrefixLabel(content), controlID, on != 0);
}

// When cursor flashing last restarted, in seconds of real time.
float GetCursorFlashOffset()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetCursorFlashOffset");
    const GUIManager* manager = GetGUIManagerPtr();
    // Without a GUI manager there has been no input event to count from, so the offset is 0.
    return manager != nullptr ? manager->GetLastInputEventTime() : 0.0f;
}

void DrawCursor(void* style, const Rectf& rect, MonoObject* content, int position, const ColorRGBAf& color)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_DrawCursor");
    GUIStyle& native = StyleAt(style);
    native.DrawCursor(GetGUIState(), rect, MonoGUIContentToTempNative(content), position, color);
}

// Read directly from managed memory like DrawArguments, so the order and the types of the fields
// are part of the contract with the script struct. Change both sides together.
struct DrawWithTextSelectionArguments
{
    void* style;
    Rectf rect;
    int first, last;
    ColorRGBAf cursorColor, selectionColor;
    int hover, active, on, hasKeyboardFocus, drawSelectionAsComposition;
};

void DrawWithTextSelection(MonoObject* content, const DrawWithTextSelectionArguments& a)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_DrawWithTextSelection");
    GUIStyle& style = StyleAt(a.style);
    // The native call takes its arguments in another order than the struct holds them: flags
    // first, then the selection range, then the colours. The flags are all bools, so the compiler
    // would not notice two of them swapped.
    style.DrawWithTextSelection(GetGUIState(), a.rect, MonoGUIContentToTempNative(content), a.hover != 0, a.active != 0, a.on != 0,
                                a.hasKeyboardFocus != 0, a.drawSelectionAsComposition != 0, a.first, a.last, a.cursorColor,
                                a.selectionColor);
}

void SetDefaultFont(ReadOnlyScriptingObjectOfType<Font> font)
{
    TOVIX_BINDING_MAIN_THREAD("SetDefaultFont");
    // Applies to all styles, not to one, so no style is resolved. GetPtr lets a missing or
    // destroyed font through as null instead of raising.
    GUIStyle::SetDefaultFont(font.GetPtr());
}

void GetCursorPixelPosition(void* style, const Rectf& rect, MonoObject* content, int index, Vector2f& position)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_GetCursorPixelPosition");
    GUIStyle& native = StyleAt(style);
    position = native.GetCursorPixelPosition(rect, MonoGUIContentToTempNative(content), index);
}

// The opposite direction of GetCursorPixelPosition: from a point in the rectangle to an index in
// the text.
int GetCursorStringIndex(void* style, const Rectf& rect, MonoObject* content, const Vector2f& point)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_GetCursorStringIndex");
    GUIStyle& native = StyleAt(style);
    return native.GetCursorStringIndex(rect, MonoGUIContentToTempNative(content), point);
}

int GetNumCharactersThatFitWithinWidth(void* style, ICallString text, float width)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetNumCharactersThatFitWithinWidth");
    GUIStyle& native = StyleAt(style);
    // Declared outside the block so that the count survives it, while both strings are destroyed
    // before the return.
    int count;
    {
        // Kept in a named string so that the UTF-8 buffer outlives the UTF-16 text made from it.
        const std::string utf8 = text.AsUTF8();
        const UTF16String units(utf8.c_str());
        count = native.GetNumCharactersThatFitWithinWidth(units, width);
    }
    return count;
}

void CalcSize(void* style, MonoObject* content, Vector2f& size)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CalcSize");
    GUIStyle& native = StyleAt(style);
    size = native.CalcSize(MonoGUIContentToTempNative(content));
}

float CalcHeight(void* style, MonoObject* content, float width)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CalcHeight");
    GUIStyle& native = StyleAt(style);
    return native.CalcHeight(MonoGUIContentToTempNative(content), width);
}

void CalcMinMaxWidth(void* style, MonoObject* content, float& minWidth, float& maxWidth)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CalcMinMaxWidth");
    GUIStyle& native = StyleAt(style);
    native.CalcMinMaxWidth(MonoGUIContentToTempNative(content), &minWidth, &maxWidth);
}

// Each use gives a getter and a setter row, with names built by joining literals: "fontSize"
// yields "TovixEngine.GUIStyle::get_fontSize" and its set_ twin. X is looked up where the macro is
// used, so it need not exist yet. The parentheses around the template keep its commas from
// splitting the arguments of X. The member must be declared as int, or the member pointer will not
// match.
#define STYLE_INT(name, member)                                                       \
    X("TovixEngine.GUIStyle::get_" name, (GetField<"get_" name, GUIStyle, int, &GUIStyle::member>)) \
    X("TovixEngine.GUIStyle::set_" name, (SetField<"set_" name, GUIStyle, int, &GUIStyle::member>))
// The getter is the plain one, while the setter refuses non-finite and out-of-range values; the
// third joined literal is the member name that its exception shows.
#define STYLE_FLOAT(name, member)                                                         \
    X("TovixEngine.GUIStyle::get_" name, (GetField<"get_" name, GUIStyle, float, &GUIStyle::member>)) \
    X("TovixEngine.GUIStyle::set_" name, (SetFiniteField<"set_" name, "GUIStyle." name, GUIStyle, float, &GUIStyle::member>))
// For uint8_t members only, since GetFlag and SetFlag take a pointer to a member of that type.
#define STYLE_FLAG(name, member)                                         \
    X("TovixEngine.GUIStyle::get_" name, (GetFlag<"get_" name, &GUIStyle::member>)) \
    X("TovixEngine.GUIStyle::set_" name, (SetFlag<"set_" name, &GUIStyle::member>))
// Edges are stored unchecked, so negative ones are allowed and turn growing into shrinking in
// AddOffset.
#define OFFSET_INT(name, member)                                                          \
    X("TovixEngine.RectOffset::get_" name, (GetField<"get_" name, RectOffset, int, &RectOffset::member>)) \
    X("TovixEngine.RectOffset::set_" name, (SetField<"set_" name, RectOffset, int, &RectOffset::member>))
} // namespace

void ExportGUIStyleBindings()
{
// Supplies the semicolon itself, so the rows stand without one. It is undefined again at the end
// to keep such a short name from leaking into later code.
#define X(name, function) RegisterInternalCall(name, &function);
    // Naming a template here is also what instantiates it for that record type. A single template
    // argument contains no comma, so these rows need no extra parentheses.
    X("TovixEngine.GUIStyleState::Init", Init<GUIStyleState>)
    X("TovixEngine.GUIStyleState::Cleanup", Cleanup<GUIStyleState>)
    X("TovixEngine.GUIStyleState::SetBackgroundInternal", SetBackground)
    X("TovixEngine.GUIStyleState::GetBackgroundInternal", GetBackground)
    X("TovixEngine.GUIStyleState::INTERNAL_get_textColor", (GetByRef<"INTERNAL_get_textColor", GUIStyleState, ColorRGBAf, &GUIStyleState::m_TextColor>))
    X("TovixEngine.GUIStyleState::INTERNAL_set_textColor", (SetFiniteByRef<"INTERNAL_set_textColor", "GUIStyleState.textColor", GUIStyleState, ColorRGBAf, &GUIStyleState::m_TextColor>))

    X("TovixEngine.RectOffset::Init", Init<RectOffset>)
    X("TovixEngine.RectOffset::Cleanup", Cleanup<RectOffset>)
    OFFSET_INT("left", m_Left)
    OFFSET_INT("right", m_Right)
    OFFSET_INT("top", m_Top)
    OFFSET_INT("bottom", m_Bottom)
    X("TovixEngine.RectOffset::get_horizontal", GetHorizontal)
    X("TovixEngine.RectOffset::get_vertical", GetVertical)
    X("TovixEngine.RectOffset::INTERNAL_CALL_Add", AddOffset)
    X("TovixEngine.RectOffset::INTERNAL_CALL_Remove", RemoveOffset)

    X("TovixEngine.GUIStyle::Init", Init<GUIStyle>)
    X("TovixEngine.GUIStyle::InitCopy", InitCopyStyle)
    X("TovixEngine.GUIStyle::Cleanup", Cleanup<GUIStyle>)
    X("TovixEngine.GUIStyle::get_name", GetStyleName)
    X("TovixEngine.GUIStyle::set_name", SetStyleName)
    X("TovixEngine.GUIStyle::GetStyleStatePtr", GetStyleStatePtr)
    X("TovixEngine.GUIStyle::AssignStyleState", AssignStyleState)
    X("TovixEngine.GUIStyle::GetRectOffsetPtr", GetRectOffsetPtr)
    X("TovixEngine.GUIStyle::AssignRectOffset", AssignRectOffset)
    STYLE_INT("imagePosition", m_ImagePosition)
    STYLE_INT("alignment", m_Alignment)
    STYLE_FLAG("wordWrap", m_WordWrap)
    STYLE_INT("clipping", m_TextClipping)
    X("TovixEngine.GUIStyle::INTERNAL_get_contentOffset", (GetByRef<"INTERNAL_get_contentOffset", GUIStyle, Vector2f, &GUIStyle::m_ContentOffset>))
    X("TovixEngine.GUIStyle::INTERNAL_set_contentOffset", (SetFiniteByRef<"INTERNAL_set_contentOffset", "GUIStyle.contentOffset", GUIStyle, Vector2f, &GUIStyle::m_ContentOffset>))
    X("TovixEngine.GUIStyle::INTERNAL_get_Internal_clipOffset", (GetByRef<"INTERNAL_get_Internal_clipOffset", GUIStyle, Vector2f, &GUIStyle::m_ClipOffset>))
    X("TovixEngine.GUIStyle::INTERNAL_set_Internal_clipOffset", (SetByRef<"INTERNAL_set_Internal_clipOffset", GUIStyle, Vector2f, &GUIStyle::m_ClipOffset>))
    STYLE_FLOAT("fixedWidth", m_FixedWidth)
    STYLE_FLOAT("fixedHeight", m_FixedHeight)
    STYLE_FLAG("stretchWidth", m_StretchWidth)
    STYLE_FLAG("stretchHeight", m_StretchHeight)
    X("TovixEngine.GUIStyle::Internal_GetLineHeight", GetLineHeight)
    X("TovixEngine.GUIStyle::SetFontInternal", SetFont)
    X("TovixEngine.GUIStyle::GetFontInternal", GetFont)
    STYLE_INT("fontSize", m_FontSize)
    STYLE_INT("fontStyle", m_FontStyle)
    STYLE_FLAG("richText", m_RichText)
    X("TovixEngine.GUIStyle::Internal_Draw", Draw)
    X("TovixEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", Draw2)
    X("TovixEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel", DrawPrefixLabel)
    X("TovixEngine.GUIStyle::Internal_GetCursorFlashOffset", GetCursorFlashOffset)
    X("TovixEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor", DrawCursor)
    X("TovixEngine.GUIStyle::Internal_DrawWithTextSelection", DrawWithTextSelection)
    X("TovixEngine.GUIStyle::SetDefaultFont", SetDefaultFont)
    X("TovixEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition", GetCursorPixelPosition)
    X("TovixEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex", GetCursorStringIndex)
    X("TovixEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth", GetNumCharactersThatFitWithinWidth)
    X("TovixEngine.GUIStyle::Internal_CalcSize", CalcSize)
    X("TovixEngine.GUIStyle::Internal_CalcHeight", CalcHeight)
    X("TovixEngine.GUIStyle::Internal_CalcMinMaxWidth", CalcMinMaxWidth)
#undef X
}
