// Internal calls of TovixEngine.Font: fonts made by scripts, the default
// material, the name list of dynamic fonts, the character table copied to
// and from script records, and glyph look-ups and requests.
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/GUIElementBindingsParts.h"
#include "Runtime/Export/Bindings/ScriptingCharacterInfo.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Misc/Strings/UTF16String.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Shaders/Assets/Material.h"

#include <string>
#include <vector>

namespace
{
// Each entry point checks the thread under its managed member's name, resolves the script's font
// or raises, and then works on the engine object. Data crosses in both directions by copy: names
// and character records are converted one by one between managed arrays and vectors, so a script
// that edits a returned array changes nothing until it assigns the array back. Glyphs take two
// calls, a request that caches them for a size and style and then a look-up that only reads what
// is cached. The macro list at the end ties each function to its managed name.
typedef ReadOnlyScriptingObjectOfType<Font> FontArg;

void Font_CUSTOM_Internal_CreateFont(ScriptingObjectOfType<Font> self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CreateFont");
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font), 0, kMemBaseObject, kCreateObjectDefault));
    // Reset comes before SetName, so nothing it sets can overwrite the name.
    font->Reset();
    font->SetName(name.AsUTF8().c_str());
    // The wrapper is tied to the font before AwakeFromLoad, so code run while waking already finds
    // the script object connected.
    Scripting::ConnectScriptingWrapperToObject(self.GetScriptingObject(), font);
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

MonoObject* Font_Get_Custom_PropMaterial(FontArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_material");
    const int instanceID = GetRefOrRaise(self).GetMaterialPtr().GetInstanceID();
    // The setter stores any ID untested, so the class is tested here: an ID that resolves to an
    // object of another class becomes null in the dynamic_cast instead of being handed out as a
    // material.
    return Scripting::ScriptingWrapperFor(dynamic_cast<Tovix::Material*>(PPtrToObject(instanceID)));
}

// The reference is stored as given: neither resolved nor tested for its class.
void Font_Set_Custom_PropMaterial(FontArg self, ReadOnlyScriptingObjectOfType<Tovix::Material> material)
{
    TOVIX_BINDING_MAIN_THREAD("set_material");
    GetRefOrRaise(self).SetMaterialPtr(PPtr<Material>(material.GetInstanceID()));
}

// The character is one UTF-16 unit, so a code point above U+FFFF cannot be asked for in a single
// call.
ScriptingBool Font_CUSTOM_HasCharacter(FontArg self, uint16_t character)
{
    TOVIX_BINDING_MAIN_THREAD("HasCharacter");
    return GetRefOrRaise(self).HasCharacter(character, 0, 0);
}

MonoArray* Font_Get_Custom_PropFontNames(FontArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_fontNames");
    const std::vector<std::string>& names = GetRefOrRaise(self).GetFontNames();
    // The elements are string references, hence the pointer size; the character table below stores
    // whole records in its array instead.
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().string, sizeof(MonoString*), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        Scripting::SetScriptingArrayStringElementImpl(array, int(i), scripting_string_new(names[i]));
    return array;
}

// A null array sets no names, a null element an empty name. The font is
// resolved before anything is converted, so a raise leaves nothing behind.
void Font_Set_Custom_PropFontNames(FontArg self, MonoArray* names)
{
    TOVIX_BINDING_MAIN_THREAD("set_fontNames");
    Font& font = GetRefOrRaise(self);
    std::vector<std::string> converted(scripting_array_length_safe(names));
    // A null element is skipped but keeps its place, because the vector already holds an empty
    // string there: "A", null, "B" becomes "A", "", "B".
    for (size_t i = 0; i < converted.size(); ++i)
        if (MonoString* name = Scripting::GetScriptingArrayStringElementNoRefImpl(names, int(i)))
            converted[i] = scripting_cpp_string_for(name);
    font.SetFontNames(converted);
}

MonoArray* Font_Get_Custom_PropCharacterInfo(FontArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_characterInfo");
    const Font::CharacterInfos& table = GetRefOrRaise(self).GetCharacterRects();
    // The element class and the element size must describe the same record, since the loop writes
    // whole structs straight into the array's storage.
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().characterInfo, sizeof(ScriptingCharacterInfo),
                                           table.size());
    for (size_t i = 0; i < table.size(); ++i)
        *static_cast<ScriptingCharacterInfo*>(scripting_array_element_ptr(array, int(i), sizeof(ScriptingCharacterInfo))) =
            ToScriptingCharacterInfo(table[i]);
    return array;
}

// Gives a view into the managed array, not a copy. The index is not checked against the length
// here, so callers keep it below the array's length.
const ScriptingCharacterInfo& RecordAt(MonoArray* records, size_t i)
{
    return *static_cast<const ScriptingCharacterInfo*>(scripting_array_element_ptr(records, int(i), sizeof(ScriptingCharacterInfo)));
}

