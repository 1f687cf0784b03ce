// Pixel access of 2D textures (cubemap faces by image index) on the
// main-memory copy: single pixels, blocks, whole levels in 8 bits, bilinear
// samples. Changes reach the device through Apply.

#include "Runtime/Graphics/Textures/Texture2D.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/S3Decompression.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Of the image operations (their header's wrap-mode typedef clashes with the
// device's enumeration).
ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, int format, int wrap, int x, int y);
void SetImagePixel(ImageReference& image, int x, int y, int wrap, const ColorRGBAf& color);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, int format, int wrap, float u, float v);
bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* colors);
bool SetImagePixelBlock(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, int colorCount, const ColorRGBAf* colors);

namespace
{
const char* const kSetPixelFormatMessage = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

ColorRGBAf ToFloat(const ColorRGBA32& c)
{
    return ColorRGBAf(float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, float(c.a) / 255.0f);
}
} // namespace

const uint8_t* Texture2D::ScriptPixels() const
{
    // A device-copy-only texture keeps its pixels for device rebuilds only.
    return m_DeviceCopyOnly ? nullptr : m_PixelData;
}

bool Texture2D::CheckHasPixelData() const
{
    if (ScriptPixels() != nullptr)
        return true;
    const std::string name = GetName();
    const std::string message =
        m_IsReadable ? "Texture '" + name + "' has no data"
                     : "Texture '" + name +
                           "' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
                           "readable in the Texture Import Settings.";
    ErrorStringObject(message.c_str(), GetInstanceID());
    return false;
}

bool Texture2D::CheckImageIndex(int imageIndex, const char* operation) const
{
    if (imageIndex >= 0 && imageIndex < m_ImageCount)
        return true;
    const std::string message = std::string(operation) + " called on an undefined image (valid values are 0 - " +
                                std::to_string(m_ImageCount - 1);
    ErrorStringObject(message.c_str(), GetInstanceID());
    return false;
}

bool Texture2D::CheckMipLevel(int mipLevel) const
{
    if (mipLevel >= 0 && mipLevel < CountDataMipmaps())
        return true;
    ErrorStringObject("Invalid mip level", GetInstanceID());
    return false;
}

const uint8_t* Texture2D::LevelData(int imageIndex, int mipLevel) const
{
    return m_PixelData + size_t(imageIndex) * size_t(m_CompleteImageSize) +
           size_t(CalculateMipMapOffset(m_Width, m_Height, uint32_t(m_TextureFormat), mipLevel));
}

void Texture2D::SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color)
{
    if (!CheckHasPixelData() || !CheckImageIndex(imageIndex, "SetPixel"))
        return;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject(kSetPixelFormatMessage, GetInstanceID());
        return;
    }
    ImageReference level;
    if (!GetWriteImageReference(&level, imageIndex, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    SetImagePixel(level, x, y, m_TextureSettings.m_WrapMode, color);
}

ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y) const
{
    if (!CheckHasPixelData() || !CheckImageIndex(imageIndex, "GetPixel") || m_Width <= 0 || m_Height <= 0)
        return kWhite;
    return ToFloat(GetImagePixel(LevelData(imageIndex, 0), m_Width, m_Height, m_TextureFormat, m_TextureSettings.m_WrapMode, x, y));
}

ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v) const
{
    if (!CheckHasPixelData() || !CheckImageIndex(imageIndex, "GetPixelBilinear") || m_Width <= 0 || m_Height <= 0)
        return kWhite;
    return GetImagePixelBilinear(LevelData(imageIndex, 0), m_Width, m_Height, m_TextureFormat, m_TextureSettings.m_WrapMode, u, v);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors,
                          int mipLevel, int imageIndex)
{
    if (blockWidth == 0 || blockHeight == 0)
        return;
    if (!CheckHasPixelData() || !CheckMipLevel(mipLevel) || !CheckImageIndex(imageIndex, "SetPixels"))
        return;
    const int width = std::max(1, m_Width >> mipLevel), height = std::max(1, m_Height >> mipLevel);
    SetImagePixelBlock(const_cast<uint8_t*>(LevelData(imageIndex, mipLevel)), width, height, m_TextureFormat, x, y, blockWidth,
                       blockHeight, colorCount, colors);
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* colors, int imageIndex) const
{
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!CheckHasPixelData() || !CheckMipLevel(mipLevel) || !CheckImageIndex(imageIndex, "GetPixels"))
        return false;
    const int width = std::max(1, m_Width >> mipLevel), height = std::max(1, m_Height >> mipLevel);
    return GetImagePixelBlock(LevelData(imageIndex, mipLevel), width, height, m_TextureFormat, x, y, blockWidth, blockHeight,
                              colors);
}

bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* colors) const
{
    if (ScriptPixels() == nullptr || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    const int width = std::max(1, m_Width >> mipLevel), height = std::max(1, m_Height >> mipLevel);
    ImageReference out(width, height, GetRowBytesFromWidthAndFormat(width, kTexFormatRGBA32), kTexFormatRGBA32, colors);
    if (!IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ImageReference level(width, height, GetRowBytesFromWidthAndFormat(width, m_TextureFormat), uint32_t(m_TextureFormat),
                             const_cast<uint8_t*>(LevelData(0, mipLevel)));
        out.BlitImage(level);
        return true;
    }
    // Whole blocks are decoded; only the level's own pixels reach the caller.
    const int block = std::max(1, GetMinimumTextureMipSizeForFormat(m_TextureFormat));
    const int paddedWidth = (width + block - 1) / block * block, paddedHeight = (height + block - 1) / block * block;
    const uint32_t* source = reinterpret_cast<const uint32_t*>(LevelData(0, mipLevel));
    if (paddedWidth == width && paddedHeight == height)
        return DecompressNativeTextureFormat(m_TextureFormat, width, height, source, width, height,
                                             reinterpret_cast<uint32_t*>(colors));
    Image decoded(paddedWidth, paddedHeight, kTexFormatRGBA32);
    if (!DecompressNativeTextureFormat(m_TextureFormat, width, height, source, paddedWidth, paddedHeight,
                                       reinterpret_cast<uint32_t*>(decoded.GetImageData())))
        return false;
    out.BlitImage(0, 0, decoded.ClipImage(0, 0, width, height));
    return true;
}

void Texture2D::SetPixels32(int mipLevel, const ColorRGBA32* colors, int colorCount)
{
    ImageReference level;
    if (m_DeviceCopyOnly || !GetWriteImageReference(&level, 0, mipLevel))
        return;
    if (int64_t(colorCount) != int64_t(level.GetWidth()) * level.GetHeight())
        return;
    const ImageReference source(level.GetWidth(), level.GetHeight(), GetRowBytesFromWidthAndFormat(level.GetWidth(), kTexFormatRGBA32),
                                kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    level.BlitImage(source);
}
