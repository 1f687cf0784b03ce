// The human pose algebra: copies (whole, masked), sums and differences,
// weights, mirroring, blends and the two layer combinations.

#include "Runtime/kinemar/Tests/HumanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinemar;
using namespace kinemar::human;
using namespace kinemar_test;

namespace
{
// Checks the human pose operations on poses filled with random values, so that a field an
// operation misses or wrongly touches shows up as a difference. The random tests use fixed seeds,
// which makes a failure repeatable. SamePart looks at one mask bit's worth of a pose, and
// ExpectRequestsKept looks at the look-at fields and goal weights that SamePart ignores, so a test
// needs both to cover a whole pose. Results are compared exactly where the operation copies or
// scales values, and with a tolerance where rounding is expected.
HumanPose RandomHumanPose(std::mt19937& random, float scale = 1.0f)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    HumanPose pose;
    pose.m_RootX = RandomXform(random, 2.0f, scale);
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X = RandomXform(random, 2.0f, scale);
        // Maps the range -1..1 onto a weight in 0..1: a draw of -0.5 gives 0.25.
        goal.m_WeightT = 0.5f + 0.5f * u(random);
        goal.m_WeightR = 0.5f + 0.5f * u(random);
    }
    pose.m_LookAtPosition = math::float4(u(random), u(random), u(random), 0);
    // Four different values, so that a swapped or cleared component cannot go unnoticed.
    pose.m_LookAtWeight = math::float4(0.25f, 0.5f, 0.75f, 1.0f);
    for (float& m : pose.m_DoFArray)
        m = u(random);
    for (int i = 0; i < hand::s_DoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = u(random);
        pose.m_RightHandPose.m_DoFArray[i] = u(random);
    }
    return pose;
}

// The 59 parts of a pose in mask order: root, muscles, goals, hands; each
// compared whole.
bool SamePart(const HumanPose& a, const HumanPose& b, unsigned bit)
{
    // The tests run in ascending mask order, so each later branch can subtract its own start index
    // without checking a lower bound.
    if (bit == kMaskRootIndex)
        return a.m_RootX == b.m_RootX;
    if (bit < kMaskGoalStartIndex)
        return a.m_DoFArray[bit - kMaskDoFStartIndex] == b.m_DoFArray[bit - kMaskDoFStartIndex];
    // Only the transform is compared; the goal's two weights are not governed by the mask.
    if (bit < kMaskLeftHand)
        return a.m_GoalArray[bit - kMaskGoalStartIndex].m_X == b.m_GoalArray[bit - kMaskGoalStartIndex].m_X;
    const hand::HandPose& ha = bit == kMaskLeftHand ? a.m_LeftHandPose : a.m_RightHandPose;
    const hand::HandPose& hb = bit == kMaskLeftHand ? b.m_LeftHandPose : b.m_RightHandPose;
    for (int i = 0; i < hand::s_DoFCount; ++i)
        if (ha.m_DoFArray[i] != hb.m_DoFArray[i])
            return false;
    return true;
}

// Look-at fields and goal weights: untouched by every operation.
void ExpectRequestsKept(const HumanPose& pose, const HumanPose& before)
{
    EXPECT_EQ(pose.m_LookAtPosition, before.m_LookAtPosition);
    EXPECT_EQ(pose.m_LookAtWeight, before.m_LookAtWeight);
    for (int g = 0; g < kLastGoal; ++g)
    {
        EXPECT_EQ(pose.m_GoalArray[g].m_WeightT, before.m_GoalArray[g].m_WeightT);
        EXPECT_EQ(pose.m_GoalArray[g].m_WeightR, before.m_GoalArray[g].m_WeightR);
    }
}

// One tolerance serves both units: a distance for translation and scale, an angle in radians for
// rotation.
void ExpectNearXform(const math::xform& a, const math::xform& b, double tolerance)
{
    EXPECT_LE(Distance(a.t, b.t), tolerance);
    EXPECT_LE(RotationAngle(a.q, b.q), tolerance);
    EXPECT_LE(Distance(a.s, b.s), tolerance);
}
} // namespace

