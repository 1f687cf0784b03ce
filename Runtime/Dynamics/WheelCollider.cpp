/*
 * Keeps a vehicle wheel's settings and mirrors them into a wheel shape of the physics kit. A
 * setter stores its value and, while a shape exists, passes it on and wakes the body; Create reads
 * the stored values when it builds a shape, which needs an attached rigidbody. Motor torque, brake
 * torque and steer angle live only in the shape: without one they are dropped and read as zero,
 * and Create does not carry them over. Radius and suspension travel follow the transform's world y
 * scale, so they are worked out again when that changes.
 */
#include "Runtime/Dynamics/WheelCollider.h"

#include "External/PhysicsKit/NxActor.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/PrimitiveColliderUtility.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const float kPi = 3.14159274f;
// Passed to wakeUp with each change, so that a sleeping body takes notice of it.
const float kWakeCounter = 0.4f;
const NxMaterialIndex kWheelMaterial = 2; // no contact friction: grip is the tyre curves'
// Both tyre curves are fed slip velocities, so the slip fields of a WheelFrictionCurve are speeds,
// not ratios or angles.
const unsigned kWheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;

// The void pointer has to go back to Component first, the type it is handed over as. The
// dynamic_cast then gives null for anything but a wheel, and the message is ignored.
void OnTransformChanged(void* receiver, int, MessageData& data)
{
    if (WheelCollider* wheel = dynamic_cast<WheelCollider*>(static_cast<Tovix::Component*>(receiver)))
        wheel->TransformChanged(data.GetData<int>());
}

NxTireFunctionDesc ToNx(const WheelFrictionCurve& c)
{
    NxTireFunctionDesc f;
    f.extremumSlip = c.extremumSlip;
    f.extremumValue = c.extremumValue;
    f.asymptoteSlip = c.asymptoteSlip;
    f.asymptoteValue = c.asymptoteValue;
    f.stiffnessFactor = c.stiffnessFactor;
    return f;
}

NxSpringDesc ToNx(const JointSpring& s)
{
    NxSpringDesc d;
    d.spring = s.spring;
    d.damper = s.damper;
    d.targetValue = s.targetPosition;
    return d;
}

// Compares exactly. A curve holding a NaN is not even equal to itself, so the setters store it
// again each time.
bool Same(const WheelFrictionCurve& a, const WheelFrictionCurve& b)
{
    return a.extremumSlip == b.extremumSlip && a.extremumValue == b.extremumValue && a.asymptoteSlip == b.asymptoteSlip &&
           a.asymptoteValue == b.asymptoteValue && a.stiffnessFactor == b.stiffnessFactor;
}

// The one source of the default curve for Reset, SmartReset and CheckConsistency. Its force peaks
// at 20000 for a slip of 1 and falls to 10000 at a slip of 2.
WheelFrictionCurve ResetCurve()
{
    WheelFrictionCurve c;
    c.extremumSlip = 1.0f;
    c.extremumValue = 20000.0f;
    c.asymptoteSlip = 2.0f;
    c.asymptoteValue = 10000.0f;
    c.stiffnessFactor = 1.0f;
    return c;
}
} // namespace

WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Radius(1.0f)
    , m_SuspensionDistance(0.1f)
    , m_Mass(1.0f)
{
}

WheelCollider::~WheelCollider() {}

void WheelCollider::InitializeClass()
{
    // The handler reads the message's data as an int, so it must be registered with kIntParameter.
    Tovix::GameObject::RegisterMessageHandler(ClassID(WheelCollider), kTransformChanged, &OnTransformChanged, kIntParameter);
}

// Neither the material nor the trigger switch of the base is stored.
template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // This goes past Collider straight to Component, which is why m_Enabled is transferred by hand
    // below.
    Tovix::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance");
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring");
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)
IMPLEMENT_CLASS_HAS_INIT(WheelCollider)

