// The legacy Animation component: its commands with their messages, layer
// weighting, the blends, queued plays, the change of blend past 32 states,
// the awake modes that play the default clip, culling and deactivation; an
// OnDisable run by an active-flag curve that changes the clip mid-sample.
#include "Runtime/Animation/Tests/LegacyAnimationFixture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationSampling.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GameCode/Tests/BareBehaviour.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Support/LogMessageCapture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

using namespace LegacyAnimationTest;

namespace
{
// Adds nothing of its own to LegacyTest; it only groups the tests below under one suite name.
class Component : public LegacyTest
{
};

// The clip name is written out in both places where the message repeats it, so this text fits only
// the calls that ask for "Walk".
const char* const kNotFoundWalk =
    "The animation state Walk could not be played because it couldn't be found!\nPlease attach an animation clip "
    "with the name 'Walk' or call this function only for existing animations.";

// Being linked and playing are separate things, so the tests check both. A component told to play
// stays unlinked while culling holds it back, and a deactivated one stays linked although nothing
// plays.
bool Linked(Animation& animation)
{
    return animation.GetManagerNode().IsInList();
}
} // namespace

// One component goes through all the blocks, so their order matters: the first needs it to have no
// default clip, and a later one sets a clip that is not in its list. Each block opens its own
// capture, so that its counts cover that block alone.
TEST_F(Component, CommandMessages)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& run = NewClip("Run");
    Animation& animation = AddAnimation(go, {&run});
    {
        LogMessageCapture log;
        // Having no default clip is an ordinary case and returns false without a word. A default
        // clip missing from the list, tried further down, also returns false but leaves a log
        // line.
        EXPECT_FALSE(animation.Play(Animation::kStopSameLayer)) << "no default clip";
        EXPECT_TRUE(log.Empty());
    }
    {
        LogMessageCapture log;
        EXPECT_TRUE(animation.Play("Walk", Animation::kStopSameLayer)) << "true even when nothing plays";
        EXPECT_TRUE(log.Contains(kNotFoundWalk, kLogTypeError));
        EXPECT_FALSE(animation.IsPlaying());
    }
    {
        LogMessageCapture log;
        // Three commands and three messages: each call reports the missing name once. The queueing
        // call also has no state to hand back, so it returns null.
        EXPECT_EQ(nullptr, animation.QueueCrossFade("Walk", 0.0f, 0, 0));
        animation.Blend("Walk", 1.0f, 0.3f);
        animation.CrossFade("Walk", 0.3f, 0);
        EXPECT_EQ(3, log.CountContaining(kNotFoundWalk));
    }
    {
        AnimationClip& other = NewClip("Other");
        Tovix::GameObject& go2 = NewObject("Other");
        Animation& foreign = AddAnimation(go2, {&other});
        LogMessageCapture log;
        // These overloads take a state instead of a name, so the lookup by name cannot refuse
        // them. The component has to notice that the state belongs to another one, and it must
        // leave that state disabled.
        animation.CrossFade(*foreign.GetState("Other"), 0.0f, 0, true);
        animation.Blend(*foreign.GetState("Other"), 1.0f, 0.0f);
        EXPECT_EQ(2, log.CountContaining("The animation state Other could not be played because it is not attached to "
                                         "the animation component!\nYou have to provide an animation state that is "
                                         "attached to the same animation component."));
        EXPECT_FALSE(foreign.GetState("Other")->GetEnabled());
    }
    {
        AnimationClip& elsewhere = NewClip("Elsewhere");
        // The default clip is set without being added to the list, which still holds only Run.
        // Play goes by the list, so it finds nothing to start.
        animation.SetClip(&elsewhere);
        LogMessageCapture log;
        EXPECT_FALSE(animation.Play(Animation::kStopSameLayer));
        EXPECT_TRUE(log.Contains("Default clip could not be found in attached animations list.", kLogTypeLog));
    }
    {
        AnimationClip& generic = NewClip("Generic");
        // The type is changed before the capture opens, so the warning counted below comes from
        // AddClip. The clip is then refused and the count stays at the one clip given at the
        // start.
        generic.SetAnimationType(AnimationClip::kGeneric);
        LogMessageCapture log;
        animation.AddClip(generic);
        EXPECT_TRUE(log.Contains("The AnimationClip 'Generic' used by the Animation component 'Actor' must be marked "
                                 "as Legacy.",
                                 kLogTypeWarning));
        EXPECT_EQ(1, animation.GetClipCount()) << "AddClip changes nothing";
    }
}

TEST_F(Component, AnEmptyClipListHasNoStatesAndNeverLinks)
{
    Tovix::GameObject& go = NewObject("Actor");
    Animation& animation = AddAnimation(go, {});
    EXPECT_EQ(0, animation.GetAnimationStateCount());
    EXPECT_FALSE(Linked(animation));
    EXPECT_FALSE(animation.Play(Animation::kStopSameLayer));
}

TEST_F(Component, PlayStopRewindAndLookups)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& run = NewClip("Run", 2.0f);
    AnimationClip& jump = NewClip("Jump", 1.0f);
    Animation& animation = AddAnimation(go, {&run, &jump});
    // This has to come before any Play, because playing makes the states. The list is read through
    // the getter that does not build them, so the check cannot create what it looks for.
    animation.Rewind("Run");
    EXPECT_TRUE(animation.GetAnimationStatesNoBuild().empty()) << "Rewind by name builds nothing";

    animation.SetClip(&run);
    EXPECT_TRUE(animation.Play(Animation::kStopSameLayer));
    EXPECT_TRUE(Linked(animation));
    EXPECT_TRUE(animation.IsPlaying("Run"));
    EXPECT_FALSE(animation.IsPlaying("Jump"));
    // Lookup by name and lookup by clip must reach the same state object, not two states for one
    // clip.
    EXPECT_EQ(animation.GetState("Run"), animation.GetState(&run));
    EXPECT_TRUE(animation.Play("Jump", Animation::kStopSameLayer));
    EXPECT_FALSE(animation.IsPlaying("Run")) << "play mode 0 stops the same layer";
    EXPECT_TRUE(animation.IsPlayingLayer(0));
    EXPECT_FALSE(animation.IsPlayingLayer(1));

    // The fixture's plain clip puts x at 0.5 after 0.5 s, so the position shows how far the state
    // has really played.
    Advance(animation, 0.5);
    EXPECT_FLOAT_EQ(0.5f, PositionX(go));
    animation.Rewind();
    EXPECT_EQ(0.0, animation.GetState("Jump")->GetTime());
    animation.Stop("Jump");
    EXPECT_FALSE(animation.IsPlaying());

    // Layers given as 2, 1, 2 come back as 1, 2: the list is kept sorted and a repeated layer is
    // entered once.
    animation.SyncLayer(2);
    animation.SyncLayer(1);
    animation.SyncLayer(2);
    EXPECT_EQ((std::vector<int>{1, 2}), animation.GetSyncedLayers());
}

