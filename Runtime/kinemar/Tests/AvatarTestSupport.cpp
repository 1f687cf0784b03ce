/*
 * Builds small animation clips, controllers and avatars in memory, then evaluates them frame by
 * frame for tests. A ControllerDesc and a map from leaf keys to TestClips go into
 * ControllerFixture, which makes the shared constants. An Instance joins those to an avatar and
 * adds the records that change during evaluation, and Instance::Frame runs the passes in order.
 * The records refer to each other by raw pointer, so clips, avatar and controller must outlive
 * what is built on them. Names become CRC32 keys on both the building and the lookup side, which
 * is how parameters are found again.
 */
#include "AvatarTestSupport.h"

#include "HumanTestSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/kinemar/memory/LinkedArray.h"

#include <string>

using namespace kinemar;
using namespace kinemar::animation;

namespace kinemar_test
{
// --- clips ---------------------------------------------------------------------
TestClip::TestClip(memory::Allocator& alloc, std::vector<std::vector<float>> frames, std::vector<float> constants)
    : m_Alloc(&alloc)
{
    m_Clip = CreateClipSimple(alloc);
    // The first frame sets the curve count for the whole clip, so no later frame may be shorter.
    // With no frames the clip has constant curves only.
    const std::uint32_t curves = frames.empty() ? 0 : std::uint32_t(frames[0].size());
    DenseClip& dense = m_Clip->m_DenseClip;
    dense.m_FrameCount = std::int32_t(frames.size());
    dense.m_CurveCount = curves;
    dense.m_SampleRate = 1.0f;
    dense.m_BeginTime = 0.0f;
    // Samples are stored frame by frame: with 11 curves, curve 10 of frame 1 lands at 1 * 11 + 10
    // = 21.
    memory::AllocateLinkedArray(dense.m_SampleArray, dense.m_SampleArraySize, curves * std::uint32_t(frames.size()),
                                alloc);
    for (size_t f = 0; f < frames.size(); ++f)
        for (std::uint32_t k = 0; k < curves; ++k)
            dense.m_SampleArray[f * curves + k] = frames[f][k];
    CreateConstantClip(m_Clip->m_ConstantClip, std::uint32_t(constants.size()), alloc);
    for (size_t k = 0; k < constants.size(); ++k)
        m_Clip->m_ConstantClip.data[k] = constants[k];
    // Made from the clip, so the dense and constant curves have to be in place first.
    constant = CreateClipMuscleConstant(m_Clip, alloc);
    for (std::uint32_t k = 0; k < constant->m_ValueArrayDeltaCount; ++k)
    {
        // Clip curves are numbered dense first, then constant: with 11 dense curves, curve 12 is
        // constants[1]. A constant curve starts and stops at the same value. This bool hides the
        // DenseClip reference of the same name inside the loop.
        const bool dense = k < curves;
        constant->m_ValueArrayDelta[k].m_Start = dense ? frames.front()[k] : constants[k - curves];
        constant->m_ValueArrayDelta[k].m_Stop = dense ? frames.back()[k] : constants[k - curves];
    }
    constant->m_StartTime = 0.0f;
    // At one frame per second, n frames span n - 1 seconds, so three frames stop at 2. A clip with
    // one frame or none still gets a length of 1 rather than 0.
    constant->m_StopTime = frames.size() > 1 ? float(frames.size() - 1) : 1.0f;
}

TestClip::~TestClip()
{
    // A borrowed clip never set m_Alloc, and its constant belongs to whoever made it.
    if (m_Alloc == nullptr)
        return;
    // The muscle constant was made from m_Clip, so it goes before the clip does.
    DestroyClipMuscleConstant(constant, *m_Alloc);
    DestroyClip(m_Clip, *m_Alloc);
}

TestClip& TestClip::Muscle(int muscleIndex, int curve)
{
    // There is no range check: muscleIndex must lie within m_IndexArray. The last call for an
    // index wins.
    constant->m_IndexArray[muscleIndex] = curve;
    return *this;
}

TestClip& TestClip::Motion(int first)
{
    for (int i = 0; i < 7; ++i)
        constant->m_IndexArray[i] = first + i;
    return *this;
}

TestClip& TestClip::Bind(std::uint32_t type, int index, int first)
{
    // This only records the binding. ControllerFixture copies it into the animation set while
    // being constructed, so a Bind after that has no effect on that controller.
    bindings.push_back({type, {index, first}});
    return *this;
}

std::unique_ptr<TestClip> GenericClip(memory::Allocator& alloc, const math::float4& move, float f0, float f1)
{
    // Curves 0-6 hold the motion as a translation and a quaternion (identity in both frames), 7-9
    // the bone position and 10 the float. With move (0, 0, 2) the bone goes from (0, 1, 0) to (0,
    // 1, 2).
    auto clip = std::make_unique<TestClip>(
        alloc, std::vector<std::vector<float>>{{0, 0, 0, 0, 0, 0, 1, 0, 1, 0, f0},
                                               {move.x, move.y, move.z, 0, 0, 0, 1, move.x, 1 + move.y, move.z, f1}});
    // The numbers 7 and 10 are the first curves of the position and the float in the frames above,
    // and must change along with that layout.
    clip->Motion(0).Bind(kValuePosition, 0, 7).Bind(kValueFloat, 0, 10);
    clip->constant->m_LoopTime = true;
    // Repeats the translation of the second frame, so the stored end of the motion agrees with the
    // curves.
    clip->constant->m_MotionStopX.t = move;
    return clip;
}

ControllerDesc GenericDesc()
{
    ControllerDesc desc;
    desc.values = {kValuePosition, kValueFloat};
    desc.floatDefaults = {7.0f};
    SkeletonTQSMap hips;
    hips.m_TIndex = 0;
    // The entries follow the avatar's nodes: node 0 gets a default map and node 1 takes its
    // translation from position value 0. GenericAvatar has a third node, for which Instance adds a
    // default map. Parameters, state machines and layers are left for the caller to fill.
    desc.tqs = {SkeletonTQSMap(), hips};
    return desc;
}

std::unique_ptr<TestClip> HumanClip(memory::Allocator& alloc, const HumanClipShape& shape)
{
    // Gives the 29 curve values at time t: four groups of seven (translation, then quaternion) and
    // one muscle. Only the z of the root and of the left foot depend on t, and the rest hold
    // still.
    auto frame = [&](float t) {
        return std::vector<float>{0, 1, shape.rootMove * t, 0, 0, 0, 1,
                                  -0.1f, -0.95f, shape.leftFootMove * t, 0, 0, 0, 1,
                                  0.1f, -0.95f, 0, 0, 0, 0, 1,
                                  0.5f, 0.4f, 0.1f, 0, 0, 0, 1,
                                  shape.muscle};
    };
    auto clip = std::make_unique<TestClip>(alloc, std::vector<std::vector<float>>{frame(0), frame(1)});
    // Each entry is the first muscle index of a group of seven. Index 28, the group between the
    // last two, gets no curve here. For g = 3 and c = 2, muscle index 35 + 2 = 37 reads curve 3 *
    // 7 + 2 = 23.
    const int groups[] = {7, 14, 21, 35}; // root, goals 0, 1 and 3
    for (int g = 0; g < 4; ++g)
        for (int c = 0; c < 7; ++c)
            clip->Muscle(groups[g] + c, g * 7 + c);
    // The single muscle value follows the four groups, at curve 4 * 7 = 28.
    clip->Muscle(42, 28);
    ClipMuscleConstant& constant = *clip->constant;
    // Must match the root in frame(0), which stands at height 1. The delta below follows from the
    // same curves: with rootMove 1.4 the root starts at z 0 and stops at 1.4, giving -1.4.
    constant.m_StartX.t = math::float4(0, 1, 0, 0);
    // The start relative to the stop.
    constant.m_DeltaPose.m_RootX.t = math::float4(0, 0, -shape.rootMove, 0);
    constant.m_KeepOriginalPositionY = false;
    return clip;
}

// --- controllers -------------------------------------------------------------------
namespace
{
// Creates the layout from the types, then overwrites the IDs with the given keys so that
// FindValueIndex can look values up by hash. There must be no more keys than types.
ValueArrayConstant* KeyedConstant(const std::vector<std::uint32_t>& types, const std::vector<std::uint32_t>& keys,
                                  memory::Allocator& alloc)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(types.data(), std::uint32_t(types.size()), alloc);
    for (size_t i = 0; i < keys.size(); ++i)
        constant->m_ValueArray[i].m_ID = keys[i];
    return constant;
}

// Picks the array of a clip's bindings that belongs to a value type. Other types, bool and trigger
// among them, give null, and the constructor below indexes the result directly, so TestClip::Bind
// must be given one of these five.
std::uint16_t* BindingArray(ClipBindings& bindings, std::uint32_t type)
{
    switch (type)
    {
        case kValuePosition: return bindings.m_PositionIndex;
        case kValueQuaternion: return bindings.m_QuaternionIndex;
        case kValueScale: return bindings.m_ScaleIndex;
        case kValueFloat: return bindings.m_FloatIndex;
        case kValueInt: return bindings.m_IntIndex;
        default: return nullptr;
    }
}
} // namespace

