// C# scripts driving playing Animators, each beside a twin the engine drives
// with the same operations: the states a script sees after SetFloat, Play
// and CrossFade, and its layer queries; a humanoid whose avatar and Animator
// a script made, walking as its twin does; OnAnimatorIK putting the left
// hand on a goal while OnAnimatorMove moves the body; the look-at weights;
// recording, playback and the parameter sets refused meanwhile.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/human/HumanPose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using AnimatorTest::Hash;
using AnimatorTest::kFrame;

// Passed to GotoState where the caller gives no start time. Zero would not do, since it is a valid
// time.
const float kNoTime = -std::numeric_limits<float>::infinity();
// Marks a table column that a row does not pin. NaN compares unequal even to itself, so the tests
// ask std::isnan.
const float kUnchecked = std::numeric_limits<float>::quiet_NaN();

// Turns the record into text so that a mismatch prints readable fields. Default stream precision
// rounds floats to six digits, so equal text alone does not prove equal values.
std::string Text(const AnimatorStateInfo& info)
{
    std::ostringstream out;
    out << "{name " << info.m_NameHash << " path " << info.m_PathHash << " time " << info.m_NormalizedTime << " length "
        << info.m_Length << " tag " << info.m_TagHash << " loop " << info.m_Loop << "}";
    return out.str();
}

std::string Text(const AnimatorTransitionInfo& info)
{
    std::ostringstream out;
    out << "{name " << info.m_NameHash << " user " << info.m_UserNameHash << " time " << info.m_NormalizedTime << "}";
    return out.str();
}

// Copies one element out of a managed array of records or numbers. T must have the size and layout
// of the managed element, and the index is not checked here.
template<class T>
T Element(MonoArray* array, int i)
{
    T value;
    std::memcpy(&value, scripting_array_element_ptr(array, i, sizeof(T)), sizeof(T));
    return value;
}

// "A" from the origin to `to` over `seconds`.
AnimationClip& NewMovingClip(const char* name, const Vector3f& to, float seconds)
{
    AnimatorTest::Track track;
    track.path = "A";
    // Two keys, so the distance covered in a given time depends on both the target and the length:
    // (0, 2, 0) over 2 s moves as fast as (0, 1, 0) over 1 s.
    track.keys = {{0.0f, Vector3f(0, 0, 0)}, {seconds, to}};
    return AnimatorTest::NewGenericClip(name, {track});
}

// A record the engine did not fill: a failed query must not pass it on.
template<class T>
T Garbage()
{
    T record;
    // The pattern is not zero, so a query that reports success but leaves a field unwritten shows
    // up as a difference from what the script saw.
    std::memset(static_cast<void*>(&record), 0xA5, sizeof(record));
    return record;
}

