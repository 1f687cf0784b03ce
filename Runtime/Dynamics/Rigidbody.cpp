/*
 * Keeps a component's stored physics settings and one physics-kit actor in step. Loading and
 * activation run through AwakeFromLoad: Create builds the actor or moves it to the scene that fits
 * the active state, then the stored fields, the transform's pose and the entry in the manager's
 * depth list follow. Where a setting has both a field and a kit value, its setter writes both, and
 * most getters ask the actor first and fall back on the field. Poses arrive from transform
 * messages, animator root motion or direct calls. CleanupInternal releases the actor together with
 * its interpolation node and depth entry, so whoever replaces the actor must set those up again.
 */
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Joint.h"

#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsUtility.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The wake counter given to a new actor and to every explicit wake-up in this class, so that all
// of them keep a body awake equally long.
const float kWakeCounter = 0.4f;
// The floor for any mass handed to the kit. A mass of zero has no inverse, so a stored 0 reaches
// the actor as 1e-7.
const float kMinimumMass = 1e-7f;

// The receiver comes as a void pointer, from which dynamic_cast cannot start. It is first named as
// the Component it was passed as, then tested; a component of another type gives null and the
// handlers below do nothing.
Rigidbody* AsRigidbody(void* receiver)
{
    return dynamic_cast<Rigidbody*>(static_cast<Tovix::Component*>(receiver));
}

void OnTransformChanged(void* receiver, int, MessageData& data)
{
    if (Rigidbody* body = AsRigidbody(receiver))
        body->TransformChanged(data.GetData<int>());
}

void OnAnimatorMoveBuiltin(void* receiver, int, MessageData& data)
{
    if (Rigidbody* body = AsRigidbody(receiver))
        body->ApplyRootMotionBuiltin(data.GetData<RootMotionData*>());
}



} // namespace

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode)
    : Tovix::Component(label, mode)
    , m_Actor(nullptr)
    , m_Mass(1.0f)
    , m_Drag(0.0f)
    , m_AngularDrag(0.05f)
    , m_InMainScene(false)
    , m_AutomaticMass(true)
    , m_UseGravity(true)
    , m_IsKinematic(false)
    , m_Constraints(0)
    , m_CollisionDetection(0)
    , m_AppliedCollisionDetection(0)
    , m_Interpolate(kNoInterpolation)
    , m_TransformDriven(0)
    , m_Interpolation(nullptr)
    , m_InDepthList(false)
{
}

// Passes false so that the colliders are cleaned up but not built again for a body that is going
// away. CleanupInternal has already left the depth list, and the second call returns at once
// because the flag is clear.
Rigidbody::~Rigidbody()
{
    CleanupInternal(false);
    LeaveDepthList();
}

void Rigidbody::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(Rigidbody), kTransformChanged, &OnTransformChanged, kIntParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(Rigidbody), kAnimatorMoveBuiltin, &OnAnimatorMoveBuiltin, kAnimatorMoveParameter);
}

// The order of the calls is the stored layout, so a field cannot be moved or added without regard
// to data already written. The same function reads and writes.
template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    bool readOld = false;
    // Version 1 data held a single bool in place of the constraint bits. True becomes 112 (all
    // three rotation axes) and false 0; readOld then keeps the newer field from being read over
    // this result.
    if constexpr (TransferFunction::IsSafeBinaryRead())
        if (transfer.IsOldVersion(1))
        {
            bool freezeRotation = false;
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
            m_Constraints = freezeRotation ? kFreezeRotation : 0;
            readOld = true;
        }
    transfer.Align();
    if (!readOld)
        transfer.Transfer(m_Constraints, "m_Constraints");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    // Only the six freeze bits survive a read. A stored 255 becomes 126, so no stray bit can reach
    // the actor's body flags, into which this value is merged directly.
    if (transfer.IsReading())
        m_Constraints &= kFreezeAll;
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)
IMPLEMENT_CLASS_HAS_INIT(Rigidbody)

void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.05f;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_Constraints = 0;
    m_CollisionDetection = 0;
    m_Interpolate = kNoInterpolation;
}