ControllerFixture::ControllerFixture(memory::Allocator& alloc_, const ControllerDesc& desc_,
                                     const std::map<std::uint32_t, TestClip*>& clips)
    : alloc(alloc_), desc(desc_)
{
    // Types and keys are filled in step, so parameter i of the description is also entry i of the
    // parameter layout.
    std::vector<std::uint32_t> types, keys;
    for (const ParameterDesc& p : desc.parameters)
    {
        types.push_back(p.type);
        keys.push_back(processCRC32(p.name));
    }
    parameters = KeyedConstant(types, keys, alloc);
    defaults = CreateValueArray(parameters, alloc);
    for (size_t i = 0; i < desc.parameters.size(); ++i)
    {
        // m_Index is the slot inside the array for the value's own type, not the position in the
        // description, so each branch has to use the array that matches m_Type.
        const ValueConstant& c = parameters->m_ValueArray[i];
        if (c.m_Type == kValueFloat)
            defaults->m_FloatValues[c.m_Index] = desc.parameters[i].defaultValue;
        else if (c.m_Type == kValueBool || c.m_Type == kValueTrigger)
            defaults->m_BoolValues[c.m_Index] = desc.parameters[i].defaultValue != 0.0f;
        else if (c.m_Type == kValueInt)
            defaults->m_IntValues[c.m_Index] = std::int32_t(desc.parameters[i].defaultValue);
    }
    keys.clear();
    for (size_t i = 0; i < desc.values.size(); ++i)
        keys.push_back(processCRC32(("v" + std::to_string(i)).c_str()));
    values = KeyedConstant(desc.values, keys, alloc);
    valueDefaults = CreateValueArray(values, alloc);
    // Stops at the shorter of the two lists: surplus defaults are ignored, and floats without one
    // keep what CreateValueArray gave them.
    for (size_t i = 0; i < desc.floatDefaults.size() && i < valueDefaults->m_FloatCount; ++i)
        valueDefaults->m_FloatValues[i] = desc.floatDefaults[i];

    for (const StateMachineDesc& machine : desc.stateMachines)
    {
        std::vector<statemachine::StateConstant*> states;
        std::vector<statemachine::TransitionConstant*> any;
        // Transitions are sorted by source before the states are made, because a state takes its
        // outgoing list on creation. A negative from goes to the any list, which is handed to the
        // state machine instead.
        std::vector<std::vector<statemachine::TransitionConstant*>> own(machine.states.size());
        for (const TransitionDesc& t : machine.transitions)
        {
            std::vector<statemachine::ConditionConstant*> conditions;
            for (const statemachine::ConditionConstant& c : t.conditions)
            {
                // m_Conditions keeps the pointers of the whole fixture for the destructor, while
                // conditions lists just those of this transition.
                m_Conditions.push_back(statemachine::CreateConditionConstant(c.m_ConditionMode, c.m_EventID,
                                                                              c.m_EventThreshold, c.m_ExitTime, alloc));
                conditions.push_back(m_Conditions.back());
            }
            // The number 100 plus the count so far runs on across all state machines, so the
            // fixture's transitions get 100, 101, 102 and so on without repeats.
            m_Transitions.push_back(statemachine::CreateTransitionConstant(
                conditions.data(), std::uint32_t(conditions.size()), std::uint32_t(t.to), t.duration, 0.0f, false,
                false, 100u + std::uint32_t(m_Transitions.size()), 0u, alloc));
            (t.from < 0 ? any : own[size_t(t.from)]).push_back(m_Transitions.back());
        }
        for (size_t s = 0; s < machine.states.size(); ++s)
        {
            const StateDesc& state = machine.states[s];
            std::vector<BlendTreeConstant*> trees;
            for (std::uint32_t m = 0; m < machine.motionSetCount; ++m)
            {
                // A state may describe fewer trees than the machine has motion sets. The rest
                // become kNone and end up as null trees.
                const TreeDesc tree = m < state.trees.size() ? state.trees[m] : TreeDesc();
                BlendTreeConstant* made = nullptr;
                if (tree.kind == TreeDesc::kLeaf)
                {
                    BlendTreeNodeConstant* leaf = CreateBlendTreeNodeConstant(tree.clip, 1.0f, false,
                                                                             tree.cycleOffset, alloc);
                    made = CreateBlendTreeConstant(&leaf, 1, alloc);
                }
                else if (tree.kind == TreeDesc::kBlend)
                {
                    // Indices into nodes below: the blend node sits at 0 and its leaves at 1 and
                    // 2, matching thresholds 0 and 1. The description's cycleOffset is used only
                    // by a single leaf, and both leaves here get 0.
                    const std::uint32_t children[] = {1, 2};
                    const float thresholds[] = {0.0f, 1.0f};
                    BlendTreeNodeConstant* nodes[] = {
                        CreateBlendTreeNodeConstant(tree.parameter, 2, children, thresholds, alloc),
                        CreateBlendTreeNodeConstant(tree.clip, 1.0f, false, 0.0f, alloc),
                        CreateBlendTreeNodeConstant(tree.second, 1.0f, false, 0.0f, alloc)};
                    made = CreateBlendTreeConstant(nodes, 3, alloc);
                }
                // Null stays out of the list to destroy but still goes into trees, so that
                // position m keeps meaning motion set m.
                if (made != nullptr)
                    m_Trees.push_back(made);
                trees.push_back(made);
            }
            // State s is keyed by the hash of "S0", "S1" and so on. Numbering restarts in each
            // machine, so equal positions in two machines share a key.
            const std::uint32_t key = processCRC32(("S" + std::to_string(s)).c_str());
            m_States.push_back(statemachine::CreateStateConstant(
                own[s].data(), std::uint32_t(own[s].size()), state.speed, state.ikOnFeet, state.mirror, 0.0f,
                trees.data(), machine.motionSetCount, key, key ^ 1u, 0u, true, alloc));
            states.push_back(m_States.back());
        }
        stateMachines.push_back(statemachine::CreateStateMachineConstant(
            states.data(), std::uint32_t(states.size()), 0, any.data(), std::uint32_t(any.size()),
            machine.motionSetCount, alloc));
    }
    for (const LayerDesc& l : desc.layers)
    {
        LayerConstant* layer = CreateLayerConstant(l.stateMachine, l.motionSet, alloc);
        layer->m_LayerBlendingMode = l.additive ? kLayerBlendingAdditive : kLayerBlendingOverride;
        layer->m_DefaultWeight = l.defaultWeight;
        layer->m_SyncedLayerAffectsTiming = l.syncedTiming;
        layer->m_BodyMask = l.bodyMask;
        layers.push_back(layer);
    }
    // Needs the finished layers, state machines, parameters and defaults, which the fixture keeps
    // and destroys itself.
    controller = CreateControllerConstant(std::uint32_t(layers.size()), layers.data(),
                                          std::uint32_t(stateMachines.size()), stateMachines.data(), parameters,
                                          defaults, alloc);

    // One clip entry per (layer, state, leaf), where the leaf offsets say.
    std::uint32_t clipCount = 0;
    // Calls f with the set entry and the clip key of each leaf a layer can reach through its own
    // motion set. It runs twice: once to size the animation set and once to fill it. Layers
    // without a state machine are skipped, as are states with no tree slot for the layer's motion
    // set.
    auto forEachLeaf = [&](auto&& f) {
        for (std::uint32_t i = 0; i < controller->m_LayerCount; ++i)
        {
            const LayerConstant& layer = *controller->m_LayerArray[i];
            const statemachine::StateMachineConstant* machine = GetLayerStateMachine(*controller, layer);
            for (std::uint32_t s = 0; machine != nullptr && s < machine->m_StateConstantCount; ++s)
            {
                const statemachine::StateConstant& state = *machine->m_StateConstantArray[s];
                if (layer.m_StateMachineMotionSetIndex >= state.m_BlendTreeCount)
                    continue;
                const statemachine::LeafInfoConstant& info = state.m_LeafInfoArray[layer.m_StateMachineMotionSetIndex];
                for (std::uint32_t k = 0; k < info.m_Count; ++k)
                    f(info.m_IndexOffset + k, info.m_IDArray[k]);
            }
        }
    };
    // The set needs one more entry than the highest index. Leaf counts 2 and 1 at offsets 0 and 2
    // give entries 0, 1 and 2, so clipCount is 3. With no leaves it stays 0.
    forEachLeaf([&](std::uint32_t entry, std::uint32_t) { clipCount = entry + 1 > clipCount ? entry + 1 : clipCount; });
    set = CreateAnimationSet(controller, clipCount, alloc);
    // The set gets a copy of the layout, separate from the values that the fixture destroys
    // itself.
    set->m_DynamicValuesConstant = CreateValueArrayConstantCopy(values, values->m_Count, alloc);
    set->m_IntegerRemapStride = 4;
    for (std::uint32_t i = 0; i < set->m_LayerCount; ++i)
    {
        set->m_LayerMaskArray[i] = CreateValueArrayMask(values, alloc);
        // Each layer starts out allowed to write all the animated values.
        SetValueMask(set->m_LayerMaskArray[i], true);
    }
    forEachLeaf([&](std::uint32_t entry, std::uint32_t key) {
        auto found = clips.find(key);
        AnimationSetClip& clip = set->m_ClipConstant[entry];
        // A key missing from the map leaves its entry without a clip. An entry reached a second
        // time keeps its first clip, which also stops CreateClipBindings from running twice on the
        // same record.
        if (found == clips.end() || clip.m_Clip != nullptr)
            return;
        // The set points straight at the TestClip's constant, so the TestClip has to stay alive as
        // long as this fixture.
        clip.m_Clip = found->second->constant;
        clip.m_ClipIndex = std::int32_t(key);
        clip.m_TotalUsedOptimizedCurveCount = GetClipCurveCount(*clip.m_Clip);
        CreateClipBindings(clip.m_Bindings, values, alloc);
        // Each binding is (type, (value index, first curve)). For GenericClip this writes 7 to
        // m_PositionIndex[0] and 10 to m_FloatIndex[0]. It has to follow CreateClipBindings, which
        // sets up the arrays.
        for (const auto& b : found->second->bindings)
            BindingArray(clip.m_Bindings, b.first)[b.second.first] = std::uint16_t(b.second.second);
    });
    for (const auto& driven : desc.curveParameters)
    {
        // The curve array is indexed by the parameter's position in the whole layout, not by its
        // slot within a type as ParameterIndex returns. Unknown names are skipped.
        const std::int32_t parameter = FindValueIndex(parameters, processCRC32(driven.first));
        if (parameter >= 0)
            set->m_ParameterCurveIndexArray[parameter] = driven.second;
    }
}

