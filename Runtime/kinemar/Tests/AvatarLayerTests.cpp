// The state machine and layer passes on generic avatars: triggers across
// state machines, layer weights and timing, clipless states, transitions
// (plain and interrupted), additive layers, generic root motion and memory
// snapshots.

#include "AvatarTestSupport.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar_test;

namespace
{
// Sixty of these steps make one second. Clips A and B each move their root by one unit in that
// second, so the same constant also serves as the expected motion of one frame.
const float kLayerFrame = 1.0f / 60.0f;
// A Leaf names its clip by one of these ids, Clips::Map ties the id to the clip, and the id comes
// back as m_ClipIndex in the records of the blended clips.
const std::uint32_t kA = 11, kB = 12, kC = 13, kD = 14;

// Each state lists one tree per motion set, so motionSets has to match the number of trees inside
// the states: the layer weight test passes 2 for a state made of Leaf(kB) and Leaf(kC).
StateMachineDesc Machine(std::vector<StateDesc> states, std::vector<TransitionDesc> transitions = {},
                         std::uint32_t motionSets = 1)
{
    StateMachineDesc machine;
    machine.motionSetCount = motionSets;
    machine.states = std::move(states);
    machine.transitions = std::move(transitions);
    return machine;
}

// The only condition is that the named bool or trigger is set. With a duration of 0 the state
// changes within a single evaluation.
TransitionDesc On(int from, int to, const char* parameter, float duration)
{
    TransitionDesc t;
    t.from = from;
    t.to = to;
    t.conditions = {IfCondition(parameter)};
    t.duration = duration;
    return t;
}

// Weight and synchronised timing stay at the defaults of LayerDesc; a test that needs other values
// changes desc.layers afterwards.
LayerDesc Layer(std::uint32_t stateMachine, std::uint32_t motionSet = 0, bool additive = false)
{
    LayerDesc layer;
    layer.stateMachine = stateMachine;
    layer.motionSet = motionSet;
    layer.additive = additive;
    return layer;
}

// This is the result of the last evaluated frame, with the layers already combined. When no clip
// plays it reads 7, the default that the clipless test expects.
float FloatValue(const Instance& instance)
{
    return instance.output->m_DynamicValuesOutput->m_FloatValues[0];
}

// The index is that of a state machine, not of a layer: two layers that play the same machine
// share one memory.
const statemachine::StateMachineMemory& MachineMemory(const Instance& instance, int machine)
{
    return *instance.controllerMemory->m_StateMachineMemory[machine];
}

// The weight lives in the workspace and belongs to the frame just evaluated, so the tests read it
// after Frame and compare it with the output of that same frame.
float TransitionWeight(const Instance& instance, int machine)
{
    return instance.controllerWorkspace->m_StateMachineOutput[machine]->m_TransitionWeight;
}

// The clips hold their float at 0, 1, 2 and 5, so a blended value shows which clips took part and
// by how much. A moves along x and B along z, while C and D stay where they are.
struct Clips
{
    explicit Clips(memory::Allocator& alloc)
        : a(GenericClip(alloc, math::float4(1, 0, 0, 0), 0, 0)), b(GenericClip(alloc, math::float4(0, 0, 1, 0), 1, 1)),
          c(GenericClip(alloc, math::float4(0, 0, 0, 0), 2, 2)), d(GenericClip(alloc, math::float4(0, 0, 0, 0), 5, 5))
    {
    }
    // The map lends plain pointers and the unique_ptr members keep the ownership. Tests that use
    // it declare their Clips before the ControllerFixture, so the clips are destroyed after it.
    std::map<std::uint32_t, TestClip*> Map() const { return {{kA, a.get()}, {kB, b.get()}, {kC, c.get()}, {kD, d.get()}}; }
    std::unique_ptr<TestClip> a, b, c, d;
};
} // namespace

