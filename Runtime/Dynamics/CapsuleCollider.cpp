/*
 * Keeps a capsule collider's radius, total height, axis and centre and maps them to a physics-kit
 * capsule. GetGlobalExtents supplies the scaled radius and straight part for the shape, the bounds
 * and the CCD skeleton, while CalculateTransform supplies the world pose including the axis turn.
 * Setters store their value first; those for radius, height and centre then update the shape only
 * if it exists. After a load, AwakeFromLoad pushes the directly written fields into an existing
 * shape.
 */
#include "Runtime/Dynamics/CapsuleCollider.h"

#include "External/PhysicsKit/NxActor.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/ColliderProfilerSamples.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PrimitiveColliderUtility.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Sine and cosine of 45 degrees, the half angle a quaternion needs for a quarter turn.
const float kHalfSqrt2 = 0.70710678f;

// The kit capsule lies along y: direction 0 turns it onto x, 2 onto z; 1
// (and any other value) is a half turn about x, which keeps it on y.
Quaternionf DirectionRotation(int direction)
{
    switch (direction)
    {
    // Components are in x, y, z, w order: this is a quarter turn about z, which takes +y to -x.
    // Case 2 is a quarter turn about x, which takes +y to +z. The sign doesn't matter, as a
    // capsule is the same from both ends.
    case 0: return Quaternionf(0.0f, 0.0f, kHalfSqrt2, kHalfSqrt2);
    case 2: return Quaternionf(kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2);
    default: return Quaternionf(1.0f, 0.0f, 0.0f, 0.0f);
    }
}
} // namespace

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Radius(0.5f)
    , m_Height(1.0f)
    , m_Direction(1)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

CapsuleCollider::~CapsuleCollider() {}

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)
IMPLEMENT_CLASS(CapsuleCollider)

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

// A stored NaN or infinite size would reach the broad phase; the default
// shape takes its place.
void CapsuleCollider::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_Radius))
        m_Radius = 0.5f;
    if (!IsFinite(m_Height))
        m_Height = 1.0f;
    if (!IsFinite(m_Center))
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The wider of the two half extents across y becomes the radius, and the full y extent the
        // height: extents (0.5, 1, 0.3) give radius 0.5 and height 2. The radius is set first
        // because the straight part that SetHeight pushes is derived from it.
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(2.0f * bounds.m_Extent.y);
        m_Center = bounds.m_Center;
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (m_Shape != nullptr)
        TransformChanged(kColliderOwnChange | 3);
}

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Without a shape there is nothing to update, since Create reads the loaded fields itself.
    // With one, setting each value to itself pushes it to the kit.
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        TransformChanged(kColliderOwnChange | 3);
        TransformChanged(kColliderOwnChange);
    }
    Super::AwakeFromLoad(mode);
}

// The stored height includes both caps, but the returned height is only the straight part between
// them. Radius 0.5 and height 2 at scale (1, 3, 2) give a radius of 0.5 * 2 = 1 and a straight
// part of 6 - 2 = 4, before bounding. The scale axes are the same for every m_Direction.
void CapsuleCollider::GetGlobalExtents(float& radius, float& height) const
{
    const Vector3f s = AbsVector(GetGameObject().GetTransform().GetWorldScaleLossy());
    const float r0 = BoundColliderOffset(m_Radius * std::max(s.x, s.z));
    const float h = BoundColliderExtent(std::fabs(m_Height * s.y)) - 2.0f * r0;
    radius = BoundColliderExtent(r0);
    height = BoundColliderExtent(h);
}

Vector3f CapsuleCollider::GetGlobalCenter() const
{
    return GetGameObject().GetTransform().TransformPoint(m_Center);
}

void CapsuleCollider::CalculateTransform(Vector3f& position, Quaternionf& rotation) const
{
    const Transform& t = GetGameObject().GetTransform();
    position = t.TransformPoint(m_Center);
    // The order matters: the axis turn applies first, in local space, and the transform's rotation
    // then carries the result into the world.
    rotation = t.GetRotation() * DirectionRotation(m_Direction);
}

