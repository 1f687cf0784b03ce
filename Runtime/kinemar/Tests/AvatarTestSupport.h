#pragma once
// Test tooling for avatar evaluation: clips of dense curves built by hand, a
// controller built from a compact description (parameters, state machines of
// states with one blend tree per motion set, layers), the avatar kinds the
// tests play (empty, a generic chain with a root-motion bone, a humanoid
// over the human fixture) and one instance with every record, created and
// evaluated as the owner does.

#include "Runtime/kinemar/animation/AvatarEvaluate.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "SkeletonTestSupport.h"

#include <map>
#include <memory>
#include <vector>

class JobScheduler;

namespace kinemar_test
{
class HumanFixture;

// A clip of dense curves sampled at 1 frame per second from time 0: frame f
// of curve k is frames[f][k]; dense sampling is linear between frames, so a
// curve of two frames is a straight line over one second. Constant curves
// follow the dense ones.
class TestClip
{
public:
    TestClip(kinemar::memory::Allocator& alloc, std::vector<std::vector<float>> frames,
             std::vector<float> constants = {});
    // A clip made elsewhere (by the clip builders, say), not owned.
    explicit TestClip(kinemar::animation::ClipMuscleConstant* borrowed) : constant(borrowed) {}
    ~TestClip();
    TestClip(const TestClip&) = delete;
    TestClip& operator=(const TestClip&) = delete;

    // Muscle-vocabulary curve `muscleIndex` (0-133) is clip curve `curve`.
    TestClip& Muscle(int muscleIndex, int curve);
    // The seven motion curves 0-6 are clip curves first ... first + 6.
    TestClip& Motion(int first);
    // Animated value `index` of `type` reads clip curves from `first` on.
    TestClip& Bind(std::uint32_t type, int index, int first);

    kinemar::animation::ClipMuscleConstant* constant = nullptr;
    std::vector<std::pair<std::uint32_t, std::pair<int, int>>> bindings; // type, (index, first curve)

private:
    kinemar::memory::Allocator* m_Alloc = nullptr; // null: borrowed
    kinemar::animation::Clip* m_Clip = nullptr;
};

// A blend tree: null for a state that plays nothing; one leaf; or two leaves
// blended 1D by a float parameter over thresholds 0 and 1.
struct TreeDesc
{
    enum Kind { kNone, kLeaf, kBlend } kind = kNone;
    std::uint32_t clip = 0;   // leaf key
    std::uint32_t second = 0; // the second leaf of a blend
    std::uint32_t parameter = 0;
    float cycleOffset = 0;
};
inline TreeDesc Leaf(std::uint32_t clip, float cycleOffset = 0)
{
    TreeDesc desc;
    desc.kind = TreeDesc::kLeaf;
    desc.clip = clip;
    desc.cycleOffset = cycleOffset;
    return desc;
}
inline TreeDesc Blend(std::uint32_t a, std::uint32_t b, std::uint32_t parameter)
{
    TreeDesc desc;
    desc.kind = TreeDesc::kBlend;
    desc.clip = a;
    desc.second = b;
    desc.parameter = parameter;
    return desc;
}

struct TransitionDesc
{
    int from = 0; // -1: an any-state transition
    int to = 1;
    std::vector<kinemar::statemachine::ConditionConstant> conditions;
    float duration = 0;
};

struct StateDesc
{
    std::vector<TreeDesc> trees; // one per motion set
    float speed = 1;
    bool ikOnFeet = true;
    bool mirror = false;
};

struct StateMachineDesc
{
    std::uint32_t motionSetCount = 1;
    std::vector<StateDesc> states;
    std::vector<TransitionDesc> transitions;
};

struct LayerDesc
{
    std::uint32_t stateMachine = 0;
    std::uint32_t motionSet = 0;
    bool additive = false;
    float defaultWeight = 1;
    bool syncedTiming = false;
    kinemar::human::HumanPoseMask bodyMask = kinemar::human::FullBodyMask();
    bool rootMotion = true; // the layer's transform mask holds the root-motion bone
};

struct ParameterDesc
{
    const char* name;
    std::uint32_t type;
    float defaultValue = 0;
};

struct ControllerDesc
{
    std::vector<ParameterDesc> parameters;
    std::vector<StateMachineDesc> stateMachines;
    std::vector<LayerDesc> layers;
    // The animated values: their types, in order (keys "v0", "v1", ...).
    std::vector<std::uint32_t> values;
    std::vector<float> floatDefaults; // per float value
    // Per avatar node, the values that animate it (missing nodes: none).
    std::vector<kinemar::animation::SkeletonTQSMap> tqs;
    // Parameters driven by an animated value: (name, value index).
    std::vector<std::pair<const char*, int>> curveParameters;
};

class ControllerFixture
{
public:
    ControllerFixture(kinemar::memory::Allocator& alloc, const ControllerDesc& desc,
                      const std::map<std::uint32_t, TestClip*>& clips);
    ~ControllerFixture();
    ControllerFixture(const ControllerFixture&) = delete;
    ControllerFixture& operator=(const ControllerFixture&) = delete;

    std::uint32_t ParameterIndex(const char* name) const; // in its part

