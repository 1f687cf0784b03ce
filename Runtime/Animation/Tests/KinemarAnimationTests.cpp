// The skinning interface of the animation module over real Animators: bone
// path keys to skeleton nodes, main-thread bone matrices (also before the
// first evaluation) and the skin-matrix job, a flattened character against a
// twin that keeps its bone Transforms.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/CalculateAnimatorSkinMatrices.h"
#include "Runtime/Animation/OptimizeTransformHierarchy.h"
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"

#include <cmath>

using namespace AnimatorTest;

namespace
{
// In the two matrix tests, entry i of the keys, indices and matrices belongs to path i here.
const char* const kBones[] = {"Hips", "Hips/Spine", "Hips/Spine/Head", "Hips/Leg"};

class Skinning : public AnimatorFixture
{
protected:
    // Root > Hips > Spine > Head, Hips > Leg, posed off the identity; the
    // avatar takes that pose as its default pose.
    Tovix::GameObject& NewRig(const char* name)
    {
        Tovix::GameObject& root = NewGameObject(name);
        Transform& hips = NewGameObject("Hips", &root.GetTransform()).GetTransform();
        Transform& spine = NewGameObject("Spine", &hips).GetTransform();
        Transform& head = NewGameObject("Head", &spine).GetTransform();
        Transform& leg = NewGameObject("Leg", &hips).GetTransform();
        hips.SetLocalPosition(Vector3f(0, 1, 0));
        spine.SetLocalPosition(Vector3f(0, 0.5f, 0.1f));
        // Sine and cosine of 0.1, so the spine leans 0.2 radians about x.
        spine.SetLocalRotation(Quaternionf(0.0998334f, 0, 0, 0.9950042f));
        head.SetLocalPosition(Vector3f(0, 0.4f, 0));
        // With a scale other than 1, matrices that left scale out would not match.
        head.SetLocalScale(Vector3f(1.5f, 1.5f, 1.5f));
        leg.SetLocalPosition(Vector3f(0.2f, -0.5f, 0));
        root.GetTransform().SetPosition(Vector3f(3, 0, -2));
        // Sine and cosine of 22.5 degrees: the root is turned 45 degrees about y and stands away
        // from the origin, so a matrix left in root space differs from the world one.
        root.GetTransform().SetRotation(Quaternionf(0, 0.3826834f, 0, 0.9238795f));
        return root;
    }

    // Has to run while the rig still has its child Transforms, since the skeleton and default pose
    // are read from them.
    Avatar& NewAvatar(Tovix::GameObject& root)
    {
        Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
        avatar->Reset();
        // The name appears in the mismatch message that the path key test looks for, as
        // Avatar(Rig).
        avatar->SetName("Rig");
        AvatarBuilder::Options options;
        options.m_ReadTransform = true;
        // EXPECT and not ASSERT, since gtest's fatal checks work only in functions that return
        // void.
        EXPECT_EQ("", AvatarBuilder::BuildAvatar(*avatar, root, HumanDescription(), options));
        return *avatar;
    }

    // The spine bends and the head bobs.
    AnimatorController& BendController()
    {
        Track bend;
        bend.kind = Track::kEulerY;
        bend.path = "Hips/Spine";
        bend.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(40, 0, 0)}};
        Track bob;
        // The first key is the head's rest position, so the bob starts from the default pose and
        // ends 0.2 higher and 0.1 to the side. Hips and leg have no track.
        bob.path = "Hips/Spine/Head";
        bob.keys = {{0.0f, Vector3f(0, 0.4f, 0)}, {1.0f, Vector3f(0.1f, 0.6f, 0)}};
        ControllerRecipe recipe;
        recipe.states = {{"Bend", &NewGenericClip("Bend", {bend, bob})}};
        return NewController(recipe);
    }

    static std::uint32_t KeyOf(const Avatar& avatar, const std::string& path)
    {
        // The table maps key to path, so going from path to key takes a search through it. A path
        // that is absent fails the test and gives 0.
        for (const auto& [key, text] : avatar.GetTOS())
            if (text == path)
                return key;
        ADD_FAILURE() << "no key for " << path;
        return 0;
    }

    static void ExpectNear(const Matrix4x4f& expected, const Matrix4x4f& actual, const std::string& what)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], 1e-5f) << what << " element " << i;
    }

    IAnimation& Interface()
    {
        IAnimation* animation = GetAnimationInterface();
        EXPECT_NE(nullptr, animation) << "installed by the Animator's class";
        return *animation;
    }
};
} // namespace

