/*
 * Builds the controllers, clips and humanoid rigs that the Animator tests play. A recipe becomes a
 * controller from the leaves up: conditions, transitions, blend trees and states make the
 * machines, then machines and layers make the controller constant. All constants come from the
 * allocator of the asset that will hold them, and an asset is woken only after its constant is
 * set. The fixture keeps the rigs it hands out and destroys their hierarchies at tear-down, ahead
 * of the base fixture's own cleanup.
 */
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"

#include <string>
#include "Runtime/Animation/KinemarUtility.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/kinemar/animation/BlendTree.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar::statemachine;

namespace AnimatorTest
{
// Hashes the same text that NewLayeredController uses for a state's path, so the two spellings
// must change together. StatePath(1, "Idle") hashes "SM1.Idle".
std::uint32_t StatePath(int stateMachine, const char* state)
{
    return Hash(("SM" + std::to_string(stateMachine) + "." + state).c_str());
}

AnimatorController& NewLayeredController(const LayeredRecipe& recipe)
{
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::Produce(ClassID(AnimatorController), 0, kMemBaseObject, kCreateObjectDefault));
    controller->Reset();
    controller->SetName("Layered");
    memory::Allocator& alloc = controller->GetAllocator();

    std::vector<std::uint32_t> types;
    for (const ParameterSpec& parameter : recipe.parameters)
        types.push_back(parameter.type);
    ValueArrayConstant* parameters = CreateValueArrayConstant(types.data(), std::uint32_t(types.size()), alloc);
    for (size_t i = 0; i < recipe.parameters.size(); ++i)
    {
        // Slot i belongs to recipe parameter i because the types were pushed in recipe order. The
        // slot is given only the hash, so the name itself goes into the string table.
        parameters->m_ValueArray[i].m_ID = Hash(recipe.parameters[i].name);
        ProccessString(controller->GetTOS(), recipe.parameters[i].name);
    }
    ValueArray* defaults = CreateValueArray(parameters, alloc);

    std::vector<StateMachineConstant*> machines;
    for (int m = 0; m < recipe.stateMachines; ++m)
    {
        std::vector<StateConstant*> states;
        // Restarts for each machine and counts across its states, so the keys follow the source
        // states first and the recipe's order second. With transitions listed as 1 to 0 and then 0
        // to 1, the one leaving state 0 gets 1000 and 100, the other 1001 and 101.
        std::uint32_t transitionID = 0;
        for (size_t s = 0; s < recipe.states.size(); ++s)
        {
            std::vector<TransitionConstant*> transitions;
            for (const TransitionSpec& t : recipe.transitions)
            {
                // A transition is stored with its source state; one whose from matches no state
                // index ends up in no machine.
                if (t.from != int(s))
                    continue;
                std::vector<ConditionConstant*> conditions;
                for (const ConditionSpec& c : t.conditions)
                    conditions.push_back(CreateConditionConstant(c.mode, c.parameter ? Hash(c.parameter) : 0,
                                                                 c.threshold, c.exitTime, alloc));
                transitions.push_back(CreateTransitionConstant(conditions.data(), std::uint32_t(conditions.size()),
                                                               std::uint32_t(t.to), t.duration, 0, true, false,
                                                               1000 + transitionID, 100 + transitionID, alloc));
                ++transitionID;
            }
            const StateSpec& state = recipe.states[s];
            std::vector<BlendTreeConstant*> trees;
            // Each motion set gets its own tree of the same clip, so a layer's motionSet has to
            // stay below recipe.motionSets to have one.
            for (int k = 0; k < recipe.motionSets; ++k)
                trees.push_back(CreateBlendTreeConstant(Hash(state.clip->GetName()), alloc));
            const std::string path = "SM" + std::to_string(m) + "." + state.name;
            const std::string tag = std::string("Tag.") + state.name;
            states.push_back(CreateStateConstant(transitions.data(), std::uint32_t(transitions.size()), state.speed,
                                                 false, false, 0, trees.data(), std::uint32_t(trees.size()),
                                                 Hash(state.name), Hash(path.c_str()), Hash(tag.c_str()), state.loop,
                                                 alloc));
            ProccessString(controller->GetTOS(), state.name);
            ProccessString(controller->GetTOS(), path.c_str());
        }
        machines.push_back(CreateStateMachineConstant(states.data(), std::uint32_t(states.size()), 0, nullptr, 0,
                                                      std::uint32_t(recipe.motionSets), alloc));
    }

