/*
 * Ties a game object to a Box2D body: Create builds the body from the serialized fields and the
 * transform's pose, the setters write a field and pass it on to the body if there is one, and
 * Cleanup takes the body down again after its colliders and joints. MovePosition and MoveRotation
 * don't teleport; the movement state lends the body a velocity that reaches the target in one
 * fixed step and keeps the real velocity aside until the move is reset. While such a move is
 * pending, velocity setters and getters work on the saved value, and drag changes wait for the
 * reset. In the other direction, transform messages arrive in TransformChanged, which moves the
 * body, ends pending moves and rebuilds joints. The last written pose in the movement state is
 * shared by Create, TransformChanged and CorrectBodyState.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include "External/Box2D/Box2D/Dynamics/b2Fixture.h"
#include "External/Box2D/Box2D/Dynamics/b2World.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DValueLimits.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <string>
#include <vector>

using namespace physics2d;

namespace
{
// About one million degrees expressed in radians; SetRotation stops here when its argument lies
// beyond the general limit.
const float kRotationLimitRadians = 17453.293f;
// Used when there is no time manager, so the division by the step length in the move code still
// has a non-zero divisor.
const float kDefaultFixedDeltaTime = 0.02f;

// A turn by angle a about z has z = sin(a/2) and w = cos(a/2), so atan2 gives half the angle. For
// 90 degrees both are 0.7071, atan2 gives pi/4 and the result is pi/2. The result lies between
// -2pi and 2pi, and q and -q can differ by a full turn.
float AngleAboutZ(const Quaternionf& q) { return 2.0f * std::atan2(q.z, q.w); }
b2Vec2 ToB2(const Vector2f& v) { return b2Vec2(v.x, v.y); }
Vector2f FromB2(const b2Vec2& v) { return Vector2f(v.x, v.y); }

// A force, torque or impulse from a native caller within the scripts' range.
b2Vec2 BoundedLoad(const Vector2f& load)
{
    // Clamps each axis by itself, so a load beyond the limit on one axis changes direction as well
    // as length. Clamp lets NaN through, which is why callers test IsFinite first.
    return b2Vec2(Clamp(load.x, -kMaxForce2D, kMaxForce2D), Clamp(load.y, -kMaxForce2D, kMaxForce2D));
}

float FixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedDeltaTime;
}

// The receiver cast holds because InitializeClass registers this handler for the Rigidbody2D class
// ID only. The integer is the mask of change bits.
void TransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->TransformChanged(data.GetData<int>());
}

// The data is passed by pointer, so the didApply mark set by ApplyRootMotionBuiltin is visible to
// whoever holds the same data.
void AnimatorMoveMessage(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->ApplyRootMotionBuiltin(data.GetData<RootMotionData*>());
}

// Colliders of the game object and its descendants, inactive game objects
// skipped.
// Pre-order with an explicit stack: a deep hierarchy must not overflow the
// native one.
void CollectColliders(Transform& root, std::vector<Collider2D*>& out)
{
    std::vector<Transform*> open{&root};
    while (!open.empty())
    {
        Transform& transform = *open.back();
        open.pop_back();
        // An inactive game object ends its whole branch here: its children are never pushed, even
        // if they are active themselves.
        Tovix::GameObject* go = transform.GetGameObjectPtr();
        if (go == nullptr || !go->IsActive())
            continue;
        // The class ID is tested before the component pointer is fetched, and a null pointer is
        // passed over, so the output holds only real colliders.
        for (int i = 0; i < go->GetComponentCount(); ++i)
            if (Object::ClassDerivesFrom(go->GetComponentClassIDAtIndex(i), ClassID(Collider2D)))
                if (Collider2D* collider = static_cast<Collider2D*>(go->GetComponentPtrAtIndex(i)))
                    out.push_back(collider);
        // Pushed last to first because the stack pops from its end: with children A and B, B goes
        // in first and A is visited first, followed by A's own subtree and then B.
        for (int i = transform.GetChildrenCount(); i-- > 0;)
            open.push_back(&transform.GetChild(i));
    }
}
} // namespace

// ---- Movement state ---------------------------------------------------------

RigidbodyMovementState2D::RigidbodyMovementState2D(Rigidbody2D* owner)
    : m_InterpolationListNode(this), m_Owner(owner)
{
}

// Makes the current pose the starting point of the next interpolation and marks the pair usable.
// Teleports and newly created bodies clear the flag, so no blend runs across the jump.
void RigidbodyMovementState2D::SetInterpolationState()
{
    m_PreviousPosition = m_CurrentPosition;
    m_PreviousRotation = m_CurrentRotation;
    m_InterpolationValid = true;
}

// Needs an existing body, since it is not tested here; MovePosition checks it. The velocity is the
// distance divided by the step: from x = 1 to x = 2 with a step of 0.02 it is 50 units per second.
void RigidbodyMovementState2D::SetLinearMoveState(const Vector2f& target)
{
    b2Body* body = m_Owner->GetBody();
    // Only the first move of a series saves the velocity. A second MovePosition before the reset
    // would otherwise save the temporary move velocity as if it were the body's own.
    if (!m_LinearMovePending)
        m_SavedLinearVelocity = FromB2(body->GetLinearVelocity());
    if (body->GetType() != b2BodyType::kStatic)
        body->AssignLinearVelocity((1.0f / FixedDeltaTime()) * (ToB2(target) - body->GetPosition()));
    // Damping would slow the body during the step and leave it short of the target.
    // ResetLinearMoveState puts the drag back.
    body->SetLinearDamping(0.0f);
    m_LinearMovePending = true;
}

// Like the linear move, this needs an existing body; MoveRotation and ApplyRootMotionBuiltin check
// for it.
void RigidbodyMovementState2D::SetAngularMoveState(float targetRadians)
{
    b2Body* body = m_Owner->GetBody();
    const float difference = targetRadians - body->GetAngle();
    // Taking sine and cosine drops full turns, so the body goes the short way round. A difference
    // of 350 degrees becomes -10, which with a step of 0.02 gives -500 degrees per second rather
    // than 17500.
    const float wrapped = std::atan2(std::sin(difference), std::cos(difference));
    if (!m_AngularMovePending)
        m_SavedAngularVelocity = body->GetAngularVelocity();
    if (body->GetType() != b2BodyType::kStatic)
        body->AssignAngularVelocity(wrapped / FixedDeltaTime());
    body->SetAngularDamping(0.0f);
    m_AngularMovePending = true;
}

// Ends a move by giving back the saved velocity, including one that SetVelocity stored during the
// move. Does nothing if no move is pending, so it can be called after every teleport.
void RigidbodyMovementState2D::ResetLinearMoveState()
{
    if (!m_LinearMovePending)
        return;
    // Cleared before the body is looked up, so the state is also right when the body has gone in
    // the meantime.
    m_LinearMovePending = false;
    if (b2Body* body = m_Owner->GetBody())
    {
        if (body->GetType() != b2BodyType::kStatic)
            body->AssignLinearVelocity(ToB2(m_SavedLinearVelocity));
        // The drag is read from the owner now and not saved at the start of the move, so a SetDrag
        // call made during the move takes effect here.
        body->SetLinearDamping(m_Owner->GetDrag());
    }
}

void RigidbodyMovementState2D::ResetAngularMoveState()
{
    if (!m_AngularMovePending)
        return;
    m_AngularMovePending = false;
    if (b2Body* body = m_Owner->GetBody())
    {
        if (body->GetType() != b2BodyType::kStatic)
            body->AssignAngularVelocity(m_SavedAngularVelocity);
        body->SetAngularDamping(m_Owner->GetAngularDrag());
    }
}

// ---- Rigid body -------------------------------------------------------------

Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_DepthListNode(this), m_MovementState(this)
{
    SetDefaults();
}

// Shared by the constructor and Reset. The fallback values in CheckConsistency and AwakeFromLoad
// repeat these numbers, so change them together.
void Rigidbody2D::SetDefaults()
{
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = kInterpolateNone;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = kDiscreteCollision;
}

Rigidbody2D::~Rigidbody2D()
{
    // Destroyed without being deactivated: the colliders on the body lose
    // their fixtures together with it.
    if (m_Body != nullptr)
    {
        // Destroying a Box2D body frees its fixtures, so the colliders must drop their pointers
        // before DestroyBody. A collider with several fixtures is simply told more than once.
        for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            if (Collider2D* collider = static_cast<Collider2D*>(fixture->GetUserData()))
                collider->ForgetFixtures();
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->DestroyRigidbodyCollisions(this);
        m_Body->GetWorld()->DestroyBody(m_Body);
        m_Body = nullptr;
    }
    // The list nodes are members of this object, so they have to leave their lists before its
    // memory goes, whether or not there was a body.
    m_DepthListNode.RemoveFromList();
    m_MovementState.m_InterpolationListNode.RemoveFromList();
}

void Rigidbody2D::InitializeClass()
{
    // The parameter kind given here has to match the type the handler takes out of the message
    // data: an int for transform changes, a RootMotionData pointer for root motion.
    Tovix::GameObject::RegisterMessageHandler(ClassID(Rigidbody2D), kTransformChanged, &TransformChangedMessage,
                                              kIntParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(Rigidbody2D), kAnimatorMoveBuiltin, &AnimatorMoveMessage,
                                              kAnimatorMoveParameter);
}

Transform& Rigidbody2D::GetTransform() const
{
    return GetGameObject().GetTransform();
}

void Rigidbody2D::Reset()
{
    Super::Reset();
    SetDefaults();
}

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    // FiniteOr runs before the clamp because a clamp keeps a NaN: a NaN mass becomes 1, while a
    // finite but out-of-range one goes to the nearest limit.
    m_Mass = ClampMass(FiniteOr(m_Mass, 1.0f));
    m_LinearDrag = ClampNonNegative(FiniteOr(m_LinearDrag, 0.0f));
    m_AngularDrag = ClampNonNegative(FiniteOr(m_AngularDrag, 0.05f));
    m_GravityScale = ClampGeneral(FiniteOr(m_GravityScale, 1.0f));
    // The modes are stored as plain bytes, so loaded data can hold a value past the last
    // enumerator. Such a value falls back to the default and isn't clamped to the last mode.
    if (m_Interpolate > kExtrapolate)
        m_Interpolate = kInterpolateNone;
    if (m_SleepingMode > kStartAsleep)
        m_SleepingMode = kStartAwake;
    if (m_CollisionDetection > kContinuousCollision)
        m_CollisionDetection = kDiscreteCollision;
}

// Packs the mass settings for the body's mass computation. The custom centre and inertia count
// only while their flags are set, so a setter must store value and flag before it calls
// ResetMassData.
b2BodyOwnerMass Rigidbody2D::GetOwnerMass() const
{
    b2BodyOwnerMass mass;
    mass.mass = m_Mass;
    mass.useCustomCenter = m_UseCustomCenterOfMass;
    mass.customCenter = ToB2(m_CustomCenterOfMass);
    mass.useCustomInertia = m_UseCustomInertia;
    mass.customInertia = m_CustomInertia;
    return mass;
}

void Rigidbody2D::WakeBody()
{
    if (m_Body != nullptr && !m_Body->IsAwake())
        m_Body->SetAwakeState(true);
}

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Tovix::GameObject* go = GetGameObjectPtr();
    // The body is created only once and only on an active game object. A repeated call with a body
    // present goes on to the field updates below.
    if (go != nullptr && go->IsActive() && m_Body == nullptr)
        Create();

    if ((mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad)) == 0)
    {
        // Written straight into the fields (an animation curve, an edit): the
        // same repair as a load, since the clamps keep a NaN.
        m_Mass = ClampMass(FiniteOr(m_Mass, 1.0f));
        m_LinearDrag = ClampNonNegative(FiniteOr(m_LinearDrag, 0.0f));
        m_AngularDrag = ClampNonNegative(FiniteOr(m_AngularDrag, 0.05f));
        m_GravityScale = ClampGeneral(FiniteOr(m_GravityScale, 1.0f));
        m_MovementState.m_InterpolationValid = false;
        if (m_Body != nullptr)
        {
            m_Body->ResetMassData();
            // A pending move holds the damping at zero. Writing the drag now would slow the move,
            // and the reset applies the new value anyway.
            if (!m_MovementState.m_LinearMovePending)
                m_Body->SetLinearDamping(m_LinearDrag);
            if (!m_MovementState.m_AngularMovePending)
                m_Body->SetAngularDamping(m_AngularDrag);
            if (!m_MovementState.m_LinearMovePending)
            {
                m_Body->SetGravityScale(m_GravityScale);
                if (m_GravityScale != 0.0f)
                    WakeBody();
            }
            // These go through the public setters so that their side effects happen too: a
            // kinematic body loses its velocity, and a body that may never sleep is woken.
            SetIsKinematic(m_IsKinematic);
            m_Body->SetFixedRotation(m_FixedAngle);
            m_Body->SetBulletMode(m_CollisionDetection == kContinuousCollision);
            SetSleepMode(RigidbodySleepMode2D(m_SleepingMode));
        }
    }

    // Runs after Create, because the colliders have to be rebuilt when the body already exists.
    if ((mode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        InformCollidersOfNewBody();
}

// Does nothing if a body exists or there is no physics world, so callers needn't test for either.
void Rigidbody2D::Create()
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body != nullptr || world == nullptr)
        return;
    b2BodyDef def;
    def.type = m_IsKinematic ? b2BodyType::kKinematic : b2BodyType::kDynamic;
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.allowSleep = m_SleepingMode != kNeverSleep;
    def.awake = m_SleepingMode != kStartAsleep;
    def.fixedRotation = m_FixedAngle;
    def.bullet = m_CollisionDetection == kContinuousCollision;
    def.active = true;
    // Lets code that starts from the Box2D body find its way back to this component.
    def.userData = this;
    def.gravityScale = m_GravityScale;

    Tovix::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive())
    {
        Vector3f position;
        Quaternionf rotation;
        GetTransform().GetPositionAndRotation(position, rotation);
        // Recorded from the start so that CorrectBodyState has a pose to return to even if the
        // transform never changes afterwards.
        m_MovementState.m_LastWrittenPosition = position;
        m_MovementState.m_LastWrittenRotation = rotation;
        def.position = b2Vec2(position.x, position.y);
        def.angle = AngleAboutZ(rotation);
    }

    m_Body = world->CreateBody(&def);
    if (m_Body == nullptr)
        return;
    // The definition above carries no mass, so mass, centre and inertia are worked out once the
    // body exists.
    m_Body->ResetMassData();
    m_MovementState.m_InterpolationValid = false;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddRigidbodyUpdates(this);
}

void Rigidbody2D::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup(operation);
}

void Rigidbody2D::Cleanup(DeactivateOperation operation)
{
    if (m_Body == nullptr)
        return;
    // Collected before anything is rebuilt, since recreating or cleaning up a collider changes the
    // fixture list being walked. Only the last entry is compared, so a run of fixtures from one
    // collider gives one entry: A, A, B becomes A, B.
    std::vector<Collider2D*> colliders;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        if (Collider2D* collider = static_cast<Collider2D*>(fixture->GetUserData()))
            if (colliders.empty() || colliders.back() != collider)
                colliders.push_back(collider);
    Tovix::GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActive();
    for (Collider2D* collider : colliders)
    {
        // If only this component goes away, the colliders live on and are rebuilt, with this body
        // passed along because it still exists at that moment. If the game object is inactive,
        // they just give up their fixtures.
        if (active)
            collider->RecreateCollider(false, this);
        else
            collider->Cleanup(false);
    }

    Physics2DManager* manager = GetPhysics2DManager();
    if (manager != nullptr)
        manager->DestroyRigidbodyCollisions(this);
    // The joints are gathered first because each cleanup changes the body's joint list. They must
    // finish before DestroyBody, which in Box2D also destroys every joint attached to the body.
    std::vector<Joint2D*> joints;
    CollectJoints(m_Body, joints);
    const bool destroying = operation == kDestroyingComponentDeactivate || operation == kDestroyingGameObjectDeactivate;
    for (Joint2D* joint : joints)
        joint->Cleanup(destroying);
    if (b2World* world = m_Body->GetWorld())
        world->DestroyBody(m_Body);
    // The null pointer makes a second Cleanup return at once and keeps the destructor from
    // destroying the body again.
    m_Body = nullptr;
    if (manager != nullptr)
        manager->RemoveRigidbodyUpdates(this);
}

void Rigidbody2D::SetMass(float mass)
{
    // Every native setter keeps its old value on NaN or an infinity: the
    // clamps keep a NaN, and the solver spreads it to every touching body.
    m_Mass = ClampMass(FiniteOr(mass, m_Mass));
    if (m_Body != nullptr)
        m_Body->ResetMassData();
}

void Rigidbody2D::SetDrag(float drag)
{
    m_LinearDrag = ClampNonNegative(FiniteOr(drag, m_LinearDrag));
    if (m_Body != nullptr && !m_MovementState.m_LinearMovePending)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampNonNegative(FiniteOr(drag, m_AngularDrag));
    if (m_Body != nullptr && !m_MovementState.m_AngularMovePending)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampGeneral(FiniteOr(scale, m_GravityScale));
    if (m_Body != nullptr && !m_MovementState.m_LinearMovePending)
    {
        // A sleeping body isn't simulated, so it would hang in place after gravity is turned on;
        // hence the wake. A scale of zero gives it no reason to move and leaves it asleep.
        m_Body->SetGravityScale(m_GravityScale);
        if (m_GravityScale != 0.0f)
            WakeBody();
    }
}

// A switch to kinematic stops the body, while a switch back to dynamic keeps whatever velocity it
// has. Both wake it.
void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    m_Body->SetType(kinematic ? b2BodyType::kKinematic : b2BodyType::kDynamic);
    WakeBody();
    if (!kinematic)
        return;
    // During a move the live velocity is what carries the body to its target, so the saved values
    // are cleared instead and the body is at rest once the move is reset.
    if (m_MovementState.m_LinearMovePending || m_MovementState.m_AngularMovePending)
    {
        m_MovementState.m_SavedLinearVelocity = Vector2f(0.0f, 0.0f);
        m_MovementState.m_SavedAngularVelocity = 0.0f;
    }
    else if (m_Body->GetType() != b2BodyType::kStatic)
    {
        m_Body->AssignLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->AssignAngularVelocity(0.0f);
    }
}

void Rigidbody2D::SetFixedAngle(bool fixedAngle)
{
    m_FixedAngle = fixedAngle;
    if (m_Body != nullptr)
        m_Body->SetFixedRotation(fixedAngle);
}

void Rigidbody2D::SetInterpolation(RigidbodyInterpolation2D mode)
{
    const bool changed = m_Interpolate != uint8_t(mode);
    m_Interpolate = uint8_t(mode);
    // Dropped even if the mode stays the same: the poses stored so far should not be blended with
    // those that follow. The manager is told only about a real change.
    m_MovementState.m_InterpolationValid = false;
    if (changed)
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->MarkRigidbodyUpdatesChanged();
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode)
{
    m_CollisionDetection = uint8_t(mode);
    if (m_Body != nullptr)
        m_Body->SetBulletMode(mode == kContinuousCollision);
}

// The start-asleep mode matters only in Create. Set on a live body, it allows sleep again but
// doesn't put the body to sleep.
void Rigidbody2D::SetSleepMode(RigidbodySleepMode2D mode)
{
    m_SleepingMode = uint8_t(mode);
    if (m_Body == nullptr)
        return;
    if (mode != kNeverSleep)
    {
        m_Body->SetSleepAllowed(true);
        return;
    }
    m_Body->SetSleepAllowed(false);
    // Forbidding sleep should also end a sleep already in progress, so the body is woken
    // explicitly.
    WakeBody();
}

// Covers the enabled colliders of this game object and all active descendants, including those
// below a nested rigid body. They are collected first, so rebuilding can't disturb the walk.
void Rigidbody2D::InformCollidersOfNewBody()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->QueryComponentTransform() == nullptr)
        return;
    std::vector<Collider2D*> colliders;
    CollectColliders(GetTransform(), colliders);
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled())
            collider->RecreateCollider(false, nullptr);
}

void Rigidbody2D::RecreateJoints()
{
    if (m_Body == nullptr)
        return;
    // Works on a copy, since recreating a joint changes the list it was found in.
    std::vector<Joint2D*> joints;
    CollectJoints(m_Body, joints);
    for (Joint2D* joint : joints)
        joint->ReCreate(!IsWorldPlaying());
}

// Tests position, angle and both velocities. Without a body there is nothing to correct, so the
// answer is true.
bool Rigidbody2D::HasFiniteBodyState() const
{
    if (m_Body == nullptr)
        return true;
    const b2Vec2& p = m_Body->GetPosition();
    const b2Vec2& v = m_Body->GetLinearVelocity();
    return IsFinite(p.x) && IsFinite(p.y) && IsFinite(m_Body->GetAngle()) && IsFinite(v.x) && IsFinite(v.y) &&
           IsFinite(m_Body->GetAngularVelocity());
}

// Back where the body was at the start of the step, else at the pose last
// written to (or read from) its transform, at rest: the world origin would
// put it inside whatever rests there. One warning per body.
void Rigidbody2D::CorrectBodyState()
{
    if (m_Body == nullptr)
        return;
    b2Transform start;
    m_Body->GetSweep().GetTransform(&start, 0.0f);
    b2Vec2 position = start.position;
    // Taken from the sweep directly, as the transform holds the rotation as sine and cosine and
    // would lose full turns.
    float angle = m_Body->GetSweep().startAngle;
    if (!IsFinite(position.x) || !IsFinite(position.y) || !IsFinite(angle))
    {
        const Vector3f& last = m_MovementState.m_LastWrittenPosition;
        position = b2Vec2(last.x, last.y);
        angle = AngleAboutZ(m_MovementState.m_LastWrittenRotation);
    }
    m_Body->SetTransform(position, angle);
    // A non-finite velocity left in place would carry the body off again in the next step.
    if (m_Body->GetType() != b2BodyType::kStatic)
    {
        m_Body->AssignLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->AssignAngularVelocity(0.0f);
    }
    RecreateJoints();
    if (m_ReportedNonFiniteState)
        return;
    m_ReportedNonFiniteState = true;
    const std::string message = std::string("Rigidbody2D '") + GetName() +
                                "': its position or velocity became non-finite; it was put back at rest at its last finite pose.";
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}

// Searches from the given game object up through its parents and returns the nearest match. A body
// on an inactive game object, or the one to ignore, doesn't stop the search: with the ignored body
// on the child and another on the parent, the parent's is returned.
Rigidbody2D* Rigidbody2D::FindRigidbody(const Tovix::GameObject* go, const Rigidbody2D* ignore)
{
    if (go == nullptr)
        return nullptr;
    const Transform* transform = go->QueryComponentTransform();
    for (; go != nullptr;)
    {
        Rigidbody2D* body = static_cast<Rigidbody2D*>(go->QueryComponentExactTypeImplementation(ClassID(Rigidbody2D)));
        if (body != nullptr && body != ignore && go->IsActive())
            return body;
        transform = transform != nullptr ? transform->GetParent() : nullptr;
        go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

Vector2f Rigidbody2D::GetCenterOfMass() const
{
    return m_Body != nullptr ? FromB2(m_Body->GetLocalCenter()) : Vector2f(0.0f, 0.0f);
}

void Rigidbody2D::SetCenterOfMass(const Vector2f& center)
{
    if (m_Body == nullptr || !IsFinite(center))
        return;
    // Value and flag are set before ResetMassData so that the computation sees the new centre.
    m_CustomCenterOfMass = center;
    m_UseCustomCenterOfMass = true;
    m_Body->ResetMassData();
}

Vector2f Rigidbody2D::GetWorldCenterOfMass() const
{
    return m_Body != nullptr ? FromB2(m_Body->GetWorldCenter()) : Vector2f(0.0f, 0.0f);
}

float Rigidbody2D::GetInertia() const
{
    if (m_Body == nullptr)
        return 0.0f;
    // A custom inertia is returned as it was set, after clamping, and not read back from the body.
    return m_UseCustomInertia ? m_CustomInertia : m_Body->GetInertia();
}

void Rigidbody2D::SetInertia(float inertia)
{
    if (m_Body == nullptr || !IsFinite(inertia))
        return;
    // Uses the range of the mass, so the result can't be negative or beyond the mass limit.
    m_CustomInertia = ClampMass(inertia);
    m_UseCustomInertia = true;
    m_Body->ResetMassData();
}

// Before the body exists the transform stands in, so the position can be read at any time on an
// attached component.
Vector2f Rigidbody2D::GetPosition() const
{
    if (m_Body != nullptr)
        return FromB2(m_Body->GetPosition());
    const Vector3f position = GetTransform().GetPosition();
    return Vector2f(position.x, position.y);
}

// A teleport that keeps the angle. A pending move is ended, because its velocity was worked out
// from the old position and would now carry the body past the target; a pending rotation goes on.
void Rigidbody2D::SetPosition(const Vector2f& position)
{
    if (m_Body == nullptr || !IsFinite(position))
        return;
    m_Body->SetTransform(b2Vec2(ClampGeneral(position.x), ClampGeneral(position.y)), m_Body->GetAngle());
    WakeBody();
    m_MovementState.ResetLinearMoveState();
    m_MovementState.m_InterpolationValid = false;
}

float Rigidbody2D::GetRotation() const
{
    if (m_Body != nullptr)
        return m_Body->GetAngle() * kRadiansToDegrees;
    return AngleAboutZ(GetTransform().GetRotation()) * kRadiansToDegrees;
}

void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr || !IsFinite(degrees))
        return;
    // The angle isn't wrapped: 720 degrees is stored as 12.566 radians, and GetRotation gives 720
    // back.
    float radians = degrees * kDegreesToRadians;
    if (degrees < -kGeneralLimit)
        radians = -kRotationLimitRadians;
    else if (degrees > kGeneralLimit)
        radians = kRotationLimitRadians;
    m_Body->SetTransform(m_Body->GetPosition(), radians);
    WakeBody();
    m_MovementState.ResetAngularMoveState();
    m_MovementState.m_InterpolationValid = false;
}

// The target within the range SetPosition holds: the move's velocity
// (target - position) / dt then stays finite, and the body goes where a
// teleport would put it.
void Rigidbody2D::MovePosition(const Vector2f& target)
{
    if (m_Body != nullptr && IsFinite(target))
        m_MovementState.SetLinearMoveState(Vector2f(ClampGeneral(target.x), ClampGeneral(target.y)));
}

// Needs no clamp, because the move takes only the wrapped difference: from 0, a target of 370
// degrees turns the body by 10.
void Rigidbody2D::MoveRotation(float degrees)
{
    if (m_Body != nullptr && IsFinite(degrees))
        m_MovementState.SetAngularMoveState(degrees * kDegreesToRadians);
}

// During a move this returns the velocity the body will have afterwards, not the temporary one
// that carries it to the target.
Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    return m_MovementState.m_LinearMovePending ? m_MovementState.m_SavedLinearVelocity
                                               : FromB2(m_Body->GetLinearVelocity());
}

void Rigidbody2D::SetVelocity(const Vector2f& given)
{
    if (m_Body == nullptr || !IsFinite(given))
        return;
    const Vector2f velocity(Clamp(given.x, -kMaxVelocity2D, kMaxVelocity2D), Clamp(given.y, -kMaxVelocity2D, kMaxVelocity2D));
    // Writing to the body now would divert the move. The reset hands the value over later.
    if (m_MovementState.m_LinearMovePending)
    {
        m_MovementState.m_SavedLinearVelocity = velocity;
        return;
    }
    if (m_Body->GetType() != b2BodyType::kStatic)
        m_Body->AssignLinearVelocity(ToB2(velocity));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.0f;
    const float radians = m_MovementState.m_AngularMovePending ? m_MovementState.m_SavedAngularVelocity
                                                               : m_Body->GetAngularVelocity();
    return radians * kRadiansToDegrees;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body == nullptr || !IsFinite(degreesPerSecond))
        return;
    // Clamped in degrees and then converted, since the limit is in degrees per second: 180 becomes
    // 3.1416 radians per second.
    const float radians = Clamp(degreesPerSecond, -kMaxAngularVelocity2D, kMaxAngularVelocity2D) * kDegreesToRadians;
    if (m_MovementState.m_AngularMovePending)
    {
        m_MovementState.m_SavedAngularVelocity = radians;
        return;
    }
    if (m_Body->GetType() != b2BodyType::kStatic)
        m_Body->AssignAngularVelocity(radians);
}

// Affects dynamic bodies only; static and kinematic ones ignore loads. Any mode other than force
// is treated as an impulse, applied at the centre of mass so that it causes no spin.
void Rigidbody2D::AddForce(const Vector2f& force, ForceMode2D mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2BodyType::kDynamic || !IsFinite(force))
        return;
    const b2Vec2 load = BoundedLoad(force);
    if (mode == kForceMode2DForce)
        m_Body->AddForceAtCentre(load);
    else
        m_Body->AddImpulseAtPoint(load, m_Body->GetWorldCenter());
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, ForceMode2D mode)
{
    if (m_Body == nullptr)
        return;
    // Turns the vector from the body's axes to world axes: with the body at 90 degrees, (1, 0)
    // becomes (0, 1). AddForce then makes the remaining checks, on the rotated vector.
    AddForce(FromB2(m_Body->GetWorldVector(ToB2(force))), mode);
}

void Rigidbody2D::AddForceAtPosition(const Vector2f& force, const Vector2f& position, ForceMode2D mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2BodyType::kDynamic || !IsFinite(force) || !IsFinite(position))
        return;
    const b2Vec2 load = BoundedLoad(force);
    // The point is held in the same range as body positions, which keeps the lever arm and so the
    // torque finite.
    const b2Vec2 point(ClampGeneral(position.x), ClampGeneral(position.y));
    if (mode == kForceMode2DForce)
        m_Body->AddForceAtPoint(load, point);
    else
        m_Body->AddImpulseAtPoint(load, point);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2BodyType::kDynamic || !IsFinite(torque))
        return;
    torque = Clamp(torque, -kMaxForce2D, kMaxForce2D);
    if (mode == kForceMode2DForce)
        m_Body->AddTorqueAmount(torque);
    else
        m_Body->AddAngularImpulseAmount(torque);
}

// A missing body counts as not sleeping, just as GetSimulated reports it as not simulated.
bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

void Rigidbody2D::SetSleeping(bool sleeping)
{
    if (m_Body != nullptr)
        m_Body->SetAwakeState(!sleeping);
}

bool Rigidbody2D::GetSimulated() const
{
    return m_Body != nullptr && m_Body->IsActive();
}

void Rigidbody2D::SetSimulated(bool simulated)
{
    if (m_Body != nullptr)
        m_Body->SetActive(simulated);
}

// From world to body space, the reverse of GetRelativePoint. With the body at (2, 0) and no
// rotation, (3, 0) gives (1, 0).
Vector2f Rigidbody2D::GetPoint(const Vector2f& worldPoint) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetLocalPoint(ToB2(worldPoint))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetRelativePoint(const Vector2f& localPoint) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetWorldPoint(ToB2(localPoint))) : Vector2f(0.0f, 0.0f);
}

// Like GetPoint but for directions: only the rotation is undone and the body's position plays no
// part.
Vector2f Rigidbody2D::GetVector(const Vector2f& worldVector) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetLocalVector(ToB2(worldVector))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetRelativeVector(const Vector2f& localVector) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetWorldVector(ToB2(localVector))) : Vector2f(0.0f, 0.0f);
}

// The linear velocity plus the share from spin: at 2 radians per second, a point one unit to the
// right of the centre of mass gains (0, 2).
Vector2f Rigidbody2D::GetPointVelocity(const Vector2f& worldPoint) const
{
    return m_Body != nullptr ? FromB2(m_Body->VelocityAtWorldPoint(ToB2(worldPoint))) : Vector2f(0.0f, 0.0f);
}

Vector2f Rigidbody2D::GetRelativePointVelocity(const Vector2f& localPoint) const
{
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    // Only the input is in body space. It is converted to a world point first, and the result is a
    // world-space velocity.
    return FromB2(m_Body->VelocityAtWorldPoint(m_Body->GetWorldPoint(ToB2(localPoint))));
}

void Rigidbody2D::TransformChanged(int mask)
{
    if (m_Body == nullptr)
        return;
    const Physics2DManager* manager = GetPhysics2DManager();
    const bool suspended = manager != nullptr && !manager->IsTransformMessageEnabled();
    // With messages suspended, the transform writes come from the body's own pose or would fight
    // an awake dynamic body that is being simulated. Kinematic and sleeping bodies still follow,
    // for example when a parent moves them.
    if (suspended && (m_MovementState.m_WritingTransform || (!m_IsKinematic && m_Body->IsAwake())))
        return;
    if ((mask & kParentingChanged) != 0)
        if (Physics2DManager* writable = GetPhysics2DManager())
            writable->AddRigidbodyUpdates(this);

    const bool positionBit = (mask & kPositionChanged) != 0;
    const bool rotationBit = (mask & kRotationChanged) != 0;
    Transform& transform = GetTransform();
    bool positionMoved = positionBit;
    // With interpolation the transform shows a blended pose that lags behind the body. A position
    // message that still matches the last written pose isn't a real move and must not pull the
    // body back. If x was written as 1.0 and now reads 1.00005, it is ignored; 1.001 counts as
    // moved.
    if (positionBit && m_MovementState.m_InterpolationValid && m_Interpolate == kInterpolate)
    {
        const Vector3f position = transform.GetPosition();
        if (std::fabs(position.x - m_MovementState.m_LastWrittenPosition.x) < 0.0001f &&
            std::fabs(position.y - m_MovementState.m_LastWrittenPosition.y) < 0.0001f)
            positionMoved = false;
    }

    if (positionBit || rotationBit)
    {
        Vector3f position;
        Quaternionf rotation;
        transform.GetPositionAndRotation(position, rotation);
        m_MovementState.m_LastWrittenPosition = position;
        m_MovementState.m_LastWrittenRotation = rotation;
        // A channel without its bit keeps the body's own value, so a pure rotation doesn't
        // overwrite the position with the transform's.
        const b2Vec2 bodyPosition = positionBit ? b2Vec2(position.x, position.y) : m_Body->GetPosition();
        const float bodyAngle = rotationBit ? AngleAboutZ(rotation) : m_Body->GetAngle();
        if (rotationBit || positionMoved)
        {
            m_Body->SetTransform(bodyPosition, bodyAngle);
            WakeBody();
            // Keeps the interpolation target in line with the teleported body; otherwise the next
            // blend would head for the old pose.
            m_MovementState.m_CurrentPosition = position;
            m_MovementState.m_CurrentRotation = rotation;
        }
        // A change from outside acts as a teleport and ends a pending move in that channel. While
        // messages are suspended the moves are kept, so they can finish their step.
        if (!suspended)
        {
            if (positionMoved)
                m_MovementState.m_InterpolationValid = false;
            if (positionBit)
                m_MovementState.ResetLinearMoveState();
            if (rotationBit)
                m_MovementState.ResetAngularMoveState();
        }
    }
    // A message about parenting alone ends here. A scale change goes on although the body hasn't
    // moved, because the joints are rebuilt for it.
    if (!positionBit && !rotationBit && (mask & kScaleChanged) == 0)
        return;
    RecreateJoints();
}

void Rigidbody2D::ApplyRootMotionBuiltin(RootMotionData* data)
{
    // The didApply mark keeps the same motion from being applied twice.
    if (m_Body == nullptr || data == nullptr || data->didApply)
        return;
    if (m_IsKinematic)
    {
        // A kinematic body takes the step directly: the position moves by the delta, while the
        // angle is set to the target itself.
        m_Body->SetTransform(m_Body->GetPosition() + b2Vec2(data->deltaPosition.x, data->deltaPosition.y),
                             AngleAboutZ(data->targetRotation));
    }
    else
    {
        const Quaternionf rotation = GetTransform().GetRotation();
        // GetVelocity and not the body's live value, so that a pending move doesn't leak its
        // temporary velocity into the blend.
        const Vector2f velocity2D = GetVelocity();
        const TimeManager* time = GetTimeManagerPtr();
        const float invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
        const Vector3f u = data->deltaPosition * invDeltaTime;
        const Quaternionf inverse = Inverse(rotation);
        const Vector3f localU = inverse * u;
        const Vector3f localV = inverse * Vector3f(velocity2D.x, velocity2D.y, 0.0f);
        const float w = data->gravityWeight;
        // Blended in the object's own axes: sideways motion comes wholly from the animation,
        // vertical motion partly from the body. With a weight of 0.25, a body falling at -4 and an
        // animation rising at 2, y is 0.25 * -4 + 0.75 * 2 = 0.5.
        const Vector3f local(localU.x, w * localV.y + (1.0f - w) * localU.y, localU.z);
        const Vector3f world = rotation * local;

        if (m_GravityScale > 0.0f && m_Body->GetType() == b2BodyType::kDynamic)
        {
            WakeBody();
            Vector2f gravity(0.0f, -9.81f);
            if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr())
                gravity = settings->GetGravity();
            // Cancels the part of gravity that the animation replaces. With mass 2, scale 1,
            // weight 0.25 and gravity -9.81 the factor is -1.5 and the force 14.715 upward, three
            // quarters of the body's weight of 19.62. At weight 1 nothing is cancelled.
            const float factor = -(1.0f - w) * m_GravityScale * m_Mass;
            m_Body->AddForceAtCentre(b2Vec2(gravity.x * factor, gravity.y * factor));
        }
        if (m_Body->GetType() != b2BodyType::kStatic)
            m_Body->AssignLinearVelocity(b2Vec2(world.x, world.y));
        // The rotation is reached through an angular move, so the body turns there during the
        // step, the short way round, and isn't teleported.
        m_MovementState.SetAngularMoveState(AngleAboutZ(data->targetRotation));
    }
    WakeBody();
    // Set for both kinds of body, and only once the motion has really been applied; the early
    // return above leaves it untouched.
    data->didApply = true;
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)
IMPLEMENT_CLASS_HAS_INIT(Rigidbody2D)
