// Internal calls of TovixEngine.PhysicMaterial, TovixEngine.ConstantForce and
// TovixEngine.CharacterController.
#include "Runtime/Dynamics/ScriptBindings/PhysicsBindingSupport.h"

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include <string>
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Input/TimeManager.h"

using namespace PhysicsBindings;

namespace
{
// ---- ConstantForce

void ConstantForce_CUSTOM_INTERNAL_get_force(Self<ConstantForce> self, Vector3f* value)
{
    // The thread check opens each call here, ahead of the lookup of self, so neither the lookup
    // nor the component is touched before it has run.
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_force");
    // GetRefOrRaise hands back a reference, so no null test follows. A script object without a
    // native component behind it has to end the call here, before the out value is written.
    const ConstantForce& o = GetRefOrRaise(self);
    *value = o.GetForce();
}

// The setters in this group share one order: look up the component, copy the argument, check the
// copy, store the copy. The check stands before the store, so a refused value leaves the component
// as it was.
void ConstantForce_CUSTOM_INTERNAL_set_force(Self<ConstantForce> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_force");
    ConstantForce& o = GetRefOrRaise(self);
    // Copied out of the caller's memory once, so the vector that is checked is the very one that
    // is stored.
    const Vector3f value = *in;
    // Bounded by kMaxPhysicsForce and not merely finite. The string is the name the script author
    // sees in the exception, so it follows the script property and not this function's name.
    RequireFiniteWithin("ConstantForce.force", value, kMaxPhysicsForce);
    o.SetForce(value);
}

// Vector results go back through a pointer the caller supplies, while the float and int properties
// further down use the plain return value. The managed declaration has to follow the same shape.
void ConstantForce_CUSTOM_INTERNAL_get_relativeForce(Self<ConstantForce> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_relativeForce");
    const ConstantForce& o = GetRefOrRaise(self);
    *value = o.GetRelativeForce();
}

void ConstantForce_CUSTOM_INTERNAL_set_relativeForce(Self<ConstantForce> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_relativeForce");
    ConstantForce& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // Each of the component's four vectors is bounded on its own. Nothing here looks at force and
    // relativeForce together.
    RequireFiniteWithin("ConstantForce.relativeForce", value, kMaxPhysicsForce);
    o.SetRelativeForce(value);
}

void ConstantForce_CUSTOM_INTERNAL_get_torque(Self<ConstantForce> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_torque");
    const ConstantForce& o = GetRefOrRaise(self);
    *value = o.GetTorque();
}

// Torques pass through the same steps as forces, and the store is reached only when the check
// returns.
void ConstantForce_CUSTOM_INTERNAL_set_torque(Self<ConstantForce> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_torque");
    ConstantForce& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // The torque shares kMaxPhysicsForce with the two forces, so changing that constant moves the
    // accepted range of all four ConstantForce vectors.
    RequireFiniteWithin("ConstantForce.torque", value, kMaxPhysicsForce);
    o.SetTorque(value);
}

void ConstantForce_CUSTOM_INTERNAL_get_relativeTorque(Self<ConstantForce> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_relativeTorque");
    const ConstantForce& o = GetRefOrRaise(self);
    *value = o.GetRelativeTorque();
}

// Differs from the torque setter only in the member named and the field stored. The two values
// stay separate, so setting one leaves the other alone.
void ConstantForce_CUSTOM_INTERNAL_set_relativeTorque(Self<ConstantForce> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_relativeTorque");
    ConstantForce& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    RequireFiniteWithin("ConstantForce.relativeTorque", value, kMaxPhysicsForce);
    o.SetRelativeTorque(value);
}

// ---- PhysicMaterial

float PhysicMaterial_Get_Custom_PropDynamicFriction(Self<PhysicMaterial> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_dynamicFriction");
    const PhysicMaterial& o = GetRefOrRaise(self);
    // Friction fits in a register, so it is returned directly and needs no out pointer.
    return o.GetDynamicFriction();
}

// Raises for NaN and for either infinity, and otherwise hands the number to the material as given:
// 0.6 and 1.5 both pass. A narrower range, if one applies, is the business of SetDynamicFriction.
void PhysicMaterial_Set_Custom_PropDynamicFriction(Self<PhysicMaterial> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_dynamicFriction");
    PhysicMaterial& o = GetRefOrRaise(self);
    // The argument already arrives by value. The local keeps the scalar setters in the same shape
    // as the vector ones, where the copy matters.
    const float value = in;
    CheckValue("PhysicMaterial.dynamicFriction", value);
    o.SetDynamicFriction(value);
}

float PhysicMaterial_Get_Custom_PropStaticFriction(Self<PhysicMaterial> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_staticFriction");
    const PhysicMaterial& o = GetRefOrRaise(self);
    return o.GetStaticFriction();
}

// Static and dynamic friction are checked one at a time and not against each other, so a script
// may set them in either order.
void PhysicMaterial_Set_Custom_PropStaticFriction(Self<PhysicMaterial> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_staticFriction");
    PhysicMaterial& o = GetRefOrRaise(self);
    const float value = in;
    CheckValue("PhysicMaterial.staticFriction", value);
    o.SetStaticFriction(value);
}

float PhysicMaterial_Get_Custom_PropBounciness(Self<PhysicMaterial> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_bounciness");
    const PhysicMaterial& o = GetRefOrRaise(self);
    return o.GetBounciness();
}

// Only finiteness is tested here. The joint limits' bounciness, by contrast, is held to 0..1 by
// its CheckRecord.
void PhysicMaterial_Set_Custom_PropBounciness(Self<PhysicMaterial> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_bounciness");
    PhysicMaterial& o = GetRefOrRaise(self);
    const float value = in;
    CheckValue("PhysicMaterial.bounciness", value);
    o.SetBounciness(value);
}

// The direction goes with the two "2" friction values below. Each of the three is read and written
// by a call of its own, so a script changing them all makes three separate stores.
void PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2(Self<PhysicMaterial> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_frictionDirection2");
    const PhysicMaterial& o = GetRefOrRaise(self);
    *value = o.GetFrictionDirection2();
}

void PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2(Self<PhysicMaterial> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_frictionDirection2");
    PhysicMaterial& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // The Vector3f overload of CheckValue asks for finite components and does not look at the
    // length, so (0, 0, 0) is accepted and a vector such as (0, 0, 3) is passed on without being
    // normalized here.
    CheckValue("PhysicMaterial.frictionDirection2", value);
    o.SetFrictionDirection2(value);
}

float PhysicMaterial_Get_Custom_PropDynamicFriction2(Self<PhysicMaterial> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_dynamicFriction2");
    const PhysicMaterial& o = GetRefOrRaise(self);
    return o.GetDynamicFriction2();
}

// Stored apart from dynamicFriction: writing one does not copy to the other.
void PhysicMaterial_Set_Custom_PropDynamicFriction2(Self<PhysicMaterial> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_dynamicFriction2");
    PhysicMaterial& o = GetRefOrRaise(self);
    const float value = in;
    CheckValue("PhysicMaterial.dynamicFriction2", value);
    o.SetDynamicFriction2(value);
}

float PhysicMaterial_Get_Custom_PropStaticFriction2(Self<PhysicMaterial> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_staticFriction2");
    const PhysicMaterial& o = GetRefOrRaise(self);
    return o.GetStaticFriction2();
}

// Same rule as staticFriction, under its own member name so that the message tells the two apart.
void PhysicMaterial_Set_Custom_PropStaticFriction2(Self<PhysicMaterial> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_staticFriction2");
    PhysicMaterial& o = GetRefOrRaise(self);
    const float value = in;
    CheckValue("PhysicMaterial.staticFriction2", value);
    o.SetStaticFriction2(value);
}

// The combine mode crosses to the script as a plain int, so the numbers behind the managed enum
// and the native ones have to stay equal.
int PhysicMaterial_Get_Custom_PropFrictionCombine(Self<PhysicMaterial> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_frictionCombine");
    const PhysicMaterial& o = GetRefOrRaise(self);
    return o.GetFrictionCombine();
}

// An int has no NaN or infinity to refuse, so no check stands between the lookup and the store.
// Which numbers count as modes is left to SetFrictionCombine.
void PhysicMaterial_Set_Custom_PropFrictionCombine(Self<PhysicMaterial> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_frictionCombine");
    PhysicMaterial& o = GetRefOrRaise(self);
    const int value = in;
    o.SetFrictionCombine(value);
}

int PhysicMaterial_Get_Custom_PropBounceCombine(Self<PhysicMaterial> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_bounceCombine");
    const PhysicMaterial& o = GetRefOrRaise(self);
    return o.GetBounceCombine();
}

// Handled like the friction mode: the number goes to the material unchanged, and the two modes are
// set independently.
void PhysicMaterial_Set_Custom_PropBounceCombine(Self<PhysicMaterial> self, int in)
{
    TOVIX_BINDING_MAIN_THREAD("set_bounceCombine");
    PhysicMaterial& o = GetRefOrRaise(self);
    const int value = in;
    o.SetBounceCombine(value);
}

// ---- CharacterController

ScriptingBool CharacterController_Get_Custom_PropIsGrounded(Self<CharacterController> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isGrounded");
    const CharacterController& o = GetRefOrRaise(self);
    // Script bools travel as ScriptingBool, and ToScripting makes the result exactly 1 or 0.
    return ToScripting(o.IsGrounded());
}

// The table registers no setter for velocity. Scripts influence the motion through SimpleMove and
// Move at the end of the controller's calls.
void CharacterController_CUSTOM_INTERNAL_get_velocity(Self<CharacterController> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_velocity");
    const CharacterController& o = GetRefOrRaise(self);
    *value = o.GetVelocity();
}

int CharacterController_Get_Custom_PropCollisionFlags(Self<CharacterController> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_collisionFlags");
    const CharacterController& o = GetRefOrRaise(self);
    // Cast to int in the same way as the result of Move, so a script can read both with the same
    // flag values.
    return int(o.GetCollisionFlags());
}

float CharacterController_Get_Custom_PropRadius(Self<CharacterController> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_radius");
    const CharacterController& o = GetRefOrRaise(self);
    return o.GetRadius();
}

// Checks the length before the controller sees it, so a refused radius leaves the current one in
// use.
void CharacterController_Set_Custom_PropRadius(Self<CharacterController> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_radius");
    CharacterController& o = GetRefOrRaise(self);
    const float value = in;
    // CheckExtent bounds the magnitude and accepts either sign: -0.5 passes here just as 0.5 does,
    // while NaN and infinity raise.
    CheckExtent("CharacterController.radius", value);
    o.SetRadius(value);
}

float CharacterController_Get_Custom_PropHeight(Self<CharacterController> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_height");
    const CharacterController& o = GetRefOrRaise(self);
    return o.GetHeight();
}

// Height is checked by itself and not compared with the radius, so the two may be set in any
// order.
void CharacterController_Set_Custom_PropHeight(Self<CharacterController> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_height");
    CharacterController& o = GetRefOrRaise(self);
    const float value = in;
    CheckExtent("CharacterController.height", value);
    o.SetHeight(value);
}

void CharacterController_CUSTOM_INTERNAL_get_center(Self<CharacterController> self, Vector3f* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_center");
    const CharacterController& o = GetRefOrRaise(self);
    *value = o.GetCenter();
}

void CharacterController_CUSTOM_INTERNAL_set_center(Self<CharacterController> self, const Vector3f* in)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_center");
    CharacterController& o = GetRefOrRaise(self);
    const Vector3f value = *in;
    // CheckExtent is a template, so the call that bounds a float radius also bounds this vector.
    // The center is thereby held to the same kMaxColliderExtent as the lengths.
    CheckExtent("CharacterController.center", value);
    o.SetCenter(value);
}