TEST_F(Component, TwoHalfWeightsOnOneLayerShareTheValueAndALayerAboveTakesItsShareFirst)
{
    Tovix::GameObject& go = NewObject("Actor");
    // Both keys of each clip hold the same value, so x depends on the weights alone and not on the
    // time that was sampled.
    AnimationClip& a = NewPositionClip("A", {{0, 2}, {1, 2}});
    AnimationClip& b = NewPositionClip("B", {{0, 4}, {1, 4}});
    Animation& animation = AddAnimation(go, {&a, &b});
    animation.Blend("A", 0.3f, 0.0f);
    animation.Blend("B", 0.3f, 0.0f);
    Advance(animation, 0.1);
    EXPECT_FLOAT_EQ(3.0f, PositionX(go)) << "0.3 and 0.3 normalise to 0.5 and 0.5";

    // B now takes its 0.5 first and A gets the half that is left: 4 * 0.5 + 2 * 0.5 = 3. On one
    // shared layer the weights 0.5 and 1 would normalise to (4 * 0.5 + 2 * 1) / 1.5, about 2.67,
    // so the 3 here does prove the layering.
    animation.GetState("B")->SetLayer(1);
    animation.GetState("B")->SetWeight(0.5f);
    animation.GetState("A")->SetWeight(1.0f);
    Advance(animation, 0.1);
    EXPECT_FLOAT_EQ(3.0f, PositionX(go)) << "layer 1 at 0.5 over layer 0: 0.5 each";
    animation.GetState("B")->SetWeight(1.0f);
    Advance(animation, 0.1);
    EXPECT_FLOAT_EQ(4.0f, PositionX(go)) << "layer 1 at 1 leaves nothing below";

    // The limit itself is excluded. If B still counted at this weight, x would be 4 * 0.0001 + 2 *
    // 0.9999 = 2.0002, which is far enough from 2 for the comparison to fail.
    animation.GetState("B")->SetWeight(0.0001f);
    animation.GetState("A")->SetWeight(1.0f);
    Advance(animation, 0.1);
    EXPECT_FLOAT_EQ(2.0f, PositionX(go)) << "a weight of exactly 0.0001 does not contribute";
}

TEST_F(Component, RotationBlends)
{
    Tovix::GameObject& go = NewObject("Actor");
    // A unit quaternion, since 0.36 + 0.64 = 1. Its negative stands for the same rotation, yet a
    // plain sum of the two at equal weight is zero, so the blend has to bring them to one sign
    // before adding.
    const Quaternionf q(0.0f, 0.6f, 0.0f, 0.8f);
    AnimationClip& plus = NewRotationClip("Plus", q);
    AnimationClip& minus = NewRotationClip("Minus", Quaternionf(-q.x, -q.y, -q.z, -q.w));
    Animation& animation = AddAnimation(go, {&plus, &minus});
    animation.Blend("Plus", 1.0f, 0.0f);
    animation.Blend("Minus", 1.0f, 0.0f);
    Advance(animation, 0.1);
    const Quaternionf r = go.GetTransform().GetLocalRotation();
    EXPECT_NEAR(0.6f, r.y, 1e-6f) << "q and -q give q";
    EXPECT_NEAR(0.8f, r.w, 1e-6f);

    AnimationClip& zero = NewRotationClip("Zero", Quaternionf(0, 0, 0, 0));
    Tovix::GameObject& go2 = NewObject("Zero");
    // The object starts away from the identity. An identity found afterwards must therefore have
    // been written by the blend and cannot be a rotation left untouched.
    go2.GetTransform().SetLocalRotation(q);
    Animation& degenerate = AddAnimation(go2, {&zero});
    degenerate.Play("Zero", 0);
    Advance(degenerate, 0.1);
    const Quaternionf identity = go2.GetTransform().GetLocalRotation();
    EXPECT_EQ(1.0f, identity.w) << "a sum below 1e-5 writes the identity";
    EXPECT_EQ(0.0f, identity.x);
}

TEST_F(Component, AnAdditiveStateAddsItsOffsetFromTheFirstKeyScaledByItsWeight)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& base = NewPositionClip("Base", {{0, 5}, {1, 5}});
    // The first key, 1, is the reference for the additive offset. At 0.75 the curve holds 3, so
    // the offset is 3 - 1 = 2, and a weight of 0.5 adds 1 to the 5 of the base.
    AnimationClip& offset = NewPositionClip("Offset", {{0, 1}, {0.5f, 3}, {1, 3}});
    Animation& animation = AddAnimation(go, {&base, &offset});
    animation.Play("Base", 0);
    animation.GetState("Offset")->SetBlendMode(AnimationState::kAdditive);
    animation.GetState("Offset")->SetLayer(1);
    animation.Blend("Offset", 0.5f, 0.0f);
    Advance(animation, 0.01);
    // The time is set by hand and sampled directly, so the state is known to stand on the flat
    // part of the curve between 0.5 and 1.
    animation.GetState("Offset")->SetTime(0.75f);
    animation.Sample();
    EXPECT_FLOAT_EQ(6.0f, PositionX(go)) << "offset (2, 0, 0) at 0.5 adds (1, 0, 0)";

    // The state stays enabled with its weight and layer, and only the mode changes. Taken as an
    // ordinary blend on layer 1 it would give 3 * 0.5 + 5 * 0.5 = 4, so a plain 5 shows that it
    // was left out.
    animation.GetState("Offset")->SetBlendMode(2);
    animation.Sample();
    EXPECT_FLOAT_EQ(5.0f, PositionX(go)) << "another blend mode takes part in neither blend";
}

TEST_F(Component, AOnceClipThatStopsAloneWritesItsLastFrame)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& once = NewPositionClip("Once", {{0, 0}, {1, 7}});
    once.SetWrapMode(AnimationState::kOnce);
    Animation& animation = AddAnimation(go, {&once});
    animation.Play("Once", 0);
    Advance(animation, 0.5);
    // This step goes from 0.5 to 1.25, past the end at 1, and no update lands on the last key. The
    // state stops within the step with nothing else playing, so without a final write x would keep
    // its value from 0.5.
    Advance(animation, 0.75);
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_FLOAT_EQ(7.0f, PositionX(go));
}

