/*
 * Makes one skin object from a table of style rows and hands it to a serialized file writer.
 * AddGameSkin creates a temporary script asset for the GUISkin class and a behaviour that uses it.
 * It then walks kStyles: StyleField finds the native record behind a row's field in the managed
 * instance, and FillStyle overwrites that record. Images are looked up by name in the caller's
 * resource rows and become references made by the writer. The skin is added only when every row
 * succeeded, and both temporary objects are destroyed before the return.
 */
#include "Tools/DataFolderWriter/GameSkin.h"

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Goes unchanged into m_TextClipping; the rows that do not use it give 0.
const int kTextClip = 1;

// One style of the skin: its field, its stored name, the images of its
// normal, hover, active, focused, on-normal, on-hover and on-active states
// (null: none) and its metrics.
struct StyleRow
{
    const char* field;
    const char* name;
    // The order must match the `states` array in FillStyle, which is indexed in step with this
    // one. A row may list fewer than seven: the rest become null, so box sets only its normal
    // image.
    const char* images[7];
    RectOffset border, margin, padding, overflow;
    int alignment;
    bool wordWrap;
    int clipping;
    float fixedWidth, fixedHeight;
    bool stretchWidth, stretchHeight;
    Vector2f contentOffset;
};

// Joins adjacent literals, so IMG("box.png") is "GameSkin/box.png". The result must equal a
// resource row's name exactly, case included.
#define IMG(n) "GameSkin/" n
// These two stand before kStyles because its rows copy them, and objects in one source file are
// initialised in the order of their definition.
const RectOffset kNone = {};
const Vector2f kNoOffset(0.0f, 0.0f);

