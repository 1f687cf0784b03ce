// Where each layer's state machine stands, as the last evaluation left it:
// layer weights and names, the current and next state, the running
// transition and the clips that play; and the jump requests (Play,
// CrossFade) that the layer's state machine takes at its next evaluation.
//
// A synchronised layer shares another layer's state machine with motions of
// its own: queries answer for the shared state machine, jumps are refused.
#include "Runtime/Animation/Animator.h"

#include <cmath>
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/Animation/AnimatorLog.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar::statemachine;

namespace
{
// A layer that passed validation, with its state machine and memory.
struct LayerView
{
    // The pointers are borrowed from the Animator's data set, so a view is filled for one call and
    // not kept.
    const LayerConstant* layer = nullptr;
    const StateMachineConstant* machine = nullptr;
    StateMachineMemory* memory = nullptr;
    // Kept beside the pointers because the workspace arrays are indexed by state machine, while
    // weights and jump requests are indexed by layer.
    std::uint32_t machineIndex = 0;
};

// Motion set 0 belongs to the layer that owns the state machine. If layers 0 and 2 both name
// machine 0, with motion sets 0 and 1, layer 2 is the synchronised one.
bool IsSynchronised(const LayerConstant& layer)
{
    return layer.m_StateMachineMotionSetIndex != 0;
}

// Logs a bad index on an initialised Animator; a layer without a state
// machine (or with one the records do not hold) fails without a word.
bool ViewLayer(const Animator& animator, int layerIndex, LayerView& view)
{
    // This comes first because the data set's pointers are dereferenced below without a null
    // check.
    if (!animator.IsInitialize())
        return false;
    const Animator::KinemarDataSet& set = animator.GetEvaluationDataSet();
    const ControllerConstant& controller = *set.m_ControllerConstant;
    // With 2 layers, indices 0 and 1 pass, while -1 and 2 are logged and refused.
    if (layerIndex < 0 || std::uint32_t(layerIndex) >= controller.m_LayerCount)
    {
        AnimatorErrorString("Invalid Layer Index");
        return false;
    }
    const LayerConstant* layer = controller.m_LayerArray[layerIndex].Get();
    if (layer == nullptr || layer->m_StateMachineIndex == kNoStateMachine)
        return false;
    const ControllerMemory& memory = *set.m_AvatarMemory->m_ControllerMemory;
    const std::uint32_t index = layer->m_StateMachineIndex;
    // The controller's records and the Animator's memory hold separate arrays with their own
    // counts, so the index has to fit both.
    if (index >= controller.m_StateMachineCount || index >= memory.m_StateMachineCount)
        return false;
    view.layer = layer;
    view.machine = controller.m_StateMachineArray[index].Get();
    view.memory = memory.m_StateMachineMemory[index].Get();
    view.machineIndex = index;
    // The view may already be partly filled when this returns false, so callers read it only after
    // a true result.
    return view.machine != nullptr && view.memory != nullptr;
}

const StateConstant* StateAt(const StateMachineConstant& machine, std::uint32_t index)
{
    return index < machine.m_StateConstantCount ? machine.m_StateConstantArray[index].Get() : nullptr;
}

// The state a query means: the current one, or the next while a transition
// runs; null when there is none.
const StateConstant* QueriedState(const LayerView& view, bool current)
{
    if (current)
        return StateAt(*view.machine, view.memory->m_CurrentStateIndex);
    // Asking for the next state outside a transition gives null, which GetAnimatorStateInfo turns
    // into false and GetAnimatorStateName into an empty string.
    if (!view.memory->m_InTransition)
        return nullptr;
    return StateAt(*view.machine, view.memory->m_NextStateIndex);
}
} // namespace

// Searches the layers in order and stops at the first state machine that knows the ID, so the
// lowest layer wins when several do. The two outputs are written only on success.
bool GetLayerAndStateIndex(const ControllerConstant* controller, std::uint32_t id, int& layer, int& stateIndex)
{
    if (controller == nullptr)
        return false;
    for (std::uint32_t i = 0; i < controller->m_LayerCount; ++i)
    {
        const LayerConstant* constant = controller->m_LayerArray[i].Get();
        // A synchronised layer would find the same state in the shared machine, and GotoState
        // would then refuse the layer reported here.
        if (constant == nullptr || IsSynchronised(*constant))
            continue;
        const StateMachineConstant* machine = GetLayerStateMachine(*controller, *constant);
        if (machine == nullptr)
            continue;
        const std::int32_t found = GetStateIndex(*machine, id);
        // A negative index means that this machine has no such state; index 0 is a valid find.
        if (found >= 0)
        {
            layer = int(i);
            stateIndex = found;
            return true;
        }
    }
    return false;
}

