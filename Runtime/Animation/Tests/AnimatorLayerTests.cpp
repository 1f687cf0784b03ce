// Layers and states: weights and names, the current and next state and the
// running transition, the clips that play, and the jumps of Play and
// CrossFade, over a controller with an own, a synchronised, a second and an
// empty layer.
#include <cmath>
#include <functional>
#include <limits>
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/animation/BlendTree.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

using namespace AnimatorTest;
using kinemar::statemachine::GotoStateInfo;
using kinemar::statemachine::StateMachineMemory;

namespace
{
// Passed to GotoState as the normalized time to mean that no time was given. It differs from 0,
// which is an explicit request to start from the beginning.
const float kNoTime = -std::numeric_limits<float>::infinity();
// The values are positions in the layer list of Recipe(), so the two must keep the same order.
// They are not state machine indices: kSecond is layer 2 but runs state machine 1.
enum Layer { kBase = 0, kSynced = 1, kSecond = 2, kEmpty = 3 };

// Each test builds an animator with Make(Recipe()), steps it with Frame() and compares the public
// queries with the evaluation data read through Memory() and Request().
class Layers : public AnimatorFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, and the clips must exist before any test calls Recipe(),
        // which copies their pointers into the states.
        AnimatorFixture::SetUp();
        idle = &NewGenericClip("Idle", {Moving(Vector3f(1, 0, 0))});
        walk = &NewGenericClip("Walk", {Moving(Vector3f(0, 2, 0))});
    }

    // "A" from the origin to `to` over one second.
    static Track Moving(const Vector3f& to)
    {
        Track track;
        track.path = "A";
        // The last key sits at one second, so for a state playing one of these clips seconds and
        // normalized time agree: a step of 0.1 s moves it by 0.1.
        track.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, to}};
        return track;
    }

    // Idle -> Walk while "Go" is set, over a quarter of Idle's cycle; the
    // synchronised layer plays the same states with motions of its own.
    LayeredRecipe Recipe() const
    {
        LayeredRecipe recipe;
        recipe.parameters = {{"Go", 4}};
        recipe.states = {{"Idle", idle}, {"Walk", walk}};
        recipe.transitions = {{0, 1, 0.25f, {{kinemar::statemachine::kConditionIf, "Go"}}}};
        recipe.stateMachines = 2;
        recipe.motionSets = 2;
        // Each row starts with the state machine and the motion set, and ends with the default
        // weight and the name. "Synced" shares machine 0 with "Base" but takes motion set 1,
        // "Second" runs machine 1, and "Empty" has -1 for no machine.
        recipe.layers = {{0, 0, false, 1.0f, "Base"}, {0, 1, false, 0.5f, "Synced"}, {1, 0, false, 1.0f, "Second"},
                         {-1, 0, false, 1.0f, "Empty"}};
        return recipe;
    }

    // The child is named "A" to match the path of the clips' tracks, and it is in place before the
    // animator is added.
    Animator& Make(const LayeredRecipe& recipe)
    {
        Tovix::GameObject& go = NewGameObject("Actor");
        NewGameObject("A", &go.GetTransform());
        return AddAnimator(go, &NewLayeredController(recipe));
    }

    // Indexed by state machine, not by layer, so kSecond's flag is at index 1. The reference is
    // writable because tests clear m_ActiveGotoState by hand between requests. An evaluation
    // memory must already exist.
    static StateMachineMemory& Memory(const Animator& animator, int stateMachine)
    {
        return *animator.GetEvaluationDataSet().m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[stateMachine];
    }

    // Indexed by layer, unlike Memory(). One GotoState call therefore shows up in two places: the
    // request under its layer and the active flag under that layer's state machine.
    static const GotoStateInfo& Request(const Animator& animator, int layer)
    {
        return animator.GetEvaluationDataSet().m_AvatarInput->m_GotoStateInfos[layer];
    }

    AnimationClip* idle = nullptr;
    AnimationClip* walk = nullptr;
};

