#pragma once
// The largest values the 2D simulation takes from scripts, shared by the
// bindings (which refuse a value past them) and the components (which clamp
// one from native callers). The stored fields' ranges are the components'
// own clamps (Physics2DClamp.h).

// A force, torque or impulse handed to a body, per component (N, N·m, N·s):
// a thousand times the heaviest body (1e6 kg) under the strongest gravity.
// Past it, one step's velocity change overflows.
constexpr float kMaxForce2D = 1e18f;
// An offset from a body (a centre of mass, a collider's centre): past it the
// bounds and the lever arms overflow.
constexpr float kMaxExtent2D = 1e6f;
// A body's velocity (m/s) and angular velocity (degrees/s): a step carries a
// body at most b2_maxTranslation and turns it at most b2_maxRotation however
// fast it goes, and below these a contact's impulse (the heaviest mass times
// the velocity, with a lever arm of kMaxExtent2D for a turn) stays finite.
constexpr float kMaxVelocity2D = 1e30f;
constexpr float kMaxAngularVelocity2D = 1e20f;
