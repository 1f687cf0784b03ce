/*
 * Samples a muscle clip at its two ends and at even steps between them, and stores the results in
 * the clip's ClipMuscleConstant. The delta pose and the per-curve deltas go through
 * TwoTimeSamples, which owns the sampling state and frees it on scope exit; the average speeds
 * step a single ClipMemory across the clip instead. InitClipMuscleAverageSpeed reads m_StartX,
 * which InitClipMuscleDeltaPose writes, so the delta pose has to come first. A null clip or a
 * failed allocation leaves the delta fields as they were but sets the speeds to zero.
 */
#include "Runtime/kinemar/animation/ClipMusclePrecompute.h"

#include <cmath>
#include "Runtime/kinemar/animation/ClipMuscleEvaluation.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

namespace kinemar
{
namespace animation
{
namespace
{
using math::float4;
using math::xform;

// The clip sampled at two times into outputs of one memory.
class TwoTimeSamples
{
public:
    // The clip and allocator are held by reference and must outlive this object. A creation that
    // returns null is not reported here but by Sample.
    TwoTimeSamples(const Clip& clip, memory::Allocator& alloc) : m_Clip(clip), m_Alloc(alloc)
    {
        m_Memory = CreateClipMemory(&clip, alloc);
        m_First = CreateClipOutput(&clip, alloc);
        m_Second = CreateClipOutput(&clip, alloc);
    }
    ~TwoTimeSamples()
    {
        DestroyClipOutput(m_Second, m_Alloc);
        DestroyClipOutput(m_First, m_Alloc);
        DestroyClipMemory(m_Memory, m_Alloc);
    }
    // The three pointers are owned, so a copy would free them a second time.
    TwoTimeSamples(const TwoTimeSamples&) = delete;
    TwoTimeSamples& operator=(const TwoTimeSamples&) = delete;

    // Both samples share one memory, so with first <= second the second seek carries on from the
    // first instead of restarting the stream. When this returns false, neither output has been
    // written.
    bool Sample(float first, float second)
    {
        if (m_Memory == nullptr || m_First == nullptr || m_Second == nullptr)
            return false;
        EvaluateClip(m_Clip, ClipInput{first}, *m_Memory, *m_First);
        EvaluateClip(m_Clip, ClipInput{second}, *m_Memory, *m_Second);
        return true;
    }
    const ClipOutput& First() const { return *m_First; }
    const ClipOutput& Second() const { return *m_Second; }

private:
    const Clip& m_Clip;
    memory::Allocator& m_Alloc;
    ClipMemory* m_Memory = nullptr;
    ClipOutput* m_First = nullptr;
    ClipOutput* m_Second = nullptr;
};

// The motion of sample time `time`: the motion curves, else the root's
// heading turned by the clip's orientation settings.
xform AverageSpeedMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float time, bool hasMotion,
                         const float4& offset)
{
    if (hasMotion)
        return EvaluateMotion(constant, memory, time);
    const xform root = EvaluateRoot(constant, memory, time);
    // With m_LoopBlendOrientation every sample gets the start root's heading, so successive
    // samples differ in position only and the angular speed comes out as zero.
    const float4 heading = quatYaw(constant.m_LoopBlendOrientation ? constant.m_StartX.q : root.q);
    return xform(root.t, math::normalize(math::quatMul(offset, heading)), root.s);
}
} // namespace

void ComputeClipMuscleDeltaPose(const ClipMuscleConstant& constant, float startTime, float stopTime,
                                human::HumanPose& deltaPose, math::xform& startX, math::xform& leftFootStartX,
                                math::xform& rightFootStartX, memory::Allocator& alloc)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return;
    TwoTimeSamples samples(*clip, alloc);
    if (!samples.Sample(startTime, stopTime))
        return;
    human::HumanPose start;
    human::HumanPose stop;
    GetHumanPose(constant, samples.First().m_Values, start);
    GetHumanPose(constant, samples.Second().m_Values, stop);
    // The constant is not read from here on, so the outputs may be fields of that same constant,
    // as InitClipMuscleDeltaPose passes them.
    human::HumanPoseSub(deltaPose, start, stop);
    startX = start.m_RootX;
    leftFootStartX = start.m_GoalArray[0].m_X;
    rightFootStartX = start.m_GoalArray[1].m_X;
}