// Owns what the tests create by instance ID rather than by pointer. An object destroyed during a
// test is then simply not found at the end, instead of being reached through a dangling pointer.
class PlayingAnimators : public testing::Test
{
protected:
    void TearDown() override
    {
        // Scene objects go before assets, so the Animators are gone before the clips, controllers
        // and avatars they use.
        for (int id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        for (int id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Objects.clear();
        m_Assets.clear();
        m_Rigs.clear();
    }

    // Hands back the reference it was given, so a creation call can be wrapped in place.
    template<class T>
    T& Keep(T& asset)
    {
        m_Assets.push_back(asset.GetInstanceID());
        return asset;
    }

    // A game object with the child "A" the generic clips move.
    Tovix::GameObject& Actor(const char* name)
    {
        Tovix::GameObject& go = CreateTestGameObject(name);
        // The first child of the actor, which the recorder test relies on when it fetches it with
        // GetChild(0).
        CreateTestGameObject("A", &go.GetTransform());
        m_Objects.push_back(go.GetInstanceID());
        return go;
    }

    // Returns a reference into m_Rigs. Tests hold one rig while they make a second, which works
    // because adding at the end of a deque leaves references to its elements valid.
    AvatarTest::HumanoidRig& Rig()
    {
        m_Rigs.push_back(AvatarTest::MakeHumanoidRig(true));
        m_Objects.push_back(m_Rigs.back().root->GetInstanceID());
        return m_Rigs.back();
    }

    // An Animator on the rig with an avatar the engine builds from the rig's
    // own description, given the feet spacing the scripts' DescribeHumanoid
    // uses, so that it matches an avatar a script builds.
    Animator& NativeHumanoid(AvatarTest::HumanoidRig& rig, RuntimeAnimatorController& controller)
    {
        rig.description.m_FeetSpacing = 0.1f;
        Avatar& avatar = Keep(AvatarTest::NewAvatar("Twin"));
        EXPECT_EQ("", AvatarTest::BuildHumanoid(avatar, rig));
        // Starts without a controller, so the humanoid avatar is in place before the controller is
        // assigned.
        Animator& animator = AnimatorTest::AddAnimator(*rig.root, nullptr);
        animator.SetAvatar(&avatar);
        animator.SetRuntimeAnimatorController(&controller);
        return animator;
    }

    AnimationClip& Walk()
    {
        MuscleClipFixture::Options options;
        // Loops, so the thirty-frame tests keep getting motion whether or not they run past the
        // end of the clip.
        options.settings.m_LoopTime = true;
        return Keep(AnimatorTest::NewHumanoidClip("Walk", MuscleClipFixture::kWalk, options));
    }

    AnimatorController& OneClip(AnimationClip& clip, bool ikPass)
    {
        AnimatorTest::LayeredRecipe recipe;
        recipe.states = {{"Play", &clip}};
        // The IK pass is switched on per layer. The hand test asks for it, the other humanoid
        // tests leave it off.
        recipe.layers[0].ikPass = ikPass;
        return Keep(AnimatorTest::NewLayeredController(recipe));
    }

    // Updates all the given Animators in one call with one time step, so a scripted Animator and
    // its twin cannot drift apart through timing. The list is taken by value because UpdateAvatars
    // is given a pointer to modifiable elements.
    static void Frame(std::vector<Animator*> animators, float dt)
    {
        Animator::UpdateAvatars(animators.data(), unsigned(animators.size()), dt, true, true, 0);
    }

    std::vector<int> m_Objects;
    std::vector<int> m_Assets;
    // Must stay a container that does not move its elements when it grows, since Rig gives out
    // references.
    std::deque<AvatarTest::HumanoidRig> m_Rigs;
};

// ---- states and layers -------------------------------------------------------

// What StateStep does in the script, through the engine's own operations.
void NativeStateStep(Animator& animator, const std::string& action, const char* name, float value)
{
    // One hash serves as parameter or state ID, depending on the action. The value also changes
    // meaning: a start time for Play, PlaySecond and CrossFadeAt, a fade length for CrossFade, a
    // weight for SetLayerWeight. An action matching no branch, such as that of the plain frame
    // rows, does nothing.
    const int id = int(Hash(name));
    if (action == "SetFloat" || action == "SetFloatHash")
        animator.SetFloat(id, value);
    else if (action == "Play")
        animator.GotoState(0, id, value, 0, 0);
    else if (action == "PlayAgain")
        animator.GotoState(-1, id, kNoTime, 0, 0);
    else if (action == "PlaySecond")
        animator.GotoState(2, id, value, 0, 0);
    else if (action == "CrossFade")
        animator.GotoState(-1, id, kNoTime, value, 0);
    else if (action == "CrossFadeAt")
        animator.GotoState(0, id, value, 0.25f, 0);
    else if (action == "SetLayerWeight")
        animator.SetLayerWeight(2, value);
}

// Default stream formatting drops trailing zeros, so 1.0f gives 1 and 0.75f gives 0.75, the form
// used in the expected layer text.
std::string G(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}
} // namespace

TEST_F(PlayingAnimators, StatesAScriptSeesFollowItsCallsAsTheEnginesOperationsOnATwin)
{
    // Idle lasts one second, so its normalized time equals seconds played and the time column can
    // be added up by hand. Walk lasts two.
    AnimationClip& idle = Keep(NewMovingClip("Idle", Vector3f(1, 0, 0), 1));
    AnimationClip& walk = Keep(NewMovingClip("Walk", Vector3f(0, 2, 0), 2));
    // Idle -> Walk once Speed is above 0.5; a synchronised layer, a second
    // state machine and a layer without one.
    AnimatorTest::LayeredRecipe recipe;
    recipe.parameters = {{"Speed", kinemar::kValueFloat}};
    recipe.states = {{"Idle", &idle}, {"Walk", &walk}};
    recipe.transitions = {{0, 1, 0.25f, {{kinemar::statemachine::kConditionGreater, "Speed", 0.5f}}}};
    recipe.stateMachines = 2;
    recipe.motionSets = 2;
    // Each row gives state machine, motion set, IK pass, weight and name. Synced shares state
    // machine 0 with Base but uses the second motion set, and -1 means no state machine.
    recipe.layers = {{0, 0, false, 1.0f, "Base"}, {0, 1, false, 0.5f, "Synced"}, {1, 0, false, 1.0f, "Second"},
                     {-1, 0, false, 1.0f, "Empty"}};
    AnimatorController& controller = Keep(AnimatorTest::NewLayeredController(recipe));
    Animator& scripted = AnimatorTest::AddAnimator(Actor("Scripted"), &controller);
    Animator& twin = AnimatorTest::AddAnimator(Actor("Twin"), &controller);
    MonoObject* wrapper = WrapperOf(&scripted);

    struct Step
    {
        const char* action;
        const char* name;
        float value;
        float dt;
        // Layer 0 after the frame.
        const char* current;
        bool inTransition;
        float time;
    };
    // Rows build on each other. Idle reaches 0.1, then 0.2 and 0.25 while fading, and the 0.5 s
    // frame outlasts the 0.25 fade. Speed returns to 0 before Play, or the Idle to Walk condition
    // would hold again at once. Play starts at 0.5 and one frame makes it 0.6; PlayAgain continues
    // to 0.7 rather than restarting.
    const Step steps[] = {
        {"", "", 0, 0.1f, "Idle", false, 0.1f},
        {"SetFloat", "Speed", 1, 0.1f, "Idle", true, 0.2f},
        {"", "", 0, 0.05f, "Idle", true, 0.25f},
        {"", "", 0, 0.5f, "Walk", false, kUnchecked},
        {"SetFloatHash", "Speed", 0, 0.1f, "Walk", false, kUnchecked},
        {"Play", "Idle", 0.5f, 0.1f, "Idle", false, 0.6f},
        {"PlayAgain", "Idle", 0, 0.1f, "Idle", false, 0.7f}, // already playing: left alone
        {"CrossFade", "Walk", 0.5f, 0.1f, "Idle", true, 0.8f},
        {"", "", 0, 0.1f, "Idle", true, 0.9f},
        {"", "", 0, 0.5f, "Walk", false, kUnchecked},
        {"CrossFadeAt", "Idle", 0.5f, 0.1f, "Walk", true, kUnchecked},
        {"", "", 0, 0.5f, "Idle", false, kUnchecked},
        {"PlaySecond", "SM1.Idle", 0.25f, 0.1f, "Idle", false, kUnchecked},
        {"SetLayerWeight", "", 0.75f, 0.1f, "Idle", false, kUnchecked},
    };
    const int layers = 4;
    for (const Step& step : steps)
    {
        std::string where = std::string("after '") + step.action + " " + step.name + "'";
        // A modifiable copy, because the script call takes the float by address and the table is
        // const.
        float value = step.value;
        LogCollector log;
        CallProbe("StateStep", {wrapper, ManagedString(step.action), ManagedString(step.name), &value});
        EXPECT_EQ(0, log.Count()) << where << ": " << log.Text();
        // The twin gets the engine call before the shared frame, so both evaluate the same change
        // in the same update.
        NativeStateStep(twin, step.action, step.name, step.value);
        Frame({&scripted, &twin}, step.dt);

        MonoArray* states = reinterpret_cast<MonoArray*>(CallProbe("StatesOf", {wrapper}));
        MonoArray* transitions = reinterpret_cast<MonoArray*>(CallProbe("TransitionsOf", {wrapper}));
        // Two records per layer, the current state followed by the next one. This is an assertion
        // that stops the test because the loop below indexes the arrays without checking.
        ASSERT_EQ(uintptr_t(2 * layers), scripting_array_length_safe(states)) << where;
        ASSERT_EQ(uintptr_t(layers), scripting_array_length_safe(transitions)) << where;
        for (int layer = 0; layer < layers; ++layer)
        {
            for (int current = 1; current >= 0; --current)
            {
                // A failed query reads as all zeros, whatever the engine left in the record.
                AnimatorStateInfo expected = Garbage<AnimatorStateInfo>();
                if (!twin.GetAnimatorStateInfo(layer, current != 0, expected))
                    expected = AnimatorStateInfo();
                // The current state of a layer is at 2 * layer and the next one right after it:
                // for layer 2 these are elements 4 and 5.
                const AnimatorStateInfo seen = Element<AnimatorStateInfo>(states, 2 * layer + 1 - current);
                EXPECT_EQ(Text(expected), Text(seen)) << where << ", layer " << layer << (current ? " current" : " next");
                // Compares raw bytes as well, which catches float differences that the rounded
                // text hides.
                EXPECT_EQ(0, std::memcmp(&expected, &seen, sizeof(seen))) << where << ", layer " << layer;
            }
            AnimatorTransitionInfo expected = Garbage<AnimatorTransitionInfo>();
            if (!twin.GetAnimatorTransitionInfo(layer, expected))
                expected = AnimatorTransitionInfo();
            EXPECT_EQ(Text(expected), Text(Element<AnimatorTransitionInfo>(transitions, layer))) << where << ", layer " << layer;
        }

        // What the operations are meant to have done, on layer 0.
        const AnimatorStateInfo current = Element<AnimatorStateInfo>(states, 0);
        const AnimatorStateInfo next = Element<AnimatorStateInfo>(states, 1);
        // Agreement with the twin would not notice both being wrong in the same way, so layer 0 is
        // also held against fixed expectations.
        EXPECT_EQ(Hash(step.current), current.m_NameHash) << where;
        EXPECT_EQ(step.inTransition, scripted.IsInTransition(0)) << where;
        if (!std::isnan(step.time))
        {
            EXPECT_NEAR(step.time, current.m_NormalizedTime, 1e-5f) << where;
        }
        if (!step.inTransition)
        {
            EXPECT_EQ(Text(AnimatorStateInfo()), Text(next)) << where << ": no next state outside a transition";
        }
        else
        {
            // Inside a transition the next state must be a real one, so its name hash cannot be
            // the zero of a failed query.
            EXPECT_NE(0u, next.m_NameHash) << where;
        }
    }
    // Element 4 is the current state of layer 2, which the PlaySecond row sent to SM1.Idle.
    EXPECT_EQ(AnimatorTest::StatePath(1, "Idle"), Element<AnimatorStateInfo>(
                                                      reinterpret_cast<MonoArray*>(CallProbe("StatesOf", {wrapper})), 4)
                                                      .m_PathHash)
        << "the second layer jumped by its path";

    // The layer queries, and one layer past the last: each of its three
    // queries logs and answers the failure value.
    std::string expected = std::to_string(twin.GetLayerCount());
    // The bound is inclusive, so the loop also asks for index 4, one past the last of the four
    // layers.
    for (int layer = 0; layer <= layers; ++layer)
        expected += " " + twin.GetLayerName(layer) + ":" + G(twin.GetLayerWeight(layer)) + ":" +
                    (twin.IsInTransition(layer) ? "True" : "False");
    // A layer without a state machine fails its queries without a message.
    EXPECT_EQ("4 Base:1:False Synced:0.5:False Second:0.75:False :0:False :0:False", expected);
    // Created only now because the twin has just made the same invalid queries. Its messages must
    // not be counted with those of the script.
    LogCollector log;
    EXPECT_EQ(expected, CallProbeText("LayersOf", {wrapper}));
    size_t invalid = 0;
    // Searching on from one past the last hit counts each occurrence once.
    for (size_t at = log.Text().find("Invalid Layer Index"); at != std::string::npos;
         at = log.Text().find("Invalid Layer Index", at + 1))
        ++invalid;
    EXPECT_EQ(3u, invalid) << log.Text();
    // The total equals the number of invalid-index messages, so nothing else was logged.
    EXPECT_EQ(3, log.Count()) << log.Text();
}

// ---- humanoids ------------------------------------------------------------------

TEST_F(PlayingAnimators, AHumanoidAScriptBuiltWalksAsItsTwinBuiltByTheEngine)
{
    AnimatorController& controller = OneClip(Walk(), false);
    AvatarTest::HumanoidRig& made = Rig();
    {
        LogCollector log;
        // The script reports on the avatar and Animator it made in one line of text, so a single
        // comparison covers all of its checks.
        EXPECT_EQ("valid=True human=True animator=True same=True layers=1",
                  CallProbeText("WalkWithBuiltAvatar", {WrapperOf(made.root), WrapperOf(&controller)}));
        EXPECT_EQ(0, log.Count()) << log.Text();
    }
    // The script added this Animator itself, so it has to be looked up on the rig's root. The
    // assertions guard the dereferences that follow.
    Animator* scripted = made.root->QueryComponent<Animator>();
    ASSERT_NE(nullptr, scripted);
    ASSERT_NE(nullptr, scripted->GetAvatar());
    // The avatar was made by the script, so nothing in the fixture knows of it until it is
    // registered here for destruction.
    Keep(*scripted->GetAvatar());
    AvatarTest::HumanoidRig& reference = Rig();
    Animator& twin = NativeHumanoid(reference, controller);

    // A copy taken before the first frame, as the bone's own rotation changes from then on.
    const Quaternionf rest = made.Get("LeftUpperLeg").GetLocalRotation();
    float swing = 0;
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame({scripted, &twin}, kFrame);
        // Walks the bones of one rig and finds the counterpart in the other by name, so the
        // comparison does not depend on order.
        for (const auto& [name, go] : made.bones)
        {
            const Transform& a = go->GetTransform();
            const Transform& b = reference.Get(name);
            // One evaluation on the same data: the same bits, not merely close.
            EXPECT_EQ(a.GetLocalRotation(), b.GetLocalRotation()) << name << ", frame " << frame;
            EXPECT_EQ(a.GetLocalPosition(), b.GetLocalPosition()) << name << ", frame " << frame;
        }
        // Keeps the largest angle seen, since the leg may pass close to its rest rotation in the
        // last frame.
        swing = std::max(swing, AnimatorTest::RotationAngle(rest, made.Get("LeftUpperLeg").GetLocalRotation()));
    }
    // Two rigs that both stood still would also match exactly. These two checks make sure that
    // there was motion to compare.
    EXPECT_GT(swing, 0.1f) << "the leg swings";
    EXPECT_GT(made.root->GetTransform().GetPosition().z, 0.5f) << "the walk carries the body forward";
}

