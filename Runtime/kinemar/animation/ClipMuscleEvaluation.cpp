#include "Runtime/kinemar/animation/ClipMuscleEvaluation.h"

#include "Runtime/Math/AngleConversion.h"

#include <cmath>

namespace kinemar
{
namespace animation
{
namespace
{
using math::float4;
using math::xform;

const int kMotionCurves = 0;
const int kRootCurves = 7;
const int kGoalCurves = 14;
const int kLeftHandCurves = s_ClipMuscleDoFBegin + human::kLastDoF;
const int kRightHandCurves = kLeftHandCurves + hand::s_DoFCount;
const float kZeroW = 0.000001f;

// The seven values of a group assembled: t (T.x, T.y, T.z, 0), q normalised, s 1.
xform AssembleXform(const float v[7])
{
    return xform(float4(v[0], v[1], v[2], 0.0f), math::normalize(float4(v[3], v[4], v[5], v[6])), float4(1.0f));
}

xform SampleGroup(const ClipMuscleConstant& constant, ClipMemory& memory, float time, int first)
{
    float v[7] = {0, 0, 0, 0, 0, 0, 1};
    if (const Clip* clip = constant.m_Clip.Get())
    {
        const ClipInput input{time};
        for (int i = 0; i < 7; ++i)
        {
            const std::int32_t index = constant.m_IndexArray[first + i];
            if (index != -1)
                v[i] = EvaluateClipAtIndex(*clip, input, memory, index);
        }
    }
    return AssembleXform(v);
}

inline float ValueOf(float value) { return value; }
inline float ValueOf(const ValueDelta& value) { return value.m_Start; }

template<class Value>
float CurveValue(const ClipMuscleConstant& constant, const Value* values, int curve, float missing)
{
    const std::int32_t index = constant.m_IndexArray[curve];
    return index != -1 ? ValueOf(values[index]) : missing;
}

template<class Value>
xform ValueGroup(const ClipMuscleConstant& constant, const Value* values, int first)
{
    float v[7];
    for (int i = 0; i < 7; ++i)
        v[i] = CurveValue(constant, values, first + i, i == 6 ? 1.0f : 0.0f);
    return AssembleXform(v);
}

template<class Value>
void UnpackHumanPose(const ClipMuscleConstant& constant, const Value* values, human::HumanPose& pose)
{
    pose.m_RootX = ValueGroup(constant, values, kRootCurves);
    for (int g = 0; g < human::kLastGoal; ++g)
    {
        const xform goal = ValueGroup(constant, values, kGoalCurves + 7 * g);
        pose.m_GoalArray[g].m_X.t = goal.t;
        pose.m_GoalArray[g].m_X.q = goal.q;
    }
    for (int m = 0; m < human::kLastDoF; ++m)
        pose.m_DoFArray[m] = CurveValue(constant, values, s_ClipMuscleDoFBegin + m, 0.0f);
    for (int f = 0; f < hand::s_DoFCount; ++f)
    {
        pose.m_LeftHandPose.m_DoFArray[f] = CurveValue(constant, values, kLeftHandCurves + f, 0.0f);
        pose.m_RightHandPose.m_DoFArray[f] = CurveValue(constant, values, kRightHandCurves + f, 0.0f);
    }
}

// A motion xform derived from a root: its translation and scale, its heading.
xform HeadingOf(const xform& x)
{
    return xform(x.t, quatYaw(x.q), x.s);
}

// The normalised times and cycle of one evaluation.
struct ClipTimes
{
    float n, np, cycle;
    float tc, tp;
};

float ClipNorm(const ClipMuscleConstant& constant, const ClipMuscleInput& input, float time, float& n, float& cycle)
{
    return ComputeClipTime(time, constant.m_StartTime, constant.m_StopTime,
                           constant.m_CycleOffset + input.m_CycleOffset, constant.m_LoopTime, input.m_Reverse, n,
                           cycle);
}

ClipTimes ComputeTimes(const ClipMuscleConstant& constant, const ClipMuscleInput& input)
{
    ClipTimes times;
    float previousCycle;
    times.tc = ClipNorm(constant, input, input.m_Time, times.n, times.cycle);
    times.tp = ClipNorm(constant, input, input.m_PreviousTime, times.np, previousCycle);
    return times;
}

// The five motion xforms of one evaluation; the target motion only in the
// humanoid evaluation.
struct MotionXforms
{
    xform P, C, S, E, TM;
};

// The clip settings applied to motion derived from a root (or to generic
// root motion): orientation offset, level and the keep-original and
// loop-blend holds.
void AdjustMotion(const ClipMuscleConstant& constant, MotionXforms& m, bool withTarget)
{
    float4 O = OrientationOffset(constant.m_OrientationOffsetY);

    float4 L(0.0f, constant.m_Level, 0.0f, 0.0f);
    if (constant.m_KeepOriginalPositionY)
        L.y = constant.m_Level - m.S.t.y;
    if (constant.m_KeepOriginalPositionXZ)
    {
        L.x = -m.S.t.x;
        L.z = -m.S.t.z;
    }
    if (constant.m_KeepOriginalOrientation)
        O = math::normalize(math::quatMul(O, math::quatConj(m.S.q)));

    m.S.q = math::normalize(math::quatMul(O, m.S.q));
    xform* const others[4] = {&m.E, &m.P, &m.C, &m.TM};
    const int count = withTarget ? 4 : 3;
    for (int i = 0; i < count; ++i)
        others[i]->q = constant.m_LoopBlendOrientation ? m.S.q : math::normalize(math::quatMul(O, others[i]->q));

    m.S.t = m.S.t + L;
    for (int i = 0; i < count; ++i)
    {
        xform& x = *others[i];
        x.t = x.t + L;
        if (constant.m_LoopBlendPositionY)
            x.t.y = m.S.t.y;
        if (constant.m_LoopBlendPositionXZ)
        {
            x.t.x = m.S.t.x;
            x.t.z = m.S.t.z;
        }
    }
}

// The motion lowered to the lower foot of the moment (root o foot, in clip space).
void LowerToFeet(xform& motion, const xform& root, const xform& leftFoot, const xform& rightFoot)
{
    const float left = math::xformMul(root, leftFoot).t.y;
    const float right = math::xformMul(root, rightFoot).t.y;
    motion.t.y = std::fmin(motion.t.y, std::fmin(left, right));
}

// The motion delta from P to C; a wrap of the normalised time passes through
// the stop and the start.
xform MotionDelta(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const ClipTimes& times,
                  const MotionXforms& m, bool derivedMotion)
{
    xform dx;
    if (constant.m_LoopTime)
    {
        if (std::fabs(times.n - times.np) > 0.5f)
        {
            if (times.np > times.n)
                dx = math::xformMul(math::xformRelative(m.P, m.E), math::xformRelative(m.S, m.C));
            else
                dx = math::xformMul(math::xformRelative(m.P, m.S), math::xformRelative(m.E, m.C));
        }
        else if (times.n != times.np)
            dx = math::xformRelative(m.P, m.C);
    }
    else if (input.m_Time != input.m_PreviousTime)
        dx = math::xformRelative(m.P, m.C);

    // Keep the heading turn (and, without motion curves, only the turn about y).
    float w = dx.q.w;
    if (w == 0.0f)
        w = kZeroW;
    const float r = math::rcp(w);
    float4 v(dx.q.x * r, dx.q.y * r, dx.q.z * r, 1.0f);
    if (derivedMotion)
    {
        v.x = 0.0f;
        v.z = 0.0f;
        if (constant.m_LoopBlendPositionY)
            dx.t.y = 0.0f;
        if (constant.m_LoopBlendPositionXZ)
        {
            dx.t.x = 0.0f;
            dx.t.z = 0.0f;
        }
        if (constant.m_LoopBlendOrientation)
            v.y = 0.0f;
    }
    dx.q = math::normalize(v);
    dx.s = float4(1.0f);
    return dx;
}

// x mirrored left to right: t.x negated, q (x, -y, -z, w).
xform MirrorX(const xform& x)
{
    return xform(float4(-x.t.x, x.t.y, x.t.z, x.t.w), float4(x.q.x, -x.q.y, -x.q.z, x.q.w), x.s);
}

// A mirrored goal: also turned half about `axis` so that the other side's
// bone frame matches.
xform MirrorGoal(const xform& x, const float4& axis)
{
    xform m = MirrorX(x);
    m.q = math::normalize(math::quatMul(m.q, axis));
    return m;
}

// x composed `count` times with k (squaring: a huge count stays bounded).
xform ComposeRepeated(xform x, xform k, double count)
{
    const double kMaxCount = 4611686018427387904.0; // 2^62
    std::uint64_t remaining = count >= kMaxCount ? std::uint64_t(kMaxCount) : std::uint64_t(count);
    while (remaining != 0)
    {
        if ((remaining & 1) != 0)
            x = math::xformMul(x, k);
        remaining >>= 1;
        if (remaining != 0)
            k = math::xformMul(k, k);
    }
    return x;
}
} // namespace

float ComputeClipTime(float time, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                      float& normalizedTime, float& cycle)
{
    const float shifted = time + cycleOffset;
    cycle = std::trunc(shifted);
    float n;
    if (loop)
        n = shifted - cycle;
    else
        n = time < 0.0f ? 0.0f : (time > 1.0f ? 1.0f : time);
    if (reverse)
        n = 1.0f - n;
    normalizedTime = n;
    return startTime + (stopTime - startTime) * n;
}

math::float4 OrientationOffset(float degrees)
{
    const float a = degrees * kDegreesToRadians;
    const float kHalfPi = 1.57079637f;
    const float kClamp = 1.57079542f;
    // The half angle quantised through pi/2 as the runtime does.
    const float magnitude = (std::fabs(a) * 0.5f + kHalfPi) - kHalfPi;
    float h = a < 0.0f ? -magnitude : magnitude;
    h = h < -kClamp ? -kClamp : (h > kClamp ? kClamp : h);
    return math::normalize(float4(0.0f, math::rationalTan(h), 0.0f, 1.0f));
}

math::float4 quatYaw(const math::float4& q)
{
    // u = the rotated up axis; a = the shortest arc from u back to up.
    const float4 u(2.0f * (q.x * q.y - q.w * q.z), 2.0f * (q.y * q.y + q.w * q.w) - 1.0f,
                   2.0f * (q.y * q.z + q.w * q.x), 0.0f);
    const float length = std::sqrt(math::dot3(u, u));
    const float4 arc(-u.z, 0.0f, u.x, length + u.y);
    float4 yaw = math::quatMul(arc, q);
    yaw.x = 0.0f;
    yaw.z = 0.0f;
    // Upside down the heading is undefined: no turn rather than NaN.
    return math::normalizeOr(yaw, math::quatIdentity());
}

math::xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    return SampleGroup(constant, memory, time, kMotionCurves);
}

math::xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    return SampleGroup(constant, memory, time, kRootCurves);
}