// Brings the fields into range without touching the actor; ApplyStoredSettings or Create hands
// them on. Drag may be negative, as its range is symmetric about zero, while mass has a positive
// floor.
void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Values the solver cannot hold take their defaults.
    if (!IsFinite(m_Mass))
        m_Mass = 1.0f;
    m_Mass = std::clamp(m_Mass, kMinimumMass, kMaxPhysicsMass);
    m_Drag = ClampOr(m_Drag, 0.0f, -kMaxPhysicsDrag, kMaxPhysicsDrag);
    m_AngularDrag = ClampOr(m_AngularDrag, 0.05f, -kMaxPhysicsDrag, kMaxPhysicsDrag);
}

// ---- Life --------------------------------------------------------------------

void Rigidbody::Create(bool active)
{
    // With no scene to live in, the body stays as it is. An actor already in the right scene is
    // kept too, which makes repeated calls cheap and leaves its motion undisturbed.
    NxScene* target = active ? GetDynamicsScene() : GetInactiveDynamicsScene();
    if (target == nullptr)
        return;
    if (m_Actor != nullptr && &m_Actor->getScene() == target)
        return;
    NxBodyDesc body;
    if (m_Actor == nullptr)
    {
        body.mass = std::max(m_Mass, kMinimumMass);
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        // A unit inertia serves until UpdateMassDistribution derives one from the shapes.
        body.massSpaceInertia = NxVec3{1.0f, 1.0f, 1.0f};
        body.wakeUpCounter = kWakeCounter;
        // The constraint bits have the same values as the kit's frozen flags, so they are merged
        // without translation: kFreezePositionX is 2 in both.
        body.flags = NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST | (m_UseGravity ? 0u : unsigned(NX_BF_DISABLE_GRAVITY)) |
                     (m_IsKinematic ? unsigned(NX_BF_KINEMATIC) : 0u) | unsigned(m_Constraints & kFreezeAll);
        PhysicsManager* manager = GetPhysicsManagerPtr();
        body.solverIterationCount = manager != nullptr ? manager->GetSolverIterationCount() : 6;
    }
    else
    {
        // The state must be saved before the cleanup, which releases the actor. The new actor then
        // starts from the saved body, not from the stored fields, so values that live only in the
        // kit go along.
        m_Actor->saveBodyToDesc(body);
        CleanupInternal(true);
    }
    NxActorDesc desc;
    desc.body = &body;
    desc.userData = this;
    const bool replaced = m_Actor != nullptr;
    m_Actor = target->createActor(desc);
    m_InMainScene = active && m_Actor != nullptr;
    // The report group belongs to the actor, so a new one has to be given the group for the
    // messages the game object handles at present.
    if (m_Actor != nullptr && active && GetGameObjectPtr() != nullptr)
        SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
    // Needs m_InMainScene as set just above: a node is made only for a body in the main scene, and
    // CleanupInternal dropped the former one.
    UpdateInterpolationNode();
    // The joints that held the former actor take the new one (or the world).
    if (replaced || active)
        Tovix::Joint::BodyActorChanged(*this);
}

// Releases the actor and everything registered for it. With recreateColliders the colliders that
// had shapes on it are built again afterwards, when m_Actor is already null. Calling it without an
// actor still clears the interpolation node and the depth entry.
void Rigidbody::CleanupInternal(bool recreateColliders)
{
    if (GetDynamicsSDK() == nullptr)
        m_Actor = nullptr; // the kit is gone, and its actors with it
    if (m_Actor != nullptr)
    {
        // The colliders are gathered before any of them is cleaned up, because their cleanup may
        // change the shape array being walked. The list is also needed after the release, when the
        // actor can no longer be asked.
        std::vector<Collider*> colliders;
        NxShape* const* shapes = m_Actor->getShapes();
        for (int i = 0; i < m_Actor->getNbShapes(); ++i)
            if (shapes[i]->userData != nullptr)
                colliders.push_back(static_cast<Collider*>(shapes[i]->userData));
        for (Collider* collider : colliders)
            collider->Cleanup();
        m_Actor->getScene().releaseActor(*m_Actor);
        m_Actor = nullptr;
        m_InMainScene = false;
        if (recreateColliders)
            for (Collider* collider : colliders)
                collider->RecreateCollider(this);
    }
    if (m_Interpolation != nullptr)
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->RemoveInterpolatedBody(m_Interpolation);
        m_Interpolation = nullptr;
    }
    // Shapes built from now on belong to the current mode. Marking it as applied keeps
    // ApplyStoredSettings from rebuilding the same colliders once more.
    m_AppliedCollisionDetection = m_CollisionDetection;
    LeaveDepthList();
}