TEST_F(Skinning, PathKeysMapToSkeletonNodesOfAFlattenedAnimatorOnly)
{
    Tovix::GameObject& root = NewRig("Rig");
    Avatar& avatar = NewAvatar(root);
    Animator& animator = AddAnimator(root, &BendController());
    animator.SetAvatar(&avatar);
    // 12345 is the key that no bone has. It sits third so that the valid key after it shows where
    // the look-up stops.
    const unsigned int hashes[] = {KeyOf(avatar, "Hips"), KeyOf(avatar, "Hips/Spine/Head"), 12345u,
                                   KeyOf(avatar, "Hips/Leg")};
    // 7 is a mark: a slot that still holds it was not written.
    unsigned short indices[4] = {7, 7, 7, 7};
    EXPECT_FALSE(Interface().PathHashesToIndices(animator, hashes, 4, indices)) << "bones are Transforms";
    EXPECT_EQ(7, indices[0]);

    animator.SetHasTransformHierarchy(false);
    const kinemar::skeleton::Skeleton* skeleton = avatar.GetAsset()->m_AvatarSkeleton.Get();
    EXPECT_TRUE(Interface().PathHashesToIndices(animator, hashes, 2, indices));
    EXPECT_EQ(kinemar::skeleton::SkeletonFindNode(skeleton, hashes[0]), indices[0]);
    EXPECT_EQ(kinemar::skeleton::SkeletonFindNode(skeleton, hashes[1]), indices[1]);
    // Having no bones to look up counts as success.
    EXPECT_TRUE(Interface().PathHashesToIndices(animator, hashes, 0, indices));

    indices[3] = 7;
    std::string log;
    {
        LogCapture capture;
        EXPECT_FALSE(Interface().PathHashesToIndices(animator, hashes, 4, indices));
        log = capture.Stop();
    }
    EXPECT_EQ(0xFFFF, indices[2]) << "the missing bone";
    EXPECT_EQ(7, indices[3]) << "nothing after it is written";
    EXPECT_NE(std::string::npos,
              log.find("The input bones do not match the skeleton of the Avatar(Rig).\nPlease check if the Avatar is "
                       "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer."))
        << log;
}

// Before the first evaluation the avatar's default pose stands at the
// Animator's Transform: the bones' world matrices of the rig it was made from.
TEST_F(Skinning, BeforeTheFirstEvaluationTheDefaultPoseIsPlacedAtTheAnimator)
{
    Tovix::GameObject& root = NewRig("Rig");
    // Taken from the Transforms at rest, before the animator exists, as an independent answer to
    // compare with.
    std::vector<Matrix4x4f> expected;
    for (const char* path : kBones)
        expected.push_back(FindRelativeTransformWithPath(root.GetTransform(), path)->GetLocalToWorldMatrix());
    Avatar& avatar = NewAvatar(root);
    // There is no controller and no Frame call, so no pose exists and the matrices have to come
    // from the avatar's default pose.
    Animator& animator = AddAnimator(root, nullptr);
    animator.SetAvatar(&avatar);
    animator.SetHasTransformHierarchy(false);
    ASSERT_EQ(nullptr, animator.GetGlobalSpaceSkeletonPose());
    EXPECT_EQ(nullptr, Interface().GetGlobalSpaceSkeletonPose(animator));
    unsigned short indices[4];
    unsigned int hashes[4];
    for (int i = 0; i < 4; ++i)
        hashes[i] = KeyOf(avatar, kBones[i]);
    ASSERT_TRUE(Interface().PathHashesToIndices(animator, hashes, 4, indices));
    Matrix4x4f out[4];
    ASSERT_TRUE(Interface().CalculateWorldSpaceMatricesMainThread(animator, indices, 4, out));
    for (int i = 0; i < 4; ++i)
        ExpectNear(expected[size_t(i)], out[i], kBones[i]);

    // Without an avatar both calls return false: the matrices are asked for in the default mode,
    // the indices after the switch to the flattened one.
    Tovix::GameObject& bare = NewGameObject("Bare");
    Animator& plain = AddAnimator(bare, nullptr);
    EXPECT_FALSE(Interface().CalculateWorldSpaceMatricesMainThread(plain, indices, 4, out)) << "no avatar skeleton";
    plain.SetHasTransformHierarchy(false);
    EXPECT_FALSE(Interface().PathHashesToIndices(plain, hashes, 4, indices));
}

