/*
 * Keeps what textures have in common: a device handle, sampler settings, and the process-wide map,
 * mip limit and anisotropy limits. The handle is taken at construction and given back in
 * MainThreadCleanup, while the map knows a handle only after RegisterTextureID. Setters store a
 * changed value and go through the virtual ApplySettings, so a derived class can cover further
 * handles. Reloads walk the loaded textures, leave procedural ones to their hook, and call the
 * sprite hook last.
 */
#include "Runtime/Graphics/Textures/Texture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpace.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tovix
{
namespace
{
// All main thread, except handle allocation (real device, any thread).
std::map<unsigned, Texture*> s_TextureIDMap; // ordered by the handle's number
int gTextureBaseLevel = 0;
int gAnisoSetting = 1;
// This 9 and the 16 below are also what SetGlobalAnisoLimits puts in for -1, so the two places
// must stay in step.
int gForceAnisoMinLevel = 9;
int gAnisoMaxLevel = 16;
Texture::SpriteReloadFunc gSpriteReloadAll = nullptr;

const int kProceduralTextureClassID = 186;

Texture::ProceduralReloadFunc gProceduralReloadAll = nullptr;

// Procedural materials own their textures' reloads.
void ReloadProceduralMaterials(bool unload, bool load)
{
    if (gProceduralReloadAll != nullptr)
        gProceduralReloadAll(unload, load);
}

void ReloadSprites()
{
    if (gSpriteReloadAll != nullptr)
        gSpriteReloadAll();
}

std::vector<Texture*> LoadedTextures(bool sorted)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(Texture), &objects, sorted);
    std::vector<Texture*> textures;
    textures.reserve(objects.size());
    for (Object* object : objects)
        textures.push_back(static_cast<Texture*>(object));
    return textures;
}

// Turns the mode into a minimum and maximum: with the default limits, 2 gives (9, 16), 0 gives (1,
// 1) and anything else (1, 16). Loaded textures are then applied again to take up the new limits.
// With force the work is done even though the mode is the same, which a change of the limits
// themselves needs.
void ChangeAnisoMode(int mode, bool force)
{
    if (mode == gAnisoSetting && !force)
        return;
    gAnisoSetting = mode;
    if (mode == 2)
        TextureSettings::SetAnisoLimits(gForceAnisoMinLevel, gAnisoMaxLevel);
    else if (mode == 0)
        TextureSettings::SetAnisoLimits(1, 1);
    else
        TextureSettings::SetAnisoLimits(1, gAnisoMaxLevel);
    for (Texture* texture : LoadedTextures(false))
        texture->ApplySettings();
}
} // namespace

TextureID CreateTextureIDOnRealDevice()
{
    // Loading constructs on the loading thread: the real device hands out IDs.
    // Tools that write data folders make textures without any device.
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr ? device->CreateTextureID() : TextureID();
}

void FreeTextureIDOnRealDevice(TextureID id)
{
    // An invalid handle or an absent device makes this a no-op, so cleanup can run a second time
    // or without a device.
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (id.IsValid() && device != nullptr)
        device->FreeTextureID(id);
}

