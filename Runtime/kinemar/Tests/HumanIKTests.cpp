// Full-body IK on the generated humanoid: look-at (clamp, body, head, eyes),
// goal positions and goal rotations, and the look-at rotation it is made of.

#include "Runtime/kinemar/Tests/HumanTestSupport.h"
#include "Runtime/kinemar/human/HumanIK.h"
#include "Runtime/kinemar/human/HumanRetarget.h"
#include "Runtime/kinemar/human/HumanTwist.h"

#include <gtest/gtest.h>

using namespace kinemar;
using namespace kinemar::human;
using namespace kinemar_test;

namespace
{
const double kDegree = 3.14159265358979 / 180.0;

struct Solve
{
    explicit Solve(HumanFixture& f_) : f(f_), local(f.NewPose()), global(f.NewPose()), scratch(f.NewPose())
    {
        skeleton::SkeletonPoseCopy(f.reference, local);
        f.Global(local, global);
        start = f.NewPose();
        skeleton::SkeletonPoseCopy(local, start);
    }
    void Run(const HumanPose& pose)
    {
        f.Global(local, global);
        FullBodySolve(f.human, &pose, local, global, scratch);
        f.Global(local, global);
    }
    const math::xform& G(int bone) const { return global->m_X[f.Node(bone)]; }
    math::float4 Frame(int bone) const { return AddAxis(f.human, f.Node(bone), G(bone).q); }
    // The head looks along -y of its bone frame.
    math::float4 HeadLook() const { return math::quatMulVec(Frame(kHead), math::float4(0, -1, 0, 0)); }
    double LookError(const math::float4& from, const math::float4& look, const math::float4& target) const
    {
        return AngleBetween(look, target - from);
    }
    static double AngleBetween(const math::float4& a, const math::float4& b)
    {
        const math::float4 c = math::cross(a, b);
        return std::atan2(std::sqrt(double(math::dot(c, c))), double(math::dot3(a, b)));
    }
    // How far a bone turned globally since the start (KeepStartGlobal first).
    double Turn(int bone) const { return RotationAngle(G(bone).q, startG->m_X[f.Node(bone)].q); }
    void KeepStartGlobal()
    {
        startG = f.NewPose();
        f.Global(start, startG);
    }

    HumanFixture& f;
    skeleton::SkeletonPose* local;
    skeleton::SkeletonPose* global;
    skeleton::SkeletonPose* scratch;
    skeleton::SkeletonPose* start = nullptr;
    skeleton::SkeletonPose* startG = nullptr;
};

// A target seen from the head at the given angle to the right of its look
// direction (straight ahead, +z), slightly up, at the given distance.
math::float4 TargetAt(const Solve& s, double degrees, float distance)
{
    const float a = float(degrees * kDegree);
    return s.G(kHead).t + math::float4(std::sin(a), 0.1f, std::cos(a), 0) * distance;
}

HumanPose LookAt(const math::float4& target, const math::float4& weights)
{
    HumanPose pose;
    pose.m_LookAtPosition = target;
    pose.m_LookAtWeight = weights;
    return pose;
}
} // namespace

TEST(HumanIK, LookAtRotation)
{
    const math::float4 pivot(0, 1, 0, 0), eye(0, 1.5f, 0, 0), target(2, 1.5f, 2, 0);
    const math::float4 axis(0, 1, 0, 0);
    const math::float4 eyeRotation = AxisAngle(1, 0, 0, -1.5707963f); // -y turned onto +z
    const math::float4 q = GetLookAtDeltaQ(pivot, eye, eyeRotation, axis, target, math::float1(1.0f));
    // The point the look axis reaches at the target's distance swings onto
    // the line from the pivot to the target.
    const math::float4 toTarget = target - eye;
    const float distance = std::sqrt(math::dot(toTarget, toTarget));
    const math::float4 look = eye - math::quatMulVec(eyeRotation, axis * distance) - pivot;
    EXPECT_LT(Solve::AngleBetween(math::quatMulVec(q, look), target - pivot), 1e-5);
    // The weight scales the vector part.
    const math::float4 half = GetLookAtDeltaQ(pivot, eye, eyeRotation, axis, target, math::float1(0.5f));
    EXPECT_LE(Distance(half, math::normalize(math::float4(q.x * 0.5f, q.y * 0.5f, q.z * 0.5f, q.w))), 1e-6);
    EXPECT_EQ(GetLookAtDeltaQ(pivot, eye, eyeRotation, axis, target, math::float1(0.0f)), math::quatIdentity());
    // No direction to turn: identity.
    EXPECT_EQ(GetLookAtDeltaQ(eye, eye, eyeRotation, axis, eye, math::float1(1.0f)), math::quatIdentity());
}

