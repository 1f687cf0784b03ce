// One frame of a state machine: conditions, state time, transitions and jumps.
#include "Runtime/kinemar/statemachine/StateMachine.h"

#include <cmath>

namespace kinemar
{
namespace statemachine
{
namespace
{
// An index outside the array and an empty entry both come back as null, so one null test covers
// both for callers.
const StateConstant* StateAt(const StateMachineConstant& stateMachine, std::uint32_t index)
{
    return index < stateMachine.m_StateConstantCount ? stateMachine.m_StateConstantArray[index].Get() : nullptr;
}

// A frame moves a state's normalized time by its share of the state's
// length; far from 0 that share is lost in rounding (at 3e38 a frame changes
// nothing, so the state would never play). Up to this many cycles (where a
// 60 Hz frame of a 1 s clip still spans dozens of float steps) a scripted
// jump's time is kept as given.
constexpr float kMaxJumpCycles = 4096.0f;

// Where a scripted jump starts its state, in normalized time: beyond
// kMaxJumpCycles a looping state starts at the same place of its cycle,
// within 0..1, and a state that plays once at its nearer end.
float JumpStartTime(const StateConstant& state, float normalizedTime)
{
    // The limit applies to the magnitude, so a small negative start such as -0.25 is also kept as
    // given.
    if (std::fabs(normalizedTime) <= kMaxJumpCycles)
        return normalizedTime;
    // floor rounds towards minus infinity, so negative times land in the cycle too: -5000.25 -
    // (-5001) = 0.75.
    if (state.m_Loop)
        return normalizedTime - std::floor(normalizedTime);
    return normalizedTime < 0.0f ? 0.0f : 1.0f;
}

// Tests whether the step from previous to current passed exitTime. The lower end is excluded and
// the upper included, so a time reached exactly at the end of one frame does not fire again in the
// next. overshoot is how far current lies past the exit time, in normalized time; it has meaning
// only when the result is true.
bool ExitTimeHolds(float exitTime, float current, float previous, float& overshoot)
{
    // An exit time above 1 is compared with the unwrapped time, so 2.5 is passed once, in the
    // middle of the third cycle. Exit times up to 1 are compared within the cycle and can be
    // passed again in each one.
    if (exitTime > 1.0f)
    {
        overshoot = current - exitTime;
        return previous < exitTime && exitTime <= current;
    }
    const float p = std::fmod(previous, 1.0f);
    const float c = std::fmod(current, 1.0f);
    const bool looped = p > c;
    // A step across a cycle's end is seen from both sides. From 2.9 to 3.1, p is 0.9 and c is 0.1,
    // giving low -0.1 and high 1.1. Exit time 0.05 then holds in the first test with overshoot
    // 0.05, and 0.95 in the second with overshoot 0.15. The second test is also what catches an
    // exit time of exactly 1, which c never reaches.
    const float high = looped ? c + 1.0f : c;
    const float low = looped ? p - 1.0f : p;
    if (low < exitTime && exitTime <= c)
    {
        overshoot = c - exitTime;
        return true;
    }
    if (p < exitTime && exitTime <= high)
    {
        overshoot = high - exitTime;
        return true;
    }
    return false;
}

// Only an exit-time condition writes overshoot; the others leave it as it was. Every other mode
// needs a parameter value, so an unknown event ID or absent values make the condition fail.
bool ConditionHolds(const ConditionConstant& condition, const TransitionInput& input, const TransitionMemory& memory,
                    float& overshoot)
{
    const std::uint32_t mode = condition.m_ConditionMode;
    if (mode == kConditionExitTime)
        return ExitTimeHolds(condition.m_ExitTime, input.m_CurrentTime, input.m_PreviousTime, overshoot);
    const std::int32_t index = FindValueIndex(memory.m_ValuesConstant, condition.m_EventID);
    if (index < 0 || input.m_Values == nullptr)
        return false;
    const ValueConstant& parameter = memory.m_ValuesConstant->m_ValueArray[index];
    const ValueArray& values = *input.m_Values;
    const std::uint32_t slot = parameter.m_Index;
    // m_Index counts within the array of the parameter's own type, so each type is checked against
    // its own count. Triggers live in the bool array. For bools that range check is made in the
    // cases below.
    const bool isBool = parameter.m_Type == kValueBool || parameter.m_Type == kValueTrigger;
    const bool isInt = parameter.m_Type == kValueInt && slot < values.m_IntCount;
    const bool isFloat = parameter.m_Type == kValueFloat && slot < values.m_FloatCount;
    switch (mode)
    {
        // Bool tests of a parameter that is no bool, and int tests of one that
        // is no int, never hold.
        case kConditionIf:
            return isBool && slot < values.m_BoolCount && values.m_BoolValues[slot];
        case kConditionIfNot:
            // This is not the plain opposite of kConditionIf: for a slot out of range or a
            // parameter of another type, both fail.
            return isBool && slot < values.m_BoolCount && !values.m_BoolValues[slot];
        case kConditionGreater:
        case kConditionLess:
        {
            if (!isInt && !isFloat)
                return false;
            // Both comparisons are strict, so a value equal to the threshold satisfies neither
            // Greater nor Less.
            const float value = isInt ? float(values.m_IntValues[slot]) : values.m_FloatValues[slot];
            return mode == kConditionGreater ? value > condition.m_EventThreshold : value < condition.m_EventThreshold;
        }
        case kConditionEquals:
            return isInt && float(values.m_IntValues[slot]) == condition.m_EventThreshold;
        case kConditionNotEqual:
            return isInt && float(values.m_IntValues[slot]) != condition.m_EventThreshold;
        default:
            return false;
    }
}

// Only the counts are reset. The layer arrays keep their old entries, so readers must stop at
// m_OutputCount.
void ClearBlendNode(BlendNode& node, std::uint32_t motionSetCount)
{
    for (std::uint32_t m = 0; m < motionSetCount; ++m)
        node.m_BlendNodeLayer[m].m_OutputCount = 0;
}

// Without a weight array the first motion set alone decides the state's duration.
float MotionSetWeight(const StateMachineInput& input, std::uint32_t motionSet)
{
    if (input.m_MotionSetTimingWeightArray == nullptr)
        return motionSet == 0 ? 1.0f : 0.0f;
    return input.m_MotionSetTimingWeightArray[motionSet];
}

// Evaluates the state's blend tree into output, then moves the state's time on by one frame. The
// tree comes first because its weighted duration is what turns seconds into normalized time.
// isCurrent selects which pair of memory fields holds the time between frames.
void EvaluateStateWithJump(const ValueArrayConstant* parameters, const StateConstant& state,
                           const StateMachineInput& input, StateMachineMemory& memory, StateOutput& output,
                           StateWorkspace& workspace, bool isCurrent, const animation::AnimationSet* set,
                           GotoStateInfo& jump, std::uint32_t motionSetCount)
{
    BlendNode& side = *output.m_BlendNode;
    ClearBlendNode(side, motionSetCount);
    side.m_IKOnFeet = state.m_IKOnFeet;
    const float weighted = DoBlendTreeEvaluation(state, output, workspace, parameters, input, 1.0f, set);
    // A state of speed 0 holds its time; its duration stays that of its motion.
    const float speed = std::fabs(state.m_Speed);
    // A motion of 2 s at speed 0.5 gives a state of 4 s, and a 0.02 s frame then moves it by
    // 0.005. The speed's sign is dropped, so time runs forward even in a reversed state; the
    // reversal travels in the leaves' m_ReverseArray instead.
    const float duration = speed > 0.0f ? weighted / speed : weighted;
    output.m_StateDuration = duration;
    // A state without any length would divide by zero; with 1 its time advances by one cycle a
    // second.
    const float divisor = duration == 0.0f ? 1.0f : duration;
    const float step = speed > 0.0f ? input.m_DeltaTime / divisor : 0.0f;
    float time, previous;
    // State ID 0 means the state being evaluated, not one to look up. StartTransition leaves such
    // a jump for the destination, which is evaluated later in the same frame. One already pending
    // when the frame begins is taken by the current state, which is evaluated first.
    if (memory.m_ActiveGotoState && jump.m_StateID == 0)
    {
        // m_TimeOffset is in seconds and m_NormalizedTime in cycles. With 0.2 s left over, a 4 s
        // state and an offset of 0.5, the state starts at 0.2 / 4 + 0.5 = 0.55.
        time = jump.m_TimeOffset / divisor + jump.m_NormalizedTime;
        // Counting back one step gives the frame a time span, as in ordinary play, so exit times
        // within it can still be noticed.
        previous = time - step;
        memory.m_ActiveGotoState = false;
        jump.m_TimeOffset = 0.0f;
    }
    else
    {
        // The stored time is the one reached last frame; it becomes this frame's previous time and
        // is overwritten below.
        previous = isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        time = previous + step;
    }
    side.m_CurrentTime = time;
    side.m_PreviousTime = previous;
    if (isCurrent)
    {
        memory.m_CurrentStatePreviousTime = time;
        memory.m_CurrentStateDuration = duration;
    }
    else
    {
        memory.m_NextStatePreviousTime = time;
        memory.m_NextStateDuration = duration;
    }
}

void BeginTransition(StateMachineMemory& memory, std::uint32_t nextState, std::uint32_t transitionId)
{
    // This must read m_InTransition before the next line sets it: a transition that begins while
    // another runs is marked as interrupting, one that begins from rest is not.
    memory.m_InInterruptedTransition = memory.m_InTransition;
    memory.m_InTransition = true;
    memory.m_NextStateIndex = nextState;
    memory.m_TransitionId = transitionId;
}

// Searches the candidates in order: any-state transitions, then the current
// state's own. True when one started; its exit-time overshoot is returned.
bool StartTransition(const StateMachineConstant& stateMachine, const StateConstant& current,
                     const StateMachineInput& input, StateMachineMemory& memory, const BlendNode& source,
                     const ValueArrayConstant* parameters, GotoStateInfo& jump, float& overshoot)
{
    std::uint32_t anyCount = stateMachine.m_AnyStateTransitionConstantCount;
    std::uint32_t ownCount = current.m_TransitionConstantCount;
    // A running transition can be interrupted only by candidates that come before it in the search
    // order. With own transition 2 running, all any-state transitions and own transitions 0 and 1
    // remain. With any-state transition 1 running, only any-state transition 0 does. An atomic one
    // cannot be interrupted here at all.
    if (memory.m_InTransition)
    {
        const std::uint32_t id = memory.m_TransitionId;
        if (IsCurrentTransitionAtomic(stateMachine, memory))
            return false;
        if (id < kAnyStateTransitionBase)
            ownCount = id < ownCount ? id : ownCount;
        else
        {
            const std::uint32_t any = id - kAnyStateTransitionBase;
            anyCount = any < anyCount ? any : anyCount;
            ownCount = 0;
        }
    }
    const TransitionInput transitionInput{input.m_Values, memory.m_CurrentStateDuration, source.m_CurrentTime,
                                          source.m_PreviousTime};
    const TransitionMemory transitionMemory{parameters};
    // One counter runs through both lists: with two any-state transitions, k = 3 is the state's
    // own transition 1.
    for (std::uint32_t k = 0; k < anyCount + ownCount; ++k)
    {
        const bool any = k < anyCount;
        const std::uint32_t index = any ? k : k - anyCount;
        const TransitionConstant* transition = any ? stateMachine.m_AnyStateTransitionConstantArray[index].Get()
                                                   : current.m_TransitionConstantArray[index].Get();
        // Rejecting destinations out of range here keeps m_NextStateIndex within the state array.
        if (transition == nullptr || transition->m_DestinationState >= stateMachine.m_StateConstantCount)
            continue;
        TransitionOutput result;
        EvaluateTransition(*transition, transitionInput, result, transitionMemory);
        if (!result.m_DoTransition)
            continue;
        // A barred transition to self is skipped and the search goes on, so a later candidate can
        // still start.
        if (!transition->m_CanTransitionToSelf && transition->m_DestinationState == memory.m_CurrentStateIndex)
            continue;
        // The stored ID tells which list the transition came from; GetTransitionConstant reverses
        // this encoding.
        BeginTransition(memory, transition->m_DestinationState, any ? kAnyStateTransitionBase + index : index);
        memory.m_TransitionDuration = transition->m_TransitionDuration;
        memory.m_TransitionOffset = transition->m_TransitionOffset;
        memory.m_TransitionTime = 0.0f;
        // Hands the destination its start time as a jump with state ID 0, which
        // EvaluateStateWithJump uses up. The overshoot is a share of the current state's length,
        // so it is turned into seconds for a state of another length: 0.1 of a 2 s state is 0.2 s.
        memory.m_ActiveGotoState = true;
        jump.m_StateID = 0;
        jump.m_NormalizedTime = memory.m_TransitionOffset;
        jump.m_TimeOffset = result.m_Overshoot * memory.m_CurrentStateDuration;
        overshoot = result.m_Overshoot;
        return true;
    }
    return false;
}

// Marks the triggers that a finished transition tested with kConditionIf. It only sets flags and
// leaves the values themselves alone. A trigger tested with kConditionIfNot is not marked, since
// that test holds while the trigger is unset.
void FlagConsumedTriggers(const TransitionConstant& transition, const StateMachineInput& input,
                          const StateMachineWorkspace& workspace)
{
    if (workspace.m_TriggerConsumedArray == nullptr || input.m_Values == nullptr)
        return;
    for (std::uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
    {
        const ConditionConstant* condition = transition.m_ConditionConstantArray[c].Get();
        if (condition == nullptr || condition->m_ConditionMode != kConditionIf)
            continue;
        const std::int32_t index = FindValueIndex(workspace.m_ValuesConstant, condition->m_EventID);
        if (index < 0)
            continue;
        const ValueConstant& parameter = workspace.m_ValuesConstant->m_ValueArray[index];
        if (parameter.m_Type == kValueTrigger && parameter.m_Index < input.m_Values->m_BoolCount)
            workspace.m_TriggerConsumedArray[parameter.m_Index] = true;
    }
}
} // namespace

// The key may be a path ID or a name ID. The first match in array order wins, so of two states
// with the same name ID the lower index is returned; -1 means none.
std::int32_t GetStateIndex(const StateMachineConstant& stateMachine, std::uint32_t key)
{
    for (std::uint32_t s = 0; s < stateMachine.m_StateConstantCount; ++s)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[s].Get();
        if (state != nullptr && (state->m_PathID == key || state->m_NameID == key))
            return std::int32_t(s);
    }
    return -1;
}

// IDs below kAnyStateTransitionBase index the state's own list, and those from there up to
// kGotoStateTransitionId the any-state list, so base + 3 is any-state entry 3. A scripted jump has
// no transition constant and gives null, as does an index past the end of its list.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& stateMachine, const StateConstant& state,
                                                std::uint32_t transitionId)
{
    if (transitionId < kAnyStateTransitionBase)
        return transitionId < state.m_TransitionConstantCount ? state.m_TransitionConstantArray[transitionId].Get()
                                                              : nullptr;
    if (transitionId < kGotoStateTransitionId)
    {
        const std::uint32_t any = transitionId - kAnyStateTransitionBase;
        return any < stateMachine.m_AnyStateTransitionConstantCount
                   ? stateMachine.m_AnyStateTransitionConstantArray[any].Get()
                   : nullptr;
    }
    return nullptr;
}

// An own transition's ID is looked up in the current state, which works because
// m_CurrentStateIndex changes only when the transition ends. Ask only while m_InTransition is set:
// at rest the ID is 0, which is also the first own transition. A scripted jump counts as not
// atomic.
bool IsCurrentTransitionAtomic(const StateMachineConstant& stateMachine, const StateMachineMemory& memory)
{
    const StateConstant* state = StateAt(stateMachine, memory.m_CurrentStateIndex);
    const TransitionConstant* transition =
        state != nullptr ? GetTransitionConstant(stateMachine, *state, memory.m_TransitionId) : nullptr;
    return transition != nullptr && transition->m_Atomic;
}

// Each motion set names its tree by an index into the state's tree array. A negative or
// out-of-range index gives null, and callers then leave the motion set out.
const animation::BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, std::uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeCount)
        return nullptr;
    const std::int32_t index = state.m_BlendTreeConstantIndexArray[motionSet];
    if (index < 0 || std::uint32_t(index) >= state.m_BlendTreeConstantCount)
        return nullptr;
    return state.m_BlendTreeConstantArray[index].Get();
}

