// Target matching on a walking humanoid: where the window falls, how the
// root delta is bent (against an unmatched twin), the landing at the target
// time, interrupting and completing, and the requests that are ignored.
#include <cmath>
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"

using namespace AnimatorTest;

namespace
{
const Quaternionf kIdentity(0, 0, 0, 1);

// Takes radians and halves them, as a quaternion holds the half angle: AboutY(1.0f) gives y = sin
// 0.5 = 0.479 and w = cos 0.5 = 0.878.
Quaternionf AboutY(float radians)
{
    return Quaternionf(0, std::sin(radians * 0.5f), 0, std::cos(radians * 0.5f));
}

using AnimatorTest::RotationAngle;

// Most tests run a matched Animator beside a twin with the same controller and state time, so that
// the difference between the two is the effect of the match alone.
class Matching : public HumanoidFixture
{
protected:
    void SetUp() override
    {
        HumanoidFixture::SetUp();
        walk = &NewHumanoidClip("Walk", MuscleClipFixture::kWalk);
    }

    AnimatorController& Controller(bool loop = true)
    {
        LayeredRecipe recipe;
        recipe.states = {{"Play", walk, 1.0f, loop}};
        return NewLayeredController(recipe);
    }

    // Layer 0's state jumps to `time` without time passing.
    void SetStateTime(Animator& animator, float time)
    {
        animator.GotoState(0, int(Hash("Play")), time, 0, 0);
        // A pass of zero length carries out the jump without moving the state on, so the test
        // starts exactly at `time`.
        Passes({&animator}, 0);
    }

    // The result counts whole cycles too: 1.5 is the middle of the second loop, not 0.5.
    static float StateTime(const Animator& animator)
    {
        AnimatorStateInfo info;
        EXPECT_TRUE(animator.GetAnimatorStateInfo(0, true, info));
        return info.m_NormalizedTime;
    }

    static float TargetTime(const Animator& animator)
    {
        return animator.GetEvaluationDataSet().m_AvatarInput->m_TargetTime;
    }

    // A matched humanoid and its unmatched twin, both at the state time.
    void Twins(float time)
    {
        // Each call makes a new pair and redirects both pointers, so a test can call it again for
        // a fresh start. The earlier pair is not removed.
        AnimatorController& controller = Controller();
        matched = &HumanoidAnimator(&controller);
        twin = &HumanoidAnimator(&controller);
        SetStateTime(*matched, time);
        SetStateTime(*twin, time);
    }

    AnimationClip* walk = nullptr;
    Animator* matched = nullptr;
    Animator* twin = nullptr;
};

TEST_F(Matching, TheWindowStartsNowOrInTheNextCycle)
{
    struct Row
    {
        float now;
        bool loop;
        // Both are fractions of a cycle, while targetTime counts cycles as `now` does. A target
        // below its start lies one cycle later: from 1.5, the window 0.8 to 0.2 opens at 1.8 and
        // ends at 2.2.
        float start, target;
        bool matching;
        // The row without a match expects 1, so the target time alone does not tell whether a
        // match runs.
        float targetTime;
    };
    const Row rows[] = {
        {0.3f, true, 0.2f, 0.6f, true, 0.6f},   // the window has begun: it runs from now
        {0.1f, true, 0.2f, 0.6f, true, 0.6f},   // still ahead in this cycle
        {0.5f, true, 0.2f, 0.4f, true, 1.4f},   // over: the next cycle's
        {0.5f, false, 0.2f, 0.4f, false, 1.0f}, // a state that plays once has no next cycle
        {1.5f, true, 0.8f, 0.2f, true, 2.2f},   // a window across the loop point
    };
    for (const Row& row : rows)
    {
        Animator& animator = HumanoidAnimator(&Controller(row.loop));
        SetStateTime(animator, row.now);
        ASSERT_NEAR(row.now, StateTime(animator), 1e-6f);
        animator.MatchTarget(Vector3f(0, 0, 1), kIdentity, 2, MatchTargetWeightMask(), row.start, row.target);
        EXPECT_EQ(row.matching, animator.IsMatchingTarget()) << row.now << " " << row.start;
        EXPECT_NEAR(row.targetTime, TargetTime(animator), 1e-6f) << row.now << " " << row.start;
        // With false the match is dropped where it stands; with true, as further down, it is
        // completed first.
        animator.InterruptMatchTarget(false);
        EXPECT_FALSE(animator.IsMatchingTarget());
    }
}

TEST_F(Matching, CorrectionsBeginWithTheWindow)
{
    // Asked at 0.5 for 0.2 ... 0.4: nothing happens before 1.2.
    Twins(0.5f);
    matched->MatchTarget(Vector3f(0.5f, 0, 2), kIdentity, 2, MatchTargetWeightMask(), 0.2f, 0.4f);
    // The assert on the state time keeps the loop honest: should 30 frames ever reach 1.2, the
    // test fails there instead of comparing frames that may be corrected.
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame(kFrame);
        ASSERT_LT(StateTime(*matched), 1.2f);
        // Compared exactly, without a tolerance, as a waiting match must leave the root delta
        // untouched.
        ASSERT_EQ(twin->GetDeltaPosition(), matched->GetDeltaPosition()) << frame;
    }
    ASSERT_TRUE(matched->IsMatchingTarget());