// True means more than an index in range: the layer must also have a state machine and memory for
// it. A bad index on an initialised Animator is logged here too.
bool Animator::ValidateLayerIndex(int layer) const
{
    LayerView view;
    return ViewLayer(*this, layer, view);
}

std::string Animator::GetLayerName(int layer) const
{
    LayerView view;
    RuntimeAnimatorController* controller = m_Controller;
    if (!ViewLayer(*this, layer, view) || controller == nullptr)
        return std::string();
    // The layer record holds only an ID; the text comes from the controller, which for an override
    // controller means from its base.
    return controller->StringFromID(view.layer->m_Binding);
}

float Animator::GetLayerWeight(int layer) const
{
    LayerView view;
    // Without a usable layer the answer is a default: full weight for layer 0, none for the
    // others.
    if (!ViewLayer(*this, layer, view))
        return layer == 0 ? 1.0f : 0.0f;
    // Weights are stored per layer, not per state machine, so a synchronised layer has a weight of
    // its own.
    return m_EvaluationDataSet.m_AvatarMemory->m_ControllerMemory->m_LayerWeights[layer];
}

// Kept as given: weights outside 0 to 1 over- or under-drive the layer.
void Animator::SetLayerWeight(int layer, float weight)
{
    // ... but a NaN or infinite weight would make the whole pose NaN, and so
    // would one large enough to overflow its product with a pose.
    if (!IsFinite(weight) || std::fabs(weight) > kMaxAnimatorWeight)
        return;
    // A refused weight has returned before this lookup, so the stored weight stays and no index
    // error is logged.
    LayerView view;
    if (ViewLayer(*this, layer, view))
        m_EvaluationDataSet.m_AvatarMemory->m_ControllerMemory->m_LayerWeights[layer] = weight;
}

bool Animator::IsInTransition(int layer) const
{
    LayerView view;
    return ViewLayer(*this, layer, view) && view.memory->m_InTransition;
}

bool Animator::GetAnimatorStateInfo(int layer, bool currentState, AnimatorStateInfo& info) const
{
    LayerView view;
    if (!ViewLayer(*this, layer, view))
        return false;
    // Both failure paths return before info is touched, so the caller's struct keeps its old
    // contents on false.
    const StateConstant* state = QueriedState(view, currentState);
    if (state == nullptr)
        return false;
    const StateMachineMemory& memory = *view.memory;
    info.m_NameHash = state->m_NameID;
    info.m_PathHash = state->m_PathID;
    // Time and duration come from the memory's separate current and next fields, so the same flag
    // that chose the state must choose them.
    info.m_NormalizedTime = currentState ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
    info.m_Length = currentState ? memory.m_CurrentStateDuration : memory.m_NextStateDuration;
    info.m_TagHash = state->m_TagID;
    info.m_Loop = state->m_Loop ? 1 : 0;
    return true;
}

std::string Animator::GetAnimatorStateName(int layer, bool currentState) const
{
    LayerView view;
    RuntimeAnimatorController* controller = m_Controller;
    if (!ViewLayer(*this, layer, view) || controller == nullptr)
        return std::string();
    const StateConstant* state = QueriedState(view, currentState);
    // The text belongs to m_PathID, the value GetAnimatorStateInfo reports as m_PathHash, not to
    // m_NameID.
    return state != nullptr ? controller->StringFromID(state->m_PathID) : std::string();
}

bool Animator::GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const
{
    LayerView view;
    if (!ViewLayer(*this, layer, view) || !view.memory->m_InTransition)
        return false;
    // A jump started by GotoState has no transition constant: both hashes 0.
    const StateConstant* current = StateAt(*view.machine, view.memory->m_CurrentStateIndex);
    // The transition is looked up through the current state, the one being left, and not through
    // the next state.
    const TransitionConstant* transition =
        current != nullptr ? GetTransitionConstant(*view.machine, *current, view.memory->m_TransitionId) : nullptr;
    info.m_NameHash = transition != nullptr ? transition->m_ID : 0;
    info.m_UserNameHash = transition != nullptr ? transition->m_UserID : 0;
    // The progress lives in the memory, so it is reported even when no transition constant was
    // found.
    info.m_NormalizedTime = view.memory->m_TransitionTime;
    return true;
}

