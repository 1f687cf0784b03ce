// Internal calls of TovixEngine.LensFlare, TovixEngine.Projector and
// TovixEngine.Skybox. Lens flare setters push the new state to the flare
// manager while the component holds a slot; projector setters store raw
// values, its material reference unresolved.
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/SettingsGraphicsBindingsParts.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Shaders/Assets/Material.h"

#include <type_traits>

namespace
{
// Handles to script objects, one alias per native type. The calls below turn self into a native
// reference with GetRefOrRaise; object arguments go through GetPtr, or GetInstanceID where the ID
// alone is enough.
typedef ReadOnlyScriptingObjectOfType<LensFlare> LensFlareArg;
typedef ReadOnlyScriptingObjectOfType<Projector> ProjectorArg;
typedef ReadOnlyScriptingObjectOfType<Skybox> SkyboxArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::Material> MaterialArg;

// ---- LensFlare

MonoObject* LensFlare_Get_Custom_PropFlare(LensFlareArg self)
{
    // The macro takes the member's script-side name and stands first in each binding of this file,
    // ahead of any use of self.
    TOVIX_BINDING_MAIN_THREAD("get_flare");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetFlare());
}

// Only self has to resolve to a component. The flare is handed on as the plain pointer that GetPtr
// gives, with no raise of this call's own.
void LensFlare_Set_Custom_PropFlare(LensFlareArg self, ReadOnlyScriptingObjectOfType<Flare> flare)
{
    TOVIX_BINDING_MAIN_THREAD("set_flare");
    GetRefOrRaise(self).SetFlare(flare.GetPtr());
}

float LensFlare_Get_Custom_PropBrightness(LensFlareArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_brightness");
    return GetRefOrRaise(self).GetBrightness();
}

// The range check comes before self is resolved, so a refused value never reaches the component or
// the flare manager behind it.
void LensFlare_Set_Custom_PropBrightness(LensFlareArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_brightness");
    // Multiplies every sprite's size: beyond the range the sprites overflow.
    RequireFiniteWithin("LensFlare.brightness", value, kMaxFlareBrightness);
    GetRefOrRaise(self).SetBrightness(value);
}

float LensFlare_Get_Custom_PropFadeSpeed(LensFlareArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_fadeSpeed");
    return GetRefOrRaise(self).GetFadeSpeed();
}

// Has no upper limit, unlike brightness: a finite speed, negative or large, goes to the component
// as given.
void LensFlare_Set_Custom_PropFadeSpeed(LensFlareArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_fadeSpeed");
    RequireFinite("LensFlare.fadeSpeed", value);
    GetRefOrRaise(self).SetFadeSpeed(value);
}

// The colour comes back through the reference instead of as a return value, so the caller has to
// supply the storage that is filled here.
void LensFlare_CUSTOM_INTERNAL_get_color(LensFlareArg self, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_color");
    value = GetRefOrRaise(self).GetColor();
}

// The check asks for finite channels only. Nothing is clamped here, so a channel above 1 goes on
// to the flare unchanged.
void LensFlare_CUSTOM_INTERNAL_set_color(LensFlareArg self, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_color");
    RequireFinite("LensFlare.color", value);
    GetRefOrRaise(self).SetColor(value);
}

// ---- Projector

#define TOVIX_PROJECTOR_PROPERTY(Name, name, Type, ScriptType)        \
    ScriptType Projector_Get_Custom_Prop##Name(ProjectorArg self)      \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                       \
        return ScriptType(GetRefOrRaise(self).Get##Name());            \
    }                                                                  \
    void Projector_Set_Custom_Prop##Name(ProjectorArg self, ScriptType value) \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                       \
        if constexpr (std::is_floating_point_v<Type>)                  \
            RequireFinite("Projector." #name, value);                  \
        GetRefOrRaise(self).Set##Name(Type(value));                    \
    }

