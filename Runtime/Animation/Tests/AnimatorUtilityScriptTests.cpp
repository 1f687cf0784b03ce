// AnimatorUtility from a game's script: the two calls work on the main thread
// and raise the main-thread argument exception from any other.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// It opens with a space so that a method name can be put straight in front of it; the test joins
// it to both call names, for the exceptions the script reports and for the log.
const std::string kUtilityMainThreadTail =
    " can only be called from the main thread.\nConstructors and field initializers will be executed from the loading "
    "thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move "
    "initialization code to the Awake or Start function.";
} // namespace

TEST(AnimatorUtilityScripts, BothCallsRunOnTheMainThreadOnly)
{
    Tovix::GameObject& root = CreateGameObject("Root", "Transform", nullptr);
    Tovix::GameObject& hips = CreateGameObject("Hips", "Transform", nullptr);
    Tovix::GameObject& head = CreateGameObject("Head", "Transform", nullptr);
    hips.GetTransform().SetParent(&root.GetTransform());
    head.GetTransform().SetParent(&hips.GetTransform());
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    // The builder returns its error text, so an empty string means success. This is an assert
    // because the Animator below needs a usable avatar.
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, root, HumanDescription(), AvatarBuilder::Options()));
    Animator* animator = static_cast<Animator*>(AddComponent(root, ClassID(Animator)));
    ASSERT_NE(nullptr, animator);
    animator->SetAvatar(avatar);

    std::string text;
    std::string log;
    {
        // The collector lives only around the probe call, and its text is copied out before the
        // scope ends, so the log holds nothing from the set-up.
        LogCollector collector;
        text = CallProbeText("OptimizeFromScript", {WrapperOf(&root)});
        log = collector.Text();
    }
    // One string holds both worker exceptions in call order, and the search adds the main-thread
    // result after them, so a single find checks the texts and their sequence.
    const std::string worker = "|worker: System.ArgumentException: OptimizeTransformHierarchy" + kUtilityMainThreadTail +
                               "|System.ArgumentException: DeoptimizeTransformHierarchy" + kUtilityMainThreadTail;
    // A position of 0 means the report starts with the null-argument case, ahead of the worker and
    // main-thread parts.
    EXPECT_EQ(0u, text.find("null: System.NullReferenceException")) << text;
    EXPECT_NE(std::string::npos, text.find(worker + "|main: ok children=1")) << text;
    EXPECT_NE(std::string::npos, log.find("OptimizeTransformHierarchy" + kUtilityMainThreadTail)) << log;
    // The native flag is read as well as the script's answer: false after optimizing, true again
    // after deoptimizing.
    EXPECT_FALSE(animator->GetHasTransformHierarchy());

    EXPECT_EQ("ok children=1", CallProbeText("DeoptimizeFromScript", {WrapperOf(&root)}));
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    EXPECT_NE(nullptr, FindRelativeTransformWithPath(root.GetTransform(), "Hips/Head"));
    DestroyObjectHighLevel(&root);
}
