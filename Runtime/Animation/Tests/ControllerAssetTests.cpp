// Controller assets over the started object model: what their users hear and
// when, the string helpers, the animation set bindings built from a
// controller and its clips, and override controllers.

#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/KinemarUtility.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>

using namespace ControllerTest;
using namespace TovixEngine::Animation;

namespace
{
// Users: listener components, each linked through a node of its own. A
// notice records the receiver and, for the first one, whether the watched
// controller still had its blob.
struct Notice
{
    Object* receiver;
    // Only the first record after a clear can hold true. In later records false says nothing about
    // the blob.
    bool blobAlive;
};
// Shared by every test in the program run, in order of delivery. Clearing it also re-arms the blob
// check, because RecordControllerNotice samples the blob only while the list is empty.
std::vector<Notice> gNotices;
// Set this just before the call under test and reset it once the controller may be gone, since the
// handler dereferences it.
AnimatorController* gWatched = nullptr;

void RecordControllerNotice(void* receiver, int, MessageData&)
{
    // This has to be read before the push, which makes the list non-empty. The short circuit also
    // keeps later notices from calling GetAsset on a controller that is further into its
    // destruction.
    const bool alive = gWatched != nullptr && gNotices.empty() && gWatched->GetAsset() != nullptr;
    gNotices.push_back({static_cast<Object*>(receiver), alive});
}
// The assignment is the purpose here and the comma operator merely supplies the constant's value.
// The hook is installed during static initialisation, while the handler itself is registered only
// when the hook is called.
const bool sControllerHandler = (SceneTestExtraHandlers() = [] {
    Tovix::GameObject::RegisterMessageHandler(kListenerClassID, kDidModifyAnimatorController, &RecordControllerNotice,
                                              kNoParameter);
}, true);

struct User
{
    Object* component;
    // Held through a pointer so that the node keeps its address when the User is moved into the
    // deque. The controller's user list is given the node itself.
    std::unique_ptr<UserListNode> node;
};

class ControllerAsset : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // Records left by an earlier test would spoil the counts and stop blobAlive from being
        // sampled.
        gNotices.clear();
        gWatched = nullptr;
    }
    void TearDown() override
    {
        // The nodes go before the base fixture tears down. As plain members they would otherwise
        // last until the fixture object is destroyed, after ControllerFixture::TearDown has run.
        m_Users.clear();
        gWatched = nullptr;
        ControllerFixture::TearDown();
    }
    // Accepts either kind of controller. The component must be of kListenerClassID, the class
    // RecordControllerNotice is registered for, or its notices would not be recorded.
    User& NewUser(RuntimeAnimatorController& controller)
    {
        Object* component = Object::Produce(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Users.push_back({component, std::make_unique<UserListNode>(component)});
        controller.GetObjectUsers().AddUser(*m_Users.back().node);
        return m_Users.back();
    }
    // Counts by receiver alone, so notices sent by different controllers add up. Clear gNotices
    // first to measure a single step.
    int NoticesOf(const User& user) const
    {
        int count = 0;
        for (const Notice& notice : gNotices)
            count += notice.receiver == user.component;
        return count;
    }
    std::deque<User> m_Users; // references stay valid as users are added
};

AnimatorOverrideController& NewOverride(const char* name = "Override")
{
    AnimatorOverrideController* controller = static_cast<AnimatorOverrideController*>(
        Object::Produce(ClassID(AnimatorOverrideController), 0, kMemBaseObject, kCreateObjectDefault));
    controller->Reset();
    controller->SetName(name);
    return *controller;
}

// One position binding takes three curves, x, y and z. Either pass three constants, which gives a
// clip that holds still, or pass no constants and streamed = 3, which gives an animated one.
AnimationClip& PositionClip(const char* name, std::vector<float> constants, std::uint32_t streamed = 0)
{
    ClipLayout layout;
    layout.bindings = {PathBinding("A", kBindTransformPosition)};
    layout.streamed = streamed;
    layout.constants = constants;
    return NewMuscleClip(layout, name);
}

PPtr<AnimationClip> Ref(AnimationClip& clip) { return PPtr<AnimationClip>(&clip); }

