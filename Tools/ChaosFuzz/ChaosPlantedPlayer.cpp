// Test tooling: the player with a planted fault of the family the chaos stage
// hunts, so that a stage that cannot fail is caught (chaos_planted_player).
// After every batch frame a walk lists the Chaos scripts as raw pointers and
// calls "ChaosPlanted" on each in turn, never looking one up again: when a
// script's answer destroys a later one at once, the walk calls into a freed
// script. The stage must fail on it, by a crash (freed blocks poisoned) or by
// its oracle (a callback on a destroyed script).
#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "Runtime/Mono/DazuRavodorud.h"

#include <string>
#include <vector>

namespace
{
void PlantedWalk(int)
{
    std::vector<DazuRavodorud*> scripts;
    Object::FindObjectsOfType(scripts);
    std::vector<DazuRavodorud*> chaos;
    for (DazuRavodorud* script : scripts)
        if (script->GetScriptClassName() == "Chaos")
            chaos.push_back(script);
    // The fault: the raw pointers are kept across the scripts' calls.
    for (DazuRavodorud* script : chaos)
        if (script->GetEnabled())
            script->CallMethodInactive("ChaosPlanted");
}
} // namespace

int main(int argc, char** argv)
{
    SetBatchFrameHook(&PlantedWalk);
    return PlayerMain(argc, const_cast<const char**>(argv));
}
