// Internal calls of TovixEngine.Light: the light's stored members, with the
// few clamps and checks the calls make themselves, the quality level's pixel
// light count and the search of the active lights by type and layer. Which
// setters refresh the light's derived data is fixed per member below.
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <cmath>

#include <vector>

namespace
{
// The instance calls below take their light in this form and resolve it through GetRefOrRaise,
// which hands back a reference, so their bodies need no null test of their own. Despite the
// read-only name, the setters also take it: the light they reach through it can be changed.
typedef ReadOnlyScriptingObjectOfType<Light> LightArg;

// ---- Members read as stored

#define TOVIX_LIGHT_GETTER(name, Type, expression)    \
    Type Light_Get_Custom_Prop_##name(LightArg self)   \
    {                                                  \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);       \
        const Light& light = GetRefOrRaise(self);      \
        return Type(light.expression);                 \
    }
// Each use pastes its expression after "light.", so this one defines Light_Get_Custom_Prop_type
// returning int(light.GetType()), and a chain such as GetShadowSettings().m_Strength works as
// well. The light is const there, so the expression may use const members only. The first argument
// also forms the function name that the call table near the end refers to.
TOVIX_LIGHT_GETTER(type, int, GetType())
TOVIX_LIGHT_GETTER(intensity, float, GetIntensity())
TOVIX_LIGHT_GETTER(shadows, int, GetShadows())
TOVIX_LIGHT_GETTER(shadowStrength, float, GetShadowSettings().m_Strength)
TOVIX_LIGHT_GETTER(shadowBias, float, GetShadowSettings().m_Bias)
TOVIX_LIGHT_GETTER(shadowSoftness, float, GetShadowSettings().m_Softness)
TOVIX_LIGHT_GETTER(shadowSoftnessFade, float, GetShadowSettings().m_SoftnessFade)
TOVIX_LIGHT_GETTER(range, float, GetRange())
TOVIX_LIGHT_GETTER(spotAngle, float, GetSpotAngle())
TOVIX_LIGHT_GETTER(cookieSize, float, GetCookieSize())
TOVIX_LIGHT_GETTER(renderMode, int, GetRenderMode())
TOVIX_LIGHT_GETTER(alreadyLightmapped, ScriptingBool, GetActuallyLightmapped())
TOVIX_LIGHT_GETTER(cullingMask, int, GetCullingMask())
#undef TOVIX_LIGHT_GETTER

void Light_CUSTOM_INTERNAL_get_color(LightArg self, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_color");
    // The colour goes out through the reference parameter instead of the return value. A light
    // that cannot be resolved raises before the assignment, so value is then left as the caller
    // had it.
    value = GetRefOrRaise(self).GetColor();
}

MonoObject* Light_Get_Custom_Prop_cookie(LightArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_cookie");
    // Scripts get the managed wrapper, not the native pointer. The result of GetCookie is passed
    // on untested, so a light without a cookie is a case for ScriptingWrapperFor.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetCookie());
}

MonoObject* Light_Get_Custom_Prop_flare(LightArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_flare");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetFlare());
}

// ---- Setters that refresh the derived data (the light's own setters)

void Light_Set_Custom_Prop_type(LightArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_type");
    // The number is cast to LightType as it stands. Unlike set_renderMode, this call compares it
    // with no bounds, so what happens to a number outside the enum is decided in SetType.
    GetRefOrRaise(self).SetType(LightType(value));
}

void Light_CUSTOM_INTERNAL_set_color(LightArg self, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_color");
    // The check runs before the light is resolved and before anything is stored, so a colour with
    // a non-finite component raises and the light keeps its old one.
    RequireFinite("Light.color", value);
    GetRefOrRaise(self).SetColor(value);
}

void Light_Set_Custom_Prop_intensity(LightArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_intensity");
    GetRefOrRaise(self).SetIntensity(value);
}

// A NaN range is stored as 0, like a negative one; an infinite one, or one
// past the transform's range, would reach the culling bounds and is refused.
void Light_Set_Custom_Prop_range(LightArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_range");
    // NaN skips the check because the check would refuse it, while this property turns it into 0.
    // Infinity is not NaN, so it goes through the check and raises.
    if (!std::isnan(value))
        RequireFiniteWithin("Light.range", value, kMaxTransformComponent);
    // The comparison has to be written as value > 0: NaN fails it and takes the 0 branch. Turned
    // round to value < 0 ? 0 : value, it would let NaN through. So 10 is stored as 10, while -3
    // and NaN both become 0.
    GetRefOrRaise(self).SetRange(value > 0.0f ? value : 0.0f);
}

void Light_Set_Custom_Prop_spotAngle(LightArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_spotAngle");
    GetRefOrRaise(self).SetSpotAngle(value);
}