AABB CapsuleCollider::GetBounds()
{
    // Without a shape the base class answers; otherwise the bounds come from the current transform
    // and fields, not from the kit.
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    float r, h;
    GetGlobalExtents(r, h);
    Vector3f position;
    Quaternionf rotation;
    CalculateTransform(position, rotation);
    // a and b are the centres of the two caps. A capsule is every point within r of the segment
    // between them, so the box around both points grown by r encloses it tightly. Upright at the
    // origin with r = 0.5 and h = 1, y runs from -1 to 1.
    const Vector3f a = position + rotation * Vector3f(0.0f, -h * 0.5f, 0.0f);
    const Vector3f b = position + rotation * Vector3f(0.0f, h * 0.5f, 0.0f);
    const Vector3f min(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::min(a.z, b.z) - r);
    const Vector3f max(std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, std::max(a.z, b.z) + r);
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

void CapsuleCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxShapeDesc desc(NX_SHAPE_CAPSULE);
    // Fills the descriptor in place; its height is the straight part, not m_Height.
    GetGlobalExtents(desc.radius, desc.height);
    FinalizeCreate(desc, true, ignore);
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    {
        StaticModifySample sample(IsStatic());
        float r, h;
        GetGlobalExtents(r, h);
        m_Shape->setRadius(r);
    }
    RigidbodyMassDistributionChanged();
    UpdateCCDSkeleton();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    {
        StaticModifySample sample(IsStatic());
        float r, h;
        // The pushed height depends on m_Radius as well, so the radius has to be current by now.
        GetGlobalExtents(r, h);
        m_Shape->setHeight(h);
    }
    RigidbodyMassDistributionChanged();
    UpdateCCDSkeleton();
}

void CapsuleCollider::SetDirection(int direction)
{
    // The axis enters only through the rotation in CalculateTransform, so radius and height need
    // no push and a transform change is enough.
    m_Direction = direction;
    TransformChanged(kColliderOwnChange);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kColliderOwnChange | 3);
}

// Needs an existing shape. Radius and straight part both depend on the scale, so both are pushed
// together.
void CapsuleCollider::ScaleChanged()
{
    {
        StaticModifySample sample(IsStatic());
        float r, h;
        GetGlobalExtents(r, h);
        m_Shape->setRadius(r);
        m_Shape->setHeight(h);
    }
    UpdateCCDSkeleton();
}

// The first transform is unused because CalculateTransform takes the pose from the game object.
// Going through the world pose brings the axis turn into the result relative to the body.
bool CapsuleCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& body, Vector3f& position, Quaternionf& rotation)
{
    Vector3f worldPosition;
    Quaternionf worldRotation;
    CalculateTransform(worldPosition, worldRotation);
    return RelativePoseToBody(body, worldPosition, worldRotation, position, rotation);
}

void CapsuleCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    UpdateShapeAfterTransformChange(mask);
}

void CapsuleCollider::FetchPoseFromTransform()
{
    if (m_Shape == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    CalculateTransform(position, rotation);
    // The pose goes to the shape's actor, with the centre offset and the axis turn already
    // included.
    m_Shape->getActor().setGlobalPose(ToNx(position, rotation));
}

NxCCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    float r, h;
    GetGlobalExtents(r, h);
    const float d = scale * r, f = scale * h;
    // Points 0 and 9 are the bottom and top tips, 1 to 4 the lower ring and 5 to 8 the upper one.
    // Point i of the lower ring lies straight below point i + 4, which the side triangles depend
    // on.
    const Vector3f points[10] = {Vector3f(0, -d - f, 0), Vector3f(-d, -f, 0), Vector3f(0, -f, -d), Vector3f(d, -f, 0), Vector3f(0, -f, d),
                                 Vector3f(-d, f, 0),     Vector3f(0, f, -d),  Vector3f(d, f, 0),   Vector3f(0, f, d),  Vector3f(0, d + f, 0)};
    // Four triangles close the bottom, eight form the sides and four close the top, 16 in all.
    // Each round cap is thus simplified to a four-sided pyramid.
    static const unsigned triangles[48] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
                                           3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8};
    return CreateSkeletonFromMesh(points, 10, triangles, 16);
}