// The flag makes this harmless to repeat, which its several callers rely on. It is cleared even
// when the manager is already gone, since then no list is left to leave.
void Rigidbody::LeaveDepthList()
{
    if (!m_InDepthList)
        return;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveBody(*this);
    m_InDepthList = false;
}

// Always leaves the list before entering it again, as the transform's depth may have changed since
// the last entry. A body outside the main scene or without a game object ends up in no list.
void Rigidbody::UpdateSortedBody()
{
    LeaveDepthList();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr || !m_InMainScene || GetGameObjectPtr() == nullptr)
        return;
    manager->AddBody(GetTransformDepth(GetGameObject().GetTransform()), *this);
    m_InDepthList = true;
}

// Brings the node in line with three conditions: an interpolation mode is chosen, the body is in
// the main scene and a manager exists. An existing node is kept when they hold, so the call can be
// repeated. The manager makes and removes the node; the pointer here only refers to it.
void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate != kNoInterpolation && m_InMainScene && manager != nullptr)
    {
        if (m_Interpolation == nullptr)
            m_Interpolation = manager->AddInterpolatedBody(*this);
    }
    else if (m_Interpolation != nullptr)
    {
        if (manager != nullptr)
            manager->RemoveInterpolatedBody(m_Interpolation);
        m_Interpolation = nullptr;
    }
}

// Pushes the fields to an actor that may have been made from older values. The caller must have
// checked m_Actor, as the last two lines use it directly. Going through the setters also refreshes
// the mass distribution and the interpolation node.
void Rigidbody::ApplyStoredSettings()
{
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    // A changed mode shows as a difference between the stored and the applied value, because
    // loading writes only the stored one. The applied value is set before the colliders are built
    // again.
    if (m_CollisionDetection != m_AppliedCollisionDetection)
    {
        m_AppliedCollisionDetection = m_CollisionDetection;
        RecreateCollidersOfActor();
    }
    m_Actor->clearBodyFlag(NX_BF_FROZEN);
    m_Actor->raiseBodyFlag(unsigned(m_Constraints & kFreezeAll));
}

// The order matters: the actor must exist before settings are applied, and the kinematic flag must
// be right before FetchPoseFromTransform reads it to decide whether to set a move target as well.
void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    Create(active);
    if (m_Actor == nullptr)
        return;
    // Skipped for a load from disk, where Create has just built the actor from these same fields.
    if ((mode & kDidLoadFromDisk) == 0)
        ApplyStoredSettings();
    UpdateInterpolationNode();
    if (active)
        FetchPoseFromTransform();
    if (!m_IsKinematic)
        m_TransformDriven = 0;
    // On activation the colliders of this object and its children are told to rebuild, so that
    // their shapes can go to the body that has now become active.
    if (mode & kActivateAwakeFromLoad)
    {
        MessageData data;
        GetGameObject().GetTransform().BroadcastMessageAny(kForceRecreateCollider, data);
    }
    UpdateSortedBody();
}

// A mere deactivation moves the actor to the inactive scene and so keeps its state. When the game
// object is being destroyed that move is skipped and the destructor releases the actor; the depth
// list must still be left here in that case.
void Rigidbody::Deactivate(DeactivateOperation operation)
{
    if (operation != kDestroyingGameObjectDeactivate)
        Create(false);
    LeaveDepthList();
    Super::Deactivate(operation);
}

void Rigidbody::SupportedMessagesDidChange(int mask)
{
    if (m_Actor != nullptr)
        m_Actor->setGroup(NxActorGroup(ReportGroupForMessages(mask)));
}

// Builds the shapes anew after a change of collision detection mode. The colliders are copied out
// first, since each ReCreate may alter the actor's shape array.
void Rigidbody::RecreateCollidersOfActor()
{
    if (m_Actor == nullptr)
        return;
    std::vector<Collider*> colliders;
    NxShape* const* shapes = m_Actor->getShapes();
    for (int i = 0; i < m_Actor->getNbShapes(); ++i)
        if (shapes[i]->userData != nullptr)
            colliders.push_back(static_cast<Collider*>(shapes[i]->userData));
    for (Collider* collider : colliders)
        collider->ReCreate();
}