void Light_Set_Custom_Prop_cookieSize(LightArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_cookieSize");
    // NaN gets no exception here, unlike in set_range: it is refused together with the infinities
    // and sizes past kMaxTransformComponent. Nor does this call clamp a negative size to 0.
    RequireFiniteWithin("Light.cookieSize", value, kMaxTransformComponent);
    GetRefOrRaise(self).SetCookieSize(value);
}

void Light_Set_Custom_Prop_cookie(LightArg self, ReadOnlyScriptingObjectOfType<Tovix::Texture> value)
{
    TOVIX_BINDING_MAIN_THREAD("set_cookie");
    // Only the light has to resolve. The texture is fetched with GetPtr, which can give null, and
    // that null is handed to SetCookie instead of raising.
    GetRefOrRaise(self).SetCookie(value.GetPtr());
}

void Light_Set_Custom_Prop_flare(LightArg self, ReadOnlyScriptingObjectOfType<Flare> value)
{
    TOVIX_BINDING_MAIN_THREAD("set_flare");
    // As with the cookie, a null flare is passed on and does not raise.
    GetRefOrRaise(self).SetFlare(value.GetPtr());
}

void Light_Set_Custom_Prop_alreadyLightmapped(LightArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_alreadyLightmapped");
    // ScriptingBool is a number at this boundary; comparing with 0 makes every non-zero value
    // count as true.
    GetRefOrRaise(self).SetActuallyLightmapped(value != 0);
}

// ---- Setters that only store

void Light_Set_Custom_Prop_shadows(LightArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_shadows");
    // The shadow mode is passed as a plain int with no cast or range check here. Moving this call
    // to the refreshing group would change what a script's assignment triggers.
    GetRefOrRaise(self).SetShadows(value);
}

// The name argument is used three times: in the function name, in the frame name
// ("set_shadowStrength") and in the property name given to the check ("Light.shadowStrength"). The
// value is written straight into the light's shadow settings, so no setter of the light sees the
// single value. Only finiteness is checked: a strength of 2 is stored as 2. The check comes first,
// so a refused value leaves the old one in place.
#define TOVIX_LIGHT_SHADOW_SETTER(name, member)                       \
    void Light_Set_Custom_Prop_##name(LightArg self, float value)     \
    {                                                                 \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                      \
        RequireFinite("Light." #name, value);                         \
        GetRefOrRaise(self).GetWritableShadowSettings().member = value; \
    }
// Each member named here must be the one its getter above reads, or a script would not read back
// what it has set.
TOVIX_LIGHT_SHADOW_SETTER(shadowStrength, m_Strength)
TOVIX_LIGHT_SHADOW_SETTER(shadowBias, m_Bias)
TOVIX_LIGHT_SHADOW_SETTER(shadowSoftness, m_Softness)
TOVIX_LIGHT_SHADOW_SETTER(shadowSoftnessFade, m_SoftnessFade)
#undef TOVIX_LIGHT_SHADOW_SETTER

// The value is checked before the light is resolved, so a bad mode raises
// the same on a destroyed light.
void Light_Set_Custom_Prop_renderMode(LightArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_renderMode");
    // Both ends are accepted. The test relies on these two enumerators being the lowest and
    // highest modes, so a mode added outside them would be refused until the bounds are moved.
    if (value < kLightRenderModeAuto || value > kLightRenderModeNotImportant)
        Scripting::RaiseArgumentException("Invalid value for renderMode");
    // This line relies on the raise above not returning; a refused mode must not get here.
    GetRefOrRaise(self).SetRenderMode(value);
}

void Light_Set_Custom_Prop_cullingMask(LightArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_cullingMask");
    // Scripts hold the mask as a signed int. The cast keeps the bits, so -1 becomes 0xFFFFFFFF
    // with all 32 bits set, and the getter's cast to int turns that back into -1.
    GetRefOrRaise(self).SetCullingMask(uint32_t(value));
}

// ---- Static members

// Without quality settings (nothing loaded yet) a fresh level's count is read
// and a new count has nowhere to go.
int Light_Get_Custom_Prop_pixelLightCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_pixelLightCount");
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The fallback reads a temporary default-constructed QualitySetting, so asking for the count
    // early creates no settings that last.
    return quality != nullptr ? quality->GetCurrent().pixelLightCount : QualitySettings::QualitySetting().pixelLightCount;
}

void Light_Set_Custom_Prop_pixelLightCount(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_pixelLightCount");
    // With no settings the value is dropped without an error, and a read that follows still gives
    // the default count, not the one just set.
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->SetPixelLightCount(value);
}

MonoArray* Light_CUSTOM_GetLights(int type, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetLights");
    MonoClass* lightClass = ClassIDToScriptingClassChecked(ClassID(Light));
    // A missing scripting class gives a null array, which differs from the empty array returned
    // when no light matches.
    if (lightClass == nullptr)
        return nullptr;
    // The list is held in a local vector, so the array length and the loop below work from the
    // same set of lights.
    const std::vector<Light*> lights = GetLightManager().GetLights(type, layer);
    // The elements are object references, hence the pointer-sized element. With no matching lights
    // the length is 0 and the loop does not run.
    MonoArray* array = scripting_array_new(lightClass, sizeof(MonoObject*), lights.size());
    for (size_t i = 0; i < lights.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, int(i), Scripting::ScriptingWrapperFor(lights[i]));
    return array;
}

