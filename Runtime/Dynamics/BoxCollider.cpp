/*
 * Keeps a box collider's local centre and size and turns them into a physics-kit box shape. The
 * size reaches the shape as scaled half extents from GetGlobalExtents, while the centre only
 * affects the pose, which goes through TransformChanged. Setters store the value first and touch
 * the shape only if one exists, so they also work before Create. Loading writes the fields
 * directly, and AwakeFromLoad then brings an existing shape up to date.
 */
#include "Runtime/Dynamics/BoxCollider.h"

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/ColliderProfilerSamples.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/PrimitiveColliderUtility.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/StoredValueRepair.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Size(1.0f, 1.0f, 1.0f)
{
}

BoxCollider::~BoxCollider() {}

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    bool readOld = false;
    // Version 1 data holds half extents, so a stored 0.5 becomes a size of 1. The local starts
    // from the current size, so a read that leaves it untouched leaves m_Size unchanged too. For
    // other transfer types this branch is not compiled in.
    if constexpr (TransferFunction::IsSafeBinaryRead())
        if (transfer.IsOldVersion(1))
        {
            Vector3f extents = m_Size * 0.5f;
            transfer.Transfer(extents, "m_Extents");
            m_Size = extents * 2.0f;
            readOld = true;
        }
    if (!readOld)
        transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)
IMPLEMENT_CLASS(BoxCollider)

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

// A stored NaN or infinite size would reach the broad phase; the default
// shape takes its place. Beyond the collider extent a huge size overflows the
// body's inertia and a huge centre its bounds: both are clamped to it.
void BoxCollider::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_Size))
        m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    if (!IsFinite(m_Center))
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    // Comes after the finite checks, so Within is handed finite values and deals only with their
    // magnitude.
    StoredValueRepair repair;
    m_Size = repair.Within(m_Size, Vector3f(1.0f, 1.0f, 1.0f), kMaxColliderExtent);
    m_Center = repair.Within(m_Center, Vector3f(0.0f, 0.0f, 0.0f), kMaxColliderExtent);
    repair.WarnIfRepaired(*this, "BoxCollider");
}

void BoxCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The bounds hold half extents, hence the doubling. The centre is written directly because
        // the single TransformChanged below covers the pose.
        SetSize(bounds.m_Extent * 2.0f);
        m_Center = bounds.m_Center;
    }
    else
    {
        SetSize(Vector3f(1.0f, 1.0f, 1.0f));
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (m_Shape != nullptr)
        TransformChanged(kColliderOwnChange | 3);
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The transfer changed m_Size and m_Center behind the shape's back. Setting the size to itself
    // pushes the dimensions, and TransformChanged then applies the centre.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        TransformChanged(kColliderOwnChange | 3);
    }
    Super::AwakeFromLoad(mode);
}

Vector3f BoxCollider::GetGlobalExtents() const
{
    const Vector3f s = GetGameObject().GetTransform().GetWorldScaleLossy();
    // The absolute value keeps a mirrored axis positive: size 2 at scale -3 gives 2 * -3 * 0.5 =
    // -3, so 3 before bounding.
    return BoundColliderOffsets(AbsVector(Vector3f(m_Size.x * s.x * 0.5f, m_Size.y * s.y * 0.5f, m_Size.z * s.z * 0.5f)));
}

Vector3f BoxCollider::GetGlobalCenter() const
{
    return GetGameObject().GetTransform().TransformPoint(m_Center);
}

void BoxCollider::Create(const Rigidbody* ignore)
{
    // An existing shape is cleaned up first, so that Create can be called again to rebuild it.
    if (m_Shape != nullptr)
        Cleanup();
    NxShapeDesc desc(NX_SHAPE_BOX);
    desc.dimensions = ToNx(GetGlobalExtents());
    FinalizeCreate(desc, true, ignore);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    {
        // The inner braces end the sample before the mass and CCD updates, so it spans just the
        // shape edit.
        StaticModifySample sample(IsStatic());
        m_Shape->setDimensions(ToNx(GetGlobalExtents()));
    }
    RigidbodyMassDistributionChanged();
    UpdateCCDSkeleton();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kColliderOwnChange | 3);
}

// Needs an existing shape, unlike SetSize, which returns early without one. m_Size stays as it is;
// only the scale inside GetGlobalExtents has changed.
void BoxCollider::ScaleChanged()
{
    {
        StaticModifySample sample(IsStatic());
        m_Shape->setDimensions(ToNx(GetGlobalExtents()));
    }
    UpdateCCDSkeleton();
}

bool BoxCollider::GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Vector3f& position, Quaternionf& rotation)
{
    return GetRelativeToParentPositionAndRotationUtility(own, body, m_Center, position, rotation);
}

void BoxCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    UpdateShapeAfterTransformChange(mask);
}

void BoxCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

NxCCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    const Vector3f e = GetGlobalExtents() * scale;
    // The index encodes the corner: 1 adds +z, 2 adds +y and 4 means -x. Corner 5 = 4 + 1 is
    // therefore (-x, -y, +z). The triangle table relies on this order.
    const Vector3f points[8] = {Vector3f(e.x, -e.y, -e.z), Vector3f(e.x, -e.y, e.z),  Vector3f(e.x, e.y, -e.z),  Vector3f(e.x, e.y, e.z),
                                Vector3f(-e.x, -e.y, -e.z), Vector3f(-e.x, -e.y, e.z), Vector3f(-e.x, e.y, -e.z), Vector3f(-e.x, e.y, e.z)};
    // Two triangles for each face; the first six indices cover the +x face with corners 0, 1, 3
    // and 2.
    static const unsigned triangles[36] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                           4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    return CreateSkeletonFromMesh(points, 8, triangles, 12);
}
