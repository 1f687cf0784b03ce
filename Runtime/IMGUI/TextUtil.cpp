/*
 * Remembers the chosen font and material as instance IDs and looks the objects up again on each
 * use, so a destroyed object reads as null instead of leaving a dangling pointer. The measuring
 * functions share one helper, which resolves the current font, asks the mesh cache for an entry
 * with fixed tab size, spacing and colour, and lets the caller read a size or caret position from
 * it.
 */
#include "Runtime/IMGUI/TextUtil.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
int gTextFont = 0;
int gDrawTextMaterial = 0;
int gDefaultTextFont = 0; // instance ID: the built-in objects may be destroyed before the process ends

const ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);
const float kMeasureTabSize = 16;

// Gives null for ID 0 and also when the ID names an object of another type.
template<class T> T* Resolve(int instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(PPtrToObject(instanceID)) : nullptr;
}

// The entry belongs to the cache, which may drop it later, so callers read from it at once and
// keep no reference.
TextMeshGenerator2& Measure(const UTF16String& text, int anchor, float wrapWidth)
{
    return TextMeshGenerator2::Get(text, GetTextFont(), anchor, kAuto, wrapWidth, kMeasureTabSize, 1.0f, false, true, kOpaqueWhite);
}
} // namespace

void LogDefaultFontMissing()
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    LogString("Couldn't load default font or font material!");
}

void SetTextFont(Font* font)
{
    gTextFont = font != nullptr ? font->GetInstanceID() : 0;
}

void SetDrawTextMaterial(Tovix::Material* material)
{
    gDrawTextMaterial = material != nullptr ? material->GetInstanceID() : 0;
}

Tovix::Material* GetDrawTextMaterial()
{
    return Resolve<Tovix::Material>(gDrawTextMaterial);
}

Font* GetTextFont()
{
    if (Font* font = Resolve<Font>(gTextFont))
        return font;
    // When the remembered default font is gone, this look-up fails and the code below fetches it
    // again.
    if (Font* cached = gDefaultTextFont != 0 ? dynamic_cast<Font*>(Object::IDToPointer(gDefaultTextFont)) : nullptr)
        return cached;
    Font* font = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf"));
    gDefaultTextFont = font != nullptr ? font->GetInstanceID() : 0;
    const bool materialFound = font != nullptr && font->GetMaterialPtr().GetInstanceID() != 0 &&
                               Resolve<Tovix::Material>(font->GetMaterialPtr().GetInstanceID()) != nullptr;
    // A missing material is only logged; the font is still returned.
    if (!materialFound)
        LogDefaultFontMissing();
    return font;
}

float CalcTextHeight(const UTF16String& text, float width)
{
    return Measure(text, kDontCare, width).GetSize().y;
}

Vector2f CalcTextSize(const UTF16String& text)
{
    // A wrap width of 0 means no word wrapping.
    return Measure(text, kDontCare, 0).GetSize();
}

Vector2f GetCursorPosition(const Rectf& rect, const UTF16String& text, int anchor, bool wordWrap, int index)
{
    return Measure(text, anchor, wordWrap ? rect.width : 0).GetCursorPosition(rect, index);
}