// Layer 0 still reports weight 1 with no controller, while other indices report 0. One capture
// spans all the calls, so a message from any of them fails the final check.
TEST_F(Layers, WithoutAControllerEveryQueryFailsSilently)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    Animator& animator = AddAnimator(go, nullptr);
    LogCapture capture;
    EXPECT_EQ(1.0f, animator.GetLayerWeight(0));
    EXPECT_EQ(0.0f, animator.GetLayerWeight(1));
    EXPECT_EQ(0.0f, animator.GetLayerWeight(-1));
    animator.SetLayerWeight(0, 0.5f);
    AnimatorStateInfo info;
    // A marker value: a failed query must return false and also leave the caller's record
    // unwritten.
    info.m_NameHash = 7;
    EXPECT_FALSE(animator.GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(7u, info.m_NameHash) << "the record is left as it was";
    EXPECT_EQ("", animator.GetLayerName(0));
    EXPECT_EQ("", animator.GetAnimatorStateName(0, true));
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_FALSE(animator.ValidateLayerIndex(0));
    animator.GotoState(0, int(Hash("Idle")), 0, 0, 0);
    EXPECT_EQ("", capture.Stop());
}

// With four layers, -1 and 4 are the nearest indices outside the valid range 0 to 3. The rows
// share the marked records declared before them, which are checked after the loop.
TEST_F(Layers, ABadLayerLogsAndAnswersTheFailureValue)
{
    Animator& animator = Make(Recipe());
    ASSERT_TRUE(animator.IsInitialize());
    struct Row
    {
        const char* call;
        std::function<void()> run;
    };
    AnimatorStateInfo info;
    info.m_PathHash = 9;
    AnimatorTransitionInfo transition;
    dynamic_array<AnimationInfo> clips;
    clips.push_back({5, 1.0f});
    const Row rows[] = {
        {"GetLayerWeight(-1)", [&] { EXPECT_EQ(0.0f, animator.GetLayerWeight(-1)); }},
        {"GetLayerWeight(4)", [&] { EXPECT_EQ(0.0f, animator.GetLayerWeight(4)); }},
        {"SetLayerWeight(-1)", [&] { animator.SetLayerWeight(-1, 0.25f); }},
        {"GetLayerName(4)", [&] { EXPECT_EQ("", animator.GetLayerName(4)); }},
        {"GetAnimatorStateName(-1)", [&] { EXPECT_EQ("", animator.GetAnimatorStateName(-1, true)); }},
        {"GetAnimatorStateInfo(-1)", [&] { EXPECT_FALSE(animator.GetAnimatorStateInfo(-1, true, info)); }},
        {"GetAnimatorTransitionInfo(4)", [&] { EXPECT_FALSE(animator.GetAnimatorTransitionInfo(4, transition)); }},
        {"GetAnimationClipState(-1)", [&] { EXPECT_FALSE(animator.GetAnimationClipState(-1, true, clips)); }},
        {"IsInTransition(4)", [&] { EXPECT_FALSE(animator.IsInTransition(4)); }},
        {"GotoState(4)", [&] { animator.GotoState(4, int(Hash("Idle")), 0, 0, 0); }},
    };
    for (const Row& row : rows)
    {
        // A fresh capture for each row makes every call log its own message; with a shared one,
        // the first message would satisfy all later rows.
        LogCapture capture;
        row.run();
        const std::string text = capture.Stop();
        EXPECT_NE(std::string::npos, text.find("Invalid Layer Index")) << row.call;
        EXPECT_NE(std::string::npos, text.find("Runtime/Animation/Animator")) << row.call << ": " << text;
    }
    EXPECT_EQ(9u, info.m_PathHash);
    EXPECT_EQ(1u, clips.size()) << "a failed query leaves the list";
    // The rejected SetLayerWeight(-1, 0.25f) must not have landed on the first layer.
    EXPECT_EQ(1.0f, animator.GetLayerWeight(0));

    // A layer without a state machine fails without a word.
    LogCapture capture;
    // Index 3 is inside the layer count, so this is not a range error, yet validation still fails
    // because the layer has no state machine.
    EXPECT_FALSE(animator.ValidateLayerIndex(kEmpty));
    EXPECT_EQ(1.0f, animator.GetLayerWeight(0));
    // The recipe gives this layer a default weight of 1, but the query answers the failure value
    // 0.
    EXPECT_EQ(0.0f, animator.GetLayerWeight(kEmpty));
    EXPECT_EQ("", animator.GetLayerName(kEmpty));
    animator.GotoState(kEmpty, int(Hash("Idle")), 0, 0, 0);
    EXPECT_EQ("", capture.Stop());
}

