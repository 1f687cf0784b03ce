// Internal calls of TovixEngine.Texture3D (volume pixels) and
// TovixEngine.SparseTexture (tile uploads).
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/TextureBindingsSupport.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Graphics/Textures/SparseTexture.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
// Gives scripts access to the pixels of volume textures and the tiles of sparse ones. A getter or
// pixel call resolves its wrapper to the native texture with GetRefOrRaise, then passes plain
// values or a pointer into the managed array to that texture. The two Internal_Create functions
// run the other way: they make the native object first and tie it to the wrapper only once
// InitTexture has succeeded. The table near the end pairs managed names with these functions, and
// the registration function hands it to the runtime.
typedef ReadOnlyScriptingObjectOfType<Texture3D> Texture3DArg;
typedef ReadOnlyScriptingObjectOfType<SparseTexture> SparseTextureArg;

// Size of one dimension at a mip level: halved per level, rounded down, and never below 1. A size
// of 5 at level 1 gives 2; a size of 4 at level 3 shifts to 0 and gives 1.
int LevelSize(int size, int mipLevel)
{
    // Shifting an int by a negative count or by 32 and more is undefined, so levels outside 0 to
    // 30 skip the shift and end up as size 1.
    const int shifted = mipLevel >= 0 && mipLevel < 31 ? size >> mipLevel : 0;
    return shifted > 0 ? shifted : 1;
}

int Texture3D_Get_Custom_PropDepth(Texture3DArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_depth");
    return GetRefOrRaise(self).GetDepth();
}

MonoArray* Texture3D_CUSTOM_GetPixels(Texture3DArg self, int mipLevel)
{
    TOVIX_BINDING_MAIN_THREAD("GetPixels");
    const Texture3D& texture = GetRefOrRaise(self);
    // Widened before the first multiplication, because the product of three dimensions can pass
    // the int range: 2048 cubed is 2 to the power 33. A 64 x 32 x 16 texture at level 2 needs 16 *
    // 8 * 4 = 512 colours.
    const int64_t count = int64_t(LevelSize(texture.GetDataWidth(), mipLevel)) * LevelSize(texture.GetDataHeight(), mipLevel) *
                          LevelSize(texture.GetDepth(), mipLevel);
    // The array has to hold the whole level before the texture writes into it, as GetPixels gets
    // no length. When no array could be made the copy is skipped and the script receives null.
    MonoArray* colors = NewColorArrayOrNull(count, "GetPixels");
    if (colors != nullptr)
        texture.GetPixels(static_cast<ColorRGBAf*>(scripting_array_element_ptr(colors, 0, sizeof(ColorRGBAf))), mipLevel);
    return colors;
}

void Texture3D_CUSTOM_SetPixels(Texture3DArg self, MonoArray* colors, int mipLevel)
{
    TOVIX_BINDING_MAIN_THREAD("SetPixels");
    Texture3D& texture = GetRefOrRaise(self);
    const int count = int(scripting_array_length_safe(colors));
    // The address of element 0 exists only in an array with elements, so an empty one is passed on
    // as a null pointer with count 0. The texture is given the count along with the level and can
    // compare the two.
    const ColorRGBAf* data = count != 0 ? static_cast<const ColorRGBAf*>(scripting_array_element_ptr(colors, 0, sizeof(ColorRGBAf))) : nullptr;
    texture.SetPixels(data, count, mipLevel);
}

void Texture3D_CUSTOM_Apply(Texture3DArg self, ScriptingBool updateMipmaps)
{
    TOVIX_BINDING_MAIN_THREAD("Apply");
    GetRefOrRaise(self).UpdateImageData(updateMipmaps != 0);
}

int Texture3D_Get_Custom_PropFormat(Texture3DArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_format");
    return GetRefOrRaise(self).GetFormat();
}

