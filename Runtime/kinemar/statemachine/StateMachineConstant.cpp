// Creation and destruction of the state machine's constants and of the
// records one instance evaluates with.
#include "Runtime/kinemar/statemachine/StateMachine.h"
#include "Runtime/kinemar/memory/LinkedArray.h"

namespace kinemar
{
namespace statemachine
{
namespace
{
// An array under a count kept elsewhere (the state's motion-set arrays).
template<class T>
bool LinkNew(OffsetPtr<T>& pointer, std::uint32_t count, memory::Allocator& alloc)
{
    // AllocateLinkedArray takes a count to fill in alongside the pointer. The index array and the
    // leaf info array share m_BlendTreeCount, so that count goes into a local here and the caller
    // sets the shared field itself once both arrays exist.
    std::uint32_t linked = 0;
    return memory::AllocateLinkedArray(pointer, linked, count, alloc);
}

// A count of 0 gives null and leaves ok as it was, so a null result alone doesn't mean failure;
// callers have to look at ok. The flag is sticky: once false it stays false, which lets several
// allocations run in a row with one check at the end.
template<class T>
T* NewArray(std::uint32_t count, memory::Allocator& alloc, bool& ok)
{
    if (count == 0)
        return nullptr;
    T* elements = alloc.ConstructArray<T>(count);
    ok = ok && elements != nullptr;
    return elements;
}

// Sizes the blend tree workspace so that one set of records fits whichever state is evaluated.
// Trees of 3, 7 and 5 nodes give 7. Null states and null trees are skipped, and a machine without
// trees gives 0.
std::uint32_t LargestNodeCount(const StateMachineConstant& stateMachine)
{
    std::uint32_t largest = 0;
    for (std::uint32_t s = 0; s < stateMachine.m_StateConstantCount; ++s)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[s].Get();
        for (std::uint32_t t = 0; state != nullptr && t < state->m_BlendTreeConstantCount; ++t)
            if (const animation::BlendTreeConstant* tree = state->m_BlendTreeConstantArray[t].Get())
                largest = tree->m_NodeCount > largest ? tree->m_NodeCount : largest;
    }
    return largest;
}

// Gives one side of the output a layer per motion set, each with five arrays of maxBlendCount
// entries. On failure it returns false and leaves what it had allocated in the node; the caller
// must release that through DestroyBlendNode. With maxBlendCount 0 the arrays stay null and the
// call still succeeds.
bool CreateBlendNode(BlendNode& node, std::uint32_t motionSetCount, std::uint32_t maxBlendCount,
                     memory::Allocator& alloc)
{
    bool ok = true;
    node.m_BlendNodeLayer = NewArray<BlendNodeLayer>(motionSetCount, alloc, ok);
    for (std::uint32_t m = 0; ok && m < motionSetCount; ++m)
    {
        BlendNodeLayer& layer = node.m_BlendNodeLayer[m];
        layer.m_OutputIndexArray = NewArray<std::uint32_t>(maxBlendCount, alloc, ok);
        layer.m_OutputBlendArray = NewArray<float>(maxBlendCount, alloc, ok);
        layer.m_ReverseArray = NewArray<bool>(maxBlendCount, alloc, ok);
        layer.m_MirrorArray = NewArray<bool>(maxBlendCount, alloc, ok);
        layer.m_CycleOffsetArray = NewArray<float>(maxBlendCount, alloc, ok);
        // The capacity is set after the five arrays, so a layer missing one of them reports room
        // for nothing.
        layer.m_MaxOutputCount = ok ? maxBlendCount : 0;
    }
    return ok;
}

// Also cleans up a half-built node, so it hands over array pointers that may still be null.
// motionSetCount must be the count the node was created with, since the node doesn't store it.
void DestroyBlendNode(BlendNode& node, std::uint32_t motionSetCount, memory::Allocator& alloc)
{
    // Null when there are no motion sets, when the layer array could not be allocated, or when
    // creation failed before reaching this node.
    if (node.m_BlendNodeLayer == nullptr)
        return;
    for (std::uint32_t m = 0; m < motionSetCount; ++m)
    {
        BlendNodeLayer& layer = node.m_BlendNodeLayer[m];
        alloc.Deallocate(layer.m_OutputIndexArray);
        alloc.Deallocate(layer.m_OutputBlendArray);
        alloc.Deallocate(layer.m_ReverseArray);
        alloc.Deallocate(layer.m_MirrorArray);
        alloc.Deallocate(layer.m_CycleOffsetArray);
    }
    alloc.Deallocate(node.m_BlendNodeLayer);
    node.m_BlendNodeLayer = nullptr;
}
} // namespace

std::uint32_t& StoredStateArrayMismatches()
{
    // Each thread has its own tally, so a load on one thread isn't disturbed by another, and no
    // lock is needed. StateConstant::Transfer raises it by one per mismatching state. It isn't
    // reset between loads, so the difference across a read matters, not the value.
    thread_local std::uint32_t mismatches = 0;
    return mismatches;
}

// Arguments the mode doesn't use are dropped and their fields keep the default 0. Mode 5 with key
// 77, threshold 0.5 and exit time 0.9 stores key 0, threshold 0 and exit time 0.9. A mode outside
// 1 to 7 is stored as given, with the other three fields at 0.
ConditionConstant* CreateConditionConstant(std::uint32_t mode, std::uint32_t eventKey, float threshold,
                                           float exitTime, memory::Allocator& alloc)
{
    ConditionConstant* condition = alloc.Construct<ConditionConstant>();
    if (condition == nullptr)
        return nullptr;
    condition->m_ConditionMode = mode;
    const bool compares =
        mode == kConditionGreater || mode == kConditionLess || mode == kConditionEquals || mode == kConditionNotEqual;
    if (compares || mode == kConditionIf || mode == kConditionIfNot)
        condition->m_EventID = eventKey;
    if (compares)
        condition->m_EventThreshold = threshold;
    if (mode == kConditionExitTime)
        condition->m_ExitTime = exitTime;
    return condition;
}

void DestroyConditionConstant(ConditionConstant* condition, memory::Allocator& alloc)
{
    alloc.Deallocate(condition);
}

// Links to the caller's condition records and takes no ownership of them, so they must outlive the
// transition. Returns null if the record or its pointer array can't be allocated; the conditions
// then still belong to the caller.
TransitionConstant* CreateTransitionConstant(ConditionConstant* const* conditions, std::uint32_t conditionCount,
                                             std::uint32_t destinationState, float duration, float offset,
                                             bool atomic, bool canTransitionToSelf, std::uint32_t id,
                                             std::uint32_t userId, memory::Allocator& alloc)
{
    TransitionConstant* transition = alloc.Construct<TransitionConstant>();
    if (transition == nullptr)
        return nullptr;
    if (!memory::LinkRecords(transition->m_ConditionConstantArray, transition->m_ConditionConstantCount, conditions,
                   conditionCount, alloc))
    {
        alloc.Deallocate(transition);
        return nullptr;
    }
    transition->m_DestinationState = destinationState;
    transition->m_ID = id;
    transition->m_UserID = userId;
    transition->m_TransitionDuration = duration;
    transition->m_TransitionOffset = offset;
    transition->m_Atomic = atomic;
    transition->m_CanTransitionToSelf = canTransitionToSelf;
    return transition;
}

void DestroyTransitionConstant(TransitionConstant* transition, memory::Allocator& alloc)
{
    if (transition == nullptr)
        return;
    // The array goes before the record, because the pointer to it is a field of the record.
    alloc.Deallocate(transition->m_ConditionConstantArray.Get());
    alloc.Deallocate(transition);
}

// blendTrees must hold motionSetCount entries, nulls included. The non-null ones are packed into
// the state's tree array and each motion set keeps an index into it: {A, null, B} gives trees {A,
// B} and indices {0, -1, 1}. A tree passed for two motion sets is listed twice. Trees and
// transitions are linked, not owned, and stay with the caller even when this returns null.
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, std::uint32_t transitionCount, float speed,
                                   bool ikOnFeet, bool mirror, float cycleOffset,
                                   animation::BlendTreeConstant* const* blendTrees, std::uint32_t motionSetCount,
                                   std::uint32_t nameKey, std::uint32_t pathKey, std::uint32_t tagKey, bool loop,
                                   memory::Allocator& alloc)
{
    StateConstant* state = alloc.Construct<StateConstant>();
    if (state == nullptr)
        return nullptr;
    state->m_Speed = speed;
    state->m_IKOnFeet = ikOnFeet;
    state->m_Mirror = mirror;
    state->m_CycleOffset = cycleOffset;
    state->m_NameID = nameKey;
    state->m_PathID = pathKey;
    state->m_TagID = tagKey;
    state->m_Loop = loop;

    // Counted first because the packed array has to be allocated at its final size before it is
    // filled.
    std::uint32_t treeCount = 0;
    for (std::uint32_t m = 0; m < motionSetCount; ++m)
        treeCount += blendTrees[m] != nullptr ? 1 : 0;
    animation::BlendTreeConstant* trees[1] = {}; // placeholder for the count-0 case
    animation::BlendTreeConstant** present =
        treeCount != 0 ? alloc.ConstructArray<animation::BlendTreeConstant*>(treeCount) : trees;
    // The chain stops at the first failure. m_BlendTreeCount is still 0 at this point, so
    // DestroyStateConstant won't look for leaf lists that were never made.
    bool ok = present != nullptr &&
              memory::LinkRecords(state->m_TransitionConstantArray, state->m_TransitionConstantCount, transitions,
                        transitionCount, alloc) &&
              LinkNew(state->m_BlendTreeConstantIndexArray, motionSetCount, alloc) &&
              LinkNew(state->m_LeafInfoArray, motionSetCount, alloc);
    if (ok)
    {
        // Set before the loop, so that if a leaf list fails to allocate, DestroyStateConstant
        // walks the entries and frees the lists already made.
        state->m_BlendTreeCount = motionSetCount;
        std::uint32_t index = 0;
        for (std::uint32_t m = 0; ok && m < motionSetCount; ++m)
        {
            LeafInfoConstant& info = state->m_LeafInfoArray[m];
            if (blendTrees[m] == nullptr)
            {
                state->m_BlendTreeConstantIndexArray[m] = -1;
                continue;
            }
            // index counts the non-null trees seen so far, so it matches the tree's place in
            // present and, after linking, in m_BlendTreeConstantArray.
            state->m_BlendTreeConstantIndexArray[m] = std::int32_t(index);
            present[index++] = blendTrees[m];
            // The leaf ids are written into the state's own list, sized by the tree's leaf count.
            // m_IndexOffset isn't assigned here.
            const std::uint32_t leaves = animation::GetLeafCount(*blendTrees[m]);
            ok = memory::AllocateLinkedArray(info.m_IDArray, info.m_Count, leaves, alloc);
            if (ok && leaves != 0)
                animation::FillLeafIDArray(*blendTrees[m], info.m_IDArray.Get());
        }
        // Linked last, since present is complete only after the loop.
        ok = ok && memory::LinkRecords(state->m_BlendTreeConstantArray, state->m_BlendTreeConstantCount, present,
                                       treeCount, alloc);
    }
    // The packed list is scratch, released on success and failure alike. The comparison keeps the
    // stack placeholder away from the allocator.
    if (present != trees)
        alloc.Deallocate(present);
    if (!ok)
    {
        DestroyStateConstant(state, alloc);
        return nullptr;
    }
    return state;
}

