// Retargeting between muscle space and the generated humanoid's skeleton,
// both ways, and the pose measures.

#include "Runtime/kinemar/Tests/HumanTestSupport.h"
#include "Runtime/kinemar/human/HumanRetarget.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kinemar;
using namespace kinemar::human;
using namespace kinemar_test;

namespace
{
// Runs skeleton poses into muscle space and back and checks joints, root, goals and the requests
// carried by a pose. Retarget bundles the fixture with the work poses the conversions need. From
// leaves the input's global pose in inputGlobal, and To leaves its result in local and global, so
// a test can compare the two after calling them in that order. The next call overwrites these
// buffers, so a result needed later must be copied out first. The work poses are taken once in the
// constructor, which lets a test count allocations around the calls alone.
struct Retarget
{
    explicit Retarget(HumanFixture& f_)
        : f(f_), inputGlobal(f.NewPose()), globalWork(f.NewPose()), localWork(f.NewPose()), scratch(f.NewPose()),
          local(f.NewPose()), global(f.NewPose())
    {
    }
    HumanPose From(const skeleton::SkeletonPose* input, int iterations)
    {
        HumanPose pose;
        RetargetFrom(f.human, input, &pose, inputGlobal, globalWork, localWork, scratch, iterations);
        return pose;
    }
    // The local pose RetargetTo gives, and its global pose in `global`.
    HumanPose To(const HumanPose& source, const HumanPose* second = nullptr, const math::xform& frame = math::xform())
    {
        HumanPose out;
        RetargetTo(f.human, &source, second, frame, &out, local, scratch);
        // RetargetTo yields a local pose only, so the global one must be rebuilt before joint
        // positions can be read.
        f.Global(local, global);
        return out;
    }

    // Must stay the first member: members are initialised in declaration order, and the pointers
    // below are initialised through f. The fixture has to outlive this object.
    HumanFixture& f;
    skeleton::SkeletonPose* inputGlobal;
    skeleton::SkeletonPose* globalWork;
    skeleton::SkeletonPose* localWork;
    skeleton::SkeletonPose* scratch;
    skeleton::SkeletonPose* local;
    skeleton::SkeletonPose* global;
};

// A pose the muscles can express: random in-limit muscles on the reference
// pose, the hips somewhere else.
skeleton::SkeletonPose* PosedInput(HumanFixture& f, std::mt19937& random)
{
    skeleton::SkeletonPose* input = f.NewPose();
    skeleton::SkeletonPoseCopy(f.reference, input);
    const HumanPose muscles = RandomMusclePose(f.human, random, 0.6f);
    Human2SkeletonPose(f.human, &muscles, input);
    // Moved after the muscles are applied, so that the offset and turn are added to the posed
    // hips.
    math::xform& hips = input->m_X[f.Node(kHips)];
    hips.t = hips.t + math::float4(0.3f, -0.1f, 0.5f, 0);
    // The extra turn of 0.7 radians, about 40 degrees, multiplies from the left and so acts in the
    // space of the hips' parent.
    hips.q = math::normalize(math::quatMul(AxisAngle(0.2f, 1, 0.1f, 0.7f), hips.q));
    return input;
}

double WorstPositionError(const skeleton::SkeletonPose* a, const skeleton::SkeletonPose* b)
{
    double worst = 0.0;
    // Skips node 0, where RetargetTo stores the pose's root transform; it need not match the
    // input's node 0 even when the joints do.
    for (std::uint32_t i = 1; i < a->m_Count; ++i)
        worst = std::max(worst, Distance(a->m_X[i].t, b->m_X[i].t));
    return worst;
}
} // namespace

TEST(HumanRetarget, FromThenToReproducesTheJoints)
{
    // The first shape stays complete; the others each drop optional bones, whose share of the
    // motion has to end up elsewhere.
    HumanShape shapes[4];
    shapes[1].chest = false;
    shapes[2].neck = shapes[2].chest = false;
    shapes[3].shoulders = shapes[3].hands = false;
    for (const HumanShape& shape : shapes)
    {
        HumanFixture f(shape);
        Retarget r(f);
        std::mt19937 random(31u);
        // The setup pose within 1e-3 of the body's height. Posed, within 2e-3:
        // a foot's twist passes to a shin not quite in line with it, and the
        // toes follow.
        skeleton::SkeletonPose* inputs[] = {f.reference, PosedInput(f, random), PosedInput(f, random)};
        for (skeleton::SkeletonPose* input : inputs)
        {
            const HumanPose muscles = r.From(input, 2);
            ASSERT_TRUE(IsFinitePose(muscles));
            // Overwrites local and global but not inputGlobal, which still holds the input that
            // From was given.
            r.To(muscles);
            // Scales with the body: at a height of 2 the setup pose may be off by 0.002 and a
            // posed one by 0.004.
            const double tolerance = (input == f.reference ? 1e-3 : 2e-3) * f.Height();
            EXPECT_LE(WorstPositionError(r.global, r.inputGlobal), tolerance);
        }
    }
}

