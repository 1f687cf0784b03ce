// The muscle-clip vocabulary (names, CRC-32 IDs, groups, mask bits) and the
// muscle-clip constant's defaults.

#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Tests/Support/PythonScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <zlib.h>

using namespace kinemar::animation;

namespace
{
// Hashes the characters without the terminating zero, calling zlib directly so that the expected
// IDs do not come from the tables under test.
std::uint32_t Crc(const char* text)
{
    return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

// The lookups read tables that must be built first. The constant's own test further down does
// without this fixture.
class MuscleClipTables : public testing::Test
{
protected:
    void SetUp() override { InitializeMuscleClipTables(); }
};

// The table composed independently, hashed with Python's zlib.
const char* const kIdScript = R"(
import zlib
names = ['MotionT.x', 'MotionT.y', 'MotionT.z', 'MotionQ.x', 'MotionQ.y', 'MotionQ.z', 'MotionQ.w',
         'RootT.x', 'RootT.y', 'RootT.z', 'RootQ.x', 'RootQ.y', 'RootQ.z', 'RootQ.w']
for bone in ['LeftFoot', 'RightFoot', 'LeftHand', 'RightHand']:
    names += [bone + 'T' + a for a in ('.x', '.y', '.z')] + [bone + 'Q' + a for a in ('.x', '.y', '.z', '.w')]
names += ['Spine Front-Back', 'Spine Left-Right', 'Spine Twist Left-Right', 'Chest Front-Back',
    'Chest Left-Right', 'Chest Twist Left-Right', 'Neck Nod Down-Up', 'Neck Tilt Left-Right',
    'Neck Turn Left-Right', 'Head Nod Down-Up', 'Head Tilt Left-Right', 'Head Turn Left-Right',
    'Left Eye Down-Up', 'Left Eye In-Out', 'Right Eye Down-Up', 'Right Eye In-Out', 'Jaw Close',
    'Jaw Left-Right', 'Left Upper Leg Front-Back', 'Left Upper Leg In-Out', 'Left Upper Leg Twist In-Out',
    'Left Lower Leg Stretch', 'Left Lower Leg Twist In-Out', 'Left Foot Up-Down', 'Left Foot Twist In-Out',
    'Left Toes Up-Down', 'Right Upper Leg Front-Back', 'Right Upper Leg In-Out',
    'Right Upper Leg Twist In-Out', 'Right Lower Leg Stretch', 'Right Lower Leg Twist In-Out',
    'Right Foot Up-Down', 'Right Foot Twist In-Out', 'Right Toes Up-Down', 'Left Shoulder Down-Up',
    'Left Shoulder Front-Back', 'Left Arm Down-Up', 'Left Arm Front-Back', 'Left Arm Twist In-Out',
    'Left Forearm Stretch', 'Left Forearm Twist In-Out', 'Left Hand Down-Up', 'Left Hand In-Out',
    'Right Shoulder Down-Up', 'Right Shoulder Front-Back', 'Right Arm Down-Up', 'Right Arm Front-Back',
    'Right Arm Twist In-Out', 'Right Forearm Stretch', 'Right Forearm Twist In-Out', 'Right Hand Down-Up',
    'Right Hand In-Out']
for side in ['LeftHand.', 'RightHand.']:
    for finger in ['Thumb', 'Index', 'Middle', 'Ring', 'Little']:
        for dof in ['1 Stretched', 'Spread', '2 Stretched', '3 Stretched']:
            names.append(side + finger + '.' + dof)
for i, n in enumerate(names):
    print(i, zlib.crc32(n.encode()) & 0xffffffff, n)
)";
} // namespace

// Each line of the script holds an index, an ID and a name, and is checked both ways: index to
// name and ID to index. The names add up to 14 motion and root curves, 28 goal curves, 52 body
// DoFs and 40 finger DoFs, 134 in all.
TEST_F(MuscleClipTables, IdsMatchZlibOverTheIndependentNameList)
{
    const std::string output = RunPythonScript(kIdScript);
    // A missing interpreter fails the test instead of skipping it, and stops here because the loop
    // would have nothing to compare.
    ASSERT_FALSE(output.empty()) << "python3 could not run the check";
    std::istringstream lines(output);
    std::set<std::uint32_t> ids;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
    {
        std::istringstream in(line);
        int index;
        std::uint32_t id;
        in >> index >> id;
        std::string name;
        // Names contain spaces, so the rest of the line is taken whole rather than with >>, which
        // would stop at "Spine" in "Spine Front-Back".
        std::getline(in, name);
        // Reading the ID stops before the separating space, which is therefore still at the front
        // of the name.
        name.erase(0, 1);
        EXPECT_EQ(name, GetMuscleCurveName(index));
        EXPECT_EQ(FindMuscleIndex(id), index) << name;
        ids.insert(id);
    }
    EXPECT_EQ(count, 134);
    // The set merges equal IDs, so a collision would leave fewer than 134. Two curves sharing an
    // ID could not both be found by it.
    EXPECT_EQ(ids.size(), 134u) << "every ID is distinct";
}