std::uint16_t Entry(const std::uint16_t* indices, int at) { return indices[at]; }
} // namespace

TEST_F(ControllerAsset, StringHelpers)
{
    EXPECT_EQ(BuildTransitionName("Idle", "Run"), "Idle -> Run");
    EXPECT_EQ(BuildTransitionName("", ""), " -> ");
    // Both kinds of slash separate, and the last one decides: "//net/x" gives "x". A name with no
    // separator comes back whole.
    const std::pair<const char*, const char*> names[] = {
        {"Assets\\Clips\\walk.anim", "walk.anim"}, {"/walk.anim", "walk.anim"}, {"walk", "walk"},
        {"a/b/c", "c"}, {"//net/x", "x"}};
    for (const auto& row : names)
        EXPECT_EQ(FileName(row.first), row.second) << row.first;
    // Only the last dot starts the extension, so "clip.final" keeps its inner dot. When that dot
    // is the first character, as in ".hidden", nothing is left.
    EXPECT_EQ(FileNameNoExt("clip.final.anim"), "clip.final");
    EXPECT_EQ(FileNameNoExt(".hidden"), "");
    EXPECT_EQ(FileNameNoExt("dir/name"), "name");
    TOSVector tos;
    const std::uint32_t key = ProccessString(tos, "Base Layer");
    // Adding a string again returns the same key and leaves a single table entry.
    EXPECT_EQ(ProccessString(tos, "Base Layer"), key);
    EXPECT_EQ(tos.size(), 1u);
    EXPECT_EQ(key, kinemar::processCRC32("Base Layer"));
    EXPECT_EQ(ProccessString(tos, ""), 0u);
    EXPECT_EQ(FindString(tos, key), "Base Layer");
    EXPECT_EQ(FindString(tos, 77u), "");
}

TEST_F(ControllerAsset, AwakeBuildsBindingsOnceAndNotifiesNobody)
{
    AnimatorController& controller = NewController();
    // This awake finds no blob and must not count as the one that builds: the awake after
    // BuildSampleController still has to produce the bindings.
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(controller.GetAnimationSetBindings(), nullptr) << "no blob, nothing built";
    BuildSampleController(controller);
    User& user = NewUser(controller);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    AnimationSetBindings* bindings = controller.GetAnimationSetBindings();
    ASSERT_NE(bindings, nullptr);
    EXPECT_EQ(bindings->animationSet->m_ClipCount, SampleClipSlotCount());
    AnimationClip& clip = PositionClip("late", {1, 2, 3});
    // Replacing the clips does not drop bindings that exist already, which is why the pointer
    // compared below is still the old one.
    controller.SetAnimationClips({Ref(clip)});
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(controller.GetAnimationSetBindings(), bindings);
    EXPECT_EQ(controller.GetAnimationClipLinks().GetSize(), 0) << "the second awake links no clips either";
    EXPECT_EQ(NoticesOf(user), 0);
}

TEST_F(ControllerAsset, ClipChangesReachEveryUserOncePerLink)
{
    AnimatorController& controller = NewController();
    BuildSampleController(controller);
    AnimationClip& clip = PositionClip("walk", {0, 1, 0});
    // Sized to the sample's slot count, because the position in this vector is the clip slot.
    // Slots left unset hold null references.
    RuntimeAnimatorController::AnimationClipVector clips(SampleClipSlotCount());
    clips[0] = Ref(clip);
    // The same clip in two slots gives the controller two links to it, so one message from the
    // clip arrives twice and each user hears two notices.
    clips[3] = Ref(clip);
    controller.SetAnimationClips(clips);
    // The clip links are made here, so the clips have to be set first. Without this call the
    // clip's messages would not reach the controller.
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    AnimationSetBindings* before = controller.GetAnimationSetBindings();
    ASSERT_NE(before, nullptr);
    User& first = NewUser(controller);
    User& second = NewUser(controller);
    clip.NotifyObjectUsers(kDidModifyMotion);
    EXPECT_EQ(NoticesOf(first), 2);
    EXPECT_EQ(NoticesOf(second), 2);
    // The bindings pointed into the clip: rebuilt on the next use, from the heap.
    AnimationSetBindings* after = controller.GetAnimationSetBindings();
    ASSERT_NE(after, nullptr);
    // The clip itself is still alive, so the rebuilt slot points to the same runtime asset as
    // before.
    EXPECT_EQ(after->animationSet->m_ClipConstant[0].m_Clip, clip.GetRuntimeAsset());
    // The clip goes: the controller's users hear it, and nothing points into it after.
    gNotices.clear();
    DestroySingleObject(&clip);
    // Destruction travels over the same two links, hence two notices again and not one.
    EXPECT_EQ(NoticesOf(first), 2);
    AnimationSetBindings* rebuilt = controller.GetAnimationSetBindings();
    ASSERT_NE(rebuilt, nullptr);
    // The slot outlives its clip: the index stays valid and only the clip pointer becomes null.
    EXPECT_EQ(rebuilt->animationSet->m_ClipConstant[0].m_Clip, nullptr);
}

