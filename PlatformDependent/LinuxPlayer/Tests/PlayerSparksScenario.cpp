/*
 * Runs as a small state machine, one step per frame: frame 1 fixes the time step and asks for
 * level 1, later frames add to the counters, and the hundredth counted frame logs the totals and
 * asks to quit. The counters are never reset, so they serve one run per process.
 */
#include "PlatformDependent/LinuxPlayer/Tests/PlayerSparksScenario.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <vector>

namespace
{
const int kFrames = 100;
int s_Frames = 0;
double s_Seconds = 0.0;

// Searches afresh on each call, so no pointer is kept across frames or the level load.
ParticleEmitter* FindSparks()
{
    std::vector<Object*> emitters;
    Object::FindObjectsOfType(ClassID(ParticleEmitter), &emitters, false);
    for (Object* object : emitters)
    {
        ParticleEmitter* emitter = static_cast<ParticleEmitter*>(object);
        if (std::strcmp(emitter->GetGameObject().GetName(), "Sparks") == 0)
            return emitter;
    }
    return nullptr;
}
} // namespace

bool RunSparksScenario(const std::string& scenario, int frame)
{
    if (scenario != "sample-sparks")
        return false;
    if (frame == 1)
    {
        // 1/62 s frames, close to the 0.016 s of a 60 Hz game.
        GetTimeManager().SetCaptureFramerate(62);
        PlayerLoadLevel(1);
        return true;
    }
    ParticleEmitter* sparks = FindSparks();
    // Frames before both the level and its emitter are there go uncounted, but still claim the
    // scenario.
    if (sparks == nullptr || PlayerGetLoadedLevel() != 1)
        return true;
    // This frame's particle update has run with this frame's delta time.
    ++s_Frames;
    // With 1/62 s steps, 100 frames sum to about 1.61290.
    s_Seconds += GetTimeManager().GetDeltaTime();
    if (s_Frames < kFrames)
        return true;
    // A missing renderer is reported as visible 0.
    const ParticleRenderer* renderer = sparks->GetGameObject().QueryComponent<ParticleRenderer>();
    printf_console("test: sparks frames %d seconds %.5f particles %d visible %d\n", s_Frames, s_Seconds,
                   sparks->GetParticleCount(), renderer != nullptr && renderer->GetVisible() ? 1 : 0);
    SetInputQuitRequested(true);
    return true;
}
