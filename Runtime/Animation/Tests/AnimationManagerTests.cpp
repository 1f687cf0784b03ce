// The animation manager's passes, the player-loop slots, the module's
// registration and the network state provider.
#include "Runtime/Animation/Tests/LegacyAnimationFixture.h"

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"

using namespace LegacyAnimationTest;

namespace
{
// Runs the animation manager's passes and checks what they leave behind: the events collected in
// delivered, object positions and the order of the component list. Most tests build playing
// components, move the fixture's fake clock gNow, run one pass and compare. The fixed-step test
// drops that clock and puts a TimeManager in the manager context instead, because fixed and frame
// passes are told apart by its stepping. The last two tests need no passing time: they look at the
// class table, the player-loop slots and the network state provider.
class Manager : public LegacyTest
{
protected:
    // A playing component whose clip fires an event named after it at 0.05 s.
    Animation& Announcing(const char* name)
    {
        Tovix::GameObject& go = NewObject(name);
        AnimationClip& clip = NewClip(name, 10.0f);
        AddEvent(clip, 0.05f, name);
        Animation& animation = AddAnimation(go, {&clip});
        animation.Play(name, 0);
        return animation;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Delivered& d : delivered)
            names.push_back(d.name);
        return names;
    }
    // Walks the list itself, so the result is the stored order and not the order of update. The
    // walk stops at end(), not at a null node.
    std::vector<Animation*> ListOrder(AnimationManager::AnimationList& list)
    {
        std::vector<Animation*> order;
        for (ListNode<Animation>* node = list.front(); node != list.end(); node = node->GetNext())
            order.push_back(node->GetData());
        return order;
    }
};
} // namespace

TEST_F(Manager, ComponentsAreUpdatedOldestFirstAndTheListKeepsItsOrder)
{
    Animation& a = Announcing("A");
    Animation& b = Announcing("B");
    Animation& c = Announcing("C");
    AnimationManager& manager = GetAnimationManager();
    // New components go to the front, so the list reads C, B, A while the events below arrive as
    // A, B, C: the pass works from the back of the list.
    EXPECT_EQ((std::vector<Animation*>{&c, &b, &a}), ListOrder(manager.GetAnimations()));
    // 0.1 s is past the event time of 0.05 s, so a single pass delivers one event for each
    // component.
    gNow = 0.1;
    gPlayerLoopCallbacks.LegacyAnimationUpdate();
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Names());
    EXPECT_EQ((std::vector<Animation*>{&c, &b, &a}), ListOrder(manager.GetAnimations()));
}

TEST_F(Manager, AComponentDisabledByAnEarlierEventIsSkippedInThatPass)
{
    Animation& a = Announcing("A");
    Animation& b = Announcing("B");
    Announcing("C");
    // The handler runs inside the pass, between A's update and B's, so B leaves the list while it
    // is being walked. C's event must still arrive, which shows that the walk survives the removal
    // of the component due next.
    onEvent = [&b](AnimationState& state) {
        if (state.GetName() == "A")
            b.SetEnabled(false);
    };
    gNow = 0.1;
    GetAnimationManager().Update();
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), Names());
    EXPECT_FALSE(b.GetManagerNode().IsInList());
    (void)a;
}

