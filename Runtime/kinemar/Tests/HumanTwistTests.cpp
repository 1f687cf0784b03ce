// Twist and degree-of-freedom fixes on the generated humanoid: what each fix
// keeps (the chain's end orientation, the bones' directions) and what it
// moves.

#include "Runtime/kinemar/Tests/HumanTestSupport.h"
#include "Runtime/kinemar/human/HumanTwist.h"
#include "Runtime/kinemar/skeleton/SkeletonDoF.h"

#include <gtest/gtest.h>

using namespace kinemar;
using namespace kinemar::human;
using namespace kinemar_test;

namespace
{
// Three poses from one fixture: the local pose under test, a global pose, and a scratch pose
// handed to the fixes. Relative and BoneAxis rebuild the global pose on each call, so a test may
// write p.local directly and measure straight afterwards.
struct Posed
{
    explicit Posed(HumanFixture& f_) : f(f_), local(f.NewPose()), global(f.NewPose()), scratch(f.NewPose())
    {
        skeleton::SkeletonPoseCopy(f.reference, local);
    }
    // A node's rotation relative to the parent of another node, from the
    // global pose of the present local pose.
    math::float4 Relative(int node, int above)
    {
        // Rebuilt here because the tests also write rotations into local without going through
        // SetDoF.
        f.Global(local, global);
        // The parent id is used as an index unchecked, so `above` must not be the root. Measuring
        // from above's parent takes in above's own rotation too: a fix may trade rotation between
        // the two nodes and this value still stays the same.
        const int parent = f.skeleton->m_Node[above].m_ParentId;
        return math::normalize(math::quatMul(math::quatConj(global->m_X[parent].q), global->m_X[node].q));
    }
    math::float4 BoneAxis(int node)
    {
        f.Global(local, global);
        // The x axis in the bone's axes frame, turned into global space. A twist about that axis
        // leaves the vector as it is, so comparing two results tests where the bone points and
        // ignores its roll.
        return math::quatMulVec(AddAxis(f.human, node, global->m_X[node].q), math::float4(1, 0, 0, 0));
    }
    void SetDoF(int bone, const math::float4& dof)
    {
        // Writes one node's rotation from degree-of-freedom lanes; the other nodes of local keep
        // theirs.
        skeleton::SkeletonSetDoF(f.skeleton, local, dof, f.Node(bone));
    }
    math::float4 DoF(int bone) { return skeleton::SkeletonGetDoF(f.skeleton, local, f.Node(bone)); }

    HumanFixture& f;
    skeleton::SkeletonPose* local;
    skeleton::SkeletonPose* global;
    skeleton::SkeletonPose* scratch;
};

math::float4 RandomDoF(std::mt19937& random)
{
    // Lanes within 0.8 either way, with w left at 0. The caller's generator is shared by its
    // trials, so adding a draw changes the poses of the trials after it.
    std::uniform_real_distribution<float> u(-0.8f, 0.8f);
    return math::float4(u(random), u(random), u(random), 0.0f);
}
} // namespace