TEST_F(Component, AQueuedPlayStartsWhenTheLongestRemainingTimeOnItsLayerIsWithinItsFade)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& first = NewClip("First", 1.0f);
    // Playing once gives the state an end, and so a remaining time that can shrink to the length
    // of the fade.
    first.SetWrapMode(AnimationState::kOnce);
    AnimationClip& second = NewClip("Second", 1.0f);
    Animation& animation = AddAnimation(go, {&first, &second});
    animation.Play("First", 0);
    // The queued play is a state of its own, made from Second and named after it. GetParentName
    // keeps the link to the original, which is how a question about "Second" also finds the clone.
    AnimationState* clone = animation.QueueCrossFade("Second", 0.3f, Animation::kCompleteOthers, 0);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("Second - Queued Clone", clone->GetName());
    EXPECT_EQ("Second", clone->GetParentName());
    Advance(animation, 0.6);
    EXPECT_FALSE(clone->GetEnabled()) << "0.4 s remain";
    Advance(animation, 0.1);
    EXPECT_TRUE(clone->GetEnabled()) << "0.3 s remain";
    EXPECT_TRUE(animation.IsPlaying("Second")) << "an enabled clone counts for its parent name";
}

TEST_F(Component, AQueuedPlayBehindALoopNeverStartsAndACrossFadeDropsIt)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& loop = NewClip("Loop", 1.0f);
    loop.SetWrapMode(AnimationState::kLoop);
    AnimationClip& next = NewClip("Next", 1.0f);
    Animation& animation = AddAnimation(go, {&loop, &next});
    animation.Play("Loop", 0);
    // The fade is 0, so the clone waits for a remaining time of nothing. A looping state has no
    // end to count down to: the ten updates cover 5 s, five lengths of the clip, and the entry is
    // still waiting.
    animation.QueueCrossFade("Next", 0.0f, Animation::kCompleteOthers, 0);
    for (int i = 0; i < 10; ++i)
        Advance(animation, 0.5);
    EXPECT_EQ(1u, animation.GetQueuedAnimations().size());
    // The queue is emptied at once, but the clone's state goes only in the next update. That is
    // why the states are counted after one more Advance: Loop and Next remain.
    animation.CrossFade("Next", 0.0f, 0);
    EXPECT_TRUE(animation.GetQueuedAnimations().empty());
    Advance(animation, 0.1);
    EXPECT_EQ(2, animation.GetAnimationStateCount()) << "the dropped clone is deleted at the next update";
}

TEST_F(Component, QueuedPlaysThatAStopEmptiesFromTheQueueDoNotPileUp)
{
    // Each row empties the queue by another route. All of them must also get rid of the waiting
    // clone's state, not just of its queue entry.
    struct Row
    {
        const char* what;
        std::function<void(Animation&)> empty;
    } rows[] = {
        {"Stop", [](Animation& a) { a.Stop(); }},
        {"Stop by name", [](Animation& a) { a.Stop("Loop"); }},
        {"Deactivate", [](Animation& a) { a.Deactivate(kNormalDeactivate); }},
    };
    for (const Row& row : rows)
    {
        Tovix::GameObject& go = NewObject("Actor");
        AnimationClip& loop = NewClip("Loop", 1.0f);
        loop.SetWrapMode(AnimationState::kLoop);
        Animation& animation = AddAnimation(go, {&loop});
        // Keeps the highest count seen over all frames. A clone left behind in each frame would
        // push it towards 1000, while a correct run never shows more than the Loop state itself.
        int most = 0;
        for (int frame = 0; frame < 1000; ++frame)
        {
            // The row's action stopped the clip in the frame before, so it is started again here.
            // Looping keeps the queued play waiting, so the clone can leave only through that
            // action.
            animation.Play("Loop", 0);
            ASSERT_NE(nullptr, animation.QueueCrossFade("Loop", 0.0f, Animation::kCompleteOthers, 0)) << row.what;
            row.empty(animation);
            EXPECT_TRUE(animation.GetQueuedAnimations().empty()) << row.what;
            Advance(animation, 1.0 / 60.0);
            most = std::max(most, animation.GetAnimationStateCount());
        }
        EXPECT_EQ(1, most) << row.what << ": each waiting clone goes at the next update";
    }
}

TEST_F(Component, AReceiverThatRemovesOrReplacesTheClipItHandlesEndsItsStatesEvents)
{
    // Each change runs inside the event handler, while the component is still walking its states.
    // The flag replaced says whether a state named Walk is expected afterwards: a new one after
    // AddClip, none after a removal.
    struct Row
    {
        const char* what;
        std::function<void(Animation&, AnimationClip& walk, AnimationClip& other)> change;
        bool replaced;
    } rows[] = {
        {"remove by name", [](Animation& a, AnimationClip&, AnimationClip&) { a.RemoveClip("Walk"); }, false},
        {"remove the clip", [](Animation& a, AnimationClip& walk, AnimationClip&) { a.RemoveClip(walk); }, false},
        {"replace", [](Animation& a, AnimationClip&, AnimationClip& other) { a.AddClip(other, "Walk", INT_MIN, INT_MAX, false); },
         true},
    };
    for (const Row& row : rows)
    {
        // The record of deliveries is shared by the rows, so without this the counts of one row
        // would include those of the row before.
        delivered.clear();
        Tovix::GameObject& go = NewObject("Actor");
        AnimationClip& walk = NewClip("Walk", 1.0f);
        // Two events at the same time mean that one step passes both. When the first handler has
        // taken the clip away, the second event is still due, and it must not be delivered from a
        // state that is gone.
        AddEvent(walk, 0.5f, "First");
        AddEvent(walk, 0.5f, "Second");
        AnimationClip& idle = NewClip("Idle", 1.0f);
        AddEvent(idle, 0.5f, "Idle");
        idle.SetWrapMode(AnimationState::kLoop);
        AnimationClip& other = NewClip("Other", 1.0f);
        Animation& animation = AddAnimation(go, {&walk, &idle});
        animation.Blend("Walk", 1.0f, 0.0f);
        animation.Blend("Idle", 1.0f, 0.0f);
        Advance(animation, 0.1); // sorted: "Walk" is walked before "Idle"
        onEvent = [&](AnimationState& state) {
            if (state.GetName() == "Walk")
                row.change(animation, walk, other);
        };
        // Goes from 0.1 to 0.6 and so crosses the events at 0.5 of both clips in one update.
        Advance(animation, 0.5);
        // The handler holds references to this row's locals, so it is taken off before they go out
        // of scope.
        onEvent = nullptr;
        // The two events at 0.5 come in either order; the one handled first is the only one.
        ASSERT_EQ(2u, delivered.size()) << row.what << ": one delivery, and the walk goes on to the next state";
        EXPECT_TRUE(delivered[0].name == "First" || delivered[0].name == "Second") << row.what;
        EXPECT_EQ("Idle", delivered[1].name) << row.what;

        AnimationState* now = animation.GetState("Walk");
        // The replacement has the old name but its own clip and starts disabled: a state that was
        // playing does not hand its playing on to the one that takes its place.
        if (row.replaced)
        {
            ASSERT_NE(nullptr, now) << row.what;
            EXPECT_NE(&walk, now->GetClip()) << row.what;
            EXPECT_FALSE(now->GetEnabled()) << row.what;
            EXPECT_EQ(2, animation.GetAnimationStateCount()) << row.what;
        }
        else
        {
            EXPECT_EQ(nullptr, now) << row.what;
            EXPECT_EQ(1, animation.GetAnimationStateCount()) << row.what;
        }
        // One more second of updates runs over the changed list of states, so that trouble left by
        // the change shows up after the event as well.
        for (int i = 0; i < 4; ++i)
            Advance(animation, 0.25);
        EXPECT_TRUE(animation.IsPlaying("Idle")) << row.what;
    }
}