float CharacterController_Get_Custom_PropSlopeLimit(Self<CharacterController> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_slopeLimit");
    const CharacterController& o = GetRefOrRaise(self);
    return o.GetSlopeLimit();
}

void CharacterController_Set_Custom_PropSlopeLimit(Self<CharacterController> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_slopeLimit");
    CharacterController& o = GetRefOrRaise(self);
    const float value = in;
    // Held only to being finite, unlike radius, height, center and stepOffset, which are also
    // bounded by kMaxColliderExtent.
    CheckValue("CharacterController.slopeLimit", value);
    o.SetSlopeLimit(value);
}

float CharacterController_Get_Custom_PropStepOffset(Self<CharacterController> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_stepOffset");
    const CharacterController& o = GetRefOrRaise(self);
    return o.GetStepOffset();
}

// The step offset is bounded like the other lengths. It is not compared with the height here.
void CharacterController_Set_Custom_PropStepOffset(Self<CharacterController> self, float in)
{
    TOVIX_BINDING_MAIN_THREAD("set_stepOffset");
    CharacterController& o = GetRefOrRaise(self);
    const float value = in;
    CheckExtent("CharacterController.stepOffset", value);
    o.SetStepOffset(value);
}

ScriptingBool CharacterController_Get_Custom_PropDetectCollisions(Self<CharacterController> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_detectCollisions");
    const CharacterController& o = GetRefOrRaise(self);
    return ToScripting(o.GetDetectCollisions());
}

