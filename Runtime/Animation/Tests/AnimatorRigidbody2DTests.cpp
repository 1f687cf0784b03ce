// Root motion reaching a real 2D rigid body through the built-in message.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

using namespace AnimatorTest;
using namespace physics2d_test;

TEST_F(Physics2DTest, AnimatorRootMotionMovesAKinematicBodyNotTheTransform)
{
    Tovix::GameObject& go = Make("Walker", Vector3f(0, 0, 0));
    // The root motion bone is named in the description by this name, so the child must exist
    // before the avatar is built.
    Make("Hips", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), &go.GetTransform());
    Rigidbody2D& body = Add<Rigidbody2D>(go);
    body.SetIsKinematic(true);
    Avatar* avatar = Produce<Avatar>();
    HumanDescription description;
    description.m_RootMotionBoneName = "Hips";
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, go, description, AvatarBuilder::Options()));
    ControllerRecipe recipe;
    recipe.states = {{"Walk", &NewMovingClip("Walk", 1.0f)}};
    recipe.maskPaths = {"Hips"};
    Animator& animator = Add<Animator>(go);
    animator.SetAvatar(avatar);
    animator.SetRuntimeAnimatorController(&NewController(recipe));
    ASSERT_TRUE(animator.IsInitialize());
    Animator* list[] = {&animator};
    // One step of 0.1 with a clip that moves 1.0 per second gives the expected delta of 0.1.
    Animator::UpdateAvatars(list, 1, 0.1f, true, true, 0);
    EXPECT_NEAR(0.1f, body.GetPosition().x, 1e-4f) << "the body took the delta";
    // No physics step runs in this test, so the new body position has not been carried over to the
    // Transform. A change here means the Animator wrote the Transform itself.
    EXPECT_EQ(0.0f, go.GetTransform().GetPosition().x) << "the Animator left the Transform to the body";
}
