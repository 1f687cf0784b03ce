/*
 * Checks the indices and counts inside a controller constant against the arrays they refer to, and
 * stops at the first that does not fit. The parameters come first, then each state machine down
 * through its transitions, states and blend trees, and last the layers, which refer back to
 * machines already checked. A failing check writes its reason to fault and returns false, and the
 * callers pass that straight up. On success fault is left as it was, and the constant is only
 * read.
 */
#include "Runtime/Animation/ControllerValidation.h"

#include <vector>
#include "Runtime/kinemar/animation/ControllerConstant.h"

namespace
{
using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar::statemachine;

// Always returns false, so a check can record its reason and leave in one statement.
bool Fail(std::string& fault, const std::string& text)
{
    fault = text;
    return false;
}

std::uint32_t PartCount(const ValueArray& values, std::uint32_t type)
{
    switch (type)
    {
    case kValueFloat: return values.m_FloatCount;
    case kValueInt: return values.m_IntCount;
    case kValueBool:
    case kValueTrigger: return values.m_BoolCount;
    case kValuePosition: return values.m_PositionCount;
    case kValueQuaternion: return values.m_QuaternionCount;
    case kValueScale: return values.m_ScaleCount;
    default: return 0;
    }
}

bool IsValueType(std::uint32_t type)
{
    return type == kValueFloat || type == kValueInt || type == kValueBool || type == kValueTrigger ||
           type == kValuePosition || type == kValueQuaternion || type == kValueScale;
}

// Bools and triggers share one part of a value array.
std::uint32_t PartType(std::uint32_t type)
{
    return type == kValueTrigger ? std::uint32_t(kValueBool) : type;
}

std::string TypeName(std::uint32_t type)
{
    switch (type)
    {
    case kValueFloat: return "float";
    case kValueInt: return "int";
    case kValueBool: return "bool";
    case kValueTrigger: return "trigger";
    case kValuePosition: return "position";
    case kValueQuaternion: return "quaternion";
    case kValueScale: return "scale";
    default: return std::to_string(type);
    }
}

// Every Animator's parameter array is made from the constant, so a part holds
// as many values as the constant has parameters of its type: that, not the
// stored defaults, bounds the index (the parameter setters write through it).
bool ValidateParameters(const ControllerConstant& controller, std::string& fault)
{
    const ValueArrayConstant* constant = controller.m_Values.Get();
    const ValueArray* defaults = controller.m_DefaultValues.Get();
    // A controller without parameters is valid, even if it has no default values either.
    if (constant == nullptr || constant->m_Count == 0)
        return true;
    if (defaults == nullptr)
        return Fail(fault, "parameters without default values");
    // Indexed by the type value itself, so every type that IsValueType accepts has to be below 11.
    // The test in the loop keeps an unknown type from counting outside the array.
    std::uint32_t perType[11] = {};
    for (std::uint32_t i = 0; i < constant->m_Count; ++i)
    {
        const std::uint32_t type = constant->m_ValueArray[i].m_Type;
        if (IsValueType(type))
            ++perType[PartType(type)];
    }
    // Needs the finished counts, hence a second loop: a parameter may use a slot above the number
    // of parameters that come before it.
    for (std::uint32_t i = 0; i < constant->m_Count; ++i)
    {
        const ValueConstant& value = constant->m_ValueArray[i];
        // An unset parameter has no slot, so its index is neither counted nor checked.
        if (value.m_Type == kValueUnset)
            continue;
        // Two bools and one trigger make three slots in the shared part, so a trigger in slot 2
        // passes and one in slot 3 fails. An unknown type has 0 slots and fails with any index.
        const std::uint32_t live = IsValueType(value.m_Type) ? perType[PartType(value.m_Type)] : 0;
        if (value.m_Index >= live)
            return Fail(fault, "parameter " + std::to_string(i) + " of type " + TypeName(value.m_Type) +
                                   " uses slot " + std::to_string(value.m_Index) + " of " + std::to_string(live) +
                                   " parameters of its type");
    }
    // Triggers are left out because their count is already in the bool entry. More defaults than
    // parameters are accepted, fewer are not.
    const std::uint32_t types[] = {kValueFloat, kValueInt, kValueBool, kValuePosition, kValueQuaternion, kValueScale};
    for (std::uint32_t type : types)
        if (PartCount(*defaults, type) < perType[type])
            return Fail(fault, std::to_string(PartCount(*defaults, type)) + " " + TypeName(type) +
                                   " default values for " + std::to_string(perType[type]) + " " + TypeName(type) +
                                   " parameters");
    return true;
}

bool ValidateBlendTree(const BlendTreeConstant& tree, std::string& fault)
{
    for (std::uint32_t n = 0; n < tree.m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[n].Get();
        if (node == nullptr)
            return Fail(fault, "a blend tree with a missing node");
        const std::uint32_t children = node->m_ChildCount;
        for (std::uint32_t c = 0; c < children; ++c)
        {
            const std::uint32_t child = node->m_ChildIndices[c];
            // Children must come after their parent in the array, so indices only grow on the way
            // down and a walk of the tree has to end. In a tree of five nodes, node 2 may have
            // only 3 and 4 as children. This also rules out a node that is its own child.
            if (child <= n || child >= tree.m_NodeCount)
                return Fail(fault, "a blend tree child that is not a later node");
        }
        // Leaves and nodes without children have nothing to blend, so their blend type and data
        // are not looked at.
        if (children == 0 || node->IsLeaf())
            continue;
        if (node->m_BlendType == kBlend1D)
        {
            const Blend1dDataConstant* data = node->m_Blend1dData.Get();
            if (data == nullptr || data->m_ChildCount != children)
                return Fail(fault, "a 1D blend node whose thresholds do not match its children");
            // Equal neighbours pass, so 0, 0.5, 0.5, 1 is accepted. The test is written as a
            // negated <= so that a NaN threshold fails too, which a plain > would let through.
            for (std::uint32_t c = 1; c < children; ++c)
                if (!(data->m_ChildThresholdArray[c - 1] <= data->m_ChildThresholdArray[c]))
                    return Fail(fault, "a 1D blend node whose thresholds do not ascend");
        }
        else if (node->m_BlendType <= kBlendFreeformCartesian2D)
        {
            // The branch relies on the order of the enum: the types up to
            // kBlendFreeformCartesian2D, other than the 1D one handled above, are the 2D blends.
            const Blend2dDataConstant* data = node->m_Blend2dData.Get();
            if (data == nullptr || data->m_ChildCount != children)
                return Fail(fault, "a 2D blend node whose positions do not match its children");
            // The simple directional blend needs only the positions; the other 2D types also need
            // the tables checked here.
            if (node->m_BlendType != kBlendSimpleDirectional2D)
            {
                // Multiplied in 64 bits, as 65,536 children squared would wrap to 0 in 32 bits and
                // match an empty table.
                const std::uint64_t pairs = std::uint64_t(children) * children;
                const bool directional = node->m_BlendType == kBlendFreeformDirectional2D;
                // Three children need 9 pair vectors, 9 averages and 3 neighbour lists. Only the
                // directional type also needs the 3 magnitudes.
                if ((directional && data->m_ChildMagnitudeCount != children) || data->m_ChildPairVectorCount != pairs ||
                    data->m_ChildPairAvgMagInvCount != pairs || data->m_ChildNeighborListCount != children)
                    return Fail(fault, "a freeform 2D blend node with tables of the wrong size");
                for (std::uint32_t c = 0; c < children; ++c)
                {
                    const MotionNeighborList& list = data->m_ChildNeighborListArray[c];
                    // Neighbours are numbered among the node's own children, not among the nodes
                    // of the tree, so the child count is the limit.
                    for (std::uint32_t k = 0; k < list.m_Count; ++k)
                        if (list.m_NeighborArray[k] >= children)
                            return Fail(fault, "a blend neighbour outside the node's children");
                }
            }
        }
        else
            return Fail(fault, "an unknown blend type");
    }
    return true;
}

// The destination is an index into the states of the machine that holds the transition. In a
// machine without states every transition therefore fails.
bool ValidateTransition(const TransitionConstant* transition, std::uint32_t stateCount, std::string& fault)
{
    if (transition == nullptr)
        return Fail(fault, "a missing transition");
    if (transition->m_DestinationState >= stateCount)
        return Fail(fault, "a transition to a state that does not exist");
    for (std::uint32_t c = 0; c < transition->m_ConditionConstantCount; ++c)
        if (transition->m_ConditionConstantArray[c].IsNull())
            return Fail(fault, "a missing transition condition");
    return true;
}

bool ValidateStateMachine(const StateMachineConstant& machine, std::uint32_t clipCount, std::string& fault)
{
    const std::uint32_t states = machine.m_StateConstantCount;
    // The default state matters only if there are states; an empty machine passes with any value.
    if (states > 0 && machine.m_DefaultState >= states)
        return Fail(fault, "a default state that does not exist");
    for (std::uint32_t t = 0; t < machine.m_AnyStateTransitionConstantCount; ++t)
        if (!ValidateTransition(machine.m_AnyStateTransitionConstantArray[t].Get(), states, fault))
            return false;
    for (std::uint32_t s = 0; s < states; ++s)
    {
        const StateConstant* state = machine.m_StateConstantArray[s].Get();
        if (state == nullptr)
            return Fail(fault, "a missing state");
        for (std::uint32_t t = 0; t < state->m_TransitionConstantCount; ++t)
            if (!ValidateTransition(state->m_TransitionConstantArray[t].Get(), states, fault))
                return false;
        for (std::uint32_t b = 0; b < state->m_BlendTreeConstantCount; ++b)
        {
            const BlendTreeConstant* tree = state->m_BlendTreeConstantArray[b].Get();
            if (tree == nullptr)
                return Fail(fault, "a missing blend tree");
            if (!ValidateBlendTree(*tree, fault))
                return false;
        }
        for (std::uint32_t m = 0; m < state->m_BlendTreeCount; ++m)
        {
            // A negative index means that the motion has no blend tree, so it passes. The sign is
            // tested before the cast, which would turn -1 into a huge index.
            const std::int32_t tree = state->m_BlendTreeConstantIndexArray[m];
            if (tree >= 0 && std::uint32_t(tree) >= state->m_BlendTreeConstantCount)
                return Fail(fault, "a state's motion indexes a blend tree that does not exist");
            // The leaves are a range of the controller's clip list. With 10 clips, offset 8 and
            // count 2 end at 10 and pass, while count 3 fails. The sum is made in 64 bits so that
            // a large offset cannot wrap round to a small end.
            const LeafInfoConstant& leaves = state->m_LeafInfoArray[m];
            if (std::uint64_t(leaves.m_IndexOffset) + leaves.m_Count > clipCount)
                return Fail(fault, "a state's leaves lie past the clip list");
        }
    }
    return true;
}
} // namespace

