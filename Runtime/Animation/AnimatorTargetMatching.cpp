// Target matching: a humanoid's root motion is bent so that one body part
// (root, body, a foot or a hand) reaches a world position and rotation at a
// normalized time of layer 0's current state. Each FK step corrects the
// frame's root delta by the share of the remaining error that the frame's
// time step covers, so the error is gone at the target time.
//
// Idle (negative start time) -> waiting (the window has not begun) ->
// correcting -> idle once the weight reaches 1. A transition on layer 0, or
// leaving the matched state, completes the match in the next step against
// the current pose.
#include "Runtime/Animation/Animator.h"

#include <cmath>
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/Animation/AnimatorLog.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/animation/MotionOutput.h"
#include "Runtime/kinemar/human/Human.h"
#include "Runtime/kinemar/human/HumanPose.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar::statemachine;

namespace
{
const int kTargetCount = 6;

// Layer 0's state machine when the layer has one of its own (not none, not
// a synchronised layer) and the records hold it.
bool LayerZeroMachine(const Animator::KinemarDataSet& set, const StateMachineConstant*& machine,
                      StateMachineMemory*& memory)
{
    const ControllerConstant* controller = set.m_ControllerConstant;
    if (controller == nullptr || set.m_AvatarMemory == nullptr || set.m_AvatarMemory->m_ControllerMemory.IsNull() ||
        controller->m_LayerCount == 0)
        return false;
    const LayerConstant* layer = controller->m_LayerArray[0].Get();
    if (layer == nullptr || layer->m_StateMachineIndex == kNoStateMachine || layer->m_StateMachineMotionSetIndex != 0)
        return false;
    const ControllerMemory& controllerMemory = *set.m_AvatarMemory->m_ControllerMemory;
    const std::uint32_t index = layer->m_StateMachineIndex;
    if (index >= controller->m_StateMachineCount || index >= controllerMemory.m_StateMachineCount)
        return false;
    machine = controller->m_StateMachineArray[index].Get();
    memory = controllerMemory.m_StateMachineMemory[index].Get();
    return machine != nullptr && memory != nullptr;
}

math::float4 Float4(const Vector3f& v, float w)
{
    return math::float4(v.x, v.y, v.z, w);
}

math::float4 Float4(const Quaternionf& q)
{
    return math::float4(q.x, q.y, q.z, q.w);
}

math::float4 Lanes3(const math::float4& v)
{
    return math::float4(v.x, v.y, v.z, 0);
}

math::float4 Divide(const math::float4& a, const math::float4& b)
{
    return math::float4(a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w);
}
} // namespace

bool Animator::ValidateTargetIndex(int targetIndex) const
{
    if (targetIndex >= 0 && targetIndex < kTargetCount)
        return true;
    AnimatorErrorString("Invalid Target Index");
    return false;
}

bool Animator::IsInTransitionInternal(int layer) const
{
    const ControllerConstant* controller = m_EvaluationDataSet.m_ControllerConstant;
    if (!IsInitialize() || layer < 0 || std::uint32_t(layer) >= controller->m_LayerCount)
        return false;
    const LayerConstant* constant = controller->m_LayerArray[layer].Get();
    const ControllerMemory& memory = *m_EvaluationDataSet.m_AvatarMemory->m_ControllerMemory;
    if (constant == nullptr || constant->m_StateMachineIndex == kNoStateMachine ||
        constant->m_StateMachineMotionSetIndex != 0 || constant->m_StateMachineIndex >= memory.m_StateMachineCount)
        return false;
    const StateMachineMemory* machine = memory.m_StateMachineMemory[constant->m_StateMachineIndex].Get();
    return machine != nullptr && machine->m_InTransition;
}

bool Animator::IsInMatchTargetState() const
{
    const StateMachineConstant* machine = nullptr;
    StateMachineMemory* memory = nullptr;
    if (!IsInitialize() || !LayerZeroMachine(m_EvaluationDataSet, machine, memory))
        return false;
    if (memory->m_CurrentStateIndex >= machine->m_StateConstantCount)
        return false;
    const StateConstant* state = machine->m_StateConstantArray[memory->m_CurrentStateIndex].Get();
    const std::uint32_t id = std::uint32_t(m_MatchStateID);
    return state != nullptr && (state->m_PathID == id || state->m_NameID == id);
}

bool Animator::ShouldInterruptMatchTarget() const
{
    if (!IsMatchingTarget())
        return false;
    return IsInTransitionInternal(0) || !IsInMatchTargetState();
}

