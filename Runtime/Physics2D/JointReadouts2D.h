#pragma once
// The read-outs of a live solver joint: zero without one or for a time step
// below 0.0001, else asked with the inverse of the step.

#include "External/Box2D/Box2D/Dynamics/Joints/b2Joint.h"
#include "Runtime/Math/Vector2.h"

namespace physics2d
{
inline bool CanReadOut(const b2Joint* joint, float timeStep)
{
    return joint != nullptr && timeStep >= 0.0001f;
}

inline Vector2f ReactionForce(const b2Joint* joint, float timeStep)
{
    if (!CanReadOut(joint, timeStep))
        return Vector2f(0.0f, 0.0f);
    const b2Vec2 force = joint->GetReactionForce(1.0f / timeStep);
    return Vector2f(force.x, force.y);
}

inline float ReactionTorque(const b2Joint* joint, float timeStep)
{
    return CanReadOut(joint, timeStep) ? joint->GetReactionTorque(1.0f / timeStep) : 0.0f;
}

constexpr float kMinimumLength = 0.005f;
} // namespace physics2d