// Destroys the records that refer to others before those they refer to: set, controller, layers,
// machines, states, transitions, conditions, trees, then the value layouts. The clips are left to
// their owner.
ControllerFixture::~ControllerFixture()
{
    DestroyAnimationSet(set, alloc);
    DestroyControllerConstant(controller, alloc);
    for (LayerConstant* layer : layers)
        DestroyLayerConstant(layer, alloc);
    for (statemachine::StateMachineConstant* machine : stateMachines)
        statemachine::DestroyStateMachineConstant(machine, alloc);
    for (statemachine::StateConstant* state : m_States)
        statemachine::DestroyStateConstant(state, alloc);
    for (statemachine::TransitionConstant* transition : m_Transitions)
        statemachine::DestroyTransitionConstant(transition, alloc);
    for (statemachine::ConditionConstant* condition : m_Conditions)
        statemachine::DestroyConditionConstant(condition, alloc);
    for (BlendTreeConstant* tree : m_Trees)
        DestroyBlendTreeConstant(tree, alloc);
    DestroyValueArray(valueDefaults, alloc);
    DestroyValueArrayConstant(values, alloc);
    DestroyValueArray(defaults, alloc);
    DestroyValueArrayConstant(parameters, alloc);
}

// Turns a name into a slot in the array of the parameter's own type. An unknown name gives 0,
// which is also a valid slot, so callers have to pass names from the description.
std::uint32_t ControllerFixture::ParameterIndex(const char* name) const
{
    const std::int32_t i = FindValueIndex(parameters, processCRC32(name));
    return i >= 0 ? parameters->m_ValueArray[i].m_Index : 0;
}

