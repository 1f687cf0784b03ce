// Internal calls of TovixEngine.LightmapSettings, TovixEngine.LightProbes and
// TovixEngine.GeometryUtility. Lightmap sets cross as LightmapData objects,
// two texture references each; plane arrays are read and written in place.
#include <cstring>
#include <vector>
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/SettingsGraphicsBindingsParts.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
// The fields of a managed LightmapData, in declared order, right after the
// object header.
struct LightmapDataMono
{
    // Both members are read and written as raw object memory, so their order decides which texture
    // is which: swapping them here alone would exchange the two maps without any compile error.
    MonoObject* lightmap;
    MonoObject* indirectLightmap;
};
// Holds for 8-byte pointers, two of them. The compiler cannot compare this with the managed class,
// so a change to the fields of LightmapData has to be repeated here by hand.
static_assert(sizeof(LightmapDataMono) == 16, "two object references");
// Script plane arrays are copied and cast as Plane directly, which works only while an element is
// 12 bytes of normal and 4 of distance.
static_assert(sizeof(Plane) == 16, "normal, then distance");
// Probe positions are block-copied, and boxes and matrices are used through references handed in
// by the caller, so padding in any of them would misread script data. The sizes are 3, 6 and 16
// floats.
static_assert(sizeof(Vector3f) == 12 && sizeof(AABB) == 24 && sizeof(Matrix4x4f) == 64, "managed value layouts");

// Serves as both the size of the native buffer and the least length a script array may have. The
// error text in the extract call spells the 6 out and has to follow any change.
const int kPlaneCount = 6;

// Steps over the object header and views what follows as the two fields. There is no null or class
// check: callers pass an object they have just created or one already found to be non-null.
LightmapDataMono* FieldsOf(MonoObject* lightmapData)
{
    return reinterpret_cast<LightmapDataMono*>(reinterpret_cast<char*>(lightmapData) + scripting_detail::kFirstFieldOffset);
}

// Looks the class up by name on each call and keeps nothing. The getter does it once and uses the
// result for the array and for its elements.
MonoClass* LightmapDataClass()
{
    return scripting_class_from_name(GetEngineImage(), "TovixEngine", "LightmapData");
}

// ---- LightmapSettings

MonoArray* LightmapSettings_Get_Custom_PropLightmaps()
{
    TOVIX_BINDING_MAIN_THREAD("get_lightmaps");
    MonoClass* klass = LightmapDataClass();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without settings the count is 0, so scripts get an empty array instead of null, and the loop
    // that dereferences settings never runs.
    const size_t count = settings != nullptr ? settings->GetLightmaps().size() : 0;
    MonoArray* array = scripting_array_new(klass, sizeof(MonoObject*), count);
    for (size_t i = 0; i < count; ++i)
    {
        const LightmapData& data = settings->GetLightmaps()[i];
        // Each lightmap gets a new object. Changing a returned LightmapData therefore alters only
        // the script's copy until the array is assigned back.
        MonoObject* item = scripting_object_new(klass);
        LightmapDataMono* fields = FieldsOf(item);
        // Every reference into managed memory goes through the write barrier.
        scripting_object_set_field_reference(item, &fields->lightmap, Scripting::ScriptingWrapperFor(data.m_Lightmap));
        scripting_object_set_field_reference(item, &fields->indirectLightmap,
                                             Scripting::ScriptingWrapperFor(data.m_IndirectLightmap));
        // The item goes into the array once both of its fields have been set.
        Scripting::SetScriptingArrayObjectElementImpl(array, int(i), item);
    }
    return array;
}

// Called once every element is known to be there: nothing here raises.
void StoreLightmaps(MonoArray* array, uintptr_t count)
{
    // The vector owns heap memory. Building it here, after the setter has made its checks, means
    // that no raise has to leave a function while the vector is alive.
    std::vector<LightmapData> lightmaps(count);
    for (uintptr_t i = 0; i < count; ++i)
    {
        // The fields are read straight through this pointer, which is why the setter must have
        // ruled out null elements first.
        const LightmapDataMono* fields = FieldsOf(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, int(i)));
        // Textures are recorded by instance ID; no native texture pointer is needed to store a
        // set.
        lightmaps[i].m_Lightmap.SetInstanceID(Scripting::GetInstanceIDFromScriptingWrapper(fields->lightmap));
        lightmaps[i].m_IndirectLightmap.SetInstanceID(Scripting::GetInstanceIDFromScriptingWrapper(fields->indirectLightmap));
    }
    // The list is handed over whole, not merged entry by entry: a zero-length array passes an
    // empty list. Without settings the converted list is dropped.
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmaps(lightmaps);
}