// The clip moves the bone. Evaluation has to take that movement out of the bone and give it to the
// root, so that both together still yield the placement in the clip. Sixty frames cover one
// second, hence one unit of travel.
TEST(AvatarLayers, GenericRootMotionMovesTheRootAndKeepsTheBoneInPlace)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    Clips clips(alloc);
    ControllerDesc desc = GenericDesc();
    desc.stateMachines = {Machine({{{Leaf(kA)}}})};
    desc.layers = {Layer(0)};
    ControllerFixture controller(alloc, desc, clips.Map());
    GenericAvatar avatar(alloc);
    Instance instance(alloc, avatar.avatar, controller);
    for (int frame = 1; frame <= 60; ++frame)
    {
        instance.Frame(kLayerFrame);
        // The root carries the motion; the bone, a unit above it, keeps the
        // world placement the clip gives it.
        const math::float4 bone = instance.output->m_DynamicValuesOutput->m_PositionValues[0];
        EXPECT_NEAR(bone.x, 0.0f, 1e-5f) << frame;
        EXPECT_NEAR(bone.y, 1.0f, 1e-5f) << frame;
        EXPECT_NEAR(instance.output->m_MotionOutput->m_DX.t.x, kLayerFrame, 1e-5f) << frame;
        if (frame < 60)
        {
            // Root times bone, parent on the left, gives the placement in the world. At frame 30
            // the root stands at x = 0.5 and the bone at 0, which makes 0.5. The end of the travel
            // is checked on the root after the loop.
            const math::xform world =
                math::xformMul(instance.memory->m_AvatarX, math::xform(bone, math::quatIdentity(), math::float4(1)));
            EXPECT_NEAR(world.t.x, frame * kLayerFrame, 1e-5f) << frame;
        }
    }
    EXPECT_NEAR(instance.memory->m_AvatarX.t.x, 1.0f, 1e-5f);
    EXPECT_NEAR(instance.memory->m_AvatarX.t.z, 0.0f, 1e-6f);
    // One clip played, at full weight.
    ASSERT_EQ(instance.controllerWorkspace->m_BlendingClipCount, 1u);
    // m_ClipIndex is signed because -1 marks a record without a clip, so the unsigned id is cast
    // for the comparison.
    EXPECT_EQ(instance.controllerWorkspace->m_BlendingClipArray[0].m_ClipIndex, std::int32_t(kA));
    EXPECT_EQ(instance.controllerWorkspace->m_BlendingClipArray[0].m_Weight, 1.0f);
}

TEST(AvatarLayers, ATransitionBlendsValuesAndMotionByItsWeight)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    Clips clips(alloc);
    ControllerDesc desc = GenericDesc();
    desc.parameters = {{"Go", kValueBool}};
    // A sixth of a second is ten frames, so the weight climbs by about 0.1 per frame and the
    // twenty frames of the second loop are enough to reach the end.
    desc.stateMachines = {Machine({{{Leaf(kA)}}, {{Leaf(kB)}}}, {On(0, 1, "Go", 1.0f / 6.0f)})};
    desc.layers = {Layer(0)};
    ControllerFixture controller(alloc, desc, clips.Map());
    GenericAvatar avatar(alloc);
    Instance instance(alloc, avatar.avatar, controller);
    for (int frame = 0; frame < 10; ++frame)
        instance.Frame(kLayerFrame);
    instance.BoolParameter("Go") = true;
    bool sawHalfway = false;
    for (int frame = 0; frame < 20; ++frame)
    {
        instance.Frame(kLayerFrame);
        // The loop normally ends here once the transition is over. A transition that did not start
        // would also leave on the first pass, without running the checks below; sawHalfway then
        // stays false and fails the test.
        if (!MachineMemory(instance, 0).m_InTransition)
            break;
        const float w = TransitionWeight(instance, 0);
        sawHalfway = sawHalfway || std::fabs(w - 0.5f) < 0.05f;
        // Clip A is 0 and moves along x, clip B is 1 and moves along z.
        EXPECT_NEAR(FloatValue(instance), w, 1e-6f);
        const math::float4 dx = instance.output->m_MotionOutput->m_DX.t;
        // The motion is shared out by the same weight as the values: at w = 0.3 the root makes 0.7
        // of a frame's step along x and 0.3 of it along z.
        EXPECT_NEAR(dx.x, (1.0f - w) * kLayerFrame, 1e-6f);
        EXPECT_NEAR(dx.z, w * kLayerFrame, 1e-6f);
        EXPECT_NEAR(instance.output->m_DynamicValuesOutput->m_PositionValues[0].y, 1.0f, 1e-5f);
        ASSERT_EQ(instance.controllerWorkspace->m_BlendingClipCount, 2u);
        // Record 0 belongs to the source state and record 1 to the destination, and their weights
        // add up to one.
        EXPECT_NEAR(instance.controllerWorkspace->m_BlendingClipArray[0].m_Weight, 1.0f - w, 1e-6f);
        EXPECT_NEAR(instance.controllerWorkspace->m_BlendingClipArray[1].m_Weight, w, 1e-6f);
    }
    EXPECT_TRUE(sawHalfway);
    EXPECT_EQ(MachineMemory(instance, 0).m_CurrentStateIndex, 1u);
}