TEST(HumanRetarget, ToTakesHipsFromTheSourceAndLimbsFromTheSecondPose)
{
    HumanFixture f;
    Retarget r(f);
    std::mt19937 random(32u);
    HumanPose source = RandomMusclePose(f.human, random, 0.5f);
    HumanPose second = RandomMusclePose(f.human, random, 0.5f);
    source.m_RootX = RandomXform(random, 1.0f, 1.0f);
    for (int g = 0; g < kLastGoal; ++g)
    {
        source.m_GoalArray[g].m_X = RandomXform(random, 1.0f, 1.0f);
        second.m_GoalArray[g].m_X = RandomXform(random, 1.0f, 1.0f);
    }

    // The three runs share r.local, so the first two results are copied away before the third is
    // compared with them.
    const HumanPose fromSource = r.To(source);
    skeleton::SkeletonPose* sourceLocal = f.NewPose();
    skeleton::SkeletonPoseCopy(r.local, sourceLocal);
    const HumanPose fromSecond = r.To(second);
    skeleton::SkeletonPose* secondLocal = f.NewPose();
    skeleton::SkeletonPoseCopy(r.local, secondLocal);
    const HumanPose both = r.To(source, &second);

    for (int m = 0; m < kLastDoF; ++m)
        EXPECT_EQ(fromSource.m_DoFArray[m], source.m_DoFArray[m]) << "the full body maps every muscle";
    const int hips = f.Node(kHips);
    // The hips take their whole transform from the source; for the remaining nodes only the
    // rotation is compared with the second pose's run.
    EXPECT_EQ(r.local->m_X[hips], sourceLocal->m_X[hips]);
    EXPECT_EQ(r.local->m_X[0], sourceLocal->m_X[0]) << "the root is the source's";
    for (int i = 1; i < f.NodeCount(); ++i)
        EXPECT_TRUE(i == hips || r.local->m_X[i].q == secondLocal->m_X[i].q) << i;
    // The goals match the run made from the second pose alone, although the root now comes from
    // the source.
    for (int g = 0; g < kLastGoal; ++g)
        EXPECT_EQ(both.m_GoalArray[g].m_X, fromSecond.m_GoalArray[g].m_X);
    EXPECT_EQ(both.m_DoFArray[40], second.m_DoFArray[40]);
    EXPECT_EQ(both.m_LeftHandPose.m_DoFArray[3], second.m_LeftHandPose.m_DoFArray[3]);
}