// Each entry pairs the name the script side looks up with the function that serves it. The
// compiler checks that the function exists but cannot check the text, so a misspelt name shows up
// only at run time. A new property needs its function above and an entry here.
#define TOVIX_LIGHT_ICALLS(X)                                                                       \
    X("TovixEngine.Light::get_type", Light_Get_Custom_Prop_type)                                     \
    X("TovixEngine.Light::set_type", Light_Set_Custom_Prop_type)                                     \
    X("TovixEngine.Light::INTERNAL_get_color", Light_CUSTOM_INTERNAL_get_color)                      \
    X("TovixEngine.Light::INTERNAL_set_color", Light_CUSTOM_INTERNAL_set_color)                      \
    X("TovixEngine.Light::get_intensity", Light_Get_Custom_Prop_intensity)                           \
    X("TovixEngine.Light::set_intensity", Light_Set_Custom_Prop_intensity)                           \
    X("TovixEngine.Light::get_shadows", Light_Get_Custom_Prop_shadows)                               \
    X("TovixEngine.Light::set_shadows", Light_Set_Custom_Prop_shadows)                               \
    X("TovixEngine.Light::get_shadowStrength", Light_Get_Custom_Prop_shadowStrength)                 \
    X("TovixEngine.Light::set_shadowStrength", Light_Set_Custom_Prop_shadowStrength)                 \
    X("TovixEngine.Light::get_shadowBias", Light_Get_Custom_Prop_shadowBias)                         \
    X("TovixEngine.Light::set_shadowBias", Light_Set_Custom_Prop_shadowBias)                         \
    X("TovixEngine.Light::get_shadowSoftness", Light_Get_Custom_Prop_shadowSoftness)                 \
    X("TovixEngine.Light::set_shadowSoftness", Light_Set_Custom_Prop_shadowSoftness)                 \
    X("TovixEngine.Light::get_shadowSoftnessFade", Light_Get_Custom_Prop_shadowSoftnessFade)         \
    X("TovixEngine.Light::set_shadowSoftnessFade", Light_Set_Custom_Prop_shadowSoftnessFade)         \
    X("TovixEngine.Light::get_range", Light_Get_Custom_Prop_range)                                   \
    X("TovixEngine.Light::set_range", Light_Set_Custom_Prop_range)                                   \
    X("TovixEngine.Light::get_spotAngle", Light_Get_Custom_Prop_spotAngle)                           \
    X("TovixEngine.Light::set_spotAngle", Light_Set_Custom_Prop_spotAngle)                           \
    X("TovixEngine.Light::get_cookieSize", Light_Get_Custom_Prop_cookieSize)                         \
    X("TovixEngine.Light::set_cookieSize", Light_Set_Custom_Prop_cookieSize)                         \
    X("TovixEngine.Light::get_cookie", Light_Get_Custom_Prop_cookie)                                 \
    X("TovixEngine.Light::set_cookie", Light_Set_Custom_Prop_cookie)                                 \
    X("TovixEngine.Light::get_flare", Light_Get_Custom_Prop_flare)                                   \
    X("TovixEngine.Light::set_flare", Light_Set_Custom_Prop_flare)                                   \
    X("TovixEngine.Light::get_renderMode", Light_Get_Custom_Prop_renderMode)                         \
    X("TovixEngine.Light::set_renderMode", Light_Set_Custom_Prop_renderMode)                         \
    X("TovixEngine.Light::get_alreadyLightmapped", Light_Get_Custom_Prop_alreadyLightmapped)         \
    X("TovixEngine.Light::set_alreadyLightmapped", Light_Set_Custom_Prop_alreadyLightmapped)         \
    X("TovixEngine.Light::get_cullingMask", Light_Get_Custom_Prop_cullingMask)                       \
    X("TovixEngine.Light::set_cullingMask", Light_Set_Custom_Prop_cullingMask)                       \
    X("TovixEngine.Light::get_pixelLightCount", Light_Get_Custom_Prop_pixelLightCount)               \
    X("TovixEngine.Light::set_pixelLightCount", Light_Set_Custom_Prop_pixelLightCount)               \
    X("TovixEngine.Light::GetLights", Light_CUSTOM_GetLights)

// The first argument corresponds to the RegisterTovixEngineLightTable name called below, so the
// two have to change together.
TOVIX_ICALL_TABLES(TovixEngineLight, TOVIX_LIGHT_ICALLS)
} // namespace

// The functions above sit in an unnamed namespace and cannot be named from other source files;
// this function is the way their table gets registered.
void ExportTovixEngineLight()
{
    RegisterTovixEngineLightTable();
}
