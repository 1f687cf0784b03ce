// Internal calls of TovixEngine.Collider and the box, sphere, mesh, capsule,
// raycast and wheel colliders, and the texture coordinate of a ray hit.
#include "Runtime/Dynamics/ScriptBindings/PhysicsBindingSupport.h"
#include "Runtime/Dynamics/ScriptBindings/JointValueChecks.h"

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include <cstddef>
#include <cstring>
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"

using namespace PhysicsBindings;

namespace
{
// Checks a wheel friction curve field by field, so that the label tells which field of which curve
// was bad. Both friction setters of the wheel use it before they store the curve.
void CheckFriction(const char* member, const WheelFrictionCurve& v)
{
    // The values and the names below run in parallel: entry i of one belongs to entry i of the
    // other, so both must keep the same order.
    const float fields[] = {v.extremumSlip, v.extremumValue, v.asymptoteSlip, v.asymptoteValue, v.stiffnessFactor};
    // The last name is the script's spelling: the native field stiffnessFactor is reported as
    // "stiffness".
    const char* names[] = {"extremumSlip", "extremumValue", "asymptoteSlip", "asymptoteValue", "stiffness"};
    // The 5 is the length of both arrays. A new curve field needs a value, a name and a higher
    // bound here. For i = 0 the label is built from the member and "extremumSlip".
    for (int i = 0; i < 5; ++i)
        CheckValue(FieldName(member, names[i]).c_str(), fields[i]);
}

// ---- BoxCollider

void BoxCollider_CUSTOM_INTERNAL_get_center(Self<BoxCollider> self, Vector3f* value)
{
    // Here too the thread macro comes before self is touched; the name it takes leaves out the
    // class, so the same name recurs for each collider type with a centre.
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_center");
    const BoxCollider& o = GetRefOrRaise(self);
    *value = o.GetCenter();
}

// The setters of the concrete collider types follow one pattern: resolve self, copy the argument,
// check the copy, store the copy. Self comes first here, so a dead object is noticed before a bad
// value, the reverse of the cloth setters.
void BoxCollider_CUSTOM_INTERNAL_set_center(Self<BoxCollider> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_center");
    BoxCollider& o = GetRefOrRaise(self);
    // The vector is read from script memory once, so the value that was checked is the very value
    // that is stored.
    const Vector3f value = *in;
    // the bounds add the extent to the centre: past the extent limit they overflow
    CheckExtent("BoxCollider.center", value);
    o.SetCenter(value);
}

void BoxCollider_CUSTOM_INTERNAL_get_size(Self<BoxCollider> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_size");
    const BoxCollider& o = GetRefOrRaise(self);
    *value = o.GetSize();
}

// Size is held to the same limit as the centre, since the two are added up for the bounds and a
// huge value in either would be enough to overflow them.
void BoxCollider_CUSTOM_INTERNAL_set_size(Self<BoxCollider> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_size");
    BoxCollider& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    CheckExtent("BoxCollider.size", value);
    // Only magnitude and finiteness are this layer's concern; how a size of 0 or below is treated
    // is left to SetSize.
    o.SetSize(value);
}

// ---- SphereCollider

void SphereCollider_CUSTOM_INTERNAL_get_center(Self<SphereCollider> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_center");
    const SphereCollider& o = GetRefOrRaise(self);
    *value = o.GetCenter();
}

void SphereCollider_CUSTOM_INTERNAL_set_center(Self<SphereCollider> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_center");
    SphereCollider& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // The centre is a position, yet it gets the extent check and not the general one, in line with
    // the box, capsule, raycast and wheel centres.
    CheckExtent("SphereCollider.center", value);
    o.SetCenter(value);
}

// Floats, ints and bools are passed and returned by value under plain get_ and set_ names. Structs
// such as the centre go by pointer under INTERNAL_ names, and the table has to use the matching
// form.
float SphereCollider_Get_Custom_PropRadius(Self<SphereCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_radius");
    const SphereCollider& o = GetRefOrRaise(self);
    return o.GetRadius();
}

void SphereCollider_Set_Custom_PropRadius(Self<SphereCollider> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_radius");
    SphereCollider& o = GetRefOrRaise(self);
    const float value = in;
    // The radius is added to the centre in the same way as a box extent, so it shares the extent
    // limit.
    CheckExtent("SphereCollider.radius", value);
    o.SetRadius(value);
}

// ---- MeshCollider

MonoObject* MeshCollider_Get_Custom_PropSharedMesh(Self<MeshCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sharedMesh");
    MeshCollider& o = GetRefOrRaise(self);
    // Wraps the reference from its instance ID, as the mesh getter of InteractiveCloth does,
    // without handling a Mesh pointer here.
    return WrapReference(o.GetSharedMesh().GetInstanceID());
}

void MeshCollider_Set_Custom_PropSharedMesh(Self<MeshCollider> self, MonoObject* object)
{
    TOVIX_BINDING_MAIN_THREAD("set_sharedMesh");
    MeshCollider& o = GetRefOrRaise(self);
    // Only the instance ID is taken from the managed object. Null is not treated apart: clearing
    // the mesh runs through the same two lines as setting one.
    const int value = InstanceIDOf(object);
    o.SetSharedMesh(PPtr<Mesh>(value));
}

ScriptingBool MeshCollider_Get_Custom_PropConvex(Self<MeshCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_convex");
    const MeshCollider& o = GetRefOrRaise(self);
    return ToScripting(o.GetConvex());
}

void MeshCollider_Set_Custom_PropConvex(Self<MeshCollider> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_convex");
    MeshCollider& o = GetRefOrRaise(self);
    // Turns the script boolean into a real bool: 0 is false and any other value is true.
    const bool value = in != 0;
    // The binding only passes the flag on; any work that a change of convexity causes for the
    // collision shape belongs to SetConvex.
    o.SetConvex(value);
}

ScriptingBool MeshCollider_Get_Custom_PropSmoothSphereCollisions(Self<MeshCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_smoothSphereCollisions");
    const MeshCollider& o = GetRefOrRaise(self);
    return ToScripting(o.GetSmoothSphereCollisions());
}

void MeshCollider_Set_Custom_PropSmoothSphereCollisions(Self<MeshCollider> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_smoothSphereCollisions");
    MeshCollider& o = GetRefOrRaise(self);
    const bool value = in != 0;
    // Independent of the convex flag at this level: neither setter looks at the other's value.
    o.SetSmoothSphereCollisions(value);
}

// ---- CapsuleCollider

void CapsuleCollider_CUSTOM_INTERNAL_get_center(Self<CapsuleCollider> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_center");
    const CapsuleCollider& o = GetRefOrRaise(self);
    *value = o.GetCenter();
}

void CapsuleCollider_CUSTOM_INTERNAL_set_center(Self<CapsuleCollider> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_center");
    CapsuleCollider& o = GetRefOrRaise(self);
    // Copied before the check, as in the box setter, so that check and store see the same vector.
    const Vector3f value = *in;
    // the bounds add the extent to the centre: past the extent limit they overflow
    CheckExtent("CapsuleCollider.center", value);
    o.SetCenter(value);
}

float CapsuleCollider_Get_Custom_PropRadius(Self<CapsuleCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_radius");
    const CapsuleCollider& o = GetRefOrRaise(self);
    return o.GetRadius();
}

void CapsuleCollider_Set_Custom_PropRadius(Self<CapsuleCollider> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_radius");
    CapsuleCollider& o = GetRefOrRaise(self);
    const float value = in;
    // Radius and height are each checked alone. This layer does not compare them, so a script can
    // set them in either order without an error about their relation.
    CheckExtent("CapsuleCollider.radius", value);
    o.SetRadius(value);
}

float CapsuleCollider_Get_Custom_PropHeight(Self<CapsuleCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_height");
    const CapsuleCollider& o = GetRefOrRaise(self);
    return o.GetHeight();
}

void CapsuleCollider_Set_Custom_PropHeight(Self<CapsuleCollider> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_height");
    CapsuleCollider& o = GetRefOrRaise(self);
    const float value = in;
    // The height is a length along the capsule's axis and adds to the bounds, hence the extent
    // limit and not the general value check.
    CheckExtent("CapsuleCollider.height", value);
    o.SetHeight(value);
}

int CapsuleCollider_Get_Custom_PropDirection(Self<CapsuleCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_direction");
    const CapsuleCollider& o = GetRefOrRaise(self);
    return o.GetDirection();
}

// The one capsule setter without a value check: the direction is an integer, so there is no NaN or
// infinity to catch. Which integers count is for SetDirection to decide.
void CapsuleCollider_Set_Custom_PropDirection(Self<CapsuleCollider> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_direction");
    CapsuleCollider& o = GetRefOrRaise(self);
    const int value = in;
    o.SetDirection(value);
}

// ---- RaycastCollider

void RaycastCollider_CUSTOM_INTERNAL_get_center(Self<RaycastCollider> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_center");
    const RaycastCollider& o = GetRefOrRaise(self);
    *value = o.GetCenter();
}

void RaycastCollider_CUSTOM_INTERNAL_set_center(Self<RaycastCollider> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_center");
    RaycastCollider& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // the bounds add the extent to the centre: past the extent limit they overflow
    CheckExtent("RaycastCollider.center", value);
    o.SetCenter(value);
}

float RaycastCollider_Get_Custom_PropLength(Self<RaycastCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_length");
    const RaycastCollider& o = GetRefOrRaise(self);
    return o.GetLength();
}

void RaycastCollider_Set_Custom_PropLength(Self<RaycastCollider> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_length");
    RaycastCollider& o = GetRefOrRaise(self);
    const float value = in;
    // The length adds to the centre in the bounds just as a radius does, so the two share one
    // limit.
    CheckExtent("RaycastCollider.length", value);
    o.SetLength(value);
}

// ---- WheelCollider

void WheelCollider_CUSTOM_INTERNAL_get_center(Self<WheelCollider> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_center");
    const WheelCollider& o = GetRefOrRaise(self);
    *value = o.GetCenter();
}

void WheelCollider_CUSTOM_INTERNAL_set_center(Self<WheelCollider> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_center");
    WheelCollider& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // Wheel centre, radius and suspension distance all take the extent check because each is a
    // distance in space. Mass and the torques have limits of their own further down.
    CheckExtent("WheelCollider.center", value);
    o.SetCenter(value);
}

float WheelCollider_Get_Custom_PropRadius(Self<WheelCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_radius");
    const WheelCollider& o = GetRefOrRaise(self);
    return o.GetRadius();
}

void WheelCollider_Set_Custom_PropRadius(Self<WheelCollider> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_radius");
    WheelCollider& o = GetRefOrRaise(self);
    const float value = in;
    CheckExtent("WheelCollider.radius", value);
    o.SetRadius(value);
}

float WheelCollider_Get_Custom_PropSuspensionDistance(Self<WheelCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_suspensionDistance");
    const WheelCollider& o = GetRefOrRaise(self);
    return o.GetSuspensionDistance();
}

void WheelCollider_Set_Custom_PropSuspensionDistance(Self<WheelCollider> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_suspensionDistance");
    WheelCollider& o = GetRefOrRaise(self);
    const float value = in;
    // How far the suspension can travel is a distance too, so it is bounded like the radius and
    // not like the spring's values.
    CheckExtent("WheelCollider.suspensionDistance", value);
    o.SetSuspensionDistance(value);
}

// Copies the whole struct into the caller's storage, so the managed spring must have the same
// fields in the same order as the native JointSpring.
void WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring(Self<WheelCollider> self, JointSpring* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_suspensionSpring");
    const WheelCollider& o = GetRefOrRaise(self);
    *value = o.GetSuspensionSpring();
}

void WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring(Self<WheelCollider> self, const JointSpring* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_suspensionSpring");
    WheelCollider& o = GetRefOrRaise(self);
    const JointSpring value = *in;
    // The spring is checked as one record by a shared helper, while the friction curves go through
    // the local CheckFriction.
    CheckRecord("WheelCollider.suspensionSpring", value);
    // Stores the spring as a unit. A script that wants to change a single field has to read the
    // struct, edit it and assign it back.
    o.SetSuspensionSpring(value);
}

float WheelCollider_Get_Custom_PropMass(Self<WheelCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_mass");
    const WheelCollider& o = GetRefOrRaise(self);
    return o.GetMass();
}

void WheelCollider_Set_Custom_PropMass(Self<WheelCollider> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_mass");
    WheelCollider& o = GetRefOrRaise(self);
    const float value = in;
    // The mass limit is the constant that also bounds the density of InteractiveCloth, so changing
    // it affects both.
    RequireFiniteWithin("WheelCollider.mass", value, kMaxPhysicsMass);
    o.SetMass(value);
}

void WheelCollider_CUSTOM_INTERNAL_get_forwardFriction(Self<WheelCollider> self, WheelFrictionCurve* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_forwardFriction");
    const WheelCollider& o = GetRefOrRaise(self);
    *value = o.GetForwardFriction();
}

// Forward and sideways friction are separate curves with the same type and checks; setting one
// leaves the other alone.
void WheelCollider_CUSTOM_INTERNAL_set_forwardFriction(Self<WheelCollider> self, const WheelFrictionCurve* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_forwardFriction");
    WheelCollider& o = GetRefOrRaise(self);
    const WheelFrictionCurve value = *in;
    // The member name passed here is what tells the two curves apart in a message; the helper adds
    // the name of the field.
    CheckFriction("WheelCollider.forwardFriction", value);
    o.SetForwardFriction(value);
}

void WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction(Self<WheelCollider> self, WheelFrictionCurve* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_sidewaysFriction");
    const WheelCollider& o = GetRefOrRaise(self);
    *value = o.GetSidewaysFriction();
}

void WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction(Self<WheelCollider> self, const WheelFrictionCurve* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_sidewaysFriction");
    WheelCollider& o = GetRefOrRaise(self);
    const WheelFrictionCurve value = *in;
    // Must name the sideways curve: the helper cannot know which curve it was given, so a label
    // copied from the forward setter would point the user to the wrong property.
    CheckFriction("WheelCollider.sidewaysFriction", value);
    o.SetSidewaysFriction(value);
}

float WheelCollider_Get_Custom_PropMotorTorque(Self<WheelCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_motorTorque");
    const WheelCollider& o = GetRefOrRaise(self);
    return o.GetMotorTorque();
}

void WheelCollider_Set_Custom_PropMotorTorque(Self<WheelCollider> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_motorTorque");
    WheelCollider& o = GetRefOrRaise(self);
    const float value = in;
    // Motor and brake torque share kMaxPhysicsForce, the limit that also bounds the force given to
    // InteractiveCloth.AddForceAtPosition.
    RequireFiniteWithin("WheelCollider.motorTorque", value, kMaxPhysicsForce);
    // The sign is not examined here; a negative torque within the limit is handed to the wheel as
    // it is.
    o.SetMotorTorque(value);
}

float WheelCollider_Get_Custom_PropBrakeTorque(Self<WheelCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_brakeTorque");
    const WheelCollider& o = GetRefOrRaise(self);
    return o.GetBrakeTorque();
}

void WheelCollider_Set_Custom_PropBrakeTorque(Self<WheelCollider> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_brakeTorque");
    WheelCollider& o = GetRefOrRaise(self);
    const float value = in;
    RequireFiniteWithin("WheelCollider.brakeTorque", value, kMaxPhysicsForce);
    o.SetBrakeTorque(value);
}

float WheelCollider_Get_Custom_PropSteerAngle(Self<WheelCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_steerAngle");
    const WheelCollider& o = GetRefOrRaise(self);
    return o.GetSteerAngle();
}

void WheelCollider_Set_Custom_PropSteerAngle(Self<WheelCollider> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_steerAngle");
    WheelCollider& o = GetRefOrRaise(self);
    const float value = in;
    // An angle is not a length, so it gets the general value check. It is not wrapped to one turn
    // here: 370 is passed on as 370.
    CheckValue("WheelCollider.steerAngle", value);
    o.SetSteerAngle(value);
}

// Grounded state and rpm are read-only for scripts: the table has no setters for them.
ScriptingBool WheelCollider_Get_Custom_PropIsGrounded(Self<WheelCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isGrounded");
    const WheelCollider& o = GetRefOrRaise(self);
    return ToScripting(o.IsGrounded());
}

float WheelCollider_Get_Custom_PropRpm(Self<WheelCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_rpm");
    const WheelCollider& o = GetRefOrRaise(self);
    return o.GetRpm();
}


// ---- Collider

ScriptingBool Collider_Get_Custom_PropEnabled(Self<Collider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    // The bindings of the base Collider resolve self inside the expression, with no named local.
    // The effect is the same as in the typed colliders above.
    return ToScripting(GetRefOrRaise(self).GetEnabled());
}

void Collider_Set_Custom_PropEnabled(Self<Collider> self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_enabled");
    GetRefOrRaise(self).SetEnabled(value != 0);
}

MonoObject* Collider_Get_Custom_PropAttachedRigidbody(Self<Collider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_attachedRigidbody");
    // Wrap works from the object itself, where WrapReference, used for the meshes, works from an
    // instance ID.
    return Wrap(GetRefOrRaise(self).GetRigidbody());
}

ScriptingBool Collider_Get_Custom_PropIsTrigger(Self<Collider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isTrigger");
    return ToScripting(GetRefOrRaise(self).GetIsTrigger());
}

void Collider_Set_Custom_PropIsTrigger(Self<Collider> self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_isTrigger");
    GetRefOrRaise(self).SetIsTrigger(value != 0);
}

// The collider's own copy of its material, made on first use.
MonoObject* Collider_Get_Custom_PropMaterial(Self<Collider> self)
{
    // This getter can change the collider. The first read replaces a shared material by a private
    // copy and stores it; later reads find that copy already in place. Scripts that only want to
    // look at the material should read sharedMaterial, which never makes a copy.
    TOVIX_BINDING_MAIN_THREAD("get_material");
    PhysicMaterial* shared = GetRefOrRaise(self).GetMaterial();
    // The collider is passed along as the one the copy is made for. If the material is already its
    // own, the same pointer comes back.
    PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(shared, GetRefOrRaise(self));
    // Stores only a new copy. With shared material M, the first read gets a copy C and assigns it;
    // the second read starts from C, gets C back and skips the assignment. Without the assignment,
    // the script would edit a material that the collider does not use.
    if (instance != shared)
        GetRefOrRaise(self).SetMaterial(PPtr<PhysicMaterial>(instance));
    return Wrap(instance);
}

// Does the same as the sharedMaterial setter: it assigns the given material and makes no copy. The
// two properties differ only when read, so a copy appears at the next get_material.
void Collider_Set_Custom_PropMaterial(Self<Collider> self, MonoObject* material)
{
    TOVIX_BINDING_MAIN_THREAD("set_material");
    GetRefOrRaise(self).SetMaterial(PPtr<PhysicMaterial>(InstanceIDOf(material)));
}

MonoObject* Collider_Get_Custom_PropSharedMaterial(Self<Collider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sharedMaterial");
    // Wraps the current reference by its instance ID and leaves the collider as it is, in contrast
    // to the material getter.
    return WrapReference(GetRefOrRaise(self).GetMaterial().GetInstanceID());
}

void Collider_Set_Custom_PropSharedMaterial(Self<Collider> self, MonoObject* material)
{
    TOVIX_BINDING_MAIN_THREAD("set_sharedMaterial");
    GetRefOrRaise(self).SetMaterial(PPtr<PhysicMaterial>(InstanceIDOf(material)));
}

// The result comes back through a reference, which the managed side sees as an out parameter, just
// like the pointers in the INTERNAL_ getters.
void Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(Self<Collider> self, const Vector3f* position, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_ClosestPointOnBounds");
    // A local receives the result, so the position stays intact during the computation even if a
    // script passes one variable for both input and output.
    Vector3f closest(0.0f, 0.0f, 0.0f);
    // The native call also delivers the squared distance. The script method has no parameter for
    // it, so it is dropped.
    float sqrDistance = 0.0f;
    GetRefOrRaise(self).ClosestPointOnBounds(*position, closest, sqrDistance);
    value = closest;
}

// The box is copied out whole, so the managed bounds struct has to match the native AABB in
// layout.
void Collider_CUSTOM_INTERNAL_get_bounds(Self<Collider> self, AABB* bounds)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_bounds");
    *bounds = GetRefOrRaise(self).GetBounds();
}

