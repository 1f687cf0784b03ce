#pragma once
// The base of every texture asset: the device handle, the sampler settings,
// texel size and UV scale, the stored colour space and usage mode, and the
// shader bindings that show it (the part those use is the ::Texture base of
// the shader library). Also the process-wide texture state: the registry from
// device handle to texture, the master texture limit and the anisotropy mode.

#include "External/tessaline/Library/TextureInterface.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"

#include <map>

class ImageReference;

namespace Tovix
{
class Texture : public NamedObject, public ::Texture
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Texture, NamedObject)
public:
    void MainThreadCleanup() override;
    void CheckConsistency() override { m_TextureSettings.CheckConsistency(); }
    void Reset() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    virtual bool ExtractImage(ImageReference* image, int imageIndex = 0) const = 0;
    virtual int GetStorageMemorySize() const = 0;
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool IsNPOTAllowed() const { return false; }
    int GetGLWidth() const override { return GetDataWidth(); }
    int GetGLHeight() const override { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    // force: also textures that cannot be uploaded again without their file.
    virtual void UnloadFromGfxDevice(bool force) = 0;
    virtual void UploadToGfxDevice() = 0;

    TextureSettings& GetSettings() { return m_TextureSettings; }
    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    // Each stores and re-applies only when the value changes (a NaN bias
    // always changes).
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetUsageMode(TextureUsageMode mode);
    void SetStoredColorSpace(TextureColorSpace colorSpace);
    void SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace colorSpace) { m_ColorSpace = colorSpace; }
    TextureUsageMode GetUsageMode() const { return m_Usage; }
    TextureColorSpace GetStoredColorSpace() const { return m_ColorSpace; }
    // The stored colour space when the project renders in linear space, else 0.
    TextureColorSpace GetActiveTextureColorSpace() const;

    void NotifyMipBiasChanged() { SetMipBias(m_TextureSettings.m_MipBias); }
    void NotifyUVScaleChanged() { SetUVScale(m_UVScaleX, m_UVScaleY); }

    intptr_t GetNativeTexturePtr() const;
    intptr_t GetNativeTextureID() const;

    // Null for handles that no texture uploaded.
    static Texture* FindTextureByID(TextureID id);
    static void SetMasterTextureLimit(int limit, bool reloadTextures = true);
    static int GetMasterTextureLimit();
    // The device: (true, false, true) when it releases everything, (false,
    // true, false) when it recreates it, (true, true, false) for a reload.
    static void ReloadAll(bool unload = true, bool load = true, bool forceUnloadAll = false);
    // 0 disabled, 1 per texture, 2 forced on.
    static void SetAnisoLimit(int mode);
    static int GetAnisoLimit();
    // -1 keeps the default (9 minimum, 16 maximum).
    static void SetGlobalAnisoLimits(int forcedMinimum, int globalMaximum);
    // Sprites rebuild their render data after texture reloads; their
    // subsystem installs the hook.
    typedef void (*SpriteReloadFunc)();
    static void SetSpriteReloadAllFunc(SpriteReloadFunc func);
    // Procedural materials reload their own textures (with the same unload
    // and load flags); their subsystem installs the hook.
    typedef void (*ProceduralReloadFunc)(bool unload, bool load);
    static void SetProceduralReloadAllFunc(ProceduralReloadFunc func);

protected:
    void RegisterTextureID(TextureID id);
    void UnregisterTextureID(TextureID id);

    TextureSettings m_TextureSettings;
    TextureUsageMode m_Usage;
    TextureColorSpace m_ColorSpace;
};

// Handles come from the real device (0 when there is none, as in tools).
TextureID CreateTextureIDOnRealDevice();
void FreeTextureIDOnRealDevice(TextureID id);
} // namespace Tovix
