#pragma once
// State machines: each frame a state machine advances its current state's
// time, looks for a transition to start (or a scripted jump), advances a
// running transition and lists, for the current (source) and next
// (destination) state, the weighted clips of every motion set and the weight
// of the destination. Triggers a completed transition used are flagged in the
// caller's trigger-consumed flags; resetting them is the caller's.
//
// Constants are shared and read-only; memory (relocatable, part of the
// controller memory), input, output and workspace belong to one instance and
// are sized when it is made, so evaluation allocates nothing.
//
// Transition ids: below 20000 an own transition of the current state,
// 20000 + a any-state transition a, 30000 a scripted jump.
#include <cstdint>
#include "Runtime/kinemar/animation/BlendTree.h"

namespace kinemar
{
namespace statemachine
{
enum ConditionMode
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionExitTime = 5,
    kConditionEquals = 6,
    kConditionNotEqual = 7
};

const std::uint32_t kAnyStateTransitionBase = 20000;
const std::uint32_t kGotoStateTransitionId = 30000;

struct ConditionConstant
{
    KINEMAR_DECLARE_TRANSFER(ConditionConstant)

    std::uint32_t m_ConditionMode = kConditionIf;
    std::uint32_t m_EventID = 0;
    float m_EventThreshold = 0;
    float m_ExitTime = 0;
};
static_assert(sizeof(ConditionConstant) == 16 && alignof(ConditionConstant) == 4, "blob layout");

struct TransitionConstant
{
    KINEMAR_DECLARE_TRANSFER(TransitionConstant)

    std::uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray; // all must hold; none never fires
    std::uint32_t m_DestinationState = 0;
    std::uint32_t m_ID = 0;
    std::uint32_t m_UserID = 0;
    float m_TransitionDuration = 0; // in the source state's normalised time
    float m_TransitionOffset = 0;   // normalised time the destination starts at
    bool m_Atomic = true;
    bool m_CanTransitionToSelf = false;
};
static_assert(sizeof(TransitionConstant) == 36 && alignof(TransitionConstant) == 4, "blob layout");

// The leaves one blend tree of a state plays, and the animation-set clip slot
// of the first of them.
struct LeafInfoConstant
{
    KINEMAR_DECLARE_TRANSFER(LeafInfoConstant)

    std::uint32_t m_Count = 0;
    OffsetPtr<std::uint32_t> m_IDArray;
    std::uint32_t m_IndexOffset = 0;
};
static_assert(sizeof(LeafInfoConstant) == 16 && alignof(LeafInfoConstant) == 4, "blob layout");

struct StateConstant
{
    KINEMAR_DECLARE_TRANSFER(StateConstant)
    // Registers the old stored name "m_ID" of "m_PathID".
    static void InitializeClass();

    std::uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray; // in priority order
    // One entry of each per motion set, under one count: the tree's index in
    // m_BlendTreeConstantArray (-1: nothing played) and its leaves.
    std::uint32_t m_BlendTreeCount = 0;
    OffsetPtr<std::int32_t> m_BlendTreeConstantIndexArray;
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    std::uint32_t m_BlendTreeConstantCount = 0;
    OffsetPtr<OffsetPtr<animation::BlendTreeConstant>> m_BlendTreeConstantArray;
    std::uint32_t m_NameID = 0;
    std::uint32_t m_PathID = 0;
    std::uint32_t m_TagID = 0;
    float m_Speed = 1;  // negative reverses every clip
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_Loop = false;
    bool m_Mirror = false;
};
static_assert(sizeof(StateConstant) == 68 && alignof(StateConstant) == 4, "blob layout");

struct StateMachineConstant
{
    KINEMAR_DECLARE_TRANSFER(StateMachineConstant)

    std::uint32_t m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    std::uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray; // in priority order
    std::uint32_t m_DefaultState = 0;
    std::uint32_t m_MotionSetCount = 0;
};
static_assert(sizeof(StateMachineConstant) == 32 && alignof(StateMachineConstant) == 4, "blob layout");

struct StateMachineMemory
{
    KINEMAR_DECLARE_TRANSFER(StateMachineMemory)