// A first transition, from A to B, is cut off by a second one to C. From then on the blend starts
// from the stored result of layer 0 instead of from the two clips that produced it.
TEST(AvatarLayers, AnInterruptedTransitionBlendsItsSnapshotTowardTheNewDestination)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    Clips clips(alloc);
    ControllerDesc desc = GenericDesc();
    desc.parameters = {{"Go", kValueBool}, {"Hit", kValueBool}};
    // Layer 1 overrides half of the value, so that last frame's output is
    // not the snapshot of layer 0.
    desc.stateMachines = {Machine({{{Leaf(kA)}}, {{Leaf(kB)}}, {{Leaf(kC)}}},
                                  {On(0, 2, "Hit", 1.0f), On(0, 1, "Go", 1.0f)}),
                          Machine({{{Leaf(kD)}}})};
    desc.layers = {Layer(0), Layer(1)};
    // After fifteen frames layer 0 is near 0.25, so the output is 0.5 * 0.25 + 0.5 * 5 = 2.625.
    // The two numbers lie far enough apart for a mix-up to fail the checks.
    desc.layers[1].defaultWeight = 0.5f;
    ControllerFixture controller(alloc, desc, clips.Map());
    GenericAvatar avatar(alloc);
    Instance instance(alloc, avatar.avatar, controller);
    instance.Frame(kLayerFrame);
    instance.BoolParameter("Go") = true;
    for (int frame = 0; frame < 15; ++frame)
        instance.Frame(kLayerFrame);
    // The rest only means something if the plain transition is still running. It lasts sixty
    // frames and at most fifteen have passed.
    ASSERT_TRUE(MachineMemory(instance, 0).m_InTransition);
    ASSERT_FALSE(MachineMemory(instance, 0).m_InInterruptedTransition);
    instance.BoolParameter("Hit") = true;
    const BlendingState<false>& snapshot = instance.controllerMemory->m_InteruptedTransitionsBlendingStateArray[0];
    for (int frame = 0; frame < 10; ++frame)
    {
        // The value is read before the frame runs. On the first pass the interruption has not been
        // taken yet, so the snapshot must already hold layer 0's result from the previous frame.
        const float frozen = snapshot.m_DynamicValuesBlending->m_FloatValues[0];
        instance.Frame(kLayerFrame);
        ASSERT_TRUE(MachineMemory(instance, 0).m_InInterruptedTransition) << frame;
        const float w = TransitionWeight(instance, 0);
        // Layer 0: the snapshot at 1 - w and clip C (2) at w; layer 1 (5)
        // over it at one half.
        const float layer0 = (1.0f - w) * frozen + w * 2.0f;
        // With a frozen value of 0.25 and w = 0.1, layer 0 gives 0.9 * 0.25 + 0.1 * 2 = 0.425, and
        // the output is 0.2125 + 2.5 = 2.7125.
        EXPECT_NEAR(FloatValue(instance), 0.5f * layer0 + 0.5f * 5.0f, 1e-5f) << frame;
        // The interrupted source state is not sampled.
        const ControllerWorkspace& workspace = *instance.controllerWorkspace;
        for (std::uint32_t r = 0; r < workspace.m_BlendingClipCount; ++r)
        {
            EXPECT_NE(workspace.m_BlendingClipArray[r].m_ClipIndex, std::int32_t(kA)) << frame;
            EXPECT_NE(workspace.m_BlendingClipArray[r].m_ClipIndex, std::int32_t(kB)) << frame;
        }
    }
}

