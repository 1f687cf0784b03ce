#pragma once
// What a muscle clip's evaluation reads instead of sampling the clip's ends,
// computed once when the clip is built or its settings change: the delta
// pose with the start root and feet, the motion at start and stop with every
// curve's start and stop value, and the motion's average speeds. Temporary
// sampling state comes from the temporary heap label and is freed before
// returning.
#include "Runtime/kinemar/animation/ClipMuscle.h"

namespace kinemar
{
namespace animation
{
// Samples the clip at both times: the delta pose is the start pose seen from
// the stop pose; the start root and feet are those of the start pose.
void ComputeClipMuscleDeltaPose(const ClipMuscleConstant& constant, float startTime, float stopTime,
                                human::HumanPose& deltaPose, math::xform& startX, math::xform& leftFootStartX,
                                math::xform& rightFootStartX, memory::Allocator& alloc);
// The above over the constant's own times and fields.
void InitClipMuscleDeltaPose(ClipMuscleConstant& constant);
// m_MotionStartX, m_MotionStopX and every curve's {start, stop}.
void InitClipMuscleDeltaValues(ClipMuscleConstant& constant);
// m_AverageSpeed and m_AverageAngularSpeed over sampleCount steps
// (sampleCount + 1 samples from start to stop). No step, or a clip of no
// length, gives zero averages.
void InitClipMuscleAverageSpeed(ClipMuscleConstant& constant, int sampleCount);
} // namespace animation
} // namespace kinemar