    std::uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    std::uint32_t m_CurrentStateIndex = 0;
    std::uint32_t m_NextStateIndex = 0;
    std::uint32_t m_TransitionId = 0;
    float m_CurrentStatePreviousTime = 0; // normalised times at the end of the last evaluation
    float m_NextStatePreviousTime = 0;
    float m_CurrentStateDuration = 0;     // seconds, from the last evaluation
    float m_NextStateDuration = 0;
    float m_ExitStateDuration = 0;
    float m_TransitionTime = 0;           // progress of the running transition
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_ActiveGotoState = false;       // the jump record holds a request
};
static_assert(sizeof(StateMachineMemory) == 60 && alignof(StateMachineMemory) == 4, "blob layout");

// The jump record, one per layer, owned by the caller: a scripted jump to a
// state (by name or path key), or with key 0 the start time the state
// machine passes to a transition's destination.
struct GotoStateInfo
{
    std::uint32_t m_StateID = 0;
    float m_NormalizedTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    float m_TimeOffset = 0; // seconds
};
static_assert(sizeof(GotoStateInfo) == 20, "a jump record is five 32-bit fields");

struct StateMachineInput
{
    float m_DeltaTime = 0;
    const ValueArray* m_Values = nullptr;
    const float* m_MotionSetTimingWeightArray = nullptr; // one per motion set
    GotoStateInfo* m_GotoStateInfo = nullptr;
};

// The blend tree records of every motion set of the state being evaluated.
struct StateWorkspace
{
    animation::BlendTreeInput** m_BlendTreeInputArray = nullptr;
    animation::BlendTreeOutput** m_BlendTreeOutputArray = nullptr;
    animation::BlendTreeWorkspace** m_BlendTreeWorkspaceArray = nullptr;
    std::uint32_t m_MotionSetCount = 0;
};

struct StateMachineWorkspace
{
    StateWorkspace* m_StateWorkspace = nullptr;
    // Set by the caller before each evaluation.
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    bool* m_TriggerConsumedArray = nullptr; // one per bool-part index of the parameters
};

// The weighted leaves of one motion set, in five parallel arrays.
struct BlendNodeLayer
{
    std::uint32_t m_OutputCount = 0;
    std::uint32_t* m_OutputIndexArray = nullptr; // animation-set clip slots
    float* m_OutputBlendArray = nullptr;
    bool* m_ReverseArray = nullptr;
    bool* m_MirrorArray = nullptr;
    float* m_CycleOffsetArray = nullptr;
    std::uint32_t m_MaxOutputCount = 0; // capacity of the arrays
};

struct BlendNode
{
    BlendNodeLayer* m_BlendNodeLayer = nullptr; // one per motion set
    float m_CurrentTime = 0;                    // normalised state time now and at the last evaluation
    float m_PreviousTime = 0;
    bool m_IKOnFeet = false;
};

struct StateMachineOutput
{
    float m_TransitionWeight = 0; // of the destination, 0 ... 1
    BlendNode m_SourceNode;
    BlendNode m_DestinationNode;
    std::uint32_t m_MotionSetCount = 0;
};

struct StateOutput
{
    float m_StateDuration = 0;
    BlendNode* m_BlendNode = nullptr;
};

struct TransitionInput
{
    const ValueArray* m_Values = nullptr;
    float m_CurrentStateDuration = 0;
    float m_CurrentTime = 0; // the current state's normalised time now and before
    float m_PreviousTime = 0;
};

struct TransitionOutput
{
    bool m_DoTransition = false;
    float m_Overshoot = 0; // normalised time past the exit time
};

struct TransitionMemory
{
    const ValueArrayConstant* m_ValuesConstant = nullptr;
};

template<class TransferFunction>
void StateMachineMemory::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_MotionSetCount)
    OffsetPtrArrayTransfer<float> weights{m_MotionSetAutoWeightArray, m_MotionSetCount};
    transfer.Transfer(weights, "m_MotionSetAutoWeightArray");
    transfer.Transfer(m_CurrentStateIndex, "m_CurrentStateIndex");
    transfer.Transfer(m_NextStateIndex, "m_NextStateIndex");
    transfer.Transfer(m_TransitionId, "m_TransitionId");
    transfer.Transfer(m_CurrentStatePreviousTime, "m_CurrentStatePreviousTime");
    transfer.Transfer(m_NextStatePreviousTime, "m_NextStatePreviousTime");
    transfer.Transfer(m_CurrentStateDuration, "m_CurrentStateDuration");
    transfer.Transfer(m_NextStateDuration, "m_NextStateDuration");
    transfer.Transfer(m_ExitStateDuration, "m_ExitStateDuration");
    transfer.Transfer(m_TransitionTime, "m_TransitionTime");
    transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(m_InInterruptedTransition, "m_InInterruptedTransition");
    transfer.Transfer(m_InTransition, "m_InTransition");
    transfer.Transfer(m_ActiveGotoState, "m_ActiveGotoState");
    transfer.Align();
}