TEST(HumanIK, NoWeightsLeaveThePose)
{
    HumanFixture f;
    Solve s(f);
    std::mt19937 random(41u);
    const HumanPose muscles = RandomMusclePose(f.human, random, 0.5f);
    Human2SkeletonPose(f.human, &muscles, s.local);
    skeleton::SkeletonPoseCopy(s.local, s.start);
    HumanPose pose = LookAt(math::float4(1, 1, 1, 0), math::float4());
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = RandomXform(random, 1.0f, 1.0f);
    s.Run(pose);
    EXPECT_TRUE(SamePose(s.local, s.start));
}

TEST(HumanIK, ClampFoldsFarTargetsBackTowardsTheLook)
{
    HumanFixture f;
    struct Row
    {
        double degrees;
        float clamp;
    };
    auto headTurn = [&](const Row& row) {
        Solve s(f);
        s.KeepStartGlobal();
        s.Run(LookAt(TargetAt(s, row.degrees, 1.0f), math::float4(row.clamp, 0, 1, 0)));
        EXPECT_TRUE(IsFinitePose(s.local));
        return s.Turn(kHead);
    };
    // Within the allowed (1 - c) 180 degrees the target is used as given.
    EXPECT_NEAR(headTurn({60, 0.5f}), headTurn({60, 0.0f}), 1e-6);
    EXPECT_NEAR(headTurn({60, 0.1f}), headTurn({60, 0.0f}), 1e-6);
    // Beyond it, folded back: the farther out, the more.
    EXPECT_GT(headTurn({170, 0.0f}), 150 * kDegree);
    EXPECT_LT(headTurn({120, 0.5f}), 80 * kDegree);
    EXPECT_LT(headTurn({178, 0.5f}), 15 * kDegree) << "a target behind the head ends almost ahead";
}

TEST(HumanIK, BodyTurnsSpineAndChest)
{
    const double angle = 40.0;
    for (const bool chest : {true, false})
    {
        HumanShape shape;
        shape.chest = chest;
        HumanFixture f(shape);
        Solve s(f);
        s.KeepStartGlobal();
        const math::float4 target = TargetAt(s, angle, 50.0f);
        s.Run(LookAt(target, math::float4(0, 1, 0, 0)));
        // The look axis passes through the (far) target.
        EXPECT_LT(s.LookError(s.G(kHead).t, s.HeadLook(), target), 1e-3) << chest;
        const double full = s.AngleBetween(math::float4(0, 0, 1, 0), target - s.startG->m_X[f.Node(kSpine)].t);
        const double half = 2.0 * std::atan(0.5 * std::tan(full / 2.0));
        EXPECT_NEAR(s.Turn(kSpine), chest ? half : full, 1e-2) << chest;
        EXPECT_EQ(s.local->m_X[f.Node(kHead)].q, s.start->m_X[f.Node(kHead)].q) << "the head takes no part";
    }
}

TEST(HumanIK, HeadAndEyes)
{
    // Head weight 1 on a close target: three aims from the eye point bring
    // the look axis onto the target.
    HumanShape noEyesNoNeck;
    noEyesNoNeck.leftEye = noEyesNoNeck.rightEye = noEyesNoNeck.neck = false;
    HumanShape oneEye;
    oneEye.rightEye = false;
    for (const HumanShape& shape : {HumanShape(), noEyesNoNeck, oneEye})
    {
        HumanFixture f(shape);
        Solve s(f);
        const math::float4 target = TargetAt(s, 35, 0.6f);
        s.Run(LookAt(target, math::float4(0, 0, 1, 0)));
        math::float4 eye = s.G(kHead).t;
        if (shape.leftEye && shape.rightEye)
            eye = (s.G(kLeftEye).t + s.G(kRightEye).t) * 0.5f;
        EXPECT_LT(s.LookError(eye, s.HeadLook(), target), 2e-3);
        if (shape.neck)
        {
            EXPECT_GT(RotationAngle(s.local->m_X[f.Node(kNeck)].q, s.start->m_X[f.Node(kNeck)].q), 5 * kDegree);
        }
    }

    // Eyes weight 1: each mapped eye looks along +x of its frame at the target.
    HumanFixture f(oneEye);
    Solve s(f);
    const math::float4 target = TargetAt(s, 20, 0.8f);
    s.Run(LookAt(target, math::float4(0, 0, 0, 1)));
    const math::float4 eyeLook = math::quatMulVec(s.Frame(kLeftEye), math::float4(1, 0, 0, 0));
    EXPECT_LT(s.LookError(s.G(kLeftEye).t, eyeLook, target), 1e-4);
    for (int i = 0; i < f.NodeCount(); ++i)
        EXPECT_TRUE(i == f.Node(kLeftEye) || s.local->m_X[i] == s.start->m_X[i]) << "only the mapped eye turns";
}

