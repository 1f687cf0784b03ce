/*
 * Builds, rebuilds and frees the data set an Animator evaluates with, and keeps its manager list
 * and stored placement in step with the component. Rebind runs CreateObject, which clears the old
 * set, builds the avatar part, then the controller part on top of it, and afterwards settles
 * whether the Animator is listed. Changes of avatar, controller or hierarchy mode go through
 * Rebind, while messages about modified assets only clear the set, leaving Prepare to build it
 * again. m_EvaluationDataSet is the shared state: it counts as initialized once its avatar memory
 * holds controller memory.
 */
#include "Runtime/Animation/Animator.h"

#include <cstring>

#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/KinemarAnimation.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/VisibilityNotifiedCallbacks.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/kinemar/animation/AnimationSet.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/animation/AvatarEvaluate.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

using namespace kinemar;
using namespace kinemar::animation;
namespace Bindings = TovixEngine::Animation;

namespace
{
ProfilerInformation gInitialize("Animator.Initialize", kProfilerAnimation);
ProfilerInformation gSetupAvatar("Animator.SetupAvatarDataSet", kProfilerAnimation);
ProfilerInformation gSetupController("Animator.SetupControllerDataSet", kProfilerAnimation);
ProfilerInformation gCreateControllerMemory("Animator.CreateControllerMemory", kProfilerAnimation);
ProfilerInformation gCreateSetMemory("Animator.CreateAnimationSetMemory", kProfilerAnimation);

// The handlers get an untyped receiver. The cast holds because InitializeClass registers them
// under the Animator's class ID.
void TransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->TransformChanged(data.GetData<int>());
}

// A modified asset only tears the data set down here. IsInitialize is false from then on, and the
// next Prepare or Rebind builds the set from the changed asset.
void ClearObjectMessage(void* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearObject();
}

void DidAddComponentMessage(void* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnAddComponent(data.GetData<Tovix::Component*>());
}

// Callers pass w = 0 for a translation and w = 1 for a scale.
math::float4 Float4(const Vector3f& v, float w)
{
    return math::float4(v.x, v.y, v.z, w);
}
} // namespace

Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Allocator(kMemAnimation), m_AvatarUserNode(this), m_ControllerUserNode(this),
      m_AvatarPlayback(label)
{
}

// An Animator destroyed without Deactivate (clean-up of a whole scene) still
// leaves its lists and drops its data set, so no manager slot and no
// destruction callback on a Transform points at freed memory.
Animator::~Animator()
{
    if (IsInManagerList() && GetAnimatorManagerPtr() != nullptr)
        GetAnimatorManager().RemoveAnimator(*this);
    // Runs while the members are still alive, because it invokes the clear event and frees the
    // data set through m_Allocator.
    ClearObject();
    ClearContainedRenderers();
    CancelCatchUpUpdate();
    m_AvatarUserNode.Clear();
    m_ControllerUserNode.Clear();
    m_SamplingDataSet.Reset();
}

void Animator::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(Animator), kTransformChanged, &TransformChangedMessage,
                                              kIntParameter);
    // Controller, motion and avatar changes share one handler, since each can leave the data set
    // pointing at constants that no longer hold.
    Tovix::GameObject::RegisterMessageHandler(ClassID(Animator), kDidModifyAnimatorController, &ClearObjectMessage,
                                              kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(Animator), kDidModifyMotion, &ClearObjectMessage, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(Animator), kDidModifyAvatar, &ClearObjectMessage, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(Animator), kDidAddComponent, &DidAddComponentMessage,
                                              ClassID(Component));
    AnimatorManager::InitializeClass();
    KinemarAnimation::InitializeClass();
    ControllerConstant::InitializeClass();
    AvatarConstant::InitializeClass();
    statemachine::StateConstant::InitializeClass();
    // The CRC-32 table is a compile-time constant: nothing to build.
    InitializeMuscleClipTables();
    HumanTrait::InitializeClass();
    RegisterVisibilityNotifiedCallback(&Animator::UpdateCatchUpAnimators);
}

void Animator::CleanupClass()
{
    // Taken out first, so that no visibility callback can start catch-up updates once the manager
    // is cleaned up.
    UnregisterVisibilityNotifiedCallback(&Animator::UpdateCatchUpAnimators);
    AnimatorManager::CleanupClass();
    KinemarAnimation::CleanupClass();
    HumanTrait::CleanupClass();
}