TEST_F(Component, BelowThirtyTwoStatesTheOptimizedBlendRunsAndPastItTheGenericOneWithTheSameResult)
{
    for (int n = 1; n <= 40; ++n)
    {
        Tovix::GameObject& go = NewObject("Actor");
        std::vector<AnimationClip*> clips;
        for (int i = 0; i < n; ++i)
        {
            // Every clip holds its own constant, a multiple of 0.37, so a state that is skipped or
            // weighted wrongly moves the result.
            const float x = float(i + 1) * 0.37f;
            // Counting from 100 keeps the numbers at three digits, so the names sort in the same
            // order as the numbers.
            clips.push_back(&NewPositionClip(("S" + std::to_string(100 + i)).c_str(), {{0, x}, {1, x}}));
        }
        // Idle is added but not blended, and by name it sorts after every S clip. At n = 32 it is
        // the state left over after the 32nd contributing one, which is why the generic blend is
        // expected from there on.
        clips.push_back(&NewClip("Idle"));
        Animation& animation = AddAnimation(go, clips);
        double sum = 0.0, weighted = 0.0;
        for (int i = 0; i < n; ++i)
        {
            // The weights run from 0.01 to 0.13 and repeat every seven states. Their sum is not 1,
            // so the expected x is the weighted mean: for n = 2 it is (0.01 * 0.37 + 0.03 * 0.74)
            // / 0.04 = 0.6475.
            const float w = 0.01f + 0.02f * float(i % 7);
            animation.Blend("S" + std::to_string(100 + i), w, 0.0f);
            sum += w;
            weighted += w * double(i + 1) * 0.37;
        }
        Advance(animation, 0.01);
        EXPECT_EQ(n < 32 ? 1 : 2, animation.GetLastBlendKind()) << n << " states";
        // The tolerance grows with the expected value once that is above 1, as float rounding
        // does, and stays at 1e-6 below it.
        EXPECT_NEAR(weighted / sum, PositionX(go), 1e-6 * std::max(1.0, weighted / sum)) << n << " states";
    }
}

TEST_F(Component, ThirtyTwoContributingStatesWithMoreLeftUseTheGenericBlend)
{
    Tovix::GameObject& go = NewObject("Actor");
    std::vector<AnimationClip*> clips;
    // All the clips hold the same value, because this test asks only which blend ran and not what
    // it gives.
    for (int i = 0; i < 33; ++i)
        clips.push_back(&NewPositionClip(("S" + std::to_string(100 + i)).c_str(), {{0, 1}, {1, 1}}));
    Animation& animation = AddAnimation(go, clips);
    // Names sort descending: S100 comes last and stays out.
    for (int i = 1; i <= 32; ++i)
        animation.Blend("S" + std::to_string(100 + i), 1.0f, 0.0f);
    Advance(animation, 0.01);
    EXPECT_EQ(2, animation.GetLastBlendKind()) << "the 32nd is not the last state";
}

TEST_F(Component, AwakeModesThatPlayTheDefaultClip)
{
    struct Row
    {
        AwakeFromLoadMode mode;
        bool playAutomatically;
        bool active;
        bool plays;
    };
    // The first rows vary the mode with both conditions met. The last two take a mode that does
    // play and drop one condition each, so either condition alone must be enough to hold the clip
    // back.
    const Row rows[] = {{kDidLoadFromDisk, true, true, true},
                        {kDidLoadThreadedAndIntegrated, true, true, true},
                        {kInstantiateOrCreateFromCodeAwakeFromLoad, true, true, true},
                        {kActivateAwakeFromLoad, true, true, true},
                        {kDefaultAwakeFromLoad, true, true, false},
                        // the curve binder's awake after writing a member must not restart the clip
                        {kAnimationAwakeFromLoad, true, true, false},
                        {kDidLoadFromDisk, false, true, false},
                        {kDidLoadFromDisk, true, false, false}};
    for (const Row& row : rows)
    {
        Tovix::GameObject& go = NewObject("Actor");
        AnimationClip& run = NewClip("Run");
        Animation& animation = AddAnimation(go, {&run});
        // Clears whatever adding the component may have started, so that anything playing at the
        // end was started by the AwakeFromLoad call below.
        animation.Stop();
        animation.SetClip(&run);
        animation.SetPlayAutomatically(row.playAutomatically);
        if (!row.active)
            go.SetSelfActive(false);
        animation.AwakeFromLoad(row.mode);
        EXPECT_EQ(row.plays, animation.IsPlaying())
            << "mode " << int(row.mode) << " automatic " << row.playAutomatically << " active " << row.active;
    }
}

TEST_F(Component, CullingWithoutARendererNeverAnimates)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& run = NewClip("Run");
    Animation& animation = AddAnimation(go, {&run});
    animation.SetCullingType(Animation::kBasedOnRenderers);
    animation.Play("Run", 0);
    EXPECT_FALSE(Linked(animation));
    animation.SetCullingType(3);
    EXPECT_EQ(Animation::kBasedOnRenderers, animation.GetCullingType());
    // No second Play is needed. The clip was told to play while culled, and leaving the culled
    // mode is enough to link the component.
    animation.SetCullingType(Animation::kAlwaysAnimate);
    EXPECT_TRUE(Linked(animation));
}

