/*
 * Builds and frees the record that links a controller's layers and state machines, and counts the
 * evaluation passes in flight. Creation links the caller's records first, then walks the layers in
 * order and gives each state's leaves a range of one running index, which it writes into the
 * linked state machines. Since jobs may be reading those, creation first asserts that every pass
 * counter, moved by the begin and end calls, is zero.
 */
#include "Runtime/kinemar/animation/ControllerConstant.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinemar/memory/LinkedArray.h"

#include <atomic>

namespace kinemar
{
namespace animation
{
namespace
{
// Passes count themselves in and out on one counter of a few, picked per
// thread, so that jobs on many threads do not all write one cache line.
struct alignas(64) PassCounter
{
    std::atomic<int> passes{0};
};
const int kPassCounters = 16;
PassCounter s_PassCounters[kPassCounters];
std::atomic<int> s_NextPassCounter{0};

PassCounter& ThreadPassCounter()
{
    // Runs once per thread, at its first pass, and deals the counters out in turn: the 17th thread
    // gets 16 % 16 = 0 and shares the first thread's counter.
    thread_local PassCounter* counter =
        &s_PassCounters[s_NextPassCounter.fetch_add(1, std::memory_order_relaxed) % kPassCounters];
    return *counter;
}

// Each state's leaves of the layer's motion set start where the previous
// state's (or the previous layer's) end.
void AssignLeafOffsets(const ControllerConstant& controller)
{
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < controller.m_LayerCount; ++i)
    {
        const LayerConstant* layer = controller.m_LayerArray[i].Get();
        const statemachine::StateMachineConstant* stateMachine =
            layer != nullptr ? GetLayerStateMachine(controller, *layer) : nullptr;
        if (stateMachine == nullptr)
            continue;
        const std::uint32_t motionSet = layer->m_StateMachineMotionSetIndex;
        for (std::uint32_t s = 0; s < stateMachine->m_StateConstantCount; ++s)
        {
            statemachine::StateConstant* state = stateMachine->m_StateConstantArray[s].Get();
            // The leaf info array is indexed by motion set, so a state without a blend tree for
            // this one is passed over and takes no range.
            if (state == nullptr || motionSet >= state->m_BlendTreeCount)
                continue;
            statemachine::LeafInfoConstant& info = state->m_LeafInfoArray[motionSet];
            // Leaf counts of 2, 0 and 3 give offsets 0, 2 and 2 and leave the total at 5.
            info.m_IndexOffset = total;
            total += info.m_Count;
        }
    }
}
} // namespace

LayerConstant* CreateLayerConstant(std::uint32_t stateMachineIndex, std::uint32_t motionSetIndex,
                                   memory::Allocator& alloc)
{
    LayerConstant* layer = alloc.Construct<LayerConstant>();
    if (layer == nullptr)
        return nullptr;
    layer->m_StateMachineIndex = stateMachineIndex;
    layer->m_StateMachineMotionSetIndex = motionSetIndex;
    return layer;
}

void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& alloc)
{
    alloc.Deallocate(layer);
}

ControllerConstant* CreateControllerConstant(std::uint32_t layerCount, LayerConstant* const* layers,
                                             std::uint32_t stateMachineCount,
                                             statemachine::StateMachineConstant* const* stateMachines,
                                             ValueArrayConstant* values, ValueArray* defaultValues,
                                             memory::Allocator& alloc)
{
    AssertMsg(!IsEvaluationPassActive(), "A controller constant is built while an evaluation pass runs");
    ControllerConstant* controller = alloc.Construct<ControllerConstant>();
    if (controller == nullptr)
        return nullptr;
    // The links must stand before the offsets are assigned, because that walk reaches the layers
    // and state machines through the controller.
    if (!memory::LinkRecords(controller->m_LayerArray, controller->m_LayerCount, layers, layerCount, alloc) ||
        !memory::LinkRecords(controller->m_StateMachineArray, controller->m_StateMachineCount, stateMachines,
                             stateMachineCount, alloc) ||
        !controller->m_Values.Set(values) || !controller->m_DefaultValues.Set(defaultValues))
    {
        DestroyControllerConstant(controller, alloc);
        return nullptr;
    }
    AssignLeafOffsets(*controller);
    return controller;
}

void DestroyControllerConstant(ControllerConstant* controller, memory::Allocator& alloc)
{
    if (controller == nullptr)
        return;
    alloc.Deallocate(controller->m_LayerArray.Get());
    alloc.Deallocate(controller->m_StateMachineArray.Get());
    alloc.Deallocate(controller);
}

const statemachine::StateMachineConstant* GetLayerStateMachine(const ControllerConstant& controller,
                                                               const LayerConstant& layer)
{
    // kNoStateMachine is the largest 32-bit value, so this one unsigned comparison rejects it
    // along with other indices past the end.
    if (layer.m_StateMachineIndex >= controller.m_StateMachineCount)
        return nullptr;
    return controller.m_StateMachineArray[layer.m_StateMachineIndex].Get();
}

void BeginEvaluationPass()
{
    // Begin and end must run on the same thread. Otherwise one counter could stay at 1 and another
    // at -1, and a pass would be reported as active after it ended.
    ThreadPassCounter().passes.fetch_add(1, std::memory_order_acq_rel);
}

void EndEvaluationPass()
{
    ThreadPassCounter().passes.fetch_sub(1, std::memory_order_acq_rel);
}

bool IsEvaluationPassActive()
{
    // The counters are read one after another, not as one snapshot, so the answer holds only while
    // no other thread begins a pass.
    for (const PassCounter& counter : s_PassCounters)
        if (counter.passes.load(std::memory_order_acquire) != 0)
            return true;
    return false;
}
} // namespace animation
} // namespace kinemar
