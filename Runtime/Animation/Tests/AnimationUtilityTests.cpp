// Finding the avatar root: children by path key from a start position,
// skeleton matches in full and flattened hierarchies, and the Animator that
// binds an avatar whose rig sits below it.
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"

using namespace AnimatorTest;

namespace
{
// The register value from which a path hash starts, before a name has been added.
const std::uint32_t kPreset = kinemar::crc32::kPreset;

// Adds short ways to reach an avatar's skeleton data and to run the root search on it. The avatar
// must have been built, because the helpers dereference its asset directly.
class AvatarRoot : public HumanoidFixture
{
protected:
    static const kinemar::animation::AvatarConstant& Constant(const Avatar& avatar)
    {
        return *avatar.GetAsset();
    }
    static const kinemar::skeleton::Skeleton& Skeleton(const Avatar& avatar)
    {
        return *Constant(avatar).m_AvatarSkeleton;
    }
    // Passes the avatar's own skeleton and name IDs to the search. The tests use `hierarchy` true
    // for full rigs and false for flattened ones, where bones are matched by name.
    static Transform* Find(const Avatar& avatar, Transform& root, bool hierarchy)
    {
        const kinemar::animation::AvatarConstant& constant = Constant(avatar);
        return FindAvatarRoot(Skeleton(avatar), constant.m_SkeletonNameIDArray.Get(), constant.m_SkeletonNameIDCount,
                              root, hierarchy);
    }
};

TEST_F(AvatarRoot, ChildrenAreTriedFromTheStartIndexRoundToTheFront)
{
    struct Row
    {
        std::vector<const char*> children;
        int start;
        const char* wanted;
        int found; // child index, -1 none
    };
    // Children may share a name, so the index tells which one was taken. In the second row the
    // order is 2, 0, 1: child 2 is "B", and child 0 is the first "A".
    const Row rows[] = {
        {{"A", "A", "A"}, 2, "A", 2}, // the start index first
        {{"A", "A", "B"}, 2, "A", 0}, // then from the front
        {{"B", "C", "A"}, 0, "A", 2},
        {{"A", "B", "C"}, 5, "A", 0}, // a start past the end wraps
        {{"A", "B"}, 0, "D", -1},
        {{}, 0, "A", -1},
    };
    for (const Row& row : rows)
    {
        Tovix::GameObject& parent = NewGameObject("Parent");
        std::vector<Transform*> children;
        for (const char* name : row.children)
            children.push_back(&NewGameObject(name, &parent.GetTransform()).GetTransform());
        // The register is the running hash of the path so far, without the final inversion, so a
        // child's name can be added to it. A key is the inverted, finished value.
        const std::uint32_t parentRegister = kinemar::AppendPathToHash(kPreset, "Parent");
        const std::uint32_t key = ~kinemar::AppendPathToHash(parentRegister, row.wanted);
        std::uint32_t childRegister = 0;
        Transform* found = FindChildWithID(parent.GetTransform(), parentRegister, key, childRegister, row.start);
        EXPECT_EQ(row.found < 0 ? nullptr : children[row.found], found) << row.wanted << " from " << row.start;
        if (found != nullptr)
        {
            // The search also hands back the child's register. Inverted, it must equal the hash of
            // the full path "Parent/A", which lets a caller go one level deeper without hashing
            // the path again.
            EXPECT_EQ(kinemar::processCRC32((std::string("Parent/") + row.wanted).c_str()), ~childRegister);
        }
        // Removes this row's objects before the next row builds another "Parent".
        DestroyHierarchy(parent);
    }
}

TEST_F(AvatarRoot, TheRigMatchesEveryNodeWhereverTheSearchStarts)
{
    AvatarTest::HumanoidRig& rig = Rig(true);
    Avatar& avatar = BuildAvatar(rig);
    const int nodes = int(Skeleton(avatar).m_Count);
    // Makes sure the avatar has a full set of bones. It also keeps the last expectation, nodes -
    // 31, well above zero.
    ASSERT_GT(nodes, 50);
    // A complete match counts one less than the skeleton's nodes.
    EXPECT_EQ(nodes - 1, HiearchyMatches(rig.root->GetTransform(), Skeleton(avatar), 0, kPreset));
    EXPECT_EQ(&rig.root->GetTransform(), Find(avatar, rig.root->GetTransform(), true));

    // Below a wrapper the rig itself is found.
    Tovix::GameObject& wrapper = NewGameObject("Wrapper");
    NewGameObject("Lamp", &wrapper.GetTransform());
    rig.root->GetTransform().SetParent(&wrapper.GetTransform(), kLocalPositionStays);
    // The wrapper itself matches nothing, so the search that follows has to go down to its
    // children to find the rig.
    EXPECT_EQ(0, HiearchyMatches(wrapper.GetTransform(), Skeleton(avatar), 0, kPreset));
    EXPECT_EQ(&rig.root->GetTransform(), Find(avatar, wrapper.GetTransform(), true));

    // Nothing matching at all.
    Tovix::GameObject& other = NewGameObject("Other");
    // One letter short of the rig's "Hips". Names are compared by hash, so a near miss counts for
    // nothing.
    NewGameObject("Hip", &other.GetTransform());
    EXPECT_EQ(nullptr, Find(avatar, other.GetTransform(), true));

    // A rig without fingers matches all but the thirty finger bones.
    AvatarTest::HumanoidRig& handless = Rig(false);
    // The avatar is still the one with fingers; just the scene's rig lacks them. The match counts
    // what is present and does not need a complete rig.
    EXPECT_EQ(nodes - 1 - 30, HiearchyMatches(handless.root->GetTransform(), Skeleton(avatar), 0, kPreset));
}

TEST_F(AvatarRoot, AFlattenedHierarchyMatchesByName)
{
    Avatar& avatar = BuildAvatar(Rig(false));
    Tovix::GameObject& outer = NewGameObject("Outer");
    Tovix::GameObject& flat = NewGameObject("Flat", &outer.GetTransform());
    NewGameObject("LeftHand", &flat.GetTransform());
    NewGameObject("Head", &flat.GetTransform());
    NewGameObject("Weapon", &flat.GetTransform());
    const kinemar::animation::AvatarConstant& constant = Constant(avatar);
    // "LeftHand" and "Head" are bones of the avatar and count although they sit side by side.
    // "Weapon" is no bone, which leaves 2.
    EXPECT_EQ(2, HiearchyMatchesOpt(flat.GetTransform(), Skeleton(avatar), constant.m_SkeletonNameIDArray.Get(),
                                    constant.m_SkeletonNameIDCount));
    // With no name IDs there is nothing to match by, and the count is 0.
    EXPECT_EQ(0, HiearchyMatchesOpt(flat.GetTransform(), Skeleton(avatar), nullptr, 0));
    EXPECT_EQ(&flat.GetTransform(), Find(avatar, outer.GetTransform(), false));
    // Child 2 is "Weapon", which has no children, so a search starting there finds no root.
    EXPECT_EQ(nullptr, Find(avatar, flat.GetTransform().GetChild(2), false));
}

TEST_F(AvatarRoot, AnAnimatorAboveItsRigBindsTheRig)
{
    AvatarTest::HumanoidRig& rig = Rig(false);
    Avatar& avatar = BuildAvatar(rig);
    Tovix::GameObject& character = NewGameObject("Character");
    // The rig moves below the character before the Animator is added, so the Animator has to find
    // the avatar root one level down.
    rig.root->GetTransform().SetParent(&character.GetTransform(), kLocalPositionStays);
    AnimationClip& walk = NewHumanoidClip("Walk", MuscleClipFixture::kWalk);
    Animator& animator = AddAnimator(character, &OneClipController(walk));
    animator.SetAvatar(&avatar);
    ASSERT_TRUE(animator.IsInitialize());
    EXPECT_EQ(&rig.Get("Hips"), animator.GetBoneTransform(0));

    // Kept by value, to compare with the rotation after the frame.
    const Quaternionf before = rig.Get("LeftUpperLeg").GetLocalRotation();
    Frame(0.25f);
    EXPECT_NE(before, rig.Get("LeftUpperLeg").GetLocalRotation()) << "the rig's bones are written";
}
} // namespace