// Derives mass, centre and inertia from the shapes, scaled to a total of m_Mass. Triggers and
// shapes that ShapeCountsForMass refuses do not count. If none counts, or the kit cannot compute a
// result, the body gets its mass at the origin with a unit inertia, so it can still move and turn.
// Does nothing once a centre or inertia was set by hand.
void Rigidbody::UpdateMassDistribution()
{
    if (!m_AutomaticMass || m_Actor == nullptr)
        return;
    bool hasMassShape = false;
    NxShape* const* shapes = m_Actor->getShapes();
    for (int i = 0; i < m_Actor->getNbShapes(); ++i)
        if (!shapes[i]->getFlag(NX_TRIGGER_ENABLE) && ShapeCountsForMass(*shapes[i]))
            hasMassShape = true;
    if (hasMassShape && m_Actor->updateMassFromShapes(0.0f, m_Mass, &ShapeCountsForMass))
        return;
    m_Actor->setMass(std::max(m_Mass, kMinimumMass));
    m_Actor->setCMassLocalPosition(NxVec3{0.0f, 0.0f, 0.0f});
    m_Actor->setMassSpaceInertiaTensor(NxVec3{1.0f, 1.0f, 1.0f});
}

// ---- Poses -------------------------------------------------------------------

void Rigidbody::MarkInterpolationSkipped()
{
    if (m_Interpolation != nullptr)
        m_Interpolation->skip = 1;
}

// Sets the actor to the transform's pose at once. A kinematic actor gets the same pose as its move
// target, so that pose and target agree, and is marked as driven by the transform.
void Rigidbody::FetchPoseFromTransform()
{
    if (m_Actor == nullptr)
        return;
    Transform& t = GetGameObject().GetTransform();
    const NxPose pose = ToNx(t.GetPosition(), t.GetRotation());
    m_Actor->setGlobalPose(pose);
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->moveGlobalPose(pose);
        m_TransformDriven = 1;
    }
}

// Carries a transform change over to the actor. Bit 1 takes the position, bit 2 the rotation, and
// both together or bit 8 the whole pose; a mask with none of these is ignored. For a kinematic
// body bit 16 chooses a move target over an immediate pose.
void Rigidbody::TransformChanged(int mask)
{
    if (m_Actor == nullptr)
        return;
    const bool kinematic = m_Actor->readBodyFlag(NX_BF_KINEMATIC);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // While the manager has transform messages switched off, an awake dynamic body ignores the
    // change. Kinematic and sleeping bodies still follow their transform.
    if (manager != nullptr && !manager->IsTransformMessageEnabled() && !kinematic && !m_Actor->isSleeping())
        return;
    Transform& t = GetGameObject().GetTransform();
    // Starts from the actor's own pose, so the part the mask does not name stays: with mask 2 the
    // position remains the actor's and only the rotation comes from the transform.
    NxPose pose = m_Actor->getGlobalPose();
    if ((mask & 3) == 3 || (mask & 8) != 0)
        pose = ToNx(t.GetPosition(), t.GetRotation());
    else if (mask & 2)
        pose.q = ToNx(t.GetRotation());
    else if (mask & 1)
        pose.p = ToNx(t.GetPosition());
    else
        return;
    if (kinematic)
    {
        if (mask & 16)
        {
            m_Actor->moveGlobalPose(pose);
            m_TransformDriven = 1;
        }
        else
            m_Actor->setGlobalPose(pose);
    }
    else
    {
        m_Actor->setGlobalPose(pose);
        // The jump must not be smoothed over by interpolation from the old place.
        MarkInterpolationSkipped();
    }
}