TEST_F(Component, AnimatePhysicsMovesALinkedComponentBetweenTheLists)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& run = NewClip("Run");
    Animation& animation = AddAnimation(go, {&run});
    // While unlinked the setting is only remembered, and Play then picks the fixed list by it.
    // Changed while linked, it has to move the node at once, as the last two lines show.
    animation.SetAnimatePhysics(true);
    EXPECT_FALSE(Linked(animation)) << "an unlinked component stays unlinked";
    animation.Play("Run", 0);
    // Compares with the front of the list only, so the check holds as long as this component comes
    // first there.
    EXPECT_EQ(&animation.GetManagerNode(), GetAnimationManager().GetFixedAnimations().front());
    animation.SetAnimatePhysics(false);
    EXPECT_EQ(&animation.GetManagerNode(), GetAnimationManager().GetAnimations().front());
}

TEST_F(Component, DeactivationStopsAndUnbindsButKeepsStatesAndTheLink)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& run = NewClip("Run");
    Animation& animation = AddAnimation(go, {&run});
    animation.Play("Run", 0);
    Advance(animation, 0.2);
    // Makes sure the update did bind curves; otherwise the check for an empty list after
    // deactivation would prove nothing.
    ASSERT_FALSE(animation.GetBoundCurves().empty());
    animation.Deactivate(DeactivateOperation(1));
    EXPECT_TRUE(animation.IsPlaying()) << "operation 1 keeps everything playing";
    animation.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_TRUE(animation.GetBoundCurves().empty());
    EXPECT_EQ(1, animation.GetAnimationStateCount());
    EXPECT_TRUE(Linked(animation));
    // The states outlive the deactivation but their bound curves do not. The rebuild bit records
    // that the curves have to be bound again before the next sampling.
    EXPECT_NE(0, animation.GetDirtyMask() & Animation::kRebuild);
}

TEST_F(Component, AddClipUnderAnotherNameOrRangeMakesANewClipAndReplacesTheFirstStateOfThatName)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& run = NewClip("Run", 2.0f);
    Animation& animation = AddAnimation(go, {});
    animation.AddClip(run);
    EXPECT_EQ(&run, static_cast<AnimationClip*>(animation.GetClips()[0])) << "whole, own name: the same clip";
    // The range is left wide open, so the other name is the only reason for a new clip here. The
    // call further down uses the same name again with a narrower range.
    animation.AddClip(run, "Sprint", INT_MIN, INT_MAX, false);
    AnimationClip* sprint = animation.GetClips()[1];
    ASSERT_NE(nullptr, sprint);
    EXPECT_NE(&run, sprint);
    EXPECT_STREQ("Sprint", sprint->GetName());

    // Run and Sprint both have their states by now, so the next call has an existing state to
    // replace and not just an entry in the clip list.
    EXPECT_EQ(2, animation.GetAnimationStateCount());
    animation.AddClip(run, "Sprint", 0, 30, false);
    EXPECT_EQ(2, animation.GetClipCount()) << "the entry of that name is replaced";
    EXPECT_EQ(2, animation.GetAnimationStateCount());
    EXPECT_NE(sprint, animation.GetState("Sprint")->GetClip()) << "a new state of the new clip";
    // The clip list and the state must point to the same new clip. Their instance IDs are compared
    // because the list holds references, not plain pointers.
    EXPECT_EQ(animation.GetClips()[1].GetInstanceID(), animation.GetState("Sprint")->GetClip()->GetInstanceID());
    EXPECT_NEAR(0.5f, animation.GetState("Sprint")->GetLength(), 1e-5) << "frames 0 to 30 at 60 per second";

    animation.RemoveClip("Sprint");
    EXPECT_EQ(1, animation.GetClipCount());
    EXPECT_EQ(nullptr, animation.GetState("Sprint"));
}

TEST_F(Component, SteadyUpdatesTakeNothingFromTheGeneralHeap)
{
    Tovix::GameObject& root = NewObject("Root");
    for (const char* name : {"A", "B", "C"})
        NewObject(name, &root.GetTransform());
    AnimationClip& walk = NewClip("Walk", 2.0f, "A");
    AnimationClip& run = NewClip("Run", 2.0f, "B");
    walk.SetWrapMode(AnimationState::kLoop);
    run.SetWrapMode(AnimationState::kLoop);
    Animation& animation = AddAnimation(root, {&walk, &run});
    animation.Play("Walk", 0);
    // The fade is far longer than the test: 105 updates of 0.02 s make 2.1 s out of 50. Both
    // states therefore stay active throughout, and the measured updates include the mixing of two
    // clips as well as the wrap of the 2 s loops.
    animation.CrossFade("Run", 50.0f, 0);
    for (int i = 0; i < 5; ++i)
        Advance(animation, 0.02); // the first sample binds
    // The logger prints its lines to standard output. The capture starts before the logging and is
    // read after it ends, so it holds what the hundred updates allocated and nothing from the
    // set-up.
    testing::internal::CaptureStdout();
    GetMemoryManager().StartLoggingAllocations(0);
    for (int i = 0; i < 100; ++i)
        Advance(animation, 0.02);
    GetMemoryManager().StopLoggingAllocations();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, printed.find("Allocate (")) << printed.substr(0, 2000);
    EXPECT_TRUE(animation.IsPlaying("Walk") && animation.IsPlaying("Run")) << "still cross-fading";
}

namespace
{
// The stored layout before culling types: a flag after the wrap mode.
struct AnimationVersion2
{
    // Gives the name of the real class, so that the stored data passes for an Animation when it is
    // read back.
    static const char* GetTypeString() { return "Animation"; }
    bool animateOnlyIfVisible = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // The locals are the values that get stored. The wrap mode of 2 and the physics flag are
        // looked for after loading, to show that the members around the old flag still arrive in
        // their places.
        std::uint8_t enabled = 1;
        PPtr<AnimationClip> clip;
        std::vector<PPtr<AnimationClip>> clips;
        int wrapMode = 2;
        bool playAutomatically = false, animatePhysics = true;
        transfer.Transfer(enabled, "m_Enabled");
        // The enabled flag is a single byte, so the stream is padded before the reference that
        // follows. The three flags at the end are written together and padded once.
        transfer.Align();
        transfer.Transfer(clip, "m_Animation");
        transfer.Transfer(clips, "m_Animations");
        transfer.Transfer(wrapMode, "m_WrapMode");
        transfer.Transfer(animateOnlyIfVisible, "m_AnimateOnlyIfVisible");
        transfer.Transfer(playAutomatically, "m_PlayAutomatically");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Align();
    }
};
// A component on no game object, for reading stored data into.
Animation& Loose()
{
    // Made directly, without a game object and without an awake call, so nothing can start playing
    // while stored data is read into it.
    Animation* animation =
        static_cast<Animation*>(Object::Produce(ClassID(Animation), 0, kMemBaseObject, kCreateObjectDefault));
    animation->Reset();
    return *animation;
}
} // namespace