void CharacterController_Set_Custom_PropDetectCollisions(Self<CharacterController> self, ScriptingBool in)
{
    TOVIX_BINDING_MAIN_THREAD("set_detectCollisions");
    CharacterController& o = GetRefOrRaise(self);
    // Any nonzero value counts as true, so a 2 from the script side becomes a plain true before it
    // is stored.
    const bool value = in != 0;
    o.SetDetectCollisions(value);
}


// ---- PhysicMaterial: made from a script

void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(MonoObject* self, ICallString name)
{
    // The script object comes as a bare MonoObject and not as Self<PhysicMaterial>, because no
    // native material stands behind it until the last statement. A lookup through GetRefOrRaise
    // would have nothing to find yet.
    TOVIX_BINDING_MAIN_THREAD("Internal_CreateDynamicsMaterial");
    PhysicMaterial* material =
        static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial), 0, kMemBaseObject, kCreateObjectDefault));
    // Reset before the name, so a reset cannot clear it.
    material->Reset();
    // Both resets run before AwakeFromLoad, so the material wakes with its default values in place
    // and not with whatever production left in it.
    material->SmartReset();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    {
        // The block limits the converted string's life to the SetName call. The pointer from c_str
        // is valid only while utf8 exists, so the two lines belong together.
        const std::string utf8 = name.AsUTF8();
        material->SetName(utf8.c_str());
    }
    // Linked last, so the script object never refers to a material that is still unreset or
    // unnamed. From here on the property calls above can find the material through self.
    Scripting::ConnectScriptingWrapperToObject(self, material);
}