// Every record is checked before anything is made: text measured with a
// non-finite or huge rectangle or advance comes out infinite. A refusal
// keeps the old table.
void Font_Set_Custom_PropCharacterInfo(FontArg self, MonoArray* records)
{
    TOVIX_BINDING_MAIN_THREAD("set_characterInfo");
    Font& font = GetRefOrRaise(self);
    const size_t count = scripting_array_length_safe(records);
    // The records are converted once to be tested and again to be stored, so no vector exists yet
    // when a raise leaves this function. The index in the message counts from zero: a bad third
    // record is reported as record 2.
    for (size_t i = 0; i < count; ++i)
        if (!FromScriptingCharacterInfo(RecordAt(records, i)).IsUsable())
            Scripting::RaiseArgumentException("Font.characterInfo: record %zu has a rectangle or width that is not finite or "
                                              "beyond -%g..%g",
                                              i, double(kMaxFontMetric), double(kMaxFontMetric));
    // A null or empty array gives a count of 0, skips both loops and so sets an empty table.
    Font::CharacterInfos table(count);
    for (size_t i = 0; i < count; ++i)
        table[i] = FromScriptingCharacterInfo(RecordAt(records, i));
    font.SetCharacterRects(table);
}

void Font_CUSTOM_RequestCharactersInTexture(FontArg self, ICallString characters, int size, int style)
{
    TOVIX_BINDING_MAIN_THREAD("RequestCharactersInTexture");
    // The font is resolved before the text is converted, so a raise for a missing font has no
    // string to leave behind.
    Font& font = GetRefOrRaise(self);
    const UTF16String units(characters.AsUTF8().c_str());
    font.CacheFontForText(units.text, units.length, size, unsigned(style), nullptr);
}

// A character missing from the texture leaves the script's record as it was.
ScriptingBool Font_CUSTOM_GetCharacterInfo(FontArg self, uint16_t character, ScriptingCharacterInfo& info, int size, int style)
{
    TOVIX_BINDING_MAIN_THREAD("GetCharacterInfo");
    Font& font = GetRefOrRaise(self);
    // Asks about this character at this size and style and does not request it here; a script
    // calls RequestCharactersInTexture with the same values beforehand.
    if (!font.HasCharacterInTexture(character, size, unsigned(style)))
        return false;
    info.index = character;
    info.size = size;
    info.style = style;
    bool flipped = false;
    // The rectangles go straight into the script's record. The flip comes back as a bool, so it
    // passes through a local and is stored as 0 or 1.
    font.GetCharacterRenderInfo(character, size, unsigned(style), info.vert, info.uv, flipped);
    info.flipped = flipped ? 1 : 0;
    info.width = font.GetCharacterWidth(character, size, unsigned(style));
    return true;
}

ScriptingBool Font_Get_Custom_PropDynamic(FontArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_dynamic");
    return GetRefOrRaise(self).IsDynamic();
}

int Font_Get_Custom_PropFontSize(FontArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_fontSize");
    return GetRefOrRaise(self).GetFontSize();
}

// Each row pairs a managed name with its function. The parameters must match the managed
// declaration, because the runtime calls through the bare address.
#define TOVIX_FONT_ICALLS(X)                                                                            \
    X("TovixEngine.Font::Internal_CreateFont", Font_CUSTOM_Internal_CreateFont)                         \
    X("TovixEngine.Font::get_material", Font_Get_Custom_PropMaterial)                                   \
    X("TovixEngine.Font::set_material", Font_Set_Custom_PropMaterial)                                   \
    X("TovixEngine.Font::HasCharacter", Font_CUSTOM_HasCharacter)                                       \
    X("TovixEngine.Font::get_fontNames", Font_Get_Custom_PropFontNames)                                 \
    X("TovixEngine.Font::set_fontNames", Font_Set_Custom_PropFontNames)                                 \
    X("TovixEngine.Font::get_characterInfo", Font_Get_Custom_PropCharacterInfo)                         \
    X("TovixEngine.Font::set_characterInfo", Font_Set_Custom_PropCharacterInfo)                         \
    X("TovixEngine.Font::RequestCharactersInTexture", Font_CUSTOM_RequestCharactersInTexture)           \
    X("TovixEngine.Font::GetCharacterInfo", Font_CUSTOM_GetCharacterInfo)                               \
    X("TovixEngine.Font::get_dynamic", Font_Get_Custom_PropDynamic)                                     \
    X("TovixEngine.Font::get_fontSize", Font_Get_Custom_PropFontSize)

TOVIX_ICALL_TABLES(FontGUIElementBindings, TOVIX_FONT_ICALLS)
} // namespace

void RegisterFontGUIElementBindings()
{
    RegisterFontGUIElementBindingsTable();
}