// Applies one frame of animator motion, at most once per data record: didApply is checked first
// and set on both paths. A kinematic body is placed directly; a dynamic one gets a velocity that
// covers the distance, so it can still collide on the way.
void Rigidbody::ApplyRootMotionBuiltin(RootMotionData* rootMotion)
{
    if (m_Actor == nullptr || rootMotion == nullptr || rootMotion->didApply)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        const Vector3f position = FromNx(m_Actor->getGlobalPosition()) + rootMotion->deltaPosition;
        m_Actor->setGlobalPosition(ToNx(position));
        m_Actor->moveGlobalPosition(ToNx(position));
        m_Actor->setGlobalOrientation(ToNx(rootMotion->targetRotation));
        m_Actor->moveGlobalOrientation(ToNx(rootMotion->targetRotation));
        m_TransformDriven = 0;
        rootMotion->didApply = 1;
        return;
    }
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float w = rootMotion->gravityWeight;
    if (m_UseGravity && !m_Actor->readBodyFlag(NX_BF_DISABLE_GRAVITY))
    {
        const Vector3f g = FromNx(m_Actor->getScene().getGravity());
        m_Actor->addForce(ToNx(g * (w - 1.0f)), NX_FORCE, true);
    }
    // A frame of zero time moves nothing: the velocity stays as it is.
    if (deltaTime > 0.0f)
    {
        // The orientation is read before MoveRotation changes it, since the velocity is blended in
        // the body's present frame. A move of 0.1 in 0.02 seconds asks for a speed of 5.
        const Quaternionf q = FromNx(m_Actor->getGlobalOrientation());
        const Quaternionf inverse = Conjugate(q);
        const Vector3f a = rootMotion->deltaPosition * (1.0f / deltaTime);
        const Vector3f v = FromNx(m_Actor->getLinearVelocity());
        Vector3f local = inverse * a;
        const Vector3f localV = inverse * v;
        // Only the body's own up axis is blended. Weight 0 takes the animated speed and weight 1
        // keeps the body's; with weight 0.25, an animated 4 and a present -2 the result is 0.75 *
        // 4 + 0.25 * -2 = 2.5.
        local.y = (1.0f - w) * local.y + w * localV.y;
        m_Actor->setLinearVelocity(ToNx(q * local));
    }
    MoveRotation(rootMotion->targetRotation);
    rootMotion->didApply = 1;
}

// ---- Settings ----------------------------------------------------------------

void Rigidbody::SetMass(float mass)
{
    m_Mass = mass;
    if (m_Actor == nullptr)
        return;
    // In automatic mode a new mass also changes the inertia, so the whole distribution is derived
    // again. Otherwise the centre and inertia set by hand must stay, and only the mass is
    // replaced.
    if (m_AutomaticMass)
        UpdateMassDistribution();
    else
        m_Actor->setMass(std::max(mass, kMinimumMass));
}

float Rigidbody::GetMass() const
{
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

// Lets the kit work out the mass from density and shape volume; the total of 0 means that no mass
// is prescribed. m_Mass is left alone, and GetMass reports the result because it asks the actor.
void Rigidbody::SetDensity(float density)
{
    if (m_Actor != nullptr)
        m_Actor->updateMassFromShapes(density, 0.0f, &ShapeCountsForMass);
}

void Rigidbody::SetDrag(float drag)
{
    // The fallback passed here is the present drag, whereas CheckConsistency passes the default.
    m_Drag = ClampOr(drag, m_Drag, -kMaxPhysicsDrag, kMaxPhysicsDrag);
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(m_Drag);
}

float Rigidbody::GetDrag() const
{
    return m_Actor != nullptr ? m_Actor->getLinearDamping() : m_Drag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampOr(drag, m_AngularDrag, -kMaxPhysicsDrag, kMaxPhysicsDrag);
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(m_AngularDrag);
}

float Rigidbody::GetAngularDrag() const
{
    return m_Actor != nullptr ? m_Actor->getAngularDamping() : m_AngularDrag;
}

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    if (m_Actor == nullptr)
        return;
    if (use)
    {
        m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
        // A sleeping body would otherwise hang in the air until something touched it. Switching
        // gravity off needs no wake-up.
        m_Actor->wakeUp(kWakeCounter);
    }
    else
        m_Actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
}

bool Rigidbody::GetUseGravity() const
{
    return m_Actor != nullptr ? !m_Actor->readBodyFlag(NX_BF_DISABLE_GRAVITY) : m_UseGravity;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr)
        return;
    if (kinematic)
        m_Actor->raiseBodyFlag(NX_BF_KINEMATIC);
    else
        m_Actor->clearBodyFlag(NX_BF_KINEMATIC);
    // The body's way of moving has changed, so the node is checked again and the transform no
    // longer counts as the driver until it sets a new target.
    UpdateInterpolationNode();
    m_TransformDriven = 0;
}

bool Rigidbody::GetIsKinematic() const
{
    return m_Actor != nullptr ? m_Actor->readBodyFlag(NX_BF_KINEMATIC) : m_IsKinematic;
}