// Each line makes a getter and a setter. The finite check is compiled in only where Type is
// floating point, so orthographic and ignoreLayers go without it. Near and far planes are not
// compared with each other, which lets a script set them in either order. The layer mask crosses
// as int with its bits kept: 0xFFFFFFFF reads as -1 in a script, and -1 written back is 0xFFFFFFFF
// again.
TOVIX_PROJECTOR_PROPERTY(NearClipPlane, nearClipPlane, float, float)
TOVIX_PROJECTOR_PROPERTY(FarClipPlane, farClipPlane, float, float)
TOVIX_PROJECTOR_PROPERTY(FieldOfView, fieldOfView, float, float)
TOVIX_PROJECTOR_PROPERTY(AspectRatio, aspectRatio, float, float)
TOVIX_PROJECTOR_PROPERTY(Orthographic, orthographic, bool, ScriptingBool)
TOVIX_PROJECTOR_PROPERTY(OrthographicSize, orthographicSize, float, float)
TOVIX_PROJECTOR_PROPERTY(IgnoreLayers, ignoreLayers, uint32_t, int)

MonoObject* Projector_Get_Custom_PropMaterial(ProjectorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_material");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetMaterial());
}

// Passes on the handle's instance ID instead of a pointer, so this call does not need the material
// itself. The getter above asks the projector for the material object.
void Projector_Set_Custom_PropMaterial(ProjectorArg self, MaterialArg material)
{
    TOVIX_BINDING_MAIN_THREAD("set_material");
    GetRefOrRaise(self).SetMaterialInstanceID(material.GetInstanceID());
}

// ---- Skybox

MonoObject* Skybox_Get_Custom_PropMaterial(SkyboxArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_material");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetMaterial());
}

// Here the handle is turned into a pointer before the component sees it, unlike the projector's
// setter, which passes the ID.
void Skybox_Set_Custom_PropMaterial(SkyboxArg self, MaterialArg material)
{
    TOVIX_BINDING_MAIN_THREAD("set_material");
    GetRefOrRaise(self).SetMaterial(material.GetPtr());
}

// Makes the two table entries of one property. PROPERTY_CALLS(X, Skybox, Material, material) pairs
// "TovixEngine.Skybox::get_material" with Skybox_Get_Custom_PropMaterial, and set_material with
// the matching setter. Both functions must exist under exactly these names, or the table does not
// compile.
#define PROPERTY_CALLS(X, Class, Name, name)                               \
    X("TovixEngine." #Class "::get_" #name, Class##_Get_Custom_Prop##Name) \
    X("TovixEngine." #Class "::set_" #name, Class##_Set_Custom_Prop##Name)

// The list takes the macro X to apply to each pair of script name and function. A binding defined
// above but missing here is not registered. The colour calls are written out because their names
// do not fit the pattern of PROPERTY_CALLS.
#define FLARE_PROJECTOR_SKYBOX_CALLS(X)                                                  \
    PROPERTY_CALLS(X, LensFlare, Flare, flare)                                           \
    PROPERTY_CALLS(X, LensFlare, Brightness, brightness)                                 \
    PROPERTY_CALLS(X, LensFlare, FadeSpeed, fadeSpeed)                                   \
    X("TovixEngine.LensFlare::INTERNAL_get_color", LensFlare_CUSTOM_INTERNAL_get_color)  \
    X("TovixEngine.LensFlare::INTERNAL_set_color", LensFlare_CUSTOM_INTERNAL_set_color)  \
    PROPERTY_CALLS(X, Projector, NearClipPlane, nearClipPlane)                           \
    PROPERTY_CALLS(X, Projector, FarClipPlane, farClipPlane)                             \
    PROPERTY_CALLS(X, Projector, FieldOfView, fieldOfView)                               \
    PROPERTY_CALLS(X, Projector, AspectRatio, aspectRatio)                               \
    PROPERTY_CALLS(X, Projector, Orthographic, orthographic)                             \
    PROPERTY_CALLS(X, Projector, OrthographicSize, orthographicSize)                     \
    PROPERTY_CALLS(X, Projector, IgnoreLayers, ignoreLayers)                             \
    PROPERTY_CALLS(X, Projector, Material, material)                                     \
    PROPERTY_CALLS(X, Skybox, Material, material)

// Expands the list into the tables and provides RegisterFlareProjectorSkyboxTable, named after the
// first argument. Inside the unnamed namespace it stays private to this source file.
TOVIX_ICALL_TABLES(FlareProjectorSkybox, FLARE_PROJECTOR_SKYBOX_CALLS)
} // namespace

// The one function here that other source files can link to; ExportSettingsGraphicsBindings calls
// it.
void RegisterFlareProjectorSkyboxBindings()
{
    RegisterFlareProjectorSkyboxTable();
}
