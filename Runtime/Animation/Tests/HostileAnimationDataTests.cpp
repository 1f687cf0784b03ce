// Stored clips, controllers, override controllers and avatars, damaged from a
// fixed seed, then used the way a game uses them: a humanoid and a generic
// Animator play what the reader kept, every parameter of the controller is
// set and read, a few frames run and the clip is sampled on its own. Each
// case has a time and a memory bound; the sanitizer build checks every
// access on the way. TOVIX_MUTATION_CASES=<n> (and TOVIX_MUTATION_SEED) set
// the cases per form for a longer run (the default keeps CI short).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include "Runtime/Animation/AnimationClipKeyRepair.h"
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Tests/AnimationClipFixture.h"
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/memory/LinkedArray.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tests/Support/PlayBound.h"

using namespace AnimatorTest;
typedef std::vector<std::uint8_t> Bytes;

namespace
{
const double kCaseSeconds = 10.0;                // generous: the sanitizer build is slow
const long long kCaseBytes = 128ll << 20;        // what one case may make the process touch
const float kFrameTimes[] = {0.25f, 0.3f, 0.5f}; // past the end of one-second clips: loops wrap

// One damaged copy: flipped bits, a word set to a hostile count, a cut, or
// a byte dropped (the rest of the stream out of step).
Bytes Mutate(const Bytes& source, std::mt19937& random)
{
    Bytes bytes = source;
    const int edits = 1 + int(random() % 3);
    for (int e = 0; e < edits && bytes.size() >= 4; ++e)
    {
        switch (random() % 5)
        {
        case 0:
            bytes[random() % bytes.size()] ^= std::uint8_t(1u << (random() % 8));
            break;
        case 1:
        {
            const std::uint32_t hostile[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x10000000u | 134u, 0x10000u,
                                             0xFFFFu,     0x8000u,     1000u,       135u,               3u};
            const std::uint32_t value = hostile[random() % (sizeof(hostile) / sizeof(hostile[0]))];
            std::memcpy(bytes.data() + (random() % (bytes.size() / 4)) * 4, &value, 4);
            break;
        }
        case 2:
        {
            const std::uint32_t small = random() % 8;
            std::memcpy(bytes.data() + (random() % (bytes.size() / 4)) * 4, &small, 4);
            break;
        }
        case 3: bytes.resize(random() % bytes.size()); break;
        default: bytes.erase(bytes.begin() + std::ptrdiff_t(random() % bytes.size())); break;
        }
    }
    return bytes;
}

// The three readers in turn: native, byte-swapped (of a swapped copy) and type-tree driven.
struct StoredForm
{
    Bytes native;
    Bytes swapped;
    TypeTree tree;
};

void ReadDamaged(Object& target, const StoredForm& form, int run, std::mt19937& random)
{
    switch (run % 3)
    {
    case 0: ControllerTest::ReadObject(target, Mutate(form.native, random)); break;
    case 1: ControllerTest::ReadObject(target, Mutate(form.swapped, random), true); break;
    default: ControllerTest::SafeReadObject(target, form.tree, Mutate(form.native, random)); break;
    }
}

AnimationClip& NewClipObject(const char* name)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    return *clip;
}

// A looping, loop-blended clip: the layer pass reads its value deltas.
MuscleClipFixture::Options LoopBlended()
{
    MuscleClipFixture::Options options;
    options.settings.m_LoopTime = true;
    options.settings.m_LoopBlend = true;
    options.motionCurves = true;
    return options;
}

AnimationClip& NewGenericMuscleClip(const char* name)
{
    AnimationClip& clip = NewClipObject(name);
    clip.SetAnimationType(AnimationClip::kGeneric);
    kinemar::animation::ClipMuscleConstant* constant = MuscleClipFixture::BuildGenericClip(
        MuscleClipFixture::kWalk, LoopBlended(), clip.GetClipAllocator(), clip.GetBindingConstant());
    EXPECT_NE(nullptr, constant);
    clip.SetMuscleClip(constant, 1024);
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}

