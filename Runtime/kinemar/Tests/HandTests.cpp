// The hand: finger tables, the axes set-up on a generated hand, finger
// muscles to skeleton rotations and back, and the finger measures and IK.

#include "Runtime/kinemar/Tests/SkeletonTestSupport.h"
#include "Runtime/kinemar/human/Hand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kinemar;
using namespace kinemar::hand;
using namespace kinemar::skeleton;
using namespace kinemar_test;

namespace
{
// A wrist (node 0) and five fingers of three phalanges (finger bone b is node
// 1 + b, axes b), turned as a whole by a random rotation. A finger can be
// left without its distal phalanx (the node stays, unmapped).
struct GeneratedHand : SkeletonFixture
{
    // Builds the hand on 16 nodes and 15 axes: bone 3 * f + p sits on node 1 + 3 * f + p and uses
    // the axes one below its node number, as the wrist has none. The index intermediate (f = 1, p
    // = 1) is bone 4, node 5, axes 4.
    explicit GeneratedHand(bool withLittleDistal = true) : SkeletonFixture(16, 15)
    {
        const math::float4 bases[s_FingerCount] = {{0.02f, -0.03f, 0.02f, 0}, {0.09f, 0, 0.03f, 0},
                                                   {0.095f, 0, 0.01f, 0},   {0.09f, 0, -0.01f, 0},
                                                   {0.08f, 0, -0.03f, 0}};
        const math::float4 directions[s_FingerCount] = {{0.6f, -0.5f, 0.6f, 0}, {1, 0, 0.05f, 0}, {1, 0, 0, 0},
                                                        {1, 0, -0.05f, 0},    {1, 0, -0.1f, 0}};
        const float lengths[s_PhalangeCount] = {0.04f, 0.025f, 0.02f};
        std::mt19937 random(44u);
        const math::float4 turn = RandomRotation(random);
        global->m_X[0].t = math::float4(0.5f, 1.0f, 0.2f, 0);
        global->m_X[0].q = turn;
        for (int f = 0; f < s_FingerCount; ++f)
        {
            math::float4 at = bases[f];
            const math::float4 direction = math::normalize(directions[f]);
            for (int p = 0; p < s_PhalangeCount; ++p)
            {
                const int node = 1 + 3 * f + p;
                Parent(node, p == 0 ? 0 : node - 1);
                GiveAxes(node, node - 1);
                hand.m_HandBoneIndex[3 * f + p] = node;
                // Bases and directions are given in the wrist's own frame, so each position is
                // turned with the hand and then moved to the wrist.
                global->m_X[node].t = global->m_X[0].t + math::quatMulVec(turn, at);
                // Each bone gets an orientation of its own, unrelated to the finger's direction,
                // so the axes set-up cannot pass by taking a node's own x axis for the bone's.
                global->m_X[node].q = math::normalize(math::quatMul(turn, RandomRotation(random)));
                // Advances after the node is placed, so lengths[p] is the distance from phalanx p
                // to the next; the last length leads to no node.
                at = at + direction * lengths[p];
            }
        }
        if (!withLittleDistal)
            hand.m_HandBoneIndex[14] = -1;
        // The global pose was written directly, so the local one is derived last, once all parents
        // and global transforms are set.
        SkeletonPoseComputeLocal(skeleton, global, local);
    }
    math::float4 Position(int node) const { return global->m_X[node].t; }
    Hand hand;
};

// Turns the unit x axis by the axes' post-rotation and then by the node's global rotation, giving
// in world space the direction the set-up has assigned to the bone. The node must have axes, as
// its id is used as an index.
math::float4 XAxisOfBone(const SkeletonFixture& f, int node)
{
    const math::Axes& axes = f.skeleton->m_AxesArray[f.skeleton->m_Node[node].m_AxesId];
    return math::quatMulVec(math::quatMul(f.global->m_X[node].q, axes.m_PostQ), math::float4(1, 0, 0, 0));
}

math::float4 Direction(const math::float4& from, const math::float4& to)
{
    return math::normalize(to - from);
}

double Length(const math::float4& v) { return std::sqrt(double(math::dot(v, v))); }
} // namespace