// --- avatars -------------------------------------------------------------------
GenericAvatar::GenericAvatar(memory::Allocator& alloc_, bool rootMotion) : alloc(alloc_)
{
    skeleton = skeleton::CreateSkeleton(3, 0, alloc);
    pose = skeleton::CreateSkeletonPose(skeleton, alloc);
    for (int i = 0; i < 3; ++i)
    {
        // Each node hangs from the one before it, and node 0 gets parent -1 as the root.
        skeleton->m_Node[i].m_ParentId = i - 1;
        skeleton->m_ID[i] = std::uint32_t(1000 + i);
    }
    // Has to be set before the loop below copies the first two transforms into chainPose, and
    // before CreateAvatarConstant is given m_X[1].
    pose->m_X[1].t = math::float4(0.0f, 1.0f, 0.0f, 0.0f);
    pose->m_X[2].t = math::float4(0.0f, 0.5f, 0.0f, 0.0f);
    // The root-motion chain repeats only nodes 0 and 1, with the same IDs and transforms. It is
    // built even when rootMotion is false, so the destructor can free it either way.
    chain = skeleton::CreateSkeleton(2, 0, alloc);
    chainPose = skeleton::CreateSkeletonPose(chain, alloc);
    for (int i = 0; i < 2; ++i)
    {
        chain->m_Node[i].m_ParentId = i - 1;
        chain->m_ID[i] = std::uint32_t(1000 + i);
        chainPose->m_X[i] = pose->m_X[i];
    }
    // With root motion the bone is node 1 of the chain. Without it, a null skeleton and -1 are
    // passed.
    avatar = CreateAvatarConstant(skeleton, pose, pose, nullptr, rootMotion ? chain : nullptr, rootMotion ? 1 : -1,
                                  pose->m_X[1], alloc);
    if (rootMotion)
        avatar->m_RootMotionSkeletonPose = chainPose;
}