// Two machines wait for the same trigger and a third for a bool. A trigger may be cleared only
// after the last machine has looked at it, or the result would depend on the order of the layers.
TEST(AvatarLayers, ATriggerHoldsForEveryStateMachineOfTheFrame)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    ControllerDesc desc = GenericDesc();
    desc.parameters = {{"Jump", kValueTrigger}, {"Run", kValueBool}};
    // The states need no clips, since only state changes are checked; the controller is therefore
    // built with an empty clip map.
    const std::vector<StateDesc> states = {{{TreeDesc()}}, {{TreeDesc()}}};
    desc.stateMachines = {Machine(states, {On(0, 1, "Jump", 0.0f)}), Machine(states, {On(0, 1, "Jump", 0.0f)}),
                          Machine(states, {On(0, 1, "Run", 0.0f)})};
    desc.layers = {Layer(0), Layer(1), Layer(2)};
    ControllerFixture controller(alloc, desc, {});
    GenericAvatar avatar(alloc);
    Instance instance(alloc, avatar.avatar, controller);
    // This evaluation runs with neither parameter set, so the machines have been through one pass
    // in state 0 before the parameters change.
    instance.EvaluateLayers(kLayerFrame);
    instance.BoolParameter("Jump") = true;
    instance.BoolParameter("Run") = true;
    instance.EvaluateLayers(kLayerFrame);
    // The first machine consumed the trigger; the second still saw it.
    EXPECT_EQ(MachineMemory(instance, 0).m_CurrentStateIndex, 1u);
    EXPECT_EQ(MachineMemory(instance, 1).m_CurrentStateIndex, 1u);
    EXPECT_EQ(MachineMemory(instance, 2).m_CurrentStateIndex, 1u);
    EXPECT_FALSE(instance.BoolParameter("Jump"));
    // A bool is a condition, not an event: it stays.
    EXPECT_TRUE(instance.BoolParameter("Run"));
}

TEST(AvatarLayers, LayerWeightsAndSynchronisedTiming)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    Clips clips(alloc);
    for (bool affectsTiming : {false, true})
    {
        ControllerDesc desc = GenericDesc();
        // The single state carries B for motion set 0 and C for motion set 1. Both layers play
        // this one machine and differ in the set they take.
        desc.stateMachines = {Machine({{{Leaf(kB), Leaf(kC)}}}, {}, 2)};
        desc.layers = {Layer(0), Layer(0, 1)};
        desc.layers[0].defaultWeight = 0.2f;
        desc.layers[1].defaultWeight = 0.6f;
        desc.layers[1].syncedTiming = affectsTiming;
        ControllerFixture controller(alloc, desc, clips.Map());
        GenericAvatar avatar(alloc);
        Instance instance(alloc, avatar.avatar, controller);
        instance.Frame(kLayerFrame);
        // The array has one entry per motion set. Set 1 counts towards the timing only when its
        // layer is synchronised, and then with the layer's weight.
        const float* timing = instance.controllerWorkspace->m_MotionSetWeightArray;
        EXPECT_EQ(timing[0], 1.0f);
        EXPECT_EQ(timing[1], affectsTiming ? 0.6f : 0.0f);
        // Layer 0 weighs 1 whatever its weight says: B (1) in full, then C
        // (2) over it at 0.6.
        EXPECT_NEAR(FloatValue(instance), 1.0f + 0.6f * (2.0f - 1.0f), 1e-6f) << affectsTiming;
    }
}

TEST(AvatarLayers, ACliplessStateClearsTheMotionAndLeavesTheDefaults)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    Clips clips(alloc);
    ControllerDesc desc = GenericDesc();
    desc.parameters = {{"Stop", kValueBool}};
    desc.stateMachines = {Machine({{{Leaf(kB)}}, {{TreeDesc()}}}, {On(0, 1, "Stop", 0.0f)})};
    desc.layers = {Layer(0)};
    ControllerFixture controller(alloc, desc, clips.Map());
    GenericAvatar avatar(alloc);
    Instance instance(alloc, avatar.avatar, controller);
    instance.Frame(kLayerFrame);
    EXPECT_NEAR(instance.output->m_MotionOutput->m_DX.t.z, kLayerFrame, 1e-6f);
    EXPECT_EQ(FloatValue(instance), 1.0f);
    instance.BoolParameter("Stop") = true;
    // The first of these frames makes the change of state, the second one starts in the clipless
    // state.
    instance.Frame(kLayerFrame);
    instance.Frame(kLayerFrame);
    ASSERT_EQ(MachineMemory(instance, 0).m_CurrentStateIndex, 1u);
    // Motion left over from clip B would keep pushing the root by 1/60 along z each frame, so the
    // delta has to be the identity.
    EXPECT_EQ(instance.output->m_MotionOutput->m_DX, math::xform());
    EXPECT_EQ(FloatValue(instance), 7.0f);
    EXPECT_EQ(instance.output->m_DynamicValuesOutput->m_PositionValues[0], math::float4(0.0f));
    EXPECT_EQ(instance.controllerWorkspace->m_BlendingClipCount, 0u);
}