TEST_F(ControllerAsset, DestructionTellsEachUserTwiceThenUnlinks)
{
    AnimatorController& controller = NewController();
    BuildSampleController(controller);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    User& first = NewUser(controller);
    User& second = NewUser(controller);
    // Set after the awake and the user setup, so that the first notice to sample the blob comes
    // from the destruction.
    gWatched = &controller;
    DestroySingleObject(&controller);
    // The pointer dangles from here on, and any further notice into an empty list would make the
    // handler read through it.
    gWatched = nullptr;
    EXPECT_EQ(NoticesOf(first), 2);
    EXPECT_EQ(NoticesOf(second), 2);
    ASSERT_FALSE(gNotices.empty());
    EXPECT_TRUE(gNotices.front().blobAlive) << "the first notice comes while the blob exists";
    // The nodes still belong to m_Users. The dying controller only unlinks them, so clearing the
    // users later touches no dead list.
    EXPECT_FALSE(first.node->IsConnected());
    EXPECT_FALSE(second.node->IsConnected());
}

TEST_F(ControllerAsset, ClearAssetTellsUsersBeforeTheBindingsGo)
{
    AnimatorController& controller = NewController();
    BuildSampleController(controller);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    User& user = NewUser(controller);
    // An explicit size, to show below that ClearAsset leaves it alone while it drops the blob, the
    // clips and the names.
    controller.SetControllerSize(512);
    gWatched = &controller;
    controller.ClearAsset();
    ASSERT_EQ(NoticesOf(user), 1);
    EXPECT_TRUE(gNotices.front().blobAlive);
    EXPECT_EQ(controller.GetAsset(), nullptr);
    // The getter can rebuild dropped bindings on demand, but with the blob gone it has nothing to
    // build from and returns null.
    EXPECT_EQ(controller.GetAnimationSetBindings(), nullptr);
    EXPECT_TRUE(controller.GetAnimationClips().empty());
    EXPECT_EQ(controller.StringFromID(kinemar::processCRC32("Base")), "");
    EXPECT_EQ(controller.GetControllerSize(), 512u);
    // Unlike destruction, clearing keeps the users linked, so they can hear later changes of the
    // same controller.
    EXPECT_TRUE(user.node->IsConnected());
    // Everything the controller's allocator handed out has been returned, which would expose a
    // block missed by ClearAsset.
    EXPECT_EQ(controller.GetAllocator().GetBlockCount(), 0u);
}

// ---- Animation set bindings --------------------------------------------------

class SetBindings : public ControllerFixture
{
protected:
    // Calls the builder directly instead of going through the controller, so the clip list can
    // have any length. The result replaces m_Bindings without freeing it: a test that builds
    // repeatedly must destroy the previous set first.
    AnimationSetBindings* Build(const std::vector<AnimationClip*>& clips)
    {
        RuntimeAnimatorController::AnimationClipVector refs;
        for (AnimationClip* clip : clips)
            refs.push_back(PPtr<AnimationClip>(clip));
        m_Controller = &NewController();
        BuildSampleController(*m_Controller);
        m_Bindings = CreateAnimationSetBindings(m_Controller->GetAsset(), refs, m_Alloc);
        return m_Bindings;
    }
    void TearDown() override
    {
        // Uses the allocator that built the set. The pointer may be null here, after a test that
        // released its own set, and the destroy function accepts that.
        DestroyAnimationSetBindings(m_Bindings, m_Alloc);
        ControllerFixture::TearDown();
    }
    kinemar::memory::KinemarAllocator m_Alloc{kMemAnimation};
    AnimatorController* m_Controller = nullptr;
    AnimationSetBindings* m_Bindings = nullptr;
};

