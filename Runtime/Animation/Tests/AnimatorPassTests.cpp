// The frame passes: transitions, Transform writes and their notifications,
// animation events, root motion, re-entrant callbacks and nested Animators.
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

#include <functional>

using namespace AnimatorTest;

namespace
{
// The receiver of the built-in root motion in these tests: the listener
// component's class, which moves its Transform by the delta.
int gBuiltinCalls = 0;
// While this is false, ReceiveBuiltin counts the call but neither moves the Transform nor sets
// didApply.
bool gBuiltinApplies = true;

// Counts the delivery before it decides whether to act, so a test can tell a receiver that was not
// called from one that declined.
void ReceiveBuiltin(void* receiver, int, MessageData& data)
{
    ++gBuiltinCalls;
    // The message carries a pointer to the motion record, so setting didApply below changes the
    // sender's own record.
    RootMotionData& motion = *data.GetData<RootMotionData*>();
    if (!gBuiltinApplies || motion.didApply)
        return;
    Transform& t = static_cast<Tovix::Component*>(receiver)->GetGameObject().GetTransform();
    // The position is advanced by a delta while the rotation is replaced by an absolute target.
    t.SetPositionAndRotation(t.GetPosition() + motion.deltaPosition, motion.targetRotation);
    // A further receiver of the same record sees this flag and returns early above, so the delta
    // is not added twice.
    motion.didApply = 1;
}

// The comma expression stores the lambda in the scene support's hook during static initialization
// and then yields true. Storing it registers nothing yet: the handler is registered when the hook
// is called.
const bool gHandlerInstalled = (SceneTestExtraHandlers() = [] {
    Tovix::GameObject::RegisterMessageHandler(kListenerClassID, kAnimatorMoveBuiltin, &ReceiveBuiltin,
                                              kAnimatorMoveParameter);
}, true);

// Holds its own copy of the name, so a record stays readable after the event or its clip is gone.
struct Delivered
{
    std::string name;
    float time;
};
std::vector<Delivered> gDelivered;
// Optional extra action for a delivery. It runs inside the pass that fires the event, which is
// what lets a test try forbidden calls from there.
std::function<void(Tovix::Component&)> gOnEvent;

// Stands in for event delivery. The event is recorded before gOnEvent runs, so it counts even if
// that action disturbs the scene, and it is reported as delivered either way.
bool RecordEvent(AnimationEvent& event, AnimationState*, Tovix::Component& component)
{
    gDelivered.push_back({event.functionName, event.time});
    if (gOnEvent)
        gOnEvent(component);
    return true;
}

class PassTest : public AnimatorFixture
{
protected:
    // The globals above outlive a single test, so they are put back to their defaults here before
    // the recording delivery is installed.
    void SetUp() override
    {
        (void)gHandlerInstalled;
        AnimatorFixture::SetUp();
        gDelivered.clear();
        gOnEvent = nullptr;
        gBuiltinCalls = 0;
        gBuiltinApplies = true;
        SetAnimationEventDeliveryForTests(&RecordEvent);
    }
    // The hook and the stored action go first: gOnEvent may capture a test's locals by reference
    // and must not be callable once that test has returned.
    void TearDown() override
    {
        SetAnimationEventDeliveryForTests(nullptr);
        gOnEvent = nullptr;
        AnimatorFixture::TearDown();
    }

    // A two-key track along x. With equal ends it holds a constant, and from 0 to 1 over the
    // default length x reads as the clip time in seconds, which the expected values below rely on.
    static Track Position(const char* path, float from, float to, float length = 1)
    {
        Track track;
        track.path = path;
        track.keys = {{0.0f, Vector3f(from, 0, 0)}, {length, Vector3f(to, 0, 0)}};
        return track;
    }

