/*
 * Keeps one kit shape and its Bullet counterpart in step. The stored parameters are the source:
 * the Bullet shape is built from them, and changing a dimension builds a new one and hands it to
 * the actor, which holds the shape in its compound. World poses combine the actor's pose with the
 * local pose, plus a shift for height fields. Triangle meshes, convex meshes and height fields are
 * shared, so a shape registers with them when constructed and unregisters when destroyed. Wheel
 * settings live in a separate state block that exists for wheel shapes alone.
 */
#include "External/PhysicsKit/NxShape.h"

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxKitSegment.h"
#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>

namespace
{
const float kPi = 3.14159265f;
// Bullet rounds a hull by its margin: kept small so a hull rests on its faces.
const float kConvexMargin = 0.001f;
} // namespace

// Builds a new Bullet shape from the current members and leaves ownership to the caller. It does
// not set the user pointer, so a caller that wants one must do so.
btCollisionShape* NxShape::MakeBulletShape() const
{
    // Must come before the switch, whose capsule case would otherwise turn a swept capsule into an
    // ordinary one.
    if (m_Type == NX_SHAPE_CAPSULE && (m_CapsuleFlags & NX_SWEPT_SHAPE) != 0)
        return new NxKitSegmentShape(m_Radius, m_Height);
    switch (m_Type)
    {
    case NX_SHAPE_BOX: return new btBoxShape(ToBt(m_Dimensions));
    case NX_SHAPE_SPHERE: return new btSphereShape(m_Radius);
    // Bullet's capsule height is the distance between the cap centres: radius 0.5 and height 1
    // give a total length of 2.
    case NX_SHAPE_CAPSULE: return new btCapsuleShape(m_Radius, m_Height);
    case NX_SHAPE_WHEEL: return new btSphereShape(m_Radius);
    case NX_SHAPE_CONVEX:
    {
        // The last argument is the byte stride between points: three packed 4-byte floats.
        btConvexHullShape* hull = new btConvexHullShape(m_ConvexMesh->getVertices(), int(m_ConvexMesh->getNbVertices()), 12);
        hull->setMargin(kConvexMargin);
        return hull;
    }
    case NX_SHAPE_MESH:
        // One Bullet tree per kit mesh; each shape wraps it to carry its own user data.
        return new btScaledBvhTriangleMeshShape(m_TriangleMesh->bulletShape(), btVector3(1.0f, 1.0f, 1.0f));
    case NX_SHAPE_HEIGHTFIELD:
    {
        // Bullet splits every cell the same way: the first sample's
        // tessellation bit chooses the diagonal for the whole field.
        btHeightfieldTerrainShape* field =
            new btHeightfieldTerrainShape(int(m_HeightField->getNbRows()), int(m_HeightField->getNbColumns()), m_HeightField->bulletHeights(),
                                          1.0f, float(m_HeightField->minHeight()), float(m_HeightField->maxHeight()), 1, PHY_SHORT,
                                          m_HeightField->getSample(0, 0).tessFlag != 0);
        // The field is built in sample units, rows along x and columns along z. Scaling then gives
        // it its real size, so the stored heights stay shared and unscaled. Bullet reads those
        // heights in place, so the height field must outlive this shape.
        field->setLocalScaling(btVector3(m_RowScale, m_HeightScale, m_ColumnScale));
        return field;
    }
    }
    return nullptr;
}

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
    , m_TriangleMesh(desc.type == NX_SHAPE_MESH ? desc.meshData : nullptr)
    , m_ConvexMesh(desc.type == NX_SHAPE_CONVEX ? desc.convexMesh : nullptr)
    , m_MeshFlags(desc.meshFlags)
    , m_HeightField(desc.type == NX_SHAPE_HEIGHTFIELD ? desc.heightField : nullptr)
    , m_HeightScale(desc.heightScale)
    , m_RowScale(desc.rowScale)
    , m_ColumnScale(desc.columnScale)
    , m_MaterialHighBits(desc.materialIndexHighBits)
    , m_Shape(nullptr)
    , m_EdgeProbe(nullptr)
    , m_Wheel(desc.type == NX_SHAPE_WHEEL ? new NxWheelState(desc.wheel) : nullptr)
{
    // The mesh pointers are kept only when they match the shape type, so a non-null pointer also
    // tells the type in later checks.
    if (m_TriangleMesh != nullptr)
        m_TriangleMesh->addReference();
    if (m_ConvexMesh != nullptr)
        m_ConvexMesh->addReference();
    if (m_HeightField != nullptr)
        m_HeightField->addUser(*this);
    m_Shape = MakeBulletShape();
    // Leads from a Bullet shape back to its kit shape; every replacement shape needs it set again.
    m_Shape->setUserPointer(this);
    if (m_Type == NX_SHAPE_MESH || m_Type == NX_SHAPE_HEIGHTFIELD)
    {
        // A bare collision object that carries the shape and must be pointed at each replacement.
        m_EdgeProbe = new btCollisionObject();
        m_EdgeProbe->setCollisionShape(m_Shape);
        if (m_TriangleMesh != nullptr && (m_MeshFlags & NX_MESH_SMOOTH_SPHERE_COLLISIONS) != 0)
            m_TriangleMesh->internalEdgeInfo();
    }
}