void DestroyStateConstant(StateConstant* state, memory::Allocator& alloc)
{
    if (state == nullptr)
        return;
    // The leaf lists are the one nested allocation a state owns, and they must go before the info
    // array that points to them. A state whose creation stopped early may have no info array at
    // all.
    if (LeafInfoConstant* infos = state->m_LeafInfoArray.Get())
    {
        for (std::uint32_t m = 0; m < state->m_BlendTreeCount; ++m)
            alloc.Deallocate(infos[m].m_IDArray.Get());
        alloc.Deallocate(infos);
    }
    alloc.Deallocate(state->m_BlendTreeConstantArray.Get());
    alloc.Deallocate(state->m_BlendTreeConstantIndexArray.Get());
    alloc.Deallocate(state->m_TransitionConstantArray.Get());
    alloc.Deallocate(state);
}

// Links the given states and any-state transitions in the order passed, which fixes the state
// indices and the transition priority. defaultState and motionSetCount are stored as given; the
// records made later for an instance take their starting state and their array sizes from them.
StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, std::uint32_t stateCount,
                                                 std::uint32_t defaultState,
                                                 TransitionConstant* const* anyStateTransitions,
                                                 std::uint32_t anyStateTransitionCount, std::uint32_t motionSetCount,
                                                 memory::Allocator& alloc)
{
    StateMachineConstant* stateMachine = alloc.Construct<StateMachineConstant>();
    if (stateMachine == nullptr)
        return nullptr;
    if (!memory::LinkRecords(stateMachine->m_StateConstantArray, stateMachine->m_StateConstantCount, states, stateCount,
                   alloc) ||
        !memory::LinkRecords(stateMachine->m_AnyStateTransitionConstantArray,
                             stateMachine->m_AnyStateTransitionConstantCount, anyStateTransitions,
                             anyStateTransitionCount, alloc))
    {
        DestroyStateMachineConstant(stateMachine, alloc);
        return nullptr;
    }
    stateMachine->m_DefaultState = defaultState;
    stateMachine->m_MotionSetCount = motionSetCount;
    return stateMachine;
}

