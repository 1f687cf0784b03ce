#pragma once
// A volume texture: width × height × depth uncompressed pixels with an
// optional mip chain, kept in main memory and uploaded as one 3D texture.

#include "Runtime/Graphics/Textures/Texture.h"

#include <cstdint>

struct ColorRGBAf;

class Texture3D : public Tovix::Texture
{
    REGISTER_DERIVED_CLASS(Texture3D, Tovix::Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetRuntimeMemorySize() const override { return int(m_DataSize); }

    TextureDimension GetDimension() const override { return kTexDim3D; }
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    int GetStorageMemorySize() const override { return int(m_DataSize); }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override { UploadTexture(true); }

    // Sides powers of two up to 1024, formats 1 to 9.
    bool InitTexture(int width, int height, int depth, int format, bool mipMap);
    void UpdateImageData(bool rebuildMipMaps);
    void RebuildMipMap();
    void UploadTexture(bool dontUseSubImage);
    void SetPixels(const ColorRGBAf* colors, int colorCount, int mipLevel);
    bool GetPixels(ColorRGBAf* colors, int mipLevel) const;

    int GetDepth() const { return m_Depth; }
    int GetFormat() const { return m_Format; }
    // All levels back to back; null without storage.
    uint8_t* GetImageDataPointer() { return m_PixelData; }
    const uint8_t* GetPixelDataForTests() const { return m_PixelData; }

    // Bytes of all levels; -1 for sizes or formats no volume takes.
    static int64_t CalculateDataSize(int width, int height, int depth, int format, bool mipMap);

private:
    void DeleteGfxTexture();
    // Level `level`'s sizes and offset.
    int LevelOffset(int level, int* width, int* height, int* depth) const;
    bool IsValidLoadedVolume(unsigned dataSize) const;

    int m_Width, m_Height, m_Depth;
    int m_Format;
    uint8_t* m_PixelData;
    unsigned m_DataSize;
    bool m_MipMap;
    bool m_Uploaded;
};