// Tests the ray against this one collider, not the whole scene. Returns 1 with the record filled
// in, or 0 on a miss, in which case StoreHit is not called.
ScriptingBool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(Self<Collider> self, const Ray* ray, void* hit, float distance)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_Raycast");
    // Comes before the cast, because the early return on a miss would otherwise leave the collider
    // of an earlier hit in a record that the script reuses.
    ClearHitCollider(hit);
    RaycastHit native;
    // The native call takes the distance before the hit, while the script side passes the hit
    // first, so the arguments change places here.
    if (!GetRefOrRaise(self).Raycast(*ray, distance, native))
        return 0;
    // The collider is known without a search, as only self was tested. It must be set before
    // StoreHit, which builds the managed record from the native one.
    native.collider = &GetRefOrRaise(self);
    StoreHit(hit, native);
    return 1;
}

// ---- WheelCollider: the ground hit

// The managed record: the seven values of the native one, then the
// collider's reference at the next pointer boundary.
const size_t kWheelHitValues = offsetof(WheelHit, collider);
// Rounds the size of the plain values up to a multiple of the pointer size. With 8-byte pointers,
// 60 becomes (60 + 7) / 8 * 8 = 64, and 64 stays 64; with 4-byte pointers, 60 stays 60. If the
// field order of either record changes, this offset has to be worked out again.
const size_t kMonoWheelHitCollider = (kWheelHitValues + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);