// Stored states whose two per-motion-set arrays had different counts, on
// this thread (readers keep the smaller count; a loader that must refuse such
// data compares the tally before and after its read).
std::uint32_t& StoredStateArrayMismatches();

template<class TransferFunction>
void ConditionConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ConditionMode, "m_ConditionMode");
    transfer.Transfer(m_EventID, "m_EventID");
    transfer.Transfer(m_EventThreshold, "m_EventThreshold");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
}

template<class TransferFunction>
void TransitionConstant::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_ConditionConstantCount)
    OffsetPtrArrayTransfer<OffsetPtr<ConditionConstant>> conditions{m_ConditionConstantArray, m_ConditionConstantCount};
    transfer.Transfer(conditions, "m_ConditionConstantArray");
    transfer.Transfer(m_DestinationState, "m_DestinationState");
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_UserID, "m_UserID");
    transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(m_Atomic, "m_Atomic");
    transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
    transfer.Align();
}

template<class TransferFunction>
void LeafInfoConstant::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_Count)
    OffsetPtrArrayTransfer<std::uint32_t> ids{m_IDArray, m_Count};
    transfer.Transfer(ids, "m_IDArray");
    transfer.Transfer(m_IndexOffset, "m_IndexOffset");
}

template<class TransferFunction>
void StateConstant::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_TransitionConstantCount)
    OffsetPtrArrayTransfer<OffsetPtr<TransitionConstant>> transitions{m_TransitionConstantArray,
                                                                     m_TransitionConstantCount};
    transfer.Transfer(transitions, "m_TransitionConstantArray");
    // The two per-motion-set arrays share m_BlendTreeCount; streams store it
    // before each. A reader keeps the smaller, so neither is indexed past its end.
    KINEMAR_TRANSFER_BLOB_COUNT(m_BlendTreeCount)
    std::uint32_t indexCount = m_BlendTreeCount;
    OffsetPtrArrayTransfer<std::int32_t> indices{m_BlendTreeConstantIndexArray, indexCount};
    transfer.Transfer(indices, "m_BlendTreeConstantIndexArray");
    std::uint32_t leafCount = m_BlendTreeCount;
    OffsetPtrArrayTransfer<LeafInfoConstant> leaves{m_LeafInfoArray, leafCount};
    transfer.Transfer(leaves, "m_LeafInfoArray");
    if (indexCount != leafCount)
        ++StoredStateArrayMismatches();
    m_BlendTreeCount = indexCount < leafCount ? indexCount : leafCount;
    KINEMAR_TRANSFER_BLOB_COUNT(m_BlendTreeConstantCount)
    OffsetPtrArrayTransfer<OffsetPtr<animation::BlendTreeConstant>> trees{m_BlendTreeConstantArray,
                                                                         m_BlendTreeConstantCount};
    transfer.Transfer(trees, "m_BlendTreeConstantArray");
    transfer.Transfer(m_NameID, "m_NameID");
    transfer.Transfer(m_PathID, "m_PathID");
    transfer.Transfer(m_TagID, "m_TagID");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
}

template<class TransferFunction>
void StateMachineConstant::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_StateConstantCount)
    OffsetPtrArrayTransfer<OffsetPtr<StateConstant>> states{m_StateConstantArray, m_StateConstantCount};
    transfer.Transfer(states, "m_StateConstantArray");
    KINEMAR_TRANSFER_BLOB_COUNT(m_AnyStateTransitionConstantCount)
    OffsetPtrArrayTransfer<OffsetPtr<TransitionConstant>> anyTransitions{m_AnyStateTransitionConstantArray,
                                                                        m_AnyStateTransitionConstantCount};
    transfer.Transfer(anyTransitions, "m_AnyStateTransitionConstantArray");
    transfer.Transfer(m_DefaultState, "m_DefaultState");
    transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
}

