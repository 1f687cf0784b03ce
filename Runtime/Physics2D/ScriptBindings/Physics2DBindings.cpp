// Internal calls of the 2D physics script classes: Physics2D (settings,
// ignored pairs, queries), Rigidbody2D, the colliders, the joints and
// PhysicsMaterial2D. Compiled into the 2D physics library, which registers
// them with its module.
//
// Hit records cross as the managed RaycastHit2D, whose size and collider
// offset the runtime reports (the native record keeps a pointer where the
// managed one keeps a reference). Every reference stored into managed memory
// goes through the collector's write barrier, and every managed object is
// made before the first store, so no native pointer ever sits in a
// reference slot.
#include "Runtime/Export/BindingFrame.h"
#include "Runtime/Export/InternalCallRegistration.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Physics2D/Physics2DModuleRegistration.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/RaycastHit2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

#include <mono/metadata/class.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
template<class T>
using Arg = ReadOnlyScriptingObjectOfType<T>;

// ---- Conversions

ScriptingBool ToScripting(bool value)
{
    return value ? 1 : 0;
}

MonoObject* Wrap(Object* object)
{
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

// A stored reference resolved without a class test.
MonoObject* WrapStoredReference(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return Wrap(PPtr<Object>(instanceID).Get());
}

const CommonScriptingClasses* Common()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

int ElementSize(MonoArray* array)
{
    return scripting_array_element_size(scripting_object_get_class(reinterpret_cast<MonoObject*>(array)));
}

// Where the managed hit record keeps its collider reference: after the five
// plain fields, wherever the runtime aligned it.
struct HitLayout
{
    int size = 0;
    int colliderOffset = 0;
};

bool GetHitLayout(HitLayout& layout)
{
    const CommonScriptingClasses* common = Common();
    if (common == nullptr || common->raycastHit2D == nullptr)
        return false;
    MonoClassField* field = scripting_class_get_field_from_name(common->raycastHit2D, "m_Collider");
    if (field == nullptr)
        return false;
    layout.colliderOffset = scripting_field_get_offset(field) - scripting_object_header_size();
    layout.size = mono_class_value_size(common->raycastHit2D, nullptr);
    return layout.colliderOffset >= int(offsetof(RaycastHit2D, m_Collider)) && layout.size > layout.colliderOffset;
}

// One native hit into a managed record: the plain fields copied, the
// collider's wrapper stored through the barrier.
void StoreHit(char* record, const HitLayout& layout, const RaycastHit2D& hit, MonoObject* collider)
{
    std::memcpy(record, &hit, offsetof(RaycastHit2D, m_Collider));
    scripting_generic_store(record + layout.colliderOffset, collider);
}

// The hits into elements 0.. of a managed RaycastHit2D array. Wrappers are
// made one at a time and stored at once: a wrapper's creation may move
// nothing that was already stored, and each stored one is reachable.
void StoreHits(MonoArray* array, const HitLayout& layout, const RaycastHit2D* hits, int count)
{
    const int elementSize = ElementSize(array);
    for (int i = 0; i < count; ++i)
    {
        MonoObject* collider = Wrap(hits[i].m_Collider);
        char* element = static_cast<char*>(scripting_array_element_ptr(array, i, elementSize));
        StoreHit(element, layout, hits[i], collider);
    }
}

MonoArray* NewHitArray(const dynamic_array<RaycastHit2D>& hits, int found)
{
    const CommonScriptingClasses* common = Common();
    HitLayout layout;
    if (common == nullptr || !GetHitLayout(layout))
        return nullptr;
    const uintptr_t count = found > 0 ? uintptr_t(hits.size()) : 0;
    MonoArray* array = scripting_array_new(common->raycastHit2D, layout.size, count);
    if (array != nullptr && count > 0)
        StoreHits(array, layout, hits.data(), int(count));
    return array;
}

// A single cast's hit into the caller's record; nothing written without one.
void StoreSingleHit(void* record, int found, const RaycastHit2D& hit)
{
    HitLayout layout;
    if (found != 1 || !GetHitLayout(layout))
        return;
    MonoObject* collider = Wrap(hit.m_Collider);
    StoreHit(static_cast<char*>(record), layout, hit, collider);
}

// NonAlloc casts: the query fills a native buffer as long as the caller's
// array, then the hits are copied over with barriers.
template<class Query>
int CastIntoArray(MonoArray* results, Query query)
{
    const uintptr_t length = scripting_array_length_safe(results);
    HitLayout layout;
    if (length == 0 || !GetHitLayout(layout))
        return 0;
    const int maxCount = int(std::min<uintptr_t>(length, uintptr_t(INT32_MAX)));
    dynamic_array<RaycastHit2D> buffer(kMemTempAlloc);
    buffer.resize_initialized(size_t(maxCount));
    const int found = query(buffer.data(), maxCount);
    if (found > 0)
        StoreHits(results, layout, buffer.data(), std::min(found, maxCount));
    return std::max(found, 0);
}

MonoArray* NewColliderArray(const dynamic_array<Collider2D*>& colliders)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    MonoArray* array =
        scripting_array_new(manager->ClassIDToScriptingClass(ClassID(Collider2D)), sizeof(void*), colliders.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < colliders.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, int(i), Wrap(colliders[i]));
    return array;
}