// Works in two passes, first checking, then storing. If element 2 of 3 is null, the raise names
// index 2 before anything has been converted, and the current lightmaps stay as they were.
void LightmapSettings_Set_Custom_PropLightmaps(MonoArray* array)
{
    TOVIX_BINDING_MAIN_THREAD("set_lightmaps");
    const uintptr_t count = scripting_array_length_safe(array);
    for (uintptr_t i = 0; i < count; ++i)
        if (Scripting::GetScriptingArrayObjectElementNoRefImpl(array, int(i)) == nullptr)
            Scripting::RaiseNullException("Element %d is null", int(i));
    StoreLightmaps(array, count);
}

// With no settings object the answer is the single lightmap mode.
int LightmapSettings_Get_Custom_PropLightmapsMode()
{
    TOVIX_BINDING_MAIN_THREAD("get_lightmapsMode");
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightmapsMode() : kSingleLightmapsMode;
}

void LightmapSettings_Set_Custom_PropLightmapsMode(int mode)
{
    TOVIX_BINDING_MAIN_THREAD("set_lightmapsMode");
    // Accepted modes run from 0 to kLightmapsModeCount - 1. The check precedes the lookup of the
    // settings, so a bad mode raises even when there is nothing to change.
    if (mode < 0 || mode >= kLightmapsModeCount)
        Scripting::RaiseArgumentException("Invalid value for lightmapsmode");
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmapsMode(mode);
}

// Reads 0 while no settings object exists.
int LightmapSettings_Get_Custom_PropBakedColorSpace()
{
    TOVIX_BINDING_MAIN_THREAD("get_bakedColorSpace");
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetBakedColorSpace() : 0;
}

// The baked colour space belongs to the bake: scripts cannot change it.
void LightmapSettings_Set_Custom_PropBakedColorSpace(int)
{
    // The argument is ignored without an error. The function still has to exist, because
    // PROPERTY_CALLS registers a getter and a setter for the property.
    TOVIX_BINDING_MAIN_THREAD("set_bakedColorSpace");
}

// Gives null when there are no settings, in contrast to the lightmaps, which come back as an empty
// array.
MonoObject* LightmapSettings_Get_Custom_PropLightProbes()
{
    TOVIX_BINDING_MAIN_THREAD("get_lightProbes");
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? Scripting::ScriptingWrapperFor(settings->GetLightProbes()) : nullptr;
}

void LightmapSettings_Set_Custom_PropLightProbes(ReadOnlyScriptingObjectOfType<LightProbes> probes)
{
    TOVIX_BINDING_MAIN_THREAD("set_lightProbes");
    // The ID is taken from the resolved object and not from the handle, so a handle that resolves
    // to nothing stores 0.
    LightProbes* resolved = probes.GetPtr();
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightProbesInstanceID(resolved != nullptr ? resolved->GetInstanceID() : 0);
}

// ---- LightProbes

typedef ReadOnlyScriptingObjectOfType<LightProbes> LightProbesArg;

// Fills the caller's array in place. Its length must be exactly 27, nine coefficients for each of
// three colour channels, and this is checked before native code receives a raw float pointer that
// carries no length.
void LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedLightProbe(LightProbesArg self, const Vector3f& position,
                                                                 ReadOnlyScriptingObjectOfType<Renderer> renderer,
                                                                 MonoArray* coefficients)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_GetInterpolatedLightProbe");
    if (scripting_array_length_safe(coefficients) != kLightProbeCoefficientCount)
        Scripting::RaiseArgumentException("Coefficients array must have 9*3 elements");
    const LightProbes& probes = GetRefOrRaise(self);
    // A local that starts at -1 on each call, so nothing about the search is carried over from one
    // query to the next.
    int hint = -1;
    probes.GetInterpolatedLightProbe(position, renderer.GetPtr(),
                                     static_cast<float*>(scripting_array_element_ptr(coefficients, 0, sizeof(float))), hint);
}

// Returns a copy: editing the array does not move any probe, and the table below has no setter for
// positions.
MonoArray* LightProbes_Get_Custom_PropPositions(LightProbesArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_positions");
    const std::vector<Vector3f>& positions = GetRefOrRaise(self).GetData().positions;
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().vector3, sizeof(Vector3f), positions.size());
    // An empty list skips the copy, as an empty array has no element 0 whose address could be
    // taken.
    if (!positions.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Vector3f)), positions.data(), positions.size() * sizeof(Vector3f));
    return array;
}

// Flattens the sets into one float array, probe after probe. Coefficient c of probe p lies at p *
// 27 + c, so four probes give 108 floats and probe 2 starts at index 54.
MonoArray* LightProbes_Get_Custom_PropCoefficients(LightProbesArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_coefficients");
    const std::vector<LightProbeCoefficients>& sets = GetRefOrRaise(self).GetData().coefficients;
    // The copy below treats the structs as one run of floats; any padding would shift every probe
    // after the first.
    static_assert(sizeof(LightProbeCoefficients) == kLightProbeCoefficientCount * sizeof(float), "27 packed floats");
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().floatSingle, sizeof(float),
                                           sets.size() * kLightProbeCoefficientCount);
    if (!sets.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(float)), sets.data(), sets.size() * sizeof(LightProbeCoefficients));
    return array;
}

