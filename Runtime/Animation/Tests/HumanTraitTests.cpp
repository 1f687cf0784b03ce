// The humanoid vocabulary: bone and muscle numbering, names, parents,
// required bones, muscle ranges, and look-ups in an avatar.

#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Tests/Support/PythonScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace AvatarTest;

// Bones run 24 for the body, then 15 left finger bones from 24 and 15 right ones from 39. Muscles
// run 52 for the body, then 20 for each hand, from 52 and from 72. An index outside these ranges
// answers -1.
TEST(HumanTrait, StructureTable)
{
    struct Pair
    {
        int a, b, want;
    };
    // A finger's first two muscles share its proximal bone: 53, the left thumb's spread, gives
    // bone 24, while 55, its third stretch, gives the distal bone 26.
    for (const Pair& p : {Pair{53, 0, 24}, Pair{55, 0, 26}, Pair{92, 0, -1}, Pair{-1, 0, -1}, Pair{0, 0, 7},
                          Pair{71, 0, 38}, Pair{72, 0, 39}, Pair{91, 0, 53}})
        EXPECT_EQ(HumanTrait::BoneFromMuscle(p.a), p.want) << "muscle " << p.a;
    // Fingers stretch on axis 2 and spread on axis 1, so bone 24 gives 52 and 53 there. An axis
    // without a muscle gives -1, as an index out of range does.
    for (const Pair& p : {Pair{1, 0, 20}, Pair{1, 2, 18}, Pair{3, 1, -1}, Pair{24, 0, -1}, Pair{24, 1, 53},
                          Pair{24, 2, 52}, Pair{25, 2, 54}, Pair{26, 2, 55}, Pair{53, 2, 91}, Pair{0, 0, -1},
                          Pair{5, 3, -1}, Pair{54, 1, -1}, Pair{-1, 1, -1}, Pair{2, -1, -1}})
        EXPECT_EQ(HumanTrait::MuscleFromBone(p.a, p.b), p.want) << "bone " << p.a << " axis " << p.b;
    // Bone 36 is 24 + 4 * 3, the left little finger's first bone, so its parent is the left hand,
    // 17. Bone 25 has the bone before it as parent.
    for (const Pair& p : {Pair{36, 0, 17}, Pair{0, 0, -1}, Pair{54, 0, -1}, Pair{-3, 0, -1}, Pair{24, 0, 17},
                          Pair{25, 0, 24}, Pair{39, 0, 18}, Pair{53, 0, 52}, Pair{19, 0, 5}})
        EXPECT_EQ(HumanTrait::GetParent(p.a), p.want) << "bone " << p.a;
    // Every muscle's bone has that muscle on one axis.
    for (int m = 0; m < HumanTrait::kMuscleCount; ++m)
    {
        const int b = HumanTrait::BoneFromMuscle(m);
        int found = 0;
        // The sum counts axes, so 1 rules out both a lost muscle and one that sits on two axes.
        for (int axis = 0; axis < 3; ++axis)
            found += HumanTrait::MuscleFromBone(b, axis) == m;
        EXPECT_EQ(found, 1) << m;
    }
    unsigned required = 0;
    for (int b = -1; b <= 54; ++b)
        if (HumanTrait::RequiredBone(b))
            required |= 1u << b;
    // Bits 0 to 7, 10 and 13 to 18 are set: hips, legs, feet, spine, head, arms and hands, 15
    // bones in all. Chest, neck, shoulders and toes are optional.
    EXPECT_EQ(required, 0x7E4FFu);
    EXPECT_EQ(HumanTrait::RequiredBoneCount(), 15);
    EXPECT_FALSE(HumanTrait::RequiredBone(8));
    EXPECT_FALSE(HumanTrait::RequiredBone(24));
}

