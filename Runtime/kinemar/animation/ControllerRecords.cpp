// The controller's per-instance records: memory, blending slots and
// workspace.
#include "Runtime/kinemar/animation/AvatarRecords.h"

#include "Runtime/kinemar/memory/LinkedArray.h"

namespace kinemar
{
namespace animation
{
namespace
{
// A count of 0 gives null and leaves ok alone, so a null result by itself does not mean failure;
// callers go by ok. Since ok can only turn from true to false here, several allocations can run in
// a row and be checked once at the end.
template<class T>
T* NewArray(std::uint32_t count, memory::Allocator& alloc, bool& ok)
{
    if (count == 0)
        return nullptr;
    T* elements = alloc.ConstructArray<T>(count);
    ok = ok && elements != nullptr;
    return elements;
}

// Unlike the array form, null here is always a failure and clears ok.
template<class T>
T* New(memory::Allocator& alloc, bool& ok)
{
    T* record = alloc.Construct<T>();
    ok = ok && record != nullptr;
    return record;
}

// A snapshot or layer-result slot: values of the animated layout, and the
// motion and pose the avatar needs.
bool FillSlot(BlendingState<false>& slot, const AvatarConstant* avatar, const ValueArrayConstant* values,
              bool withMask, memory::Allocator& alloc)
{
    // Both tests matter: Set reports whether the link could be made, and IsNull whether there was
    // an array to link at all.
    bool ok = slot.m_DynamicValuesBlending.Set(CreateValueArray(values, alloc)) &&
              !slot.m_DynamicValuesBlending.IsNull();
    if (ok && withMask)
        ok = slot.m_DynamicValuesBlendingMask.Set(CreateValueArrayMask(values, alloc)) &&
             !slot.m_DynamicValuesBlendingMask.IsNull();
    const bool human = avatar != nullptr && avatar->IsHuman();
    // A human avatar gets a motion record even without root motion, as its root and feet are kept
    // there; the pose below is for humans only.
    if (ok && (human || (avatar != nullptr && avatar->HasRootMotion())))
        ok = slot.m_MotionBlending.Set(alloc.Construct<MotionOutput>()) && !slot.m_MotionBlending.IsNull();
    if (ok && human)
        ok = slot.m_HumanPoseBlending.Set(alloc.Construct<human::HumanPose>()) && !slot.m_HumanPoseBlending.IsNull();
    return ok;
}

// Frees what the slot links to but not the slot, and leaves its links unchanged, so the slot must
// not be used afterwards. It also receives slots that were filled without a mask, motion or pose.
void EmptySlot(BlendingState<false>& slot, memory::Allocator& alloc)
{
    DestroyValueArray(slot.m_DynamicValuesBlending.Get(), alloc);
    DestroyValueArrayMask(slot.m_DynamicValuesBlendingMask.Get(), alloc);
    alloc.Deallocate(slot.m_MotionBlending.Get());
    alloc.Deallocate(slot.m_HumanPoseBlending.Get());
}

// One weight array serves the state machines in turn, so it is sized for the largest: motion set
// counts of 1, 3 and 2 give 3.
std::uint32_t LargestMotionSetCount(const ControllerConstant& controller)
{
    std::uint32_t largest = 0;
    for (std::uint32_t i = 0; i < controller.m_StateMachineCount; ++i)
        if (const statemachine::StateMachineConstant* stateMachine = controller.m_StateMachineArray[i].Get())
            largest = stateMachine->m_MotionSetCount > largest ? stateMachine->m_MotionSetCount : largest;
    return largest;
}

// Bools and triggers are counted together, so one bool, one trigger and one parameter of another
// type give 2. A null constant gives 0.
std::uint32_t BoolParameterCount(const ValueArrayConstant* parameters)
{
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; parameters != nullptr && i < parameters->m_Count; ++i)
        if (parameters->m_ValueArray[i].m_Type == kValueBool || parameters->m_ValueArray[i].m_Type == kValueTrigger)
            ++count;
    return count;
}
} // namespace

// Each stage runs only while ok holds, and any failure falls through to the single cleanup at the
// end. The controller must not be null, while the avatar may be.
ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar,
                                         const AnimationSet*, const ValueArrayConstant* values,
                                         memory::Allocator& alloc)
{
    ControllerMemory* memory = alloc.Construct<ControllerMemory>();
    if (memory == nullptr)
        return nullptr;
    bool ok = memory::AllocateLinkedArray(memory->m_StateMachineMemory, memory->m_StateMachineCount,
                                          controller->m_StateMachineCount, alloc) &&
              memory::AllocateLinkedArray(memory->m_InteruptedTransitionsBlendingStateArray, memory->m_LayerCount,
                                          controller->m_LayerCount, alloc);
    // The helper needs a count to write to. The weights share m_LayerCount, already set along with
    // the slot array, so this one is dropped.
    std::uint32_t layers = 0;
    ok = ok && memory::AllocateLinkedArray(memory->m_LayerWeights, layers, controller->m_LayerCount, alloc);
    ValueArray* parameters = ok ? CreateValueArray(controller->m_Values.Get(), alloc) : nullptr;
    ok = ok && parameters != nullptr && memory->m_Values.Set(parameters);
    // A controller without defaults leaves the parameters as CreateValueArray made them.
    if (ok && !controller->m_DefaultValues.IsNull())
        ValueArrayCopy(controller->m_DefaultValues.Get(), parameters);
    for (std::uint32_t i = 0; ok && i < memory->m_LayerCount; ++i)
    {
        const LayerConstant* layer = controller->m_LayerArray[i].Get();
        // A null layer gets weight 0 and still has its slot filled, so weights and slots keep the
        // same indices as the controller's layers.
        memory->m_LayerWeights[i] = layer != nullptr ? layer->m_DefaultWeight : 0.0f;
        ok = FillSlot(memory->m_InteruptedTransitionsBlendingStateArray[i], avatar, values, true, alloc);
    }
    for (std::uint32_t i = 0; ok && i < memory->m_StateMachineCount; ++i)
    {
        const statemachine::StateMachineConstant* stateMachine = controller->m_StateMachineArray[i].Get();
        // A null state machine fails the whole build, whereas a null layer above is tolerated.
        statemachine::StateMachineMemory* machineMemory =
            stateMachine != nullptr ? statemachine::CreateStateMachineMemory(*stateMachine, alloc) : nullptr;
        ok = machineMemory != nullptr && memory->m_StateMachineMemory[i].Set(machineMemory);
    }
    if (!ok)
    {
        DestroyControllerMemory(memory, alloc);
        return nullptr;
    }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    // A failed build can arrive here before this array was allocated, so the link is tested before
    // it is indexed. The state machine loop below does the same.
    for (std::uint32_t i = 0; !memory->m_InteruptedTransitionsBlendingStateArray.IsNull() && i < memory->m_LayerCount;
         ++i)
        EmptySlot(memory->m_InteruptedTransitionsBlendingStateArray[i], alloc);
    for (std::uint32_t i = 0; !memory->m_StateMachineMemory.IsNull() && i < memory->m_StateMachineCount; ++i)
        statemachine::DestroyStateMachineMemory(memory->m_StateMachineMemory[i].Get(), alloc);
    DestroyValueArray(memory->m_Values.Get(), alloc);
    alloc.Deallocate(memory->m_LayerWeights.Get());
    alloc.Deallocate(memory->m_InteruptedTransitionsBlendingStateArray.Get());
    alloc.Deallocate(memory->m_StateMachineMemory.Get());
    // The record goes last, since everything above is reached through it.
    alloc.Deallocate(memory);
}

