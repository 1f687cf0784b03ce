/*
 * Keeps the level's fog, ambient, halo, flare and cookie settings and passes them on by different
 * routes. Loaded values go through Transfer, are repaired by CheckConsistency and take effect in
 * AwakeFromLoad, which also runs again after the graphics device is rebuilt. Fog setters resend
 * the whole fog state, while halo and flare setters make the existing lights rebuild theirs.
 * Ambient is pulled by the render loops through a registered function, and the skybox and spot
 * cookie are merely stored until someone asks for them.
 */
#include "Runtime/Camera/RenderSettings.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/RenderLoopHooks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Shaders/Assets/Material.h"

#include <algorithm>
#include <cmath>

namespace
{
// Fields shown in the settings' simple view; part of the type tree.
const int kSimpleFieldMetaFlags = 2048;
// Fog far beyond any view: what the fog vectors hold while fog is off.
const float kNoFogStart = 10000.0f;
// Kept above the start so that end minus start is 10000 and the shaders' division stays defined.
const float kNoFogEnd = 20000.0f;

// Reset's values, for the stored ones that cannot be used.
struct RenderSettingsDefaults
{
    // These repeat the values in the constructor and in Reset; a changed default has to be changed
    // in all three places.
    ColorRGBAf fogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    float linearFogStart = 0.0f;
    float linearFogEnd = 300.0f;
    ColorRGBAf ambientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    float flareStrength = 1.0f;
    float flareFadeSpeed = 3.0f;
};

// The built-in cookie's instance ID, looked up once per run (0: not yet or none).
int s_DefaultSpotCookieID = 0;

void SetGlobalTexture(const char* name, ::Texture* texture)
{
    // Without the global property sheet the request is dropped, not queued; a later awake has to
    // set the texture again.
    if (Tessaline::g_GlobalProperties == nullptr)
        return;
    Tessaline::FastPropertyName property;
    property.Init(name);
    Tessaline::g_GlobalProperties->SetTexture(property, texture);
}

// A rebuilt device lost fog, ambient and the two global textures: the
// settings awake again once the textures are back.
void ReawakeRenderSettingsForDevice()
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// Registered and removed by address, so it has to live as long as the registration does.
const GfxDeviceRecreateHooks kRecreateHooks = {nullptr, &ReawakeRenderSettingsForDevice};

// The render loops light each object with the loaded level's ambient colour.
void SetupAmbientOfLevel()
{
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
}
} // namespace

ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& color)
{
    // Conversion happens on the way out and the stored colour stays as authored. After a switch of
    // colour space, values already sent remain in the old space until they are applied again.
    if (GetActiveColorSpace() != kLinearColorSpace)
        return color;
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// Sets fields only; nothing reaches the device or the shader globals until the settings awake or a
// setter runs.
RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Fog(false)
    , m_FogColor(0.5f, 0.5f, 0.5f, 1.0f)
    , m_FogMode(Tessaline::kFogExp2)
    , m_FogDensity(0.01f)
    , m_LinearFogStart(0.0f)
    , m_LinearFogEnd(300.0f)
    , m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f)
    , m_HaloStrength(0.5f)
    , m_FlareStrength(1.0f)
    , m_FlareFadeSpeed(3.0f)
{
}

RenderSettings::~RenderSettings() {}

void RenderSettings::InitializeClass()
{
    // Data stored under the name m_Ambient is read into m_AmbientLight, the name Transfer uses.
    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    SetRenderLoopAmbientFunction(&SetupAmbientOfLevel);
}

void RenderSettings::PostInitializeClass()
{
    // AwakeFromLoad binds the attenuation texture and, without a custom one, the halo texture, so
    // these must exist before the settings awake.
    builtintex::GenerateBuiltinTextures();
    // Added after the textures' hooks (installed before graphics start), so
    // the built-in textures are back when the settings awake again.
    AddGfxDeviceRecreateHooks(&kRecreateHooks);
}

void RenderSettings::CleanupClass()
{
    // Both registrations are undone, so neither a device rebuild nor a render loop calls into this
    // class after its cleanup.
    RemoveGfxDeviceRecreateHooks(&kRecreateHooks);
    SetRenderLoopAmbientFunction(nullptr);
}