// The sample controller's states (Idle, Move, Strafe) and the nodes of their
// first blend trees.
kinemar::statemachine::StateConstant& StoredState(kinemar::animation::ControllerConstant& c, int i)
{
    return *c.m_StateMachineArray[0]->m_StateConstantArray[i];
}

kinemar::animation::BlendTreeNodeConstant& StoredNode(kinemar::statemachine::StateConstant& s, int n)
{
    return *s.m_BlendTreeConstantArray[0]->m_NodeArray[n];
}
} // namespace

class HostileAnimationData : public HumanoidFixture
{
protected:
    void SetUp() override
    {
        HumanoidFixture::SetUp();
        m_Humanoid = &HumanoidAnimator(nullptr);
        m_Avatar = m_Humanoid->GetAvatar();
        Tovix::GameObject& actor = NewGameObject("Actor");
        Tovix::GameObject& root = NewGameObject(MuscleClipFixture::kRootPath, &actor.GetTransform());
        NewGameObject("Child", &root.GetTransform());
        m_Generic = &AddAnimator(actor, nullptr);
        m_Walk = &NewHumanoidClip("Walk", MuscleClipFixture::kWalk, LoopBlended());
        m_Sway = &NewGenericMuscleClip("Sway");
    }

    std::vector<Animator*> Animators() const { return {m_Humanoid, m_Generic}; }

    // What a game does with a controller: both Animators play it, every
    // parameter is set in every type and read back, frames run.
    void PlayController(RuntimeAnimatorController* controller)
    {
        for (Animator* animator : Animators())
            animator->SetRuntimeAnimatorController(controller);
        Frame(kFrameTimes[0]);
        const kinemar::animation::ControllerConstant* blob = controller != nullptr ? controller->GetAsset() : nullptr;
        const kinemar::ValueArrayConstant* parameters = blob != nullptr ? blob->m_Values.Get() : nullptr;
        for (Animator* animator : Animators())
            for (std::uint32_t i = 0; parameters != nullptr && i < parameters->m_Count; ++i)
            {
                const int id = int(parameters->m_ValueArray[i].m_ID);
                float f = 0;
                int n = 0;
                bool b = false;
                animator->SetFloat(id, 0.75f);
                animator->SetInteger(id, 2);
                animator->SetBool(id, true);
                animator->SetTrigger(id);
                animator->GetFloat(id, f);
                animator->GetInteger(id, n);
                animator->GetBool(id, b);
            }
        for (float dt : kFrameTimes)
            Frame(dt);
    }

    void Release(RuntimeAnimatorController* controller)
    {
        for (Animator* animator : Animators())
            animator->SetRuntimeAnimatorController(nullptr);
        if (controller != nullptr)
            DestroySingleObject(controller);
    }

    // What a game does with a clip: a controller plays it on both Animators
    // (one of its layers additive), and each samples it on its own.
    void PlayClip(AnimationClip& clip)
    {
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        LayeredRecipe recipe;
        recipe.states = {{"Play", &clip}};
        recipe.stateMachines = 2;
        LayerSpec additive;
        additive.stateMachine = 1;
        recipe.layers.push_back(additive);
        AnimatorController& controller = NewLayeredController(recipe);
        const_cast<kinemar::animation::ControllerConstant*>(controller.GetAsset())->m_LayerArray[1]->m_LayerBlendingMode =
            kinemar::animation::kLayerBlendingAdditive;
        PlayController(&controller);
        for (Animator* animator : Animators())
            for (float time : {0.0f, 0.5f, 1.5f})
                animator->Sample(clip, time);
        Release(&controller);
    }

    // The object's bytes in both byte orders; an override controller has no
    // swapping writer, so its swapping reader reads the native bytes.
    StoredForm Store(Object& object)
    {
        StoredForm form;
        form.native = ControllerTest::WriteObject(object);
        if (AnimationClip* clip = dynamic_cast<AnimationClip*>(&object))
            form.swapped = AnimationClipTest::WriteClip(*clip, true);
        else if (Avatar* avatar = dynamic_cast<Avatar*>(&object))
            form.swapped = AvatarTest::WriteAvatar(*avatar, true);
        else if (dynamic_cast<AnimatorController*>(&object) != nullptr)
            form.swapped = ControllerTest::WriteObject(object, true);
        else
            form.swapped = form.native;
        form.tree = ControllerTest::ObjectTypeTree(object);
        return form;
    }