Texture::Texture(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Usage(kTexUsageNone), m_ColorSpace(kTexColorSpaceLinear)
{
    m_TexID = CreateTextureIDOnRealDevice();
}

Texture::~Texture()
{
    // The derived part is already destroyed, so only this class's cleanup can run here. If it ran
    // before, the handle is blank and nothing is freed twice.
    Texture::MainThreadCleanup();
}

void Texture::MainThreadCleanup()
{
    // The map entry has to go before the handle is freed and blanked: it is found by the handle's
    // number, and would otherwise lead to a destroyed texture.
    UnregisterTextureID(m_TexID);
    FreeTextureIDOnRealDevice(m_TexID);
    m_TexID = TextureID();
    ClearTexEnvUsers();
}

void Texture::Reset()
{
    Super::Reset();
    m_Usage = kTexUsageNone;
    m_ColorSpace = kTexColorSpaceLinear;
}

TextureColorSpace Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : kTexColorSpaceLinear;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), false);
    NotifyMipBiasChanged();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias) // NaN never compares equal
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetUsageMode(TextureUsageMode mode)
{
    if (m_Usage == mode)
        return;
    m_Usage = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(TextureColorSpace colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

intptr_t Texture::GetNativeTexturePtr() const
{
    return GetGfxDevice().GetNativeTexturePointer(m_TexID);
}

intptr_t Texture::GetNativeTextureID() const
{
    return GetGfxDevice().GetNativeTextureID(m_TexID);
}

void Texture::RegisterTextureID(TextureID id)
{
    // emplace leaves an existing entry alone, so registering again on each upload is harmless, and
    // a number held by another texture stays with that one.
    s_TextureIDMap.emplace(unsigned(id.m_ID), this);
}

void Texture::UnregisterTextureID(TextureID id)
{
    auto found = s_TextureIDMap.find(unsigned(id.m_ID));
    // Only the texture that owns the entry may erase it; a handle that was never registered is
    // ignored.
    if (found != s_TextureIDMap.end() && found->second == this)
        s_TextureIDMap.erase(found);
}

Texture* Texture::FindTextureByID(TextureID id)
{
    auto found = s_TextureIDMap.find(unsigned(id.m_ID));
    return found != s_TextureIDMap.end() ? found->second : nullptr;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == gTextureBaseLevel)
        return;
    // Stored before the reload, because uploads read the limit to decide how many levels to skip.
    gTextureBaseLevel = limit;
    if (!reloadTextures)
        return;
    for (Texture* texture : LoadedTextures(false))
    {
        if (texture->GetClassID() == kProceduralTextureClassID)
            continue;
        // Not forced, so a texture that could not be uploaded again may stay on the device as it
        // is.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    ReloadProceduralMaterials(true, true);
    ReloadSprites();
}

int Texture::GetMasterTextureLimit()
{
    return gTextureBaseLevel;
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    for (Texture* texture : LoadedTextures(true))
    {
        if (texture->GetClassID() == kProceduralTextureClassID)
            continue;
        if (unload)
        {
            texture->UnloadFromGfxDevice(forceUnloadAll);
            texture->ClearTexEnvUsers();
        }
        // With both flags set, each texture is unloaded and uploaded before the next one is
        // touched, rather than all being unloaded first.
        if (load)
            texture->UploadToGfxDevice();
    }
    ReloadProceduralMaterials(unload, load);
    ReloadSprites();
}

void Texture::SetAnisoLimit(int mode)
{
    ChangeAnisoMode(mode, false);
}

int Texture::GetAnisoLimit()
{
    return gAnisoSetting;
}

void Texture::SetGlobalAnisoLimits(int forcedMinimum, int globalMaximum)
{
    if (forcedMinimum == -1)
        forcedMinimum = 9;
    if (globalMaximum == -1)
        globalMaximum = 16;
    // Compared after -1 is replaced: at the limits 9 and 16, a call with (-1, 16) changes nothing
    // and returns here.
    if (forcedMinimum == gForceAnisoMinLevel && globalMaximum == gAnisoMaxLevel)
        return;
    gForceAnisoMinLevel = forcedMinimum;
    gAnisoMaxLevel = globalMaximum;
    // The mode itself has not changed, so without force ChangeAnisoMode would return before
    // passing on the new limits.
    ChangeAnisoMode(gAnisoSetting, true);
}

void Texture::SetProceduralReloadAllFunc(ProceduralReloadFunc func)
{
    gProceduralReloadAll = func;
}

void Texture::SetSpriteReloadAllFunc(SpriteReloadFunc func)
{
    gSpriteReloadAll = func;
}

IMPLEMENT_CLASS_REGISTRATION_(Texture, true)
Object* Texture::PRODUCE(MemLabelId, ObjectCreationMode) { return nullptr; }
} // namespace Tovix

// Outside the namespace: the class registration of the core calls it by name.
void RegisterClass_Texture()
{
    RegisterInitializeClassCallback(ClassID(Texture), &Tovix::Texture::RegisterClass, nullptr, nullptr, nullptr);
}
