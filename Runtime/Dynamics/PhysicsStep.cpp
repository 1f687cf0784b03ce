// The physics manager's per-frame work: the fixed step with its write-back,
// the paused refresh, and the interpolation of bodies between fixed steps.
#include "Runtime/Dynamics/PhysicsManager.h"

#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kVelocityChangeMessage = 32;
// Without a time manager (tools, tests) the fixed step is the default 50 Hz.
const float kDefaultFixedDeltaTime = 0.02f;

// A body without an actor counts as not awake, so callers may dereference GetActor() once this
// returns true.
bool IsAwake(const Rigidbody& body)
{
    return body.GetActor() != nullptr && !body.GetActor()->isSleeping();
}
} // namespace

// Files a body under its hierarchy depth. Removing it first keeps it in at most one list, so a
// second call with another depth moves it instead of having it written back twice per step.
void PhysicsManager::AddBody(int depth, Rigidbody& body)
{
    RemoveBody(body);
    if (depth >= kDepthListCount - 1)
    {
        // The last list takes every deeper body too, and inside one list the order is only that of
        // insertion, so a parent is no longer sure to come before its child. A negative depth goes
        // to list 0.
        if (depth >= kDepthListCount)
            depth = kDepthListCount - 1;
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
    }
    m_DepthLists[std::max(depth, 0)].push_back(&body);
}

void PhysicsManager::RemoveBody(Rigidbody& body)
{
    for (std::vector<Rigidbody*>& list : m_DepthLists)
    {
        auto it = std::find(list.begin(), list.end(), &body);
        if (it != list.end())
        {
            list.erase(it);
            // Stopping at the first match is enough because AddBody never leaves a body in two
            // lists.
            return;
        }
    }
}

// The manager owns the node; the caller keeps the pointer as a handle and gives it back to
// RemoveInterpolatedBody, which deletes it.
InterpolatedBody* PhysicsManager::AddInterpolatedBody(Rigidbody& body)
{
    InterpolatedBody* node = new InterpolatedBody();
    node->body = &body;
    m_InterpolatedBodies.insert(m_InterpolatedBodies.begin(), node);
    return node;
}

// The node is deleted even if it is not in the list, so the pointer is dead after this call. Null
// is harmless.
void PhysicsManager::RemoveInterpolatedBody(InterpolatedBody* node)
{
    auto it = std::find(m_InterpolatedBodies.begin(), m_InterpolatedBodies.end(), node);
    if (it != m_InterpolatedBodies.end())
        m_InterpolatedBodies.erase(it);
    delete node;
}

// One fixed step, in an order that matters: save the old poses, simulate, copy the results to the
// transforms, then handle the reports.
void PhysicsManager::FixedUpdate()
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    for (InterpolatedBody* node : m_InterpolatedBodies)
    {
        // A nonzero skip keeps Update away from the body until the next fixed step clears it here.
        node->skip = 0;
        // The pose before simulate is where Update starts its blend; read any later, it would
        // equal the new pose. Extrapolated bodies start from the current pose and need no saved
        // one.
        if (node->body->GetInterpolation() == Rigidbody::kInterpolate && node->body->GetActor() != nullptr)
        {
            const NxPose pose = node->body->GetActor()->getGlobalPose();
            node->previousPosition = FromNx(pose.p);
            node->previousRotation = FromNx(pose.q);
        }
    }
    GetInactiveDynamicsScene()->flushCaches();
    const TimeManager* time = GetTimeManagerPtr();
    scene->simulate(time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedDeltaTime);
    scene->flushStream();
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);

    SetColliderTransformMessages(false, false);
    // Shallow lists come first, so that writing a parent afterwards cannot drag along a nested
    // body already placed. The index and the re-read size matter because a velocity message may
    // run code that changes the list, which would invalidate iterators.
    for (std::vector<Rigidbody*>& list : m_DepthLists)
        for (size_t i = 0; i < list.size(); ++i)
        {
            Rigidbody& body = *list[i];
            NxActor* actor = body.GetActor();
            if (actor == nullptr || actor->isSleeping() || body.IsTransformDriven())
                continue;
            const NxPose pose = actor->getGlobalPose();
            body.GetGameObject().GetTransform().SetPositionAndRotationSafe(FromNx(pose.p), FromNx(pose.q));
            if (body.GetGameObject().GetSupportedMessages() & kVelocityChangeMessage)
            {
                Vector3f velocity = FromNx(actor->getLinearVelocity());
                MessageData data;
                // The message carries the address of a local, so a handler must copy the velocity
                // if it wants to keep it.
                data.SetData(&velocity, kVelocityParameter);
                body.GetGameObject().SendMessageAny(kDidVelocityChange, data);
            }
        }
    SetColliderTransformMessages(true, false);
    // Reports wait until every transform is written and the collider messages are back on, so
    // their handlers see the poses of the finished step.
    ProcessRecordedReports();
}