// ---- CharacterController: moves

ScriptingBool CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove(Self<CharacterController> self, const Vector3f* speed)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SimpleMove");
    // The frame's displacement (speed x delta time) is what Move takes: the
    // same bound.
    RequireFinite("CharacterController.SimpleMove", *speed);
    // A missing time manager counts as a delta time of 0. The product below is then 0, and any
    // finite speed passes the bound.
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Only the largest component matters: a speed of (3, 0, -4) with a delta time of 0.02 gives 4
    // x 0.02 = 0.08 to compare. Written as a negated <=, the test also refuses a product that is
    // NaN, which a plain > would let through. A finite speed whose product overflows to infinity
    // is refused too.
    if (!(MaxAbsComponent(*speed) * dt <= kMaxColliderExtent))
        Scripting::RaiseArgumentOutOfRangeException("CharacterController.SimpleMove: speed x delta time must lie within -%g..%g",
                                                    double(kMaxColliderExtent), double(kMaxColliderExtent));
    // The controller is looked up only now, so a bad speed is reported ahead of a missing
    // controller, the reverse of the property setters. SimpleMove gets the speed itself; the
    // product with delta time served the bound alone.
    return ToScripting(GetRefOrRaise(self).SimpleMove(*speed));
}

int CharacterController_CUSTOM_INTERNAL_CALL_Move(Self<CharacterController> self, const Vector3f* motion)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Move");
    // the velocity is the motion over the step: a move past any extent overflows it
    CheckExtent("CharacterController.Move", *motion);
    // As in SimpleMove, the argument is judged before self is looked up. The motion is already a
    // displacement, so it is bounded directly and no delta time enters. The collision flags of
    // this move go back as an int.
    return int(GetRefOrRaise(self).Move(*motion));
}

