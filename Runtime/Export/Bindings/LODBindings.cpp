// Internal calls of TovixEngine.LODGroup: reference point and size, the
// levels with their screen heights and renderers, enabling, bounds and
// forcing a level.
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODUtility.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

// The managed LOD element: the height, then (8-aligned) the renderer array.
struct MonoLOD
{
    // Takes bytes 0 to 3 of the element, with 4 bytes of padding after it. ReadLODs clamps the
    // value to 0 ... 1 and wants it to fall from one level to the next.
    float screenRelativeTransitionHeight;
    MonoArray* renderers;
};
// 4 bytes of height, 4 of padding and an 8-byte pointer make 16. ReadLODs steps through the
// managed array with this size, so a build with 4-byte pointers, where the struct would take 8
// bytes, stops here.
static_assert(sizeof(MonoLOD) == 16, "the managed LOD element is 16 bytes");

namespace
{
typedef ReadOnlyScriptingObjectOfType<LODGroup> LODGroupArg;

// ReadLODs cuts a longer array down to this many levels with a warning; it does not refuse it.
const int kMaxLODs = 8;

void LODGroup_CUSTOM_INTERNAL_get_localReferencePoint(LODGroupArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_localReferencePoint");
    value = GetRefOrRaise(self).GetLocalReferencePoint();
}

void LODGroup_CUSTOM_INTERNAL_set_localReferencePoint(LODGroupArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_localReferencePoint");
    // A local position, squared against the camera distance: the transform's own range.
    RequireFiniteWithin("LODGroup.localReferencePoint", value, kMaxTransformComponent);
    // The value is checked before the group is resolved, so a refused one never reaches the group.
    GetRefOrRaise(self).SetLocalReferencePoint(value);
}

float LODGroup_Get_Custom_PropSize(LODGroupArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_size");
    return GetRefOrRaise(self).GetSize();
}

void LODGroup_Set_Custom_PropSize(LODGroupArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_size");
    // Scaled into the level distances, which are squared.
    RequireFiniteWithin("LODGroup.size", value, kMaxTransformComponent);
    GetRefOrRaise(self).SetSize(value);
}

int LODGroup_Get_Custom_PropLodCount(LODGroupArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_lodCount");
    return GetRefOrRaise(self).GetLODCount();
}

ScriptingBool LODGroup_Get_Custom_PropEnabled(LODGroupArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    return GetRefOrRaise(self).GetEnabled();
}

void LODGroup_Set_Custom_PropEnabled(LODGroupArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_enabled");
    GetRefOrRaise(self).SetEnabled(value != 0);
}

void LODGroup_CUSTOM_RecalculateBounds(LODGroupArg self)
{
    TOVIX_BINDING_MAIN_THREAD("RecalculateBounds");
    CalculateLODGroupBoundingBox(GetRefOrRaise(self));
}

// The levels from the managed array; false (logged) when a level is not
// smaller than the one before it.
bool ReadLODs(MonoArray* array, LODGroup::LODArray& lods)
{
    int count = int(scripting_array_length_safe(array));
    if (count > kMaxLODs)
    {
        WarningString(Format("SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping", kMaxLODs).c_str());
        // Given ten levels, the first eight are read and the last two are not looked at, so
        // disorder among those two goes unreported.
        count = kMaxLODs;
    }
    lods.resize(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const MonoLOD& element = *static_cast<const MonoLOD*>(scripting_array_element_ptr(array, i, int(sizeof(MonoLOD))));
        // A NaN height would pass every ordering test: refuse it like disorder.
        const float raw = element.screenRelativeTransitionHeight;
        // Clamping comes before the comparison, so heights of 1.5 and 1.2 both become 1.0 and the
        // second level is refused as not smaller. Heights of 0.6, 0.3 and 0.1 pass.
        const float height = std::clamp(raw, 0.0f, 1.0f);
        if (std::isnan(raw) || (i > 0 && height >= lods[size_t(i) - 1].screenRelativeHeight))
        {
            ErrorString("SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher detail LOD level.");
            // The array is left partly filled here, so a caller must discard it on false, as
            // SetLODS does.
            return false;
        }
        // Stored before the next pass, which compares its own height with this one.
        lods[size_t(i)].screenRelativeHeight = height;
        const int rendererCount = int(scripting_array_length_safe(element.renderers));
        lods[size_t(i)].renderers.resize(size_t(rendererCount));
        for (int r = 0; r < rendererCount; ++r)
        {
            MonoObject* wrapper = Scripting::GetScriptingArrayObjectElementNoRefImpl(element.renderers, r);
            Renderer* renderer = scripting_detail::ResolveWrapper<Renderer>(wrapper);
            // An element without a native renderer is stored as instance ID 0 instead of being
            // skipped, so the list keeps the length and the positions of the script's array.
            lods[size_t(i)].renderers[size_t(r)].renderer = PPtr<Renderer>(renderer != nullptr ? renderer->GetInstanceID() : 0);
        }
    }
    return true;
}

void LODGroup_CUSTOM_SetLODS(LODGroupArg self, MonoArray* levels)
{
    TOVIX_BINDING_MAIN_THREAD("SetLODS");
    {
        // The inner block ends the life of this array before the raise below. A Mono exception
        // does not run C++ destructors on its way out, so raising inside the block would leak the
        // levels' memory.
        LODGroup::LODArray lods;
        if (!ReadLODs(levels, lods))
            return;
        // The group is looked up without raising, and after the array is read: a refused array on
        // a destroyed group logs its error and returns without an exception.
        if (LODGroup* group = self.GetPtr())
        {
            group->SetLODArray(lods);
            // Runs after the new levels are in place, so that the bounds are worked out from them
            // and not from the old ones.
            CalculateLODGroupBoundingBox(*group);
            return;
        }
    }
    Scripting::RaiseNullObject(self.GetScriptingObject());
}

void LODGroup_CUSTOM_ForceLOD(LODGroupArg self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("ForceLOD");
    ForceLODLevel(GetRefOrRaise(self), index);
}
} // namespace

void ExportLODBindings()
{
    RegisterInternalCall("TovixEngine.LODGroup::INTERNAL_get_localReferencePoint", LODGroup_CUSTOM_INTERNAL_get_localReferencePoint);
    RegisterInternalCall("TovixEngine.LODGroup::INTERNAL_set_localReferencePoint", LODGroup_CUSTOM_INTERNAL_set_localReferencePoint);
    RegisterInternalCall("TovixEngine.LODGroup::get_size", LODGroup_Get_Custom_PropSize);
    RegisterInternalCall("TovixEngine.LODGroup::set_size", LODGroup_Set_Custom_PropSize);
    RegisterInternalCall("TovixEngine.LODGroup::get_lodCount", LODGroup_Get_Custom_PropLodCount);
    RegisterInternalCall("TovixEngine.LODGroup::get_enabled", LODGroup_Get_Custom_PropEnabled);
    RegisterInternalCall("TovixEngine.LODGroup::set_enabled", LODGroup_Set_Custom_PropEnabled);
    RegisterInternalCall("TovixEngine.LODGroup::RecalculateBounds", LODGroup_CUSTOM_RecalculateBounds);
    RegisterInternalCall("TovixEngine.LODGroup::SetLODS", LODGroup_CUSTOM_SetLODS);
    RegisterInternalCall("TovixEngine.LODGroup::ForceLOD", LODGroup_CUSTOM_ForceLOD);
}
