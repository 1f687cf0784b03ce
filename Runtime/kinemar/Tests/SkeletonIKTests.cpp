// Two- and three-bone IK: goals reached or pointed at, weights, limb stretch,
// and the degenerate limbs and goals that would divide by zero.

#include "Runtime/kinemar/Tests/SkeletonTestSupport.h"
#include "Runtime/kinemar/skeleton/SkeletonDoF.h"
#include "Runtime/kinemar/skeleton/SkeletonIK.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kinemar;
using namespace kinemar::skeleton;
using namespace kinemar_test;

namespace
{
// The z range of 150 either way is far wider than the 60 of x and y, so the limb has its main
// freedom to bend about z.
const SetupAxesInfo kJoint = {{0, 0, 0, 1}, {0, 0, 1, 0}, {-60, -60, -150, 0}, {60, 60, 150, 0}, {1, 1, 1, 1}, 1, 0};

// root 0 -> top 1 -> mid 2 -> end 3 (and a tip 4 past the end), lengths
// 1.2 and 0.9, axes set up in a turned reference pose.
struct LimbFixture : SkeletonFixture
{
    // Node i uses axes record i - 1, and the root has none. The order of the steps matters: the
    // translations and rotations come first, then the global pose that SetupAxes works from, and
    // the reference copy last, once the local pose is complete.
    LimbFixture() : SkeletonFixture(5, 4)
    {
        for (int i = 1; i < 5; ++i)
            Parent(i, i - 1);
        for (int i = 1; i < 5; ++i)
            GiveAxes(i, i - 1);
        std::mt19937 random(17u);
        local->m_X[0].t = math::float4(0.3f, 1.0f, -0.2f, 0);
        local->m_X[0].q = RandomRotation(random);
        local->m_X[1].t = math::float4(0.1f, 0.0f, 0.2f, 0);
        local->m_X[2].t = math::float4(1.2f, 0, 0, 0);
        local->m_X[3].t = math::float4(0.9f, 0, 0, 0);
        local->m_X[4].t = math::float4(0.2f, 0, 0, 0);
        SkeletonPoseComputeGlobal(skeleton, local, global);
        // Each joint is set up together with the node after it, the far end of its bone. For joint
        // 3 that is node 4, so the chain needs a node past the end.
        for (int i = 1; i < 4; ++i)
            SetupAxes(skeleton, global, kJoint, i, i + 1, true, 1.0f);
        reference = NewPose();
        SkeletonPoseCopy(local, reference);
    }
    // A derived destructor runs before its base's, so the allocator held by the base fixture still
    // exists here.
    ~LimbFixture() { DestroySkeletonPose(reference, alloc); }
    // The reference pose with the top and mid joints turned by these degrees
    // of freedom.
    void Reset(const math::float4& topDoF, const math::float4& midDoF)
    {
        // Starting from the reference each time keeps one trial's solved rotations, or a stretched
        // translation, from leaking into the next.
        SkeletonPoseCopy(reference, local);
        SkeletonSetDoF(skeleton, local, topDoF, 1);
        SkeletonSetDoF(skeleton, local, midDoF, 2);
        // The solver is handed both poses and the tests read the top joint's position from the
        // global one, so the two must agree before a solve.
        SkeletonPoseComputeGlobal(skeleton, local, global);
    }
    // Rebuilds the end joint's position from the solved local pose alone, in a scratch pose. The
    // result therefore doesn't depend on what the solver left in global, and global itself stays
    // as it was for the caller.
    math::float4 EndAfterSolve()
    {
        SkeletonPose* check = NewPose();
        SkeletonPoseComputeGlobal(skeleton, local, check);
        const math::float4 end = check->m_X[3].t;
        DestroySkeletonPose(check, alloc);
        return end;
    }
    SkeletonPose* reference = nullptr;
};

// Length of the straight limb: 1.2 + 0.9, the farthest the end joint gets from the top joint
// without stretch.
const float kLimb = 2.1f;

// Three independent normal samples, once normalized, are spread evenly over the sphere; uniform
// samples from a cube would crowd towards its corners. The w of 0 keeps the result a direction.
math::float4 RandomDirection(std::mt19937& random)
{
    std::normal_distribution<float> n(0.0f, 1.0f);
    return math::normalize(math::float4(n(random), n(random), n(random), 0.0f));
}

math::float4 RandomDoF(std::mt19937& random, float range)
{
    std::uniform_real_distribution<float> u(-range, range);
    return math::float4(u(random), u(random), u(random), 0.0f);
}

// A finger: hand 0 -> first 1 -> second 2 -> third 3, bones 0.5, 0.3, 0.2.
struct FingerFixture : SkeletonFixture
{
    // Node 4 carries no axes. It is there to give the third bone its far end, 0.2 along, and so
    // brings the whole chain to 0.5 + 0.3 + 0.2 = 1.0. Goal distances in the tests below can be
    // read as fractions of the chain.
    FingerFixture() : SkeletonFixture(5, 3)
    {
        for (int i = 1; i < 5; ++i)
            Parent(i, i - 1);
        for (int i = 1; i < 4; ++i)
            GiveAxes(i, i - 1);
        std::mt19937 random(23u);
        local->m_X[0].q = RandomRotation(random);
        local->m_X[1].t = math::float4(0.4f, 0.1f, 0, 0);
        local->m_X[2].t = math::float4(0.5f, 0, 0, 0);
        local->m_X[3].t = math::float4(0.3f, 0, 0, 0);
        local->m_X[4].t = math::float4(0.2f, 0, 0, 0);
        SkeletonPoseComputeGlobal(skeleton, local, global);
        // A pure hinge: x and y have no range, and z runs from -80 to 10, so the closing side is
        // much longer than the opening side.
        const SetupAxesInfo bend = {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, -80, 0}, {0, 0, 10, 0}, {1, 1, 1, 1}, 1, 0};
        for (int i = 1; i < 4; ++i)
            SetupAxes(skeleton, global, bend, i, i + 1, true, 1.0f);
    }
    // The first joint's position follows from node 0 and its own translation, so turning the
    // finger's joints leaves it in place and it can be read before or after a solve.
    math::float4 First() const { return global->m_X[1].t; }
};

