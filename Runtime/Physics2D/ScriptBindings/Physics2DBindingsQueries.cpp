// Internal calls of Physics2D's queries: line, ray, circle and box casts and
// the 3D ray's intersection, each as the single, All and NonAlloc form, and
// the point, circle and area overlaps.
//
// Hit records cross as the managed RaycastHit2D, whose size and collider
// offset the runtime reports (the native record keeps a pointer where the
// managed one keeps a reference). Every reference stored into managed memory
// goes through the collector's write barrier, and every managed object is
// made before the first store, so no native pointer ever sits in a
// reference slot.
#include "Runtime/Physics2D/ScriptBindings/Physics2DBindings.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/RaycastHit2D.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include <mono/metadata/class.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
using namespace Physics2DBindings;

// Where the managed hit record keeps its collider reference: after the five
// plain fields, wherever the runtime aligned it.
struct HitLayout
{
    // Size in bytes of one unboxed managed record, used as the element size of new arrays.
    int size = 0;
    // Byte offset of the collider reference from the start of the unboxed record, with no object
    // header counted.
    int colliderOffset = 0;
};

// Fills the layout from the runtime's own class data on each call. False means the layout cannot
// be used, and the callers then write no hit at all.
bool GetHitLayout(HitLayout& layout)
{
    const CommonScriptingClasses* common = Common();
    // The class pointer is tested before the field lookup, which needs it.
    if (common == nullptr || common->raycastHit2D == nullptr)
        return false;
    // The managed field is found by its name, so renaming it in the script class makes this lookup
    // fail and the casts come back without hits.
    MonoClassField* field = scripting_class_get_field_from_name(common->raycastHit2D, "m_Collider");
    if (field == nullptr)
        return false;
    // The runtime counts a field's offset from the start of the boxed object, but array elements
    // and by-reference records have no header. With a 16-byte header, a reported offset of 48
    // becomes 32.
    layout.colliderOffset = scripting_field_get_offset(field) - scripting_object_header_size();
    // The value size is that of the struct without its header; the null argument means the
    // alignment is not asked for.
    layout.size = mono_class_value_size(common->raycastHit2D, nullptr);
    // The collider slot must start at or after the end of the bytes StoreHit copies, or the copy
    // would run into the reference. With 32 plain bytes, offset 32 and size 40 pass, while offset
    // 24 fails. The cast to int keeps the comparison signed, so a negative offset fails as well
    // instead of turning into a huge unsigned number.
    return layout.colliderOffset >= int(offsetof(RaycastHit2D, m_Collider)) && layout.size > layout.colliderOffset;
}

// One native hit into a managed record: the plain fields copied, the
// collider's wrapper stored through the barrier.
void StoreHit(char* record, const HitLayout& layout, const RaycastHit2D& hit, MonoObject* collider)
{
    // The copy stops just before m_Collider, which keeps the native pointer out of the managed
    // record. It is a raw byte copy, so the plain fields need the same order, types and offsets on
    // both sides, and a new plain field has to be placed ahead of m_Collider to be copied.
    std::memcpy(record, &hit, offsetof(RaycastHit2D, m_Collider));
    // The slot is addressed by the managed offset, which may lie further on than the native one.
    scripting_generic_store(record + layout.colliderOffset, collider);
}

// The hits into elements 0.. of a managed RaycastHit2D array. Wrappers are
// made one at a time and stored at once: a wrapper's creation may move
// nothing that was already stored, and each stored one is reachable.
void StoreHits(MonoArray* array, const HitLayout& layout, const RaycastHit2D* hits, int count)
{
    // The stride comes from the array itself, since it may be the caller's array and not one made
    // here.
    const int elementSize = ElementSize(array);
    // The count must fit both the array and the hits; the callers see to that. Zero leaves the
    // array untouched.
    for (int i = 0; i < count; ++i)
    {
        // The wrapper is made before the element is addressed, so no half-written record exists
        // while it is being created.
        MonoObject* collider = Wrap(hits[i].m_Collider);
        char* element = static_cast<char*>(scripting_array_element_ptr(array, i, elementSize));
        StoreHit(element, layout, hits[i], collider);
    }
}