NxShape::~NxShape()
{
    // Order matters: the probe points at the Bullet shape, which in turn points at shared mesh or
    // height data. The references are therefore dropped last, since dropping one may destroy that
    // data.
    delete m_Wheel;
    delete m_EdgeProbe;
    delete m_Shape;
    // A mesh released while this shape used it goes with its last shape.
    if (m_TriangleMesh != nullptr && m_TriangleMesh->removeReference())
        m_TriangleMesh->owner->destroyTriangleMesh(*m_TriangleMesh);
    if (m_ConvexMesh != nullptr && m_ConvexMesh->removeReference())
        m_ConvexMesh->owner->destroyConvexMesh(*m_ConvexMesh);
    if (m_HeightField != nullptr && m_HeightField->removeUser(*this))
        m_HeightField->owner->destroyHeightField(*m_HeightField);
}

// Bullet centres a height field on the middle of its extents, while the kit places sample (0, 0)
// at the origin. With 5 rows at row scale 2, the x shift is 0.5 * 4 * 2 = 4; with heights from 0
// to 100 at scale 0.1, the y shift is 5.
btTransform NxShape::bulletOffset() const
{
    if (m_Type != NX_SHAPE_HEIGHTFIELD)
        return btTransform::getIdentity();
    const float middle = 0.5f * (float(m_HeightField->minHeight()) + float(m_HeightField->maxHeight()));
    return btTransform(btQuaternion::getIdentity(),
                       btVector3(0.5f * float(m_HeightField->getNbRows() - 1) * m_RowScale, middle * m_HeightScale,
                                 0.5f * float(m_HeightField->getNbColumns() - 1) * m_ColumnScale));
}

btTransform NxShape::bulletGlobalPose() const
{
    // The offset is multiplied on the right so that it applies in the shape's own frame and turns
    // with it.
    return ToBt(getGlobalPose()) * bulletOffset();
}

// Returns false and leaves the corners untouched for other shape types or a face out of range.
// Each face takes three vertex indices, so face 2 starts at index 6.
bool NxShape::getWorldTriangle(unsigned faceID, NxVec3 corners[3]) const
{
    if (m_TriangleMesh == nullptr || faceID >= m_TriangleMesh->getNbTriangles())
        return false;
    const btTransform pose = ToBt(getGlobalPose());
    const int32_t* triangle = m_TriangleMesh->getTriangles() + 3 * size_t(faceID);
    for (int c = 0; c < 3; ++c)
    {
        const float* p = m_TriangleMesh->getVertices() + 3 * size_t(triangle[c]);
        corners[c] = FromBt(pose * btVector3(p[0], p[1], p[2]));
    }
    return true;
}

NxMaterialIndex NxShape::getMaterialAt(const NxVec3& worldPoint) const
{
    if (m_Type != NX_SHAPE_HEIGHTFIELD)
        return m_Material;
    const btVector3 local = ToBt(getGlobalPose()).invXform(ToBt(worldPoint));
    // Picks the nearest sample; height plays no part. At row scale 2, a local x of 4.9 gives 2.45
    // and so row 2.
    const float row = std::round(local.x() / m_RowScale), column = std::round(local.z() / m_ColumnScale);
    // A point the kit cannot place (NaN) reads the first sample: std::clamp
    // would hand NaN to the integer conversion.
    const uint32_t r = !(row > 0.0f) ? 0u : uint32_t(std::min(row, float(m_HeightField->getNbRows() - 1)));
    // Limits are applied while the value is still a float, because converting a negative or
    // oversized float to an unsigned integer is undefined.
    const uint32_t c = !(column > 0.0f) ? 0u : uint32_t(std::min(column, float(m_HeightField->getNbColumns() - 1)));
    return NxMaterialIndex(m_MaterialHighBits | m_HeightField->getSample(r, c).materialIndex0);
}