    // A controller of the sample blob whose clip slots play the two clips.
    AnimatorController& SampleController(const char* name)
    {
        AnimatorController& controller = ControllerTest::NewController(name);
        ControllerTest::BuildSampleController(controller);
        FillClips(controller);
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }

    void FillClips(AnimatorController& controller)
    {
        RuntimeAnimatorController::AnimationClipVector clips = controller.GetAnimationClips();
        for (size_t i = 0; i < clips.size(); ++i)
            clips[i] = PPtr<AnimationClip>(i % 2 == 0 ? m_Walk : m_Sway);
        controller.SetAnimationClips(clips);
    }

    Animator* m_Humanoid = nullptr;
    Animator* m_Generic = nullptr;
    Avatar* m_Avatar = nullptr;
    AnimationClip* m_Walk = nullptr;
    AnimationClip* m_Sway = nullptr;
};

TEST_F(HostileAnimationData, DamagedClipsPlaySafely)
{
    const StoredForm forms[] = {Store(*m_Walk), Store(*m_Sway)};
    std::mt19937 random(MutationSeed(20261217u));
    LogMessageCapture quiet;
    const int cases = MutationCases(200);
    for (int run = 0; run < cases; ++run)
    {
        const PlayBound bound(kCaseSeconds, kCaseBytes);
        AnimationClip& clip = NewClipObject("Damaged");
        ReadDamaged(clip, forms[run % 2], run / 2, random);
        PlayClip(clip);
        EXPECT_TRUE(bound.Check()) << "clip case " << run;
        DestroySingleObject(&clip);
    }
}

TEST_F(HostileAnimationData, DamagedControllersPlaySafely)
{
    const StoredForm form = Store(SampleController("C"));
    std::mt19937 random(MutationSeed(20261218u));
    LogMessageCapture quiet;
    const int cases = MutationCases(200);
    for (int run = 0; run < cases; ++run)
    {
        const PlayBound bound(kCaseSeconds, kCaseBytes);
        AnimatorController& read = ControllerTest::NewController("Damaged");
        ReadDamaged(read, form, run, random);
        // The stored clip references are this process's instance IDs: damaged
        // ones name anything or nothing, and the clips that remain play.
        read.AwakeFromLoad(kDefaultAwakeFromLoad);
        PlayController(&read);
        EXPECT_TRUE(bound.Check()) << "controller case " << run;
        Release(&read);
    }
}