TEST_F(SetBindings, ConstantTransformCurves)
{
    // The two zeros compare equal as floats but differ in their bits. The last row expects them to
    // count as different, so a plain == would not be enough to find shared constants.
    const float kZero = 0.0f, kMinusZero = -0.0f;
    struct Row
    {
        const char* what;
        std::vector<float> third; // empty: the third clip animates the position
        bool constant;
    } rows[] = {{"two equal constants", {0, 1, 0}, true},
                {"a third clip animates it", {}, false},
                {"another constant", {0, 2, 0}, false},
                {"-0.0 against 0.0", {kMinusZero, 1, kZero}, false}};
    // A curve is constant for the whole set only if every clip that binds it holds it still at
    // identical values. {0, 1, 0} twice qualifies; adding {0, 2, 0} or a streamed clip moves the
    // binding to the non-constant part.
    for (const Row& row : rows)
    {
        AnimationClip& a = PositionClip("a", {0, 1, 0});
        AnimationClip& b = PositionClip("b", {0, 1, 0});
        std::vector<AnimationClip*> clips = {&a, &b};
        if (std::string(row.what) != "two equal constants")
            clips.push_back(row.third.empty() ? &PositionClip("c", {}, 3) : &PositionClip("c", row.third));
        AnimationSetBindings* bindings = Build(clips);
        ASSERT_NE(bindings, nullptr);
        EXPECT_EQ(bindings->transformBindingsSize, 1u) << row.what;
        EXPECT_EQ(bindings->transformBindingsNonConstantSize, row.constant ? 0u : 1u) << row.what;
        // One constant position stores its x, y and z, hence 3 values. An animated binding stores
        // none.
        EXPECT_EQ(bindings->constantCurveValueSize, row.constant ? 3u : 0u) << row.what;
        if (row.constant)
        {
            // Index 1 is the y of {0, 1, 0}, the one component that is not zero.
            EXPECT_EQ(bindings->constantCurveValues[1], 1.0f);
        }
        // The next Build overwrites the pointer, so this round's set is freed here. Setting it to
        // null then keeps TearDown from freeing it a second time.
        DestroyAnimationSetBindings(m_Bindings, m_Alloc);
        m_Bindings = nullptr;
    }
}

