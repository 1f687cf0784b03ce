#pragma once
// The largest values the Animator and the legacy Animation component take
// from scripts. Below them every product an update forms of them (a time by
// a clip length, a weight by a fade rate, a speed by a frame's delta, a
// parameter squared in a blend tree, an IK distance squared) stays finite;
// past them one such product overflows and the pose turns NaN for good.
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Math/FiniteChecks.h"

// Positions a script hands the Animator (its root, a humanoid's body, IK
// goals and look-at, a match target), per component: what a transform holds.
constexpr float kMaxAnimatorPosition = kMaxTransformComponent;
inline bool IsAnimatorPosition(const Vector3f& p)
{
    return IsFinite(p) && MaxAbsComponent(p) <= kMaxAnimatorPosition;
}

// A float parameter, either sign: blend trees square it, and the damped
// setter only ever moves between two such values.
constexpr float kMaxAnimatorParameter = 1e9f;

// A layer weight or a match weight, either sign: it multiplies poses and
// root-motion corrections. (IK and look-at weights are clamped to 0..1 by the
// solver and take any finite value.)
constexpr float kMaxAnimatorWeight = 1e6f;

// Animator.speed, either sign: it multiplies every frame's delta time.
constexpr float kMaxAnimatorSpeed = 1e6f;

// A legacy state's time and fade lengths, in seconds, either sign; a
// normalized time is checked after it is multiplied by the clip's length.
// The time is integrated in double, and its float forms stay far from
// overflow for as long as any game runs.
constexpr float kMaxAnimationStateTime = 1e9f;

// A legacy state's speed, either sign (a normalized speed after it is
// multiplied by the clip's length).
constexpr float kMaxAnimationStateSpeed = 1e6f;

// A legacy state's weight and a blend's target weight, either sign: fades
// divide it by lengths down to 0.001 and multiply it by 100000.
constexpr float kMaxAnimationStateWeight = 1e6f;

// A humanoid avatar's twist, stretch and feet-spacing settings, either sign
// (twists and stretches are fractions, the spacing is in human-scale units):
// the IK stretches limbs by 1 + stretch and the feet move by spacing times
// the human scale.
constexpr float kMaxHumanParameter = 1e6f;
