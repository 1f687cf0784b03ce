/*
 * Builds animation clips, controllers and Animators in code, so that tests need no asset files.
 * Tracks become curves, then a muscle clip; a recipe's parameters, states, transitions and layers
 * become one controller constant that refers to those clips by slot. CRC32 hashes tie the parts
 * together, so a name must be spelled the same in the clip, the recipe and the test. The fixture
 * owns the clock: it registers a time manager, and its Frame moves the time on before it runs the
 * two animator callbacks of the player loop.
 */
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"

#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/KinemarClipBuilder.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/kinemar/animation/BlendTree.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

#include <cmath>

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar::statemachine;

namespace AnimatorTest
{
std::uint32_t Hash(const char* text)
{
    return processCRC32(text);
}

namespace
{
// Gives each key one slope for both sides, taken from the segment before it, or after it for the
// first key. Two keys make a straight line: (0, 0) and (1, 0.3) both get slope 0.3.
template<class T>
void AddLinearKeys(AnimationCurveTpl<T>& curve, const std::vector<std::pair<float, T>>& keys)
{
    for (size_t i = 0; i < keys.size(); ++i)
    {
        KeyframeTpl<T> key(keys[i].first, keys[i].second);
        const size_t a = i == 0 ? 0 : i - 1;
        const size_t b = i == 0 ? (keys.size() > 1 ? 1 : 0) : i;
        const float span = keys[b].first - keys[a].first;
        // A single key has a == b and so a span of 0. It gets a zero slope, written as value * 0
        // to suit every T, and the division by zero is avoided. Two keys at the same time end up
        // here too.
        T slope = span > 0 ? (keys[b].second - keys[a].second) * (1.0f / span) : keys[i].second * 0.0f;
        key.inSlope = key.outSlope = slope;
        curve.AddKey(key);
    }
}

// Takes degrees: the factor is pi / 180, and the half is what a quaternion stores. For 90 degrees,
// `half` is 0.785 and y and w are both 0.707.
Quaternionf AboutY(float degrees)
{
    const float half = degrees * 0.017453292f * 0.5f;
    return Quaternionf(0, std::sin(half), 0, std::cos(half));
}
} // namespace

// Collects the curves in the builder, turns them into a muscle clip and wakes the clip last, once
// its data is in place. Curves are added by kind, positions, then rotations, then floats, whatever
// the order of `tracks`.
AnimationClip& NewGenericClip(const char* name, const std::vector<Track>& tracks, bool loop)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    clip->SetAnimationType(AnimationClip::kGeneric);

    // The builder keeps pointers to the curves until the build.
    std::vector<AnimationCurveVec3> positions;
    std::vector<AnimationCurveQuat> rotations;
    std::vector<AnimationCurve> floats;
    // These reserves are required, not a speed-up: a vector that grew would move its curves and
    // leave the builder with dangling pointers. No kind can have more curves than there are
    // tracks.
    positions.reserve(tracks.size());
    rotations.reserve(tracks.size());
    floats.reserve(tracks.size());
    KinemarClipBuilder builder;
    float stop = 0;
    // The clip ends at the latest key of any track, so a shorter track does not cut it. Without
    // keys the stop time stays 0.
    for (const Track& track : tracks)
        for (const auto& key : track.keys)
            stop = std::max(stop, key.first);
    for (const Track& track : tracks)
        if (track.kind == Track::kPosition)
        {
            positions.emplace_back();
            AddLinearKeys(positions.back(), track.keys);
            AddPositionCurveToClipBuilder(positions.back(), track.path, builder, false);
        }
    for (const Track& track : tracks)
        if (track.kind == Track::kEulerY)
        {
            // Short steps keep the linear quaternion keys close to the arc.
            rotations.emplace_back();
            std::vector<std::pair<float, Quaternionf>> keys;
            for (const auto& key : track.keys)
                keys.push_back({key.first, AboutY(key.second.x)});
            AddLinearKeys(rotations.back(), keys);
            AddRotationCurveToClipBuilder(rotations.back(), track.path, builder, false);
        }
    for (const Track& track : tracks)
        if (track.kind == Track::kFloat)
        {
            floats.emplace_back();
            std::vector<std::pair<float, float>> keys;
            // A float track uses only x of its keys; y and z are ignored.
            for (const auto& key : track.keys)
                keys.push_back({key.first, key.second.x});
            AddLinearKeys(floats.back(), keys);
            TovixEngine::Animation::GenericBinding binding;
            binding.path = track.path.empty() ? 0 : Hash(track.path.c_str());
            binding.attribute = Hash(track.attribute.c_str());
            binding.classID = std::uint16_t(track.classID);
            binding.script = track.script;
            binding.customType = std::uint8_t(track.customType);
            // A muscle curve is bound by its index instead of by path and attribute hash, so the
            // values set above are replaced. A negative index means an ordinary property.
            if (track.muscleIndex >= 0)
            {
                binding.path = 0;
                binding.attribute = std::uint32_t(track.muscleIndex);
                binding.classID = TovixEngine::Animation::kAnimatorClassID;
                binding.customType = TovixEngine::Animation::kBindMuscle;
            }
            AddGenericCurveToClipBuilder(floats.back(), binding, builder, false);
        }
    EXPECT_TRUE(PrepareClipBuilder(builder)) << name;
    AnimationClipSettings settings;
    settings.m_StopTime = stop;
    settings.m_LoopTime = loop;
    ClipMuscleConstant* constant =
        BuildMuscleClip(builder, settings, false, clip->GetBindingConstant(), clip->GetClipAllocator());
    EXPECT_NE(nullptr, constant) << name;
    clip->SetMuscleClip(constant, 1024);
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *clip;
}

