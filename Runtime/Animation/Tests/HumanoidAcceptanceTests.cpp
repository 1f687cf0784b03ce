// A humanoid built by the avatar builder walks a clip from the clip builders
// through the player loop's animator slots at 1/60 s: an IK callback puts
// the left hand on a goal, a match lands the left foot, a sample on a twin
// gives the same pose, and IK layers are called back in order, each solved
// and written before the next.
#include <cmath>
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"
#include "Runtime/Animation/Tests/IKProbe.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"

using namespace AnimatorTest;

namespace
{
const int kLeftHandGoal = 2;

class Acceptance : public LoopingWalkFixture
{
protected:
    AvatarTest::HumanoidRig& LastRig() { return m_Rigs.back(); }
};

TEST_F(Acceptance, OnAnimatorIKPutsTheLeftHandOnItsGoal)
{
    Animator& animator = HumanoidAnimator(&OneClipController(*walk, true));
    AddIKProbe(*LastRig().root);
    Transform& hand = LastRig().Get("LeftHand");
    Vector3f goal;
    int calls = 0;
    IKProbeCallback() = [&](Animator& self, int layer) {
        EXPECT_EQ(0, layer);
        ++calls;
        // A little below and ahead of where the walk holds the hand.
        goal = hand.GetPosition() + Vector3f(0.05f, -0.1f, 0.08f);
        self.SetGoalPosition(kLeftHandGoal, goal);
        self.SetGoalWeightPosition(kLeftHandGoal, 1);
    };
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame(kFrame);
        ASSERT_EQ(frame + 1, calls);
        EXPECT_LT(Distance(goal, hand.GetPosition()), 1e-4f) << "frame " << frame;
    }
    EXPECT_GT(animator.GetAvatarPosition().z, 0.5f) << "walking all along";
}

TEST_F(Acceptance, AMatchLandsTheLeftFootAtTheTargetTime)
{
    Animator& animator = HumanoidAnimator(&OneClipController(*walk));
    Frame(kFrame);
    const Vector3f target(0.4f, 0.1f, 1.0f);
    animator.MatchTarget(target, Quaternionf(0, 0, 0, 1), 2, MatchTargetWeightMask(), 0.2f, 0.6f);
    ASSERT_TRUE(animator.IsMatchingTarget());
    AnimatorStateInfo info;
    int frames = 0;
    while (animator.IsMatchingTarget() && frames++ < 60)
        Frame(kFrame);
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, true, info));
    EXPECT_NEAR(0.6f, info.m_NormalizedTime, kFrame + 1e-5f);
    EXPECT_LT(Distance(target, animator.GetTargetPosition()), 1e-3f);
}

TEST_F(Acceptance, ASampleOnATwinGivesTheAnimatorsPose)
{
    Animator& animator = HumanoidAnimator(&OneClipController(*walk));
    AvatarTest::HumanoidRig& walking = LastRig();
    Animator& twin = HumanoidAnimator(nullptr);
    AvatarTest::HumanoidRig& sampled = LastRig();
    for (int frame = 0; frame < 20; ++frame)
        Frame(kFrame);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, true, info));
    ASSERT_TRUE(twin.Sample(*walk, info.m_NormalizedTime * info.m_Length));

    // Every bone below the hips: the hips follow the root, which the walk
    // moves and the sample leaves where the twin stands.
    int compared = 0;
    for (const auto& [name, go] : walking.bones)
    {
        if (name == "Rig" || name == "Hips")
            continue;
        const Quaternionf a = go->GetTransform().GetLocalRotation();
        const Quaternionf b = sampled.Get(name).GetLocalRotation();
        const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
        EXPECT_NEAR(1.0f, d, 1e-4f) << name;
        EXPECT_LT(Distance(go->GetTransform().GetLocalPosition(), sampled.Get(name).GetLocalPosition()), 1e-4f) << name;
        ++compared;
    }
    EXPECT_GT(compared, 50);
}

TEST_F(Acceptance, IKLayersAreCalledBackInOrderEachSolvedAndWritten)
{
    LayeredRecipe recipe;
    recipe.states = {{"Walk", walk}};
    recipe.layers = {{0, 0, true, 1.0f, "Base"}, {-1, 0, false, 1.0f, "Plain"}, {-1, 0, true, 1.0f, "Reach"}};
    Animator& animator = HumanoidAnimator(&NewLayeredController(recipe));
    AddIKProbe(*LastRig().root);
    Transform& hand = LastRig().Get("LeftHand");
    std::vector<int> layers;
    Vector3f first, second;
    IKProbeCallback() = [&](Animator& self, int layer) {
        layers.push_back(layer);
        if (layer == 0)
        {
            first = hand.GetPosition() + Vector3f(0, -0.1f, 0.05f);
            self.SetGoalPosition(kLeftHandGoal, first);
        }
        else
        {
            EXPECT_LT(Distance(first, hand.GetPosition()), 1e-4f) << "layer 0 was solved and written";
            second = first + Vector3f(0.05f, 0.05f, 0);
            self.SetGoalPosition(kLeftHandGoal, second);
        }
        self.SetGoalWeightPosition(kLeftHandGoal, 1);
    };
    for (int frame = 0; frame < 3; ++frame)
    {
        layers.clear();
        Frame(kFrame);
        EXPECT_EQ((std::vector<int>{0, 2}), layers);
        EXPECT_LT(Distance(second, hand.GetPosition()), 1e-4f);
    }
    EXPECT_EQ(3, animator.GetLayerCount());
}
} // namespace