TEST(HumanPoseAlgebra, ClearAndCopyKeepTheRequests)
{
    std::mt19937 random(1u);
    const HumanPose source = RandomHumanPose(random);
    HumanPose pose = RandomHumanPose(random);
    // Taken before the clear, so the same snapshot can judge the clear and both copies that
    // follow.
    const HumanPose before = pose;

    HumanPoseClear(pose);
    EXPECT_EQ(pose.m_RootX, math::xform());
    EXPECT_EQ(pose.m_GoalArray[3].m_X, math::xform());
    EXPECT_EQ(pose.m_DoFArray[51], 0.0f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], 0.0f);
    ExpectRequestsKept(pose, before);

    // The pose has just been cleared, so a root that is still the default proves the muscles-only
    // copy skipped it, while body muscles and hands came across.
    HumanPoseCopy(pose, source, true);
    EXPECT_EQ(pose.m_RootX, math::xform()) << "muscles only";
    EXPECT_TRUE(SamePart(pose, source, 10));
    EXPECT_TRUE(SamePart(pose, source, kMaskLeftHand));
    HumanPoseCopy(pose, source, false);
    for (unsigned bit = 0; bit < kMaskCount; ++bit)
        EXPECT_TRUE(SamePart(pose, source, bit)) << bit;
    ExpectRequestsKept(pose, before);
}

// A masked copy is not a merge: a part left out of the mask takes its cleared value and does not
// keep what the destination held.
TEST(HumanPoseAlgebra, MaskedCopyClearsWhatTheMaskLeavesOut)
{
    std::mt19937 random(2u);
    const HumanPose source = RandomHumanPose(random);
    const HumanPose start = RandomHumanPose(random);
    HumanPose cleared = start;
    HumanPoseClear(cleared);

    HumanPose full = start;
    HumanPoseCopy(full, source, FullBodyMask());
    for (unsigned bit = 0; bit < kMaskCount; ++bit)
        EXPECT_TRUE(SamePart(full, source, bit)) << bit;

    // Leaves out one bit at a time and checks all parts each time, so an off-by-one between the
    // mask index and the array index fails on the exact pair printed.
    for (unsigned missing = 0; missing < kMaskCount; ++missing)
    {
        HumanPoseMask mask = FullBodyMask();
        mask.set(missing, false);
        // Starts from random values again, since leftovers from the previous round could hide a
        // part that was not written.
        HumanPose pose = start;
        HumanPoseCopy(pose, source, mask);
        for (unsigned bit = 0; bit < kMaskCount; ++bit)
            EXPECT_TRUE(SamePart(pose, bit == missing ? cleared : source, bit)) << missing << ": " << bit;
        ExpectRequestsKept(pose, start);
    }
}

TEST(HumanPoseAlgebra, SumDifferenceAndWeight)
{
    std::mt19937 random(3u);
    const HumanPose a = RandomHumanPose(random);
    const HumanPose b = RandomHumanPose(random);
    // The destination starts as a copy of a because the operations leave its requests alone; they
    // travel on into sum and are compared with a at the end.
    HumanPose difference = a;
    HumanPoseSub(difference, a, b);
    HumanPose sum = difference;
    // The base comes first and the difference second. Rotations do not commute, so this order has
    // to match the one the subtraction used for the sum to return to a.
    HumanPoseAdd(sum, b, difference);
    ExpectNearXform(sum.m_RootX, a.m_RootX, 1e-5);
    for (int g = 0; g < kLastGoal; ++g)
        ExpectNearXform(sum.m_GoalArray[g].m_X, a.m_GoalArray[g].m_X, 1e-5);
    for (int m = 0; m < kLastDoF; ++m)
        EXPECT_NEAR(sum.m_DoFArray[m], a.m_DoFArray[m], 1e-6);
    EXPECT_NEAR(sum.m_LeftHandPose.m_DoFArray[7], a.m_LeftHandPose.m_DoFArray[7], 1e-6);
    ExpectRequestsKept(sum, a);

    HumanPose weighted;
    HumanPoseWeight(weighted, a, 0.25f);
    // Multiplying by 0.25 only changes the exponent of a float, so exact equality is fair here.
    EXPECT_EQ(weighted.m_DoFArray[5], a.m_DoFArray[5] * 0.25f);
    EXPECT_EQ(weighted.m_RightHandPose.m_DoFArray[2], a.m_RightHandPose.m_DoFArray[2] * 0.25f);
    EXPECT_EQ(weighted.m_GoalArray[1].m_X, lsb::xformWeight(a.m_GoalArray[1].m_X, 0.25f));
}

