// Internal calls of TovixEngine.Texture2D: creation, pixel reads and writes,
// raw data, image loading and encoding, resizing, compression, packing and
// screen reads.
#include <climits>
#include <cstring>
#include <vector>
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/TextureBindingsSupport.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageConversion.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Graphics/Textures/TextureAtlas.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

// Carries script calls on 2D textures to the native Texture2D, turning managed arrays into a
// pointer and a count on the way in and building new arrays on the way out. Calls that read or
// write pixels through the texture resolve self with ReadableOrRaise; property queries, LoadImage,
// Resize and Compress only need the object to exist. Misuse ends in one of two ways: a missing
// object, an unreadable texture, short raw data or a refused screen read raises, while a bad level
// in the 32-bit calls or an impossible colour count is logged and yields null or no change. Pixel
// writes and Apply are separate calls.
void RaiseIfNotReadable(const Texture2D& texture)
{
    if (!texture.IsReadable())
        Scripting::RaiseMonoException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                                      "make the texture readable in the Texture Import Settings.",
                                      texture.GetName());
}

MonoArray* NewColorArrayOrNull(int64_t count, const char* memberName)
{
    // A size that wrapped in 32 bits would make a short array that is then filled.
    if (count < 0 || count > INT32_MAX)
    {
        // The text is cut to this buffer by snprintf if the member name is long, and it stays
        // terminated.
        char message[160];
        std::snprintf(message, sizeof(message), "%s failed: %lld colours do not fit an array", memberName,
                      static_cast<long long>(count));
        ErrorString(message);
        return nullptr;
    }
    // A count of 0 passes the test and gives an empty array, not null, so callers must check the
    // count before taking the address of element 0.
    return scripting_array_new(GetScriptingManager().GetCommonClasses().color, sizeof(ColorRGBAf), uintptr_t(count));
}

namespace
{
typedef ReadOnlyScriptingObjectOfType<Texture2D> Texture2DArg;

// The order matters: the readable test dereferences the texture, so self has to be resolved first.
// Callers may use the returned reference without further tests, because both failures leave by
// raising.
Texture2D& ReadableOrRaise(Texture2DArg self)
{
    Texture2D& texture = GetRefOrRaise(self);
    RaiseIfNotReadable(texture);
    return texture;
}

// Halves a side once per level and never goes below 1, so a 256 by 64 texture at level 7 gives 2
// and, since 64 >> 7 is 0, 1. The range test is there because shifting an int by a negative amount
// or by 32 and more is undefined in C++; such levels yield 1.
int LevelSize(int size, int mipLevel)
{
    const int shifted = mipLevel >= 0 && mipLevel < 31 ? size >> mipLevel : 0;
    return shifted > 0 ? shifted : 1;
}

// The same count bounds the level in CheckPixels32MipLevel, so scripts can loop from 0 up to, but
// not including, this value.
int Texture2D_Get_Custom_PropMipmapCount(Texture2DArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_mipmapCount");
    return GetRefOrRaise(self).CountDataMipmaps();
}

// Builds the native half of a managed object that already exists, which is why mono is not
// resolved like self in the other calls. The texture is reset, initialised, given its colour
// space, tied to the wrapper and woken, in that order, so AwakeFromLoad sees a complete and
// connected object.
void Texture2D_CUSTOM_Internal_Create(ScriptingObjectOfType<Texture2D> mono, int width, int height, int format, ScriptingBool mipmap,
                                      ScriptingBool linear, intptr_t nativeTex)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Create");
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1, nativeTex))
    {
        // No wrapper is connected yet, so nothing else would free the texture. It must be
        // destroyed before the raise, which leaves the function.
        DestroySingleObject(texture);
        Scripting::RaiseMonoException("Failed to create texture because of invalid parameters.");
    }
    texture->SetStoredColorSpace(linear ? kTexColorSpaceLinear : kTexColorSpaceSRGB);
    Scripting::ConnectScriptingWrapperToObject(mono.GetScriptingObject(), texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Only the device is told about the new native texture, under the existing texture ID; size and
// format held by the Texture2D are not changed here.
void Texture2D_CUSTOM_UpdateExternalTexture(Texture2DArg self, intptr_t nativeTex)
{
    TOVIX_BINDING_MAIN_THREAD("UpdateExternalTexture");
    GetGfxDevice().UpdateExternalTextureFromNative(GetRefOrRaise(self).GetTextureID(), nativeTex);
}

int Texture2D_Get_Custom_PropFormat(Texture2DArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_format");
    return GetRefOrRaise(self).GetTextureFormat();
}

// Returns the wrapper of the engine's built-in texture without making a copy, so callers of this
// property work on a shared object.
MonoObject* Texture2D_Get_Custom_PropWhiteTexture()
{
    TOVIX_BINDING_MAIN_THREAD("get_whiteTexture");
    return Scripting::ScriptingWrapperFor(builtintex::GetWhiteTexture());
}

MonoObject* Texture2D_Get_Custom_PropBlackTexture()
{
    TOVIX_BINDING_MAIN_THREAD("get_blackTexture");
    return Scripting::ScriptingWrapperFor(builtintex::GetBlackTexture());
}

// Works on level 0, as GetPixel and GetPixelBilinear do; other levels are reached through the
// array calls, which take a mipLevel.
void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(Texture2DArg self, int x, int y, const ColorRGBAf& color)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetPixel");
    ReadableOrRaise(self).SetPixel(0, x, y, color);
}

