#pragma once
// A 2D texture whose device storage is committed one tile at a time: scripts
// create it with a size, format and mip count, read the device's tile size
// and then upload or release single tiles of single mip levels. Only the
// description is stored; tile contents live on the device alone, and nothing
// re-creates the device texture once it is gone.
//
// Main thread only.

#include "Runtime/Graphics/Textures/Texture.h"

#include <cstdint>

struct ColorRGBA32;

class SparseTexture : public Tovix::Texture
{
    REGISTER_DERIVED_CLASS(SparseTexture, Tovix::Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    void MainThreadCleanup() override;
    void Reset() override;

    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetStorageMemorySize() const override { return 0; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipCount > 1; }
    int CountMipmaps() const override { return m_MipCount; }
    void UnloadFromGfxDevice(bool) override { DeleteGfxTexture(); }
    void UploadToGfxDevice() override {}

    // Logs and returns false for a bad format, size or a device without
    // sparse textures. mipCount -1 gives the full chain.
    bool InitTexture(int width, int height, int format, int mipCount, bool linear);
    void GetUploadTileSize(int mipLevel, int& width, int& height) const;
    // Silent false when the device has no sparse textures.
    bool TileUploadErrorCheck(int tileX, int tileY, int mipLevel) const;
    // Null data releases the tile.
    void UploadTile(int tileX, int tileY, int mipLevel, const uint8_t* data, int length);
    void UploadTileColor32(int tileX, int tileY, int mipLevel, const ColorRGBA32* colors, int count);
    void DeleteGfxTexture();

    int GetTileWidth() const { return m_TileWidth; }
    int GetTileHeight() const { return m_TileHeight; }
    int GetFormat() const { return int(m_Format); }
    bool IsCreated() const { return m_IsCreated; }
    // Tiles across and down at that level.
    int GetTileCountX(int mipLevel) const;
    int GetTileCountY(int mipLevel) const;

private:
    void CheckLoadedDescription();

    int m_Width;
    int m_Height;
    int m_MipCount;
    int m_TileWidth;
    int m_TileHeight;
    unsigned m_Format;
    bool m_IsCreated;
};
