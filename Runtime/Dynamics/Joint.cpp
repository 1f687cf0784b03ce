/*
 * Carries the life of a kit joint for all joint components. Activation and changes of body lead to
 * the derived Create, which fills a descriptor, lets FinalizeCreateImpl settle the bodies and
 * frames, and hands it to LoadOrCreate. The kit joint belongs to the scene and can vanish with it,
 * so code here goes through LiveJoint before it uses m_Joint. A list of all living components lets
 * a body whose actor was replaced find the joints that refer to it.
 */
#include "Runtime/Dynamics/Joint.h"

#include "External/PhysicsKit/NxActor.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsUtility.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/StoredValueRepair.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
const float kPi = 3.1415927f;

// Every joint component alive, to find those that hold a body.
std::vector<Tovix::Joint*>& LiveJoints()
{
    // A function-local static is built on first use, so the list exists whenever the first joint
    // is constructed.
    static std::vector<Tovix::Joint*> joints;
    return joints;
}
} // namespace

float ToKitInfinity(float value)
{
    // Only +infinity is changed; NaN fails the comparison and passes through as it is.
    return value >= std::numeric_limits<float>::infinity() ? FLT_MAX : value;
}

float DegreesToRadians(float degrees)
{
    // For example 90 / 360 * 2 * pi = 1.5708.
    return degrees / 360.0f * 2.0f * kPi;
}

float RadiansToDegrees(float radians)
{
    return radians * 0.5f / kPi * 360.0f;
}