TEST(Hand, FingerTablesAndNames)
{
    EXPECT_EQ(MuscleFromBone(0, 0), -1);
    EXPECT_EQ(MuscleFromBone(0, 1), 1);
    // Muscles are numbered four to a finger, in the order of the names below: 1 Stretched, Spread,
    // 2 Stretched, 3 Stretched. The little finger's distal bone 14 therefore has muscle 4 * 4 + 3
    // = 19.
    EXPECT_EQ(MuscleFromBone(14, 2), 19);
    // Every muscle belongs to exactly one bone axis, and back.
    int seen[s_DoFCount] = {};
    for (int bone = 0; bone < s_BoneCount; ++bone)
        for (int axis = 0; axis < 3; ++axis)
        {
            const int muscle = MuscleFromBone(bone, axis);
            if (muscle == -1)
                continue;
            ++seen[muscle];
            EXPECT_EQ(BoneFromMuscle(muscle), bone);
            EXPECT_NE(axis, 0) << "no finger bone has a twist muscle";
            EXPECT_TRUE(axis == 2 || bone % 3 == 0) << "only proximal phalanges spread";
        }
    // Exactly one hit each: five proximal bones with two muscles and ten others with one make the
    // 20.
    for (int muscle = 0; muscle < s_DoFCount; ++muscle)
        EXPECT_EQ(seen[muscle], 1) << muscle;

    const std::string fingers[] = {"Thumb", "Index", "Middle", "Ring", "Little"};
    const std::string phalanges[] = {"Proximal", "Intermediate", "Distal"};
    const std::string muscles[] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(FingerName(i), fingers[i]);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(PhalangeName(i), phalanges[i]);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(FingerDoFName(i), muscles[i]);

    const SetupAxesInfo& thumb = GetAxeInfo(0);
    EXPECT_EQ(thumb.m_PreQ[1], 0.125f);
    EXPECT_EQ(thumb.m_Max[1], 25.0f);
    EXPECT_EQ(thumb.m_Sgn[2], 1.0f);
    const SetupAxesInfo& ringProximal = GetAxeInfo(9);
    EXPECT_EQ(ringProximal.m_PreQ[1], -0.04f);
    EXPECT_EQ(ringProximal.m_Min[1], -7.5f);
    EXPECT_EQ(ringProximal.m_Sgn[1], 1.0f);
    for (unsigned b = 0; b < 15; ++b)
    {
        EXPECT_EQ(GetAxeInfo(b).m_Type, 1);
        EXPECT_EQ(GetAxeInfo(b).m_ForceAxis, 0);
        EXPECT_EQ(GetAxeInfo(b).m_PreQ[3], 1.0f);
        EXPECT_EQ(GetAxeInfo(b).m_Sgn[3], -1.0f);
    }
}

TEST(Hand, NewHandsAndPoses)
{
    memory::KinemarAllocator alloc{kMemAnimation};
    Hand* hand = CreateHand(alloc);
    for (int b = 0; b < s_BoneCount; ++b)
        EXPECT_EQ(hand->m_HandBoneIndex[b], -1);
    DestroyHand(hand, alloc);
    DestroyHand(nullptr, alloc);
    const HandPose pose;
    EXPECT_EQ(pose.m_GrabX, math::xform());
    for (float m : pose.m_DoFArray)
        EXPECT_EQ(m, 0.0f);
    EXPECT_EQ(pose.m_Override + pose.m_CloseOpen + pose.m_InOut + pose.m_Grab, 0.0f);
}

