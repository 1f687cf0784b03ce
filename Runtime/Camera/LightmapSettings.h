#pragma once
// The level's baked lighting: the lightmap sets that renderers select with
// their lightmap index, the lightmaps mode, the colour space they were baked
// in and the level's light probe set. One per level (manager slot 20);
// additive level loads append their lightmaps here.
//
// The texture table beside the list holds three device texture IDs per set
// (0 where a reference is null or gone); it is rebuilt on every awake and
// every change of the list, so drawing never resolves references.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <vector>

class LightProbes;
class Texture2D;

// One lightmap set.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    // Nothing stores or sets it: the third texture is always the built-in black one.
    PPtr<Texture2D> m_ThirdLightmap;

    DECLARE_SERIALIZE(LightmapData)
};

enum LightmapsMode
{
    kSingleLightmapsMode = 0,
    kDualLightmapsMode = 1,
    kDirectionalLightmapsMode = 2,
    kRNMMode = 3,
    kLightmapsModeCount
};

class LightmapSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Renderers store their index in a byte; 254 and 255 are reserved.
    static constexpr int kMaxLightmaps = 254;
    static const char* const kLightmapsModeNames[kLightmapsModeCount];
    // The mode's name; "Unknown" for a stored mode outside the table.
    static const char* GetLightmapsModeName(int mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    // Drops what would pass the limit, with an error.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);
    void ClearLightmaps();
    void Rebuild();

    // Three IDs per set: lightmap, indirect lightmap, third.
    const TextureID* GetLightmapTextures() const { return m_LightmapTextures.data(); }
    int GetLightmapTexturesCount() const { return m_LightmapTextureCount; }

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    void SetBakedColorSpace(int space) { m_BakedColorSpace = space; }
    bool GetUseDualLightmapsInForward() const;
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }

    // Null when unset or not loaded.
    LightProbes* GetLightProbes() const;
    // The stored reference; 0 clears it.
    int GetLightProbesInstanceID() const { return m_LightProbes.GetInstanceID(); }
    void SetLightProbesInstanceID(int instanceID) { m_LightProbes.SetInstanceID(instanceID); }

private:
    // Stored, in stored order. The reference is kept untyped and stored
    // under its own type name.
    PPtr<Object> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int m_LightmapsMode;
    int m_BakedColorSpace;
    bool m_UseDualLightmapsInForward;

    std::vector<TextureID> m_LightmapTextures;
    int m_LightmapTextureCount;
};

LightmapSettings& GetLightmapSettings();
// Null while no level has installed its settings.
LightmapSettings* GetLightmapSettingsPtr();