// Writes the fields directly instead of through the setters, so neither a rebind nor a move
// between lists happens here.
void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kCullingOff;
    m_UpdateMode = kUpdateNormal;
    m_ApplyRootMotion = true;
    m_HasTransformHierarchy = true;
}

// ---- Life cycle --------------------------------------------------------------------

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The loaded update mode may call for the other list. The Animator is taken out here because
    // UpdateInManager, at the end of Rebind, does not move one that is already listed.
    if (!IsInCorrectManagerList())
        RemoveFromManager();
    Rebind();
}

// The listing is settled last, on the state the rebuild left. It is also settled when CreateObject
// returned early because the GameObject is missing or inactive.
void Animator::Rebind()
{
    CreateObject();
    InitializeVisibilityCulling();
    UpdateInManager();
}

void Animator::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The states and parameter values held in the data set end here; a later build starts afresh.
    ClearObject();
    ClearContainedRenderers();
    CancelCatchUpUpdate();
}

void Animator::AddToManager()
{
    if (GetAnimatorManagerPtr() != nullptr)
        GetAnimatorManager().AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (GetAnimatorManagerPtr() != nullptr)
        GetAnimatorManager().RemoveAnimator(*this);
}

// An index of -1 means not in that list. With the animate-physics mode, a frame index of 3 and a
// fixed index of -1, the answer is false although the Animator is listed.
bool Animator::IsInCorrectManagerList() const
{
    if (m_UpdateMode == kUpdateAnimatePhysics)
        return m_FixedUpdateListIndex != -1;
    return m_UpdateListIndex != -1;
}

// Handles only the step between listed and unlisted. An Animator in the wrong list stays there, so
// callers that change the mode must remove it first.
void Animator::UpdateInManager()
{
    const bool shouldBeListed = IsValid() && IsAddedToManager();
    if (IsInManagerList() && !shouldBeListed)
        RemoveFromManager();
    else if (!IsInManagerList() && shouldBeListed)
        AddToManager();
}

void Animator::TransformChanged(int mask)
{
    // Moves made before the set is complete need no storing: SetupAvatarKinemarDataSet reads the
    // current placement whenever it builds.
    if (!IsInitialize())
        return;
    Transform& transform = GetGameObject().GetTransform();
    // The mask is a set of bits, so one message can update several parts. All three values are in
    // world space, the scale being the lossy one.
    if (mask & kPositionChanged)
        SetAvatarPosition(transform.GetPosition());
    if (mask & kRotationChanged)
        SetAvatarRotation(transform.GetRotation());
    if (mask & kScaleChanged)
        SetAvatarScale(transform.GetWorldScaleLossy());
}

// ---- Settings ------------------------------------------------------------------------

Avatar* Animator::GetAvatar() const
{
    return m_Avatar;
}

// The setters that rebind do nothing for the object already set, so that
// parameter values and states survive setting it again.
void Animator::SetAvatar(Avatar* avatar)
{
    // Compares instance IDs, so the stored reference need not be resolved to an object for the
    // test.
    if (m_Avatar.GetInstanceID() == PPtr<Avatar>(avatar).GetInstanceID())
        return;
    m_Avatar = avatar;
    Rebind();
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller;
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    if (m_Controller.GetInstanceID() == PPtr<RuntimeAnimatorController>(controller).GetInstanceID())
        return;
    m_Controller = controller;
    Rebind();
}

void Animator::SetHasTransformHierarchy(bool has)
{
    if (m_HasTransformHierarchy == has)
        return;
    // The flag decides whether bindings are made from the full hierarchy or the flattened one, and
    // how the avatar root is searched for. Bindings made under the other value do not fit, hence
    // the rebind.
    m_HasTransformHierarchy = has;
    Rebind();
}

// Moves the Animator between the frame and the animate-physics list; adding
// checks that it is enabled, active and has a controller.
void Animator::SetUpdateMode(int mode)
{
    if (m_UpdateMode == mode)
        return;
    // The mode is stored before the Animator is added again, since it decides which list is the
    // correct one. The data set is not touched, so states and parameters survive the change.
    m_UpdateMode = mode;
    RemoveFromManager();
    AddToManager();
}

// ---- Data set ------------------------------------------------------------------------

bool Animator::IsInitialize() const
{
    // Avatar memory alone is not enough: an Animator with an avatar but no controller has it and
    // still counts as not initialized.
    return m_EvaluationDataSet.m_AvatarMemory != nullptr &&
           !m_EvaluationDataSet.m_AvatarMemory->m_ControllerMemory.IsNull();
}

