/*
 * Holds the level's lightmap references and keeps beside them a flat array of device texture ids,
 * three for each lightmap. The ids are copies taken in Rebuild, so whatever changes m_Lightmaps
 * must call it afterwards, as loading, setting, clearing and appending do here. The light probe
 * reference is resolved on each request instead.
 */
#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

// Indexed by the mode value, so the order must follow the mode enum.
const char* const LightmapSettings::kLightmapsModeNames[kLightmapsModeCount] = {
    "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"};

namespace
{
// A reference that resolves to no texture gives a default id, so its slot stays in place and later
// ones do not shift.
TextureID DeviceTextureID(const PPtr<Texture2D>& reference)
{
    Texture2D* texture = reference;
    return texture != nullptr ? texture->GetTextureID() : TextureID();
}
} // namespace

// The third map is not transferred; it comes in through SetLightmaps or AppendLightmaps.
template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
    , m_LightmapsMode(kDualLightmapsMode)
    , m_BakedColorSpace(0)
    , m_UseDualLightmapsInForward(false)
    , m_LightmapTextureCount(0)
{
}

LightmapSettings::~LightmapSettings() {}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_LightProbes, "m_LightProbes", "PPtr<LightProbes>");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

const char* LightmapSettings::GetLightmapsModeName(int mode)
{
    return mode >= 0 && mode < kLightmapsModeCount ? kLightmapsModeNames[mode] : "Unknown";
}

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Rebuild();
}

// Lightmap i owns slots i * 3 to i * 3 + 2, so lightmap 2 has 6, 7 and 8. The count is of
// lightmaps, not ids: two lightmaps give 6 ids and a count of 2.
void LightmapSettings::Rebuild()
{
    m_LightmapTextures.assign(m_Lightmaps.size() * 3, TextureID());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        m_LightmapTextures[i * 3 + 0] = DeviceTextureID(m_Lightmaps[i].m_Lightmap);
        m_LightmapTextures[i * 3 + 1] = DeviceTextureID(m_Lightmaps[i].m_IndirectLightmap);
        m_LightmapTextures[i * 3 + 2] = DeviceTextureID(m_Lightmaps[i].m_ThirdLightmap);
    }
    m_LightmapTextureCount = int(m_Lightmaps.size());
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    Rebuild();
}

void LightmapSettings::ClearLightmaps()
{
    m_Lightmaps.clear();
    Rebuild();
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int present = int(m_Lightmaps.size());
    const int requested = int(lightmaps.size());
    int appended = requested;
    // With room for 3 and 5 requested, the first 3 are appended and the error is logged. The max
    // keeps the number at zero when the list is already at or past the limit.
    if (present + requested > kMaxLightmaps)
    {
        appended = std::max(0, kMaxLightmaps - present);
        ErrorString(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i "
                           "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
                           requested, kMaxLightmaps, appended)
                        .c_str());
    }
    if (appended <= 0)
        return;
    // Grown by what is appended, not by what was asked for, so the list never
    // passes the limit.
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + appended);
    Rebuild();
}

bool LightmapSettings::GetUseDualLightmapsInForward() const
{
    return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward;
}

// Dereferences without a check, so the manager must exist; callers that may run without it use the
// pointer form, as the free GetLightProbes does.
LightmapSettings& GetLightmapSettings()
{
    return *GetLightmapSettingsPtr();
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    // The dynamic cast turns an id that names an object of another type into null.
    return dynamic_cast<LightProbes*>(Object::IDToPointer(m_LightProbes.GetInstanceID()));
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
IMPLEMENT_CLASS(LightmapSettings)
