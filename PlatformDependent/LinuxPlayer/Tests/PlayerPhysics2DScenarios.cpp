#include "PlatformDependent/LinuxPlayer/Tests/PlayerPhysics2DScenarios.h"

#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
int s_StartStep = -1;
int s_Mismatches = 0;
int s_TiltLost = 0;

int FixedStepCount()
{
    const TimeManager& time = GetTimeManager();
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
        const float angle = 2.0f * std::atan2(q.z, q.w);
        if (position.x != body->GetBody()->GetPosition().x || position.y != body->GetBody()->GetPosition().y ||
            std::fabs(std::remainder(angle - body->GetBody()->GetAngle(), 6.2831853f)) > 1e-4f)
            ++s_Mismatches;
        if (std::strcmp(body->GetGameObject().GetName(), "Tilted") == 0)
        {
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
        if (steps < 200)
            return true;
        for (Rigidbody2D* body : Bodies())
            if (std::strcmp(body->GetGameObject().GetName(), "Crate") == 0)
                printf_console("test: crate level %d steps %d y %.4f asleep %d\n", PlayerGetLoadedLevel(), steps,
                               body->GetPosition().y, body->IsSleeping() ? 1 : 0);
    }
    SetInputQuitRequested(true);
    return true;
}
