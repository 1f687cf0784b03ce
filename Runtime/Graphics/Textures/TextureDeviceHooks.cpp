/*
 * Connects texture reloading to the graphics device through plain callbacks, so the device side
 * can unload and upload textures at the right moments. A device re-creation runs the release walk
 * first and the rebuild walk after it, and the listener is told last.
 */
#include "Runtime/Graphics/Textures/TextureDeviceHooks.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/ProfilerGfxDeviceGL.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/LowerResBlitTexture.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture.h"

namespace
{
TextureDeviceRebuiltListener gRebuiltListener = nullptr;

void ReloadTexturesForDevice()
{
    Tovix::Texture::ReloadAll(true, true, false);
}

void ReleaseTexturesForDevice()
{
    RenderTexture::ReleaseAll();
    Tovix::Texture::ReloadAll(true, false, true);
}

void RebuildTexturesForDevice()
{
    Tovix::Texture::ReloadAll(false, true, false);
    builtintex::ReinitBuiltinTextures();
    // Comes after both the texture upload and the built-in textures, so the listener can already
    // use either.
    if (gRebuiltListener != nullptr)
        gRebuiltListener();
}

void ReadRenderTextureStats(int& count, int64_t& bytes)
{
    count = RenderTexture::GetCreatedRenderTextureCount();
    bytes = RenderTexture::GetCreatedRenderTextureBytes();
}

// The address is handed to the device setup, so the table has static storage.
const GfxDeviceRecreateHooks kRecreateHooks = {&ReleaseTexturesForDevice, &RebuildTexturesForDevice};
} // namespace

void SetTextureLimitsFromQuality(int anisotropicTextures, int masterTextureLimit)
{
    Tovix::Texture::SetAnisoLimit(anisotropicTextures);
    Tovix::Texture::SetMasterTextureLimit(masterTextureLimit, true);
}

void InstallTextureDeviceHooks()
{
    GfxDevice::SetReloadCallbacks(&ReloadTexturesForDevice, nullptr, &RenderTexture::ReleaseAll);
    SetGfxDeviceRecreateHooks(&kRecreateHooks);
    InstallBlitTextureFactory();
    SetRenderTextureStatsSourceGL(&ReadRenderTextureStats);
}

// There is one slot: a new listener replaces the last, and a caller wanting to keep that one must
// fetch it first.
void SetTextureDeviceRebuiltListener(TextureDeviceRebuiltListener listener)
{
    gRebuiltListener = listener;
}

TextureDeviceRebuiltListener GetTextureDeviceRebuiltListener()
{
    return gRebuiltListener;
}
