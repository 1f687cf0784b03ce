#include "Runtime/Graphics/Textures/Texture3D.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <string>

// Of the image operations (their header's wrap-mode typedef clashes with the
// device's enumeration).
bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* colors);
bool SetImagePixelBlock(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, int colorCount, const ColorRGBAf* colors);

namespace
{
const int kMaxVolumeSide = 1024;
const int kNotEditableMask = 1 << 4;

bool IsPOT(int n) { return n > 0 && (n & (n - 1)) == 0; }
bool IsVolumeFormat(int format) { return format >= 1 && format <= 9 && IsValidTextureFormat(format); }
} // namespace

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Width(0), m_Height(0), m_Depth(0), m_Format(kTexFormatARGB32), m_PixelData(nullptr),
      m_DataSize(0), m_MipMap(false), m_Uploaded(false)
{
}

Texture3D::~Texture3D()
{
    TOVIX_FREE(kMemTexture, m_PixelData);
    DeleteGfxTexture();
}

void Texture3D::DeleteGfxTexture()
{
    if (m_Uploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void Texture3D::MainThreadCleanup()
{
    DeleteGfxTexture();
    Super::MainThreadCleanup();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

int64_t Texture3D::CalculateDataSize(int width, int height, int depth, int format, bool mipMap)
{
    if (!IsPOT(width) || !IsPOT(height) || !IsPOT(depth) || width > kMaxVolumeSide || height > kMaxVolumeSide ||
        depth > kMaxVolumeSide || !IsVolumeFormat(format))
        return -1;
    const int levels = mipMap ? CalculateMipMapCount3D(width, height, depth) : 1;
    int64_t total = 0;
    for (int k = 0; k < levels; ++k)
        total += int64_t(GetBytesFromTextureFormat(format)) * std::max(1, width >> k) * std::max(1, height >> k) *
                 std::max(1, depth >> k);
    return total + GetBytesFromTextureFormat(format) > INT32_MAX ? -1 : total;
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
}

int Texture3D::LevelOffset(int level, int* width, int* height, int* depth) const
{
    const int bpp = GetBytesFromTextureFormat(m_Format);
    int offset = 0;
    for (int k = 0; k < level; ++k)
        offset += bpp * std::max(1, m_Width >> k) * std::max(1, m_Height >> k) * std::max(1, m_Depth >> k);
    *width = std::max(1, m_Width >> level);
    *height = std::max(1, m_Height >> level);
    *depth = std::max(1, m_Depth >> level);
    return offset;
}

bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipMap)
{
    if (!IsPOT(width) || !IsPOT(height) || !IsPOT(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (!IsVolumeFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (width > kMaxVolumeSide || height > kMaxVolumeSide || depth > kMaxVolumeSide)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const int64_t size = CalculateDataSize(width, height, depth, format, mipMap);
    if (size < 0)
        return false;
    uint8_t* storage = static_cast<uint8_t*>(
        TOVIX_MALLOC_ALIGNED_NULL(kMemTexture, size_t(size) + size_t(GetBytesFromTextureFormat(format)), 32));
    if (storage == nullptr)
        return false;
    std::memset(storage, 0xCD, size_t(size));
    TOVIX_FREE(kMemTexture, m_PixelData);
    DeleteGfxTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipMap;
    m_PixelData = storage;
    m_DataSize = unsigned(size);
    m_TexelSizeX = 1.0f / float(width);
    m_TexelSizeY = 1.0f / float(height);
    return true;
}

void Texture3D::UpdateImageData(bool rebuildMipMaps)
{
    if (rebuildMipMaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_PixelData == nullptr)
        return;
    if (IsAnyCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    CreateMipMap(m_PixelData, m_Width, m_Height, m_Depth, uint32_t(m_Format));
}

void Texture3D::UploadTexture(bool dontUseSubImage)
{
    if (!IsGfxDevice() || !gGraphicsCaps.has3DTexture || m_PixelData == nullptr)
        return;
    GetGfxDevice().UploadTexture3D(m_TexID, m_PixelData, int(m_DataSize), m_Width, m_Height, m_Depth, m_Format, CountMipmaps(),
                                   (dontUseSubImage || !m_Uploaded) ? 1u : 0u);
    RegisterTextureID(m_TexID);
    ApplySettings();
    m_Uploaded = true;
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((int(mode) & ~4) != 0 || m_PixelData != nullptr)
        UploadTexture(false);
}

void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteGfxTexture();
}

void Texture3D::SetPixels(const ColorRGBAf* colors, int colorCount, int mipLevel)
{
    if (colorCount == 0 || colors == nullptr)
        return;
    if (m_PixelData == nullptr)
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    int w, h, d;
    const int offset = LevelOffset(mipLevel, &w, &h, &d);
    SetImagePixelBlock(m_PixelData + offset, w, h * d, m_Format, 0, 0, w, h * d, colorCount, colors);
}

bool Texture3D::GetPixels(ColorRGBAf* colors, int mipLevel) const
{
    if (colors == nullptr)
        return true;
    if (m_PixelData == nullptr)
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return false;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    int w, h, d;
    const int offset = LevelOffset(mipLevel, &w, &h, &d);
    return GetImagePixelBlock(m_PixelData + offset, w, h * d, m_Format, 0, 0, w, h * d, colors);
}

bool Texture3D::ExtractImage(ImageReference* image, int) const
{
    if (m_PixelData == nullptr)
        return false;
    ImageReference slice(m_Width, m_Height, GetRowBytesFromWidthAndFormat(m_Width, m_Format), uint32_t(m_Format), m_PixelData);
    image->BlitImage(slice, ImageReference::BLIT_BILINEAR_SCALE);
    return true;
}

bool Texture3D::IsValidLoadedVolume(unsigned dataSize) const
{
    if (dataSize == 0 && m_Width == 0 && m_Height == 0 && m_Depth == 0)
        return true; // made and never filled
    const int64_t expected = CalculateDataSize(m_Width, m_Height, m_Depth, m_Format, m_MipMap);
    if (expected >= 0 && int64_t(dataSize) == expected)
        return true;
    const std::string message = std::string("Texture3D '") + GetName() +
                                "' has image data that does not match its size, format and mip levels; its pixels are not loaded";
    ErrorStringObject(message.c_str(), GetInstanceID());
    return false;
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
    transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
    transfer.Transfer(m_Depth, "m_Depth", kNotEditableMask);
    transfer.Transfer(m_Format, "m_Format", kNotEditableMask);
    transfer.Transfer(m_MipMap, "m_MipMap", kNotEditableMask);
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize", kNotEditableMask);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    unsigned dataSize = m_PixelData != nullptr ? m_DataSize : 0;
    transfer.TransferTypeless(&dataSize, "image data", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
    {
        TOVIX_FREE(kMemTexture, m_PixelData);
        m_PixelData = nullptr;
        DeleteGfxTexture();
        const bool valid = IsValidLoadedVolume(dataSize);
        // Refused, it reads as an empty volume, as a refused 2D texture does.
        if (!valid)
            m_Width = m_Height = m_Depth = 0;
        if (valid && dataSize > 0)
            m_PixelData = static_cast<uint8_t*>(
                TOVIX_MALLOC_ALIGNED_NULL(kMemTexture, size_t(dataSize) + size_t(GetBytesFromTextureFormat(m_Format)), 32));
        transfer.TransferTypelessData(dataSize, m_PixelData); // null skips the bytes
        m_DataSize = m_PixelData != nullptr ? dataSize : 0;
        if (m_PixelData != nullptr && transfer.ConvertEndianess())
            SwapTexturePixelBytes(m_PixelData, dataSize, m_Format);
        m_TexelSizeX = m_Width > 0 ? 1.0f / float(m_Width) : 1.0f;
        m_TexelSizeY = m_Height > 0 ? 1.0f / float(m_Height) : 1.0f;
    }
    else
        transfer.TransferTypelessData(dataSize, m_PixelData);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)
IMPLEMENT_CLASS(Texture3D)