TEST(AvatarLayers, ALaterLayerWithoutClipsAddsNoMotion)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    Clips clips(alloc);
    ControllerDesc desc = GenericDesc();
    // Layer 1 plays a leaf whose clip is missing: weighted, but no slot.
    const std::uint32_t kMissing = 99;
    desc.stateMachines = {Machine({{{Leaf(kA)}}}), Machine({{{Leaf(kMissing)}}})};
    desc.layers = {Layer(0), Layer(1, 0, true)};
    ControllerFixture controller(alloc, desc, clips.Map());
    GenericAvatar avatar(alloc);
    Instance instance(alloc, avatar.avatar, controller);
    for (int frame = 0; frame < 30; ++frame)
        instance.Frame(kLayerFrame);
    // Layer 1's result still holds layer 0's; adding it would double it.
    EXPECT_NEAR(instance.output->m_MotionOutput->m_DX.t.x, kLayerFrame, 1e-6f);
    // Thirty frames of 1/60 make 0.5; with the motion counted twice the root would stand at 1.0.
    EXPECT_NEAR(instance.memory->m_AvatarX.t.x, 0.5f, 1e-5f);
}

TEST(AvatarLayers, AnAdditiveLayerAddsItsChangeSinceTheStartAndNoMotion)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    Clips clips(alloc);
    // Clip E: the float from 2 to 3 over the second, moving along x.
    TestClip& e = *clips.c;
    // Each new end value is written twice, once in the start and stop figures and once in the
    // dense samples, so that both describe the same clip.
    e.constant->m_ValueArrayDelta[10].m_Stop = 3.0f;
    e.constant->m_Clip->m_DenseClip.m_SampleArray[21] = 3.0f;
    e.constant->m_MotionStopX.t = math::float4(1, 0, 0, 0);
    e.constant->m_Clip->m_DenseClip.m_SampleArray[11] = 1.0f;
    ControllerDesc desc = GenericDesc();
    desc.stateMachines = {Machine({{{Leaf(kB)}}}), Machine({{{Leaf(kC)}}})};
    desc.layers = {Layer(0), Layer(1, 0, true)};
    ControllerFixture controller(alloc, desc, clips.Map());
    GenericAvatar avatar(alloc);
    Instance instance(alloc, avatar.avatar, controller);
    for (int frame = 1; frame <= 30; ++frame)
    {
        instance.Frame(kLayerFrame);
        // B's 1 plus C's rise since its start; B's motion only.
        EXPECT_NEAR(FloatValue(instance), 1.0f + frame * kLayerFrame, 1e-5f) << frame;
        EXPECT_NEAR(instance.output->m_MotionOutput->m_DX.t.x, 0.0f, 1e-7f) << frame;
        EXPECT_NEAR(instance.output->m_MotionOutput->m_DX.t.z, kLayerFrame, 1e-6f) << frame;
    }
}