// One list pairs each managed method name with the function that serves it. The strings have to
// match the managed declarations letter for letter, including the INTERNAL_ and INTERNAL_CALL_
// prefixes, since an internal call is found by name. A new function above is not reachable from
// scripts until it has an entry here, and its signature has to agree with the managed one.
#define MATERIALBINDINGS_ICALLS(X) \
    X("TovixEngine.ConstantForce::INTERNAL_get_force", ConstantForce_CUSTOM_INTERNAL_get_force)                             \
    X("TovixEngine.ConstantForce::INTERNAL_set_force", ConstantForce_CUSTOM_INTERNAL_set_force)                             \
    X("TovixEngine.ConstantForce::INTERNAL_get_relativeForce", ConstantForce_CUSTOM_INTERNAL_get_relativeForce)             \
    X("TovixEngine.ConstantForce::INTERNAL_set_relativeForce", ConstantForce_CUSTOM_INTERNAL_set_relativeForce)             \
    X("TovixEngine.ConstantForce::INTERNAL_get_torque", ConstantForce_CUSTOM_INTERNAL_get_torque)                           \
    X("TovixEngine.ConstantForce::INTERNAL_set_torque", ConstantForce_CUSTOM_INTERNAL_set_torque)                           \
    X("TovixEngine.ConstantForce::INTERNAL_get_relativeTorque", ConstantForce_CUSTOM_INTERNAL_get_relativeTorque)           \
    X("TovixEngine.ConstantForce::INTERNAL_set_relativeTorque", ConstantForce_CUSTOM_INTERNAL_set_relativeTorque)           \
    X("TovixEngine.PhysicMaterial::get_dynamicFriction", PhysicMaterial_Get_Custom_PropDynamicFriction)                     \
    X("TovixEngine.PhysicMaterial::set_dynamicFriction", PhysicMaterial_Set_Custom_PropDynamicFriction)                     \
    X("TovixEngine.PhysicMaterial::get_staticFriction", PhysicMaterial_Get_Custom_PropStaticFriction)                       \
    X("TovixEngine.PhysicMaterial::set_staticFriction", PhysicMaterial_Set_Custom_PropStaticFriction)                       \
    X("TovixEngine.PhysicMaterial::get_bounciness", PhysicMaterial_Get_Custom_PropBounciness)                               \
    X("TovixEngine.PhysicMaterial::set_bounciness", PhysicMaterial_Set_Custom_PropBounciness)                               \
    X("TovixEngine.PhysicMaterial::INTERNAL_get_frictionDirection2", PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2) \
    X("TovixEngine.PhysicMaterial::INTERNAL_set_frictionDirection2", PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2) \
    X("TovixEngine.PhysicMaterial::get_dynamicFriction2", PhysicMaterial_Get_Custom_PropDynamicFriction2)                   \
    X("TovixEngine.PhysicMaterial::set_dynamicFriction2", PhysicMaterial_Set_Custom_PropDynamicFriction2)                   \
    X("TovixEngine.PhysicMaterial::get_staticFriction2", PhysicMaterial_Get_Custom_PropStaticFriction2)                     \
    X("TovixEngine.PhysicMaterial::set_staticFriction2", PhysicMaterial_Set_Custom_PropStaticFriction2)                     \
    X("TovixEngine.PhysicMaterial::get_frictionCombine", PhysicMaterial_Get_Custom_PropFrictionCombine)                     \
    X("TovixEngine.PhysicMaterial::set_frictionCombine", PhysicMaterial_Set_Custom_PropFrictionCombine)                     \
    X("TovixEngine.PhysicMaterial::get_bounceCombine", PhysicMaterial_Get_Custom_PropBounceCombine)                         \
    X("TovixEngine.PhysicMaterial::set_bounceCombine", PhysicMaterial_Set_Custom_PropBounceCombine)                         \
    X("TovixEngine.PhysicMaterial::Internal_CreateDynamicsMaterial", PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial) \
    X("TovixEngine.CharacterController::get_isGrounded", CharacterController_Get_Custom_PropIsGrounded)                     \
    X("TovixEngine.CharacterController::INTERNAL_get_velocity", CharacterController_CUSTOM_INTERNAL_get_velocity)           \
    X("TovixEngine.CharacterController::get_collisionFlags", CharacterController_Get_Custom_PropCollisionFlags)             \
    X("TovixEngine.CharacterController::get_radius", CharacterController_Get_Custom_PropRadius)                             \
    X("TovixEngine.CharacterController::set_radius", CharacterController_Set_Custom_PropRadius)                             \
    X("TovixEngine.CharacterController::get_height", CharacterController_Get_Custom_PropHeight)                             \
    X("TovixEngine.CharacterController::set_height", CharacterController_Set_Custom_PropHeight)                             \
    X("TovixEngine.CharacterController::INTERNAL_get_center", CharacterController_CUSTOM_INTERNAL_get_center)               \
    X("TovixEngine.CharacterController::INTERNAL_set_center", CharacterController_CUSTOM_INTERNAL_set_center)               \
    X("TovixEngine.CharacterController::get_slopeLimit", CharacterController_Get_Custom_PropSlopeLimit)                     \
    X("TovixEngine.CharacterController::set_slopeLimit", CharacterController_Set_Custom_PropSlopeLimit)                     \
    X("TovixEngine.CharacterController::get_stepOffset", CharacterController_Get_Custom_PropStepOffset)                     \
    X("TovixEngine.CharacterController::set_stepOffset", CharacterController_Set_Custom_PropStepOffset)                     \
    X("TovixEngine.CharacterController::get_detectCollisions", CharacterController_Get_Custom_PropDetectCollisions)         \
    X("TovixEngine.CharacterController::set_detectCollisions", CharacterController_Set_Custom_PropDetectCollisions)         \
    X("TovixEngine.CharacterController::INTERNAL_CALL_SimpleMove", CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove)     \
    X("TovixEngine.CharacterController::INTERNAL_CALL_Move", CharacterController_CUSTOM_INTERNAL_CALL_Move)

// Expands the list into the table and the RegisterMaterialBindingsTable function used below. It
// has to follow the functions it names and stay inside the unnamed namespace where they live; the
// list macro is not needed after it.
TOVIX_ICALL_TABLES(MaterialBindings, MATERIALBINDINGS_ICALLS)
#undef MATERIALBINDINGS_ICALLS
} // namespace

// The group's single entry point from outside, defined out of the unnamed namespace because the
// shared header declares it. It has to run before a script first uses one of these calls, or the
// name will not resolve.
void PhysicsBindings::ExportMaterialBindings()
{
    RegisterMaterialBindingsTable();
}
