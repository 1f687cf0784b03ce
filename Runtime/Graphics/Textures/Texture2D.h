#pragma once
// A texture with stored pixels: one or more images of one size and format,
// each with an optional mip chain, kept in main memory and uploaded to the
// device. Sizes the device cannot take are padded or rescaled at upload; a
// texture that is not readable keeps only the device copy.

#include "Runtime/Graphics/Image/ImageConversion.h"
#include "Runtime/Graphics/Textures/Texture.h"

#include <cstdint>
#include <vector>

struct ColorRGBA32;
struct ColorRGBAf;

class Texture2D : public Tovix::Texture, public ImageLoadTarget
{
    REGISTER_DERIVED_CLASS(Texture2D, Tovix::Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum CreationFlags { kMipmapMask = 1 << 0, kKeepOldStorage = 1 << 2, kUploadFlag2 = 1 << 3 };

    // What the device receives: pixels, size, format and one image's bytes.
    struct TextureRepresentation
    {
        uint8_t* data = nullptr;
        int width = 0, height = 0, format = 5, imageSize = 0;
        bool owned = false;
    };

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetRuntimeMemorySize() const override;

    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    int GetStorageMemorySize() const override { return m_ImageCount * m_CompleteImageSize; }
    TextureID GetUnscaledTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTextureHandle : m_TexID; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool IsNPOTAllowed() const override;
    int GetGLWidth() const override { return m_DeviceWidth; }
    int GetGLHeight() const override { return m_DeviceHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;

    virtual void UploadTexture(bool dontUseSubImage);
    // Gives false (logged) for sizes above 10000, invalid formats and totals
    // above what the byte counts hold; the texture is then unchanged.
    virtual bool InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTex);
    void UpdateImageData() override;
    void UpdateImageDataDontTouchMipmap() override;
    virtual void RebuildMipMap();

    // ImageLoadTarget
    bool InitTexture(int width, int height, int format, int flags, int imageCount) override
    {
        return InitTexture(width, height, format, flags, imageCount, 0);
    }
    bool GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel) override;
    int GetTextureFormat() const override { return m_TextureFormat; }
    int CountDataMipmaps() const override;
    uint8_t* GetRawImageData() override { return m_IsReadable || !m_DeviceCopyOnly ? m_PixelData : nullptr; }
    void MakeNonReadable() override { m_IsReadable = false; }
    bool IsDXTSupported() const override;

    // Pushes pixels written since the last upload; the second flag releases
    // the main-memory copy for scripts.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void DestroyTexture();
    void UpdatePOTStatus();
    // Scripts lose the pixels; they stay for device rebuilds, and the device
    // copy is never unloaded except by force.
    void MakeDeviceCopyOnly()
    {
        m_IsReadable = false;
        m_DeviceCopyOnly = true;
    }

    bool IsReadable() const { return m_IsReadable; }
    // The main-memory copy is still held (readable or not).
    bool HasPixelData() const { return m_PixelData != nullptr; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsDeviceCopyOnly() const { return m_DeviceCopyOnly; }
    const uint8_t* GetPixelDataForTests() const { return m_PixelData; }

    // Pixel access on the main-memory copy; failures log (naming the
    // texture) and leave the pixels alone. Coordinates outside the image wrap
    // or clamp by the wrap mode; getters give white on failure.
    void SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color);
    ColorRGBAf GetPixel(int imageIndex, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v) const;
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors, int mipLevel = 0,
                   int imageIndex = 0);
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* colors, int imageIndex = 0) const;
    // Image 0 as RGBA32: exactly the level's width × height colours.
    bool GetPixels32(int mipLevel, ColorRGBA32* colors) const;
    // Silent when it cannot act (no pixels, compressed, wrong count).
    void SetPixels32(int mipLevel, const ColorRGBA32* colors, int colorCount);

    // Copies the frame buffer's (or the active render texture's) rectangle at
    // (left, bottom) into level 0 of the image at (destX, destY), clipped to
    // both; RGB24 and ARGB32 only. Nothing is uploaded.
    void ReadPixels(int imageIndex, int left, int bottom, int width, int height, int destX, int destY, bool flip,
                    bool rebuildMipMaps);
    // Where the window sits in the frame buffer: by default the origin of
    // the render manager's window rectangle, through the render-texture
    // camera services ((0, 0) without them); null restores that.
    typedef void (*WindowOriginFunc)(float& x, float& y);
    static void SetReadPixelsWindowOriginFunc(WindowOriginFunc func);
    // False once a downloaded texture without permission to read it was
    // used: scripts may then no longer read the screen.
    static bool s_ScreenReadAllowed;

    // Level 0 of image 0, appended to the buffer; false (logged) for block
    // formats and textures without reachable pixels.
    bool EncodeToPNG(std::vector<uint8_t>& buffer);
    bool EncodeToJPG(std::vector<uint8_t>& buffer, int quality);
    // Re-creates the storage (0xCD until written, nothing uploaded); block
    // formats are refused.
    bool ResizeWithFormat(int width, int height, int format, int flags);
    // To DXT5 when the format has alpha, else DXT1, every level, then
    // uploads; block formats and devices without DXT are left alone.
    void Compress(bool highQuality);

    // Bytes of imageCount images; -1 when the sizes, format or count make no
    // texture, or the total does not fit the int byte counts.
    static int64_t CalculateStorageSize(int width, int height, int format, bool mipmaps, int imageCount);

protected:
    // The pixels scripts may reach: none for a device-copy-only texture.
    const uint8_t* ScriptPixels() const;
    bool CheckHasPixelData() const;
    bool CheckImageIndex(int imageIndex, const char* operation) const;
    bool CheckMipLevel(int mipLevel) const;
    bool EncodeLevelZero(std::vector<uint8_t>& buffer, bool png, int quality);
    const uint8_t* LevelData(int imageIndex, int mipLevel) const;
    // Sets the sizes, format and storage (which it takes over) and the device size.
    void InitTextureInternal(int width, int height, int format, int imageSize, uint8_t* storage, int flags, int imageCount);
    void ComputeDeviceSize();
    bool ExtractImageInternal(ImageReference* image, bool scale, int imageIndex) const;
    uint8_t* AllocateStorage(int64_t bytes, int format) const;
    void FreeStorage();
    bool ValidateLoadedData(unsigned dataSize, int requiredImageCount) const;
    template<class TransferFunction> void TransferImageData(TransferFunction& transfer, int requiredImageCount);
    template<class TransferFunction> void TransferTexture2DFields(TransferFunction& transfer, int requiredImageCount);

    uint8_t* m_PixelData;
    int m_Width, m_Height;
    int m_TextureFormat;
    int m_CompleteImageSize;
    TextureID m_UnscaledTextureHandle;
    int m_ImageCount;
    int m_TextureDimension;
    int m_DeviceWidth, m_DeviceHeight;
    int m_CreationFlags;
    bool m_MipMap;
    bool m_IsPOT;
    bool m_Uploaded;
    bool m_UnscaledUploaded;
    bool m_IsReadable;
    bool m_ReadAllowed;
    bool m_DeviceCopyOnly;
};

// Whether the device takes non-power-of-two sizes for a texture with or
// without mip levels.
bool IsNPOTTextureAllowed(bool hasMipMap);
