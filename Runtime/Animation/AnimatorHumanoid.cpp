// What scripts read and write of a humanoid's evaluated pose between the
// evaluation and IK (the IK goals, look-at and body placement), the switches
// the avatar evaluation reads from the avatar input, the read-backs of the
// last evaluation, the avatar's measurements and the bones' Transforms.
//
// The pose is refilled by every evaluation: a value set outside the IK
// callback is replaced by the next one.
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorLog.h"
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/human/Human.h"
#include "Runtime/kinemar/human/HumanPose.h"

using namespace kinemar;
using namespace kinemar::animation;

namespace
{
const int kGoalCount = 4;

math::float4 Float4(const Vector3f& v, float w)
{
    return math::float4(v.x, v.y, v.z, w);
}

math::float4 Float4(const Quaternionf& q)
{
    return math::float4(q.x, q.y, q.z, q.w);
}

// A script's default quaternion is (0, 0, 0, 0): a rotation too short to
// have a direction is the identity, never a NaN pose. Any other finite one is
// normalised in double: (1e20, 0, 0, 0) is a half turn, and squared in float
// it would be infinite.
math::float4 UnitRotation(const Quaternionf& q)
{
    return Float4(UnitOrIdentity(q, kMinRotationLength));
}

Vector3f ToVector3(const math::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToQuaternion(const math::float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

math::float4 GoalOffset(int goal)
{
    return human::HumanGetGoalOrientationOffset(human::Goal(goal));
}

// The evaluated pose scripts may edit: present for humanoid avatars once the
// data set exists.
human::HumanPose* OutputPose(const Animator::KinemarDataSet& set)
{
    if (set.m_AvatarMemory == nullptr || set.m_AvatarOutput == nullptr)
        return nullptr;
    return set.m_AvatarOutput->m_HumanPoseOutput;
}

human::HumanPose* HumanoidPose(const Animator::KinemarDataSet& set)
{
    const AvatarConstant* avatar = set.m_AvatarConstant;
    return avatar != nullptr && avatar->IsHuman() ? OutputPose(set) : nullptr;
}

// The goal of a pose, after the index check that logs.
human::HumanGoal* Goal(const Animator& animator, int goal)
{
    if (!animator.ValidateGoalIndex(goal))
        return nullptr;
    human::HumanPose* pose = OutputPose(animator.GetEvaluationDataSet());
    return pose != nullptr ? &pose->m_GoalArray[goal] : nullptr;
}
} // namespace

bool Animator::ValidateGoalIndex(int goal) const
{
    if (goal >= 0 && goal < kGoalCount)
        return true;
    AnimatorErrorString("Invalid Goal Index");
    return false;
}

Vector3f Animator::GetGoalPosition(int goal) const
{
    const human::HumanGoal* found = Goal(*this, goal);
    return found != nullptr ? ToVector3(found->m_X.t) : Vector3f(0, 0, 0);
}

void Animator::SetGoalPosition(int goal, const Vector3f& position)
{
    if (!IsAnimatorPosition(position))
        return;
    if (human::HumanGoal* found = Goal(*this, goal))
        found->m_X.t = Float4(position, 0);
}

// The stored rotation carries the goal's orientation offset; scripts see the
// rotation without it, so what they set reads back unchanged.
Quaternionf Animator::GetGoalRotation(int goal) const
{
    const human::HumanGoal* found = Goal(*this, goal);
    if (found == nullptr)
        return Quaternionf(0, 0, 0, 1);
    return ToQuaternion(math::normalize(math::quatMul(found->m_X.q, GoalOffset(goal))));
}

void Animator::SetGoalRotation(int goal, const Quaternionf& rotation)
{
    if (!IsFinite(rotation))
        return;
    if (human::HumanGoal* found = Goal(*this, goal))
        found->m_X.q = math::normalize(math::quatMul(UnitRotation(rotation), math::quatConj(GoalOffset(goal))));
}

float Animator::GetGoalWeightPosition(int goal) const
{
    const human::HumanGoal* found = Goal(*this, goal);
    return found != nullptr ? found->m_WeightT : 0.0f;
}

void Animator::SetGoalWeightPosition(int goal, float weight)
{
    if (!IsFinite(weight))
        return;
    if (human::HumanGoal* found = Goal(*this, goal))
        found->m_WeightT = weight;
}

float Animator::GetGoalWeightRotation(int goal) const
{
    const human::HumanGoal* found = Goal(*this, goal);
    return found != nullptr ? found->m_WeightR : 0.0f;
}

void Animator::SetGoalWeightRotation(int goal, float weight)
{
    if (!IsFinite(weight))
        return;
    if (human::HumanGoal* found = Goal(*this, goal))
        found->m_WeightR = weight;
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (!IsAnimatorPosition(position))
        return;
    if (human::HumanPose* pose = OutputPose(m_EvaluationDataSet))
        pose->m_LookAtPosition = Float4(position, 0);
}

void Animator::SetLookAtClampWeight(float weight)
{
    if (!IsFinite(weight))
        return;
    if (human::HumanPose* pose = OutputPose(m_EvaluationDataSet))
        pose->m_LookAtWeight.x = weight;
}

void Animator::SetLookAtBodyWeight(float weight)
{
    if (!IsFinite(weight))
        return;
    if (human::HumanPose* pose = OutputPose(m_EvaluationDataSet))
        pose->m_LookAtWeight.y = weight;
}

void Animator::SetLookAtHeadWeight(float weight)
{
    if (!IsFinite(weight))
        return;
    if (human::HumanPose* pose = OutputPose(m_EvaluationDataSet))
        pose->m_LookAtWeight.z = weight;
}

void Animator::SetLookAtEyesWeight(float weight)
{
    if (!IsFinite(weight))
        return;
    if (human::HumanPose* pose = OutputPose(m_EvaluationDataSet))
        pose->m_LookAtWeight.w = weight;
}

Vector3f Animator::GetBodyPosition() const
{
    const human::HumanPose* pose = HumanoidPose(m_EvaluationDataSet);
    return pose != nullptr ? ToVector3(pose->m_RootX.t) : Vector3f(0, 0, 0);
}

void Animator::SetBodyPosition(const Vector3f& position)
{
    if (!IsAnimatorPosition(position))
        return;
    if (human::HumanPose* pose = HumanoidPose(m_EvaluationDataSet))
        pose->m_RootX.t = Float4(position, 0);
}

Quaternionf Animator::GetBodyRotation() const
{
    const human::HumanPose* pose = HumanoidPose(m_EvaluationDataSet);
    if (pose == nullptr)
        return Quaternionf(0, 0, 0, 1);
    return ToQuaternion(math::normalizeOr(pose->m_RootX.q, math::quatIdentity()));
}

// Stored as a unit quaternion: the skeleton's pose passes rotate the body's
// children by it as it stands, which scales and skews them unless it has
// length 1.
void Animator::SetBodyRotation(const Quaternionf& rotation)
{
    if (!IsFinite(rotation))
        return;
    if (human::HumanPose* pose = HumanoidPose(m_EvaluationDataSet))
        pose->m_RootX.q = UnitRotation(rotation);
}

float Animator::GetPivotWeight() const
{
    const AvatarMemory* memory = m_EvaluationDataSet.m_AvatarMemory;
    return memory != nullptr ? memory->m_PivotWeight : 0.0f;
}

// The avatar input switches live as long as the data set: a rebuild brings
// back their defaults.
float Animator::GetFeetPivotActive() const
{
    const AvatarInput* input = m_EvaluationDataSet.m_AvatarMemory != nullptr ? m_EvaluationDataSet.m_AvatarInput : nullptr;
    return input != nullptr ? input->m_FeetPivotActive : 0.0f;
}

// A weight of the feet pivot's motion in the root's: beyond the weight range
// its product with that motion overflows.
void Animator::SetFeetPivotActive(float active)
{
    if (!IsFinite(active) || std::fabs(active) > kMaxAnimatorWeight)
        return;
    if (m_EvaluationDataSet.m_AvatarMemory != nullptr && m_EvaluationDataSet.m_AvatarInput != nullptr)
        m_EvaluationDataSet.m_AvatarInput->m_FeetPivotActive = active;
}

bool Animator::GetStabilizeFeet() const
{
    const AvatarInput* input = m_EvaluationDataSet.m_AvatarMemory != nullptr ? m_EvaluationDataSet.m_AvatarInput : nullptr;
    return input != nullptr && input->m_StabilizeFeet;
}

void Animator::SetStabilizeFeet(bool stabilize)
{
    if (m_EvaluationDataSet.m_AvatarMemory != nullptr && m_EvaluationDataSet.m_AvatarInput != nullptr)
        m_EvaluationDataSet.m_AvatarInput->m_StabilizeFeet = stabilize;
}

bool Animator::GetLayersAffectMassCenter() const
{
    const AvatarInput* input = m_EvaluationDataSet.m_AvatarMemory != nullptr ? m_EvaluationDataSet.m_AvatarInput : nullptr;
    return input != nullptr && input->m_LayersAffectMassCenter;
}

void Animator::SetLayersAffectMassCenter(bool affect)
{
    if (m_EvaluationDataSet.m_AvatarMemory != nullptr && m_EvaluationDataSet.m_AvatarInput != nullptr)
        m_EvaluationDataSet.m_AvatarInput->m_LayersAffectMassCenter = affect;
}

void Animator::SetTarget(int targetIndex, float targetNormalizedTime)
{
    // The evaluation samples the target's clip at this time.
    if (!ValidateTargetIndex(targetIndex) || !IsInitialize() || !IsFinite(targetNormalizedTime))
        return;
    if (IsMatchingTarget())
    {
        AnimatorErrorString("Calling Animator::SetTarget while already Matching Target does not have any effect");
        return;
    }
    m_EvaluationDataSet.m_AvatarInput->m_TargetIndex = targetIndex;
    m_EvaluationDataSet.m_AvatarInput->m_TargetTime = targetNormalizedTime;
}

Quaternionf Animator::GetTargetRotation() const
{
    const AvatarInput* input = m_EvaluationDataSet.m_AvatarInput;
    if (input == nullptr || input->m_TargetIndex < 2 || input->m_TargetIndex > 5)
        return m_TargetRotation;
    const math::float4 offset = math::normalize(GoalOffset(input->m_TargetIndex - 2));
    return ToQuaternion(math::quatMul(Float4(m_TargetRotation), offset));
}

Vector3f Animator::GetAvatarScale() const
{
    const AvatarMemory* memory = m_EvaluationDataSet.m_AvatarMemory;
    return memory != nullptr ? ToVector3(memory->m_AvatarX.s) : Vector3f(1, 1, 1);
}

float Animator::GetHumanScale() const
{
    Avatar* avatar = m_Avatar;
    return avatar != nullptr ? avatar->GetHumanScale() : 1.0f;
}

float Animator::GetLeftFeetBottomHeight() const
{
    Avatar* avatar = m_Avatar;
    return avatar != nullptr ? avatar->GetLeftFeetBottomHeight() : 0.0f;
}

float Animator::GetRightFeetBottomHeight() const
{
    Avatar* avatar = m_Avatar;
    return avatar != nullptr ? avatar->GetRightFeetBottomHeight() : 0.0f;
}

Transform* Animator::GetBoneTransform(int humanBone) const
{
    Avatar* avatar = m_Avatar;
    const AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    const TovixEngine::Animation::AvatarBindingConstant* bindings = m_EvaluationDataSet.m_AvatarBindingConstant;
    if (m_EvaluationDataSet.m_AvatarMemory == nullptr || constant == nullptr || !constant->IsHuman() ||
        bindings == nullptr)
        return nullptr;
    const int node = HumanTrait::GetBoneId(*avatar, humanBone);
    if (node < 0 || std::uint32_t(node) >= constant->m_HumanSkeletonIndexCount)
        return nullptr;
    const std::int32_t skeletonIndex = constant->m_HumanSkeletonIndexArray[node];
    if (skeletonIndex < 0)
        return nullptr;
    if (m_HasTransformHierarchy)
        return std::uint32_t(skeletonIndex) < bindings->skeletonBindingsCount ? bindings->skeletonBindings[skeletonIndex]
                                                                            : nullptr;
    for (std::uint32_t i = 0; i < bindings->exposedTransformCount; ++i)
        if (bindings->exposedTransforms[i].boneIndex == skeletonIndex)
            return bindings->exposedTransforms[i].transform;
    return nullptr;
}

bool Animator::IsBoneTransform(const Transform* transform) const
{
    const TovixEngine::Animation::AvatarBindingConstant* bindings = m_EvaluationDataSet.m_AvatarBindingConstant;
    if (m_EvaluationDataSet.m_AvatarMemory == nullptr || bindings == nullptr || transform == nullptr)
        return false;
    if (m_HasTransformHierarchy)
    {
        for (std::uint32_t i = 0; i < bindings->skeletonBindingsCount; ++i)
            if (bindings->skeletonBindings[i] == transform)
                return true;
        return false;
    }
    for (std::uint32_t i = 0; i < bindings->exposedTransformCount; ++i)
        if (bindings->exposedTransforms[i].transform == transform && bindings->exposedTransforms[i].boneIndex != -1)
            return true;
    return false;
}
