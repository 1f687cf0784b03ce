// Internal calls of Collider2D and the circle, box, edge and polygon
// colliders. Points cross as managed Vector2 arrays.
#include "Runtime/Physics2D/ScriptBindings/Physics2DBindings.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <vector>

namespace
{
using namespace Physics2DBindings;

// A managed Vector2 array of the points, empty for none.
MonoArray* NewPointArray(const Vector2f* points, size_t count)
{
    const CommonScriptingClasses* common = Common();
    if (common == nullptr || common->vector2 == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(common->vector2, sizeof(Vector2f), points != nullptr ? count : 0);
    if (array == nullptr || points == nullptr || count == 0)
        return array;
    const int elementSize = ElementSize(array);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(scripting_array_element_ptr(array, int(i), elementSize), &points[i], sizeof(Vector2f));
    return array;
}

// Raised once the point copy is gone: the raise does not return.
[[noreturn]] void RaiseNonFinitePoints(const char* member)
{
    Scripting::RaiseArgumentException("%s: every point must be finite (not NaN or infinite)", member);
}

// The points of a managed Vector2 array (none for null).
std::vector<Vector2f> ReadPointArray(MonoArray* array)
{
    std::vector<Vector2f> points(scripting_array_length_safe(array));
    if (points.empty())
        return points;
    const int elementSize = ElementSize(array);
    for (size_t i = 0; i < points.size(); ++i)
        std::memcpy(&points[i], scripting_array_element_ptr(array, int(i), elementSize), sizeof(Vector2f));
    return points;
}

// A regular polygon's sides and a polygon's paths, past which the outline
// decomposition would run for seconds and hold gigabytes.
const int kMaxPrimitiveSides = 4096;
const int kMaxPolygonPaths = 65536;

// ---- Collider2D: the instance is the raw wrapper type (a wrapper whose ID
// is not yet set still resolves through its cached pointer).

#define TOVIX_COLLIDER_CALL(Result, Name, name)                           \
    Result Collider2D_##Name(ScriptingObjectOfType<Collider2D> self)     \
    {                                                                     \
        TOVIX_BINDING_MAIN_THREAD(name);                                  \
        Collider2D& o = Self(self);
#define TOVIX_END }

TOVIX_COLLIDER_CALL(ScriptingBool, Get_Custom_PropIsTrigger, "get_isTrigger")
    return ToScripting(o.IsTrigger());
TOVIX_END

void Collider2D_Set_Custom_PropIsTrigger(ScriptingObjectOfType<Collider2D> self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_isTrigger");
    Self(self).SetIsTrigger(value != 0);
}

TOVIX_COLLIDER_CALL(MonoObject*, Get_Custom_PropAttachedRigidbody, "get_attachedRigidbody")
    return Wrap(o.GetRigidbody());
TOVIX_END

TOVIX_COLLIDER_CALL(int, Get_Custom_PropShapeCount, "get_shapeCount")
    return int(o.GetFixtures().size());
TOVIX_END

void Collider2D_CUSTOM_INTERNAL_get_bounds(ScriptingObjectOfType<Collider2D> self, AABB& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_bounds");
    value = Self(self).GetBounds();
}

TOVIX_COLLIDER_CALL(int, Get_Custom_PropErrorState, "get_errorState")
    return o.GetErrorState();
TOVIX_END

ScriptingBool Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint(ScriptingObjectOfType<Collider2D> self, const Vector2f& point)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_OverlapPoint");
    return ToScripting(Self(self).OverlapPoint(point));
}

TOVIX_COLLIDER_CALL(MonoObject*, Get_Custom_PropSharedMaterial, "get_sharedMaterial")
    return Wrap(o.GetMaterial().Get());
TOVIX_END

void Collider2D_Set_Custom_PropSharedMaterial(ScriptingObjectOfType<Collider2D> self,
                                              Arg<PhysicsMaterial2D> material)
{
    TOVIX_BINDING_MAIN_THREAD("set_sharedMaterial");
    Self(self).SetMaterial(PPtr<PhysicsMaterial2D>(material.GetInstanceID()));
}
#undef TOVIX_COLLIDER_CALL
#undef TOVIX_END

// ---- CircleCollider2D, BoxCollider2D

TOVIX_GET_RECORD(CircleCollider2D, center, Vector2f, o.GetCenter())
TOVIX_SET_RECORD(CircleCollider2D, center, Vector2f,
                 RequireFiniteWithin("CircleCollider2D.center", value, kMaxExtent2D); o.SetCenter(value))
TOVIX_GET(CircleCollider2D, Radius, "radius", float, o.GetRadius())
TOVIX_SET(CircleCollider2D, Radius, "radius", float, o.SetRadius(value))

TOVIX_GET_RECORD(BoxCollider2D, center, Vector2f, o.GetCenter())
TOVIX_SET_RECORD(BoxCollider2D, center, Vector2f, o.SetCenter(value))
TOVIX_GET_RECORD(BoxCollider2D, size, Vector2f, o.GetSize())
TOVIX_SET_RECORD(BoxCollider2D, size, Vector2f, o.SetSize(value))

// ---- EdgeCollider2D

void EdgeCollider2D_CUSTOM_Reset(Arg<EdgeCollider2D> self)
{
    TOVIX_BINDING_MAIN_THREAD("Reset");
    Self(self).Reset();
}

TOVIX_GET(EdgeCollider2D, EdgeCount, "edgeCount", int, int(o.GetPoints().size()) - 1)
TOVIX_GET(EdgeCollider2D, PointCount, "pointCount", int, int(o.GetPoints().size()))
TOVIX_GET(EdgeCollider2D, Points, "points", MonoArray*, NewPointArray(o.GetPoints().data(), o.GetPoints().size()))

void EdgeCollider2D_Set_Custom_PropPoints(Arg<EdgeCollider2D> self, MonoArray* points)
{
    TOVIX_BINDING_MAIN_THREAD("set_points");
    EdgeCollider2D& collider = Self(self);
    bool accepted = false;
    bool finite = true;
    {
        const std::vector<Vector2f> copy = ReadPointArray(points);
        finite = AllFinite(copy.data(), copy.size());
        if (finite)
            accepted = collider.SetPoints(copy.data(), copy.size());
    }
    if (!finite)
        RaiseNonFinitePoints("EdgeCollider2D.points");
    if (!accepted)
        ErrorString("Invalid points assigned to 2D edge collider.");
}

// ---- PolygonCollider2D

TOVIX_GET(PolygonCollider2D, Points, "points", MonoArray*,
          o.GetPoly().GetPathCount() == 0
              ? NewPointArray(nullptr, 0)
              : NewPointArray(o.GetPoly().GetPath(0).data(), o.GetPoly().GetPath(0).size()))

void PolygonCollider2D_Set_Custom_PropPoints(Arg<PolygonCollider2D> self, MonoArray* points)
{
    TOVIX_BINDING_MAIN_THREAD("set_points");
    PolygonCollider2D& collider = Self(self);
    bool finite = true;
    {
        const std::vector<Vector2f> copy = ReadPointArray(points);
        finite = AllFinite(copy.data(), copy.size());
        if (finite)
            collider.GetPolyForEditing().SetPoints(copy.data(), copy.size());
    }
    if (!finite)
        RaiseNonFinitePoints("PolygonCollider2D.points");
    collider.RefreshPoly();
}

MonoArray* PolygonCollider2D_CUSTOM_GetPath(Arg<PolygonCollider2D> self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("GetPath");
    const Polygon2D& poly = Self(self).GetPoly();
    if (index >= int(poly.GetPathCount()))
        Scripting::RaiseArgumentException("Path %d does not exist.", index);
    if (index < 0)
        Scripting::RaiseArgumentException("Path %d does not exist; negative path index is invalid.", index);
    const Polygon2D::Path& path = poly.GetPath(size_t(index));
    return NewPointArray(path.data(), path.size());
}

void PolygonCollider2D_CUSTOM_SetPath(Arg<PolygonCollider2D> self, int index, MonoArray* points)
{
    TOVIX_BINDING_MAIN_THREAD("SetPath");
    if (index < 0)
        Scripting::RaiseArgumentException("Path %d does not exist; negative path index is invalid.", index);
    PolygonCollider2D* collider = self.GetPtr();
    if (collider == nullptr)
        Scripting::RaiseNullObject(self.GetScriptingObject());
    bool finite = true;
    {
        const std::vector<Vector2f> copy = ReadPointArray(points);
        finite = AllFinite(copy.data(), copy.size());
        if (finite)
            collider->GetPolyForEditing().SetPath(index, copy);
    }
    if (!finite)
        RaiseNonFinitePoints("PolygonCollider2D.SetPath");
    collider->RefreshPoly();
}

TOVIX_GET(PolygonCollider2D, PathCount, "pathCount", int, int(o.GetPoly().GetPathCount()))
TOVIX_SET(PolygonCollider2D, PathCount, "pathCount", int,
          // Negative counts leave no path, as before.
          RequireAtMost("PolygonCollider2D.pathCount", value, kMaxPolygonPaths);
          o.GetPolyForEditing().SetPathCount(value);
          o.RefreshPoly())

int PolygonCollider2D_CUSTOM_GetTotalPointCount(Arg<PolygonCollider2D> self)
{
    TOVIX_BINDING_MAIN_THREAD("GetTotalPointCount");
    return int(Self(self).GetPoly().GetTotalPointCount());
}

void PolygonCollider2D_CUSTOM_INTERNAL_CALL_CreatePrimitive(Arg<PolygonCollider2D> self, int sides,
                                                            const Vector2f& scale, const Vector2f& offset)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_CreatePrimitive");
    if (sides <= 2)
    {
        ErrorString("Cannot create a 2D polygon primitive collider with less than two sides.");
        return;
    }
    if (scale.x <= 0.0f || scale.y <= 0.0f)
    {
        ErrorString("Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.");
        return;
    }
    RequireInRange("PolygonCollider2D.CreatePrimitive", sides, 3, kMaxPrimitiveSides);
    CheckValue("PolygonCollider2D.CreatePrimitive", scale);
    CheckValue("PolygonCollider2D.CreatePrimitive", offset);
    Self(self).CreatePrimitive(sides, scale, offset);
}
} // namespace