int FillColliderArray(MonoArray* results, const dynamic_array<Collider2D*>& colliders)
{
    const uintptr_t length = scripting_array_length_safe(results);
    const uintptr_t count = std::min<uintptr_t>(length, colliders.size());
    for (uintptr_t i = 0; i < count; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(results, int(i), Wrap(colliders[i]));
    return int(count);
}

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

// ---- Values from scripts: a float or vector the solver could not hold (NaN,
// infinite) is refused with ArgumentException naming the member, before
// anything changes. Finite values go on to the components' own clamps.

// A regular polygon's sides and a polygon's paths, past which the outline
// decomposition would run for seconds and hold gigabytes.
const int kMaxPrimitiveSides = 4096;
const int kMaxPolygonPaths = 65536;

void CheckValue(const char* member, float value) { RequireFinite(member, value); }
void CheckValue(const char* member, const Vector2f& value) { RequireFinite(member, value); }
// Flags, enums, references and records whose fields the component checks.
template<class T>
void CheckValue(const char*, const T&)
{
}

// ---- Physics2D: settings

Physics2DSettings& Settings()
{
    return GetPhysics2DSettings();
}

// No thread check: one integer read.
int Physics2D_Get_Custom_PropVelocityIterations()
{
    return Settings().GetVelocityIterations();
}

void Physics2D_Set_Custom_PropVelocityIterations(int value)
{
    TOVIX_BINDING_MAIN_THREAD("SetVelocityIterations");
    // Counts below 1 are raised to 1 by the settings.
    RequireAtMost("Physics2D.velocityIterations", value, Physics2DSettings::kMaxSolverIterations);
    Settings().SetVelocityIterations(value);
}

#define TOVIX_SETTING(Prop, name, Type, ScriptType, Getter, Setter, toScript) \
    ScriptType Physics2D_Get_Custom_Prop##Prop()                             \
    {                                                                        \
        TOVIX_BINDING_MAIN_THREAD("get_" name);                              \
        return toScript(Settings().Getter());                                \
    }                                                                        \
    void Physics2D_Set_Custom_Prop##Prop(ScriptType value)                   \
    {                                                                        \
        TOVIX_BINDING_MAIN_THREAD("set_" name);                              \
        CheckValue("Physics2D." name, value);                                \
        Settings().Setter(Type(value));                                      \
    }

#define TOVIX_SAME(value) (value)
int Physics2D_Get_Custom_PropPositionIterations()
{
    TOVIX_BINDING_MAIN_THREAD("get_positionIterations");
    return Settings().GetPositionIterations();
}

void Physics2D_Set_Custom_PropPositionIterations(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_positionIterations");
    RequireAtMost("Physics2D.positionIterations", value, Physics2DSettings::kMaxSolverIterations);
    Settings().SetPositionIterations(value);
}
TOVIX_SETTING(RaycastsHitTriggers, "raycastsHitTriggers", bool, ScriptingBool, GetRaycastsHitTriggers,
              SetRaycastsHitTriggers, ToScripting)
TOVIX_SETTING(RaycastsStartInColliders, "raycastsStartInColliders", bool, ScriptingBool, GetRaycastsStartInColliders,
              SetRaycastsStartInColliders, ToScripting)
// The older name of the same flag.
TOVIX_SETTING(DeleteStopsCallbacks, "deleteStopsCallbacks", bool, ScriptingBool, GetChangeStopsCallbacks,
              SetChangeStopsCallbacks, ToScripting)
TOVIX_SETTING(ChangeStopsCallbacks, "changeStopsCallbacks", bool, ScriptingBool, GetChangeStopsCallbacks,
              SetChangeStopsCallbacks, ToScripting)
TOVIX_SETTING(VelocityThreshold, "velocityThreshold", float, float, GetVelocityThreshold, SetVelocityThreshold, TOVIX_SAME)
TOVIX_SETTING(MaxLinearCorrection, "maxLinearCorrection", float, float, GetMaxLinearCorrection, SetMaxLinearCorrection,
              TOVIX_SAME)
TOVIX_SETTING(MaxAngularCorrection, "maxAngularCorrection", float, float, GetMaxAngularCorrection,
              SetMaxAngularCorrection, TOVIX_SAME)
TOVIX_SETTING(MaxTranslationSpeed, "maxTranslationSpeed", float, float, GetMaxTranslationSpeed, SetMaxTranslationSpeed,
              TOVIX_SAME)
TOVIX_SETTING(MaxRotationSpeed, "maxRotationSpeed", float, float, GetMaxRotationSpeed, SetMaxRotationSpeed, TOVIX_SAME)
TOVIX_SETTING(MinPenetrationForPenalty, "minPenetrationForPenalty", float, float, GetMinPenetrationForPenalty,
              SetMinPenetrationForPenalty, TOVIX_SAME)
TOVIX_SETTING(BaumgarteScale, "baumgarteScale", float, float, GetBaumgarteScale, SetBaumgarteScale, TOVIX_SAME)
TOVIX_SETTING(BaumgarteTOIScale, "baumgarteTOIScale", float, float, GetBaumgarteTOIScale, SetBaumgarteTOIScale,
              TOVIX_SAME)
TOVIX_SETTING(TimeToSleep, "timeToSleep", float, float, GetTimeToSleep, SetTimeToSleep, TOVIX_SAME)
TOVIX_SETTING(LinearSleepTolerance, "linearSleepTolerance", float, float, GetLinearSleepTolerance,
              SetLinearSleepTolerance, TOVIX_SAME)
TOVIX_SETTING(AngularSleepTolerance, "angularSleepTolerance", float, float, GetAngularSleepTolerance,
              SetAngularSleepTolerance, TOVIX_SAME)
#undef TOVIX_SETTING

void Physics2D_CUSTOM_INTERNAL_get_gravity(Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_gravity");
    value = Settings().GetGravity();
}

void Physics2D_CUSTOM_INTERNAL_set_gravity(const Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_gravity");
    RequireFiniteWithin("Physics2D.gravity", value, physics2d::kGeneralLimit);
    Settings().SetGravity(value);
}

// ---- Physics2D: ignored pairs

void Physics2D_CUSTOM_IgnoreCollision(ScriptingObjectOfType<Collider2D> a, ScriptingObjectOfType<Collider2D> b,
                                      ScriptingBool ignore)
{
    TOVIX_BINDING_MAIN_THREAD("IgnoreCollision");
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->IgnoreCollision(a.GetPtr(), b.GetPtr(), ignore != 0);
}

ScriptingBool Physics2D_CUSTOM_GetIgnoreCollision(ScriptingObjectOfType<Collider2D> a,
                                                  ScriptingObjectOfType<Collider2D> b)
{
    TOVIX_BINDING_MAIN_THREAD("GetIgnoreCollision");
    const Physics2DManager* manager = GetPhysics2DManager();
    return ToScripting(manager != nullptr && manager->GetIgnoreCollision(a.GetPtr(), b.GetPtr()));
}

void Physics2D_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, ScriptingBool ignore)
{
    TOVIX_BINDING_MAIN_THREAD("IgnoreLayerCollision");
    Settings().IgnoreLayerCollision(layer1, layer2, ignore != 0);
}

ScriptingBool Physics2D_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    TOVIX_BINDING_MAIN_THREAD("GetIgnoreLayerCollision");
    return ToScripting(Settings().GetIgnoreLayerCollision(layer1, layer2));
}

// ---- Physics2D: queries. Each cast comes as the single form (into the
// caller's record), the All form (a new array) and the NonAlloc form (into
// the caller's array).

Physics2DManager& Manager()
{
    return *GetPhysics2DManager();
}

#define TOVIX_CAST_QUERY(Q, PARAMS, ARGS)                                                         \
    void Physics2D_CUSTOM_INTERNAL_CALL_Internal_##Q(PARAMS, void* hit)                                       \
    {                                                                                                          \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_" #Q);                                               \
        RaycastHit2D found;                                                                                    \
        StoreSingleHit(hit, Manager().Q(ARGS, &found, 1), found);                                       \
    }                                                                                                          \
    MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_##Q##All(PARAMS)                                                 \
    {                                                                                                          \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_" #Q "All");                                                  \
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);                                                       \
        const int found = Manager().Q##All(ARGS, hits);                                                 \
        return NewHitArray(hits, found);                                                                       \
    }

#define TOVIX_P(...) __VA_ARGS__