void DestroyStateMachineConstant(StateMachineConstant* stateMachine, memory::Allocator& alloc)
{
    if (stateMachine == nullptr)
        return;
    // Frees the two pointer arrays and the record. The states and transitions they point to, with
    // their conditions and trees, have to be destroyed separately, and nothing here leads to them
    // afterwards.
    alloc.Deallocate(stateMachine->m_StateConstantArray.Get());
    alloc.Deallocate(stateMachine->m_AnyStateTransitionConstantArray.Get());
    alloc.Deallocate(stateMachine);
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& stateMachine, memory::Allocator& alloc)
{
    StateMachineMemory* memory = alloc.Construct<StateMachineMemory>();
    if (memory == nullptr)
        return nullptr;
    // AllocateLinkedArray also fills in m_MotionSetCount, so the count and the weight array are
    // set together.
    if (!memory::AllocateLinkedArray(memory->m_MotionSetAutoWeightArray, memory->m_MotionSetCount,
                                     stateMachine.m_MotionSetCount, alloc))
    {
        alloc.Deallocate(memory);
        return nullptr;
    }
    // A new instance begins in the default state, at normalised time 0 and with no transition or
    // jump active, as the other fields keep their defaults.
    memory->m_CurrentStateIndex = stateMachine.m_DefaultState;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    alloc.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    alloc.Deallocate(memory);
}