// Fills the script's record in two steps, first the plain values and then the reference. If the
// wheel has no ground hit, it returns 0 and the record keeps what it held.
ScriptingBool WheelCollider_CUSTOM_GetGroundHit(Self<WheelCollider> self, void* record)
{
    TOVIX_BINDING_MAIN_THREAD("GetGroundHit");
    // A native record is filled first because its last field is a native Collider pointer, which
    // must not end up in managed memory.
    WheelHit hit;
    if (!GetRefOrRaise(self).GetGroundHit(hit))
        return 0;
    // Copies everything that lies before the collider in one block, so the managed fields must
    // follow the native order and sizes exactly. The count stops short of the pointer.
    std::memcpy(record, &hit, kWheelHitValues);
    // The collider is turned into its managed object and stored through the runtime's store
    // function, not by a plain assignment, so that the garbage collector learns of the new
    // reference.
    scripting_generic_store(static_cast<char*>(record) + kMonoWheelHitCollider, Wrap(hit.collider));
    return 1;
}

// ---- RaycastHit

void RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(ScriptingObjectOfType<Collider> collider,
                                                              const Vector2f* barycentric, const Vector3f* point,
                                                              unsigned faceID, int channel, Vector2f& value)
{
    // There is no self: the hit is a value on the script side, so its collider, barycentric
    // coordinate, point and face are handed over one by one.
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_CalculateRaycastTexCoord");
    // The collider goes through GetPtr with no null test here, so CalculateRaycastTexcoord is the
    // place that has to cope with a hit that has no collider.
    value = CalculateRaycastTexcoord(collider.GetPtr(), *barycentric, *point, faceID, channel);
}