void InitClipMuscleDeltaPose(ClipMuscleConstant& constant)
{
    memory::KinemarAllocator alloc(kMemTempAlloc);
    ComputeClipMuscleDeltaPose(constant, constant.m_StartTime, constant.m_StopTime, constant.m_DeltaPose,
                               constant.m_StartX, constant.m_LeftFootStartX, constant.m_RightFootStartX, alloc);
}

void InitClipMuscleDeltaValues(ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return;
    memory::KinemarAllocator alloc(kMemTempAlloc);
    TwoTimeSamples samples(*clip, alloc);
    if (!samples.Sample(constant.m_StartTime, constant.m_StopTime))
        return;
    constant.m_MotionStartX = GetMotionX(constant, samples.First());
    constant.m_MotionStopX = GetMotionX(constant, samples.Second());
    ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    const std::uint32_t curves = GetClipCurveCount(*clip);
    // The shorter of the two lengths bounds the loop: with 10 deltas and 8 curves, deltas 8 and 9
    // keep their old values.
    const std::uint32_t count = constant.m_ValueArrayDeltaCount < curves ? constant.m_ValueArrayDeltaCount : curves;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        deltas[i].m_Start = samples.First().m_Values[i];
        deltas[i].m_Stop = samples.Second().m_Values[i];
    }
}

void InitClipMuscleAverageSpeed(ClipMuscleConstant& constant, int sampleCount)
{
    constant.m_AverageSpeed = float4(0.0f);
    constant.m_AverageAngularSpeed = 0.0f;
    const Clip* clip = constant.m_Clip.Get();
    // No step (a count of 0 would divide by zero) or no length: no speed.
    const float dt = sampleCount > 0 ? (constant.m_StopTime - constant.m_StartTime) / float(sampleCount) : 0.0f;
    if (clip == nullptr || !(dt != 0.0f) || !std::isfinite(dt))
        return;

    memory::KinemarAllocator alloc(kMemTempAlloc);
    ClipMemory* memory = CreateClipMemory(clip, alloc);
    if (memory == nullptr)
        return;
    const bool hasMotion = HasMotionCurves(constant);
    float4 offset = OrientationOffset(constant.m_OrientationOffsetY);
    // Joins the inverse start rotation to the offset. Being the same for every sample, the offset
    // cancels out of the rotation step dq; it changes only the axes in which the translation step
    // is expressed.
    if (constant.m_KeepOriginalOrientation)
        offset = math::normalize(math::quatMul(offset, math::quatConj(constant.m_StartX.q)));

    float4 velocity(0.0f);
    float angular = 0.0f;
    xform previous = AverageSpeedMotion(constant, *memory, constant.m_StartTime, hasMotion, offset);
    for (int i = 1; i <= sampleCount; ++i)
    {
        // Computed from the index rather than summed up, so rounding does not build up over the
        // steps.
        const float time = constant.m_StartTime + float(i) * dt;
        const xform current = AverageSpeedMotion(constant, *memory, time, hasMotion, offset);
        // Both steps are taken in the previous sample's own frame, so a walk in a circle averages
        // to a steady forward speed instead of cancelling out.
        const float4 inverse = math::quatConj(previous.q);
        float4 dq = math::normalize(math::quatMul(inverse, current.q));
        float4 dT = math::quatMulVec(inverse, current.t - previous.t) * math::rcp(previous.s);
        if (constant.m_Mirror)
        {
            // Reflection across the x = 0 plane: sideways travel and the turn about the vertical
            // axis change sign, while forward and vertical travel stay.
            dq = float4(dq.x, -dq.y, -dq.z, dq.w);
            dT.x = -dT.x;
        }
        velocity = velocity + float4(dT.x / dt, dT.y / dt, dT.z / dt, 0.0f);
        const float w = dq.w == 0.0f ? 0.000001f : dq.w;
        angular += 2.0f * std::atan(dq.y / w) / dt;
        previous = current;
    }
    DestroyClipMemory(memory, alloc);

    const float n = float(sampleCount);
    float4 average(velocity.x / n, velocity.y / n, velocity.z / n, 0.0f);
    // Position axes under loop blending report no speed. The angular speed needs no such step
    // without motion curves, as AverageSpeedMotion has already fixed the heading.
    if (constant.m_LoopBlendPositionXZ)
    {
        average.x = 0.0f;
        average.z = 0.0f;
    }
    if (constant.m_LoopBlendPositionY)
        average.y = 0.0f;
    average.w = 0.0f;
    constant.m_AverageSpeed = average;
    constant.m_AverageAngularSpeed = angular / float(sampleCount);
}
} // namespace animation
} // namespace kinemar