bool ValidateControllerConstant(const ControllerConstant& controller, std::uint32_t clipCount, std::string& fault)
{
    if (!ValidateParameters(controller, fault))
        return false;
    // Every Animator sizes its state machine records by the motion sets, one
    // per layer that plays the machine: more than that is never played.
    std::vector<std::uint32_t> players(controller.m_StateMachineCount, 0);
    for (std::uint32_t i = 0; i < controller.m_LayerCount; ++i)
    {
        const LayerConstant* layer = controller.m_LayerArray[i].Get();
        if (layer != nullptr && layer->m_StateMachineIndex < controller.m_StateMachineCount)
            ++players[layer->m_StateMachineIndex];
    }
    for (std::uint32_t i = 0; i < controller.m_StateMachineCount; ++i)
    {
        const StateMachineConstant* machine = controller.m_StateMachineArray[i].Get();
        if (machine == nullptr)
            return Fail(fault, "a missing state machine");
        // A machine that no layer plays may still have one motion set. Otherwise the number of
        // layers is the limit: two layers allow two sets, and a third set fails.
        const std::uint32_t allowed = players[i] > 1 ? players[i] : 1;
        if (machine->m_MotionSetCount > allowed)
            return Fail(fault, "state machine " + std::to_string(i) + " has " +
                                   std::to_string(machine->m_MotionSetCount) + " motion sets for " +
                                   std::to_string(players[i]) + " layers that play it");
        if (!ValidateStateMachine(*machine, clipCount, fault))
            return false;
    }
    for (std::uint32_t i = 0; i < controller.m_LayerCount; ++i)
    {
        const LayerConstant* layer = controller.m_LayerArray[i].Get();
        if (layer == nullptr)
            return Fail(fault, "a missing layer");
        // The marker for a layer without a machine has to be tested before the range check, which
        // would take it for an ordinary index.
        if (layer->m_StateMachineIndex == kNoStateMachine)
            continue;
        if (layer->m_StateMachineIndex >= controller.m_StateMachineCount)
            return Fail(fault, "a layer whose state machine does not exist");
        // Cannot be null at this point, because the loop above has already returned false for a
        // missing machine. The layers must therefore stay after the machines.
        const StateMachineConstant& machine = *controller.m_StateMachineArray[layer->m_StateMachineIndex];
        // Each layer names the motion set it plays within its machine, so a machine with no motion
        // sets cannot be played by any layer.
        if (layer->m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
            return Fail(fault, "a layer whose motion set does not exist");
    }
    return true;
}