// Pairs managed names with functions, as in the cloth table. The same member name recurs under
// several classes, such as INTERNAL_get_center for five colliders, so the class in the string and
// the function's prefix must agree. Nothing else would reveal a mix-up, because both are ordinary
// arguments to the macro.
#define COLLIDERBINDINGS_ICALLS(X) \
    X("TovixEngine.BoxCollider::INTERNAL_get_center", BoxCollider_CUSTOM_INTERNAL_get_center)                                     \
    X("TovixEngine.BoxCollider::INTERNAL_set_center", BoxCollider_CUSTOM_INTERNAL_set_center)                                     \
    X("TovixEngine.BoxCollider::INTERNAL_get_size", BoxCollider_CUSTOM_INTERNAL_get_size)                                         \
    X("TovixEngine.BoxCollider::INTERNAL_set_size", BoxCollider_CUSTOM_INTERNAL_set_size)                                         \
    X("TovixEngine.SphereCollider::INTERNAL_get_center", SphereCollider_CUSTOM_INTERNAL_get_center)                               \
    X("TovixEngine.SphereCollider::INTERNAL_set_center", SphereCollider_CUSTOM_INTERNAL_set_center)                               \
    X("TovixEngine.SphereCollider::get_radius", SphereCollider_Get_Custom_PropRadius)                                             \
    X("TovixEngine.SphereCollider::set_radius", SphereCollider_Set_Custom_PropRadius)                                             \
    X("TovixEngine.MeshCollider::get_sharedMesh", MeshCollider_Get_Custom_PropSharedMesh)                                         \
    X("TovixEngine.MeshCollider::set_sharedMesh", MeshCollider_Set_Custom_PropSharedMesh)                                         \
    X("TovixEngine.MeshCollider::get_convex", MeshCollider_Get_Custom_PropConvex)                                                 \
    X("TovixEngine.MeshCollider::set_convex", MeshCollider_Set_Custom_PropConvex)                                                 \
    X("TovixEngine.MeshCollider::get_smoothSphereCollisions", MeshCollider_Get_Custom_PropSmoothSphereCollisions)                 \
    X("TovixEngine.MeshCollider::set_smoothSphereCollisions", MeshCollider_Set_Custom_PropSmoothSphereCollisions)                 \
    X("TovixEngine.CapsuleCollider::INTERNAL_get_center", CapsuleCollider_CUSTOM_INTERNAL_get_center)                             \
    X("TovixEngine.CapsuleCollider::INTERNAL_set_center", CapsuleCollider_CUSTOM_INTERNAL_set_center)                             \
    X("TovixEngine.CapsuleCollider::get_radius", CapsuleCollider_Get_Custom_PropRadius)                                           \
    X("TovixEngine.CapsuleCollider::set_radius", CapsuleCollider_Set_Custom_PropRadius)                                           \
    X("TovixEngine.CapsuleCollider::get_height", CapsuleCollider_Get_Custom_PropHeight)                                           \
    X("TovixEngine.CapsuleCollider::set_height", CapsuleCollider_Set_Custom_PropHeight)                                           \
    X("TovixEngine.CapsuleCollider::get_direction", CapsuleCollider_Get_Custom_PropDirection)                                     \
    X("TovixEngine.CapsuleCollider::set_direction", CapsuleCollider_Set_Custom_PropDirection)                                     \
    X("TovixEngine.RaycastCollider::INTERNAL_get_center", RaycastCollider_CUSTOM_INTERNAL_get_center)                             \
    X("TovixEngine.RaycastCollider::INTERNAL_set_center", RaycastCollider_CUSTOM_INTERNAL_set_center)                             \
    X("TovixEngine.RaycastCollider::get_length", RaycastCollider_Get_Custom_PropLength)                                           \
    X("TovixEngine.RaycastCollider::set_length", RaycastCollider_Set_Custom_PropLength)                                           \
    X("TovixEngine.WheelCollider::INTERNAL_get_center", WheelCollider_CUSTOM_INTERNAL_get_center)                                 \
    X("TovixEngine.WheelCollider::INTERNAL_set_center", WheelCollider_CUSTOM_INTERNAL_set_center)                                 \
    X("TovixEngine.WheelCollider::get_radius", WheelCollider_Get_Custom_PropRadius)                                               \
    X("TovixEngine.WheelCollider::set_radius", WheelCollider_Set_Custom_PropRadius)                                               \
    X("TovixEngine.WheelCollider::get_suspensionDistance", WheelCollider_Get_Custom_PropSuspensionDistance)                       \
    X("TovixEngine.WheelCollider::set_suspensionDistance", WheelCollider_Set_Custom_PropSuspensionDistance)                       \
    X("TovixEngine.WheelCollider::INTERNAL_get_suspensionSpring", WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring)             \
    X("TovixEngine.WheelCollider::INTERNAL_set_suspensionSpring", WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring)             \
    X("TovixEngine.WheelCollider::get_mass", WheelCollider_Get_Custom_PropMass)                                                   \
    X("TovixEngine.WheelCollider::set_mass", WheelCollider_Set_Custom_PropMass)                                                   \
    X("TovixEngine.WheelCollider::INTERNAL_get_forwardFriction", WheelCollider_CUSTOM_INTERNAL_get_forwardFriction)               \
    X("TovixEngine.WheelCollider::INTERNAL_set_forwardFriction", WheelCollider_CUSTOM_INTERNAL_set_forwardFriction)               \
    X("TovixEngine.WheelCollider::INTERNAL_get_sidewaysFriction", WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction)             \
    X("TovixEngine.WheelCollider::INTERNAL_set_sidewaysFriction", WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction)             \
    X("TovixEngine.WheelCollider::get_motorTorque", WheelCollider_Get_Custom_PropMotorTorque)                                     \
    X("TovixEngine.WheelCollider::set_motorTorque", WheelCollider_Set_Custom_PropMotorTorque)                                     \
    X("TovixEngine.WheelCollider::get_brakeTorque", WheelCollider_Get_Custom_PropBrakeTorque)                                     \
    X("TovixEngine.WheelCollider::set_brakeTorque", WheelCollider_Set_Custom_PropBrakeTorque)                                     \
    X("TovixEngine.WheelCollider::get_steerAngle", WheelCollider_Get_Custom_PropSteerAngle)                                       \
    X("TovixEngine.WheelCollider::set_steerAngle", WheelCollider_Set_Custom_PropSteerAngle)                                       \
    X("TovixEngine.WheelCollider::get_isGrounded", WheelCollider_Get_Custom_PropIsGrounded)                                       \
    X("TovixEngine.WheelCollider::get_rpm", WheelCollider_Get_Custom_PropRpm)                                                     \
    X("TovixEngine.WheelCollider::GetGroundHit", WheelCollider_CUSTOM_GetGroundHit)                                               \
    X("TovixEngine.Collider::get_enabled", Collider_Get_Custom_PropEnabled)                                                       \
    X("TovixEngine.Collider::set_enabled", Collider_Set_Custom_PropEnabled)                                                       \
    X("TovixEngine.Collider::get_attachedRigidbody", Collider_Get_Custom_PropAttachedRigidbody)                                   \
    X("TovixEngine.Collider::get_isTrigger", Collider_Get_Custom_PropIsTrigger)                                                   \
    X("TovixEngine.Collider::set_isTrigger", Collider_Set_Custom_PropIsTrigger)                                                   \
    X("TovixEngine.Collider::get_material", Collider_Get_Custom_PropMaterial)                                                     \
    X("TovixEngine.Collider::set_material", Collider_Set_Custom_PropMaterial)                                                     \
    X("TovixEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds", Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds)             \
    X("TovixEngine.Collider::get_sharedMaterial", Collider_Get_Custom_PropSharedMaterial)                                         \
    X("TovixEngine.Collider::set_sharedMaterial", Collider_Set_Custom_PropSharedMaterial)                                         \
    X("TovixEngine.Collider::INTERNAL_get_bounds", Collider_CUSTOM_INTERNAL_get_bounds)                                           \
    X("TovixEngine.Collider::INTERNAL_CALL_Internal_Raycast", Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast)                     \
    X("TovixEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord", RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord)

// Produces the registration function called below, named after the first argument, and stays in
// the unnamed namespace, so other source files can have tables of their own without a clash.
TOVIX_ICALL_TABLES(ColliderBindings, COLLIDERBINDINGS_ICALLS)
#undef COLLIDERBINDINGS_ICALLS
} // namespace

// The way in from outside for all collider types at once, including the single RaycastHit call;
// the classes have no separate registration.
void PhysicsBindings::ExportColliderBindings()
{
    // Must be done before scripts touch a collider, because the runtime looks up each internal
    // call by its registered name.
    RegisterColliderBindingsTable();
}