TEST(HumanRetarget, ToPlacesRootAndGoals)
{
    HumanFixture f;
    // Pose translations are in units of the body scale. A scale of 1 makes them equal to skeleton
    // units, so the root can be compared without conversion.
    f.human->m_Scale = 1.0f;
    Retarget r(f);
    std::mt19937 random(33u);
    HumanPose source = RandomMusclePose(f.human, random, 0.5f);
    source.m_RootX = RandomXform(random, 1.0f, 1.0f);
    for (HumanGoal& goal : source.m_GoalArray)
        goal.m_X = RandomXform(random, 1.0f, 2.0f);

    // Requests are set on the destination and not on the source, to show that RetargetTo leaves
    // them alone and does not copy the source's.
    HumanPose out;
    out.m_LookAtPosition = math::float4(1, 2, 3, 0);
    out.m_LookAtWeight = math::float4(0.1f, 0.2f, 0.3f, 0.4f);
    out.m_GoalArray[2].m_WeightT = 0.7f;
    out.m_GoalArray[0].m_WeightR = 0.3f;
    const HumanPose requests = out;
    RetargetTo(f.human, &source, nullptr, math::xform(), &out, r.local, r.scratch);
    // The root is written twice, to the output pose and to node 0 of the skeleton, and both must
    // agree with the source.
    for (const math::xform& root : {out.m_RootX, r.local->m_X[0]})
    {
        EXPECT_EQ(root.t, source.m_RootX.t);
        EXPECT_LE(Distance(root.q, source.m_RootX.q), 1e-7);
        EXPECT_EQ(root.s, source.m_RootX.s);
    }
    for (int g = 0; g < kLastGoal; ++g)
    {
        const math::xform& x = source.m_GoalArray[g].m_X;
        // A foot goal lies on the sole, so it is moved back along its own x axis to the ankle.
        // With a foot height of 0.1 and an x scale of 1.5 that is 0.15. Goals from 2 on are hands
        // and do not move.
        const float length = g < 2 ? HumanGetFootHeight(f.human, g == 0) : 0.0f;
        const math::float4 back = math::quatMulVec(x.q, math::float4(-length * x.s.x, 0, 0, 0));
        EXPECT_LE(Distance(out.m_GoalArray[g].m_X.t, x.t + back), 1e-6) << g;
        EXPECT_LE(Distance(out.m_GoalArray[g].m_X.q, x.q), 1e-7);
    }
    EXPECT_EQ(out.m_LookAtPosition, requests.m_LookAtPosition);
    EXPECT_EQ(out.m_LookAtWeight, requests.m_LookAtWeight);
    EXPECT_EQ(out.m_GoalArray[2].m_WeightT, 0.7f);
    EXPECT_EQ(out.m_GoalArray[0].m_WeightR, 0.3f);

    // The other way the requests stay too.
    RetargetFrom(f.human, r.local, &out, r.inputGlobal, r.globalWork, r.localWork, r.scratch, 1);
    EXPECT_EQ(out.m_LookAtWeight, requests.m_LookAtWeight);
    EXPECT_EQ(out.m_GoalArray[2].m_WeightT, 0.7f);
}

TEST(HumanRetarget, FromWritesGoalsRelativeToTheRoot)
{
    HumanFixture f;
    Retarget r(f);
    std::mt19937 random(34u);
    skeleton::SkeletonPose* input = PosedInput(f, random);
    const HumanPose pose = r.From(input, 1);
    // Undoes the normalisation of the pose: translations are multiplied by the scale, while
    // rotations stay as they are.
    const float h = f.human->m_Scale;
    // Back in the input's space, a hand goal is the hand's bone frame at the
    // wrist; a foot goal sits on the sole.
    const math::xform* A = r.inputGlobal->m_X.Get();
    auto expectGoalsOnTheInput = [&](const HumanPose& p) {
        const math::xform root(p.m_RootX.t * h, p.m_RootX.q, math::float4(1.0f));
        for (int g = 0; g < kLastGoal; ++g)
        {
            const math::xform& x = p.m_GoalArray[g].m_X;
            // The goal's translation is scaled before it is composed with the root, whose own
            // translation has been scaled already.
            const math::xform goal = math::xformMul(root, math::xform(x.t * h, x.q, x.s));
            const int node = f.Node(s_HumanGoalInfo[g].m_Index);
            const math::float4 frame = AddAxis(f.human, node, A[node].q);
            EXPECT_LT(RotationAngle(goal.q, frame), 1e-5) << g;
            const float sole = g < 2 ? HumanGetFootHeight(f.human, g == 0) : 0.0f;
            const math::float4 at = A[node].t + math::quatMulVec(frame, math::float4(sole, 0, 0, 0));
            EXPECT_LE(Distance(goal.t, at), 1e-5) << g;
            EXPECT_EQ(x.s, math::float4(1.0f));
        }
    };
    expectGoalsOnTheInput(pose);

    // No iterations skips the alignment and the mid fixes, and nothing else.
    const HumanPose none = r.From(input, 0);
    // A negative count must behave exactly like 0.
    const HumanPose negative = r.From(input, -3);
    EXPECT_EQ(none.m_RootX, negative.m_RootX);
    for (int g = 0; g < kLastGoal; ++g)
        EXPECT_EQ(none.m_GoalArray[g].m_X, negative.m_GoalArray[g].m_X);
    // Compares bytes, which is stricter than comparing floats: 0 and -0 would count as different.
    EXPECT_EQ(std::memcmp(none.m_DoFArray, negative.m_DoFArray, sizeof(none.m_DoFArray)), 0);
    EXPECT_EQ(std::memcmp(none.m_LeftHandPose.m_DoFArray, negative.m_LeftHandPose.m_DoFArray,
                          sizeof(none.m_LeftHandPose.m_DoFArray)),
              0);
    EXPECT_TRUE(IsFinitePose(none));
    // Shows that the iterations do change the muscles, while the check below finds the goals still
    // on the input.
    EXPECT_NE(std::memcmp(none.m_DoFArray, pose.m_DoFArray, sizeof(none.m_DoFArray)), 0);
    expectGoalsOnTheInput(none);
}