TEST(Hand, SetupAxesPointsEachPhalanxAlongTheFinger)
{
    GeneratedHand f;
    HandSetupAxes(&f.hand, f.global, f.skeleton, true);
    for (int finger = 0; finger < s_FingerCount; ++finger)
    {
        const int p = 1 + 3 * finger, i = p + 1, d = p + 2;
        EXPECT_LT(Distance(XAxisOfBone(f, p), Direction(f.Position(p), f.Position(i))), 1e-5) << finger;
        EXPECT_LT(Distance(XAxisOfBone(f, i), Direction(f.Position(i), f.Position(d))), 1e-5) << finger;
        // The last phalanx continues the line from the one before it, 0.75 as long.
        EXPECT_LT(Distance(XAxisOfBone(f, d), Direction(f.Position(i), f.Position(d))), 1e-5) << finger;
        // The generated distance between these two joints is 0.025, so the last phalanx gets
        // 0.01875; the 0.02 in the fixture is not seen by the set-up.
        EXPECT_NEAR(f.AxesOf(d).m_Length, 0.75 * Length(f.Position(d) - f.Position(i)), 1e-6) << finger;
        EXPECT_NEAR(f.AxesOf(p).m_Length, Length(f.Position(i) - f.Position(p)), 1e-6) << finger;
        const SetupAxesInfo& row = GetAxeInfo(unsigned(3 * finger));
        // The table holds degrees and the axes radians: a minimum of -7.5 becomes about -0.131.
        EXPECT_NEAR(f.AxesOf(p).m_Limit.m_Min.y, row.m_Min[1] * 0.017453292f, 1e-7f);
        EXPECT_EQ(f.AxesOf(p).m_Sgn, math::float4(row.m_Sgn[0], row.m_Sgn[1], row.m_Sgn[2], 1));
        EXPECT_EQ(f.AxesOf(p).m_Type, 1u);
    }

    // The right hand mirrors the signs.
    GeneratedHand right;
    HandSetupAxes(&right.hand, right.global, right.skeleton, false);
    for (int b = 0; b < s_BoneCount; ++b)
    {
        const SetupAxesInfo& row = GetAxeInfo(unsigned(b));
        // x and z change sign, y keeps it, and the fourth component tells the sides apart: 1 on
        // the left, -1 on the right. For the left hand it does not come from the table, whose rows
        // all hold -1 there.
        EXPECT_EQ(right.AxesOf(1 + b).m_Sgn, math::float4(-row.m_Sgn[0], row.m_Sgn[1], -row.m_Sgn[2], -1)) << b;
    }
}

TEST(Hand, AFingerWithoutItsDistalPhalanx)
{
    GeneratedHand f(false);
    HandSetupAxes(&f.hand, f.global, f.skeleton, true);
    // The little finger's intermediate axis points back to its proximal,
    // scaled by -0.75: along proximal -> intermediate, 0.75 of that distance.
    const int p = 13, i = 14;
    EXPECT_LT(Distance(XAxisOfBone(f, i), Direction(f.Position(p), f.Position(i))), 1e-5);
    // Without a distal joint the only distance at hand is the one from the proximal joint, 0.04,
    // which gives a length of 0.03.
    EXPECT_NEAR(f.AxesOf(i).m_Length, 0.75 * Length(f.Position(i) - f.Position(p)), 1e-6);
    EXPECT_EQ(f.AxesOf(15).m_Length, 1.0f) << "the unmapped node is not set up";

    // The finger IK leaves that finger alone and moves the others.
    SkeletonPose* before = f.NewPose();
    SkeletonPoseCopy(f.local, before);
    math::float4 targets[s_FingerCount];
    float weights[s_FingerCount];
    for (int finger = 0; finger < s_FingerCount; ++finger)
    {
        // Each target lies only 0.03 from the finger's base, against about 0.084 for a complete
        // stretched finger, so a finger can reach it only by bending.
        targets[finger] = f.Position(1 + 3 * finger) + math::float4(0, 0.03f, 0, 0);
        weights[finger] = 1.0f;
    }
    FingersIKSolve(&f.hand, f.skeleton, targets, weights, f.local, f.global);
    // The little finger has a target and full weight like the others, so the missing bone alone
    // keeps its three nodes bit for bit unchanged.
    for (int node = 13; node < 16; ++node)
        EXPECT_EQ(std::memcmp(&f.local->m_X[node], &before->m_X[node], sizeof(math::xform)), 0) << node;
    for (int finger = 0; finger < 4; ++finger)
        EXPECT_GT(RotationAngle(f.local->m_X[1 + 3 * finger].q, before->m_X[1 + 3 * finger].q), 1e-3) << finger;
    DestroySkeletonPose(before, f.alloc);
}

