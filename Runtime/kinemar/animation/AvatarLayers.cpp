// The state machine pass and the layer pass: every layer blends the clips of
// its current and next state into slots, the slots into the layer result,
// and the layer into the output values, root motion and human poses.
#include "Runtime/kinemar/animation/AvatarEvaluate.h"

#include "Runtime/kinemar/animation/ClipMuscleEvaluation.h"

#include <cmath>

namespace kinemar
{
namespace animation
{
namespace
{
// Marks a pass that reads the state machines' clip-table offsets.
struct EvaluationPassScope
{
    EvaluationPassScope() { BeginEvaluationPass(); }
    // Tying the end to the destructor closes the pass on early returns too, such as the one in
    // EvaluateAvatarSM when the controller memory or workspace is missing.
    ~EvaluationPassScope() { EndEvaluationPass(); }
};

float Length3(const math::float4& v)
{
    return std::sqrt(math::dot3(v, v));
}

// The weight is not clamped: 0 gives a, 1 gives b, and a weight outside that range extrapolates.
// The pivot code therefore clamps its weight before storing it.
math::float4 Lerp(const math::float4& a, const math::float4& b, float w)
{
    return a + (b - a) * w;
}

// Null stands for "no leaves" and covers both a motion set beyond the output's count and a node
// without a layer array. Test the result before reading it.
const statemachine::BlendNodeLayer* NodeLayer(const statemachine::StateMachineOutput& output,
                                              const statemachine::BlendNode& node, std::uint32_t motionSet)
{
    return motionSet < output.m_MotionSetCount && node.m_BlendNodeLayer != nullptr ? &node.m_BlendNodeLayer[motionSet]
                                                                                  : nullptr;
}

// EvaluateOneLayer asks this before it splits the weight of a transition, because a node without
// leaves fills no slot and its share would be lost.
bool HasLeaves(const statemachine::StateMachineOutput& output, const statemachine::BlendNode& node,
               std::uint32_t motionSet)
{
    const statemachine::BlendNodeLayer* layer = NodeLayer(output, node, motionSet);
    return layer != nullptr && layer->m_OutputCount > 0;
}

// The fastest linear and angular speed of each foot over the slots: the
// goal after this frame's motion against the foot of the previous time.
void UpdateFootSpeeds(const BlendingState<true>& slots, std::uint32_t count, float dt, AvatarWorkspace* workspace)
{
    // Speeds are magnitudes, so playing backwards must not turn them negative. The step must not
    // be 0 because it divides below; EvaluateOneLayer skips the call in that case.
    const float step = std::fabs(dt);
    for (std::uint32_t c = 0; c < count; ++c)
    {
        const MotionOutput& motion = *slots.m_MotionBlending[c];
        const human::HumanPose& pose = *slots.m_HumanPoseBlending[c];
        const math::xform* previous[2] = {&motion.m_PrevLeftFootX, &motion.m_PrevRightFootX};
        // These point into the workspace, so the maximum runs over the slots of every layer until
        // EvaluateAvatarLayers resets it. Index 0 is the left foot and 1 the right, matching the
        // goal array.
        float* speedT[2] = {&workspace->m_LeftFootSpeedT, &workspace->m_RightFootSpeedT};
        float* speedQ[2] = {&workspace->m_LeftFootSpeedQ, &workspace->m_RightFootSpeedQ};
        for (int side = 0; side < 2; ++side)
        {
            const math::xform& goal = pose.m_GoalArray[side].m_X;
            const math::xform& foot = *previous[side];
            const math::xform& dx = motion.m_DX;
            // Carrying the goal through the frame's motion puts it in the same space as the
            // previous foot, so a planted foot reads as still. If the root moves 0.1 along z while
            // the foot's z relative to it goes from 0.1 to 0, p.z is 0.1 and the distance is 0.
            const math::float4 p = dx.t + math::quatMulVec(dx.q, dx.s * goal.t);
            // The offset is expressed in the previous foot's own frame. The rotation leaves its
            // length alone, while the reciprocal scale takes the foot's scale out of the speed.
            const math::float4 local = math::quatMulVec(math::quatConj(foot.q), p - foot.t) * math::rcp(foot.s);
            const float t = Length3(local) / step;
            const math::float4 g = math::normalize(math::quatMul(dx.q, goal.q));
            // The rotation from the previous foot to the moved goal; normalizing keeps rounding in
            // the products from leaking into the angle.
            const math::float4 r = math::normalize(math::quatMul(math::quatConj(foot.q), g));
            const float q = Length3(QuaternionAngles(r)) / step;
            *speedT[side] = t > *speedT[side] ? t : *speedT[side];
            *speedQ[side] = q > *speedQ[side] ? q : *speedQ[side];
        }
    }
}
} // namespace

// Runs each state machine once, however many layers share it. The layers are first scanned to
// collect the machine's timing weights and its jump request; the outputs stay in the controller
// workspace, where EvaluateAvatarLayers reads them.
void EvaluateAvatarSM(const AvatarConstant*, const AvatarInput* input, AvatarOutput*, AvatarMemory* memory,
                      AvatarWorkspace* workspace, const ControllerConstant* controller, const AnimationSet* set)
{
    if (controller == nullptr)
        return;
    EvaluationPassScope pass;
    ControllerMemory* controllerMemory = memory->m_ControllerMemory.Get();
    ControllerWorkspace* controllerWorkspace = workspace->m_ControllerWorkspace;
    if (controllerMemory == nullptr || controllerWorkspace == nullptr)
        return;
    // Cleared ahead of the loop because each machine only ORs its own flags into it.
    workspace->m_IKOnFeet = false;
    ValueArray* parameters = controllerMemory->m_Values.Get();
    bool* consumed = controllerWorkspace->m_TriggerConsumedArray;
    // The array is shared by all machines of the frame and indexed like the bool parameters, so it
    // is cleared once here and not per machine.
    for (std::uint32_t i = 0; consumed != nullptr && i < parameters->m_BoolCount; ++i)
        consumed[i] = false;
    float* timing = controllerWorkspace->m_MotionSetWeightArray;
    // Index i is used on the memory, the workspace and the constant alike, so the smallest of the
    // three counts limits the loop.
    const std::uint32_t machines = controllerMemory->m_StateMachineCount < controllerWorkspace->m_StateMachineCount
                                       ? controllerMemory->m_StateMachineCount
                                       : controllerWorkspace->m_StateMachineCount;
    for (std::uint32_t i = 0; i < machines && i < controller->m_StateMachineCount; ++i)
    {
        const statemachine::StateMachineConstant* stateMachine = controller->m_StateMachineArray[i].Get();
        if (stateMachine == nullptr)
            continue;
        // Reset for each machine, so that a request meant for one machine cannot reach the next.
        // It stays null unless a layer plays motion set 0 of this machine.
        statemachine::GotoStateInfo* jump = nullptr;
        for (std::uint32_t j = 0; j < controller->m_LayerCount; ++j)
        {
            const LayerConstant& layer = *controller->m_LayerArray[j];
            const std::uint32_t k = layer.m_StateMachineMotionSetIndex;
            if (layer.m_StateMachineIndex != i || k >= stateMachine->m_MotionSetCount)
                continue;
            // The layer on motion set 0 leads: its jump request drives the machine and its timing
            // weight is 1. A synced layer counts towards timing only if it is flagged to, for
            // example with 0.4 when its layer weight is 0.4, and otherwise with 0.
            if (k == 0)
            {
                jump = input->m_GotoStateInfos != nullptr ? &input->m_GotoStateInfos[j] : nullptr;
                timing[0] = 1.0f;
            }
            else
                timing[k] = layer.m_SyncedLayerAffectsTiming ? controllerMemory->m_LayerWeights[j] : 0.0f;
        }
        statemachine::StateMachineInput machineInput;
        machineInput.m_DeltaTime = input->m_DeltaTime;
        machineInput.m_Values = parameters;
        machineInput.m_MotionSetTimingWeightArray = timing;
        machineInput.m_GotoStateInfo = jump;
        statemachine::StateMachineOutput& output = *controllerWorkspace->m_StateMachineOutput[i];
        statemachine::StateMachineWorkspace& machineWorkspace = *controllerWorkspace->m_StateMachineWorkspace[i];
        machineWorkspace.m_ValuesConstant = controller->m_Values.Get();
        machineWorkspace.m_TriggerConsumedArray = consumed;
        statemachine::EvaluateStateMachine(*stateMachine, machineInput, output,
                                           *controllerMemory->m_StateMachineMemory[i], machineWorkspace, set);
        // One node with foot IK, in any machine and on either side of a transition, turns it on
        // for the whole instance.
        workspace->m_IKOnFeet = workspace->m_IKOnFeet || output.m_SourceNode.m_IKOnFeet ||
                                output.m_DestinationNode.m_IKOnFeet;
    }
    // A trigger stays set for every state machine of the frame, then resets.
    for (std::uint32_t i = 0; consumed != nullptr && i < parameters->m_BoolCount; ++i)
        if (consumed[i])
            parameters->m_BoolValues[i] = false;
}

// Each usable leaf goes through the same steps: root motion, curve sampling, start and stop
// values, human pose or root-motion adjustment, additive and loop correction, then weight and clip
// record. slot is shared between the source and destination calls of a layer and moves on only
// after a leaf is complete.
void EvaluateBlendNode(const ControllerBindingConstant* binding, const AvatarInput* input, int layerIndex,
                       bool additive, bool source, std::uint32_t& slot, ControllerMemory*, AvatarWorkspace* workspace,
                       AvatarOutput* output, AnimationSetMemory* setMemory, float* slotWeights, float nodeWeight)
{
    const ControllerConstant* controller = binding->m_Controller;
    const LayerConstant& layer = *controller->m_LayerArray[layerIndex];
    // Must come before the lookup below, which uses the index on the output array unchecked.
    if (layer.m_StateMachineIndex == kNoStateMachine)
        return;
    ControllerWorkspace* controllerWorkspace = workspace->m_ControllerWorkspace;
    const statemachine::StateMachineOutput& machineOutput =
        *controllerWorkspace->m_StateMachineOutput[layer.m_StateMachineIndex];
    const statemachine::BlendNode& node = source ? machineOutput.m_SourceNode : machineOutput.m_DestinationNode;
    const statemachine::BlendNodeLayer* leaves = NodeLayer(machineOutput, node, layer.m_StateMachineMotionSetIndex);
    if (leaves == nullptr || leaves->m_OutputCount == 0)
        return;

    const AvatarConstant* avatar = binding->m_Avatar;
    const AnimationSet* set = binding->m_AnimationSet;
    const bool human = avatar->IsHuman();
    const bool rootMotion = avatar->HasRootMotion();
    const bool needsMotion = human || rootMotion;
    BlendingState<true>& slots = *controllerWorkspace->m_BlendingState;
    // Capacity of the clip record array over all layers: 4 blended clips and 3 layers give 12
    // records.
    const std::uint32_t clipRecords = set->m_MaxBlendState * controller->m_LayerCount;
    ClipOutput& clipOutput = *setMemory->m_ClipOutput;
    // Leaves beyond the slot capacity are dropped; the weights already stored are not rescaled
    // here.
    for (std::uint32_t j = 0; j < leaves->m_OutputCount && slot < slots.m_Size; ++j)
    {
        const std::uint32_t entryIndex = leaves->m_OutputIndexArray[j];
        // The index is used on both the set and the per-instance clip memory, so both counts bound
        // it. A leaf skipped here or below uses up no slot, which keeps the filled slots
        // contiguous.
        if (entryIndex >= set->m_ClipCount || entryIndex >= setMemory->m_ClipCount)
            continue;
        const AnimationSetClip& entry = set->m_ClipConstant[entryIndex];
        const ClipMuscleConstant* clip = entry.m_Clip;
        ClipMemory* clipMemory = setMemory->m_ClipMemory[entryIndex];
        if (clip == nullptr || clipMemory == nullptr || clip->m_Clip.IsNull())
            continue;
        const bool reverse = leaves->m_ReverseArray[j];
        ClipMuscleInput muscleInput;
        muscleInput.m_Time = node.m_CurrentTime;
        muscleInput.m_PreviousTime = node.m_PreviousTime;
        // Neutral target values for the motion evaluation that follows; the humanoid branch puts
        // in the requested target before it calls EvaluateClipMuscle.
        muscleInput.m_TargetIndex = 0;
        muscleInput.m_TargetTime = 1.0f;
        muscleInput.m_Reverse = reverse;
        muscleInput.m_Mirror = leaves->m_MirrorArray[j];
        muscleInput.m_CycleOffset = leaves->m_CycleOffsetArray[j];
        MotionOutput* motion = needsMotion ? slots.m_MotionBlending[slot] : nullptr;
        if (motion != nullptr)
        {
            if (human)
                EvaluateClipMusclePrevTime(*clip, muscleInput, *motion, *clipMemory);
            else
                EvaluateClipRootMotionDeltaX(*clip, muscleInput, *motion, *clipMemory);
        }
        // An output is passed for layer 0 only. Its first slot is then decoded straight into the
        // final array, and BlendDynamicStates looks for slot 0 in the same place, so the two
        // choices have to stay in step.
        ValueArray* values = output != nullptr && slot == 0 ? output->m_DynamicValuesOutput
                                                            : slots.m_DynamicValuesBlending[slot];
        float cyclePosition = 0.0f, cycle = 0.0f;
        ClipInput clipInput;
        // The clip's and the leaf's cycle offsets add up for sampling. cyclePosition is kept
        // because the loop correction further down needs it.
        clipInput.m_Time = ComputeClipTime(node.m_CurrentTime, clip->m_StartTime, clip->m_StopTime,
                                           clip->m_CycleOffset + leaves->m_CycleOffsetArray[j], clip->m_LoopTime,
                                           reverse, cyclePosition, cycle);
        // clipOutput is one scratch buffer for all leaves. Whatever is needed from it must be
        // taken before the next iteration overwrites it.
        EvaluateClip(*clip->m_Clip, clipInput, *clipMemory, clipOutput);
        ValuesFromClip(binding->m_DynamicValuesDefault, *clip, clipOutput, entry.m_Bindings, set->m_IntegerRemapStride,
                       values, controllerWorkspace->m_ClipMask);
        // The clip mask describes this clip alone, while the layer mask gathers the union: clips
        // flagging values 0, 1 and 1, 2 leave 0, 1 and 2 flagged.
        OrValueMask(controllerWorkspace->m_LayerMask, controllerWorkspace->m_ClipMask);
        const bool loopBlend = clip->m_LoopTime && clip->m_LoopBlend;
        // Additive clips need the start values, loop blending needs start and stop. This has to
        // follow ValuesFromClip, whose mask selects the values to fetch.
        if (additive || loopBlend)
            DeltasFromClip(*clip, entry.m_Bindings, controllerWorkspace->m_ClipMask, controllerWorkspace->m_ValuesStart,
                           controllerWorkspace->m_ValuesStop);
        // Placed after the start and stop values are fetched and before they are used:
        // ComputeRootMotion adjusts those two arrays along with the clip's values, so the
        // corrections below work on matching data.
        if (motion != nullptr)
        {
            if (human)
            {
                human::HumanPose& pose = *slots.m_HumanPoseBlending[slot];
                // Limits the requested index to 0 through 5, so -1 becomes 0 and 7 becomes 5.
                muscleInput.m_TargetIndex = input->m_TargetIndex < 0 ? 0 : (input->m_TargetIndex > 5 ? 5 : input->m_TargetIndex);
                muscleInput.m_TargetTime = input->m_TargetTime;
                EvaluateClipMuscle(*clip, muscleInput, clipOutput.m_Values, *motion, pose, *clipMemory);
                if (additive && workspace->m_AdditiveReferencePose != nullptr)
                {
                    // The slot becomes its difference from the clip's start.
                    human::HumanPose& reference = *workspace->m_AdditiveReferencePose;
                    GetHumanPose(*clip, clip->m_ValueArrayDelta.Get(), reference);
                    if (clip->m_Mirror)
                        human::HumanPoseMirror(reference, reference);
                    // The clip's motion is folded into the pose root before subtracting, so the
                    // difference already holds it. The motion output is cleared afterwards, or the
                    // same movement would count twice.
                    pose.m_RootX = math::xformMul(motion->m_MotionX, pose.m_RootX);
                    human::HumanPoseSub(pose, pose, reference);
                    // Goals are absolute placements, so an additive slot resets them to identity.
                    for (human::HumanGoal& goal : pose.m_GoalArray)
                        goal.m_X = math::xform();
                    MotionOutputClear(motion);
                }
            }
            else if (additive)
                MotionOutputClear(motion);
            else
                ComputeRootMotion(binding, motion, values, workspace);
            // The curve is used only if the set has one (not -1) and this clip animates it;
            // otherwise the clip's loop setting decides between 1 and 0. It is read after the
            // motion was cleared, which could wipe the result, and before the subtraction below,
            // which would turn the value into a difference.
            const std::int32_t gravity = set->m_GravityWeightIndex;
            if (gravity != -1 && std::uint32_t(gravity) < values->m_FloatCount &&
                controllerWorkspace->m_ClipMask->m_FloatValues[gravity])
                motion->m_GravityWeight = values->m_FloatValues[gravity];
            else
                motion->m_GravityWeight = clip->m_LoopBlendPositionY ? 1.0f : 0.0f;
        }
        // Leaves the change since the clip's start: a value that starts at 10 and is now 12
        // becomes 2.
        if (additive)
            ValueArraySub(controllerWorkspace->m_ValuesStart, values, controllerWorkspace->m_ClipMask);
        if (loopBlend)
            ValueArrayLoop(controllerWorkspace->m_ValuesStart, controllerWorkspace->m_ValuesStop, values,
                           cyclePosition, controllerWorkspace->m_ClipMask);
        // The leaf's share of its node times the node's share of the layer: 0.5 in a node of
        // weight 0.6 gives 0.3. The layer's own weight is not included.
        slotWeights[slot] = leaves->m_OutputBlendArray[j] * nodeWeight;
        // When the array is full only the record is lost; the slot itself still takes part in the
        // blend.
        if (controllerWorkspace->m_BlendingClipCount < clipRecords)
        {
            BlendingClip& record = controllerWorkspace->m_BlendingClipArray[controllerWorkspace->m_BlendingClipCount++];
            float previousPosition = 0.0f, previousCycle = 0.0f;
            record.m_ClipIndex = entry.m_ClipIndex;
            record.m_LayerIndex = layerIndex;
            record.m_Weight = slotWeights[slot];
            // The leaf's own cycle offset shifts the sampling, not the
            // previous time that events are fired from.
            record.m_PrevTime = ComputeClipTime(node.m_PreviousTime, clip->m_StartTime, clip->m_StopTime,
                                                clip->m_CycleOffset, clip->m_LoopTime, reverse, previousPosition,
                                                previousCycle);
            record.m_Time = clipInput.m_Time;
            record.m_Reverse = reverse;
        }
        ++slot;
    }
}

// Fills the shared slots from the source, or from the stored blend after an interruption, then
// from the destination, and blends them into layerResult. The slots and masks are reused by the
// next layer, so layers must run one after another. The layer's state machine index must be valid;
// EvaluateAvatarLayers checks it.
std::uint32_t EvaluateOneLayer(const ControllerBindingConstant* binding, const AvatarInput* input, int layerIndex,
                               BlendingState<false>* layerResult, AvatarMemory* memory, AvatarWorkspace* workspace,
                               AvatarOutput* output, AnimationSetMemory* setMemory, bool& valuesInOutput)
{
    const ControllerConstant* controller = binding->m_Controller;
    const LayerConstant& layer = *controller->m_LayerArray[layerIndex];
    ControllerMemory* controllerMemory = memory->m_ControllerMemory.Get();
    ControllerWorkspace* controllerWorkspace = workspace->m_ControllerWorkspace;
    const std::uint32_t k = layer.m_StateMachineMotionSetIndex;
    const statemachine::StateMachineMemory& machineMemory =
        *controllerMemory->m_StateMachineMemory[layer.m_StateMachineIndex];
    const statemachine::StateMachineOutput& machineOutput =
        *controllerWorkspace->m_StateMachineOutput[layer.m_StateMachineIndex];
    // Kept in the instance's memory per layer, unlike the slots, because it has to survive from
    // one frame to the next.
    BlendingState<false>& snapshot = controllerMemory->m_InteruptedTransitionsBlendingStateArray[layerIndex];
    BlendingState<true>& slots = *controllerWorkspace->m_BlendingState;
    const AvatarConstant* avatar = binding->m_Avatar;
    const bool human = avatar->IsHuman();
    const bool rootMotion = avatar->HasRootMotion();
    const bool needsMotion = human || rootMotion;
    const bool additive = layer.IsAdditive();
    const float transitionWeight = machineOutput.m_TransitionWeight;
    float* weights = slots.m_BlendFactor;

    std::uint32_t count = 0;
    // EvaluateBlendNode only ORs flags in, so flags of the previous layer would otherwise remain.
    SetValueMask(controllerWorkspace->m_LayerMask, false);
    const bool interrupted = machineMemory.m_InInterruptedTransition;
    if (interrupted && slots.m_Size > 0)
    {
        // Slot 0 is the frozen blend the interrupted transition left.
        weights[0] = 1.0f - transitionWeight;
        ValueArrayCopy(snapshot.m_DynamicValuesBlending.Get(), slots.m_DynamicValuesBlending[0]);
        // Layer 0 blends slot 0 from the output's value array.
        if (output != nullptr && output->m_DynamicValuesOutput != nullptr)
            ValueArrayCopy(snapshot.m_DynamicValuesBlending.Get(), output->m_DynamicValuesOutput);
        CopyValueMask(controllerWorkspace->m_ClipMask, snapshot.m_DynamicValuesBlendingMask.Get());
        if (needsMotion)
            MotionOutputCopy(slots.m_MotionBlending[0], snapshot.m_MotionBlending.Get(), rootMotion, human,
                             layer.m_BodyMask);
        if (human)
            human::HumanPoseCopy(*slots.m_HumanPoseBlending[0], *snapshot.m_HumanPoseBlending, false);
        // Destination leaves now start at slot 1, so EvaluateBlendNode does not decode over the
        // stored values just placed in slot 0 and in the output array.
        count = 1;
    }
    else
    {
        // At a transition weight of 0.3 the source gets 0.7 and the destination 0.3. If the
        // destination has no leaves in this motion set, the source keeps the full 1 and does not
        // fade towards nothing.
        const float sourceWeight =
            HasLeaves(machineOutput, machineOutput.m_DestinationNode, k) ? 1.0f - transitionWeight : 1.0f;
        EvaluateBlendNode(binding, input, layerIndex, additive, true, count, controllerMemory, workspace, output,
                          setMemory, weights, sourceWeight);
    }
    // An interrupted transition counts as having a source even if the source node has no leaves,
    // since slot 0 already holds 1 - transitionWeight.
    const float destinationWeight =
        HasLeaves(machineOutput, machineOutput.m_SourceNode, k) || interrupted ? transitionWeight : 1.0f;
    EvaluateBlendNode(binding, input, layerIndex, additive, false, count, controllerMemory, workspace, output,
                      setMemory, weights, destinationWeight);

    // While a transition runs, the blends also receive the snapshot as a target, the place slot 0
    // is filled from if the transition is interrupted. Outside a transition null is passed.
    const bool inTransition = machineMemory.m_InTransition;
    valuesInOutput = BlendDynamicStates(
        binding->m_DynamicValuesDefault, controllerWorkspace->m_LayerMask, slots.m_DynamicValuesBlending, weights, count,
        layerResult->m_DynamicValuesBlending.Get(), inTransition ? snapshot.m_DynamicValuesBlending.Get() : nullptr,
        inTransition ? snapshot.m_DynamicValuesBlendingMask.Get() : nullptr, output, additive);
    if (needsMotion && !layerResult->m_MotionBlending.IsNull())
        BlendMotionStates(slots.m_MotionBlending, weights, count, layerResult->m_MotionBlending.Get(),
                          inTransition ? snapshot.m_MotionBlending.Get() : nullptr, rootMotion, human,
                          layer.m_BodyMask);
    if (human && !layerResult->m_HumanPoseBlending.IsNull())
    {
        BlendHumanStates(slots.m_HumanPoseBlending, weights, count, layerResult->m_HumanPoseBlending.Get(),
                         inTransition ? snapshot.m_HumanPoseBlending.Get() : nullptr);
        // A zero step has no speed and would divide by zero; the speeds then keep their values.
        if (input->m_DeltaTime != 0.0f)
            UpdateFootSpeeds(slots, count, input->m_DeltaTime, workspace);
    }
    return count;
}

// Needs the state machine outputs of this frame, so EvaluateAvatarSM comes first. Layers are
// applied in index order onto the same output, then unwritten values get their defaults, animated
// parameters are copied back, and a humanoid's root motion is corrected by its feet pivot.
void EvaluateAvatarLayers(const ControllerBindingConstant* binding, const AvatarInput* input, AvatarOutput* output,
                          AvatarMemory* memory, AvatarWorkspace* workspace, AnimationSetMemory* setMemory)
{
    EvaluationPassScope pass;
    const AvatarConstant* avatar = binding->m_Avatar;
    const bool human = avatar->IsHuman();
    const bool rootMotion = avatar->HasRootMotion();
    const bool needsMotion = human || rootMotion;
    ControllerWorkspace* controllerWorkspace = workspace->m_ControllerWorkspace;
    ControllerMemory* controllerMemory = memory->m_ControllerMemory.Get();
    MotionOutput* motion = needsMotion ? output->m_MotionOutput : nullptr;
    if (controllerWorkspace != nullptr)
    {
        // Every value starts as unwritten; layers clear the flags of what they write, and the
        // flags still set after the loop select the values that get defaults.
        SetValueMask(controllerWorkspace->m_UnwrittenMask, true);
        // Reset once per frame and not per layer, because the records of all layers are appended
        // to one array.
        controllerWorkspace->m_BlendingClipCount = 0;
    }
    if (motion != nullptr)
        MotionOutputClear(motion);
    if (human)
    {
        workspace->m_LeftFootSpeedT = 0.0f;
        workspace->m_LeftFootSpeedQ = 0.0f;
        workspace->m_RightFootSpeedT = 0.0f;
        workspace->m_RightFootSpeedQ = 0.0f;
    }

    const ControllerConstant* controller = binding->m_Controller;
    const AnimationSet* set = binding->m_AnimationSet;
    // If any part is missing, the value array is left as it was and the motion output stays
    // cleared.
    const bool layersRun = controller != nullptr && controllerMemory != nullptr &&
                           controllerMemory->m_StateMachineCount > 0 && controllerWorkspace != nullptr &&
                           setMemory != nullptr && output->m_DynamicValuesOutput != nullptr;
    if (layersRun)
    {
        BlendingState<false>& result = controllerWorkspace->m_LayerBlendingState;
        ValueArray* values = output->m_DynamicValuesOutput;
        for (std::uint32_t i = 0; i < controller->m_LayerCount; ++i)
        {
            const LayerConstant& layer = *controller->m_LayerArray[i];
            if (layer.m_StateMachineIndex == kNoStateMachine ||
                layer.m_StateMachineIndex >= controllerMemory->m_StateMachineCount)
                continue;
            const statemachine::StateMachineMemory& machineMemory =
                *controllerMemory->m_StateMachineMemory[layer.m_StateMachineIndex];
            const std::uint32_t k = layer.m_StateMachineMotionSetIndex;
            // A motion set the machine does not have gives 0, which mutes the layer unless it is
            // layer 0.
            const float autoWeight =
                k < machineMemory.m_MotionSetCount ? machineMemory.m_MotionSetAutoWeightArray[k] : 0.0f;
            // Layer 0 is the base and ignores its stored weight. For the others both factors
            // apply: a layer weight of 0.8 with an automatic weight of 0.5 gives 0.4.
            const float weight = i == 0 ? 1.0f : controllerMemory->m_LayerWeights[i] * autoWeight;
            bool valuesInOutput = false;
            const std::uint32_t count = EvaluateOneLayer(binding, input, int(i), &result, memory, workspace,
                                                         i == 0 ? output : nullptr, setMemory, valuesInOutput);
            // Applied after the evaluation, which rebuilds the layer mask from the clips; an
            // earlier restriction would be cleared.
            if (set->m_LayerMaskArray != nullptr && set->m_LayerMaskArray[i] != nullptr)
                AndValueMask(controllerWorkspace->m_LayerMask, set->m_LayerMaskArray[i]);
            if (!valuesInOutput)
                ValueArrayAdd(binding->m_DynamicValuesDefault, result.m_DynamicValuesBlending.Get(),
                              controllerWorkspace->m_LayerMask, weight, layer.IsAdditive(), values,
                              controllerWorkspace->m_UnwrittenMask);
            else
            {
                // A clip decoded in place may have written values that the layer's mask excludes.
                // Inverting the layer mask marks those as unwritten, so the default replaces them
                // after the loop unless a later layer writes them.
                CopyValueMask(controllerWorkspace->m_UnwrittenMask, controllerWorkspace->m_LayerMask);
                InvertValueMask(controllerWorkspace->m_UnwrittenMask);
            }
            // A later layer that evaluated no slot holds the previous
            // layer's result: it adds nothing.
            if (motion != nullptr)
            {
                if (count == 0 && i == 0)
                    MotionOutputClear(motion);
                else if (count > 0)
                    AddMotionLayer(result.m_MotionBlending.Get(), int(i), weight, layer.IsAdditive(), motion,
                                   rootMotion && binding->m_RootMotionLayerMask != nullptr &&
                                       binding->m_RootMotionLayerMask[i],
                                   human, layer.m_BodyMask);
            }
            if (human)
            {
                if (count == 0 && i == 0)
                {
                    human::HumanPoseClear(*output->m_HumanPoseOutput);
                    human::HumanPoseClear(*output->m_HumanPoseBaseOutput);
                }
                else if (count > 0)
                    AddHumanLayer(avatar->m_Human.Get(), result.m_HumanPoseBlending.Get(), layer.m_BodyMask, int(i),
                                  weight, layer.IsAdditive(), output->m_HumanPoseOutput, output->m_HumanPoseBaseOutput);
            }
        }
        // Has to wait until all layers have run, since any of them may still write a value the
        // earlier ones left out.
        ValueArrayCopy(binding->m_DynamicValuesDefault, values, controllerWorkspace->m_UnwrittenMask);
        // Curves that animate controller parameters write them here, after the defaults are in.
        // The state machines have already run this frame, so they see the new values at the next
        // EvaluateAvatarSM.
        if (set->m_ParameterCurveIndexArray != nullptr)
            ValueArrayCopy(binding->m_DynamicValuesConstant, values, controller->m_Values.Get(),
                           controllerMemory->m_Values.Get(), set->m_ParameterCurveIndexArray);
    }

    if (human && motion != nullptr)
    {
        // The feet pivot: root motion corrected by how far the pivot
        // between the feet moved, then the pivot of this frame.
        const human::HumanPose& pose = *output->m_HumanPoseOutput;
        // On the first evaluation there is no stored pivot to compare with.
        if (!memory->m_FirstEval)
        {
            // Uses the weight stored last frame, so it must run before that weight is updated
            // below; otherwise a shift of weight between the feet would look like movement.
            const math::float4 previous =
                Lerp(motion->m_PrevLeftFootX.t, motion->m_PrevRightFootX.t, memory->m_PivotWeight);
            // The stored pivot against the same point at this frame's previous time, horizontally
            // only. With 0.30 stored and 0.28 now on x, an active factor of 1 and an identity
            // rotation and scale, the root moves 0.02 further.
            math::float4 d = memory->m_Pivot - previous;
            d.y = 0.0f;
            motion->m_DX.t =
                motion->m_DX.t + math::quatMulVec(motion->m_DX.q, motion->m_DX.s * (d * input->m_FeetPivotActive));
        }
        const float left = workspace->m_LeftFootSpeedT;
        const float right = workspace->m_RightFootSpeedT;
        // The pivot leans to the slower foot, 0 being the left and 1 the right: speeds 0 and 2
        // give 0.1, speeds 2 and 0 give 0.9, equal speeds 0.5. The added 0.5 keeps the divisor
        // above zero when both feet rest.
        const float pivotWeight = (2.0f * left + 0.5f) * 0.5f / (left + 0.5f + right);
        // Speeds without bound (a vanishing step) keep the last weight.
        if (std::isfinite(pivotWeight))
            memory->m_PivotWeight = pivotWeight < 0.0f ? 0.0f : (pivotWeight > 1.0f ? 1.0f : pivotWeight);
        // Stored with the new weight, for the comparison of the next frame.
        memory->m_Pivot = Lerp(pose.m_GoalArray[0].m_X.t, pose.m_GoalArray[1].m_X.t, memory->m_PivotWeight);
        // Works on a copy, so the motion output keeps its unscaled translation and only the
        // avatar's placement gets the Human's scale. The result goes to the workspace; m_AvatarX
        // itself is not changed here.
        math::xform delta = motion->m_DX;
        delta.t = delta.t * avatar->m_Human->m_Scale;
        workspace->m_NextAvatarX = math::xformMul(memory->m_AvatarX, delta);
    }
}
} // namespace animation
} // namespace kinemar
