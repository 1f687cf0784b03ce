/*
 * Keeps a kit sphere shape in step with a local radius, a local centre and the transform's scale.
 * The two fields hold the authoritative values: setters and loading work from them and update the
 * shape if one exists, while Create builds a new shape from them. Every radius given to the kit
 * comes from GetScaledRadius, so creation, resizing and rescaling agree. Centre changes go out
 * through TransformChanged instead, as a moved centre alters the shape's pose and not its size.
 */
#include "Runtime/Dynamics/SphereCollider.h"

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/ColliderProfilerSamples.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/PrimitiveColliderUtility.h"
#include "Runtime/Dynamics/StoredValueRepair.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Radius(0.5f)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

SphereCollider::~SphereCollider() {}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)
IMPLEMENT_CLASS(SphereCollider)

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

// A stored NaN or infinite size would reach the broad phase; the default
// shape takes its place. Beyond the collider extent a huge radius overflows
// the body's inertia and a huge centre its bounds: both are clamped to it.
void SphereCollider::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_Radius))
        m_Radius = 0.5f;
    if (!IsFinite(m_Center))
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    StoredValueRepair repair;
    m_Radius = repair.Within(m_Radius, 0.5f, -kMaxColliderExtent, kMaxColliderExtent);
    m_Center = repair.Within(m_Center, Vector3f(0.0f, 0.0f, 0.0f), kMaxColliderExtent);
    repair.WarnIfRepaired(*this, "SphereCollider");
}

void SphereCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The largest half-extent wins: local bounds with extents (1, 2, 0.5) give a radius of 2,
        // which reaches the farthest faces though the box's corners may stick out.
        SetRadius(std::max(bounds.m_Extent.x, std::max(bounds.m_Extent.y, bounds.m_Extent.z)));
        m_Center = bounds.m_Center;
    }
    else
    {
        SetRadius(0.5f);
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (m_Shape != nullptr)
        TransformChanged(kColliderOwnChange | 3);
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // A live shape still has its size from before the load. Setting the radius to its own
        // value looks redundant but pushes the loaded one to the kit; the call below does the same
        // for the centre.
        SetRadius(m_Radius);
        TransformChanged(kColliderOwnChange | 3);
    }
    Super::AwakeFromLoad(mode);
}

float SphereCollider::GetScaledRadius() const
{
    // A sphere cannot stretch per axis, so the largest absolute scale applies to all of it: radius
    // 0.5 under scale (1, -3, 2) gives 1.5. The outer fabs also makes a negative stored radius
    // usable.
    const Vector3f s = AbsVector(GetGameObject().GetTransform().GetWorldScaleLossy());
    return BoundColliderExtent(std::fabs(m_Radius * std::max(s.x, std::max(s.y, s.z))));
}

Vector3f SphereCollider::GetGlobalCenter() const
{
    return GetGameObject().GetTransform().TransformPoint(m_Center);
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const float r = GetScaledRadius();
    return AABB(GetGlobalCenter(), Vector3f(r, r, r));
}

void SphereCollider::Create(const Rigidbody* ignore)
{
    // Creating again replaces the old shape; without the cleanup it would still be held when the
    // new one is made.
    if (m_Shape != nullptr)
        Cleanup();
    NxShapeDesc desc(NX_SHAPE_SPHERE);
    desc.radius = GetScaledRadius();
    FinalizeCreate(desc, true, ignore);
}

void SphereCollider::SetRadius(float radius)
{
    // Stored before the shape test, so a radius set while no shape exists is picked up by the next
    // Create.
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    {
        StaticModifySample sample(IsStatic());
        m_Shape->setRadius(GetScaledRadius());
    }
    // Runs after the resize, since the skeleton is built from the new scaled radius.
    RigidbodyMassDistributionChanged();
    UpdateCCDSkeleton();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kColliderOwnChange | 3);
}

void SphereCollider::ScaleChanged()
{
    {
        StaticModifySample sample(IsStatic());
        m_Shape->setRadius(GetScaledRadius());
    }
    UpdateCCDSkeleton();
}

bool SphereCollider::GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Vector3f& position, Quaternionf& rotation)
{
    return GetRelativeToParentPositionAndRotationUtility(own, body, m_Center, position, rotation);
}

void SphereCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    UpdateShapeAfterTransformChange(mask);
}

void SphereCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

NxCCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    const float q = scale * GetScaledRadius();
    // An octahedron stands in for the sphere: six points at distance q on the axes, with 0 and 5
    // as the bottom and top poles and four triangles meeting at each. Scale 0.5 on a scaled radius
    // of 2 puts the points at distance 1.
    const Vector3f points[6] = {Vector3f(0, -q, 0), Vector3f(-q, 0, 0), Vector3f(0, 0, -q),
                                Vector3f(q, 0, 0),  Vector3f(0, 0, q),  Vector3f(0, q, 0)};
    static const unsigned triangles[24] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
    return CreateSkeletonFromMesh(points, 6, triangles, 8);
}