// Builds the native texture behind a wrapper the script has already allocated. The order is
// Produce, Reset, InitTexture, connect, AwakeFromLoad; the wrapper stays unconnected if the
// parameters are refused.
void Texture3D_CUSTOM_Internal_Create(ScriptingObjectOfType<Texture3D> mono, int width, int height, int depth, int format,
                                      ScriptingBool mipmap)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Create");
    Texture3D* texture = static_cast<Texture3D*>(Object::Produce(ClassID(Texture3D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    if (!texture->InitTexture(width, height, depth, format, mipmap != 0))
    {
        // Nothing else refers to it: left alive it would stay registered for good.
        DestroySingleObject(texture);
        // The raise must leave this function: the lines below would otherwise connect the wrapper
        // to the object just destroyed. Cleanup therefore comes before it.
        Scripting::RaiseMonoException("Failed to create texture because of invalid parameters.");
    }
    Scripting::ConnectScriptingWrapperToObject(mono.GetScriptingObject(), texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int SparseTexture_Get_Custom_PropTileWidth(SparseTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_tileWidth");
    return GetRefOrRaise(self).GetTileWidth();
}

int SparseTexture_Get_Custom_PropTileHeight(SparseTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_tileHeight");
    return GetRefOrRaise(self).GetTileHeight();
}

ScriptingBool SparseTexture_Get_Custom_PropIsCreated(SparseTextureArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isCreated");
    return GetRefOrRaise(self).IsCreated();
}

// Same sequence as the Texture3D version, with a mip count in place of the mipmap flag and a
// linear flag for the colour data.
void SparseTexture_CUSTOM_Internal_Create(ScriptingObjectOfType<SparseTexture> mono, int width, int height, int format, int mipCount,
                                          ScriptingBool linear)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Create");
    SparseTexture* texture = static_cast<SparseTexture*>(Object::Produce(ClassID(SparseTexture), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipCount, linear != 0))
    {
        // On this failure path the object is awakened before it is destroyed, a step the Texture3D
        // path does not have.
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        DestroySingleObject(texture);
        Scripting::RaiseMonoException("Failed to create sparse texture because of invalid parameters.");
    }
    Scripting::ConnectScriptingWrapperToObject(mono.GetScriptingObject(), texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Uploads one tile from 32-bit colours. The count is in colours, not bytes, whereas UpdateTileRaw
// below counts bytes.
void SparseTexture_CUSTOM_UpdateTile(SparseTextureArg self, int tileX, int tileY, int mipLevel, MonoArray* colors)
{
    TOVIX_BINDING_MAIN_THREAD("UpdateTile");
    SparseTexture& texture = GetRefOrRaise(self);
    const int count = int(scripting_array_length_safe(colors));
    const ColorRGBA32* data = count != 0 ? static_cast<const ColorRGBA32*>(scripting_array_element_ptr(colors, 0, sizeof(ColorRGBA32))) : nullptr;
    texture.UploadTileColor32(tileX, tileY, mipLevel, data, count);
}

void SparseTexture_CUSTOM_UpdateTileRaw(SparseTextureArg self, int tileX, int tileY, int mipLevel, MonoArray* bytes)
{
    TOVIX_BINDING_MAIN_THREAD("UpdateTileRaw");
    SparseTexture& texture = GetRefOrRaise(self);
    const int length = int(scripting_array_length_safe(bytes));
    // An empty array becomes null with length 0, which is exactly the call UnloadTile makes, so a
    // raw update without data reaches the texture as an unload.
    const uint8_t* data = length != 0 ? static_cast<const uint8_t*>(scripting_array_element_ptr(bytes, 0, 1)) : nullptr;
    texture.UploadTile(tileX, tileY, mipLevel, data, length);
}

void SparseTexture_CUSTOM_UnloadTile(SparseTextureArg self, int tileX, int tileY, int mipLevel)
{
    TOVIX_BINDING_MAIN_THREAD("UnloadTile");
    // There is no separate unload entry on the texture: an upload with no data stands for it.
    GetRefOrRaise(self).UploadTile(tileX, tileY, mipLevel, nullptr, 0);
}

// Each row binds a managed method name to its function. The runtime looks internal calls up by
// that string and calls through the pointer unchecked, so name, parameter order and parameter
// types must agree with the managed declaration.
#define TOVIX_VOLUME_AND_SPARSE_ICALLS(X)                                                         \
    X("TovixEngine.Texture3D::get_depth", Texture3D_Get_Custom_PropDepth)                         \
    X("TovixEngine.Texture3D::GetPixels", Texture3D_CUSTOM_GetPixels)                             \
    X("TovixEngine.Texture3D::SetPixels", Texture3D_CUSTOM_SetPixels)                             \
    X("TovixEngine.Texture3D::Apply", Texture3D_CUSTOM_Apply)                                     \
    X("TovixEngine.Texture3D::get_format", Texture3D_Get_Custom_PropFormat)                       \
    X("TovixEngine.Texture3D::Internal_Create", Texture3D_CUSTOM_Internal_Create)                 \
    X("TovixEngine.SparseTexture::get_tileWidth", SparseTexture_Get_Custom_PropTileWidth)         \
    X("TovixEngine.SparseTexture::get_tileHeight", SparseTexture_Get_Custom_PropTileHeight)       \
    X("TovixEngine.SparseTexture::get_isCreated", SparseTexture_Get_Custom_PropIsCreated)         \
    X("TovixEngine.SparseTexture::Internal_Create", SparseTexture_CUSTOM_Internal_Create)         \
    X("TovixEngine.SparseTexture::UpdateTile", SparseTexture_CUSTOM_UpdateTile)                   \
    X("TovixEngine.SparseTexture::UpdateTileRaw", SparseTexture_CUSTOM_UpdateTileRaw)             \
    X("TovixEngine.SparseTexture::UnloadTile", SparseTexture_CUSTOM_UnloadTile)

TOVIX_ICALL_TABLES(TextureBindings_Volume, TOVIX_VOLUME_AND_SPARSE_ICALLS)
} // namespace

void RegisterVolumeAndSparseTextureBindings()
{
    // This function is the way in from outside, since everything above has internal linkage
    // through the unnamed namespace.
    RegisterTextureBindings_VolumeTable();
}
