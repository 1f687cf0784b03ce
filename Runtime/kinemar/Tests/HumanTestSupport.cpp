/*
 * Builds a small humanoid in memory, takes it down again, and gives helpers that fill a pose with
 * random muscles or look for values that are not finite. A table of nodes is derived from the
 * wanted shape; the constructor turns each row into a skeleton node, a setup transform and an
 * entry in the bone map of the Human or a hand. Only then do the mass, axes and collider set-ups
 * run, since they work from that map and the setup pose. The blocks come from the fixture's own
 * allocator, and the destructor gives them back to it.
 */
#include "HumanTestSupport.h"

using namespace kinemar;
using namespace kinemar::human;

namespace kinemar_test
{
namespace
{
// One node of the fixture: the body bone (0 to 23), a finger bone (100 + 15
// for the right hand + bone) or -1 for the root; its parent's bone; its
// global position in the T-pose (facing +z, right at +x, soles at y 0).
struct NodeRow
{
    int bone;
    int parentBone;
    float x, y, z;
};

// Keeps finger bones clear of the body bones in one number space: left fingers are 100 to 114,
// right fingers 115 to 129.
const int kFinger = 100;
const int kRightFinger = kFinger + hand::s_BoneCount;

// Every parent comes before its children, because the constructor looks up a parent's node while
// it is still adding nodes. The root must stay first: row 0 becomes node 0. A full shape gives 55
// rows: the root, 24 body bones and 30 finger bones.
std::vector<NodeRow> BodyRows(const HumanShape& shape)
{
    // A bone left out passes its children to the nearest one kept: with neither chest nor neck,
    // the head hangs from the spine.
    const int chest = shape.chest ? kChest : kSpine;
    const int neckParent = chest;
    const int headParent = shape.neck ? kNeck : chest;
    std::vector<NodeRow> rows = {
        {-1, -2, 0, 0, 0},
        {kHips, -1, 0, 1.0f, 0},
        {kLeftUpperLeg, kHips, -0.1f, 0.95f, 0},
        {kRightUpperLeg, kHips, 0.1f, 0.95f, 0},
        {kLeftLowerLeg, kLeftUpperLeg, -0.1f, 0.52f, 0.02f},
        {kRightLowerLeg, kRightUpperLeg, 0.1f, 0.52f, 0.02f},
        {kLeftFoot, kLeftLowerLeg, -0.1f, 0.09f, 0},
        {kRightFoot, kRightLowerLeg, 0.1f, 0.09f, 0},
        {kLeftToes, kLeftFoot, -0.1f, 0.02f, 0.13f},
        {kRightToes, kRightFoot, 0.1f, 0.02f, 0.13f},
        {kSpine, kHips, 0, 1.08f, 0},
    };
    if (shape.chest)
        rows.push_back({kChest, kSpine, 0, 1.25f, 0});
    if (shape.neck)
        rows.push_back({kNeck, neckParent, 0, 1.48f, 0});
    rows.push_back({kHead, headParent, 0, 1.58f, 0});
    if (shape.leftEye)
        rows.push_back({kLeftEye, kHead, -0.03f, 1.66f, 0.08f});
    if (shape.rightEye)
        rows.push_back({kRightEye, kHead, 0.03f, 1.66f, 0.08f});
    rows.push_back({kJaw, kHead, 0, 1.6f, 0.05f});
    const int leftArmParent = shape.shoulders ? kLeftShoulder : chest;
    const int rightArmParent = shape.shoulders ? kRightShoulder : chest;
    if (shape.shoulders)
    {
        rows.push_back({kLeftShoulder, chest, -0.04f, 1.44f, 0});
        rows.push_back({kRightShoulder, chest, 0.04f, 1.44f, 0});
    }
    rows.push_back({kLeftUpperArm, leftArmParent, -0.17f, 1.44f, 0});
    rows.push_back({kRightUpperArm, rightArmParent, 0.17f, 1.44f, 0});
    rows.push_back({kLeftLowerArm, kLeftUpperArm, -0.44f, 1.44f, -0.02f});
    rows.push_back({kRightLowerArm, kRightUpperArm, 0.44f, 1.44f, -0.02f});
    rows.push_back({kLeftHand, kLeftLowerArm, -0.70f, 1.44f, 0});
    rows.push_back({kRightHand, kRightLowerArm, 0.70f, 1.44f, 0});
    if (!shape.hands)
        return rows;
    // Five fingers of three phalanges, each finger fanning out from the
    // wrist; the thumb forward and down.
    const float fingerZ[hand::s_FingerCount] = {0.05f, 0.03f, 0.01f, -0.01f, -0.03f};
    for (int side = 0; side < 2; ++side)
    {
        const float s = side == 0 ? -1.0f : 1.0f;
        const int base = side == 0 ? kFinger : kRightFinger;
        const int wrist = side == 0 ? kLeftHand : kRightHand;
        for (int f = 0; f < hand::s_FingerCount; ++f)
        {
            const bool thumb = f == 0;
            for (int p = 0; p < hand::s_PhalangeCount; ++p)
            {
                // On the right hand, f 1 and p 2 give bone 115 + 5 = 120 at (0.85, 1.44, 0.03);
                // the thumb's last bone lies at (0.80, 1.404, 0.10).
                const float along = 0.78f + 0.035f * float(p) - (thumb ? 0.05f : 0.0f);
                const float z = fingerZ[f] + (thumb ? 0.025f * float(p) : 0.0f);
                const float y = 1.44f - (thumb ? 0.012f * float(p + 1) : 0.0f);
                // Only the first phalanx hangs from the wrist; the others hang from the bone one
                // number lower, added by the previous turn of the loop.
                rows.push_back({base + 3 * f + p, p == 0 ? wrist : base + 3 * f + p - 1, s * along, y, z});
            }
        }
    }
    return rows;
}
} // namespace

HumanFixture::HumanFixture(const HumanShape& shape)
{
    const std::vector<NodeRow> rows = BodyRows(shape);
    const int count = int(rows.size());
    // Every node but the root has axes, as the builder gives every human bone.
    skeleton = skeleton::CreateSkeleton(count, count - 1, alloc);
    setup = skeleton::CreateSkeletonPose(skeleton, alloc);
    reference = skeleton::CreateSkeletonPose(skeleton, alloc);
    human = CreateHuman(skeleton, reference, 0, std::uint32_t(count - 1), alloc);
    if (shape.hands)
    {
        human->m_LeftHand = hand::CreateHand(alloc);
        human->m_RightHand = hand::CreateHand(alloc);
        human->m_HasLeftHand = human->m_HasRightHand = true;
    }

    // The fixed seed gives a shape the same frames each time it is built, so a failure repeats.
    std::mt19937 random(1234u);
    // Indexed by bone number plus one, so that the root's -1 falls on entry 0. The highest finger,
    // 129, falls on entry 130, the last of 131.
    std::vector<int> nodeOf(kRightFinger + hand::s_BoneCount + 1, -1);
    auto parentNode = [&](int bone) { return bone == -1 ? 0 : nodeOf[bone + 1]; };
    for (int i = 0; i < count; ++i)
    {
        const NodeRow& row = rows[i];
        nodeOf[row.bone + 1] = i;
        skeleton->m_ID[i] = std::uint32_t(5000 + i);
        skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : parentNode(row.parentBone);
        // The root gets -1, no axes; node 1 gets axes 0 and the last node axes count - 2.
        skeleton->m_Node[i].m_AxesId = i - 1;
        math::xform& x = setup->m_X[i];
        x.t = math::float4(row.x, row.y, row.z, 0.0f) + (i == 0 ? math::float4() : shape.offset);
        x.q = i != 0 && shape.turnedFrames ? RandomRotation(random) : math::quatIdentity();
        if (row.bone >= 0 && row.bone < kLastBone)
            human->m_HumanBoneIndex[row.bone] = i;
        else if (row.bone >= kFinger && row.bone < kRightFinger)
            human->m_LeftHand->m_HandBoneIndex[row.bone - kFinger] = i;
        else if (row.bone >= kRightFinger)
            human->m_RightHand->m_HandBoneIndex[row.bone - kRightFinger] = i;
    }

    // These need the finished bone map. The constructor never fills the reference pose itself:
    // after the set-up it holds the local form of the setup pose, which the SetupRootAndScale test
    // checks.
    HumanAdjustMass(human);
    HumanSetupAxes(human, setup);
    HumanSetupCollider(human, setup);
    if (shape.hands)
    {
        hand::HandSetupAxes(human->m_LeftHand.Get(), setup, skeleton, true);
        hand::HandSetupAxes(human->m_RightHand.Get(), setup, skeleton, false);
    }
}

HumanFixture::~HumanFixture()
{
    for (skeleton::SkeletonPose* pose : m_Poses)
        skeleton::DestroySkeletonPose(pose, alloc);
    // The hands are reached through the Human, so they must go before it.
    hand::DestroyHand(human->m_LeftHand.Get(), alloc);
    hand::DestroyHand(human->m_RightHand.Get(), alloc);
    DestroyHuman(human, alloc);
    skeleton::DestroySkeletonPose(reference, alloc);
    skeleton::DestroySkeletonPose(setup, alloc);
    skeleton::DestroySkeleton(skeleton, alloc);
}

// The pose belongs to the fixture and lives as long as it does; callers must not destroy it. The
// list holds pointers, so poses handed out earlier stay in place when it grows.
skeleton::SkeletonPose* HumanFixture::NewPose()
{
    m_Poses.push_back(skeleton::CreateSkeletonPose(skeleton, alloc));
    return m_Poses.back();
}

// A body muscle draws a number only if its bone is mapped, so one seed gives different values to
// shapes with different bones; finger muscles are drawn even for a Human without hands. range must
// not be negative, or the distribution's bounds would be reversed.
HumanPose RandomMusclePose(const Human* human, std::mt19937& random, float range)
{
    std::uniform_real_distribution<float> u(-range, range);
    HumanPose pose;
    for (int m = 0; m < kLastDoF; ++m)
        if (human->m_HumanBoneIndex[DoF2Bone[m]] >= 0)
            pose.m_DoFArray[m] = u(random);
    for (int i = 0; i < hand::s_DoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = u(random);
        pose.m_RightHandPose.m_DoFArray[i] = u(random);
    }
    return pose;
}

bool IsFinitePose(const skeleton::SkeletonPose* pose)
{
    for (std::uint32_t i = 0; i < pose->m_Count; ++i)
    {
        const math::xform& x = pose->m_X[i];
        if (!IsFinite(x.t) || !IsFinite(x.q) || !IsFinite(x.s))
            return false;
    }
    return true;
}

// Covers the root, the goals and the body muscles; the finger muscles have no part in the answer.
bool IsFinitePose(const HumanPose& pose)
{
    if (!IsFinite(pose.m_RootX.t) || !IsFinite(pose.m_RootX.q) || !IsFinite(pose.m_RootX.s))
        return false;
    for (const HumanGoal& goal : pose.m_GoalArray)
        if (!IsFinite(goal.m_X.t) || !IsFinite(goal.m_X.q) || !IsFinite(goal.m_X.s))
            return false;
    for (const float m : pose.m_DoFArray)
        if (!std::isfinite(m))
            return false;
    return true;
}
} // namespace kinemar_test