// Stored values an Animator adds, scales or compares every frame: read back,
// each is finite and within its range, and both Animators keep finite root
// and body positions while they play the controller.
TEST_F(HostileAnimationData, StoredControllerValuesAreRepairedOnLoad)
{
    using namespace kinemar::animation;
    using namespace kinemar::statemachine;
    using AnimationKeyRepair::kMaxKeyTime;
    typedef float& (*Field)(ControllerConstant&);
    struct Row
    {
        const char* name;
        Field field;
        float limit;
    };
    const Row rows[] = {
        {"leaf cycle offset",
         [](ControllerConstant& c) -> float& { return StoredNode(StoredState(c, 0), 0).m_CycleOffset; }, kMaxKeyTime},
        {"leaf time scale", [](ControllerConstant& c) -> float& { return StoredNode(StoredState(c, 1), 1).m_Duration; },
         kMaxKeyTime},
        {"state speed", [](ControllerConstant& c) -> float& { return StoredState(c, 0).m_Speed; }, kMaxAnimatorSpeed},
        {"state cycle offset", [](ControllerConstant& c) -> float& { return StoredState(c, 1).m_CycleOffset; },
         kMaxKeyTime},
        {"transition duration",
         [](ControllerConstant& c) -> float& {
             return StoredState(c, 0).m_TransitionConstantArray[0]->m_TransitionDuration;
         },
         kMaxKeyTime},
        {"exit time",
         [](ControllerConstant& c) -> float& {
             return StoredState(c, 0).m_TransitionConstantArray[0]->m_ConditionConstantArray[1]->m_ExitTime;
         },
         kMaxKeyTime},
        {"1D threshold",
         [](ControllerConstant& c) -> float& {
             return StoredNode(StoredState(c, 1), 0).m_Blend1dData->m_ChildThresholdArray[1];
         },
         kMaxAnimatorParameter},
        {"2D position",
         [](ControllerConstant& c) -> float& {
             return StoredNode(StoredState(c, 2), 0).m_Blend2dData->m_ChildPositionArray[0].x;
         },
         kMaxAnimatorParameter},
        {"parameter default", [](ControllerConstant& c) -> float& { return c.m_DefaultValues->m_FloatValues[0]; },
         kMaxAnimatorParameter},
    };
    const float values[] = {std::nanf(""), INFINITY, 3e38f};
    LogMessageCapture quiet;
    for (const Row& row : rows)
        for (float value : values)
        {
            AnimatorController& source = SampleController("Stored");
            row.field(*const_cast<ControllerConstant*>(source.GetAsset())) = value;
            const Bytes bytes = ControllerTest::WriteObject(source);
            DestroySingleObject(&source);
            AnimatorController& read = ControllerTest::NewController("Read");
            quiet.Clear();
            ControllerTest::ReadObject(read, bytes);
            EXPECT_EQ(1, quiet.CountContaining("The animator controller 'Stored' stores speeds, times, thresholds or "
                                               "defaults that are not finite or out of range (1)"))
                << row.name << " " << value;
            read.AwakeFromLoad(kDefaultAwakeFromLoad);
            ControllerConstant* blob = const_cast<ControllerConstant*>(read.GetAsset());
            ASSERT_NE(nullptr, blob) << row.name;
            const float kept = row.field(*blob);
            EXPECT_TRUE(std::isfinite(kept) && std::fabs(kept) <= row.limit)
                << row.name << " " << value << ": " << kept;
            PlayController(&read);
            for (Animator* animator : Animators())
            {
                EXPECT_TRUE(IsFinite(animator->GetPivotPosition())) << row.name << " " << value;
                EXPECT_TRUE(IsFinite(animator->GetBodyPosition())) << row.name << " " << value;
            }
            Release(&read);
        }
}

TEST_F(HostileAnimationData, DamagedOverrideControllersPlaySafely)
{
    AnimatorController& base = SampleController("Base");
    AnimatorOverrideController* overrides = static_cast<AnimatorOverrideController*>(
        Object::Produce(ClassID(AnimatorOverrideController), 0, kMemBaseObject, kCreateObjectDefault));
    overrides->Reset();
    overrides->SetName("Overrides");
    overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(&base));
    overrides->SetClip(PPtr<AnimationClip>(m_Walk), PPtr<AnimationClip>(m_Sway));
    const StoredForm form = Store(*overrides);
    std::mt19937 random(MutationSeed(20261219u));
    LogMessageCapture quiet;
    const int cases = MutationCases(200);
    for (int run = 0; run < cases; ++run)
    {
        const PlayBound bound(kCaseSeconds, kCaseBytes);
        AnimatorOverrideController* read = static_cast<AnimatorOverrideController*>(
            Object::Produce(ClassID(AnimatorOverrideController), 0, kMemBaseObject, kCreateObjectDefault));
        read->Reset();
        ReadDamaged(*read, form, run, random);
        read->AwakeFromLoad(kDefaultAwakeFromLoad);
        PlayController(read);
        EXPECT_TRUE(bound.Check()) << "override controller case " << run;
        Release(read);
    }
}

