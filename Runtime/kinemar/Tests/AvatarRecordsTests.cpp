// The avatar and controller records: what each creation builds for each kind
// of avatar and controller, the clip-table offsets, and that every record is
// freed (also when an allocation fails half-way).

#include "AvatarTestSupport.h"
#include "HumanTestSupport.h"
#include "Runtime/kinemar/animation/ClipSlot.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar_test;

namespace
{
const std::uint32_t kARecord = 11, kBRecord = 12, kCRecord = 13, kDRecord = 14;

// Remembers the size of every block it hands out.
class SizeRecordingAllocator : public memory::Allocator
{
public:
    // The size is stored under the address handed out, so a test can ask for the size of an array
    // by the pointer a record keeps to it.
    void* Allocate(size_t size, size_t align) override
    {
        void* p = inner.Allocate(size, align);
        sizes[p] = size;
        return p;
    }
    void Deallocate(void* p) override
    {
        // Dropping the entry keeps the map to live blocks; a later block at the same address then
        // starts with its own size.
        sizes.erase(p);
        inner.Deallocate(p);
    }
    // Looking up a pointer that is not the start of a live block inserts and returns 0, which
    // fails a size check instead of passing unnoticed.
    std::map<void*, size_t> sizes;

private:
    memory::KinemarAllocator inner{kMemAnimation};
};

// One state machine of two motion sets, played by a main layer (set 0) and a
// synchronised layer (set 1); state 1 blends two clips in set 0.
ControllerDesc SharedStateMachine()
{
    ControllerDesc desc;
    desc.parameters = {{"Blend", kValueFloat}};
    StateMachineDesc machine;
    // Two motion sets mean that each state below lists two trees, the first for set 0 and the
    // second for set 1.
    machine.motionSetCount = 2;
    // Set 0 has 1 + 2 = 3 leaves and set 1 has 1 + 1 = 2. The five leaves are the five clip
    // entries that the tests below count on. Blend refers to its parameter by the CRC of the name,
    // so the name must match the one declared above.
    machine.states = {{{Leaf(kARecord), Leaf(kBRecord)}}, {{Blend(kARecord, kCRecord, processCRC32("Blend")), Leaf(kDRecord)}}};
    desc.stateMachines = {machine};
    LayerDesc main;
    LayerDesc synced;
    synced.motionSet = 1;
    desc.layers = {main, synced};
    desc.values = {kValueFloat};
    return desc;
}
} // namespace

// A transition plays the trees of two states at once, so the slots must hold the widest tree
// twice. The floor of two covers controllers whose trees have no leaves, or that have no layers.
TEST(AvatarRecords, SlotCountIsTwiceTheWidestTreeAndAtLeastTwo)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    struct Row
    {
        const char* name;
        std::vector<StateDesc> states; // empty: no layers at all
        // The widest tree counts, not the sum: in the last row one leaf and a two-leaf blend give
        // 2 * 2 = 4, where a sum would give 6.
        std::uint32_t slots;
    };
    const Row rows[] = {
        {"no layers", {}, 2},
        {"clipless states", {{{TreeDesc()}}, {{TreeDesc()}}}, 2},
        {"one leaf", {{{Leaf(kARecord)}}}, 2},
        {"a two-leaf blend", {{{Leaf(kARecord)}}, {{Blend(kARecord, kBRecord, processCRC32("Blend"))}}}, 4},
    };
    for (const Row& row : rows)
    {
        ControllerDesc desc;
        desc.parameters = {{"Blend", kValueFloat}};
        // A row without states leaves the controller with neither machine nor layer, which still
        // has to build.
        if (!row.states.empty())
        {
            StateMachineDesc machine;
            machine.states = row.states;
            desc.stateMachines = {machine};
            desc.layers = {LayerDesc()};
        }
        // The clip map is empty on purpose: the slot count follows from the shape of the trees,
        // not from the clips that were found.
        ControllerFixture controller(alloc, desc, {});
        EXPECT_EQ(controller.set->m_MaxBlendState, row.slots) << row.name;
        EXPECT_EQ(controller.set->m_LayerCount, desc.layers.size()) << row.name;
    }
}

