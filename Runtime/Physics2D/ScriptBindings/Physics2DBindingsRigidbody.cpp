// Internal calls of Rigidbody2D: pose, velocities, mass properties, drag,
// flags and modes, sleep, forces and the point and vector conversions.
#include "Runtime/Physics2D/ScriptBindings/Physics2DBindings.h"

#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
using namespace Physics2DBindings;

// ---- Rigidbody2D

TOVIX_GET_RECORD(Rigidbody2D, position, Vector2f, o.GetPosition())
TOVIX_SET_RECORD(Rigidbody2D, position, Vector2f, o.SetPosition(value))
TOVIX_GET(Rigidbody2D, Rotation, "rotation", float, o.GetRotation())
TOVIX_SET(Rigidbody2D, Rotation, "rotation", float, o.SetRotation(value))

void Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition(Arg<Rigidbody2D> self, const Vector2f& position)
{
    // The name given here is the managed method's, without its class.
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_MovePosition");
    // The position passes through CheckValue before the body is resolved and moved; the text names
    // the script call concerned.
    CheckValue("Rigidbody2D.MovePosition", position);
    Self(self).MovePosition(position);
}

// The scalar counterpart of MovePosition, with the same order: thread, value, then body.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_MoveRotation(Arg<Rigidbody2D> self, float angle)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_MoveRotation");
    // The angle is a plain float, so it crosses by value and needs no INTERNAL record accessor.
    CheckValue("Rigidbody2D.MoveRotation", angle);
    Self(self).MoveRotation(angle);
}

// Records such as Vector2f use the RECORD macros and cross by reference, while floats, flags and
// enums use the plain ones. Where a setter has a limit, its last argument holds two statements:
// the range requirement first, then the store, so the order decides what reaches the body.
// Velocity, angular velocity and centre of mass each have their own limit. The world centre of
// mass has a getter only. Flags arrive as ScriptingBool and are compared with 0, so 1 and 2 both
// count as true.
TOVIX_GET_RECORD(Rigidbody2D, velocity, Vector2f, o.GetVelocity())
TOVIX_SET_RECORD(Rigidbody2D, velocity, Vector2f,
                 RequireFiniteWithin("Rigidbody2D.velocity", value, kMaxVelocity2D); o.SetVelocity(value))
TOVIX_GET(Rigidbody2D, AngularVelocity, "angularVelocity", float, o.GetAngularVelocity())
TOVIX_SET(Rigidbody2D, AngularVelocity, "angularVelocity", float,
          RequireFiniteWithin("Rigidbody2D.angularVelocity", value, kMaxAngularVelocity2D); o.SetAngularVelocity(value))
TOVIX_GET(Rigidbody2D, Mass, "mass", float, o.GetMass())
TOVIX_SET(Rigidbody2D, Mass, "mass", float, o.SetMass(value))
TOVIX_GET_RECORD(Rigidbody2D, centerOfMass, Vector2f, o.GetCenterOfMass())
TOVIX_SET_RECORD(Rigidbody2D, centerOfMass, Vector2f,
                 RequireFiniteWithin("Rigidbody2D.centerOfMass", value, kMaxExtent2D); o.SetCenterOfMass(value))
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
    // The sleep calls take no value, so the body is the only thing to resolve after the thread
    // macro.
    TOVIX_BINDING_MAIN_THREAD("IsSleeping");
    // ToScripting turns the native bool into the type the managed side expects.
    return ToScripting(Self(self).IsSleeping());
}

// The exact opposite of IsSleeping, read from the same state, so the two cannot disagree for an
// unchanged body.
ScriptingBool Rigidbody2D_CUSTOM_IsAwake(Arg<Rigidbody2D> self)
{
    TOVIX_BINDING_MAIN_THREAD("IsAwake");
    return ToScripting(!Self(self).IsSleeping());
}

// Sleep and WakeUp are the two directions of the one native setter SetSleeping.
void Rigidbody2D_CUSTOM_Sleep(Arg<Rigidbody2D> self)
{
    TOVIX_BINDING_MAIN_THREAD("Sleep");
    Self(self).SetSleeping(true);
}

// Passes false to the same setter; there is no separate wake method on the native side of this
// call.
void Rigidbody2D_CUSTOM_WakeUp(Arg<Rigidbody2D> self)
{
    TOVIX_BINDING_MAIN_THREAD("WakeUp");
    Self(self).SetSleeping(false);
}