// All conditions must hold, and the first that fails ends the test. A transition without
// conditions never starts. With several exit-time conditions the overshoot is that of the last
// one; after a failure it may hold a leftover, so read it only when m_DoTransition is true.
void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output,
                        const TransitionMemory& memory)
{
    output.m_DoTransition = transition.m_ConditionConstantCount > 0;
    output.m_Overshoot = 0.0f;
    for (std::uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
    {
        output.m_DoTransition = false;
        const ConditionConstant* condition = transition.m_ConditionConstantArray[c].Get();
        if (condition == nullptr || !ConditionHolds(*condition, input, memory, output.m_Overshoot))
            return;
        output.m_DoTransition = true;
    }
}

// Appends the active leaves of each motion set's tree to the output layers and returns the
// weighted duration, before the state's speed is applied. The layers' counts must have been
// cleared beforehand, or the new leaves follow the old ones.
float DoBlendTreeEvaluation(const StateConstant& state, StateOutput& output, StateWorkspace& workspace,
                            const ValueArrayConstant* parameters, const StateMachineInput& input, float blendFactor,
                            const animation::AnimationSet* set)
{
    std::uint32_t motionSets = state.m_BlendTreeCount;
    motionSets = workspace.m_MotionSetCount < motionSets ? workspace.m_MotionSetCount : motionSets;
    BlendNode& side = *output.m_BlendNode;
    const bool reverseState = state.m_Speed < 0.0f;
    for (std::uint32_t m = 0; m < motionSets; ++m)
    {
        const animation::BlendTreeConstant* tree = GetBlendTreeConstant(state, m);
        if (tree == nullptr)
            continue;
        const LeafInfoConstant& info = state.m_LeafInfoArray[m];
        animation::BlendTreeInput& treeInput = *workspace.m_BlendTreeInputArray[m];
        animation::BlendTreeOutput& treeOutput = *workspace.m_BlendTreeOutputArray[m];
        treeInput.m_ValuesConstant = parameters;
        treeInput.m_Values = input.m_Values;
        animation::EvaluateBlendTree(*tree, treeInput, treeOutput, *workspace.m_BlendTreeWorkspaceArray[m], set,
                                     info.m_IndexOffset);
        BlendNodeLayer& layer = side.m_BlendNodeLayer[m];
        std::uint32_t searchFrom = 0;
        for (std::uint32_t r = 0; r < treeOutput.m_MaxBlendCount; ++r)
        {
            const animation::BlendTreeLeafOutput& record = treeOutput.m_OutputBlendArray[r];
            // The first record without a key ends the list, even below m_MaxBlendCount.
            if (record.m_ID == animation::kNoBlendTreeKey)
                break;
            // The search continues after the last match, so a clip used by two leaves finds both
            // places: with leaf IDs 7, 9, 7, the records 7 and 7 match positions 0 and 2. This
            // relies on the records keeping the leaves' order. A record without a match leaves
            // searchFrom where it was.
            std::uint32_t j = searchFrom;
            while (j < info.m_Count && info.m_IDArray[j] != record.m_ID)
                ++j;
            if (j == info.m_Count || layer.m_OutputCount >= layer.m_MaxOutputCount)
                continue;
            const std::uint32_t n = layer.m_OutputCount++;
            layer.m_OutputIndexArray[n] = info.m_IndexOffset + j;
            layer.m_OutputBlendArray[n] = record.m_Weight * blendFactor;
            // Two reversals cancel out: a reversed leaf in a state of negative speed plays
            // forwards. Mirroring combines the same way.
            layer.m_ReverseArray[n] = record.m_Reverse != reverseState;
            layer.m_MirrorArray[n] = record.m_Mirror != state.m_Mirror;
            layer.m_CycleOffsetArray[n] = record.m_CycleOffset + state.m_CycleOffset;
            searchFrom = j + 1;
        }
    }
    // Each motion set's duration counts with its weight, times what the later
    // motion sets leave of it.
    float duration = 0.0f;
    float remaining = 1.0f;
    // With durations of 2 s and 4 s and weights 1 and 0.25, set 1 adds 4 * 0.25 = 1 and leaves
    // 0.75, then set 0 adds 2 * 0.75 = 1.5, 2.5 s in all. A set without a tree takes no share.
    for (std::uint32_t m = motionSets; m-- > 0;)
    {
        if (GetBlendTreeConstant(state, m) == nullptr)
            continue;
        const float w = MotionSetWeight(input, m);
        duration += workspace.m_BlendTreeOutputArray[m]->m_Duration * w * remaining;
        remaining *= 1.0f - w;
    }
    return duration;
}

void EvaluateState(const ValueArrayConstant* parameters, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& memory, StateOutput& output, StateWorkspace& workspace, bool isCurrent,
                   const animation::AnimationSet* set)
{
    GotoStateInfo unused;
    GotoStateInfo& jump = input.m_GotoStateInfo != nullptr ? *input.m_GotoStateInfo : unused;
    EvaluateStateWithJump(parameters, state, input, memory, output, workspace, isCurrent, set, jump,
                          workspace.m_MotionSetCount);
}

// Evaluates the current state, then looks for a scripted jump and, failing that, for a transition
// whose conditions hold. If one is running it also evaluates the destination and finally makes it
// the current state once the blend is complete. The source must come first, because the conditions
// use its time and duration of this frame.
void EvaluateStateMachine(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                          const animation::AnimationSet* set)
{
    const std::uint32_t motionSets = output.m_MotionSetCount;
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    const std::uint32_t weightCount = memory.m_MotionSetCount < motionSets ? memory.m_MotionSetCount : motionSets;
    output.m_TransitionWeight = 0.0f;
    ClearBlendNode(output.m_SourceNode, motionSets);
    ClearBlendNode(output.m_DestinationNode, motionSets);
    const StateConstant* current = StateAt(stateMachine, memory.m_CurrentStateIndex);
    if (stateMachine.m_StateConstantCount == 0 || current == nullptr || workspace.m_StateWorkspace == nullptr)
    {
        // With no state to play, both nodes stay empty and no motion set gets any weight.
        for (std::uint32_t m = 0; m < memory.m_MotionSetCount; ++m)
            autoWeights[m] = 0.0f;
        return;
    }
    GotoStateInfo unused;
    GotoStateInfo& jump = input.m_GotoStateInfo != nullptr ? *input.m_GotoStateInfo : unused;
    StateWorkspace& stateWorkspace = *workspace.m_StateWorkspace;
    const std::uint32_t stateMotionSets = stateWorkspace.m_MotionSetCount < motionSets ? stateWorkspace.m_MotionSetCount
                                                                                      : motionSets;
    const ValueArrayConstant* parameters = workspace.m_ValuesConstant;

    StateOutput source{0.0f, &output.m_SourceNode};
    EvaluateStateWithJump(parameters, *current, input, memory, source, stateWorkspace, true, set, jump,
                          stateMotionSets);
    // A motion set for which the state produced no leaves gets no weight of its own; the loop
    // after the destination's evaluation refines this during a transition.
    for (std::uint32_t m = 0; m < weightCount; ++m)
        autoWeights[m] = output.m_SourceNode.m_BlendNodeLayer[m].m_OutputCount != 0 ? 1.0f : 0.0f;

    bool started = false;
    bool jumped = false;
    float overshoot = 0.0f;
    if (memory.m_ActiveGotoState)
    {
        // A request for a key no state has stays pending.
        const std::int32_t target = GetStateIndex(stateMachine, jump.m_StateID);
        if (target >= 0)
        {
            // With the flag down, the destination takes its time from m_NextStatePreviousTime, set
            // below, and adds its own step to it.
            memory.m_ActiveGotoState = false;
            BeginTransition(memory, std::uint32_t(target), kGotoStateTransitionId);
            const float start = JumpStartTime(*StateAt(stateMachine, std::uint32_t(target)), jump.m_NormalizedTime);
            memory.m_TransitionDuration = jump.m_TransitionDuration;
            memory.m_TransitionOffset = start;
            memory.m_TransitionTime = jump.m_TransitionTime;
            memory.m_NextStatePreviousTime = jump.m_TransitionTime + start;
            jumped = true;
        }
    }
    // While a scripted jump runs, conditions cannot interrupt it; only another scripted jump can.
    // Resetting m_TransitionId at the end of the transition lifts this.
    if (!jumped && memory.m_TransitionId != kGotoStateTransitionId)
        started = StartTransition(stateMachine, *current, input, memory, output.m_SourceNode, parameters, jump,
                                  overshoot);

    const StateConstant* next = memory.m_InTransition ? StateAt(stateMachine, memory.m_NextStateIndex) : nullptr;
    if (next == nullptr)
        return;
    float step = 0.0f;
    // A transition started this frame advances only by the part of the frame after its exit time,
    // the overshoot; a running one, or a scripted jump, advances by the whole frame.
    if (!started)
    {
        const float duration = memory.m_CurrentStateDuration == 0.0f ? 1.0f : memory.m_CurrentStateDuration;
        step = input.m_DeltaTime / duration;
        overshoot = 0.0f;
    }
    // Step and overshoot are shares of the current state's length, and so is m_TransitionDuration.
    // A 0.02 s frame of a 2 s state is a step of 0.01; with a transition duration of 0.25 that is
    // 0.04 of the blend, or 25 frames. A duration of 0 completes the blend at once.
    const float progress =
        memory.m_TransitionDuration != 0.0f ? (step + overshoot) / memory.m_TransitionDuration : 1.0f;
    memory.m_TransitionTime += progress;
    const float blend = std::fmin(1.0f, std::fmax(0.0f, memory.m_TransitionTime));
    output.m_TransitionWeight = blend;

    StateOutput destination{0.0f, &output.m_DestinationNode};
    EvaluateStateWithJump(parameters, *next, input, memory, destination, stateWorkspace, false, set, jump,
                          stateMotionSets);
    for (std::uint32_t m = 0; m < weightCount; ++m)
    {
        const bool left = output.m_SourceNode.m_BlendNodeLayer[m].m_OutputCount != 0;
        const bool right = output.m_DestinationNode.m_BlendNodeLayer[m].m_OutputCount != 0;
        // A motion set that only one side animates fades with that side: at blend 0.3 it gets 0.7
        // if only the source has leaves, 0.3 if only the destination does. Where both or neither
        // have leaves, the 1 or 0 set earlier stays.
        if (left && !right)
            autoWeights[m] = 1.0f - blend;
        else if (right && !left)
            autoWeights[m] = blend;
    }

    if (memory.m_TransitionTime >= 1.0f)
    {
        // Triggers are flagged only on completion, so an interrupted transition does not use up
        // its own. This has to precede the reset of m_TransitionId, which finds the transition.
        // Scripted jumps have no conditions to look through.
        if (memory.m_TransitionId < kGotoStateTransitionId)
            if (const TransitionConstant* transition =
                    GetTransitionConstant(stateMachine, *current, memory.m_TransitionId))
                FlagConsumedTriggers(*transition, input, workspace);
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        // Time and duration move over with the index, so the new current state plays on next frame
        // from where it got to as destination.
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        memory.m_InTransition = false;
        memory.m_InInterruptedTransition = false;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionId = 0;
        memory.m_TransitionDuration = 0.0f;
        memory.m_TransitionOffset = 0.0f;
        // The nodes still hold the old source and destination this frame, so the weight must show
        // the destination in full although the memory is already at rest.
        output.m_TransitionWeight = 1.0f;
    }
}
} // namespace statemachine
} // namespace kinemar