// Both layers play the same machine but different motion sets. Each set's leaves need entries of
// their own, or the two layers would overwrite each other's clips in the table.
TEST(AvatarRecords, LayersSharingAStateMachineGetDisjointClipEntries)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    // Each clip has two samples of a single curve and lasts one second, the length that the slot
    // lookup at the end expects.
    TestClip a(alloc, {{0.0f}, {1.0f}}), b(alloc, {{0.0f}, {1.0f}}), c(alloc, {{0.0f}, {1.0f}}),
        d(alloc, {{0.0f}, {1.0f}});
    ControllerFixture controller(alloc, SharedStateMachine(), {{kARecord, &a}, {kBRecord, &b}, {kCRecord, &c}, {kDRecord, &d}});
    const statemachine::StateMachineConstant& machine = *controller.stateMachines[0];
    const statemachine::StateConstant& s0 = *machine.m_StateConstantArray[0];
    const statemachine::StateConstant& s1 = *machine.m_StateConstantArray[1];
    // Layer 0 (set 0): state 0 one leaf at 0, state 1 two leaves at 1; then
    // layer 1 (set 1) continues at 3.
    EXPECT_EQ(s0.m_LeafInfoArray[0].m_IndexOffset, 0u);
    EXPECT_EQ(s1.m_LeafInfoArray[0].m_IndexOffset, 1u);
    EXPECT_EQ(s0.m_LeafInfoArray[1].m_IndexOffset, 3u);
    EXPECT_EQ(s1.m_LeafInfoArray[1].m_IndexOffset, 4u);
    ASSERT_EQ(controller.set->m_ClipCount, 5u);
    // Clip A appears twice because each leaf has its own entry, even when two leaves use the same
    // clip. The order is layer, then state, then leaf.
    const ClipMuscleConstant* expected[] = {a.constant, a.constant, c.constant, b.constant, d.constant};
    for (std::uint32_t k = 0; k < 5; ++k)
        EXPECT_EQ(controller.set->m_ClipConstant[k].m_Clip, expected[k]) << "entry " << k;
    // The blend trees read clip lengths from the table.
    EXPECT_EQ(GetClipSlotLength(controller.set, 2), 1.0f);
    // Slot 9 lies past the five entries, and the lookup answers with length 0.
    EXPECT_EQ(GetClipSlotLength(controller.set, 9), 0.0f);
}

// A root motion bone is named here although the avatar is humanoid. The Human takes precedence: no
// generic root motion map and no generic root motion poses are made.
TEST(AvatarRecords, HumanoidRecordsFollowTheHumanNotTheRootMotionBone)
{
    HumanFixture human;
    HumanAvatar humanoid(human, true, human.Node(human::kHips));
    const AvatarConstant* avatar = humanoid.avatar;
    ASSERT_TRUE(avatar->IsHuman());
    ASSERT_EQ(avatar->m_HumanSkeletonIndexCount, human.skeleton->m_Count);
    ASSERT_EQ(avatar->m_HumanSkeletonReverseIndexCount, human.skeleton->m_Count);
    for (std::uint32_t i = 0; i < human.skeleton->m_Count; ++i)
    {
        // Both maps come out as the identity, so a node has the same index in the human skeleton
        // and in the avatar's. The reverse map leads from the avatar's node back to the human one.
        EXPECT_EQ(avatar->m_HumanSkeletonIndexArray[i], std::int32_t(i));
        EXPECT_EQ(avatar->m_HumanSkeletonReverseIndexArray[i], std::int32_t(i));
    }
    EXPECT_EQ(avatar->m_RootMotionSkeletonIndexCount, 0u);
    EXPECT_TRUE(avatar->m_RootMotionSkeletonIndexArray.IsNull());

    AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, human.alloc);
    EXPECT_NE(workspace->m_HumanSkeletonPoseA, nullptr);
    EXPECT_NE(workspace->m_HumanSkeletonPoseB, nullptr);
    EXPECT_NE(workspace->m_HumanSkeletonPoseC, nullptr);
    EXPECT_NE(workspace->m_AdditiveReferencePose, nullptr);
    EXPECT_EQ(workspace->m_RootMotionPoseLocal, nullptr);
    EXPECT_EQ(workspace->m_RootMotionPoseGlobal, nullptr);
    EXPECT_EQ(workspace->m_NextAvatarX, math::xform());
    // A record goes back to the allocator that made it; the variable is then used again for the
    // second avatar.
    DestroyAvatarWorkspace(workspace, human.alloc);

    // Without an avatar skeleton the Human still makes it humanoid, but
    // there is nothing to pose.
    HumanAvatar bodiless(human, false);
    ASSERT_TRUE(bodiless.avatar->IsHuman());
    // The count of the reverse map is 0 here, and none of the three human and additive poses
    // checked below is made.
    EXPECT_EQ(bodiless.avatar->m_HumanSkeletonReverseIndexCount, 0u);
    workspace = CreateAvatarWorkspace(bodiless.avatar, human.alloc);
    EXPECT_EQ(workspace->m_HumanSkeletonPoseA, nullptr);
    EXPECT_EQ(workspace->m_HumanSkeletonPoseC, nullptr);
    EXPECT_EQ(workspace->m_AdditiveReferencePose, nullptr);
    DestroyAvatarWorkspace(workspace, human.alloc);
}