TEST(HumanTrait, NamesAndDefaultRanges)
{
    // A hand has finger bones 0 to 14; outside them only the side's prefix is left, with its
    // trailing space.
    EXPECT_EQ(HumanTrait::GetFingerName(15, true), "Left ");
    EXPECT_EQ(HumanTrait::GetFingerName(-1, false), "Right ");
    // 19 is 4 * 4 + 3, the last muscle of the fifth finger; 20 is already past the hand's end.
    EXPECT_EQ(HumanTrait::GetFingerMuscleName(19, false), "Right Little 3 Stretched");
    EXPECT_EQ(HumanTrait::GetFingerMuscleName(20, true), "Left ");
    EXPECT_EQ(HumanTrait::LeftFinger::GetBoneName(0), "Left Thumb Proximal");
    EXPECT_EQ(HumanTrait::RightFinger::GetMuscleName(5), "Right Index Spread");
    // Muscle 61 is 52 + 2 * 4 + 1, the middle finger's spread, with 7.5 either way where the
    // thumb's spread, 53, has 25. Indices -1 and 92 give 0 for both limits.
    struct Range
    {
        int muscle;
        float min, max;
    } ranges[] = {{36, -60, 100}, {61, -7.5f, 7.5f}, {-1, 0, 0}, {92, 0, 0}, {0, -40, 40}, {12, -10, 15},
                  {52, -20, 20}, {53, -25, 25}, {54, -40, 35}, {85, -7.5f, 7.5f}, {87, -45, 45}, {88, -50, 50}, {89, -20, 20}};
    for (const Range& r : ranges)
    {
        EXPECT_EQ(HumanTrait::GetMuscleDefaultMin(r.muscle), r.min) << r.muscle;
        EXPECT_EQ(HumanTrait::GetMuscleDefaultMax(r.muscle), r.max) << r.muscle;
    }
}

// The 54 + 92 names against a list composed independently.
TEST(HumanTrait, NameListsMatchAFixtureList)
{
    // The muscle text loses its line breaks before it is split at '|', so a line may break only
    // after a '|', or two words would be joined. Side, finger and part nest in that order, which
    // makes the right index finger's distal bone 24 + 15 + 3 + 2 = 44.
    const std::string printed = RunPythonScript(R"(
body = ['Hips', 'LeftUpperLeg', 'RightUpperLeg', 'LeftLowerLeg', 'RightLowerLeg', 'LeftFoot', 'RightFoot',
        'Spine', 'Chest', 'Neck', 'Head', 'LeftShoulder', 'RightShoulder', 'LeftUpperArm', 'RightUpperArm',
        'LeftLowerArm', 'RightLowerArm', 'LeftHand', 'RightHand', 'LeftToes', 'RightToes', 'LeftEye', 'RightEye', 'Jaw']
fingers = ['Thumb', 'Index', 'Middle', 'Ring', 'Little']
bones = body + [side + f + ' ' + p for side in ('Left ', 'Right ') for f in fingers
                for p in ('Proximal', 'Intermediate', 'Distal')]
muscles = [l.strip() for l in '''Spine Front-Back|Spine Left-Right|Spine Twist Left-Right|Chest Front-Back|
Chest Left-Right|Chest Twist Left-Right|Neck Nod Down-Up|Neck Tilt Left-Right|Neck Turn Left-Right|
Head Nod Down-Up|Head Tilt Left-Right|Head Turn Left-Right|Left Eye Down-Up|Left Eye In-Out|
Right Eye Down-Up|Right Eye In-Out|Jaw Close|Jaw Left-Right|Left Upper Leg Front-Back|Left Upper Leg In-Out|
Left Upper Leg Twist In-Out|Left Lower Leg Stretch|Left Lower Leg Twist In-Out|Left Foot Up-Down|
Left Foot Twist In-Out|Left Toes Up-Down|Right Upper Leg Front-Back|Right Upper Leg In-Out|
Right Upper Leg Twist In-Out|Right Lower Leg Stretch|Right Lower Leg Twist In-Out|Right Foot Up-Down|
Right Foot Twist In-Out|Right Toes Up-Down|Left Shoulder Down-Up|Left Shoulder Front-Back|Left Arm Down-Up|
Left Arm Front-Back|Left Arm Twist In-Out|Left Forearm Stretch|Left Forearm Twist In-Out|Left Hand Down-Up|
Left Hand In-Out|Right Shoulder Down-Up|Right Shoulder Front-Back|Right Arm Down-Up|Right Arm Front-Back|
Right Arm Twist In-Out|Right Forearm Stretch|Right Forearm Twist In-Out|Right Hand Down-Up|Right Hand In-Out'''.replace('\n', '').split('|')]
muscles += [side + f + ' ' + d for side in ('Left ', 'Right ') for f in fingers
            for d in ('1 Stretched', 'Spread', '2 Stretched', '3 Stretched')]
for n in bones: print('B', n)
for n in muscles: print('M', n)
)");
    if (printed.empty())
    {
        GTEST_SKIP() << "python3 is not installed";
    }
    std::vector<std::string> bones, muscles;
    std::istringstream lines(printed);
    std::string line;
    // Each line is a tag, a space and a name, so the name starts at character 2. A blank line
    // would make substr throw.
    while (std::getline(lines, line))
        (line[0] == 'B' ? bones : muscles).push_back(line.substr(2));
    HumanTrait::InitializeClass();
    EXPECT_EQ(HumanTrait::GetBoneName(), bones);
    EXPECT_EQ(HumanTrait::GetMuscleName(), muscles);
    // The loop below indexes muscles up to 51, so a short list has to end the test first.
    ASSERT_EQ(bones.size(), 54u);
    ASSERT_EQ(muscles.size(), 92u);
    for (int m = 0; m < 52; ++m)
        EXPECT_EQ(HumanTrait::Body::GetMuscleName(m), muscles[size_t(m)]);
    HumanTrait::CleanupClass();
    EXPECT_TRUE(HumanTrait::GetBoneName().empty());
    HumanTrait::InitializeClass(); // the classes' set-up made them; leave them
}