    kinemar::memory::Allocator& alloc;
    kinemar::ValueArrayConstant* parameters = nullptr;
    kinemar::ValueArray* defaults = nullptr;
    kinemar::ValueArrayConstant* values = nullptr; // the animated layout
    kinemar::ValueArray* valueDefaults = nullptr;
    std::vector<kinemar::statemachine::StateMachineConstant*> stateMachines;
    std::vector<kinemar::animation::LayerConstant*> layers;
    kinemar::animation::ControllerConstant* controller = nullptr;
    kinemar::animation::AnimationSet* set = nullptr;
    ControllerDesc desc;

private:
    std::vector<kinemar::statemachine::StateConstant*> m_States;
    std::vector<kinemar::statemachine::TransitionConstant*> m_Transitions;
    std::vector<kinemar::statemachine::ConditionConstant*> m_Conditions;
    std::vector<kinemar::animation::BlendTreeConstant*> m_Trees;
};

// A chain root (node 0) - hips (node 1) - bone (node 2), the bone the
// root-motion bone; the root-motion skeleton is the same chain.
class GenericAvatar
{
public:
    explicit GenericAvatar(kinemar::memory::Allocator& alloc, bool rootMotion = true);
    ~GenericAvatar();
    GenericAvatar(const GenericAvatar&) = delete;
    GenericAvatar& operator=(const GenericAvatar&) = delete;

    kinemar::memory::Allocator& alloc;
    kinemar::skeleton::Skeleton* skeleton = nullptr;
    kinemar::skeleton::SkeletonPose* pose = nullptr;
    kinemar::skeleton::Skeleton* chain = nullptr;
    kinemar::skeleton::SkeletonPose* chainPose = nullptr;
    kinemar::animation::AvatarConstant* avatar = nullptr;
};

// The human fixture's skeleton as avatar skeleton, its Human and poses.
class HumanAvatar
{
public:
    explicit HumanAvatar(HumanFixture& human, bool withSkeleton = true, int rootMotionBone = -1);
    ~HumanAvatar();
    HumanAvatar(const HumanAvatar&) = delete;
    HumanAvatar& operator=(const HumanAvatar&) = delete;

    HumanFixture& human;
    kinemar::skeleton::SkeletonPose* pose = nullptr; // local base pose
    kinemar::animation::AvatarConstant* avatar = nullptr;
};

// Every per-instance record of one animated object, made in the owner's order.
class Instance
{
public:
    Instance(kinemar::memory::Allocator& alloc, const kinemar::animation::AvatarConstant* avatar,
             ControllerFixture& controller, bool hasTransformHierarchy = false, bool useOptimizedCurveCount = false);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // The two passes of the state machines and layers.
    void EvaluateLayers(float dt);
    // A whole frame: layers, root integration, retarget, IK and end; clears
    // the first-evaluation flag afterwards as the owner does.
    void Frame(float dt);

    float& Parameter(const char* name);
    bool& BoolParameter(const char* name);

    kinemar::memory::Allocator& alloc;
    const kinemar::animation::AvatarConstant* avatar;
    ControllerFixture& controller;
    kinemar::animation::ControllerBindingConstant binding;
    kinemar::animation::AvatarInput* input = nullptr;
    kinemar::animation::AvatarMemory* memory = nullptr;
    kinemar::animation::AvatarWorkspace* workspace = nullptr;
    kinemar::animation::AvatarOutput* output = nullptr;
    kinemar::animation::ControllerMemory* controllerMemory = nullptr;
    kinemar::animation::AnimationSetMemory* setMemory = nullptr;
    kinemar::animation::ControllerWorkspace* controllerWorkspace = nullptr;

private:
    std::vector<kinemar::animation::SkeletonTQSMap> m_TQS;
    std::unique_ptr<bool[]> m_RootMotionLayers;
};

// A generic clip of eleven curves: the motion (seven), the root-motion
// bone's position (three) and one float, linear over one second from the
// first frame to the second (a loop); the bone rides on the motion, one unit
// above it.
std::unique_ptr<TestClip> GenericClip(kinemar::memory::Allocator& alloc, const math::float4& move, float f0, float f1);
// The layout GenericClip animates for GenericAvatar: v0 the bone's position
// (avatar node 1), v1 a float (default 7).
ControllerDesc GenericDesc();

struct HumanClipShape
{
    float rootMove = 0;     // along z over the second
    float leftFootMove = 0; // the left foot along z, relative to the root
    float muscle = 0.2f;    // body muscle 0
};
// A muscle clip of the root, both foot goals, the right-hand goal and muscle
// 0; the goals relative to the root, the feet under the hips.
std::unique_ptr<TestClip> HumanClip(kinemar::memory::Allocator& alloc, const HumanClipShape& shape);

// Many instances of one avatar and controller, the constants shared: a
// humanoid blending a still and a walking clip by "Speed", or the generic
// chain blending two moving clips. Instance i runs at its own speed and
// (humanoids) plants its feet when i is odd.
class Crowd
{
public:
    Crowd(bool humanoid, int count);
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // One frame of every instance: one job per instance on the scheduler,
    // or all on this thread without one.
    void Frame(JobScheduler* scheduler, float dt);

    CountingAllocator alloc;
    std::unique_ptr<HumanFixture> human;
    std::unique_ptr<HumanAvatar> humanoid;
    std::unique_ptr<GenericAvatar> generic;
    std::vector<std::unique_ptr<TestClip>> clips;
    std::unique_ptr<ControllerFixture> controller;
    std::vector<std::unique_ptr<Instance>> instances;
    std::vector<float> speeds;

private:
    struct Job
    {
        Instance* instance;
        float dt;
    };
    std::vector<Job> m_Jobs;
};

// With the feet planted: one frame, then `frames` more; the first of those
// whose feet moved (position or rotation) farther than the tolerance from
// where the first frame put them, or -1 when none did.
int FirstFrameFeetMoved(Instance& instance, int frames, float dt, double tolerance);

// Blocks the engine's memory manager holds now, over all labels.
int LiveEngineAllocations();

inline kinemar::statemachine::ConditionConstant IfCondition(const char* parameter)
{
    kinemar::statemachine::ConditionConstant c;
    c.m_ConditionMode = kinemar::statemachine::kConditionIf;
    c.m_EventID = kinemar::processCRC32(parameter);
    return c;
}
} // namespace kinemar_test