void LightProbes_Set_Custom_PropCoefficients(LightProbesArg self, MonoArray* coefficients)
{
    TOVIX_BINDING_MAIN_THREAD("set_coefficients");
    LightProbes& probes = GetRefOrRaise(self);
    const uintptr_t length = scripting_array_length_safe(coefficients);
    // The length has to fit the present number of probes, 108 floats for four of them, so scripts
    // can replace coefficients but not add probes this way. The count is widened before the
    // multiplication, which keeps the product out of int range limits.
    if (length != uintptr_t(probes.GetPositionsSize()) * kLightProbeCoefficientCount)
        Scripting::RaiseArgumentException("Coefficients array must have probeCount*9*3 elements");
    // Length 0 gets this far only when there are no probes, and then there is nothing to store.
    if (length != 0)
        probes.SetCoefficients(static_cast<const float*>(scripting_array_element_ptr(coefficients, 0, sizeof(float))), int(length));
}

int LightProbes_Get_Custom_PropCount(LightProbesArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_count");
    return GetRefOrRaise(self).GetPositionsSize();
}

// Counts tetrahedra, not probes; the two numbers generally differ.
int LightProbes_Get_Custom_PropCellCount(LightProbesArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_cellCount");
    return GetRefOrRaise(self).GetTetrahedraSize();
}

// ---- GeometryUtility

// Six planes go into the array: a shorter one is refused before anything is
// written, so that a script's array never overflows into the managed heap.
void GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes, const Matrix4x4f& worldToProjection)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_ExtractPlanes");
    // A longer array is accepted, and its elements from index 6 on are left untouched.
    if (scripting_array_length_safe(planes) < uintptr_t(kPlaneCount))
        Scripting::RaiseArgumentException("Planes array must have at least 6 elements");
    // The planes are worked out in a local buffer and then copied in one block of 6 * 16 = 96
    // bytes to the start of the script's array.
    Plane extracted[kPlaneCount];
    ExtractProjectionPlanes(worldToProjection, extracted);
    std::memcpy(scripting_array_element_ptr(planes, 0, sizeof(Plane)), extracted, sizeof(extracted));
}

// Takes any number of planes, not just six. For an empty array the test gets a null pointer with
// count 0, since there is no first element to point at; otherwise it reads the script's array
// directly, without a copy.
ScriptingBool GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB(MonoArray* planes, const AABB& bounds)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_TestPlanesAABB");
    const int count = int(scripting_array_length_safe(planes));
    const Plane* first = count != 0 ? static_cast<const Plane*>(scripting_array_element_ptr(planes, 0, sizeof(Plane))) : nullptr;
    return TestPlanesAABB(first, count, bounds);
}

// Pairs a property's script names with functions named Class_Get_Custom_PropName and
// Class_Set_Custom_PropName, so both must be defined. Read-only properties such as
// LightProbes.count need an entry of their own instead.
#define PROPERTY_CALLS(X, Class, Name, name)                               \
    X("TovixEngine." #Class "::get_" #name, Class##_Get_Custom_Prop##Name) \
    X("TovixEngine." #Class "::set_" #name, Class##_Set_Custom_Prop##Name)

// The names must match the script-side declarations letter for letter, INTERNAL_CALL_ prefixes
// included, because calls are registered by these strings.
#define LIGHTING_AND_GEOMETRY_CALLS(X)                                                                       \
    PROPERTY_CALLS(X, LightmapSettings, Lightmaps, lightmaps)                                                \
    PROPERTY_CALLS(X, LightmapSettings, LightmapsMode, lightmapsMode)                                        \
    PROPERTY_CALLS(X, LightmapSettings, BakedColorSpace, bakedColorSpace)                                    \
    PROPERTY_CALLS(X, LightmapSettings, LightProbes, lightProbes)                                            \
    X("TovixEngine.LightProbes::INTERNAL_CALL_GetInterpolatedLightProbe",                                    \
      LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedLightProbe)                                            \
    X("TovixEngine.LightProbes::get_positions", LightProbes_Get_Custom_PropPositions)                        \
    PROPERTY_CALLS(X, LightProbes, Coefficients, coefficients)                                               \
    X("TovixEngine.LightProbes::get_count", LightProbes_Get_Custom_PropCount)                                \
    X("TovixEngine.LightProbes::get_cellCount", LightProbes_Get_Custom_PropCellCount)                        \
    X("TovixEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",                                   \
      GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes)                                           \
    X("TovixEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB", GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB)

// Produces RegisterLightingAndGeometryTable, which the function below calls.
TOVIX_ICALL_TABLES(LightingAndGeometry, LIGHTING_AND_GEOMETRY_CALLS)
} // namespace

// Reached from ExportSettingsGraphicsBindings, last of the four parts.
void RegisterLightingAndGeometryBindings()
{
    RegisterLightingAndGeometryTable();
}
