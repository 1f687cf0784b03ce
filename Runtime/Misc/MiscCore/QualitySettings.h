#pragma once
// The project's graphics quality levels and the one in use. The level is
// chosen at load from the stored preference "TovixGraphicsQuality"; changing
// anti-aliasing or vertical sync asks for the rendering surface to be rebuilt.
// Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include <string>
#include <vector>

class QualitySettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(QualitySettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct QualitySetting
    {
        std::string name;
        int pixelLightCount = 0;
        int shadows = 0;
        int shadowResolution = 0;
        int shadowProjection = 1;
        int shadowCascades = 1;
        float shadowDistance = 15.0f;
        int blendWeights = 1;
        int textureQuality = 1;
        int anisotropicTextures = 0;
        int antiAliasing = 0;
        bool softParticles = false;
        bool softVegetation = false;
        int vSyncCount = 0;
        float lodBias = 0.3f;
        int maximumLODLevel = 0;
        int particleRaycastBudget = 4;

        static const char* GetTypeString() { return "QualitySetting"; }
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    static void InitializeClass() {}
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // The six default levels "Fastest" ... "Fantastic".
    static void InitializeDefaultQualitySettings(std::vector<QualitySetting>& levels);

    void ApplySettings(int previousIndex, bool applyExpensiveChanges);
    // Clamped into the list, stored in the preference, then applied.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    int GetCurrentIndex() const { return m_CurrentQuality; }
    // Before the list is filled: the default "Good" level.
    const QualitySetting& GetCurrent() const;
    std::vector<QualitySetting>& GetLevels() { return m_QualitySettings; }
    std::vector<std::string> GetQualitySettingsNames() const;
    float GetShadowDistanceForRendering() const { return GetCurrent().shadowDistance; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

    void SetPixelLightCount(int count);
    void SetShadowProjection(int projection);
    void SetShadowCascades(int cascades);
    void SetShadowDistance(float distance);
    void SetSoftVegetation(bool enabled);
    void SetSoftParticles(bool enabled);
    void SetAnisotropicTextures(int mode);
    void SetLODBias(float bias);
    void SetMaximumLODLevel(int level);
    void SetParticleRaycastBudget(int budget);
    void SetBlendWeights(int weights);
    void SetMasterTextureLimit(int limit);
    void SetVSyncCount(int count);
    void SetAntiAliasing(int samples);

    // The LOD level cap that the level asks for, never below the stripped level while playing.
    int GetMaximumLODLevelForRendering() const;

    // What applying a level hands to the systems that are built elsewhere; each
    // is installed by its owner (null: not there yet).
    struct Targets
    {
        // Asks the screen manager for the current resolution again.
        void (*requestCurrentResolution)() = nullptr;
        void (*setTextureLimits)(int anisotropicTextures, int masterTextureLimit) = nullptr;
        void (*setLODSettings)(float lodBias, int maximumLODLevel) = nullptr;
    };
    static void SetTargets(const Targets& targets);

private:
    // Older stored versions, read by the tolerant reader only.
    void TransferNamedLevels(SafeBinaryRead& transfer);
    void TransferPlatformDefaults(SafeBinaryRead& transfer);
    void RequestCurrentResolution();
    // The current level for a setter; an empty list is filled first.
    QualitySetting& EditCurrent();

    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel = 0;
    int m_CurrentQuality = 0;
};

QualitySettings* GetQualitySettingsPtr();
QualitySettings& GetQualitySettings();
