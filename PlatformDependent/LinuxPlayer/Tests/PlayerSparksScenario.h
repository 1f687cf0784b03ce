#pragma once
// The legacy particle scenario of the driven player:
//   sample-sparks   loads level 1 of the sample game, runs 100 frames of a
//                   fixed delta time and reports the "Sparks" emitter's
//                   particle count, the time it emitted for and whether its
//                   renderer is visible

#include <string>

// True when the scenario is this one; it asks to quit when it is done.
bool RunSparksScenario(const std::string& scenario, int frame);
