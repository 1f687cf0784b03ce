/*
 * Runs two scripted checks of 2D physics from a per-frame call and prints their results to the
 * log. Frame 1 fixes the time step and, for the crate, loads level 1; the next call records the
 * current fixed-step count as the start. From then on calls add their measurements to file-level
 * counters that nothing here resets, so a process can measure one scenario once. When enough fixed
 * steps have passed, the results are printed and a quit is requested.
 */
#include "PlatformDependent/LinuxPlayer/Tests/PlayerPhysics2DScenarios.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2Joint.h"
#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Negative means that no start has been recorded yet; RunPhysics2DScenario sets it on its first
// call after frame 1.
int s_StartStep = -1;
int s_Mismatches = 0;
int s_TiltLost = 0;
// The sign on its hinge: the largest gap between the joint's two anchors and
// whether it has swung to either side of the hinge.
float s_SignGap = 0.0f;
bool s_SignPushed = false, s_SignLeft = false, s_SignRight = false;

void FollowSign()
{
    std::vector<Object*> hinges;
    Object::FindObjectsOfType(ClassID(HingeJoint2D), &hinges, false);
    for (Object* object : hinges)
    {
        HingeJoint2D* hinge = static_cast<HingeJoint2D*>(object);
        Rigidbody2D* body = hinge->GetGameObject().QueryComponent<Rigidbody2D>();
        const b2Joint* joint = hinge->GetJoint();
        if (body == nullptr || joint == nullptr)
            continue;
        // The game's script pushes the sign; without the game's scripts the
        // scenario gives it the same push.
        if (!s_SignPushed)
        {
            // The push waits for the first call that finds a hinge with both a body and a joint,
            // and the flag keeps later calls from adding to it.
            body->AddForce(Vector2f(1.5f, 0.0f), kForceMode2DImpulse);
            s_SignPushed = true;
        }
        s_SignGap = std::max(s_SignGap, (joint->GetAnchorA() - joint->GetAnchorB()).Length());
        // Within 0.1 of the hinge counts as neither side, so an offset of 0.05 from a sign at rest
        // sets no flag.
        const float side = body->GetPosition().x - hinge->GetConnectedAnchor().x;
        s_SignLeft = s_SignLeft || side < -0.1f;
        s_SignRight = s_SignRight || side > 0.1f;
    }
}

int FixedStepCount()
{
    const TimeManager& time = GetTimeManager();
    // Rounds instead of truncating: a quotient such as 5.9999999 from the float step length must
    // count as 6 steps, not 5.
    return int(std::lround(time.GetFixedTime() / double(time.GetFixedDeltaTime())));
}

std::vector<Rigidbody2D*> Bodies()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(Rigidbody2D), &objects, false);
    std::vector<Rigidbody2D*> bodies;
    for (Object* object : objects)
        bodies.push_back(static_cast<Rigidbody2D*>(object));
    return bodies;
}

void CheckWrittenPoses()
{
    for (Rigidbody2D* body : Bodies())
    {
        if (body->GetBody() == nullptr || body->IsSleeping())
            continue;
        const Vector3f position = body->GetTransform().GetPosition();
        const Quaternionf q = body->GetTransform().GetRotation();
        // Reads the turn about z alone. For a z turn on top of an x tilt, z and w both carry the
        // factor cos(tilt / 2), which cancels in atan2.
        const float angle = 2.0f * std::atan2(q.z, q.w);
        // Positions must match exactly, while angles are compared modulo a full turn, since the
        // body's angle can differ from the one read off the quaternion by whole turns.
        if (position.x != body->GetBody()->GetPosition().x || position.y != body->GetBody()->GetPosition().y ||
            std::fabs(std::remainder(angle - body->GetBody()->GetAngle(), 6.2831853f)) > 1e-4f)
            ++s_Mismatches;
        if (std::strcmp(body->GetGameObject().GetName(), "Tilted") == 0)
        {
            // Undoing the z turn leaves the x tilt, whose x part must be sin(15 degrees), about
            // 0.2588. The absolute value is needed because q and -q are the same rotation.
            const Quaternionf tilt = Quaternionf(0, 0, -std::sin(angle * 0.5f), std::cos(angle * 0.5f)) * q;
            if (std::fabs(std::fabs(tilt.x) - std::sin(0.5f * 30.0f * 0.017453292f)) > 1e-4f)
                ++s_TiltLost;
        }
    }
}
} // namespace

bool RunPhysics2DScenario(const std::string& scenario, int frame)
{
    if (scenario != "physics2d-stack" && scenario != "physics2d-crate")
        return false;
    if (frame == 1)
    {
        // One fixed step of the default 0.02 s per frame.
        GetTimeManager().SetCaptureFramerate(50);
        if (scenario == "physics2d-crate")
            PlayerLoadLevel(1);
        return true;
    }
    if (s_StartStep < 0)
        s_StartStep = FixedStepCount();
    const int steps = FixedStepCount() - s_StartStep;
    if (scenario == "physics2d-stack")
    {
        // Runs before the step limit is tested, so poses are compared on the frames along the way
        // and not just on the last one.
        CheckWrittenPoses();
        if (steps < 300)
            return true;
        int asleep = 0;
        for (Rigidbody2D* body : Bodies())
            asleep += body->IsSleeping() ? 1 : 0;
        Physics2DStats stats;
        GetIPhysics2D()->GetProfilerStats(stats);
        printf_console("test: physics2d steps %d mismatches %d tilt lost %d asleep %d total bodies %d\n", steps,
                       s_Mismatches, s_TiltLost, asleep, stats.totalBodies);
    }
    else
    {
        FollowSign();
        if (steps < 200)
            return true;
        printf_console("test: sign gap %.4f left %d right %d\n", s_SignGap, s_SignLeft ? 1 : 0, s_SignRight ? 1 : 0);
        for (Rigidbody2D* body : Bodies())
            if (std::strcmp(body->GetGameObject().GetName(), "Crate") == 0)
                printf_console("test: crate level %d steps %d y %.4f asleep %d\n", PlayerGetLoadedLevel(), steps,
                               body->GetPosition().y, body->IsSleeping() ? 1 : 0);
    }
    SetInputQuitRequested(true);
    return true;
}