// The values are positional, so a new member of StyleRow must be added at the same place in each
// row. `field` has to name a field of the class given to AddGameSkin: one that is not found makes
// the whole skin fail. In textfield the third image is null, so active has no image, while focused
// and on-normal share "textfield on.png".
const StyleRow kStyles[] = {
    {"m_box", "box", {IMG("box.png")}, {6, 6, 6, 6}, {4, 4, 4, 4}, {4, 4, 4, 4}, kNone, kUpperCenter, false, 0, 0, 0, true, false, kNoOffset},
    {"m_label", "label", {}, kNone, {4, 4, 4, 4}, {0, 0, 3, 3}, kNone, kUpperLeft, true, 0, 0, 0, true, false, kNoOffset},
    {"m_textField", "textfield", {IMG("textfield.png"), IMG("textfield hover.png"), nullptr, IMG("textfield on.png"), IMG("textfield on.png")},
     {3, 3, 3, 3}, {4, 4, 2, 2}, {3, 3, 3, 3}, kNone, kUpperLeft, false, kTextClip, 0, 0, true, false, kNoOffset},
    {"m_textArea", "textarea", {IMG("textfield.png"), IMG("textfield hover.png"), nullptr, IMG("textfield on.png"), IMG("textfield on.png")},
     {3, 3, 3, 3}, {4, 4, 4, 4}, {3, 3, 3, 3}, kNone, kUpperLeft, true, kTextClip, 0, 0, true, false, kNoOffset},
    {"m_button", "button",
     {IMG("button.png"), IMG("button hover.png"), IMG("button active.png"), nullptr, IMG("button on.png"), IMG("button on hover.png"), IMG("button active.png")},
     {6, 6, 6, 4}, {4, 4, 4, 4}, {6, 6, 3, 3}, kNone, kMiddleCenter, false, 0, 0, 0, true, false, kNoOffset},
    {"m_toggle", "toggle",
     {IMG("toggle.png"), IMG("toggle hover.png"), IMG("toggle active.png"), nullptr, IMG("toggle on.png"), IMG("toggle on hover.png"), IMG("toggle on active.png")},
     {14, 0, 14, 0}, {4, 4, 4, 4}, {15, 0, 3, 0}, {-1, 0, -4, 0}, kUpperLeft, false, 0, 0, 0, true, false, kNoOffset},
    {"m_window", "window", {IMG("window.png"), nullptr, nullptr, nullptr, IMG("window on.png")},
     {8, 8, 18, 8}, {0, 0, 0, 0}, {8, 8, 18, 8}, {7, 7, 4, 10}, kUpperCenter, false, 0, 0, 0, true, false, Vector2f(0.0f, -18.0f)},
    {"m_horizontalSlider", "horizontalslider", {IMG("horizontalslider.png")},
     {3, 3, 0, 0}, {4, 4, 4, 4}, {-1, -1, 0, 0}, {-1, -1, -4, -4}, kUpperLeft, false, kTextClip, 0, 12, true, false, kNoOffset},
    {"m_horizontalSliderThumb", "horizontalsliderthumb",
     {IMG("slider thumb.png"), IMG("slidert humb hover.png"), IMG("slider thumb active.png")},
     {4, 4, 0, 0}, kNone, {7, 7, 0, 0}, {-1, -1, 0, 0}, kUpperLeft, false, kTextClip, 0, 12, true, false, kNoOffset},
    {"m_verticalSlider", "verticalslider", {IMG("verticalslider.png")},
     {0, 0, 3, 3}, {4, 4, 4, 4}, {0, 0, -1, -1}, {-4, -4, -1, -1}, kUpperLeft, false, kTextClip, 12, 0, false, true, kNoOffset},
    {"m_verticalSliderThumb", "verticalsliderthumb",
     {IMG("slider thumb.png"), IMG("slidert humb hover.png"), IMG("slider thumb active.png")},
     {0, 0, 4, 4}, kNone, {0, 0, 7, 7}, {0, 0, -1, -1}, kUpperLeft, false, kTextClip, 12, 0, false, true, kNoOffset},
    {"m_horizontalScrollbar", "horizontalscrollbar", {IMG("horizontal scrollbar.png")},
     {9, 9, 0, 0}, {4, 4, 1, 4}, kNone, kNone, kUpperLeft, false, kTextClip, 0, 15, true, false, kNoOffset},
    {"m_horizontalScrollbarThumb", "horizontalscrollbarthumb", {IMG("horizontal scrollbar thumb.png")},
     {6, 6, 6, 6}, kNone, {6, 6, 0, 0}, {0, 0, -1, 1}, kUpperLeft, false, kTextClip, 0, 13, true, false, kNoOffset},
    {"m_horizontalScrollbarLeftButton", "horizontalscrollbarleftbutton", {}, kNone, kNone, kNone, kNone, kUpperLeft, false, kTextClip, 0, 0, true, false, kNoOffset},
    {"m_horizontalScrollbarRightButton", "horizontalscrollbarrightbutton", {}, kNone, kNone, kNone, kNone, kUpperLeft, false, kTextClip, 0, 0, true, false, kNoOffset},
    {"m_verticalScrollbar", "verticalscrollbar", {IMG("vertical scrollbar.png")},
     {0, 0, 9, 9}, {1, 4, 4, 4}, {0, 0, 1, 1}, kNone, kUpperLeft, false, kTextClip, 15, 0, false, true, kNoOffset},
    {"m_verticalScrollbarThumb", "verticalscrollbarthumb", {IMG("vertical scrollbar thumb.png")},
     {6, 6, 6, 6}, kNone, {0, 0, 6, 6}, {-1, -1, -1, -1}, kUpperLeft, false, kTextClip, 15, 0, false, true, kNoOffset},
    {"m_verticalScrollbarUpButton", "verticalscrollbarupbutton", {}, kNone, kNone, kNone, kNone, kUpperLeft, false, kTextClip, 0, 0, true, false, kNoOffset},
    {"m_verticalScrollbarDownButton", "verticalscrollbardownbutton", {}, kNone, kNone, kNone, kNone, kUpperLeft, false, kTextClip, 0, 0, true, false, kNoOffset},
    {"m_ScrollView", "scrollview", {}, kNone, kNone, kNone, kNone, kUpperLeft, false, 0, 0, 0, true, false, kNoOffset},
};
#undef IMG

// Light text on the skin's dark panels; white while hovered or pressed.
const ColorRGBAf kText(0.9f, 0.9f, 0.9f, 1.0f);
const ColorRGBAf kBrightText(1.0f, 1.0f, 1.0f, 1.0f);

// Takes the first texture row of that name; a resource of another class with the same name is
// passed over. 0 means not found, so a usable row needs a nonzero file ID.
int FileIDOfImage(const std::vector<BuiltinResourceManager::Resource>& rows, const char* name)
{
    for (const BuiltinResourceManager::Resource& row : rows)
        if (row.classID == ClassID(Texture2D) && std::strcmp(row.name, name) == 0)
            return row.fileID;
    return 0;
}