TEST(Hand, MusclesRoundTripThroughTheSkeleton)
{
    std::mt19937 random(2120u);
    std::uniform_real_distribution<float> muscle(-1.0f, 1.0f);
    // Both sides are run because their axes differ in sign, which has to cancel between the two
    // conversions.
    for (const bool left : {true, false})
    {
        GeneratedHand f;
        HandSetupAxes(&f.hand, f.global, f.skeleton, left);
        float worst = 0.0f;
        for (int trial = 0; trial < 500; ++trial)
        {
            HandPose in, out;
            for (float& m : in.m_DoFArray)
                m = muscle(random);
            Hand2SkeletonPose(&f.hand, f.skeleton, &in, f.local);
            Skeleton2HandPose(&f.hand, f.skeleton, f.local, &out, 0.0f);
            for (int m = 0; m < s_DoFCount; ++m)
                worst = std::max(worst, std::fabs(out.m_DoFArray[m] - in.m_DoFArray[m]));
        }
        EXPECT_LT(worst, 1e-3f) << (left ? "left" : "right");
    }

    // The offset is added; muscles of missing phalanges keep their values.
    GeneratedHand f(false);
    HandSetupAxes(&f.hand, f.global, f.skeleton, true);
    HandPose in, out;
    // Muscle 4 is the index finger's 1 Stretched and comes back as 0.5 + 0.25 = 0.75; muscle 0 was
    // left at 0 and returns the bare offset.
    in.m_DoFArray[4] = 0.5f;
    Hand2SkeletonPose(&f.hand, f.skeleton, &in, f.local);
    // Muscle 19 belongs to the unmapped bone 14, so this marker must survive, without the offset
    // added.
    out.m_DoFArray[19] = 7.0f;
    Skeleton2HandPose(&f.hand, f.skeleton, f.local, &out, 0.25f);
    EXPECT_NEAR(out.m_DoFArray[4], 0.75f, 1e-3f);
    EXPECT_NEAR(out.m_DoFArray[0], 0.25f, 1e-3f);
    EXPECT_EQ(out.m_DoFArray[19], 7.0f);
}

TEST(Hand, PoseSolveAndCopy)
{
    HandPose source;
    for (int m = 0; m < s_DoFCount; ++m)
        source.m_DoFArray[m] = 0.1f * float(m % 7) - 0.3f;
    source.m_CloseOpen = 0.25f;
    source.m_InOut = -0.5f;
    for (const float override : {1.0f, 0.25f})
    {
        source.m_Override = override;
        HandPose solved;
        HandPoseSolve(&source, &solved);
        for (int finger = 0; finger < s_FingerCount; ++finger)
            for (int k = 0; k < 4; ++k)
            {
                // The second muscle of a finger, Spread, follows m_InOut and the three stretches
                // follow m_CloseOpen.
                const float control = k == 1 ? source.m_InOut : source.m_CloseOpen;
                // An override of 1 drops the muscle and leaves the control alone; 0.25 keeps three
                // quarters of it. Muscle 6 starts at 0.3, so it becomes 0.75 * 0.3 + 0.25 = 0.475.
                EXPECT_FLOAT_EQ(solved.m_DoFArray[4 * finger + k],
                                (1.0f - override) * source.m_DoFArray[4 * finger + k] + control)
                    << finger << " " << k;
            }
    }

    HandPose destination;
    // Each field gets a value that the source does not have, so a copy that took more than the
    // muscles would show.
    destination.m_GrabX.t = math::float4(1, 2, 3, 0);
    destination.m_Override = 0.5f;
    destination.m_CloseOpen = 0.6f;
    destination.m_InOut = 0.7f;
    destination.m_Grab = 0.8f;
    HandPoseCopy(&source, &destination);
    EXPECT_EQ(std::memcmp(destination.m_DoFArray, source.m_DoFArray, sizeof(source.m_DoFArray)), 0);
    EXPECT_EQ(destination.m_GrabX.t, math::float4(1, 2, 3, 0));
    EXPECT_EQ(destination.m_Override, 0.5f);
    EXPECT_EQ(destination.m_CloseOpen, 0.6f);
    EXPECT_EQ(destination.m_InOut, 0.7f);
    EXPECT_EQ(destination.m_Grab, 0.8f);
}

