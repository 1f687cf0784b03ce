// What the main thread does with an evaluation between the job groups: the
// clips' animation events, root motion (a script's OnAnimatorMove, a body
// that takes the built-in message, or the Transform itself) and the
// per-layer OnAnimatorIK call.
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/animation/MotionOutput.h"

using namespace kinemar;
using namespace kinemar::animation;
namespace Bindings = TovixEngine::Animation;

namespace
{
ProfilerInformation gApplyRootMotion("Apply Root Motion", kProfilerAnimation);

// Bits of the game object's supported messages set by its scripts.
const int kSupportsAnimatorMove = 0x40;
const int kSupportsAnimatorIK = 0x80;
} // namespace

bool Animator::SupportsOnAnimatorMove() const
{
    return (GetGameObject().GetSupportedMessages() & kSupportsAnimatorMove) != 0;
}

// Wider than the avatar's own test: a humanoid moves by its body as well.
bool Animator::HasRootMotionInternal() const
{
    const AvatarConstant* avatar = m_EvaluationDataSet.m_AvatarConstant;
    return avatar != nullptr && (avatar->IsHuman() || avatar->m_RootMotionBoneIndex != -1);
}

float Animator::GetGravityWeight() const
{
    const AvatarOutput* output = m_EvaluationDataSet.m_AvatarOutput;
    if (output == nullptr || output->m_MotionOutput == nullptr)
        return 0;
    return output->m_MotionOutput->m_GravityWeight;
}

void Animator::FireAnimationEvents()
{
    if (!m_FireEvents)
        return;
    RuntimeAnimatorController* controller = m_Controller;
    if (controller == nullptr)
        return;
    // A callback may clear or rebuild the Animator: the test runs per record,
    // and the count and the clip list (taken with the data set) are read afresh.
    for (std::uint32_t i = 0; IsInitialize(); ++i)
    {
        const ControllerWorkspace* workspace = GetControllerWorkspace();
        if (workspace == nullptr || i >= workspace->m_BlendingClipCount)
            break;
        const BlendingClip record = workspace->m_BlendingClipArray[i];
        if (record.m_ClipIndex < 0 || std::size_t(record.m_ClipIndex) >= m_AnimationClips.size())
            continue;
        AnimationClip* clip = m_AnimationClips[std::size_t(record.m_ClipIndex)];
        if (clip == nullptr || !clip->HasAnimationEvents())
            continue;
        if (record.m_Reverse)
            clip->FireAnimationEvents(record.m_Time, record.m_PrevTime, *this);
        else
            clip->FireAnimationEvents(record.m_PrevTime, record.m_Time, *this);
    }
}

void Animator::ApplyOnAnimatorMove()
{
    Transform& transform = GetGameObject().GetTransform();
    KinemarDataSet& set = m_EvaluationDataSet;
    auto applyRootCurves = [&]() {
        if (set.m_GenericBindingConstant != nullptr &&
            Bindings::HasGenericRootTransformPropertyValues(*set.m_GenericBindingConstant))
            Bindings::SetGenericRootTransformPropertyValues(*set.m_GenericBindingConstant,
                                                            *set.m_AvatarOutput->m_DynamicValuesOutput, transform);
    };
    if (IsPlayingBack())
    {
        if (!m_ApplyRootMotion || !HasRootMotionInternal())
            applyRootCurves();
        else if (set.m_AvatarMemory != nullptr)
            transform.SetPositionAndRotationSafe(GetAvatarPosition(), GetAvatarRotation());
        return;
    }
    if (SupportsOnAnimatorMove())
    {
        MessageData none;
        GetGameObject().SendMessageAny(kAnimatorMove, none);
    }
    else if (!m_ApplyRootMotion || !HasRootMotionInternal())
        applyRootCurves();
    else
        ApplyBuiltinRootMotion();
    // The next evaluation starts wherever scripts or physics left the object;
    // a callback may have cleared the data set meanwhile.
    if (set.m_AvatarMemory != nullptr)
    {
        SetAvatarPosition(transform.GetPosition());
        SetAvatarRotation(transform.GetRotation());
    }
}

void Animator::ApplyBuiltinRootMotion()
{
    ProfilerScope sample(gApplyRootMotion, this);
    RootMotionData motion;
    motion.deltaPosition = m_DeltaPosition;
    motion.targetRotation = GetAvatarRotation();
    motion.gravityWeight = GetGravityWeight();
    motion.didApply = 0;
    MessageData data;
    data.SetData(&motion, kAnimatorMoveParameter);
    GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, data);
    if (!motion.didApply)
        GetGameObject().GetTransform().SetPositionAndRotationSafe(GetAvatarPosition(), motion.targetRotation);
}

void Animator::ApplyOnAnimatorIK(int layer)
{
    if ((GetGameObject().GetSupportedMessages() & kSupportsAnimatorIK) == 0)
        return;
    MessageData data;
    data.SetData(layer, kIntParameter);
    GetGameObject().SendMessageAny(kAnimatorIK, data);
}
