// Internal calls of TovixEngine.Physics: the physics manager's settings, the
// scene queries and the switches that make colliders or layers ignore each
// other.
#include "Runtime/Dynamics/ScriptBindings/PhysicsBindingSupport.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Scripting/Scripting_Mono.h"

using namespace PhysicsBindings;

namespace
{
// For calls that need the physics manager to exist: it yields a reference with no null test. The
// gravity getter uses the pointer form instead, because it tolerates a missing manager.
PhysicsManager& Manager()
{
    return GetPhysicsManager();
}

// A capsule's end points within the transform's range and its radius within
// a collider's: past them the sweep's box and its squared lengths overflow,
// and the capsule misses what it overlaps.
void CheckCapsule(const char* member, const Vector3f& point1, const Vector3f& point2, float radius)
{
    // Both end points and the radius are reported under the one member name the caller passes, so
    // the message names the query and not the single argument.
    RequireFiniteWithin(member, point1, kMaxTransformComponent);
    RequireFiniteWithin(member, point2, kMaxTransformComponent);
    CheckExtent(member, radius);
}

// Gravity is read from any thread.
void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value)
{
    // Without a manager nothing is written, and the caller's vector keeps what it held before the
    // call.
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        *value = manager->GetGravity();
}

// Unlike the getter, the setter is tied to the main thread. The manager is fetched only after the
// value has passed, so a refused gravity changes nothing.
void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_gravity");
    RequireFiniteWithin("Physics.gravity", *value, kMaxPhysicsGravity);
    Manager().SetGravity(*value);
}

// Writes the getter and setter of one float setting. The first argument is the script's spelling,
// used in the messages; the second is the part of the C++ names; the third picks the check. With
// sleepVelocity, SleepVelocity and CheckValue it yields Physics_Set_Custom_PropSleepVelocity,
// which checks under "Physics.sleepVelocity" and then calls SetSleepVelocity. CheckLimit, used for
// maxAngularVelocity, lets +infinity through but still refuses -infinity and NaN.
#define TOVIX_PHYSICS_FLOAT(name, Name, Check)                          \
    float Physics_Get_Custom_Prop##Name()                               \
    {                                                                   \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                        \
        return Manager().Get##Name();                                   \
    }                                                                   \
    void Physics_Set_Custom_Prop##Name(float value)                     \
    {                                                                   \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                        \
        Check("Physics." #name, value);                                 \
        Manager().Set##Name(value);                                     \
    }
// The kit's skin width, a distance the contacts correct by every step.
TOVIX_PHYSICS_FLOAT(minPenetrationForPenalty, MinPenetrationForPenalty, CheckExtent)
TOVIX_PHYSICS_FLOAT(bounceThreshold, BounceThreshold, CheckValue)
TOVIX_PHYSICS_FLOAT(sleepVelocity, SleepVelocity, CheckValue)
TOVIX_PHYSICS_FLOAT(sleepAngularVelocity, SleepAngularVelocity, CheckValue)
TOVIX_PHYSICS_FLOAT(maxAngularVelocity, MaxAngularVelocity, CheckLimit)
#undef TOVIX_PHYSICS_FLOAT

int Physics_Get_Custom_PropSolverIterationCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_solverIterationCount");
    return Manager().GetSolverIterationCount();
}

void Physics_Set_Custom_PropSolverIterationCount(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_solverIterationCount");
    // The count is passed on as it comes; any limit on it is up to the manager.
    Manager().SetSolverIterationCount(value);
}

// Penetration penalties are not part of the simulation: 0, and a set drops its value.
float Physics_Get_Custom_PropPenetrationPenaltyForce()
{
    TOVIX_BINDING_MAIN_THREAD("get_penetrationPenaltyForce");
    return 0.0f;
}

void Physics_Set_Custom_PropPenetrationPenaltyForce(float)
{
    // The argument is not even checked, so no number raises here.
    TOVIX_BINDING_MAIN_THREAD("set_penetrationPenaltyForce");
}

ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, void* hit, float distance,
                                                           int layerMask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_Raycast");
    // Done before any return, so a script that reuses a hit record does not still see the collider
    // of an earlier hit after a miss.
    ClearHitCollider(hit);
    Vector3f unit;
    // A direction too short to normalize counts as a miss and not as an error. Otherwise (0, 0, 5)
    // becomes (0, 0, 1), so distance is measured along a unit vector and does not scale with the
    // length the script passed.
    if (!UnitDirection(*direction, unit))
        return 0;
    // The manager fills this local, and the caller's record is written only once a hit is certain.
    RaycastHit native;
    if (!Manager().Raycast(Ray(*origin, unit), distance, native, layerMask))
        return 0;
    StoreHit(hit, native);
    return 1;
}