// The NonAlloc forms take the results array in the middle of the arguments.
TOVIX_CAST_QUERY(Linecast, TOVIX_P(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth),
                 TOVIX_P(start, end, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_LinecastNonAlloc(const Vector2f& start, const Vector2f& end, MonoArray* results,
                                                    int layerMask, float minDepth, float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_LinecastNonAlloc");
    return CastIntoArray(results, [&](RaycastHit2D* buffer, int maxCount) {
        return Manager().Linecast(start, end, layerMask, minDepth, maxDepth, buffer, maxCount);
    });
}

TOVIX_CAST_QUERY(Raycast,
                 TOVIX_P(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                         float maxDepth),
                 TOVIX_P(origin, direction, distance, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_RaycastNonAlloc(const Vector2f& origin, const Vector2f& direction,
                                                   MonoArray* results, float distance, int layerMask, float minDepth,
                                                   float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_RaycastNonAlloc");
    return CastIntoArray(results, [&](RaycastHit2D* buffer, int maxCount) {
        return Manager().Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, buffer, maxCount);
    });
}

TOVIX_CAST_QUERY(CircleCast,
                 TOVIX_P(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                         float minDepth, float maxDepth),
                 TOVIX_P(origin, radius, direction, distance, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_CircleCastNonAlloc(const Vector2f& origin, float radius, const Vector2f& direction,
                                                      MonoArray* results, float distance, int layerMask,
                                                      float minDepth, float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_CircleCastNonAlloc");
    return CastIntoArray(results, [&](RaycastHit2D* buffer, int maxCount) {
        return Manager().CircleCast(origin, radius, direction, distance, layerMask, minDepth, maxDepth, buffer,
                                    maxCount);
    });
}

TOVIX_CAST_QUERY(BoxCast,
                 TOVIX_P(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction,
                         float distance, int layerMask, float minDepth, float maxDepth),
                 TOVIX_P(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_BoxCastNonAlloc(const Vector2f& origin, const Vector2f& size, float angle,
                                                   const Vector2f& direction, MonoArray* results, float distance,
                                                   int layerMask, float minDepth, float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_BoxCastNonAlloc");
    return CastIntoArray(results, [&](RaycastHit2D* buffer, int maxCount) {
        return Manager().BoxCast(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth, buffer,
                                 maxCount);
    });
}

// The managed Ray: origin, then direction.
struct ScriptingRay
{
    Vector3f origin;
    Vector3f direction;
};

TOVIX_CAST_QUERY(GetRayIntersection, TOVIX_P(const ScriptingRay& ray, float distance, int layerMask),
                 TOVIX_P(ray.origin, ray.direction, distance, layerMask))
int Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const ScriptingRay& ray, MonoArray* results,
                                                              float distance, int layerMask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_GetRayIntersectionNonAlloc");
    return CastIntoArray(results, [&](RaycastHit2D* buffer, int maxCount) {
        return Manager().GetRayIntersection(ray.origin, ray.direction, distance, layerMask, buffer, maxCount);
    });
}
#undef TOVIX_CAST_QUERY

#define TOVIX_OVERLAP_QUERY(Q, PARAMS, ARGS)                                                                  \
    MonoObject* Physics2D_CUSTOM_INTERNAL_CALL_##Q(PARAMS)                                                    \
    {                                                                                                         \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_" #Q);                                                       \
        return Wrap(Manager().Q(ARGS));                                                                       \
    }                                                                                                         \
    MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_##Q##All(PARAMS)                                                \
    {                                                                                                         \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_" #Q "All");                                                 \
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);                                                  \
        Manager().Q##All(ARGS, colliders);                                                                    \
        return NewColliderArray(colliders);                                                                   \
    }

TOVIX_OVERLAP_QUERY(OverlapPoint, TOVIX_P(const Vector2f& point, int layerMask, float minDepth, float maxDepth),
                    TOVIX_P(point, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointNonAlloc(const Vector2f& point, MonoArray* results, int layerMask,
                                                        float minDepth, float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_OverlapPointNonAlloc");
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    Manager().OverlapPointAll(point, layerMask, minDepth, maxDepth, colliders);
    return FillColliderArray(results, colliders);
}

TOVIX_OVERLAP_QUERY(OverlapCircle,
                    TOVIX_P(const Vector2f& point, float radius, int layerMask, float minDepth, float maxDepth),
                    TOVIX_P(point, radius, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleNonAlloc(const Vector2f& point, float radius, MonoArray* results,
                                                         int layerMask, float minDepth, float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_OverlapCircleNonAlloc");
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    Manager().OverlapCircleAll(point, radius, layerMask, minDepth, maxDepth, colliders);
    return FillColliderArray(results, colliders);
}

TOVIX_OVERLAP_QUERY(OverlapArea,
                    TOVIX_P(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth),
                    TOVIX_P(pointA, pointB, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaNonAlloc(const Vector2f& pointA, const Vector2f& pointB,
                                                       MonoArray* results, int layerMask, float minDepth,
                                                       float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_OverlapAreaNonAlloc");
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    Manager().OverlapAreaAll(pointA, pointB, layerMask, minDepth, maxDepth, colliders);
    return FillColliderArray(results, colliders);
}
#undef TOVIX_OVERLAP_QUERY

// ---- Instance calls: thread check, the instance (or the null-reference
// exception), one native call.

template<class Reference>
auto& Self(Reference reference)
{
    auto* pointer = reference.GetPtr();
    if (pointer == nullptr)
        Scripting::RaiseNullObject(reference.GetScriptingObject());
    return *pointer;
}

#define TOVIX_GET(Class, Prop, name, Result, expr)                 \
    Result Class##_Get_Custom_Prop##Prop(Arg<Class> self)          \
    {                                                              \
        TOVIX_BINDING_MAIN_THREAD("get_" name);                    \
        Class& o = Self(self);                                     \
        return expr;                                               \
    }
#define TOVIX_SET(Class, Prop, name, Value, statement)             \
    void Class##_Set_Custom_Prop##Prop(Arg<Class> self, Value value) \
    {                                                              \
        TOVIX_BINDING_MAIN_THREAD("set_" name);                    \
        CheckValue(#Class "." name, value);                        \
        Class& o = Self(self);                                     \
        statement;                                                 \
    }
#define TOVIX_GET_RECORD(Class, name, Type, expr)                          \
    void Class##_CUSTOM_INTERNAL_get_##name(Arg<Class> self, Type& value)  \
    {                                                                      \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_" #name);                  \
        Class& o = Self(self);                                             \
        value = expr;                                                      \
    }
#define TOVIX_SET_RECORD(Class, name, Type, statement)                           \
    void Class##_CUSTOM_INTERNAL_set_##name(Arg<Class> self, const Type& value)  \
    {                                                                            \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_" #name);                        \
        CheckValue(#Class "." #name, value);                                     \
        Class& o = Self(self);                                                   \
        statement;                                                               \
    }

// ---- Rigidbody2D

TOVIX_GET_RECORD(Rigidbody2D, position, Vector2f, o.GetPosition())
TOVIX_SET_RECORD(Rigidbody2D, position, Vector2f, o.SetPosition(value))
TOVIX_GET(Rigidbody2D, Rotation, "rotation", float, o.GetRotation())
TOVIX_SET(Rigidbody2D, Rotation, "rotation", float, o.SetRotation(value))

void Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition(Arg<Rigidbody2D> self, const Vector2f& position)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_MovePosition");
    CheckValue("Rigidbody2D.MovePosition", position);
    Self(self).MovePosition(position);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_MoveRotation(Arg<Rigidbody2D> self, float angle)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_MoveRotation");
    CheckValue("Rigidbody2D.MoveRotation", angle);
    Self(self).MoveRotation(angle);
}

TOVIX_GET_RECORD(Rigidbody2D, velocity, Vector2f, o.GetVelocity())
TOVIX_SET_RECORD(Rigidbody2D, velocity, Vector2f, o.SetVelocity(value))
TOVIX_GET(Rigidbody2D, AngularVelocity, "angularVelocity", float, o.GetAngularVelocity())
TOVIX_SET(Rigidbody2D, AngularVelocity, "angularVelocity", float, o.SetAngularVelocity(value))
TOVIX_GET(Rigidbody2D, Mass, "mass", float, o.GetMass())
TOVIX_SET(Rigidbody2D, Mass, "mass", float, o.SetMass(value))
TOVIX_GET_RECORD(Rigidbody2D, centerOfMass, Vector2f, o.GetCenterOfMass())
TOVIX_SET_RECORD(Rigidbody2D, centerOfMass, Vector2f, o.SetCenterOfMass(value))
TOVIX_GET_RECORD(Rigidbody2D, worldCenterOfMass, Vector2f, o.GetWorldCenterOfMass())
TOVIX_GET(Rigidbody2D, Inertia, "inertia", float, o.GetInertia())
TOVIX_SET(Rigidbody2D, Inertia, "inertia", float, o.SetInertia(value))
TOVIX_GET(Rigidbody2D, Drag, "drag", float, o.GetDrag())
TOVIX_SET(Rigidbody2D, Drag, "drag", float, o.SetDrag(value))
TOVIX_GET(Rigidbody2D, AngularDrag, "angularDrag", float, o.GetAngularDrag())
TOVIX_SET(Rigidbody2D, AngularDrag, "angularDrag", float, o.SetAngularDrag(value))
TOVIX_GET(Rigidbody2D, GravityScale, "gravityScale", float, o.GetGravityScale())
TOVIX_SET(Rigidbody2D, GravityScale, "gravityScale", float, o.SetGravityScale(value))
TOVIX_GET(Rigidbody2D, IsKinematic, "isKinematic", ScriptingBool, ToScripting(o.GetIsKinematic()))
TOVIX_SET(Rigidbody2D, IsKinematic, "isKinematic", ScriptingBool, o.SetIsKinematic(value != 0))
TOVIX_GET(Rigidbody2D, FixedAngle, "fixedAngle", ScriptingBool, ToScripting(o.GetFixedAngle()))
TOVIX_SET(Rigidbody2D, FixedAngle, "fixedAngle", ScriptingBool, o.SetFixedAngle(value != 0))

ScriptingBool Rigidbody2D_CUSTOM_IsSleeping(Arg<Rigidbody2D> self)
{
    TOVIX_BINDING_MAIN_THREAD("IsSleeping");
    return ToScripting(Self(self).IsSleeping());
}

ScriptingBool Rigidbody2D_CUSTOM_IsAwake(Arg<Rigidbody2D> self)
{
    TOVIX_BINDING_MAIN_THREAD("IsAwake");
    return ToScripting(!Self(self).IsSleeping());
}

void Rigidbody2D_CUSTOM_Sleep(Arg<Rigidbody2D> self)
{
    TOVIX_BINDING_MAIN_THREAD("Sleep");
    Self(self).SetSleeping(true);
}

void Rigidbody2D_CUSTOM_WakeUp(Arg<Rigidbody2D> self)
{
    TOVIX_BINDING_MAIN_THREAD("WakeUp");
    Self(self).SetSleeping(false);
}

TOVIX_GET(Rigidbody2D, Simulated, "simulated", ScriptingBool, ToScripting(o.GetSimulated()))
TOVIX_SET(Rigidbody2D, Simulated, "simulated", ScriptingBool, o.SetSimulated(value != 0))
TOVIX_GET(Rigidbody2D, Interpolation, "interpolation", int, int(o.GetInterpolation()))
TOVIX_SET(Rigidbody2D, Interpolation, "interpolation", int, o.SetInterpolation(RigidbodyInterpolation2D(value)))
TOVIX_GET(Rigidbody2D, SleepMode, "sleepMode", int, int(o.GetSleepMode()))
TOVIX_SET(Rigidbody2D, SleepMode, "sleepMode", int, o.SetSleepMode(RigidbodySleepMode2D(value)))
TOVIX_GET(Rigidbody2D, CollisionDetectionMode, "collisionDetectionMode", int, int(o.GetCollisionDetectionMode()))
TOVIX_SET(Rigidbody2D, CollisionDetectionMode, "collisionDetectionMode", int,
          o.SetCollisionDetectionMode(CollisionDetectionMode2D(value)))

void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce(Arg<Rigidbody2D> self, const Vector2f& force, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddForce");
    CheckValue("Rigidbody2D.AddForce", force);
    Self(self).AddForce(force, ForceMode2D(mode));
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddRelativeForce(Arg<Rigidbody2D> self, const Vector2f& force, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddRelativeForce");
    CheckValue("Rigidbody2D.AddRelativeForce", force);
    Self(self).AddRelativeForce(force, ForceMode2D(mode));
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition(Arg<Rigidbody2D> self, const Vector2f& force,
                                                         const Vector2f& position, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddForceAtPosition");
    CheckValue("Rigidbody2D.AddForceAtPosition", force);
    CheckValue("Rigidbody2D.AddForceAtPosition", position);
    Self(self).AddForceAtPosition(force, position, ForceMode2D(mode));
}

void Rigidbody2D_CUSTOM_AddTorque(Arg<Rigidbody2D> self, float torque, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("AddTorque");
    CheckValue("Rigidbody2D.AddTorque", torque);
    Self(self).AddTorque(torque, ForceMode2D(mode));
}

#define TOVIX_BODY_CONVERSION(Name)                                                                                \
    void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_##Name(Arg<Rigidbody2D> self,                \
                                                                             const Vector2f& value, Vector2f& out) \
    {                                                                                                              \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_" #Name);                             \
        out = Self(self).Name(value);                                                                              \
    }
TOVIX_BODY_CONVERSION(GetPoint)
TOVIX_BODY_CONVERSION(GetRelativePoint)
TOVIX_BODY_CONVERSION(GetVector)
TOVIX_BODY_CONVERSION(GetRelativeVector)
TOVIX_BODY_CONVERSION(GetPointVelocity)
TOVIX_BODY_CONVERSION(GetRelativePointVelocity)
#undef TOVIX_BODY_CONVERSION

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
    return WrapStoredReference(o.GetMaterial().GetInstanceID());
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
TOVIX_SET_RECORD(CircleCollider2D, center, Vector2f, o.SetCenter(value))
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

// ---- Joint2D, AnchoredJoint2D

TOVIX_GET(Joint2D, ConnectedBody, "connectedBody", MonoObject*,
          WrapStoredReference(o.GetConnectedBody().GetInstanceID()))
TOVIX_SET(Joint2D, ConnectedBody, "connectedBody", Arg<Rigidbody2D>,
          o.SetConnectedBody(PPtr<Rigidbody2D>(value.GetInstanceID())))
TOVIX_GET(Joint2D, CollideConnected, "collideConnected", ScriptingBool, ToScripting(o.GetCollideConnected()))
TOVIX_SET(Joint2D, CollideConnected, "collideConnected", ScriptingBool, o.SetCollideConnected(value != 0))

TOVIX_GET_RECORD(AnchoredJoint2D, anchor, Vector2f, o.GetAnchor())
TOVIX_SET_RECORD(AnchoredJoint2D, anchor, Vector2f, o.SetAnchor(value))
TOVIX_GET_RECORD(AnchoredJoint2D, connectedAnchor, Vector2f, o.GetConnectedAnchor())
TOVIX_SET_RECORD(AnchoredJoint2D, connectedAnchor, Vector2f, o.SetConnectedAnchor(value))

// The read-outs with a time step: the reaction force into the last
// reference, the torques and forces as results.
#define TOVIX_REACTION_FORCE(Class)                                                                         \
    void Class##_CUSTOM_##Class##_CUSTOM_INTERNAL_GetReactionForce(Arg<Class> self, float timeStep,        \
                                                                   Vector2f& out)                          \
    {                                                                                                       \
        TOVIX_BINDING_MAIN_THREAD(#Class "_CUSTOM_INTERNAL_GetReactionForce");                              \
        out = Self(self).GetReactionForce(timeStep);                                                        \
    }
#define TOVIX_TIME_STEP_READOUT(Class, Name)                                              \
    float Class##_CUSTOM_INTERNAL_CALL_##Name(Arg<Class> self, float timeStep)           \
    {                                                                                     \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_" #Name);                                \
        return Self(self).Name(timeStep);                                                 \
    }

// ---- SpringJoint2D, DistanceJoint2D

TOVIX_GET(SpringJoint2D, Distance, "distance", float, o.GetDistance())
TOVIX_SET(SpringJoint2D, Distance, "distance", float, o.SetDistance(value))
TOVIX_GET(SpringJoint2D, DampingRatio, "dampingRatio", float, o.GetDampingRatio())
TOVIX_SET(SpringJoint2D, DampingRatio, "dampingRatio", float, o.SetDampingRatio(value))
TOVIX_GET(SpringJoint2D, Frequency, "frequency", float, o.GetFrequency())
TOVIX_SET(SpringJoint2D, Frequency, "frequency", float, o.SetFrequency(value))
TOVIX_REACTION_FORCE(SpringJoint2D)
TOVIX_TIME_STEP_READOUT(SpringJoint2D, GetReactionTorque)

TOVIX_GET(DistanceJoint2D, Distance, "distance", float, o.GetDistance())
TOVIX_SET(DistanceJoint2D, Distance, "distance", float, o.SetDistance(value))
TOVIX_GET(DistanceJoint2D, MaxDistanceOnly, "maxDistanceOnly", ScriptingBool, ToScripting(o.GetMaxDistanceOnly()))
TOVIX_SET(DistanceJoint2D, MaxDistanceOnly, "maxDistanceOnly", ScriptingBool, o.SetMaxDistanceOnly(value != 0))
TOVIX_REACTION_FORCE(DistanceJoint2D)
TOVIX_TIME_STEP_READOUT(DistanceJoint2D, GetReactionTorque)

// ---- HingeJoint2D

TOVIX_GET(HingeJoint2D, UseMotor, "useMotor", ScriptingBool, ToScripting(o.GetUseMotor()))
TOVIX_SET(HingeJoint2D, UseMotor, "useMotor", ScriptingBool, o.SetUseMotor(value != 0))
TOVIX_GET(HingeJoint2D, UseLimits, "useLimits", ScriptingBool, ToScripting(o.GetUseLimits()))
TOVIX_SET(HingeJoint2D, UseLimits, "useLimits", ScriptingBool, o.SetUseLimits(value != 0))
TOVIX_GET_RECORD(HingeJoint2D, motor, JointMotor2D, o.GetMotor())
TOVIX_SET_RECORD(HingeJoint2D, motor, JointMotor2D, o.SetMotor(value))
TOVIX_GET_RECORD(HingeJoint2D, limits, JointAngleLimits2D, o.GetLimits())
TOVIX_SET_RECORD(HingeJoint2D, limits, JointAngleLimits2D, o.SetLimits(value))
TOVIX_GET(HingeJoint2D, LimitState, "limitState", int, o.GetLimitState())
TOVIX_GET(HingeJoint2D, ReferenceAngle, "referenceAngle", float, o.GetReferenceAngle())
TOVIX_GET(HingeJoint2D, JointAngle, "jointAngle", float, o.GetJointAngle())
TOVIX_GET(HingeJoint2D, JointSpeed, "jointSpeed", float, o.GetJointSpeed())
TOVIX_REACTION_FORCE(HingeJoint2D)
TOVIX_TIME_STEP_READOUT(HingeJoint2D, GetReactionTorque)
TOVIX_TIME_STEP_READOUT(HingeJoint2D, GetMotorTorque)

// ---- SliderJoint2D

TOVIX_GET(SliderJoint2D, Angle, "angle", float, o.GetAngle())
TOVIX_SET(SliderJoint2D, Angle, "angle", float, o.SetAngle(value))
TOVIX_GET(SliderJoint2D, UseMotor, "useMotor", ScriptingBool, ToScripting(o.GetUseMotor()))
TOVIX_SET(SliderJoint2D, UseMotor, "useMotor", ScriptingBool, o.SetUseMotor(value != 0))
TOVIX_GET(SliderJoint2D, UseLimits, "useLimits", ScriptingBool, ToScripting(o.GetUseLimits()))
TOVIX_SET(SliderJoint2D, UseLimits, "useLimits", ScriptingBool, o.SetUseLimits(value != 0))
TOVIX_GET_RECORD(SliderJoint2D, motor, JointMotor2D, o.GetMotor())
TOVIX_SET_RECORD(SliderJoint2D, motor, JointMotor2D, o.SetMotor(value))
TOVIX_GET_RECORD(SliderJoint2D, limits, JointTranslationLimits2D, o.GetLimits())
TOVIX_SET_RECORD(SliderJoint2D, limits, JointTranslationLimits2D, o.SetLimits(value))
TOVIX_GET(SliderJoint2D, LimitState, "limitState", int, o.GetLimitState())
TOVIX_GET(SliderJoint2D, ReferenceAngle, "referenceAngle", float, o.GetReferenceAngle())
TOVIX_GET(SliderJoint2D, JointTranslation, "jointTranslation", float, o.GetJointTranslation())
TOVIX_GET(SliderJoint2D, JointSpeed, "jointSpeed", float, o.GetJointSpeed())
TOVIX_TIME_STEP_READOUT(SliderJoint2D, GetMotorForce)

// ---- WheelJoint2D

TOVIX_GET_RECORD(WheelJoint2D, suspension, JointSuspension2D, o.GetSuspension())
TOVIX_SET_RECORD(WheelJoint2D, suspension, JointSuspension2D, o.SetSuspension(value))
TOVIX_GET(WheelJoint2D, UseMotor, "useMotor", ScriptingBool, ToScripting(o.GetUseMotor()))
TOVIX_SET(WheelJoint2D, UseMotor, "useMotor", ScriptingBool, o.SetUseMotor(value != 0))
TOVIX_GET_RECORD(WheelJoint2D, motor, JointMotor2D, o.GetMotor())
TOVIX_SET_RECORD(WheelJoint2D, motor, JointMotor2D, o.SetMotor(value))
TOVIX_GET(WheelJoint2D, JointTranslation, "jointTranslation", float, o.GetJointTranslation())
TOVIX_GET(WheelJoint2D, JointSpeed, "jointSpeed", float, o.GetJointSpeed())
TOVIX_TIME_STEP_READOUT(WheelJoint2D, GetMotorTorque)
#undef TOVIX_REACTION_FORCE
#undef TOVIX_TIME_STEP_READOUT

// ---- PhysicsMaterial2D

void PhysicsMaterial2D_CUSTOM_Internal_Create(ScriptingObjectOfType<PhysicsMaterial2D> self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Create");
    PhysicsMaterial2D* material = static_cast<PhysicsMaterial2D*>(
        Object::Produce(ClassID(PhysicsMaterial2D), 0, kMemBaseObject, kCreateObjectDefault));
    // Reset before the name, so a reset cannot clear it.
    material->Reset();
    material->SmartReset();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    {
        const std::string utf8 = name.AsUTF8();
        material->SetName(utf8.c_str());
    }
    Scripting::ConnectScriptingWrapperToObject(self.GetScriptingObject(), material);
}

TOVIX_GET(PhysicsMaterial2D, Bounciness, "bounciness", float, o.GetBounciness())
TOVIX_SET(PhysicsMaterial2D, Bounciness, "bounciness", float, o.SetBounciness(value))
TOVIX_GET(PhysicsMaterial2D, Friction, "friction", float, o.GetFriction())
TOVIX_SET(PhysicsMaterial2D, Friction, "friction", float, o.SetFriction(value))
#undef TOVIX_GET
#undef TOVIX_SET
#undef TOVIX_GET_RECORD
#undef TOVIX_SET_RECORD
#undef TOVIX_SAME
#undef TOVIX_P
} // namespace

// In the order of the classes' tables: Physics2D, Rigidbody2D, the colliders,
// the joints and the material.
#define PHYSICS2D_ICALLS(X) \
    X("TovixEngine.Physics2D::get_velocityIterations", Physics2D_Get_Custom_PropVelocityIterations) \
    X("TovixEngine.Physics2D::set_velocityIterations", Physics2D_Set_Custom_PropVelocityIterations) \
    X("TovixEngine.Physics2D::get_positionIterations", Physics2D_Get_Custom_PropPositionIterations) \
    X("TovixEngine.Physics2D::set_positionIterations", Physics2D_Set_Custom_PropPositionIterations) \
    X("TovixEngine.Physics2D::INTERNAL_get_gravity", Physics2D_CUSTOM_INTERNAL_get_gravity) \
    X("TovixEngine.Physics2D::INTERNAL_set_gravity", Physics2D_CUSTOM_INTERNAL_set_gravity) \
    X("TovixEngine.Physics2D::get_raycastsHitTriggers", Physics2D_Get_Custom_PropRaycastsHitTriggers) \
    X("TovixEngine.Physics2D::set_raycastsHitTriggers", Physics2D_Set_Custom_PropRaycastsHitTriggers) \
    X("TovixEngine.Physics2D::get_raycastsStartInColliders", Physics2D_Get_Custom_PropRaycastsStartInColliders) \
    X("TovixEngine.Physics2D::set_raycastsStartInColliders", Physics2D_Set_Custom_PropRaycastsStartInColliders) \
    X("TovixEngine.Physics2D::get_deleteStopsCallbacks", Physics2D_Get_Custom_PropDeleteStopsCallbacks) \
    X("TovixEngine.Physics2D::set_deleteStopsCallbacks", Physics2D_Set_Custom_PropDeleteStopsCallbacks) \
    X("TovixEngine.Physics2D::get_changeStopsCallbacks", Physics2D_Get_Custom_PropChangeStopsCallbacks) \
    X("TovixEngine.Physics2D::set_changeStopsCallbacks", Physics2D_Set_Custom_PropChangeStopsCallbacks) \
    X("TovixEngine.Physics2D::get_velocityThreshold", Physics2D_Get_Custom_PropVelocityThreshold) \
    X("TovixEngine.Physics2D::set_velocityThreshold", Physics2D_Set_Custom_PropVelocityThreshold) \
    X("TovixEngine.Physics2D::get_maxLinearCorrection", Physics2D_Get_Custom_PropMaxLinearCorrection) \
    X("TovixEngine.Physics2D::set_maxLinearCorrection", Physics2D_Set_Custom_PropMaxLinearCorrection) \
    X("TovixEngine.Physics2D::get_maxAngularCorrection", Physics2D_Get_Custom_PropMaxAngularCorrection) \
    X("TovixEngine.Physics2D::set_maxAngularCorrection", Physics2D_Set_Custom_PropMaxAngularCorrection) \
    X("TovixEngine.Physics2D::get_maxTranslationSpeed", Physics2D_Get_Custom_PropMaxTranslationSpeed) \
    X("TovixEngine.Physics2D::set_maxTranslationSpeed", Physics2D_Set_Custom_PropMaxTranslationSpeed) \
    X("TovixEngine.Physics2D::get_maxRotationSpeed", Physics2D_Get_Custom_PropMaxRotationSpeed) \
    X("TovixEngine.Physics2D::set_maxRotationSpeed", Physics2D_Set_Custom_PropMaxRotationSpeed) \
    X("TovixEngine.Physics2D::get_minPenetrationForPenalty", Physics2D_Get_Custom_PropMinPenetrationForPenalty) \
    X("TovixEngine.Physics2D::set_minPenetrationForPenalty", Physics2D_Set_Custom_PropMinPenetrationForPenalty) \
    X("TovixEngine.Physics2D::get_baumgarteScale", Physics2D_Get_Custom_PropBaumgarteScale) \
    X("TovixEngine.Physics2D::set_baumgarteScale", Physics2D_Set_Custom_PropBaumgarteScale) \
    X("TovixEngine.Physics2D::get_baumgarteTOIScale", Physics2D_Get_Custom_PropBaumgarteTOIScale) \
    X("TovixEngine.Physics2D::set_baumgarteTOIScale", Physics2D_Set_Custom_PropBaumgarteTOIScale) \
    X("TovixEngine.Physics2D::get_timeToSleep", Physics2D_Get_Custom_PropTimeToSleep) \
    X("TovixEngine.Physics2D::set_timeToSleep", Physics2D_Set_Custom_PropTimeToSleep) \
    X("TovixEngine.Physics2D::get_linearSleepTolerance", Physics2D_Get_Custom_PropLinearSleepTolerance) \
    X("TovixEngine.Physics2D::set_linearSleepTolerance", Physics2D_Set_Custom_PropLinearSleepTolerance) \
    X("TovixEngine.Physics2D::get_angularSleepTolerance", Physics2D_Get_Custom_PropAngularSleepTolerance) \
    X("TovixEngine.Physics2D::set_angularSleepTolerance", Physics2D_Set_Custom_PropAngularSleepTolerance) \
    X("TovixEngine.Physics2D::IgnoreCollision", Physics2D_CUSTOM_IgnoreCollision) \
    X("TovixEngine.Physics2D::GetIgnoreCollision", Physics2D_CUSTOM_GetIgnoreCollision) \
    X("TovixEngine.Physics2D::IgnoreLayerCollision", Physics2D_CUSTOM_IgnoreLayerCollision) \
    X("TovixEngine.Physics2D::GetIgnoreLayerCollision", Physics2D_CUSTOM_GetIgnoreLayerCollision) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_Internal_Linecast", Physics2D_CUSTOM_INTERNAL_CALL_Internal_Linecast) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_LinecastAll", Physics2D_CUSTOM_INTERNAL_CALL_LinecastAll) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_LinecastNonAlloc", Physics2D_CUSTOM_INTERNAL_CALL_LinecastNonAlloc) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_RaycastAll", Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_RaycastNonAlloc", Physics2D_CUSTOM_INTERNAL_CALL_RaycastNonAlloc) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_Internal_CircleCast", Physics2D_CUSTOM_INTERNAL_CALL_Internal_CircleCast) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_CircleCastAll", Physics2D_CUSTOM_INTERNAL_CALL_CircleCastAll) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_CircleCastNonAlloc", Physics2D_CUSTOM_INTERNAL_CALL_CircleCastNonAlloc) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_Internal_BoxCast", Physics2D_CUSTOM_INTERNAL_CALL_Internal_BoxCast) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_BoxCastAll", Physics2D_CUSTOM_INTERNAL_CALL_BoxCastAll) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_BoxCastNonAlloc", Physics2D_CUSTOM_INTERNAL_CALL_BoxCastNonAlloc) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_Internal_GetRayIntersection", Physics2D_CUSTOM_INTERNAL_CALL_Internal_GetRayIntersection) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll", Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionAll) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc", Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_OverlapPoint", Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_OverlapPointAll", Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointAll) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_OverlapPointNonAlloc", Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointNonAlloc) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_OverlapCircle", Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircle) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_OverlapCircleAll", Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleAll) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_OverlapCircleNonAlloc", Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleNonAlloc) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_OverlapArea", Physics2D_CUSTOM_INTERNAL_CALL_OverlapArea) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_OverlapAreaAll", Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaAll) \
    X("TovixEngine.Physics2D::INTERNAL_CALL_OverlapAreaNonAlloc", Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaNonAlloc) \
    X("TovixEngine.Rigidbody2D::INTERNAL_get_position", Rigidbody2D_CUSTOM_INTERNAL_get_position) \
    X("TovixEngine.Rigidbody2D::INTERNAL_set_position", Rigidbody2D_CUSTOM_INTERNAL_set_position) \
    X("TovixEngine.Rigidbody2D::get_rotation", Rigidbody2D_Get_Custom_PropRotation) \
    X("TovixEngine.Rigidbody2D::set_rotation", Rigidbody2D_Set_Custom_PropRotation) \
    X("TovixEngine.Rigidbody2D::INTERNAL_CALL_MovePosition", Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition) \
    X("TovixEngine.Rigidbody2D::INTERNAL_CALL_MoveRotation", Rigidbody2D_CUSTOM_INTERNAL_CALL_MoveRotation) \
    X("TovixEngine.Rigidbody2D::INTERNAL_get_velocity", Rigidbody2D_CUSTOM_INTERNAL_get_velocity) \
    X("TovixEngine.Rigidbody2D::INTERNAL_set_velocity", Rigidbody2D_CUSTOM_INTERNAL_set_velocity) \
    X("TovixEngine.Rigidbody2D::get_angularVelocity", Rigidbody2D_Get_Custom_PropAngularVelocity) \
    X("TovixEngine.Rigidbody2D::set_angularVelocity", Rigidbody2D_Set_Custom_PropAngularVelocity) \
    X("TovixEngine.Rigidbody2D::get_mass", Rigidbody2D_Get_Custom_PropMass) \
    X("TovixEngine.Rigidbody2D::set_mass", Rigidbody2D_Set_Custom_PropMass) \
    X("TovixEngine.Rigidbody2D::INTERNAL_get_centerOfMass", Rigidbody2D_CUSTOM_INTERNAL_get_centerOfMass) \
    X("TovixEngine.Rigidbody2D::INTERNAL_set_centerOfMass", Rigidbody2D_CUSTOM_INTERNAL_set_centerOfMass) \
    X("TovixEngine.Rigidbody2D::INTERNAL_get_worldCenterOfMass", Rigidbody2D_CUSTOM_INTERNAL_get_worldCenterOfMass) \
    X("TovixEngine.Rigidbody2D::get_inertia", Rigidbody2D_Get_Custom_PropInertia) \
    X("TovixEngine.Rigidbody2D::set_inertia", Rigidbody2D_Set_Custom_PropInertia) \
    X("TovixEngine.Rigidbody2D::get_drag", Rigidbody2D_Get_Custom_PropDrag) \
    X("TovixEngine.Rigidbody2D::set_drag", Rigidbody2D_Set_Custom_PropDrag) \
    X("TovixEngine.Rigidbody2D::get_angularDrag", Rigidbody2D_Get_Custom_PropAngularDrag) \
    X("TovixEngine.Rigidbody2D::set_angularDrag", Rigidbody2D_Set_Custom_PropAngularDrag) \
    X("TovixEngine.Rigidbody2D::get_gravityScale", Rigidbody2D_Get_Custom_PropGravityScale) \
    X("TovixEngine.Rigidbody2D::set_gravityScale", Rigidbody2D_Set_Custom_PropGravityScale) \
    X("TovixEngine.Rigidbody2D::get_isKinematic", Rigidbody2D_Get_Custom_PropIsKinematic) \
    X("TovixEngine.Rigidbody2D::set_isKinematic", Rigidbody2D_Set_Custom_PropIsKinematic) \
    X("TovixEngine.Rigidbody2D::get_fixedAngle", Rigidbody2D_Get_Custom_PropFixedAngle) \
    X("TovixEngine.Rigidbody2D::set_fixedAngle", Rigidbody2D_Set_Custom_PropFixedAngle) \
    X("TovixEngine.Rigidbody2D::IsSleeping", Rigidbody2D_CUSTOM_IsSleeping) \
    X("TovixEngine.Rigidbody2D::IsAwake", Rigidbody2D_CUSTOM_IsAwake) \
    X("TovixEngine.Rigidbody2D::Sleep", Rigidbody2D_CUSTOM_Sleep) \
    X("TovixEngine.Rigidbody2D::WakeUp", Rigidbody2D_CUSTOM_WakeUp) \
    X("TovixEngine.Rigidbody2D::get_simulated", Rigidbody2D_Get_Custom_PropSimulated) \
    X("TovixEngine.Rigidbody2D::set_simulated", Rigidbody2D_Set_Custom_PropSimulated) \
    X("TovixEngine.Rigidbody2D::get_interpolation", Rigidbody2D_Get_Custom_PropInterpolation) \
    X("TovixEngine.Rigidbody2D::set_interpolation", Rigidbody2D_Set_Custom_PropInterpolation) \
    X("TovixEngine.Rigidbody2D::get_sleepMode", Rigidbody2D_Get_Custom_PropSleepMode) \
    X("TovixEngine.Rigidbody2D::set_sleepMode", Rigidbody2D_Set_Custom_PropSleepMode) \
    X("TovixEngine.Rigidbody2D::get_collisionDetectionMode", Rigidbody2D_Get_Custom_PropCollisionDetectionMode) \
    X("TovixEngine.Rigidbody2D::set_collisionDetectionMode", Rigidbody2D_Set_Custom_PropCollisionDetectionMode) \
    X("TovixEngine.Rigidbody2D::INTERNAL_CALL_AddForce", Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce) \
    X("TovixEngine.Rigidbody2D::INTERNAL_CALL_AddRelativeForce", Rigidbody2D_CUSTOM_INTERNAL_CALL_AddRelativeForce) \
    X("TovixEngine.Rigidbody2D::INTERNAL_CALL_AddForceAtPosition", Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition) \
    X("TovixEngine.Rigidbody2D::AddTorque", Rigidbody2D_CUSTOM_AddTorque) \
    X("TovixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint", Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint) \
    X("TovixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint", Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint) \
    X("TovixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector", Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector) \
    X("TovixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector", Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector) \
    X("TovixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity", Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity) \
    X("TovixEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity", Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity) \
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
    X("TovixEngine.Joint2D::get_connectedBody", Joint2D_Get_Custom_PropConnectedBody) \
    X("TovixEngine.Joint2D::set_connectedBody", Joint2D_Set_Custom_PropConnectedBody) \
    X("TovixEngine.Joint2D::get_collideConnected", Joint2D_Get_Custom_PropCollideConnected) \
    X("TovixEngine.Joint2D::set_collideConnected", Joint2D_Set_Custom_PropCollideConnected) \
    X("TovixEngine.AnchoredJoint2D::INTERNAL_get_anchor", AnchoredJoint2D_CUSTOM_INTERNAL_get_anchor) \
    X("TovixEngine.AnchoredJoint2D::INTERNAL_set_anchor", AnchoredJoint2D_CUSTOM_INTERNAL_set_anchor) \
    X("TovixEngine.AnchoredJoint2D::INTERNAL_get_connectedAnchor", AnchoredJoint2D_CUSTOM_INTERNAL_get_connectedAnchor) \
    X("TovixEngine.AnchoredJoint2D::INTERNAL_set_connectedAnchor", AnchoredJoint2D_CUSTOM_INTERNAL_set_connectedAnchor) \
    X("TovixEngine.SpringJoint2D::get_distance", SpringJoint2D_Get_Custom_PropDistance) \
    X("TovixEngine.SpringJoint2D::set_distance", SpringJoint2D_Set_Custom_PropDistance) \
    X("TovixEngine.SpringJoint2D::get_dampingRatio", SpringJoint2D_Get_Custom_PropDampingRatio) \
    X("TovixEngine.SpringJoint2D::set_dampingRatio", SpringJoint2D_Set_Custom_PropDampingRatio) \
    X("TovixEngine.SpringJoint2D::get_frequency", SpringJoint2D_Get_Custom_PropFrequency) \
    X("TovixEngine.SpringJoint2D::set_frequency", SpringJoint2D_Set_Custom_PropFrequency) \
    X("TovixEngine.SpringJoint2D::SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce", SpringJoint2D_CUSTOM_SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce) \
    X("TovixEngine.SpringJoint2D::INTERNAL_CALL_GetReactionTorque", SpringJoint2D_CUSTOM_INTERNAL_CALL_GetReactionTorque) \
    X("TovixEngine.DistanceJoint2D::get_distance", DistanceJoint2D_Get_Custom_PropDistance) \
    X("TovixEngine.DistanceJoint2D::set_distance", DistanceJoint2D_Set_Custom_PropDistance) \
    X("TovixEngine.DistanceJoint2D::get_maxDistanceOnly", DistanceJoint2D_Get_Custom_PropMaxDistanceOnly) \
    X("TovixEngine.DistanceJoint2D::set_maxDistanceOnly", DistanceJoint2D_Set_Custom_PropMaxDistanceOnly) \
    X("TovixEngine.DistanceJoint2D::DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce", DistanceJoint2D_CUSTOM_DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce) \
    X("TovixEngine.DistanceJoint2D::INTERNAL_CALL_GetReactionTorque", DistanceJoint2D_CUSTOM_INTERNAL_CALL_GetReactionTorque) \
    X("TovixEngine.HingeJoint2D::get_useMotor", HingeJoint2D_Get_Custom_PropUseMotor) \
    X("TovixEngine.HingeJoint2D::set_useMotor", HingeJoint2D_Set_Custom_PropUseMotor) \
    X("TovixEngine.HingeJoint2D::get_useLimits", HingeJoint2D_Get_Custom_PropUseLimits) \
    X("TovixEngine.HingeJoint2D::set_useLimits", HingeJoint2D_Set_Custom_PropUseLimits) \
    X("TovixEngine.HingeJoint2D::INTERNAL_get_motor", HingeJoint2D_CUSTOM_INTERNAL_get_motor) \
    X("TovixEngine.HingeJoint2D::INTERNAL_set_motor", HingeJoint2D_CUSTOM_INTERNAL_set_motor) \
    X("TovixEngine.HingeJoint2D::INTERNAL_get_limits", HingeJoint2D_CUSTOM_INTERNAL_get_limits) \
    X("TovixEngine.HingeJoint2D::INTERNAL_set_limits", HingeJoint2D_CUSTOM_INTERNAL_set_limits) \
    X("TovixEngine.HingeJoint2D::get_limitState", HingeJoint2D_Get_Custom_PropLimitState) \
    X("TovixEngine.HingeJoint2D::get_referenceAngle", HingeJoint2D_Get_Custom_PropReferenceAngle) \
    X("TovixEngine.HingeJoint2D::get_jointAngle", HingeJoint2D_Get_Custom_PropJointAngle) \
    X("TovixEngine.HingeJoint2D::get_jointSpeed", HingeJoint2D_Get_Custom_PropJointSpeed) \
    X("TovixEngine.HingeJoint2D::HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce", HingeJoint2D_CUSTOM_HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce) \
    X("TovixEngine.HingeJoint2D::INTERNAL_CALL_GetReactionTorque", HingeJoint2D_CUSTOM_INTERNAL_CALL_GetReactionTorque) \
    X("TovixEngine.HingeJoint2D::INTERNAL_CALL_GetMotorTorque", HingeJoint2D_CUSTOM_INTERNAL_CALL_GetMotorTorque) \
    X("TovixEngine.SliderJoint2D::get_angle", SliderJoint2D_Get_Custom_PropAngle) \
    X("TovixEngine.SliderJoint2D::set_angle", SliderJoint2D_Set_Custom_PropAngle) \
    X("TovixEngine.SliderJoint2D::get_useMotor", SliderJoint2D_Get_Custom_PropUseMotor) \
    X("TovixEngine.SliderJoint2D::set_useMotor", SliderJoint2D_Set_Custom_PropUseMotor) \
    X("TovixEngine.SliderJoint2D::get_useLimits", SliderJoint2D_Get_Custom_PropUseLimits) \
    X("TovixEngine.SliderJoint2D::set_useLimits", SliderJoint2D_Set_Custom_PropUseLimits) \
    X("TovixEngine.SliderJoint2D::INTERNAL_get_motor", SliderJoint2D_CUSTOM_INTERNAL_get_motor) \
    X("TovixEngine.SliderJoint2D::INTERNAL_set_motor", SliderJoint2D_CUSTOM_INTERNAL_set_motor) \
    X("TovixEngine.SliderJoint2D::INTERNAL_get_limits", SliderJoint2D_CUSTOM_INTERNAL_get_limits) \
    X("TovixEngine.SliderJoint2D::INTERNAL_set_limits", SliderJoint2D_CUSTOM_INTERNAL_set_limits) \
    X("TovixEngine.SliderJoint2D::get_limitState", SliderJoint2D_Get_Custom_PropLimitState) \
    X("TovixEngine.SliderJoint2D::get_referenceAngle", SliderJoint2D_Get_Custom_PropReferenceAngle) \
    X("TovixEngine.SliderJoint2D::get_jointTranslation", SliderJoint2D_Get_Custom_PropJointTranslation) \
    X("TovixEngine.SliderJoint2D::get_jointSpeed", SliderJoint2D_Get_Custom_PropJointSpeed) \
    X("TovixEngine.SliderJoint2D::INTERNAL_CALL_GetMotorForce", SliderJoint2D_CUSTOM_INTERNAL_CALL_GetMotorForce) \
    X("TovixEngine.WheelJoint2D::INTERNAL_get_suspension", WheelJoint2D_CUSTOM_INTERNAL_get_suspension) \
    X("TovixEngine.WheelJoint2D::INTERNAL_set_suspension", WheelJoint2D_CUSTOM_INTERNAL_set_suspension) \
    X("TovixEngine.WheelJoint2D::get_useMotor", WheelJoint2D_Get_Custom_PropUseMotor) \
    X("TovixEngine.WheelJoint2D::set_useMotor", WheelJoint2D_Set_Custom_PropUseMotor) \
    X("TovixEngine.WheelJoint2D::INTERNAL_get_motor", WheelJoint2D_CUSTOM_INTERNAL_get_motor) \
    X("TovixEngine.WheelJoint2D::INTERNAL_set_motor", WheelJoint2D_CUSTOM_INTERNAL_set_motor) \
    X("TovixEngine.WheelJoint2D::get_jointTranslation", WheelJoint2D_Get_Custom_PropJointTranslation) \
    X("TovixEngine.WheelJoint2D::get_jointSpeed", WheelJoint2D_Get_Custom_PropJointSpeed) \
    X("TovixEngine.WheelJoint2D::INTERNAL_CALL_GetMotorTorque", WheelJoint2D_CUSTOM_INTERNAL_CALL_GetMotorTorque) \
    X("TovixEngine.PhysicsMaterial2D::Internal_Create", PhysicsMaterial2D_CUSTOM_Internal_Create) \
    X("TovixEngine.PhysicsMaterial2D::get_bounciness", PhysicsMaterial2D_Get_Custom_PropBounciness) \
    X("TovixEngine.PhysicsMaterial2D::set_bounciness", PhysicsMaterial2D_Set_Custom_PropBounciness) \
    X("TovixEngine.PhysicsMaterial2D::get_friction", PhysicsMaterial2D_Get_Custom_PropFriction) \
    X("TovixEngine.PhysicsMaterial2D::set_friction", PhysicsMaterial2D_Set_Custom_PropFriction) \

TOVIX_ICALL_TABLES(Physics2DBindings, PHYSICS2D_ICALLS)
#undef PHYSICS2D_ICALLS

void ExportPhysics2DBindings()
{
    RegisterPhysics2DBindingsTable();
}
