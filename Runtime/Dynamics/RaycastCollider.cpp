/*
 * Keeps a capsule shape in step with a segment given by a centre and a length in local space. Both
 * values are turned into a world height and a world pose on demand, from the transform's current
 * state. Create builds the shape; after that, setters, loading and transform messages push a new
 * height, a new pose or both to it. While there is no shape, the setters just store their values,
 * and Create picks them up later.
 */
#include "Runtime/Dynamics/RaycastCollider.h"

#include "External/PhysicsKit/NxActor.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/ColliderProfilerSamples.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PrimitiveColliderUtility.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kTriggerRadius = 0.05f;

void OnTransformChanged(void* receiver, int, MessageData& data)
{
    // The receiver arrives as a void pointer, so it must first be cast back to the component base;
    // only from there can dynamic_cast check the real type.
    if (RaycastCollider* collider = dynamic_cast<RaycastCollider*>(static_cast<Tovix::Component*>(receiver)))
        collider->TransformChanged(data.GetData<int>());
}

bool Differs(float a, float b)
{
    return a != b || std::isnan(a);
}
} // namespace

RaycastCollider::RaycastCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Length(1.0f)
{
}

RaycastCollider::~RaycastCollider() {}

void RaycastCollider::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(RaycastCollider), kTransformChanged, &OnTransformChanged, kIntParameter);
}

template<class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Length, "m_Length");
}

IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)
IMPLEMENT_CLASS_HAS_INIT(RaycastCollider)

void RaycastCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Length = 1.0f;
}

void RaycastCollider::CheckConsistency()
{
    Super::CheckConsistency();
    // The kit refuses a pose it cannot use, and the shape would freeze.
    if (!IsFinite(m_Center))
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    if (!std::isfinite(m_Length))
        m_Length = 1.0f;
}

void RaycastCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    // Fits the segment to the object's local bounds: it starts at their centre and takes their y
    // extent as its length. Without a game object or bounds, the defaults of Reset apply.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        m_Length = bounds.m_Extent.y;
        m_Center = bounds.m_Center;
    }
    else
    {
        m_Length = 1.0f;
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (m_Shape != nullptr)
    {
        m_Shape->setHeight(GetGlobalLength());
        TransformChanged(3);
    }
}

void RaycastCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A shape can already exist when values are loaded again; it gets the new height and pose
    // before the base class continues.
    if (m_Shape != nullptr)
    {
        m_Shape->setHeight(GetGlobalLength());
        TransformChanged(3);
    }
    Super::AwakeFromLoad(mode);
}

// The sign of length and scale is dropped: length 2 under a y scale of -1.5 gives 3. A zero length
// becomes kMinimumColliderSize, so the kit never gets a height of zero.
float RaycastCollider::GetGlobalLength() const
{
    const float sy = GetGameObject().GetTransform().GetWorldScaleLossy().y;
    return BoundColliderExtent(std::fabs(m_Length * sy));
}

// The capsule is posed by its midpoint, not its upper end. With centre (0, 0, 0), length 2 and no
// scaling, the midpoint is at local (0, -1, 0) and the segment ends at (0, -2, 0).
void RaycastCollider::CalculateTransform(Vector3f& position, Quaternionf& rotation) const
{
    const Transform& t = GetGameObject().GetTransform();
    // The segment hangs from its centre by half its length, bounded as the
    // length handed to the kit is.
    position = t.TransformPoint(m_Center) + BoundColliderOffsets(t.TransformVector(Vector3f(0.0f, -0.5f * m_Length, 0.0f)));
    // The cosine is practically 0, which makes this (1, 0, 0, 0), a half turn about x that points
    // the capsule's y axis down.
    rotation = t.GetRotation() * Quaternionf(1.0f, 0.0f, 0.0f, std::cos(3.14159265f * 0.5f));
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    if (Differs(center.x, m_Center.x) || Differs(center.y, m_Center.y) || Differs(center.z, m_Center.z))
        m_Center = center;
    // The pose is pushed even when the centre did not change.
    if (m_Shape != nullptr)
        TransformChanged(3);
}

void RaycastCollider::SetLength(float length)
{
    if (Differs(length, m_Length))
        m_Length = length;
    if (m_Shape != nullptr)
    {
        m_Shape->setHeight(GetGlobalLength());
        // The midpoint moves with the length: the segment keeps hanging from its centre.
        TransformChanged(3);
    }
}

void RaycastCollider::Create(const Rigidbody* ignore)
{
    // An existing shape is removed first, so calling Create again rebuilds it.
    if (m_Shape != nullptr)
        Cleanup();
    NxShapeDesc desc(NX_SHAPE_CAPSULE);
    // A trigger gets a real thickness of 0.05, while a solid segment stays as thin as the kit
    // allows.
    desc.radius = m_IsTrigger ? kTriggerRadius : kMinimumColliderSize;
    desc.height = GetGlobalLength();
    desc.capsuleFlags |= NX_SWEPT_SHAPE;
    FinalizeCreate(desc, true, ignore);
}

void RaycastCollider::ScaleChanged()
{
    if (IsStatic())
    {
        ProfilerScope sample(gStaticColliderModify);
    }
    m_Shape->setHeight(GetGlobalLength());
}

// The first transform is ignored: the world pose comes from the collider's own game object and is
// then expressed relative to the body.
bool RaycastCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& body, Vector3f& position, Quaternionf& rotation)
{
    Vector3f worldPosition;
    Quaternionf worldRotation;
    CalculateTransform(worldPosition, worldRotation);
    return RelativePoseToBody(body, worldPosition, worldRotation, position, rotation);
}

// No parent-change check: the segment keeps the body it was created on, and
// it never changes the body's mass.
void RaycastCollider::TransformChanged(int mask)
{
    PoseShapeOnItsBody(mask);
}

void RaycastCollider::FetchPoseFromTransform()
{
    if (m_Shape == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    CalculateTransform(position, rotation);
    // The pose goes to the shape's actor, not to the shape inside it.
    m_Shape->getActor().setGlobalPose(ToNx(position, rotation));
}