TEST(AvatarLayers, LeafCycleOffsetsShiftTheTimeButNotThePreviousTime)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    Clips clips(alloc);
    ControllerDesc desc = GenericDesc();
    // The second argument of Leaf is the cycle offset, a quarter of the one-second clip.
    desc.stateMachines = {Machine({{{Leaf(kB, 0.25f)}}})};
    desc.layers = {Layer(0)};
    ControllerFixture controller(alloc, desc, clips.Map());
    GenericAvatar avatar(alloc);
    Instance instance(alloc, avatar.avatar, controller);
    for (int frame = 1; frame <= 3; ++frame)
        instance.Frame(kLayerFrame);
    const BlendingClip& record = instance.controllerWorkspace->m_BlendingClipArray[0];
    // After three frames the time is 0.05 + 0.25 = 0.3, while the previous time is 2/60, about
    // 0.033, without the offset.
    EXPECT_NEAR(record.m_Time, 3 * kLayerFrame + 0.25f, 1e-5f);
    EXPECT_NEAR(record.m_PrevTime, 2 * kLayerFrame, 1e-5f);
    // The sampling used the shifted time: the bone sits where the clip has
    // it at 0.3 s, moved out into the root motion.
    EXPECT_NEAR(instance.output->m_MotionOutput->m_MotionX.t.z, 3 * kLayerFrame + 0.25f, 1e-5f);
}

// The memory of a running instance is written to a blob, and a second instance carries on from the
// copy. Equal results show that the memory holds what evaluation needs from one frame to the next,
// parameters included: Go is set on the original only.
TEST(AvatarLayers, ABlobCopyOfTheMemoryEvaluatesOnLikeTheOriginal)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    Clips clips(alloc);
    ControllerDesc desc = GenericDesc();
    desc.parameters = {{"Go", kValueBool}, {"Hit", kValueTrigger}, {"Mix", kValueFloat, 0.3f}};
    desc.stateMachines = {Machine({{{Leaf(kA)}}, {{Leaf(kB)}}, {{Leaf(kC)}}},
                                  {On(0, 2, "Hit", 0.5f), On(0, 1, "Go", 0.5f)}),
                          Machine({{{Blend(kA, kD, processCRC32("Mix"))}}})};
    desc.layers = {Layer(0), Layer(1, 0, true)};
    ControllerFixture controller(alloc, desc, clips.Map());
    GenericAvatar avatar(alloc);
    Instance original(alloc, avatar.avatar, controller);
    Instance restored(alloc, avatar.avatar, controller);
    for (int frame = 0; frame < 40; ++frame)
    {
        original.BoolParameter("Go") = frame >= 10;
        // Go starts a thirty-frame transition at frame 10 and Hit, listed ahead of it, cuts in at
        // frame 20. The copy is thus taken in the middle of a transition, the state with the most
        // to carry over.
        original.BoolParameter("Hit") = frame == 20;
        original.Frame(kLayerFrame);
    }
    ASSERT_TRUE(MachineMemory(original, 0).m_InTransition);

    std::vector<std::uint8_t> blob;
    BlobWrite writer(blob, 0, -2);
    writer.Transfer(*original.memory, "Base");
    memory::ChainedAllocator arena;
    // The records need 16-byte alignment, which a byte vector does not promise. The copy is used
    // in place at its new address, so the pointers stored inside it have to be relative.
    void* block = arena.Allocate(blob.size(), 16);
    std::memcpy(block, blob.data(), blob.size());
    AvatarMemory* own = restored.memory;
    restored.memory = static_cast<AvatarMemory*>(block);
    // The instance keeps its own pointer to the controller memory. Without this line it would go
    // on using the old record beside the new avatar memory.
    restored.controllerMemory = restored.memory->m_ControllerMemory.Get();
    for (int frame = 0; frame < 20; ++frame)
    {
        original.Frame(kLayerFrame);
        restored.Frame(kLayerFrame);
        const ValueArray& a = *original.output->m_DynamicValuesOutput;
        const ValueArray& b = *restored.output->m_DynamicValuesOutput;
        // The comparison is on bits, with no tolerance: the copy has to take the same path, not a
        // similar one.
        EXPECT_EQ(std::memcmp(a.m_FloatValues.Get(), b.m_FloatValues.Get(), sizeof(float)), 0) << frame;
        EXPECT_EQ(a.m_PositionValues[0], b.m_PositionValues[0]) << frame;
        EXPECT_EQ(original.memory->m_AvatarX, restored.memory->m_AvatarX) << frame;
        EXPECT_EQ(std::memcmp(original.output->m_MotionOutput, restored.output->m_MotionOutput, sizeof(MotionOutput)), 0)
            << frame;
    }
    // The block belongs to the arena, which is declared after restored and is destroyed first. The
    // instance gets its own records back so that it is not left pointing into the arena.
    restored.memory = own;
    restored.controllerMemory = own->m_ControllerMemory.Get();
}