// Stricter than comparing floats, since 0 and -0 differ here. The size comes from a, so b must
// hold at least as many nodes.
bool SamePoseBits(const SkeletonPose* a, const SkeletonPose* b)
{
    return std::memcmp(a->m_X.Get(), b->m_X.Get(), a->m_Count * sizeof(math::xform)) == 0;
}
} // namespace

TEST(Skeleton2BoneIK, ReachesEveryReachableGoal)
{
    LimbFixture f;
    std::mt19937 random(960u);
    // The end can get no nearer to the top than 1.2 - 0.9 = 0.3, with the limb folded back on
    // itself, and no farther than 2.1. The goals keep a small margin inside both bounds, from 0.31
    // to about 2.09.
    std::uniform_real_distribution<float> reach(0.3f + 0.01f, kLimb * 0.995f);
    double worst = 0.0;
    for (int trial = 0; trial < 10000; ++trial)
    {
        f.Reset(RandomDoF(random, 0.6f), RandomDoF(random, 0.8f));
        const math::float4 top = f.global->m_X[1].t;
        const math::float4 goal = top + RandomDirection(random) * reach(random);
        Skeleton2BoneIK(f.skeleton, 1, 2, 3, goal, 1.0f, f.local, f.global);
        worst = std::max(worst, Distance(f.EndAfterSolve(), goal));
    }
    EXPECT_LT(worst, 1e-4 * kLimb);
}

TEST(Skeleton2BoneIK, PointsAtGoalsBeyondReach)
{
    LimbFixture f;
    std::mt19937 random(961u);
    // From 1% past the straight limb to four times its length. Whatever the distance, the end
    // should stop 2.1 from the top.
    std::uniform_real_distribution<float> beyond(kLimb * 1.01f, kLimb * 4.0f);
    double worst = 0.0;
    for (int trial = 0; trial < 500; ++trial)
    {
        f.Reset(RandomDoF(random, 0.6f), RandomDoF(random, 0.8f));
        const math::float4 top = f.global->m_X[1].t;
        const math::float4 direction = RandomDirection(random);
        Skeleton2BoneIK(f.skeleton, 1, 2, 3, top + direction * beyond(random), 1.0f, f.local, f.global);
        // Straightened and on the line towards the goal.
        worst = std::max(worst, Distance(f.EndAfterSolve(), top + direction * kLimb));
    }
    EXPECT_LT(worst, 1e-4 * kLimb);
}

TEST(Skeleton2BoneIK, WeightZeroKeepsTheRotations)
{
    LimbFixture f;
    std::mt19937 random(962u);
    for (int trial = 0; trial < 200; ++trial)
    {
        f.Reset(RandomDoF(random, 0.6f), RandomDoF(random, 0.8f));
        // Copied before the solve, which writes to the same local pose. The comparison allows a
        // small angle, unlike the three-bone test, which asks for identical bits.
        const math::float4 top = f.local->m_X[1].q, mid = f.local->m_X[2].q;
        Skeleton2BoneIK(f.skeleton, 1, 2, 3, f.global->m_X[1].t + RandomDirection(random), 0.0f, f.local, f.global);
        EXPECT_LT(RotationAngle(f.local->m_X[1].q, top), 1e-5);
        EXPECT_LT(RotationAngle(f.local->m_X[2].q, mid), 1e-5);
    }
}

