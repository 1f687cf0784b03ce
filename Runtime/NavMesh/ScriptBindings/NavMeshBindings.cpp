// Internal calls of TovixEngine.OffMeshLinkData, TovixEngine.NavMesh and
// TovixEngine.OffMeshLink: the static queries against the scene's navigation
// mesh (with a filter of unit costs and the caller's mask), the project's
// layer costs and names, the triangulation, and the link component.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/ScriptBindings/NavMeshBindingSupport.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <cstring>
#include <string>

namespace
{
// Carries script calls over to the native navigation code and hands the results back as plain
// values, filled hit structs, managed arrays or wrapper objects. Each binding first checks that it
// runs on the main thread, then finds its target: the static queries look up the scene's mesh on
// every call and must cope with there being none, the layer calls go to the shared layer settings,
// and the link calls unwrap the script object or raise. Positions and costs are tested for finite
// values before native code receives them. The macro table near the end pairs the functions with
// their script names for registration.
typedef ReadOnlyScriptingObjectOfType<OffMeshLink> LinkArg;
typedef ReadOnlyScriptingObjectOfType<Transform> TransformArg;
typedef ScriptingObjectWithIntPtrField<NavMeshPath> PathArg;

// ---- OffMeshLinkData

MonoObject* OffMeshLinkData_CUSTOM_GetOffMeshLinkInternal(const OffMeshLinkData*, int instanceID)
{
    TOVIX_BINDING_MAIN_THREAD("GetOffMeshLinkInternal");
    // Id 0 means no link, so script gets null without a lookup. Other ids are resolved as
    // OffMeshLink, because an instance id alone does not tell which class the object has.
    if (instanceID == 0)
        return nullptr;
    return Scripting::ScriptingWrapperFor(scripting_detail::ResolveInstanceIDOfClass(instanceID, ClassID(OffMeshLink)));
}

// ---- NavMesh: queries

ScriptingBool NavMesh_CUSTOM_INTERNAL_CALL_Raycast(const Vector3f& source, const Vector3f& target, NavMeshHit& hit, int mask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Raycast");
    NavMesh* navmesh = GetSceneNavMeshAsset();
    // A NaN or infinite coordinate is treated like a missing mesh: the query fails quietly instead
    // of raising, and the mesh search never receives the value.
    if (navmesh == nullptr || !IsFinite(source) || !IsFinite(target))
    {
        // The hit belongs to the caller and may still hold an earlier result, so it is reset
        // before reporting failure.
        InvalidateNavMeshHit(hit);
        return 0;
    }
    return navmesh->Raycast(&hit, source, target, ScriptQueryFilter(mask)) ? 1 : 0;
}

// Fills the caller's existing path object instead of creating one; the result only tells whether
// the native search returned a positive value.
ScriptingBool NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal(const Vector3f& source, const Vector3f& target, int mask,
                                                                 PathArg path)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_CalculatePathInternal");
    NavMesh* navmesh = GetSceneNavMeshAsset();
    // The mesh is tested before the path argument, so a scene without a mesh returns false even
    // for a null path. The null error is raised only once there is a mesh to search.
    if (navmesh == nullptr)
        return 0;
    Scripting::RaiseIfNull(path.GetScriptingObject());
    NavMeshPath* native = path.GetPtr();
    // A path object can exist while its native pointer is null; that case returns false, whereas a
    // null object has already raised above. On these early returns the native path keeps its
    // former contents.
    if (native == nullptr || !IsFinite(source) || !IsFinite(target))
        return 0;
    return navmesh->CalculatePolygonPath(native, source, target, ScriptQueryFilter(mask)) > 0 ? 1 : 0;
}

// Follows the same pattern as the raycast: invalidate the hit and return false on a missing mesh
// or bad position, otherwise let the mesh fill the hit under the caller's mask.
ScriptingBool NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge(const Vector3f& position, NavMeshHit& hit, int mask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_FindClosestEdge");
    NavMesh* navmesh = GetSceneNavMeshAsset();
    if (navmesh == nullptr || !IsFinite(position))
    {
        InvalidateNavMeshHit(hit);
        return 0;
    }
    return navmesh->DistanceToEdge(&hit, position, ScriptQueryFilter(mask)) ? 1 : 0;
}