// --- constants ---------------------------------------------------------------
// The key is kept for modes 1-4, 6 and 7, the threshold for 3, 4, 6 and 7,
// the exit time for 5.
ConditionConstant* CreateConditionConstant(std::uint32_t mode, std::uint32_t eventKey, float threshold,
                                           float exitTime, memory::Allocator& alloc);
void DestroyConditionConstant(ConditionConstant* condition, memory::Allocator& alloc);
TransitionConstant* CreateTransitionConstant(ConditionConstant* const* conditions, std::uint32_t conditionCount,
                                             std::uint32_t destinationState, float duration, float offset,
                                             bool atomic, bool canTransitionToSelf, std::uint32_t id,
                                             std::uint32_t userId, memory::Allocator& alloc);
// Not the conditions.
void DestroyTransitionConstant(TransitionConstant* transition, memory::Allocator& alloc);
// One tree per motion set (null: the state plays nothing there).
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, std::uint32_t transitionCount, float speed,
                                   bool ikOnFeet, bool mirror, float cycleOffset,
                                   animation::BlendTreeConstant* const* blendTrees, std::uint32_t motionSetCount,
                                   std::uint32_t nameKey, std::uint32_t pathKey, std::uint32_t tagKey, bool loop,
                                   memory::Allocator& alloc);
// Not the trees or transitions.
void DestroyStateConstant(StateConstant* state, memory::Allocator& alloc);
StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, std::uint32_t stateCount,
                                                 std::uint32_t defaultState,
                                                 TransitionConstant* const* anyStateTransitions,
                                                 std::uint32_t anyStateTransitionCount, std::uint32_t motionSetCount,
                                                 memory::Allocator& alloc);
void DestroyStateMachineConstant(StateMachineConstant* stateMachine, memory::Allocator& alloc);

// --- instance records -----------------------------------------------------------
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& stateMachine, memory::Allocator& alloc);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& alloc);
StateMachineInput* CreateStateMachineInput(const StateMachineConstant& stateMachine, memory::Allocator& alloc);
void DestroyStateMachineInput(StateMachineInput* input, memory::Allocator& alloc);
// Blend-tree workspaces sized for the largest tree of any state.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& stateMachine,
                                                   std::uint32_t maxBlendCount, memory::Allocator& alloc);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& alloc);
StateWorkspace* CreateStateWorkspace(std::uint32_t motionSetCount, std::uint32_t nodeCount, std::uint32_t blendCount,
                                     memory::Allocator& alloc);
void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& alloc);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& stateMachine, std::uint32_t maxBlendCount,
                                             memory::Allocator& alloc);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& alloc);
StateOutput* CreateStateOutput(const StateConstant& state, memory::Allocator& alloc);
void DestroyStateOutput(StateOutput* output, memory::Allocator& alloc);

// --- queries ---------------------------------------------------------------------
// The first state whose path key, then name key, equals the key; -1 when none.
std::int32_t GetStateIndex(const StateMachineConstant& stateMachine, std::uint32_t key);
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& stateMachine, const StateConstant& state,
                                                std::uint32_t transitionId);
// Meaningful while a transition with a constant (id below 30000) runs.
bool IsCurrentTransitionAtomic(const StateMachineConstant& stateMachine, const StateMachineMemory& memory);
const animation::BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, std::uint32_t motionSet);

// --- evaluation ------------------------------------------------------------------
void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output,
                        const TransitionMemory& memory);
// The state's blend trees into its side's lists, weights scaled by the blend
// factor; the weighted duration of the mix.
float DoBlendTreeEvaluation(const StateConstant& state, StateOutput& output, StateWorkspace& workspace,
                            const ValueArrayConstant* parameters, const StateMachineInput& input, float blendFactor,
                            const animation::AnimationSet* set);
void EvaluateState(const ValueArrayConstant* parameters, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& memory, StateOutput& output, StateWorkspace& workspace, bool isCurrent,
                   const animation::AnimationSet* set);
void EvaluateStateMachine(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                          const animation::AnimationSet* set);
} // namespace statemachine
} // namespace kinemar