// Loop blending weights a clip's delta pose by 0 at each cycle's start, and
// an additive layer may weigh almost nothing: a half turn (w = 0) then has
// nothing left to normalise, and must give the identity, not NaN.
TEST(HumanPoseAlgebra, WeightingAHalfTurnByNothingGivesTheIdentity)
{
    // Each row pairs a rotation and a weight with the quaternion wanted, sign included, because
    // the components are compared one by one.
    struct Row
    {
        const char* what;
        math::float4 q;
        float weight;
        math::float4 expected;
    };
    const float s = std::sqrt(0.5f);
    // Weighting scales x, y, z and normalises again. A half turn by 0 becomes (0, 0, 0, 0), which
    // has no length to divide by. By 1e-30 it is (0, 1e-30, 0, 0), whose squared length of 1e-60
    // underflows to 0 in a float. A quarter turn by 0 keeps its w of about 0.707 and normalises to
    // the identity without special care.
    const Row rows[] = {
        {"half turn by 0", math::float4(0, 1, 0, 0), 0.0f, math::quatIdentity()},
        {"half turn by 1e-30", math::float4(0, 1, 0, 0), 1e-30f, math::quatIdentity()},
        {"half turn by 1", math::float4(0, 1, 0, 0), 1.0f, math::float4(0, 1, 0, 0)},
        {"quarter turn by 0", math::float4(0, s, 0, s), 0.0f, math::quatIdentity()},
        {"identity by 0.5", math::quatIdentity(), 0.5f, math::quatIdentity()},
    };
    for (const Row& row : rows)
    {
        HumanPose pose;
        pose.m_RootX.q = row.q;
        for (int g = 0; g < kLastGoal; ++g)
            pose.m_GoalArray[g].m_X.q = row.q;
        HumanPose weighted;
        HumanPoseWeight(weighted, pose, row.weight);
        for (const math::xform* x : {&weighted.m_RootX, &weighted.m_GoalArray[0].m_X, &weighted.m_GoalArray[3].m_X})
        {
            EXPECT_NEAR(x->q.x, row.expected.x, 1e-6f) << row.what;
            EXPECT_NEAR(x->q.y, row.expected.y, 1e-6f) << row.what;
            EXPECT_NEAR(x->q.z, row.expected.z, 1e-6f) << row.what;
            EXPECT_NEAR(x->q.w, row.expected.w, 1e-6f) << row.what;
        }
    }
}

TEST(HumanPoseAlgebra, MirrorSwapsSidesAndTwiceRestores)
{
    std::mt19937 random(4u);
    const HumanPose start = RandomHumanPose(random, 1.5f);
    HumanPose once = start;
    // Source and destination are the same object, so the left and right values must be exchanged
    // without reading one already overwritten.
    HumanPoseMirror(once, once);
    // Muscles fall into three kinds under mirroring: negated in place like 1 and 13, unchanged
    // like 12, or exchanged with the other side like 18 with 26 and 42 with 51.
    EXPECT_EQ(once.m_DoFArray[1], -start.m_DoFArray[1]);
    EXPECT_EQ(once.m_DoFArray[12], start.m_DoFArray[12]) << "eyes keep their sides";
    EXPECT_EQ(once.m_DoFArray[13], -start.m_DoFArray[13]);
    EXPECT_EQ(once.m_DoFArray[18], start.m_DoFArray[26]);
    EXPECT_EQ(once.m_DoFArray[51], start.m_DoFArray[42]);
    EXPECT_EQ(once.m_LeftHandPose.m_DoFArray[4], start.m_RightHandPose.m_DoFArray[4]);
    // Goals swap in pairs, 0 with 1 and 2 with 3. Reflecting across the x = 0 plane negates x in
    // positions and y in quaternions, while scales move over unchanged.
    EXPECT_EQ(once.m_GoalArray[0].m_X.t.x, -start.m_GoalArray[1].m_X.t.x);
    EXPECT_EQ(once.m_GoalArray[2].m_X.s, start.m_GoalArray[3].m_X.s);
    EXPECT_EQ(once.m_RootX.q.y, -start.m_RootX.q.y);
    ExpectRequestsKept(once, start);

    // A second pose other than the first is mirrored into it.
    HumanPose other;
    HumanPoseMirror(other, start);
    EXPECT_EQ(other.m_DoFArray[18], once.m_DoFArray[18]);

    HumanPose twice = once;
    HumanPoseMirror(twice, twice);
    // These bits cover the root and the muscles, which must come back exactly; the goals follow
    // below because their rotations return only up to rounding.
    for (unsigned bit = 0; bit < kMaskGoalStartIndex; ++bit)
        EXPECT_TRUE(SamePart(twice, start, bit)) << bit;
    EXPECT_TRUE(SamePart(twice, start, kMaskLeftHand));
    EXPECT_TRUE(SamePart(twice, start, kMaskRightHand));
    for (int g = 0; g < kLastGoal; ++g)
    {
        EXPECT_EQ(twice.m_GoalArray[g].m_X.t, start.m_GoalArray[g].m_X.t);
        EXPECT_EQ(twice.m_GoalArray[g].m_X.s, start.m_GoalArray[g].m_X.s);
        EXPECT_LE(Distance(twice.m_GoalArray[g].m_X.q, start.m_GoalArray[g].m_X.q), 1e-6) << g;
    }
}

