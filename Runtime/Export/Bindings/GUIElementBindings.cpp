// Internal calls of the screen-space GUI elements: hit tests and screen
// rectangles of GUIElement (the window stands for a missing camera), the GUI
// layer's hit test, and the properties of GUIText and GUITexture. Setters
// store what they are given; the text layout is looked up at every draw.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUICoordinateLimits.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/GUIElementBindingsParts.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/TextLayoutLimits.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Shaders/Assets/Material.h"

#include <cfloat>

namespace
{
// These aliases name the argument types in the signatures below. A self argument goes through
// GetRefOrRaise, which raises when there is no native object behind it.
typedef ReadOnlyScriptingObjectOfType<GUIElement> GUIElementArg;
typedef ReadOnlyScriptingObjectOfType<GUILayer> GUILayerArg;
typedef ReadOnlyScriptingObjectOfType<GUIText> GUITextArg;
typedef ReadOnlyScriptingObjectOfType<GUITexture> GUITextureArg;
// Used for optional arguments: callers take GetPtr() and let a null camera through, where a self
// argument would raise.
typedef ReadOnlyScriptingObjectOfType<Camera> CameraArg;

// ---- GUIElement

ScriptingBool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(GUIElementArg self, const Vector3f& screenPosition, CameraArg camera)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_HitTest");
    // The element is resolved before the camera is looked at, so a destroyed element raises
    // whatever camera was passed.
    GUIElement& element = GetRefOrRaise(self);
    // Only x and y count: a position of (120, 45, 10) is tested as (120, 45). The rectangle is the
    // camera's, or the window's when the pointer is null.
    return element.HitTest(Vector2f(screenPosition.x, screenPosition.y), GetCameraOrWindowRect(camera.GetPtr()));
}

void GUIElement_CUSTOM_INTERNAL_CALL_GetScreenRect(GUIElementArg self, CameraArg camera, Rectf& rect)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_GetScreenRect");
    GUIElement& element = GetRefOrRaise(self);
    // Uses the same rectangle rule as the hit test, so both agree on where the element lies for a
    // given camera. The output is written only once the element is resolved.
    rect = element.GetScreenRect(GetCameraOrWindowRect(camera.GetPtr()));
}

// ---- GUILayer

MonoObject* GUILayer_CUSTOM_INTERNAL_CALL_HitTest(GUILayerArg self, const Vector3f& screenPosition)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_HitTest");
    // Takes no camera, unlike the element's own hit test. The answer is an object and not a flag:
    // the script receives the wrapper of whatever element the layer reports.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).HitTest(Vector2f(screenPosition.x, screenPosition.y)));
}

// ---- GUIText

MonoString* GUIText_Get_Custom_PropText(GUITextArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_text");
    // A reference to the component's own string, so no native copy is made; the managed string is
    // built from it before control goes back to the script.
    const std::string& text = GetRefOrRaise(self).GetText();
    return scripting_string_new(text);
}

void GUIText_Set_Custom_PropText(GUITextArg self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_text");
    // Resolved before the text is converted, so a missing component raises while no native string
    // is alive.
    GUIText& text = GetRefOrRaise(self);
    text.SetText(value.AsUTF8());
}

MonoObject* GUIText_Get_Custom_PropMaterial(GUITextArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_material");
    // Asks for the instantiated material and not simply for the one last set, so the object a
    // script reads back need not be the one it assigned.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetInstantiatedMaterial());
}

void GUIText_Set_Custom_PropMaterial(GUITextArg self, ReadOnlyScriptingObjectOfType<Tovix::Material> value)
{
    TOVIX_BINDING_MAIN_THREAD("set_material");
    // A missing material is passed on as a null pointer and does not raise; only a missing GUIText
    // does.
    GetRefOrRaise(self).SetMaterial(value.GetPtr());
}

void GUIText_CUSTOM_Internal_GetPixelOffset(GUITextArg self, Vector2f& output)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetPixelOffset");
    // The accessor's value is copied out, so changing the vector in script has no effect until it
    // is set again.
    output = GetRefOrRaise(self).GetPixelOffset();
}

void GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset(GUITextArg self, const Vector2f& offset)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_SetPixelOffset");
    // Pixels, as a GUI's: within the GUI's coordinate range.
    RequireFiniteWithin("GUIText.pixelOffset", offset, kMaxGUICoordinate);
    // The value was checked before the component is resolved, so a refused offset leaves the old
    // one in place.
    GetRefOrRaise(self).SetPixelOffset(offset);
}