// The record starts with a delta time of 0 and null pointers; the caller has to point it at the
// values, timing weights and jump record before evaluating.
StateMachineInput* CreateStateMachineInput(const StateMachineConstant&, memory::Allocator& alloc)
{
    return alloc.Construct<StateMachineInput>();
}

void DestroyStateMachineInput(StateMachineInput* input, memory::Allocator& alloc)
{
    // Releases the record alone. The values, weights and jump record it points to belong to the
    // caller.
    alloc.Deallocate(input);
}

StateWorkspace* CreateStateWorkspace(std::uint32_t motionSetCount, std::uint32_t nodeCount, std::uint32_t blendCount,
                                     memory::Allocator& alloc)
{
    StateWorkspace* workspace = alloc.Construct<StateWorkspace>();
    if (workspace == nullptr)
        return nullptr;
    bool ok = true;
    workspace->m_BlendTreeInputArray = NewArray<animation::BlendTreeInput*>(motionSetCount, alloc, ok);
    workspace->m_BlendTreeOutputArray = NewArray<animation::BlendTreeOutput*>(motionSetCount, alloc, ok);
    workspace->m_BlendTreeWorkspaceArray = NewArray<animation::BlendTreeWorkspace*>(motionSetCount, alloc, ok);
    // The count is set only when all three pointer arrays exist, because DestroyStateWorkspace
    // indexes them up to this count. After a failure above it stays 0 and just the arrays are
    // released.
    if (ok)
        workspace->m_MotionSetCount = motionSetCount;
    for (std::uint32_t m = 0; ok && m < motionSetCount; ++m)
    {
        workspace->m_BlendTreeInputArray[m] = animation::CreateBlendTreeInput(alloc);
        workspace->m_BlendTreeOutputArray[m] = animation::CreateBlendTreeOutput(blendCount, alloc);
        workspace->m_BlendTreeWorkspaceArray[m] = animation::CreateBlendTreeWorkspace(nodeCount, alloc);
        // Checked after all three creations, so a failing motion set may hold some of its records.
        // They are already stored in the arrays, where DestroyStateWorkspace finds them; it also
        // visits the entries not reached yet, so those must read as null.
        ok = workspace->m_BlendTreeInputArray[m] != nullptr && workspace->m_BlendTreeOutputArray[m] != nullptr &&
             workspace->m_BlendTreeWorkspaceArray[m] != nullptr;
    }
    if (!ok)
    {
        DestroyStateWorkspace(workspace, alloc);
        return nullptr;
    }
    return workspace;
}