TEST(HumanPoseAlgebra, BlendSumsAndCompletesRotations)
{
    std::mt19937 random(5u);
    const HumanPose a = RandomHumanPose(random, 1.5f);
    const HumanPose* one[] = {&a};
    const float half[] = {0.5f};
    // The destination starts with random content, so anything the blend adds to instead of
    // overwriting would show.
    HumanPose blend = RandomHumanPose(random);
    const HumanPose requests = blend;
    HumanPoseBlend(blend, one, half, 1);
    EXPECT_EQ(blend.m_DoFArray[9], a.m_DoFArray[9] * 0.5f);
    EXPECT_EQ(blend.m_LeftHandPose.m_DoFArray[0], a.m_LeftHandPose.m_DoFArray[0] * 0.5f);
    EXPECT_EQ(blend.m_RootX.t, a.m_RootX.t * 0.5f);
    EXPECT_EQ(blend.m_GoalArray[2].m_X.s, a.m_GoalArray[2].m_X.s * 0.5f) << "scales blend linearly";
    // With a total weight of 0.5, the missing 0.5 is filled with the identity rotation before
    // normalising. Translations and scales get no such filling and simply shrink by half.
    const math::float4 expected = math::normalize(a.m_RootX.q * 0.5f + math::float4(0, 0, 0, 0.5f));
    EXPECT_LE(Distance(blend.m_RootX.q, expected), 1e-7);
    ExpectRequestsKept(blend, requests);

    // Opposite signs of one rotation: the second is added in the first's
    // hemisphere.
    HumanPose b = a;
    for (HumanGoal& goal : b.m_GoalArray)
        goal.m_X.q = -goal.m_X.q;
    // Without the hemisphere choice, q * 0.5 + (-q) * 0.5 would cancel to a zero quaternion.
    const HumanPose* pair[] = {&a, &b};
    const float halves[] = {0.5f, 0.5f};
    HumanPoseBlend(blend, pair, halves, 2);
    for (int g = 0; g < kLastGoal; ++g)
        EXPECT_LE(Distance(blend.m_GoalArray[g].m_X.q, a.m_GoalArray[g].m_X.q), 1e-6) << g;

    // Nothing to blend: zero muscles, translations and scales, identity
    // rotations; weights that cancel give identity rather than NaN.
    HumanPoseBlend(blend, pair, halves, 0);
    EXPECT_EQ(blend.m_DoFArray[0], 0.0f);
    // The scale is 0 here, unlike in a default transform, because a sum over no poses adds
    // nothing.
    EXPECT_EQ(blend.m_RootX, math::xform(math::float4(), math::quatIdentity(), math::float4()));
    const math::float4 rotations[5] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
                                       {0.5f, 0.5f, 0.5f, 0.5f}};
    HumanPose cancel[5];
    const HumanPose* cancelling[5];
    for (int i = 0; i < 5; ++i)
    {
        cancel[i].m_RootX.q = rotations[i];
        cancelling[i] = &cancel[i];
    }
    // The first four rotations add up to (1, 1, 1, 1), and -2 times the fifth takes exactly (1, 1,
    // 1, 1) away, leaving a quaternion of zero length.
    const float weights[5] = {1, 1, 1, 1, -2};
    HumanPoseBlend(blend, cancelling, weights, 5);
    EXPECT_EQ(blend.m_RootX.q, math::quatIdentity());
}