TEST_F(HostileAnimationData, DamagedAvatarsPlaySafely)
{
    AnimatorController& controller = SampleController("C");
    const StoredForm form = Store(*m_Avatar);
    std::mt19937 random(MutationSeed(20261220u));
    LogMessageCapture quiet;
    const int cases = MutationCases(200);
    for (int run = 0; run < cases; ++run)
    {
        const PlayBound bound(kCaseSeconds, kCaseBytes);
        Avatar& read = AvatarTest::NewAvatar("Damaged");
        ReadDamaged(read, form, run, random);
        read.AwakeFromLoad(kDefaultAwakeFromLoad);
        read.CheckConsistency();
        // Evaluated as the humanoid's and the generic Animator's avatar.
        for (Animator* animator : Animators())
            animator->SetAvatar(&read);
        PlayController(&controller);
        for (Animator* animator : Animators())
            animator->Sample(*m_Walk, 0.5f);
        EXPECT_TRUE(bound.Check()) << "avatar case " << run;
        for (Animator* animator : Animators())
        {
            animator->SetRuntimeAnimatorController(nullptr);
            animator->SetAvatar(nullptr);
        }
        DestroySingleObject(&read);
    }
    m_Humanoid->SetAvatar(m_Avatar);
}

// A humanoid whose stored hips map to no node: the human passes would write
// the pose at node -1, so the avatar is read as a generic one and both
// Animators play it as such.
TEST_F(HostileAnimationData, AHumanWithoutItsHipsPlaysAsAGenericRig)
{
    kinemar::human::Human& human = *const_cast<kinemar::animation::AvatarConstant*>(m_Avatar->GetAsset())->m_Human;
    const std::int32_t hips = human.m_HumanBoneIndex[0];
    human.m_HumanBoneIndex[0] = -1;
    const Bytes bytes = ControllerTest::WriteObject(*m_Avatar);
    human.m_HumanBoneIndex[0] = hips;
    Avatar& read = AvatarTest::NewAvatar("NoHips");
    LogMessageCapture log;
    ControllerTest::ReadObject(read, bytes);
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(log.MessagesOfType(kLogTypeError).size(), 1u);
    ASSERT_TRUE(read.IsValid());
    EXPECT_FALSE(read.IsHuman());
    for (Animator* animator : Animators())
        animator->SetAvatar(&read);
    PlayController(&SampleController("C"));
    for (Animator* animator : Animators())
    {
        animator->Sample(*m_Walk, 0.5f);
        animator->SetRuntimeAnimatorController(nullptr);
        animator->SetAvatar(nullptr);
    }
    m_Humanoid->SetAvatar(m_Avatar);
}