// The table shows the rules. A skeleton pose is made unless a generic avatar plays over
// transforms, motion needs a Human or a root motion bone, human poses need a Human, and the
// generic root motion poses need the bone without a Human.
TEST(AvatarRecords, OutputsAndWorkspacesFollowTheAvatarKind)
{
    HumanFixture human;
    HumanAvatar humanoid(human);
    memory::KinemarAllocator alloc(kMemAnimation);
    GenericAvatar rooted(alloc, true);
    GenericAvatar plain(alloc, false);
    struct Row
    {
        const char* name;
        const AvatarConstant* avatar;
        // This is the flag passed to CreateAvatarOutput. The workspace does not take it, so its
        // poses depend on the avatar alone.
        bool hierarchy;
        bool skeletonPose, motion, humanPoses, rootMotionPoses;
    };
    const Row rows[] = {
        {"humanoid over transforms", humanoid.avatar, true, true, true, true, false},
        {"humanoid without transforms", humanoid.avatar, false, true, true, true, false},
        {"root-motion generic over transforms", rooted.avatar, true, false, true, false, true},
        {"root-motion generic without transforms", rooted.avatar, false, true, true, false, true},
        {"plain generic", plain.avatar, false, true, false, false, false},
    };
    for (const Row& row : rows)
    {
        AvatarOutput* output = CreateAvatarOutput(row.avatar, row.hierarchy, alloc);
        EXPECT_EQ(output->m_SkeletonPoseOutput != nullptr, row.skeletonPose) << row.name;
        EXPECT_EQ(output->m_MotionOutput != nullptr, row.motion) << row.name;
        EXPECT_EQ(output->m_HumanPoseOutput != nullptr, row.humanPoses) << row.name;
        EXPECT_EQ(output->m_HumanPoseBaseOutput != nullptr, row.humanPoses) << row.name;
        // The dynamic values are not made with the output, whatever the kind of avatar: this call
        // is given no controller and so cannot know how many there are.
        EXPECT_EQ(output->m_DynamicValuesOutput, nullptr) << row.name;
        if (output->m_MotionOutput != nullptr)
        {
            EXPECT_EQ(output->m_MotionOutput->m_GravityWeight, 0.0f) << row.name;
        }
        DestroyAvatarOutput(output, alloc);
        AvatarWorkspace* workspace = CreateAvatarWorkspace(row.avatar, alloc);
        EXPECT_EQ(workspace->m_RootMotionPoseLocal != nullptr, row.rootMotionPoses) << row.name;
        EXPECT_EQ(workspace->m_RootMotionPoseGlobal != nullptr, row.rootMotionPoses) << row.name;
        DestroyAvatarWorkspace(workspace, alloc);
    }
    // The generic chain's map is built only without a Human.
    ASSERT_EQ(rooted.avatar->m_RootMotionSkeletonIndexCount, 2u);
    EXPECT_EQ(rooted.avatar->m_RootMotionSkeletonIndexArray[0], 0);
    EXPECT_EQ(rooted.avatar->m_RootMotionSkeletonIndexArray[1], 1);
    EXPECT_EQ(rooted.avatar->m_HumanSkeletonIndexCount, 0u);

    // An instance without an avatar plays against an empty constant.
    AvatarConstant* empty = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), alloc);
    EXPECT_FALSE(empty->IsHuman());
    EXPECT_FALSE(empty->HasRootMotion());
    AvatarOutput* output = CreateAvatarOutput(empty, true, alloc);
    EXPECT_EQ(output->m_SkeletonPoseOutput, nullptr);
    EXPECT_EQ(output->m_MotionOutput, nullptr);
    DestroyAvatarOutput(output, alloc);
    DestroyAvatarConstant(empty, alloc);
}