void WheelCollider::Reset()
{
    Super::Reset();
    // From here on only members change. A live shape gets the new values when AwakeFromLoad sends
    // them.
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Radius = 1.0f;
    m_SuspensionDistance = 0.1f;
    m_SuspensionSpring = JointSpring{1.0f, 0.0f, 0.0f};
    m_Mass = 1.0f;
    m_ForwardFriction = ResetCurve();
    m_SidewaysFriction = ResetCurve();
}

namespace
{
void KeepFinite(float& value, float fallback)
{
    if (!std::isfinite(value))
        value = fallback;
}
} // namespace

void WheelCollider::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored values go to the kit as they are: a non-finite one freezes the
    // wheel's pose or turns its forces NaN. Each goes back to its default.
    if (!IsFinite(m_Center))
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    KeepFinite(m_Radius, 1.0f);
    KeepFinite(m_SuspensionDistance, 0.1f);
    KeepFinite(m_Mass, 1.0f);
    // This has to follow the finite check, since std::max with a NaN as its first argument returns
    // the NaN. A stored mass of 0 or less becomes kMinimumColliderSize.
    m_Mass = std::max(m_Mass, kMinimumColliderSize);
    const JointSpring spring{1.0f, 0.0f, 0.0f};
    KeepFinite(m_SuspensionSpring.spring, spring.spring);
    KeepFinite(m_SuspensionSpring.damper, spring.damper);
    KeepFinite(m_SuspensionSpring.targetPosition, spring.targetPosition);
    const WheelFrictionCurve curve = ResetCurve();
    for (WheelFrictionCurve* friction : {&m_ForwardFriction, &m_SidewaysFriction})
    {
        KeepFinite(friction->extremumSlip, curve.extremumSlip);
        KeepFinite(friction->extremumValue, curve.extremumValue);
        KeepFinite(friction->asymptoteSlip, curve.asymptoteSlip);
        KeepFinite(friction->asymptoteValue, curve.asymptoteValue);
        KeepFinite(friction->stiffnessFactor, curve.stiffnessFactor);
    }
}

void WheelCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        SetCenter(bounds.m_Center);
        SetRadius(bounds.m_Extent.y);
        m_SuspensionDistance = 0.1f * bounds.m_Extent.y;
    }
    else
    {
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
        m_Radius = 1.0f;
        m_SuspensionDistance = 0.1f;
    }
    // The distance was written straight to the member above, without its setter, so a live shape
    // has to be told here.
    if (m_Shape != nullptr)
        SendSuspensionDistance();
    SetForwardFriction(ResetCurve());
    SetSidewaysFriction(ResetCurve());
}

// Loading writes the members directly and passes by the setters, so a shape that already exists is
// sent everything again. Without a shape there is nothing to do, as Create reads the members
// itself.
void WheelCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        TransformChanged(3);
        SendRadius();
        SendSuspensionDistance();
        SendSuspensionSpring();
        SendForwardFriction();
        SendSidewaysFriction();
        SendMass();
    }
    Super::AwakeFromLoad(mode);
}

// The absolute value keeps the radius positive under a mirrored scale: a radius of 0.5 with a y
// scale of -2 gives 1. Only y counts, so stretching the object along x or z leaves the wheel round
// and unchanged.
float WheelCollider::GetGlobalRadius() const
{
    const float sy = GetGameObject().GetTransform().GetWorldScaleLossy().y;
    return BoundColliderExtent(std::fabs(m_Radius * sy));
}

float WheelCollider::GetGlobalSuspensionDistance() const
{
    const float sy = GetGameObject().GetTransform().GetWorldScaleLossy().y;
    return BoundColliderExtent(std::fabs(m_SuspensionDistance * sy));
}

