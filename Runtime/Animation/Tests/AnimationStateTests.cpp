// Legacy states on a fake clock: wrapping, fades, the end-of-clip fade-out,
// event firing with receivers that move the state, and mixing transforms.
#include "Runtime/Animation/Tests/LegacyAnimationFixture.h"

#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cmath>
#include <memory>

using namespace LegacyAnimationTest;

namespace
{
// Shared ground for the state tests. A test makes a state with Playing(), moves the fake clock
// with Step(), and reads either the state itself or, through Names(), the events delivered so far.
class States : public LegacyTest
{
protected:
    // A state of `clip` playing at full weight from time 0 on the fake clock.
    std::unique_ptr<AnimationState> Playing(AnimationClip& clip, int wrapMode)
    {
        auto state = std::make_unique<AnimationState>();
        // The state starts from the current fake time, so a later Step() of 0.5 s moves a fresh
        // state at speed 1 from 0 to 0.5.
        state->Init(clip.GetName(), &clip, gNow, wrapMode, false);
        state->SetEnabled(true);
        // The weight is set without a fade. A fade here would still be running in the first steps
        // and would blur the tests that check weights.
        state->SetWeightTargetImmediate(1.0f, false);
        return state;
    }
    // The clock moves before the update, so the state sees the new time. The result is true when
    // this update stopped the state; the fade-out test ends its loop on it.
    bool Step(AnimationState& state, double seconds)
    {
        gNow += seconds;
        return state.UpdateAnimationState(gNow, target());
    }
    // Creates the object on first use and returns the same transform afterwards, so successive
    // steps of a test update against one target and tests that never step create none.
    Tovix::Component& target()
    {
        if (m_Target == nullptr)
            m_Target = &NewObject("Target").GetTransform();
        return *m_Target;
    }
    // Returns the event names in delivery order. Tests clear `delivered` between steps, so that a
    // check sees just the events of the last step.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Delivered& d : delivered)
            names.push_back(d.name);
        return names;
    }

private:
    Transform* m_Target = nullptr;
};
} // namespace