// Stored payloads an Animator cannot play as they stand: each row is written
// by the clip's own writer, read back, and then played.
TEST_F(HostileAnimationData, StoredPayloadsAreCheckedAgainstTheirBindings)
{
    using ControllerTest::ClipLayout;
    using ControllerTest::FloatBinding;
    using ControllerTest::PathBinding;
    typedef std::function<void(kinemar::animation::ClipMuscleConstant&, kinemar::memory::Allocator&)> Damage;
    struct Row
    {
        const char* name;
        ClipLayout layout;
        Damage damage;
        bool kept;
        const char* message; // in the one message logged, "" for none
    };
    const Damage none = [](kinemar::animation::ClipMuscleConstant&, kinemar::memory::Allocator&) {};
    ClipLayout shortBound;
    shortBound.constants = {1, 2, 3, 4, 5, 6, 7, 8};
    shortBound.bindings = {PathBinding("Root", 1)};
    ClipLayout wide;
    wide.constants.assign(65535, 0.0f);
    wide.bindings.assign(65535, FloatBinding(95, "F"));
    ClipLayout dense;
    dense.dense = 2;
    dense.bindings = {FloatBinding(95, "A"), FloatBinding(95, "B")};
    ClipLayout deltas;
    deltas.constants = {1, 2, 3, 4};
    deltas.bindings.assign(4, FloatBinding(95, "D"));
    ClipLayout intact;
    intact.constants = {1, 2, 3};
    intact.bindings = {PathBinding("Root", 1)};
    const Row rows[] = {
        {"Short", shortBound, none, false, "'Short' binds 3 of its 8 curves"},
        {"Wide", wide, none, false, "'Wide' holds 65535 curves"},
        {"Dense", dense,
         [](kinemar::animation::ClipMuscleConstant& c, kinemar::memory::Allocator& alloc) {
             kinemar::animation::DenseClip& d = c.m_Clip->m_DenseClip;
             ASSERT_TRUE(kinemar::memory::AllocateLinkedArray(d.m_SampleArray, d.m_SampleArraySize, 4, alloc));
             for (std::uint32_t i = 0; i < 4; ++i)
                 d.m_SampleArray[i] = float(i);
             d.m_FrameCount = 3;
             d.m_SampleRate = 30;
         },
         false, "'Dense' stores 4 dense samples for 3 frames of 2 curves"},
        {"Deltas", deltas,
         [](kinemar::animation::ClipMuscleConstant& c, kinemar::memory::Allocator&) {
             c.m_ValueArrayDelta[0] = kinemar::animation::ValueDelta{5, 6};
             c.m_ValueArrayDeltaCount = 1;
         },
         true, "'Deltas' stores 1 value deltas for its 4 curves"},
        {"Intact", intact, none, true, ""},
    };
    for (const Row& row : rows)
    {
        AnimationClip& source = ControllerTest::NewMuscleClip(row.layout, row.name);
        source.SetAnimationType(AnimationClip::kGeneric);
        row.damage(const_cast<kinemar::animation::ClipMuscleConstant&>(*source.GetRuntimeAsset()),
                   source.GetClipAllocator());
        const Bytes bytes = ControllerTest::WriteObject(source);
        AnimationClip& read = NewClipObject(row.name);
        LogMessageCapture log;
        ControllerTest::ReadObject(read, bytes);
        EXPECT_EQ(read.GetRuntimeAsset() != nullptr, row.kept) << row.name;
        const std::vector<std::string> messages = log.Messages();
        if (*row.message == 0)
        {
            EXPECT_TRUE(messages.empty()) << row.name;
        }
        else
        {
            ASSERT_EQ(messages.size(), 1u) << row.name << ": " << (messages.empty() ? "" : messages.front());
            EXPECT_NE(messages[0].find(row.message), std::string::npos) << messages[0];
            EXPECT_EQ(log.MessagesOfType(kLogTypeError).size(), row.kept ? 0u : 1u) << row.name;
        }
        if (const kinemar::animation::ClipMuscleConstant* payload = read.GetRuntimeAsset())
        {
            ASSERT_EQ(payload->m_ValueArrayDeltaCount, kinemar::animation::GetClipCurveCount(*payload));
            if (std::string(row.name) == "Deltas")
            {
                EXPECT_EQ(payload->m_ValueArrayDelta[0].m_Start, 5);
                for (std::uint32_t i = 1; i < 4; ++i)
                    EXPECT_EQ(payload->m_ValueArrayDelta[i].m_Stop, 0) << i;
            }
        }
        PlayClip(read);
        DestroySingleObject(&read);
        DestroySingleObject(&source);
    }
}

// The same short binding list made in memory, where no reader checks it:
// every clip output still takes all the curves its clip writes (eight
// Animators, so the evaluation runs on the worker threads).
TEST_F(HostileAnimationData, AClipBoundShortWritesInsideItsOutput)
{
    AnimationClip& clip = NewGenericMuscleClip("Short");
    dynamic_array<TovixEngine::Animation::GenericBinding>& bindings = clip.GetBindingConstant().genericBindings;
    ASSERT_GT(bindings.size(), 1u);
    bindings.resize(1);
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    AnimatorController& controller = OneClipController(clip);
    std::vector<Animator*> animators;
    for (int i = 0; i < 8; ++i)
    {
        Tovix::GameObject& actor = NewGameObject("Crowd");
        NewGameObject(MuscleClipFixture::kRootPath, &actor.GetTransform());
        animators.push_back(&AddAnimator(actor, &controller));
    }
    for (float dt : kFrameTimes)
        Frame(dt);
    const std::uint32_t curves = kinemar::animation::GetClipCurveCount(*clip.GetRuntimeAsset());
    const kinemar::animation::AnimationSetClip& entry = controller.GetAnimationSetBindings()->animationSet->m_ClipConstant[0];
    EXPECT_LE(entry.m_TotalUsedOptimizedCurveCount, curves);
    for (Animator* animator : animators)
    {
        const kinemar::animation::AnimationSetMemory* memory = animator->GetEvaluationDataSet().m_AnimationSetMemory;
        ASSERT_NE(memory, nullptr);
        EXPECT_NE(memory->m_ClipOutput->m_Values, nullptr);
    }
}