TEST_F(PlayingAnimators, OnAnimatorIKPutsTheHandOnItsGoalWhileOnAnimatorMoveMovesTheBody)
{
    AnimatorController& controller = OneClip(Walk(), true);
    AvatarTest::HumanoidRig& reaching = Rig();
    Animator& scripted = NativeHumanoid(reaching, controller);
    // Only this rig gets the script, while the twin plays the same clip on the same controller
    // without it.
    CallProbe("AddHandReacher", {WrapperOf(reaching.root)});
    AvatarTest::HumanoidRig& plain = Rig();
    Animator& twin = NativeHumanoid(plain, controller);
    Transform& hand = reaching.Get("LeftHand");

    const int frames = 30;
    for (int frame = 0; frame < frames; ++frame)
    {
        Frame({&scripted, &twin}, kFrame);
        // Asked for after the frame, so the hand is compared with the goal the script holds at
        // that point.
        const Vector3f goal = CallProbeValue<Vector3f>("ReachGoal", {});
        EXPECT_LT(Magnitude(goal - hand.GetPosition()), 1e-4f) << "frame " << frame;
        // Shows that the hand got to the goal through IK: if the walk alone brought it there, the
        // twin's hand would be there too.
        EXPECT_GT(Magnitude(plain.Get("LeftHand").GetPosition() - hand.GetPosition()), 0.1f)
            << "the twin's hand stays where the walk holds it, frame " << frame;

        // The script moved the body by the delta it read; the twin's Animator
        // applied the same motion itself.
        const Vector3f delta = CallProbeValue<Vector3f>("LastDelta", {});
        // The delta the script read must be exactly the twin's, but the resulting body positions
        // are compared with a small tolerance.
        EXPECT_EQ(twin.GetDeltaPosition(), delta) << "frame " << frame;
        EXPECT_LT(Magnitude(plain.root->GetTransform().GetPosition() - reaching.root->GetTransform().GetPosition()), 1e-5f)
            << "frame " << frame;
    }
    // The layers part is one digit per IK call. Thirty zeros mean thirty calls, each for layer 0,
    // and the other two counts show one IK callback and one move callback per frame.
    EXPECT_EQ(std::to_string(frames) + " layers=" + std::string(frames, '0') + " readBack=True moves=" +
                  std::to_string(frames),
              CallProbeText("ReacherLog", {}));
    EXPECT_GT(reaching.root->GetTransform().GetPosition().z, 0.5f);
}