// On a missing image it logs the name and returns false at once, leaving the record half filled:
// the name and earlier states are set, the metrics are not. The caller must then not store it.
bool FillStyle(GUIStyle& style, const StyleRow& row, SerializedFileWriter& writer,
               const std::vector<BuiltinResourceManager::Resource>& rows)
{
    // Starts from a default record, so nothing the instance held before survives in members the
    // row does not set.
    style = GUIStyle();
    style.m_Name = row.name;
    GUIStyleState* states[7] = {&style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused,
                                &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive};
    for (int i = 0; i < 7; ++i)
    {
        // Indices 0 and 4 are normal and on-normal; the other five, focused included, get the
        // bright text. This comes before the image test so that a state without an image still
        // gets its colour.
        states[i]->m_TextColor = i == 0 || i == 4 ? kText : kBrightText;
        if (row.images[i] == nullptr)
            continue;
        const int fileID = FileIDOfImage(rows, row.images[i]);
        if (fileID == 0)
        {
            ErrorString((std::string("The skin image ") + row.images[i] + " has no row in the built-in table").c_str());
            return false;
        }
        states[i]->m_Background = PPtr<Texture2D>(writer.ReferenceTo(0, fileID));
    }
    // The table has no on-focused column, so the state is copied. It must follow the loop, which
    // fills on-normal at index 4; the copy brings kText with it, not the bright colour.
    style.m_OnFocused = style.m_OnNormal;
    style.m_Border = row.border;
    style.m_Margin = row.margin;
    style.m_Padding = row.padding;
    style.m_Overflow = row.overflow;
    style.m_Alignment = row.alignment;
    style.m_WordWrap = row.wordWrap ? 1 : 0;
    style.m_TextClipping = row.clipping;
    style.m_FixedWidth = row.fixedWidth;
    style.m_FixedHeight = row.fixedHeight;
    style.m_StretchWidth = row.stretchWidth ? 1 : 0;
    style.m_StretchHeight = row.stretchHeight ? 1 : 0;
    style.m_ContentOffset = row.contentOffset;
    return true;
}

// The record behind the style wrapper in the instance's field.
GUIStyle* StyleField(MonoObject* instance, MonoClass* klass, const char* field)
{
    // `klass` must be the class of `instance`, or the offset below would point at unrelated
    // memory.
    MonoClassField* info = scripting_class_get_field_from_name(klass, field);
    if (info == nullptr)
        return nullptr;
    // The offset is added to the object's own address, so it has to count the object header, as
    // Mono's field offsets do. The field must hold a reference, since its content is read as an
    // object pointer.
    MonoObject* wrapper = *reinterpret_cast<MonoObject**>(reinterpret_cast<char*>(instance) + scripting_field_get_offset(info));
    return NativeRecordOf<GUIStyle>(wrapper);
}
} // namespace

// Null when there is no script manager yet.
MonoClass* FindGUISkinClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetMonoClass("GUISkin", "TovixEngine") : nullptr;
}

void FillGUISkinScript(MonoScript& script, MonoClass* klass)
{
    script.Init(klass);
    script.Rebuild(klass);
}

// Returns true only if the skin was added to the writer. The script asset itself is not added
// here, only referred to by its ID.
bool AddGameSkin(SerializedFileWriter& writer, MonoClass* klass, const std::vector<BuiltinResourceManager::Resource>& rows)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript), 0, kMemBaseObject, kCreateObjectDefault));
    DazuRavodorud* skin =
        static_cast<DazuRavodorud*>(Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
    // One object may be made and the other not. The block is then skipped without a message, and
    // the one that exists is still destroyed below.
    bool ok = script != nullptr && skin != nullptr;
    if (ok)
    {
        script->Reset();
        FillGUISkinScript(*script, klass);
        // Must come before AddObject: it ties the temporary script's instance ID to the fixed file
        // ID, under which the skin's script reference is to be stored.
        writer.MapInstanceID(script->GetInstanceID(), 0, kBuiltinGUISkinScriptID);
        skin->Reset();
        // The script is filled from the class first and set here before the instance is asked for,
        // as the instance depends on it.
        skin->SetScript(PPtr<MonoScript>(script));
        MonoObject* instance = skin->GetInstance();
        ok = instance != nullptr;
        for (const StyleRow& row : kStyles)
        {
            // Once `ok` is false it stays false: the style is null for the remaining rows, so the
            // loop runs out without touching the instance, which may itself be null.
            GUIStyle* style = ok ? StyleField(instance, klass, row.field) : nullptr;
            ok = style != nullptr && FillStyle(*style, row, writer, rows);
        }
        if (!ok)
            ErrorString("The built-in skin could not be made from the GUISkin class");
        // The short circuit keeps a partly filled skin out of the file.
        ok = ok && writer.AddObject(*skin, kBuiltinGameSkinID);
    }
    // The skin goes before the script it refers to.
    if (skin != nullptr)
        DestroySingleObject(skin);
    if (script != nullptr)
        DestroySingleObject(script);
    return ok;
}