math::xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float time, int goal)
{
    return SampleGroup(constant, memory, time, kGoalCurves + 7 * goal);
}

math::xform GetMotionX(const ClipMuscleConstant& constant, const ClipOutput& output)
{
    return ValueGroup(constant, output.m_Values, kMotionCurves);
}

void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose)
{
    UnpackHumanPose(constant, values, pose);
}

void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* values, human::HumanPose& pose)
{
    UnpackHumanPose(constant, values, pose);
}

void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                                MotionOutput& output, ClipMemory& memory)
{
    float n, cycle;
    const float tp = ClipNorm(constant, input, input.m_PreviousTime, n, cycle);
    output.m_PrevRootX = EvaluateRoot(constant, memory, tp);
    output.m_PrevLeftFootX = EvaluateGoal(constant, memory, tp, 0);
    output.m_PrevRightFootX = EvaluateGoal(constant, memory, tp, 1);
    // The previous motion too, while the sampling cache is still before the
    // current time: read after it, a streamed clip would seek back from its start.
    if (HasMotionCurves(constant))
        output.m_MotionX = EvaluateMotion(constant, memory, tp);
}

void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                                  MotionOutput& output, ClipMemory& memory)
{
    output.m_DX = xform();
    output.m_MotionX = xform();
    if (constant.m_IndexArray[kMotionCurves] == -1)
        return;
    const ClipTimes times = ComputeTimes(constant, input);
    MotionXforms m;
    m.P = HeadingOf(EvaluateMotion(constant, memory, times.tp));
    m.C = HeadingOf(EvaluateMotion(constant, memory, times.tc));
    m.S = HeadingOf(constant.m_MotionStartX);
    m.E = HeadingOf(constant.m_MotionStopX);
    AdjustMotion(constant, m, false);
    output.m_MotionX = m.C;
    output.m_MotionStartX = m.S;
    output.m_MotionStopX = m.E;
    output.m_DX = MotionDelta(constant, input, times, m, true);
}