// The records are made with a null first argument and still have to be fully set, since the first
// evaluation reads them before anything else has written to them.
TEST(AvatarRecords, NewInstanceRecordsStartFromTheirInitialValues)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    AvatarMemory* memory = CreateAvatarMemory(nullptr, alloc);
    // The same alignment is used when a copy of this record is placed in an arena.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 16, 0u);
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_FALSE(memory->m_SkeletonPoseOutputReady);
    // The controller memory is a separate record and is not made together with the avatar memory.
    EXPECT_TRUE(memory->m_ControllerMemory.IsNull());
    EXPECT_EQ(memory->m_Pivot, math::float4(0.0f));
    EXPECT_EQ(memory->m_AvatarX, math::xform());
    EXPECT_EQ(memory->m_LeftFootX, math::xform());
    EXPECT_EQ(memory->m_RightFootX, math::xform());
    DestroyAvatarMemory(memory, alloc);

    AvatarInput* input = CreateAvatarInput(nullptr, alloc);
    // An index of -1 means that no target is set.
    EXPECT_EQ(input->m_TargetIndex, -1);
    EXPECT_EQ(input->m_TargetTime, 1.0f);
    EXPECT_EQ(input->m_FeetPivotActive, 1.0f);
    EXPECT_EQ(input->m_DeltaTime, 0.0f);
    EXPECT_FALSE(input->m_StabilizeFeet);
    EXPECT_FALSE(input->m_LayersAffectMassCenter);
    DestroyAvatarInput(input, alloc);

    // With a budget of 0 the very first block is refused, and creation has to return null instead
    // of filling in a record it did not get.
    LimitedAllocator none(0);
    EXPECT_EQ(CreateAvatarMemory(nullptr, none), nullptr);
    EXPECT_EQ(CreateAvatarInput(nullptr, none), nullptr);
}