// Allocates only the tables of pointers and the blend factors. CreateControllerWorkspace fills the
// slots afterwards, and DestroyBlendingState frees both the tables and what the slots point to.
BlendingState<true>* CreateBlendingState(std::uint32_t slotCount, bool keepMotion, bool keepHuman,
                                         memory::Allocator& alloc)
{
    bool ok = true;
    BlendingState<true>* state = New<BlendingState<true>>(alloc, ok);
    if (state == nullptr)
        return nullptr;
    state->m_DynamicValuesBlending = NewArray<ValueArray*>(slotCount, alloc, ok);
    state->m_BlendFactor = NewArray<float>(slotCount, alloc, ok);
    // A human needs the motion table too, so keepHuman alone is enough to allocate it.
    if (keepMotion || keepHuman)
        state->m_MotionBlending = NewArray<MotionOutput*>(slotCount, alloc, ok);
    if (keepHuman)
        state->m_HumanPoseBlending = NewArray<human::HumanPose*>(slotCount, alloc, ok);
    // Set even when a table failed to allocate, which is why the destroy loop tests each table for
    // null before indexing it.
    state->m_Size = slotCount;
    if (!ok)
    {
        DestroyBlendingState(state, alloc);
        return nullptr;
    }
    return state;
}

void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& alloc)
{
    if (state == nullptr)
        return;
    for (std::uint32_t i = 0; i < state->m_Size; ++i)
    {
        if (state->m_DynamicValuesBlending != nullptr)
            DestroyValueArray(state->m_DynamicValuesBlending[i], alloc);
        if (state->m_MotionBlending != nullptr)
            alloc.Deallocate(state->m_MotionBlending[i]);
        if (state->m_HumanPoseBlending != nullptr)
            alloc.Deallocate(state->m_HumanPoseBlending[i]);
    }
    alloc.Deallocate(state->m_DynamicValuesBlending);
    alloc.Deallocate(state->m_MotionBlending);
    alloc.Deallocate(state->m_HumanPoseBlending);
    alloc.Deallocate(state->m_BlendFactor);
    alloc.Deallocate(state);
}

