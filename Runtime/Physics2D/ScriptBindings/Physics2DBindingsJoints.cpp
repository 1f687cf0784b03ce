// Internal calls of the 2D joints: Joint2D, AnchoredJoint2D and the spring,
// distance, hinge, slider and wheel joints with their read-outs.
#include "Runtime/Physics2D/ScriptBindings/Physics2DBindings.h"

#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"

namespace Physics2DBindings
{
// The records' fields reach the solver as they are: each must be finite.
void CheckValue(const char* member, const JointMotor2D& value)
{
    RequireFinite(member, value.m_MotorSpeed);
    RequireFinite(member, value.m_MaximumMotorForce);
}
void CheckValue(const char* member, const JointAngleLimits2D& value)
{
    RequireFinite(member, value.m_LowerAngle);
    RequireFinite(member, value.m_UpperAngle);
}
void CheckValue(const char* member, const JointTranslationLimits2D& value)
{
    RequireFinite(member, value.m_LowerTranslation);
    RequireFinite(member, value.m_UpperTranslation);
}
void CheckValue(const char* member, const JointSuspension2D& value)
{
    RequireFinite(member, value.m_DampingRatio);
    RequireFinite(member, value.m_Frequency);
    RequireFinite(member, value.m_Angle);
}
} // namespace Physics2DBindings

namespace
{
using namespace Physics2DBindings;

// ---- Joint2D, AnchoredJoint2D

TOVIX_GET(Joint2D, ConnectedBody, "connectedBody", MonoObject*,
          Wrap(o.GetConnectedBody().Get()))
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
} // namespace

#define PHYSICS2D_JOINT_ICALLS(X) \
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

TOVIX_ICALL_TABLES(Joint2DBindings, PHYSICS2D_JOINT_ICALLS)
#undef PHYSICS2D_JOINT_ICALLS

void Physics2DBindings::RegisterJointCalls()
{
    RegisterJoint2DBindingsTable();
}
