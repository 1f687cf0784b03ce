#pragma once
// The base of textures whose pixels come from a video source (movies, web
// cameras): a CPU pixel buffer with a spare column and row, the YUV
// conversions into it, its upload, and the list of live video textures that
// the player updates, pauses and stops together. Main thread.

#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Video/YuvFrame.h"

#include <cstdint>
#include <vector>

class BaseVideoTexture : public Tovix::Texture
{
public:
    typedef Tovix::Texture Super;
    // No class of its own: registration goes to the texture base.
    static int GetClassIDStatic() { return Tovix::Texture::GetClassIDStatic(); }
    static void RegisterClass() { Tovix::Texture::RegisterClass(); }

    BaseVideoTexture(MemLabelId label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    int GetRuntimeMemorySize() const override { return m_TextureWidth * m_TextureHeight * 4; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // A caller that resizes releases first: this never frees a buffer.
    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual std::uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    virtual int GetBufferTextureFormat() const;
    // Readability can be switched on, never off.
    virtual bool CanSetReadable(bool value) const { return value; }

    bool SetReadable(bool value);
    bool IsReadable() const { return m_IsReadable; }
    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    // The first pixel of a buffer row (row -1 is the spare row).
    std::uint32_t* BufferRow(int row) const { return m_ImageBuffer + std::ptrdiff_t(row) * m_PaddedWidth; }

    void CreateGfxTextureAndUploadData(bool uploadCurrentFrame);
    void UploadGfxTextureBuffer(std::uint32_t* pixels);
    void UploadTextureData();

    void YuvToRgb(const YuvFrame* frame);
    void YUYVToRGBA(const std::uint16_t* source);
    void YUYVToRGBA(const std::uint16_t* source, int stride);

    static void UpdateVideoTextures();
    static void PauseVideoTextures();
    static void StopVideoTextures();
    static void SuspendVideoTextures();
    static void ResumeVideoTextures();
    static const std::vector<BaseVideoTexture*>& GetVideoList();

    // The largest picture side a video texture takes: the device's largest
    // texture, and never more than kMaxVideoSide (a 16384 x 16384 buffer is
    // already 1 GB).
    enum { kMaxVideoSide = 16384 };
    static int GetLargestVideoSide();

    // The colour tables (made once, by the first video texture).
    static void GenerateLookupTables();
    static void ConvertPixel(int y, int cb, int cr, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

protected:
    std::uint32_t* m_ImageBuffer;
    int m_VideoWidth, m_VideoHeight;
    int m_TextureWidth, m_TextureHeight;
    int m_PaddedWidth, m_PaddedHeight;
    bool m_IsPlaying;
    bool m_DidUpdateThisFrame;
    bool m_IsReadable;

private:
    std::uint32_t* m_Allocation = nullptr; // starts with the spare row
};