TEST(HumanTrait, BonesOfAnAvatar)
{
    StartSceneForTests();
    Avatar& empty = NewAvatar();
    EXPECT_EQ(HumanTrait::GetBoneId(empty, 0), -1);
    EXPECT_FALSE(HumanTrait::HasCollider(empty, 0));

    HumanoidRig rig = MakeHumanoidRig();
    // Only the right hand's fingers mapped.
    auto& human = rig.description.m_Human;
    // The prefix ends in a space: it matches "Left Thumb Proximal" but not "LeftHand", so the left
    // side of the body stays mapped. Searching from position 0 backwards tests only the start of
    // the name.
    human.erase(std::remove_if(human.begin(), human.end(),
                               [](const HumanBone& b) { return b.m_HumanName.rfind("Left ", 0) == 0; }),
                human.end());
    Avatar& avatar = NewAvatar();
    ASSERT_EQ(BuildHumanoid(avatar, rig), "");
    EXPECT_EQ(HumanTrait::GetBoneId(avatar, 24), -1) << "no left hand";
    // 38 and 39 are the last left and the first right finger bone, the border between unmapped and
    // mapped.
    EXPECT_EQ(HumanTrait::GetBoneId(avatar, 38), -1);
    EXPECT_NE(HumanTrait::GetBoneId(avatar, 39), -1);
    EXPECT_NE(HumanTrait::GetBoneId(avatar, 0), -1);
    EXPECT_EQ(HumanTrait::GetBoneId(avatar, 54), -1);
    EXPECT_EQ(HumanTrait::GetBoneId(avatar, -1), -1);
    EXPECT_EQ(HumanTrait::GetColliderId(avatar, 24), -1);
    EXPECT_EQ(HumanTrait::GetColliderId(avatar, -1), -1);
    DestroyHierarchy(*rig.root);
    DestroyAllObjectsForTests();
}
