// Finite extremes at the Animator's boundaries, and the guard of its
// integrating state: a walking humanoid whose IK callback sets the row's
// value, and a generic spinner (Idle, then Spin once "Speed" passes 0.5).
// Each row once overflowed inside the update (a squared length, a sum of
// positions, a product of a time) or was stored as NaN for good.
#include <cmath>
#include <functional>
#include <limits>
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"
#include "Runtime/Animation/Tests/IKProbe.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/generic/ValueArray.h"
#include "Runtime/kinemar/human/HumanPose.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"
#include "Tests/Support/LogMessageCapture.h"

using namespace AnimatorTest;

namespace
{
// Goal indices as the IK setters take them. MatchTarget counts its targets differently, see its
// call below.
const int kLeftFoot = 0;
const int kLeftHand = 2;
// Finite, but its square is not: any squared length taken of a vector holding it overflows to
// infinity.
const float kMax = std::numeric_limits<float>::max();
// Serves both as a bad input and as the start value of variables that a getter fills, so a read
// that fails without writing cannot pass a check for a finite value.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Parts of log messages, counted in the captured log. A test that expects none of the first kind
// shows that no bad value got as far as a Transform.
const char* const kRefused = "Transform: refused";
const char* const kReset = "was not finite; it was reset";

bool SameTurn(const Quaternionf& a, const Quaternionf& b)
{
    // Compares the angle between the two and not their components. A NaN angle makes the
    // comparison false, so a broken rotation does not count as the same turn.
    return RotationAngle(a, b) < 1e-3f;
}

// Fixture that builds the two subjects of these tests, the walking humanoid and the generic
// spinner, and gives direct access to the humanoid's pose so that a test can write values past the
// setters.
class Extremes : public LoopingWalkFixture
{
protected:
    // A walking humanoid with an IK pass, its rig and IK probe.
    Animator& Walker(AvatarTest::HumanoidRig*& rig)
    {
        Animator& animator = HumanoidAnimator(&OneClipController(*walk, true));
        // The rig is the one HumanoidAnimator has just added, so it must be taken before another
        // humanoid is made.
        rig = &m_Rigs.back();
        AddIKProbe(*rig->root);
        return animator;
    }

    static kinemar::human::HumanPose& Pose(const Animator& animator)
    {
        // Returns the stored pose itself and not a copy, although the Animator is const; writing
        // to it changes what the running update goes on with.
        return *animator.GetEvaluationDataSet().m_AvatarOutput->m_HumanPoseOutput;
    }

    static bool AllBonesFinite(const AvatarTest::HumanoidRig& rig)
    {
        for (const auto& [name, go] : rig.bones)
        {
            // World values include those of all parents, so a bad value higher in the chain shows
            // up here too.
            const Transform& t = go->GetTransform();
            if (!IsFinite(t.GetPosition()) || !IsFinite(t.GetRotation()))
                return false;
        }
        return true;
    }

    // Idle, then Spin (a turn of its "Body" about y over a second) once
    // Speed is above 0.5; `go` is the body.
    Animator& Spinner(Tovix::GameObject*& go)
    {
        Track idle;
        idle.path = "Body";
        idle.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(0, 0, 0)}};
        Track spin;
        spin.path = "Body";
        spin.kind = Track::kEulerY;
        // Nine keys 45 degrees apart make a full turn of 360. With keys at 0 and 360 alone both
        // ends would be the same rotation, and the body might not turn between them.
        for (int k = 0; k <= 8; ++k)
            spin.keys.push_back({float(k) / 8, Vector3f(45.0f * float(k), 0, 0)});
        ControllerRecipe recipe;
        recipe.parameters = {{"Speed", 1, 0.0f}};
        recipe.states = {{"Idle", &NewGenericClip("Idle", {idle})}, {"Spin", &NewGenericClip("Spin", {spin})}};
        recipe.transitions = {{0, 1, 0.25f, {{kinemar::statemachine::kConditionGreater, "Speed", 0.5f}}}};
        Tovix::GameObject& root = NewGameObject("Spinner");
        go = &NewGameObject("Body", &root.GetTransform());
        Animator& animator = AddAnimator(root, &NewController(recipe));
        // One frame is played, so the spinner is in Idle with its first evaluation done when a
        // test starts to change it.
        Frame(kFrame);
        return animator;
    }

    static float NormalizedTime(const Animator& animator)
    {
        AnimatorStateInfo info;
        // Without state info the result is NaN, which fails the finite and range checks of the
        // callers.
        return animator.GetAnimatorStateInfo(0, true, info) ? info.m_NormalizedTime : kNaN;
    }
};