// Builds on demand. A failed attempt is not remembered: with an inactive GameObject or no usable
// controller, each call tries again and returns false.
bool Animator::Prepare()
{
    if (!IsInitialize())
        CreateObject();
    return IsInitialize();
}

int Animator::GetLayerCount() const
{
    // The controller constant is stored before the controller memory that IsInitialize looks for,
    // so it is set whenever that test passes.
    return IsInitialize() ? int(m_EvaluationDataSet.m_ControllerConstant->m_LayerCount) : 0;
}

std::vector<PPtr<AnimationClip>> Animator::GetAnimationClips() const
{
    // Asks the controller itself, not the m_AnimationClips copy, so the clips are available before
    // anything is bound.
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->GetAnimationClips() : std::vector<PPtr<AnimationClip>>();
}

AnimatorController* Animator::GetAnimatorController() const
{
    RuntimeAnimatorController* controller = m_Controller;
    // The class check is what makes the static_cast valid; a controller of another kind gives
    // null.
    return controller != nullptr && controller->IsDerivedFrom(ClassID(AnimatorController))
               ? static_cast<AnimatorController*>(controller)
               : nullptr;
}

AnimatorOverrideController* Animator::GetAnimatorOverrideController() const
{
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr && controller->IsDerivedFrom(ClassID(AnimatorOverrideController))
               ? static_cast<AnimatorOverrideController*>(controller)
               : nullptr;
}

// The pose stays null to callers until the ready flag in the avatar memory is set. The pointer
// belongs to the data set, so it must not be kept across a rebind or ClearObject.
const skeleton::SkeletonPose* Animator::GetGlobalSpaceSkeletonPose() const
{
    const KinemarDataSet& set = m_EvaluationDataSet;
    if (set.m_AvatarConstant == nullptr || set.m_AvatarMemory == nullptr || !set.m_AvatarMemory->m_SkeletonPoseOutputReady)
        return nullptr;
    return set.m_AvatarOutput->m_SkeletonPoseOutput;
}

bool Animator::IsHuman() const
{
    Avatar* avatar = m_Avatar;
    return avatar != nullptr && avatar->IsHuman();
}

ControllerWorkspace* Animator::GetControllerWorkspace() const
{
    AvatarWorkspace* workspace = m_EvaluationDataSet.m_AvatarWorkspace;
    return workspace != nullptr ? workspace->m_ControllerWorkspace : nullptr;
}

// The Transform below the Animator that carries the avatar's skeleton; the
// Animator's own without an avatar or when nothing matches.
Transform& Animator::GetAvatarRoot() const
{
    Transform& own = GetGameObject().GetTransform();
    Avatar* avatar = m_Avatar;
    const AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    const skeleton::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    // Covers three cases at once: no avatar, an avatar without its constant, and a constant
    // without a skeleton.
    if (skeleton == nullptr)
        return own;
    // Searches the hierarchy on every call; the result is not cached.
    Transform* found = FindAvatarRoot(*skeleton, constant->m_SkeletonNameIDArray.Get(), constant->m_SkeletonNameIDCount,
                                      own, m_HasTransformHierarchy);
    return found != nullptr ? *found : own;
}

// Counts the Animators on the game objects above this one.
int Animator::ComputeNestingDepth() const
{
    int depth = 0;
    // Starts at the parent, so the Animator does not count itself. With Animators on the
    // grandparent and great-grandparent but none on the parent, the depth is 2.
    for (Transform* t = GetGameObject().GetTransform().GetParent(); t != nullptr; t = t->GetParent())
        if (t->GetGameObject().QueryComponent<Animator>() != nullptr)
            ++depth;
    return depth;
}

// An Animator bound above others makes them inner ones: their depths are
// taken again, so their writes move to a later group.
void Animator::RefreshNestingBelow(Transform& transform)
{
    // An explicit stack: a deep hierarchy must not overflow the native one.
    std::vector<Transform*> open;
    // Only the children are pushed, because CreateObject has already set the depth of the Animator
    // being bound.
    for (int i = transform.GetChildrenCount(); i-- > 0;)
        open.push_back(&transform.GetChild(i));
    while (!open.empty())
    {
        Transform& child = *open.back();
        open.pop_back();
        // Each depth is counted afresh up the parent chain, so it does not depend on the order in
        // which the inner Animators are visited.
        if (Animator* inner = child.GetGameObject().QueryComponent<Animator>())
            inner->m_NestingDepth = inner->ComputeNestingDepth();
        for (int i = child.GetChildrenCount(); i-- > 0;)
            open.push_back(&child.GetChild(i));
    }
}