GenericAvatar::~GenericAvatar()
{
    // The avatar refers to the skeletons and poses, so it goes first.
    DestroyAvatarConstant(avatar, alloc);
    skeleton::DestroySkeletonPose(chainPose, alloc);
    skeleton::DestroySkeleton(chain, alloc);
    skeleton::DestroySkeletonPose(pose, alloc);
    skeleton::DestroySkeleton(skeleton, alloc);
}

HumanAvatar::HumanAvatar(HumanFixture& human_, bool withSkeleton, int rootMotionBone) : human(human_)
{
    pose = human.NewPose();
    // Starts from the fixture's reference pose in a pose of its own, which serves as both avatar
    // poses when withSkeleton is set. Without a skeleton the avatar still gets its Human.
    skeleton::SkeletonPoseCopy(human.reference, pose);
    avatar = CreateAvatarConstant(withSkeleton ? human.skeleton : nullptr, withSkeleton ? pose : nullptr,
                                  withSkeleton ? pose : nullptr, human.human,
                                  rootMotionBone >= 0 ? human.skeleton : nullptr, rootMotionBone, math::xform(),
                                  human.alloc);
}

HumanAvatar::~HumanAvatar()
{
    // Uses the fixture's allocator, so the HumanFixture must outlive this object.
    DestroyAvatarConstant(avatar, human.alloc);
}