TEST_F(PlayingAnimators, SetLookAtWeightScalesBodyHeadAndEyesByTheWeight)
{
    AvatarTest::HumanoidRig& rig = Rig();
    Animator& animator = NativeHumanoid(rig, OneClip(Walk(), false));
    // One frame is evaluated before the pose is looked at.
    Frame({&animator}, kFrame);
    // A reference to the Animator's own pose, so the weights the script sets can be read right
    // after the call with no further frame.
    const kinemar::human::HumanPose& pose = *animator.GetEvaluationDataSet().m_AvatarOutput->m_HumanPoseOutput;
    // Stored as (clamp, body, head, eyes); the short forms default body 0,
    // head 1, eyes 0 and clamp 0.5.
    const struct
    {
        // The number of arguments is what differs between the short and long forms, so the length
        // of this list matters as much as its values.
        std::vector<float> arguments;
        // Body, head and eyes are multiplied by the overall weight, the clamp is not. Weight 0.25
        // with body 1 and head 0.5 is stored as 0.25 and 0.125, and a weight of 2 is kept as it
        // is, giving 2 for all three.
        math::float4 stored;
    } rows[] = {
        {{0.5f, 1, 1, 1, 0.5f}, math::float4(0.5f, 0.5f, 0.5f, 0.5f)},
        {{1}, math::float4(0.5f, 0, 1, 0)},
        {{0.5f, 0.2f}, math::float4(0.5f, 0.2f * 0.5f, 0.5f, 0)},
        {{0.25f, 1, 0.5f}, math::float4(0.5f, 0.25f, 0.125f, 0)},
        {{0.5f, 0.5f, 1, 1}, math::float4(0.5f, 0.25f, 0.5f, 0.5f)},
        {{2, 1, 1, 1, 0.75f}, math::float4(0.75f, 2, 2, 2)},
    };
    MonoClass* floatClass = GetScriptingManager().GetCommonClasses().floatSingle;
    for (const auto& row : rows)
    {
        // A new array for each row, exactly as long as its argument list, since the script is to
        // see how many were given.
        MonoArray* arguments = scripting_array_new(floatClass, sizeof(float), row.arguments.size());
        for (size_t i = 0; i < row.arguments.size(); ++i)
            *static_cast<float*>(scripting_array_element_ptr(arguments, int(i), sizeof(float))) = row.arguments[i];
        CallProbe("LookAt", {WrapperOf(&animator), arguments});
        EXPECT_EQ(row.stored, pose.m_LookAtWeight) << row.arguments.size() << " arguments from " << row.arguments[0];
        EXPECT_EQ(math::float4(1, 2, 3, 0), pose.m_LookAtPosition);
    }
}