// Modes are plain numbers here, so that values outside the known set can be tried too. The rows
// show mode 2 wrapping, mode 4 bouncing, modes 1 and 8 clamping to the range, and modes 0 and 3
// returning the time unchanged.
TEST(WrapTime, Rows)
{
    struct Row
    {
        float time, start, end;
        int mode;
        float expected;
    };
    // Wrapping works relative to the start. For 2.25 in (1, 2) mode 2, 1.25 past the start leaves
    // 0.25, giving 1.25. A bounce repeats after twice the length: 3.75 in (1, 2) mode 4 is 2.75
    // past the start, which leaves 0.75 and gives 1.75.
    const Row rows[] = {
        {1.0f, 0, 1, 2, 0.0f},     {1.0f, 0, 1, 4, 1.0f},     {2.5f, 0, 1, 4, 0.5f},     {-0.25f, 0, 1, 2, 0.75f},
        {0.5f, 0, 1, 1, 0.5f},     {0.5f, 0, 1, 2, 0.5f},     {0.5f, 0, 1, 4, 0.5f},     {0.5f, 0, 1, 8, 0.5f},
        {3.0f, 0, 2, 1, 2.0f},     {-1.0f, 0, 2, 8, 0.0f},    {5.0f, 0, 2, 0, 5.0f},     {5.0f, 0, 2, 3, 5.0f},
        {1.5f, 1, 2, 2, 1.5f},     {2.25f, 1, 2, 2, 1.25f},   {3.75f, 1, 2, 4, 1.75f},   {3.25f, 1, 2, 4, 1.25f},
        // A range of length 0 (one key) gives its start, never a division by zero.
        {2.0f, 1, 1, 2, 1.0f},     {-3.0f, 1, 1, 4, 1.0f},
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(row.expected, WrapTime(row.time, {row.start, row.end}, row.mode))
            << row.time << " in (" << row.start << ", " << row.end << ") mode " << row.mode;
}

TEST_F(States, OnceClipFadesOutFromItsFadeStartAndStopsWhenTheWeightCrossesZero)
{
    AnimationClip& clip = NewClip("Once", 2.0f);
    auto state = Playing(clip, AnimationState::kOnce);
    // A fade of 0.3 s on a clip of 2.0 s has to begin at 1.7 to end with the clip.
    state->SetupFadeout(0.3f);
    float weightBefore = 1.0f;
    bool stopped = false;
    double stopTime = 0.0;
    // Thirty steps reach 3.0 s, well past the clip's end, so a state that fails to stop ends the
    // loop and fails the check on `stopped` instead of hanging the test.
    for (int i = 1; i <= 30 && !stopped; ++i)
    {
        stopped = Step(*state, 0.1);
        const double t = i * 0.1;
        // The fade starts as the time passes 1.7 (rounding decides between 1.7 and 1.8).
        if (t < 1.65)
        {
            EXPECT_FLOAT_EQ(1.0f, state->GetWeight()) << "no fade before 1.7, at " << t;
        }
        else if (t > 1.75 && !stopped)
        {
            // The weight must fall strictly from one step to the next. The stopping step is left
            // out here because its weight is checked exactly after the loop.
            EXPECT_LT(state->GetWeight(), weightBefore) << "fading at " << t;
        }
        weightBefore = state->GetWeight();
        stopTime = t;
    }
    EXPECT_TRUE(stopped);
    // 0.3 s of fade from 1.7 end at 2.0; rounding may let the weight cross 0 one step early.
    EXPECT_GE(stopTime, 1.9 - 1e-6);
    EXPECT_LE(stopTime, 2.0 + 1e-6);
    EXPECT_FALSE(state->GetEnabled());
    // The weight is the 0 that the fade reached. A direct Stop() behaves differently: it leaves
    // the weight as it was.
    EXPECT_FLOAT_EQ(0.0f, state->GetWeight());
    EXPECT_EQ(0.0, state->GetTime()) << "stopping rewinds";
}

TEST_F(States, ShortFadesReachTheirTargetInTheNextUpdateAndFasterFadesAreKept)
{
    AnimationClip& clip = NewClip("Loop", 1.0f);
    auto state = Playing(clip, AnimationState::kLoop);
    state->SetWeightTargetImmediate(0.25f, false);
    state->SetWeightTarget(1.0f, 0.0005f, false);
    // The speed is the distance to go, 1.0 - 0.25 = 0.75, times 100000. Dividing by the requested
    // 0.0005 s would give 1500 instead, so very short fades do not use their own length.
    EXPECT_FLOAT_EQ(0.75f * 100000.0f, state->GetFadeSpeed());
    // At 75000 per second a step of 0.01 s would add 750, so the weight has to be cut off at the
    // target to land on exactly 1.
    Step(*state, 0.01);
    EXPECT_FLOAT_EQ(1.0f, state->GetWeight());
    EXPECT_FALSE(state->HasFlag(AnimationState::kFading));

    state->SetWeightTargetImmediate(0.0f, false);
    // From 0 to 1 in 0.1 s is a rate of 10. The next call asks for a rate of 1 towards the same
    // target and must not slow the fade down.
    state->SetWeightTarget(1.0f, 0.1f, false);
    const float fast = state->GetFadeSpeed();
    state->SetWeightTarget(1.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(fast, state->GetFadeSpeed()) << "a longer fade to the same target keeps the faster one";
    // No step has run since the reset, so the weight is still 0: a distance of 0.5 over 1 s gives
    // the rate 0.5, although it is slower than the one before.
    state->SetWeightTarget(0.5f, 1.0f, false);
    EXPECT_FLOAT_EQ(0.5f, state->GetFadeSpeed()) << "another target takes the new rate";
}

TEST_F(States, AReceiverThatStopsTheSpeedHoldsTheStateAtTheEventAndResumingDoesNotRefireIt)
{
    AnimationClip& clip = NewClip("Clip", 2.0f);
    AddEvent(clip, 0.5f, "Hold");
    AddEvent(clip, 1.0f, "Next");
    auto state = Playing(clip, AnimationState::kOnce);
    onEvent = [](AnimationState& s) {
        if (s.GetSpeed() != 0.0f)
            s.SetSpeed(0.0f);
    };
    // Without the receiver this step would end at 0.7. As the speed drops to 0 during the event at
    // 0.5, the state must stay at the event's time.
    Step(*state, 0.7);
    ASSERT_EQ((std::vector<std::string>{"Hold"}), Names());
    EXPECT_FLOAT_EQ(0.5f, state->GetWrappedTime());
    EXPECT_NEAR(0.5, state->GetTime(), 1e-6);
    EXPECT_EQ(unsigned(AnimationState::kEventCursorMask), state->GetEventCursor());
    Step(*state, 0.3);
    EXPECT_EQ(1u, delivered.size()) << "held: nothing moves";

    // The receiver goes away first, or it would stop the state again at "Next".
    onEvent = nullptr;
    state->SetSpeed(1.0f);
    // From 0.5 to 0.8, a stretch with no further event in it: a second "Hold" could only come from
    // the start of the window. The following step goes to 1.1 and passes "Next" at 1.0.
    Step(*state, 0.3);
    EXPECT_EQ((std::vector<std::string>{"Hold"}), Names()) << "the held event is not fired again";
    Step(*state, 0.3);
    EXPECT_EQ((std::vector<std::string>{"Hold", "Next"}), Names());
}

TEST_F(States, ALoopFiresTheEndEventThenTheStartEventWhenItWrapsInOneUpdate)
{
    AnimationClip& clip = NewClip("Loop", 1.0f);
    AddEvent(clip, 0.0f, "Start");
    AddEvent(clip, 1.0f, "End");
    auto state = Playing(clip, AnimationState::kLoop);
    Step(*state, 0.5);
    ASSERT_EQ((std::vector<std::string>{"Start"}), Names()) << "the first window includes time 0";
    delivered.clear();
    // From 0.5 to 1.25: the state runs to the end at 1.0, wraps, and goes on from 0 to 0.25. The
    // events come in that order, which is why "End" precedes "Start".
    Step(*state, 0.75);
    EXPECT_EQ((std::vector<std::string>{"End", "Start"}), Names());
    EXPECT_NEAR(0.25f, state->GetWrappedTime(), 1e-5);
}

TEST_F(States, APingPongBounceAtTheEndFiresTheEndEventOnce)
{
    AnimationClip& clip = NewClip("PingPong", 1.0f);
    AddEvent(clip, 0.5f, "Middle");
    AddEvent(clip, 1.0f, "End");
    auto state = Playing(clip, AnimationState::kPingPong);
    Step(*state, 0.75);
    ASSERT_EQ((std::vector<std::string>{"Middle"}), Names());
    delivered.clear();
    Step(*state, 0.5); // to 1.25: bounced, now at 0.75 going back
    EXPECT_EQ((std::vector<std::string>{"End"}), Names());
    EXPECT_NEAR(0.75f, state->GetWrappedTime(), 1e-5);
    delivered.clear();
    // From 1.25 to 1.75, which is a position going from 0.75 down to 0.25. Events fire on the way
    // back as well.
    Step(*state, 0.5); // back past the middle
    EXPECT_EQ((std::vector<std::string>{"Middle"}), Names());
}

TEST_F(States, AStepOverSeveralCyclesFiresToTheEndOnceAndThenToTheNewPosition)
{
    AnimationClip& clip = NewClip("Loop", 1.0f);
    AddEvent(clip, 0.25f, "A");
    AddEvent(clip, 0.75f, "B");
    auto state = Playing(clip, AnimationState::kLoop);
    Step(*state, 0.5);
    ASSERT_EQ((std::vector<std::string>{"A"}), Names());
    delivered.clear();
    // Playing out the whole way from 0.5 to 3.5 would give six events, B A B A B A. The update
    // fires from the old position to the end, then from the start to the new position 0.5, and
    // leaves out the full cycles between.
    Step(*state, 3.0); // to 3.5: three wraps in one update
    EXPECT_EQ((std::vector<std::string>{"B", "A"}), Names());
}

TEST_F(States, StoppedStatesKeepTheirWeightAndClonesStoppedWhilePlayingAreMarkedForCleanup)
{
    AnimationClip& clip = NewClip("Clip");
    auto state = Playing(clip, AnimationState::kLoop);
    state->SetWeight(0.4f);
    state->SetTime(0.5f);
    state->Stop();
    EXPECT_FALSE(state->GetEnabled());
    EXPECT_FLOAT_EQ(0.4f, state->GetWeight());
    EXPECT_EQ(0.0, state->GetTime());
    EXPECT_FALSE(state->IsCleanupPending());

    auto clone = Playing(clip, AnimationState::kLoop);
    // The flag alone makes the difference from the state above, which was stopped while playing
    // too and is not marked.
    clone->SetFlag(AnimationState::kAutoCleanup, true);
    clone->Stop();
    EXPECT_TRUE(clone->IsCleanupPending());
}

TEST_F(States, UnknownWrapModesAdvanceUnwrappedAndLogEveryStep)
{
    AnimationClip& clip = NewClip("Clip");
    auto state = Playing(clip, 3);
    LogMessageCapture log;
    Step(*state, 1.5);
    // The time comes back as it went in, like the rows for modes 0 and 3 in the WrapTime test.
    EXPECT_FLOAT_EQ(1.5f, state->GetWrappedTime());
    EXPECT_TRUE(log.Contains("Unknown wrapMode"));
}

TEST_F(States, MixingTransformRows)
{
    Tovix::GameObject& root = NewObject("Root");
    Tovix::GameObject& arm = NewObject("Arm", &root.GetTransform());
    Tovix::GameObject& hand = NewObject("Hand", &arm.GetTransform());
    Tovix::GameObject& leg = NewObject("Leg", &root.GetTransform());
    AnimationClip& clip = NewClip("Clip");
    auto state = Playing(clip, AnimationState::kLoop);
    // Setting up the state may leave dirty bits. They are cleared so that the exact comparison
    // below sees just what AddMixingTransform sets.
    state->ClearDirtyMask();
    EXPECT_TRUE(state->ShouldMixTransform(leg.GetTransform())) << "no mixing transforms: every transform mixes";

    state->AddMixingTransform(arm.GetTransform(), true);
    EXPECT_EQ(AnimationState::kRebuild, state->GetDirtyMask());
    state->AddMixingTransform(arm.GetTransform(), false);
    EXPECT_TRUE(state->GetMixingTransforms().begin()->second) << "the first recursive flag stays";
    EXPECT_TRUE(state->ShouldMixTransform(arm.GetTransform()));
    EXPECT_TRUE(state->ShouldMixTransform(hand.GetTransform())) << "recursive: descendants mix";
    EXPECT_FALSE(state->ShouldMixTransform(leg.GetTransform()));
    // Matching goes down from a mixing transform and not up, so the parent of "Arm" stays out.
    EXPECT_FALSE(state->ShouldMixTransform(root.GetTransform()));

    state->AddMixingTransform(leg.GetTransform(), false);
    EXPECT_TRUE(state->ShouldMixTransform(leg.GetTransform()));
    // "Leg" is still in the list. That matters for the next check, since an empty list would let
    // "Hand" mix again.
    state->RemoveMixingTransform(arm.GetTransform());
    EXPECT_FALSE(state->ShouldMixTransform(hand.GetTransform()));

    state->ClearDirtyMask();
    LogMessageCapture log;
    // "Hand" was mixed through the recursive entry of its parent and had no entry of its own, so
    // there is nothing to remove.
    state->RemoveMixingTransform(hand.GetTransform());
    EXPECT_TRUE(log.Contains("RemoveMixingTransform couldn't find transform 'Hand' in a list of mixing transforms. You "
                             "can only remove transforms that have been added through AddMixingTransform"));
    EXPECT_EQ(AnimationState::kRebuild, state->GetDirtyMask()) << "the rebuild flag is set anyway";
}

TEST_F(States, ScriptFacingValues)
{
    AnimationClip& clip = NewClip("Clip", 2.0f);
    auto state = Playing(clip, AnimationState::kLoop);
    state->SetNormalizedTime(0.5f);
    EXPECT_FLOAT_EQ(1.0f, float(state->GetTime()));
    // Normalized speed counts clip lengths per second: 1 on a clip of 2 s is a speed of 2.
    state->SetNormalizedSpeed(1.0f);
    EXPECT_FLOAT_EQ(2.0f, state->GetSpeed());
    EXPECT_FLOAT_EQ(2.0f, state->GetEffectiveSpeed());
    EXPECT_FLOAT_EQ(2.0f, state->GetLength());
    state->ClearDirtyMask();
    state->SetLayer(3);
    EXPECT_EQ(AnimationState::kResort, state->GetDirtyMask());
}

TEST_F(States, ADestroyedClipLeavesItsStatesWithoutAClip)
{
    AnimationClip& clip = NewClip("Clip");
    auto state = Playing(clip, AnimationState::kLoop);
    state->ClearDirtyMask();
    // The test still holds the state while its clip is destroyed. The state must drop its pointer
    // and its event flag, and ask for a rebuild.
    DestroySingleObject(&clip);
    EXPECT_EQ(nullptr, state->GetClip());
    EXPECT_FALSE(state->HasFlag(AnimationState::kHasEvents));
    EXPECT_EQ(AnimationState::kRebuild, state->GetDirtyMask());
    Step(*state, 0.5);
    EXPECT_FLOAT_EQ(0.5f, float(state->GetTime())) << "time keeps playing";
}