    // Clip slots run over the layers in order, each layer's states in order:
    // the clip list follows the same walk.
    std::vector<LayerConstant*> layers;
    RuntimeAnimatorController::AnimationClipVector clips;
    for (const LayerSpec& wanted : recipe.layers)
    {
        // A negative index becomes the marker for no machine before the value turns unsigned.
        const std::uint32_t machine = wanted.stateMachine < 0 ? kNoStateMachine : std::uint32_t(wanted.stateMachine);
        LayerConstant* layer = CreateLayerConstant(machine, std::uint32_t(wanted.motionSet), alloc);
        layer->m_DefaultWeight = wanted.weight;
        layer->m_BodyMask.set_all();
        layer->m_IKPass = wanted.ikPass;
        if (wanted.name != nullptr)
        {
            layer->m_Binding = Hash(wanted.name);
            ProccessString(controller->GetTOS(), wanted.name);
        }
        layers.push_back(layer);
        // Layers that share a machine each repeat its clips: two layers on one machine with states
        // A and B give A, B, A, B. A layer without a machine adds none.
        if (wanted.stateMachine >= 0 && wanted.stateMachine < recipe.stateMachines)
            for (const StateSpec& state : recipe.states)
                clips.push_back(state.clip);
    }
    controller->SetController(CreateControllerConstant(std::uint32_t(layers.size()), layers.data(),
                                                       std::uint32_t(machines.size()), machines.data(), parameters,
                                                       defaults, alloc));
    controller->SetAnimationClips(clips);
    // Waking comes last, when both the constant and the clip list are in place.
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *controller;
}

AnimationClip& NewHumanoidClip(const char* name, MuscleClipFixture::Motion motion,
                               const MuscleClipFixture::Options& options)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    clip->SetAnimationType(AnimationClip::kHumanoid);
    ClipMuscleConstant* constant = MuscleClipFixture::BuildHumanoidClip(motion, options, clip->GetClipAllocator(),
                                                                        clip->GetBindingConstant());
    // A non-fatal check, because gtest's ASSERT macros need a function that returns void.
    EXPECT_NE(nullptr, constant) << name;
    clip->SetMuscleClip(constant, 1024);
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *clip;
}

void HumanoidFixture::TearDown()
{
    for (AvatarTest::HumanoidRig& rig : m_Rigs)
        DestroyHierarchy(*rig.root);
    m_Rigs.clear();
    AnimatorFixture::TearDown();
}

AvatarTest::HumanoidRig& HumanoidFixture::Rig(bool fingers)
{
    // The deque keeps references to earlier rigs valid when another is added, so a test may hold
    // several at once.
    m_Rigs.push_back(AvatarTest::MakeHumanoidRig(fingers));
    return m_Rigs.back();
}

Avatar& HumanoidFixture::BuildAvatar(AvatarTest::HumanoidRig& rig)
{
    Avatar& avatar = AvatarTest::NewAvatar();
    EXPECT_EQ(AvatarTest::BuildHumanoid(avatar, rig), "");
    return avatar;
}

Animator& HumanoidFixture::HumanoidAnimator(RuntimeAnimatorController* controller, bool fingers)
{
    AvatarTest::HumanoidRig& rig = Rig(fingers);
    Avatar& avatar = BuildAvatar(rig);
    Animator& animator = AddAnimator(*rig.root, nullptr);
    // The avatar goes in before the controller; with a null controller the Animator keeps just the
    // avatar.
    animator.SetAvatar(&avatar);
    if (controller != nullptr)
        animator.SetRuntimeAnimatorController(controller);
    return animator;
}

AnimatorController& HumanoidFixture::OneClipController(AnimationClip& clip, bool ikPass)
{
    LayeredRecipe recipe;
    recipe.states = {{"Play", &clip}};
    recipe.layers[0].ikPass = ikPass;
    return NewLayeredController(recipe);
}
} // namespace AnimatorTest
