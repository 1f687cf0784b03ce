#pragma once
// A texture the device renders into. Only its description (size, formats,
// dimension, samples, mipmap and sRGB options) is stored; the colour, resolve
// and depth surfaces are made lazily by Create, the first time the texture is
// made active or its buffers are asked for, and a device reload drops them
// (ReleaseAll) until the next use. While created the description is frozen:
// the setters refuse changes with an error.
//
// SetActive is the one way the current render target changes: it resolves
// multisampled textures that are switched away from, records the active
// textures on the device and sets viewport and projection inversion.
//
// Main thread only.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/Texture.h"

#include <cstdint>

namespace Tessaline
{
struct FastPropertyName;
class TexEnv;
}

class RenderTexture : public Tovix::Texture
{
    REGISTER_DERIVED_CLASS(RenderTexture, Tovix::Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Saturates at INT32_MAX; GetRuntimeMemorySize64 has the whole value.
    int GetRuntimeMemorySize() const override;
    int64_t GetRuntimeMemorySize64() const;

    TextureDimension GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetStorageMemorySize() const override { return 0; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    bool Create();
    void Release();
    void DestroySurfaces();
    bool IsCreated() const { return m_ColorHandle.IsValid() || m_DepthHandle.IsValid(); }
    void DiscardContents() { DiscardContents(true, true); }
    void DiscardContents(bool color, bool depth);
    void MarkRestoreExpected();
    void ResolveAntiAliasedSurface();
    void GrabPixels(int x, int y, int width, int height);
    void CorrectVerticalTexelSize(bool positive);
    // Binds this texture under the name in the global sheet with an identity
    // texture matrix and scale (1, 1), offset (0, 0); that entry's TexEnv,
    // null without a global sheet.
    Tessaline::TexEnv* SetGlobalProperty(const Tessaline::FastPropertyName& name);
    bool GetSupportedMipMapFlag(bool mipmap) const;

    void SetWidth(int width);
    void SetHeight(int height);
    void SetAntiAliasing(int samples);
    void SetVolumeDepth(int depth);
    void SetDimension(TextureDimension dimension);
    void SetColorFormat(RenderTextureFormat format);
    void SetDepthFormat(DepthBufferFormat format);
    void SetMipMap(bool mipmap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetEnableRandomWrite(bool enable);
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
    void SetDepthSurfaceHint(bool hint) { m_DepthSurfaceHint = hint; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    RenderTextureFormat GetColorFormat() const { return m_ColorFormat; }
    DepthBufferFormat GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetEnableRandomWrite() const { return m_EnableRandomWrite; }
    bool GetCreatedFromScript() const { return m_CreatedFromScript; }
    bool GetDepthSurfaceHint() const { return m_DepthSurfaceHint; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    // Create if needed; the surface, null when it cannot be made.
    RenderSurfaceHandle GetColorSurfaceHandle();
    RenderSurfaceHandle GetDepthSurfaceHandle();
    RenderSurfaceHandle GetResolvedColorSurfaceHandle() const { return m_ResolvedColorHandle; }
    // Whether surface is one this texture has now (colour, resolved colour or
    // depth): a surface handed to a script goes stale when the texture is
    // released, and its memory may then hold another texture's surface.
    bool HasSurface(const void* surface) const;

    // Flags: 1 keeps the viewport; 2 resolves every previously bound
    // multisampled texture; 4 and 8 go to the device as 1 and 2.
    // True when the target changed.
    static bool SetActive(RenderTexture* rt, int mipLevel = 0, CubemapFace face = kCubeFaceUnknown, unsigned flags = 0);
    static bool SetActive(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture** textures,
                          int mipLevel = 0, CubemapFace face = kCubeFaceUnknown, unsigned flags = 0);
    static RenderTexture* GetActive();
    static void FindAndSetSRGBWrite(RenderTexture* rt);
    static bool IsEnabled();
    static void SetEnabled(bool enable);
    static void ReleaseAll();
    static int GetCreatedRenderTextureCount();
    static int64_t GetCreatedRenderTextureBytes();
    // Bytes the created textures registered; the device's running total.
    static int64_t GetRegisteredRenderTextureBytes();
    // Unlinks every texture from the process-wide list (engine clean-up).
    static void CleanupRenderTextureList();

private:
    friend struct RenderTextureList;
    void LinkIntoList();
    void UnlinkFromList();
    bool IsNativeDepth() const;
    void SetLoadedFormats(int colorFormat, int depthFormat);
    void UpdateTexelSize();

    int m_Width;
    int m_Height;
    int m_AntiAliasing;
    int m_VolumeDepth;
    RenderTextureFormat m_ColorFormat;
    DepthBufferFormat m_DepthFormat;
    TextureDimension m_Dimension;
    bool m_MipMap;
    bool m_GenerateMips;
    bool m_SRGB;
    bool m_EnableRandomWrite;
    bool m_CreatedFromScript;
    bool m_DepthSurfaceHint;
    bool m_InvertProjection;
    bool m_SecondaryTexIDUsed;
    TextureID m_SecondaryTexID;
    RenderSurfaceHandle m_ColorHandle;
    RenderSurfaceHandle m_ResolvedColorHandle;
    RenderSurfaceHandle m_DepthHandle;
    int64_t m_RegisteredSizeForStats;
    // Membership in the process-wide list; both null when unlinked.
    RenderTexture* m_ListPrev;
    RenderTexture* m_ListNext;
    bool m_Linked;
};

// The texture if it has surfaces after an attempt to make them; null when
// render textures are unavailable.
RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* rt);
// Bytes of a texture of that description (one sample); saturates at INT32_MAX.
int EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat format, DepthBufferFormat depthFormat,
                              TextureDimension dimension, bool mipmap);
int64_t EstimateRenderTextureSize64(int width, int height, int depth, RenderTextureFormat format,
                                    DepthBufferFormat depthFormat, TextureDimension dimension, bool mipmap);
bool RenderTextureSupportsStencil(RenderTexture* rt);