ScriptingBool NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition(const Vector3f& position, NavMeshHit& hit, float maxDistance,
                                                          int mask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SamplePosition");
    NavMesh* navmesh = GetSceneNavMeshAsset();
    if (navmesh == nullptr || !IsFinite(position))
    {
        InvalidateNavMeshHit(hit);
        return 0;
    }
    // Script passes the distance before the mask, while the native call takes the filter first and
    // the distance last, so the arguments change order here.
    return navmesh->SamplePosition(&hit, position, ScriptQueryFilter(mask), maxDistance) ? 1 : 0;
}

// ---- NavMesh: layers

void NavMesh_CUSTOM_SetLayerCost(int layer, float cost)
{
    TOVIX_BINDING_MAIN_THREAD("SetLayerCost");
    // Must come before the store: a cost that is NaN, infinite, negative or above the maximum is
    // refused and the layer keeps its old cost.
    RequireFiniteInRange("NavMesh.SetLayerCost", cost, 0.0f, NavMeshLayers::kMaximumLayerCost);
    // The cast turns a negative layer into a very large index: -1 becomes 4294967295. The layer's
    // own range is not tested here.
    GetNavMeshLayers().SetLayerCost(unsigned(layer), cost);
}

// Reads back what SetLayerCost stores, with the same unsigned conversion of the layer.
float NavMesh_CUSTOM_GetLayerCost(int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetLayerCost");
    return GetNavMeshLayers().GetLayerCost(unsigned(layer));
}

int NavMesh_CUSTOM_GetNavMeshLayerFromName(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetNavMeshLayerFromName");
    return GetNavMeshLayers().GetNavMeshLayerFromName(name.AsUTF8());
}

// ---- NavMesh: triangulation

template<class T>
MonoArray* NewArray(MonoClass* klass, const std::vector<T>& values)
{
    // The elements are copied as raw bytes, so T must have exactly the size and layout of the
    // managed element class. It must also hold no managed references, since a plain memory copy
    // bypasses the collector's write barrier. Four 12-byte vertices, for instance, give a length
    // of 4 and a copy of 48 bytes.
    MonoArray* array = scripting_array_new(klass, sizeof(T), values.size());
    // An empty vector gives a zero-length array, which has no element 0 to address, so the copy is
    // skipped.
    if (!values.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(T)), values.data(), values.size() * sizeof(T));
    return array;
}

void NavMesh_CUSTOM_TriangulateInternal(MonoArray*& vertices, MonoArray*& indices, MonoArray*& layers)
{
    TOVIX_BINDING_MAIN_THREAD("TriangulateInternal");
    const CommonScriptingClasses& classes = GetScriptingManager().GetCommonClasses();
    NavMesh::Triangulation triangulation;
    // Without a mesh the triangulation stays empty and the code below still runs, so script
    // receives three zero-length arrays and not nulls.
    if (NavMesh* navmesh = GetSceneNavMeshAsset())
        navmesh->Triangulate(triangulation);
    vertices = NewArray(classes.vector3, triangulation.vertices);
    indices = NewArray(classes.int32, triangulation.indices);
    // The native areas go out under the name of layers. They share the int32 element class with
    // the indices, so their native type has to be four bytes wide.
    layers = NewArray(classes.int32, triangulation.areas);
}

void NavMesh_CUSTOM_Triangulate(MonoArray*& vertices, MonoArray*& indices)
{
    TOVIX_BINDING_MAIN_THREAD("Triangulate");
    NavMesh* navmesh = GetSceneNavMeshAsset();
    // Unlike TriangulateInternal, this form leaves both output references untouched when there is
    // no mesh, so the caller keeps whatever it had in them.
    if (navmesh == nullptr)
        return;
    const CommonScriptingClasses& classes = GetScriptingManager().GetCommonClasses();
    NavMesh::Triangulation triangulation;
    navmesh->Triangulate(triangulation);
    vertices = NewArray(classes.vector3, triangulation.vertices);
    indices = NewArray(classes.int32, triangulation.indices);
}

void NavMesh_CUSTOM_AddOffMeshLinks()
{
    TOVIX_BINDING_MAIN_THREAD("AddOffMeshLinks");
}

void NavMesh_CUSTOM_RestoreNavMesh()
{
    TOVIX_BINDING_MAIN_THREAD("RestoreNavMesh");
}

// ---- OffMeshLink

#define TOVIX_LINK_GET(name, Type, expression)              \
    Type OffMeshLink_Get_Custom_Prop_##name(LinkArg self)    \
    {                                                       \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);            \
        return Type(GetRefOrRaise(self).expression);        \
    }