TEST_F(Component, StoredFormRoundTripAndOlderData)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& run = NewClip("Run");
    // The null entry is deliberate: an empty slot has to survive storing, so the copy must report
    // two clips and not one.
    Animation& source = AddAnimation(go, {&run, nullptr});
    source.SetClip(&run);
    source.SetWrapMode(4);
    source.SetPlayAutomatically(false);
    source.SetAnimatePhysics(true);
    source.SetCullingType(Animation::kBasedOnRenderers);
    Animation& copy = Loose();
    ReadStreamedObject(copy, WriteStreamedObject(source));
    copy.SetGameObjectInternal(nullptr); // the stored link names the source's game object
    EXPECT_EQ(run.GetInstanceID(), copy.GetClip().GetInstanceID());
    EXPECT_EQ(2, copy.GetClipCount());
    EXPECT_EQ(4, copy.GetWrapMode());
    EXPECT_FALSE(copy.GetPlayAutomatically());
    EXPECT_TRUE(copy.GetAnimatePhysics());
    EXPECT_EQ(Animation::kBasedOnRenderers, copy.GetCullingType());

    TypeTree tree;
    GenerateTypeTree(source, tree, 0);
    // The version is one above the older layout defined earlier, which is how a reader can tell
    // the two apart.
    EXPECT_EQ(3, tree.m_Version);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    // The order is part of the stored format. The part below that patches the last four bytes also
    // relies on m_CullingType being the last member.
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Animation", "m_Animations", "m_WrapMode",
                                        "m_PlayAutomatically", "m_AnimatePhysics", "m_CullingType"}),
              names);

    // The old flag becomes a culling type: true reads as 1, culled by renderers, and false as 0.
    // Both values are tried, so a default left in place cannot pass for a converted flag.
    for (bool flag : {true, false})
    {
        AnimationVersion2 old;
        old.animateOnlyIfVisible = flag;
        Animation& loaded = Loose();
        ReadTolerantly(loaded, Store(old));
        EXPECT_EQ(flag ? 1 : 0, loaded.GetCullingType());
        EXPECT_EQ(2, loaded.GetWrapMode());
        EXPECT_TRUE(loaded.GetAnimatePhysics());
    }

    source.SetCullingType(Animation::kAlwaysAnimate);
    std::vector<std::uint8_t> bytes = WriteStreamedObject(source);
    const int three = 3;
    // Overwrites the culling type in the stored bytes, which works only while it is the last
    // member and four bytes long. The source was set back to kAlwaysAnimate first, so the result
    // can come only from the patched 3.
    std::memcpy(bytes.data() + bytes.size() - 4, &three, 4);
    ReadStreamedObject(copy, bytes);
    copy.SetGameObjectInternal(nullptr);
    EXPECT_EQ(Animation::kBasedOnRenderers, copy.GetCullingType()) << "stored 3 reads as 1";
}

TEST_F(Component, ACulledComponentThatBecomesVisibleIsUpdatedAtOnce)
{
    Tovix::GameObject& root = NewObject("Actor");
    Tovix::GameObject& body = NewObject("Body", &root.GetTransform());
    Renderer* renderer = static_cast<Renderer*>(AddComponent(body, ClassID(MeshRenderer)));
    ASSERT_NE(nullptr, renderer);
    AnimationClip& run = NewClip("Run", 10.0f);
    Animation& animation = AddAnimation(root, {&run});
    animation.SetCullingType(Animation::kBasedOnRenderers);
    animation.Play("Run", 0);
    // The renderer sits on a child object, so the list has to be gathered from the hierarchy below
    // the component and not from its own object alone.
    EXPECT_EQ((std::vector<Renderer*>{renderer}), animation.GetContainedRenderers());
    EXPECT_FALSE(Linked(animation)) << "no renderer visible";
    // Only the clock is moved and no Advance is called, so the new position can come only from the
    // renderer's message on the next line.
    gNow = 0.5;
    renderer->RendererBecameVisible();
    EXPECT_TRUE(Linked(animation));
    EXPECT_FLOAT_EQ(0.5f, PositionX(root)) << "brought up to date without waiting for the manager";
    renderer->RendererBecameInvisible();
    EXPECT_FALSE(Linked(animation));
    DestroyHierarchy(body);
    EXPECT_TRUE(animation.GetContainedRenderers().empty()) << "a destroyed renderer leaves the list";
}

namespace
{
// The probe is made through the class registry, whose factory has no room for extra arguments, so
// its action is reached through this variable. Left empty, the probe does nothing.
std::function<void()> gOnDisable;

// Stands for a script whose OnDisable runs the test's action.
class DisableProbe : public BareBehaviour
{
public:
    DisableProbe(MemLabelId label, ObjectCreationMode mode) : BareBehaviour(label, mode) {}
    // Answers with the id of the class whose factory is swapped below, so the object agrees with
    // the id it was produced for.
    int GetClassIDVirtualInternal() const override { return ClassID(WindZone); }
    static const char* GetClassStringStatic() { return "WindZone"; }
    // The hook through which the action runs. In the test below it is reached when the curve
    // switches the probe's object off, in the middle of the sampling.
    void RemoveFromManager() override
    {
        if (gOnDisable)
            gOnDisable();
    }
};

Object* ProduceDisableProbe(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceObjectOfType<DisableProbe>(label, mode);
}

// The class registry produces a DisableProbe for the wind-zone class meanwhile.
class DisableProbeFactory
{
public:
    DisableProbeFactory() : m_Rtti(Object::ClassIDToRTTI(ClassID(WindZone))), m_Saved(m_Rtti->factory)
    {
        m_Rtti->factory = &ProduceDisableProbe;
    }
    // Puts the saved factory back when the scope ends, so later objects of this class are the real
    // ones again.
    ~DisableProbeFactory() { m_Rtti->factory = m_Saved; }
    // A copy would put the factory back when it died, while the first object was still meant to
    // hold the swap.
    DisableProbeFactory(const DisableProbeFactory&) = delete;
    DisableProbeFactory& operator=(const DisableProbeFactory&) = delete;

private:
    // Has to stay declared before m_Saved: members are initialised in declaration order, and
    // m_Saved is read through this pointer.
    Object::RTTI* m_Rtti;
    Object::FactoryFunction* m_Saved;
};

AnimationCurve Constant(float value)
{
    AnimationCurve curve;
    // Equal keys at 0 and 1 with flat slopes give the same value at any time between them, so the
    // sample times used below, 0.1 and 0.5, do not matter.
    for (float t : {0.0f, 1.0f})
    {
        KeyframeTpl<float> key;
        key.time = t;
        key.value = value;
        key.inSlope = key.outSlope = 0.0f;
        curve.AddKey(key);
    }
    return curve;
}
} // namespace