// Each row sets its value on one walker and the twin's value on another, in
// the IK callback of three frames: no bone is refused, and the two walkers
// hold their left hands in the same place.
TEST_F(Extremes, HumanoidControlsTakeLongRotationsAndRefuseUnreachablePositions)
{
    struct Row
    {
        const char* name;
        std::function<void(Animator&)> set, twin;
        std::function<void(Animator&)> check;
    };
    // Both are half turns about x and differ only in length. The square of 1e20 is 1e40, above the
    // largest float of about 3.4e38, so a plain normalisation would divide by infinity.
    const Quaternionf longHalfTurn(1e20f, 0, 0, 0), halfTurn(1, 0, 0, 0);
    // Divided by its own length to make it exactly a unit quaternion; three times this value must
    // then give the same body rotation.
    const Quaternionf tilt = Quaternionf(0.1f, 0.2f, 0, 0.97f) / Magnitude(Quaternionf(0.1f, 0.2f, 0, 0.97f));
    // The goal and the position are captured by value, because the returned function is called
    // long after this one has ended.
    auto reach = [](int goal, const Vector3f& p) {
        return [goal, p](Animator& a) {
            a.SetGoalPosition(goal, p);
            a.SetGoalWeightPosition(goal, 1);
        };
    };
    // The twin of a refused position: it raises the weight but leaves the goal where it was. If
    // the refusal works, the two hands must end in the same place.
    auto weightOnly = [](int goal) { return [goal](Animator& a) { a.SetGoalWeightPosition(goal, 1); }; };
    auto nothing = [](Animator&) {};
    const Vector3f far(kMax, kMax, kMax);
    // In each row the second function gives the pose that the first one has to end up with, and
    // the check looks at the stored value right after it was set. The last row is the opposite
    // case: a far but usable goal must be stored unchanged.
    const Row rows[] = {
        {"bodyRotation (1e20, 0, 0, 0)", [=](Animator& a) { a.SetBodyRotation(longHalfTurn); },
         [=](Animator& a) { a.SetBodyRotation(halfTurn); },
         [=](Animator& a) { EXPECT_TRUE(SameTurn(halfTurn, a.GetBodyRotation())) << a.GetBodyRotation().x; }},
        {"bodyRotation three times a unit one", [=](Animator& a) { a.SetBodyRotation(tilt * 3.0f); },
         [=](Animator& a) { a.SetBodyRotation(tilt); }, nothing},
        {"SetIKRotation (1e20, 0, 0, 0)",
         [=](Animator& a) {
             a.SetGoalRotation(kLeftHand, longHalfTurn);
             a.SetGoalWeightRotation(kLeftHand, 1);
         },
         [=](Animator& a) {
             a.SetGoalRotation(kLeftHand, halfTurn);
             a.SetGoalWeightRotation(kLeftHand, 1);
         },
         [=](Animator& a) { EXPECT_TRUE(SameTurn(halfTurn, a.GetGoalRotation(kLeftHand))); }},
        {"hand goal at MaxValue", reach(kLeftHand, far), weightOnly(kLeftHand),
         [=](Animator& a) { EXPECT_NE(far, a.GetGoalPosition(kLeftHand)) << "refused"; }},
        {"foot goal at MaxValue", reach(kLeftFoot, far), weightOnly(kLeftFoot),
         [=](Animator& a) { EXPECT_NE(far, a.GetGoalPosition(kLeftFoot)) << "refused"; }},
        {"bodyPosition at MaxValue", [=](Animator& a) { a.SetBodyPosition(far); }, nothing,
         [=](Animator& a) { EXPECT_NE(far, a.GetBodyPosition()) << "refused"; }},
        {"look-at at MaxValue",
         [=](Animator& a) {
             a.SetLookAtPosition(far);
             a.SetLookAtHeadWeight(1);
         },
         [](Animator& a) { a.SetLookAtHeadWeight(1); }, nothing},
        {"control: a hand goal out of reach at (1000, 1000, 1000)", reach(kLeftHand, Vector3f(1000, 1000, 1000)),
         reach(kLeftHand, Vector3f(1000, 1000, 1000)),
         [](Animator& a) { EXPECT_EQ(Vector3f(1000, 1000, 1000), a.GetGoalPosition(kLeftHand)) << "taken"; }},
    };
    for (const Row& row : rows)
    {
        AvatarTest::HumanoidRig* rig = nullptr;
        AvatarTest::HumanoidRig* twinRig = nullptr;
        Animator& animator = Walker(rig);
        Walker(twinRig);
        // One callback serves all Animators, so it tells them apart by address: the row's own
        // Animator gets the extreme value, any other gets the twin's.
        IKProbeCallback() = [&](Animator& self, int) {
            (&self == &animator ? row.set : row.twin)(self);
            if (&self == &animator)
                row.check(self);
        };
        // Opened after both walkers are built, so it counts only what the three frames log.
        LogMessageCapture log;
        for (int frame = 0; frame < 3; ++frame)
            Frame(kFrame);
        EXPECT_EQ(0, log.CountContaining(kRefused)) << row.name;
        EXPECT_TRUE(AllBonesFinite(*rig)) << row.name;
        EXPECT_LT(Distance(twinRig->Get("LeftHand").GetPosition(), rig->Get("LeftHand").GetPosition()), 1e-4f)
            << row.name;
        // The callback holds references to this row's locals and must be cleared before they go
        // out of scope.
        IKProbeCallback() = nullptr;
    }
}