void Texture2D_CUSTOM_GetPixel(Texture2DArg self, int x, int y, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetPixel");
    value = ReadableOrRaise(self).GetPixel(0, x, y);
}

void Texture2D_CUSTOM_GetPixelBilinear(Texture2DArg self, float u, float v, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetPixelBilinear");
    value = ReadableOrRaise(self).GetPixelBilinear(0, u, v);
}

// The array length goes along with the block size, so SetPixels has both numbers to compare. The
// level is passed on untested here, unlike in SetPixels32.
void Texture2D_CUSTOM_SetPixels(Texture2DArg self, int x, int y, int blockWidth, int blockHeight, MonoArray* colors, int mipLevel)
{
    TOVIX_BINDING_MAIN_THREAD("SetPixels");
    Texture2D& texture = ReadableOrRaise(self);
    const int count = int(scripting_array_length_safe(colors));
    // An empty array has no element 0 to point at, so it is passed as a null pointer with a count
    // of 0.
    const ColorRGBAf* data = count != 0 ? static_cast<const ColorRGBAf*>(scripting_array_element_ptr(colors, 0, sizeof(ColorRGBAf))) : nullptr;
    texture.SetPixels(x, y, blockWidth, blockHeight, count, data, mipLevel, 0);
}

// The level test of the 32-bit calls; logs with the mip count.
bool CheckPixels32MipLevel(const Texture2D& texture, int mipLevel, const char* operation)
{
    // Valid levels are 0 to count - 1: with 9 mipmaps, level 8 passes and level 9 is logged.
    const int count = texture.CountDataMipmaps();
    if (mipLevel >= 0 && mipLevel < count)
        return true;
    char message[128];
    std::snprintf(message, sizeof(message), "%s failed: invalid miplevel, must be between 0 and %d", operation, count);
    // The instance ID ties the log entry to the texture concerned.
    ErrorStringObject(message, texture.GetInstanceID());
    return false;
}

// The level is tested before the array is looked at, so a bad level leaves the texture unchanged
// whatever the array holds.
void Texture2D_CUSTOM_SetPixels32(Texture2DArg self, MonoArray* colors, int mipLevel)
{
    TOVIX_BINDING_MAIN_THREAD("SetPixels32");
    Texture2D& texture = ReadableOrRaise(self);
    if (!CheckPixels32MipLevel(texture, mipLevel, "SetPixels32"))
        return;
    const int count = int(scripting_array_length_safe(colors));
    const ColorRGBA32* data = count != 0 ? static_cast<const ColorRGBA32*>(scripting_array_element_ptr(colors, 0, sizeof(ColorRGBA32))) : nullptr;
    texture.SetPixels32(mipLevel, data, count);
}

// Takes an encoded image file in memory, unlike LoadRawTextureData, which wants bytes already in
// the texture's own layout. Self need not be readable here. The result tells scripts whether the
// load worked.
ScriptingBool Texture2D_CUSTOM_LoadImage(Texture2DArg self, MonoArray* bytes)
{
    TOVIX_BINDING_MAIN_THREAD("LoadImage");
    Texture2D& texture = GetRefOrRaise(self);
    const size_t length = scripting_array_length_safe(bytes);
    const void* data = length != 0 ? scripting_array_element_ptr(bytes, 0, 1) : nullptr;
    // The format is read before loading, so the choice rests on what the texture was when the call
    // came in. A DXT1, DXT3 or DXT5 texture asks for dithered compression of the new image; any
    // other format asks for none.
    const int format = texture.GetTextureFormat();
    const bool dxt = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    return LoadMemoryBufferIntoTexture(texture, data, length, dxt ? kCompressDithered : kNoCompression, false);
}