// Builds the scratch memory of one instance. Each part is stored in the workspace as soon as it is
// made, so that a failure at any later step can release everything through
// DestroyControllerWorkspace. The controller and the set must not be null.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar,
                                               const AnimationSet* set, const ValueArrayConstant* values,
                                               memory::Allocator& alloc)
{
    bool ok = true;
    ControllerWorkspace* workspace = New<ControllerWorkspace>(alloc, ok);
    if (workspace == nullptr)
        return nullptr;
    const bool human = avatar != nullptr && avatar->IsHuman();
    const bool rootMotion = avatar != nullptr && avatar->HasRootMotion();
    const std::uint32_t slots = set->m_MaxBlendState;
    const std::uint32_t machines = controller->m_StateMachineCount;
    workspace->m_StateMachineWorkspace = NewArray<statemachine::StateMachineWorkspace*>(machines, alloc, ok);
    workspace->m_StateMachineOutput = NewArray<statemachine::StateMachineOutput*>(machines, alloc, ok);
    // Stays 0 if either table is missing, so that the destroy loop does not index a null table.
    workspace->m_StateMachineCount = ok ? machines : 0;
    if (machines > 0)
        workspace->m_MotionSetWeightArray = NewArray<float>(LargestMotionSetCount(*controller), alloc, ok);
    for (std::uint32_t i = 0; ok && i < workspace->m_StateMachineCount; ++i)
    {
        const statemachine::StateMachineConstant* stateMachine = controller->m_StateMachineArray[i].Get();
        if (stateMachine == nullptr)
        {
            ok = false;
            break;
        }
        // Both results are stored before either is tested, so if just one of them failed, the
        // other is still found and freed by the cleanup.
        workspace->m_StateMachineOutput[i] = statemachine::CreateStateMachineOutput(*stateMachine, slots, alloc);
        workspace->m_StateMachineWorkspace[i] = statemachine::CreateStateMachineWorkspace(*stateMachine, slots, alloc);
        ok = workspace->m_StateMachineOutput[i] != nullptr && workspace->m_StateMachineWorkspace[i] != nullptr;
    }
    // Attached to the workspace before its slots are filled, so a failure while filling them does
    // not leak it.
    BlendingState<true>* state = ok ? CreateBlendingState(slots, rootMotion, human, alloc) : nullptr;
    workspace->m_BlendingState = state;
    ok = ok && state != nullptr;
    for (std::uint32_t i = 0; ok && i < slots; ++i)
    {
        state->m_DynamicValuesBlending[i] = CreateValueArray(values, alloc);
        ok = state->m_DynamicValuesBlending[i] != nullptr;
        // This condition must match the one under which CreateBlendingState allocates the motion
        // table; if it were wider, the index would go through a null pointer.
        if (ok && (human || rootMotion))
            state->m_MotionBlending[i] = New<MotionOutput>(alloc, ok);
        if (ok && human)
            state->m_HumanPoseBlending[i] = New<human::HumanPose>(alloc, ok);
    }
    // Built without a value mask, unlike the per-layer slots of the controller memory.
    ok = ok && FillSlot(workspace->m_LayerBlendingState, avatar, values, false, alloc);
    if (ok)
    {
        workspace->m_ValuesStart = CreateValueArray(values, alloc);
        workspace->m_ValuesStop = CreateValueArray(values, alloc);
        // Room for every layer to use every blend slot: 4 slots and 3 layers give 12 entries.
        workspace->m_BlendingClipArray = NewArray<BlendingClip>(slots * controller->m_LayerCount, alloc, ok);
        workspace->m_ClipMask = CreateValueArrayMask(values, alloc);
        workspace->m_LayerMask = CreateValueArrayMask(values, alloc);
        workspace->m_UnwrittenMask = CreateValueArrayMask(values, alloc);
        // With no bool or trigger parameter this stays null and ok remains true.
        workspace->m_TriggerConsumedArray = NewArray<bool>(BoolParameterCount(controller->m_Values.Get()), alloc, ok);
        // The value array and mask creators do not report through ok, so their results are tested
        // here by hand.
        ok = ok && workspace->m_ValuesStart != nullptr && workspace->m_ValuesStop != nullptr &&
             workspace->m_ClipMask != nullptr && workspace->m_LayerMask != nullptr &&
             workspace->m_UnwrittenMask != nullptr;
    }
    if (!ok)
    {
        DestroyControllerWorkspace(workspace, alloc);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    for (std::uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        statemachine::DestroyStateMachineOutput(workspace->m_StateMachineOutput[i], alloc);
        statemachine::DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[i], alloc);
    }
    DestroyBlendingState(workspace->m_BlendingState, alloc);
    // This slot is embedded in the workspace, so only its contents are freed here, and that must
    // happen before the workspace itself goes.
    EmptySlot(workspace->m_LayerBlendingState, alloc);
    DestroyValueArray(workspace->m_ValuesStart, alloc);
    DestroyValueArray(workspace->m_ValuesStop, alloc);
    DestroyValueArrayMask(workspace->m_ClipMask, alloc);
    DestroyValueArrayMask(workspace->m_LayerMask, alloc);
    DestroyValueArrayMask(workspace->m_UnwrittenMask, alloc);
    alloc.Deallocate(workspace->m_BlendingClipArray);
    alloc.Deallocate(workspace->m_MotionSetWeightArray);
    alloc.Deallocate(workspace->m_StateMachineOutput);
    alloc.Deallocate(workspace->m_StateMachineWorkspace);
    alloc.Deallocate(workspace->m_TriggerConsumedArray);
    alloc.Deallocate(workspace);
}
} // namespace animation
} // namespace kinemar
