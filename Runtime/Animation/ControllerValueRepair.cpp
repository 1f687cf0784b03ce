/*
 * Walks a controller from its layers, state machines and default floats down to single numbers and
 * corrects them in place. One ValueRepair object makes the whole walk: machines lead to states and
 * transitions, states to transitions and blend trees, trees to nodes and their arrays. A
 * sub-record whose pointer is null is skipped, so a partly filled controller passes through. The
 * only state carried along is the count of changes, which RepairControllerValues returns at the
 * end.
 */
#include "Runtime/Animation/ControllerValueRepair.h"

#include "Runtime/Animation/AnimationClipKeyRepair.h"
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"

namespace
{
using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar::statemachine;
using AnimationKeyRepair::kMaxKeyTime;

class ValueRepair
{
public:
    // The other methods reach their floats through this one, so the count covers the whole walk.
    // The fallback replaces a number that cannot be kept, while the limit bounds one that is
    // merely too large.
    void Value(float& value, float fallback, float limit)
    {
        m_Changed += RepairStoredValue(value, fallback, limit) ? 1 : 0;
    }
    void Time(float& value) { Value(value, 0.0f, kMaxKeyTime); }
    void Parameters(float* values, std::uint32_t count)
    {
        // A null array is skipped whatever its count says.
        for (std::uint32_t i = 0; values != nullptr && i < count; ++i)
            Value(values[i], 0.0f, kMaxAnimatorParameter);
    }
    void Positions(Vector2f* values, std::uint32_t count)
    {
        // Reads a vector as two consecutive floats starting at x, so Vector2f has to keep y
        // directly behind x. Three positions make six calls of Value and can add up to six to the
        // count.
        for (std::uint32_t i = 0; values != nullptr && i < count; ++i)
            Parameters(&values[i].x, 2);
    }

    void Transition(TransitionConstant* transition)
    {
        if (transition == nullptr)
            return;
        Time(transition->m_TransitionDuration);
        Time(transition->m_TransitionOffset);
        for (std::uint32_t i = 0; i < transition->m_ConditionConstantCount; ++i)
            if (ConditionConstant* condition = transition->m_ConditionConstantArray[i].Get())
            {
                Value(condition->m_EventThreshold, 0.0f, kMaxAnimatorParameter);
                Time(condition->m_ExitTime);
            }
    }

    void Node(BlendTreeNodeConstant* node)
    {
        if (node == nullptr)
            return;
        // A leaf's time scale multiplies its clip's length.
        Value(node->m_Duration, 1.0f, kMaxKeyTime);
        Time(node->m_CycleOffset);
        // The 1D and 2D blocks are tested separately, so a node may carry either, both or neither.
        if (Blend1dDataConstant* data = node->m_Blend1dData.Get())
            Parameters(data->m_ChildThresholdArray.Get(), data->m_ChildCount);
        if (Blend2dDataConstant* data = node->m_Blend2dData.Get())
        {
            Positions(data->m_ChildPositionArray.Get(), data->m_ChildCount);
            Parameters(data->m_ChildMagnitudeArray.Get(), data->m_ChildMagnitudeCount);
            Positions(data->m_ChildPairVectorArray.Get(), data->m_ChildPairVectorCount);
            Parameters(data->m_ChildPairAvgMagInvArray.Get(), data->m_ChildPairAvgMagInvCount);
        }
    }

    void State(StateConstant* state)
    {
        if (state == nullptr)
            return;
        Value(state->m_Speed, 1.0f, kMaxAnimatorSpeed);
        Time(state->m_CycleOffset);
        for (std::uint32_t i = 0; i < state->m_TransitionConstantCount; ++i)
            Transition(state->m_TransitionConstantArray[i].Get());
        for (std::uint32_t i = 0; i < state->m_BlendTreeConstantCount; ++i)
            if (BlendTreeConstant* tree = state->m_BlendTreeConstantArray[i].Get())
                for (std::uint32_t n = 0; n < tree->m_NodeCount; ++n)
                    Node(tree->m_NodeArray[n].Get());
    }

    void StateMachine(StateMachineConstant* machine)
    {
        if (machine == nullptr)
            return;
        for (std::uint32_t i = 0; i < machine->m_StateConstantCount; ++i)
            State(machine->m_StateConstantArray[i].Get());
        // Any-state transitions belong to the machine and not to a state, so the loop over the
        // states does not reach them.
        for (std::uint32_t i = 0; i < machine->m_AnyStateTransitionConstantCount; ++i)
            Transition(machine->m_AnyStateTransitionConstantArray[i].Get());
    }

    int Changed() const { return m_Changed; }

private:
    int m_Changed = 0;
};
} // namespace

int RepairControllerValues(ControllerConstant& controller)
{
    ValueRepair repair;
    for (std::uint32_t i = 0; i < controller.m_LayerCount; ++i)
        if (LayerConstant* layer = controller.m_LayerArray[i].Get())
            repair.Value(layer->m_DefaultWeight, 0.0f, kMaxAnimatorWeight);
    for (std::uint32_t i = 0; i < controller.m_StateMachineCount; ++i)
        repair.StateMachine(controller.m_StateMachineArray[i].Get());
    if (ValueArray* defaults = controller.m_DefaultValues.Get())
        repair.Parameters(defaults->m_FloatValues.Get(), defaults->m_FloatCount);
    return repair.Changed();
}