// Copies exactly the complete image size into the texture's memory. Surplus bytes are ignored:
// with 1024 needed, an array of 1500 gives its first 1024 and one of 1000 raises before anything
// is written. Apply is not called here.
void Texture2D_CUSTOM_LoadRawTextureData(Texture2DArg self, MonoArray* bytes)
{
    TOVIX_BINDING_MAIN_THREAD("LoadRawTextureData");
    Texture2D& texture = ReadableOrRaise(self);
    const size_t length = scripting_array_length_safe(bytes);
    const int needed = texture.GetCompleteImageSize();
    if (length < size_t(needed))
        Scripting::RaiseMonoException("LoadRawTextureData: not enough data provided (will result in overread).");
    // With nothing needed an empty array gets this far, so the test also keeps element 0 of an
    // empty array from being addressed.
    if (needed > 0 && texture.GetRawImageData() != nullptr)
        std::memcpy(texture.GetRawImageData(), scripting_array_element_ptr(bytes, 0, 1), size_t(needed));
}

MonoArray* Texture2D_CUSTOM_GetPixels(Texture2DArg self, int x, int y, int blockWidth, int blockHeight, int mipLevel)
{
    TOVIX_BINDING_MAIN_THREAD("GetPixels");
    const Texture2D& texture = ReadableOrRaise(self);
    // Negative sides are caught before multiplying, since -2 by -3 would pass as 6. The product is
    // taken in 64 bits because 65536 by 65536 is 4294967296, which would wrap to 0 in 32 bits;
    // NewColorArrayOrNull then refuses it as too large.
    const int64_t count = blockWidth < 0 || blockHeight < 0 ? -1 : int64_t(blockWidth) * int64_t(blockHeight);
    MonoArray* colors = NewColorArrayOrNull(count, "GetPixels");
    // A null array has already been logged, and an empty block needs no read, so both go straight
    // back to the script.
    if (colors != nullptr && count != 0)
        texture.GetPixels(x, y, blockWidth, blockHeight, mipLevel,
                          static_cast<ColorRGBAf*>(scripting_array_element_ptr(colors, 0, sizeof(ColorRGBAf))), 0);
    return colors;
}

MonoArray* Texture2D_CUSTOM_GetPixels32(Texture2DArg self, int mipLevel)
{
    TOVIX_BINDING_MAIN_THREAD("GetPixels32");
    const Texture2D& texture = ReadableOrRaise(self);
    if (!CheckPixels32MipLevel(texture, mipLevel, "GetPixels32"))
        return nullptr;
    // The level was checked above and LevelSize gives at least 1, so the count is at least 1 and
    // element 0 exists. The array must match the size of the level, because GetPixels32 gets only
    // the level and a pointer, with no length.
    const int64_t count = int64_t(LevelSize(texture.GetDataWidth(), mipLevel)) * LevelSize(texture.GetDataHeight(), mipLevel);
    MonoArray* colors = scripting_array_new(GetScriptingManager().GetCommonClasses().color32, sizeof(ColorRGBA32), uintptr_t(count));
    texture.GetPixels32(mipLevel, static_cast<ColorRGBA32*>(scripting_array_element_ptr(colors, 0, sizeof(ColorRGBA32))));
    return colors;
}