TEST(HumanIK, GoalPositionsAndRotations)
{
    HumanFixture f;
    std::mt19937 random(42u);
    for (int g = 0; g < kLastGoal; ++g)
    {
        const HumanGoalInfo& info = s_HumanGoalInfo[g];
        const int top = f.Node(info.m_TopIndex), mid = f.Node(info.m_MidIndex), end = f.Node(info.m_EndIndex);
        auto limbLength = [&](const skeleton::SkeletonPose* G) {
            return Distance(G->m_X[mid].t, G->m_X[top].t) + Distance(G->m_X[end].t, G->m_X[mid].t);
        };

        // In reach: the limb's end lands on the goal.
        Solve s(f);
        const math::float4 towards = (s.global->m_X[top].t - s.global->m_X[end].t) * 0.25f;
        HumanPose pose;
        pose.m_GoalArray[g].m_X.t = s.global->m_X[end].t + towards + math::float4(0, 0.05f, 0.1f, 0);
        pose.m_GoalArray[g].m_WeightT = 1.0f;
        s.Run(pose);
        EXPECT_LE(Distance(s.global->m_X[end].t, pose.m_GoalArray[g].m_X.t), 1e-4) << g;
        for (int other = 0; other < kLastGoal; ++other)
        {
            const int otherMid = f.Node(s_HumanGoalInfo[other].m_MidIndex);
            EXPECT_TRUE(other == g || s.local->m_X[otherMid] == s.start->m_X[otherMid]) << "other limbs stay";
        }

        // Out of reach: the limb grows by at most 1 + stretch.
        Solve far(f);
        const double length = limbLength(far.global);
        HumanPose reach;
        reach.m_GoalArray[g].m_X.t = far.global->m_X[top].t - towards * 20.0f;
        reach.m_GoalArray[g].m_WeightT = 1.0f;
        far.Run(reach);
        const float stretch = g < 2 ? f.human->m_LegStretch : f.human->m_ArmStretch;
        EXPECT_GT(limbLength(far.global), length * 1.01);
        EXPECT_LE(limbLength(far.global), length * (1.0 + stretch) + 1e-5);

        // A rotation goal: the end's bone frame takes the goal rotation.
        Solve turn(f);
        HumanPose rotation;
        const math::float4 frame = turn.Frame(info.m_EndIndex);
        const math::float4 goalQ = math::quatNLerp(frame, math::quatMul(RandomRotation(random), frame), 0.3f);
        rotation.m_GoalArray[g].m_X.q = goalQ;
        rotation.m_GoalArray[g].m_WeightR = 1.0f;
        turn.Run(rotation);
        EXPECT_LT(RotationAngle(turn.Frame(info.m_EndIndex), goalQ), 1e-4) << g;
    }
}

TEST(HumanIK, NoAllocationAndNoNaNForDegenerateRequests)
{
    HumanShape noEyes;
    noEyes.leftEye = noEyes.rightEye = false;
    HumanFixture f(noEyes);
    Solve s(f);
    // The target on the eye point: no direction to look at.
    HumanPose pose = LookAt(s.G(kHead).t, math::float4(1, 1, 1, 1));
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = goal.m_WeightR = 1.0f;
        goal.m_X.q = math::quatIdentity();
    }
    pose.m_GoalArray[1].m_X.t = s.global->m_X[f.Node(kRightUpperLeg)].t; // on the hip joint
    const int calls = f.alloc.calls;
    s.Run(pose);
    EXPECT_EQ(f.alloc.calls, calls);
    EXPECT_TRUE(IsFinitePose(s.local));

    pose = LookAt(s.G(kSpine).t, math::float4(1, 1, 1, 1)); // on an aimed bone
    s.Run(pose);
    EXPECT_TRUE(IsFinitePose(s.local));
}

TEST(HumanIK, AMissingRequiredBoneSkipsItsSteps)
{
    // A stored avatar may lack a bone it should have: the steps that need it
    // are left out, nothing is read or written outside the poses.
    HumanFixture f;
    Solve s(f);
    f.human->m_HumanBoneIndex[kLeftHand] = -1;
    f.human->m_HumanBoneIndex[kHead] = -1;
    HumanPose pose = LookAt(math::float4(1, 2, 3, 0), math::float4(1, 1, 1, 1));
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = 1.0f;
    s.Run(pose);
    EXPECT_TRUE(IsFinitePose(s.local));
    EXPECT_EQ(s.local->m_X[f.Node(kSpine)], s.start->m_X[f.Node(kSpine)]) << "no look-at without a head";
    EXPECT_EQ(s.local->m_X[f.Node(kLeftLowerArm)], s.start->m_X[f.Node(kLeftLowerArm)]);
    TwistSolve(f.human, s.local, s.scratch);
    EXPECT_TRUE(IsFinitePose(s.local));
}
