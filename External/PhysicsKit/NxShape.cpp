#include "External/PhysicsKit/NxShape.h"

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxKitSegment.h"
#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxScene.h"

#include <cmath>

namespace
{
const float kPi = 3.14159265f;

btCollisionShape* MakeBulletShape(NxShapeType type, const NxVec3& dimensions, float radius, float height, unsigned capsuleFlags)
{
    if (type == NX_SHAPE_CAPSULE && (capsuleFlags & NX_SWEPT_SHAPE) != 0)
        return new NxKitSegmentShape(radius, height);
    switch (type)
    {
    case NX_SHAPE_BOX: return new btBoxShape(ToBt(dimensions));
    case NX_SHAPE_SPHERE: return new btSphereShape(radius);
    case NX_SHAPE_CAPSULE: return new btCapsuleShape(radius, height);
    case NX_SHAPE_WHEEL: return new btSphereShape(radius);
    }
    return nullptr;
}
} // namespace

NxShape::NxShape(NxActor& actor, const NxShapeDesc& desc)
    : userData(desc.userData)
    , m_Actor(&actor)
    , m_Type(desc.type)
    , m_LocalPose(desc.localPose)
    , m_Flags(desc.shapeFlags)
    , m_Group(desc.group)
    , m_Material(desc.materialIndex)
    , m_CCDSkeleton(desc.ccdSkeleton)
    , m_Dimensions(desc.dimensions)
    , m_Radius(desc.radius)
    , m_Height(desc.height)
    , m_CapsuleFlags(desc.capsuleFlags)
    , m_Shape(MakeBulletShape(desc.type, desc.dimensions, desc.radius, desc.height, desc.capsuleFlags))
    , m_Wheel(desc.type == NX_SHAPE_WHEEL ? new NxWheelState(desc.wheel) : nullptr)
{
    m_Shape->setUserPointer(this);
}

NxShape::~NxShape()
{
    delete m_Wheel;
    delete m_Shape;
}

void NxShape::setLocalPose(const NxPose& pose)
{
    if (!NxIsFinite(pose))
        return;
    m_LocalPose = pose;
    m_Actor->shapeChanged(*this, nullptr);
}

NxPose NxShape::getGlobalPose() const
{
    return FromBt(ToBt(m_Actor->getGlobalPose()) * ToBt(m_LocalPose));
}

void NxShape::setGlobalPose(const NxPose& pose)
{
    if (!NxIsFinite(pose))
        return;
    m_Actor->setGlobalPose(FromBt(ToBt(pose) * ToBt(m_LocalPose).inverse()));
}

void NxShape::getWorldBounds(NxBounds3& bounds) const
{
    btVector3 min, max;
    m_Shape->getAabb(ToBt(getGlobalPose()), min, max);
    bounds.min = FromBt(min);
    bounds.max = FromBt(max);
}

void NxShape::setFlag(unsigned flag, bool value)
{
    const unsigned before = m_Flags;
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~flag);
    if ((before ^ m_Flags) & NX_TRIGGER_ENABLE)
        m_Actor->refreshPairs();
}

void NxShape::setGroup(NxCollisionGroup group)
{
    if (group == m_Group)
        return;
    m_Group = group;
    m_Actor->refreshPairs();
}

void NxShape::setCCDSkeleton(NxCCDSkeleton* skeleton)
{
    m_CCDSkeleton = skeleton;
    m_Actor->applyCCD();
}

NxVec3 NxShape::getDimensions() const
{
    if (m_Type != NX_SHAPE_BOX)
        return NxVec3();
    return FromBt(static_cast<btBoxShape*>(m_Shape)->getHalfExtentsWithMargin());
}

void NxShape::setDimensions(const NxVec3& halfExtents)
{
    if (m_Type != NX_SHAPE_BOX || !NxIsFinite(halfExtents) || halfExtents.x < 0.0f || halfExtents.y < 0.0f || halfExtents.z < 0.0f)
        return;
    m_Dimensions = halfExtents;
    RebuildBulletShape();
}

float NxShape::getRadius() const
{
    if (m_Type == NX_SHAPE_SPHERE || m_Type == NX_SHAPE_WHEEL)
        return static_cast<btSphereShape*>(m_Shape)->getRadius();
    if (m_Type == NX_SHAPE_CAPSULE)
        return static_cast<btCapsuleShape*>(m_Shape)->getRadius();
    return 0.0f;
}

void NxShape::setRadius(float radius)
{
    if (m_Type == NX_SHAPE_BOX || !std::isfinite(radius) || radius <= 0.0f)
        return;
    m_Radius = radius;
    RebuildBulletShape();
}