void NxShape::setLocalPose(const NxPose& pose)
{
    if (!NxIsFinite(pose))
        return;
    m_LocalPose = pose;
    // Null says that only the pose changed and no Bullet shape was replaced.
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
    // Moves the whole actor, and with it any other shapes it has; the local pose stays. Without
    // rotation, a shape offset by 1 along x and asked to be at 5 puts its actor at 4.
    m_Actor->setGlobalPose(FromBt(ToBt(pose) * ToBt(m_LocalPose).inverse()));
}

void NxShape::getWorldBounds(NxBounds3& bounds) const
{
    btVector3 min, max;
    m_Shape->getAabb(bulletGlobalPose(), min, max);
    bounds.min = FromBt(min);
    bounds.max = FromBt(max);
}

void NxShape::setFlag(unsigned flag, bool value)
{
    const unsigned before = m_Flags;
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~flag);
    // The flag argument may hold several bits. XOR leaves those that changed, so pairs are
    // refreshed only when the trigger state really flips.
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
    // The skeleton is only pointed to: the destructor does not free it, so it must outlive its use
    // here.
    m_CCDSkeleton = skeleton;
    m_Actor->applyCCD();
}

NxVec3 NxShape::getDimensions() const
{
    if (m_Type != NX_SHAPE_BOX)
        return NxVec3();
    // Bullet stores box extents less the margin. Adding it back returns the size that was set: 0.5
    // is held as 0.46 with a margin of 0.04.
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
    // Zero is accepted and leaves a capsule shaped like a sphere.
    if (m_Type != NX_SHAPE_CAPSULE || !std::isfinite(height) || height < 0.0f)
        return;
    m_Height = height;
    RebuildBulletShape();
}

float NxShape::getVolume() const
{
    switch (m_Type)
    {
    // The dimensions are half extents, hence the factor 8: (1, 2, 3) is a 2 by 4 by 6 box with
    // volume 48.
    case NX_SHAPE_BOX: return 8.0f * m_Dimensions.x * m_Dimensions.y * m_Dimensions.z;
    case NX_SHAPE_SPHERE: return 4.0f / 3.0f * kPi * m_Radius * m_Radius * m_Radius;
    // A cylinder plus two half spheres: radius 1 and height 2 give about 6.28 + 4.19 = 10.47.
    case NX_SHAPE_CAPSULE: return kPi * m_Radius * m_Radius * m_Height + 4.0f / 3.0f * kPi * m_Radius * m_Radius * m_Radius;
    case NX_SHAPE_CONVEX: return m_ConvexMesh->getVolume();
    case NX_SHAPE_WHEEL:
    case NX_SHAPE_MESH:
    case NX_SHAPE_HEIGHTFIELD: return 0.0f;
    }
    return 0.0f;
}

btCollisionShape* NxShape::makeBulletCopy() const
{
    return MakeBulletShape();
}

// Bullet's primitive shapes have no resizing: the shape is replaced in the
// actor's compound.
void NxShape::RebuildBulletShape()
{
    // The old shape must stay alive until the actor has swapped it out, since the compound still
    // points at it. Deleting it earlier would leave a dangling pointer there.
    btCollisionShape* old = m_Shape;
    m_Shape = MakeBulletShape();
    m_Shape->setUserPointer(this);
    if (m_EdgeProbe != nullptr)
        m_EdgeProbe->setCollisionShape(m_Shape);
    m_Actor->shapeChanged(*this, old);
    delete old;
}

// ---- Wheels ------------------------------------------------------------------

void NxShape::setSuspensionTravel(float travel)
{
    // Like the other wheel setters, this ignores shapes that are not wheels and keeps the old
    // value on bad input. No Bullet shape is rebuilt.
    if (m_Wheel != nullptr && std::isfinite(travel) && travel >= 0.0f)
        m_Wheel->desc.suspensionTravel = travel;
}

float NxShape::getSuspensionTravel() const
{
    return m_Wheel != nullptr ? m_Wheel->desc.suspensionTravel : 0.0f;
}

void NxShape::setSuspension(const NxSpringDesc& spring)
{
    // NaN fails the >= tests too. One bad field refuses the whole spring, so settings never mix
    // old and new.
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
    // Zero is refused because it would mean infinite mass; 0.05 stands for a mass of 20.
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
    // The angle is stored as given, without wrapping: 7 radians reads back as 7.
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
    // Without a touched shape the result is null and the caller's contact data is left unchanged,
    // so test the result before reading it.
    if (m_Wheel == nullptr || m_Wheel->contactShape == nullptr)
        return nullptr;
    contact = m_Wheel->contact;
    return m_Wheel->contactShape;
}