// Type is what crosses the script boundary and Argument is what the native setter takes. For
// activated this builds OffMeshLink_Set_Custom_Prop_activated, which receives a ScriptingBool and
// calls SetActivated(bool(value)). The name is pasted into the function name, so it must match the
// entry in the call table below.
#define TOVIX_LINK_SET(name, Type, Argument, operation)            \
    void OffMeshLink_Set_Custom_Prop_##name(LinkArg self, Type value) \
    {                                                              \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                   \
        GetRefOrRaise(self).operation(Argument(value));            \
    }
// Occupied gets only a getter, so script can read that state but not set it. The setter of
// costOverride is written out because it needs a check the macro does not make.
TOVIX_LINK_GET(activated, ScriptingBool, GetActivated())
TOVIX_LINK_SET(activated, ScriptingBool, bool, SetActivated)
TOVIX_LINK_GET(occupied, ScriptingBool, GetOccupied())
TOVIX_LINK_GET(costOverride, float, GetCostOverride())
// The cost goes straight into the path search's weights.
void OffMeshLink_Set_Custom_Prop_costOverride(LinkArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_costOverride");
    // The link is resolved before the value is checked, so a missing link is reported first even
    // when the cost is bad too. The store comes last, which keeps the old cost if either step
    // raises.
    OffMeshLink& link = GetRefOrRaise(self);
    RequireFinite("OffMeshLink.costOverride", value);
    link.SetCostOverride(value);
}
// The layer is an int to script but unsigned in the link, so its setter converts: -1 arrives as
// 4294967295.
TOVIX_LINK_GET(biDirectional, ScriptingBool, GetBiDirectional())
TOVIX_LINK_SET(biDirectional, ScriptingBool, bool, SetBiDirectional)
TOVIX_LINK_GET(navMeshLayer, int, GetNavMeshLayer())
TOVIX_LINK_SET(navMeshLayer, int, std::uint32_t, SetNavMeshLayer)
TOVIX_LINK_GET(autoUpdatePositions, ScriptingBool, GetAutoUpdatePositions())
TOVIX_LINK_SET(autoUpdatePositions, ScriptingBool, bool, SetAutoUpdatePositions)
#undef TOVIX_LINK_SET
#undef TOVIX_LINK_GET

void OffMeshLink_CUSTOM_UpdatePositions(LinkArg self)
{
    TOVIX_BINDING_MAIN_THREAD("UpdatePositions");
    // Lets script ask for the position update at once, for example after changing an end
    // transform.
    GetRefOrRaise(self).UpdatePositions();
}

MonoObject* OffMeshLink_Get_Custom_Prop_startTransform(LinkArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_startTransform");
    // The local turns the link's stored reference into a plain pointer, which is then mapped to
    // its script wrapper.
    Transform* transform = GetRefOrRaise(self).GetStartTransform();
    return Scripting::ScriptingWrapperFor(transform);
}

MonoObject* OffMeshLink_Get_Custom_Prop_endTransform(LinkArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_endTransform");
    Transform* transform = GetRefOrRaise(self).GetEndTransform();
    return Scripting::ScriptingWrapperFor(transform);
}

// Only the reference changes; positions follow at the link's next update.
void OffMeshLink_Set_Custom_Prop_startTransform(LinkArg self, TransformArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_startTransform");
    OffMeshLink& link = GetRefOrRaise(self);
    // The value is read with GetPtr and not with the raising accessor used for the link, so null
    // is accepted and clears the reference.
    Transform* transform = value.GetPtr();
    // The setter runs only on a real change. Assigning null to a reference that already resolves
    // to null therefore writes nothing.
    if (transform != static_cast<Transform*>(link.GetStartTransform()))
        link.SetStartTransform(PPtr<Transform>(transform));
}

void OffMeshLink_Set_Custom_Prop_endTransform(LinkArg self, TransformArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_endTransform");
    OffMeshLink& link = GetRefOrRaise(self);
    Transform* transform = value.GetPtr();
    // Same comparison as for the start transform: assigning the current end again does not reach
    // the link.
    if (transform != static_cast<Transform*>(link.GetEndTransform()))
        link.SetEndTransform(PPtr<Transform>(transform));
}

