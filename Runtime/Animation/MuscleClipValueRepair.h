#pragma once
// The stored values of a muscle clip beside its samples: the delta pose, the
// start poses of the root and feet, the motion's start and stop, the times,
// the clip settings and the value deltas. Every humanoid evaluation inverts,
// composes and scales them: one NaN or infinity turns the pose of every
// Animator that plays the clip NaN, and a huge value overflows there.
#include "Runtime/kinemar/animation/ClipMuscle.h"

// Per component: a sample, a position, a weight, a muscle or a speed. Squares
// and sums of a few stay far below the float range.
constexpr float kMaxClipSample = 1e9f;
// A pose's scale is inverted: its magnitude stays at least this.
constexpr float kMinClipScale = 1e-9f;

// Repairs every stored float of the constant and of its value deltas: a value
// that is not finite takes its default (0; 1 for scales and the stop time; a
// rotation the identity), a huge one the nearest end of its range (times and
// the cycle offset within the clip key range), and a rotation is made unit
// length. Returns the number of values changed.
int RepairMuscleClipValues(kinemar::animation::ClipMuscleConstant& constant);