void RenderSettings::Reset()
{
    // Changes the stored fields only. The fog, textures and flares in use keep their former values
    // until the settings awake or are applied.
    Super::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = Tessaline::kFogExp2;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_SkyboxMaterial = PPtr<Tovix::Material>();
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    m_SpotCookie = PPtr<Texture2D>();
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored NaN takes the low end: it would reach every fogged pass and halo.
    m_FogDensity = ClampOrLow(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = ClampOrLow(m_HaloStrength, 0.0f, 1.0f);
    // The fog terms and colours go to every pass as they are, the flare terms
    // to every flare: a non-finite one takes Reset's value.
    const RenderSettingsDefaults defaults;
    // One non-finite component replaces the whole colour, so no mix of stored and default channels
    // results.
    if (!IsFinite(Vector4f(m_FogColor.r, m_FogColor.g, m_FogColor.b, m_FogColor.a)))
        m_FogColor = defaults.fogColor;
    if (!IsFinite(Vector4f(m_AmbientLight.r, m_AmbientLight.g, m_AmbientLight.b, m_AmbientLight.a)))
        m_AmbientLight = defaults.ambientLight;
    // The finite test has to precede the clamp below: ClampOrLow alone would turn a NaN start into
    // the low end, -1e15, instead of 0, and a NaN end into the same instead of 300.
    if (!std::isfinite(m_LinearFogStart))
        m_LinearFogStart = defaults.linearFogStart;
    if (!std::isfinite(m_LinearFogEnd))
        m_LinearFogEnd = defaults.linearFogEnd;
    m_LinearFogStart = ClampOrLow(m_LinearFogStart, -kMaxLinearFogDistance, kMaxLinearFogDistance);
    m_LinearFogEnd = ClampOrLow(m_LinearFogEnd, -kMaxLinearFogDistance, kMaxLinearFogDistance);
    // A strength out of range is replaced by 1, not clamped to the limit. Negative strengths
    // within the limit are kept.
    if (!std::isfinite(m_FlareStrength) || std::fabs(m_FlareStrength) > kMaxFlareBrightness)
        m_FlareStrength = defaults.flareStrength;
    if (!std::isfinite(m_FlareFadeSpeed))
        m_FlareFadeSpeed = defaults.flareFadeSpeed;
}

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout, so moving, adding or dropping one changes how
    // existing data is read. The alignment after the bool pads its single byte before the colour.
    transfer.Transfer(m_Fog, "m_Fog", kSimpleFieldMetaFlags);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kSimpleFieldMetaFlags);
    transfer.Transfer(m_FogMode, "m_FogMode", kSimpleFieldMetaFlags);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kSimpleFieldMetaFlags);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kSimpleFieldMetaFlags);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kSimpleFieldMetaFlags);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kSimpleFieldMetaFlags);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kSimpleFieldMetaFlags);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    Super::Transfer(transfer);
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The global textures and fog are set on every awake, whatever the mode, because a rebuilt
    // device comes back without them.
    SetGlobalTexture("_LightTextureB0", builtintex::GetAttenuationTexture());
    ApplyFog();
    ApplyHaloTexture();
    if (IsGfxDevice())
        GetGfxDevice().DisableLights(0);
    // Lights read from a file set up their own halos and flares as they awake.
    if ((mode & kDidLoadFromDisk) == 0)
        ApplyFlareAndHaloStrength();
}

// ---- Fog