// Weights are not clamped to the range 0 to 1: both 1.5 and -0.25 read back unchanged.
TEST_F(Layers, WeightsAreKeptAsGivenAndNamesComeFromTheStringTable)
{
    Animator& animator = Make(Recipe());
    // The count includes the layer without a state machine.
    EXPECT_EQ(4, animator.GetLayerCount());
    EXPECT_EQ(0.5f, animator.GetLayerWeight(kSynced)) << "the layer's default weight";
    animator.SetLayerWeight(kSynced, 1.5f);
    EXPECT_EQ(1.5f, animator.GetLayerWeight(kSynced));
    animator.SetLayerWeight(kSecond, -0.25f);
    EXPECT_EQ(-0.25f, animator.GetLayerWeight(kSecond));
    EXPECT_EQ("Base", animator.GetLayerName(kBase));
    EXPECT_EQ("Synced", animator.GetLayerName(kSynced));
    EXPECT_EQ("Second", animator.GetLayerName(kSecond));
}

// Follows one animator through a steady state and then a transition, so the later checks depend on
// the frames stepped before them.
TEST_F(Layers, StatesTransitionsAndClipsAsTheLastEvaluationLeftThem)
{
    Animator& animator = Make(Recipe());
    Frame(0.1f);
    AnimatorStateInfo current;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(kBase, true, current));
    EXPECT_EQ(Hash("Idle"), current.m_NameHash);
    // The name hash is the same in every state machine, while the path hash also depends on the
    // machine, here "SM0.Idle" against "SM1.Idle" for the second layer.
    EXPECT_EQ(StatePath(0, "Idle"), current.m_PathHash);
    EXPECT_EQ(Hash("Tag.Idle"), current.m_TagHash);
    EXPECT_EQ(1, current.m_Loop);
    EXPECT_NEAR(0.1f, current.m_NormalizedTime, 1e-6f);
    EXPECT_NEAR(1.0f, current.m_Length, 1e-6f);
    EXPECT_EQ("SM0.Idle", animator.GetAnimatorStateName(kBase, true));
    EXPECT_EQ("SM1.Idle", animator.GetAnimatorStateName(kSecond, true));

    AnimatorStateInfo next;
    next.m_NameHash = 3;
    EXPECT_FALSE(animator.GetAnimatorStateInfo(kBase, false, next)) << "no next state outside a transition";
    EXPECT_EQ(3u, next.m_NameHash);
    EXPECT_EQ("", animator.GetAnimatorStateName(kBase, false));
    AnimatorTransitionInfo transition;
    EXPECT_FALSE(animator.GetAnimatorTransitionInfo(kBase, transition));
    dynamic_array<AnimationInfo> clips;
    // Unlike the state query above, asking for the next state's clips outside a transition
    // succeeds and gives an empty list.
    EXPECT_TRUE(animator.GetAnimationClipState(kBase, false, clips));
    EXPECT_TRUE(clips.empty());
    ASSERT_TRUE(animator.GetAnimationClipState(kBase, true, clips));
    ASSERT_EQ(1u, clips.size());
    EXPECT_EQ(idle->GetInstanceID(), clips[0].m_ClipInstanceID);
    EXPECT_EQ(1.0f, clips[0].m_Weight);

    // The transition starts in one frame and blends from the next.
    animator.SetBool(int(Hash("Go")), true);
    Frame(0.1f);
    // The transition lasts a quarter of Idle's one-second cycle, 0.25 s. The two steps add up to
    // 0.15 s, so it cannot have finished, and the second step gives it a blend above 0.
    Frame(0.05f);
    ASSERT_TRUE(animator.IsInTransition(kBase));
    EXPECT_TRUE(animator.IsInTransition(kSynced)) << "the shared state machine";
    EXPECT_TRUE(animator.IsInTransition(kSecond)) << "the same parameter drives the second state machine";
    ASSERT_TRUE(animator.GetAnimatorStateInfo(kBase, false, next));
    EXPECT_EQ(StatePath(0, "Walk"), next.m_PathHash);
    EXPECT_EQ("SM0.Walk", animator.GetAnimatorStateName(kBase, false));
    ASSERT_TRUE(animator.GetAnimatorTransitionInfo(kBase, transition));
    EXPECT_EQ(1000u, transition.m_NameHash);
    EXPECT_EQ(100u, transition.m_UserNameHash);
    // The blend is read once and the clip weights are compared with it, so the checks hold
    // wherever the transition stands: at 0.2 Idle would weigh 0.8 and Walk 0.2.
    const float blend = transition.m_NormalizedTime;
    EXPECT_GT(blend, 0.0f);
    EXPECT_LT(blend, 1.0f);

    ASSERT_TRUE(animator.GetAnimationClipState(kBase, true, clips));
    ASSERT_EQ(1u, clips.size());
    EXPECT_EQ(idle->GetInstanceID(), clips[0].m_ClipInstanceID);
    EXPECT_NEAR(1.0f - blend, clips[0].m_Weight, 1e-6f);
    ASSERT_TRUE(animator.GetAnimationClipState(kBase, false, clips));
    ASSERT_EQ(1u, clips.size());
    EXPECT_EQ(walk->GetInstanceID(), clips[0].m_ClipInstanceID);
    EXPECT_NEAR(blend, clips[0].m_Weight, 1e-6f);
}