// Clip curves above 32767 are read from their own place in the clip output:
// a float curve on the Animator at index 39999 drives its parameter.
TEST_F(HostileAnimationData, CurvesPast32767DriveTheirValues)
{
    ControllerTest::ClipLayout layout;
    layout.constants.assign(40000, 0.0f);
    layout.constants.back() = 0.625f;
    for (int i = 0; i + 1 < 40000; ++i)
        layout.bindings.push_back(ControllerTest::FloatBinding(95, ("F" + std::to_string(i)).c_str()));
    layout.bindings.push_back(ControllerTest::FloatBinding(95, "Speed"));
    AnimationClip& clip = ControllerTest::NewMuscleClip(layout, "Wide");
    clip.SetAnimationType(AnimationClip::kGeneric);
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    ControllerRecipe recipe;
    recipe.parameters = {{"Speed", kinemar::kValueFloat}};
    recipe.states = {{"Play", &clip}};
    Animator& animator = AddAnimator(NewGameObject("Wide"), &AnimatorTest::NewController(recipe));
    Frame(0.1f);
    float speed = 0;
    EXPECT_EQ(animator.GetFloat(int(Hash("Speed")), speed), kGetSetSuccess);
    EXPECT_FLOAT_EQ(speed, 0.625f);
}

// A controller made in memory, where no reader checks it, whose float
// parameter names a slot past the one float an Animator holds: the
// accessors answer "no such parameter" and write nothing.
TEST_F(HostileAnimationData, ParameterAccessorsStayInsideTheAnimatorsValues)
{
    ControllerRecipe recipe;
    recipe.parameters = {{"Speed", kinemar::kValueFloat}, {"Grounded", kinemar::kValueBool}};
    recipe.states = {{"Play", m_Sway}};
    AnimatorController& controller = AnimatorTest::NewController(recipe);
    const_cast<kinemar::ValueArrayConstant*>(controller.GetAsset()->m_Values.Get())->m_ValueArray[0].m_Index = 5;
    m_Generic->SetRuntimeAnimatorController(&controller);
    Frame(0.1f);
    float speed = 0;
    EXPECT_EQ(m_Generic->SetFloat(int(Hash("Speed")), 1.0f), kGetSetParameterMissing);
    EXPECT_EQ(m_Generic->GetFloat(int(Hash("Speed")), speed), kGetSetParameterMissing);
    EXPECT_EQ(m_Generic->SetBool(int(Hash("Grounded")), true), kGetSetSuccess);
    Frame(0.1f);
}

// One flipped bit in a game's level made the count of a humanoid clip's
// muscle index table 0x10000086 instead of 134: the rest of the clip then
// reads as zeros (no bindings), and the payload that was read must not reach
// the Animators.
TEST_F(HostileAnimationData, AFlippedMuscleIndexCountDropsThePayload)
{
    Bytes bytes = ControllerTest::WriteObject(*m_Walk);
    const kinemar::animation::ClipMuscleConstant& payload = *m_Walk->GetRuntimeAsset();
    Bytes table(4 + sizeof(payload.m_IndexArray));
    const std::uint32_t count = kinemar::animation::s_ClipMuscleCurveCount;
    std::memcpy(table.data(), &count, 4);
    std::memcpy(table.data() + 4, payload.m_IndexArray, sizeof(payload.m_IndexArray));
    const auto at = std::search(bytes.begin(), bytes.end(), table.begin(), table.end());
    ASSERT_NE(at, bytes.end());
    at[3] ^= 0x10;
    AnimationClip& read = NewClipObject("Walk");
    LogMessageCapture log;
    ControllerTest::ReadObject(read, bytes);
    EXPECT_EQ(read.GetRuntimeAsset(), nullptr);
    bool named = false;
    for (const std::string& error : log.MessagesOfType(kLogTypeError))
        named = named || error.find("'Walk'") != std::string::npos;
    EXPECT_TRUE(named);
    PlayClip(read);
}