void Rigidbody::SetConstraints(int constraints)
{
    constraints &= kFreezeAll;
    if (m_Actor != nullptr)
    {
        // True when an axis is released: going from 126 to 112 leaves 14, so the body wakes and
        // can move along the freed axes. Going from 2 to 6 leaves 0 and a sleeping body sleeps on.
        // m_Constraints is assigned last because this test needs the old value.
        if ((m_Constraints & ~constraints) != 0)
            m_Actor->wakeUp(kWakeCounter);
        // Raising only adds bits, so the old ones have to be cleared first.
        m_Actor->clearBodyFlag(NX_BF_FROZEN);
        m_Actor->raiseBodyFlag(unsigned(constraints));
    }
    m_Constraints = constraints;
}

int Rigidbody::GetConstraints() const
{
    return m_Actor != nullptr ? int(m_Actor->getBodyFlags() & NX_BF_FROZEN) : m_Constraints;
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    // Keeps the position bits and replaces all rotation bits. From 18 (position X, rotation X),
    // freezing gives 2 | 112 = 114 and releasing gives 2.
    SetConstraints((GetConstraints() & kFreezePosition) | (freeze ? kFreezeRotation : 0));
}

bool Rigidbody::GetFreezeRotation() const
{
    // All three axes must be frozen; rotation X alone (16) answers false.
    return (GetConstraints() & kFreezeRotation) == kFreezeRotation;
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    RecreateCollidersOfActor();
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolate = uint8_t(mode);
    UpdateInterpolationNode();
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    if (!IsFinite(center) || MaxAbsComponent(center) > kMaxColliderExtent)
    {
        ErrorString("Center of mass must be finite and within the collider extent limit in all coordinates.");
        return;
    }
    // From here on UpdateMassDistribution leaves the body alone, so a later change of shapes or
    // mass does not overwrite this centre. A rejected centre returns earlier and keeps automatic
    // mode.
    m_AutomaticMass = false;
    if (m_Actor != nullptr)
        m_Actor->setCMassLocalPosition(ToNx(center));
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getCMassLocalPose().p) : Vector3f();
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getCMassGlobalPose().p) : Vector3f();
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    m_AutomaticMass = false;
    const float epsilon = 1.1920929e-7f;
    // Written as a negated test so that NaN, for which every comparison is false, is refused too.
    if (!(inertia.x > epsilon && inertia.y > epsilon && inertia.z > epsilon))
    {
        ErrorString("Inertia tensor must be larger then zero in all coordinates.");
        return;
    }
    if (!(MaxAbsComponent(inertia) <= kMaxPhysicsInertia))
    {
        ErrorString("Inertia tensor is too large: the solver's products of it would overflow.");
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(ToNx(inertia));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getMassSpaceInertiaTensor()) : Vector3f();
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutomaticMass = false;
    if (m_Actor != nullptr)
        m_Actor->setCMassLocalOrientation(ToNx(UnitOrIdentity(rotation, kMinRotationLength)));
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getCMassLocalPose().q) : Quaternionf();
}

void Rigidbody::SetVelocity(const Vector3f& v)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToNx(v));
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getLinearVelocity()) : Vector3f();
}

void Rigidbody::SetAngularVelocity(const Vector3f& w)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToNx(w));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getAngularVelocity()) : Vector3f();
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getPointVelocity(ToNx(worldPoint))) : Vector3f();
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& localPoint) const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getLocalPointVelocity(ToNx(localPoint))) : Vector3f();
}

// This limit, the solver iteration count and the sleep thresholds have no field here and are not
// serialized. They live in the actor alone: a setter without an actor is lost, and a getter
// answers 0.
void Rigidbody::SetMaxAngularVelocity(float w)
{
    if (m_Actor != nullptr)
        m_Actor->setMaxAngularVelocity(w);
}

float Rigidbody::GetMaxAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxAngularVelocity() : 0.0f;
}

void Rigidbody::SetSolverIterationCount(int count)
{
    if (m_Actor != nullptr)
        m_Actor->setSolverIterationCount(count);
}

int Rigidbody::GetSolverIterationCount() const
{
    return m_Actor != nullptr ? m_Actor->getSolverIterationCount() : 0;
}

void Rigidbody::SetSleepVelocity(float v)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepLinearVelocity(v);
}

float Rigidbody::GetSleepVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getSleepLinearVelocity() : 0.0f;
}

