/*
 * Keeps a cube map as six equal square images in one pixel block, leaving storage, mip building
 * and most serialized fields to the base class and adding the checks that a cube needs.
 * InitTexture fixes the shape, RebuildMipMap derives the smaller levels, FixupEdges blends the
 * seams on every level, and UploadTexture passes the block to the device. An upload can free the
 * pixels, so work on them has to come first.
 */
#include "Runtime/Graphics/Textures/CubemapTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/CubemapProcessor.h"
#include "Runtime/Graphics/Textures/Texture2DTransfer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

// Of the image operations (their header's wrap-mode typedef clashes with the
// device's enumeration): whole levels as float colours, written clamped.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* colors);
bool SetImagePixelBlock(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, int colorCount, const ColorRGBAf* colors);

namespace
{
const int kFaceCount = 6;
// A power of two has one bit set, which n & (n - 1) clears: 64 & 63 is 0, but 96 & 95 is 64. Zero
// and negative sizes are refused by the first test.
bool IsPOT(int n) { return n > 0 && (n & (n - 1)) == 0; }
} // namespace

// The list has six entries from the start, so the accessors can index it without growing it.
Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_SourceTextures(kFaceCount)
{
}

Cubemap::~Cubemap()
{
}

// The unnamed argument is the image count, which is ignored because a cube map has six. A bad size
// is reported and refused before the base class is called.
bool Cubemap::InitTexture(int width, int height, int format, int flags, int, intptr_t nativeTex)
{
    if (!IsPOT(width) || !IsPOT(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Super::InitTexture(width, width, format, flags, kFaceCount, nativeTex);
}

void Cubemap::UploadTexture(bool dontUseSubImage)
{
    if (m_PixelData == nullptr)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return;
    }
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kFaceCount)
    {
        // The device would read six faces from fewer.
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
        return;
    }
    if (!IsGfxDevice())
        return;
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    // The total is six times one image with its mips, and the single image size is the step
    // between faces. The flag is 1 on the first upload, when there is nothing yet to update in
    // place, or when the caller rules that out.
    GetGfxDevice().UploadTextureCube(m_TexID, m_PixelData, m_CompleteImageSize * kFaceCount, m_CompleteImageSize, GetGLWidth(),
                                     m_TextureFormat, CountMipmaps(), (dontUseSubImage || !m_Uploaded) ? 1u : 0u, colorSpace);
    RegisterTextureID(m_TexID);
    // Clamped on every upload, whatever mode was set before, and ahead of ApplySettings so that it
    // takes effect.
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    ApplySettings();
    m_Uploaded = true;
    // Runs only after the device has received the pixels. The size is zeroed along with the
    // storage it described.
    if (!m_IsReadable && !m_DeviceCopyOnly)
    {
        FreeStorage();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    // A texture without pixels or without mips is not an error; there is just nothing to rebuild.
    if (m_PixelData == nullptr || !m_MipMap)
        return;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != kFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    Super::RebuildMipMap();
}

void Cubemap::SetSourceTexture(int face, PPtr<Texture2D> texture)
{
    // A face outside 0 to 5 is ignored here, and the getter answers it with an empty pointer.
    if (face >= 0 && face < kFaceCount)
        m_SourceTextures[size_t(face)] = texture;
}

PPtr<Texture2D> Cubemap::GetSourceTexture(int face) const
{
    return face >= 0 && face < kFaceCount ? m_SourceTextures[size_t(face)] : PPtr<Texture2D>();
}

void Cubemap::FixupEdges(int fixupWidth)
{
    if (m_PixelData == nullptr || !m_MipMap || m_ImageCount != kFaceCount)
        return;
    // Sized for level 0, the largest, so the same six buffers serve every smaller level.
    const size_t facePixels = size_t(m_Width) * size_t(m_Width);
    ColorRGBAf* buffers[kFaceCount];
    for (ColorRGBAf*& buffer : buffers)
        buffer = static_cast<ColorRGBAf*>(TOVIX_MALLOC(kMemDefault, facePixels * sizeof(ColorRGBAf)));
    for (int level = 0, size = m_Width; level < CountMipmaps(); ++level, size = std::max(1, size / 2))
    {
        ImageReference views[kFaceCount];
        bool readable = true;
        for (int face = 0; face < kFaceCount && readable; ++face)
            readable = GetWriteImageReference(&views[face], face, level);
        // Leaves the loop rather than the method, so that the buffers are still freed below.
        // Levels already finished keep their blended edges.
        if (!readable)
        {
            ErrorStringObject("Can't draw into cubemap", GetInstanceID());
            break;
        }
        CImageSurface surfaces[kFaceCount];
        for (int face = 0; face < kFaceCount; ++face)
        {
            GetImagePixelBlock(views[face].GetImageData(), size, size, m_TextureFormat, 0, 0, size, size, buffers[face]);
            surfaces[face].width = surfaces[face].height = size;
            surfaces[face].channels = 4;
            surfaces[face].pixels = &buffers[face]->r;
        }
        // FixupCubeEdges treats every kind but 0 alike. The width is the same at each level and is
        // limited there to half the face, so the band takes up a larger share of the small levels.
        FixupCubeEdges(surfaces, 4, fixupWidth);
        // Written back only after the blend, which needs all six faces at once because each edge
        // changes two of them.
        for (int face = 0; face < kFaceCount; ++face)
            SetImagePixelBlock(views[face].GetImageData(), size, size, m_TextureFormat, 0, 0, size, size, size * size, buffers[face]);
    }
    for (ColorRGBAf* buffer : buffers)
        TOVIX_FREE(kMemDefault, buffer);
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    TransferTexture2DFields(transfer, kFaceCount);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
    // Loaded data may hold another number of entries, while the accessors index up to 5 without
    // looking at the size.
    if constexpr (TransferFunction::IsReading())
        m_SourceTextures.resize(kFaceCount);
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)
IMPLEMENT_CLASS(Cubemap)