    // Asked at 0.3 for 0.2 ... 0.6: the first frame is corrected already.
    Twins(0.3f);
    matched->MatchTarget(Vector3f(0.5f, 0, 2), kIdentity, 2, MatchTargetWeightMask(), 0.2f, 0.6f);
    Frame(kFrame);
    EXPECT_GT(Distance(twin->GetDeltaPosition(), matched->GetDeltaPosition()), 1e-4f);
}

TEST_F(Matching, TheBodyPartLandsInTheFrameThatPassesTheTargetTime)
{
    Twins(0.1f);
    const Vector3f target(0.3f, 0.05f, 1.2f);
    matched->MatchTarget(target, kIdentity, 2, MatchTargetWeightMask(), 0.2f, 0.6f);
    int frames = 0;
    // The limit of 60 frames turns a match that never ends into a failed check instead of a hang.
    while (matched->IsMatchingTarget() && frames < 60)
    {
        Frame(kFrame);
        ++frames;
    }
    // The last step is the one whose time step covers what remains.
    EXPECT_GE(StateTime(*matched) + kFrame, 0.6f - 1e-5f);
    // With the check above, this puts the end of the match within one kFrame on either side of
    // 0.6.
    EXPECT_LT(StateTime(*matched), 0.6f + kFrame);
    EXPECT_LT(Distance(target, matched->GetTargetPosition()), 1e-3f)
        << "the left foot at the target time: " << matched->GetTargetPosition().x << " "
        << matched->GetTargetPosition().y << " " << matched->GetTargetPosition().z;
    EXPECT_GT(Distance(target, twin->GetTargetPosition()), 0.1f) << "the twin walks where it walks";
}

TEST_F(Matching, WeightsSelectTheAxesAndTheRotation)
{
    // Horizontal only, no rotation.
    Twins(0.3f);
    // The target is off in y as well and asks for a turn of one radian. Since both have weight 0,
    // neither may show in the delta.
    matched->MatchTarget(Vector3f(1, 1, 2), AboutY(1.0f), 2, MatchTargetWeightMask(Vector3f(1, 0, 1), 0), 0.2f,
                         0.6f);
    Frame(kFrame);
    const Vector3f difference = matched->GetDeltaPosition() - twin->GetDeltaPosition();
    EXPECT_GT(std::fabs(difference.x), 1e-4f);
    EXPECT_GT(std::fabs(difference.z), 1e-4f);
    EXPECT_NEAR(0.0f, difference.y, 1e-6f);
    EXPECT_EQ(twin->GetDeltaRotation(), matched->GetDeltaRotation());

    // Rotation alone.
    Twins(0.3f);
    // The same request with the weights reversed: the distant position must now have no effect and
    // the turn must.
    matched->MatchTarget(Vector3f(1, 1, 2), AboutY(1.0f), 2, MatchTargetWeightMask(Vector3f(0, 0, 0), 1), 0.2f,
                         0.6f);
    Frame(kFrame);
    EXPECT_LT(Distance(matched->GetDeltaPosition(), twin->GetDeltaPosition()), 1e-6f);
    EXPECT_GT(RotationAngle(matched->GetDeltaRotation(), twin->GetDeltaRotation()), 1e-4f);
}