float NxShape::getHeight() const
{
    if (m_Type != NX_SHAPE_CAPSULE)
        return 0.0f;
    return 2.0f * static_cast<btCapsuleShape*>(m_Shape)->getHalfHeight();
}

void NxShape::setHeight(float height)
{
    if (m_Type != NX_SHAPE_CAPSULE || !std::isfinite(height) || height < 0.0f)
        return;
    m_Height = height;
    RebuildBulletShape();
}

float NxShape::getVolume() const
{
    switch (m_Type)
    {
    case NX_SHAPE_BOX: return 8.0f * m_Dimensions.x * m_Dimensions.y * m_Dimensions.z;
    case NX_SHAPE_SPHERE: return 4.0f / 3.0f * kPi * m_Radius * m_Radius * m_Radius;
    case NX_SHAPE_CAPSULE: return kPi * m_Radius * m_Radius * m_Height + 4.0f / 3.0f * kPi * m_Radius * m_Radius * m_Radius;
    case NX_SHAPE_WHEEL: return 0.0f;
    }
    return 0.0f;
}

btCollisionShape* NxShape::makeBulletCopy() const
{
    return MakeBulletShape(m_Type, m_Dimensions, m_Radius, m_Height, m_CapsuleFlags);
}

// Bullet's primitive shapes have no resizing: the shape is replaced in the
// actor's compound.
void NxShape::RebuildBulletShape()
{
    btCollisionShape* old = m_Shape;
    m_Shape = MakeBulletShape(m_Type, m_Dimensions, m_Radius, m_Height, m_CapsuleFlags);
    m_Shape->setUserPointer(this);
    m_Actor->shapeChanged(*this, old);
    delete old;
}

// ---- Wheels ------------------------------------------------------------------

void NxShape::setSuspensionTravel(float travel)
{
    if (m_Wheel != nullptr && std::isfinite(travel) && travel >= 0.0f)
        m_Wheel->desc.suspensionTravel = travel;
}

float NxShape::getSuspensionTravel() const
{
    return m_Wheel != nullptr ? m_Wheel->desc.suspensionTravel : 0.0f;
}

void NxShape::setSuspension(const NxSpringDesc& spring)
{
    if (m_Wheel != nullptr && spring.spring >= 0.0f && spring.damper >= 0.0f && std::isfinite(spring.targetValue))
        m_Wheel->desc.suspension = spring;
}

void NxShape::setLongitudalTireForceFunction(const NxTireFunctionDesc& function)
{
    if (m_Wheel != nullptr && function.isValid())
        m_Wheel->desc.longitudalTireForceFunction = function;
}

void NxShape::setLateralTireForceFunction(const NxTireFunctionDesc& function)
{
    if (m_Wheel != nullptr && function.isValid())
        m_Wheel->desc.lateralTireForceFunction = function;
}

void NxShape::setInverseWheelMass(float inverseMass)
{
    if (m_Wheel != nullptr && std::isfinite(inverseMass) && inverseMass > 0.0f)
        m_Wheel->desc.inverseWheelMass = inverseMass;
}

void NxShape::setMotorTorque(float torque)
{
    if (m_Wheel != nullptr && std::isfinite(torque))
        m_Wheel->desc.motorTorque = torque;
}

float NxShape::getMotorTorque() const
{
    return m_Wheel != nullptr ? m_Wheel->desc.motorTorque : 0.0f;
}

void NxShape::setBrakeTorque(float torque)
{
    if (m_Wheel != nullptr && std::isfinite(torque))
        m_Wheel->desc.brakeTorque = torque;
}

float NxShape::getBrakeTorque() const
{
    return m_Wheel != nullptr ? m_Wheel->desc.brakeTorque : 0.0f;
}

void NxShape::setSteerAngle(float radians)
{
    if (m_Wheel != nullptr && std::isfinite(radians))
        m_Wheel->desc.steerAngle = radians;
}

float NxShape::getSteerAngle() const
{
    return m_Wheel != nullptr ? m_Wheel->desc.steerAngle : 0.0f;
}

void NxShape::setAxleSpeed(float radiansPerSecond)
{
    if (m_Wheel != nullptr && std::isfinite(radiansPerSecond))
        m_Wheel->axleSpeed = radiansPerSecond;
}

float NxShape::getAxleSpeed() const
{
    return m_Wheel != nullptr ? m_Wheel->axleSpeed : 0.0f;
}

NxShape* NxShape::getContact(NxWheelContactData& contact) const
{
    if (m_Wheel == nullptr || m_Wheel->contactShape == nullptr)
        return nullptr;
    contact = m_Wheel->contact;
    return m_Wheel->contactShape;
}
