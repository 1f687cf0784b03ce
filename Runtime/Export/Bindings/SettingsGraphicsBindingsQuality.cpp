// Internal calls of TovixEngine.QualitySettings, TovixEngine.RenderSettings,
// TovixEngine.OcclusionArea and TovixEngine.OcclusionPortal. The static calls
// reach their managers through the manager context; before a level has
// installed them (or without player settings) setters do nothing and getters
// read what freshly reset managers hold.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/SettingsGraphicsBindingsParts.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Shaders/Assets/Material.h"

namespace
{
// The settings of one quality level. The manager's current level and the fallback used without a
// manager share this type, so getters read both alike.
typedef QualitySettings::QualitySetting QualityLevel;

// ---- QualitySettings

// What a freshly reset quality settings manager has as its current level.
const QualityLevel& DefaultQualityLevel()
{
    // Built on first use and kept. The lambda fills a temporary list and returns a copy of one
    // level, so the reference handed out stays valid after the list is gone.
    static const QualityLevel level = [] {
        std::vector<QualityLevel> levels;
        QualitySettings::InitializeDefaultQualitySettings(levels);
        // The default list must hold at least four levels. This index and kDefaultQualityIndex are
        // written separately and have to agree.
        return levels[3];
    }();
    return level;
}
// Reported as the current index in the same situation in which DefaultQualityLevel supplies the
// fields. If the two differed, scripts would read the index of one level and the settings of
// another.
const int kDefaultQualityIndex = 3;

// The field getters made by TOVIX_QUALITY_PROPERTY read through this function. They copy one field
// at once and do not keep the reference, which may point into the manager.
const QualityLevel& CurrentLevel()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent() : DefaultQualityLevel();
}

// Copies the names into a native list first, so that the managed array can be created at its final
// length whichever source they came from.
MonoArray* QualitySettings_Get_Custom_PropNames()
{
    TOVIX_BINDING_MAIN_THREAD("get_names");
    std::vector<std::string> names;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        names = quality->GetQualitySettingsNames();
    else
    {
        // The whole default list is needed here, while DefaultQualityLevel keeps just one level of
        // it, so the list is built again on each such call.
        std::vector<QualityLevel> levels;
        QualitySettings::InitializeDefaultQualitySettings(levels);
        for (const QualityLevel& level : levels)
            names.push_back(level.name);
    }
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().string, sizeof(MonoString*), names.size());
    // Each name becomes a new managed string, stored through the array helper because the elements
    // are object references and cannot be block-copied like numbers.
    for (size_t i = 0; i < names.size(); ++i)
        Scripting::SetScriptingArrayStringElementImpl(array, int(i), scripting_string_new(names[i]));
    return array;
}

// Serves GetQualityLevel, the currentLevel getter and both stepping calls, so they agree on the
// index, with or without a manager.
int CurrentQualityIndex()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrentIndex() : kDefaultQualityIndex;
}

// The one path by which scripts change the level. The index is passed on as given, and what
// happens to one outside the list is up to SetCurrentIndex. Without a manager the request is
// dropped and the reported index stays at 3.
void SwitchQualityLevel(int index, bool applyExpensiveChanges)
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->SetCurrentIndex(index, applyExpensiveChanges);
}

// Gives the same value as the currentLevel property; only the script-side name differs.
int QualitySettings_CUSTOM_GetQualityLevel()
{
    TOVIX_BINDING_MAIN_THREAD("GetQualityLevel");
    return CurrentQualityIndex();
}

// Unlike assigning currentLevel, this lets the script say whether expensive changes are applied as
// well. Any nonzero flag counts as true.
void QualitySettings_CUSTOM_SetQualityLevel(int index, ScriptingBool applyExpensiveChanges)
{
    TOVIX_BINDING_MAIN_THREAD("SetQualityLevel");
    SwitchQualityLevel(index, applyExpensiveChanges != 0);
}

int QualitySettings_Get_Custom_PropCurrentLevel()
{
    TOVIX_BINDING_MAIN_THREAD("get_currentLevel");
    return CurrentQualityIndex();
}

