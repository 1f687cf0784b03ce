#pragma once
// Scripts, inspectors and stored files speak degrees; the math runs in
// radians. Both factors are the nearest floats to pi/180 and 180/pi.

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// The Euler-angle paths of transforms and rotation curves (and what stands on
// them) use the float just above pi/180 and just below 180/pi: stored curves,
// the angles scripts read back and their tests depend on these exact values.
constexpr float kEulerDegreesToRadians = 0.0174532942f;
constexpr float kEulerRadiansToDegrees = 57.295776f;

constexpr float DegreesToRadians(float degrees) { return degrees * kDegreesToRadians; }
constexpr float RadiansToDegrees(float radians) { return radians * kRadiansToDegrees; }