namespace Tovix
{
Joint::Joint(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_Joint(nullptr)
    , m_AutoConfigureConnectedAnchor(true)
    , m_Anchor(0.0f, 0.0f, 0.0f)
    , m_ConnectedAnchor(0.0f, 0.0f, 0.0f)
    , m_Axis(1.0f, 0.0f, 0.0f)
    , m_DidSetupAxes(false)
    , m_BreakForce(std::numeric_limits<float>::infinity())
    , m_BreakTorque(std::numeric_limits<float>::infinity())
    , m_EnableCollision(false)
{
    // The list holds bare pointers, so each entry must be removed in the destructor. Inactive
    // components are listed too, and BodyActorChanged filters them out.
    LiveJoints().push_back(this);
}

Joint::~Joint()
{
    ReleaseKitJoint();
    std::vector<Joint*>& joints = LiveJoints();
    joints.erase(std::remove(joints.begin(), joints.end(), this), joints.end());
}

bool Joint::IsGameObjectActive() const
{
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

Rigidbody* Joint::GetConnectedRigidbody() const
{
    return m_ConnectedBody;
}

// Asks the scene whether it still has the joint before anyone dereferences the pointer, and
// forgets the pointer if not. Call it first wherever m_Joint is about to be used.
NxJoint* Joint::LiveJoint()
{
    if (m_Joint == nullptr)
        return nullptr;
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr || !scene->hasJoint(m_Joint))
        m_Joint = nullptr; // its scene went, and the joint with it
    return m_Joint;
}

void Joint::ReleaseKitJoint()
{
    // A non-null LiveJoint implies that the scene exists, so it needs no second test.
    if (LiveJoint() != nullptr)
        GetDynamicsScene()->releaseJoint(*m_Joint);
    m_Joint = nullptr;
}

void Joint::LoadOrCreate(const NxJointDesc& desc)
{
    // An existing joint is updated in place. Without a scene nothing is created and m_Joint stays
    // null.
    if (LiveJoint() != nullptr)
        m_Joint->loadFromDesc(desc);
    else if (NxScene* scene = GetDynamicsScene())
        m_Joint = scene->createJoint(desc);
}

void Joint::BodyActorChanged(const Rigidbody& body)
{
    // Create runs inside the loop, so the loop walks a copy that stays valid if the list itself
    // changes meanwhile.
    const std::vector<Joint*> joints = LiveJoints();
    for (Joint* joint : joints)
    {
        // A component without a kit joint is passed over, so a joint that broke and was cleared is
        // not brought back by a change of its body's actor.
        if (joint->m_Joint == nullptr || !joint->IsGameObjectActive())
            continue;
        const Rigidbody* own = joint->GetGameObject().QueryComponent<Rigidbody>();
        if (own == &body || joint->GetConnectedRigidbody() == &body)
            joint->Create();
    }
}

// ---- Object callbacks ----------------------------------------------------------

void Joint::Reset()
{
    Super::Reset();
    AABB bounds;
    // The anchor goes to the top of the local bounds: a centre y of 1 with an extent of 0.5 gives
    // (0, 1.5, 0). The bounds' x and z are not used.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
        m_Anchor = Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f);
    else
        m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    // A joint cannot tie a body to itself; clearing the reference ties it to the world instead.
    if (GetGameObjectPtr() != nullptr && GetConnectedRigidbody() != nullptr &&
        GetConnectedRigidbody() == GetGameObject().QueryComponent<Rigidbody>())
        m_ConnectedBody = PPtr<Rigidbody>();
    StoredValueRepair repair;
    RepairStoredValues(repair);
    repair.WarnIfRepaired(*this, GetClassName().c_str());
}

// The frames the joint is built from: anchors within the collider extent (as
// scripts are held to), where the world anchor a transform gives stays
// finite; the axis within the same bound, so its length does not overflow
// when it is normalised. Break thresholds: +infinity means unbreakable and is
// kept; NaN and -infinity, which scripts cannot set either, become it.
void Joint::RepairStoredValues(StoredValueRepair& repair)
{
    m_Anchor = repair.Within(m_Anchor, Vector3f(0.0f, 0.0f, 0.0f), kMaxColliderExtent);
    m_ConnectedAnchor = repair.Within(m_ConnectedAnchor, Vector3f(0.0f, 0.0f, 0.0f), kMaxColliderExtent);
    m_Axis = repair.Within(m_Axis, Vector3f(1.0f, 0.0f, 0.0f), kMaxColliderExtent);
    const float unbreakable = std::numeric_limits<float>::infinity();
    // The comparison is false for NaN as well as for -infinity, so one test catches both, while
    // +infinity passes.
    m_BreakForce = repair.Unless(m_BreakForce > -unbreakable, m_BreakForce, unbreakable);
    m_BreakTorque = repair.Unless(m_BreakTorque > -unbreakable, m_BreakTorque, unbreakable);
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Create also runs when a kit joint already exists, which is how freshly loaded values reach
    // it.
    if (IsGameObjectActive())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::Deactivate(DeactivateOperation operation)
{
    // This leaves m_Joint null, so the next activation computes the frames anew from the
    // transforms of that moment.
    ReleaseKitJoint();
    Super::Deactivate(operation);
}

// ---- Settings ----------------------------------------------------------------------

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    ApplySetupAxesToDesc(kChangeAxis);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    ApplySetupAxesToDesc(kChangeAnchor);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    // Under automatic configuration a live joint's frame update computes the connected anchor
    // again and overwrites the value just stored.
    ApplySetupAxesToDesc(kChangeAnchor);
}

void Joint::SetAutoConfigureConnectedAnchor(bool automatic)
{
    m_AutoConfigureConnectedAnchor = automatic;
    // Switching to automatic recomputes the connected anchor at once if a joint is live; switching
    // it off keeps the last computed value as the starting point.
    ApplySetupAxesToDesc(kChangeAll);
}

void Joint::SetEnableCollision(bool enable)
{
    // Only the stored flag changes here; derived classes update the kit joint themselves before
    // calling this.
    m_EnableCollision = enable;
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    m_ConnectedBody = body;
    // On an active object Create notices that the actor differs and replaces the kit joint.
    // Otherwise the new body waits for activation.
    if (IsGameObjectActive())
        Create();
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    if (LiveJoint() != nullptr)
        m_Joint->setBreakable(ToKitInfinity(force), m_BreakTorque);
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (LiveJoint() != nullptr)
        m_Joint->setBreakable(m_BreakForce, ToKitInfinity(torque));
}

// ---- Frames ------------------------------------------------------------------------

Vector3f Joint::CalculateGlobalConnectedAnchor(bool autoConfigure)
{
    const Rigidbody* connected = GetConnectedRigidbody();
    const Transform* other = connected != nullptr && connected->GetGameObjectPtr() != nullptr ? &connected->GetGameObject().GetTransform()
                                                                                              : nullptr;
    if (autoConfigure)
    {
        const Vector3f world = GetGameObject().GetTransform().TransformPoint(m_Anchor);
        if (other != nullptr)
        {
            // Not only a query: the stored anchor is rewritten. With the own anchor at world (0,
            // 1, 0) and an unrotated, unscaled body at (2, 0, 0), it becomes (-2, 1, 0). Without a
            // connected body it is kept in world space.
            m_ConnectedAnchor = other->InverseTransformPoint(world);
            return other->TransformPoint(m_ConnectedAnchor);
        }
        m_ConnectedAnchor = world;
        return world;
    }
    return other != nullptr ? other->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f localAxis = UnitAxisOr(m_Axis, Vector3f(1.0f, 0.0f, 0.0f));
    // The normal is taken perpendicular to both axis and anchor: axis (1, 0, 0) and anchor (0, 1,
    // 0) give (0, 0, 1). With an anchor at the origin or along the axis the product is zero, and
    // the normal is whatever OrthoNormalize makes of it.
    Vector3f localNormal = Cross(localAxis, m_Anchor);
    OrthoNormalize(&localAxis, &localNormal);
    const Transform& t = GetGameObject().GetTransform();
    anchor = t.TransformPoint(m_Anchor);
    axis = t.TransformDirection(localAxis);
    normal = t.TransformDirection(localNormal);
}

void Joint::SetupAxes(NxJointDesc& desc, int flags)
{
    Vector3f anchor, axis, normal;
    CalculateGlobalHingeSpace(anchor, axis, normal);
    // Called whatever the flags say, so under automatic configuration an axis change refreshes the
    // stored connected anchor as well.
    const Vector3f connectedAnchor = CalculateGlobalConnectedAnchor(m_AutoConfigureConnectedAnchor);
    const int own = SwapsBodies() ? 1 : 0, other = 1 - own;

    const Transform& t0 = GetGameObject().GetTransform();
    // Only position and rotation are undone, not scale, because a kit body has none. On an object
    // scaled by 2 the anchor (0, 1, 0) lies 2 units from the origin and is handed over as (0, 2,
    // 0).
    if (flags & kChangeAnchor)
        desc.localAnchor[own] = ToNx(t0.InverseTransformDirection(anchor - t0.GetPosition()));
    if (flags & kChangeAxis)
    {
        desc.localNormal[own] = ToNx(t0.InverseTransformDirection(normal));
        desc.localAxis[own] = ToNx(t0.InverseTransformDirection(axis));
    }
    const Rigidbody* connected = GetConnectedRigidbody();
    // Both are tested because a connected body on an inactive object has no actor in the
    // descriptor. Its slot then stands for the world, and the frames below stay in world
    // coordinates.
    if (desc.actor[other] != nullptr && connected != nullptr)
    {
        const Transform& t1 = connected->GetGameObject().GetTransform();
        if (flags & kChangeAnchor)
            desc.localAnchor[other] = ToNx(t1.InverseTransformDirection(connectedAnchor - t1.GetPosition()));
        if (flags & kChangeAxis)
        {
            desc.localAxis[other] = ToNx(t1.InverseTransformDirection(axis));
            desc.localNormal[other] = ToNx(t1.InverseTransformDirection(normal));
        }
    }
    else
    {
        if (flags & kChangeAnchor)
            desc.localAnchor[other] = ToNx(connectedAnchor);
        if (flags & kChangeAxis)
        {
            desc.localAxis[other] = ToNx(axis);
            desc.localNormal[other] = ToNx(normal);
        }
    }
}

void Joint::FinalizeCreateImpl(NxJointDesc& desc, bool swapBodies)
{
    desc.maxForce = ToKitInfinity(m_BreakForce);
    desc.maxTorque = ToKitInfinity(m_BreakTorque);
    // Leads from the kit joint back to this component.
    desc.userData = this;
    desc.jointFlags = m_EnableCollision ? (desc.jointFlags | NX_JF_COLLISION_ENABLED) : (desc.jointFlags & ~unsigned(NX_JF_COLLISION_ENABLED));

    const int own = swapBodies ? 1 : 0, other = 1 - own;
    bool changed = false;
    NxActor* ownActor = nullptr;
    if (Rigidbody* body = GetGameObject().QueryComponent<Rigidbody>())
    {
        // The actor has to exist before it is fetched, and its pose is brought up to the transform
        // because SetupAxes derives the frames from transforms.
        body->Create(true);
        body->FetchPoseFromTransform();
        ownActor = body->GetActor();
    }
    // Compared with the actors already in the descriptor, which are the kit joint's current ones
    // if it was saved from a simulating joint.
    changed |= desc.actor[own] != ownActor;
    desc.actor[own] = ownActor;

    NxActor* otherActor = nullptr;
    Rigidbody* connected = GetConnectedRigidbody();
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr && connected->GetGameObject().IsActive())
    {
        connected->Create(true);
        connected->FetchPoseFromTransform();
        otherActor = connected->GetActor();
    }
    changed |= desc.actor[other] != otherActor;
    desc.actor[other] = otherActor;

    // Releasing nulls m_Joint, which forces new frames just below and makes LoadOrCreate build a
    // new joint instead of loading into the old one.
    if (changed && LiveJoint() != nullptr)
        ReleaseKitJoint();
    // When the bodies stay the same, frames saved from a simulating joint are kept. Computing them
    // again would make the bodies' present, possibly displaced pose the new rest pose.
    if (!m_DidSetupAxes || m_Joint == nullptr)
    {
        SetupAxes(desc, kChangeAll);
        m_DidSetupAxes = true;
    }
}
} // namespace Tovix

using Tovix::Joint;
IMPLEMENT_ABSTRACT_CLASS(Joint)