void Rigidbody::SetSleepAngularVelocity(float v)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepAngularVelocity(v);
}

float Rigidbody::GetSleepAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getSleepAngularVelocity() : 0.0f;
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (m_Actor == nullptr)
        return;
    if (detect)
        m_Actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    else
        m_Actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
}

bool Rigidbody::GetDetectCollisions() const
{
    // Without an actor the answer is true, the state a body has until the flag is raised.
    return m_Actor == nullptr || !m_Actor->readActorFlag(NX_AF_DISABLE_COLLISION);
}

void Rigidbody::SetUseConeFriction(bool use)
{
    if (m_Actor == nullptr)
        return;
    if (use)
        m_Actor->clearActorFlag(NX_AF_FORCE_CONE_FRICTION);
    else
        m_Actor->raiseActorFlag(NX_AF_FORCE_CONE_FRICTION);
}

bool Rigidbody::GetUseConeFriction() const
{
    return m_Actor != nullptr && !m_Actor->readActorFlag(NX_AF_FORCE_CONE_FRICTION);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->isSleeping();
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr)
        m_Actor->wakeUp(kWakeCounter);
}

// ---- Forces ------------------------------------------------------------------

static bool TakesForces(const NxActor* actor)
{
    return actor != nullptr && !actor->readBodyFlag(NX_BF_KINEMATIC);
}

// The mode is cast to the kit's enum unchecked, so it must be one of its numbers. The final true
// wakes a sleeping body.
void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (TakesForces(m_Actor))
        m_Actor->addForce(ToNx(force), NxForceMode(mode), true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (TakesForces(m_Actor))
        m_Actor->addLocalForce(ToNx(force), NxForceMode(mode), true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (TakesForces(m_Actor))
        m_Actor->addTorque(ToNx(torque), NxForceMode(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (TakesForces(m_Actor))
        m_Actor->addLocalTorque(ToNx(torque), NxForceMode(mode), true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (TakesForces(m_Actor))
        m_Actor->addForceAtPos(ToNx(force), ToNx(position), NxForceMode(mode), true);
}

// Finds the nearest point on the world bounding boxes of the shapes, not on their surfaces, so for
// a rotated shape it may lie off the surface. Without an actor it answers the position itself at
// infinite distance; without shapes, the centre of mass.
void Rigidbody::ClosestPointOnBounds(const Vector3f& position, Vector3f& closest, float& sqrDistance)
{
    sqrDistance = std::numeric_limits<float>::infinity();
    closest = position;
    if (m_Actor == nullptr)
        return;
    if (m_Actor->getNbShapes() == 0)
    {
        closest = GetWorldCenterOfMass();
        const Vector3f d = position - closest;
        sqrDistance = d.x * d.x + d.y * d.y + d.z * d.z;
        return;
    }
    NxShape* const* shapes = m_Actor->getShapes();
    for (int i = 0; i < m_Actor->getNbShapes(); ++i)
    {
        NxBounds3 bounds;
        shapes[i]->getWorldBounds(bounds);
        const Vector3f min = FromNx(bounds.min), max = FromNx(bounds.max);
        Vector3f point;
        float distance;
        // The box is given as centre and half size: bounds from 2 to 6 make centre 4 and extent 2.
        CalculateClosestPoint(position, AABB((min + max) * 0.5f, (max - min) * 0.5f), point, distance);
        if (distance < sqrDistance)
        {
            sqrDistance = distance;
            closest = point;
        }
    }
}

void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode)
{
    if (m_Actor == nullptr)
        return;
    Vector3f closest;
    float sqrDistance;
    ClosestPointOnBounds(position, closest, sqrDistance);
    Vector3f centre = position;
    // The centre is lowered to give the push an upward part, and the point of attack is found anew
    // from there. The new distance is discarded, so the falloff still depends on the real position
    // of the explosion.
    if (upwardsModifier != 0.0f)
    {
        centre.y -= upwardsModifier;
        float ignored;
        ClosestPointOnBounds(centre, closest, ignored);
    }
    float falloff = 1.0f;
    // Falls linearly from full force at the centre to none at the radius: 4 units away with radius
    // 10 leaves 0.6, so a force of 500 becomes 300. A radius near zero means full force at any
    // distance.
    if (radius > 1e-5f)
        falloff = 1.0f - std::clamp(std::sqrt(sqrDistance) / radius, 0.0f, 1.0f);
    falloff *= force;
    const Vector3f offset = closest - centre;
    const double length = MagnitudeWide(offset);
    // With the centre on or inside the bounds the offset can be zero and has no direction; the
    // push then goes straight up.
    const Vector3f direction = length > 1e-5 ? DivideWide(offset, length) : Vector3f(0.0f, 1.0f, 0.0f);
    if (TakesForces(m_Actor))
        m_Actor->addForceAtPos(ToNx(direction * falloff), ToNx(closest), NxForceMode(mode), true);
}

// ---- Direct poses ------------------------------------------------------------

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    // Takes effect at once for every body. A kinematic one also gets the place as its move target
    // and stops counting as driven by the transform; a dynamic one skips interpolation so that the
    // jump is not smoothed.
    m_Actor->setGlobalPosition(ToNx(position));
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->moveGlobalPosition(ToNx(position));
        m_TransformDriven = 0;
    }
    else
        MarkInterpolationSkipped();
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getGlobalPosition()) : Vector3f();
}

