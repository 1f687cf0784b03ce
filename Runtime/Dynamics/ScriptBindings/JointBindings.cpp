// Internal calls of TovixEngine.Joint and its hinge, spring, character and
// configurable joints: properties read from the joint and set through it.
#include "Runtime/Dynamics/ScriptBindings/PhysicsBindingSupport.h"
#include "Runtime/Dynamics/ScriptBindings/JointValueChecks.h"

#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"

using namespace PhysicsBindings;

namespace
{
// ---- Joint

MonoObject* Joint_Get_Custom_PropConnectedBody(Self<Tovix::Joint> self)
{
    // The thread guard comes before self is resolved, so a call on the wrong thread is caught
    // before the joint is touched. Its text is the managed method name without the class, the same
    // text that follows the double colon in JOINTBINDINGS_ICALLS, so renaming a call means
    // changing both places.
    TOVIX_BINDING_MAIN_THREAD("get_connectedBody");
    // Turns the managed handle into a native reference or raises. Because the result is a
    // reference and not a pointer, the code below has no null test and relies on control not
    // coming back here when there is no native joint.
    Tovix::Joint& o = GetRefOrRaise(self);
    // Takes just the instance ID out of the joint's reference to the body and lets WrapReference
    // find the managed object for that ID. The body itself is not dereferenced on this line.
    return WrapReference(o.GetConnectedBody().GetInstanceID());
}

// Runs the getter's path backwards, from managed object to instance ID to PPtr. The body arrives
// as a plain MonoObject pointer and not as a Self, because it is an argument and not the object
// the call is made on, so it does not pass through GetRefOrRaise.
void Joint_Set_Custom_PropConnectedBody(Self<Tovix::Joint> self, MonoObject* object)
{
    TOVIX_BINDING_MAIN_THREAD("set_connectedBody");
    Tovix::Joint& o = GetRefOrRaise(self);
    // Read after the joint has been resolved, so a call on a dead joint ends before the argument
    // is looked at.
    const int value = InstanceIDOf(object);
    // The PPtr is built from the number alone, so the joint receives a reference by ID and no raw
    // Rigidbody pointer is held in this function.
    o.SetConnectedBody(PPtr<Rigidbody>(value));
}

// Structs do not come back as a return value: the caller passes the address of its own Vector3f
// and this function fills it. If resolving self raises, the assignment is not reached and the
// caller's storage keeps what it held before.
void Joint_CUSTOM_INTERNAL_get_axis(Self<Tovix::Joint> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_axis");
    // Binding to a const reference limits a getter to const member functions, so a read cannot
    // call something that changes the joint by accident.
    const Tovix::Joint& o = GetRefOrRaise(self);
    *value = o.GetAxis();
}

// The steps are guard, resolve, copy, check, set, and their order matters. The check gives back
// nothing that is tested, so it can hold a value off only by leaving the function, which means it
// has to stay above SetAxis.
void Joint_CUSTOM_INTERNAL_set_axis(Self<Tovix::Joint> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_axis");
    Tovix::Joint& o = GetRefOrRaise(self);
    // The argument points into the caller's storage. Copying it once makes the vector that is
    // checked and the vector that is stored the same one; two separate reads of the pointer could
    // see different contents.
    const Vector3f value = *in;
    // The label names the class and property as a script writes them, not the INTERNAL_ entry
    // point, so it must follow the public property name. CheckValue also takes quaternions and
    // single floats further down.
    CheckValue("Joint.axis", value);
    // The vector goes on with the length it came with. An axis of (0, 2, 0) that gets past the
    // check reaches SetAxis as (0, 2, 0), so any normalising is the joint's own business.
    o.SetAxis(value);
}

// The script receives a copy of the anchor. Changing one component of that copy does nothing to
// the joint until the whole vector is sent back through the setter below.
void Joint_CUSTOM_INTERNAL_get_anchor(Self<Tovix::Joint> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_anchor");
    const Tovix::Joint& o = GetRefOrRaise(self);
    *value = o.GetAnchor();
}

void Joint_CUSTOM_INTERNAL_set_anchor(Self<Tovix::Joint> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_anchor");
    Tovix::Joint& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // Positions go through CheckAnchor, here and for connectedAnchor and
    // ConfigurableJoint.targetPosition, while axes and velocities go through CheckValue. A new
    // property that holds a position belongs with this group, so that one rule covers them all.
    CheckAnchor("Joint.anchor", value);
    o.SetAnchor(value);
}

// Reports what the joint returns for the connected side at the time of the call; this function
// does not consult the auto-configure flag to decide what to return.
void Joint_CUSTOM_INTERNAL_get_connectedAnchor(Self<Tovix::Joint> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_connectedAnchor");
    const Tovix::Joint& o = GetRefOrRaise(self);
    *value = o.GetConnectedAnchor();
}

void Joint_CUSTOM_INTERNAL_set_connectedAnchor(Self<Tovix::Joint> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_connectedAnchor");
    Tovix::Joint& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    CheckAnchor("Joint.connectedAnchor", value);
    // Neither reads nor changes the auto-configure flag. How an anchor given by hand and that flag
    // affect each other is settled inside the joint, so look there before changing the order in
    // which a script sets the two.
    o.SetConnectedAnchor(value);
}

ScriptingBool Joint_Get_Custom_PropAutoConfigureConnectedAnchor(Self<Tovix::Joint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_autoConfigureConnectedAnchor");
    const Tovix::Joint& o = GetRefOrRaise(self);
    // ToScripting turns the C++ bool into the type used at the managed boundary. Keeping bool out
    // of the signature means the call does not depend on both sides giving bool the same size.
    return ToScripting(o.GetAutoConfigureConnectedAnchor());
}

void Joint_Set_Custom_PropAutoConfigureConnectedAnchor(Self<Tovix::Joint> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_autoConfigureConnectedAnchor");
    Tovix::Joint& o = GetRefOrRaise(self);
    // Anything other than zero counts as true: 0 gives false, 1 gives true and so does 2. The
    // native setter therefore sees a proper bool whatever nonzero pattern the managed side sends.
    const bool value = in != 0;
    o.SetAutoConfigureConnectedAnchor(value);
}

// A float fits in the return value, so no out pointer is needed and the call is registered as
// plain get_breakForce. The INTERNAL_ prefix in the table marks the calls that pass a struct by
// pointer.
float Joint_Get_Custom_PropBreakForce(Self<Tovix::Joint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_breakForce");
    const Tovix::Joint& o = GetRefOrRaise(self);
    return o.GetBreakForce();
}

void Joint_Set_Custom_PropBreakForce(Self<Tovix::Joint> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_breakForce");
    Tovix::Joint& o = GetRefOrRaise(self);
    const float value = in;
    // Break force and break torque share CheckLimit, apart from the checks for stiffness and
    // distance. Changing that rule for one of them changes it for the other too.
    CheckLimit("Joint.breakForce", value);
    o.SetBreakForce(value);
}

float Joint_Get_Custom_PropBreakTorque(Self<Tovix::Joint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_breakTorque");
    const Tovix::Joint& o = GetRefOrRaise(self);
    return o.GetBreakTorque();
}

// Force and torque thresholds are set by separate calls, and this one passes on the torque alone.
// A script that wants to alter both has to make two calls, and the joint holds one new and one old
// value in between.
void Joint_Set_Custom_PropBreakTorque(Self<Tovix::Joint> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_breakTorque");
    Tovix::Joint& o = GetRefOrRaise(self);
    const float value = in;
    CheckLimit("Joint.breakTorque", value);
    o.SetBreakTorque(value);
}

// The answer comes from the joint alone; no collider or connected body is asked.
ScriptingBool Joint_Get_Custom_PropEnableCollision(Self<Tovix::Joint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_enableCollision");
    const Tovix::Joint& o = GetRefOrRaise(self);
    return ToScripting(o.GetEnableCollision());
}

// Uses the same zero test as the auto-configure setter, so the joint again receives a real bool
// and not the raw boundary value.
void Joint_Set_Custom_PropEnableCollision(Self<Tovix::Joint> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_enableCollision");
    Tovix::Joint& o = GetRefOrRaise(self);
    const bool value = in != 0;
    o.SetEnableCollision(value);
}

// ---- HingeJoint

void HingeJoint_CUSTOM_INTERNAL_get_motor(Self<Tovix::HingeJoint> self, MonoJointMotor* value)
{
    // The motor is the one record here that needs converting: the native motor and MonoJointMotor
    // are different types, so ToMonoMotor builds the managed form. A field added to the motor must
    // be added to both types and to the conversions in both directions. Limits and springs are
    // copied across as they are.
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_motor");
    *value = ToMonoMotor(GetRefOrRaise(self).GetMotor());
}

void HingeJoint_CUSTOM_INTERNAL_set_motor(Self<Tovix::HingeJoint> self, const MonoJointMotor* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_motor");
    Tovix::HingeJoint& o = GetRefOrRaise(self);
    CheckRecord("HingeJoint.motor", *value);
    o.SetMotor(FromMonoMotor(*value));
}

// JointLimits crosses the boundary without conversion, so the managed struct has to match the
// native one in field order and size. Adding or moving a field on one side alone would still
// compile and make scripts read the wrong values.
void HingeJoint_CUSTOM_INTERNAL_get_limits(Self<Tovix::HingeJoint> self, JointLimits* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_limits");
    const Tovix::HingeJoint& o = GetRefOrRaise(self);
    *value = o.GetLimits();
}

// Replaces the whole record in one call. A script that wants to change one field has to read the
// limits, edit its copy and write all of it back, otherwise the other fields are overwritten with
// whatever its struct holds.
void HingeJoint_CUSTOM_INTERNAL_set_limits(Self<Tovix::HingeJoint> self, const JointLimits* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_limits");
    Tovix::HingeJoint& o = GetRefOrRaise(self);
    const JointLimits value = *in;
    // CheckRecord gets the struct as a unit and is used for the limit, spring, drive and motor
    // records alike. A setter for a new record type needs a CheckRecord that accepts that type
    // before it will compile.
    CheckRecord("HingeJoint.limits", value);
    o.SetLimits(value);
}

// Here spring is a whole JointSpring record, while the property of the same name on SpringJoint is
// a single float. The two therefore differ in signature and in table name: INTERNAL_get_spring for
// the hinge, get_spring for the spring joint.
void HingeJoint_CUSTOM_INTERNAL_get_spring(Self<Tovix::HingeJoint> self, JointSpring* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_spring");
    const Tovix::HingeJoint& o = GetRefOrRaise(self);
    *value = o.GetSpring();
}

// Follows the limits setter step for step, with JointSpring as the record. Its layout must match
// the managed struct for the same reason, since nothing converts it on the way in.
void HingeJoint_CUSTOM_INTERNAL_set_spring(Self<Tovix::HingeJoint> self, const JointSpring* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_spring");
    Tovix::HingeJoint& o = GetRefOrRaise(self);
    const JointSpring value = *in;
    CheckRecord("HingeJoint.spring", value);
    o.SetSpring(value);
}

// The flag is separate from the motor record. Reading it says nothing about the motor's settings,
// and a script can read those through INTERNAL_get_motor whether the flag is on or off.
ScriptingBool HingeJoint_Get_Custom_PropUseMotor(Self<Tovix::HingeJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_useMotor");
    const Tovix::HingeJoint& o = GetRefOrRaise(self);
    return ToScripting(o.GetUseMotor());
}

// Passes on only the flag. No motor record is supplied with it, so the joint works from whichever
// motor it already holds.
void HingeJoint_Set_Custom_PropUseMotor(Self<Tovix::HingeJoint> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_useMotor");
    Tovix::HingeJoint& o = GetRefOrRaise(self);
    const bool value = in != 0;
    o.SetUseMotor(value);
}

ScriptingBool HingeJoint_Get_Custom_PropUseLimits(Self<Tovix::HingeJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_useLimits");
    const Tovix::HingeJoint& o = GetRefOrRaise(self);
    return ToScripting(o.GetUseLimits());
}

// Turning limits off with this call does not send or clear a JointLimits record; the record has
// its own setter. A script can thus fill in the limits first and switch them on afterwards, or the
// other way round.
void HingeJoint_Set_Custom_PropUseLimits(Self<Tovix::HingeJoint> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_useLimits");
    Tovix::HingeJoint& o = GetRefOrRaise(self);
    const bool value = in != 0;
    o.SetUseLimits(value);
}

ScriptingBool HingeJoint_Get_Custom_PropUseSpring(Self<Tovix::HingeJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_useSpring");
    const Tovix::HingeJoint& o = GetRefOrRaise(self);
    return ToScripting(o.GetUseSpring());
}

// Motor and spring flags are forwarded independently. This function does not look at useMotor, so
// any precedence between the two when both are on is decided in the native joint.
void HingeJoint_Set_Custom_PropUseSpring(Self<Tovix::HingeJoint> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_useSpring");
    Tovix::HingeJoint& o = GetRefOrRaise(self);
    const bool value = in != 0;
    o.SetUseSpring(value);
}

// Velocity is an output of the joint: the table has a get entry and no set entry for it. The value
// is asked for afresh on each call and nothing is cached here.
float HingeJoint_Get_Custom_PropVelocity(Self<Tovix::HingeJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_velocity");
    const Tovix::HingeJoint& o = GetRefOrRaise(self);
    return o.GetVelocity();
}

float HingeJoint_Get_Custom_PropAngle(Self<Tovix::HingeJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_angle");
    const Tovix::HingeJoint& o = GetRefOrRaise(self);
    // Like velocity, the angle has no setter in the table. It is returned in whatever unit the
    // joint reports, with no conversion on the way, so a change of unit in GetAngle would be seen
    // directly by scripts.
    return o.GetAngle();
}

// ---- SpringJoint

float SpringJoint_Get_Custom_PropSpring(Self<Tovix::SpringJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_spring");
    const Tovix::SpringJoint& o = GetRefOrRaise(self);
    // Returns a single number, not a JointSpring; the damper of this joint type is a property of
    // its own with its own pair of calls.
    return o.GetSpring();
}

void SpringJoint_Set_Custom_PropSpring(Self<Tovix::SpringJoint> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_spring");
    Tovix::SpringJoint& o = GetRefOrRaise(self);
    const float value = in;
    // CheckStiffness covers both the spring and the damper of this joint. It runs on the float
    // before the joint sees it, and the label is what tells the two properties apart.
    CheckStiffness("SpringJoint.spring", value);
    o.SetSpring(value);
}

float SpringJoint_Get_Custom_PropDamper(Self<Tovix::SpringJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_damper");
    const Tovix::SpringJoint& o = GetRefOrRaise(self);
    return o.GetDamper();
}

// Sends the damper without the spring. Code that tunes both makes two calls, and each value is
// checked by itself.
void SpringJoint_Set_Custom_PropDamper(Self<Tovix::SpringJoint> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_damper");
    Tovix::SpringJoint& o = GetRefOrRaise(self);
    const float value = in;
    CheckStiffness("SpringJoint.damper", value);
    o.SetDamper(value);
}

// The minimum is read on its own; no comparison with the maximum is made here, so the pair a
// script sees is just what the joint holds.
float SpringJoint_Get_Custom_PropMinDistance(Self<Tovix::SpringJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_minDistance");
    const Tovix::SpringJoint& o = GetRefOrRaise(self);
    return o.GetMinDistance();
}

void SpringJoint_Set_Custom_PropMinDistance(Self<Tovix::SpringJoint> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_minDistance");
    Tovix::SpringJoint& o = GetRefOrRaise(self);
    const float value = in;
    // The check gets the new minimum and nothing else. If the maximum is 3 and a script sets the
    // minimum to 5, the 5 is judged alone and not against the 3. This lets a script move both ends
    // in either order, at the price of a passing state where they cross.
    CheckDistance("SpringJoint.minDistance", value);
    o.SetMinDistance(value);
}

float SpringJoint_Get_Custom_PropMaxDistance(Self<Tovix::SpringJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_maxDistance");
    const Tovix::SpringJoint& o = GetRefOrRaise(self);
    return o.GetMaxDistance();
}

void SpringJoint_Set_Custom_PropMaxDistance(Self<Tovix::SpringJoint> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_maxDistance");
    Tovix::SpringJoint& o = GetRefOrRaise(self);
    const float value = in;
    // Uses the same rule as the minimum and as ConfigurableJoint.projectionDistance, so a change
    // to CheckDistance reaches all three properties.
    CheckDistance("SpringJoint.maxDistance", value);
    o.SetMaxDistance(value);
}

// ---- CharacterJoint

void CharacterJoint_CUSTOM_INTERNAL_get_swingAxis(Self<Tovix::CharacterJoint> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_swingAxis");
    const Tovix::CharacterJoint& o = GetRefOrRaise(self);
    *value = o.GetSwingAxis();
}

// Covers the swing axis alone. The table has no axis entry for CharacterJoint, because the axis
// calls are registered on Joint; a script that sets up both directions uses one call from each
// class.
void CharacterJoint_CUSTOM_INTERNAL_set_swingAxis(Self<Tovix::CharacterJoint> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_swingAxis");
    Tovix::CharacterJoint& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // Takes the Vector3f form of the check, as Joint.axis does. The check sees this vector by
    // itself, so nothing here compares its direction with the joint's main axis.
    CheckValue("CharacterJoint.swingAxis", value);
    o.SetSwingAxis(value);
}

// SoftJointLimit is copied out field for field with no conversion. The twist, swing, linear and
// angular limits below all use this type, so a change to its layout has to be matched on the
// managed side for all of them at once.
void CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit(Self<Tovix::CharacterJoint> self, SoftJointLimit* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_lowTwistLimit");
    const Tovix::CharacterJoint& o = GetRefOrRaise(self);
    *value = o.GetLowTwistLimit();
}

// Low and high twist limits are separate records with separate setters. This call sees just the
// low one, so whatever relation the two must keep cannot be settled here.
void CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit(Self<Tovix::CharacterJoint> self, const SoftJointLimit* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_lowTwistLimit");
    Tovix::CharacterJoint& o = GetRefOrRaise(self);
    const SoftJointLimit value = *in;
    CheckRecord("CharacterJoint.lowTwistLimit", value);
    o.SetLowTwistLimit(value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit(Self<Tovix::CharacterJoint> self, SoftJointLimit* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_highTwistLimit");
    const Tovix::CharacterJoint& o = GetRefOrRaise(self);
    *value = o.GetHighTwistLimit();
}

// The counterpart of the low twist setter. Changing the range takes two calls, and the joint holds
// one old and one new end between them.
void CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit(Self<Tovix::CharacterJoint> self, const SoftJointLimit* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_highTwistLimit");
    Tovix::CharacterJoint& o = GetRefOrRaise(self);
    const SoftJointLimit value = *in;
    CheckRecord("CharacterJoint.highTwistLimit", value);
    o.SetHighTwistLimit(value);
}

// All four limits of this joint have the same type, so a getter wired to the wrong member would
// still compile. When copying one of these functions, change the guard text, the member call and
// the table entry together.
void CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit(Self<Tovix::CharacterJoint> self, SoftJointLimit* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_swing1Limit");
    const Tovix::CharacterJoint& o = GetRefOrRaise(self);
    *value = o.GetSwing1Limit();
}

void CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit(Self<Tovix::CharacterJoint> self, const SoftJointLimit* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_swing1Limit");
    Tovix::CharacterJoint& o = GetRefOrRaise(self);
    const SoftJointLimit value = *in;
    // The label is the only part of the check that tells swing1 from swing2 or from the twist
    // limits, since the record type is the same for all four.
    CheckRecord("CharacterJoint.swing1Limit", value);
    o.SetSwing1Limit(value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit(Self<Tovix::CharacterJoint> self, SoftJointLimit* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_swing2Limit");
    const Tovix::CharacterJoint& o = GetRefOrRaise(self);
    *value = o.GetSwing2Limit();
}

// Stands apart from swing1: a script that wants the same limit on both swings has to send the
// record twice.
void CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit(Self<Tovix::CharacterJoint> self, const SoftJointLimit* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_swing2Limit");
    Tovix::CharacterJoint& o = GetRefOrRaise(self);
    const SoftJointLimit value = *in;
    CheckRecord("CharacterJoint.swing2Limit", value);
    o.SetSwing2Limit(value);
}

// The quaternion is written through a pointer to the caller's storage, in the same way as the
// vectors, because it is a struct and not a single number.
void CharacterJoint_CUSTOM_INTERNAL_get_targetRotation(Self<Tovix::CharacterJoint> self, Quaternionf* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_targetRotation");
    const Tovix::CharacterJoint& o = GetRefOrRaise(self);
    *value = o.GetTargetRotation();
}

void CharacterJoint_CUSTOM_INTERNAL_set_targetRotation(Self<Tovix::CharacterJoint> self, const Quaternionf* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_targetRotation");
    Tovix::CharacterJoint& o = GetRefOrRaise(self);
    const Quaternionf value = *in;
    // Uses the quaternion form of CheckValue, so all components are passed as one value and not
    // checked by separate calls.
    CheckValue("CharacterJoint.targetRotation", value);
    // The rotation is forwarded with the components the script gave. This function does no
    // normalising, so the length of the quaternion after the check is the length the joint
    // receives.
    o.SetTargetRotation(value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(Self<Tovix::CharacterJoint> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_targetAngularVelocity");
    const Tovix::CharacterJoint& o = GetRefOrRaise(self);
    *value = o.GetTargetAngularVelocity();
}

// The target velocity is independent of the target rotation in this call: setting one neither
// reads nor resets the other.
void CharacterJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(Self<Tovix::CharacterJoint> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_targetAngularVelocity");
    Tovix::CharacterJoint& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    CheckValue("CharacterJoint.targetAngularVelocity", value);
    o.SetTargetAngularVelocity(value);
}

// This joint type has one drive for all rotation. ConfigurableJoint splits the same job into
// angularXDrive, angularYZDrive and slerpDrive, so settings do not map one to one between the two
// classes.
void CharacterJoint_CUSTOM_INTERNAL_get_rotationDrive(Self<Tovix::CharacterJoint> self, JointDrive* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_rotationDrive");
    const Tovix::CharacterJoint& o = GetRefOrRaise(self);
    *value = o.GetRotationDrive();
}

// Replaces the complete JointDrive. To change a single field, a script reads the drive, edits the
// copy and sends it back through here.
void CharacterJoint_CUSTOM_INTERNAL_set_rotationDrive(Self<Tovix::CharacterJoint> self, const JointDrive* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_rotationDrive");
    Tovix::CharacterJoint& o = GetRefOrRaise(self);
    const JointDrive value = *in;
    CheckRecord("CharacterJoint.rotationDrive", value);
    o.SetRotationDrive(value);
}

// ---- ConfigurableJoint

void ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis(Self<Tovix::ConfigurableJoint> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_secondaryAxis");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetSecondaryAxis();
}

// Plays the part for this class that swingAxis plays for CharacterJoint and uses the same check.
// The main axis is again set through the calls registered on Joint.
void ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis(Self<Tovix::ConfigurableJoint> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_secondaryAxis");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    CheckValue("ConfigurableJoint.secondaryAxis", value);
    o.SetSecondaryAxis(value);
}

// The motion setting crosses the boundary as a plain int. The managed enum and the native one must
// therefore give each setting the same number; renumbering one side compiles without complaint and
// silently changes what existing scripts mean.
int ConfigurableJoint_Get_Custom_PropXMotion(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_xMotion");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return o.GetXMotion();
}

// Each linear axis has its own pair of calls. Setting x here sends nothing for y or z, so freeing
// or locking all three takes three calls.
void ConfigurableJoint_Set_Custom_PropXMotion(Self<Tovix::ConfigurableJoint> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_xMotion");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const int value = in;
    o.SetXMotion(value);
}

int ConfigurableJoint_Get_Custom_PropYMotion(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_yMotion");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return o.GetYMotion();
}

// Forwards to SetYMotion. The three linear setters have identical signatures, so the compiler
// cannot tell when one is registered under another axis; the table entry and the member call have
// to agree by hand.
void ConfigurableJoint_Set_Custom_PropYMotion(Self<Tovix::ConfigurableJoint> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_yMotion");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const int value = in;
    o.SetYMotion(value);
}

int ConfigurableJoint_Get_Custom_PropZMotion(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_zMotion");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return o.GetZMotion();
}

// Completes the linear group. The linear limit below is one record for the whole joint, although
// the motion settings are kept per axis.
void ConfigurableJoint_Set_Custom_PropZMotion(Self<Tovix::ConfigurableJoint> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_zMotion");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const int value = in;
    o.SetZMotion(value);
}

// The angular settings use the same int form as the linear ones but are stored through different
// members, so a change to linear x leaves angular x as it was.
int ConfigurableJoint_Get_Custom_PropAngularXMotion(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_angularXMotion");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return o.GetAngularXMotion();
}

void ConfigurableJoint_Set_Custom_PropAngularXMotion(Self<Tovix::ConfigurableJoint> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_angularXMotion");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const int value = in;
    o.SetAngularXMotion(value);
}

// Angular Y and Z have separate motion settings, although their drive, angularYZDrive, is shared.
// Code that treats Y and Z as one axis must still set the motion twice.
int ConfigurableJoint_Get_Custom_PropAngularYMotion(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_angularYMotion");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return o.GetAngularYMotion();
}

void ConfigurableJoint_Set_Custom_PropAngularYMotion(Self<Tovix::ConfigurableJoint> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_angularYMotion");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const int value = in;
    o.SetAngularYMotion(value);
}

int ConfigurableJoint_Get_Custom_PropAngularZMotion(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_angularZMotion");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return o.GetAngularZMotion();
}

// The last of the six motion setters. All six take an int, so any change to the numbering of the
// motion settings affects the whole group.
void ConfigurableJoint_Set_Custom_PropAngularZMotion(Self<Tovix::ConfigurableJoint> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_angularZMotion");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const int value = in;
    o.SetAngularZMotion(value);
}

// The table holds a single linear limit, in contrast to the angular side, where X has a low and a
// high limit and Y and Z have one each.
void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit(Self<Tovix::ConfigurableJoint> self, SoftJointLimit* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_linearLimit");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetLinearLimit();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit(Self<Tovix::ConfigurableJoint> self, const SoftJointLimit* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_linearLimit");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const SoftJointLimit value = *in;
    // The shared SoftJointLimit is checked with the same call here as for the angular limits. The
    // record itself does not say whether it describes a linear or an angular limit; only the label
    // and the member it is passed to do.
    CheckRecord("ConfigurableJoint.linearLimit", value);
    o.SetLinearLimit(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit(Self<Tovix::ConfigurableJoint> self, SoftJointLimit* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_lowAngularXLimit");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetLowAngularXLimit();
}

// X is the angular axis with two separate ends, each a full record. As with CharacterJoint's twist
// limits, the check here is given one end and does not compare it with the other.
void ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit(Self<Tovix::ConfigurableJoint> self, const SoftJointLimit* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_lowAngularXLimit");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const SoftJointLimit value = *in;
    CheckRecord("ConfigurableJoint.lowAngularXLimit", value);
    o.SetLowAngularXLimit(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit(Self<Tovix::ConfigurableJoint> self, SoftJointLimit* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_highAngularXLimit");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetHighAngularXLimit();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit(Self<Tovix::ConfigurableJoint> self, const SoftJointLimit* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_highAngularXLimit");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const SoftJointLimit value = *in;
    // Judges the high end alone. A script that shifts the whole range passes through a state with
    // one old and one new end, so a rule that rejected crossed ends at this point would make the
    // order of the two calls matter.
    CheckRecord("ConfigurableJoint.highAngularXLimit", value);
    o.SetHighAngularXLimit(value);
}

// Y has one limit record and no low and high pair, so there is a single call for the axis in each
// direction.
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit(Self<Tovix::ConfigurableJoint> self, SoftJointLimit* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_angularYLimit");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetAngularYLimit();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit(Self<Tovix::ConfigurableJoint> self, const SoftJointLimit* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_angularYLimit");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const SoftJointLimit value = *in;
    CheckRecord("ConfigurableJoint.angularYLimit", value);
    o.SetAngularYLimit(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit(Self<Tovix::ConfigurableJoint> self, SoftJointLimit* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_angularZLimit");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetAngularZLimit();
}

// Z mirrors Y but is stored separately. Giving both axes the same limit takes two calls, unlike
// the drive that they share.
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit(Self<Tovix::ConfigurableJoint> self, const SoftJointLimit* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_angularZLimit");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const SoftJointLimit value = *in;
    CheckRecord("ConfigurableJoint.angularZLimit", value);
    o.SetAngularZLimit(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition(Self<Tovix::ConfigurableJoint> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_targetPosition");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetTargetPosition();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition(Self<Tovix::ConfigurableJoint> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_targetPosition");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // The target position is a place and not a direction, so it takes the anchor check. The target
    // velocity just below goes through CheckValue instead.
    CheckAnchor("ConfigurableJoint.targetPosition", value);
    o.SetTargetPosition(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity(Self<Tovix::ConfigurableJoint> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_targetVelocity");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetTargetVelocity();
}

// Sends the velocity target without touching the position target or the drives. How strongly the
// joint pursues either one depends on settings made through the other calls.
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity(Self<Tovix::ConfigurableJoint> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_targetVelocity");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    CheckValue("ConfigurableJoint.targetVelocity", value);
    o.SetTargetVelocity(value);
}

// Drives are kept per linear axis, one JointDrive each. Like the limits, the struct is copied out
// unconverted, so its layout must match the managed struct.
void ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive(Self<Tovix::ConfigurableJoint> self, JointDrive* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_xDrive");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetXDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive(Self<Tovix::ConfigurableJoint> self, const JointDrive* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_xDrive");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    // Copying before checking matters more for a record of several fields: a change to the
    // caller's struct halfway through could otherwise leave the joint with a mix that was never
    // checked as a whole.
    const JointDrive value = *in;
    CheckRecord("ConfigurableJoint.xDrive", value);
    o.SetXDrive(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive(Self<Tovix::ConfigurableJoint> self, JointDrive* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_yDrive");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetYDrive();
}

// Takes the same type and the same check as xDrive. Applying one drive to every linear axis means
// sending the record three times, once for each axis.
void ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive(Self<Tovix::ConfigurableJoint> self, const JointDrive* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_yDrive");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const JointDrive value = *in;
    CheckRecord("ConfigurableJoint.yDrive", value);
    o.SetYDrive(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive(Self<Tovix::ConfigurableJoint> self, JointDrive* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_zDrive");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetZDrive();
}

// The last of the linear drives; the rotational drives further down use the same JointDrive type
// but their own members.
void ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive(Self<Tovix::ConfigurableJoint> self, const JointDrive* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_zDrive");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const JointDrive value = *in;
    CheckRecord("ConfigurableJoint.zDrive", value);
    o.SetZDrive(value);
}

// CharacterJoint has a property of the same name, and each class registers its own pair of calls.
// Self is typed by joint class, so one pair cannot stand in for the other.
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation(Self<Tovix::ConfigurableJoint> self, Quaternionf* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_targetRotation");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetTargetRotation();
}

// Copies the whole quaternion, checks that copy and stores it, which keeps the four components
// from one moment together. As for CharacterJoint, no normalising is done here.
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation(Self<Tovix::ConfigurableJoint> self, const Quaternionf* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_targetRotation");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const Quaternionf value = *in;
    CheckValue("ConfigurableJoint.targetRotation", value);
    o.SetTargetRotation(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(Self<Tovix::ConfigurableJoint> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_targetAngularVelocity");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetTargetAngularVelocity();
}

// Angular counterpart of targetVelocity, and checked by the same rule. The two are stored by
// separate members, so clearing all motion targets takes both calls.
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(Self<Tovix::ConfigurableJoint> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_targetAngularVelocity");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    CheckValue("ConfigurableJoint.targetAngularVelocity", value);
    o.SetTargetAngularVelocity(value);
}

// The mode is an int with the same need for matching numbers on both sides as the motion settings.
// It is read on its own and does not tell the script how the drives are filled in.
int ConfigurableJoint_Get_Custom_PropRotationDriveMode(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_rotationDriveMode");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return o.GetRotationDriveMode();
}

void ConfigurableJoint_Set_Custom_PropRotationDriveMode(Self<Tovix::ConfigurableJoint> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_rotationDriveMode");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const int value = in;
    // Changes the mode and nothing else; no drive is sent or reset with it. A script may fill in
    // the drives before or after choosing the mode.
    o.SetRotationDriveMode(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive(Self<Tovix::ConfigurableJoint> self, JointDrive* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_angularXDrive");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetAngularXDrive();
}

// Sets the drive for angular X without looking at rotationDriveMode. Whether the drive has any
// effect under the current mode is decided by the joint, not refused here.
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive(Self<Tovix::ConfigurableJoint> self, const JointDrive* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_angularXDrive");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const JointDrive value = *in;
    CheckRecord("ConfigurableJoint.angularXDrive", value);
    o.SetAngularXDrive(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive(Self<Tovix::ConfigurableJoint> self, JointDrive* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_angularYZDrive");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetAngularYZDrive();
}

// One record serves both Y and Z, so different drive settings for these two axes cannot be
// expressed through this call, even though their motions and limits are separate.
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive(Self<Tovix::ConfigurableJoint> self, const JointDrive* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_angularYZDrive");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const JointDrive value = *in;
    CheckRecord("ConfigurableJoint.angularYZDrive", value);
    o.SetAngularYZDrive(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive(Self<Tovix::ConfigurableJoint> self, JointDrive* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_slerpDrive");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    *value = o.GetSlerpDrive();
}

// The third rotational drive. It is accepted whatever the mode is, so setting it does not switch
// the joint over to it; that takes a call to set_rotationDriveMode.
void ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive(Self<Tovix::ConfigurableJoint> self, const JointDrive* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_slerpDrive");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const JointDrive value = *in;
    CheckRecord("ConfigurableJoint.slerpDrive", value);
    o.SetSlerpDrive(value);
}

// Another enum carried as an int, numbered apart from the motion settings and the rotation drive
// mode. A value valid for one of them need not mean anything for another.
int ConfigurableJoint_Get_Custom_PropProjectionMode(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_projectionMode");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return o.GetProjectionMode();
}

void ConfigurableJoint_Set_Custom_PropProjectionMode(Self<Tovix::ConfigurableJoint> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_projectionMode");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const int value = in;
    o.SetProjectionMode(value);
}

// The distance and the angle for projection are plain floats with calls of their own, and reading
// them does not depend on the projection mode.
float ConfigurableJoint_Get_Custom_PropProjectionDistance(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_projectionDistance");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return o.GetProjectionDistance();
}

void ConfigurableJoint_Set_Custom_PropProjectionDistance(Self<Tovix::ConfigurableJoint> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_projectionDistance");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const float value = in;
    // Shares the rule of SpringJoint's minimum and maximum distance. The angle below is not a
    // length and goes through CheckValue.
    CheckDistance("ConfigurableJoint.projectionDistance", value);
    o.SetProjectionDistance(value);
}

float ConfigurableJoint_Get_Custom_PropProjectionAngle(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_projectionAngle");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return o.GetProjectionAngle();
}

void ConfigurableJoint_Set_Custom_PropProjectionAngle(Self<Tovix::ConfigurableJoint> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_projectionAngle");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const float value = in;
    CheckValue("ConfigurableJoint.projectionAngle", value);
    // The angle is stored in the unit in which it arrives. The getter does not convert either, so
    // a value written here and read back passes through no scaling in the bindings.
    o.SetProjectionAngle(value);
}

// Reports only which frame the flag selects. The axis and anchor getters hand over what the joint
// returns, without converting between frames to suit this flag.
ScriptingBool ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_configuredInWorldSpace");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return ToScripting(o.GetConfiguredInWorldSpace());
}

void ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace(Self<Tovix::ConfigurableJoint> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_configuredInWorldSpace");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const bool value = in != 0;
    // Passes on the flag alone. Axes and anchors already given are neither resent nor converted in
    // this function, so the joint has to deal with any change of frame itself.
    o.SetConfiguredInWorldSpace(value);
}

ScriptingBool ConfigurableJoint_Get_Custom_PropSwapBodies(Self<Tovix::ConfigurableJoint> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_swapBodies");
    const Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    return ToScripting(o.GetSwapBodies());
}

// The flag does not exchange anything on this side: the connected body reference is neither read
// nor rewritten here, and connectedBody keeps its own calls.
void ConfigurableJoint_Set_Custom_PropSwapBodies(Self<Tovix::ConfigurableJoint> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_swapBodies");
    Tovix::ConfigurableJoint& o = GetRefOrRaise(self);
    const bool value = in != 0;
    o.SetSwapBodies(value);
}


// One list pairs each managed method name with the function that serves it, so name and address
// cannot drift into separate tables. A new binding needs an entry here, or scripts cannot reach
// it. The names are plain strings that the compiler does not check against the managed classes.
// Each entry but the last ends in a backslash, so adding one at the end means giving the present
// last entry a backslash as well.
#define JOINTBINDINGS_ICALLS(X) \
    X("TovixEngine.Joint::get_connectedBody", Joint_Get_Custom_PropConnectedBody) \
    X("TovixEngine.Joint::set_connectedBody", Joint_Set_Custom_PropConnectedBody) \
    X("TovixEngine.Joint::INTERNAL_get_axis", Joint_CUSTOM_INTERNAL_get_axis) \
    X("TovixEngine.Joint::INTERNAL_set_axis", Joint_CUSTOM_INTERNAL_set_axis) \
    X("TovixEngine.Joint::INTERNAL_get_anchor", Joint_CUSTOM_INTERNAL_get_anchor) \
    X("TovixEngine.Joint::INTERNAL_set_anchor", Joint_CUSTOM_INTERNAL_set_anchor) \
    X("TovixEngine.Joint::INTERNAL_get_connectedAnchor", Joint_CUSTOM_INTERNAL_get_connectedAnchor) \
    X("TovixEngine.Joint::INTERNAL_set_connectedAnchor", Joint_CUSTOM_INTERNAL_set_connectedAnchor) \
    X("TovixEngine.Joint::get_autoConfigureConnectedAnchor", Joint_Get_Custom_PropAutoConfigureConnectedAnchor) \
    X("TovixEngine.Joint::set_autoConfigureConnectedAnchor", Joint_Set_Custom_PropAutoConfigureConnectedAnchor) \
    X("TovixEngine.Joint::get_breakForce", Joint_Get_Custom_PropBreakForce) \
    X("TovixEngine.Joint::set_breakForce", Joint_Set_Custom_PropBreakForce) \
    X("TovixEngine.Joint::get_breakTorque", Joint_Get_Custom_PropBreakTorque) \
    X("TovixEngine.Joint::set_breakTorque", Joint_Set_Custom_PropBreakTorque) \
    X("TovixEngine.Joint::get_enableCollision", Joint_Get_Custom_PropEnableCollision) \
    X("TovixEngine.Joint::set_enableCollision", Joint_Set_Custom_PropEnableCollision) \
    X("TovixEngine.HingeJoint::INTERNAL_get_motor", HingeJoint_CUSTOM_INTERNAL_get_motor) \
    X("TovixEngine.HingeJoint::INTERNAL_set_motor", HingeJoint_CUSTOM_INTERNAL_set_motor) \
    X("TovixEngine.HingeJoint::INTERNAL_get_limits", HingeJoint_CUSTOM_INTERNAL_get_limits) \
    X("TovixEngine.HingeJoint::INTERNAL_set_limits", HingeJoint_CUSTOM_INTERNAL_set_limits) \
    X("TovixEngine.HingeJoint::INTERNAL_get_spring", HingeJoint_CUSTOM_INTERNAL_get_spring) \
    X("TovixEngine.HingeJoint::INTERNAL_set_spring", HingeJoint_CUSTOM_INTERNAL_set_spring) \
    X("TovixEngine.HingeJoint::get_useMotor", HingeJoint_Get_Custom_PropUseMotor) \
    X("TovixEngine.HingeJoint::set_useMotor", HingeJoint_Set_Custom_PropUseMotor) \
    X("TovixEngine.HingeJoint::get_useLimits", HingeJoint_Get_Custom_PropUseLimits) \
    X("TovixEngine.HingeJoint::set_useLimits", HingeJoint_Set_Custom_PropUseLimits) \
    X("TovixEngine.HingeJoint::get_useSpring", HingeJoint_Get_Custom_PropUseSpring) \
    X("TovixEngine.HingeJoint::set_useSpring", HingeJoint_Set_Custom_PropUseSpring) \
    X("TovixEngine.HingeJoint::get_velocity", HingeJoint_Get_Custom_PropVelocity) \
    X("TovixEngine.HingeJoint::get_angle", HingeJoint_Get_Custom_PropAngle) \
    X("TovixEngine.SpringJoint::get_spring", SpringJoint_Get_Custom_PropSpring) \
    X("TovixEngine.SpringJoint::set_spring", SpringJoint_Set_Custom_PropSpring) \
    X("TovixEngine.SpringJoint::get_damper", SpringJoint_Get_Custom_PropDamper) \
    X("TovixEngine.SpringJoint::set_damper", SpringJoint_Set_Custom_PropDamper) \
    X("TovixEngine.SpringJoint::get_minDistance", SpringJoint_Get_Custom_PropMinDistance) \
    X("TovixEngine.SpringJoint::set_minDistance", SpringJoint_Set_Custom_PropMinDistance) \
    X("TovixEngine.SpringJoint::get_maxDistance", SpringJoint_Get_Custom_PropMaxDistance) \
    X("TovixEngine.SpringJoint::set_maxDistance", SpringJoint_Set_Custom_PropMaxDistance) \
    X("TovixEngine.CharacterJoint::INTERNAL_get_swingAxis", CharacterJoint_CUSTOM_INTERNAL_get_swingAxis) \
    X("TovixEngine.CharacterJoint::INTERNAL_set_swingAxis", CharacterJoint_CUSTOM_INTERNAL_set_swingAxis) \
    X("TovixEngine.CharacterJoint::INTERNAL_get_lowTwistLimit", CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit) \
    X("TovixEngine.CharacterJoint::INTERNAL_set_lowTwistLimit", CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit) \
    X("TovixEngine.CharacterJoint::INTERNAL_get_highTwistLimit", CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit) \
    X("TovixEngine.CharacterJoint::INTERNAL_set_highTwistLimit", CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit) \
    X("TovixEngine.CharacterJoint::INTERNAL_get_swing1Limit", CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit) \
    X("TovixEngine.CharacterJoint::INTERNAL_set_swing1Limit", CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit) \
    X("TovixEngine.CharacterJoint::INTERNAL_get_swing2Limit", CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit) \
    X("TovixEngine.CharacterJoint::INTERNAL_set_swing2Limit", CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit) \
    X("TovixEngine.CharacterJoint::INTERNAL_get_targetRotation", CharacterJoint_CUSTOM_INTERNAL_get_targetRotation) \
    X("TovixEngine.CharacterJoint::INTERNAL_set_targetRotation", CharacterJoint_CUSTOM_INTERNAL_set_targetRotation) \
    X("TovixEngine.CharacterJoint::INTERNAL_get_targetAngularVelocity", CharacterJoint_CUSTOM_INTERNAL_get_targetAngularVelocity) \
    X("TovixEngine.CharacterJoint::INTERNAL_set_targetAngularVelocity", CharacterJoint_CUSTOM_INTERNAL_set_targetAngularVelocity) \
    X("TovixEngine.CharacterJoint::INTERNAL_get_rotationDrive", CharacterJoint_CUSTOM_INTERNAL_get_rotationDrive) \
    X("TovixEngine.CharacterJoint::INTERNAL_set_rotationDrive", CharacterJoint_CUSTOM_INTERNAL_set_rotationDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_secondaryAxis", ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_secondaryAxis", ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis) \
    X("TovixEngine.ConfigurableJoint::get_xMotion", ConfigurableJoint_Get_Custom_PropXMotion) \
    X("TovixEngine.ConfigurableJoint::set_xMotion", ConfigurableJoint_Set_Custom_PropXMotion) \
    X("TovixEngine.ConfigurableJoint::get_yMotion", ConfigurableJoint_Get_Custom_PropYMotion) \
    X("TovixEngine.ConfigurableJoint::set_yMotion", ConfigurableJoint_Set_Custom_PropYMotion) \
    X("TovixEngine.ConfigurableJoint::get_zMotion", ConfigurableJoint_Get_Custom_PropZMotion) \
    X("TovixEngine.ConfigurableJoint::set_zMotion", ConfigurableJoint_Set_Custom_PropZMotion) \
    X("TovixEngine.ConfigurableJoint::get_angularXMotion", ConfigurableJoint_Get_Custom_PropAngularXMotion) \
    X("TovixEngine.ConfigurableJoint::set_angularXMotion", ConfigurableJoint_Set_Custom_PropAngularXMotion) \
    X("TovixEngine.ConfigurableJoint::get_angularYMotion", ConfigurableJoint_Get_Custom_PropAngularYMotion) \
    X("TovixEngine.ConfigurableJoint::set_angularYMotion", ConfigurableJoint_Set_Custom_PropAngularYMotion) \
    X("TovixEngine.ConfigurableJoint::get_angularZMotion", ConfigurableJoint_Get_Custom_PropAngularZMotion) \
    X("TovixEngine.ConfigurableJoint::set_angularZMotion", ConfigurableJoint_Set_Custom_PropAngularZMotion) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_linearLimit", ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_linearLimit", ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_lowAngularXLimit", ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_lowAngularXLimit", ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_highAngularXLimit", ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_highAngularXLimit", ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_angularYLimit", ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_angularYLimit", ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_angularZLimit", ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_angularZLimit", ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_targetPosition", ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_targetPosition", ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_targetVelocity", ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_targetVelocity", ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_xDrive", ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_xDrive", ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_yDrive", ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_yDrive", ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_zDrive", ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_zDrive", ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_targetRotation", ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_targetRotation", ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_targetAngularVelocity", ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_targetAngularVelocity", ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity) \
    X("TovixEngine.ConfigurableJoint::get_rotationDriveMode", ConfigurableJoint_Get_Custom_PropRotationDriveMode) \
    X("TovixEngine.ConfigurableJoint::set_rotationDriveMode", ConfigurableJoint_Set_Custom_PropRotationDriveMode) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_angularXDrive", ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_angularXDrive", ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_angularYZDrive", ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_angularYZDrive", ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_get_slerpDrive", ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive) \
    X("TovixEngine.ConfigurableJoint::INTERNAL_set_slerpDrive", ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive) \
    X("TovixEngine.ConfigurableJoint::get_projectionMode", ConfigurableJoint_Get_Custom_PropProjectionMode) \
    X("TovixEngine.ConfigurableJoint::set_projectionMode", ConfigurableJoint_Set_Custom_PropProjectionMode) \
    X("TovixEngine.ConfigurableJoint::get_projectionDistance", ConfigurableJoint_Get_Custom_PropProjectionDistance) \
    X("TovixEngine.ConfigurableJoint::set_projectionDistance", ConfigurableJoint_Set_Custom_PropProjectionDistance) \
    X("TovixEngine.ConfigurableJoint::get_projectionAngle", ConfigurableJoint_Get_Custom_PropProjectionAngle) \
    X("TovixEngine.ConfigurableJoint::set_projectionAngle", ConfigurableJoint_Set_Custom_PropProjectionAngle) \
    X("TovixEngine.ConfigurableJoint::get_configuredInWorldSpace", ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace) \
    X("TovixEngine.ConfigurableJoint::set_configuredInWorldSpace", ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace) \
    X("TovixEngine.ConfigurableJoint::get_swapBodies", ConfigurableJoint_Get_Custom_PropSwapBodies) \
    X("TovixEngine.ConfigurableJoint::set_swapBodies", ConfigurableJoint_Set_Custom_PropSwapBodies)

// The list is passed by name and expanded at this point, so it must stand below all the functions
// it mentions and above the undef. The first argument supplies the name for what is generated.
// Since this sits in the unnamed namespace, the functions stay private to this source file and are
// reached from outside through their addresses in the table.
TOVIX_ICALL_TABLES(JointBindings, JOINTBINDINGS_ICALLS)
#undef JOINTBINDINGS_ICALLS
} // namespace

// Lies outside the unnamed namespace so that engine start-up code can link to it. Until it has
// run, the names in the list are not tied to their functions, so it must be called before any
// script uses a joint property.
void PhysicsBindings::ExportJointBindings()
{
    // The name comes from the JointBindings argument given to TOVIX_ICALL_TABLES and is written
    // out nowhere else in the source, so changing that argument means changing this call too.
    RegisterJointBindingsTable();
}