    // A generic avatar whose root-motion bone is "Hips".
    Avatar& RootMotionAvatar(Tovix::GameObject& root)
    {
        Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
        avatar->Reset();
        HumanDescription description;
        description.m_RootMotionBoneName = "Hips";
        AvatarBuilder::Options options;
        // The builder reports failure as text, so an empty result means success. Walker creates
        // the Hips child before it calls this, so the named bone is already in the hierarchy.
        EXPECT_EQ("", AvatarBuilder::BuildAvatar(*avatar, root, description, options));
        EXPECT_TRUE(avatar->HasRootMotion());
        return *avatar;
    }

    // Builds an actor that walks by root motion, with or without a component that receives the
    // built-in move message. The order matters: Hips first, since the avatar is built from the
    // hierarchy, then the avatar, then the Animator that uses it.
    Animator& Walker(Tovix::GameObject& go, bool receiver)
    {
        NewGameObject("Hips", &go.GetTransform());
        if (receiver)
            go.AddComponentInternal(
                static_cast<Tovix::Component*>(Object::Produce(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        Avatar& avatar = RootMotionAvatar(go);
        ControllerRecipe recipe;
        recipe.states = {{"Walk", &NewMovingClip("Walk", 1.0f)}};
        recipe.maskPaths = {"Hips"};
        // Added without a controller, so that the avatar is already set when the controller is
        // assigned.
        Animator& animator = AddAnimator(go, nullptr);
        animator.SetAvatar(&avatar);
        animator.SetRuntimeAnimatorController(&NewController(recipe));
        return animator;
    }
};
} // namespace

TEST_F(PassTest, AParameterDrivesTheTransitionAndTheWrittenTransformsAreNotified)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    // Bone and Still are created alike, but only Bone has a track. Still is the control for the
    // notification counts.
    Tovix::GameObject& bone = NewGameObject("Bone", &go.GetTransform(), true);
    Tovix::GameObject& still = NewGameObject("Still", &go.GetTransform(), true);
    AnimationClip& idle = NewGenericClip("Idle", {Position("Bone", 0, 0)});
    AnimationClip& spin = NewGenericClip("Spin", {Position("Bone", 1, 1)});
    ControllerRecipe recipe;
    recipe.parameters = {{"Speed", kinemar::kValueFloat, 0}};
    recipe.states = {{"Idle", &idle}, {"Spin", &spin}};
    // State 0 to state 1 with a fade of 0.2, taken when Speed is greater than 0.5. The default of
    // 0 keeps Idle current until the test sets 1.
    recipe.transitions = {{0, 1, 0.2f, {{kinemar::statemachine::kConditionGreater, "Speed", 0.5f}}}};
    Animator& animator = AddAnimator(go, &NewController(recipe));

    Frame(0.1f);
    EXPECT_NEAR(0.0f, bone.GetTransform().GetLocalPosition().x, 1e-5f);
    ASSERT_EQ(kGetSetSuccess, animator.SetFloat(int(Hash("Speed")), 1));
    // The condition is taken up by the next evaluation; the cross-fade shows
    // in the frame after it at the latest.
    float blended = 0;
    for (int i = 0; i < 2 && blended == 0; ++i)
    {
        // Cleared on each try, so the counts below cover just the one frame that ended the loop.
        // Without this a second try could count two notices for Bone.
        ReceivedMessages().clear();
        Frame(0.1f);
        blended = bone.GetTransform().GetLocalPosition().x;
    }
    // Idle holds x at 0 and Spin holds it at 1, so a value strictly between them can only be a mix
    // of both.
    EXPECT_GT(blended, 0.0f) << "cross-fading";
    EXPECT_LT(blended, 1.0f);
    int boneNotices = 0, stillNotices = 0;
    for (const ReceivedMessage& m : ReceivedMessages())
        if (m.message == "OnTransformChanged")
        {
            // Each comparison adds 0 or 1, which makes the sums counts of matching receivers.
            boneNotices += m.receiver == bone.GetInstanceID();
            stillNotices += m.receiver == still.GetInstanceID();
        }
    EXPECT_EQ(1, boneNotices) << "the written Transform is told once";
    EXPECT_EQ(0, stillNotices) << "an unwritten one is not";
    // Three more frames add 0.3 s, longer than the 0.2 fade, so no part of Idle is left.
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    EXPECT_NEAR(1.0f, bone.GetTransform().GetLocalPosition().x, 1e-5f) << "the second state is current";
}

TEST_F(PassTest, SpeedZeroHoldsTheEvaluationStill)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    Tovix::GameObject& bone = NewGameObject("Bone", &go.GetTransform());
    ControllerRecipe recipe;
    recipe.states = {{"Slide", &NewGenericClip("Slide", {Position("Bone", 0, 1)})}};
    Animator& animator = AddAnimator(go, &NewController(recipe));
    Frame(0.25f);
    animator.SetSpeed(0);
    // At normal speed these frames would add 0.75 s and carry x away from 0.25. The stored delta
    // must be exactly 0, not merely small.
    for (int i = 0; i < 3; ++i)
        Frame(0.25f);
    EXPECT_NEAR(0.25f, bone.GetTransform().GetLocalPosition().x, 1e-5f);
    EXPECT_EQ(0.0f, animator.GetEvaluationDataSet().m_AvatarInput->m_DeltaTime);
}

TEST_F(PassTest, EventsFireOncePerLoopAndNotWhenSwitchedOff)
{
    AnimationClip& clip = NewGenericClip("Loop", {Position("Bone", 0, 1)});
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Step";
    // Added once, before the loop, because the rows share this clip and differ only in state speed
    // and in the fire switch.
    clip.AddRuntimeEvent(event);
    struct Row
    {
        float speed;
        bool fire;
        // 24 steps of 0.1 s cover 2.4 loops. Forwards the event is crossed at 0.5 and 1.5 s, and
        // the next crossing at 2.5 s is out of reach. Backwards the same holds at -0.5 and -1.5 s,
        // so both directions give 2.
        size_t expected;
    } rows[] = {{1, true, 2}, {-1, true, 2}, {1, false, 0}};
    for (const Row& row : rows)
    {
        Tovix::GameObject& go = NewGameObject("Actor");
        NewGameObject("Bone", &go.GetTransform());
        ControllerRecipe recipe;
        recipe.states = {{"Loop", &clip, row.speed}};
        Animator& animator = AddAnimator(go, &NewController(recipe));
        animator.SetFireEvents(row.fire);
        // Starts the row at zero, so deliveries from the previous row are not counted again.
        gDelivered.clear();
        for (int i = 0; i < 24; ++i)
            Passes({&animator}, 0.1f);
        EXPECT_EQ(row.expected, gDelivered.size()) << "speed " << row.speed << " fire " << row.fire;
        DestroyObjectHighLevel(&go);
    }
}

TEST_F(PassTest, BuiltinRootMotionMovesByTheClipAndTheTransformOtherwise)
{
    for (bool receiver : {true, false})
    {
        Tovix::GameObject& go = NewGameObject("Walker");
        Animator& animator = Walker(go, receiver);
        ASSERT_TRUE(animator.IsInitialize());
        // SetUp resets this once per test, but the loop runs two cases in one test.
        gBuiltinCalls = 0;
        // Across two wraps of the looping clip: each loop moves the whole metre.
        for (int i = 0; i < 25; ++i)
            Frame(0.1f);
        // 25 steps of 0.1 s at 1 m/s give 2.5 m. If the delta across a wrap were taken as end to
        // start, each wrap would cost a metre and x would end near 0.5.
        EXPECT_NEAR(2.5f, go.GetTransform().GetPosition().x, 1e-4f) << "1 m/s for 2.5 s, receiver " << receiver;
        EXPECT_NEAR(2.5f, animator.GetAvatarPosition().x, 1e-4f) << "the avatar follows the Transform";
        // With a receiver there is one message per frame. Without one the Transform must cover the
        // same distance with no message handled here.
        EXPECT_EQ(receiver ? 25 : 0, gBuiltinCalls);
        DestroyObjectHighLevel(&go);
    }
}

TEST_F(PassTest, RootMotionOffLeavesGenericRootCurvesWorking)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    ControllerRecipe recipe;
    // The curve runs from 0 to 2 in one second, so half a second gives x = 1 even with root motion
    // switched off.
    recipe.states = {{"Slide", &NewGenericClip("Slide", {Position("", 0, 2)})}};
    Animator& animator = AddAnimator(go, &NewController(recipe));
    animator.SetApplyRootMotion(false);
    Frame(0.5f);
    EXPECT_NEAR(1.0f, go.GetTransform().GetLocalPosition().x, 1e-4f) << "the root curve moves the root";
}