TEST(HumanPoseAlgebra, OverrideAndAdditiveLayers)
{
    std::mt19937 random(6u);
    const HumanPose base = RandomHumanPose(random);
    const HumanPose layer = RandomHumanPose(random);
    HumanPoseMask mask;
    // One part of each kind is masked. Its neighbours, such as muscle 4, goal 0 and the left hand,
    // serve as the parts that must stay.
    for (const unsigned bit : {kMaskRootIndex, kMaskDoFStartIndex + 3, kMaskGoalStartIndex + 1, kMaskRightHand})
        mask.set(bit);

    // NaN compares false with everything, so a guard that only asks whether the weight is at most
    // 0 would let it through and spoil the pose.
    for (const float nothing : {0.0f, -1.0f, std::nanf("")})
    {
        HumanPose pose = base;
        HumanPoseAddOverrideLayer(pose, layer, nothing, mask);
        HumanPoseAddAdditiveLayer(pose, layer, nothing, mask);
        for (unsigned bit = 0; bit < kMaskCount; ++bit)
            EXPECT_TRUE(SamePart(pose, base, bit)) << nothing << ": " << bit;
    }

    HumanPose pose = base;
    HumanPoseAddOverrideLayer(pose, layer, 1.0f, mask);
    // The comparison is exact, so at full weight a masked part has to equal the layer's value and
    // not just come close to it.
    for (unsigned bit = 0; bit < kMaskCount; ++bit)
        EXPECT_TRUE(SamePart(pose, mask.test(bit) ? layer : base, bit)) << bit;
    ExpectRequestsKept(pose, base);

    pose = base;
    HumanPoseAddOverrideLayer(pose, layer, 0.25f, mask);
    // A plain linear blend: a base of 0.4 and a layer of 0.8 give 0.3 + 0.2 = 0.5.
    EXPECT_FLOAT_EQ(pose.m_DoFArray[3], base.m_DoFArray[3] * 0.75f + layer.m_DoFArray[3] * 0.25f);
    EXPECT_EQ(pose.m_DoFArray[4], base.m_DoFArray[4]);
    EXPECT_EQ(pose.m_GoalArray[1].m_X, lsb::xformBlend(base.m_GoalArray[1].m_X, layer.m_GoalArray[1].m_X, 0.25f));

    pose = base;
    HumanPoseAddAdditiveLayer(pose, layer, 0.5f, mask);
    // The base keeps its full weight, unlike in the override: 0.4 and 0.8 at weight 0.5 give 0.8.
    EXPECT_EQ(pose.m_DoFArray[3], base.m_DoFArray[3] + layer.m_DoFArray[3] * 0.5f);
    EXPECT_EQ(pose.m_DoFArray[4], base.m_DoFArray[4]);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[6],
              base.m_RightHandPose.m_DoFArray[6] + layer.m_RightHandPose.m_DoFArray[6] * 0.5f);
    EXPECT_TRUE(SamePart(pose, base, kMaskLeftHand));
    // The goal's rotation is applied with its vector part halved.
    const math::float4 lq = layer.m_GoalArray[1].m_X.q;
    // Halving the vector part is not the same as halving the angle: a 90 degree turn becomes 2 *
    // atan(0.5 * tan(45)), about 53 degrees. The result multiplies the base from the right.
    const math::float4 halfTurn = math::normalize(math::float4(lq.x * 0.5f, lq.y * 0.5f, lq.z * 0.5f, lq.w));
    EXPECT_LE(RotationAngle(pose.m_GoalArray[1].m_X.q, math::quatMul(base.m_GoalArray[1].m_X.q, halfTurn)), 1e-6);
    EXPECT_EQ(pose.m_GoalArray[0].m_X, base.m_GoalArray[0].m_X);
    ExpectRequestsKept(pose, base);
}
