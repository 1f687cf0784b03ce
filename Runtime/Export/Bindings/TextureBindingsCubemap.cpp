// Internal calls of TovixEngine.Cubemap: creation and the pixels of each
// face, which are the images of a 2D texture.
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/TextureBindingsSupport.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
// Lets scripts create a cubemap, read and write its pixels and upload the result. The single-pixel
// calls, the whole-face calls and Apply go through ReadableOrRaise, which adds a readability check
// to the usual lookup. The whole-face calls work on one square face at one mip level, with its
// side taken from FaceSize. Creation sets up the native texture first and connects it to the
// script's wrapper only when that has worked.
typedef ReadOnlyScriptingObjectOfType<Cubemap> CubemapArg;

// The object is looked up first and then tested, so a caller that gets a reference back can go
// straight to the pixels.
Cubemap& ReadableOrRaise(CubemapArg self)
{
    Cubemap& cubemap = GetRefOrRaise(self);
    RaiseIfNotReadable(cubemap);
    return cubemap;
}

// A face's side at the level, at least 1.
int FaceSize(const Cubemap& cubemap, int mipLevel)
{
    // The bounds keep the shift defined for a 32-bit int. A width of 64 at level 2 gives 16; at
    // level 7 the shift gives 0 and the side becomes 1, as it does for level -1 or 31.
    const int shifted = mipLevel >= 0 && mipLevel < 31 ? cubemap.GetDataWidth() >> mipLevel : 0;
    return shifted > 0 ? shifted : 1;
}

void Cubemap_CUSTOM_INTERNAL_CALL_SetPixel(CubemapArg self, int face, int x, int y, const ColorRGBAf& color)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetPixel");
    ReadableOrRaise(self).SetPixel(face, x, y, color);
}

void Cubemap_CUSTOM_GetPixel(CubemapArg self, int face, int x, int y, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetPixel");
    value = ReadableOrRaise(self).GetPixel(face, x, y);
}

MonoArray* Cubemap_CUSTOM_GetPixels(CubemapArg self, int face, int mipLevel)
{
    TOVIX_BINDING_MAIN_THREAD("GetPixels");
    const Cubemap& cubemap = ReadableOrRaise(self);
    const int size = FaceSize(cubemap, mipLevel);
    // One factor is widened before the multiplication: a side of 65536 gives 4294967296 pixels,
    // which an int could not hold.
    MonoArray* colors = NewColorArrayOrNull(int64_t(size) * size, "GetPixels");
    // With no array there is nowhere to write, so the read is skipped and the script gets null.
    if (colors != nullptr)
        cubemap.GetPixels(0, 0, size, size, mipLevel, static_cast<ColorRGBAf*>(scripting_array_element_ptr(colors, 0, sizeof(ColorRGBAf))),
                          face);
    return colors;
}

void Cubemap_CUSTOM_SetPixels(CubemapArg self, MonoArray* colors, int face, int mipLevel)
{
    TOVIX_BINDING_MAIN_THREAD("SetPixels");
    Cubemap& cubemap = ReadableOrRaise(self);
    const int size = FaceSize(cubemap, mipLevel);
    // This is the array's own length, not size times size; both go to SetPixels, along with the
    // level and the face.
    const int count = int(scripting_array_length_safe(colors));
    // An empty array has no first element to point at, so it is passed on as a null pointer with a
    // count of 0.
    const ColorRGBAf* data = count != 0 ? static_cast<const ColorRGBAf*>(scripting_array_element_ptr(colors, 0, sizeof(ColorRGBAf))) : nullptr;
    cubemap.SetPixels(0, 0, size, size, count, data, mipLevel, face);
}

void Cubemap_CUSTOM_Apply(CubemapArg self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
{
    TOVIX_BINDING_MAIN_THREAD("Apply");
    Cubemap& cubemap = ReadableOrRaise(self);
    // The device-only request comes before the upload, whichever of the two updates follows.
    if (makeNoLongerReadable)
        cubemap.MakeDeviceCopyOnly();
    // Unlike a 2D texture's, the choice ignores the format.
    if (updateMipmaps)
        cubemap.UpdateImageData();
    else
        cubemap.UpdateImageDataDontTouchMipmap();
}

int Cubemap_Get_Custom_PropFormat(CubemapArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_format");
    return GetRefOrRaise(self).GetTextureFormat();
}

void Cubemap_CUSTOM_Internal_Create(ScriptingObjectOfType<Cubemap> mono, int size, int format, ScriptingBool mipmap)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Create");
    Cubemap* cubemap = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap), 0, kMemBaseObject, kCreateObjectDefault));
    cubemap->Reset();
    // Width and height are the same argument, which keeps the faces square.
    if (!cubemap->InitTexture(size, size, format, mipmap ? Texture2D::kMipmapMask : 0, 6, 0))
    {
        // Nothing else refers to it: left alive it would stay registered for good.
        DestroySingleObject(cubemap);
        // The object is destroyed before this line because raising leaves the function. The code
        // below relies on that too, since the pointer is no longer valid here.
        Scripting::RaiseMonoException("Failed to create texture because of invalid parameters.");
    }
    // Reached only with an initialized texture, so a failed creation leaves the wrapper
    // unconnected. The wrapper is in place by the time AwakeFromLoad runs.
    Scripting::ConnectScriptingWrapperToObject(mono.GetScriptingObject(), cubemap);
    cubemap->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Cubemap_CUSTOM_SmoothEdges(CubemapArg self, int smoothRegionWidth)
{
    TOVIX_BINDING_MAIN_THREAD("SmoothEdges");
    GetRefOrRaise(self).FixupEdges(smoothRegionWidth);
}

#define TOVIX_CUBEMAP_ICALLS(X)                                                                  \
    X("TovixEngine.Cubemap::INTERNAL_CALL_SetPixel", Cubemap_CUSTOM_INTERNAL_CALL_SetPixel)      \
    X("TovixEngine.Cubemap::GetPixel", Cubemap_CUSTOM_GetPixel)                                  \
    X("TovixEngine.Cubemap::GetPixels", Cubemap_CUSTOM_GetPixels)                                \
    X("TovixEngine.Cubemap::SetPixels", Cubemap_CUSTOM_SetPixels)                                \
    X("TovixEngine.Cubemap::Apply", Cubemap_CUSTOM_Apply)                                        \
    X("TovixEngine.Cubemap::get_format", Cubemap_Get_Custom_PropFormat)                          \
    X("TovixEngine.Cubemap::Internal_Create", Cubemap_CUSTOM_Internal_Create)                    \
    X("TovixEngine.Cubemap::SmoothEdges", Cubemap_CUSTOM_SmoothEdges)

// The first argument gives the registration function its name,
// RegisterTextureBindings_CubemapTable, called just below.
TOVIX_ICALL_TABLES(TextureBindings_Cubemap, TOVIX_CUBEMAP_ICALLS)
} // namespace

void RegisterCubemapBindings()
{
    RegisterTextureBindings_CubemapTable();
}