TEST_F(Matching, AZeroTargetRotationIsTheIdentity)
{
    Twins(0.3f);
    // Here the twin is matched too, with a proper identity, and serves as the expected result.
    Animator& reference = *twin;
    matched->MatchTarget(Vector3f(0, 0, 1), Quaternionf(0, 0, 0, 0), 1, MatchTargetWeightMask(Vector3f(1, 1, 1), 1),
                         0.2f, 0.6f);
    reference.MatchTarget(Vector3f(0, 0, 1), kIdentity, 1, MatchTargetWeightMask(Vector3f(1, 1, 1), 1), 0.2f, 0.6f);
    Frame(kFrame);
    const Quaternionf q = matched->GetDeltaRotation();
    // A quaternion of length zero cannot be normalised, and dividing by its length would give NaN.
    // This check reports that case plainly before the comparisons.
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
    EXPECT_EQ(reference.GetDeltaRotation(), q);
    EXPECT_EQ(reference.GetDeltaPosition(), matched->GetDeltaPosition());
}

TEST_F(Matching, CompletingSnapsTheHandToTheTargetAtOnce)
{
    // The position: the pose's left-hand goal, in metres like the target
    // (the human scale is not 1 here), lands in one step.
    Twins(0.3f);
    // With a human scale of 1, a goal in normalised units and one in metres would be equal, and a
    // mix-up between them would go unnoticed.
    ASSERT_GT(std::fabs(matched->GetHumanScale() - 1.0f), 0.01f);
    const Vector3f target(-0.2f, 1.6f, 0.8f);
    matched->MatchTarget(target, kIdentity, 4, MatchTargetWeightMask(Vector3f(1, 1, 1), 0), 0.2f, 0.9f);
    // This only asks for completion; the next frame carries it out. As the window runs to 0.9, a
    // landing after a single frame can only come from this call.
    matched->InterruptMatchTarget(true);
    EXPECT_TRUE(matched->IsMatchingTarget()) << "until the next FK step";
    Frame(kFrame);
    EXPECT_FALSE(matched->IsMatchingTarget());
    // Goals and match targets are numbered differently: the left hand is target 4 in MatchTarget
    // but goal 2 here.
    EXPECT_LT(Distance(target, matched->GetGoalPosition(2)), 1e-3f);
    EXPECT_GT(Distance(target, twin->GetGoalPosition(2)), 0.1f);

    // The rotation, as scripts see the goal's.
    Twins(0.3f);
    const Quaternionf rotation = AboutY(0.7f);
    matched->MatchTarget(target, rotation, 4, MatchTargetWeightMask(Vector3f(0, 0, 0), 1), 0.2f, 0.9f);
    matched->InterruptMatchTarget(true);
    Frame(kFrame);
    EXPECT_FALSE(matched->IsMatchingTarget());
    EXPECT_LT(RotationAngle(rotation, matched->GetGoalRotation(2)), 1e-3f);
    EXPECT_GT(RotationAngle(rotation, twin->GetGoalRotation(2)), 0.1f);
}

