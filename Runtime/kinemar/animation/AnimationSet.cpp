/*
 * Builds and frees the clip table of one controller and the sampling memory that one instance
 * needs for it. CreateAnimationSet sizes the arrays but leaves the entries empty; clips, used
 * curve counts and bindings have to be in place before CreateAnimationSetMemory, which reads the
 * entries to size its caches. CreateClipBindings makes the index arrays of a single entry, and
 * DestroyAnimationSet releases them with the set. On a failed allocation each creator passes what
 * it has so far to the matching destroy function, so those functions must cope with partly built
 * objects.
 */
#include "Runtime/kinemar/animation/AnimationSet.h"

#include "Runtime/kinemar/animation/ClipSlot.h"

namespace kinemar
{
namespace animation
{
namespace
{
float ClipEntryLength(const AnimationSet* set, std::uint32_t slot)
{
    if (set == nullptr || slot >= set->m_ClipCount || set->m_ClipConstant[slot].m_Clip == nullptr)
        return 0.0f;
    const ClipMuscleConstant& clip = *set->m_ClipConstant[slot].m_Clip;
    return clip.m_StopTime - clip.m_StartTime;
}

// Walks layers, their state machines, states and blend trees, and keeps the highest leaf count of
// a single tree. Null links on the way are skipped, and a controller without trees gives 0.
std::uint32_t LargestBlendCount(const ControllerConstant& controller)
{
    std::uint32_t largest = 0;
    for (std::uint32_t i = 0; i < controller.m_LayerCount; ++i)
    {
        const LayerConstant* layer = controller.m_LayerArray[i].Get();
        const statemachine::StateMachineConstant* stateMachine =
            layer != nullptr ? GetLayerStateMachine(controller, *layer) : nullptr;
        for (std::uint32_t s = 0; stateMachine != nullptr && s < stateMachine->m_StateConstantCount; ++s)
        {
            const statemachine::StateConstant* state = stateMachine->m_StateConstantArray[s].Get();
            for (std::uint32_t t = 0; state != nullptr && t < state->m_BlendTreeConstantCount; ++t)
                if (const BlendTreeConstant* tree = state->m_BlendTreeConstantArray[t].Get())
                {
                    const std::uint32_t count = GetMaxBlendCount(*tree);
                    largest = count > largest ? count : largest;
                }
        }
    }
    return largest;
}

// A count of 0 gives null without being a failure, which is why success is reported through ok.
// The flag is only ever cleared, so a caller can make several arrays in a row and test it once.
std::uint16_t* NewIndexArray(std::uint32_t count, memory::Allocator& alloc, bool& ok)
{
    if (count == 0)
        return nullptr;
    std::uint16_t* indices = alloc.ConstructArray<std::uint16_t>(count);
    ok = ok && indices != nullptr;
    for (std::uint32_t i = 0; indices != nullptr && i < count; ++i)
        indices[i] = kNoClipCurve;
    return indices;
}
} // namespace

AnimationSet* CreateAnimationSet(const ControllerConstant* controller, std::uint32_t clipCount,
                                 memory::Allocator& alloc)
{
    // Done before the first allocation, so the query is installed even when this function returns
    // null.
    SetClipSlotLengthFunction(ClipEntryLength);
    AnimationSet* set = alloc.Construct<AnimationSet>();
    if (set == nullptr)
        return nullptr;
    set->m_LayerCount = controller != nullptr ? controller->m_LayerCount : 0;
    set->m_ClipCount = clipCount;
    set->m_ClipConstant = alloc.ConstructArray<AnimationSetClip>(clipCount);
    const ValueArrayConstant* parameters = controller != nullptr ? controller->m_Values.Get() : nullptr;
    set->m_ParameterCount = parameters != nullptr ? parameters->m_Count : 0;
    set->m_ParameterCurveIndexArray = alloc.ConstructArray<std::int32_t>(set->m_ParameterCount);
    // 0 is a valid value index, so "not driven by a curve" has to be written as -1 explicitly.
    for (std::uint32_t p = 0; set->m_ParameterCurveIndexArray != nullptr && p < set->m_ParameterCount; ++p)
        set->m_ParameterCurveIndexArray[p] = -1;
    set->m_LayerMaskArray = alloc.ConstructArray<ValueArrayMask*>(set->m_LayerCount);
    // A null array is an error only when its count is above 0; a controller without layers or
    // parameters, or a null one, still gives a usable set.
    if ((clipCount > 0 && set->m_ClipConstant == nullptr) ||
        (set->m_ParameterCount > 0 && set->m_ParameterCurveIndexArray == nullptr) ||
        (set->m_LayerCount > 0 && set->m_LayerMaskArray == nullptr))
    {
        DestroyAnimationSet(set, alloc);
        return nullptr;
    }
    // During a transition two states each fill up to their leaf count.
    const std::uint32_t largest = controller != nullptr ? LargestBlendCount(*controller) : 0;
    // If the largest tree has 5 leaves, a layer gets 10 slots. Without any tree the result is 2,
    // one slot for each state of a transition.
    set->m_MaxBlendState = 2 * largest < 2 ? 2 : 2 * largest;
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& alloc)
{
    if (set == nullptr)
        return;
    for (std::uint32_t i = 0; set->m_LayerMaskArray != nullptr && i < set->m_LayerCount; ++i)
        DestroyValueArrayMask(set->m_LayerMaskArray[i], alloc);
    // Must run before the entry array is freed, because the bindings are stored inside the
    // entries.
    for (std::uint32_t k = 0; set->m_ClipConstant != nullptr && k < set->m_ClipCount; ++k)
        DestroyClipBindings(set->m_ClipConstant[k].m_Bindings, alloc);
    alloc.Deallocate(set->m_ClipConstant);
    alloc.Deallocate(set->m_ParameterCurveIndexArray);
    alloc.Deallocate(set->m_LayerMaskArray);
    DestroyValueArrayConstant(set->m_DynamicValuesConstant, alloc);
    alloc.Deallocate(set);
}

// The set must not be null. The memory depends on the clips in the entries at this moment, so a
// clip put into an empty entry later has no clip memory here.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool useOptimizedCurveCount,
                                             memory::Allocator& alloc)
{
    AnimationSetMemory* memory = alloc.Construct<AnimationSetMemory>();
    if (memory == nullptr)
        return nullptr;
    memory->m_ClipCount = set->m_ClipCount;
    memory->m_ClipMemory = alloc.ConstructArray<ClipMemory*>(set->m_ClipCount);
    bool ok = set->m_ClipCount == 0 || memory->m_ClipMemory != nullptr;
    std::uint32_t largest = 0;
    for (std::uint32_t k = 0; ok && k < set->m_ClipCount; ++k)
    {
        const AnimationSetClip& entry = set->m_ClipConstant[k];
        if (entry.m_Clip == nullptr)
            continue;
        const std::uint32_t all = GetClipCurveCount(*entry.m_Clip);
        // For a clip with 40 curves of which 12 are used, the optimized choice gives a clip memory
        // for 12, while the shared output below still counts 40.
        const std::uint32_t curves = useOptimizedCurveCount ? entry.m_TotalUsedOptimizedCurveCount : all;
        memory->m_ClipMemory[k] = CreateClipMemory(entry.m_Clip->m_Clip.Get(), std::int32_t(curves), alloc);
        ok = memory->m_ClipMemory[k] != nullptr;
        // The output takes every streamed and dense curve of a clip whatever
        // its used count says, so it is sized by the clips' whole curve counts.
        largest = all > largest ? all : largest;
    }
    if (ok)
        memory->m_ClipOutput = CreateClipOutput(largest, alloc);
    // An output is required even if every entry is empty and largest is 0, so a memory that is
    // returned has a non-null m_ClipOutput.
    if (!ok || memory->m_ClipOutput == nullptr)
    {
        DestroyAnimationSetMemory(memory, alloc);
        return nullptr;
    }
    return memory;
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    for (std::uint32_t k = 0; memory->m_ClipMemory != nullptr && k < memory->m_ClipCount; ++k)
        DestroyClipMemory(memory->m_ClipMemory[k], alloc);
    alloc.Deallocate(memory->m_ClipMemory);
    DestroyClipOutput(memory->m_ClipOutput, alloc);
    alloc.Deallocate(memory);
}

// Counts the layout's values by kind and makes one array per kind: two positions and a float give
// arrays of 2 and 1 and leave the others null. Bools and triggers have no array. The index
// pointers are overwritten, not freed, so pass bindings that hold none yet.
bool CreateClipBindings(ClipBindings& bindings, const ValueArrayConstant* values, memory::Allocator& alloc)
{
    std::uint32_t positions = 0, quaternions = 0, scales = 0, floats = 0, ints = 0;
    for (std::uint32_t i = 0; values != nullptr && i < values->m_Count; ++i)
        switch (values->m_ValueArray[i].m_Type)
        {
            case kValuePosition: ++positions; break;
            case kValueQuaternion: ++quaternions; break;
            case kValueScale: ++scales; break;
            case kValueFloat: ++floats; break;
            case kValueInt: ++ints; break;
            default: break;
        }
    bool ok = true;
    bindings.m_PositionIndex = NewIndexArray(positions, alloc, ok);
    bindings.m_QuaternionIndex = NewIndexArray(quaternions, alloc, ok);
    bindings.m_ScaleIndex = NewIndexArray(scales, alloc, ok);
    bindings.m_FloatIndex = NewIndexArray(floats, alloc, ok);
    bindings.m_IntIndex = NewIndexArray(ints, alloc, ok);
    if (!ok)
        DestroyClipBindings(bindings, alloc);
    return ok;
}

void DestroyClipBindings(ClipBindings& bindings, memory::Allocator& alloc)
{
    alloc.Deallocate(bindings.m_PositionIndex);
    alloc.Deallocate(bindings.m_QuaternionIndex);
    alloc.Deallocate(bindings.m_ScaleIndex);
    alloc.Deallocate(bindings.m_FloatIndex);
    alloc.Deallocate(bindings.m_IntIndex);
    // Clears the remap pointer and its count along with the freed arrays, so nothing in the
    // bindings points at released memory afterwards.
    bindings = ClipBindings();
}
} // namespace animation
} // namespace kinemar
