#pragma once
// 2D physics scenarios of the driven player: each runs from the frame hook
// and reports through the log; both run one fixed step per frame.
//   physics2d-stack   level 0 as loaded: 300 fixed steps, every written
//                     transform against its body, the tilted box's tilt,
//                     sleep and the body count
//   physics2d-crate   loads level 1, reports the crate 200 fixed steps later

#include <string>

// True when the scenario is one of these; it asks to quit when it is done.
bool RunPhysics2DScenario(const std::string& scenario, int frame);