AnimationClip& NewMovingClip(const char* name, float speed)
{
    // The motion curves of the root-motion bone, as the clip importer writes
    // them: MotionT moving along x, MotionQ the identity.
    std::vector<Track> tracks;
    const std::pair<const char*, float> motion[] = {{"MotionT.x", speed}, {"MotionT.y", 0}, {"MotionT.z", 0},
                                                    {"MotionQ.x", 0},     {"MotionQ.y", 0}, {"MotionQ.z", 0},
                                                    {"MotionQ.w", 1}};
    // The index follows the order of the array above, MotionT.x as 0 up to MotionQ.w as 6, so its
    // rows must not be reordered.
    int muscle = 0;
    for (const auto& [attribute, end] : motion)
    {
        Track track;
        track.kind = Track::kFloat;
        track.muscleIndex = muscle++;
        track.attribute = attribute;
        // MotionQ.w runs from 1 to 1 and the other curves start at 0, so the rotation is the
        // identity throughout. MotionT.x goes from 0 to `speed` in one second: with speed 2 it is
        // at 1 after half a second.
        const float start = std::string(attribute) == "MotionQ.w" ? 1.0f : 0.0f;
        track.keys = {{0.0f, Vector3f(start, 0, 0)}, {1.0f, Vector3f(end, 0, 0)}};
        tracks.push_back(track);
    }
    return NewGenericClip(name, tracks);
}

