// The human body model on a generated T-pose humanoid built as the avatar
// builder builds one: tables, creation, masses, mass centres, orientation,
// the axes set-up, muscles to skeleton and back, and the colliders and axes
// queries.

#include "Runtime/kinemar/Tests/HumanTestSupport.h"
#include "Runtime/kinemar/human/HumanRetarget.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinemar;
using namespace kinemar::human;
using namespace kinemar_test;

namespace
{
// The bone must be mapped: an unmapped one has a negative node, which would index before the pose.
// The setup pose is global, so no walk up the parents is needed.
math::float4 Position(const HumanFixture& f, int bone) { return f.setup->m_X[f.Node(bone)].t; }

// Turns the node's setup rotation into the bone's own frame and takes its x axis, which runs along
// the bone. The node's frame is random in most fixtures, so the direction can only come out right
// if the axes set-up cancels that turn.
math::float4 BoneDirection(const HumanFixture& f, int bone)
{
    const int node = f.Node(bone);
    const math::float4 frame = AddAxis(f.human, node, f.setup->m_X[node].q);
    return math::quatMulVec(frame, math::float4(1, 0, 0, 0));
}

// Bounds the distance between the two as a whole, not each component. A NaN distance fails as
// well, since no comparison with NaN holds.
void ExpectNear(const math::float4& a, const math::float4& b, double tolerance)
{
    EXPECT_LE(Distance(a, b), tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Bone masses are stored as fractions of the body's mass, so a Human whose masses are in order
// totals 1, whichever bones it lacks.
float TotalMass(const Human* human)
{
    float total = 0.0f;
    for (const float mass : human->m_HumanBoneMass)
        total += mass;
    return total;
}
} // namespace

TEST(HumanBody, BoneAndMuscleTables)
{
    struct Row
    {
        int bone, axis, muscle;
    };
    // The rows that expect -1 are an axis without a muscle (5, 0), the hips, which have none, and
    // values out of range: bone 24 is one past the last, axis 3 one past z, and bone -1 is no
    // bone.
    const Row rows[] = {{7, 0, 2}, {5, 0, -1}, {5, 1, 24}, {0, 2, -1}, {23, 2, 16}, {24, 0, -1}, {3, 3, -1},
                        {-1, 0, -1}};
    for (const Row& row : rows)
        EXPECT_EQ(human::MuscleFromBone(row.bone, row.axis), row.muscle) << row.bone << ", " << row.axis;
    // Going from muscle to bone and axis and back must give the same muscle, so the two directions
    // of the tables cannot drift apart.
    for (int m = 0; m < kLastDoF; ++m)
        EXPECT_EQ(human::MuscleFromBone(human::BoneFromMuscle(m), DoF2BoneDoFIndex[m]), m);
    EXPECT_EQ(human::BoneFromMuscle(-1), -1);
    EXPECT_EQ(human::BoneFromMuscle(52), -1);

    int required = 0;
    // The loop runs on past the 24 body bones, so numbers 24 to 29 are asked about too and count
    // towards the total.
    for (unsigned b = 0; b < 30; ++b)
        required += RequiredBone(b);
    EXPECT_EQ(required, 15);
    EXPECT_FALSE(RequiredBone(kChest));
    EXPECT_TRUE(RequiredBone(kHead));
    EXPECT_STREQ(BoneName(kLeftLowerArm), "LeftLowerArm");
    EXPECT_STREQ(MuscleName(24), "Left Foot Twist In-Out");
}

TEST(HumanBody, HierarchicMassAndMuscleWeightTotal)
{
    float masses[kLastBone];
    // A bone's hierarchic mass is its own plus that of everything below it. The chest's 38 is its
    // own 24, the neck's 5 and two shoulders of 4.5; the spine adds 2.5 to reach 40.5.
    EXPECT_FLOAT_EQ(ComputeHierarchicMass(kHips, masses), 82.5f);
    const float expected[kLastBone] = {82.5f, 15, 15, 5, 5, 1, 1, 40.5f, 38, 5, 4, 4.5f,
                                       4.5f,  4,  4,  2, 2, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};
    for (int b = 0; b < kLastBone; ++b)
        EXPECT_FLOAT_EQ(masses[b], expected[b]) << BoneName(b);
    double total = 0.0;
    // Each muscle weighs as much as the part of the body it moves, so a bone counts once per
    // muscle: the spine's three give 3 * 40.5 = 121.5, the chest's three 3 * 38 = 114.
    for (int m = 0; m < kLastDoF; ++m)
        total += masses[DoF2Bone[m]];
    EXPECT_NEAR(total, 428.9, 1e-4);
}

TEST(HumanBody, CreationDefaultsAndFailures)
{
    Human defaults;
    EXPECT_EQ(defaults.m_Scale, 1.0f);
    EXPECT_EQ(defaults.m_ArmTwist, 0.5f);
    EXPECT_EQ(defaults.m_LegStretch, 0.05f);
    EXPECT_NEAR(TotalMass(&defaults), 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(defaults.m_HumanBoneMass[kChest], 24.0f / 82.5f);
    EXPECT_EQ(defaults.m_ColliderIndex[5], -1);

    // The Human, its handles and its colliders: three blocks. Fewer leave the
    // arrays empty, none gives no Human.
    for (int budget = 0; budget <= 3; ++budget)
    {
        LimitedAllocator alloc(budget);
        Human* human = CreateHuman(nullptr, nullptr, 2, 5, alloc);
        if (budget == 0)
        {
            EXPECT_EQ(human, nullptr);
            continue;
        }
        ASSERT_NE(human, nullptr);
        EXPECT_EQ(human->m_HandlesCount, budget >= 2 ? 2u : 0u);
        EXPECT_EQ(human->m_Handles.IsNull(), budget < 2);
        EXPECT_EQ(human->m_ColliderCount, budget >= 3 ? 5u : 0u);
        // The last handle and the last collider are looked at, to show that the defaults reach the
        // end of both arrays.
        if (budget >= 3)
        {
            EXPECT_EQ(human->m_Handles[1].m_ParentHumanIndex, -1);
            EXPECT_EQ(human->m_Handles[1].m_ID, 0xFFFFFFFFu);
            EXPECT_EQ(human->m_ColliderArray[4].m_Type, 1u);
        }
        DestroyHuman(human, alloc);
        // A Human that got only some of its blocks must give back exactly those.
        EXPECT_TRUE(alloc.live.empty());
    }
    LimitedAllocator none(0);
    // Destroying a null Human must be harmless, as a caller whose creation failed may still do it.
    DestroyHuman(nullptr, none);
}

TEST(HumanBody, MissingBonesMoveTheirMassAndAxes)
{
    HumanFixture full;
    for (int b = 0; b < kLastBone; ++b)
        EXPECT_FLOAT_EQ(full.human->m_HumanBoneMass[b], HumanBoneDefaultMass[b] / 82.5f) << BoneName(b);

    // Without chest, the chest, neck and shoulder masses end in the spine;
    // its centre leans towards the arms and its axis points at the neck.
    HumanShape noChestShape;
    noChestShape.chest = false;
    HumanFixture noChest(noChestShape);
    const float* mass = noChest.human->m_HumanBoneMass;
    // The spine takes over the chest's share: 26.5 / 82.5, about 0.321. The chest's own entry must
    // drop to 0, or the total would exceed 1.
    EXPECT_FLOAT_EQ(mass[kSpine], (2.5f + 24.0f) / 82.5f);
    EXPECT_EQ(mass[kChest], 0.0f);
    EXPECT_NEAR(TotalMass(noChest.human), 1.0f, 1e-6);
    const math::float4 spineCentre = HumanComputeBoneMassCenter(noChest.human, noChest.setup, kSpine);
    // The weights 0.1, 0.45 and 0.45 add up to 1. With the spine at y 1.08 and the upper arms at
    // 1.44 the centre lies at 0.108 + 1.296 = 1.404, much nearer the arms.
    ExpectNear(spineCentre,
               Position(noChest, kSpine) * 0.1f +
                   (Position(noChest, kLeftUpperArm) + Position(noChest, kRightUpperArm)) * 0.45f,
               1e-6);
    const math::float4 toNeck = Position(noChest, kNeck) - Position(noChest, kSpine);
    // The expected vector is normalised because BoneDirection gives a unit vector. Here the neck
    // is 0.40 straight above the spine, so it is (0, 1, 0).
    ExpectNear(BoneDirection(noChest, kSpine), toNeck * (1.0f / std::sqrt(math::dot(toNeck, toNeck))), 1e-5);

    // Without neck and chest the spine's axis points at the head, and the
    // head's length is a quarter of its distance to the spine.
    HumanShape bareShape = noChestShape;
    // Copied from the shape without a chest, so this one lacks both bones and the head is a direct
    // child of the spine.
    bareShape.neck = false;
    HumanFixture bare(bareShape);
    const math::float4 toHead = Position(bare, kHead) - Position(bare, kSpine);
    const float headDistance = std::sqrt(math::dot(toHead, toHead));
    ExpectNear(BoneDirection(bare, kSpine), toHead * (1.0f / headDistance), 1e-5);
    // The head is at y 1.58 and the spine at 1.08, so the distance is 0.50 and the length 0.125.
    EXPECT_NEAR(GetAxes(bare.human, kHead).m_Length, 0.25f * headDistance, 1e-6);
    // The neck's mass of 1 now ends in the spine too: 27.5 / 82.5, a third of the body.
    EXPECT_FLOAT_EQ(bare.human->m_HumanBoneMass[kSpine], (2.5f + 24 + 1) / 82.5f);
}

TEST(HumanBody, MassCentresOfTheForearms)
{
    // Kept as stored avatars measured them: the left forearm from the upper
    // arm to the hand, the right one from the forearm to the hand.
    HumanFixture f;
    // The two sides are not mirror images: x is (-0.17 - 0.70) / 2 = -0.435 on the left, but (0.44
    // + 0.70) / 2 = 0.57 on the right. Code that treats both forearms alike fails one of these
    // checks.
    ExpectNear(HumanComputeBoneMassCenter(f.human, f.setup, kLeftLowerArm),
               (Position(f, kLeftUpperArm) + Position(f, kLeftHand)) * 0.5f, 1e-6);
    ExpectNear(HumanComputeBoneMassCenter(f.human, f.setup, kRightLowerArm),
               (Position(f, kRightLowerArm) + Position(f, kRightHand)) * 0.5f, 1e-6);
}

TEST(HumanBody, SetupRootAndScale)
{
    HumanFixture f;
    const math::float4 centre = HumanComputeMassCenter(f.human, f.setup);
    // Compared exactly: the set-up and this call must compute the centre in the same way from the
    // same pose, not merely come close.
    EXPECT_EQ(f.human->m_Scale, centre.y);
    EXPECT_GT(f.human->m_Scale, 0.9f);
    EXPECT_EQ(f.human->m_RootX.t, centre);
    // The T-pose faces +z with its right at +x, so its body frame is the identity even though the
    // single nodes are turned at random.
    EXPECT_LT(RotationAngle(f.human->m_RootX.q, math::quatIdentity()), 1e-6);
    // The reference pose is the local form of the setup pose.
    skeleton::SkeletonPose* again = f.NewPose();
    // Taking the local reference pose back to global must land on the setup positions; the small
    // tolerance covers rounding down the chain of parents.
    f.Global(f.reference, again);
    for (int i = 0; i < f.NodeCount(); ++i)
        EXPECT_LE(Distance(again->m_X[i].t, f.setup->m_X[i].t), 1e-5) << i;
    // The feet's axes are as long as the ankles are high.
    EXPECT_FLOAT_EQ(HumanGetFootHeight(f.human, true), Position(f, kLeftFoot).y);
    EXPECT_FLOAT_EQ(HumanGetFootBottom(f.human, false).x, Position(f, kRightFoot).y);

    // A setup pose whose mass centre lies at y = 0 gives a human of scale 0.
    HumanShape lowered;
    // The offset moves every node but the root, which is no human bone and carries no mass. The
    // masses total 1, so the centre moves by the full offset and its height becomes 0; the shift
    // in x and z must not matter.
    lowered.offset = math::float4(0.3f, -centre.y, 0.1f, 0.0f);
    HumanFixture low(lowered);
    EXPECT_NEAR(low.human->m_Scale, 0.0f, 1e-6);
}

TEST(HumanBody, OrientationKeepsTheUpAxisAndSquaresTheSideAxis)
{
    HumanFixture f;
    // Turned as a whole, the body's orientation turns with it.
    std::mt19937 random(7u);
    const math::float4 turn = RandomRotation(random);
    skeleton::SkeletonPose* turned = f.NewPose();
    for (int i = 0; i < f.NodeCount(); ++i)
    {
        // The pose is global, so each node is turned on its own, position and rotation alike. The
        // orientation in the setup pose is the identity, so the expected result is the turn
        // itself.
        turned->m_X[i].t = math::quatMulVec(turn, f.setup->m_X[i].t);
        turned->m_X[i].q = math::normalize(math::quatMul(turn, f.setup->m_X[i].q));
    }
    EXPECT_LT(RotationAngle(HumanComputeOrientation(f.human, turned), turn), 1e-5);

    // Arms leaning right of the hips: the up axis (hips to shoulders) is kept
    // and the side axis made square to it. The frame's columns are not
    // normalised, so the side axis leaves the plane of x and up a little.
    skeleton::SkeletonPose* leaning = f.NewPose();
    skeleton::SkeletonPoseCopy(f.setup, leaning);
    // Both arms move by the same vector, so the midpoint of the shoulders moves by it too, while
    // the hips stay.
    const math::float4 lean(0.2f, 0, 0.05f, 0);
    leaning->m_X[f.Node(kLeftUpperArm)].t = leaning->m_X[f.Node(kLeftUpperArm)].t + lean;
    leaning->m_X[f.Node(kRightUpperArm)].t = leaning->m_X[f.Node(kRightUpperArm)].t + lean;
    const math::float4 q = HumanComputeOrientation(f.human, leaning);
    // From the hips' midpoint at y 0.95 to the shoulders' at y 1.44, plus the lean: (0.2, 0.49,
    // 0.05) before it is normalised.
    const math::float4 up = math::normalize(math::float4(0.2f, 1.44f - 0.95f, 0.05f, 0));
    ExpectNear(math::quatMulVec(q, math::float4(0, 1, 0, 0)), up, 1e-5);
    const math::float4 side = math::quatMulVec(q, math::float4(1, 0, 0, 0));
    EXPECT_NEAR(math::dot(side, up), 0.0f, 1e-5);
    // This is the part of the side axis along the normal of the plane through x and up; 0 means it
    // lies in the plane. The tolerance is wider than above because of the small departure
    // described there.
    EXPECT_NEAR(side.z * up.y - side.y * up.z, 0.0f, 2e-3);

    // Coincident hips and shoulders have no frame: identity, not NaN.
    skeleton::SkeletonPose* collapsed = f.NewPose();
    // The new pose is used as created, with all its nodes in one place, so no direction can be
    // derived. The comparison is exact: the result has to be the fallback, not a frame near it.
    EXPECT_EQ(HumanComputeOrientation(f.human, collapsed), math::quatIdentity());
}

TEST(HumanBody, MusclesToSkeletonAndBack)
{
    // The first shape is complete; the second lacks chest and neck, the third shoulders and hands.
    HumanShape shapes[3];
    shapes[1].chest = shapes[1].neck = false;
    shapes[2].shoulders = shapes[2].hands = false;
    for (const HumanShape& shape : shapes)
    {
        HumanFixture f(shape);
        std::mt19937 random(11u);
        for (int trial = 0; trial < 20; ++trial)
        {
            const HumanPose muscles = RandomMusclePose(f.human, random, 1.0f);
            skeleton::SkeletonPose* local = f.NewPose();
            skeleton::SkeletonPoseCopy(f.reference, local);
            // A third of a turn about (1, 1, 1), far from any reference rotation, so that a write
            // to the hips would show.
            local->m_X[f.Node(kHips)].q = math::float4(0.5f, 0.5f, 0.5f, 0.5f);
            const math::xform hips = local->m_X[f.Node(kHips)];
            Human2SkeletonPose(f.human, &muscles, local);
            EXPECT_EQ(local->m_X[f.Node(kHips)], hips) << "the hips are never touched";
            HumanPose back;
            // 7 lies outside the drawn range of -1 to 1, so it can only be there afterwards if
            // nothing wrote the muscle.
            for (float& m : back.m_DoFArray)
                m = 7.0f;
            Skeleton2HumanPose(f.human, local, &back);
            for (int m = 0; m < kLastDoF; ++m)
            {
                if (f.Node(DoF2Bone[m]) < 0)
                    EXPECT_EQ(back.m_DoFArray[m], 7.0f) << "an unmapped bone's muscle keeps its value";
                else
                    EXPECT_NEAR(back.m_DoFArray[m], muscles.m_DoFArray[m], 1e-3) << MuscleName(m);
            }
            // Without hands there is nothing to read finger muscles from, though RandomMusclePose
            // has drawn some, so they are not compared.
            if (shape.hands)
                for (int i = 0; i < hand::s_DoFCount; ++i)
                {
                    EXPECT_NEAR(back.m_LeftHandPose.m_DoFArray[i], muscles.m_LeftHandPose.m_DoFArray[i], 1e-3);
                    EXPECT_NEAR(back.m_RightHandPose.m_DoFArray[i], muscles.m_RightHandPose.m_DoFArray[i], 1e-3);
                }
        }
    }
}

TEST(HumanBody, MissingBonesFoldTheirMuscles)
{
    HumanPose pose;
    // Every muscle gets its own value and none is 0, so one that is moved to the wrong place,
    // dropped or added twice shows up.
    for (int m = 0; m < kLastDoF; ++m)
        pose.m_DoFArray[m] = 0.01f * float(m + 1);
    const float* p = pose.m_DoFArray;

    HumanFixture full;
    HumanPose same = pose;
    // The call changes the pose in place, hence the copy: p points into the original, which must
    // keep its values for the comparisons.
    HumanPoseAdjustForMissingBones(full.human, &same);
    for (int m = 0; m < kLastDoF; ++m)
        EXPECT_EQ(same.m_DoFArray[m], p[m]);

    struct Fold
    {
        int from, to;
        float share;
    };
    struct Row
    {
        HumanShape shape;
        std::vector<Fold> folds;
    };
    HumanShape noChest, noNeck, noShoulders;
    noChest.chest = false;
    noNeck.neck = false;
    noShoulders.shoulders = false;
    // Each fold adds a share of the missing bone's muscle to a muscle of its neighbour. Chest and
    // neck pass on the full value: muscle 3 holds 0.04 and muscle 0 0.01, which makes 0.05. The
    // shoulders pass on less: muscle 34 holds 0.35, so muscle 36 becomes 0.37 + 0.15 * 0.35 =
    // 0.4225.
    const Row rows[] = {
        {noChest, {{3, 0, 1}, {4, 1, 1}, {5, 2, 1}}},
        {noNeck, {{6, 9, 1}, {7, 10, 1}, {8, 11, 1}}},
        {noShoulders, {{34, 36, 0.15f}, {35, 37, 0.28125f}, {43, 45, 0.15f}, {44, 46, 0.28125f}}},
    };
    for (const Row& row : rows)
    {
        HumanFixture f(row.shape);
        HumanPose folded = pose;
        HumanPoseAdjustForMissingBones(f.human, &folded);
        float expected[kLastDoF];
        for (int m = 0; m < kLastDoF; ++m)
            expected[m] = p[m];
        for (const Fold& fold : row.folds)
        {
            // Reads the source from the untouched pose, so the order of the folds does not matter.
            // The source is then cleared, as its motion would otherwise count twice.
            expected[fold.to] += fold.share * p[fold.from];
            expected[fold.from] = 0.0f;
        }
        for (int m = 0; m < kLastDoF; ++m)
            EXPECT_FLOAT_EQ(folded.m_DoFArray[m], expected[m]) << MuscleName(m);
    }
}

TEST(HumanColliders, NumberedInBoneOrderAndSizedFromTheBody)
{
    HumanShape noShoulderShape;
    noShoulderShape.shoulders = false;
    HumanFixture f(noShoulderShape);
    const Human* h = f.human;
    EXPECT_EQ(h->m_ColliderIndex[kLeftShoulder], -1);
    // Unmapped bones take no number: without shoulders the upper arms follow directly on the head.
    EXPECT_EQ(h->m_ColliderIndex[kLeftUpperArm], h->m_ColliderIndex[kHead] + 1);
    EXPECT_EQ(h->m_ColliderIndex[kRightUpperArm], h->m_ColliderIndex[kHead] + 2);
    EXPECT_EQ(h->m_ColliderIndex[kHips], 0);

    const math::float4 span = Position(f, kLeftUpperArm) - Position(f, kRightUpperArm);
    // The width between the upper arms, 0.34 here, sets the head's size: 0.6 * 0.34 = 0.204, with
    // the centre raised by a fifth of that, 0.0408.
    const float A = std::sqrt(math::dot(span, span));
    const math::Collider& head = h->m_ColliderArray[h->m_ColliderIndex[kHead]];
    const float headLength = GetAxes(h, kHead).m_Length;
    EXPECT_FLOAT_EQ(head.m_X.s.x, 0.6f * A);
    EXPECT_FLOAT_EQ(head.m_X.t.x, 0.5f * headLength);
    EXPECT_FLOAT_EQ(head.m_X.t.y, 0.2f * 0.6f * A);
    // Rules out a head sized by its bone length, which the checks above would not tell apart if
    // the two happened to be equal.
    EXPECT_NE(head.m_X.s.x, headLength);

    const math::Collider& left = h->m_ColliderArray[h->m_ColliderIndex[kLeftLowerArm]];
    const math::Collider& right = h->m_ColliderArray[h->m_ColliderIndex[kRightLowerArm]];
    // The elbows bend in opposite directions about x, so the right limits are the left ones
    // negated and swapped.
    EXPECT_EQ(left.m_MinLimitX, -130.0f);
    EXPECT_EQ(left.m_MaxLimitX, 0.0f);
    EXPECT_EQ(right.m_MinLimitX, 0.0f);
    EXPECT_EQ(right.m_MaxLimitX, 130.0f);
    EXPECT_EQ(left.m_YMotionType, 1u);

    // Colliders that do not move carry no limits.
    for (const int bone : {int(kHips), int(kLeftToes), int(kJaw), int(kLeftEye)})
    {
        const math::Collider& c = h->m_ColliderArray[h->m_ColliderIndex[bone]];
        EXPECT_EQ(c.m_XMotionType + c.m_YMotionType + c.m_ZMotionType, 0u) << BoneName(bone);
        EXPECT_EQ(c.m_MinLimitX, 0.0f);
        EXPECT_EQ(c.m_MaxLimitX, 0.0f);
        EXPECT_EQ(c.m_MaxLimitY, 0.0f);
        EXPECT_EQ(c.m_MaxLimitZ, 0.0f);
    }

    // A Human created with too few colliders numbers only what it has.
    LimitedAllocator alloc(8);
    // Shares the fixture's skeleton and reference pose but has its own allocator. Destroying this
    // Human leaves both alone; the fixture frees them.
    Human* few = CreateHuman(f.skeleton, f.reference, 0, 3, alloc);
    // The bone map must be filled before the collider set-up, which numbers only mapped bones.
    for (int b = 0; b < kLastBone; ++b)
        few->m_HumanBoneIndex[b] = h->m_HumanBoneIndex[b];
    HumanSetupCollider(few, f.setup);
    // Three colliders cover the hips and both upper legs, numbers 0 to 2; the next bone, the left
    // lower leg, gets -1 instead of an index past the array.
    EXPECT_EQ(few->m_ColliderIndex[kRightUpperLeg], 2);
    EXPECT_EQ(few->m_ColliderIndex[kLeftLowerLeg], -1);
    DestroyHuman(few, alloc);
}

TEST(HumanColliders, ColliderTransformsRoundTrip)
{
    HumanFixture f;
    std::mt19937 random(5u);
    for (int bone = 0; bone < kLastBone; ++bone)
    {
        // Uses an arbitrary transform, scale included, rather than the setup pose, so that the two
        // calls have to be inverses of each other in general.
        const math::xform X = RandomXform(random, 2.0f, 1.3f);
        const math::xform C = HumanGetColliderXform(f.human, X, bone);
        const math::xform back = HumanSubColliderXform(f.human, C, bone);
        EXPECT_LE(Distance(back.t, X.t), 1e-5) << BoneName(bone);
        EXPECT_LT(RotationAngle(back.q, X.q), 1e-5) << BoneName(bone);
        EXPECT_LE(Distance(back.s, X.s), 1e-5) << BoneName(bone);
    }
    // The collider sits half the bone along the bone frame's x axis.
    const int node = f.Node(kLeftUpperLeg);
    const math::xform C = HumanGetColliderXform(f.human, f.setup->m_X[node], kLeftUpperLeg);
    // The midpoint of hip joint and knee: (-0.1, 0.735, 0.01).
    ExpectNear(C.t, (Position(f, kLeftUpperLeg) + Position(f, kLeftLowerLeg)) * 0.5f, 1e-5);

    HumanShape noChestShape;
    noChestShape.chest = false;
    HumanFixture noChest(noChestShape);
    // For an unmapped bone both calls ignore the transform they are given. C is not the identity,
    // so a call that merely passed it through would fail.
    EXPECT_EQ(HumanGetColliderXform(noChest.human, C, kChest), math::xform());
    EXPECT_EQ(HumanSubColliderXform(noChest.human, C, kChest), math::xform());
}

TEST(HumanColliders, AxesQueries)
{
    HumanShape noChestShape;
    noChestShape.chest = false;
    HumanFixture f(noChestShape);

    float min = 0, max = 0;
    GetMuscleRange(f.human, 3, min, max); // Chest Front-Back
    // A muscle whose bone is missing gets a range with its ends reversed, min above max, which no
    // real range has. The variables start at 0, so these values show that the call wrote them.
    EXPECT_EQ(min, 1.0f);
    EXPECT_EQ(max, -1.0f);
    GetMuscleRange(f.human, 36, min, max); // Left Arm Down-Up: the upper arm's z
    // The range comes in radians: -60 to 100 degrees is about -1.047 to 1.745.
    EXPECT_FLOAT_EQ(min, -60.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(max, 100.0f * 0.017453292f);
    GetMuscleRange(f.human, 38, min, max); // its twist
    EXPECT_FLOAT_EQ(max, 90.0f * 0.017453292f);

    const math::Axes none = GetAxes(f.human, kChest);
    EXPECT_TRUE(SameAxes(none, math::Axes()));
    // An unmapped bone yields default axes, and their type 3 differs from the 1 of the mapped
    // spine, so the two can be told apart.
    EXPECT_EQ(none.m_Type, 3u);
    EXPECT_EQ(GetAxes(f.human, kSpine).m_Type, 1u);

    // A bone frame added and removed again.
    std::mt19937 random(3u);
    const math::float4 q = RandomRotation(random);
    const int node = f.Node(kLeftHand);
    // Both calls take the node, not the bone, and RemoveAxis must undo AddAxis for any rotation.
    EXPECT_LT(RotationAngle(RemoveAxis(f.human, node, AddAxis(f.human, node, q)), q), 1e-6);

    // Axes copied between two avatars: every bone both map; the chest of the
    // destination, which the source lacks, keeps its own.
    HumanShape other;
    other.offset = math::float4(0, 0.2f, 0, 0);
    HumanFixture destination(other);
    // Taken before the copy, to have something to compare with afterwards.
    const math::Axes chest = GetAxes(destination.human, kChest);
    HumanCopyAxes(f.human, destination.human);
    EXPECT_TRUE(SameAxes(GetAxes(destination.human, kLeftUpperLeg), GetAxes(f.human, kLeftUpperLeg)));
    EXPECT_TRUE(SameAxes(GetAxes(destination.human, kChest), chest));
}

TEST(HumanColliders, HandleInTheFrameOfItsBone)
{
    HumanFixture f;
    LimitedAllocator alloc(8);
    // The axes live in the skeleton, which this Human shares with the fixture, so it needs only
    // the bone map and no axes set-up of its own.
    Human* human = CreateHuman(f.skeleton, f.reference, 2, 0, alloc);
    for (int b = 0; b < kLastBone; ++b)
        human->m_HumanBoneIndex[b] = f.human->m_HumanBoneIndex[b];
    human->m_Handles[0].m_ParentHumanIndex = kLeftHand;
    human->m_Handles[0].m_X.t = math::float4(0.1f, 0, 0, 0);
    const math::xform x = NormalizedHandleX(human, 0);
    // Identity rotation under the bone: the inverse bone frame, the offset
    // turned by it.
    const math::float4 post = GetAxes(human, kLeftHand).m_PostQ;
    EXPECT_LT(RotationAngle(x.q, math::quatConj(post)), 1e-6);
    ExpectNear(x.t, math::quatMulVec(math::quatConj(post), math::float4(0.1f, 0, 0, 0)), 1e-6);
    // A handle on no bone, or past the array, is identity.
    EXPECT_EQ(NormalizedHandleX(human, 1), math::xform());
    EXPECT_EQ(NormalizedHandleX(human, 2), math::xform());
    DestroyHuman(human, alloc);
}