TEST_F(SetBindings, SlotsMapsAndUsedCurves)
{
    // Clip 0: an animated scale of "B" (streamed), then a constant position of "A".
    ClipLayout first;
    first.bindings = {PathBinding("B", kBindTransformScale), PathBinding("A", kBindTransformPosition)};
    // Curves are numbered in binding order: the streamed scale takes 0 to 2 and the constant
    // position 3 to 5. The index maps below are checked against these numbers.
    first.streamed = 3;
    first.constants = {0, 1, 0};
    // Clip 1: a muscle curve, an Animator float named like a parameter, another
    // Animator float, a reference curve.
    GenericBinding muscle;
    muscle.classID = kAnimatorClassID;
    muscle.customType = kBindMuscle;
    muscle.attribute = 5;
    GenericBinding reference = FloatBinding(212, "m_Sprite", "A");
    // This flag sends the binding to the reference slots instead of the float slots.
    reference.isPPtrCurve = 1;
    ClipLayout second;
    second.bindings = {muscle, FloatBinding(kAnimatorClassID, "Speed"), FloatBinding(kAnimatorClassID, "Other"), reference};
    // One dense curve for each binding: muscle 0, "Speed" 1, "Other" 2, reference 3.
    second.dense = 4;
    AnimationClip& clip0 = NewMuscleClip(first, "first");
    AnimationClip& clip1 = NewMuscleClip(second, "second");
    // The null clip at the end must keep its slot, so that clip indices still match the list
    // passed in.
    AnimationSetBindings* bindings = Build({&clip0, &clip1, nullptr});
    ASSERT_NE(bindings, nullptr);
    const kinemar::animation::AnimationSet& set = *bindings->animationSet;

    EXPECT_EQ(bindings->genericBindingsSize, 2u) << "muscles take no slot";
    EXPECT_EQ(bindings->genericPPtrBindingsSize, 1u);
    ASSERT_EQ(bindings->transformBindingsSize, 2u);
    EXPECT_EQ(bindings->transformBindings[0].attribute, std::uint32_t(kBindTransformScale)) << "animated first";
    EXPECT_EQ(bindings->transformBindings[1].attribute, std::uint32_t(kBindTransformPosition));
    // This count splits the array: bindings below it are animated and those from it onwards are
    // constant. That makes the animated-first order a rule of the layout.
    EXPECT_EQ(bindings->transformBindingsNonConstantSize, 1u);

    // The binding a clip lacks reads 0xFFFF; muscle curves advance the index.
    const kinemar::animation::ClipBindings& maps0 = set.m_ClipConstant[0].m_Bindings;
    const kinemar::animation::ClipBindings& maps1 = set.m_ClipConstant[1].m_Bindings;
    EXPECT_EQ(Entry(maps0.m_ScaleIndex, 0), 0);
    EXPECT_EQ(Entry(maps0.m_PositionIndex, 0), 3);
    EXPECT_EQ(Entry(maps0.m_FloatIndex, 0), 0xFFFF);
    EXPECT_EQ(Entry(maps1.m_PositionIndex, 0), 0xFFFF);
    // The order of the two float slots is not part of the contract, so the slot is looked up by
    // the hash of the name.
    const int speedSlot = bindings->genericBindings[0].attribute == kinemar::processCRC32("Speed") ? 0 : 1;
    EXPECT_EQ(Entry(maps1.m_FloatIndex, speedSlot), 1);
    EXPECT_EQ(Entry(maps1.m_FloatIndex, 1 - speedSlot), 2);
    EXPECT_EQ(Entry(maps1.m_IntIndex, 0), 3);
    // The last curve that has to be sampled is number 2, so the count is 3. Curves 3 to 5 hold the
    // position that is constant across the set.
    EXPECT_EQ(set.m_ClipConstant[0].m_TotalUsedOptimizedCurveCount, 3u) << "the trailing constant curves are skipped";
    EXPECT_EQ(set.m_ClipConstant[2].m_Clip, nullptr);
    EXPECT_EQ(set.m_ClipConstant[2].m_Bindings.m_FloatIndex, nullptr);

    // "Speed" drives the parameter; "Other" is an ordinary float.
    const std::int32_t speed = kinemar::FindValueIndex(m_Controller->GetAsset()->m_Values.Get(), kinemar::processCRC32("Speed"));
    ASSERT_GE(speed, 0);
    const std::int32_t speedFloat = bindings->genericBindings[0].attribute == kinemar::processCRC32("Speed") ? 0 : 1;
    // The array is indexed by parameter and holds a float slot, with -1 for a parameter that no
    // curve drives.
    EXPECT_EQ(set.m_ParameterCurveIndexArray[speed], speedFloat);
    int driven = 0;
    for (std::uint32_t p = 0; p < set.m_ParameterCount; ++p)
        driven += set.m_ParameterCurveIndexArray[p] != -1;
    EXPECT_EQ(driven, 1);
    EXPECT_EQ(set.m_IntegerRemapStride, 4);
    EXPECT_EQ(set.m_GravityWeightIndex, -1);
    // Two floats, one reference and two transforms make five values. The muscle curve adds none.
    EXPECT_EQ(set.m_DynamicValuesConstant->m_Count, 2u + 1 + 2);
}