void RenderSettings::ApplyFog()
{
    // Turning fog off overrides the mode without erasing it, so turning it on again restores the
    // chosen one. A stored mode of 0 takes the same path as fog switched off: density 0, start
    // 10000, end 20000.
    const int mode = m_Fog ? m_FogMode : Tessaline::kFogDisabled;
    Tessaline::g_GlobalFogMode = Tessaline::FogMode(mode);
    const bool off = mode == Tessaline::kFogDisabled;
    const float start = off ? kNoFogStart : m_LinearFogStart;
    const float end = off ? kNoFogEnd : m_LinearFogEnd;
    const float density = off ? 0.0f : m_FogDensity;
    SetBuiltinVector("tovix_FogStart", Vector4f(start, start, start, start));
    SetBuiltinVector("tovix_FogEnd", Vector4f(end, end, end, end));
    SetBuiltinVector("tovix_FogDensity", Vector4f(density, density, density, density));
    // The colour is sent even while fog is off; density and distances are what neutralise it.
    const ColorRGBAf color = GammaToActiveColorSpace(m_FogColor);
    SetBuiltinVector("tovix_FogColor", Vector4f(color.r, color.g, color.b, color.a));
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

void RenderSettings::SetFogMode(int mode)
{
    m_FogMode = mode;
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFog();
}

void RenderSettings::SetLinearFogStart(float start)
{
    m_LinearFogStart = start;
    ApplyFog();
}

void RenderSettings::SetLinearFogEnd(float end)
{
    m_LinearFogEnd = end;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    ApplyFog();
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    const float x = m_FogDensity * distance;
    // With density 0.01, a distance of 50 gives x = 0.5 and a factor of about 0.22, and a distance
    // of 100 gives x = 1 and about 0.63. Squaring makes the sign of the distance irrelevant.
    return 1.0f - std::exp(-(x * x));
}

// ---- Ambient, halos, flares, cookies

void RenderSettings::SetupAmbient() const
{
    if (!IsGfxDevice())
        return;
    // Conversion comes before halving; the curve is not linear, so the other order would give a
    // different colour. In gamma space the default 0.2 is sent as 0.1 and its alpha of 1 as 0.5.
    const ColorRGBAf color = GammaToActiveColorSpace(m_AmbientLight);
    const float ambient[4] = {color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f};
    GetGfxDevice().SetAmbient(ambient);
}

void RenderSettings::ApplyHaloTexture()
{
    // Clearing the custom texture brings the generated one back, since null selects it here.
    Texture2D* texture = m_HaloTexture;
    SetGlobalTexture("_HaloFalloff", texture != nullptr ? texture : builtintex::GetHaloTexture());
}

void RenderSettings::ApplyFlareAndHaloStrength()
{
    // The lights read the strengths from here when they set up their halos
    // and flares.
    std::vector<SInt32> lights;
    // The search yields instance IDs, and each is resolved just before use, so one that no longer
    // leads to a light is skipped.
    Object::FindAllDerivedObjects(ClassID(Light), &lights, false);
    for (int id : lights)
        if (Light* light = dynamic_cast<Light*>(Object::IDToPointer(id)))
        {
            light->SetupHalo();
            light->SetupFlare();
        }
}

void RenderSettings::SetHaloStrength(float strength)
{
    // The new value must be stored before the lights are refreshed, as they read it back from
    // these settings. Each call visits all lights found, so its cost grows with their number.
    m_HaloStrength = strength;
    ApplyFlareAndHaloStrength();
}

void RenderSettings::SetFlareStrength(float strength)
{
    m_FlareStrength = strength;
    ApplyFlareAndHaloStrength();
}

void RenderSettings::SetFlareFadeSpeed(float speed)
{
    m_FlareFadeSpeed = speed;
    ApplyFlareAndHaloStrength();
}

Tovix::Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

void RenderSettings::SetSkyboxMaterial(Tovix::Material* material)
{
    // Nothing is pushed to the device; a reader sees the new material the next time it asks.
    m_SkyboxMaterial = PPtr<Tovix::Material>(material);
}

void RenderSettings::SetHaloTexture(Texture2D* texture)
{
    m_HaloTexture = PPtr<Texture2D>(texture);
    ApplyHaloTexture();
}

void RenderSettings::SetSpotCookie(Texture2D* texture)
{
    m_SpotCookie = PPtr<Texture2D>(texture);
}

Texture2D* RenderSettings::GetDefaultSpotCookie()
{
    // The level's own cookie is tested on every call, so setting or clearing it takes effect at
    // once despite the cached built-in one.
    if (Texture2D* own = m_SpotCookie)
        return own;
    // An ID is cached instead of a pointer: if the texture has been unloaded, the ID resolves to
    // null and the lookup below runs again.
    if (s_DefaultSpotCookieID != 0)
        if (Object* cached = Object::IDToPointer(s_DefaultSpotCookieID))
            return static_cast<Texture2D*>(cached);
    Object* builtin = GetBuiltinResourceManager().GetResource(ClassID(Texture2D), "Soft.psd");
    // A failed lookup stores 0, so the next call tries again, and the caller gets null.
    s_DefaultSpotCookieID = builtin != nullptr ? builtin->GetInstanceID() : 0;
    return static_cast<Texture2D*>(builtin);
}

RenderSettings* GetRenderSettingsPtr()
{
    return static_cast<RenderSettings*>(GetManagerPtrFromContext(ManagerContext::kRenderSettings));
}

RenderSettings& GetRenderSettings()
{
    // Dereferenced without a test, so callers must know that a level's settings exist; others use
    // the pointer version.
    return *GetRenderSettingsPtr();
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)
IMPLEMENT_CLASS_FULL(RenderSettings, &RenderSettings::InitializeClass, &RenderSettings::PostInitializeClass,
                     &RenderSettings::CleanupClass)