// --- instances -------------------------------------------------------------------
Instance::Instance(memory::Allocator& alloc_, const AvatarConstant* avatar_, ControllerFixture& controller_,
                   bool hasTransformHierarchy, bool useOptimizedCurveCount)
    : alloc(alloc_), avatar(avatar_), controller(controller_)
{
    memory = CreateAvatarMemory(avatar, alloc);
    input = CreateAvatarInput(avatar, alloc);
    workspace = CreateAvatarWorkspace(avatar, alloc);
    output = CreateAvatarOutput(avatar, hasTransformHierarchy, alloc);
    const ControllerConstant* constant = controller.controller;
    controllerMemory = CreateControllerMemory(constant, avatar, controller.set, controller.values, alloc);
    // The evaluation calls receive the avatar memory and reach the controller's part through this
    // pointer. The workspace is linked in the same way below.
    memory->m_ControllerMemory = controllerMemory;
    setMemory = CreateAnimationSetMemory(controller.set, useOptimizedCurveCount, alloc);
    controllerWorkspace = CreateControllerWorkspace(constant, avatar, controller.set, controller.values, alloc);
    workspace->m_ControllerWorkspace = controllerWorkspace;
    // Frame reads this flag to decide on the IK and end passes, so a generic avatar skips them
    // unless a test sets it.
    controllerWorkspace->m_IKAndEndRequested = avatar->IsHuman();
    output->m_DynamicValuesOutput = CreateValueArray(controller.values, alloc);
    input->m_GotoStateInfos = alloc.ConstructArray<statemachine::GotoStateInfo>(constant->m_LayerCount);

    // An avatar made without a skeleton has no nodes, which leaves the map list empty.
    const std::uint32_t nodes = avatar->m_AvatarSkeleton.IsNull() ? 0 : avatar->m_AvatarSkeleton->m_Count;
    m_TQS = controller.desc.tqs;
    // Fits the description to the avatar: missing nodes get default maps and surplus ones are
    // dropped. It has to happen before binding takes m_TQS.data(), since a resize may move the
    // storage.
    m_TQS.resize(nodes);
    // The extra element keeps the array non-empty for a controller without layers. The loop fills
    // only the first m_LayerCount.
    m_RootMotionLayers.reset(new bool[constant->m_LayerCount + 1]);
    for (std::uint32_t i = 0; i < constant->m_LayerCount; ++i)
        m_RootMotionLayers[i] = controller.desc.layers[i].rootMotion;
    binding.m_DynamicValuesConstant = controller.values;
    binding.m_DynamicValuesDefault = controller.valueDefaults;
    binding.m_SkeletonTQSMap = m_TQS.data();
    binding.m_RootMotionLayerMask = m_RootMotionLayers.get();
    binding.m_Avatar = avatar;
    binding.m_Controller = constant;
    binding.m_AnimationSet = controller.set;
}