// The lookup takes either a path hash or a name hash. The same state gives different nodes on the
// base and synchronised layers because their motion sets differ.
TEST_F(Layers, TheRootBlendTreeOfAStateFollowsTheLayersMotionSet)
{
    Animator& animator = Make(Recipe());
    const kinemar::animation::BlendTreeNodeConstant* node = nullptr;
    kinemar::animation::BlendTreeWorkspace* workspace = nullptr;
    animator.GetRootBlendTreeConstantAndWorkspace(kBase, int(StatePath(0, "Walk")), node, workspace);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(Hash("Walk"), node->m_ClipID);
    EXPECT_NE(nullptr, workspace);

    const kinemar::animation::BlendTreeNodeConstant* synced = nullptr;
    animator.GetRootBlendTreeConstantAndWorkspace(kSynced, int(Hash("Walk")), synced, workspace);
    ASSERT_NE(nullptr, synced);
    EXPECT_NE(node, synced) << "the synchronised layer's own motion";

    // Starts out as the node found earlier, so an unknown state that wrote to the output, even
    // null, would be noticed.
    const kinemar::animation::BlendTreeNodeConstant* untouched = node;
    animator.GetRootBlendTreeConstantAndWorkspace(kBase, int(Hash("Run")), untouched, workspace);
    EXPECT_EQ(node, untouched);
}