// Builds the result of the All casts. It returns null when the classes or the layout are
// unavailable, and an empty array when the query found nothing, so the two outcomes differ for the
// script.
MonoArray* NewHitArray(const dynamic_array<RaycastHit2D>& hits, int found)
{
    const CommonScriptingClasses* common = Common();
    HitLayout layout;
    if (common == nullptr || !GetHitLayout(layout))
        return nullptr;
    // The found value only decides between empty and filled; the length itself comes from the hit
    // list. A result of 0 or less gives an empty array, and a positive result with three hits in
    // the list gives three elements.
    const uintptr_t count = found > 0 ? uintptr_t(hits.size()) : 0;
    // The element size must be the managed value size, not sizeof the native record, because the
    // two may differ.
    MonoArray* array = scripting_array_new(common->raycastHit2D, layout.size, count);
    // An empty array needs no stores, and a failed allocation is passed on as null.
    if (array != nullptr && count > 0)
        StoreHits(array, layout, hits.data(), int(count));
    return array;
}

// A single cast's hit into the caller's record; nothing written without one.
void StoreSingleHit(void* record, int found, const RaycastHit2D& hit)
{
    // The single casts ask for at most one hit, so found is 1 when there is something to store.
    // Otherwise the record keeps what the caller put there, and the caller has to set it up
    // beforehand.
    HitLayout layout;
    if (found != 1 || !GetHitLayout(layout))
        return;
    // The wrapper comes first here too, so the record is written in one go afterwards.
    MonoObject* collider = Wrap(hit.m_Collider);
    StoreHit(static_cast<char*>(record), layout, hit, collider);
}

// NonAlloc casts: the query fills a native buffer as long as the caller's
// array, then the hits are copied over with barriers.
template<class Query>
int CastIntoArray(MonoArray* results, Query query)
{
    // An array without elements ends the call before the layout lookup and the native buffer, and
    // the query does not run.
    const uintptr_t length = scripting_array_length_safe(results);
    HitLayout layout;
    if (length == 0 || !GetHitLayout(layout))
        return 0;
    // The queries count in int, so a longer array is treated as if it ended at INT32_MAX elements.
    const int maxCount = int(std::min<uintptr_t>(length, uintptr_t(INT32_MAX)));
    // The hits land in native records first, because the query writes native collider pointers
    // that must not reach the managed array.
    dynamic_array<RaycastHit2D> buffer(kMemTempAlloc);
    buffer.resize_initialized(size_t(maxCount));
    // The query gets the buffer's real capacity. With an array of ten and three hits found,
    // elements 0 to 2 are written, the other seven keep their old contents and the result is 3, so
    // the script must go by the returned count.
    const int found = query(buffer.data(), maxCount);
    // The smaller of the two counts keeps the copy inside the buffer and the array.
    if (found > 0)
        StoreHits(results, layout, buffer.data(), std::min(found, maxCount));
    // A negative result from the query reaches the script as 0.
    return std::max(found, 0);
}

// Builds the result of the All overlaps: one wrapper for each collider, in the order the query
// listed them. No colliders gives an empty array; null means that the manager or the allocation
// was missing.
MonoArray* NewColliderArray(const dynamic_array<Collider2D*>& colliders)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // The elements are references, so each takes one pointer. The array is typed as the base
    // Collider2D, which lets it hold wrappers of any collider type derived from it.
    MonoArray* array =
        scripting_array_new(manager->ClassIDToScriptingClass(ClassID(Collider2D)), sizeof(void*), colliders.size());
    if (array == nullptr)
        return nullptr;
    // Each store goes through the array setter, which takes care of the write barrier; a plain
    // pointer write would bypass it.
    for (size_t i = 0; i < colliders.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, int(i), Wrap(colliders[i]));
    return array;
}