// Play and CrossFade on the spinner: a NaN time or duration is ignored (the
// script calls refuse it), and a huge time still lets frames play the state.
TEST_F(Extremes, JumpsTakeOnlyTimesAFrameCanAdvance)
{
    const std::uint32_t spin = Hash("Spin");
    {
        Tovix::GameObject* go = nullptr;
        Animator& animator = Spinner(go);
        // The first request has a NaN time and the second a NaN duration; everything else in them
        // is valid. Had either been taken, the spinner would be in Spin or in a transition after
        // the ten frames.
        animator.GotoState(0, int(spin), kNaN, 0, 0);
        animator.GotoState(0, int(spin), 0, kNaN, 0);
        for (int frame = 0; frame < 10; ++frame)
            Frame(kFrame);
        EXPECT_FALSE(animator.IsInTransition(0));
        EXPECT_TRUE(std::isfinite(NormalizedTime(animator)));
        AnimatorStateInfo info;
        ASSERT_TRUE(animator.GetAnimatorStateInfo(0, true, info));
        EXPECT_EQ(Hash("Idle"), info.m_NameHash) << "neither request was taken";
    }
    // At 1e7 neighbouring floats are 1 apart, so adding a frame's small step changes nothing and
    // the state would stand still. The other two are near the limits of the float range, one on
    // each side.
    for (float huge : {3e38f, -3e38f, 1e7f})
    {
        Tovix::GameObject* go = nullptr;
        Animator& animator = Spinner(go);
        animator.GotoState(0, int(spin), huge, 0, 0);
        Frame(kFrame);
        const float first = NormalizedTime(animator);
        // Taken after the jump, so the angle measured below comes from the ten frames that follow
        // and not from the jump itself.
        const Quaternionf turned = go->GetTransform().GetRotation();
        for (int frame = 0; frame < 10; ++frame)
            Frame(kFrame);
        EXPECT_GE(first, 0.0f) << huge;
        EXPECT_LT(first, 1.0f) << huge << ": a looping state takes its place in the cycle";
        // Spin lasts one second, so its normalised time grows by exactly the frame's length. The
        // tolerance would not hide a step lost to rounding.
        EXPECT_NEAR(10 * kFrame, NormalizedTime(animator) - first, 1e-4f) << huge;
        EXPECT_GT(RotationAngle(turned, go->GetTransform().GetRotation()), 0.1f) << huge << ": the spinner turns";
    }
    Tovix::GameObject* go = nullptr;
    Animator& animator = Spinner(go);
    animator.GotoState(0, int(spin), 2.5f, 0, 0);
    Frame(kFrame);
    // The jump and one step happen in the same frame. The whole cycles are kept: 2.5 does not
    // become 0.5, since at this size a frame's step is not lost.
    EXPECT_NEAR(2.5f + kFrame, NormalizedTime(animator), 1e-4f) << "a time of a few cycles is kept";
}

