#include "Runtime/Misc/MiscCore/QualitySettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/PlatformServices.h"
#include <algorithm>

namespace
{
const int kStoredMetaFlags = 2048;
const int kSoftVegetationMetaFlags = 2049;
const char kQualityPreference[] = "TovixGraphicsQuality";
const int kDefaultLevel = 3; // "Good"

QualitySettings::Targets gTargets;

// 1, 2 or 4: below 1 is 1, above 4 is 4, 3 is 2.
int ClampOneTwoFour(int value)
{
    if (value <= 1)
        return 1;
    if (value >= 4)
        return 4;
    return 2;
}

int ClampAntiAliasing(int samples)
{
    if (samples <= 1)
        return 0;
    if (samples < 4)
        return 2;
    if (samples < 8)
        return 4;
    return 8;
}
} // namespace

template<class TransferFunction>
void QualitySettings::QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kStoredMetaFlags);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kStoredMetaFlags);
    transfer.Transfer(shadows, "shadows", kStoredMetaFlags);
    transfer.Transfer(shadowResolution, "shadowResolution", kStoredMetaFlags);
    transfer.Transfer(shadowProjection, "shadowProjection", kStoredMetaFlags);
    transfer.Transfer(shadowCascades, "shadowCascades", kStoredMetaFlags);
    transfer.Transfer(shadowDistance, "shadowDistance", kStoredMetaFlags);
    transfer.Transfer(blendWeights, "blendWeights", kStoredMetaFlags);
    transfer.Transfer(textureQuality, "textureQuality", kStoredMetaFlags);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kStoredMetaFlags);
    transfer.Transfer(antiAliasing, "antiAliasing", kStoredMetaFlags);
    transfer.Transfer(softParticles, "softParticles", kStoredMetaFlags);
    transfer.Transfer(softVegetation, "softVegetation", kSoftVegetationMetaFlags);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kStoredMetaFlags);
    transfer.Transfer(lodBias, "lodBias", kStoredMetaFlags);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kStoredMetaFlags);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kStoredMetaFlags);
    // Version 1 stored vertical sync as a flag.
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            if (transfer.DidReadLastProperty())
                vSyncCount = syncToVBL ? 1 : 0;
        }
    }
    transfer.Align();
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

QualitySettings::~QualitySettings() {}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(3))
            TransferNamedLevels(transfer);
        else
        {
            transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kStoredMetaFlags);
            transfer.Transfer(m_QualitySettings, "m_QualitySettings", kStoredMetaFlags);
        }
        if (transfer.IsVersionSmallerOrEqual(4))
            TransferPlatformDefaults(transfer);
    }
    else
    {
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kStoredMetaFlags);
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kStoredMetaFlags);
    }
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

// Up to version 3 the six levels were fixed records named after their level;
// each is read over its default. Version 2 and older knew no projection mode.
void QualitySettings::TransferNamedLevels(SafeBinaryRead& transfer)
{
    std::vector<QualitySetting> levels;
    InitializeDefaultQualitySettings(levels);
    for (QualitySetting& level : levels)
    {
        const std::string name = level.name;
        transfer.Transfer(level, name.c_str());
        level.name = name;
    }
    if (transfer.IsVersionSmallerOrEqual(2))
        for (QualitySetting& level : levels)
            level.shadowProjection = 0;
    m_QualitySettings = levels;
}

// Up to version 4 each platform had its own default level; this player is a
// stand-alone one.
void QualitySettings::TransferPlatformDefaults(SafeBinaryRead& transfer)
{
    int standaloneQuality = 3;
    int webPlayerQuality = 3;
    int mobileQuality = 2;
    transfer.Transfer(standaloneQuality, "m_DefaultStandaloneQuality");
    transfer.Transfer(webPlayerQuality, "m_DefaultWebPlayerQuality");
    transfer.Transfer(mobileQuality, "m_DefaultMobileQuality");
    transfer.Transfer(m_CurrentQuality, "m_EditorQuality");
    m_CurrentQuality = standaloneQuality;
    if (m_QualitySettings.size() == 6)
    {
        std::vector<QualitySetting> defaults;
        InitializeDefaultQualitySettings(defaults);
        for (size_t i = 0; i < 6; ++i)
            m_QualitySettings[i].name = defaults[i].name;
    }
}