TEST(HumanTwist, FixTwistKeepsTheChildAndSharesTheTwist)
{
    HumanFixture f;
    std::mt19937 random(21u);
    struct Row
    {
        int bone, child;
    };
    // The upper arm has range on every lane; the lower leg none on y.
    const Row rows[] = {{kLeftUpperArm, kLeftLowerArm}, {kRightUpperLeg, kRightLowerLeg}, {kLeftLowerLeg, kLeftFoot}};
    for (const Row& row : rows)
        for (int trial = 0; trial < 10; ++trial)
        {
            // A fresh copy of the reference pose for each trial, so that nothing a fix wrote
            // carries over into the next one.
            Posed p(f);
            const math::float4 dof = RandomDoF(random);
            p.SetDoF(row.bone, dof);
            p.SetDoF(row.child, RandomDoF(random));
            const int nb = f.Node(row.bone), nc = f.Node(row.child);
            // Taken before the fix, from the bone's parent: the bone's and the child's local
            // rotations combined. Twist may move from one to the other, but this product has to
            // survive.
            const math::float4 child = p.Relative(nc, nb);
            const math::float4 axis = p.BoneAxis(nb);

            // Factor 0 leaves none of the twist on the bone, hence the x lane near 0 below. The
            // child takes it over, which the unchanged relative rotation proves.
            HumanFixTwist(f.human, p.local, p.scratch, row.bone, row.child, math::float1(0.0f));
            EXPECT_LT(RotationAngle(p.Relative(nc, nb), child), 1e-5) << BoneName(row.bone);
            EXPECT_LE(Distance(p.BoneAxis(nb), axis), 1e-4);
            EXPECT_NEAR(p.DoF(row.bone).x, 0.0f, 1e-4) << "all twist went to the child";

            // The first fix rewrote both nodes, so both are set again; the bone gets the same dof
            // as before.
            p.SetDoF(row.bone, dof);
            p.SetDoF(row.child, RandomDoF(random));
            const math::float4 again = p.Relative(nc, nb);
            // Read back from the pose and not rebuilt from dof, since what SetDoF stored is what
            // factor 1 has to keep.
            const math::float4 kept = p.local->m_X[nb].q;
            HumanFixTwist(f.human, p.local, p.scratch, row.bone, row.child, math::float1(1.0f));
            EXPECT_LT(RotationAngle(p.Relative(nc, nb), again), 1e-5);
            EXPECT_LT(RotationAngle(p.local->m_X[nb].q, kept), 2e-4) << "factor 1 keeps the bone";
        }

    // A lower leg turned about its y axis (a lane without range) and twisted:
    // the conversion drops the y part, the foot still keeps its orientation.
    Posed p(f);
    const int knee = f.Node(kLeftLowerLeg), ankle = f.Node(kLeftFoot);
    const math::Axes& axes = *skeleton::SkeletonNodeAxes(f.skeleton, knee);
    // The right factor acts first: 0.5 radians of twist about x, then 0.4 about y.
    const math::float4 turned = math::quatMul(AxisAngle(0, 1, 0, 0.4f), AxisAngle(1, 0, 0, 0.5f));
    // A rotation given in the axes frame becomes a local one as preQ * r * conj(postQ). Writing it
    // directly is what gets a y turn into the pose at all, as the degrees of freedom have no lane
    // for it.
    p.local->m_X[knee].q =
        math::normalize(math::quatMul(math::quatMul(axes.m_PreQ, turned), math::quatConj(axes.m_PostQ)));
    // The pose is turned 0.4 about y, yet the lane reads exactly 0. A trip through the degrees of
    // freedom therefore loses that part, and the foot has to make up for it.
    EXPECT_EQ(p.DoF(kLeftLowerLeg).y, 0.0f);
    const math::float4 foot = p.Relative(ankle, knee);
    HumanFixTwist(f.human, p.local, p.scratch, kLeftLowerLeg, kLeftFoot, math::float1(0.5f));
    EXPECT_LT(RotationAngle(p.Relative(ankle, knee), foot), 1e-5);
}