TEST(Skeleton2BoneIK, AStraightLimbStillBends)
{
    // The reference limb is straight: the segments span no plane, the bend
    // axis comes from the top node's bone frame.
    LimbFixture f;
    std::mt19937 random(963u);
    for (int trial = 0; trial < 100; ++trial)
    {
        f.Reset(RandomDoF(random, 0.6f), math::float4(0.3f, 0, 0, 0)); // a twist only
        const math::float4 top = f.global->m_X[1].t;
        // 1.4 lies between 0.3 and 2.1, so the straight limb has to bend to get there.
        const math::float4 goal = top + RandomDirection(random) * 1.4f;
        Skeleton2BoneIK(f.skeleton, 1, 2, 3, goal, 1.0f, f.local, f.global);
        for (int i = 1; i < 4; ++i)
            ASSERT_TRUE(IsFinite(f.local->m_X[i].q) && IsFinite(f.local->m_X[i].t));
        EXPECT_LT(Distance(f.EndAfterSolve(), goal), 1e-4 * kLimb);
    }
    // Every time about the same axis: the top bone frame's z.
    f.Reset(math::float4(), math::float4());
    const math::float4 top = f.global->m_X[1].t;
    // The vector spans the whole straight limb, so the goal sits on the limb's own line at 0.6 *
    // 2.1 = 1.26. Neither the segments nor the goal direction can then suggest a plane to bend in.
    const math::float4 along = f.global->m_X[3].t - top;
    Skeleton2BoneIK(f.skeleton, 1, 2, 3, top + along * 0.6f, 1.0f, f.local, f.global);
    SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
    // The normal of the plane the two segments now span is the axis the limb bent about. It needs
    // the global pose rebuilt from the solved rotations; before the solve this cross product would
    // vanish.
    const math::float4 bendNormal = math::normalize(
        math::cross(f.global->m_X[2].t - f.global->m_X[1].t, f.global->m_X[3].t - f.global->m_X[2].t));
    const math::float4 frameZ =
        math::quatMulVec(math::quatMul(f.global->m_X[1].q, f.AxesOf(1).m_PostQ), math::float4(0, 0, 1, 0));
    // The absolute value accepts a bend to either side, as the sign of the normal depends on it.
    EXPECT_NEAR(std::fabs(math::dot(bendNormal, frameZ)), 1.0f, 1e-4f);
}

// This goal is nearer than the folded limb can reach and also gives no direction, since the vector
// from top to goal is zero. Only finite results are asked for, not a particular pose.
TEST(Skeleton2BoneIK, AGoalOnTheTopJointGivesNoNaN)
{
    LimbFixture f;
    f.Reset(math::float4(), math::float4(0, 0, 0.5f, 0));
    Skeleton2BoneIK(f.skeleton, 1, 2, 3, f.global->m_X[1].t, 1.0f, f.local, f.global);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(IsFinite(f.local->m_X[i].q) && IsFinite(f.local->m_X[i].t)) << i;
}

TEST(Skeleton2BoneAdjustLength, StretchesBetweenTheTwoThresholds)
{
    // Top at the origin, mid at (1, 0, 0), end at (1, 1, 0): a limb of 2.
    SkeletonFixture f(3, 0);
    f.Parent(1, 0);
    f.Parent(2, 1);
    f.local->m_X[1].t = math::float4(1, 0, 0, 0);
    f.local->m_X[2].t = math::float4(0, 1, 0, 0);
    SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
    // The factor depends on the goal's distance over the summed segment lengths, not over the
    // distance from top to end. With a stretch of 0.25, a goal at 2.0 gives a ratio of 1, halfway
    // between 0.75 and 1.25, hence 1 + 0.25 * 0.25 = 1.0625. These values are exact in binary, so
    // the checks can use equality.
    const struct
    {
        float goalDistance, stretch, factor;
    } cases[] = {
        {1.5f, 0.25f, 1.0f},     // exactly (1 - stretch) of the limb: nothing
        {2.0f, 0.25f, 1.0625f},  // half way: 1 + stretch (1/2)^2
        {2.5f, 0.25f, 1.25f},    // (1 + stretch): the largest factor
        {9.0f, 0.25f, 1.25f},    // and beyond
        {9.0f, 0.0f, 1.0f},      // no stretch
    };
    for (const auto& c : cases)
    {
        // The call scales these translations in place, so without the reset the factors would
        // multiply from case to case.
        f.local->m_X[1].t = math::float4(1, 0, 0, 0);
        f.local->m_X[2].t = math::float4(0, 1, 0, 0);
        Skeleton2BoneAdjustLength(f.skeleton, 0, 1, 2, math::float4(0, 0, c.goalDistance, 0), math::float1(c.stretch),
                                  f.local, f.global);
        EXPECT_EQ(f.local->m_X[1].t, math::float4(c.factor, 0, 0, 0)) << c.goalDistance << " " << c.stretch;
        EXPECT_EQ(f.local->m_X[2].t, math::float4(0, c.factor, 0, 0)) << c.goalDistance << " " << c.stretch;
        // The global pose still shows the unstretched end: a caller has to recompute it after the
        // adjustment.
        EXPECT_EQ(f.global->m_X[2].t, math::float4(1, 1, 0, 0));
    }
    // A limb of no length stays as it is.
    SkeletonFixture point(3, 0);
    // Both segments are zero here, so dividing the goal distance by the limb's length would divide
    // by zero.
    point.Parent(1, 0);
    point.Parent(2, 1);
    Skeleton2BoneAdjustLength(point.skeleton, 0, 1, 2, math::float4(1, 0, 0, 0), math::float1(0.1f), point.local,
                              point.global);
    EXPECT_EQ(point.local->m_X[2].t, math::float4(0, 0, 0, 0));
}