// Runs a step of zero length and handles its reports, but writes no transforms and leaves the
// saved interpolation poses alone.
void PhysicsManager::RefreshWhenPaused()
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    scene->simulate(0.0f);
    scene->flushCaches();
    scene->flushStream();
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    ProcessRecordedReports();
}

// Puts awake interpolated bodies back on their actors' poses, replacing the blended or predicted
// ones that Update wrote.
void PhysicsManager::ResetInterpolatedTransformPosition()
{
    for (InterpolatedBody* node : m_InterpolatedBodies)
    {
        Rigidbody& body = *node->body;
        if (!IsAwake(body))
            continue;
        const NxPose pose = body.GetActor()->getGlobalPose();
        body.GetGameObject().GetTransform().SetPositionAndRotationSafeWithoutNotification(FromNx(pose.p), FromNx(pose.q));
    }
}

void PhysicsManager::Update()
{
    if (m_InterpolatedBodies.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    SetColliderTransformMessages(false, true);
    // Both clocks are doubles: narrowed each, they would step by 1/128 s
    // after a day of play and make the fraction jump.
    const double d = time != nullptr ? time->GetCurTime() - time->GetFixedTime() : 0.0;
    const float fixedDelta = time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedDeltaTime;
    // With a fixed step of 0.02 s and 0.015 s since the last one, t is 0.75: three quarters
    // current pose, one quarter previous. A zero step gives 1, the current pose, instead of a
    // division by zero.
    const float t = fixedDelta > 0.0f ? float(std::clamp(d / double(fixedDelta), 0.0, 1.0)) : 1.0f;
    // Unlike t, dt is not clamped, so extrapolation runs on past one fixed step.
    const float dt = float(d);
    for (InterpolatedBody* node : m_InterpolatedBodies)
    {
        Rigidbody& body = *node->body;
        if (node->skip != 0 || !IsAwake(body))
            continue;
        const NxPose pose = body.GetActor()->getGlobalPose();
        const Vector3f current = FromNx(pose.p);
        const Quaternionf currentRotation = FromNx(pose.q);
        Vector3f position;
        Quaternionf rotation;
        switch (body.GetInterpolation())
        {
        case Rigidbody::kInterpolate:
            position = current * t + node->previousPosition * (1.0f - t);
            rotation = Slerp(node->previousRotation, currentRotation, t);
            break;
        case Rigidbody::kExtrapolate:
        {
            const Vector3f velocity = FromNx(body.GetActor()->getLinearVelocity());
            const Vector3f omega = FromNx(body.GetActor()->getAngularVelocity());
            position = current + velocity * dt;
            const float w = std::sqrt(omega.x * omega.x + omega.y * omega.y + omega.z * omega.z);
            Quaternionf q;
            if (w > 1e-5f)
            {
                // A quaternion holds half the angle. For omega (0, 2, 0) and dt 0.01, w is 2, h is
                // 0.01 and q is about (0, 0.01, 0, 1). Dividing by w makes omega a unit axis,
                // hence the test for slow spin above.
                const float h = dt * w * 0.5f;
                const float s = std::sin(h) / w;
                q = Quaternionf(omega.x * s, omega.y * s, omega.z * s, std::cos(h));
                const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
                q = length > 1e-5f ? q * (1.0f / length) : Quaternionf();
            }
            // The extra turn goes on the left because omega is given about world axes, not the
            // body's own.
            rotation = q * currentRotation;
            break;
        }
        default:
            // Leaves the switch and goes to the next body, so one without interpolation keeps the
            // transform from the fixed step.
            continue;
        }
        body.GetGameObject().GetTransform().SetPositionAndRotationSafe(position, rotation);
    }
    SetColliderTransformMessages(true, true);
}