TEST_F(SetBindings, LayerMasks)
{
    ClipLayout layout;
    layout.bindings = {PathBinding("Hips/Spine", kBindTransformRotation), PathBinding("Hips", kBindTransformRotation),
                     FloatBinding(114, "m_Value", "Hips")};
    // Two rotations of four quaternion components each and one float: 4 + 4 + 1 = 9 curves.
    layout.streamed = 9;
    AnimationClip& clip = NewMuscleClip(layout);
    for (float spineWeight : {1.0f, 0.0f})
    {
        m_Controller = &NewController();
        BuildSampleController(*m_Controller);
        // The blob is exposed as const, so the cast is needed to edit the mask in place. The edit
        // must come before CreateAnimationSetBindings, which turns the skeleton mask into the
        // value masks read below.
        auto* layer = const_cast<kinemar::animation::LayerConstant*>(m_Controller->GetAsset()->m_LayerArray[1].Get());
        layer->m_SkeletonMask->m_Data[0].m_Weight = spineWeight;
        m_Bindings = CreateAnimationSetBindings(m_Controller->GetAsset(), {Ref(clip)}, m_Alloc);
        ASSERT_NE(m_Bindings, nullptr);
        const kinemar::ValueArrayConstant& values = *m_Bindings->animationSet->m_DynamicValuesConstant;
        const kinemar::ValueArrayMask& unmasked = *m_Bindings->animationSet->m_LayerMaskArray[0];
        const kinemar::ValueArrayMask& masked = *m_Bindings->animationSet->m_LayerMaskArray[1];
        EXPECT_TRUE(unmasked.m_QuaternionValues[0] && unmasked.m_QuaternionValues[1]);
        EXPECT_TRUE(masked.m_FloatValues[0]) << "floats pass every mask";
        // The order of the values is not assumed. Each quaternion is identified by its path hash,
        // and m_Index is its place among the quaternions, not in m_ValueArray.
        for (std::uint32_t v = 0; v < values.m_Count; ++v)
            if (values.m_ValueArray[v].m_Type == kinemar::kValueQuaternion)
            {
                const bool spine = values.m_ValueArray[v].m_ID == kinemar::processCRC32("Hips/Spine");
                // "Hips" is masked out in both rounds, while "Hips/Spine" passes with weight 1 and
                // is blocked with weight 0.
                EXPECT_EQ(masked.m_QuaternionValues[values.m_ValueArray[v].m_Index], spine && spineWeight > 0)
                    << spineWeight;
            }
        DestroyAnimationSetBindings(m_Bindings, m_Alloc);
        m_Bindings = nullptr;
    }
}

TEST_F(SetBindings, EmptyClipListAndNoController)
{
    // A controller without clips still gets a set, with every count at zero. Null is reserved for
    // the missing controller checked below.
    AnimationSetBindings* bindings = Build({});
    ASSERT_NE(bindings, nullptr);
    EXPECT_EQ(bindings->genericBindingsSize + bindings->genericPPtrBindingsSize + bindings->transformBindingsSize +
                  bindings->constantCurveValueSize,
              0u);
    EXPECT_EQ(bindings->animationSet->m_ClipCount, 0u);
    EXPECT_EQ(CreateAnimationSetBindings(nullptr, {}, m_Alloc), nullptr);
    // Destroying null has to be harmless, because the fixture's TearDown relies on it.
    DestroyAnimationSetBindings(nullptr, m_Alloc);
}

// ---- Override controllers -----------------------------------------------------

class OverrideController : public ControllerAsset
{
protected:
    // A base with the clips "walk", "run" and a second "walk".
    void SetUp() override
    {
        ControllerAsset::SetUp();
        base = &NewController("Base");
        BuildSampleController(*base);
        walk = &PositionClip("walk", {0, 1, 0});
        run = &PositionClip("run", {0, 2, 0});
        // It shares its name with the clip in slot 0 but is a different object, which shows
        // whether overrides are matched by name or by identity.
        walk2 = &PositionClip("walk", {0, 3, 0});
        jog = &PositionClip("jog", {0, 4, 0});
        RuntimeAnimatorController::AnimationClipVector clips(SampleClipSlotCount());
        clips[0] = Ref(*walk);
        clips[1] = Ref(*run);
        clips[2] = Ref(*walk2);
        base->SetAnimationClips(clips);
        // Links the three clips to the base, so the clips must be set by now. Later tests depend
        // on these links to carry clip messages up to the override.
        base->AwakeFromLoad(kDefaultAwakeFromLoad);
        over = &NewOverride();
        over->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    }
    AnimatorController* base = nullptr;
    AnimatorOverrideController* over = nullptr;
    AnimationClip *walk = nullptr, *run = nullptr, *walk2 = nullptr, *jog = nullptr;
};