TEST_F(PassTest, AnimatePhysicsMovesOnlyInFixedSteps)
{
    Tovix::GameObject& go = NewGameObject("Walker");
    Animator& animator = Walker(go, true);
    animator.SetUpdateMode(Animator::kUpdateAnimatePhysics);
    Frame(0.1f);
    // Exactly 0: an ordinary frame must not move an Animator in this update mode at all.
    EXPECT_EQ(0.0f, go.GetTransform().GetPosition().x);
    for (int i = 0; i < 5; ++i)
    {
        // One fixed step is this pair of callbacks in this order, the move first and the write
        // after it.
        gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove();
        gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite();
    }
    EXPECT_NEAR(0.1f, go.GetTransform().GetPosition().x, 1e-4f) << "five fixed steps of 0.02 s";
}

TEST_F(PassTest, CallbacksMayNotDestroyAtOnceNorStartAnotherPass)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    NewGameObject("Bone", &go.GetTransform());
    Tovix::GameObject& other = NewGameObject("Other");
    AnimationClip& clip = NewGenericClip("Loop", {Position("Bone", 0, 1)});
    AnimationEvent event;
    // Lies inside the first 0.1 s frame, so that single frame fires the event once.
    event.time = 0.05f;
    event.functionName = "Hit";
    clip.AddRuntimeEvent(event);
    ControllerRecipe recipe;
    recipe.states = {{"Loop", &clip}};
    Animator& animator = AddAnimator(go, &NewController(recipe));
    // Taken beforehand, so the check after the pass can look the object up without touching a
    // reference that might have been destroyed.
    const int otherID = other.GetInstanceID();
    int calls = 0;
    // Tries three forbidden things from inside the pass: destroying the actor being updated,
    // destroying an object outside its hierarchy, and updating the same Animator again.
    gOnEvent = [&](Tovix::Component&) {
        ++calls;
        DestroyObjectHighLevel(&go);
        DestroyObjectHighLevel(&other);
        animator.Update(0.1f);
    };
    std::string log;
    {
        LogCapture capture;
        Frame(0.1f);
        log = capture.Stop();
    }
    EXPECT_EQ(1, calls) << "the nested update was refused, so no second event";
    EXPECT_NE(std::string::npos, log.find("can not be updated while they are being updated")) << log;
    EXPECT_NE(nullptr, Object::IDToPointer(otherID)) << "immediate destruction is refused in the callback";
    EXPECT_TRUE(animator.IsInitialize());
    // The flag is global, so leaving it set would block immediate destruction for whatever runs
    // next.
    EXPECT_FALSE(GetDisableImmediateDestruction()) << "restored after the pass";
}