// Any finite multiple of a quaternion is the same rotation: the kit gets the
// unit one (squared in float, a long one would overflow to the identity).
void Rigidbody::SetRotation(const Quaternionf& given)
{
    if (m_Actor == nullptr)
        return;
    const Quaternionf rotation = UnitOrIdentity(given, kMinRotationLength);
    m_Actor->setGlobalOrientation(ToNx(rotation));
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->moveGlobalOrientation(ToNx(rotation));
        m_TransformDriven = 0;
    }
    else
        MarkInterpolationSkipped();
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromNx(m_Actor->getGlobalOrientation()) : Quaternionf();
}

// Unlike SetPosition, a kinematic body only receives a target and keeps its present place until
// the simulation moves it. A dynamic body is placed at once, but its interpolation is not skipped.
void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->moveGlobalPosition(ToNx(position));
        m_TransformDriven = 0;
    }
    else
        m_Actor->setGlobalPosition(ToNx(position));
}

void Rigidbody::MoveRotation(const Quaternionf& given)
{
    if (m_Actor == nullptr)
        return;
    const Quaternionf rotation = UnitOrIdentity(given, kMinRotationLength);
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->moveGlobalOrientation(ToNx(rotation));
        m_TransformDriven = 0;
    }
    else
        m_Actor->setGlobalOrientation(ToNx(rotation));
}

namespace
{
// Both the size of the stack buffer in SweepTestAll and the limit given to the kit, so the two
// cannot drift apart.
const int kMaxSweepHits = 128;
ProfilerInformation gSweepTest("Rigidbody.SweepTest", kProfilerPhysics);
ProfilerInformation gSweepTestAll("Rigidbody.SweepTestAll", kProfilerPhysics);
} // namespace

bool Rigidbody::SweepTest(const Vector3f& direction, float distance, RaycastHit& hit)
{
    ProfilerScope sample(gSweepTest);
    if (m_Actor == nullptr)
        return false;
    const float swept = SweepQueryDistance(distance);
    NxSweepQueryHit nxHit;
    // The direction is not normalized here. The hit distance is the kit's fraction times the swept
    // distance (0.2 of 50 gives 10), so it is a world length only for a unit direction. When
    // nothing is hit, the output record stays untouched.
    if (m_Actor->linearSweep(ToNx(direction * swept), NX_SF_STATICS | NX_SF_DYNAMICS, &nxHit, 1) == 0)
        return false;
    NxToRaycastHit(nxHit, swept, hit);
    return true;
}

const std::vector<RaycastHit>& Rigidbody::SweepTestAll(const Vector3f& direction, float distance)
{
    ProfilerScope sample(gSweepTestAll);
    // One list serves all bodies. The returned reference shows the results of the latest call on
    // any of them, so a caller that keeps hits must copy them, and calls must not overlap across
    // threads.
    static std::vector<RaycastHit> hits;
    hits.clear();
    if (m_Actor == nullptr)
        return hits;
    const float swept = SweepQueryDistance(distance);
    NxSweepQueryHit nxHits[kMaxSweepHits];
    const int count = m_Actor->linearSweep(ToNx(direction * swept), NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, nxHits, kMaxSweepHits);
    hits.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        NxToRaycastHit(nxHits[i], swept, hits[size_t(i)]);
    return hits;
}
