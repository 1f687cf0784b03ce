// A controller state that blends its clips over a float: its tree is one 1D
// node over the parameter with the children's thresholds, and its leaves
// name the clips in the order the controller lists them, which is the order
// the animation set gives the leaves their clip slots in.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/kinemar/animation/BlendTree.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/generic/ValueArray.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"
#include "Tools/AnimatorContent/ControllerMaker.h"
#include "Tools/AnimatorContent/GenericClipMaker.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"

#include <gtest/gtest.h>

using namespace AnimatorContent;
using namespace kinemar;
using namespace kinemar::animation;

namespace
{
// Moves "Bone" along x from 0 to the given distance in one second. Two keys are the least that
// give the clip a length, here from 0 to 1.
AnimationClip* SlideClip(const char* name, float distance)
{
    ClipRecipe recipe;
    recipe.name = name;
    recipe.positions.push_back({"Bone", {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(distance, 0, 0)}}});
    return MakeGenericClip(recipe);
}

// Owns the three clips and the controller a test stores in the member, so a test that stops at a
// failed assertion still has them destroyed. The object model is started before the first clip is
// produced.
class ControllerMaker : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForGameData();
        for (int i = 0; i < 3; ++i)
        {
            // The distances are 1, 2 and 3, so the clips differ in content as well as in name.
            clips[i] = SlideClip(kNames[i], float(i + 1));
            ASSERT_NE(nullptr, clips[i]);
        }
    }
    void TearDown() override
    {
        // The controller goes first because it refers to the clips. The null checks matter when
        // SetUp stopped early, since TearDown runs even then.
        if (controller != nullptr)
            DestroySingleObject(controller);
        for (AnimationClip* clip : clips)
            if (clip != nullptr)
                DestroySingleObject(clip);
    }

    // The thresholds 0, 2 and 5 are unevenly spaced, so a weight worked out from child indices
    // instead of thresholds would show up in the test. The recipe only borrows the clips, which
    // stay with the fixture.
    ControllerRecipe BlendRecipe() const
    {
        ControllerRecipe recipe;
        recipe.parameters = {{"Speed", kValueFloat, 0.0f}};
        StateRecipe state;
        state.name = "Locomotion";
        state.blendParameter = "Speed";
        state.blend = {{clips[0], 0.0f}, {clips[1], 2.0f}, {clips[2], 5.0f}};
        recipe.states = {state};
        return recipe;
    }

    static constexpr const char* kNames[3] = {"Idle", "Walk", "Run"};
    AnimationClip* clips[3] = {};
    AnimatorController* controller = nullptr;
};

// Checks the same clip order in two places, the controller's clip list and the leaf IDs of the
// state. If they disagreed, a leaf would be given another clip's slot.
TEST_F(ControllerMaker, ABlendingStatePlaysA1DTreeWhoseLeavesFollowTheClipList)
{
    controller = MakeController(BlendRecipe());
    ASSERT_NE(nullptr, controller);
    const RuntimeAnimatorController::AnimationClipVector list = controller->GetAnimationClips();
    ASSERT_EQ(3u, list.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(clips[i], list[size_t(i)].Get()) << i;

    const ControllerConstant* constant = controller->GetAsset();
    ASSERT_NE(nullptr, constant);
    const statemachine::StateConstant& state = *constant->m_StateMachineArray[0]->m_StateConstantArray[0];
    ASSERT_EQ(1u, state.m_BlendTreeCount);
    const statemachine::LeafInfoConstant& leaves = state.m_LeafInfoArray[0];
    ASSERT_EQ(3u, leaves.m_Count);
    // Leaves identify their clips by the CRC32 of the clip name, so the names in kNames have to be
    // distinct for this check to tell the slots apart.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(processCRC32(kNames[i]), leaves.m_IDArray[i]) << "slot " << i;

    const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[0];
    // One blend node and three leaves make four nodes, with the blend node at index 0.
    ASSERT_EQ(4u, tree.m_NodeCount);
    const BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
    EXPECT_FALSE(root.IsLeaf());
    EXPECT_EQ(std::uint32_t(kBlend1D), root.m_BlendType);
    EXPECT_EQ(processCRC32("Speed"), root.m_BlendEventID);
    ASSERT_EQ(3u, root.m_ChildCount);
    // Half way from walk to run: those two, half each.
    float weights[3] = {};
    // 3.5 lies between the thresholds 2 and 5, and (3.5 - 2) / (5 - 2) = 0.5, so walk and run get
    // 0.5 each. Idle at 0 is outside that interval and gets nothing.
    GetWeights1d(*root.m_Blend1dData, weights, 3.5f);
    EXPECT_FLOAT_EQ(0.0f, weights[0]);
    EXPECT_FLOAT_EQ(0.5f, weights[1]);
    EXPECT_FLOAT_EQ(0.5f, weights[2]);
}

// Reads the names back through a live Animator, which shows that they can be found in the
// controller's string table. The recipe sets no layer name, so the default "Base Layer" is
// expected, both alone and as the prefix of the state's path.
TEST_F(ControllerMaker, AnAnimatorPlayingAMadeControllerNamesItsLayer)
{
    controller = MakeController(BlendRecipe());
    ASSERT_NE(nullptr, controller);
    Tovix::GameObject& go = CreateGameObject("Actor", "Transform", nullptr);
    Animator* animator = static_cast<Animator*>(AddComponent(go, ClassID(Animator)));
    ASSERT_NE(nullptr, animator);
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->IsInitialize());
    EXPECT_EQ("Base Layer", animator->GetLayerName(0));
    EXPECT_EQ("Base Layer.Locomotion", animator->GetAnimatorStateName(0, true));
    // The actor is destroyed inside the test, so its Animator is gone before TearDown destroys the
    // controller it plays.
    DestroyObjectHighLevel(&go);
}

// Each half spoils one thing in an otherwise valid recipe, so a null result can only come from
// that change. The results are not stored in the fixture, as null leaves nothing to destroy.
TEST_F(ControllerMaker, ABlendWithoutItsParameterOrWithAMissingClipMakesNothing)
{
    ControllerRecipe noParameter = BlendRecipe();
    noParameter.states[0].blendParameter.clear();
    EXPECT_EQ(nullptr, MakeController(noParameter));
    ControllerRecipe missingClip = BlendRecipe();
    // The middle child is the one emptied, so checking just the first or last clip would not be
    // enough to pass.
    missingClip.states[0].blend[1].clip = nullptr;
    EXPECT_EQ(nullptr, MakeController(missingClip));
}
} // namespace