TEST_F(OverrideController, ClipListsFollowTheBase)
{
    EXPECT_EQ(over->GetAsset(), base->GetAsset());
    EXPECT_EQ(over->StringFromID(kinemar::processCRC32("Base.Idle")), "Base.Idle");
    EXPECT_EQ(over->GetAnimationClips()[1], Ref(*run)) << "no entry: the base clip";
    EXPECT_EQ(over->GetOverrideClips()[1], Ref(*run));
    // With true the query reports only a real override, so it gives null here, although the clip
    // lists fall back to "run".
    EXPECT_TRUE(over->GetClip("run", true).IsNull());

    over->SetClip("run", Ref(*jog));
    EXPECT_EQ(over->GetAnimationClips()[1], Ref(*jog));
    EXPECT_EQ(over->GetClip("run", true), Ref(*jog));
    // Looking up by the base clip reaches the same entry as looking up by its name.
    EXPECT_EQ(over->GetClip(Ref(*run), false), Ref(*jog));
    AnimationSetBindings* bindings = over->GetAnimationSetBindings();
    ASSERT_NE(bindings, nullptr);
    // The bindings are built from the clips that actually play, so slot 1 points to "jog" and not
    // to the base's "run".
    EXPECT_EQ(bindings->animationSet->m_ClipConstant[1].m_Clip, jog->GetRuntimeAsset());

    // The override goes: the original plays, the stored reference stays.
    const int jogID = jog->GetInstanceID();
    DestroySingleObject(jog);
    EXPECT_EQ(over->GetAnimationClips()[1], Ref(*run));
    // The two lists differ on purpose: GetAnimationClips resolves a dead override to the base
    // clip, while GetOverrideClips returns the reference as stored.
    EXPECT_EQ(over->GetOverrideClips()[1].GetInstanceID(), jogID);

    // Two base clips named "walk": the second addresses the first's entry.
    over->SetClip(Ref(*walk2), Ref(*run));
    EXPECT_EQ(over->GetAnimationClips()[0], Ref(*run));
    EXPECT_EQ(over->GetAnimationClips()[2], Ref(*walk2));
}

TEST_F(OverrideController, EditsNotifyUsersAndUnknownNamesDoNothing)
{
    User& user = NewUser(*over);
    // No base clip is called "sprint", so there is nothing to override: no entry is added and no
    // user is told.
    over->SetClip("sprint", Ref(*jog));
    EXPECT_EQ(NoticesOf(user), 0);
    EXPECT_TRUE(over->GetOverrides().empty());
    over->SetClip("run", Ref(*jog));
    EXPECT_EQ(NoticesOf(user), 1);

    gNotices.clear();
    over->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    EXPECT_EQ(NoticesOf(user), 0) << "the same base";
    // Builds the bindings first, so that the switch has something to drop. Keeping them would
    // leave the override playing the old base's clips.
    over->GetAnimationSetBindings();
    AnimatorController& other = NewController("Other");
    over->SetAnimatorController(PPtr<RuntimeAnimatorController>(&other));
    EXPECT_EQ(NoticesOf(user), 1);
    EXPECT_EQ(over->GetAnimationSetBindings(), nullptr) << "the new base has no blob";
    EXPECT_EQ(over->GetOverrides().size(), 1u) << "kept while the base has no asset";

    // The base's changes reach the override's users.
    over->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    // Switching the base back may itself notify, and those notices must not count for the clip
    // message sent next.
    gNotices.clear();
    // The message takes three steps: from the clip to the base that links it, from the base to the
    // override, and from there to the override's user.
    walk->NotifyObjectUsers(kDidModifyMotion);
    // Only the arrival matters here, so the check does not fix how many notices the chain
    // produces.
    EXPECT_GE(NoticesOf(user), 1);
}

