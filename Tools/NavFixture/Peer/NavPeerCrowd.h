#pragma once
// The peer's crowd over the same mesh and scenario: arrival and timing.
#include "Tools/NavFixture/Text/NavCrowdText.h"
#include "Tools/NavFixture/Text/NavPolyMeshText.h"

// Prints the arrival line (NavCrowdText.h) after the scenario's frames with
// avoidance of that quality; 1 when the mesh or an agent fails.
int RunPeerCrowd(const NavPolyMeshSet& set, const NavCrowdScenario& scenario, int quality);
// Prints "ns-per-update N": `warmup` frames first, then `rounds` updates timed.
int TimePeerCrowd(const NavPolyMeshSet& set, const NavCrowdScenario& scenario, int quality, int warmup, int rounds);