Instance::~Instance()
{
    // The controller's records go before the avatar workspace and memory that point to them.
    DestroyControllerWorkspace(controllerWorkspace, alloc);
    DestroyAnimationSetMemory(setMemory, alloc);
    DestroyControllerMemory(controllerMemory, alloc);
    DestroyAvatarOutput(output, alloc);
    DestroyAvatarWorkspace(workspace, alloc);
    DestroyAvatarInput(input, alloc);
    DestroyAvatarMemory(memory, alloc);
}

// Runs the state machines first, then the layers, which work on the same memory and workspace.
// Called on its own, it leaves m_FirstEval as it was.
void Instance::EvaluateLayers(float dt)
{
    input->m_DeltaTime = dt;
    EvaluateAvatarSM(avatar, input, output, memory, workspace, controller.controller, controller.set);
    EvaluateAvatarLayers(&binding, input, output, memory, workspace, setMemory);
}

void Instance::Frame(float dt)
{
    EvaluateLayers(dt);
    // Root integration applies only to a humanoid or an avatar with a root-motion bone.
    // Retargeting runs for all avatars.
    if (avatar->IsHuman() || avatar->HasRootMotion())
        EvaluateAvatarX(avatar, input, output, memory, workspace);
    EvaluateAvatarRetarget(avatar, input, output, memory, workspace, controller.controller);
    if (controllerWorkspace->m_IKAndEndRequested)
    {
        EvaluateAvatarIK(avatar, input, output, memory, workspace, controller.controller);
        EvaluateAvatarEnd(avatar, input, output, memory, workspace);
    }
    // Cleared last, so that the passes of the first frame all still see it set.
    memory->m_FirstEval = false;
}

// Returns a reference into the instance's live memory, so a write takes effect at the next
// evaluation and leaves the shared defaults alone. The name must belong to a float parameter,
// because the slot is only meaningful in the array of its own type.
float& Instance::Parameter(const char* name)
{
    return memory->m_ControllerMemory->m_Values->m_FloatValues[controller.ParameterIndex(name)];
}