// Returns false only when the layer cannot be viewed, and then leaves the list alone. In the other
// cases the list is cleared first, so true with an empty list means that no clip information is
// available.
bool Animator::GetAnimationClipState(int layer, bool currentState, dynamic_array<AnimationInfo>& clips) const
{
    LayerView view;
    if (!ViewLayer(*this, layer, view))
        return false;
    clips.clear();
    const ControllerWorkspace* workspace = GetControllerWorkspace();
    if (workspace == nullptr || view.machineIndex >= workspace->m_StateMachineCount)
        return true;
    const StateMachineOutput& output = *workspace->m_StateMachineOutput[view.machineIndex];
    if (!currentState && !view.memory->m_InTransition)
        return true;
    // The two states share the weight. With a transition weight of 0.25 the source gets 0.75 and
    // the destination 0.25, so a source leaf blended at 0.5 is reported as 0.375.
    const float stateWeight = currentState ? 1.0f - output.m_TransitionWeight : output.m_TransitionWeight;
    const BlendNode& node = currentState ? output.m_SourceNode : output.m_DestinationNode;
    // Layers that share a machine also share its output; the motion set picks this layer's own
    // leaves within it.
    const std::uint32_t motionSet = view.layer->m_StateMachineMotionSetIndex;
    if (node.m_BlendNodeLayer == nullptr || motionSet >= output.m_MotionSetCount)
        return true;
    const BlendNodeLayer& leaves = node.m_BlendNodeLayer[motionSet];

    // Leaves name clip slots of the animation set; each slot knows its entry
    // of the controller's clip list.
    const TovixEngine::Animation::AnimationSetBindings* bindings = m_EvaluationDataSet.m_AnimationSetBindings;
    const AnimationSet* set = bindings != nullptr ? bindings->animationSet : nullptr;
    // The list is returned by value, so it is fetched once before the loop and not for each leaf.
    const std::vector<PPtr<AnimationClip>> list = GetAnimationClips();
    // The new entries hold no values yet, so the loop has to write ID and weight for each leaf,
    // including those without a clip.
    clips.resize_uninitialized(leaves.m_OutputCount);
    for (std::uint32_t i = 0; i < leaves.m_OutputCount; ++i)
    {
        const std::uint32_t slot = leaves.m_OutputIndexArray[i];
        // Stays at -1 when there is no animation set or the slot is out of range, which gives
        // instance ID 0. Otherwise the path is leaf, slot, list: a leaf naming slot 3 whose
        // m_ClipIndex is 1 reports the clip at list[1].
        std::int32_t listIndex = -1;
        if (set != nullptr && slot < set->m_ClipCount)
            listIndex = set->m_ClipConstant[slot].m_ClipIndex;
        clips[i].m_ClipInstanceID =
            listIndex >= 0 && std::size_t(listIndex) < list.size() ? list[listIndex].GetInstanceID() : 0;
        clips[i].m_Weight = leaves.m_OutputBlendArray[i] * stateWeight;
    }
    return true;
}

// Both outputs keep their values when no state matches or the layer has no workspace, so the
// caller sets them beforehand to recognise that case.
void Animator::GetRootBlendTreeConstantAndWorkspace(int layer, int stateId, const BlendTreeNodeConstant*& node,
                                                    BlendTreeWorkspace*& workspace) const
{
    LayerView view;
    if (!ViewLayer(*this, layer, view))
        return;
    const ControllerWorkspace* controllerWorkspace = GetControllerWorkspace();
    if (controllerWorkspace == nullptr || view.machineIndex >= controllerWorkspace->m_StateMachineCount)
        return;
    const StateWorkspace* stateWorkspace =
        controllerWorkspace->m_StateMachineWorkspace[view.machineIndex]->m_StateWorkspace;
    const std::uint32_t motionSet = view.layer->m_StateMachineMotionSetIndex;
    const std::uint32_t id = std::uint32_t(stateId);
    for (std::uint32_t i = 0; i < view.machine->m_StateConstantCount; ++i)
    {
        const StateConstant* state = view.machine->m_StateConstantArray[i].Get();
        // The ID may be either the path or the name ID. The loop does not stop at a match, so a
        // later matching state with a blend tree replaces an earlier one.
        if (state == nullptr || (state->m_PathID != id && state->m_NameID != id))
            continue;
        const BlendTreeConstant* tree = GetBlendTreeConstant(*state, motionSet);
        // An empty tree is passed over, because node 0 is read as the root below.
        if (tree == nullptr || tree->m_NodeCount == 0)
            continue;
        node = tree->m_NodeArray[0].Get();
        // The workspace is chosen by motion set alone, and can be null although the node was
        // found.
        workspace = stateWorkspace != nullptr && motionSet < stateWorkspace->m_MotionSetCount
                        ? stateWorkspace->m_BlendTreeWorkspaceArray[motionSet]
                        : nullptr;
    }
}