TEST_F(PassTest, AnAnimatorDeletedWithoutDeactivationLeavesNoDanglingLinks)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    Tovix::GameObject& bone = NewGameObject("Bone", &go.GetTransform());
    ControllerRecipe recipe;
    recipe.states = {{"Slide", &NewGenericClip("Slide", {Position("Bone", 0, 1)})}};
    Animator& animator = AddAnimator(go, &NewController(recipe));
    const size_t listed = GetAnimatorManager().GetUpdateList().size();
    // The Animator was the last component added, so it sits at the last index. Detaching it by
    // hand and destroying it alone bypasses the usual destruction of its game object.
    go.RemoveComponentAtIndex(go.GetComponentCount() - 1);
    DestroySingleObject(&animator);
    EXPECT_EQ(listed - 1, GetAnimatorManager().GetUpdateList().size());
    DestroyHierarchy(bone); // a destruction callback left on it would reach freed records
    // Another frame must run with the Animator gone, which would fail on a stale entry in the
    // update list.
    Frame(0.1f);
}

TEST_F(PassTest, AnInnerAnimatorWritesAfterTheOuterOne)
{
    Tovix::GameObject& outerGo = NewGameObject("Outer");
    Tovix::GameObject& innerGo = NewGameObject("Inner", &outerGo.GetTransform());
    Tovix::GameObject& bone = NewGameObject("Bone", &innerGo.GetTransform());
    ControllerRecipe outerSpec, innerSpec;
    outerSpec.states = {{"Outer", &NewGenericClip("Outer", {Position("Inner/Bone", 1, 1)})}};
    innerSpec.states = {{"Inner", &NewGenericClip("Inner", {Position("Bone", 2, 2)})}};
    // The inner Animator is added first on purpose: by order of creation the outer one would write
    // last. Both drive the same bone, to 2 and to 1, so a steady 2 shows that nesting depth
    // decides the order.
    Animator& inner = AddAnimator(innerGo, &NewController(innerSpec));
    Animator& outer = AddAnimator(outerGo, &NewController(outerSpec));
    EXPECT_EQ(0, outer.GetNestingDepth());
    EXPECT_EQ(1, inner.GetNestingDepth());
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.1f);
        EXPECT_EQ(2.0f, bone.GetTransform().GetLocalPosition().x) << "the inner pose wins, frame " << i;
    }
}