TEST_F(Manager, EveryFixedStepUpdatesAnimatePhysicsComponentsAndTheFrameUpdatesTheOthersOnce)
{
    // With no test source set, animation time comes from the TimeManager below. With gNow still in
    // place, the fixed steps would not move the clips.
    SetAnimationGlobalTimeSourceForTests(nullptr);
    TimeManager* time = static_cast<TimeManager*>(
        Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetFixedDeltaTime(0.02f);
    time->SetTime(0.0);

    Tovix::GameObject& physicsGo = NewObject("Physics");
    Tovix::GameObject& frameGo = NewObject("Frame");
    AnimationClip& clip = NewClip("Move", 100.0f);
    Animation& physics = AddAnimation(physicsGo, {&clip});
    Animation& frame = AddAnimation(frameGo, {&clip});
    physics.SetAnimatePhysics(true);
    physics.Play("Move", 0);
    frame.Play("Move", 0);

    // 0.041 s leaves room for steps at 0.02 and 0.04, with a little over so that rounding cannot
    // lose the second one.
    time->SetTime(0.041);
    std::vector<double> stepTimes;
    std::vector<float> physicsPositions;
    // StepFixedTime moves the current time to the next fixed step and returns false when none is
    // left; from then on the current time is the frame's.
    while (time->StepFixedTime())
    {
        stepTimes.push_back(time->GetCurTime());
        // The same slot serves both kinds of pass. Called inside a fixed step it updates only the
        // animate-physics component, called after the loop only the other one.
        gPlayerLoopCallbacks.LegacyAnimationUpdate();
        physicsPositions.push_back(PositionX(physicsGo));
        EXPECT_EQ(0.0f, PositionX(frameGo)) << "the normal list waits for the frame";
    }
    gPlayerLoopCallbacks.LegacyAnimationUpdate();
    // This must be an ASSERT: back() is called on the vector further down, and that is undefined
    // on an empty one.
    ASSERT_GE(stepTimes.size(), 2u) << "0.041 s hold at least two fixed steps of 0.02";
    // The clip moves x by one unit a second, so a position can be compared directly with the time
    // of the update that set it.
    for (size_t i = 0; i < stepTimes.size(); ++i)
        EXPECT_NEAR(stepTimes[i], physicsPositions[i], 1e-5) << "updated at each fixed-step time";
    EXPECT_NEAR(time->GetCurTime(), PositionX(frameGo), 1e-5) << "once, at the frame time";
    EXPECT_NEAR(stepTimes.back(), PositionX(physicsGo), 1e-5) << "not updated by the frame pass";
    // Clears the context entry, so that later tests do not find this test's TimeManager there.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
}

TEST_F(Manager, TheModuleRegistersTheComponentAndFillsItsSlots)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(ClassID(Animation));
    ASSERT_NE(nullptr, rtti);
    EXPECT_EQ("Animation", rtti->className);
    EXPECT_EQ(ClassID(Behaviour), rtti->base->classID);
    EXPECT_LE(0, FindClassIDTableIndex(ClassID(Animation)));
    for (int classID : {ClassID(Animator), ClassID(Avatar), ClassID(AnimatorController)})
        EXPECT_NE(nullptr, Object::ClassIDToRTTI(classID)) << classID;
    EXPECT_EQ(&LegacyFixedAnimationUpdate, gPlayerLoopCallbacks.LegacyFixedAnimationUpdate);
    EXPECT_EQ(&LegacyAnimationUpdate, gPlayerLoopCallbacks.LegacyAnimationUpdate);
    EXPECT_NE(nullptr, GetIAnimationStateNetworkProvider());
}

TEST_F(Manager, TheNetworkProviderBuildsStatesAndClampsCountsFromTheNetwork)
{
    Tovix::GameObject& go = NewObject("Actor");
    AnimationClip& run = NewClip("Run", 2.0f);
    AnimationClip& jump = NewClip("Jump", 2.0f);
    Animation& animation = AddAnimation(go, {&run, &jump});
    IAnimationStateNetworkProvider& provider = *GetIAnimationStateNetworkProvider();
    EXPECT_EQ(2, provider.GetNetworkAnimationStateCount(animation)) << "the states are built first";

    const AnimationStateForNetwork incoming[3] = {{true, 0.5f, 1.25f}, {false, 0.75f, 0.5f}, {true, 1.0f, 9.0f}};
    EXPECT_EQ(2, provider.SetNetworkAnimationState(animation, incoming, 3)) << "a count past the states is clamped";
    // Records are matched to states by index, so the second state holds the second record:
    // disabled, weight 0.75, time 0.5.
    AnimationState& second = *animation.GetAnimationStateAtIndex(1);
    EXPECT_FALSE(second.GetEnabled());
    EXPECT_FLOAT_EQ(0.75f, second.GetWeight()) << "enabled false stops nothing else";
    EXPECT_FLOAT_EQ(0.5f, float(second.GetTime()));

    // The array has room for four but the component has two states, so two entries are filled and
    // 2 is returned.
    AnimationStateForNetwork out[4] = {};
    EXPECT_EQ(2, provider.GetNetworkAnimationState(animation, out, 4));
    EXPECT_TRUE(out[0].enabled);
    EXPECT_FLOAT_EQ(0.5f, out[0].weight);
    EXPECT_FLOAT_EQ(1.25f, out[0].time);
    EXPECT_EQ(0, provider.SetNetworkAnimationState(animation, incoming, -5));
}