// One list feeds the registration, so a name and its function cannot drift into separate tables.
// The strings must match the class and method names on the script side exactly, as the runtime
// finds internal calls by name. A new binding needs its function above and a line here.
#define TOVIX_NAV_CALLS(X)                                                                                            \
    X("TovixEngine.OffMeshLinkData::GetOffMeshLinkInternal", OffMeshLinkData_CUSTOM_GetOffMeshLinkInternal)           \
    X("TovixEngine.NavMesh::INTERNAL_CALL_Raycast", NavMesh_CUSTOM_INTERNAL_CALL_Raycast)                             \
    X("TovixEngine.NavMesh::INTERNAL_CALL_CalculatePathInternal", NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal) \
    X("TovixEngine.NavMesh::INTERNAL_CALL_FindClosestEdge", NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge)             \
    X("TovixEngine.NavMesh::INTERNAL_CALL_SamplePosition", NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition)               \
    X("TovixEngine.NavMesh::SetLayerCost", NavMesh_CUSTOM_SetLayerCost)                                               \
    X("TovixEngine.NavMesh::GetLayerCost", NavMesh_CUSTOM_GetLayerCost)                                               \
    X("TovixEngine.NavMesh::GetNavMeshLayerFromName", NavMesh_CUSTOM_GetNavMeshLayerFromName)                         \
    X("TovixEngine.NavMesh::TriangulateInternal", NavMesh_CUSTOM_TriangulateInternal)                                 \
    X("TovixEngine.NavMesh::Triangulate", NavMesh_CUSTOM_Triangulate)                                                 \
    X("TovixEngine.NavMesh::AddOffMeshLinks", NavMesh_CUSTOM_AddOffMeshLinks)                                         \
    X("TovixEngine.NavMesh::RestoreNavMesh", NavMesh_CUSTOM_RestoreNavMesh)                                           \
    X("TovixEngine.OffMeshLink::get_activated", OffMeshLink_Get_Custom_Prop_activated)                                \
    X("TovixEngine.OffMeshLink::set_activated", OffMeshLink_Set_Custom_Prop_activated)                                \
    X("TovixEngine.OffMeshLink::get_occupied", OffMeshLink_Get_Custom_Prop_occupied)                                  \
    X("TovixEngine.OffMeshLink::get_costOverride", OffMeshLink_Get_Custom_Prop_costOverride)                          \
    X("TovixEngine.OffMeshLink::set_costOverride", OffMeshLink_Set_Custom_Prop_costOverride)                          \
    X("TovixEngine.OffMeshLink::get_biDirectional", OffMeshLink_Get_Custom_Prop_biDirectional)                        \
    X("TovixEngine.OffMeshLink::set_biDirectional", OffMeshLink_Set_Custom_Prop_biDirectional)                        \
    X("TovixEngine.OffMeshLink::UpdatePositions", OffMeshLink_CUSTOM_UpdatePositions)                                 \
    X("TovixEngine.OffMeshLink::get_navMeshLayer", OffMeshLink_Get_Custom_Prop_navMeshLayer)                          \
    X("TovixEngine.OffMeshLink::set_navMeshLayer", OffMeshLink_Set_Custom_Prop_navMeshLayer)                          \
    X("TovixEngine.OffMeshLink::get_autoUpdatePositions", OffMeshLink_Get_Custom_Prop_autoUpdatePositions)            \
    X("TovixEngine.OffMeshLink::set_autoUpdatePositions", OffMeshLink_Set_Custom_Prop_autoUpdatePositions)            \
    X("TovixEngine.OffMeshLink::get_startTransform", OffMeshLink_Get_Custom_Prop_startTransform)                      \
    X("TovixEngine.OffMeshLink::set_startTransform", OffMeshLink_Set_Custom_Prop_startTransform)                      \
    X("TovixEngine.OffMeshLink::get_endTransform", OffMeshLink_Get_Custom_Prop_endTransform)                          \
    X("TovixEngine.OffMeshLink::set_endTransform", OffMeshLink_Set_Custom_Prop_endTransform)

// Expands the list into the tables behind RegisterNavMeshTable, so it has to follow the functions
// and precede the #undef.
TOVIX_ICALL_TABLES(NavMesh, TOVIX_NAV_CALLS)
#undef TOVIX_NAV_CALLS
} // namespace

// The only function here visible to other source files. It must run before script first uses one
// of these calls, or the runtime cannot resolve it.
void ExportNavMeshBindings()
{
    RegisterNavMeshTable();
}