// Needs a readable texture like the pixel writes before it, so calling it on a texture that is no
// longer readable raises.
void Texture2D_CUSTOM_Apply(Texture2DArg self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
{
    TOVIX_BINDING_MAIN_THREAD("Apply");
    ReadableOrRaise(self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

// Format and mipmaps come from the caller, and the texture need not be readable, whereas
// Internal_ResizeWH demands it.
ScriptingBool Texture2D_CUSTOM_Resize(Texture2DArg self, int width, int height, int format, ScriptingBool hasMipMap)
{
    TOVIX_BINDING_MAIN_THREAD("Resize");
    return GetRefOrRaise(self).ResizeWithFormat(width, height, format, hasMipMap ? Texture2D::kMipmapMask : 0);
}

// Changes only the size: the current format and the presence of mipmaps are read from the texture
// and passed back in.
ScriptingBool Texture2D_CUSTOM_Internal_ResizeWH(Texture2DArg self, int width, int height)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_ResizeWH");
    Texture2D& texture = ReadableOrRaise(self);
    return texture.ResizeWithFormat(width, height, texture.GetTextureFormat(), texture.HasMipMap() ? Texture2D::kMipmapMask : 0);
}

void Texture2D_CUSTOM_INTERNAL_CALL_Compress(Texture2DArg self, ScriptingBool highQuality)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Compress");
    GetRefOrRaise(self).Compress(highQuality != 0);
}

constexpr int kLargestAtlasPadding = 16384;

// Packs the textures into self and returns one rectangle per input, in input order, or null when
// packing fails. Problems with single inputs are logged and don't stop the call; a missing atlas
// raises, but only at the end.
MonoArray* Texture2D_CUSTOM_PackTextures(Texture2DArg self, MonoArray* textures, int padding, int maximumAtlasSize,
                                         ScriptingBool makeNoLongerReadable)
{
    TOVIX_BINDING_MAIN_THREAD("PackTextures");
    // A negative padding splits the packing tree without end; no atlas side
    // is larger than the widest padding taken.
    RequireInRange("Texture2D.PackTextures", padding, 0, kLargestAtlasPadding);
    const int count = int(scripting_array_length_safe(textures));
    MonoArray* rects = nullptr;
    bool packed = false;
    {
        // The inner block ends the vector's life before GetRefOrRaise below can raise, so freeing
        // its memory doesn't depend on how a raise leaves the function.
        std::vector<Texture2D*> inputs(size_t(count), nullptr);
        for (int i = 0; i < count; ++i)
        {
            Texture2D* texture = scripting_detail::ResolveWrapper<Texture2D>(Scripting::GetScriptingArrayObjectElementNoRefImpl(textures, i));
            if (texture != nullptr && !texture->IsReadable())
            {
                ErrorStringObject("Texture atlas needs textures to have Readable flag set!", texture->GetInstanceID());
                // An unreadable texture is treated like a null entry and keeps its slot, so
                // rectangle i still belongs to textures[i]. If the second of three is unreadable,
                // the packer gets first, null, third and a count of 3.
                texture = nullptr;
            }
            inputs[size_t(i)] = texture;
        }
        rects = scripting_array_new(GetScriptingManager().GetCommonClasses().rect, sizeof(Rectf), uintptr_t(count));
        // Fetched without raising because the vector is still alive; a null atlas skips the
        // packing.
        Texture2D* atlas = self.GetPtr();
        if (atlas != nullptr)
        {
            Rectf* out = count != 0 ? static_cast<Rectf*>(scripting_array_element_ptr(rects, 0, sizeof(Rectf))) : nullptr;
            packed = PackTextureAtlasSimple(atlas, maximumAtlasSize, count, inputs.data(), out, padding, true,
                                            makeNoLongerReadable != 0);
        }
    }
    // The returned reference is not needed: the call is made to raise for an atlas found null
    // above.
    GetRefOrRaise(self);
    return packed ? rects : nullptr;
}

// Copies a screen rectangle into level 0 at destX, destY. The readable test comes first, then the
// global permission flag, and both raise before any pixel is read.
void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(Texture2DArg self, const Rectf& source, int destX, int destY,
                                               ScriptingBool recalculateMipMaps)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_ReadPixels");
    Texture2D& texture = ReadableOrRaise(self);
    if (!Texture2D::s_ScreenReadAllowed)
        Scripting::RaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded texture without "
                                          "proper crossdomain.xml authorization");
    // Truncated, saturating beyond the int range and NaN as 0.
    texture.ReadPixels(0, FloatToIntSaturated(source.x), FloatToIntSaturated(source.y), FloatToIntSaturated(source.width),
                       FloatToIntSaturated(source.height), destX, destY, GetGfxDevice().GetInvertProjectionMatrix(),
                       recalculateMipMaps != 0);
}

// Shared by the PNG and JPG calls; quality is used only for JPG. A failed encode returns null
// without allocating a managed array.
MonoArray* EncodeOrNull(Texture2D& texture, bool png, int quality)
{
    MonoArray* result = nullptr;
    {
        std::vector<uint8_t> buffer;
        const bool encoded = png ? texture.EncodeToPNG(buffer) : texture.EncodeToJPG(buffer, quality);
        if (encoded)
        {
            // The encoded size is known only after encoding, so the bytes go to a native buffer
            // first and are then copied into an array of exactly that length.
            result = scripting_array_new(GetScriptingManager().GetCommonClasses().byte, 1, buffer.size());
            // An empty vector may return a null data pointer and the array would have no element
            // 0, so the copy is skipped.
            if (!buffer.empty())
                std::memcpy(scripting_array_element_ptr(result, 0, 1), buffer.data(), buffer.size());
        }
    }
    return result;
}