TEST_F(Matching, ATransitionOnLayerZeroCompletesTheMatch)
{
    Twins(0.3f);
    matched->MatchTarget(Vector3f(0, 1, 1), kIdentity, 1, MatchTargetWeightMask(), 0.2f, 0.9f);
    // Unlike the jump in SetStateTime this one has a duration, 0.5, so layer 0 is still in
    // transition after the next frame.
    matched->GotoState(0, int(Hash("Play")), 0, 0.5f, 0);
    Frame(kFrame);
    ASSERT_TRUE(matched->IsInTransition(0));
    EXPECT_FALSE(matched->IsMatchingTarget());
    // The match is completed, not dropped: the body is on the target although the window would
    // have run to 0.9.
    EXPECT_LT(Distance(Vector3f(0, 1, 1), matched->GetBodyPosition()), 1e-3f);
}

TEST_F(Matching, RequestsThatAreIgnored)
{
    Twins(0.3f);
    {
        LogCapture capture;
        matched->MatchTarget(Vector3f(0, 0, 1), kIdentity, 6, MatchTargetWeightMask(), 0.2f, 0.6f);
        EXPECT_NE(std::string::npos, capture.Stop().find("Invalid Target Index"));
        EXPECT_FALSE(matched->ValidateTargetIndex(-1));
    }
    EXPECT_FALSE(matched->IsMatchingTarget());

    // A second request while one runs changes nothing.
    matched->MatchTarget(Vector3f(0, 0, 1), kIdentity, 2, MatchTargetWeightMask(), 0.2f, 0.6f);
    matched->MatchTarget(Vector3f(0, 0, 1), kIdentity, 3, MatchTargetWeightMask(), 0.2f, 0.9f);
    // Index and target time are still those of the first request, 2 and 0.6, not 3 and 0.9.
    EXPECT_EQ(2, matched->GetEvaluationDataSet().m_AvatarInput->m_TargetIndex);
    EXPECT_EQ(0.6f, TargetTime(*matched));
    matched->InterruptMatchTarget(false);

    // During a transition of layer 0.
    twin->GotoState(0, int(Hash("Play")), 0, 0.5f, 0);
    Frame(kFrame);
    // Checked first, since without a running transition the refusal below would prove nothing.
    ASSERT_TRUE(twin->IsInTransition(0));
    twin->MatchTarget(Vector3f(0, 0, 1), kIdentity, 2, MatchTargetWeightMask(), 0.2f, 0.6f);
    EXPECT_FALSE(twin->IsMatchingTarget());

    // Before the Animator has a controller.
    Animator& bare = HumanoidAnimator(nullptr);
    bare.MatchTarget(Vector3f(0, 0, 1), kIdentity, 2, MatchTargetWeightMask(), 0.2f, 0.6f);
    EXPECT_FALSE(bare.IsMatchingTarget());
}

TEST_F(Matching, AMatchStopsWhenLayerZeroLosesItsStateMachine)
{
    Twins(0.3f);
    matched->MatchTarget(Vector3f(0, 0, 1), kIdentity, 2, MatchTargetWeightMask(), 0.2f, 0.6f);
    LayeredRecipe recipe;
    recipe.states = {{"Play", walk}};
    // State machine index -1 leaves layer 0 without one, while the walk goes on in layer 1. The
    // Animator thus still has something to play, but nothing on the layer whose time drives the
    // match.
    recipe.layers = {{-1, 0, false, 1.0f, "Empty"}, {0, 0, false, 1.0f, "Walking"}};
    matched->SetRuntimeAnimatorController(&NewLayeredController(recipe));
    EXPECT_TRUE(matched->IsMatchingTarget()) << "a match survives a change of controller";
    // Taken after the controller change and before the frame, so the distance below covers that
    // one frame only.
    const Vector3f before = matched->GetAvatarPosition();
    Frame(kFrame);
    EXPECT_FALSE(matched->IsMatchingTarget());
    EXPECT_LT(Distance(before, matched->GetAvatarPosition()), 0.1f) << "no snap towards the target";
}
} // namespace