// Replaces the current shape. The old one is gone before the rigidbody is looked for, so a wheel
// without a body logs the error and ends up with no shape.
void WheelCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxShapeDesc desc(NX_SHAPE_WHEEL);
    desc.materialIndex = kWheelMaterial;
    desc.radius = GetGlobalRadius();
    desc.wheel.suspensionTravel = GetGlobalSuspensionDistance();
    desc.wheel.suspension = ToNx(m_SuspensionSpring);
    desc.wheel.longitudalTireForceFunction = ToNx(m_ForwardFriction);
    desc.wheel.lateralTireForceFunction = ToNx(m_SidewaysFriction);
    // A mass of 20 gives 0.05. The lower limit prevents a division by zero and, being the first
    // argument of std::max, is also what a NaN mass turns into.
    desc.wheel.inverseWheelMass = 1.0f / std::max(kMinimumColliderSize, m_Mass);
    desc.wheel.wheelFlags = kWheelFlags;
    // A wheel is not offered as a trigger, so the flag inherited from the base is cleared before
    // the shape is made.
    m_IsTrigger = false;
    if (FindNewAttachedRigidbody(ignore) == nullptr)
    {
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    FinalizeCreate(desc, false, ignore);
}

// ---- Settings ------------------------------------------------------------------

void WheelCollider::WakeBody()
{
    if (m_Shape != nullptr)
        m_Shape->getActor().wakeUp(kWakeCounter);
}

// This and the other Send methods use m_Shape without a test; the callers here check it first.
void WheelCollider::SendRadius()
{
    m_Shape->setRadius(GetGlobalRadius());
    WakeBody();
}

void WheelCollider::SendSuspensionDistance()
{
    m_Shape->setSuspensionTravel(GetGlobalSuspensionDistance());
    WakeBody();
}

void WheelCollider::SendSuspensionSpring()
{
    m_Shape->setSuspension(ToNx(m_SuspensionSpring));
    WakeBody();
}

void WheelCollider::SendForwardFriction()
{
    m_Shape->setLongitudalTireForceFunction(ToNx(m_ForwardFriction));
    WakeBody();
}

void WheelCollider::SendSidewaysFriction()
{
    m_Shape->setLateralTireForceFunction(ToNx(m_SidewaysFriction));
    WakeBody();
}

void WheelCollider::SendMass()
{
    m_Shape->setInverseWheelMass(1.0f / std::max(kMinimumColliderSize, m_Mass));
    WakeBody();
}

// The centre is part of the shape's pose and not a setting of the wheel, so the shape is posed
// again instead of being sent a value.
void WheelCollider::SetCenter(const Vector3f& center)
{
    if (center.x != m_Center.x || center.y != m_Center.y || center.z != m_Center.z)
        m_Center = center;
    if (m_Shape != nullptr)
    {
        TransformChanged(3);
        WakeBody();
    }
}

// The radius is sent even when the value is the same, so setting it again still applies the
// current scale and wakes the body.
void WheelCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    if (m_Shape != nullptr)
        SendRadius();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance != m_SuspensionDistance)
        m_SuspensionDistance = distance;
    if (m_Shape != nullptr)
        SendSuspensionDistance();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    if (m_Shape != nullptr)
        SendSuspensionSpring();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    if (!Same(curve, m_ForwardFriction))
        m_ForwardFriction = curve;
    if (m_Shape != nullptr)
        SendForwardFriction();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (!Same(curve, m_SidewaysFriction))
        m_SidewaysFriction = curve;
    if (m_Shape != nullptr)
        SendSidewaysFriction();
}

// A NaN differs from any stored mass, so it gets as far as the clamp. An infinite mass is let
// through and gives the kit an inverse mass of 0.
void WheelCollider::SetMass(float mass)
{
    // NaN would become the kit's inverse mass; it counts as the smallest mass.
    if (mass != m_Mass)
        m_Mass = ClampOrLow(mass, kMinimumColliderSize, std::numeric_limits<float>::infinity());
    if (m_Shape != nullptr)
        SendMass();
}

// ---- Kit state ---------------------------------------------------------------------

