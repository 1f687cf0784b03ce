#pragma once
// The stored form of 2D textures, shared by the classes that extend it.

#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace texture_transfer_detail
{
const int kNotEditableMask = 1 << 4;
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
        // A refused texture reads as an empty one: a user that sizes a buffer
        // from its width and height never takes them from damaged data.
        if (!valid)
            m_Width = m_Height = 0;
        if (valid && dataSize > 0)
            m_PixelData = AllocateStorage(dataSize, m_TextureFormat);
        transfer.TransferTypelessData(dataSize, m_PixelData); // null skips the bytes
        if (m_PixelData == nullptr)
            m_CompleteImageSize = 0;
        else if (transfer.ConvertEndianess())
            SwapTexturePixelBytes(m_PixelData, dataSize, m_TextureFormat);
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

