#include "Runtime/Graphics/Textures/TextureDeviceHooks.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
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
    Tovix::Texture::ReloadAll(true, false, true);
}

void RebuildTexturesForDevice()
{
    Tovix::Texture::ReloadAll(false, true, false);
    if (gRebuiltListener != nullptr)
        gRebuiltListener();
}

const GfxDeviceRecreateHooks kRecreateHooks = {&ReleaseTexturesForDevice, &RebuildTexturesForDevice};
} // namespace

void SetTextureLimitsFromQuality(int anisotropicTextures, int masterTextureLimit)
{
    Tovix::Texture::SetAnisoLimit(anisotropicTextures);
    Tovix::Texture::SetMasterTextureLimit(masterTextureLimit, true);
}

void InstallTextureDeviceHooks()
{
    GfxDevice::SetReloadCallbacks(&ReloadTexturesForDevice, nullptr, nullptr);
    SetGfxDeviceRecreateHooks(&kRecreateHooks);
}

void SetTextureDeviceRebuiltListener(TextureDeviceRebuiltListener listener)
{
    gRebuiltListener = listener;
}

TextureDeviceRebuiltListener GetTextureDeviceRebuiltListener()
{
    return gRebuiltListener;
}