// Actor > C1 (a script whose OnDisable changes the clip), L1 ... L6 (lights).
// The clip's first float curve switches C1 off, then each light's intensity
// is set to 5. OnDisable clears the clip's curves (and adds new ones), then
// new clips are made, which may take the freed blocks. Whether the clip is
// sampled once or played by the component (either blend), the writes end
// with the change: no destroyed curve is read, so each light holds 1 (not
// written) or 5. Without a change every light gets its 5.
TEST_F(Component, AnOnDisableThatChangesTheClipMidSampleEndsTheWrites)
{
    // The component picks its blend by the number of states, so the two blend cases differ only in
    // how many clips are added: one, or one and 33 more.
    enum Player { kSampleAnimation, kOptimizedBlend, kGenericBlend };
    const struct
    {
        const char* what;
        // The field addsCurves counts only together with clears, because the action returns early
        // when nothing is to be cleared.
        Player player;
        bool clears, addsCurves;
    } cases[] = {
        {"SampleAnimation, nothing changed", kSampleAnimation, false, false},
        {"SampleAnimation, cleared", kSampleAnimation, true, false},
        {"SampleAnimation, cleared and set again", kSampleAnimation, true, true},
        {"the component's blend, nothing changed", kOptimizedBlend, false, false},
        {"the component's blend, cleared", kOptimizedBlend, true, false},
        {"the component's generic blend, cleared", kGenericBlend, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Tovix::GameObject& actor = NewObject("Actor");
        Tovix::GameObject& c1 = NewObject("C1", &actor.GetTransform());
        DisableProbe* probe = nullptr;
        {
            // The swap lasts for this one Produce call; the braces end it before anything else is
            // made.
            const DisableProbeFactory factory;
            probe = static_cast<DisableProbe*>(Object::Produce(ClassID(WindZone), 0, kMemBaseObject, kCreateObjectDefault));
        }
        probe->Reset();
        c1.AddComponentInternal(probe);
        probe->AwakeFromLoad(kDefaultAwakeFromLoad);
        std::vector<Light*> lights;
        for (int i = 1; i <= 6; ++i)
        {
            Tovix::GameObject& holder = NewObject(("L" + std::to_string(i)).c_str(), &actor.GetTransform());
            lights.push_back(static_cast<Light*>(AddComponent(holder, ClassID(Light))));
            // The number tells where a value came from: 1 was never written, 5 is the clip's own
            // curve, and 7 or 1e6 could come only from curves made during the change.
            lights.back()->SetIntensity(1.0f);
        }
        AnimationClip& clip = NewClip("Switch");
        // A clip from NewClip comes with a curve of its own. It is removed so that the active flag
        // added next is the first curve, and OnDisable runs before any light has been written.
        clip.ClearCurves();
        clip.AddFloatCurve(Constant(0.0f), "C1", ClassID(GameObject), "m_IsActive");
        for (int i = 1; i <= 6; ++i)
            clip.AddFloatCurve(Constant(5.0f), "L" + std::to_string(i), ClassID(Light), "m_Intensity");
        clip.ClipWasModified(false);

        bool disabled = false;
        gOnDisable = [&]() {
            // Set before the early return, so the cases that change nothing also prove that
            // OnDisable ran.
            disabled = true;
            if (!c.clears)
                return;
            clip.ClearCurves();
            if (c.addsCurves)
                for (const char* path : {"L5", "L6"})
                {
                    const AnimationCurve seven = Constant(7.0f);
                    clip.SetCurve(path, ClassID(Light), nullptr, "m_Intensity", &seven);
                }
            // Makes 160 curves of 1e6 to fill memory that the cleared ones gave back. A write that
            // still went through an old curve would then probably show up as a huge intensity.
            for (int i = 0; i < 20; ++i)
            {
                AnimationClip& other = NewClip("Other");
                for (int k = 0; k < 8; ++k)
                    other.AddFloatCurve(Constant(1e6f), "L1", ClassID(Light), "m_Intensity");
            }
        };
        if (c.player == kSampleAnimation)
            SampleAnimation(actor, clip, 0.5f, AnimationState::kDefault);
        else
        {
            std::vector<AnimationClip*> clips{&clip};
            // The loop condition includes the player, so only the generic case gets the additional
            // clips. With them 34 states contribute, past the limit of the optimized blend.
            for (int i = 0; c.player == kGenericBlend && i < 33; ++i)
                clips.push_back(&NewPositionClip(("F" + std::to_string(i)).c_str(), {{0, 1}, {1, 1}}));
            Animation& animation = AddAnimation(actor, clips);
            for (AnimationClip* each : clips)
                animation.Blend(each->GetName(), 0.5f, 0.0f);
            Advance(animation, 0.1);
            EXPECT_EQ(c.player == kGenericBlend ? 2 : 1, animation.GetLastBlendKind());
        }
        // The action refers to this case's clip and flag, so it is removed before they go out of
        // scope.
        gOnDisable = nullptr;
        EXPECT_TRUE(disabled);
        EXPECT_FALSE(c1.IsSelfActive());
        for (size_t i = 0; i < lights.size(); ++i)
        {
            const float intensity = lights[i]->GetIntensity();
            // How far the writes got before the change is left open, so both values pass. In the
            // cases without a change each light must have its 5.
            if (c.clears)
                EXPECT_TRUE(intensity == 1.0f || intensity == 5.0f) << "L" << i + 1 << " holds " << intensity;
            else
                EXPECT_EQ(5.0f, intensity) << "L" << i + 1;
        }
    }
}

namespace
{
// States A and B playing at the same weight.
void Weigh(Animation& animation, float weight)
{
    // Writes the weights straight into the states instead of going through Blend. The states must
    // have been built already, since the looked-up pointers are used unchecked.
    for (const char* name : {"A", "B"})
    {
        animation.GetState(name)->SetEnabled(true);
        animation.GetState(name)->SetWeight(weight);
    }
}
} // namespace

// Finite values far out of range once overflowed a product or a sum inside
// the update: the time became infinite and the blended position NaN, two
// weights of 2e38 summed to infinity and blended to nothing, a NaN fade
// length left a Once clip playing for ever. (The script calls refuse these
// values; natively they are held to the state's ranges or ignored.)
TEST_F(Component, FiniteExtremesKeepTheStatesAndTheBlendFinite)
{
    struct Row
    {
        const char* name;
        std::function<void(Animation&)> act;
        float x; // the blended x after one more update; NaN: only finite
    };
    const float nan = std::nanf("");
    // A holds 2 and B holds 4, so even shares give 3 whether the weights are 1 or 2e38. A
    // normalized 3e38 on a clip of 2 s means 6e38, more than a float can hold. A Blend that is
    // ignored leaves x at 0, because nothing plays.
    const Row rows[] = {
        {"two weights of 2e38 share the layer evenly", [](Animation& a) { Weigh(a, 2e38f); }, 3.0f},
        {"control: two weights of 1", [](Animation& a) { Weigh(a, 1.0f); }, 3.0f},
        {"normalizedTime 3e38 on a looping clip",
         [](Animation& a) {
             a.Play("L", 0);
             a.GetState("L")->SetNormalizedTime(3e38f);
         },
         nan},
        {"normalizedSpeed 3e38 on a looping clip",
         [](Animation& a) {
             a.Play("L", 0);
             a.GetState("L")->SetNormalizedSpeed(3e38f);
         },
         nan},
        {"Blend with a NaN weight is ignored", [nan](Animation& a) { a.Blend("B", nan, 0.3f); }, 0.0f},
        {"Blend with a NaN length is ignored", [nan](Animation& a) { a.Blend("B", 1, nan); }, 0.0f},
    };
    for (const Row& row : rows)
    {
        Tovix::GameObject& go = NewObject(row.name);
        AnimationClip& a = NewPositionClip("A", {{0, 2}, {2, 2}});
        AnimationClip& b = NewPositionClip("B", {{0, 4}, {2, 4}});
        AnimationClip& loop = NewClip("L", 2.0f);
        loop.SetWrapMode(AnimationState::kLoop);
        Animation& animation = AddAnimation(go, {&a, &b, &loop});
        // The states are built up front, so the loop over them at the end has something to check
        // even in the rows whose Blend is ignored.
        animation.BuildAnimationStates();
        LogMessageCapture log;
        row.act(animation);
        for (int frame = 0; frame < 3; ++frame)
            Advance(animation, 0.02);
        const float x = PositionX(go);
        // NaN in a row marks that no exact value is expected. It has to be sorted out first,
        // because a comparison with NaN would fail for every x.
        if (std::isnan(row.x))
            EXPECT_TRUE(std::isfinite(x)) << row.name << ": " << x;
        else
            EXPECT_FLOAT_EQ(row.x, x) << row.name;
        for (AnimationState* state : animation.GetAnimationStatesNoBuild())
        {
            EXPECT_TRUE(std::isfinite(state->GetTime()) && std::isfinite(state->GetWrappedTime())) << row.name;
            EXPECT_TRUE(std::isfinite(state->GetWeight()) && std::isfinite(state->GetFadeSpeed())) << row.name;
            EXPECT_TRUE(std::isfinite(state->GetSpeed()) && std::isfinite(state->GetFadeOutLength())) << row.name;
        }
        // Values held to the range must not reach the reset that reports a non-finite state, so
        // not a single message is allowed.
        EXPECT_TRUE(log.Empty()) << row.name << ": " << log.Last();
    }
}

// A Once clip cross-faded with a NaN length: the length became the fade-out
// length, its fade never began and the clip never ended.
TEST_F(Component, ACrossFadeWithANaNLengthIsIgnoredAndAOnceClipStillEnds)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& once = NewClip("C", 2.0f);
    once.SetWrapMode(AnimationState::kOnce);
    Animation& animation = AddAnimation(go, {&once});
    animation.CrossFade("C", std::nanf(""), 0);
    EXPECT_FALSE(animation.IsPlaying()) << "refused";
    animation.CrossFade("C", 0.01f, 0);
    // At this speed one update of 0.02 s covers the whole 2 s clip, so ten updates leave ample
    // room for the end and the short fade.
    animation.GetState("C")->SetSpeed(100);
    for (int frame = 0; frame < 10; ++frame)
        Advance(animation, 0.02);
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_TRUE(std::isfinite(animation.GetState("C")->GetFadeOutLength()));
}

