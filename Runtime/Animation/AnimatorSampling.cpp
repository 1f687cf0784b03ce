// One clip's pose at one time on the Animator's hierarchy, outside the frame
// passes: a throw-away controller that plays only that clip is built into
// the sampling data set's arena, evaluated once and written. The evaluation
// data set of the frame passes is left as it is; the arena is thrown away
// whole by the next Sample or when the data set is cleared.
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/animation/AvatarEvaluate.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/animation/BlendTree.h"
#include "Runtime/kinemar/animation/ClipMuscleEvaluation.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/human/HumanRetarget.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

using namespace kinemar;
using namespace kinemar::animation;
namespace Bindings = TovixEngine::Animation;

namespace
{
ProfilerInformation gSample("Animator.Sample", kProfilerAnimation);

// One layer, one state machine, one looping state playing the clip; null
// when the arena gives nothing.
ControllerConstant* BuildClipController(std::uint32_t clipID, memory::Allocator& alloc)
{
    // The early returns free nothing: whatever was already built stays in the arena until that is
    // reset as a whole.
    BlendTreeConstant* tree = CreateBlendTreeConstant(clipID, alloc);
    if (tree == nullptr)
        return nullptr;
    statemachine::StateConstant* state =
        statemachine::CreateStateConstant(nullptr, 0, 1.0f, true, false, 0.0f, &tree, 1, clipID, clipID, 0, true, alloc);
    if (state == nullptr)
        return nullptr;
    statemachine::StateMachineConstant* machine =
        statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, alloc);
    LayerConstant* layer = CreateLayerConstant(0, 0, alloc);
    ValueArrayConstant* parameters = CreateValueArrayConstant(nullptr, 0, alloc);
    // A value array needs its constant, so a failed constant gives null defaults; the joint test
    // below therefore covers parameters without naming it.
    ValueArray* defaults = parameters != nullptr ? CreateValueArray(parameters, alloc) : nullptr;
    if (machine == nullptr || layer == nullptr || defaults == nullptr)
        return nullptr;
    // The full mask keeps the only layer from leaving out any part of the human body.
    layer->m_BodyMask = human::FullBodyMask();
    return CreateControllerConstant(1, &layer, 1, &machine, parameters, defaults, alloc);
}

// Gathers the null tests for the records that the humanoid steps of Sample use, so those steps can
// rely on one flag. m_HumanPoseBaseOutput is not among them and is tested where it is needed.
bool IsHumanoid(const Animator::KinemarDataSet& set)
{
    return set.m_AvatarConstant != nullptr && set.m_AvatarConstant->IsHuman() && set.m_AvatarOutput != nullptr &&
           set.m_AvatarOutput->m_HumanPoseOutput != nullptr && set.m_AvatarOutput->m_SkeletonPoseOutput != nullptr &&
           set.m_AvatarWorkspace != nullptr && set.m_AvatarWorkspace->m_HumanSkeletonPoseA != nullptr;
}
} // namespace

