/*
 * Builds an animator controller in memory from a recipe. MakeController checks the recipe's clips,
 * produces the object, and creates parameters, states, one state machine and one layer with the
 * controller's own allocator. Names become CRC32 keys, and the names of parameters, states, state
 * paths and the layer also go into the controller's string table. The order of the recipe carries
 * through: positions in it serve as state and parameter indices, and the clip list must match the
 * order of the trees' leaves.
 */
#include "Tools/AnimatorContent/ControllerMaker.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/KinemarUtility.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/kinemar/animation/BlendTree.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar::statemachine;

namespace AnimatorContent
{
namespace
{
// Equal text gives an equal key, which is how a condition or a blend tree finds its parameter:
// both sides hash the same name.
std::uint32_t Key(const std::string& text)
{
    return processCRC32(text.c_str());
}

// Fills the start values from the recipe; parameters must have been created from the same recipe
// in the same order, since entry i is read for recipe parameter i.
ValueArray* DefaultValues(const ControllerRecipe& recipe, const ValueArrayConstant* parameters,
                          memory::Allocator& alloc)
{
    ValueArray* defaults = CreateValueArray(parameters, alloc);
    for (size_t i = 0; defaults != nullptr && i < recipe.parameters.size(); ++i)
    {
        // The slot comes from m_Index and not from i, because floats, ints and bools lie in
        // separate arrays. The recipe holds each default as a float: 2.7 becomes 2 for an int, and
        // any value but 0 is true for a bool.
        const ValueConstant& value = parameters->m_ValueArray[i];
        const float d = recipe.parameters[i].defaultValue;
        if (value.m_Type == kValueFloat)
            defaults->m_FloatValues[value.m_Index] = d;
        else if (value.m_Type == kValueInt)
            defaults->m_IntValues[value.m_Index] = std::int32_t(d);
        else
            defaults->m_BoolValues[value.m_Index] = d != 0;
    }
    return defaults;
}

// Collects the transitions that leave one state, in recipe order. id is a reference so that
// numbering runs on from state to state: if state 0 has two transitions they get 0 and 1, and the
// next state's first gets 2.
std::vector<TransitionConstant*> StateTransitions(const ControllerRecipe& recipe, int state, std::uint32_t& id,
                                                  memory::Allocator& alloc)
{
    std::vector<TransitionConstant*> transitions;
    for (const TransitionRecipe& t : recipe.transitions)
    {
        // from is compared with the state's position in the recipe, so reordering the states
        // changes what a transition belongs to.
        if (t.from != state)
            continue;
        std::vector<ConditionConstant*> conditions;
        for (const ConditionRecipe& c : t.conditions)
            conditions.push_back(CreateConditionConstant(c.mode, c.parameter.empty() ? 0 : Key(c.parameter),
                                                         c.threshold, c.exitTime, alloc));
        transitions.push_back(CreateTransitionConstant(conditions.data(), std::uint32_t(conditions.size()),
                                                       std::uint32_t(t.to), t.duration, 0, true, false, id++, 0,
                                                       alloc));
    }
    return transitions;
}
// A one-leaf tree for a state's clip, or the 1D tree over its blend's
// children: the root node first, then one leaf per child, so that the
// leaves' slots follow the children's order.
BlendTreeConstant* MakeStateTree(const StateRecipe& state, memory::Allocator& alloc)
{
    if (state.blend.empty())
        return CreateBlendTreeConstant(Key(state.clip->GetName()), alloc);
    const std::uint32_t count = std::uint32_t(state.blend.size());
    std::vector<std::uint32_t> children;
    std::vector<float> thresholds;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The root takes node 0, so child i is node i + 1: three children are referred to as 1, 2
        // and 3.
        children.push_back(i + 1);
        thresholds.push_back(state.blend[i].threshold);
    }
    std::vector<BlendTreeNodeConstant*> nodes = {
        CreateBlendTreeNodeConstant(Key(state.blendParameter), count, children.data(), thresholds.data(), alloc)};
    for (const BlendChildRecipe& child : state.blend)
        nodes.push_back(CreateBlendTreeNodeConstant(Key(child.clip->GetName()), 1.0f, false, 0.0f, alloc));
    return CreateBlendTreeConstant(nodes.data(), std::uint32_t(nodes.size()), alloc);
}
} // namespace