TEST(Skeleton3BoneIK, WeightZeroChangesNothing)
{
    FingerFixture f;
    SkeletonPose* local = f.NewPose();
    SkeletonPose* global = f.NewPose();
    SkeletonPoseCopy(f.local, local);
    SkeletonPoseCopy(f.global, global);
    Skeleton3BoneIK(f.skeleton, 1, 2, 3, f.First() + math::float4(0.2f, 0.3f, 0, 0), 0.0f, f.local, f.global);
    EXPECT_TRUE(SamePoseBits(f.local, local));
    EXPECT_TRUE(SamePoseBits(f.global, global));
    DestroySkeletonPose(global, f.alloc);
    DestroySkeletonPose(local, f.alloc);
}

TEST(Skeleton3BoneIK, BendsByTheGoalDistance)
{
    // The goal on the first joint closes both outer joints fully; at or
    // beyond the chain's length they open fully.
    const struct
    {
        // The expected z degree of freedom: -1 is the closed end of the hinge's range and 1 the
        // open end.
        float distance, dof;
    } cases[] = {{0.0f, -1.0f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& c : cases)
    {
        FingerFixture f;
        // (0, 0.6, 0.8) has unit length, so the distance is exactly how far the goal lies from the
        // first joint.
        const math::float4 goal = f.First() + math::float4(0, 0.6f, 0.8f, 0) * c.distance;
        Skeleton3BoneIK(f.skeleton, 1, 2, 3, goal, 1.0f, f.local, f.global);
        for (int node : {2, 3})
        {
            const math::float4 dof = SkeletonGetDoF(f.skeleton, f.local, node);
            EXPECT_NEAR(dof.x, 0.0f, 1e-4f) << c.distance;
            EXPECT_NEAR(dof.y, 0.0f, 1e-4f) << c.distance;
            EXPECT_NEAR(dof.z, c.dof, 1e-4f) << c.distance;
        }
        // The first joint aims the finger, so its angle depends on the goal. With the goal on the
        // joint there is nothing to aim at, and the rotation must merely be finite.
        EXPECT_TRUE(IsFinite(f.local->m_X[1].q));
    }
}

TEST(Skeleton3BoneIK, PointsTheTipAtTheGoal)
{
    FingerFixture f;
    SkeletonPose* local = f.NewPose();
    SkeletonPoseCopy(f.local, local);
    std::mt19937 random(31u);
    std::uniform_real_distribution<float> distance(0.1f, 1.5f);
    for (int trial = 0; trial < 500; ++trial)
    {
        SkeletonPoseCopy(local, f.local);
        SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
        const math::float4 goal = f.First() + RandomDirection(random) * distance(random);
        Skeleton3BoneIK(f.skeleton, 1, 2, 3, goal, 1.0f, f.local, f.global);
        SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
        // The end point of node 3 is the fingertip, not the third joint. Only its direction is
        // tested, because the bend follows from the goal distance and the tip need not land on the
        // goal.
        const math::float4 tip = SkeletonNodeEndPoint(f.skeleton, 3, f.global) - f.First();
        const math::float4 toGoal = goal - f.First();
        const float cosine = math::dot(tip, toGoal) / std::sqrt(math::dot(tip, tip) * math::dot(toGoal, toGoal));
        // This bound allows an angle of about 0.0014 radians, the square root of 2e-6.
        EXPECT_GT(cosine, 1.0f - 1e-6f);
    }
    DestroySkeletonPose(local, f.alloc);
}