// The three modes that follow the simulated flag cross as int and are cast to their native enums.
// The cast keeps the number as it is, so the managed and native enumerators must have equal
// values.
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
    // The force crosses by reference and the mode as an int.
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddForce");
    // The force has to be finite and within kMaxForce2D before it gets to the body. The same limit
    // serves whichever mode is passed.
    RequireFiniteWithin("Rigidbody2D.AddForce", force, kMaxForce2D);
    // ForceMode2D is cast from the script's number, so its values must match the managed enum's.
    Self(self).AddForce(force, ForceMode2D(mode));
}

// Differs from AddForce only in the native method it ends in and the name it reports; the limit
// and the order are the same.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddRelativeForce(Arg<Rigidbody2D> self, const Vector2f& force, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddRelativeForce");
    // The limit applies to the vector as the script gave it, before the body does anything with
    // it.
    RequireFiniteWithin("Rigidbody2D.AddRelativeForce", force, kMaxForce2D);
    Self(self).AddRelativeForce(force, ForceMode2D(mode));
}

// Takes two vectors of the same type, force first and position second; a swap would compile, so
// the order must follow the managed declaration.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition(Arg<Rigidbody2D> self, const Vector2f& force,
                                                         const Vector2f& position, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddForceAtPosition");
    // The two vectors are handled differently: the force is held to kMaxForce2D.
    RequireFiniteWithin("Rigidbody2D.AddForceAtPosition", force, kMaxForce2D);
    // The position goes through the general CheckValue, as in MovePosition, since a force limit
    // has no meaning for a place. Both tests come before the body is touched.
    CheckValue("Rigidbody2D.AddForceAtPosition", position);
    Self(self).AddForceAtPosition(force, position, ForceMode2D(mode));
}

// The torque and the mode are both plain values, so this call is bound without the INTERNAL_CALL
// form that the vector forces use.
void Rigidbody2D_CUSTOM_AddTorque(Arg<Rigidbody2D> self, float torque, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("AddTorque");
    // A torque is a signed scalar, so the range is written with both ends, from minus to plus
    // kMaxForce2D; the bound is shared with the forces.
    RequireFiniteInRange("Rigidbody2D.AddTorque", torque, -kMaxForce2D, kMaxForce2D);
    Self(self).AddTorque(torque, ForceMode2D(mode));
}

// Generates one conversion for each native method Name, with a Vector2f in and a Vector2f out.
// Name serves three times: in the function's name, in the text for the thread macro and as the
// Rigidbody2D method called. The result goes through the out reference because records are not
// returned by value in these calls. The repeated Rigidbody2D_CUSTOM_INTERNAL part belongs to the
// bound name and has to stay in step with the table below.
#define TOVIX_BODY_CONVERSION(Name)                                                                                \
    void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_##Name(Arg<Rigidbody2D> self,                \
                                                                             const Vector2f& value, Vector2f& out) \
    {                                                                                                              \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_" #Name);                             \
        out = Self(self).Name(value);                                                                              \
    }
// GetPoint, for instance, yields a function that calls Self(self).GetPoint(value) and writes its
// result to out. The two velocity forms fit the same macro because a point goes in and a velocity
// comes out, both as Vector2f. A further conversion of this shape needs a line here and an entry
// in the table.
TOVIX_BODY_CONVERSION(GetPoint)
TOVIX_BODY_CONVERSION(GetRelativePoint)
TOVIX_BODY_CONVERSION(GetVector)
TOVIX_BODY_CONVERSION(GetRelativeVector)
TOVIX_BODY_CONVERSION(GetPointVelocity)
TOVIX_BODY_CONVERSION(GetRelativePointVelocity)
#undef TOVIX_BODY_CONVERSION
} // namespace

// Three naming patterns meet here: INTERNAL_get_ and INTERNAL_set_ for records, get_ and set_ for
// plain properties, and the method's own name or INTERNAL_CALL_ for the methods. The native names
// come from the macros above, so changing a macro's second argument changes the name needed here.
// As the last entry also ends in a backslash, the empty line below it is part of the macro and
// keeps the next line out.
#define PHYSICS2D_RIGIDBODY_ICALLS(X) \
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

// The list macro is passed by name and expanded inside, so it may be undefined only after this
// line.
TOVIX_ICALL_TABLES(Rigidbody2DBindings, PHYSICS2D_RIGIDBODY_ICALLS)
#undef PHYSICS2D_RIGIDBODY_ICALLS

void Physics2DBindings::RegisterRigidbodyCalls()
{
    // The name is built from the first argument given to the table macro, so the two must change
    // together.
    RegisterRigidbody2DBindingsTable();
}
