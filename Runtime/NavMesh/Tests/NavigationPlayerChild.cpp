// The player, driven through its frame hook on a generated navigation level:
//
//   navigation_player_child <scenario> [player options...]
//     walk      "Walker" walks to (30, 0, 30); every frame its turn is
//               checked against its angular speed and the heading left;
//               "High", 3 m above the mesh, is asked for a destination
//     no-mesh   "Walker" is asked for a destination on a level without mesh
// Results are reported through the log as "test: ..." lines.
#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string s_Scenario;
float s_LastYaw = 0.0f;
// Both worst values start at 0 and only grow, so a run that keeps its limits reports exactly 0.
float s_WorstTurnExcess = 0.0f;
float s_WorstPastHeading = 0.0f;

NavMeshAgent* FindAgent(const char* name)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(NavMeshAgent), &objects, false);
    for (Object* object : objects)
    {
        NavMeshAgent* agent = static_cast<NavMeshAgent*>(object);
        if (std::strcmp(agent->GetGameObject().GetName(), name) == 0)
            return agent;
    }
    return nullptr;
}

float YawOf(const NavMeshAgent& agent)
{
    return QuaternionToEuler(agent.GetGameObject().GetTransform().GetRotation()).y;
}

// Takes the short way round the circle, with a result from 0 to pi: 0.1 and 6.2 differ by 6.1,
// which becomes about 0.183.
float AngleBetween(float a, float b)
{
    const float d = std::fmod(std::fabs(a - b), 6.2831853f);
    return d > 3.14159265f ? 6.2831853f - d : d;
}

float HorizontalDistance(const Vector3f& a, const Vector3f& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// Frame 1 gives the orders and notes the first yaw, later frames measure against the frame before,
// and the last one prints the report and asks the player to quit.
void Walk(int frame)
{
    NavMeshAgent* walker = FindAgent("Walker");
    if (walker == nullptr)
    {
        printf_console("test: no walker\n");
        SetInputQuitRequested(true);
        return;
    }
    const Vector3f target(30, 0, 30);
    if (frame == 1)
    {
        // A fixed step, so every frame turns by the same most.
        GetTimeManager().SetCaptureFramerate(30);
        printf_console("test: walker in crowd %d\n", walker->InCrowdSystem() ? 1 : 0);
        printf_console("test: walker destination %d\n", walker->SetDestination(target) ? 1 : 0);
        if (NavMeshAgent* high = FindAgent("High"))
            printf_console("test: high destination %d\n", high->SetDestination(target) ? 1 : 0);
        s_LastYaw = YawOf(*walker);
        return;
    }
    const float dt = GetTimeManager().GetDeltaTime();
    const float yaw = YawOf(*walker);
    // Degrees per second become radians per frame: 90 at a step of 1/30 s allows about 0.0524.
    const float maxTurn = walker->GetAngularSpeed() / 360.0f * 6.2831853f * dt;
    s_WorstTurnExcess = std::fmax(s_WorstTurnExcess, AngleBetween(yaw, s_LastYaw) - maxTurn);
    if (const dtCrowdAgent* agent = walker->GetInternalAgent())
    {
        const Vector3f v(agent->velocity[0], 0, agent->velocity[2]);
        // Below about 0.03 m/s the direction of the velocity means too little to compare a turn
        // with.
        if (SqrMagnitude(v) > 0.001f)
        {
            // The arguments are x then z, so yaw 0 looks along +z and a quarter turn along +x, as
            // the transform's yaw does.
            const float heading = std::atan2(v.x, v.z);
            // Positive when the turn left the agent farther from the heading than it was: 0.02
            // before and 0.03 after counts as 0.01.
            s_WorstPastHeading = std::fmax(s_WorstPastHeading, AngleBetween(yaw, heading) - AngleBetween(s_LastYaw, heading));
        }
    }
    // Updated only after both checks, which need the previous frame's yaw.
    s_LastYaw = yaw;
    const float distance = HorizontalDistance(walker->GetGameObject().GetTransform().GetPosition(), target);
    const bool stopped = walker->GetRemainingDistance() <= walker->GetStoppingDistance() && !walker->PathPending();
    // The first ten frames cannot end the run. Frame 900, 30 s at the fixed step, ends it even if
    // the walker never arrives.
    if ((stopped && frame > 10) || frame >= 900)
    {
        printf_console("test: walker frames %d distance %.3f stopping %.3f turn excess %.5f past heading %.5f\n", frame,
                       distance, walker->GetStoppingDistance(), s_WorstTurnExcess, s_WorstPastHeading);
        SetInputQuitRequested(true);
    }
}

void OnFrame(int frame)
{
    if (s_Scenario == "walk")
        Walk(frame);
    else if (s_Scenario == "no-mesh" && frame == 1)
    {
        NavMeshAgent* walker = FindAgent("Walker");
        // A missing walker and a refused destination both print 0.
        printf_console("test: walker destination %d\n", walker != nullptr && walker->SetDestination(Vector3f(3, 0, 3)) ? 1 : 0);
        SetInputQuitRequested(true);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    s_Scenario = argv[1];
    SetBatchFrameHook(&OnFrame);
    // Drops the scenario from the player's arguments: "child walk -batchmode" becomes "child child
    // -batchmode", and starting one entry later leaves "child -batchmode". The scenario has to be
    // copied out before this.
    argv[1] = argv[0];
    return PlayerMain(argc - 1, const_cast<const char**>(argv + 1));
}
