#pragma once
// Evaluating one muscle clip: normalised time to clip time, the motion, root
// and goal xforms from their curves, the humanoid pose with the root and
// goals re-expressed relative to the motion, loop blending, the motion delta
// since the previous evaluation (also across a loop boundary), the match
// target and mirroring. Generic clips get their root-motion delta alone.
//
// Per clip and frame the humanoid order is EvaluateClipMusclePrevTime, then
// sampling the clip at the current time, then EvaluateClipMuscle; a generic
// root calls EvaluateClipRootMotionDeltaX instead. Pure functions over their
// arguments; nothing allocates.
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/animation/ClipSampling.h"
#include "Runtime/kinemar/animation/MotionOutput.h"

namespace kinemar
{
namespace animation
{
// Normalised time of `time`: looping, the fraction of time + cycleOffset
// (signed, truncated toward zero); otherwise time clamped to [0, 1]. Reverse
// gives 1 - that. `cycle` is the whole part of time + cycleOffset in both
// cases. Returns the clip time start + (stop - start) * normalised.
float ComputeClipTime(float time, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                      float& normalizedTime, float& cycle);

// The turn about the vertical axis by `degrees` that the clip's orientation
// offset applies (the half angle clamped just inside +-pi/2).
math::float4 OrientationOffset(float degrees);

// The heading part of q: q with its up axis turned back to vertical.
math::float4 quatYaw(const math::float4& q);

// Each group sampled at a clip time, one curve at a time; missing curves read
// 0 (Q.w 1); q normalised, s 1.
math::xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
math::xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
math::xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float time, int goal);
// The motion group from already sampled values.
math::xform GetMotionX(const ClipMuscleConstant& constant, const ClipOutput& output);

// The curve values unpacked into the pose's root, goal t and q, body and
// finger muscles; look-at, goal weights and the hands' other fields stay.
void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose);
// The same from each delta's start value.
void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* values, human::HumanPose& pose);

// The previous root and feet, at the input's previous time; with motion
// curves also the previous motion, in m_MotionX, which EvaluateClipMuscle
// reads (it always follows this call with the same input).
void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                                MotionOutput& output, ClipMemory& memory);
// Generic root motion: m_DX, m_MotionX, m_MotionStartX and m_MotionStopX.
void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                                  MotionOutput& output, ClipMemory& memory);
// `values` holds the clip sampled at the current time. Writes the pose and
// m_DX, m_MotionX, m_TargetX and the previous feet of the output.
void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values,
                        MotionOutput& output, human::HumanPose& pose, ClipMemory& memory);
} // namespace animation
} // namespace kinemar
