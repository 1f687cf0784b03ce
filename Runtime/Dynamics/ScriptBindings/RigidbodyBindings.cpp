// Internal calls of TovixEngine.Rigidbody: its properties, forces and motion,
// sleep, point velocities and the two sweeps.
#include "Runtime/Dynamics/ScriptBindings/PhysicsBindingSupport.h"

#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"

using namespace PhysicsBindings;

namespace
{
// ---- Rigidbody

void Rigidbody_CUSTOM_INTERNAL_get_velocity(Self<Rigidbody> self, Vector3f* value)
{
    // Every binding here opens with this guard, before it touches the body. Its string is the
    // managed method name as it stands in the table at the end, without the class prefix, so a
    // renamed entry point has to be changed in both places.
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_velocity");
    // The handle from script is turned into a native reference here. A handle with no body behind
    // it raises at this point, so the lines that follow need no null test.
    const Rigidbody& o = GetRefOrRaise(self);
    *value = o.GetVelocity();
}

// Vector and quaternion properties cross the script boundary by pointer, and their accessors carry
// the INTERNAL_ prefix. Float, int and boolean properties are passed and returned directly under
// plain get_ and set_ names. A new property should follow the form that fits its type, because the
// managed declaration has to match it.
void Rigidbody_CUSTOM_INTERNAL_set_velocity(Self<Rigidbody> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_velocity");
    // The property setters resolve the body before they look at the value, so when both are bad
    // the error about the body comes first. The methods further down that check their arguments do
    // it the other way round.
    Rigidbody& o = GetRefOrRaise(self);
    // The value is copied once, so what is tested is exactly what is handed to the body, even if
    // the memory behind the pointer were to change in between.
    const Vector3f value = *in;
    // NaN, infinities and vectors beyond kMaxPhysicsVelocity are stopped here and do not get as
    // far as the body. The text is the property name as a script writer knows it, for use in the
    // error.
    RequireFiniteWithin("Rigidbody.velocity", value, kMaxPhysicsVelocity);
    o.SetVelocity(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(Self<Rigidbody> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_angularVelocity");
    const Rigidbody& o = GetRefOrRaise(self);
    *value = o.GetAngularVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(Self<Rigidbody> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_angularVelocity");
    Rigidbody& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // Angular velocity has a limit of its own, separate from the linear one. The body's own
    // maxAngularVelocity is not consulted here.
    RequireFiniteWithin("Rigidbody.angularVelocity", value, kMaxPhysicsAngularVelocity);
    o.SetAngularVelocity(value);
}

float Rigidbody_Get_Custom_PropDrag(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_drag");
    const Rigidbody& o = GetRefOrRaise(self);
    return o.GetDrag();
}

void Rigidbody_Set_Custom_PropDrag(Self<Rigidbody> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_drag");
    Rigidbody& o = GetRefOrRaise(self);
    const float value = in;
    // The range is symmetric about zero, so negative drag is accepted: -0.5 passes as long as
    // kMaxPhysicsDrag is at least 0.5. Mass, below, has zero as its lower bound instead.
    RequireFiniteInRange("Rigidbody.drag", value, -kMaxPhysicsDrag, kMaxPhysicsDrag);
    o.SetDrag(value);
}

float Rigidbody_Get_Custom_PropAngularDrag(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_angularDrag");
    const Rigidbody& o = GetRefOrRaise(self);
    return o.GetAngularDrag();
}

void Rigidbody_Set_Custom_PropAngularDrag(Self<Rigidbody> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_angularDrag");
    Rigidbody& o = GetRefOrRaise(self);
    const float value = in;
    // Linear and angular drag share kMaxPhysicsDrag, so a change to that constant moves both
    // ranges.
    RequireFiniteInRange("Rigidbody.angularDrag", value, -kMaxPhysicsDrag, kMaxPhysicsDrag);
    o.SetAngularDrag(value);
}

float Rigidbody_Get_Custom_PropMass(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_mass");
    const Rigidbody& o = GetRefOrRaise(self);
    return o.GetMass();
}

void Rigidbody_Set_Custom_PropMass(Self<Rigidbody> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_mass");
    Rigidbody& o = GetRefOrRaise(self);
    const float value = in;
    // The lower bound is zero, so a negative mass is refused. SetDensity uses the same pair of
    // bounds for its density.
    RequireFiniteInRange("Rigidbody.mass", value, 0.0f, kMaxPhysicsMass);
    o.SetMass(value);
}

ScriptingBool Rigidbody_Get_Custom_PropUseGravity(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_useGravity");
    const Rigidbody& o = GetRefOrRaise(self);
    // Booleans leave through ToScripting, so the managed side receives its own ScriptingBool type
    // rather than a C++ bool. The setters do the reverse with a comparison against zero.
    return ToScripting(o.GetUseGravity());
}

void Rigidbody_Set_Custom_PropUseGravity(Self<Rigidbody> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_useGravity");
    Rigidbody& o = GetRefOrRaise(self);
    // Any nonzero value counts as true: 1 and 2 both give true, and only 0 gives false. The body
    // therefore gets a real bool whatever the integer from script holds.
    const bool value = in != 0;
    o.SetUseGravity(value);
}

ScriptingBool Rigidbody_Get_Custom_PropIsKinematic(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isKinematic");
    const Rigidbody& o = GetRefOrRaise(self);
    return ToScripting(o.GetIsKinematic());
}

void Rigidbody_Set_Custom_PropIsKinematic(Self<Rigidbody> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_isKinematic");
    Rigidbody& o = GetRefOrRaise(self);
    const bool value = in != 0;
    o.SetIsKinematic(value);
}

ScriptingBool Rigidbody_Get_Custom_PropFreezeRotation(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_freezeRotation");
    const Rigidbody& o = GetRefOrRaise(self);
    return ToScripting(o.GetFreezeRotation());
}

void Rigidbody_Set_Custom_PropFreezeRotation(Self<Rigidbody> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_freezeRotation");
    Rigidbody& o = GetRefOrRaise(self);
    const bool value = in != 0;
    o.SetFreezeRotation(value);
}

int Rigidbody_Get_Custom_PropConstraints(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_constraints");
    const Rigidbody& o = GetRefOrRaise(self);
    // The constraints travel as a plain int in both directions, and this layer attaches no meaning
    // to the value.
    return o.GetConstraints();
}

void Rigidbody_Set_Custom_PropConstraints(Self<Rigidbody> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_constraints");
    Rigidbody& o = GetRefOrRaise(self);
    const int value = in;
    // There is no range or mask test before this call. A value with unexpected bits arrives at
    // SetConstraints unchanged, so any rule about them has to live there.
    o.SetConstraints(value);
}

int Rigidbody_Get_Custom_PropCollisionDetectionMode(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_collisionDetectionMode");
    const Rigidbody& o = GetRefOrRaise(self);
    return o.GetCollisionDetectionMode();
}

void Rigidbody_Set_Custom_PropCollisionDetectionMode(Self<Rigidbody> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_collisionDetectionMode");
    Rigidbody& o = GetRefOrRaise(self);
    const int value = in;
    // As with the constraints, the mode is forwarded without a check, and an integer that matches
    // no known mode is left for the body to deal with.
    o.SetCollisionDetectionMode(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(Self<Rigidbody> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_centerOfMass");
    const Rigidbody& o = GetRefOrRaise(self);
    *value = o.GetCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(Self<Rigidbody> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_centerOfMass");
    Rigidbody& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // This point is bounded by kMaxColliderExtent, while the position setter uses
    // kMaxTransformComponent. The two limits are not interchangeable, since each belongs to a
    // different kind of point.
    RequireFiniteWithin("Rigidbody.centerOfMass", value, kMaxColliderExtent);
    o.SetCenterOfMass(value);
}

// This property is read-only for scripts: the table registers a getter for it and no setter.
void Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass(Self<Rigidbody> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_worldCenterOfMass");
    const Rigidbody& o = GetRefOrRaise(self);
    *value = o.GetWorldCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation(Self<Rigidbody> self, Quaternionf* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_inertiaTensorRotation");
    const Rigidbody& o = GetRefOrRaise(self);
    *value = o.GetInertiaTensorRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation(Self<Rigidbody> self, const Quaternionf* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_inertiaTensorRotation");
    Rigidbody& o = GetRefOrRaise(self);
    const Quaternionf value = *in;
    // A quaternion has no magnitude limit to pass, so only the value itself is checked. Nothing in
    // this function normalises it, and the body receives the components just as the script gave
    // them.
    CheckValue("Rigidbody.inertiaTensorRotation", value);
    o.SetInertiaTensorRotation(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor(Self<Rigidbody> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_inertiaTensor");
    const Rigidbody& o = GetRefOrRaise(self);
    *value = o.GetInertiaTensor();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(Self<Rigidbody> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_inertiaTensor");
    Rigidbody& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // The tensor and its rotation arrive through two separate calls, and neither binding adjusts
    // the other. A script that wants both changed has to set both, and the body holds a mix of old
    // and new between the two calls.
    RequireFiniteWithin("Rigidbody.inertiaTensor", value, kMaxPhysicsInertia);
    o.SetInertiaTensor(value);
}

ScriptingBool Rigidbody_Get_Custom_PropDetectCollisions(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_detectCollisions");
    const Rigidbody& o = GetRefOrRaise(self);
    return ToScripting(o.GetDetectCollisions());
}

void Rigidbody_Set_Custom_PropDetectCollisions(Self<Rigidbody> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_detectCollisions");
    Rigidbody& o = GetRefOrRaise(self);
    const bool value = in != 0;
    o.SetDetectCollisions(value);
}

ScriptingBool Rigidbody_Get_Custom_PropUseConeFriction(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_useConeFriction");
    const Rigidbody& o = GetRefOrRaise(self);
    return ToScripting(o.GetUseConeFriction());
}

void Rigidbody_Set_Custom_PropUseConeFriction(Self<Rigidbody> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_useConeFriction");
    Rigidbody& o = GetRefOrRaise(self);
    const bool value = in != 0;
    o.SetUseConeFriction(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_position(Self<Rigidbody> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_position");
    const Rigidbody& o = GetRefOrRaise(self);
    *value = o.GetPosition();
}

void Rigidbody_CUSTOM_INTERNAL_set_position(Self<Rigidbody> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_position");
    Rigidbody& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // kMaxTransformComponent is the common limit for points in this file: it also bounds
    // MovePosition, the point of AddForceAtPosition and the centre of AddExplosionForce. Changing
    // it affects all of them.
    RequireFiniteWithin("Rigidbody.position", value, kMaxTransformComponent);
    // Setting the position and calling MovePosition reach different native methods, although both
    // apply the same limit first. Keep the two checks in step, so that a position accepted by one
    // is accepted by the other.
    o.SetPosition(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_rotation(Self<Rigidbody> self, Quaternionf* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_rotation");
    const Rigidbody& o = GetRefOrRaise(self);
    *value = o.GetRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_rotation(Self<Rigidbody> self, const Quaternionf* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_rotation");
    Rigidbody& o = GetRefOrRaise(self);
    const Quaternionf value = *in;
    // MoveRotation applies this same check, so both ways of turning a body accept the same
    // quaternions.
    CheckValue("Rigidbody.rotation", value);
    o.SetRotation(value);
}

int Rigidbody_Get_Custom_PropInterpolation(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_interpolation");
    const Rigidbody& o = GetRefOrRaise(self);
    return o.GetInterpolation();
}

void Rigidbody_Set_Custom_PropInterpolation(Self<Rigidbody> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_interpolation");
    Rigidbody& o = GetRefOrRaise(self);
    const int value = in;
    // The interpolation mode is one more integer forwarded unchecked, like the constraints and the
    // collision detection mode.
    o.SetInterpolation(value);
}

int Rigidbody_Get_Custom_PropSolverIterationCount(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_solverIterationCount");
    const Rigidbody& o = GetRefOrRaise(self);
    return o.GetSolverIterationCount();
}

void Rigidbody_Set_Custom_PropSolverIterationCount(Self<Rigidbody> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_solverIterationCount");
    Rigidbody& o = GetRefOrRaise(self);
    const int value = in;
    // Counts below 1 are the kit's to raise to 1.
    RequireAtMost("Rigidbody.solverIterationCount", value, kMaxSolverIterations);
    // Only the upper end has been tested by now, so 0 or -5 gets through RequireAtMost and is
    // passed on as it is. This layer does not clamp the count in either direction.
    o.SetSolverIterationCount(value);
}

float Rigidbody_Get_Custom_PropSleepVelocity(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sleepVelocity");
    const Rigidbody& o = GetRefOrRaise(self);
    return o.GetSleepVelocity();
}

void Rigidbody_Set_Custom_PropSleepVelocity(Self<Rigidbody> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_sleepVelocity");
    Rigidbody& o = GetRefOrRaise(self);
    const float value = in;
    // No bound is given with the value, unlike for velocity itself, so no named limit of this file
    // applies to the sleep thresholds. The angular threshold below is treated the same way.
    CheckValue("Rigidbody.sleepVelocity", value);
    o.SetSleepVelocity(value);
}

float Rigidbody_Get_Custom_PropSleepAngularVelocity(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sleepAngularVelocity");
    const Rigidbody& o = GetRefOrRaise(self);
    return o.GetSleepAngularVelocity();
}

void Rigidbody_Set_Custom_PropSleepAngularVelocity(Self<Rigidbody> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_sleepAngularVelocity");
    Rigidbody& o = GetRefOrRaise(self);
    const float value = in;
    CheckValue("Rigidbody.sleepAngularVelocity", value);
    o.SetSleepAngularVelocity(value);
}

float Rigidbody_Get_Custom_PropMaxAngularVelocity(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_maxAngularVelocity");
    const Rigidbody& o = GetRefOrRaise(self);
    return o.GetMaxAngularVelocity();
}

void Rigidbody_Set_Custom_PropMaxAngularVelocity(Self<Rigidbody> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_maxAngularVelocity");
    Rigidbody& o = GetRefOrRaise(self);
    const float value = in;
    // This one goes through CheckLimit rather than CheckValue, again with no bound passed. It is
    // independent of kMaxPhysicsAngularVelocity, which applies when a script assigns
    // angularVelocity.
    CheckLimit("Rigidbody.maxAngularVelocity", value);
    o.SetMaxAngularVelocity(value);
}


// ---- Rigidbody: forces, motion, sleep and sweeps

void Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity(Self<Rigidbody> self, float density)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetDensity");
    // Here the argument is checked before the body is resolved, so a bad density is reported even
    // when the handle is bad too. The ceiling is the mass constant; there is no separate one for
    // density.
    RequireFiniteInRange("Rigidbody.SetDensity", density, 0.0f, kMaxPhysicsMass);
    GetRefOrRaise(self).SetDensity(density);
}

// Stamps out one binding for each native method that takes a vector and a mode. Name is pasted
// into the function name and the native call, and turned into text for the guard and the error
// label, so one argument keeps all four in agreement. The mode is forwarded unchecked. A method
// with other parameters, such as AddForceAtPosition, needs a binding written by hand.
#define TOVIX_RIGIDBODY_VECTOR_MODE(Name)                                                       \
    void Rigidbody_CUSTOM_INTERNAL_CALL_##Name(Self<Rigidbody> self, const Vector3f* vector, int mode) \
    {                                                                                          \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_" #Name);                                      \
        RequireFiniteWithin("Rigidbody." #Name, *vector, kMaxPhysicsForce);                     \
        GetRefOrRaise(self).Name(*vector, mode);                                                \
    }
// This line, for example, defines Rigidbody_CUSTOM_INTERNAL_CALL_AddForce, labels its errors
// Rigidbody.AddForce and calls AddForce on the body. The torque variants go through the same body
// of code, so kMaxPhysicsForce limits torques as well as forces. These functions are not found by
// searching for their full names, except in the table.
TOVIX_RIGIDBODY_VECTOR_MODE(AddForce)
TOVIX_RIGIDBODY_VECTOR_MODE(AddRelativeForce)
TOVIX_RIGIDBODY_VECTOR_MODE(AddTorque)
TOVIX_RIGIDBODY_VECTOR_MODE(AddRelativeTorque)
#undef TOVIX_RIGIDBODY_VECTOR_MODE

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(Self<Rigidbody> self, const Vector3f* force, const Vector3f* position, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddForceAtPosition");
    // Both checks carry the method name as their label, but each has its own limit: the force
    // limit here and the point limit for the position. The body is looked up only once both have
    // passed.
    RequireFiniteWithin("Rigidbody.AddForceAtPosition", *force, kMaxPhysicsForce);
    RequireFiniteWithin("Rigidbody.AddForceAtPosition", *position, kMaxTransformComponent);
    GetRefOrRaise(self).AddForceAtPosition(*force, *position, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce(Self<Rigidbody> self, float force, const Vector3f* centre, float radius, float upwardsModifier,
                                                      int mode)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddExplosionForce");
    // The bounds are symmetric, so a negative explosion force is accepted as well as a positive
    // one.
    RequireFiniteInRange("Rigidbody.AddExplosionForce", force, -kMaxPhysicsForce, kMaxPhysicsForce);
    RequireFiniteWithin("Rigidbody.AddExplosionForce", *centre, kMaxTransformComponent);
    // Only the ratio of a distance to it is taken: any finite radius is sound.
    CheckValue("Rigidbody.AddExplosionForce", radius);
    // The modifier is a single float, yet it is held to the limit used for points and not to the
    // force limit above.
    RequireFiniteWithin("Rigidbody.AddExplosionForce", upwardsModifier, kMaxTransformComponent);
    // Force, centre, radius and modifier have all been checked by now. The mode has not, and is
    // passed on as received.
    GetRefOrRaise(self).AddExplosionForce(force, *centre, radius, upwardsModifier, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(Self<Rigidbody> self, const Vector3f* position,
                                                         Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_ClosestPointOnBounds");
    // Both outputs start from zero, so they hold defined values whatever the native call writes to
    // them.
    Vector3f closest(0.0f, 0.0f, 0.0f);
    float sqrDistance = 0.0f;
    // The native method also fills in a squared distance. The managed call has no place for it, so
    // it is dropped and only the point goes back.
    GetRefOrRaise(self).ClosestPointOnBounds(*position, closest, sqrDistance);
    // The caller's vector is written last, so if the lookup raises it keeps its earlier contents.
    value = closest;
}

void Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity(Self<Rigidbody> self, const Vector3f* point,
                                                             Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_GetRelativePointVelocity");
    // The point is handed over without any conversion here. How its coordinates are read is up to
    // the native method, and that is the only difference between this binding and GetPointVelocity
    // below.
    value = GetRefOrRaise(self).GetRelativePointVelocity(*point);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity(Self<Rigidbody> self, const Vector3f* point, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_GetPointVelocity");
    value = GetRefOrRaise(self).GetPointVelocity(*point);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(Self<Rigidbody> self, const Vector3f* position)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_MovePosition");
    // The target is tested before the body is looked up, so a bad position is reported ahead of a
    // bad handle, the opposite of the position property.
    RequireFiniteWithin("Rigidbody.MovePosition", *position, kMaxTransformComponent);
    GetRefOrRaise(self).MovePosition(*position);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(Self<Rigidbody> self, const Quaternionf* rotation)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_MoveRotation");
    CheckValue("Rigidbody.MoveRotation", *rotation);
    GetRefOrRaise(self).MoveRotation(*rotation);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Sleep");
    GetRefOrRaise(self).Sleep();
}

ScriptingBool Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_IsSleeping");
    // The lookup comes first here as well, so asking about a body that no longer exists raises
    // instead of answering false.
    return ToScripting(GetRefOrRaise(self).IsSleeping());
}

void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(Self<Rigidbody> self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_WakeUp");
    GetRefOrRaise(self).WakeUp();
}

// A too-short direction answers before the body is looked up.
ScriptingBool Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest(Self<Rigidbody> self, const Vector3f* direction, void* hit, float distance)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SweepTest");
    // The hit is cleared before anything can return, so both ways of answering 0 leave the caller
    // without a collider from an earlier sweep. Moving this below the direction test would let an
    // old collider survive a too-short direction.
    ClearHitCollider(hit);
    Vector3f unit;
    // The sweep works with a direction of length one, so the length the script passes does not
    // scale the distance: (0, 3, 0) becomes (0, 1, 0), and a distance of 5 still means 5 units. A
    // zero vector has no direction to offer and ends the call here.
    if (!UnitDirection(*direction, unit))
        return 0;
    RaycastHit native;
    // The result goes into a local hit first. On a miss it is discarded, and the caller's
    // structure stays as ClearHitCollider left it.
    if (!GetRefOrRaise(self).SweepTest(unit, distance, native))
        return 0;
    // Reached only after a hit, so a return of 1 always comes with a stored result.
    StoreHit(hit, native);
    return 1;
}

MonoArray* Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll(Self<Rigidbody> self, const Vector3f* direction, float distance)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SweepTestAll");
    Vector3f unit;
    // A too-short direction is answered with an array built from no hits, through the same helper
    // as a real result, so scripts can loop over the return value without a special case. As in
    // SweepTest, the body is not looked up in that case.
    if (!UnitDirection(*direction, unit))
        return HitArray(std::vector<RaycastHit>());
    // All the hits are returned as a new managed array, in the order the body's sweep delivered
    // them.
    return HitArray(GetRefOrRaise(self).SweepTestAll(unit, distance));
}

// Pairs each managed name with the function that serves it. The functions sit in an unnamed
// namespace, so this list is their only way out: a binding left off it cannot be reached from
// script. Each line but the last must end in a backslash, and a line comment inside the list would
// swallow the entries after it, because lines are joined before comments are removed.
#define RIGIDBODYBINDINGS_ICALLS(X) \
    X("TovixEngine.Rigidbody::INTERNAL_get_velocity", Rigidbody_CUSTOM_INTERNAL_get_velocity) \
    X("TovixEngine.Rigidbody::INTERNAL_set_velocity", Rigidbody_CUSTOM_INTERNAL_set_velocity) \
    X("TovixEngine.Rigidbody::INTERNAL_get_angularVelocity", Rigidbody_CUSTOM_INTERNAL_get_angularVelocity) \
    X("TovixEngine.Rigidbody::INTERNAL_set_angularVelocity", Rigidbody_CUSTOM_INTERNAL_set_angularVelocity) \
    X("TovixEngine.Rigidbody::get_drag", Rigidbody_Get_Custom_PropDrag) \
    X("TovixEngine.Rigidbody::set_drag", Rigidbody_Set_Custom_PropDrag) \
    X("TovixEngine.Rigidbody::get_angularDrag", Rigidbody_Get_Custom_PropAngularDrag) \
    X("TovixEngine.Rigidbody::set_angularDrag", Rigidbody_Set_Custom_PropAngularDrag) \
    X("TovixEngine.Rigidbody::get_mass", Rigidbody_Get_Custom_PropMass) \
    X("TovixEngine.Rigidbody::set_mass", Rigidbody_Set_Custom_PropMass) \
    X("TovixEngine.Rigidbody::get_useGravity", Rigidbody_Get_Custom_PropUseGravity) \
    X("TovixEngine.Rigidbody::set_useGravity", Rigidbody_Set_Custom_PropUseGravity) \
    X("TovixEngine.Rigidbody::get_isKinematic", Rigidbody_Get_Custom_PropIsKinematic) \
    X("TovixEngine.Rigidbody::set_isKinematic", Rigidbody_Set_Custom_PropIsKinematic) \
    X("TovixEngine.Rigidbody::get_freezeRotation", Rigidbody_Get_Custom_PropFreezeRotation) \
    X("TovixEngine.Rigidbody::set_freezeRotation", Rigidbody_Set_Custom_PropFreezeRotation) \
    X("TovixEngine.Rigidbody::get_constraints", Rigidbody_Get_Custom_PropConstraints) \
    X("TovixEngine.Rigidbody::set_constraints", Rigidbody_Set_Custom_PropConstraints) \
    X("TovixEngine.Rigidbody::get_collisionDetectionMode", Rigidbody_Get_Custom_PropCollisionDetectionMode) \
    X("TovixEngine.Rigidbody::set_collisionDetectionMode", Rigidbody_Set_Custom_PropCollisionDetectionMode) \
    X("TovixEngine.Rigidbody::INTERNAL_get_centerOfMass", Rigidbody_CUSTOM_INTERNAL_get_centerOfMass) \
    X("TovixEngine.Rigidbody::INTERNAL_set_centerOfMass", Rigidbody_CUSTOM_INTERNAL_set_centerOfMass) \
    X("TovixEngine.Rigidbody::INTERNAL_get_worldCenterOfMass", Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass) \
    X("TovixEngine.Rigidbody::INTERNAL_get_inertiaTensorRotation", Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation) \
    X("TovixEngine.Rigidbody::INTERNAL_set_inertiaTensorRotation", Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation) \
    X("TovixEngine.Rigidbody::INTERNAL_get_inertiaTensor", Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor) \
    X("TovixEngine.Rigidbody::INTERNAL_set_inertiaTensor", Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor) \
    X("TovixEngine.Rigidbody::get_detectCollisions", Rigidbody_Get_Custom_PropDetectCollisions) \
    X("TovixEngine.Rigidbody::set_detectCollisions", Rigidbody_Set_Custom_PropDetectCollisions) \
    X("TovixEngine.Rigidbody::get_useConeFriction", Rigidbody_Get_Custom_PropUseConeFriction) \
    X("TovixEngine.Rigidbody::set_useConeFriction", Rigidbody_Set_Custom_PropUseConeFriction) \
    X("TovixEngine.Rigidbody::INTERNAL_get_position", Rigidbody_CUSTOM_INTERNAL_get_position) \
    X("TovixEngine.Rigidbody::INTERNAL_set_position", Rigidbody_CUSTOM_INTERNAL_set_position) \
    X("TovixEngine.Rigidbody::INTERNAL_get_rotation", Rigidbody_CUSTOM_INTERNAL_get_rotation) \
    X("TovixEngine.Rigidbody::INTERNAL_set_rotation", Rigidbody_CUSTOM_INTERNAL_set_rotation) \
    X("TovixEngine.Rigidbody::get_interpolation", Rigidbody_Get_Custom_PropInterpolation) \
    X("TovixEngine.Rigidbody::set_interpolation", Rigidbody_Set_Custom_PropInterpolation) \
    X("TovixEngine.Rigidbody::get_solverIterationCount", Rigidbody_Get_Custom_PropSolverIterationCount) \
    X("TovixEngine.Rigidbody::set_solverIterationCount", Rigidbody_Set_Custom_PropSolverIterationCount) \
    X("TovixEngine.Rigidbody::get_sleepVelocity", Rigidbody_Get_Custom_PropSleepVelocity) \
    X("TovixEngine.Rigidbody::set_sleepVelocity", Rigidbody_Set_Custom_PropSleepVelocity) \
    X("TovixEngine.Rigidbody::get_sleepAngularVelocity", Rigidbody_Get_Custom_PropSleepAngularVelocity) \
    X("TovixEngine.Rigidbody::set_sleepAngularVelocity", Rigidbody_Set_Custom_PropSleepAngularVelocity) \
    X("TovixEngine.Rigidbody::get_maxAngularVelocity", Rigidbody_Get_Custom_PropMaxAngularVelocity) \
    X("TovixEngine.Rigidbody::set_maxAngularVelocity", Rigidbody_Set_Custom_PropMaxAngularVelocity) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_SetDensity", Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_AddForce", Rigidbody_CUSTOM_INTERNAL_CALL_AddForce) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce", Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_AddTorque", Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque", Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition", Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce", Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_ClosestPointOnBounds", Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_GetRelativePointVelocity", Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_GetPointVelocity", Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_MovePosition", Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_MoveRotation", Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_Sleep", Rigidbody_CUSTOM_INTERNAL_CALL_Sleep) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_IsSleeping", Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_WakeUp", Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_SweepTest", Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest) \
    X("TovixEngine.Rigidbody::INTERNAL_CALL_SweepTestAll", Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll)

// Expands the list into the registration code, including the RegisterRigidbodyBindingsTable called
// below. It has to come after the functions, whose names it uses, and before the list macro is
// undefined.
TOVIX_ICALL_TABLES(RigidbodyBindings, RIGIDBODYBINDINGS_ICALLS)
#undef RIGIDBODYBINDINGS_ICALLS
} // namespace

// Defined outside the unnamed namespace so that other code can call it; the table itself stays
// private to this source.
void PhysicsBindings::ExportRigidbodyBindings()
{
    // Until this has run, none of the entries above are registered.
    RegisterRigidbodyBindingsTable();
}
