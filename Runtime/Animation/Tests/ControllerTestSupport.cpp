/*
 * Builds the controllers and muscle clips that the tests work on, and moves objects to and from
 * byte arrays through the streamed, byte-swapped and tree-led transfers. BuildSampleController
 * fills a controller from NewController with records taken from that controller's own allocator.
 * WriteObject turns it into bytes, and ReadObject or SafeReadObject fills another object from
 * them, the latter guided by a tree such as ObjectTypeTree gives. Names are stored as CRC32 keys,
 * with a string table beside them to turn keys back into text. The returned references don't own
 * their objects, which the fixture's TearDown destroys.
 */
#include "Runtime/Animation/Tests/ControllerTestSupport.h"

#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar::statemachine;

namespace ControllerTest
{
namespace
{
std::uint32_t Key(const char* text) { return processCRC32(text); }

// Node 0 is the root and the child numbers are positions in the nodes array, so the leaves for a
// and b must stay at 1 and 2. Children come after their parent, as the blob check demands.
BlendTreeConstant* Tree1D(memory::Allocator& alloc, std::uint32_t a, std::uint32_t b, const char* parameter)
{
    const std::uint32_t children[] = {1, 2};
    const float thresholds[] = {0, 1};
    BlendTreeNodeConstant* nodes[] = {CreateBlendTreeNodeConstant(Key(parameter), 2, children, thresholds, alloc),
                                      CreateBlendTreeNodeConstant(a, 1, false, 0, alloc),
                                      CreateBlendTreeNodeConstant(b, 1, false, 0, alloc)};
    return CreateBlendTreeConstant(nodes, 3, alloc);
}

// The Left leaf alone sets its bool and its last float, so a reader that dropped them would change
// the bytes written back.
BlendTreeConstant* TreeFreeform(memory::Allocator& alloc)
{
    const std::uint32_t children[] = {1, 2, 3};
    const Vector2f positions[] = {Vector2f(0, 1), Vector2f(1, 0), Vector2f(-1, 0)};
    BlendTreeNodeConstant* nodes[] = {
        CreateBlendTreeNodeConstant(Key("Speed"), Key("Turn"), kBlendFreeformDirectional2D, 3, children, positions, alloc),
        CreateBlendTreeNodeConstant(Key("Walk"), 1, false, 0, alloc),
        CreateBlendTreeNodeConstant(Key("Left"), 1, true, 0.25f, alloc),
        CreateBlendTreeNodeConstant(Key("Right"), 1, false, 0, alloc)};
    return CreateBlendTreeConstant(nodes, 4, alloc);
}
} // namespace

// Reset runs on the bare object and the name is set on top of it. AwakeFromLoad isn't called; a
// test that needs what it builds calls it.
AnimatorController& NewController(const char* name)
{
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::Produce(ClassID(AnimatorController), 0, kMemBaseObject, kCreateObjectDefault));
    controller->Reset();
    controller->SetName(name);
    return *controller;
}

// Must follow the trees in BuildSampleController: (1 + 2 + 3) * 2 = 12. With a shorter clip list
// the blob is refused on reading.
std::uint32_t SampleClipSlotCount()
{
    // Idle 1 + Move 2 + Strafe 3 leaves, for each of the two layers.
    return 12;
}