TEST(HumanTwist, FixEndDoFMovesTheEndsTwistIntoTheMidBone)
{
    HumanFixture f;
    std::mt19937 random(22u);
    const int elbow = f.Node(kLeftLowerArm), wrist = f.Node(kLeftHand);
    for (int trial = 0; trial < 10; ++trial)
    {
        Posed p(f);
        // Multiplied from the left, the random turn is applied in the parent's space on top of the
        // reference rotation. The wrist below is replaced outright.
        p.local->m_X[elbow].q = math::normalize(math::quatMul(RandomRotation(random), p.local->m_X[elbow].q));
        p.local->m_X[wrist].q = RandomRotation(random);
        const math::float4 end = p.Relative(wrist, elbow);
        const math::float4 axis = p.BoneAxis(elbow);
        HumanFixEndDoF(f.human, p.local, p.scratch, kLeftLowerArm, kLeftHand);
        // Together the two checks leave the mid bone one freedom: with the end's orientation and
        // the bone's direction both held, it can differ only by a twist about itself.
        EXPECT_LT(RotationAngle(p.Relative(wrist, elbow), end), 1e-5);
        EXPECT_LE(Distance(p.BoneAxis(elbow), axis), 1e-5) << "the mid bone points where it pointed";
    }

    // A pure twist of the hand about its bone (the forearm's line in the
    // T-pose) ends as a twist of the forearm; the hand is left neutral.
    Posed p(f);
    const math::Axes& hand = *skeleton::SkeletonNodeAxes(f.skeleton, wrist);
    // With nothing between preQ and conj(postQ) this is the local rotation whose turn in the axes
    // frame is zero.
    const math::float4 neutral = math::normalize(math::quatMul(hand.m_PreQ, math::quatConj(hand.m_PostQ)));
    const math::Axes& forearm = *skeleton::SkeletonNodeAxes(f.skeleton, elbow);
    // The forearm starts neutral as well, so any angle it shows afterwards came from the hand.
    p.local->m_X[elbow].q = math::normalize(math::quatMul(forearm.m_PreQ, math::quatConj(forearm.m_PostQ)));
    const math::float4 elbowBefore = p.local->m_X[elbow].q;
    // The neutral hand with 0.6 radians about x put between its two axes rotations.
    p.local->m_X[wrist].q = math::normalize(
        math::quatMul(math::quatMul(hand.m_PreQ, AxisAngle(1, 0, 0, 0.6f)), math::quatConj(hand.m_PostQ)));
    HumanFixEndDoF(f.human, p.local, p.scratch, kLeftLowerArm, kLeftHand);
    // The hand goes from 0.6 to 0 and the forearm from 0 to 0.6, so the twist is moved whole and
    // not split.
    EXPECT_LT(RotationAngle(p.local->m_X[wrist].q, neutral), 1e-4);
    EXPECT_NEAR(RotationAngle(p.local->m_X[elbow].q, elbowBefore), 0.6, 1e-4);
}