void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values,
                        MotionOutput& output, human::HumanPose& pose, ClipMemory& memory)
{
    // Times.
    const ClipTimes times = ComputeTimes(constant, input);
    const bool hasMotion = HasMotionCurves(constant);
    const bool mirror = input.m_Mirror != constant.m_Mirror;

    // The root at the stop time (the delta pose is the start seen from the stop).
    const xform stopX = math::xformMul(constant.m_StartX, math::xformInvert(constant.m_DeltaPose.m_RootX));

    // The previous root and feet, written just before at the previous time.
    const xform prevRootX = output.m_PrevRootX;
    const xform prevMotionX = output.m_MotionX;
    xform prevLeftFootX = output.m_PrevLeftFootX;
    xform prevRightFootX = output.m_PrevRightFootX;

    // The pose at the current time.
    GetHumanPose(constant, values, pose);
    const xform R = pose.m_RootX;

    // Previous, current, start and stop motion.
    MotionXforms m;
    if (hasMotion)
    {
        m.P = prevMotionX;
        m.C = ValueGroup(constant, values, kMotionCurves);
        m.S = constant.m_MotionStartX;
        m.E = constant.m_MotionStopX;
    }
    else
    {
        m.C = HeadingOf(R);
        m.P = HeadingOf(prevRootX);
        m.S = HeadingOf(constant.m_StartX);
        m.E = HeadingOf(stopX);
    }

    // The match target's time, root and motion; exactly 1 is the stop.
    float nt = 1.0f;
    float targetCycle = 0.0f;
    float targetTime = constant.m_StopTime;
    xform TR;
    if (input.m_TargetTime == 1.0f)
    {
        TR = stopX;
        m.TM = m.E;
    }
    else
    {
        targetTime = ClipNorm(constant, input, input.m_TargetTime, nt, targetCycle);
        TR = EvaluateRoot(constant, memory, targetTime);
        m.TM = hasMotion ? EvaluateMotion(constant, memory, targetTime) : HeadingOf(TR);
    }

    // The target goal, the other side's when mirrored.
    int goal = input.m_TargetIndex - 2;
    xform TG;
    if (goal >= 0)
    {
        if (mirror)
            goal ^= 1;
        TG = EvaluateGoal(constant, memory, targetTime, goal);
    }

    // Clip settings on motion derived from the root.
    if (!hasMotion)
    {
        if (constant.m_HeightFromFeet)
        {
            const human::HumanGoal* delta = constant.m_DeltaPose.m_GoalArray;
            LowerToFeet(m.E, stopX, math::xformMul(constant.m_LeftFootStartX, math::xformInvert(delta[0].m_X)),
                        math::xformMul(constant.m_RightFootStartX, math::xformInvert(delta[1].m_X)));
            LowerToFeet(m.C, R, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
            LowerToFeet(m.S, constant.m_StartX, constant.m_LeftFootStartX, constant.m_RightFootStartX);
            LowerToFeet(m.P, prevRootX, prevLeftFootX, prevRightFootX);
            LowerToFeet(m.TM, TR, EvaluateGoal(constant, memory, targetTime, 0),
                        EvaluateGoal(constant, memory, targetTime, 1));
        }
        AdjustMotion(constant, m, true);
    }

    // The root relative to the motion, now, before and at the target.
    xform RC = math::xformRelative(m.C, R);
    xform RP = math::xformRelative(m.P, prevRootX);
    xform RT = math::xformRelative(m.TM, TR);

    // Loop blending: the stop turns into the start over the cycle.
    if (constant.m_LoopTime && constant.m_LoopBlend)
    {
        human::HumanPose weighted;
        human::HumanPoseWeight(weighted, constant.m_DeltaPose, times.n);
        human::HumanPoseAdd(pose, pose, weighted);

        const human::HumanGoal* delta = constant.m_DeltaPose.m_GoalArray;
        prevLeftFootX = math::xformMul(prevLeftFootX, lsb::xformWeight(delta[0].m_X, times.np));
        prevRightFootX = math::xformMul(prevRightFootX, lsb::xformWeight(delta[1].m_X, times.np));

        const xform D = math::xformRelative(math::xformRelative(m.E, stopX), math::xformRelative(m.S, constant.m_StartX));
        RP = math::xformMul(RP, lsb::xformWeight(D, times.np));
        RT = math::xformMul(RT, lsb::xformWeight(D, nt));
        RC = math::xformMul(RC, lsb::xformWeight(D, times.n));

        const float cyclesAhead = targetCycle - times.cycle;
        if (cyclesAhead > 0.0f)
            m.TM = ComposeRepeated(m.TM, math::xformRelative(m.S, m.E), cyclesAhead);
        if (goal >= 0)
            TG = math::xformMul(TG, lsb::xformWeight(delta[goal].m_X, nt));
    }

    // Root and goals leave relative to the motion.
    RC.s = float4(1.0f);
    pose.m_RootX = RC;
    for (int g = 0; g < human::kLastGoal; ++g)
        pose.m_GoalArray[g].m_X = math::xformMul(RC, pose.m_GoalArray[g].m_X);

    // The previous feet in the previous motion's space.
    prevLeftFootX = math::xformMul(RP, prevLeftFootX);
    prevRightFootX = math::xformMul(RP, prevRightFootX);

    // The motion delta.
    output.m_MotionX = xform();
    output.m_DX = MotionDelta(constant, input, times, m, !hasMotion);

    // The match target relative to the current motion.
    output.m_TargetX = math::xformRelative(m.C, m.TM);

    // Mirroring.
    if (mirror)
    {
        human::HumanPoseMirror(pose, pose);
        output.m_DX = MirrorX(output.m_DX);
        output.m_TargetX = MirrorX(output.m_TargetX);
        const float4 halfTurnY(0.0f, 1.0f, 0.0f, 0.0f);
        const xform left = MirrorGoal(prevRightFootX, halfTurnY);
        prevRightFootX = MirrorGoal(prevLeftFootX, halfTurnY);
        prevLeftFootX = left;
        RT = MirrorX(RT);
        if (goal >= 0)
        {
            const bool hand = input.m_TargetIndex >= 4;
            TG = MirrorGoal(TG, hand ? float4(0.0f, 0.0f, 1.0f, 0.0f) : halfTurnY);
        }
    }
    output.m_PrevLeftFootX = prevLeftFootX;
    output.m_PrevRightFootX = prevRightFootX;

    // The body, then the goal, at the target.
    if (input.m_TargetIndex >= 1)
        output.m_TargetX = math::xformMul(output.m_TargetX, RT);
    if (input.m_TargetIndex >= 2)
        output.m_TargetX = math::xformMul(output.m_TargetX, TG);

    output.m_MotionX = m.C;
}
} // namespace animation
} // namespace kinemar