// The fixture and the instance draw from the recording allocator, so the sizes of arrays can be
// checked where the records themselves do not hold them.
TEST(AvatarRecords, ControllerRecordsAreSizedFromTheConstants)
{
    SizeRecordingAllocator alloc;
    TestClip a(alloc, {{0.0f}, {1.0f}}), b(alloc, {{0.0f}, {1.0f}}), c(alloc, {{0.0f}, {1.0f}}),
        d(alloc, {{0.0f}, {1.0f}});
    ControllerDesc desc = SharedStateMachine();
    // This list replaces the one from SharedStateMachine but keeps Blend, which state 1 refers to.
    // One bool and two triggers make the three flag bytes checked below; the float and the int add
    // none.
    desc.parameters = {{"Blend", kValueFloat, 0.25f}, {"Run", kValueBool, 1.0f}, {"Count", kValueInt},
                       {"Jump", kValueTrigger}, {"Hit", kValueTrigger}};
    desc.layers[1].defaultWeight = 0.75f;
    ControllerFixture controller(alloc, desc, {{kARecord, &a}, {kBRecord, &b}, {kCRecord, &c}, {kDRecord, &d}});
    GenericAvatar avatar(alloc, true);
    Instance instance(alloc, avatar.avatar, controller);

    // One flag byte per bool or trigger parameter.
    EXPECT_EQ(alloc.sizes[instance.controllerWorkspace->m_TriggerConsumedArray], 3u);
    // Parameters start at their defaults, layers at their default weights.
    const ControllerMemory& memory = *instance.controllerMemory;
    EXPECT_EQ(memory.m_Values->m_FloatValues[0], 0.25f);
    // The default is given as the float 1.0 and becomes true for a bool parameter.
    EXPECT_TRUE(memory.m_Values->m_BoolValues[0]);
    EXPECT_EQ(memory.m_LayerWeights[0], 1.0f);
    EXPECT_EQ(memory.m_LayerWeights[1], 0.75f);
    // There are two layers but one machine, and the memory follows the machine.
    ASSERT_EQ(memory.m_StateMachineCount, 1u);
    EXPECT_FALSE(memory.m_StateMachineMemory[0].IsNull());
    // Root-motion generic: each snapshot keeps values, a mask and motion.
    for (std::uint32_t i = 0; i < memory.m_LayerCount; ++i)
    {
        // The array has one snapshot per layer, since a transition can be interrupted on one layer
        // while another goes on undisturbed.
        const BlendingState<false>& snapshot = memory.m_InteruptedTransitionsBlendingStateArray[i];
        EXPECT_FALSE(snapshot.m_DynamicValuesBlending.IsNull());
        EXPECT_FALSE(snapshot.m_DynamicValuesBlendingMask.IsNull());
        EXPECT_FALSE(snapshot.m_MotionBlending.IsNull());
        // The avatar is generic, so there is no human pose to keep.
        EXPECT_TRUE(snapshot.m_HumanPoseBlending.IsNull());
        EXPECT_EQ(snapshot.m_BlendFactor, 0.0f);
    }
    const ControllerWorkspace& workspace = *instance.controllerWorkspace;
    const std::uint32_t slots = controller.set->m_MaxBlendState;
    // The widest tree is the blend of A and C in state 1, two leaves, which doubles to four.
    EXPECT_EQ(slots, 4u);
    EXPECT_EQ(workspace.m_BlendingState->m_Size, slots);
    // Each of the two layers gets a full set of slots: 4 * 2 = 8 records.
    EXPECT_EQ(alloc.sizes[workspace.m_BlendingClipArray], slots * 2 * sizeof(BlendingClip));
    // Looking at the last record, number 7, shows that the initial -1 reaches the end of the
    // array.
    EXPECT_EQ(workspace.m_BlendingClipArray[slots * 2 - 1].m_ClipIndex, -1);
    // There is one weight per motion set, and the shared machine has two.
    EXPECT_EQ(alloc.sizes[workspace.m_MotionSetWeightArray], 2 * sizeof(float));
    EXPECT_NE(workspace.m_BlendingState->m_MotionBlending, nullptr);
    EXPECT_EQ(workspace.m_BlendingState->m_HumanPoseBlending, nullptr);
    EXPECT_FALSE(workspace.m_LayerBlendingState.m_MotionBlending.IsNull());
    // Unlike the snapshots kept in the memory, this blending state of the workspace has no mask of
    // its own.
    EXPECT_TRUE(workspace.m_LayerBlendingState.m_DynamicValuesBlendingMask.IsNull());
    EXPECT_FALSE(workspace.m_IKAndEndRequested);
    EXPECT_FALSE(workspace.m_WriteRequested);
}

// The clip memory can be sized in two ways, for the whole clip or for the number of curves in use.
// The clip output must not shrink with it, because evaluation writes the dense curves in either
// case.
TEST(AvatarRecords, ClipMemoriesAreSizedByTheUsedCurveCountWhenAsked)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    // Two dense curves and three constant ones.
    TestClip a(alloc, {{0.0f, 0.0f}, {1.0f, 1.0f}}, {5.0f, 6.0f, 7.0f});
    ControllerDesc desc;
    StateMachineDesc machine;
    machine.states = {{{Leaf(kARecord)}}};
    desc.stateMachines = {machine};
    desc.layers = {LayerDesc()};
    desc.values = {kValueFloat};
    ControllerFixture controller(alloc, desc, {{kARecord, &a}});
    AnimationSetMemory* whole = CreateAnimationSetMemory(controller.set, false, alloc);
    EXPECT_EQ(whole->m_ClipMemory[0]->m_ConstantClipValueCount, 3);
    // The count is set by hand to the extreme case of no used curve; the first memory, created
    // with the flag off, holds all three constants.
    controller.set->m_ClipConstant[0].m_TotalUsedOptimizedCurveCount = 0;
    AnimationSetMemory* used = CreateAnimationSetMemory(controller.set, true, alloc);
    ASSERT_NE(used->m_ClipMemory[0], nullptr);
    // Sized for no curve at all: no constant value is copied.
    EXPECT_LE(used->m_ClipMemory[0]->m_ConstantClipValueCount, 0);
    // The output still takes the dense curves, which every evaluation writes.
    ASSERT_NE(used->m_ClipOutput, nullptr);
    ASSERT_NE(used->m_ClipOutput->m_Values, nullptr);
    ClipInput input;
    EvaluateClip(*controller.set->m_ClipConstant[0].m_Clip->m_Clip, input, *used->m_ClipMemory[0],
                 *used->m_ClipOutput);
    // The second dense curve starts at 0. Reading it shows that the output has room for both
    // curves; an output sized by the used count would have been written past its end.
    EXPECT_EQ(used->m_ClipOutput->m_Values[1], 0.0f);
    DestroyAnimationSetMemory(used, alloc);
    DestroyAnimationSetMemory(whole, alloc);
}

