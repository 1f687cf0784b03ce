// 2D textures re-made in another form: encoded to PNG or JPEG, compressed to
// DXT, or re-created at another size and format.

#include "Runtime/Graphics/Textures/Texture2D.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageConversion.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

namespace
{
const char* const kEncodeFormatMessage = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
} // namespace

bool Texture2D::EncodeLevelZero(std::vector<uint8_t>& buffer, bool png, int quality)
{
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject(kEncodeFormatMessage, GetInstanceID());
        return false;
    }
    ImageReference level;
    if (m_DeviceCopyOnly || !GetWriteImageReference(&level, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return false;
    }
    const bool encoded = png ? ConvertImageToPNGBuffer(level, buffer) : ConvertImageToJPGBuffer(level, buffer, quality);
    if (!encoded)
    {
        ErrorStringObject(png ? "Failed to encode to PNG" : "Failed to encode to JPG", GetInstanceID());
        return false;
    }
    return true;
}

bool Texture2D::EncodeToPNG(std::vector<uint8_t>& buffer)
{
    return EncodeLevelZero(buffer, true, 0);
}

bool Texture2D::EncodeToJPG(std::vector<uint8_t>& buffer, int quality)
{
    return EncodeLevelZero(buffer, false, quality);
}

bool Texture2D::ResizeWithFormat(int width, int height, int format, int flags)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    return InitTexture(width, height, format, flags, 1, 0);
}

void Texture2D::Compress(bool highQuality)
{
    if (!m_IsReadable)
    {
        const std::string message = std::string("Texture '") + GetName() +
                                    "' is not readable, Compress will not work. You can make the texture readable in the "
                                    "Texture Import Settings.";
        ErrorStringObject(message.c_str(), GetInstanceID());
        return;
    }
    if (!IsDXTSupported() || IsAnyCompressedTextureFormat(m_TextureFormat) || m_PixelData == nullptr)
        return;
    const int width = m_Width, height = m_Height;
    const int levels = CountDataMipmaps();
    const bool mipmaps = m_MipMap;
    const int64_t bufferBytes = CalculateStorageSize(width, height, kTexFormatRGBA32, mipmaps, 1);
    if (bufferBytes < 0)
        return;
    uint8_t* buffer = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED_NULL(kMemTexture, size_t(bufferBytes) + 4, 32));
    if (buffer == nullptr)
        return;
    for (int level = 0; level < levels; ++level)
    {
        const int w = std::max(1, width >> level), h = std::max(1, height >> level);
        ImageReference dest(w, h, GetRowBytesFromWidthAndFormat(w, kTexFormatRGBA32), kTexFormatRGBA32,
                            buffer + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level));
        ExtractImageInternal(&dest, false, 0);
    }
    const bool alpha = HasAlphaTextureFormat(m_TextureFormat);
    const int compressed = alpha ? kTexFormatDXT5 : kTexFormatDXT1;
    if (InitTexture(width, height, compressed, mipmaps ? kMipmapMask : 0, 1, 0) && m_PixelData != nullptr)
    {
        for (int level = 0; level < levels; ++level)
            FastCompressImage(std::max(1, width >> level), std::max(1, height >> level),
                              buffer + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level),
                              m_PixelData + CalculateMipMapOffset(width, height, uint32_t(compressed), level), alpha, highQuality);
        UpdateImageDataDontTouchMipmap();
    }
    TOVIX_FREE(kMemTexture, buffer);
}