void BuildSampleController(AnimatorController& owner)
{
    // The records come from the owner's arena, so they live with the controller that links to
    // them.
    memory::Allocator& alloc = owner.GetAllocator();
    const std::uint32_t parameterTypes[] = {kValueFloat, kValueFloat, kValueBool, kValueTrigger};
    ValueArrayConstant* parameters = CreateValueArrayConstant(parameterTypes, 4, alloc);
    const char* names[] = {"Speed", "Turn", "Grounded", "Jump"};
    for (int i = 0; i < 4; ++i)
        parameters->m_ValueArray[i].m_ID = Key(names[i]);
    // Made after the parameters, because their types decide how many values of each kind it holds.
    ValueArray* defaults = CreateValueArray(parameters, alloc);
    defaults->m_FloatValues[0] = 1.0f;
    defaults->m_BoolValues[0] = true;

    ConditionConstant* faster = CreateConditionConstant(kConditionGreater, Key("Speed"), 0.5f, 0, alloc);
    ConditionConstant* exit = CreateConditionConstant(kConditionExitTime, 0, 0, 0.9f, alloc);
    ConditionConstant* jump = CreateConditionConstant(kConditionIf, Key("Jump"), 0, 0, alloc);
    ConditionConstant* toMove[] = {faster, exit};
    // Destinations are positions in the states array below: 1 is Move, 2 is Strafe and 0 is Idle.
    // Reordering the states means renumbering them.
    TransitionConstant* idleToMove = CreateTransitionConstant(toMove, 2, 1, 0.2f, 0, true, false, 11, 12, alloc);
    TransitionConstant* moveToStrafe = CreateTransitionConstant(nullptr, 0, 2, 0.1f, 0.5f, false, true, 13, 0, alloc);
    TransitionConstant* anyToIdle = CreateTransitionConstant(&jump, 1, 0, 0.25f, 0, true, false, 14, 0, alloc);

    // Each state has two trees, one per motion set: the base layer plays set 0 and the upper layer
    // set 1 of the same state machine.
    BlendTreeConstant* idleTrees[] = {CreateBlendTreeConstant(Key("Idle"), alloc), CreateBlendTreeConstant(Key("Idle"), alloc)};
    BlendTreeConstant* moveTrees[] = {Tree1D(alloc, Key("Walk"), Key("Run"), "Speed"),
                                      Tree1D(alloc, Key("Walk"), Key("Run"), "Speed")};
    BlendTreeConstant* strafeTrees[] = {TreeFreeform(alloc), TreeFreeform(alloc)};
    // The tests reach these states by position, and the unequal-array test relies on Strafe being
    // last.
    StateConstant* states[] = {
        CreateStateConstant(&idleToMove, 1, 1, true, false, 0, idleTrees, 2, Key("Idle"), Key("Base.Idle"), 0, true, alloc),
        CreateStateConstant(&moveToStrafe, 1, 1.5f, false, false, 0.1f, moveTrees, 2, Key("Move"), Key("Base.Move"),
                            Key("Tag"), true, alloc),
        CreateStateConstant(nullptr, 0, -1, true, true, 0, strafeTrees, 2, Key("Strafe"), Key("Base.Strafe"), 0, false,
                            alloc)};
    StateMachineConstant* machine = CreateStateMachineConstant(states, 3, 0, &anyToIdle, 1, 2, alloc);

    LayerConstant* base = CreateLayerConstant(0, 0, alloc);
    base->m_Binding = Key("Base");
    base->m_DefaultWeight = 1;
    base->m_BodyMask.set_all();
    LayerConstant* upper = CreateLayerConstant(0, 1, alloc);
    upper->m_Binding = Key("Upper");
    upper->m_DefaultWeight = 0.5f;
    upper->m_LayerBlendingMode = kLayerBlendingAdditive;
    upper->m_SyncedLayerAffectsTiming = true;
    upper->m_IKPass = false;
    const skeleton::SkeletonMaskElement elements[] = {{Key("Hips/Spine"), 1}, {Key("Hips"), 0}};
    upper->m_SkeletonMask = skeleton::CreateSkeletonMask(2, elements, alloc);
    LayerConstant* layers[] = {base, upper};
    owner.SetController(CreateControllerConstant(2, layers, 1, &machine, parameters, defaults, alloc));

    // Covers the layer, state, parameter and tag texts. Walk, Run, Left, Right and the mask paths
    // are used as keys too but have no entry here.
    TOSVector& tos = owner.GetTOS();
    for (const char* text : {"Base", "Upper", "Idle", "Move", "Strafe", "Base.Idle", "Base.Move", "Base.Strafe",
                             "Speed", "Turn", "Grounded", "Jump", "Tag"})
        ProccessString(tos, text);
    owner.SetAnimationClips(RuntimeAnimatorController::AnimationClipVector(SampleClipSlotCount()));
}