// Each creation is run with a growing number of blocks until it succeeds, so it fails once at each
// of its allocations. After each attempt the allocator must hold no live block.
TEST(AvatarRecords, EveryCreationFreesWhatItTookWhenAnAllocationFails)
{
    HumanFixture human;
    HumanAvatar humanoid(human);
    memory::KinemarAllocator alloc(kMemAnimation);
    TestClip a(alloc, {{0.0f}, {1.0f}}), b(alloc, {{0.0f}, {1.0f}}), c(alloc, {{0.0f}, {1.0f}}),
        d(alloc, {{0.0f}, {1.0f}});
    ControllerFixture controller(alloc, SharedStateMachine(), {{kARecord, &a}, {kBRecord, &b}, {kCRecord, &c}, {kDRecord, &d}});
    const AvatarConstant* avatar = humanoid.avatar;
    const ControllerConstant* constant = controller.controller;
    const AnimationSet* set = controller.set;
    const ValueArrayConstant* values = controller.values;
    // Each creation with its destruction, over an allocator that runs dry.
    const std::pair<const char*, std::function<bool(memory::Allocator&)>> creations[] = {
        {"avatar constant",
         [&](memory::Allocator& al) {
             AvatarConstant* r = CreateAvatarConstant(human.skeleton, humanoid.pose, humanoid.pose, human.human,
                                                      nullptr, -1, math::xform(), al);
             DestroyAvatarConstant(r, al);
             return r != nullptr;
         }},
        {"avatar workspace",
         [&](memory::Allocator& al) {
             AvatarWorkspace* r = CreateAvatarWorkspace(avatar, al);
             DestroyAvatarWorkspace(r, al);
             return r != nullptr;
         }},
        {"avatar output",
         [&](memory::Allocator& al) {
             AvatarOutput* r = CreateAvatarOutput(avatar, false, al);
             DestroyAvatarOutput(r, al);
             return r != nullptr;
         }},
        {"controller constant",
         [&](memory::Allocator& al) {
             ControllerConstant* r =
                 CreateControllerConstant(std::uint32_t(controller.layers.size()), controller.layers.data(),
                                          1, controller.stateMachines.data(), controller.parameters,
                                          controller.defaults, al);
             DestroyControllerConstant(r, al);
             return r != nullptr;
         }},
        {"animation set",
         [&](memory::Allocator& al) {
             // The 5 is the number of leaves in the shared machine, over both motion sets.
             AnimationSet* r = CreateAnimationSet(constant, 5, al);
             DestroyAnimationSet(r, al);
             return r != nullptr;
         }},
        {"animation set memory",
         [&](memory::Allocator& al) {
             AnimationSetMemory* r = CreateAnimationSetMemory(set, false, al);
             DestroyAnimationSetMemory(r, al);
             return r != nullptr;
         }},
        {"controller memory",
         [&](memory::Allocator& al) {
             ControllerMemory* r = CreateControllerMemory(constant, avatar, set, values, al);
             DestroyControllerMemory(r, al);
             return r != nullptr;
         }},
        {"controller workspace",
         [&](memory::Allocator& al) {
             ControllerWorkspace* r = CreateControllerWorkspace(constant, avatar, set, values, al);
             DestroyControllerWorkspace(r, al);
             return r != nullptr;
         }},
        {"blending state",
         [&](memory::Allocator& al) {
             BlendingState<true>* r = CreateBlendingState(4, true, true, al);
             DestroyBlendingState(r, al);
             return r != nullptr;
         }},
    };
    for (const auto& creation : creations)
    {
        bool made = false;
        // A record made of three blocks fails with budgets 0, 1 and 2 and succeeds with 3, which
        // ends the loop. The limit of 400 keeps a creation that does not succeed from running
        // forever.
        for (int budget = 0; budget < 400 && !made; ++budget)
        {
            LimitedAllocator limited(budget);
            made = creation.second(limited);
            // The check also runs after the successful attempt, where it shows that the
            // destruction gives back all that the creation took.
            EXPECT_TRUE(limited.live.empty()) << creation.first << " with " << budget << " blocks";
        }
        // Without this check a creation that failed at each budget would pass, as it leaves
        // nothing behind either.
        EXPECT_TRUE(made) << creation.first;
    }
    // Every destruction ignores null.
    DestroyAvatarConstant(nullptr, alloc);
    DestroyControllerConstant(nullptr, alloc);
    // The layer constant has no row of its own in the table above, so only its handling of null is
    // checked here.
    DestroyLayerConstant(nullptr, alloc);
    DestroyAnimationSet(nullptr, alloc);
    DestroyAnimationSetMemory(nullptr, alloc);
    DestroyAvatarInput(nullptr, alloc);
    DestroyAvatarMemory(nullptr, alloc);
    DestroyAvatarWorkspace(nullptr, alloc);
    DestroyAvatarOutput(nullptr, alloc);
    DestroyControllerMemory(nullptr, alloc);
    DestroyBlendingState(nullptr, alloc);
    DestroyControllerWorkspace(nullptr, alloc);
}

