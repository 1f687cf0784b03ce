// Internal calls of TovixEngine.Sprite, TovixEngine.Sprites.DataUtility and
// TovixEngine.SpriteRenderer: creating sprites from textures, reading their
// rectangles, packing and UVs, and a renderer's sprite and colour.
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteUtility.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<Sprite> SpriteArg;
typedef ReadOnlyScriptingObjectOfType<Texture2D> Texture2DArg;
typedef ReadOnlyScriptingObjectOfType<SpriteRenderer> SpriteRendererArg;

const uint32_t kPackedWithTightPacking = kSpritePackedBit; // bits 0-1 = 01
const uint32_t kPackingBits = kSpritePackedBit | kSpritePackingModeBit;

bool IsTightPacked(const Sprite& sprite)
{
    return (sprite.GetRenderData().settingsRaw & kPackingBits) == kPackedWithTightPacking;
}

uint32_t PackedSettingsOrRaise(const Sprite& sprite)
{
    const uint32_t settings = sprite.GetRenderData().settingsRaw;
    if ((settings & kSpritePackedBit) == 0)
        Scripting::RaiseMonoException("Sprite is not packed.");
    return settings;
}

MonoObject* Sprite_CUSTOM_INTERNAL_CALL_Create(Texture2DArg texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                                               unsigned int extrude, int meshType, const Vector4f& border)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Create");
    if (texture.IsNull() || texture.GetInstanceID() == 0)
        return nullptr;
    Texture2D& tex = GetRefOrRaise(texture);
    const int width = tex.GetDataWidth(), height = tex.GetDataHeight();
    // Written so that NaN fails: a non-finite rectangle, pivot or border
    // would give NaN geometry and bounds.
    const bool finite = IsFinite(Vector4f(rect.x, rect.y, rect.width, rect.height)) && IsFinite(pivot) && IsFinite(border);
    if (!finite || rect.x + rect.width > float(width) || rect.y + rect.height > float(height))
        Scripting::RaiseArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", rect.x, rect.y, rect.width,
                                          rect.height, width, height);
    // The vertices are divided by it: none would be finite.
    if (!(pixelsPerUnit > 0.0f))
    {
        ErrorString(Format("Could not create sprite: pixels per unit must be larger than 0 (it is %f).", pixelsPerUnit).c_str());
        return nullptr;
    }
    // Finite, yet so small (or the pivot so far out) that the sprite's size
    // or its bounds would overflow: the scale is blamed when the centre pivot
    // fails too, else the pivot, as the rectangle is.
    if (!IsUsableSpriteGeometry(rect, Vector2f(0.0f, 0.0f), pixelsPerUnit))
    {
        ErrorString(Format("Could not create sprite: pixels per unit %g makes a %gx%g sprite larger than %g units.", pixelsPerUnit,
                           rect.width, rect.height, double(kMaxSpriteExtent))
                        .c_str());
        return nullptr;
    }
    if (!IsUsableSpriteGeometry(rect, PivotToSpriteOffset(rect, pivot), pixelsPerUnit))
        Scripting::RaiseArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", rect.x, rect.y, rect.width,
                                          rect.height, width, height);
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(ClassID(Sprite), 0, kMemBaseObject, kCreateObjectDefault));
    sprite->Reset();
    sprite->Initialize(&tex, rect, pivot, pixelsPerUnit, extrude, meshType == kSpriteMeshTypeTight ? kSpriteMeshTypeTight : kSpriteMeshTypeFullRect,
                       border);
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return Scripting::ScriptingWrapperFor(sprite);
}

void Sprite_Get_Custom_PropBounds(SpriteArg self, AABB& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_bounds");
    value = GetRefOrRaise(self).GetBounds(Vector2f(0.0f, 0.0f));
}

void Sprite_Get_Custom_PropRect(SpriteArg self, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_rect");
    value = GetRefOrRaise(self).GetRect();
}

float Sprite_Get_Custom_PropPixelsPerUnit(SpriteArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_pixelsPerUnit");
    return GetRefOrRaise(self).GetPixelsToUnits();
}

MonoObject* Sprite_Get_Custom_PropTexture(SpriteArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_texture");
    Texture2D* texture = GetRefOrRaise(self).GetRenderData().texture;
    return Scripting::ScriptingWrapperFor(texture);
}

void Sprite_Get_Custom_PropTextureRect(SpriteArg self, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_textureRect");
    const Sprite& sprite = GetRefOrRaise(self);
    if (IsTightPacked(sprite))
        Scripting::RaiseMonoException("Sprite is not rectangle-packed. TextureRect is invalid.");
    value = sprite.GetRenderData().textureRect;
}

void Sprite_CUSTOM_Internal_GetTextureRectOffset(SpriteArg self, Vector2f& output)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetTextureRectOffset");
    const Sprite& sprite = GetRefOrRaise(self);
    if (IsTightPacked(sprite))
        Scripting::RaiseMonoException("Sprite is not rectangle-packed. TextureRectOffset is invalid.");
    output = sprite.GetRenderData().textureRectOffset;
}

ScriptingBool Sprite_Get_Custom_PropPacked(SpriteArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_packed");
    return (GetRefOrRaise(self).GetRenderData().settingsRaw & kSpritePackedBit) != 0;
}