// What no boundary caught: a NaN written straight into a state. The update
// resets it before the state is sampled, and says so once per component.
TEST_F(Component, ANonFiniteStateIsResetAtEachUpdateAndReportedOnce)
{
    struct Row
    {
        const char* name;
        std::function<void(AnimationState&)> poison;
    };
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // The setters are used directly, because Blend and CrossFade would turn such values away
    // before they reached the state.
    const Row rows[] = {
        {"time", [nan](AnimationState& s) { s.SetTime(nan); }},
        {"weight", [nan](AnimationState& s) { s.SetWeight(nan); }},
        {"speed", [inf](AnimationState& s) { s.SetSpeed(inf); }},
        {"fade", [nan](AnimationState& s) { s.SetWeightTarget(nan, 0.5f, false); }},
    };
    for (const Row& row : rows)
    {
        Tovix::GameObject& go = NewObject(row.name);
        AnimationClip& loop = NewClip("L", 2.0f);
        loop.SetWrapMode(AnimationState::kLoop);
        Animation& animation = AddAnimation(go, {&loop});
        animation.Play("L", 0);
        // One update with sound values comes first, so the messages counted afterwards come from
        // the poisoned ones.
        Advance(animation, 0.02);
        LogMessageCapture log;
        // The value is poisoned again before each of the eleven updates. The reset must work each
        // time, while the message comes only the first time.
        for (int update = 0; update < 11; ++update)
        {
            AnimationState& state = *animation.GetState("L");
            row.poison(state);
            Advance(animation, 0.02);
            EXPECT_TRUE(std::isfinite(state.GetTime()) && std::isfinite(state.GetWrappedTime())) << row.name;
            EXPECT_TRUE(std::isfinite(state.GetWeight()) && std::isfinite(state.GetSpeed())) << row.name;
            EXPECT_TRUE(std::isfinite(state.GetFadeSpeed()) && std::isfinite(state.GetWeightTarget())) << row.name;
            EXPECT_TRUE(IsFinite(go.GetTransform().GetLocalPosition())) << row.name;
        }
        EXPECT_EQ(1, log.CountContaining("was not finite")) << row.name;
        // The total is checked as well as the wording, so that no message of another kind slips in
        // beside the expected one.
        EXPECT_EQ(1u, log.Count()) << row.name << ": " << log.Last();
    }
}