// The lookup goes from a type and its current field name to the set of older names accepted for
// that field.
TEST(AvatarRecords, ClassInitialisationRegistersTheOldStoredNames)
{
    // The registrations are made by these two calls, so they come before the table is fetched.
    AvatarConstant::InitializeClass();
    ControllerConstant::InitializeClass();
    const AllowNameConversions* table = GetGlobalAllowNameConversions();
    ASSERT_NE(table, nullptr);
    const struct
    {
        const char* type;
        const char* current;
        const char* old;
    } rows[] = {{"AvatarConstant", "m_AvatarSkeleton", "m_Skeleton"},
                {"AvatarConstant", "m_AvatarSkeletonPose", "m_SkeletonPose"},
                {"ControllerConstant", "m_LayerCount", "m_HumanLayerCount"},
                {"ControllerConstant", "m_LayerArray", "m_HumanLayerArray"}};
    for (const auto& row : rows)
    {
        const OldFieldNames* names = GetAllowNameConversions(table, row.type, row.current);
        // A missing entry gives null, so the test stops here before names is used on the next
        // line.
        ASSERT_NE(names, nullptr) << row.current;
        EXPECT_EQ(names->count(row.old), 1u) << row.current;
    }
}

// Building a controller writes leaf offsets into state machines that other controllers may share.
// Doing so during a pass could change offsets while they are being read, hence the report.
TEST(AvatarRecords, BuildingAControllerWhileAPassRunsIsReported)
{
    memory::KinemarAllocator alloc(kMemAnimation);
    // The fixture builds a controller itself, so it has to be made before the pass begins.
    ControllerFixture controller(alloc, SharedStateMachine(), {});
    // The lambda builds a second controller from the layers and machines of the fixture. Its
    // result is not checked, and the destruction accepts null, so only the log decides.
    auto build = [&]() {
        ControllerConstant* made =
            CreateControllerConstant(std::uint32_t(controller.layers.size()), controller.layers.data(), 1,
                                     controller.stateMachines.data(), controller.parameters, controller.defaults, alloc);
        DestroyControllerConstant(made, alloc);
    };
    {
        // Each build has a capture in its own scope, so the silent case and the reported one
        // cannot mix their messages.
        LogMessageCapture log;
        build();
        EXPECT_TRUE(log.Empty());
    }
    // The leaf offsets it writes are read by running passes.
    BeginEvaluationPass();
    EXPECT_TRUE(IsEvaluationPassActive());
    {
        LogMessageCapture log;
        build();
        EXPECT_TRUE(log.Contains("evaluation pass"));
    }
    // The pass is not tied to an object of this test. Left open, it would still be active for
    // whatever runs next in the process.
    EndEvaluationPass();
    EXPECT_FALSE(IsEvaluationPassActive());
}