void Animator::CreateObject()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    // Leaves before ClearObject, so a data set that already exists is kept as it is.
    if (go == nullptr || !go->IsActive())
        return;
    // The result tells whether a root was really pushed; the pop at the end is made only in that
    // case, to keep the two balanced.
    const bool pushed = push_allocation_root(this, false);
    ProfilerScope sample(gInitialize, this);
    // The old set must be freed before the build, which overwrites its pointers, and the user
    // nodes must be unlinked before they are added again.
    ClearObject();

    const AvatarConstant* avatarConstant = nullptr;
    if (Avatar* avatar = m_Avatar)
    {
        avatarConstant = avatar->GetAsset();
        // The node is linked even when the avatar has no constant. ClearObject unlinks it.
        avatar->AddObjectUser(m_AvatarUserNode);
    }
    // Must come before the controller part, which reads the avatar constant and hangs its memory,
    // workspace, values and requests on the avatar structures. It runs without an avatar too, so a
    // controller can play alone.
    SetupAvatarKinemarDataSet(avatarConstant, m_Allocator, m_EvaluationDataSet);

    if (RuntimeAnimatorController* controller = m_Controller)
    {
        controller->GetObjectUsers().AddUser(m_ControllerUserNode);
        m_AnimationClips = controller->GetAnimationClips();
        const ControllerConstant* constant = controller->GetAsset();
        const Bindings::AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
        // Without both of these only the avatar part exists, and IsInitialize stays false.
        if (constant != nullptr && bindings != nullptr)
            SetupControllerKinemarDataSet(constant, bindings, m_Allocator, m_EvaluationDataSet);
    }
    m_NestingDepth = ComputeNestingDepth();
    RefreshNestingBelow(go->GetTransform());
    if (pushed)
        pop_allocation_root();
}

void Animator::SetupAvatarKinemarDataSet(const AvatarConstant* avatar, memory::Allocator& allocator,
                                         KinemarDataSet& dataSet)
{
    ProfilerScope sample(gSetupAvatar, this);
    dataSet.m_AvatarConstant = avatar;
    if (avatar == nullptr)
    {
        // Without an avatar the set makes its own empty constant. The flag marks it for freeing
        // with the set, whereas an avatar's constant stays with the avatar.
        dataSet.m_OwnsAvatarConstant = true;
        dataSet.m_AvatarConstant =
            CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), allocator);
    }
    // Zero marks memory made of separate allocations; DestroyKinemarDataSet then frees the
    // controller memory on its own.
    dataSet.m_AvatarMemoryBlobSize = 0;
    // One counter serves all Animators and starts handing out serials at 1, so a rebuilt set can
    // be told from its predecessor even at the same address.
    static std::uint64_t builds = 0;
    dataSet.m_BuildSerial = ++builds;
    dataSet.m_AvatarMemory = CreateAvatarMemory(dataSet.m_AvatarConstant, allocator);
    dataSet.m_AvatarInput = CreateAvatarInput(dataSet.m_AvatarConstant, allocator);
    dataSet.m_AvatarWorkspace = CreateAvatarWorkspace(dataSet.m_AvatarConstant, allocator);
    dataSet.m_AvatarOutput = CreateAvatarOutput(dataSet.m_AvatarConstant, m_HasTransformHierarchy, allocator);

    Transform& root = GetAvatarRoot();
    dataSet.m_AvatarBindingConstant =
        m_HasTransformHierarchy ? Bindings::CreateAvatarBindingConstant(root, dataSet.m_AvatarConstant, allocator)
                                : Bindings::CreateAvatarBindingConstantOpt(root, dataSet.m_AvatarConstant, allocator);

    // The placement goes into the data set being built: a sampling set
    // leaves the frame passes' one alone.
    Transform& own = GetGameObject().GetTransform();
    // The placement is that of the Animator's own Transform, not of the avatar root, which may lie
    // below it.
    if (AvatarMemory* memory = dataSet.m_AvatarMemory)
    {
        const Quaternionf rotation = own.GetRotation();
        memory->m_AvatarX.t = Float4(own.GetPosition(), 0);
        memory->m_AvatarX.q = math::float4(rotation.x, rotation.y, rotation.z, rotation.w);
        memory->m_AvatarX.s = Float4(own.GetWorldScaleLossy(), 1);
    }
}