// ---- recording and playback --------------------------------------------------------

namespace
{
// What RecorderStep does in the script, through the engine's own operations,
// and what it then reads. The result is that of the parameter set, if any.
GetSetValueResult NativeRecorderStep(Animator& animator, const std::string& action, float value)
{
    // Stays at success for actions that set no parameter. An action without a branch here, such as
    // recorderTimes, leaves the twin untouched, so a matching script shows that its setters had no
    // effect either.
    GetSetValueResult result = kGetSetSuccess;
    if (action == "StartRecording")
        animator.StartRecording(int(value));
    else if (action == "StopRecording")
        animator.StopRecording();
    else if (action == "StartPlayback")
        animator.StartPlayback();
    else if (action == "StopPlayback")
        animator.StopPlayback();
    else if (action == "playbackTime")
        animator.SetPlaybackTime(value);
    else if (action == "speed")
        animator.SetSpeed(value);
    else if (action == "SetFloat")
    {
        // All three kinds of set must get the same answer, accepted or refused together. Count
        // receives the value cut to an integer, so 1 and 2 leave it equal to Speed.
        result = animator.SetFloat(int(Hash("Speed")), value);
        EXPECT_EQ(result, animator.SetInteger(int(Hash("Count")), int(value)));
        EXPECT_EQ(result, animator.SetTrigger(int(Hash("Go"))));
    }
    return result;
}

std::vector<float> NativeRecorderReadings(const Animator& animator)
{
    // The starting values differ from the 0 and false expected of unset or failed reads, so those
    // results show that the getters wrote them.
    float speed = -1, missing = -1;
    int count = -1, mismatch = -1;
    bool go = true;
    animator.GetFloat(int(Hash("Speed")), speed);
    animator.GetInteger(int(Hash("Count")), count);
    animator.GetBool(int(Hash("Go")), go);
    animator.GetFloat(int(Hash("Missing")), missing);
    // Speed is a float parameter, so asking for it as an integer is a deliberate type mismatch.
    animator.GetInteger(int(Hash("Speed")), mismatch);
    // The order is fixed by the checks below: playback, start and stop times and Speed are 0 to 3,
    // Count is 4, the missing and the mismatched parameters are 6 and 7.
    return {animator.GetPlaybackTime(), animator.GetRecorderStartTime(), animator.GetRecorderStopTime(), speed,
            float(count), go ? 1.0f : 0.0f, missing, float(mismatch)};
}
} // namespace

