#pragma once
// The level's scene-wide rendering settings: fog, the ambient light colour,
// the skybox material, halo and flare strengths, the halo fall-off texture
// and the default spot-light cookie. One per level (manager slot 18).
//
// It draws nothing itself. Fog goes into the device's built-in fog vectors
// and the shader language's global fog mode whenever a fog setter runs or
// the settings awake; the ambient colour reaches the device only when a
// render loop asks (SetupAmbient), halved, as the fixed-function lighting
// expects. Colours are authored in gamma space and converted per channel
// when the project renders in linear space.
//
// Setters take values as they are; only CheckConsistency (after loading)
// clamps density and halo strength. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"

class Texture2D;
namespace Tovix
{
class Material;
}

// The farthest linear fog start or end, stored or set by a script: the
// shaders divide by end minus start, which past it could overflow.
constexpr float kMaxLinearFogDistance = 1e15f;

class RenderSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    bool GetUseFog() const { return m_Fog; }
    // Tessaline's fog modes: 0 off, 1 linear, 2 exponential, 3 exponential squared.
    int GetFogMode() const { return m_FogMode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    Tovix::Material* GetSkyboxMaterial() const;
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    PPtr<Texture2D> GetHaloTexture() const { return m_HaloTexture; }
    PPtr<Texture2D> GetSpotCookie() const { return m_SpotCookie; }

    void SetUseFog(bool fog);
    void SetFogMode(int mode);
    void SetFogDensity(float density);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    void SetFogColor(const ColorRGBAf& color);
    // Reaches the device at the next SetupAmbient.
    void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
    void SetHaloStrength(float strength);
    void SetFlareStrength(float strength);
    void SetFlareFadeSpeed(float speed);
    void SetSkyboxMaterial(Tovix::Material* material);
    void SetHaloTexture(Texture2D* texture);
    void SetSpotCookie(Texture2D* texture);

    // The ambient colour to the device: linearised in linear space, every
    // component (alpha too) halved.
    void SetupAmbient() const;
    void ApplyFog();
    void ApplyHaloTexture();
    void ApplyFlareAndHaloStrength();
    // 0 without fog; else the exponential-squared curve, whatever the mode.
    float CalcFogFactor(float distance) const;
    // The level's cookie, else the built-in "Soft.psd" (looked up once per run).
    Texture2D* GetDefaultSpotCookie();

private:
    // Stored, in stored order.
    bool m_Fog;
    ColorRGBAf m_FogColor;
    int m_FogMode;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientLight;
    PPtr<Tovix::Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
};

// Null while no level is loaded.
RenderSettings* GetRenderSettingsPtr();
RenderSettings& GetRenderSettings();

// r, g, b to linear space when the active colour space is linear; alpha never.
ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& color);