TEST(HumanRetarget, NoAllocationAndNoNaNForAZeroScaleOrMass)
{
    HumanFixture f;
    Retarget r(f);
    std::mt19937 random(35u);
    skeleton::SkeletonPose* input = PosedInput(f, random);
    // Read after the fixture, the work poses and the input have been made, so that only the
    // conversions are counted.
    const int calls = f.alloc.calls;
    const HumanPose pose = r.From(input, 3);
    r.To(pose, &pose);
    EXPECT_EQ(f.alloc.calls, calls);

    f.human->m_Scale = 0.0f;
    const HumanPose flat = r.From(input, 3);
    EXPECT_TRUE(IsFinitePose(flat));
    // Normalising by a scale of 0 has no meaningful quotient; the root translation must come out
    // as zero, not as infinity or NaN.
    EXPECT_EQ(flat.m_RootX.t, math::float4());
    r.To(flat);
    EXPECT_TRUE(IsFinitePose(r.local));

    // A body of no mass has its centre at the origin.
    f.human->m_Scale = 1.0f;
    for (float& mass : f.human->m_HumanBoneMass)
        mass = 0.0f;
    // A weighted average over no mass would be 0 / 0.
    EXPECT_EQ(HumanComputeMassCenter(f.human, f.setup), math::float4());
    const HumanPose weightless = r.From(input, 3);
    EXPECT_TRUE(IsFinitePose(weightless));
    r.To(weightless);
    EXPECT_TRUE(IsFinitePose(r.local));
}

TEST(HumanRetarget, DeltaPoseQuality)
{
    HumanPose pose;
    EXPECT_FLOAT_EQ(DeltaPoseQuality(pose, 0.1f), 1.0f);
    // Both values reach or exceed the tolerance of 0.1, so no muscle contributes. The -0.5 would
    // give 1 - 0.5 / 0.1 = -4, so a contribution has to stop at 0 for the total to be 0.
    for (int m = 0; m < kLastDoF; ++m)
        pose.m_DoFArray[m] = m % 2 == 0 ? 0.1f : -0.5f;
    EXPECT_FLOAT_EQ(DeltaPoseQuality(pose, 0.1f), 0.0f);
    pose.m_DoFArray[0] = 0.0f;
    // Only muscle 0 is now at rest, so the quality equals its share of the total weight, about
    // 0.094.
    EXPECT_NEAR(DeltaPoseQuality(pose, 0.1f), 40.5 / 428.9, 1e-6);
    pose.m_DoFArray[0] = 0.05f;
    // Half the tolerance gives half the contribution: 1 - 0.05 / 0.1 = 0.5, so about 0.047.
    EXPECT_NEAR(DeltaPoseQuality(pose, 0.1f), 0.5 * 40.5 / 428.9, 1e-6);
}

TEST(HumanRetarget, ReachGoalRotationTurnsTheEndNode)
{
    HumanFixture f;
    Retarget r(f);
    std::mt19937 random(36u);
    for (int g = 0; g < kLastGoal; ++g)
    {
        // Starts each goal from the reference pose, so an earlier limb's turn does not carry over.
        skeleton::SkeletonPoseCopy(f.reference, r.local);
        f.Global(r.local, r.global);
        const int end = f.Node(s_HumanGoalInfo[g].m_EndIndex);
        // Goes 0.3 of the way from the present rotation to a random one, which keeps the goal off
        // the starting rotation. It is the node's own global rotation, without the bone frame's
        // axis.
        const math::float4 goalQ = math::quatNLerp(r.global->m_X[end].q, RandomRotation(random), 0.3f);
        ReachGoalRotation(f.human, goalQ, g, r.local, r.global, r.scratch);
        // The turn is written to the local pose, so the global pose is computed again before the
        // end node is measured.
        f.Global(r.local, r.global);
        EXPECT_LT(RotationAngle(r.global->m_X[end].q, goalQ), 1e-5) << g;
    }
}
