// Internal calls of TovixEngine.TextMesh. Every setter goes through the
// component, which lays the text out again only on a real change; the float
// settings are checked against their ranges first. Alignment and anchor are
// kept as 16-bit values.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/GraphicsBindingAreas.h"
#include "Runtime/Export/Bindings/ScriptingColorBytes.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/IMGUI/TextLayoutLimits.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <cfloat>
#include <string>

namespace
{
// Carries the script properties of a text mesh to the native component and back. Each accessor
// takes the wrapper as a TextMeshArg, resolves it with GetRefOrRaise and forwards to one getter or
// setter, so no state is kept here. Two macros stamp out the get and set pairs of the numeric
// properties; text, font, rich text and color are written out because their values need a
// conversion of their own. The list near the end pairs script names with these functions, and the
// exported function at the bottom registers the table built from it.
typedef ReadOnlyScriptingObjectOfType<TextMesh> TextMeshArg;

MonoString* TextMesh_Get_Custom_PropText(TextMeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_text");
    // The managed string is built from the component's text within the same call, so the reference
    // is not held past the point where a setter could change the text.
    const std::string& text = GetRefOrRaise(self).GetText();
    return scripting_string_new(text);
}

void TextMesh_Set_Custom_PropText(TextMeshArg self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_text");
    // The component is resolved before the string is converted, so a bad self is dealt with before
    // any UTF-8 work is done.
    TextMesh& mesh = GetRefOrRaise(self);
    mesh.SetText(value.AsUTF8());
}

// The assigned font, else the built-in one.
MonoObject* TextMesh_Get_Custom_PropFont(TextMeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_font");
    // What is read can differ from what was written: after set_font with null, this gives the
    // built-in font and not null.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetFont());
}

// Stores the wrapper's instance ID as it is: a null font stores no font.
void TextMesh_Set_Custom_PropFont(TextMeshArg self, ReadOnlyScriptingObjectOfType<Font> font)
{
    TOVIX_BINDING_MAIN_THREAD("set_font");
    // A PPtr is made from an ID and not from an address, so the font itself is not looked up or
    // touched here.
    GetRefOrRaise(self).SetFont(PPtr<Font>(font.GetInstanceID()));
}

// Type is what scripts see, and Stored is what the value is cast to on its way into the setter.
// With int and int16_t the cast keeps the low 16 bits: 2 stays 2, while 65537 arrives as 1. The
// lower-case name is only turned into text for the binding name, so fontSize gives "get_fontSize"
// and "set_fontSize".
#define TOVIX_TEXTMESH_PROPERTY(Name, name, Type, Getter, Setter, Stored)      \
    Type TextMesh_Get_Custom_Prop##Name(TextMeshArg self)                      \
    {                                                                          \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                               \
        return Type(GetRefOrRaise(self).Getter());                             \
    }                                                                          \
    void TextMesh_Set_Custom_Prop##Name(TextMeshArg self, Type value)          \
    {                                                                          \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                               \
        GetRefOrRaise(self).Setter(Stored(value));                             \
    }
// Sizes and spacings scale every glyph's vertices: a NaN would spread to the
// mesh, and a huge one would overflow it.
#define TOVIX_TEXTMESH_FINITE_PROPERTY(Name, name, Getter, Setter, limit)      \
    float TextMesh_Get_Custom_Prop##Name(TextMeshArg self)                     \
    {                                                                          \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                               \
        return GetRefOrRaise(self).Getter();                                   \
    }                                                                          \
    void TextMesh_Set_Custom_Prop##Name(TextMeshArg self, float value)         \
    {                                                                          \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                               \
        TextMesh& mesh = GetRefOrRaise(self);                                  \
        RequireFiniteWithin("TextMesh." #name, value, limit);                  \
        mesh.Setter(value);                                                    \
    }

// The first argument becomes part of the function names, here TextMesh_Get_Custom_PropFontSize and
// TextMesh_Set_Custom_PropFontSize, which the call list below spells out; rename one and the other
// must follow. The finite kind resolves the mesh, then checks the value, and calls the setter
// last, so the check stands between the script and the component. FLT_MAX is the largest finite
// float, so as a limit it turns away no finite tab size for being too large.
TOVIX_TEXTMESH_PROPERTY(FontSize, fontSize, int, GetFontSize, SetFontSize, int)
TOVIX_TEXTMESH_PROPERTY(FontStyle, fontStyle, int, GetFontStyle, SetFontStyle, int)
TOVIX_TEXTMESH_FINITE_PROPERTY(OffsetZ, offsetZ, GetOffsetZ, SetOffsetZ, kMaxTextMeshOffsetZ)
TOVIX_TEXTMESH_PROPERTY(Alignment, alignment, int, GetAlignment, SetAlignment, int16_t)
TOVIX_TEXTMESH_PROPERTY(Anchor, anchor, int, GetAnchor, SetAnchor, int16_t)
TOVIX_TEXTMESH_FINITE_PROPERTY(CharacterSize, characterSize, GetCharacterSize, SetCharacterSize, kMaxTextMeshCharacterSize)
TOVIX_TEXTMESH_FINITE_PROPERTY(LineSpacing, lineSpacing, GetLineSpacing, SetLineSpacing, kMaxTextLineSpacing)
// The layout stops tabs at any size it cannot use.
TOVIX_TEXTMESH_FINITE_PROPERTY(TabSize, tabSize, GetTabSize, SetTabSize, FLT_MAX)
#undef TOVIX_TEXTMESH_PROPERTY
#undef TOVIX_TEXTMESH_FINITE_PROPERTY

ScriptingBool TextMesh_Get_Custom_PropRichText(TextMeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_richText");
    return GetRefOrRaise(self).GetRichText();
}

void TextMesh_Set_Custom_PropRichText(TextMeshArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_richText");
    // Comparing with zero makes a plain bool of the script's value, so 1 and 2 both turn rich text
    // on.
    GetRefOrRaise(self).SetRichText(value != 0);
}

// The color goes back through the reference parameter, not as a return value. The component holds
// bytes and scripts use floats, so a color that is set and read again can come back slightly
// changed.
void TextMesh_CUSTOM_INTERNAL_get_color(TextMeshArg self, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_color");
    value = ScriptingColorFromBytes(GetRefOrRaise(self).GetColor());
}

void TextMesh_CUSTOM_INTERNAL_set_color(TextMeshArg self, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_color");
    GetRefOrRaise(self).SetColor(ScriptingColorToBytes(value));
}

// X is applied to each pair of script name and function. The compiler catches a misspelled
// function but not a misspelled script name, which is only a string. Each line but the last needs
// its trailing backslash, so an entry added at the end also needs one on the line before it.
#define TOVIX_TEXTMESH_ICALLS(X)                                                                      \
    X("TovixEngine.TextMesh::get_text", TextMesh_Get_Custom_PropText)                                 \
    X("TovixEngine.TextMesh::set_text", TextMesh_Set_Custom_PropText)                                 \
    X("TovixEngine.TextMesh::get_font", TextMesh_Get_Custom_PropFont)                                 \
    X("TovixEngine.TextMesh::set_font", TextMesh_Set_Custom_PropFont)                                 \
    X("TovixEngine.TextMesh::get_fontSize", TextMesh_Get_Custom_PropFontSize)                         \
    X("TovixEngine.TextMesh::set_fontSize", TextMesh_Set_Custom_PropFontSize)                         \
    X("TovixEngine.TextMesh::get_fontStyle", TextMesh_Get_Custom_PropFontStyle)                       \
    X("TovixEngine.TextMesh::set_fontStyle", TextMesh_Set_Custom_PropFontStyle)                       \
    X("TovixEngine.TextMesh::get_offsetZ", TextMesh_Get_Custom_PropOffsetZ)                           \
    X("TovixEngine.TextMesh::set_offsetZ", TextMesh_Set_Custom_PropOffsetZ)                           \
    X("TovixEngine.TextMesh::get_alignment", TextMesh_Get_Custom_PropAlignment)                       \
    X("TovixEngine.TextMesh::set_alignment", TextMesh_Set_Custom_PropAlignment)                       \
    X("TovixEngine.TextMesh::get_anchor", TextMesh_Get_Custom_PropAnchor)                             \
    X("TovixEngine.TextMesh::set_anchor", TextMesh_Set_Custom_PropAnchor)                             \
    X("TovixEngine.TextMesh::get_characterSize", TextMesh_Get_Custom_PropCharacterSize)               \
    X("TovixEngine.TextMesh::set_characterSize", TextMesh_Set_Custom_PropCharacterSize)               \
    X("TovixEngine.TextMesh::get_lineSpacing", TextMesh_Get_Custom_PropLineSpacing)                   \
    X("TovixEngine.TextMesh::set_lineSpacing", TextMesh_Set_Custom_PropLineSpacing)                   \
    X("TovixEngine.TextMesh::get_tabSize", TextMesh_Get_Custom_PropTabSize)                           \
    X("TovixEngine.TextMesh::set_tabSize", TextMesh_Set_Custom_PropTabSize)                           \
    X("TovixEngine.TextMesh::get_richText", TextMesh_Get_Custom_PropRichText)                         \
    X("TovixEngine.TextMesh::set_richText", TextMesh_Set_Custom_PropRichText)                         \
    X("TovixEngine.TextMesh::INTERNAL_get_color", TextMesh_CUSTOM_INTERNAL_get_color)                 \
    X("TovixEngine.TextMesh::INTERNAL_set_color", TextMesh_CUSTOM_INTERNAL_set_color)

// Has to follow the functions it names. The first argument is also the middle of
// RegisterTextMeshGraphicsBindingsTable, which the export below calls.
TOVIX_ICALL_TABLES(TextMeshGraphicsBindings, TOVIX_TEXTMESH_ICALLS)
} // namespace

// The one function here outside the unnamed namespace, and so the only way for other code to reach
// these bindings by name.
void ExportTextMeshGraphicsBindings()
{
    RegisterTextMeshGraphicsBindingsTable();
}