#define PHYSICS2D_COLLIDER_ICALLS(X) \
    X("TovixEngine.Collider2D::get_isTrigger", Collider2D_Get_Custom_PropIsTrigger) \
    X("TovixEngine.Collider2D::set_isTrigger", Collider2D_Set_Custom_PropIsTrigger) \
    X("TovixEngine.Collider2D::get_attachedRigidbody", Collider2D_Get_Custom_PropAttachedRigidbody) \
    X("TovixEngine.Collider2D::get_shapeCount", Collider2D_Get_Custom_PropShapeCount) \
    X("TovixEngine.Collider2D::INTERNAL_get_bounds", Collider2D_CUSTOM_INTERNAL_get_bounds) \
    X("TovixEngine.Collider2D::get_errorState", Collider2D_Get_Custom_PropErrorState) \
    X("TovixEngine.Collider2D::INTERNAL_CALL_OverlapPoint", Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint) \
    X("TovixEngine.Collider2D::get_sharedMaterial", Collider2D_Get_Custom_PropSharedMaterial) \
    X("TovixEngine.Collider2D::set_sharedMaterial", Collider2D_Set_Custom_PropSharedMaterial) \
    X("TovixEngine.CircleCollider2D::INTERNAL_get_center", CircleCollider2D_CUSTOM_INTERNAL_get_center) \
    X("TovixEngine.CircleCollider2D::INTERNAL_set_center", CircleCollider2D_CUSTOM_INTERNAL_set_center) \
    X("TovixEngine.CircleCollider2D::get_radius", CircleCollider2D_Get_Custom_PropRadius) \
    X("TovixEngine.CircleCollider2D::set_radius", CircleCollider2D_Set_Custom_PropRadius) \
    X("TovixEngine.BoxCollider2D::INTERNAL_get_center", BoxCollider2D_CUSTOM_INTERNAL_get_center) \
    X("TovixEngine.BoxCollider2D::INTERNAL_set_center", BoxCollider2D_CUSTOM_INTERNAL_set_center) \
    X("TovixEngine.BoxCollider2D::INTERNAL_get_size", BoxCollider2D_CUSTOM_INTERNAL_get_size) \
    X("TovixEngine.BoxCollider2D::INTERNAL_set_size", BoxCollider2D_CUSTOM_INTERNAL_set_size) \
    X("TovixEngine.EdgeCollider2D::Reset", EdgeCollider2D_CUSTOM_Reset) \
    X("TovixEngine.EdgeCollider2D::get_edgeCount", EdgeCollider2D_Get_Custom_PropEdgeCount) \
    X("TovixEngine.EdgeCollider2D::get_pointCount", EdgeCollider2D_Get_Custom_PropPointCount) \
    X("TovixEngine.EdgeCollider2D::get_points", EdgeCollider2D_Get_Custom_PropPoints) \
    X("TovixEngine.EdgeCollider2D::set_points", EdgeCollider2D_Set_Custom_PropPoints) \
    X("TovixEngine.PolygonCollider2D::get_points", PolygonCollider2D_Get_Custom_PropPoints) \
    X("TovixEngine.PolygonCollider2D::set_points", PolygonCollider2D_Set_Custom_PropPoints) \
    X("TovixEngine.PolygonCollider2D::GetPath", PolygonCollider2D_CUSTOM_GetPath) \
    X("TovixEngine.PolygonCollider2D::SetPath", PolygonCollider2D_CUSTOM_SetPath) \
    X("TovixEngine.PolygonCollider2D::get_pathCount", PolygonCollider2D_Get_Custom_PropPathCount) \
    X("TovixEngine.PolygonCollider2D::set_pathCount", PolygonCollider2D_Set_Custom_PropPathCount) \
    X("TovixEngine.PolygonCollider2D::GetTotalPointCount", PolygonCollider2D_CUSTOM_GetTotalPointCount) \
    X("TovixEngine.PolygonCollider2D::INTERNAL_CALL_CreatePrimitive", PolygonCollider2D_CUSTOM_INTERNAL_CALL_CreatePrimitive) \

TOVIX_ICALL_TABLES(Collider2DBindings, PHYSICS2D_COLLIDER_ICALLS)
#undef PHYSICS2D_COLLIDER_ICALLS

void Physics2DBindings::RegisterColliderCalls()
{
    RegisterCollider2DBindingsTable();
}
