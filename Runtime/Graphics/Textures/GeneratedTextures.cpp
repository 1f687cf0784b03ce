/*
 * Builds small textures in memory from per-pixel fill functions, uploads them and keeps their
 * instance IDs in file-level variables. GenerateBuiltinTextures does this once behind a flag,
 * registers a default handle per dimension and ends with ReinitBuiltinTextures, which binds the
 * results to the device's shader parameter slots. The getters go back from ID to object on each
 * call, so a texture destroyed elsewhere comes back as null instead of a dangling pointer.
 * ReleaseBuiltinTextures undoes all of it and clears the flag, after which generation can run
 * again.
 */
#include "Runtime/Graphics/Textures/GeneratedTextures.h"

#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Library/TextureInterface.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/LightAttenuation.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Rand.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace builtintex
{
namespace
{
const int kHideAndDontSave = 13;

bool gGenerated = false;
// An ID of 0 means there is no texture: not generated yet, refused during the build, or released.
int s_NormalMapTex, gWhiteTex, gBlackTex, s_RandomRotationTex, s_RedTex, s_GrayTex, s_GrayRampTex, gHaloTex,
    gAttenuationTex, gDefault2DTex, gDefault3DTex, gDefaultCubeTex, gDitherMaskTex;
// ReleaseBuiltinTextures walks this table, so a new ID variable has to be listed here too, or its
// texture outlives the release.
int* const kAllTextures[] = {&s_NormalMapTex, &gWhiteTex,       &gBlackTex,       &s_RandomRotationTex, &s_RedTex,
                             &s_GrayTex,      &s_GrayRampTex,   &gHaloTex,        &gAttenuationTex,     &gDefault2DTex,
                             &gDefault3DTex,  &gDefaultCubeTex, &gDitherMaskTex};

// The class check comes before the cast, so an ID that now belongs to another kind of object gives
// null as well.
template<class T> T* Find(int instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
}

// Reset runs before AwakeFromLoad so that the object awakes with default values; size, format and
// hide flags are set by the callers afterwards.
template<class T> T* CreateFromCode(int awakeMode)
{
    T* texture = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->AwakeFromLoad(AwakeFromLoadMode(awakeMode));
    return texture;
}

// The generator of the random-rotation tile: xorshift-128 from the state that
// seeding with 0 gives.
Rand gRandom;

// Rounds to the nearest byte, so 0.5 becomes 128. The clamp is needed because converting an
// out-of-range float to uint8_t is undefined.
uint8_t ToByte(float v)
{
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The colour is a template argument so that each colour is a plain function whose address fits
// FillPixel8. It writes four bytes, so the format must have four bytes per pixel.
template<uint8_t r, uint8_t g, uint8_t b, uint8_t a> void FillColor(Texture2D&, uint8_t* p, int, int, int, int)
{
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// Stores the 2x2 rotation matrix cos, -sin, sin, cos, with -1..1 mapped to 0..255; a reader gets
// an entry back as v * 2 - 1. Angle 0 gives 255, 128, 128, 255. Each pixel draws one random
// number, so the tile depends on the seed and on the fill order.
void FillRandomRotation(Texture2D&, uint8_t* p, int, int, int, int)
{
    const float angle = gRandom.GetFloatBelowOne() * 6.2831855f;
    const uint8_t c = ToByte(std::cos(angle) * 0.5f + 0.5f);
    p[0] = c;
    p[1] = ToByte(-std::sin(angle) * 0.5f + 0.5f);
    p[2] = ToByte(std::sin(angle) * 0.5f + 0.5f);
    p[3] = c;
}

// The column number is the grey value. memset keeps the low byte of x, so a width of 256 covers 0
// to 255 exactly and a wider ramp would start again at 0.
void FillGrayRamp(Texture2D&, uint8_t* p, int x, int, int, int)
{
    std::memset(p, x, 4);
}

// Brightness falls linearly with the squared distance from the centre. At 64 by 64, pixel (32, 32)
// gives 255, pixel (48, 32) has r = 0.25 and gives 191, and column 0 has r of at least 1 and gives
// 0. Both sizes must be at least 2, since half the size is the divisor.
void FillHalo(Texture2D&, uint8_t* p, int x, int y, int width, int height)
{
    const int cx = width / 2, cy = height / 2;
    const float dx = float(x - cx) / float(cx), dy = float(y - cy) / float(cy);
    const float r = dx * dx + dy * dy;
    *p = uint8_t((1.0f - std::min(r, 1.0f)) * 255.0f + 0.5f);
}

// The column stands for the squared distance, not the distance: x = 256 of 1024 is d = 0.25, so 1
// / 7.25 is stored as 35.
void FillAttenuation8(Texture2D&, uint8_t* p, int x, int, int width, int)
{
    *p = uint8_t(AttenuateLightNormalized(float(x) / float(width)) * 255.0f + 0.5f);
}

// The wider range keeps the faint end of the ramp: the last of 1024 texels is about 0.0001, which
// is 7 here but 0 in the 8-bit version.
void FillAttenuation16(Texture2D&, uint16_t* p, int x, int, int width, int)
{
    *p = uint16_t(AttenuateLightNormalized(float(x) / float(width)) * 65535.0f + 0.5f);
}

void FillGrey3D(Texture3D&, uint8_t* p, int, int, int, int, int, int)
{
    std::memset(p, 128, 4);
}

void FillGreyCube(Cubemap&, uint8_t* p, const float*)
{
    std::memset(p, 128, 4);
}

// Lights a growing number of the 16 texels from slice to slice. Slice z below 8 lights z texels
// and slice z from 8 up lights z + 1, so slice 0 is empty, slice 7 has 7, slice 8 has 9 and slice
// 15 is full.
void FillDitherMask(Texture3D&, uint8_t* p, int x, int y, int z, int, int, int)
{
    // Each entry is the threshold a slice must exceed to light that texel. The lower half reaches
    // slice 7 at most, so entries 7 and 9 stay dark there and are lit throughout the upper half.
    static const int kMask[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    // The index holds for a 4 by 4 slice; a larger texture would read past the table.
    const int j = y * 4 + x;
    // Slice 15 - z is the complement of slice z.
    const bool lower = z < 8;
    // Slice 14 is worked out as slice 1: texel 0 has threshold 0, which is below 1, so it is lit
    // in slice 1 and dark in slice 14.
    const int slice = lower ? z : 15 - z;
    const bool on = kMask[j] < slice;
    *p = (on == lower) ? 255 : 0;
}

Texture2D* PrepareTexture2D(int width, int height, int format, bool mipmaps)
{
    Texture2D* texture = CreateFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(kHideAndDontSave);
    if (!texture->InitTexture(width, height, format, mipmaps ? Texture2D::kMipmapMask : 0, 1, 0) ||
        texture->GetRawImageData() == nullptr)
    {
        // The object is already registered, so returning null without destroying it would leave it
        // behind with no owner.
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->GetSettings().m_Aniso = 0;
    return texture;
}

// Pixel is just the pointer type handed to the fill function; the step between pixels comes from
// the format. The two must agree in size, or neighbouring pixels overlap or leave gaps.
template<class Pixel, class Fill>
Texture2D* BuildTextureOf(int width, int height, int format, Fill fill, bool mipmaps)
{
    Texture2D* texture = PrepareTexture2D(width, height, format, mipmaps);
    if (texture == nullptr)
        return nullptr;
    // The stored size, never the device's: a padded device size would step
    // past the storage.
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    uint8_t* row = texture->GetRawImageData();
    for (int y = 0; y < height; ++y, row += size_t(width) * size_t(bytesPerPixel))
        for (int x = 0; x < width; ++x)
            fill(*texture, reinterpret_cast<Pixel*>(row + size_t(x) * size_t(bytesPerPixel)), x, y, width, height);
    if (mipmaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// Clamping keeps filtering at one end of a ramp from blending in the other end, such as 255 with
// 0. Null is accepted so that the result of a failed build can be passed straight in.
void ClampAndApply(Tovix::Texture* texture)
{
    if (texture == nullptr)
        return;
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    texture->ApplySettings();
}

// Null becomes 0, which Find turns back into null.
int IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// A missing texture gives an empty handle, as for the 3D default on a device without 3D textures.
TextureID HandleOf(const Tovix::Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : TextureID();
}
} // namespace

Texture2D* CreateTexture2DFromCode(int awakeMode) { return CreateFromCode<Texture2D>(awakeMode); }
Cubemap* CreateCubemapFromCode(int awakeMode) { return CreateFromCode<Cubemap>(awakeMode); }
Texture3D* CreateTexture3DFromCode(int awakeMode) { return CreateFromCode<Texture3D>(awakeMode); }

// The parameter type of the fill function selects the overload, and with it the pixel width.
Texture2D* BuildTexture(int width, int height, int format, FillPixel8 fill, bool mipmaps)
{
    return BuildTextureOf<uint8_t>(width, height, format, fill, mipmaps);
}

Texture2D* BuildTexture(int width, int height, int format, FillPixel16 fill, bool mipmaps)
{
    return BuildTextureOf<uint16_t>(width, height, format, fill, mipmaps);
}

// One pointer runs through the whole volume without row or slice padding, x fastest and z slowest,
// so the fill order is also the storage order.
Texture3D* Build3DTexture(int width, int height, int depth, int format, FillVoxel fill)
{
    Texture3D* texture = CreateFromCode<Texture3D>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(kHideAndDontSave);
    if (!texture->InitTexture(width, height, depth, format, false))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    uint8_t* voxel = texture->GetImageDataPointer();
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, voxel += bytesPerPixel)
                fill(*texture, voxel, x, y, z, width, height, depth);
    texture->UpdateImageData(false);
    return texture;
}

// The face's own axis is fixed at 1 or -1 while x and y sweep the other two, so the direction lies
// on the cube's surface and is not of unit length.
Cubemap* BuildCubeTexture(int size, int format, FillCubeTexel fill)
{
    // Per face: which axis takes x, y and the face's own axis, and their signs.
    static const int kRemap[6][3] = {{2, 1, 0}, {2, 1, 0}, {0, 2, 1}, {0, 2, 1}, {0, 1, 2}, {0, 1, 2}};
    static const float kSign[6][3] = {{-1, -1, 1}, {1, -1, -1}, {1, 1, 1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, -1}};
    Cubemap* texture = CreateFromCode<Cubemap>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(kHideAndDontSave);
    if (!texture->InitTexture(size, size, format, 0, 6, 0) || texture->GetRawImageData() == nullptr)
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    for (int face = 0; face < 6; ++face)
    {
        // Faces lie one complete image apart; within a face the texels follow each other without
        // gaps.
        uint8_t* texel = texture->GetRawImageData() + size_t(face) * size_t(texture->GetCompleteImageSize());
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x, texel += bytesPerPixel)
            {
                float direction[3];
                // Size 4 gives -1, -0.5, 0 and 0.5 before the sign. At size 1 the one texel of
                // face 0 gets the direction (1, 1, 1).
                direction[kRemap[face][0]] = (2.0f * float(x) / float(size) - 1.0f) * kSign[face][0];
                direction[kRemap[face][1]] = (2.0f * float(y) / float(size) - 1.0f) * kSign[face][1];
                direction[kRemap[face][2]] = kSign[face][2];
                fill(*texture, texel, direction);
            }
    }
    texture->UpdateImageDataDontTouchMipmap();
    ClampAndApply(texture);
    return texture;
}

void GenerateBuiltinTextures()
{
    if (gGenerated)
        return;
    // A texture that fails to build leaves its ID at 0, and later calls do not retry it until
    // ReleaseBuiltinTextures clears this flag.
    gGenerated = true;
    // Seeding again on each generation gives the same rotation tile after a release.
    gRandom.SetSeed(0);
    s_NormalMapTex = IDOf(BuildTexture(4, 4, kTexFormatRGBA32, &FillColor<127, 127, 255, 127>, false));
    gWhiteTex = IDOf(BuildTexture(4, 4, kTexFormatRGBA32, &FillColor<255, 255, 255, 255>, false));
    gBlackTex = IDOf(BuildTexture(4, 4, kTexFormatRGBA32, &FillColor<0, 0, 0, 0>, false));
    s_RandomRotationTex = IDOf(BuildTexture(16, 16, kTexFormatRGBA32, &FillRandomRotation, false));
    s_RedTex = IDOf(BuildTexture(4, 4, kTexFormatRGBA32, &FillColor<255, 0, 0, 0>, true));
    s_GrayTex = IDOf(BuildTexture(4, 4, kTexFormatRGBA32, &FillColor<127, 127, 127, 127>, false));
    Texture2D* ramp = BuildTexture(256, 2, kTexFormatRGBA32, &FillGrayRamp, false);
    ClampAndApply(ramp);
    s_GrayRampTex = IDOf(ramp);
    Texture2D* halo = BuildTexture(64, 64, kTexFormatAlpha8, &FillHalo, false);
    ClampAndApply(halo);
    gHaloTex = IDOf(halo);
    Texture2D* attenuation = gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16]
                                 ? BuildTexture(1024, 1, kTexFormatAlpha16, &FillAttenuation16, false)
                                 : BuildTexture(1024, 1, kTexFormatAlpha8, &FillAttenuation8, false);
    ClampAndApply(attenuation);
    gAttenuationTex = IDOf(attenuation);
    gDefault2DTex = IDOf(BuildTexture(16, 16, kTexFormatRGBA32, &FillColor<128, 128, 128, 128>, false));
    gDefault3DTex = gGraphicsCaps.has3DTexture ? IDOf(Build3DTexture(1, 1, 1, kTexFormatRGBA32, &FillGrey3D)) : 0;
    gDefaultCubeTex = IDOf(BuildCubeTexture(1, kTexFormatRGBA32, &FillGreyCube));
    if (gGraphicsCaps.has3DTexture)
    {
        Texture3D* dither = Build3DTexture(4, 4, 16, kTexFormatAlpha8, &FillDitherMask);
        if (dither != nullptr)
        {
            // Nearest filtering keeps samples at exactly 0 or 255; blending texels or slices would
            // give values in between.
            dither->GetSettings().m_FilterMode = kTexFilterNearest;
            dither->GetSettings().m_Aniso = 0;
            dither->ApplySettings();
            dither->UpdateImageData(false);
        }
        gDitherMaskTex = IDOf(dither);
    }

    // The defaults can be read through the getters here because the IDs are set above. The 2D
    // default also serves kTexDimAny.
    const TextureID default2D = HandleOf(GetDefault2DTexture());
    SetDefaultTexture(kTexDim2D, default2D);
    SetDefaultTexture(kTexDim3D, HandleOf(GetDefault3DTexture()));
    SetDefaultTexture(kTexDimCUBE, HandleOf(GetDefaultCubeTexture()));
    SetDefaultTexture(kTexDimAny, default2D);
    ReinitBuiltinTextures();
}

void ReinitBuiltinTextures()
{
    if (!IsGfxDevice())
        return;
    // By the device's built-in texture names, in their order.
    Tovix::Texture* const textures[kShaderTexEnvCount] = {
        GetWhiteTexture(),          GetBlackTexture(),         Find<Texture2D>(s_RedTex),      Find<Texture2D>(s_GrayTex),
        Find<Texture2D>(s_GrayTex), Find<Texture2D>(s_GrayRampTex), Find<Texture2D>(s_GrayRampTex),
        Find<Texture2D>(s_NormalMapTex), GetBlackTexture(), GetBlackTexture(), GetBlackTexture(), GetBlackTexture(),
        GetDitherMaskTexture(),     GetRandomRotationTexture()};
    // The textures were looked up just above, so one that was destroyed or never made binds as
    // null.
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int i = 0; i < kShaderTexEnvCount; ++i)
        values.GetWritableTexEnvParam(i).InitFromTexture(textures[i], nullptr, -1);
}

// The textures go first, then the default handles and shader slots that referred to them are
// emptied.
void ReleaseBuiltinTextures()
{
    for (int* id : kAllTextures)
    {
        if (Object* object = *id != 0 ? Object::IDToPointer(*id) : nullptr)
            DestroySingleObject(object);
        *id = 0;
    }
    // Covers the whole range, including kTexDimNone, which generation does not set.
    for (int dimension = kTexDimNone; dimension <= kTexDimAny; ++dimension)
        SetDefaultTexture(TextureDimension(dimension), TextureID());
    // The slots belong to the device, so without one there is nothing to clear, and the release
    // still completes.
    if (IsGfxDevice())
    {
        BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
        for (int i = 0; i < kShaderTexEnvCount; ++i)
            values.GetWritableTexEnvParam(i).InitFromTexture(nullptr, nullptr, -1);
    }
    gGenerated = false;
}

Texture2D* GetWhiteTexture() { return Find<Texture2D>(gWhiteTex); }
Texture2D* GetBlackTexture() { return Find<Texture2D>(gBlackTex); }
Texture2D* GetHaloTexture() { return Find<Texture2D>(gHaloTex); }
Texture2D* GetAttenuationTexture() { return Find<Texture2D>(gAttenuationTex); }
Texture2D* GetRandomRotationTexture() { return Find<Texture2D>(s_RandomRotationTex); }
Texture3D* GetDitherMaskTexture() { return Find<Texture3D>(gDitherMaskTex); }
Texture3D* GetDefault3DTexture() { return Find<Texture3D>(gDefault3DTex); }
Cubemap* GetDefaultCubeTexture() { return Find<Cubemap>(gDefaultCubeTex); }
Texture2D* GetDefault2DTexture() { return Find<Texture2D>(gDefault2DTex); }

TextureID GetBlackTextureID()
{
    return GetBlackTexture()->GetTextureID();
}
} // namespace builtintex