TEST_F(PassTest, GenericAvatarHasNoMuscleValues)
{
    Tovix::GameObject& go = NewGameObject("Walker");
    Animator& animator = Walker(go, false);
    // Starts at a value other than 0, so the 0 below shows that the failing query still writes its
    // result.
    float value = 3;
    EXPECT_FALSE(animator.GetMuscleValue(Hash("Spine Front-Back"), &value));
    EXPECT_EQ(0.0f, value);
}

TEST_F(PassTest, SteadyFramesAllocateNothing)
{
    ControllerRecipe recipe;
    recipe.parameters = {{"Speed", kinemar::kValueFloat, 0}};
    AnimationClip& a = NewGenericClip("A", {Position("Bone", 0, 1)});
    AnimationClip& b = NewGenericClip("B", {Position("Bone", 1, 0)});
    recipe.states = {{"A", &a}, {"B", &b}};
    recipe.transitions = {{0, 1, 0.2f, {{kinemar::statemachine::kConditionGreater, "Speed", 0.5f}}}};
    AnimatorController& controller = NewController(recipe);
    std::vector<Animator*> animators;
    for (int i = 0; i < 20; ++i)
    {
        Tovix::GameObject& go = NewGameObject("Actor");
        NewGameObject("Bone", &go.GetTransform());
        animators.push_back(&AddAnimator(go, &controller));
    }
    // One frame before measuring lets first-use allocations happen outside the measured window.
    Frame(0.1f);
    for (Animator* animator : animators)
        animator->SetFloat(int(Hash("Speed")), 1);
    MemoryManager& memory = GetMemoryManager();
    const int before = memory.GetAllocCount(kMemAnimation);
    testing::internal::CaptureStdout();
    memory.StartLoggingAllocations(0);
    // Ten frames of 1/60 s take about 0.17 s, less than the 0.2 fade. The measured frames
    // therefore include the start of the transition and the blending, not just a single playing
    // state.
    for (int i = 0; i < 10; ++i)
        Frame(1.0f / 60);
    memory.StopLoggingAllocations();
    // Read after logging has stopped, so that building this string does not appear in the log
    // being checked.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, printed.find("Allocate (")) << printed.substr(0, 2000);
    EXPECT_EQ(before, memory.GetAllocCount(kMemAnimation));
}