TEST(Hand, CopyAxesBetweenSkeletons)
{
    GeneratedHand source;
    HandSetupAxes(&source.hand, source.global, source.skeleton, true);
    // The destination maps the thumb's bones in reverse order, and has no axes
    // on the index proximal's node.
    GeneratedHand destination;
    // Bone 0 moves to node 3 and bone 2 to node 1; a copy by node number instead of by bone would
    // then give the wrong record. The source's thumb proximal, node 1, must land on node 3.
    destination.hand.m_HandBoneIndex[0] = 3;
    destination.hand.m_HandBoneIndex[2] = 1;
    destination.GiveAxes(4, -1);
    destination.hand.m_HandBoneIndex[5] = -1;
    HandCopyAxes(&source.hand, source.skeleton, &destination.hand, destination.skeleton);
    EXPECT_TRUE(SameAxes(destination.AxesOf(3), source.AxesOf(1)));
    EXPECT_TRUE(SameAxes(destination.AxesOf(1), source.AxesOf(3)));
    EXPECT_TRUE(SameAxes(destination.AxesOf(9), source.AxesOf(9)));
    // Record 3 was node 4's before its link was cut. Axes set up by the hand have type 1, so the
    // fixture's own type 3 shows that nothing was written.
    EXPECT_EQ(destination.skeleton->m_AxesArray[3].m_Type, 3u) << "the node without axes gave its record nothing";
    EXPECT_EQ(destination.AxesOf(6).m_Type, 3u) << "an unmapped bone is not copied";
}

TEST(Hand, FingerMeasures)
{
    GeneratedHand f(false);
    HandSetupAxes(&f.hand, f.global, f.skeleton, true);
    float lengths[s_FingerCount];
    FingerLengths(&f.hand, f.skeleton, lengths);
    EXPECT_NEAR(lengths[1], f.AxesOf(4).m_Length + f.AxesOf(5).m_Length + f.AxesOf(6).m_Length, 1e-7f);
    // The unmapped distal phalanx adds nothing, leaving 0.04 + 0.03 = 0.07.
    EXPECT_NEAR(lengths[4], f.AxesOf(13).m_Length + f.AxesOf(14).m_Length, 1e-7f);
    Hand none;
    // The array still holds the sums from before, so a hand with no bones has to write zeros, not
    // skip the fingers.
    FingerLengths(&none, f.skeleton, lengths);
    EXPECT_EQ(lengths[2], 0.0f);

    const math::float4 untouched(-9, -9, -9, -9);
    math::float4 bases[s_FingerCount], tips[s_FingerCount];
    for (int finger = 0; finger < s_FingerCount; ++finger)
        bases[finger] = tips[finger] = untouched;
    FingerBaseFromPose(&f.hand, f.global, bases);
    FingerTipsFromPose(&f.hand, f.skeleton, f.global, tips);
    // A base needs only the proximal phalanx, so the little finger has one; a tip needs the
    // distal, so its entry keeps the marker.
    for (int finger = 0; finger < s_FingerCount; ++finger)
        EXPECT_EQ(bases[finger], f.Position(1 + 3 * finger));
    for (int finger = 0; finger < 4; ++finger)
    {
        // The tip lies 0.75 of the last phalanx beyond the distal joint.
        const int i = 2 + 3 * finger, d = 3 + 3 * finger;
        const math::float4 want = f.Position(d) + (f.Position(d) - f.Position(i)) * 0.75f;
        EXPECT_LT(Distance(tips[finger], want), 1e-6) << finger;
    }
    EXPECT_EQ(tips[4], untouched);
}