// Not free of side effects: writing a controller without a constant gives it an empty one. The
// swapped branch calls Transfer on the concrete class, so it serves AnimatorController alone and
// transfers nothing for another type. CompleteWriting has to run before bytes is returned, as it
// finishes the cached output.
Bytes WriteObject(Object& object, bool swap)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    if (swap)
    {
        StreamedBinaryWrite<true> writer;
        writer.Init(kSwapEndianess).InitWrite(sink);
        if (AnimatorController* controller = dynamic_cast<AnimatorController*>(&object))
            controller->Transfer(writer);
        EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    }
    else
    {
        StreamedBinaryWrite<false> writer;
        writer.Init(0).InitWrite(sink);
        object.VirtualRedirectTransfer(writer);
        EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    }
    return bytes;
}

// swap must match the order the bytes were written in, since nothing here detects it.
// AwakeFromLoad is left to the caller.
void ReadObject(Object& object, const Bytes& bytes, bool swap)
{
    MemoryCacheReader source(bytes);
    if (swap)
    {
        StreamedBinaryRead<true> reader;
        reader.Init(kSwapEndianess).InitRead(source, 0, bytes.size());
        object.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
    else
    {
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        object.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
}

// Runs the object's own transfer with a proxy that records names and types, so the result
// describes the current layout; tests edit it to stand for an older one.
TypeTree ObjectTypeTree(Object& object)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    return tree;
}

// stored must describe bytes field by field, as the reader finds its way by the tree, not by the
// object's current layout.
void SafeReadObject(Object& object, const TypeTree& stored, const Bytes& bytes)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(stored, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

AnimationClip& NewMuscleClip(const ClipLayout& layout, const char* name)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    memory::ChainedAllocator& arena = clip->GetClipAllocator();
    Clip* curves = CreateClipSimple(arena);
    // The streamed and dense parts get a curve count but no samples here; the constant part gets
    // real values.
    curves->m_StreamedClip.curveCount = layout.streamed;
    curves->m_DenseClip.m_CurveCount = layout.dense;
    CreateConstantClip(curves->m_ConstantClip, std::uint32_t(layout.constants.size()), arena);
    for (size_t i = 0; i < layout.constants.size(); ++i)
        curves->m_ConstantClip.data[i] = layout.constants[i];
    ClipMuscleConstant* constant = CreateClipMuscleConstant(curves, arena);
    constant->m_StopTime = 1;
    clip->SetMuscleClip(constant, 1024);
    for (const TovixEngine::Animation::GenericBinding& binding : layout.bindings)
        clip->GetBindingConstant().genericBindings.push_back(binding);
    return *clip;
}

TovixEngine::Animation::GenericBinding PathBinding(const char* path, int attribute)
{
    TovixEngine::Animation::GenericBinding binding;
    TovixEngine::Animation::CreateTransformBinding(path, attribute, binding);
    return binding;
}

TovixEngine::Animation::GenericBinding FloatBinding(int classID, const char* attribute, const char* path)
{
    TovixEngine::Animation::GenericBinding binding;
    // An empty path becomes key 0 without hashing; path itself must not be null.
    binding.path = *path != 0 ? Key(path) : 0;
    binding.attribute = Key(attribute);
    // Keeps the low 16 bits, so a class ID must not exceed 65535: 65537 would turn into 1.
    binding.classID = std::uint16_t(classID);
    return binding;
}

void ControllerFixture::SetUp()
{
    StartSceneForTests();
}

// Google Test calls this even after a failed ASSERT has left the test body early, so no objects
// carry over into the next test.
void ControllerFixture::TearDown()
{
    DestroyAllObjectsForTests();
}
} // namespace ControllerTest