// Every constant is allocated from the controller's own allocator. The order matters: parameters
// come before their defaults, and conditions, transitions, states and the machine each before what
// holds them.
AnimatorController& NewController(const ControllerRecipe& recipe)
{
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::Produce(ClassID(AnimatorController), 0, kMemBaseObject, kCreateObjectDefault));
    controller->Reset();
    controller->SetName("Controller");
    memory::Allocator& alloc = controller->GetAllocator();

    std::vector<std::uint32_t> types;
    for (const ParameterSpec& parameter : recipe.parameters)
        types.push_back(parameter.type);
    ValueArrayConstant* parameters = CreateValueArrayConstant(types.data(), std::uint32_t(types.size()), alloc);
    for (size_t i = 0; i < recipe.parameters.size(); ++i)
        parameters->m_ValueArray[i].m_ID = Hash(recipe.parameters[i].name);
    ValueArray* defaults = CreateValueArray(parameters, alloc);
    for (size_t i = 0; i < recipe.parameters.size(); ++i)
    {
        // m_Index is the slot within the array of the value's own type, not the parameter's place
        // in the recipe, so the two must not be mixed up.
        const ValueConstant& value = parameters->m_ValueArray[i];
        // The recipe gives every default as a float. An int parameter drops the fraction, so 2.7
        // becomes 2; anything neither float nor int is stored as a bool, true unless 0.
        const float d = recipe.parameters[i].defaultValue;
        if (value.m_Type == kValueFloat)
            defaults->m_FloatValues[value.m_Index] = d;
        else if (value.m_Type == kValueInt)
            defaults->m_IntValues[value.m_Index] = std::int32_t(d);
        else
            defaults->m_BoolValues[value.m_Index] = d != 0;
    }

    std::vector<StateConstant*> states;
    RuntimeAnimatorController::AnimationClipVector clips;
    // Counts on across all states, so no two transitions of the controller share an ID.
    std::uint32_t transitionID = 0;
    for (size_t s = 0; s < recipe.states.size(); ++s)
    {
        std::vector<TransitionConstant*> transitions;
        for (const TransitionSpec& t : recipe.transitions)
        {
            // The recipe keeps one flat list. Each state picks out its own transitions here, in
            // the order they were written.
            if (t.from != int(s))
                continue;
            // A condition without a parameter, such as one on exit time, gets parameter ID 0
            // instead of a hash.
            std::vector<ConditionConstant*> conditions;
            for (const ConditionSpec& c : t.conditions)
                conditions.push_back(CreateConditionConstant(c.mode, c.parameter ? Hash(c.parameter) : 0, c.threshold,
                                                             c.exitTime, alloc));
            transitions.push_back(CreateTransitionConstant(conditions.data(), std::uint32_t(conditions.size()),
                                                           std::uint32_t(t.to), t.duration, 0, true, false,
                                                           transitionID++, 0, alloc));
        }
        const StateSpec& state = recipe.states[s];
        BlendTreeConstant* tree = CreateBlendTreeConstant(Hash(state.clip->GetName()), alloc);
        // A state is known by its short name and by its full path, for example "Bend" and
        // "Base.Bend". Both go into the string table below, so either hash can be turned back into
        // text.
        const std::string path = std::string("Base.") + state.name;
        states.push_back(CreateStateConstant(transitions.data(), std::uint32_t(transitions.size()), state.speed, false,
                                             false, 0, &tree, 1, Hash(state.name), Hash(path.c_str()), 0, state.loop,
                                             alloc));
        ProccessString(controller->GetTOS(), state.name);
        ProccessString(controller->GetTOS(), path.c_str());
    }
    StateMachineConstant* machine =
        CreateStateMachineConstant(states.data(), std::uint32_t(states.size()), 0, nullptr, 0, 1, alloc);
    std::vector<LayerConstant*> layers;
    for (int l = 0; l < recipe.layerCount; ++l)
    {
        LayerConstant* layer = CreateLayerConstant(0, 0, alloc);
        layer->m_DefaultWeight = 1;
        layer->m_BodyMask.set_all();
        layer->m_IKPass = recipe.ikPass;
        // Without mask paths the layer gets no skeleton mask at all. Otherwise each listed path
        // enters with weight 1.
        if (!recipe.maskPaths.empty())
        {
            std::vector<skeleton::SkeletonMaskElement> elements;
            for (const char* path : recipe.maskPaths)
                elements.push_back({Hash(path), 1});
            layer->m_SkeletonMask =
                skeleton::CreateSkeletonMask(std::uint32_t(elements.size()), elements.data(), alloc);
        }
        layers.push_back(layer);
    }
    // Every layer plays motion set 0 of the one state machine: one clip slot
    // per state.
    for (const StateSpec& state : recipe.states)
        clips.push_back(state.clip);
    controller->SetController(CreateControllerConstant(std::uint32_t(layers.size()), layers.data(), 1, &machine,
                                                       parameters, defaults, alloc));
    for (const ParameterSpec& parameter : recipe.parameters)
        ProccessString(controller->GetTOS(), parameter.name);
    controller->SetAnimationClips(clips);
    // Comes last, when the constant, the string table and the clips are all set.
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *controller;
}

// With a null controller the Animator is left without one, which tests use to try calls made
// before a controller is set.
Animator& AddAnimator(Tovix::GameObject& go, RuntimeAnimatorController* controller)
{
    Animator* animator = static_cast<Animator*>(AddComponent(go, ClassID(Animator)));
    EXPECT_NE(nullptr, animator);
    if (controller != nullptr)
        animator->SetRuntimeAnimatorController(controller);
    return *animator;
}

void AnimatorFixture::SetUp()
{
    StartSceneForTests();
    time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    // Registered before any test body runs, so that Animators find a clock that stands at 0 and
    // moves only when Frame sets it.
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetFixedDeltaTime(0.02f);
    time->SetTime(0.0);
    now = 0;
}

void AnimatorFixture::TearDown()
{
    // Cleared before the objects are destroyed, so the context does not go on pointing at a dead
    // manager.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroyAllObjectsForTests();
}

void AnimatorFixture::Frame(float dt)
{
    // Steps add up in `now`, so calls with different dt can follow one another. The time is set
    // before the callbacks, which take their step from the manager and not from an argument.
    now += dt;
    time->SetTime(now);
    gPlayerLoopCallbacks.AnimatorUpdateFKMove();
    gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite();
}

// Updates just the given Animators by `dt` and leaves the time manager and `now` alone. A dt of 0
// therefore evaluates a state change without any time passing.
void AnimatorFixture::Passes(std::vector<Animator*> animators, float dt)
{
    Animator::UpdateAvatars(animators.data(), unsigned(animators.size()), dt, true, true, 0);
}
} // namespace AnimatorTest