AnimatorController* MakeController(const ControllerRecipe& recipe)
{
    // The whole recipe is checked before anything is produced, so a refused recipe leaves no
    // half-built controller behind.
    for (const StateRecipe& state : recipe.states)
    {
        // A plain state needs a clip. A blending state needs a parameter name instead, and its own
        // clip is ignored.
        if (state.blend.empty() ? state.clip == nullptr : state.blendParameter.empty())
            return nullptr;
        for (const BlendChildRecipe& child : state.blend)
            if (child.clip == nullptr)
                return nullptr;
    }
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::Produce(ClassID(AnimatorController), 0, kMemBaseObject, kCreateObjectDefault));
    if (controller == nullptr)
        return nullptr;
    controller->Reset();
    controller->SetName(recipe.name.c_str());
    memory::Allocator& alloc = controller->GetAllocator();
    TOSVector& names = controller->GetTOS();

    std::vector<std::uint32_t> types;
    // One type per parameter in recipe order, so that the loop below and DefaultValues can use the
    // same index for both.
    for (const ParameterRecipe& parameter : recipe.parameters)
        types.push_back(parameter.type);
    ValueArrayConstant* parameters = CreateValueArrayConstant(types.data(), std::uint32_t(types.size()), alloc);
    for (size_t i = 0; i < recipe.parameters.size(); ++i)
    {
        parameters->m_ValueArray[i].m_ID = Key(recipe.parameters[i].name);
        ProccessString(names, recipe.parameters[i].name);
    }
    // Has to follow the creation of parameters, whose types and indices it reads.
    ValueArray* defaults = DefaultValues(recipe, parameters, alloc);

    // Each state plays its clip through a one-leaf tree; the animation set
    // gives the leaves their clip slots in state order, as the clip list has them.
    std::vector<StateConstant*> states;
    RuntimeAnimatorController::AnimationClipVector clips;
    // Declared outside the loop so that transition numbers stay unique across all states.
    std::uint32_t transitionID = 0;
    for (size_t s = 0; s < recipe.states.size(); ++s)
    {
        const StateRecipe& state = recipe.states[s];
        std::vector<TransitionConstant*> transitions = StateTransitions(recipe, int(s), transitionID, alloc);
        BlendTreeConstant* tree = MakeStateTree(state, alloc);
        // A state "Run" in a layer "Base" has the path "Base.Run"; the state gets the keys of both
        // the short name and the path.
        const std::string path = recipe.layerName + "." + state.name;
        states.push_back(CreateStateConstant(transitions.data(), std::uint32_t(transitions.size()), state.speed,
                                             state.footIK, false, 0, &tree, 1, Key(state.name), Key(path), 0, state.loop, alloc));
        ProccessString(names, state.name);
        ProccessString(names, path);
        // Clips are added in the order of the leaves: a plain state followed by one blending two
        // clips fills slots 0, then 1 and 2. A clip used by two states is added twice, which keeps
        // the slots in step.
        if (state.blend.empty())
            clips.push_back(PPtr<AnimationClip>(state.clip));
        for (const BlendChildRecipe& child : state.blend)
            clips.push_back(PPtr<AnimationClip>(child.clip));
    }
    StateMachineConstant* machine =
        CreateStateMachineConstant(states.data(), std::uint32_t(states.size()), 0, nullptr, 0, 1, alloc);
    LayerConstant* layer = CreateLayerConstant(0, 0, alloc);
    // The layer is known by its name's key, which the string table turns back into the name.
    layer->m_Binding = Key(recipe.layerName);
    ProccessString(names, recipe.layerName);
    // The only layer counts in full, and its body mask has every part set, so it leaves no part
    // out.
    layer->m_DefaultWeight = 1;
    layer->m_BodyMask.set_all();
    layer->m_IKPass = recipe.ikPass;
    controller->SetController(CreateControllerConstant(1, &layer, 1, &machine, parameters, defaults, alloc));
    controller->SetAnimationClips(clips);
    // Comes last, so that the controller data and the clips are both in place when the object
    // wakes.
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    return controller;
}
} // namespace AnimatorContent