int Sprite_Get_Custom_PropPackingMode(SpriteArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_packingMode");
    return (PackedSettingsOrRaise(GetRefOrRaise(self)) & kSpritePackingModeBit) != 0 ? 1 : 0;
}

int Sprite_Get_Custom_PropPackingRotation(SpriteArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_packingRotation");
    return int((PackedSettingsOrRaise(GetRefOrRaise(self)) >> kSpritePackingRotationShift) & 0xFu);
}

void Sprite_Get_Custom_PropBorder(SpriteArg self, Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_border");
    value = GetRefOrRaise(self).GetBorder();
}

void DataUtility_CUSTOM_GetInnerUV(SpriteArg sprite, Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetInnerUV");
    value = GetRefOrRaise(sprite).GetInnerUVs();
}

void DataUtility_CUSTOM_GetOuterUV(SpriteArg sprite, Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetOuterUV");
    value = GetRefOrRaise(sprite).GetOuterUVs();
}

void DataUtility_CUSTOM_GetPadding(SpriteArg sprite, Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetPadding");
    value = GetRefOrRaise(sprite).GetPadding();
}

void DataUtility_CUSTOM_Internal_GetMinSize(SpriteArg sprite, Vector2f& output)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetMinSize");
    output = GetRefOrRaise(sprite).GetMinSize();
}

MonoObject* SpriteRenderer_CUSTOM_GetSprite_INTERNAL(SpriteRendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetSprite_INTERNAL");
    Sprite* sprite = GetRefOrRaise(self).GetSprite();
    return Scripting::ScriptingWrapperFor(sprite);
}

void SpriteRenderer_CUSTOM_SetSprite_INTERNAL(SpriteRendererArg self, SpriteArg sprite)
{
    TOVIX_BINDING_MAIN_THREAD("SetSprite_INTERNAL");
    GetRefOrRaise(self).SetSprite(PPtr<Sprite>(sprite.GetInstanceID()));
}

void SpriteRenderer_CUSTOM_INTERNAL_get_color(SpriteRendererArg self, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_color");
    value = GetRefOrRaise(self).GetColor();
}

void SpriteRenderer_CUSTOM_INTERNAL_set_color(SpriteRendererArg self, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_color");
    SpriteRenderer& renderer = GetRefOrRaise(self);
    RequireFinite("SpriteRenderer.color", value);
    renderer.SetColor(value);
}

#define TOVIX_SPRITES_ICALLS(X)                                                                               \
    X("TovixEngine.Sprite::INTERNAL_CALL_Create", Sprite_CUSTOM_INTERNAL_CALL_Create)                         \
    X("TovixEngine.Sprite::get_bounds", Sprite_Get_Custom_PropBounds)                                         \
    X("TovixEngine.Sprite::get_rect", Sprite_Get_Custom_PropRect)                                             \
    X("TovixEngine.Sprite::get_pixelsPerUnit", Sprite_Get_Custom_PropPixelsPerUnit)                           \
    X("TovixEngine.Sprite::get_texture", Sprite_Get_Custom_PropTexture)                                       \
    X("TovixEngine.Sprite::get_textureRect", Sprite_Get_Custom_PropTextureRect)                               \
    X("TovixEngine.Sprite::Internal_GetTextureRectOffset", Sprite_CUSTOM_Internal_GetTextureRectOffset)       \
    X("TovixEngine.Sprite::get_packed", Sprite_Get_Custom_PropPacked)                                         \
    X("TovixEngine.Sprite::get_packingMode", Sprite_Get_Custom_PropPackingMode)                               \
    X("TovixEngine.Sprite::get_packingRotation", Sprite_Get_Custom_PropPackingRotation)                       \
    X("TovixEngine.Sprite::get_border", Sprite_Get_Custom_PropBorder)                                         \
    X("TovixEngine.Sprites.DataUtility::GetInnerUV", DataUtility_CUSTOM_GetInnerUV)                           \
    X("TovixEngine.Sprites.DataUtility::GetOuterUV", DataUtility_CUSTOM_GetOuterUV)                           \
    X("TovixEngine.Sprites.DataUtility::GetPadding", DataUtility_CUSTOM_GetPadding)                           \
    X("TovixEngine.Sprites.DataUtility::Internal_GetMinSize", DataUtility_CUSTOM_Internal_GetMinSize)         \
    X("TovixEngine.SpriteRenderer::GetSprite_INTERNAL", SpriteRenderer_CUSTOM_GetSprite_INTERNAL)             \
    X("TovixEngine.SpriteRenderer::SetSprite_INTERNAL", SpriteRenderer_CUSTOM_SetSprite_INTERNAL)             \
    X("TovixEngine.SpriteRenderer::INTERNAL_get_color", SpriteRenderer_CUSTOM_INTERNAL_get_color)             \
    X("TovixEngine.SpriteRenderer::INTERNAL_set_color", SpriteRenderer_CUSTOM_INTERNAL_set_color)

TOVIX_ICALL_TABLES(SpritesBindings, TOVIX_SPRITES_ICALLS)
} // namespace

void ExportSpritesBindings()
{
    RegisterSpritesBindingsTable();
}