// A property has no room for a second argument, so the expensive changes are requested each time.
void QualitySettings_Set_Custom_PropCurrentLevel(int index)
{
    TOVIX_BINDING_MAIN_THREAD("set_currentLevel");
    SwitchQualityLevel(index, true);
}

// Adds one to the index just read: from level 2 it asks for 3. The upper end is not tested here,
// so on the last level it asks for an index one past the list.
void QualitySettings_CUSTOM_IncreaseLevel(ScriptingBool applyExpensiveChanges)
{
    TOVIX_BINDING_MAIN_THREAD("IncreaseLevel");
    SwitchQualityLevel(CurrentQualityIndex() + 1, applyExpensiveChanges != 0);
}

// The counterpart of IncreaseLevel: from level 2 it asks for 1, and from level 0 it passes -1 on
// to SetCurrentIndex.
void QualitySettings_CUSTOM_DecreaseLevel(ScriptingBool applyExpensiveChanges)
{
    TOVIX_BINDING_MAIN_THREAD("DecreaseLevel");
    SwitchQualityLevel(CurrentQualityIndex() - 1, applyExpensiveChanges != 0);
}

// A level field read from the current level and written through its setter.
// The setters take NaN as their low end; an infinite distance or bias is
// refused, it would reach the culling and LOD arithmetic.
#define TOVIX_QUALITY_PROPERTY(Name, name, Type, ScriptType, field, Setter)       \
    ScriptType QualitySettings_Get_Custom_Prop##Name()                            \
    {                                                                             \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                                  \
        return ScriptType(CurrentLevel().field);                                  \
    }                                                                             \
    void QualitySettings_Set_Custom_Prop##Name(ScriptType value)                  \
    {                                                                             \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                                  \
        if constexpr (std::is_floating_point_v<Type>)                             \
            if (!std::isnan(value))                                               \
                RequireFinite("QualitySettings." #name, value);                   \
        if (QualitySettings* quality = GetQualitySettingsPtr())                   \
            quality->Setter(Type(value));                                         \
    }

// The arguments are the name in function names, the script name, the native and the script type,
// the level field and the manager's setter. Field and script name can differ: masterTextureLimit
// reads textureQuality, and anisotropicFiltering reads anisotropicTextures. Only shadowDistance
// and lodBias are floating point and get the infinity check, which raises even when there is no
// manager. The integer properties are passed to their setters without a range check here.
TOVIX_QUALITY_PROPERTY(PixelLightCount, pixelLightCount, int, int, pixelLightCount, SetPixelLightCount)
TOVIX_QUALITY_PROPERTY(ShadowProjection, shadowProjection, int, int, shadowProjection, SetShadowProjection)
TOVIX_QUALITY_PROPERTY(ShadowCascades, shadowCascades, int, int, shadowCascades, SetShadowCascades)
TOVIX_QUALITY_PROPERTY(ShadowDistance, shadowDistance, float, float, shadowDistance, SetShadowDistance)
TOVIX_QUALITY_PROPERTY(MasterTextureLimit, masterTextureLimit, int, int, textureQuality, SetMasterTextureLimit)
TOVIX_QUALITY_PROPERTY(AnisotropicFiltering, anisotropicFiltering, int, int, anisotropicTextures, SetAnisotropicTextures)
TOVIX_QUALITY_PROPERTY(LodBias, lodBias, float, float, lodBias, SetLODBias)
TOVIX_QUALITY_PROPERTY(MaximumLODLevel, maximumLODLevel, int, int, maximumLODLevel, SetMaximumLODLevel)
TOVIX_QUALITY_PROPERTY(ParticleRaycastBudget, particleRaycastBudget, int, int, particleRaycastBudget, SetParticleRaycastBudget)
TOVIX_QUALITY_PROPERTY(SoftVegetation, softVegetation, bool, ScriptingBool, softVegetation, SetSoftVegetation)
TOVIX_QUALITY_PROPERTY(VSyncCount, vSyncCount, int, int, vSyncCount, SetVSyncCount)
TOVIX_QUALITY_PROPERTY(AntiAliasing, antiAliasing, int, int, antiAliasing, SetAntiAliasing)
TOVIX_QUALITY_PROPERTY(BlendWeights, blendWeights, int, int, blendWeights, SetBlendWeights)

// The device's own value: a threaded device keeps it on the client side and
// forwards it to its worker.
int QualitySettings_Get_Custom_PropMaxQueuedFrames()
{
    TOVIX_BINDING_MAIN_THREAD("get_maxQueuedFrames");
    // -1 stands in when there is no graphics device to ask.
    return IsGfxDevice() ? GetGfxDevice().GetMaxBufferedFrames() : -1;
}

void QualitySettings_Set_Custom_PropMaxQueuedFrames(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_maxQueuedFrames");
    // Values are forced into -1 to 10 instead of being refused: 25 becomes 10 and -5 becomes -1.
    // Without a device the value is dropped and not remembered for later.
    if (IsGfxDevice())
        GetGfxDevice().SetMaxBufferedFrames(std::clamp(value, -1, 10));
}

// 0 gamma, 1 linear.
int QualitySettings_Get_Custom_PropDesiredColorSpace()
{
    // Reads the stored setting directly. activeColorSpace goes through GetValidatedColorSpace
    // instead, so the two can differ.
    TOVIX_BINDING_MAIN_THREAD("get_desiredColorSpace");
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->m_ActiveColorSpace : 0;
}

// The colour space after validation by the player settings, or 0 without them, the same fallback
// as for the desired one.
int QualitySettings_Get_Custom_PropActiveColorSpace()
{
    TOVIX_BINDING_MAIN_THREAD("get_activeColorSpace");
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetValidatedColorSpace() : 0;
}

// Makes the get_ and set_ entries of one property, with the class name fixed. It needs only the
// two function names, so it also serves handwritten pairs such as CurrentLevel and
// MaxQueuedFrames.
#define QUALITY_PROPERTY_CALLS(X, Name, name)                                             \
    X("TovixEngine.QualitySettings::get_" #name, QualitySettings_Get_Custom_Prop##Name) \
    X("TovixEngine.QualitySettings::set_" #name, QualitySettings_Set_Custom_Prop##Name)

// ---- RenderSettings

// The values of a freshly reset render settings object.
struct RenderSettingsDefaults
{
    // These initialisers are what getters return while no render settings object exists. Nothing
    // ties them to the reset code of RenderSettings, so a changed default there has to be copied
    // here.
    bool fog = false;
    int fogMode = 3;
    ColorRGBAf fogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    float fogDensity = 0.01f;
    // Start and end of linear fog, 0 and 300; both read back even though fog itself is off by
    // default.
    float linearFogStart = 0.0f;
    float linearFogEnd = 300.0f;
    ColorRGBAf ambientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    // The remaining three are plain factors and a speed, read by the halo and flare getters below.
    float haloStrength = 0.5f;
    float flareStrength = 1.0f;
    float flareFadeSpeed = 3.0f;
};
// A single constant instance. The property lines below name its fields as defaultValue, and a
// getter evaluates that expression only when the settings pointer is null.
const RenderSettingsDefaults kRenderDefaults;

// Floats are refused when not finite or beyond limit.
#define TOVIX_RENDER_PROPERTY_WITHIN(Name, name, Type, ScriptType, Getter, Setter, defaultValue, limit) \
    ScriptType RenderSettings_Get_Custom_Prop##Name()                                   \
    {                                                                                   \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                                        \
        const RenderSettings* settings = GetRenderSettingsPtr();                        \
        return ScriptType(settings != nullptr ? settings->Getter() : defaultValue);     \
    }                                                                                   \
    void RenderSettings_Set_Custom_Prop##Name(ScriptType value)                         \
    {                                                                                   \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                                        \
        if constexpr (std::is_floating_point_v<Type>)                                   \
            RequireFiniteWithin("RenderSettings." #name, float(value), limit);          \
        if (RenderSettings* settings = GetRenderSettingsPtr())                          \
            settings->Setter(Type(value));                                              \
    }
// For properties with no limit of their own. FLT_MAX is the largest finite float, so any finite
// value passes. For int and bool properties the check is compiled out and the limit has no effect.
#define TOVIX_RENDER_PROPERTY(Name, name, Type, ScriptType, Getter, Setter, defaultValue) \
    TOVIX_RENDER_PROPERTY_WITHIN(Name, name, Type, ScriptType, Getter, Setter, defaultValue, FLT_MAX)

// Each line makes a getter and a setter that look the settings object up anew on each call, so no
// pointer outlives a level change. Fog and fogMode are not floating point and are passed on
// unchecked. Fog start and end are each held to the same limit but not compared with each other,
// so either may be set first. The float checks run before the lookup and raise even when there is
// no object to receive the value.
TOVIX_RENDER_PROPERTY(Fog, fog, bool, ScriptingBool, GetUseFog, SetUseFog, kRenderDefaults.fog)
TOVIX_RENDER_PROPERTY(FogMode, fogMode, int, int, GetFogMode, SetFogMode, kRenderDefaults.fogMode)
TOVIX_RENDER_PROPERTY(FogDensity, fogDensity, float, float, GetFogDensity, SetFogDensity, kRenderDefaults.fogDensity)
TOVIX_RENDER_PROPERTY_WITHIN(FogStartDistance, fogStartDistance, float, float, GetLinearFogStart, SetLinearFogStart,
                             kRenderDefaults.linearFogStart, kMaxLinearFogDistance)
TOVIX_RENDER_PROPERTY_WITHIN(FogEndDistance, fogEndDistance, float, float, GetLinearFogEnd, SetLinearFogEnd,
                             kRenderDefaults.linearFogEnd, kMaxLinearFogDistance)
TOVIX_RENDER_PROPERTY(HaloStrength, haloStrength, float, float, GetHaloStrength, SetHaloStrength, kRenderDefaults.haloStrength)
// The brightness of every light's flare.
TOVIX_RENDER_PROPERTY_WITHIN(FlareStrength, flareStrength, float, float, GetFlareStrength, SetFlareStrength,
                             kRenderDefaults.flareStrength, kMaxFlareBrightness)
TOVIX_RENDER_PROPERTY(FlareFadeSpeed, flareFadeSpeed, float, float, GetFlareFadeSpeed, SetFlareFadeSpeed,
                      kRenderDefaults.flareFadeSpeed)

void RenderSettings_CUSTOM_INTERNAL_get_fogColor(ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_fogColor");
    const RenderSettings* settings = GetRenderSettingsPtr();
    // The reference is written on both paths, so the caller's colour is filled even without
    // settings, then with opaque mid grey (0.5, 0.5, 0.5, 1).
    value = settings != nullptr ? settings->GetFogColor() : kRenderDefaults.fogColor;
}

// All channels are checked before the settings are looked up, so a refused colour leaves the old
// one in place. Finite channels outside 0 to 1 are not clamped here.
void RenderSettings_CUSTOM_INTERNAL_set_fogColor(const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_fogColor");
    RequireFinite("RenderSettings.fogColor", value);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogColor(value);
}

// Falls back to the dark grey default (0.2, 0.2, 0.2, 1) when no settings object exists.
void RenderSettings_CUSTOM_INTERNAL_get_ambientLight(ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_ambientLight");
    const RenderSettings* settings = GetRenderSettingsPtr();
    value = settings != nullptr ? settings->GetAmbientLight() : kRenderDefaults.ambientLight;
}

// The ambient colour reaches the device when a render loop sets up ambient
// light; fog is applied again at once, as after every fog setter.
void RenderSettings_CUSTOM_INTERNAL_set_ambientLight(const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_ambientLight");
    RequireFinite("RenderSettings.ambientLight", value);
    if (RenderSettings* settings = GetRenderSettingsPtr())
    {
        // The colour is stored first, so the settings already hold it when fog is applied again.
        settings->SetAmbientLight(value);
        settings->ApplyFog();
    }
}

// There is no default skybox: without settings the script gets null, just as it would have no
// material to show.
MonoObject* RenderSettings_Get_Custom_PropSkybox()
{
    TOVIX_BINDING_MAIN_THREAD("get_skybox");
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? Scripting::ScriptingWrapperFor(settings->GetSkyboxMaterial()) : nullptr;
}

// The handle is resolved only when there are settings to take the material; otherwise it is not
// looked at.
void RenderSettings_Set_Custom_PropSkybox(ReadOnlyScriptingObjectOfType<Tovix::Material> material)
{
    TOVIX_BINDING_MAIN_THREAD("set_skybox");
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetSkyboxMaterial(material.GetPtr());
}

// The RenderSettings counterpart of QUALITY_PROPERTY_CALLS. Colours do not fit it, as their
// functions carry INTERNAL_ names and pass the value by reference.
#define RENDER_PROPERTY_CALLS(X, Name, name)                                             \
    X("TovixEngine.RenderSettings::get_" #name, RenderSettings_Get_Custom_Prop##Name) \
    X("TovixEngine.RenderSettings::set_" #name, RenderSettings_Set_Custom_Prop##Name)

// ---- OcclusionArea, OcclusionPortal

typedef ReadOnlyScriptingObjectOfType<OcclusionArea> OcclusionAreaArg;
// From here on the calls act on a component passed as self, not on a manager. There are no default
// values to fall back on: self goes through GetRefOrRaise in getters and setters alike.
typedef ReadOnlyScriptingObjectOfType<OcclusionPortal> OcclusionPortalArg;

// Writes the centre into storage supplied by the caller, in the area's local space.
void OcclusionArea_CUSTOM_INTERNAL_get_center(OcclusionAreaArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_center");
    value = GetRefOrRaise(self).GetCenter();
}

void OcclusionArea_CUSTOM_INTERNAL_set_center(OcclusionAreaArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_center");
    // A local box, transformed and extended into the occlusion data: the transform's range.
    RequireFiniteWithin("OcclusionArea.center", value, kMaxTransformComponent);
    // Reached only by a value that passed the check, so a refused centre leaves the area as it
    // was.
    GetRefOrRaise(self).SetCenter(value);
}

void OcclusionArea_CUSTOM_INTERNAL_get_size(OcclusionAreaArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_size");
    value = GetRefOrRaise(self).GetSize();
}

// Size is held to the same limit as the centre because both describe the one box that is
// transformed into the occlusion data.
void OcclusionArea_CUSTOM_INTERNAL_set_size(OcclusionAreaArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_size");
    RequireFiniteWithin("OcclusionArea.size", value, kMaxTransformComponent);
    GetRefOrRaise(self).SetSize(value);
}

ScriptingBool OcclusionPortal_Get_Custom_PropOpen(OcclusionPortalArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_open");
    return GetRefOrRaise(self).GetIsOpen();
}

// Any nonzero script value opens the portal; the comparison reduces it to a plain bool before the
// component sees it.
void OcclusionPortal_Set_Custom_PropOpen(OcclusionPortalArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_open");
    GetRefOrRaise(self).SetIsOpen(value != 0);
}

// Connects script names with the functions above; a new binding needs an entry here as well as its
// definition. The two colour space properties have only get_ entries, so they are read-only for
// scripts, and names has no setter either. Handwritten pairs such as skybox can use the short form
// because their function names follow the same pattern.
#define QUALITY_AND_RENDER_SETTINGS_CALLS(X)                                                      \
    X("TovixEngine.QualitySettings::get_names", QualitySettings_Get_Custom_PropNames)             \
    X("TovixEngine.QualitySettings::GetQualityLevel", QualitySettings_CUSTOM_GetQualityLevel)     \
    X("TovixEngine.QualitySettings::SetQualityLevel", QualitySettings_CUSTOM_SetQualityLevel)     \
    QUALITY_PROPERTY_CALLS(X, CurrentLevel, currentLevel)                                         \
    X("TovixEngine.QualitySettings::IncreaseLevel", QualitySettings_CUSTOM_IncreaseLevel)         \
    X("TovixEngine.QualitySettings::DecreaseLevel", QualitySettings_CUSTOM_DecreaseLevel)         \
    QUALITY_PROPERTY_CALLS(X, PixelLightCount, pixelLightCount)                                   \
    QUALITY_PROPERTY_CALLS(X, ShadowProjection, shadowProjection)                                 \
    QUALITY_PROPERTY_CALLS(X, ShadowCascades, shadowCascades)                                     \
    QUALITY_PROPERTY_CALLS(X, ShadowDistance, shadowDistance)                                     \
    QUALITY_PROPERTY_CALLS(X, MasterTextureLimit, masterTextureLimit)                             \
    QUALITY_PROPERTY_CALLS(X, AnisotropicFiltering, anisotropicFiltering)                         \
    QUALITY_PROPERTY_CALLS(X, LodBias, lodBias)                                                   \
    QUALITY_PROPERTY_CALLS(X, MaximumLODLevel, maximumLODLevel)                                   \
    QUALITY_PROPERTY_CALLS(X, ParticleRaycastBudget, particleRaycastBudget)                       \
    QUALITY_PROPERTY_CALLS(X, SoftVegetation, softVegetation)                                     \
    QUALITY_PROPERTY_CALLS(X, MaxQueuedFrames, maxQueuedFrames)                                   \
    QUALITY_PROPERTY_CALLS(X, VSyncCount, vSyncCount)                                             \
    QUALITY_PROPERTY_CALLS(X, AntiAliasing, antiAliasing)                                         \
    X("TovixEngine.QualitySettings::get_desiredColorSpace", QualitySettings_Get_Custom_PropDesiredColorSpace) \
    X("TovixEngine.QualitySettings::get_activeColorSpace", QualitySettings_Get_Custom_PropActiveColorSpace)   \
    QUALITY_PROPERTY_CALLS(X, BlendWeights, blendWeights)                                         \
    RENDER_PROPERTY_CALLS(X, Fog, fog)                                                            \
    RENDER_PROPERTY_CALLS(X, FogMode, fogMode)                                                    \
    X("TovixEngine.RenderSettings::INTERNAL_get_fogColor", RenderSettings_CUSTOM_INTERNAL_get_fogColor) \
    X("TovixEngine.RenderSettings::INTERNAL_set_fogColor", RenderSettings_CUSTOM_INTERNAL_set_fogColor) \
    RENDER_PROPERTY_CALLS(X, FogDensity, fogDensity)                                              \
    RENDER_PROPERTY_CALLS(X, FogStartDistance, fogStartDistance)                                  \
    RENDER_PROPERTY_CALLS(X, FogEndDistance, fogEndDistance)                                      \
    X("TovixEngine.RenderSettings::INTERNAL_get_ambientLight", RenderSettings_CUSTOM_INTERNAL_get_ambientLight) \
    X("TovixEngine.RenderSettings::INTERNAL_set_ambientLight", RenderSettings_CUSTOM_INTERNAL_set_ambientLight) \
    RENDER_PROPERTY_CALLS(X, HaloStrength, haloStrength)                                          \
    RENDER_PROPERTY_CALLS(X, FlareStrength, flareStrength)                                        \
    RENDER_PROPERTY_CALLS(X, FlareFadeSpeed, flareFadeSpeed)                                      \
    RENDER_PROPERTY_CALLS(X, Skybox, skybox)                                                      \
    X("TovixEngine.OcclusionArea::INTERNAL_get_center", OcclusionArea_CUSTOM_INTERNAL_get_center) \
    X("TovixEngine.OcclusionArea::INTERNAL_set_center", OcclusionArea_CUSTOM_INTERNAL_set_center) \
    X("TovixEngine.OcclusionArea::INTERNAL_get_size", OcclusionArea_CUSTOM_INTERNAL_get_size)     \
    X("TovixEngine.OcclusionArea::INTERNAL_set_size", OcclusionArea_CUSTOM_INTERNAL_set_size)     \
    X("TovixEngine.OcclusionPortal::get_open", OcclusionPortal_Get_Custom_PropOpen)               \
    X("TovixEngine.OcclusionPortal::set_open", OcclusionPortal_Set_Custom_PropOpen)

// Turns the list into tables and supplies RegisterQualityAndRenderSettingsTable, which takes its
// name from the first argument.
TOVIX_ICALL_TABLES(QualityAndRenderSettings, QUALITY_AND_RENDER_SETTINGS_CALLS)
} // namespace

// Called first by ExportSettingsGraphicsBindings. It lies outside the unnamed namespace so that
// the call can link to it.
void RegisterQualityAndRenderSettingsBindings()
{
    RegisterQualityAndRenderSettingsTable();
}