// No frame runs between the requests, so the stored data can be inspected before an evaluation
// consumes it.
TEST_F(Layers, GotoStateStoresOneRequestPerLayer)
{
    Animator& animator = Make(Recipe());
    Frame(0.1f);
    const int walkId = int(Hash("Walk"));

    // Layer -1 with id 0 means layer 0.
    animator.GotoState(-1, 0, 0.5f, 0, 0);
    EXPECT_TRUE(Memory(animator, 0).m_ActiveGotoState);
    EXPECT_EQ(0u, Request(animator, kBase).m_StateID);
    EXPECT_EQ(0.5f, Request(animator, kBase).m_NormalizedTime);
    // Cleared by hand, since otherwise the flag of this request would still be set when the next
    // one is checked.
    Memory(animator, 0).m_ActiveGotoState = false;

    // Layer -1 finds the first layer holding the state: by path in the second
    // state machine, by name already in the first.
    animator.GotoState(-1, int(StatePath(1, "Walk")), 0.25f, 0.5f, 0.125f);
    EXPECT_FALSE(Memory(animator, 0).m_ActiveGotoState);
    EXPECT_TRUE(Memory(animator, 1).m_ActiveGotoState);
    const GotoStateInfo& second = Request(animator, kSecond);
    EXPECT_EQ(StatePath(1, "Walk"), second.m_StateID);
    EXPECT_EQ(0.25f, second.m_NormalizedTime);
    EXPECT_EQ(0.5f, second.m_TransitionDuration);
    EXPECT_EQ(0.125f, second.m_TransitionTime);
    // Both state machines hold a state named "Walk", so a search by name stops at layer 0, whereas
    // the path above could only match layer 2.
    animator.GotoState(-1, walkId, 0, 0, 0);
    EXPECT_EQ(std::uint32_t(walkId), Request(animator, kBase).m_StateID);
    Memory(animator, 0).m_ActiveGotoState = false;
    Memory(animator, 1).m_ActiveGotoState = false;

    {
        LogCapture capture;
        animator.GotoState(-1, int(Hash("Run")), 0, 0, 0);
        const std::string text = capture.Stop();
        const size_t notFound = text.find("Animator.GotoState: State could not be found");
        ASSERT_NE(std::string::npos, notFound) << text;
        // The search begins where the first message was found, which checks the order of the two
        // messages as well as their presence.
        EXPECT_NE(std::string::npos, text.find("Invalid Layer Index", notFound)) << "then the layer fails";
    }
    {
        LogCapture capture;
        animator.GotoState(kSynced, walkId, 0, 0, 0);
        EXPECT_NE(std::string::npos, capture.Stop().find("Calling Animator.GotoState on Synchronize layer"));
    }
    {
        // A layer naming a state machine the controller lacks.
        auto& layer = const_cast<kinemar::animation::LayerConstant&>(
            *animator.GetEvaluationDataSet().m_ControllerConstant->m_LayerArray[kSecond]);
        // The recipe makes two state machines, so index 5 names none. The controller's constant
        // data is changed in place and put back right after the call, before anything else reads
        // it.
        layer.m_StateMachineIndex = 5;
        LogCapture capture;
        animator.GotoState(kSecond, walkId, 0, 0, 0);
        layer.m_StateMachineIndex = 1;
        EXPECT_NE(std::string::npos, capture.Stop().find("Animator.GotoState: Cannot find statemachine"));
    }
    // Covers the three refused calls together: an unknown state, a synchronised layer and a
    // missing state machine each leave no request active.
    EXPECT_FALSE(Memory(animator, 0).m_ActiveGotoState);
    EXPECT_FALSE(Memory(animator, 1).m_ActiveGotoState);
}

// GotoState compares the request with the playing state only when no time is given; an explicit
// time of 0 restarts that same state.
TEST_F(Layers, PlayWithoutATimeLeavesThePlayingStateAlone)
{
    Animator& animator = Make(Recipe());
    Frame(0.1f);
    const int idleId = int(Hash("Idle"));
    animator.GotoState(kBase, idleId, kNoTime, 0, 0);
    EXPECT_FALSE(Memory(animator, 0).m_ActiveGotoState) << "already playing";
    animator.GotoState(kBase, int(StatePath(0, "Idle")), kNoTime, 0, 0);
    EXPECT_FALSE(Memory(animator, 0).m_ActiveGotoState) << "by its path as well";

    animator.GotoState(kBase, idleId, 0, 0, 0);
    EXPECT_TRUE(Memory(animator, 0).m_ActiveGotoState);
    EXPECT_EQ(std::uint32_t(idleId), Request(animator, kBase).m_StateID);
    Frame(0.1f);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(kBase, true, info));
    EXPECT_EQ(std::uint32_t(idleId), info.m_NameHash);
    // Without the restart the two steps of 0.1 s would have added up to 0.2.
    EXPECT_NEAR(0.1f, info.m_NormalizedTime, 1e-6f) << "restarted at 0";

    // Another state without a time starts at 0.
    animator.GotoState(kBase, int(Hash("Walk")), kNoTime, 0, 0);
    // The minus infinity is replaced before the request is stored, so the evaluation receives a
    // usable time.
    EXPECT_EQ(0.0f, Request(animator, kBase).m_NormalizedTime);
}