TEST(HumanTwist, FixMidDoFRemovesTheSideSwing)
{
    HumanFixture f;
    std::mt19937 random(23u);
    const int shoulder = f.Node(kRightUpperArm), elbow = f.Node(kRightLowerArm);
    // Undoes the axes as conj(preQ) * q * postQ and divides by w, which gives tangents of the half
    // angle: 0.6 radians about x alone yields x = tan(0.3), about 0.309. It needs w other than 0,
    // so the half-turn case at the end does without it.
    auto tangents = [&](const skeleton::SkeletonPose* local) {
        const math::Axes& a = *skeleton::SkeletonNodeAxes(f.skeleton, elbow);
        const math::float4 q = math::normalize(
            math::quatMul(math::quatMul(math::quatConj(a.m_PreQ), local->m_X[elbow].q), a.m_PostQ));
        return math::float4(q.x / q.w, q.y / q.w, q.z / q.w, 0.0f);
    };
    for (int trial = 0; trial < 10; ++trial)
    {
        Posed p(f);
        p.local->m_X[shoulder].q = math::normalize(math::quatMul(RandomRotation(random), p.local->m_X[shoulder].q));
        p.SetDoF(kRightLowerArm, RandomDoF(random));
        // Multiplied from the right, in the elbow's own frame: an added turn about y, so that each
        // trial has some side swing to remove.
        p.local->m_X[elbow].q = math::normalize(math::quatMul(p.local->m_X[elbow].q, AxisAngle(0, 1, 0, 0.3f)));
        const math::float4 mid = p.Relative(elbow, shoulder);
        const math::float4 axis = p.BoneAxis(shoulder);
        HumanFixMidDoF(f.human, p.local, p.scratch, kRightUpperArm, kRightLowerArm);
        EXPECT_LT(RotationAngle(p.Relative(elbow, shoulder), mid), 1e-5);
        EXPECT_LE(Distance(p.BoneAxis(shoulder), axis), 1e-5) << "the top bone points where it pointed";
    }

    // With a top node without axes nothing turns the top bone back: the mid
    // bone's tangents are left of the form (x, x z, z).
    f.skeleton->m_Node[shoulder].m_AxesId = -1;
    for (int trial = 0; trial < 10; ++trial)
    {
        Posed p(f);
        p.local->m_X[elbow].q = math::normalize(math::quatMul(RandomRotation(random), p.local->m_X[elbow].q));
        const math::float4 mid = p.Relative(elbow, shoulder);
        HumanFixMidDoF(f.human, p.local, p.scratch, kRightUpperArm, kRightLowerArm);
        const math::float4 h = tangents(p.local);
        // A turn about x followed by one about z has exactly this form: half-angle tangents 0.5
        // and 0.4 give (0.5, 0.2, 0.4), the y part being only their product. The tolerance grows
        // with that product because tangents become large near a half turn.
        EXPECT_NEAR(h.y, h.x * h.z, 1e-4 * (1.0f + std::fabs(h.x * h.z)));
        EXPECT_LT(RotationAngle(p.Relative(elbow, shoulder), mid), 1e-5);
    }

    // A half turn about z in the mid bone's own frame (w exactly 0).
    math::Axes& a = *skeleton::SkeletonNodeAxes(f.skeleton, elbow);
    // Identity axes make the node's own frame equal to its local frame, so the quaternion written
    // below is the very value the fix works on. The reference writes into the fixture's skeleton.
    a.m_PreQ = a.m_PostQ = math::quatIdentity();
    Posed p(f);
    // Tangents would divide by w = 0 here. A pure z turn has no side swing, so the pose has to
    // come back finite and with the elbow unchanged.
    p.local->m_X[elbow].q = math::float4(0, 0, 1, 0);
    HumanFixMidDoF(f.human, p.local, p.scratch, kRightUpperArm, kRightLowerArm);
    EXPECT_TRUE(IsFinite(p.local->m_X[elbow].q));
    EXPECT_TRUE(IsFinite(p.local->m_X[shoulder].q));
    EXPECT_LT(RotationAngle(p.local->m_X[elbow].q, math::float4(0, 0, 1, 0)), 1e-5);
}

TEST(HumanTwist, TwistSolveKeepsHandsAndFeetWhereTheyAre)
{
    HumanFixture f;
    std::mt19937 random(24u);
    Posed p(f);
    const HumanPose muscles = RandomMusclePose(f.human, random, 0.8f);
    Human2SkeletonPose(f.human, &muscles, p.local);
    // The global pose has to be current before the ends are copied from it; it is overwritten
    // after the solve, which is why `before` holds copies.
    f.Global(p.local, p.global);
    const int ends[] = {f.Node(kLeftHand), f.Node(kRightHand), f.Node(kLeftFoot), f.Node(kRightFoot)};
    math::xform before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = p.global->m_X[ends[i]];
    const math::float4 elbow = p.local->m_X[f.Node(kLeftLowerArm)].q;

    // Read after all the setup, so that the comparison covers TwistSolve alone.
    const int calls = f.alloc.calls;
    TwistSolve(f.human, p.local, p.scratch);
    EXPECT_EQ(f.alloc.calls, calls) << "no allocation";
    f.Global(p.local, p.global);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_LT(RotationAngle(p.global->m_X[ends[i]].q, before[i].q), 2e-5) << i;
        // The position tolerance scales with the figure's height, the rotation tolerance above
        // does not.
        EXPECT_LE(Distance(p.global->m_X[ends[i]].t, before[i].t), 1e-4 * f.Height()) << i;
    }
    // Without this a solve that did nothing would pass every check above.
    EXPECT_GT(RotationAngle(p.local->m_X[f.Node(kLeftLowerArm)].q, elbow), 1e-3) << "the twist was shared";
}