// The damped setter's rows on the spinner's Speed: the value stays finite and
// between the stored value and the target.
TEST_F(Extremes, TheDampedSetterStaysBetweenItsTwoValues)
{
    Tovix::GameObject* go = nullptr;
    Animator& animator = Spinner(go);
    const int speed = int(Hash("Speed"));
    struct Row
    {
        float start, value, damp, delta;
    };
    // The rows pair a huge delta with a small and a huge target, then a huge start with target 0.
    // In the last one the way from -3e38 to 3e38 is 6e38, more than a float can hold, so even the
    // plain difference overflows.
    const Row rows[] = {
        {0, 0.5f, 1, 3e38f}, {0, 3e38f, 1, 3e38f}, {3e38f, 0, 1, 0.02f}, {-3e38f, 3e38f, 0.1f, 0.02f},
    };
    for (const Row& row : rows)
    {
        // Each row stores its own start value, so the rows do not depend on each other although
        // they share one Animator.
        animator.SetFloat(speed, row.start);
        EXPECT_EQ(kGetSetSuccess, animator.SetFloatDamp(speed, row.value, row.damp, row.delta));
        float read = kNaN;
        animator.GetFloat(speed, read);
        // Both comparisons are false for NaN, so this checks for a finite value as well. The
        // minimum and maximum are needed because the value may rise or fall.
        EXPECT_TRUE(read >= std::fmin(row.start, row.value) && read <= std::fmax(row.start, row.value))
            << row.start << " -> " << row.value << " gave " << read;
    }
}

// MatchTarget with a NaN position or rotation, or a weight past the range,
// is refused: the root delta of every later frame stayed NaN.
TEST_F(Extremes, AMatchTargetThatIsNotFiniteIsRefused)
{
    const Quaternionf identity(0, 0, 0, 1);
    struct Row
    {
        const char* name;
        Vector3f position;
        Quaternionf rotation;
        MatchTargetWeightMask mask;
        bool taken;
    };
    MatchTargetWeightMask heavy;
    // Finite, yet far too large for a weight, so a check for finite values alone would let it
    // through.
    heavy.positionWeights = Vector3f(3e38f, 1, 1);
    // The rotation of length 1e20 is taken although it is far from a unit one: its direction is
    // still a clear half turn about y. The refused rows contain a NaN, an unreachable position or
    // the huge weight.
    const Row rows[] = {
        {"NaN position", Vector3f(kNaN, 0, 0), identity, MatchTargetWeightMask(), false},
        {"far position", Vector3f(kMax, 0, 0), identity, MatchTargetWeightMask(), false},
        {"NaN rotation", Vector3f(0, 0, 1), Quaternionf(kNaN, 0, 0, 1), MatchTargetWeightMask(), false},
        {"huge weight", Vector3f(0, 0, 1), identity, heavy, false},
        {"long rotation", Vector3f(0, 0, 1), Quaternionf(0, 1e20f, 0, 0), MatchTargetWeightMask(), true},
        {"control: 1 m ahead", Vector3f(0, 0, 1), identity, MatchTargetWeightMask(), true},
    };
    for (const Row& row : rows)
    {
        Animator& animator = HumanoidAnimator(&OneClipController(*walk));
        // A first frame puts the Animator into its walking state before the match is requested.
        Frame(kFrame);
        // Targets are numbered two above the IK goals, so the left hand is 4 here. The match runs
        // from normalised time 0 to 0.9.
        animator.MatchTarget(row.position, row.rotation, kLeftHand + 2, row.mask, 0.0f, 0.9f);
        EXPECT_EQ(row.taken, animator.IsMatchingTarget()) << row.name;
        for (int frame = 0; frame < 10; ++frame)
        {
            Frame(kFrame);
            // Checked for taken and refused rows alike, over several frames, because a bad match
            // would show in the root's movement and not at the call.
            EXPECT_TRUE(IsFinite(animator.GetDeltaPosition())) << row.name << " frame " << frame;
            EXPECT_TRUE(IsFinite(animator.GetDeltaRotation())) << row.name << " frame " << frame;
        }
    }
}