// Returns true only when the clip was evaluated and its values were written. False does not mean
// an untouched hierarchy, since a humanoid may have been given its default pose.
bool Animator::Sample(AnimationClip& clip, float time)
{
    ProfilerScope sample(gSample, this);
    // Refused before the reset, so the previous sample survives and GetMuscleValue can still read
    // it.
    if (!clip.IsAnimatorMotion())
        return false;
    // Everything below is allocated from this arena. Pointers into an earlier sample must not be
    // kept across this call.
    m_SamplingDataSet.Reset();
    memory::Allocator& alloc = m_SamplingDataSet.m_Allocator;
    KinemarDataSet& set = m_SamplingDataSet.m_DataSet;
    Avatar* avatar = m_Avatar;
    // Without an avatar the setup still runs, with a null asset; the test that follows decides
    // whether there is enough to go on.
    SetupAvatarKinemarDataSet(avatar != nullptr ? avatar->GetAsset() : nullptr, alloc, set);
    if (set.m_AvatarMemory == nullptr || set.m_AvatarInput == nullptr || set.m_AvatarOutput == nullptr ||
        set.m_AvatarWorkspace == nullptr)
        return false;

    // The CRC-32 of the clip's name serves as the clip id throughout the small controller.
    ControllerConstant* controller = BuildClipController(processCRC32(clip.GetName()), alloc);
    // The list holds just this clip, which is why index 0 is used below for its memory and its
    // bindings.
    Bindings::AnimationClipVector clips(1, PPtr<AnimationClip>(&clip));
    Bindings::AnimationSetBindings* bindings =
        controller != nullptr ? Bindings::CreateAnimationSetBindings(controller, clips, alloc) : nullptr;
    if (bindings == nullptr)
        return false;
    // Has to follow the avatar setup, because the controller's memory and workspace hang from the
    // avatar records tested above.
    SetupControllerKinemarDataSet(controller, bindings, alloc, set);
    if (set.m_GenericBindingConstant == nullptr || set.m_AvatarMemory->m_ControllerMemory.IsNull() ||
        set.m_AnimationSetMemory == nullptr || set.m_AvatarWorkspace->m_ControllerWorkspace == nullptr ||
        set.m_AvatarOutput->m_DynamicValuesOutput == nullptr)
        return false;

    const bool human = IsHumanoid(set);
    Transform& own = GetGameObject().GetTransform();
    const Bindings::AvatarBindingConstant* avatarBindings = set.m_AvatarBindingConstant;
    AvatarOutput& output = *set.m_AvatarOutput;
    const ClipMuscleConstant* muscle = clip.GetRuntimeAsset();
    AnimationSetMemory& setMemory = *set.m_AnimationSetMemory;
    // The order matters: the clip count is tested before element 0 of the clip memory is read.
    if (muscle == nullptr || muscle->m_Clip.IsNull() || setMemory.m_ClipCount == 0 ||
        setMemory.m_ClipMemory[0] == nullptr || setMemory.m_ClipOutput == nullptr)
    {
        // Nothing to evaluate: a humanoid still takes its default pose.
        if (human)
        {
            const human::HumanPose rest;
            human::RetargetTo(set.m_AvatarConstant->m_Human.Get(), &rest, nullptr, math::xform(),
                              output.m_HumanPoseOutput, set.m_AvatarWorkspace->m_HumanSkeletonPoseA,
                              set.m_AvatarWorkspace->m_HumanSkeletonPoseB);
            // Same order as on the main path: first the pose, then EvaluateAvatarEnd, and only
            // then is the skeleton pose written to the transforms.
            EvaluateAvatarEnd(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                              set.m_AvatarWorkspace);
            if (avatarBindings != nullptr)
                Bindings::SetHumanTransformPropertyValues(*avatarBindings, *output.m_SkeletonPoseOutput);
            Bindings::SetTransformPropertyApplyMainThread(own, set.m_GenericBindingConstant, avatarBindings);
        }
        return false;
    }

    const AnimationSet& animationSet = *bindings->animationSet;
    ClipOutput& clipOutput = *setMemory.m_ClipOutput;
    ClipInput input;
    // The time goes in as given, with no wrapping or clamping here. The clip is evaluated directly
    // and the state machine is not stepped, so the state's looping plays no part in this call.
    input.m_Time = time;
    EvaluateClip(*muscle->m_Clip, input, *setMemory.m_ClipMemory[0], clipOutput);
    ControllerWorkspace& workspace = *set.m_AvatarWorkspace->m_ControllerWorkspace;
    // Reset to false before ValuesFromClip receives it, so that no entry set earlier counts for
    // this clip.
    SetValueMask(workspace.m_ClipMask, false);
    const ControllerBindingConstant* binding = set.m_GenericBindingConstant->controllerBindingConstant;
    ValuesFromClip(binding->m_DynamicValuesDefault, *muscle, clipOutput, animationSet.m_ClipConstant[0].m_Bindings,
                   animationSet.m_IntegerRemapStride, output.m_DynamicValuesOutput, workspace.m_ClipMask);
    if (human && output.m_HumanPoseBaseOutput != nullptr)
    {
        // The clip's muscle values go to the base pose first and are then copied, so both poses
        // are equal when the retarget step starts.
        GetHumanPose(*muscle, clipOutput.m_Values, *output.m_HumanPoseBaseOutput);
        *output.m_HumanPoseOutput = *output.m_HumanPoseBaseOutput;
        EvaluateAvatarRetarget(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                               set.m_AvatarWorkspace, controller);
        EvaluateAvatarEnd(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                          set.m_AvatarWorkspace);
    }
    const ControllerMemory& controllerMemory = *set.m_AvatarMemory->m_ControllerMemory;
    // The target is the sampling set's own controller memory. GetValue reads the evaluation data
    // set, so a sample does not change the parameters that scripts see.
    ValueArrayCopy(binding->m_DynamicValuesConstant, output.m_DynamicValuesOutput, controller->m_Values.Get(),
                   controllerMemory.m_Values.Get(), animationSet.m_ParameterCurveIndexArray);

    if (human && avatarBindings != nullptr)
        Bindings::SetHumanTransformPropertyValues(*avatarBindings, *output.m_SkeletonPoseOutput);
    const Bindings::AnimatorGenericBindingConstant& generic = *set.m_GenericBindingConstant;
    Bindings::SetGenericTransformPropertyValues(generic, *output.m_DynamicValuesOutput, nullptr);
    // Called once, after both the human and the generic transform values have been handed over; a
    // transform write added later belongs above this line.
    Bindings::SetTransformPropertyApplyMainThread(own, &generic, avatarBindings);
    // Float and object reference properties are no part of the transform step and follow it.
    Bindings::SetGenericFloatPropertyValues(generic, *output.m_DynamicValuesOutput);
    Bindings::SetGenericPPtrPropertyValues(generic, *output.m_DynamicValuesOutput);
    return true;
}
