#pragma once
// The largest values the 3D simulation takes from scripts and stored
// settings. Past these, one step's products (mass times gravity, impulses
// over masses) overflow to infinity, and one infinite body turns every body
// it touches to NaN.

#include "External/PhysicsKit/NxTypes.h"

constexpr float kMaxPhysicsMass = 1e9f;    // kg; densities are bounded by the same figure per cubic metre
constexpr float kMaxPhysicsGravity = 1e6f; // per axis, m/s²
// A force, torque or impulse handed to a body, per component (N, N·m, N·s),
// and a wheel's motor or brake torque: a thousand times the largest mass
// under the strongest gravity.
constexpr float kMaxPhysicsForce = 1e18f;
// A body's velocity (m/s) and angular velocity (rad/s), per component: the
// kit caps a velocity's length there; past it one step's motion leaves what
// the collision world can follow, which then stops simulating the body.
constexpr float kMaxPhysicsVelocity = NX_LINEAR_VELOCITY_LIMIT;
constexpr float kMaxPhysicsAngularVelocity = NX_ANGULAR_VELOCITY_LIMIT;
// A body's drag or angular drag (1/s), either sign: a step scales the
// velocity by 1 - drag x dt, so that a negative drag of this size times any
// velocity a step can reach stays finite.
constexpr float kMaxPhysicsDrag = 1e6f;
// A body's principal inertia, per axis (kg·m²): with it I·ω and ω × Iω stay
// finite for every angular velocity a step can reach.
constexpr float kMaxPhysicsInertia = 1e12f;
// A collider's size, radius or height, in metres: past it the bounds of the
// broad phase overflow and rays aimed elsewhere miss what they aim at.
constexpr float kMaxColliderExtent = 1e6f;
// A joint's spring, damper or motor force (either sign): below it a step's
// spring force (stiffness times a distance or a velocity) stays finite.
constexpr float kMaxJointStiffness = 1e15f;
// A cloth's pressure, collision response or tear factor: the kit's products
// of it with positions, masses and impulses stay finite below it.
constexpr float kMaxClothCoefficient = 1e6f;
// The manager clamps its own count to this; a body's count rules its whole
// island, so a larger one stalls every step.
constexpr int kMaxSolverIterations = 100;