// What no boundary catches: NaN written straight into the state, before
// each of eleven updates. After every update the state is finite and no bone
// is refused; the Animator warns once.
TEST_F(Extremes, ANonFiniteStateIsResetAfterEachUpdateAndReportedOnce)
{
    struct Row
    {
        const char* name;
        bool humanoid;
        std::function<void(Animator&)> poison; // the humanoid's from its IK callback
        std::function<bool(const Animator&)> finite;
    };
    // The return type is written out to keep the reference. A deduced type would be a copy, and
    // the poison would never reach the Animator.
    auto memory = [](const Animator& a) -> kinemar::animation::AvatarMemory& {
        return *a.GetEvaluationDataSet().m_AvatarMemory;
    };
    auto layerZero = [memory](const Animator& a) -> kinemar::statemachine::StateMachineMemory& {
        return *memory(a).m_ControllerMemory->m_StateMachineMemory[0].Get();
    };
    const Row rows[] = {
        {"an IK goal in the pose", true,
         [](Animator& a) {
             Pose(a).m_GoalArray[kLeftHand].m_X.t.x = kNaN;
             // The weight is raised with the bad position, so that the goal counts for the hand
             // and is not passed over.
             Pose(a).m_GoalArray[kLeftHand].m_WeightT = 1;
         },
         [](const Animator& a) { return IsFinite(a.GetGoalPosition(kLeftHand)); }},
        {"the body in the pose", true, [](Animator& a) { Pose(a).m_RootX.q.w = kNaN; },
         [](const Animator& a) { return IsFinite(a.GetBodyRotation()); }},
        {"a float parameter", false,
         [memory](Animator& a) { memory(a).m_ControllerMemory->m_Values->m_FloatValues[0] = kNaN; },
         [](const Animator& a) {
             // Starts as NaN, so a failed read is reported as a state that is not finite.
             float value = kNaN;
             a.GetFloat(int(Hash("Speed")), value);
             return std::isfinite(value);
         }},
        {"a layer's time", false, [layerZero](Animator& a) { layerZero(a).m_CurrentStatePreviousTime = kNaN; },
         [](const Animator& a) { return std::isfinite(NormalizedTime(a)); }},
        {"a layer's weight", false,
         [memory](Animator& a) { memory(a).m_ControllerMemory->m_LayerWeights[0] = kNaN; },
         [](const Animator& a) { return std::isfinite(a.GetLayerWeight(0)); }},
        {"the root placement", false,
         [memory](Animator& a) { memory(a).m_AvatarX.t.y = std::numeric_limits<float>::infinity(); },
         [](const Animator& a) { return IsFinite(a.GetAvatarPosition()); }},
    };
    for (const Row& row : rows)
    {
        Animator* animator = nullptr;
        AvatarTest::HumanoidRig* rig = nullptr;
        Tovix::GameObject* spinner = nullptr;
        if (row.humanoid)
        {
            animator = &Walker(rig);
            // The humanoid is poisoned inside its update, after the pose has been made and before
            // IK uses it. The spinner is poisoned between updates in the loop below, so its bad
            // value is there when the update starts.
            IKProbeCallback() = [&row](Animator& self, int) { row.poison(self); };
        }
        else
            animator = &Spinner(spinner);
        LogMessageCapture log;
        for (int update = 0; update < 11; ++update)
        {
            if (!row.humanoid)
                row.poison(*animator);
            Frame(kFrame);
            // The value is written anew before each check, so passing eleven times means that the
            // reset happens in every update and not only with the first warning.
            EXPECT_TRUE(row.finite(*animator)) << row.name << " update " << update;
            EXPECT_TRUE(rig == nullptr || AllBonesFinite(*rig)) << row.name;
            EXPECT_TRUE(spinner == nullptr || IsFinite(spinner->GetTransform().GetRotation())) << row.name;
        }
        // Eleven resets must give one message. Each row makes its own Animator and its own log, so
        // the count starts again with every row.
        EXPECT_EQ(1, log.CountContaining(kReset)) << row.name;
        EXPECT_EQ(0, log.CountContaining(kRefused)) << row.name;
        IKProbeCallback() = nullptr;
    }
}
} // namespace