void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int targetIndex,
                           const MatchTargetWeightMask& mask, float startNormalizedTime, float targetNormalizedTime)
{
    if (!ValidateTargetIndex(targetIndex))
        return;
    // Every later step adds a correction made of these to the root motion: a
    // NaN one, or one past what a transform holds, would make it NaN or
    // infinite for as long as the match runs.
    if (!IsAnimatorPosition(position) || !IsFinite(rotation) || !IsFinite(mask.positionWeights) ||
        MaxAbsComponent(mask.positionWeights) > kMaxAnimatorWeight || !IsFinite(mask.orientationWeight) ||
        std::fabs(mask.orientationWeight) > kMaxAnimatorWeight || !IsFinite(startNormalizedTime) ||
        !IsFinite(targetNormalizedTime))
        return;
    const StateMachineConstant* machine = nullptr;
    StateMachineMemory* memory = nullptr;
    if (IsMatchingTarget() || !IsInitialize() || !LayerZeroMachine(m_EvaluationDataSet, machine, memory))
        return;
    if (memory->m_InTransition)
        return;

    // The window in absolute normalized time: this cycle's when it is still
    // ahead or has begun, else the next cycle's.
    double whole = 0;
    const float fraction = float(std::modf(double(memory->m_CurrentStatePreviousTime), &whole));
    const float cycle = float(whole);
    float start, end;
    if (startNormalizedTime >= fraction)
    {
        start = cycle + startNormalizedTime;
        end = cycle + targetNormalizedTime;
    }
    else if (targetNormalizedTime > fraction)
    {
        start = cycle + fraction;
        end = cycle + targetNormalizedTime;
    }
    else
    {
        start = cycle + startNormalizedTime + 1;
        end = cycle + targetNormalizedTime + 1;
    }
    AnimatorStateInfo state;
    if (!GetAnimatorStateInfo(0, true, state))
        return;
    // A state that plays once never reaches a later cycle.
    if (!state.m_Loop && start > targetNormalizedTime)
        return;

    m_MatchWeightMask = mask;
    m_MatchStartTime = start;
    m_MatchStateID = std::int32_t(state.m_NameHash);
    m_MatchPosition = position;
    // Normalised in double: a long quaternion squared in float would pass as
    // infinite, and a zero one becomes the identity.
    m_MatchRotation = UnitOrIdentity(rotation, kMinRotationLength);
    AvatarInput* input = m_EvaluationDataSet.m_AvatarInput;
    input->m_TargetIndex = targetIndex;
    input->m_TargetTime = start > end ? end + 1 : end;
}

void Animator::InterruptMatchTarget(bool completeMatch)
{
    if (completeMatch)
    {
        m_MustCompleteMatch = true;
        return;
    }
    m_MatchStartTime = -1;
    m_MatchStateID = -1;
}

// On the Animator's FK job, after the layers are evaluated and the target's
// translation is in metres (scaled by the human scale).
void Animator::TargetMatch()
{
    if (!IsInitialize() || !IsMatchingTarget())
        return;
    KinemarDataSet& set = m_EvaluationDataSet;
    const StateMachineConstant* machine = nullptr;
    StateMachineMemory* layerZero = nullptr;
    if (!LayerZeroMachine(set, machine, layerZero))
    {
        // A controller whose layer 0 has no state machine has no state to
        // match in: the match stops rather than snapping to a stale target.
        InterruptMatchTarget(false);
        return;
    }
    if (layerZero->m_InTransition || !IsInMatchTargetState())
        m_MustCompleteMatch = true;

    const AvatarConstant* avatar = set.m_AvatarConstant;
    MotionOutput* motion = set.m_AvatarOutput->m_MotionOutput;
    const human::HumanPose* pose = set.m_AvatarOutput->m_HumanPoseOutput;
    if (motion == nullptr || pose == nullptr || !avatar->IsHuman())
        return;
    const float h = avatar->m_Human->m_Scale;
    const math::xform& avatarX = set.m_AvatarMemory->m_AvatarX;
    math::xform& dx = motion->m_DX;
    const math::float4 q1 = math::normalize(math::quatMul(avatarX.q, dx.q));
    const math::float4 p1 = avatarX.t + math::quatMulVec(avatarX.q, Lanes3(dx.t * h * avatarX.s));
    const math::float4 s1 = avatarX.s * dx.s;

    const float time = layerZero->m_CurrentStatePreviousTime;
    const float duration = layerZero->m_CurrentStateDuration;
    if (time < m_MatchStartTime)
        return;
    const AvatarInput& input = *set.m_AvatarInput;
    const float remaining = std::fmax(input.m_TargetTime - time, 0.0f);
    float w = remaining == 0 ? 1.0f : (input.m_DeltaTime / duration) / remaining;

    const int target = input.m_TargetIndex;
    math::float4 t, r;
    if (m_MustCompleteMatch)
    {
        // The body part as this frame's pose holds it, in the same metres
        // as the measured target.
        w = 1;
        math::xform part;
        if (target == 1)
            part = pose->m_RootX;
        else if (target >= 2 && target <= 5)
            part = pose->m_GoalArray[target - 2].m_X;
        t = part.t * h;
        r = part.q;
    }
    else
    {
        w = std::fmin(std::fmax(w, 0.0f), 1.0f);
        t = motion->m_TargetX.t;
        r = motion->m_TargetX.q;
    }
    if (target >= 2 && target <= 5)
        r = math::normalize(math::quatMul(r, human::HumanGetGoalOrientationOffset(human::Goal(target - 2))));

    const math::float4 d = math::quatMulVec(math::quatConj(q1), Float4(m_MatchPosition, 0) - p1);
    const math::float4 c = (Divide(d, s1) - t) * math::rcp(h);
    const Vector3f& weights = m_MatchWeightMask.positionWeights;
    dx.t = dx.t + math::quatMulVec(dx.q, c * math::float4(weights.x * w, weights.y * w, weights.z * w, 0) * dx.s);

    const math::float4 identity = math::quatIdentity();
    const math::float4 a = math::normalize(math::quatMul(math::quatConj(q1), Float4(m_MatchRotation)));
    math::float4 b = math::quatMul(a, math::quatConj(r));
    if (std::signbit(b.w))
        b = -b;
    const math::float4 correction =
        math::normalize(identity + (b - identity) * (m_MatchWeightMask.orientationWeight * w));
    dx.q = math::normalize(math::quatMul(dx.q, correction));

    if (w >= 1)
        InterruptMatchTarget(false);
}
