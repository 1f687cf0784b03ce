#pragma once
// Scripts, inspectors and stored files speak degrees; the math runs in
// radians. Both factors are the nearest floats to pi/180 and 180/pi.

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

constexpr float DegreesToRadians(float degrees) { return degrees * kDegreesToRadians; }
constexpr float RadiansToDegrees(float radians) { return radians * kRadiansToDegrees; }