void Animator::SetupControllerKinemarDataSet(const ControllerConstant* controller,
                                             const Bindings::AnimationSetBindings* bindings,
                                             memory::Allocator& allocator, KinemarDataSet& dataSet)
{
    ProfilerScope sample(gSetupController, this);
    dataSet.m_ControllerConstant = controller;
    dataSet.m_AnimationSetBindings = bindings;

    // Repeats the search made for the avatar bindings. With the hierarchy and mode unchanged it
    // finds the same Transform, so both sets of bindings share one root.
    Transform& root = GetAvatarRoot();
    dataSet.m_GenericBindingConstant =
        m_HasTransformHierarchy
            ? Bindings::CreateAnimatorGenericBindings(*bindings, root, dataSet.m_AvatarConstant, controller,
                                                      m_AllowConstantClipSamplingOptimization, allocator)
            : Bindings::CreateAnimatorGenericBindingsOpt(*bindings, root, dataSet.m_AvatarConstant, controller,
                                                         m_AllowConstantClipSamplingOptimization, allocator);
    // Stops with the controller memory unset, so IsInitialize reports false while the avatar part
    // remains and can be freed normally.
    if (dataSet.m_GenericBindingConstant == nullptr)
        return;
    const ControllerBindingConstant* binding = dataSet.m_GenericBindingConstant->controllerBindingConstant;
    // The controller memory, the workspace and the output values are all created from this one
    // description, so their value arrays agree in layout.
    const ValueArrayConstant* values = binding->m_DynamicValuesConstant;
    const AnimationSet* set = bindings->animationSet;
    {
        ProfilerScope memorySample(gCreateControllerMemory, this);
        ControllerMemory* memory = CreateControllerMemory(controller, dataSet.m_AvatarConstant, set, values, allocator);
        // The avatar memory is the only holder of the controller memory. Without it nothing could
        // free the block later, so it is released at once.
        if (dataSet.m_AvatarMemory != nullptr)
            dataSet.m_AvatarMemory->m_ControllerMemory = memory;
        else
            DestroyControllerMemory(memory, allocator);
    }
    {
        ProfilerScope setSample(gCreateSetMemory, this);
        // Uses the flag stored in the bindings, not the member, so that the clip memory agrees
        // with how the bindings were actually made.
        dataSet.m_AnimationSetMemory = CreateAnimationSetMemory(
            set, dataSet.m_GenericBindingConstant->allowConstantClipSamplingOptimization, allocator);
    }
    if (dataSet.m_AvatarWorkspace != nullptr)
        dataSet.m_AvatarWorkspace->m_ControllerWorkspace =
            CreateControllerWorkspace(controller, dataSet.m_AvatarConstant, set, values, allocator);
    if (dataSet.m_AvatarOutput != nullptr)
        dataSet.m_AvatarOutput->m_DynamicValuesOutput = CreateValueArray(values, allocator);
    // Holds one state request per layer, so 3 layers give an array of three. With no layers
    // nothing is allocated.
    if (dataSet.m_AvatarInput != nullptr && controller->m_LayerCount > 0)
    {
        void* requests = allocator.Allocate(sizeof(statemachine::GotoStateInfo) * controller->m_LayerCount,
                                            alignof(statemachine::GotoStateInfo));
        // The raw block is zeroed so that no layer starts with a request made of leftover bytes. A
        // failed allocation is stored as null.
        if (requests != nullptr)
            std::memset(requests, 0, sizeof(statemachine::GotoStateInfo) * controller->m_LayerCount);
        dataSet.m_AvatarInput->m_GotoStateInfos = static_cast<statemachine::GotoStateInfo*>(requests);
    }
}