TEST_F(OverrideController, CleanupRemovesInvalidEntriesAndAlwaysNotifies)
{
    User& user = NewUser(*over);
    over->SetClip("run", Ref(*jog));
    over->PerformOverrideClipListCleanup();
    // A valid pair survives the cleanup.
    EXPECT_EQ(over->GetOverrides().size(), 1u);
    // A null override names no clip to play, so the cleanup below must leave no entry for "walk"
    // and keep only "run".
    over->SetClip("walk", PPtr<AnimationClip>());
    // Drops the notices of the SetClip calls, so the count below belongs to the cleanup alone.
    gNotices.clear();
    over->PerformOverrideClipListCleanup();
    ASSERT_EQ(over->GetOverrides().size(), 1u);
    EXPECT_EQ(over->GetOverrides()[0].m_OverrideClip, Ref(*jog));
    EXPECT_EQ(NoticesOf(user), 1);
}

TEST_F(OverrideController, BaseCyclesAreRefused)
{
    AnimatorOverrideController& second = NewOverride("Second");
    // The chain is now second, over, base. Pointing over at second would close a loop through two
    // controllers, and pointing it at itself is the shortest loop.
    second.SetAnimatorController(PPtr<RuntimeAnimatorController>(over));
    {
        LogMessageCapture log;
        over->SetAnimatorController(PPtr<RuntimeAnimatorController>(over));
        over->SetAnimatorController(PPtr<RuntimeAnimatorController>(&second));
        EXPECT_EQ(log.MessagesOfType(kLogTypeError).size(), 2u);
    }
    // A refused base leaves the previous one in place, so second still reaches the base's asset
    // through over.
    EXPECT_EQ(over->GetAnimatorController(), PPtr<RuntimeAnimatorController>(base));
    EXPECT_EQ(second.GetAsset(), base->GetAsset());

    // A stored cycle is dropped when loaded: the reader hands the base
    // reference over as stored (here through a remapping pass).
    AnimatorOverrideController& third = NewOverride("Third");
    // Extends the chain to third, second, over, base. Once the base reference in over is replaced
    // by third, the chain has no end.
    third.SetAnimatorController(PPtr<RuntimeAnimatorController>(&second));
    struct ToThird : ReferenceRemapFunction
    {
        int from, to;
        // Only the base's ID is exchanged. All other references, such as those to clips, pass
        // through unchanged.
        int GenerateInstanceID(int id, int) override { return id == from ? to : id; }
    } remapper;
    remapper.from = base->GetInstanceID();
    remapper.to = third.GetInstanceID();
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&remapper);
    // Writes the reference straight into the object without going through SetAnimatorController,
    // so the cycle check there does not run. The assertion that follows confirms that the loop
    // really is stored.
    over->VirtualRedirectTransfer(remap);
    ASSERT_EQ(over->GetAnimatorController(), PPtr<RuntimeAnimatorController>(&third));
    LogMessageCapture log;
    // Loading must break the loop before anything walks the chain, otherwise a query such as
    // GetAsset would never reach an end.
    over->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(log.MessagesOfType(kLogTypeError).size(), 1u);
    EXPECT_TRUE(over->GetAnimatorController().IsNull());
    // With the reference in over cleared, the chain from third ends at over, which has no base and
    // so no asset.
    EXPECT_EQ(third.GetAsset(), nullptr);
}

TEST_F(OverrideController, StoredFormRoundTrips)
{
    over->SetClip("run", Ref(*jog));
    const Bytes bytes = WriteObject(*over);
    AnimatorOverrideController& read = NewOverride();
    ReadObject(read, bytes);
    // Reading only fills in the stored references. The awake runs the checks on them and must
    // leave a valid base and its overrides as they were.
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(read.GetAnimatorController(), PPtr<RuntimeAnimatorController>(base));
    ASSERT_EQ(read.GetOverrides().size(), 1u);
    EXPECT_EQ(read.GetOverrides()[0].m_OriginalClip, Ref(*run));
    // Writing the copy must give identical bytes, which also catches a field that is read but
    // altered on the way.
    EXPECT_EQ(WriteObject(read), bytes);
    TypeTree tree = ObjectTypeTree(read);
    EXPECT_EQ(tree.m_Type, "AnimatorOverrideController");
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_Name.c_str());
    // The comparison covers names and order, so adding, renaming or moving a stored field fails
    // here.
    EXPECT_EQ(fields, std::vector<std::string>({"m_Name", "m_Controller", "m_Clips"}));
}
