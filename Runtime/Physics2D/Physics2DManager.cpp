/*
 * Drives one Box2D world from the player loop and carries its results back to transforms. The
 * module state at file scope builds the manager and the world, hooks two slots into the loop and
 * takes them out again on cleanup. A fixed step saves previous poses, steps the world, writes
 * solver poses to transforms and then reports contacts, in that order. The per-frame update reads
 * the poses saved by the fixed step and blends or extrapolates them for display without touching
 * the solver. The contact filter consults the manager's ignored pairs while the world runs, so
 * manager and world must exist together.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2Joint.h"
#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "External/Box2D/Box2D/Dynamics/b2Fixture.h"
#include "External/Box2D/Box2D/Dynamics/b2World.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Collision2DScripting.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Physics2DProfilerSites.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Profiler/ProfilerStats.h"

#include <cmath>
#include <limits>

namespace physics2d
{
// Indexed by the kProfile constants, so the order of the rows has to match the order of those
// constants; a row inserted in one place only would label every later sample wrongly.
const ProfilerInformation gProfilerSites[kProfileSiteCount] = {
    {"Physics2D.DynamicUpdate", kProfilerGroup},
    {"Physics2D.FixedUpdate", kProfilerGroup},
    {"Physics2D.MovementState", kProfilerGroup},
    {"Physics2D.Simulate", kProfilerGroup},
    {"Physics2D.UpdateTransforms", kProfilerGroup},
    {"Physics2D.Callbacks", kProfilerGroup},
    {"Physics2D.Linecast", kProfilerGroup},
    {"Physics2D.LinecastAll", kProfilerGroup},
    {"Physics2D.Raycast", kProfilerGroup},
    {"Physics2D.RaycastAll", kProfilerGroup},
    {"Physics2D.CircleCast", kProfilerGroup},
    {"Physics2D.CircleCastAll", kProfilerGroup},
    {"Physics2D.BoxCast", kProfilerGroup},
    {"Physics2D.BoxCastAll", kProfilerGroup},
    {"Physics2D.OverlapPoint", kProfilerGroup},
    {"Physics2D.OverlapPointAll", kProfilerGroup},
    {"Physics2D.OverlapCircle", kProfilerGroup},
    {"Physics2D.OverlapCircleAll", kProfilerGroup},
    {"Physics2D.OverlapArea", kProfilerGroup},
    {"Physics2D.OverlapAreaAll", kProfilerGroup},
    {"Physics2D.GetRayIntersection", kProfilerGroup},
    {"Physics2D.GetRayIntersectionAll", kProfilerGroup},
    {"Physics2D.ContactPreSolveAcquire", kProfilerGroup},
    {"Physics2D.ContactBeginAcquire", kProfilerGroup},
    {"Physics2D.ContactEndAcquire", kProfilerGroup},
    {"Physics2D.ContactReporting", kProfilerGroup},
    {"Physics2D.ContactReportTriggers", kProfilerGroup},
    {"Physics2D.ContactReportCollisions", kProfilerGroup},
};
} // namespace physics2d

using physics2d::gProfilerSites;

namespace
{
// The sample sites first, then the module state (its destruction at exit
// destroys the listener).
Physics2DState gPhysics2DState;

// Used for the first world, and for a recreated one when no settings object exists.
const b2Vec2 kDefaultGravity(0.0f, -9.81f);
const int kDefaultVelocityIterations = 8;
const int kDefaultPositionIterations = 3;
const float kDefaultFixedDeltaTime = 0.02f;

// A plain function, because the player loop stores a function pointer. The manager is looked up on
// each call, so a call without a manager does nothing, and Cleanup can recognise the slot by its
// address.
void Physics2DFixedUpdateSlot()
{
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->FixedUpdate();
}

void Physics2DUpdateSlot()
{
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->DynamicUpdate();
}

// The angle of a rotation about the world z axis.
float AngleAboutZ(const Quaternionf& q) { return 2.0f * std::atan2(q.z, q.w); }

Quaternionf RotationAboutZ(float radians)
{
    return Quaternionf(0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f));
}

// The fallback of 0.02 seconds keeps a step possible when there is no time manager.
float FixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedDeltaTime;
}

// Separate from SetTransformMessageEnabled, which covers the collider classes only and records its
// state; this switch for Rigidbody2D is not recorded.
void SetBodyClassTransformMessage(bool enabled)
{
    if (MessageHandler* handler = Tovix::GameObject::GetMessageHandlerPtr())
        handler->SetMessageSupported(ClassID(Rigidbody2D), kTransformChanged.messageID, enabled);
}
} // namespace

// ---- Contact filter -------------------------------------------------------

void DestructionListener2D::JointWillBeDestroyed(b2Joint* joint)
{
    // Joints without a component behind them carry null user data and are skipped. Box2D frees the
    // joint after this callback, so the component must drop its pointer now.
    if (Joint2D* owner = static_cast<Joint2D*>(joint->GetUserData()))
        owner->ForgetJoint();
}

// Tests run from the body types through enabled flags and layers to the ignored pair table. A
// missing settings object, game object or manager skips its own test and never blocks the pair.
bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Two bodies that are static or kinematic cannot push each other, so such a pair is kept only
    // when at least one fixture is a sensor and overlap still has to be detected.
    const bool anyDynamic = fixtureA->GetBody()->GetType() == b2BodyType::kDynamic ||
                            fixtureB->GetBody()->GetType() == b2BodyType::kDynamic;
    if (!anyDynamic && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;

    const Collider2D* colliderA = static_cast<const Collider2D*>(fixtureA->GetUserData());
    const Collider2D* colliderB = static_cast<const Collider2D*>(fixtureB->GetUserData());
    // A fixture without a collider has no enabled flag or layer to test.
    if (colliderA == nullptr || colliderB == nullptr)
        return true;
    if (!colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;

    const Tovix::GameObject* goA = colliderA->GetGameObjectPtr();
    const Tovix::GameObject* goB = colliderB->GetGameObjectPtr();
    if (goA != nullptr && goB != nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr())
            if (settings->GetIgnoreLayerCollision(goA->GetLayer(), goB->GetLayer()))
                return false;

    // A collider can never be paired with itself in the ignore table, so the lookup is skipped.
    // The test sits after the layer check, so fixtures of one collider still obey the layer
    // matrix.
    if (colliderA == colliderB)
        return true;
    const Physics2DManager* manager = GetPhysics2DManager();
    return manager == nullptr || !manager->GetIgnoreCollision(colliderA, colliderB);
}

// ---- Manager ---------------------------------------------------------------

Physics2DManager::Physics2DManager()
    : m_IgnoredPairs(32)
{
    // A dense_hash_map reserves two key values, one for empty and one for erased slots, and the
    // empty key must be set before the table is used. Neither can be a real pair: IgnoreCollision
    // refuses null, and no collider lives at the all-ones address.
    m_IgnoredPairs.set_empty_key(ColliderPair2D(reinterpret_cast<const Collider2D*>(~uintptr_t(0)),
                                                reinterpret_cast<const Collider2D*>(~uintptr_t(0))));
    m_IgnoredPairs.set_deleted_key(ColliderPair2D(nullptr, nullptr));
    m_IgnoredPairs.resize(32);
    // The class list is gathered once here, so the collider classes must be registered before the
    // manager is created; later ones would miss the message switching.
    std::vector<SInt32> derived;
    Object::FindAllDerivedClasses(ClassID(Collider2D), derived, true);
    m_ColliderClassIDs.assign(derived.begin(), derived.end());
}

Physics2DManager::~Physics2DManager()
{
    // The lists link nodes that live inside the bodies, so clearing them destroys no body.
    m_InterpolationList.clear();
    for (List<Rigidbody2D>& list : m_RigidbodyUpdates)
        list.clear();
}

ScriptingObjectPtr Physics2DManager::ConvertCollision2DToScripting(Collision2D* collision)
{
    // The leading :: selects the free function; without it the name would resolve to this member.
    return collision != nullptr ? ::ConvertCollision2DToScripting(*collision) : nullptr;
}

void Physics2DManager::SetTransformMessageEnabled(bool enabled)
{
    if (MessageHandler* handler = Tovix::GameObject::GetMessageHandlerPtr())
        for (int classID : m_ColliderClassIDs)
            handler->SetMessageSupported(classID, kTransformChanged.messageID, enabled);
    // Recorded even when there is no message handler, so the flag tells what was last asked for.
    m_TransformMessageEnabled = enabled;
}

// Files the body under its hierarchy depth, so that walking the lists from index 0 writes parents
// before children. Call it again after the depth changes: the node is moved, not duplicated.
void Physics2DManager::AddRigidbodyUpdates(Rigidbody2D* body)
{
    int depth = GetTransformDepth(body->GetTransform());
    // Depths of 63 and more share the last list: a body at depth 70 lands in list 63.
    if (depth > kDepthListCount - 1)
        depth = kDepthListCount - 1;
    ListNode<Rigidbody2D>& node = body->GetDepthListNode();
    // An intrusive node can be in one list at a time, so it has to leave its old list before it is
    // linked into the new one.
    node.RemoveFromList();
    m_RigidbodyUpdates[depth].push_back(node);
    m_RigidbodyUpdatesChanged = true;
}

// Takes the body out of both the depth list and the interpolation list, since either one would
// otherwise still lead to the body after it is gone.
void Physics2DManager::RemoveRigidbodyUpdates(Rigidbody2D* body)
{
    body->GetDepthListNode().RemoveFromList();
    body->GetMovementState().m_InterpolationListNode.RemoveFromList();
    m_RigidbodyUpdatesChanged = true;
}

void Physics2DManager::FixedUpdate()
{
    ProfilerScope fixedUpdate(gProfilerSites[physics2d::kProfileFixedUpdate], nullptr);
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;

    {
        ProfilerScope movement(gProfilerSites[physics2d::kProfileMovementState], nullptr);
        // Must run before the step: it saves the pose that interpolation will start from. A body
        // in the list with interpolation switched off has its saved state marked invalid, and
        // DynamicUpdate then skips it.
        for (ListNode<RigidbodyMovementState2D>* node = m_InterpolationList.front(); node != m_InterpolationList.end();
             node = node->GetNext())
        {
            RigidbodyMovementState2D& state = *node->GetData();
            if (!state.m_Owner->GetSimulated())
                continue;
            if (state.m_Owner->GetInterpolation() != kInterpolateNone)
                state.SetInterpolationState();
            else
                state.m_InterpolationValid = false;
        }
    }

    {
        ProfilerScope simulate(gProfilerSites[physics2d::kProfileSimulate], nullptr);
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        // The solver advances by the fixed step, not by the frame time. The iteration counts come
        // from the settings, or are 8 and 3 without them.
        world->Step(FixedDeltaTime(), settings ? settings->GetVelocityIterations() : kDefaultVelocityIterations,
                    settings ? settings->GetPositionIterations() : kDefaultPositionIterations);
    }

    {
        ProfilerScope updateTransforms(gProfilerSites[physics2d::kProfileUpdateTransforms], nullptr);
        // With delivery off, the pose writes below do not come back to the colliders as moves from
        // outside. It is switched on again before the contacts are reported, so a transform moved
        // by a handler is noticed.
        SetTransformMessageEnabled(false);
        // The interpolation list is rebuilt only after a body was added, removed or changed its
        // mode. The loop below refills it, so it also ends up in ascending depth.
        if (m_RigidbodyUpdatesChanged)
            m_InterpolationList.clear();
        for (List<Rigidbody2D>& list : m_RigidbodyUpdates)
        {
            for (ListNode<Rigidbody2D>* node = list.front(); node != list.end();)
            {
                // Writing a pose may move the body between lists (a parent
                // change it answers); take the next link first.
                ListNode<Rigidbody2D>* next = node->GetNext();
                Rigidbody2D& body = *node->GetData();
                if (body.GetSimulated())
                {
                    RigidbodyMovementState2D& state = body.GetMovementState();
                    // Done for sleeping bodies too, so a move request does not carry over into the
                    // next step.
                    state.ResetLinearMoveState();
                    state.ResetAngularMoveState();
                    if (m_RigidbodyUpdatesChanged && body.GetInterpolation() != kInterpolateNone)
                        m_InterpolationList.push_back(state.m_InterpolationListNode);
                    // A sleeping body has not moved in the solver, so its transform already holds
                    // the right pose.
                    if (!body.IsSleeping() && body.GetBody() != nullptr)
                        WriteBodyPose(body);
                }
                node = next;
            }
        }
        m_RigidbodyUpdatesChanged = false;
        SetTransformMessageEnabled(true);
    }

    {
        ProfilerScope callbacks(gProfilerSites[physics2d::kProfileCallbacks], nullptr);
        // Handlers may destroy objects the listener is still reporting, so immediate destruction
        // is held off. The former value is restored instead of plain false, in case the caller had
        // already disabled it.
        const bool disabled = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        gPhysics2DState.m_CollisionListener.ReportCollisions();
        SetDisableImmediateDestruction(disabled);
    }
}

// Copies x, y and the z angle from the solver into the transform. The angle is applied as a
// difference: with the body at 0.5 radians and the transform at 0.2, the rotation is turned by a
// further 0.3 about the world z axis.
void Physics2DManager::WriteBodyPose(Rigidbody2D& body)
{
    b2Body* solverBody = body.GetBody();
    // Has to come before the pose is read, otherwise a NaN or infinite position would reach the
    // transform.
    if (!body.HasFiniteBodyState())
        body.CorrectBodyState();

    Transform& transform = body.GetTransform();
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    // The solver knows no depth, so z keeps the value read from the transform.
    position.x = solverBody->GetPosition().x;
    position.y = solverBody->GetPosition().y;
    // Only the angle about z follows the body: tilts about x and y survive.
    rotation = RotationAboutZ(solverBody->GetAngle() - AngleAboutZ(rotation)) * rotation;

    RigidbodyMovementState2D& state = body.GetMovementState();
    // The flag marks the write as the manager's own; it is needed here because FixedUpdate leaves
    // message delivery on for Rigidbody2D.
    state.m_WritingTransform = true;
    transform.SetPositionAndRotationSafe(position, rotation);
    // The current pose is the solver's and serves as the end point for interpolation. The last
    // written pose starts out equal, but DynamicUpdate moves it on its own.
    state.m_CurrentPosition = state.m_LastWrittenPosition = position;
    state.m_CurrentRotation = state.m_LastWrittenRotation = rotation;
    state.m_WritingTransform = false;
}

// For a clock at 10.005, a last step at 10.0 and a step of 0.02, elapsed is 0.005 and t is 0.25.
// Only t is clamped; elapsed may exceed a step or be negative.
void Physics2DManager::CalculateInterpolationTime(double currentTime, double fixedTime, float fixedDeltaTime,
                                                  float& elapsed, float& t)
{
    elapsed = float(currentTime - fixedTime);
    const float ratio = elapsed / fixedDeltaTime;
    // Written so that a NaN ratio, as from zero elapsed over a zero step, fails both comparisons
    // and gives 1, the current pose.
    t = ratio < 0.0f ? 0.0f : (ratio < 1.0f ? ratio : 1.0f);
}

void Physics2DManager::DynamicUpdate()
{
    ProfilerScope dynamicUpdate(gProfilerSites[physics2d::kProfileDynamicUpdate], nullptr);
    if (m_InterpolationList.empty())
        return;
    ProfilerScope movement(gProfilerSites[physics2d::kProfileMovementState], nullptr);

    // Here the Rigidbody2D class is silenced as well: a displayed pose lies between or beyond
    // solver poses and must not be taken for a move of the body.
    SetTransformMessageEnabled(false);
    SetBodyClassTransformMessage(false);

    // Without a time manager these values make both modes show the current solver pose.
    float elapsed = 0.0f;
    float t = 1.0f;
    if (const TimeManager* time = GetTimeManagerPtr())
        CalculateInterpolationTime(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime(), elapsed, t);

    for (ListNode<RigidbodyMovementState2D>* node = m_InterpolationList.front(); node != m_InterpolationList.end();
         node = node->GetNext())
    {
        RigidbodyMovementState2D& state = *node->GetData();
        Rigidbody2D& body = *state.m_Owner;
        const RigidbodyInterpolation2D mode = body.GetInterpolation();
        // A body needs a valid saved pose, which it gets from the first fixed update after joining
        // the list; until then its transform is left alone.
        if (!body.GetSimulated() || !state.m_InterpolationValid || mode == kInterpolateNone || body.IsSleeping())
            continue;

        Vector3f position;
        Quaternionf rotation;
        if (mode == kExtrapolate)
        {
            // Extrapolation runs ahead of the last step by the unclamped elapsed time: at a
            // velocity of 3 and 0.01 seconds, x moves on by 0.03. Depth is unchanged.
            const Vector2f velocity = body.GetVelocity();
            position = state.m_CurrentPosition + Vector3f(velocity.x * elapsed, velocity.y * elapsed, 0.0f);
            const float degreesPerSecond = body.GetAngularVelocity();
            // Below this spin the turn is negligible, so the saved rotation is used as it is.
            rotation = std::fabs(degreesPerSecond) < 1e-6f
                           ? state.m_CurrentRotation
                           : RotationAboutZ(degreesPerSecond * physics2d::kDegreesToRadians * elapsed) *
                                 state.m_CurrentRotation;
        }
        else
        {
            // Interpolation shows a pose up to one step behind the solver: from x = 1 to x = 2
            // with t = 0.25 the result is 1.25.
            position = state.m_PreviousPosition * (1.0f - t) + state.m_CurrentPosition * t;
            rotation = Slerp(state.m_PreviousRotation, state.m_CurrentRotation, t);
        }
        state.m_WritingTransform = true;
        body.GetTransform().SetPositionAndRotationSafe(position, rotation);
        // Only the last written pose changes. Overwriting the current pose would make the next
        // frame blend from a displayed pose and drift away from the solver.
        state.m_LastWrittenPosition = position;
        state.m_LastWrittenRotation = rotation;
        state.m_WritingTransform = false;
    }

    SetBodyClassTransformMessage(true);
    SetTransformMessageEnabled(true);
}

void Physics2DManager::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    // The pair is ordered, so (a, b) and (b, a) share one entry and the order of the arguments
    // does not matter.
    const ColliderPair2D key = MakeOrderedColliderPair(a, b);
    Collider2D* first = const_cast<Collider2D*>(key.first);
    Collider2D* second = const_cast<Collider2D*>(key.second);
    if (ignore)
    {
        // Only the presence of the key counts; the stored 1 is never read.
        m_IgnoredPairs[key] = 1;
    }
    else
    {
        IgnoredPairs::iterator found = m_IgnoredPairs.find(key);
        // Lifting an ignore that was never set leaves the contacts alone, since nothing changed.
        if (found == m_IgnoredPairs.end())
            return;
        m_IgnoredPairs.erase(found);
    }
    // Box2D asks the filter when a contact is created or flagged for filtering, not on every step,
    // so both colliders have to redo their contacts. This comes after the table change, so that
    // the filter sees the new answer.
    first->RecalculateContacts();
    second->RecalculateContacts();
}

bool Physics2DManager::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return m_IgnoredPairs.find(MakeOrderedColliderPair(a, b)) != m_IgnoredPairs.end();
}

// Must be called before a collider goes away: keys are raw addresses, and a new collider at the
// same address would inherit the old ignores. The whole table is scanned, because the collider may
// be either half of a key.
void Physics2DManager::DestroyColliderIgnoreCollisions(Collider2D* collider)
{
    // Erasing inside the loop is allowed: dense_hash_map only marks the slot as deleted and does
    // not move entries, so the iterator can still advance.
    for (IgnoredPairs::iterator it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end(); ++it)
        if (it->first.first == collider || it->first.second == collider)
            m_IgnoredPairs.erase(it);
}

void Physics2DManager::SetColliderCollisions(Collider2D* collider, Collision2D::ContactMode mode)
{
    gPhysics2DState.m_CollisionListener.SetColliderCollisions(collider, mode);
}

void Physics2DManager::DestroyColliderCollisions(Collider2D* collider)
{
    gPhysics2DState.m_CollisionListener.DestroyColliderCollisions(collider);
}

void Physics2DManager::DestroyRigidbodyCollisions(Rigidbody2D* body)
{
    gPhysics2DState.m_CollisionListener.DestroyRigidbodyCollisions(body);
}

// For example, 2.5 ms becomes 2,500,000. The limits are tested in double before the cast, because
// converting an out-of-range value to an integer is undefined in C++; NaN gives 0.
int32_t Physics2DStatFromMilliseconds(float milliseconds)
{
    const double scaled = double(milliseconds) * 1000000.0;
    if (!(scaled == scaled))
        return 0;
    if (scaled >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(scaled);
}

void Physics2DManager::GetProfilerStats(Physics2DStats& stats)
{
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    stats = Physics2DStats();
    // The ground body is not counted. With it, two static and three dynamic bodies, the world
    // reports 6 and the total is 5.
    stats.totalBodies = world->GetBodyCount() - 1;
    for (const b2Body* body = world->GetBodyList(); body; body = body->GetNext())
    {
        // Static bodies add only their shapes and are left out of the awake, sleeping and bullet
        // counts. Fixtures on the ground body are included here.
        if (body->GetType() == b2BodyType::kStatic)
        {
            stats.staticColliderShapes += body->GetFixtureCount();
            continue;
        }
        if (body->GetType() == b2BodyType::kDynamic)
            ++stats.dynamicBodies;
        else
            ++stats.kinematicBodies;
        if (body->IsAwake())
        {
            ++stats.activeBodies;
            stats.activeColliderShapes += body->GetFixtureCount();
        }
        else
        {
            ++stats.sleepingBodies;
            stats.sleepingColliderShapes += body->GetFixtureCount();
        }
        if (body->IsBullet())
            ++stats.continuousBodies;
        else
            ++stats.discreteBodies;
    }
    stats.joints = world->GetJointCount();
    stats.contacts = world->GetContactCount();
    const b2Profile& profile = world->GetProfile();
    stats.stepTime = Physics2DStatFromMilliseconds(profile.step);
    stats.contactTime = Physics2DStatFromMilliseconds(profile.collide);
    stats.solveTime = Physics2DStatFromMilliseconds(profile.solve);
    stats.solveInitialization = Physics2DStatFromMilliseconds(profile.solveInit);
    stats.solveVelocity = Physics2DStatFromMilliseconds(profile.solveVelocity);
    stats.solvePosition = Physics2DStatFromMilliseconds(profile.solvePosition);
    stats.solveBroadphase = Physics2DStatFromMilliseconds(profile.broadphase);
    stats.solveTimeOfImpact = Physics2DStatFromMilliseconds(profile.solveTOI);
}

// ---- Module state ------------------------------------------------------------

Physics2DState::Physics2DState() {}

// Frees neither the world nor the manager; that is the work of Cleanup, which has to be called
// before exit.
Physics2DState::~Physics2DState() {}

// The manager is created before the world, so it can already be found when the world first calls
// back. The settings are not consulted: the first world starts with the default gravity.
void Physics2DState::Initialize()
{
    m_Manager = new Physics2DManager();
    SetIPhysics2D(m_Manager);
    CreateWorld(kDefaultGravity);
    gPlayerLoopCallbacks.Physics2DFixedUpdate = &Physics2DFixedUpdateSlot;
    gPlayerLoopCallbacks.Physics2DUpdate = &Physics2DUpdateSlot;
}

// Overwrites the world pointer without freeing an earlier world, so DestroyWorld comes first when
// one exists. The world keeps plain pointers to the three callback objects, which are members of
// this state and so outlive it.
void Physics2DState::CreateWorld(const b2Vec2& gravity)
{
    m_World = new b2World(gravity);
    m_World->SetContactListener(&m_CollisionListener);
    m_World->SetContactFilter(&m_ContactFilter);
    m_World->SetDestructionListener(&m_DestructionListener);
    b2BodyDef ground;
    ground.type = b2BodyType::kStatic;
    ground.allowSleep = true;
    ground.awake = true;
    ground.active = true;
    ground.gravityScale = 1.0f;
    m_GroundBody = m_World->CreateBody(&ground);
}

void Physics2DState::DestroyWorld()
{
    if (m_World == nullptr)
        return;
    // Destroying the ground body through the world runs the joint callback for joints still
    // attached to it, so their components forget them before the world's memory is released.
    m_World->DestroyBody(m_GroundBody);
    m_GroundBody = nullptr;
    delete m_World;
    m_World = nullptr;
}

void Physics2DState::RecreateWorld()
{
    // The ground body itself accounts for a count of 1, so anything above means that other bodies
    // are alive, and their pointers would dangle after a swap.
    if (m_World == nullptr || m_World->GetBodyCount() > 1 || m_World->GetJointCount() != 0)
        return;
    // Shapes or joints on the ground body also belong to living components and keep the world in
    // place.
    if (m_GroundBody->GetFixtureCount() != 0 || m_GroundBody->GetJointList() != nullptr)
        return;
    DestroyWorld();
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Gravity is taken from the settings again. The world and ground pointers change here, so
    // callers must fetch them through the getters and not store them.
    CreateWorld(settings ? b2Vec2(settings->GetGravity().x, settings->GetGravity().y) : kDefaultGravity);
}

void Physics2DState::Cleanup()
{
    // The world goes first, while GetPhysics2DManager still answers for callbacks fired during its
    // destruction.
    DestroyWorld();
    // Cleared only if the slot still holds this module's function, so a callback installed by
    // someone else stays.
    if (gPlayerLoopCallbacks.Physics2DFixedUpdate == &Physics2DFixedUpdateSlot)
        gPlayerLoopCallbacks.Physics2DFixedUpdate = nullptr;
    if (gPlayerLoopCallbacks.Physics2DUpdate == &Physics2DUpdateSlot)
        gPlayerLoopCallbacks.Physics2DUpdate = nullptr;
    delete m_Manager;
    m_Manager = nullptr;
    SetIPhysics2D(nullptr);
}

void InitializePhysics2DManager()
{
    // Repeated calls do nothing; after a cleanup the pointer is null again and a new call starts
    // the module afresh.
    if (gPhysics2DState.m_Manager == nullptr)
        gPhysics2DState.Initialize();
}

void CleanupPhysics2DManager() { gPhysics2DState.Cleanup(); }
void RecreatePhysicsWorld2D() { gPhysics2DState.RecreateWorld(); }
Physics2DManager* GetPhysics2DManager() { return gPhysics2DState.m_Manager; }
// Null before initialization and after cleanup, which is why FixedUpdate and GetProfilerStats test
// it first.
b2World* GetPhysics2DWorld() { return gPhysics2DState.m_World; }
b2Body* GetPhysicsGroundBody2D() { return gPhysics2DState.m_GroundBody; }
Physics2DState& GetPhysics2DState() { return gPhysics2DState; }