MonoArray* Texture2D_CUSTOM_EncodeToPNG(Texture2DArg self)
{
    TOVIX_BINDING_MAIN_THREAD("EncodeToPNG");
    return EncodeOrNull(ReadableOrRaise(self), true, 0);
}

// Quality is clamped to 0 to 100 and not refused: -5 encodes as 0 and 150 as 100.
MonoArray* Texture2D_CUSTOM_EncodeToJPG(Texture2DArg self, int quality)
{
    TOVIX_BINDING_MAIN_THREAD("EncodeToJPG");
    Texture2D& texture = ReadableOrRaise(self);
    return EncodeOrNull(texture, false, quality < 0 ? 0 : quality > 100 ? 100 : quality);
}

// The strings must match the managed declarations exactly, and each function's parameters must
// match them in order and type, because this table pairs them by name alone.
#define TOVIX_TEXTURE2D_ICALLS(X)                                                                                \
    X("TovixEngine.Texture2D::get_mipmapCount", Texture2D_Get_Custom_PropMipmapCount)                            \
    X("TovixEngine.Texture2D::Internal_Create", Texture2D_CUSTOM_Internal_Create)                                \
    X("TovixEngine.Texture2D::UpdateExternalTexture", Texture2D_CUSTOM_UpdateExternalTexture)                    \
    X("TovixEngine.Texture2D::get_format", Texture2D_Get_Custom_PropFormat)                                      \
    X("TovixEngine.Texture2D::get_whiteTexture", Texture2D_Get_Custom_PropWhiteTexture)                          \
    X("TovixEngine.Texture2D::get_blackTexture", Texture2D_Get_Custom_PropBlackTexture)                          \
    X("TovixEngine.Texture2D::INTERNAL_CALL_SetPixel", Texture2D_CUSTOM_INTERNAL_CALL_SetPixel)                  \
    X("TovixEngine.Texture2D::GetPixel", Texture2D_CUSTOM_GetPixel)                                              \
    X("TovixEngine.Texture2D::GetPixelBilinear", Texture2D_CUSTOM_GetPixelBilinear)                              \
    X("TovixEngine.Texture2D::SetPixels", Texture2D_CUSTOM_SetPixels)                                            \
    X("TovixEngine.Texture2D::SetPixels32", Texture2D_CUSTOM_SetPixels32)                                        \
    X("TovixEngine.Texture2D::LoadImage", Texture2D_CUSTOM_LoadImage)                                            \
    X("TovixEngine.Texture2D::LoadRawTextureData", Texture2D_CUSTOM_LoadRawTextureData)                          \
    X("TovixEngine.Texture2D::GetPixels", Texture2D_CUSTOM_GetPixels)                                            \
    X("TovixEngine.Texture2D::GetPixels32", Texture2D_CUSTOM_GetPixels32)                                        \
    X("TovixEngine.Texture2D::Apply", Texture2D_CUSTOM_Apply)                                                    \
    X("TovixEngine.Texture2D::Resize", Texture2D_CUSTOM_Resize)                                                  \
    X("TovixEngine.Texture2D::Internal_ResizeWH", Texture2D_CUSTOM_Internal_ResizeWH)                            \
    X("TovixEngine.Texture2D::INTERNAL_CALL_Compress", Texture2D_CUSTOM_INTERNAL_CALL_Compress)                  \
    X("TovixEngine.Texture2D::PackTextures", Texture2D_CUSTOM_PackTextures)                                      \
    X("TovixEngine.Texture2D::INTERNAL_CALL_ReadPixels", Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels)              \
    X("TovixEngine.Texture2D::EncodeToPNG", Texture2D_CUSTOM_EncodeToPNG)                                        \
    X("TovixEngine.Texture2D::EncodeToJPG", Texture2D_CUSTOM_EncodeToJPG)

// Produces the table function that RegisterTexture2DBindings calls, named after the first
// argument.
TOVIX_ICALL_TABLES(TextureBindings_Texture2D, TOVIX_TEXTURE2D_ICALLS)
} // namespace

// The one entry point of these calls with external linkage, apart from the two helpers declared in
// the shared header; scripts can reach the functions above only after it has run.
void RegisterTexture2DBindings()
{
    RegisterTextureBindings_Texture2DTable();
}