MonoObject* GUIText_Get_Custom_PropFont(GUITextArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_font");
    // Wraps whatever GetFont answers, so the result is the component's font reference as it stands
    // now.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetFont());
}

void GUIText_Set_Custom_PropFont(GUITextArg self, ReadOnlyScriptingObjectOfType<Font> value)
{
    TOVIX_BINDING_MAIN_THREAD("set_font");
    // Passed by instance ID and not by pointer: the font is not resolved here, unlike the
    // material, whose setter takes the pointer.
    GetRefOrRaise(self).SetFont(PPtr<Font>(value.GetInstanceID()));
}

// The plain properties: a getter and a setter over one accessor pair each.
#define TOVIX_GUITEXT_PROPERTY(Name, name, Type, Getter, Setter)            \
    Type GUIText_Get_Custom_Prop##Name(GUITextArg self)                      \
    {                                                                        \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                             \
        return Type(GetRefOrRaise(self).Getter());                           \
    }                                                                        \
    void GUIText_Set_Custom_Prop##Name(GUITextArg self, Type value)          \
    {                                                                        \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                             \
        GetRefOrRaise(self).Setter(value);                                   \
    }

// This row makes GUIText_Get_Custom_PropAlignment and GUIText_Set_Custom_PropAlignment. The
// capitalised name goes into the functions, the lower-case one into the thread check. The getter
// converts to the managed type with Type(...), and the setter hands the number on without a range
// check.
TOVIX_GUITEXT_PROPERTY(Alignment, alignment, int, GetAlignment, SetAlignment)
TOVIX_GUITEXT_PROPERTY(Anchor, anchor, int, GetAnchor, SetAnchor)
TOVIX_GUITEXT_PROPERTY(FontSize, fontSize, int, GetFontSize, SetFontSize)
TOVIX_GUITEXT_PROPERTY(FontStyle, fontStyle, int, GetFontStyle, SetFontStyle)
TOVIX_GUITEXT_PROPERTY(RichText, richText, ScriptingBool, GetRichText, SetRichText)
#undef TOVIX_GUITEXT_PROPERTY