void QualitySettings::VirtualRedirectTransfer(StreamedBinaryWrite<false>& t) { Transfer(t); }
void QualitySettings::VirtualRedirectTransfer(StreamedBinaryRead<false>& t) { ObjectStreamedReadRedirect(*this, t); }
// The levels hold no object references: only the base part is walked.
void QualitySettings::VirtualRedirectTransfer(RemapPPtrTransfer& t) { Super::Transfer(t); }
void QualitySettings::VirtualRedirectTransfer(ProxyTransfer& t) { ObjectProxyTransferRedirect(*this, t); }
void QualitySettings::VirtualRedirectTransfer(StreamedBinaryRead<true>& t) { ObjectStreamedReadRedirect(*this, t); }
void QualitySettings::VirtualRedirectTransfer(SafeBinaryRead& t) { ObjectSafeBinaryReadRedirect(*this, t); }

IMPLEMENT_CLASS_HAS_INIT(QualitySettings)

void QualitySettings::InitializeDefaultQualitySettings(std::vector<QualitySetting>& levels)
{
    struct Row
    {
        const char* name;
        int pixelLights, shadows, shadowResolution, cascades;
        float shadowDistance;
        int blendWeights, textureQuality, anisotropic, antiAliasing;
        bool softParticles, softVegetation;
        int vSync;
        float lodBias;
        int raycastBudget;
    };
    const Row rows[] = {
        {"Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, false, false, 0, 0.3f, 4},
        {"Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, false, false, 0, 0.4f, 16},
        {"Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, false, false, 0, 0.7f, 64},
        {"Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, false, true, 1, 1.0f, 256},
        {"Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, true, true, 1, 1.5f, 1024},
        {"Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, true, true, 1, 2.0f, 4096},
    };
    levels.clear();
    for (const Row& row : rows)
    {
        QualitySetting level; // starts from the "Fastest" values
        level.name = row.name;
        level.pixelLightCount = row.pixelLights;
        level.shadows = row.shadows;
        level.shadowResolution = row.shadowResolution;
        level.shadowProjection = 1;
        level.shadowCascades = row.cascades;
        level.shadowDistance = row.shadowDistance;
        level.blendWeights = row.blendWeights;
        level.textureQuality = row.textureQuality;
        level.anisotropicTextures = row.anisotropic;
        level.antiAliasing = row.antiAliasing;
        level.softParticles = row.softParticles;
        level.softVegetation = row.softVegetation;
        level.vSyncCount = row.vSync;
        level.lodBias = row.lodBias;
        level.maximumLODLevel = 0;
        level.particleRaycastBudget = row.raycastBudget;
        levels.push_back(level);
    }
}

void QualitySettings::Reset()
{
    Super::Reset();
    InitializeDefaultQualitySettings(m_QualitySettings);
    m_CurrentQuality = kDefaultLevel;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
    {
        std::vector<QualitySetting> defaults;
        InitializeDefaultQualitySettings(defaults);
        m_QualitySettings.push_back(defaults[kDefaultLevel]);
    }
    for (QualitySetting& level : m_QualitySettings)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = std::clamp(level.shadows, 0, 2);
        level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
        level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
        level.shadowCascades = ClampOneTwoFour(level.shadowCascades);
        level.shadowDistance = ClampOrLow(level.shadowDistance, 0.0f, INFINITY);
        level.blendWeights = ClampOneTwoFour(level.blendWeights);
        level.textureQuality = std::clamp(level.textureQuality, 0, 10);
        level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
        level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
        level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
        level.lodBias = ClampOrLow(level.lodBias, 0.0f, INFINITY);
        level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
    }
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, int(m_QualitySettings.size()) - 1);
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const int stored = PlayerPrefs::GetInt(kQualityPreference, m_CurrentQuality);
    m_CurrentQuality = stored < 0 ? 0 : std::min(stored, int(m_QualitySettings.size()) - 1);
    ApplySettings(-1, false);
}

const QualitySettings::QualitySetting& QualitySettings::GetCurrent() const
{
    if (m_CurrentQuality < 0 || m_CurrentQuality >= int(m_QualitySettings.size()))
    {
        static const QualitySetting good = [] {
            std::vector<QualitySetting> defaults;
            InitializeDefaultQualitySettings(defaults);
            return defaults[kDefaultLevel];
        }();
        return good;
    }
    return m_QualitySettings[m_CurrentQuality];
}

QualitySettings::QualitySetting& QualitySettings::EditCurrent()
{
    if (m_CurrentQuality < 0 || m_CurrentQuality >= int(m_QualitySettings.size()))
        CheckConsistency();
    return m_QualitySettings[m_CurrentQuality];
}

int QualitySettings::GetMaximumLODLevelForRendering() const
{
    // The world is always playing in the player.
    return std::max(GetCurrent().maximumLODLevel, m_StrippedMaximumLODLevel);
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    const QualitySetting& current = EditCurrent();
    if (gTargets.setTextureLimits)
        gTargets.setTextureLimits(current.anisotropicTextures, current.textureQuality);
    if (gTargets.setLODSettings)
        gTargets.setLODSettings(current.lodBias, GetMaximumLODLevelForRendering());
    if (!applyExpensiveChanges)
        return;
    if (previousIndex >= 0 && previousIndex < int(m_QualitySettings.size()))
    {
        const QualitySetting& previous = m_QualitySettings[previousIndex];
        if (previous.antiAliasing == current.antiAliasing && previous.vSyncCount == current.vSyncCount)
            return;
    }
    RequestCurrentResolution();
}

void QualitySettings::RequestCurrentResolution()
{
    if (gTargets.requestCurrentResolution)
        gTargets.requestCurrentResolution();
}

void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    const int previous = m_CurrentQuality;
    if (m_QualitySettings.empty())
        CheckConsistency();
    m_CurrentQuality = index < 0 ? 0 : std::min(index, int(m_QualitySettings.size()) - 1);
    PlayerPrefs::SetInt(kQualityPreference, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

std::vector<std::string> QualitySettings::GetQualitySettingsNames() const
{
    std::vector<std::string> names;
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

void QualitySettings::SetPixelLightCount(int count) { EditCurrent().pixelLightCount = count; }
void QualitySettings::SetShadowProjection(int projection) { EditCurrent().shadowProjection = std::clamp(projection, 0, 1); }
void QualitySettings::SetShadowCascades(int cascades) { EditCurrent().shadowCascades = ClampOneTwoFour(cascades); }
void QualitySettings::SetShadowDistance(float distance) { EditCurrent().shadowDistance = ClampOrLow(distance, 0.0f, INFINITY); }
void QualitySettings::SetSoftVegetation(bool enabled) { EditCurrent().softVegetation = enabled; }
void QualitySettings::SetSoftParticles(bool enabled) { EditCurrent().softParticles = enabled; }

namespace
{
// Stores the value when it differs; true when it did.
template<class T>
bool Change(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void QualitySettings::SetAnisotropicTextures(int mode)
{
    if (Change(EditCurrent().anisotropicTextures, mode))
    {
        CheckConsistency();
        ApplySettings(-1, false);
    }
}

void QualitySettings::SetLODBias(float bias)
{
    // NaN and values not above 0 become 0 before the comparison, which NaN
    // would always fail.
    if (Change(EditCurrent().lodBias, ClampOrLow(bias, 0.0f, INFINITY)))
    {
        CheckConsistency();
        ApplySettings(-1, false);
    }
}

void QualitySettings::SetMaximumLODLevel(int level)
{
    if (Change(EditCurrent().maximumLODLevel, level))
    {
        CheckConsistency();
        ApplySettings(-1, false);
    }
}

void QualitySettings::SetParticleRaycastBudget(int budget)
{
    if (Change(EditCurrent().particleRaycastBudget, budget))
    {
        CheckConsistency();
        ApplySettings(-1, false);
    }
}

void QualitySettings::SetBlendWeights(int weights)
{
    if (Change(EditCurrent().blendWeights, weights))
    {
        CheckConsistency();
        ApplySettings(-1, false);
    }
}

void QualitySettings::SetMasterTextureLimit(int limit)
{
    if (Change(EditCurrent().textureQuality, limit))
    {
        CheckConsistency();
        ApplySettings(-1, false);
    }
}

void QualitySettings::SetVSyncCount(int count)
{
    if (Change(EditCurrent().vSyncCount, count))
    {
        CheckConsistency();
        RequestCurrentResolution();
    }
}

void QualitySettings::SetAntiAliasing(int samples)
{
    if (Change(EditCurrent().antiAliasing, samples))
    {
        CheckConsistency();
        RequestCurrentResolution();
    }
}

void QualitySettings::SetTargets(const Targets& targets)
{
    gTargets = targets;
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerPtrFromContext(ManagerContext::kQualitySettings));
}

QualitySettings& GetQualitySettings()
{
    return *GetQualitySettingsPtr();
}