void WheelCollider::SetMotorTorque(float torque)
{
    // A torque set before the shape exists is lost, so it has to be set again after Create.
    if (m_Shape == nullptr)
        return;
    m_Shape->setMotorTorque(ClampOr(torque, 0.0f, -kMaxPhysicsForce, kMaxPhysicsForce));
    WakeBody();
}

float WheelCollider::GetMotorTorque() const
{
    return m_Shape != nullptr ? m_Shape->getMotorTorque() : 0.0f;
}

void WheelCollider::SetBrakeTorque(float torque)
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setBrakeTorque(ClampOr(torque, 0.0f, -kMaxPhysicsForce, kMaxPhysicsForce));
    WakeBody();
}

float WheelCollider::GetBrakeTorque() const
{
    return m_Shape != nullptr ? m_Shape->getBrakeTorque() : 0.0f;
}

void WheelCollider::SetSteerAngle(float degrees)
{
    if (m_Shape == nullptr)
        return;
    // Degrees to radians: 90 / 360 * 2 * pi is about 1.571. GetSteerAngle reverses the same steps.
    m_Shape->setSteerAngle(((degrees / 360.0f) * 2.0f) * kPi);
    WakeBody();
}

float WheelCollider::GetSteerAngle() const
{
    if (m_Shape == nullptr)
        return 0.0f;
    return ((m_Shape->getSteerAngle() * 0.5f) / kPi) * 360.0f;
}

// The kit returns the shape the wheel touches, or null in the air. The contact data is needed only
// for the call.
bool WheelCollider::IsGrounded() const
{
    NxWheelContactData contact;
    return m_Shape != nullptr && m_Shape->getContact(contact) != nullptr;
}

// On false, hit is left as it was, so callers must test the result before reading it.
bool WheelCollider::GetGroundHit(WheelHit& hit) const
{
    if (m_Shape == nullptr)
        return false;
    NxWheelContactData contact;
    NxShape* ground = m_Shape->getContact(contact);
    if (ground == nullptr)
        return false;
    hit.point = FromNx(contact.contactPoint);
    hit.normal = FromNx(contact.contactNormal);
    hit.forwardDir = FromNx(contact.longitudalDirection);
    hit.sidewaysDir = FromNx(contact.lateralDirection);
    hit.force = contact.contactForce;
    hit.forwardSlip = contact.longitudalSlip;
    hit.sidewaysSlip = contact.lateralSlip;
    // This relies on the userData of a touched shape being a Collider pointer. It is null if the
    // shape has none set.
    hit.collider = static_cast<Collider*>(ground->userData);
    return true;
}

float WheelCollider::GetRpm() const
{
    if (m_Shape == nullptr)
        return 0.0f;
    // Radians per second to turns per minute: one turn, about 6.283 radians, each second gives 60.
    // The divisor is the float value of two pi, and the arithmetic runs in double.
    return float(double(m_Shape->getAxleSpeed()) / 6.2831854820251465 * 60.0);
}

// ---- Poses ---------------------------------------------------------------------------

void WheelCollider::ScaleChanged()
{
    // Needs a live shape. Setting both values directly wakes the body once, where the two Send
    // methods would do it twice.
    m_Shape->setRadius(GetGlobalRadius());
    m_Shape->setSuspensionTravel(GetGlobalSuspensionDistance());
    WakeBody();
}

bool WheelCollider::GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Vector3f& position, Quaternionf& rotation)
{
    return GetRelativeToParentPositionAndRotationUtility(own, body, m_Center, position, rotation);
}

// No parent-change check and no mass update: the wheel keeps its body until
// something creates it again.
void WheelCollider::TransformChanged(int mask)
{
    // The message also reaches wheels without a shape, for instance one whose Create found no
    // rigidbody.
    if (m_Shape == nullptr)
        return;
    PoseShapeOnItsBody(mask);
    WakeBody();
}

void WheelCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}