// Writes as many wrappers as fit and returns that number. With five colliders and an array of
// three, the first three are stored and the result is 3. With two colliders, the third element
// keeps its earlier reference.
int FillColliderArray(MonoArray* results, const dynamic_array<Collider2D*>& colliders)
{
    // The length limits only the copy; by now the query has already collected its full list.
    const uintptr_t length = scripting_array_length_safe(results);
    const uintptr_t count = std::min<uintptr_t>(length, colliders.size());
    for (uintptr_t i = 0; i < count; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(results, int(i), Wrap(colliders[i]));
    return int(count);
}

// ---- Physics2D: queries. Each cast comes as the single form (into the
// caller's record), the All form (a new array) and the NonAlloc form (into
// the caller's array).

Physics2DManager& Manager()
{
    // The manager is looked up on each call and not kept, so a query needs it to exist at that
    // moment.
    return *GetPhysics2DManager();
}

// Generates the single and the All function for the query Q. PARAMS is the declared parameter list
// and ARGS the matching values for the manager. In the single form StoreSingleHit takes the hit by
// reference, so it reads what the query wrote even if the compiler evaluates that argument first;
// passing it by value could copy an unfilled record. Q set to Linecast calls Linecast with room
// for one hit, and LinecastAll with a growing list.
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

// Wraps a comma-separated list so that it passes as one macro argument; it opens up again to the
// bare list when the outer macro is expanded. Without it, each comma would start a new argument.
#define TOVIX_P(...) __VA_ARGS__

// The NonAlloc forms take the results array in the middle of the arguments.
TOVIX_CAST_QUERY(Linecast, TOVIX_P(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth),
                 TOVIX_P(start, end, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_LinecastNonAlloc(const Vector2f& start, const Vector2f& end, MonoArray* results,
                                                    int layerMask, float minDepth, float maxDepth)
{
    // The name matches the managed method's, as in the generated forms.
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_LinecastNonAlloc");
    // The lambda may capture by reference because CastIntoArray runs it before returning and does
    // not keep it.
    return CastIntoArray(results, [&](RaycastHit2D* buffer, int maxCount) {
        // The same manager method serves the single form, there with a capacity of one.
        return Manager().Linecast(start, end, layerMask, minDepth, maxDepth, buffer, maxCount);
    });
}

// The direction and the distance are separate values here, where Linecast takes two end points.
TOVIX_CAST_QUERY(Raycast,
                 TOVIX_P(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                         float maxDepth),
                 TOVIX_P(origin, direction, distance, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_RaycastNonAlloc(const Vector2f& origin, const Vector2f& direction,
                                                   MonoArray* results, float distance, int layerMask, float minDepth,
                                                   float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_RaycastNonAlloc");
    // Only buffer and maxCount come from CastIntoArray; the rest of the query is captured, so one
    // template serves casts with different parameters.
    return CastIntoArray(results, [&](RaycastHit2D* buffer, int maxCount) {
        return Manager().Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, buffer, maxCount);
    });
}

// The radius stands between origin and direction, in the function as in the manager call. Several
// parameters share a type, so a swapped pair would still compile.
TOVIX_CAST_QUERY(CircleCast,
                 TOVIX_P(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                         float minDepth, float maxDepth),
                 TOVIX_P(origin, radius, direction, distance, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_CircleCastNonAlloc(const Vector2f& origin, float radius, const Vector2f& direction,
                                                      MonoArray* results, float distance, int layerMask,
                                                      float minDepth, float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_CircleCastNonAlloc");
    // The results array goes to the helper alone; the manager never sees it.
    return CastIntoArray(results, [&](RaycastHit2D* buffer, int maxCount) {
        return Manager().CircleCast(origin, radius, direction, distance, layerMask, minDepth, maxDepth, buffer,
                                    maxCount);
    });
}

// Size and angle describe the box and come before the direction it is cast in.
TOVIX_CAST_QUERY(BoxCast,
                 TOVIX_P(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction,
                         float distance, int layerMask, float minDepth, float maxDepth),
                 TOVIX_P(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_BoxCastNonAlloc(const Vector2f& origin, const Vector2f& size, float angle,
                                                   const Vector2f& direction, MonoArray* results, float distance,
                                                   int layerMask, float minDepth, float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_BoxCastNonAlloc");
    // Size and direction are both Vector2f, so their order in this call needs care.
    return CastIntoArray(results, [&](RaycastHit2D* buffer, int maxCount) {
        return Manager().BoxCast(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth, buffer,
                                 maxCount);
    });
}

// The managed Ray: origin, then direction.
struct ScriptingRay
{
    // The struct is read straight from the caller's memory, so the field order has to follow the
    // managed one. Both fields have the same type, and a swap would go unnoticed by the compiler.
    Vector3f origin;
    Vector3f direction;
};

// PARAMS takes the ray whole while ARGS splits it into origin and direction, which is why the
// macro needs both lists. This query has no depth range.
TOVIX_CAST_QUERY(GetRayIntersection, TOVIX_P(const ScriptingRay& ray, float distance, int layerMask),
                 TOVIX_P(ray.origin, ray.direction, distance, layerMask))
int Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const ScriptingRay& ray, MonoArray* results,
                                                              float distance, int layerMask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_GetRayIntersectionNonAlloc");
    // The ray is captured by reference like the other arguments and read while the query runs.
    return CastIntoArray(results, [&](RaycastHit2D* buffer, int maxCount) {
        return Manager().GetRayIntersection(ray.origin, ray.direction, distance, layerMask, buffer, maxCount);
    });
}
#undef TOVIX_CAST_QUERY

// Generates the single and the All overlap. The single form wraps the one collider the manager
// returns; the All form ignores any return value of the query and takes the length from the list
// it filled.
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

// The depth range closes the list in both forms, ahead of the collider list that the All form
// adds.
TOVIX_OVERLAP_QUERY(OverlapPoint, TOVIX_P(const Vector2f& point, int layerMask, float minDepth, float maxDepth),
                    TOVIX_P(point, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointNonAlloc(const Vector2f& point, MonoArray* results, int layerMask,
                                                        float minDepth, float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_OverlapPointNonAlloc");
    // The list is native temporary memory; the managed array is the caller's own and is not
    // replaced.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    // The manager's All query is reused here, so the complete set is gathered and then cut down to
    // the array's length.
    Manager().OverlapPointAll(point, layerMask, minDepth, maxDepth, colliders);
    return FillColliderArray(results, colliders);
}

// The same pattern as the point overlap, with the radius after the centre.
TOVIX_OVERLAP_QUERY(OverlapCircle,
                    TOVIX_P(const Vector2f& point, float radius, int layerMask, float minDepth, float maxDepth),
                    TOVIX_P(point, radius, layerMask, minDepth, maxDepth))
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleNonAlloc(const Vector2f& point, float radius, MonoArray* results,
                                                         int layerMask, float minDepth, float maxDepth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_OverlapCircleNonAlloc");
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    Manager().OverlapCircleAll(point, radius, layerMask, minDepth, maxDepth, colliders);
    // The result is the number of references stored, not the number of colliders found.
    return FillColliderArray(results, colliders);
}

// The area is given by two points, passed on to the manager in the order received.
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
    // Colliders beyond the array's length are dropped from the end of the list.
    return FillColliderArray(results, colliders);
}
#undef TOVIX_OVERLAP_QUERY
#undef TOVIX_P
} // namespace

// Each entry pairs the managed method's full name with its native function, so a rename on either
// side has to be made here as well. The single casts carry an extra Internal_ in their names,
// while the single overlaps do not. The empty line after the last backslash ends the macro.
#define PHYSICS2D_QUERY_ICALLS(X) \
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

// The tables are made outside the unnamed namespace but can still name its functions, since both
// are in one translation unit.
TOVIX_ICALL_TABLES(Physics2DQueryBindings, PHYSICS2D_QUERY_ICALLS)
#undef PHYSICS2D_QUERY_ICALLS

void Physics2DBindings::RegisterQueryCalls()
{
    RegisterPhysics2DQueryBindingsTable();
}