// Frees what hangs on the avatar structures before the structures themselves, and the avatar
// constant last. The allocator must be the one the set was built with.
void Animator::DestroyKinemarDataSet(KinemarDataSet& dataSet, memory::Allocator& allocator)
{
    DestroyAnimationSetMemory(dataSet.m_AnimationSetMemory, allocator);
    Bindings::DestroyAnimatorGenericBindings(dataSet.m_GenericBindingConstant, allocator);
    Bindings::DestroyAvatarBindingConstant(dataSet.m_AvatarBindingConstant, allocator);
    // Reached through the avatar workspace, so it has to go before that workspace is destroyed
    // further down.
    if (dataSet.m_AvatarWorkspace != nullptr)
        DestroyControllerWorkspace(dataSet.m_AvatarWorkspace->m_ControllerWorkspace, allocator);
    // The output frees its value array itself.
    DestroyAvatarOutput(dataSet.m_AvatarOutput, allocator);
    DestroyAvatarInput(dataSet.m_AvatarInput, allocator);
    // Only memory built in pieces has controller memory to free separately; a nonzero blob size
    // skips this step.
    if (dataSet.m_AvatarMemoryBlobSize == 0 && dataSet.m_AvatarMemory != nullptr)
        DestroyControllerMemory(dataSet.m_AvatarMemory->m_ControllerMemory.Get(), allocator);
    DestroyAvatarMemory(dataSet.m_AvatarMemory, allocator);
    DestroyAvatarWorkspace(dataSet.m_AvatarWorkspace, allocator);
    // Casting the const away is valid because the flag is set only for a constant the set created
    // itself.
    if (dataSet.m_OwnsAvatarConstant)
        DestroyAvatarConstant(const_cast<AvatarConstant*>(dataSet.m_AvatarConstant), allocator);
    // The set can be cleared again, as when Deactivate is followed by the destructor, so no freed
    // pointer may stay in it.
    dataSet.Reset();
}

void Animator::ClearObject()
{
    // Comes first, so listeners are told while the data set still exists.
    InvokeEvent(kAnimatorClearEvent);
    DestroyKinemarDataSet(m_EvaluationDataSet, m_Allocator);
    m_AnimationClips.clear();
    m_ControllerUserNode.Clear();
    m_AvatarUserNode.Clear();
    // The sampling set is dropped together with the evaluation set, so neither outlives a change
    // of avatar or controller.
    m_SamplingDataSet.Reset();
}

void Animator::AutoKinemarDataSet::Reset()
{
    // The binding objects must be unregistered before the allocator is released: this set is freed
    // as a whole, not piece by piece, and a registration left on a Transform would point into
    // freed memory.
    if (m_DataSet.m_GenericBindingConstant != nullptr)
        Bindings::UnregisterGenericBindingObjects(m_DataSet.m_GenericBindingConstant);
    if (m_DataSet.m_AvatarBindingConstant != nullptr)
        Bindings::UnregisterAvatarBindingObjects(m_DataSet.m_AvatarBindingConstant);
    // Releases everything at once; the Reset after it then drops the pointers into that memory.
    m_Allocator.Release();
    m_DataSet.Reset();
}

// ---- Avatar placement ----------------------------------------------------------------

void Animator::SetAvatarPosition(const Vector3f& position)
{
    // Changes only the stored placement and leaves the Transform alone. Without avatar memory the
    // call does nothing, as with rotation and scale.
    if (AvatarMemory* memory = m_EvaluationDataSet.m_AvatarMemory)
        memory->m_AvatarX.t = Float4(position, 0);
}

void Animator::SetAvatarRotation(const Quaternionf& rotation)
{
    if (AvatarMemory* memory = m_EvaluationDataSet.m_AvatarMemory)
        memory->m_AvatarX.q = math::float4(rotation.x, rotation.y, rotation.z, rotation.w);
}

void Animator::SetAvatarScale(const Vector3f& scale)
{
    if (AvatarMemory* memory = m_EvaluationDataSet.m_AvatarMemory)
        memory->m_AvatarX.s = Float4(scale, 1);
}

Vector3f Animator::GetAvatarPosition() const
{
    const AvatarMemory* memory = m_EvaluationDataSet.m_AvatarMemory;
    // Without avatar memory the position reads as the origin and, below, the rotation as identity,
    // so callers need no check of their own.
    if (memory == nullptr)
        return Vector3f(0, 0, 0);
    return Vector3f(memory->m_AvatarX.t.x, memory->m_AvatarX.t.y, memory->m_AvatarX.t.z);
}

Quaternionf Animator::GetAvatarRotation() const
{
    const AvatarMemory* memory = m_EvaluationDataSet.m_AvatarMemory;
    if (memory == nullptr)
        return Quaternionf(0, 0, 0, 1);
    // Normalizes a copy for the caller; the stored quaternion keeps the value it was given.
    const math::float4 q = math::normalize(memory->m_AvatarX.q);
    return Quaternionf(q.x, q.y, q.z, q.w);
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)
IMPLEMENT_CLASS_HAS_INIT(Animator)
