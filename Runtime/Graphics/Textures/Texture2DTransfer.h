#pragma once
// The stored form of 2D textures, shared by the classes that extend it.

#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <algorithm>

namespace texture_transfer_detail
{
const int kNotEditableMask = 1 << 4;

// Bytes of one multi-byte unit of a stored pixel; 1 when nothing is swapped.
inline int SwapUnitOfFormat(int format)
{
    switch (format)
    {
        case kTexFormatARGB4444:
        case kTexFormatRGB565:
        case kTexFormatAlpha16:
        case kTexFormatRGBA4444:
        case kTexFormatRGBAHalf: return 2;
        case kTexFormatARGBFloat: return 4;
        default: return 1;
    }
}

inline void SwapUnits(uint8_t* data, size_t bytes, int unit)
{
    if (unit <= 1)
        return;
    for (size_t i = 0; i + size_t(unit) <= bytes; i += size_t(unit))
        std::reverse(data + i, data + i + unit);
}

} // namespace texture_transfer_detail

template<class TransferFunction>
void Texture2D::TransferImageData(TransferFunction& transfer, int requiredImageCount)
{
    unsigned dataSize = unsigned(m_CompleteImageSize) * unsigned(m_ImageCount);
    if (m_PixelData == nullptr)
        dataSize = 0;
    transfer.TransferTypeless(&dataSize, "image data", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
    {
        DestroyTexture();
        const bool valid = ValidateLoadedData(dataSize, requiredImageCount);
        if (valid && dataSize > 0)
            m_PixelData = AllocateStorage(dataSize, m_TextureFormat);
        transfer.TransferTypelessData(dataSize, m_PixelData); // null skips the bytes
        if (m_PixelData == nullptr)
            m_CompleteImageSize = 0;
        else if (transfer.ConvertEndianess())
            texture_transfer_detail::SwapUnits(m_PixelData, dataSize, texture_transfer_detail::SwapUnitOfFormat(m_TextureFormat));
        ComputeDeviceSize();
        UpdatePOTStatus();
    }
    else
        transfer.TransferTypelessData(dataSize, m_PixelData);
}

template<class TransferFunction>
void Texture2D::TransferTexture2DFields(TransferFunction& transfer, int requiredImageCount)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", texture_transfer_detail::kNotEditableMask);
    transfer.Transfer(m_Height, "m_Height", texture_transfer_detail::kNotEditableMask);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", texture_transfer_detail::kNotEditableMask);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", kHideInEditorMask);
    transfer.Transfer(m_MipMap, "m_MipMap", texture_transfer_detail::kNotEditableMask);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", texture_transfer_detail::kNotEditableMask);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", texture_transfer_detail::kNotEditableMask);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    int usage = int(m_Usage), colorSpace = int(m_ColorSpace);
    transfer.Transfer(usage, "m_LightmapFormat");
    transfer.Transfer(colorSpace, "m_ColorSpace");
    m_Usage = TextureUsageMode(usage);
    m_ColorSpace = TextureColorSpace(colorSpace);
    TransferImageData(transfer, requiredImageCount);
}