bool& Instance::BoolParameter(const char* name)
{
    return memory->m_ControllerMemory->m_Values->m_BoolValues[controller.ParameterIndex(name)];
}
// --- crowds ----------------------------------------------------------------------
Crowd::Crowd(bool humanoidCrowd, int count)
{
    // Keys that tie the blend's two leaves to clips[0] and clips[1] in the map below.
    const std::uint32_t kFirst = 1, kSecond = 2;
    ControllerDesc desc;
    if (humanoidCrowd)
    {
        human = std::make_unique<HumanFixture>();
        humanoid = std::make_unique<HumanAvatar>(*human);
        HumanClipShape walk;
        walk.rootMove = 1.4f;
        walk.muscle = -0.2f;
        clips.push_back(HumanClip(alloc, HumanClipShape()));
        clips.push_back(HumanClip(alloc, walk));
        desc.values = {kValueFloat};
    }
    else
    {
        generic = std::make_unique<GenericAvatar>(alloc);
        clips.push_back(GenericClip(alloc, math::float4(1, 0, 0, 0), 0, 1));
        clips.push_back(GenericClip(alloc, math::float4(0, 0, 2, 0), 3, 2));
        desc = GenericDesc();
    }
    desc.parameters = {{"Speed", kValueFloat}};
    StateMachineDesc machine;
    // One state with one blend tree and no transitions. The blend refers to its parameter by the
    // same hash that ControllerFixture gives "Speed".
    machine.states = {{{Blend(kFirst, kSecond, processCRC32("Speed"))}}};
    desc.stateMachines = {machine};
    desc.layers = {LayerDesc()};
    controller = std::make_unique<ControllerFixture>(alloc, desc, std::map<std::uint32_t, TestClip*>{
                                                                      {kFirst, clips[0].get()}, {kSecond, clips[1].get()}});
    const AvatarConstant* avatar = humanoidCrowd ? humanoid->avatar : generic->avatar;
    for (int i = 0; i < count; ++i)
    {
        instances.push_back(std::make_unique<Instance>(alloc, avatar, *controller));
        Instance& instance = *instances.back();
        // Spreads the blend from 0 to 1 in eight steps: instance 3 gets 3/7, about 0.43, and
        // instance 8 is back at 0.
        instance.Parameter("Speed") = float(i % 8) / 7.0f;
        instance.input->m_StabilizeFeet = i % 2 == 1;
        // Time scales run from 0.8 to 1.2 in nine steps, with 1.0 at i = 4. Since 8 and 9 share no
        // factor, a pair of blend and time scale first repeats after 72 instances.
        speeds.push_back(0.8f + 0.05f * float(i % 9));
        // The pointer stays good when instances grows, because the vector moves only the
        // unique_ptrs.
        m_Jobs.push_back({&instance, 0.0f});
    }
}

// Defined here because the header only declares HumanFixture, and unique_ptr needs the full type
// to delete it. Members go in reverse order: instances, controller, clips and avatars, with the
// allocator they use last.
Crowd::~Crowd() = default;

void Crowd::Frame(JobScheduler* scheduler, float dt)
{
    // Written before a job starts, as the jobs read their dt from here. A dt of 0.1 becomes 0.12
    // for an instance at speed 1.2.
    for (size_t i = 0; i < m_Jobs.size(); ++i)
        m_Jobs[i].dt = dt * speeds[i];
    // Captures nothing, so it converts to the plain function pointer that SubmitJob takes.
    // Everything it needs comes through data.
    auto run = [](void* data) -> void* {
        Job* job = static_cast<Job*>(data);
        job->instance->Frame(job->dt);
        return nullptr;
    };
    if (scheduler == nullptr)
    {
        for (Job& job : m_Jobs)
            run(&job);
        return;
    }
    const JobScheduler::JobGroupID group = scheduler->BeginGroup(int(m_Jobs.size()));
    // A negative group id means no group was opened, so the frame runs on this thread instead of
    // being lost.
    if (group < 0)
    {
        for (Job& job : m_Jobs)
            run(&job);
        return;
    }
    for (Job& job : m_Jobs)
        scheduler->SubmitJob(group, run, &job, nullptr);
    // The jobs point into m_Jobs, which the next call rewrites, so all must finish before this
    // returns.
    scheduler->WaitForGroup(group);
}

int FirstFrameFeetMoved(Instance& instance, int frames, float dt, double tolerance)
{
    instance.input->m_StabilizeFeet = true;
    instance.Frame(dt);
    // Taken after one full frame, so the reference is where that frame left the feet.
    const math::xform planted[2] = {instance.memory->m_LeftFootX, instance.memory->m_RightFootX};
    // The result counts from the frame after the reference: 0 means the feet had moved by the
    // second evaluation. With frames at 0 the answer is -1.
    for (int frame = 0; frame < frames; ++frame)
    {
        instance.Frame(dt);
        const math::xform feet[2] = {instance.memory->m_LeftFootX, instance.memory->m_RightFootX};
        // The negated <= also reports a NaN distance or angle as moved, which a plain > would let
        // pass.
        for (int side = 0; side < 2; ++side)
            if (!(Distance(feet[side].t, planted[side].t) <= tolerance) ||
                !(RotationAngle(feet[side].q, planted[side].q) <= tolerance))
                return frame;
    }
    return -1;
}

// Adds up blocks, not bytes, so comparing the count before and after a test shows whether as many
// were released as were taken.
int LiveEngineAllocations()
{
    MemoryManager& memory = GetMemoryManager();
    int count = 0;
    for (int label = 0; label < kMemLabelCount; ++label)
        count += memory.GetAllocCount(MemLabelId(MemLabelIdentifier(label)));
    return count;
}
} // namespace kinemar_test