// The same ray rule as Raycast for callers that need only yes or no: no hit record is taken,
// cleared or filled.
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction, float distance,
                                                               int layerMask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_RaycastTest");
    Vector3f unit;
    if (!UnitDirection(*direction, unit))
        return 0;
    return ToScripting(Manager().RaycastTest(Ray(*origin, unit), distance, layerMask));
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_RaycastAll");
    Vector3f unit;
    // No usable direction gives the same empty array as a ray that hits nothing, so the script can
    // loop over the result without a special case.
    if (!UnitDirection(*direction, unit))
        return HitArray(std::vector<RaycastHit>());
    return HitArray(Manager().RaycastAll(Ray(*origin, unit), distance, layerMask));
}

ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f* point1, const Vector3f* point2, float radius,
                                                               const Vector3f* direction, void* hit, float distance, int layerMask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_CapsuleCast");
    ClearHitCollider(hit);
    // The record is cleared before this check, so it has lost its collider even when the capsule
    // is refused with an exception.
    CheckCapsule("Physics.CapsuleCast", *point1, *point2, radius);
    Vector3f unit;
    if (!UnitDirection(*direction, unit))
        return 0;
    // From here the sweep ends like a ray: a miss returns 0 with the record only cleared, and a
    // hit is copied out before 1 is returned.
    RaycastHit native;
    if (!Manager().CapsuleCast(*point1, *point2, radius, unit, distance, native, layerMask))
        return 0;
    StoreHit(hit, native);
    return 1;
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f* point1, const Vector3f* point2, float radius, const Vector3f* direction,
                                                       float distance, int layerMask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_CapsuleCastAll");
    // Bad end points or a bad radius raise, while a direction that is too short merely gives an
    // empty array below.
    CheckCapsule("Physics.CapsuleCastAll", *point1, *point2, radius);
    Vector3f unit;
    if (!UnitDirection(*direction, unit))
        return HitArray(std::vector<RaycastHit>());
    return HitArray(Manager().CapsuleCastAll(*point1, *point2, radius, unit, distance, layerMask));
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f* centre, float radius, int layerMask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_OverlapSphere");
    // The manager returns native colliders, and ColliderArray turns them into script objects in
    // the same order.
    return ColliderArray(Manager().OverlapSphere(*centre, radius, layerMask));
}

ScriptingBool Physics_CUSTOM_INTERNAL_CALL_CheckSphere(const Vector3f* centre, float radius, int layerMask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_CheckSphere");
    return ToScripting(Manager().SphereTest(*centre, radius, layerMask));
}

ScriptingBool Physics_CUSTOM_INTERNAL_CALL_CheckCapsule(const Vector3f* start, const Vector3f* end, float radius, int layerMask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_CheckCapsule");
    // This is the helper at the top, not the scene query of the same name. It bounds the end
    // points and radius before CapsuleTest uses them.
    CheckCapsule("Physics.CheckCapsule", *start, *end, radius);
    return ToScripting(Manager().CapsuleTest(*start, *end, radius, layerMask));
}

void Physics_CUSTOM_IgnoreCollision(ScriptingObjectOfType<Collider> collider1, ScriptingObjectOfType<Collider> collider2, ScriptingBool ignore)
{
    TOVIX_BINDING_MAIN_THREAD("IgnoreCollision");
    // GetPtr gives null where GetRefOrRaise would raise, so the call tests the result itself and
    // can pass the offending script object to the exception. The raise must not return, since the
    // pointer is dereferenced below.
    Collider* a = collider1.GetPtr();
    if (a == nullptr)
        Scripting::RaiseNullExceptionObject(collider1.GetScriptingObject());
    // Looked up only after the first collider is known to exist, so when both are missing the
    // exception is about the first.
    Collider* b = collider2.GetPtr();
    if (b == nullptr)
        Scripting::RaiseNullExceptionObject(collider2.GetScriptingObject());
    Manager().IgnoreCollision(*a, *b, ignore != 0);
}

void Physics_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, ScriptingBool ignore)
{
    TOVIX_BINDING_MAIN_THREAD("IgnoreLayerCollision");
    // The manager's IgnoreCollision is overloaded: two ints select layers, two Collider references
    // select a single pair. The layer numbers are passed on unchecked here.
    Manager().IgnoreCollision(layer1, layer2, ignore != 0);
}