void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    for (std::uint32_t m = 0; m < workspace->m_MotionSetCount; ++m)
    {
        animation::DestroyBlendTreeInput(workspace->m_BlendTreeInputArray[m], alloc);
        animation::DestroyBlendTreeOutput(workspace->m_BlendTreeOutputArray[m], alloc);
        animation::DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspaceArray[m], alloc);
    }
    alloc.Deallocate(workspace->m_BlendTreeInputArray);
    alloc.Deallocate(workspace->m_BlendTreeOutputArray);
    alloc.Deallocate(workspace->m_BlendTreeWorkspaceArray);
    alloc.Deallocate(workspace);
}

// One StateWorkspace serves every state of the machine. Its node capacity comes from the largest
// tree, while the blend capacity is the caller's. The parameter constants and trigger flags are
// left null for the caller to set.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& stateMachine,
                                                   std::uint32_t maxBlendCount, memory::Allocator& alloc)
{
    StateMachineWorkspace* workspace = alloc.Construct<StateMachineWorkspace>();
    if (workspace == nullptr)
        return nullptr;
    workspace->m_StateWorkspace =
        CreateStateWorkspace(stateMachine.m_MotionSetCount, LargestNodeCount(stateMachine), maxBlendCount, alloc);
    if (workspace->m_StateWorkspace == nullptr)
    {
        alloc.Deallocate(workspace);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    DestroyStateWorkspace(workspace->m_StateWorkspace, alloc);
    alloc.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& stateMachine, std::uint32_t maxBlendCount,
                                             memory::Allocator& alloc)
{
    StateMachineOutput* output = alloc.Construct<StateMachineOutput>();
    if (output == nullptr)
        return nullptr;
    // Set before the nodes are built, because DestroyStateMachineOutput needs it to free the
    // layers of a partly built node. If the source node fails, the destination is never started
    // and its layer pointer is still null.
    output->m_MotionSetCount = stateMachine.m_MotionSetCount;
    if (!CreateBlendNode(output->m_SourceNode, output->m_MotionSetCount, maxBlendCount, alloc) ||
        !CreateBlendNode(output->m_DestinationNode, output->m_MotionSetCount, maxBlendCount, alloc))
    {
        DestroyStateMachineOutput(output, alloc);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    DestroyBlendNode(output->m_SourceNode, output->m_MotionSetCount, alloc);
    DestroyBlendNode(output->m_DestinationNode, output->m_MotionSetCount, alloc);
    alloc.Deallocate(output);
}

// Allocates no blend node: m_BlendNode starts null and has to be pointed at one before use.
StateOutput* CreateStateOutput(const StateConstant&, memory::Allocator& alloc)
{
    return alloc.Construct<StateOutput>();
}

void DestroyStateOutput(StateOutput* output, memory::Allocator& alloc)
{
    // The blend node it points to isn't released here.
    alloc.Deallocate(output);
}
} // namespace statemachine
} // namespace kinemar