TEST_F(Layers, ACrossFadeByGotoStateHasNoTransitionKeys)
{
    Animator& animator = Make(Recipe());
    Frame(0.1f);
    // The fourth argument is the transition duration and the fifth the time already spent in it. A
    // duration above 0 makes this a cross-fade instead of a jump.
    animator.GotoState(kBase, int(Hash("Walk")), 0, 0.5f, 0);
    // Until the next evaluation the old state still answers.
    EXPECT_FALSE(animator.IsInTransition(kBase));
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(kBase, true, info));
    EXPECT_EQ(Hash("Idle"), info.m_NameHash);

    Frame(0.1f);
    ASSERT_TRUE(animator.IsInTransition(kBase));
    AnimatorTransitionInfo transition;
    // Non-zero markers prove that the query writes the zeros: this transition comes from a
    // request, not from one defined in the controller, so it has no hashes to report.
    transition.m_NameHash = 8;
    transition.m_UserNameHash = 8;
    ASSERT_TRUE(animator.GetAnimatorTransitionInfo(kBase, transition));
    EXPECT_EQ(0u, transition.m_NameHash);
    EXPECT_EQ(0u, transition.m_UserNameHash);
    EXPECT_GT(transition.m_NormalizedTime, 0.0f);
    ASSERT_TRUE(animator.GetAnimatorStateInfo(kBase, false, info));
    EXPECT_EQ(Hash("Walk"), info.m_NameHash);
}

// The layer is valid here, so the request is accepted, but no evaluation can fulfil it. It stays
// active while Idle keeps playing.
TEST_F(Layers, ARequestForAStateTheLayerLacksStaysPending)
{
    Animator& animator = Make(Recipe());
    Frame(0.1f);
    animator.GotoState(kBase, int(Hash("Run")), 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    EXPECT_TRUE(Memory(animator, 0).m_ActiveGotoState);
    EXPECT_EQ(Hash("Run"), Request(animator, kBase).m_StateID);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(kBase, true, info));
    EXPECT_EQ(Hash("Idle"), info.m_NameHash);
    // One step before the request and three after it make 0.4, so the pending request neither
    // stops nor restarts Idle.
    EXPECT_NEAR(0.4f, info.m_NormalizedTime, 1e-5f);
}

// The path in state machine 1 resolves to layer 2, not layer 1, because the synchronised layer in
// between is passed over. A name found in both machines gives the base layer.
TEST_F(Layers, LayerAndStateIndexSkipSynchronisedLayers)
{
    Animator& animator = Make(Recipe());
    const kinemar::animation::ControllerConstant* controller = animator.GetEvaluationDataSet().m_ControllerConstant;
    struct Row
    {
        std::uint32_t id;
        bool found;
        int layer;
        int state;
    };
    const Row rows[] = {
        {Hash("Walk"), true, kBase, 1},
        {StatePath(0, "Idle"), true, kBase, 0},
        {StatePath(1, "Walk"), true, kSecond, 1},
        {Hash("Run"), false, -7, -7},
    };
    for (const Row& row : rows)
    {
        // Reset for every row, so the row that finds nothing can check that both outputs keep the
        // marker -7.
        int layer = -7, state = -7;
        EXPECT_EQ(row.found, GetLayerAndStateIndex(controller, row.id, layer, state)) << row.id;
        EXPECT_EQ(row.layer, layer) << row.id;
        EXPECT_EQ(row.state, state) << row.id;
    }
    // A null controller is accepted and counts as not found.
    int layer = -7, state = -7;
    EXPECT_FALSE(GetLayerAndStateIndex(nullptr, Hash("Walk"), layer, state));
}
} // namespace