ScriptingBool Physics_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    TOVIX_BINDING_MAIN_THREAD("GetIgnoreLayerCollision");
    // Reads back what IgnoreLayerCollision sets. The collider-pair switch has no matching query in
    // this table.
    return ToScripting(Manager().GetIgnoreCollision(layer1, layer2));
}

// Pairs each managed method name with its function. The ten float entries name functions that
// exist only through TOVIX_PHYSICS_FLOAT, so a search for their definitions ends at that macro;
// renaming a setting there means changing its two entries here as well.
#define PHYSICS_ICALLS(X)                                                                                         \
    X("TovixEngine.Physics::INTERNAL_get_gravity", Physics_CUSTOM_INTERNAL_get_gravity)                           \
    X("TovixEngine.Physics::INTERNAL_set_gravity", Physics_CUSTOM_INTERNAL_set_gravity)                           \
    X("TovixEngine.Physics::get_minPenetrationForPenalty", Physics_Get_Custom_PropMinPenetrationForPenalty)       \
    X("TovixEngine.Physics::set_minPenetrationForPenalty", Physics_Set_Custom_PropMinPenetrationForPenalty)       \
    X("TovixEngine.Physics::get_bounceThreshold", Physics_Get_Custom_PropBounceThreshold)                         \
    X("TovixEngine.Physics::set_bounceThreshold", Physics_Set_Custom_PropBounceThreshold)                         \
    X("TovixEngine.Physics::get_sleepVelocity", Physics_Get_Custom_PropSleepVelocity)                             \
    X("TovixEngine.Physics::set_sleepVelocity", Physics_Set_Custom_PropSleepVelocity)                             \
    X("TovixEngine.Physics::get_sleepAngularVelocity", Physics_Get_Custom_PropSleepAngularVelocity)               \
    X("TovixEngine.Physics::set_sleepAngularVelocity", Physics_Set_Custom_PropSleepAngularVelocity)               \
    X("TovixEngine.Physics::get_maxAngularVelocity", Physics_Get_Custom_PropMaxAngularVelocity)                   \
    X("TovixEngine.Physics::set_maxAngularVelocity", Physics_Set_Custom_PropMaxAngularVelocity)                   \
    X("TovixEngine.Physics::get_solverIterationCount", Physics_Get_Custom_PropSolverIterationCount)               \
    X("TovixEngine.Physics::set_solverIterationCount", Physics_Set_Custom_PropSolverIterationCount)               \
    X("TovixEngine.Physics::get_penetrationPenaltyForce", Physics_Get_Custom_PropPenetrationPenaltyForce)         \
    X("TovixEngine.Physics::set_penetrationPenaltyForce", Physics_Set_Custom_PropPenetrationPenaltyForce)         \
    X("TovixEngine.Physics::INTERNAL_CALL_Internal_Raycast", Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast)       \
    X("TovixEngine.Physics::INTERNAL_CALL_Internal_RaycastTest", Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest) \
    X("TovixEngine.Physics::INTERNAL_CALL_RaycastAll", Physics_CUSTOM_INTERNAL_CALL_RaycastAll)                   \
    X("TovixEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast", Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast) \
    X("TovixEngine.Physics::INTERNAL_CALL_CapsuleCastAll", Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll)           \
    X("TovixEngine.Physics::INTERNAL_CALL_OverlapSphere", Physics_CUSTOM_INTERNAL_CALL_OverlapSphere)             \
    X("TovixEngine.Physics::INTERNAL_CALL_CheckSphere", Physics_CUSTOM_INTERNAL_CALL_CheckSphere)                 \
    X("TovixEngine.Physics::INTERNAL_CALL_CheckCapsule", Physics_CUSTOM_INTERNAL_CALL_CheckCapsule)               \
    X("TovixEngine.Physics::IgnoreCollision", Physics_CUSTOM_IgnoreCollision)                                     \
    X("TovixEngine.Physics::IgnoreLayerCollision", Physics_CUSTOM_IgnoreLayerCollision)                           \
    X("TovixEngine.Physics::GetIgnoreLayerCollision", Physics_CUSTOM_GetIgnoreLayerCollision)

// Has to come after the functions and inside their unnamed namespace. It supplies the
// RegisterPhysicsBindingsTable called below.
TOVIX_ICALL_TABLES(PhysicsBindings, PHYSICS_ICALLS)
#undef PHYSICS_ICALLS
} // namespace

// Makes the whole group known to the script runtime in one step, and must do so before a script
// first calls into Physics. The other binding groups have export functions of their own and are
// not registered from here.
void PhysicsBindings::ExportPhysicsBindings()
{
    RegisterPhysicsBindingsTable();
}