const TovixEngine::Animation::AnimationSetBindings* Animator::GetAnimationSetBindings() const
{
    RuntimeAnimatorController* controller = m_Controller;
    // This can do work: an override controller builds its bindings on the first request.
    return controller != nullptr ? controller->GetAnimationSetBindings() : nullptr;
}

// Changes no state itself. It fills the layer's request slot and raises a flag on the state
// machine, so a second call before the next evaluation overwrites the first.
void Animator::GotoState(int layer, int stateId, float normalizedTime, float transitionDuration, float transitionTime)
{
    // Negative infinity is "no time given"; NaN, or any other non-finite
    // value, would hold the layer's time or transition at NaN for good.
    const bool timeGiven = !(std::isinf(normalizedTime) && normalizedTime < 0);
    if (!IsInitialize() || (timeGiven && !IsFinite(normalizedTime)) || !IsFinite(transitionDuration) ||
        !IsFinite(transitionTime))
        return;
    const KinemarDataSet& set = m_EvaluationDataSet;
    const ControllerConstant& controller = *set.m_ControllerConstant;
    const std::uint32_t id = std::uint32_t(stateId);
    // Layer -1 asks for a search by state ID. With ID 0 there is nothing to search for, and layer
    // 0 is used.
    if (layer == -1)
    {
        layer = 0;
        int stateIndex = -1;
        if (id != 0 && !GetLayerAndStateIndex(&controller, id, layer, stateIndex))
        {
            AnimatorErrorString("Animator.GotoState: State could not be found");
            // Puts back an invalid index so that the range check below logs its own error and
            // returns.
            layer = -1;
        }
    }
    if (layer < 0 || std::uint32_t(layer) >= controller.m_LayerCount)
    {
        AnimatorErrorString("Invalid Layer Index");
        return;
    }
    const LayerConstant* constant = controller.m_LayerArray[layer].Get();
    if (constant == nullptr || constant->m_StateMachineIndex == kNoStateMachine)
        return;
    const ControllerMemory& memory = *set.m_AvatarMemory->m_ControllerMemory;
    if (constant->m_StateMachineIndex >= controller.m_StateMachineCount ||
        constant->m_StateMachineIndex >= memory.m_StateMachineCount)
    {
        AnimatorErrorString("Animator.GotoState: Cannot find statemachine");
        return;
    }
    // The flag raised at the end sits on the shared state machine, so a jump from here would also
    // move the layer that owns it.
    if (IsSynchronised(*constant))
    {
        AnimatorErrorString("Calling Animator.GotoState on Synchronize layer");
        return;
    }
    if (std::isinf(normalizedTime) && normalizedTime < 0)
    {
        AnimatorStateInfo playing;
        // With no time given, a state that is already current plays on undisturbed: at 0.6 it
        // stays at 0.6. Other states start from 0. Only the current state counts, not the one a
        // transition is heading for.
        if (GetAnimatorStateInfo(layer, true, playing) && (playing.m_PathHash == id || playing.m_NameHash == id))
            return;
        normalizedTime = 0;
    }
    StateMachineMemory* machine = memory.m_StateMachineMemory[constant->m_StateMachineIndex].Get();
    GotoStateInfo* requests = set.m_AvatarInput->m_GotoStateInfos;
    if (machine == nullptr || requests == nullptr)
        return;
    // The time offset is the state machine's own field: it stays.
    GotoStateInfo& request = requests[layer];
    request.m_StateID = id;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
    // Raised last, once the request is complete; this flag is what marks the slot as holding a
    // jump.
    machine->m_ActiveGotoState = true;
}