TEST_F(PlayingAnimators, RecordingAndPlaybackByScriptAsByTheEngineOnATwin)
{
    // "A" moves up in Up and sideways in Side; the trigger Go crosses over.
    AnimationClip& up = Keep(NewMovingClip("Up", Vector3f(0, 1, 0), 1));
    AnimationClip& side = Keep(NewMovingClip("Side", Vector3f(1, 0, 0), 0.5f));
    AnimatorTest::ControllerRecipe recipe;
    recipe.parameters = {{"Speed", kinemar::kValueFloat, 0}, {"Count", kinemar::kValueInt, 0},
                         {"Go", kinemar::kValueTrigger, 0}};
    recipe.states = {{"Up", &up}, {"Side", &side}};
    // The same trigger leads both ways, so each time it is accepted and consumed the other state
    // takes over.
    recipe.transitions = {{0, 1, 0.3f, {{kinemar::statemachine::kConditionIf, "Go"}}},
                          {1, 0, 0.3f, {{kinemar::statemachine::kConditionIf, "Go"}}}};
    AnimatorController& controller = Keep(AnimatorTest::NewController(recipe));
    Tovix::GameObject& scriptedActor = Actor("Scripted");
    Tovix::GameObject& twinActor = Actor("Twin");
    Animator& scripted = AnimatorTest::AddAnimator(scriptedActor, &controller);
    Animator& twin = AnimatorTest::AddAnimator(twinActor, &controller);
    Transform& scriptedBone = scriptedActor.GetTransform().GetChild(0);
    Transform& twinBone = twinActor.GetTransform().GetChild(0);
    MonoObject* wrapper = WrapperOf(&scripted);

    const float x = kUnchecked;
    const int none = -1;
    struct Step
    {
        const char* action;
        // Its meaning depends on the action: a number of frames for StartRecording, seconds for
        // playbackTime, a factor for speed and the new value for SetFloat.
        float value;
        // Read right after the step: playback time, recorder start and stop
        // times, the Speed parameter (kUnchecked: held against the twin only).
        float playback, start, stop, speed;
        int result;      // of the parameter set
        // With frames kept at 0.2, 0.3 and 0.4, asking for 0.35 restores 0.3 and leaves 0.05. A
        // time before the first restores 0.2, so 0 leaves -0.2, and one past the last restores
        // 0.4, so 1 leaves 0.6.
        float remainder; // the time left to evaluate from the restored frame
        // These frames run after the readings have been checked, so what they record shows in the
        // next row.
        int frames;
        float dt;
    };
    // Recording starts at time 0, so five frames of 0.1 fall at 0 to 0.4 and a ring of three
    // leaves 0.2 to 0.4. StopPlayback also ends a recording and StopRecording also ends playback.
    // The second recording keeps its six frames, 0 to 0.625. Parameter sets are refused during
    // playback and while a recording runs backwards, and work again once the speed is positive.
    const Step steps[] = {
        {"", 0, -1, -1, -1, 0, none, x, 1, 0.1f},
        {"StartRecording", 3, -1, -1, -1, 0, none, x, 5, 0.1f}, // a ring of 3 keeps the newest three
        {"", 0, -1, 0.2f, 0.4f, 0, none, x, 0, 0},
        {"StartPlayback", 0, -1, 0.2f, 0.4f, 0, none, x, 0, 0}, // not while recording
        {"playbackTime", 0.3f, -1, 0.2f, 0.4f, 0, none, 0, 0, 0}, // restores nothing outside playback
        {"StopPlayback", 0, -1, 0.2f, 0.4f, 0, none, x, 1, 0.1f}, // stops the recording
        {"recorderTimes", 5, -1, 0.2f, 0.4f, 0, none, x, 0, 0},   // the setters change nothing
        {"StartPlayback", 0, x, 0.2f, 0.4f, 0, none, x, 0, 0},
        {"SetFloat", 1, x, 0.2f, 0.4f, 0, kGetSetRecorderActive, x, 0, 0},
        {"playbackTime", 0.35f, 0.35f, 0.2f, 0.4f, 0, none, 0.05f, 1, 0.1f},
        {"playbackTime", 0, 0, 0.2f, 0.4f, 0, none, -0.2f, 1, 0.1f},
        {"playbackTime", 1, 1, 0.2f, 0.4f, 0, none, 0.6f, 1, 0.1f},
        {"StartRecording", 5, 1, 0.2f, 0.4f, 0, none, x, 0, 0}, // not while playing back
        {"StopRecording", 0, -1, 0.2f, 0.4f, 0, none, x, 1, 0.1f},
        {"SetFloat", 1, -1, 0.2f, 0.4f, 1, kGetSetSuccess, x, 1, 0.1f},
        // Steps of 1/8 s add up exactly, so each step back lands on a frame.
        {"StartRecording", 0, -1, -1, -1, 1, none, x, 6, 0.125f},
        {"", 0, -1, 0, 0.625f, 1, none, x, 0, 0},
        {"speed", -1, -1, 0, 0.625f, 1, none, x, 3, 0.125f},
        {"SetFloat", 2, -1, 0, 0.625f, 1, kGetSetRecorderActive, x, 0, 0}, // a recording run backwards
        {"speed", 1, -1, 0, 0.625f, 1, none, x, 0, 0},
        {"SetFloat", 2, -1, 0, 0.625f, 2, kGetSetSuccess, x, 1, 0.125f},
    };
    for (const Step& step : steps)
    {
        const std::string where = std::string("after '") + step.action + " " + G(step.value) + "'";
        float value = step.value;
        // The script performs the action and returns its readings in the same call, so they are
        // taken before any further frame.
        MonoArray* seen = reinterpret_cast<MonoArray*>(
            CallProbe("RecorderStep", {wrapper, ManagedString(step.action), &value}));
        const GetSetValueResult result = NativeRecorderStep(twin, step.action, step.value);
        const std::vector<float> expected = NativeRecorderReadings(twin);
        ASSERT_EQ(expected.size(), scripting_array_length_safe(seen)) << where;
        // Exact equality, as both Animators have gone through the same operations and time steps.
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i], Element<float>(seen, int(i))) << where << ", reading " << i;

        // The first four readings in their own order, so the index in this array is also the index
        // in the expected list.
        const float pinned[] = {step.playback, step.start, step.stop, step.speed};
        for (size_t i = 0; i < std::size(pinned); ++i)
        {
            if (!std::isnan(pinned[i]))
            {
                EXPECT_NEAR(pinned[i], expected[i], 1e-6f) << where << ", reading " << i;
            }
        }
        EXPECT_EQ(expected[3], expected[4]) << where << ": Count is set with Speed";
        EXPECT_EQ(0.0f, expected[6]) << where << ": a missing parameter reads 0";
        EXPECT_EQ(0.0f, expected[7]) << where << ": a parameter of another type reads 0";
        if (step.result != none)
        {
            EXPECT_EQ(step.result, result) << where;
        }
        if (!std::isnan(step.remainder))
        {
            EXPECT_NEAR(step.remainder, twin.GetPlaybackDeltaTime(), 1e-6f) << where;
        }
        EXPECT_EQ(twin.GetPlaybackDeltaTime(), scripted.GetPlaybackDeltaTime()) << where;
        // The mode is compared too, since a refused start or stop could leave the times alike.
        EXPECT_EQ(twin.GetRecorderMode(), scripted.GetRecorderMode()) << where;

        for (int frame = 0; frame < step.frames; ++frame)
        {
            Frame({&scripted, &twin}, step.dt);
            // Checks the evaluated pose as well as the readings, including frames played from a
            // restored state.
            EXPECT_EQ(twinBone.GetLocalPosition(), scriptedBone.GetLocalPosition()) << where << ", frame " << frame;
        }
    }
    // Three steps back from the last frame (0.625 s), then one recorded
    // forward from there.
    EXPECT_EQ(0.375f, twin.GetAvatarPlayback().CursorTime());
    EXPECT_EQ(0.375f, scripted.GetAvatarPlayback().CursorTime());
    // The stop time was 0.625 before the rewind. Going back three steps gives 0.25, and one
    // forward step of 0.125 ends the recording at 0.375, so the later frames no longer count.
    EXPECT_EQ(0.375f, scripted.GetRecorderStopTime());
}