TEST_F(MuscleClipTables, LookupsAccessorsAndMaskBits)
{
    EXPECT_EQ(FindMuscleIndex(Crc("RootQ.w")), 13);
    // The left hand starts at 94 with four DoFs per finger: Little is finger 4 and "3 Stretched"
    // its DoF 3, so 94 + 16 + 3 = 113. The right hand follows 20 later.
    EXPECT_EQ(FindMuscleIndex(Crc("LeftHand.Little.3 Stretched")), 113);
    EXPECT_EQ(FindMuscleIndex(Crc("RightHand.Little.3 Stretched")), 133);
    EXPECT_EQ(FindMuscleIndex(Crc("NoSuchCurve")), -1);
    // The left foot's group starts at 14, and w is component 6 of its seven.
    EXPECT_STREQ(GetMuscleCurveName(20), "LeftFootQ.w");
    EXPECT_STREQ(GetMuscleCurveName(42), "Spine Front-Back");
    EXPECT_STREQ(GetMuscleCurveName(95), "LeftHand.Thumb.Spread");

    // Gives the position inside a group of seven: 17 is 14 + 3, so 3, and 41 is 35 + 6, so 6. From
    // 42 on the curves are single DoFs, not parts of a transform, and give -1.
    EXPECT_EQ(GetMuscleCurveTQIndex(0), 0);
    EXPECT_EQ(GetMuscleCurveTQIndex(17), 3);
    EXPECT_EQ(GetMuscleCurveTQIndex(41), 6);
    EXPECT_EQ(GetMuscleCurveTQIndex(42), -1);

    kinemar::human::HumanPoseMask clear;
    // Curve 3 is MotionQ.x: a motion curve counts as in the mask even when no bit is set.
    EXPECT_TRUE(GetMuscleCurveInMask(clear, 3));
    struct Row
    {
        int index;
        unsigned bit;
    };
    // The rows take curves from each kind of group. Root curves share bit 0, body DoFs use index -
    // 41 (42 gives 1, 93 gives 52), the goals have one bit each from 53 to 56, and each hand has a
    // single bit for all its fingers, 57 left and 58 right.
    for (Row row : {Row{7, 0}, Row{13, 0}, Row{20, 53}, Row{21, 54}, Row{41, 56}, Row{42, 1}, Row{93, 52},
                    Row{100, 57}, Row{133, 58}})
    {
        // A fresh mask for each row, so a bit set for an earlier row cannot make this one pass.
        kinemar::human::HumanPoseMask mask;
        EXPECT_FALSE(GetMuscleCurveInMask(mask, row.index)) << row.index;
        mask.set(row.bit);
        EXPECT_TRUE(GetMuscleCurveInMask(mask, row.index)) << row.index;
    }
    // 134 is one past the last curve and is refused even by the full-body mask.
    EXPECT_FALSE(GetMuscleCurveInMask(kinemar::human::FullBodyMask(), 134));

    // The fields get distinct values and the rest of the pose keeps its defaults, so reading a
    // neighbouring slot gives a wrong number.
    kinemar::human::HumanPose pose;
    math::xform motion;
    motion.q = math::float4(0.1f, 0.2f, 0.3f, 0.9f);
    motion.t = math::float4(4, 5, 6, 0);
    pose.m_RootX.t.y = 7;
    pose.m_GoalArray[3].m_X.q.z = 0.5f;
    pose.m_DoFArray[51] = 0.25f;
    pose.m_LeftHandPose.m_DoFArray[0] = 0.125f;
    pose.m_RightHandPose.m_DoFArray[19] = -1;
    EXPECT_EQ(GetMuscleCurveValue(pose, motion, 6), 0.9f);
    EXPECT_EQ(GetMuscleCurveValue(pose, motion, 2), 6.0f);
    EXPECT_EQ(GetMuscleCurveValue(pose, motion, 8), 7.0f);
    // Curve 40 is 14 + 7 * 3 + 5: goal 3, component 5, which is the rotation's z.
    EXPECT_EQ(GetMuscleCurveValue(pose, motion, 40), 0.5f);
    EXPECT_EQ(GetMuscleCurveValue(pose, motion, 93), 0.25f);
    EXPECT_EQ(GetMuscleCurveValue(pose, motion, 94), 0.125f);
    // The right hand starts at 114, so 133 is its DoF 19, the last one.
    EXPECT_EQ(GetMuscleCurveValue(pose, motion, 133), -1.0f);
    // An index past the end reads as 0 rather than touching memory outside the pose; likewise
    // component 7 of a transform, which has only 0 to 6.
    EXPECT_EQ(GetMuscleCurveValue(pose, motion, 134), 0.0f);
    EXPECT_EQ(GetXformCurveValue(motion, 7), 0.0f);

    // A second build gives the same table.
    InitializeMuscleClipTables();
    EXPECT_EQ(FindMuscleIndex(Crc("RootQ.w")), 13);
}