// Spacings lay out every line after the first: a NaN would spread to all of
// them, and a huge line spacing would overflow them.
#define TOVIX_GUITEXT_FINITE_PROPERTY(Name, name, Getter, Setter, limit)    \
    float GUIText_Get_Custom_Prop##Name(GUITextArg self)                     \
    {                                                                        \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                             \
        return GetRefOrRaise(self).Getter();                                 \
    }                                                                        \
    void GUIText_Set_Custom_Prop##Name(GUITextArg self, float value)         \
    {                                                                        \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                             \
        GUIText& text = GetRefOrRaise(self);                                 \
        RequireFiniteWithin("GUIText." #name, value, limit);                 \
        text.Setter(value);                                                  \
    }
TOVIX_GUITEXT_FINITE_PROPERTY(LineSpacing, lineSpacing, GetLineSpacing, SetLineSpacing, kMaxTextLineSpacing)
// The layout stops tabs at any size it cannot use.
TOVIX_GUITEXT_FINITE_PROPERTY(TabSize, tabSize, GetTabSize, SetTabSize, FLT_MAX)
#undef TOVIX_GUITEXT_FINITE_PROPERTY

void GUIText_CUSTOM_INTERNAL_get_color(GUITextArg self, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_color");
    // Copied out through the reference after the component is resolved.
    value = GetRefOrRaise(self).GetColor();
}

void GUIText_CUSTOM_INTERNAL_set_color(GUITextArg self, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_color");
    GetRefOrRaise(self).SetColor(value);
}

// ---- GUITexture

void GUITexture_CUSTOM_INTERNAL_get_color(GUITextureArg self, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_color");
    // Each colour getter is registered under its own class name, so the same managed method name
    // can serve GUIText and GUITexture.
    value = GetRefOrRaise(self).GetColor();
}

void GUITexture_CUSTOM_INTERNAL_set_color(GUITextureArg self, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_color");
    // Resolved first, so a destroyed texture object raises for itself and not for the colour.
    GUITexture& texture = GetRefOrRaise(self);
    // A NaN or infinite component is refused before SetColor runs, so the old colour stays. Finite
    // values outside 0..1 pass.
    RequireFinite("GUITexture.color", value);
    texture.SetColor(value);
}

MonoObject* GUITexture_Get_Custom_PropTexture(GUITextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_texture");
    // The texture comes back as the script object that stands for it, not as a copy of its pixels.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetTexture());
}

void GUITexture_Set_Custom_PropTexture(GUITextureArg self, ReadOnlyScriptingObjectOfType<Tovix::Texture> value)
{
    TOVIX_BINDING_MAIN_THREAD("set_texture");
    // A null texture is a valid argument: it is handed on as a null pointer, and only a missing
    // GUITexture raises.
    GetRefOrRaise(self).SetTexture(value.GetPtr());
}

void GUITexture_CUSTOM_INTERNAL_get_pixelInset(GUITextureArg self, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_pixelInset");
    // All four numbers come out together as one rectangle.
    value = GetRefOrRaise(self).GetPixelInset();
}

void GUITexture_CUSTOM_INTERNAL_set_pixelInset(GUITextureArg self, const Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_pixelInset");
    // The order is the reverse of the pixel offset setter: here a missing component raises before
    // a bad value does.
    GUITexture& texture = GetRefOrRaise(self);
    // Corners are sums of these: within the GUI's coordinate range.
    for (float component : {value.x, value.y, value.width, value.height})
        RequireFiniteInRange("GUITexture.pixelInset", component, -kMaxGUICoordinate, kMaxGUICoordinate);
    // Set in one step after the loop, so a rectangle with three good components and one bad one
    // changes nothing.
    texture.SetPixelInset(value);
}

// A new RectOffset that owns a new record of the four borders. The record
// is attached before the texture is resolved, so a raise leaves it to the
// script object's finaliser instead of leaking it.
MonoObject* GUITexture_Get_Custom_PropBorder(GUITextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_border");
    // Only the managed object exists at this point. Its record is made and attached by hand in the
    // next two lines.
    MonoObject* offsets = scripting_object_new(GetScriptingManager().GetCommonClasses().rectOffset);
    // Holds the borders as plain fields, which are filled once the texture is known.
    RectOffset* record = new RectOffset();
    NativeRecordSlot<RectOffset>(offsets) = record;
    // Can raise, and that is why it stands after the record is attached and not at the top as in
    // the other getters.
    const GUITexture& texture = GetRefOrRaise(self);
    // The borders are copied into the new record. A script that then changes the left border of
    // the returned object changes only that copy; the texture follows when the object is assigned
    // back through set_border.
    record->m_Left = texture.GetLeftBorder();
    record->m_Right = texture.GetRightBorder();
    record->m_Top = texture.GetTopBorder();
    record->m_Bottom = texture.GetBottomBorder();
    // Each read returns a new object, so two reads of the property are never the same reference.
    return offsets;
}

void GUITexture_Set_Custom_PropBorder(GUITextureArg self, MonoObject* offsets)
{
    TOVIX_BINDING_MAIN_THREAD("set_border");
    // Resolved before self: a null or disposed RectOffset raises first, and the texture keeps its
    // borders.
    const RectOffset& record = NativeRecordOrRaise<RectOffset>(offsets);
    // Only the four numbers are handed over, in the order left, right, top, bottom, and the
    // script's object keeps its record. Swapped arguments would not be caught by the compiler, as
    // the fields are used alike.
    GetRefOrRaise(self).SetBorders(record.m_Left, record.m_Right, record.m_Top, record.m_Bottom);
}

// Each row pairs a managed name with its function, including the ones that the property macros
// generate, such as the tabSize pair. A property added above stays unknown to scripts until it has
// its rows here. Every row but the last ends in a backslash, which a new last row has to respect.
#define TOVIX_GUIELEMENT_ICALLS(X)                                                                        \
    X("TovixEngine.GUIElement::INTERNAL_CALL_HitTest", GUIElement_CUSTOM_INTERNAL_CALL_HitTest)           \
    X("TovixEngine.GUIElement::INTERNAL_CALL_GetScreenRect", GUIElement_CUSTOM_INTERNAL_CALL_GetScreenRect) \
    X("TovixEngine.GUILayer::INTERNAL_CALL_HitTest", GUILayer_CUSTOM_INTERNAL_CALL_HitTest)               \
    X("TovixEngine.GUIText::get_text", GUIText_Get_Custom_PropText)                                       \
    X("TovixEngine.GUIText::set_text", GUIText_Set_Custom_PropText)                                       \
    X("TovixEngine.GUIText::get_material", GUIText_Get_Custom_PropMaterial)                               \
    X("TovixEngine.GUIText::set_material", GUIText_Set_Custom_PropMaterial)                               \
    X("TovixEngine.GUIText::Internal_GetPixelOffset", GUIText_CUSTOM_Internal_GetPixelOffset)             \
    X("TovixEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset", GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset) \
    X("TovixEngine.GUIText::get_font", GUIText_Get_Custom_PropFont)                                       \
    X("TovixEngine.GUIText::set_font", GUIText_Set_Custom_PropFont)                                       \
    X("TovixEngine.GUIText::get_alignment", GUIText_Get_Custom_PropAlignment)                             \
    X("TovixEngine.GUIText::set_alignment", GUIText_Set_Custom_PropAlignment)                             \
    X("TovixEngine.GUIText::get_anchor", GUIText_Get_Custom_PropAnchor)                                   \
    X("TovixEngine.GUIText::set_anchor", GUIText_Set_Custom_PropAnchor)                                   \
    X("TovixEngine.GUIText::get_lineSpacing", GUIText_Get_Custom_PropLineSpacing)                         \
    X("TovixEngine.GUIText::set_lineSpacing", GUIText_Set_Custom_PropLineSpacing)                         \
    X("TovixEngine.GUIText::get_tabSize", GUIText_Get_Custom_PropTabSize)                                 \
    X("TovixEngine.GUIText::set_tabSize", GUIText_Set_Custom_PropTabSize)                                 \
    X("TovixEngine.GUIText::get_fontSize", GUIText_Get_Custom_PropFontSize)                               \
    X("TovixEngine.GUIText::set_fontSize", GUIText_Set_Custom_PropFontSize)                               \
    X("TovixEngine.GUIText::get_fontStyle", GUIText_Get_Custom_PropFontStyle)                             \
    X("TovixEngine.GUIText::set_fontStyle", GUIText_Set_Custom_PropFontStyle)                             \
    X("TovixEngine.GUIText::get_richText", GUIText_Get_Custom_PropRichText)                               \
    X("TovixEngine.GUIText::set_richText", GUIText_Set_Custom_PropRichText)                               \
    X("TovixEngine.GUIText::INTERNAL_get_color", GUIText_CUSTOM_INTERNAL_get_color)                       \
    X("TovixEngine.GUIText::INTERNAL_set_color", GUIText_CUSTOM_INTERNAL_set_color)                       \
    X("TovixEngine.GUITexture::INTERNAL_get_color", GUITexture_CUSTOM_INTERNAL_get_color)                 \
    X("TovixEngine.GUITexture::INTERNAL_set_color", GUITexture_CUSTOM_INTERNAL_set_color)                 \
    X("TovixEngine.GUITexture::get_texture", GUITexture_Get_Custom_PropTexture)                           \
    X("TovixEngine.GUITexture::set_texture", GUITexture_Set_Custom_PropTexture)                           \
    X("TovixEngine.GUITexture::INTERNAL_get_pixelInset", GUITexture_CUSTOM_INTERNAL_get_pixelInset)       \
    X("TovixEngine.GUITexture::INTERNAL_set_pixelInset", GUITexture_CUSTOM_INTERNAL_set_pixelInset)       \
    X("TovixEngine.GUITexture::get_border", GUITexture_Get_Custom_PropBorder)                             \
    X("TovixEngine.GUITexture::set_border", GUITexture_Set_Custom_PropBorder)

// Must follow the list and all the functions it names, since the expansion refers to them. The
// first argument supplies the name used in RegisterGUIElementBindingsTable.
TOVIX_ICALL_TABLES(GUIElementBindings, TOVIX_GUIELEMENT_ICALLS)
} // namespace

// The only function here with external linkage; the rest is private and reached through the table.
void ExportGUIElementBindings()
{
    // Registers the rows listed above.
    RegisterGUIElementBindingsTable();
    // The font and text generator calls have registration functions of their own. Calling them
    // here means that one export call covers the three groups.
    RegisterFontGUIElementBindings();
    RegisterTextGeneratorGUIElementBindings();
}
