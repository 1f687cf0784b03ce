// The last guard of the Animator's integrating state. The boundaries refuse
// what scripts and files hand over, but an overflow inside an update, or a
// value written past every boundary, would stay NaN for good: each frame
// builds on the last. On both sides of the FK evaluation the parameters,
// layer times and weights, the running match and the root placement are
// checked; in the IK step the humanoid's IK requests and its output pose. A
// non-finite value is reset to a safe one, and the Animator says so once.
//
// The checks run in the steps' jobs, on records the step touches anyway: a
// separate pass on the main thread would fetch them all again.
#include "Runtime/Animation/Animator.h"

#include <cmath>
#include <cstdio>
#include <xmmintrin.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/animation/MotionOutput.h"
#include "Runtime/kinemar/human/HumanPose.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

using namespace kinemar;
using namespace kinemar::animation;

namespace
{
bool Finite(const math::float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

bool Finite(const math::xform& x)
{
    return Finite(x.t) && Finite(x.q) && Finite(x.s);
}

// Each ResetNonFinite replaces a non-finite value by the fallback; true when it did.
bool ResetNonFinite(float& value, float fallback)
{
    if (std::isfinite(value))
        return false;
    value = fallback;
    return true;
}

bool ResetNonFinite(math::float4& value, const math::float4& fallback)
{
    if (Finite(value))
        return false;
    value = fallback;
    return true;
}

bool ResetNonFinite(math::xform& value, const math::xform& fallback)
{
    if (Finite(value))
        return false;
    value = fallback;
    return true;
}

bool ResetNonFinite(Vector3f& value, const Vector3f& fallback)
{
    if (IsFinite(value))
        return false;
    value = fallback;
    return true;
}

bool ResetNonFinite(Quaternionf& value, const Quaternionf& fallback)
{
    if (IsFinite(value))
        return false;
    value = fallback;
    return true;
}

// Marks: 0 when every value is finite, NaN when one is not (x * 0 is NaN
// exactly for NaN and the infinities). Summed without a branch, they let the
// guard of a sound state cost a few dozen multiply-adds per frame.
float Mark(float v)
{
    return v * 0.0f;
}

float Mark(const math::float4& v)
{
    return Mark(v.x) + Mark(v.y) + Mark(v.z) + Mark(v.w);
}

float Mark(const math::xform& x)
{
    return Mark(x.t) + Mark(x.q) + Mark(x.s);
}

float Mark(const Vector3f& v)
{
    return Mark(v.x) + Mark(v.y) + Mark(v.z);
}

float Mark(const Quaternionf& q)
{
    return Mark(q.x) + Mark(q.y) + Mark(q.z) + Mark(q.w);
}

float Mark(const float* values, std::uint32_t count)
{
    float mark = 0.0f;
    for (std::uint32_t i = 0; values != nullptr && i < count; ++i)
        mark += Mark(values[i]);
    return mark;
}

float Mark(const statemachine::StateMachineMemory& m)
{
    return Mark(m.m_CurrentStatePreviousTime) + Mark(m.m_NextStatePreviousTime) + Mark(m.m_CurrentStateDuration) +
           Mark(m.m_NextStateDuration) + Mark(m.m_ExitStateDuration) + Mark(m.m_TransitionTime) +
           Mark(m.m_TransitionDuration) + Mark(m.m_TransitionOffset) +
           Mark(m.m_MotionSetAutoWeightArray.Get(), m.m_MotionSetCount);
}

float Mark(const ControllerMemory& memory)
{
    const ValueArray* values = memory.m_Values.Get();
    float mark = values != nullptr ? Mark(values->m_FloatValues.Get(), values->m_FloatCount) : 0.0f;
    mark += Mark(memory.m_LayerWeights.Get(), memory.m_LayerCount);
    for (std::uint32_t s = 0; s < memory.m_StateMachineCount; ++s)
        if (const statemachine::StateMachineMemory* machine = memory.m_StateMachineMemory[s].Get())
            mark += Mark(*machine);
    return mark;
}

float Mark(const statemachine::GotoStateInfo* requests, std::uint32_t count)
{
    float mark = 0.0f;
    for (std::uint32_t l = 0; requests != nullptr && l < count; ++l)
        mark += Mark(requests[l].m_NormalizedTime) + Mark(requests[l].m_TransitionDuration) +
                Mark(requests[l].m_TransitionTime) + Mark(requests[l].m_TimeOffset);
    return mark;
}

float FiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// A layer's times restart at 0 and a transition with a non-finite time ends
// at the next evaluation (duration 0 completes it).
bool RecoverStateMachine(statemachine::StateMachineMemory& memory)
{
    bool reset = false;
    for (float* time : {&memory.m_CurrentStatePreviousTime, &memory.m_NextStatePreviousTime,
                        &memory.m_CurrentStateDuration, &memory.m_NextStateDuration, &memory.m_ExitStateDuration,
                        &memory.m_TransitionTime, &memory.m_TransitionDuration, &memory.m_TransitionOffset})
        reset |= ResetNonFinite(*time, 0.0f);
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    for (std::uint32_t m = 0; autoWeights != nullptr && m < memory.m_MotionSetCount; ++m)
        reset |= ResetNonFinite(autoWeights[m], 0.0f);
    return reset;
}

bool RecoverParameters(const ControllerConstant& controller, ValueArray& values)
{
    const ValueArray* defaults = controller.m_DefaultValues.Get();
    float* floats = values.m_FloatValues.Get();
    bool reset = false;
    for (std::uint32_t i = 0; floats != nullptr && i < values.m_FloatCount; ++i)
    {
        const float fallback =
            defaults != nullptr && i < defaults->m_FloatCount ? FiniteOr(defaults->m_FloatValues[i], 0.0f) : 0.0f;
        reset |= ResetNonFinite(floats[i], fallback);
    }
    return reset;
}

bool RecoverControllerMemory(const ControllerConstant& controller, ControllerMemory& memory)
{
    bool reset = false;
    if (ValueArray* values = memory.m_Values.Get())
        reset |= RecoverParameters(controller, *values);
    float* weights = memory.m_LayerWeights.Get();
    for (std::uint32_t l = 0; weights != nullptr && l < memory.m_LayerCount; ++l)
    {
        const LayerConstant* layer = l < controller.m_LayerCount ? controller.m_LayerArray[l].Get() : nullptr;
        reset |= ResetNonFinite(weights[l], layer != nullptr ? FiniteOr(layer->m_DefaultWeight, 0.0f) : 0.0f);
    }
    for (std::uint32_t s = 0; s < memory.m_StateMachineCount; ++s)
        if (statemachine::StateMachineMemory* machine = memory.m_StateMachineMemory[s].Get())
            reset |= RecoverStateMachine(*machine);
    return reset;
}

bool RecoverGotoRequests(statemachine::GotoStateInfo* requests, std::uint32_t count)
{
    bool reset = false;
    for (std::uint32_t l = 0; requests != nullptr && l < count; ++l)
        for (float* value : {&requests[l].m_NormalizedTime, &requests[l].m_TransitionDuration,
                             &requests[l].m_TransitionTime, &requests[l].m_TimeOffset})
            reset |= ResetNonFinite(*value, 0.0f);
    return reset;
}

// The IK requests of a humanoid's pose: a goal or look-at target that is not
// finite is dropped for this frame (weight 0, placed on the body), and a body
// placement that is not finite takes the avatar's own.
bool RecoverIKRequests(human::HumanPose& pose, const math::xform& avatarX)
{
    float mark = Mark(pose.m_RootX) + Mark(pose.m_LookAtPosition) + Mark(pose.m_LookAtWeight);
    for (const human::HumanGoal& goal : pose.m_GoalArray)
        mark += Mark(goal.m_X) + Mark(goal.m_WeightT) + Mark(goal.m_WeightR);
    if (mark == 0.0f)
        return false;
    bool reset = ResetNonFinite(pose.m_RootX, avatarX);
    for (human::HumanGoal& goal : pose.m_GoalArray)
    {
        if (!Finite(goal.m_X) || !std::isfinite(goal.m_WeightT) || !std::isfinite(goal.m_WeightR))
        {
            goal.m_X = pose.m_RootX;
            goal.m_WeightT = 0.0f;
            goal.m_WeightR = 0.0f;
            reset = true;
        }
    }
    if (!Finite(pose.m_LookAtPosition) || !Finite(pose.m_LookAtWeight))
    {
        pose.m_LookAtPosition = math::float4(pose.m_RootX.t.x, pose.m_RootX.t.y, pose.m_RootX.t.z, 0.0f);
        pose.m_LookAtWeight = math::float4(0.0f);
        reset = true;
    }
    return reset;
}

// An output node that is not finite takes the avatar's default pose (node 0
// the avatar's placement), so no Transform is handed a NaN.
bool RecoverSkeletonPose(skeleton::SkeletonPose& pose, const skeleton::SkeletonPose* defaults,
                         const math::xform& avatarX)
{
    // Four lanes at a time (each vector of the pose is 16-byte aligned): the
    // pose has some hundreds of values, and this runs for every humanoid.
    const __m128 zero = _mm_setzero_ps();
    __m128 lanes = zero;
    for (std::uint32_t i = 0; i < pose.m_Count; ++i)
    {
        const math::xform& x = pose.m_X[i];
        lanes = _mm_add_ps(lanes, _mm_mul_ps(_mm_load_ps(&x.t.x), zero));
        lanes = _mm_add_ps(lanes, _mm_mul_ps(_mm_load_ps(&x.q.x), zero));
        lanes = _mm_add_ps(lanes, _mm_mul_ps(_mm_load_ps(&x.s.x), zero));
    }
    alignas(16) float sum[4];
    _mm_store_ps(sum, lanes);
    if (sum[0] + sum[1] + sum[2] + sum[3] == 0.0f)
        return false;
    bool reset = false;
    for (std::uint32_t i = 0; i < pose.m_Count; ++i)
    {
        if (Finite(pose.m_X[i]))
            continue;
        const bool hasDefault = defaults != nullptr && i < defaults->m_Count && Finite(defaults->m_X[i]);
        pose.m_X[i] = i == 0 ? avatarX : (hasDefault ? defaults->m_X[i] : math::xform());
        reset = true;
    }
    return reset;
}
} // namespace

// What a script or the evaluation may have left in the controller's records:
// the parameters, layer weights and times and the jump requests. (Each mark
// covers what the resets after it do.)
bool Animator::RecoverNonFiniteControllerState()
{
    if (!IsInitialize())
        return false;
    KinemarDataSet& set = m_EvaluationDataSet;
    ControllerMemory& controller = *set.m_AvatarMemory->m_ControllerMemory;
    AvatarInput* input = set.m_AvatarInput;
    const std::uint32_t layers = set.m_ControllerConstant->m_LayerCount;
    const float mark = Mark(controller) + (input != nullptr ? Mark(input->m_GotoStateInfos, layers) : 0.0f);
    if (mark == 0.0f)
        return false;
    bool reset = RecoverControllerMemory(*set.m_ControllerConstant, controller);
    if (input != nullptr)
        reset |= RecoverGotoRequests(input->m_GotoStateInfos, layers);
    return reset;
}

// The same, and what integrates from frame to frame beside it: the running
// match, the root placement, the feet and pivot, the frame's root motion.
bool Animator::RecoverNonFiniteEvaluation()
{
    bool reset = RecoverNonFiniteControllerState();
    if (!IsInitialize())
        return reset;
    KinemarDataSet& set = m_EvaluationDataSet;
    AvatarMemory& memory = *set.m_AvatarMemory;
    MotionOutput* motion = set.m_AvatarOutput != nullptr ? set.m_AvatarOutput->m_MotionOutput : nullptr;
    float mark = Mark(memory.m_AvatarX) + Mark(memory.m_LeftFootX) + Mark(memory.m_RightFootX) +
                 Mark(memory.m_Pivot) + Mark(memory.m_PivotWeight) + (motion != nullptr ? Mark(motion->m_DX) : 0.0f) +
                 Mark(m_DeltaPosition) + Mark(m_DeltaRotation);
    if (set.m_AvatarInput != nullptr)
        mark += Mark(set.m_AvatarInput->m_TargetTime);
    if (IsMatchingTarget())
        mark += Mark(m_MatchPosition) + Mark(m_MatchRotation) + Mark(m_MatchStartTime);
    if (mark == 0.0f)
        return reset;

    if (set.m_AvatarInput != nullptr)
        reset |= ResetNonFinite(set.m_AvatarInput->m_TargetTime, 1.0f);
    if (IsMatchingTarget() && (!IsFinite(m_MatchPosition) || !IsFinite(m_MatchRotation) ||
                               !std::isfinite(m_MatchStartTime)))
    {
        InterruptMatchTarget(false);
        m_MatchPosition = Vector3f(0, 0, 0);
        m_MatchRotation = Quaternionf(0, 0, 0, 1);
        reset = true;
    }
    // The root placement integrates root motion from frame to frame: when it
    // is lost it starts again from where the game object stands (no job of
    // the step writes a Transform, so reading one here is safe).
    if (!Finite(memory.m_AvatarX))
    {
        const Transform& own = GetGameObject().GetTransform();
        const Vector3f position = own.GetPosition();
        const Quaternionf rotation = own.GetRotation();
        const Vector3f scale = own.GetWorldScaleLossy();
        memory.m_AvatarX = math::xform(math::float4(position.x, position.y, position.z, 0),
                                       math::float4(rotation.x, rotation.y, rotation.z, rotation.w),
                                       math::float4(scale.x, scale.y, scale.z, 1));
        reset = true;
    }
    reset |= ResetNonFinite(memory.m_LeftFootX, memory.m_AvatarX);
    reset |= ResetNonFinite(memory.m_RightFootX, memory.m_AvatarX);
    const math::float4 ground(memory.m_AvatarX.t.x, memory.m_AvatarX.t.y, memory.m_AvatarX.t.z, 0);
    reset |= ResetNonFinite(memory.m_Pivot, ground);
    reset |= ResetNonFinite(memory.m_PivotWeight, 0.5f);
    if (motion != nullptr)
        reset |= ResetNonFinite(motion->m_DX, math::xform());
    reset |= ResetNonFinite(m_DeltaPosition, Vector3f(0, 0, 0));
    reset |= ResetNonFinite(m_DeltaRotation, Quaternionf(0, 0, 0, 1));
    return reset;
}

bool Animator::RecoverNonFiniteIKRequests()
{
    const KinemarDataSet& set = m_EvaluationDataSet;
    const AvatarConstant* avatar = set.m_AvatarConstant;
    if (avatar == nullptr || !avatar->IsHuman() || set.m_AvatarOutput == nullptr ||
        set.m_AvatarOutput->m_HumanPoseOutput == nullptr)
        return false;
    return RecoverIKRequests(*set.m_AvatarOutput->m_HumanPoseOutput, set.m_AvatarMemory->m_AvatarX);
}

bool Animator::RecoverNonFiniteOutputPose()
{
    const KinemarDataSet& set = m_EvaluationDataSet;
    const AvatarConstant* avatar = set.m_AvatarConstant;
    skeleton::SkeletonPose* pose = set.m_AvatarOutput != nullptr ? set.m_AvatarOutput->m_SkeletonPoseOutput : nullptr;
    if (avatar == nullptr || pose == nullptr)
        return false;
    return RecoverSkeletonPose(*pose, avatar->m_AvatarSkeletonPose.Get(), set.m_AvatarMemory->m_AvatarX);
}

void Animator::ReportNonFiniteState(const char* what)
{
    if (m_ReportedNonFiniteState)
        return;
    m_ReportedNonFiniteState = true;
    char text[320];
    std::snprintf(text, sizeof(text),
                  "Animator on '%s': a value of its %s was not finite; it was reset to a safe one (reported once per "
                  "Animator)",
                  GetGameObject().GetName(), what);
    DebugStringToFile(text, 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}