// A flattened twin's skin matrices, from its skeleton pose through the job,
// equal those of the twin that writes bone Transforms.
TEST_F(Skinning, FlattenedSkinMatricesEqualTheHierarchicalTwins)
{
    AnimatorController& controller = BendController();
    // Both rigs stand at the same place and play the same controller, so the bones' world matrices
    // can be compared directly.
    Tovix::GameObject& full = NewRig("Full");
    Tovix::GameObject& flat = NewRig("Flat");
    Avatar& avatar = NewAvatar(full);
    Animator& fullAnimator = AddAnimator(full, &controller);
    fullAnimator.SetAvatar(&avatar);
    Animator& flatAnimator = AddAnimator(flat, &controller);
    flatAnimator.SetAvatar(&avatar);
    // No bone is listed to be kept, so the children go and the flat twin's bones live only in its
    // skeleton pose.
    OptimizeTransformHierarchy(flat, nullptr, 0);
    ASSERT_FALSE(flatAnimator.GetHasTransformHierarchy());
    ASSERT_EQ(0, flat.GetTransform().GetChildrenCount()) << "bare bones are gone";

    unsigned int hashes[4];
    unsigned short indices[4];
    for (int i = 0; i < 4; ++i)
        hashes[i] = KeyOf(avatar, kBones[i]);
    ASSERT_TRUE(Interface().PathHashesToIndices(flatAnimator, hashes, 4, indices));
    // These are the bones' inverse world matrices at rest. At rest, world times bind pose is
    // therefore the identity, and a skin matrix comes out as worldToLocal alone.
    Matrix4x4f bindPoses[4];
    for (int i = 0; i < 4; ++i)
        bindPoses[i] = FindRelativeTransformWithPath(full.GetTransform(), kBones[i])->GetWorldToLocalMatrix();
    const Matrix4x4f worldToLocal = full.GetTransform().GetWorldToLocalMatrix();

    // Six steps of 0.15 s add up to 0.9 s, inside the 1 s that the tracks' keys span.
    for (int frame = 1; frame <= 6; ++frame)
    {
        Frame(0.15f);
        const void* pose = Interface().GetGlobalSpaceSkeletonPose(flatAnimator);
        ASSERT_NE(nullptr, pose) << "the write made a pose";
        Matrix4x4f out[4];
        // The task holds plain pointers to arrays of this test; each needs boneCount entries and
        // must last until the call returns.
        CalculateSkinMatricesTask task;
        task.pose = pose;
        task.skeletonIndices = indices;
        task.rootMatrix = worldToLocal;
        task.boneCount = 4;
        task.bindPoses = bindPoses;
        task.outputMatrices = out;
        // The job's function is called directly on this thread, so out can be checked as soon as
        // it returns.
        EXPECT_EQ(nullptr, Interface().GetCalculateAnimatorSkinMatricesFunc()(&task));
        Matrix4x4f mainThread[4];
        // The main-thread route gives world matrices, while the job also applies the root matrix
        // and the bind pose, so the two are checked against different values.
        ASSERT_TRUE(Interface().CalculateWorldSpaceMatricesMainThread(flatAnimator, indices, 4, mainThread));
        for (int i = 0; i < 4; ++i)
        {
            const Transform& bone = *FindRelativeTransformWithPath(full.GetTransform(), kBones[i]);
            Matrix4x4f world = bone.GetLocalToWorldMatrix();
            ExpectNear(world, mainThread[i], std::string("world ") + kBones[i]);
            Matrix4x4f skin;
            // A vertex meets the bind pose first, then the bone's world matrix, then worldToLocal,
            // so the product is built as worldToLocal * world * bindPose.
            MultiplyMatrices4x4(&worldToLocal, &world, &skin);
            MultiplyMatrices4x4(&skin, &bindPoses[i], &skin);
            ExpectNear(skin, out[i], std::string("skin ") + kBones[i]);
        }
    }
}