// One clip serves two constants in turn, first without curves and then with nine. Destroying a
// constant leaves its clip alive, so the clip is destroyed separately, after both.
TEST(ClipMuscleConstant, DefaultsAndCreation)
{
    kinemar::memory::KinemarAllocator alloc(kMemAnimation);
    Clip* clip = CreateClipSimple(alloc);
    ASSERT_NE(clip, nullptr);
    ClipMuscleConstant* constant = CreateClipMuscleConstant(clip, alloc);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_Clip.Get(), clip);
    EXPECT_TRUE(constant->m_KeepOriginalPositionY);
    EXPECT_FALSE(constant->m_Mirror || constant->m_LoopTime || constant->m_LoopBlend ||
                 constant->m_LoopBlendOrientation || constant->m_LoopBlendPositionY ||
                 constant->m_LoopBlendPositionXZ || constant->m_KeepOriginalOrientation ||
                 constant->m_KeepOriginalPositionXZ || constant->m_HeightFromFeet);
    EXPECT_EQ(constant->m_StopTime, 1.0f);
    EXPECT_EQ(constant->m_StartTime, 0.0f);
    EXPECT_FALSE(HasMotionCurves(*constant));
    // -1 marks a curve the clip does not have, which is why a new constant reports no motion
    // curves.
    for (std::int32_t index : constant->m_IndexArray)
        EXPECT_EQ(index, -1);
    EXPECT_EQ(constant->m_StartX.q, math::float4(0, 0, 0, 1));
    EXPECT_EQ(constant->m_DeltaPose.m_GoalArray[2].m_X.s, math::float4(1.0f));
    // No curves: no delta array.
    EXPECT_EQ(constant->m_ValueArrayDeltaCount, 0u);
    EXPECT_TRUE(constant->m_ValueArrayDelta.IsNull());

    // Index 4 is MotionQ.y. A single motion curve is enough, and position 0 counts as present
    // because only negative values mean none.
    constant->m_IndexArray[4] = 0;
    EXPECT_TRUE(HasMotionCurves(*constant));
    DestroyClipMuscleConstant(constant, alloc);

    // With curves: one delta per curve; stray indices are cleared.
    clip->m_StreamedClip.curveCount = 2;
    clip->m_DenseClip.m_CurveCount = 3;
    ASSERT_TRUE(CreateConstantClip(clip->m_ConstantClip, 4, alloc));
    constant = CreateClipMuscleConstant(clip, alloc);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(GetClipCurveCount(*constant), 9u);
    EXPECT_EQ(constant->m_ValueArrayDeltaCount, 9u);
    EXPECT_FALSE(constant->m_ValueArrayDelta.IsNull());
    // Nine curves allow positions 0 to 8. So 8 is the last valid one and stays, while 9 and -2 lie
    // just outside on either side and become -1.
    constant->m_IndexArray[0] = 8;
    constant->m_IndexArray[1] = 9;
    constant->m_IndexArray[2] = -2;
    // Returns how many indices it changed; the many entries that were already -1 are not counted.
    EXPECT_EQ(ClampClipMuscleIndices(*constant), 2);
    EXPECT_EQ(constant->m_IndexArray[0], 8);
    EXPECT_EQ(constant->m_IndexArray[1], -1);
    EXPECT_EQ(constant->m_IndexArray[2], -1);
    DestroyClipMuscleConstant(constant, alloc);
    // Destroying a null constant is allowed and does nothing.
    DestroyClipMuscleConstant(nullptr, alloc);
    DestroyClip(clip, alloc);

    // The first argument may be null, and the input still starts with its defaults.
    ClipMuscleInput* input = CreateClipMuscleInput(nullptr, alloc);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->m_TargetTime, 1.0f);
    EXPECT_EQ(input->m_TargetIndex, 0);
    EXPECT_FALSE(input->m_Reverse || input->m_Mirror);
    DestroyClipMuscleInput(input, alloc);
}
