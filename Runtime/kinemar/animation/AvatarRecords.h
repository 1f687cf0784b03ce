#pragma once
// The records of one animated instance, sized once from the constants so
// that evaluation never allocates:
//   memory (AvatarMemory, ControllerMemory): carried from frame to frame;
//       relocatable (values and OffsetPtr links only), so the owner can copy
//       an instance's memory as one blob and evaluate on from the copy;
//   input, output and scratch (AvatarInput, AvatarOutput, AvatarWorkspace,
//       ControllerWorkspace, the slot form of BlendingState): plain pointers.
// Every Create takes the allocator that the matching Destroy must be given;
// every Destroy ignores null. The owner attaches the controller memory and
// workspace to the avatar's and destroys each record on its own.
#include <cstdint>
#include "Runtime/kinemar/animation/AnimationSet.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/animation/MotionOutput.h"

namespace kinemar
{
namespace animation
{
template<bool kSlots>
struct BlendingState;

// One blending slot, relocatable: the layer result of one layer evaluation,
// and per layer the snapshot that an interrupted transition blends from.
template<>
struct BlendingState<false>
{
    KINEMAR_DECLARE_TRANSFER(BlendingState)

    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending;
    OffsetPtr<human::HumanPose> m_HumanPoseBlending;
    float m_BlendFactor = 0;
};
static_assert(sizeof(BlendingState<false>) == 36 && alignof(BlendingState<false>) == 4,
              "the blob layout of a blending slot");

// The slots of one layer evaluation; owns its arrays and what they point to.
template<>
struct BlendingState<true>
{
    ValueArray** m_DynamicValuesBlending = nullptr;
    MotionOutput** m_MotionBlending = nullptr;        // with motion or a human pose
    human::HumanPose** m_HumanPoseBlending = nullptr; // with a human pose
    float* m_BlendFactor = nullptr;
    std::uint32_t m_Size = 0;
};

// A clip evaluated this frame, for the owner's event firing.
struct BlendingClip
{
    std::int32_t m_ClipIndex = -1;
    std::int32_t m_LayerIndex = -1;
    float m_Weight = 0;
    float m_PrevTime = 0;
    float m_Time = 0;
    bool m_Reverse = false;
};

struct ControllerMemory
{
    KINEMAR_DECLARE_TRANSFER(ControllerMemory)

    std::uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<statemachine::StateMachineMemory>> m_StateMachineMemory;
    std::uint32_t m_LayerCount = 0; // of both per-layer arrays
    OffsetPtr<BlendingState<false>> m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values; // the parameters
};
static_assert(sizeof(ControllerMemory) == 40 && alignof(ControllerMemory) == 4,
              "the blob layout of a controller memory");

struct AvatarMemory
{
    KINEMAR_DECLARE_TRANSFER(AvatarMemory)

    OffsetPtr<ControllerMemory> m_ControllerMemory;
    math::xform m_AvatarX;    // integrated root motion
    math::xform m_LeftFootX;  // feet of the last evaluation: what stabilisation plants
    math::xform m_RightFootX;
    math::float4 m_Pivot;
    float m_PivotWeight = 0.5f; // 0 pivot on the left foot, 1 on the right
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};
static_assert(sizeof(AvatarMemory) == 192 && alignof(AvatarMemory) == 16, "the blob layout of an avatar memory");

struct AvatarInput
{
    statemachine::GotoStateInfo* m_GotoStateInfos = nullptr; // owned, one per layer
    float m_DeltaTime = 0;
    std::int32_t m_TargetIndex = -1; // match target: 0 root, 1 body, 2-5 goals
    float m_TargetTime = 1;
    float m_FeetPivotActive = 1;
    bool m_StabilizeFeet = false;
    bool m_LayersAffectMassCenter = false;
};

struct ControllerWorkspace;

struct AvatarWorkspace
{
    skeleton::SkeletonPose* m_HumanSkeletonPoseA = nullptr; // local: retarget result, IK input and output
    skeleton::SkeletonPose* m_HumanSkeletonPoseB = nullptr; // global during IK, working copy at the end
    skeleton::SkeletonPose* m_HumanSkeletonPoseC = nullptr; // solver scratch
    skeleton::SkeletonPose* m_RootMotionPoseLocal = nullptr;
    skeleton::SkeletonPose* m_RootMotionPoseGlobal = nullptr;
    human::HumanPose* m_AdditiveReferencePose = nullptr;
    ControllerWorkspace* m_ControllerWorkspace = nullptr; // attached by the owner
    math::xform m_NextAvatarX;
    float m_LeftFootSpeedT = 0;
    float m_LeftFootSpeedQ = 0;
    float m_RightFootSpeedT = 0;
    float m_RightFootSpeedQ = 0;
    bool m_IKOnFeet = false;
};

struct AvatarOutput
{
    ValueArray* m_DynamicValuesOutput = nullptr; // created by the owner with the controller
    skeleton::SkeletonPose* m_SkeletonPoseOutput = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    human::HumanPose* m_HumanPoseBaseOutput = nullptr; // layers whose body mask holds the root
    human::HumanPose* m_HumanPoseOutput = nullptr;     // every layer; retarget and IK result
};

struct ControllerWorkspace
{
    statemachine::StateMachineWorkspace** m_StateMachineWorkspace = nullptr;
    statemachine::StateMachineOutput** m_StateMachineOutput = nullptr;
    std::uint32_t m_StateMachineCount = 0;
    float* m_MotionSetWeightArray = nullptr; // timing weights handed to the state machines
    BlendingState<true>* m_BlendingState = nullptr;
    BlendingState<false> m_LayerBlendingState; // the layer being evaluated; no mask
    std::uint32_t m_BlendingClipCount = 0;
    BlendingClip* m_BlendingClipArray = nullptr; // slots x layers
    ValueArray* m_ValuesStart = nullptr;
    ValueArray* m_ValuesStop = nullptr;
    ValueArrayMask* m_ClipMask = nullptr;      // written by the clip just evaluated
    ValueArrayMask* m_LayerMask = nullptr;     // written by the current layer
    ValueArrayMask* m_UnwrittenMask = nullptr; // written by no layer yet this frame
    bool* m_TriggerConsumedArray = nullptr;    // per bool-part entry of the parameters
    bool m_IKAndEndRequested = false;          // the owner's flags
    bool m_WriteRequested = false;
};

template<class TransferFunction>
void BlendingState<false>::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DynamicValuesBlending, "m_DynamicValuesBlending");
    transfer.Transfer(m_DynamicValuesBlendingMask, "m_DynamicValuesBlendingMask");
    transfer.Transfer(m_MotionBlending, "m_MotionBlending");
    transfer.Transfer(m_HumanPoseBlending, "m_HumanPoseBlending");
    transfer.Transfer(m_BlendFactor, "m_BlendFactor");
}

template<class TransferFunction>
void ControllerMemory::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_StateMachineCount)
    OffsetPtrArrayTransfer<OffsetPtr<statemachine::StateMachineMemory>> stateMachines{m_StateMachineMemory,
                                                                                     m_StateMachineCount};
    transfer.Transfer(stateMachines, "m_StateMachineMemory");
    KINEMAR_TRANSFER_BLOB_COUNT(m_LayerCount)
    OffsetPtrArrayTransfer<BlendingState<false>> snapshots{m_InteruptedTransitionsBlendingStateArray, m_LayerCount};
    transfer.Transfer(snapshots, "m_InteruptedTransitionsBlendingStateArray");
    OffsetPtrArrayTransfer<float> weights{m_LayerWeights, m_LayerCount};
    transfer.Transfer(weights, "m_LayerWeights");
    transfer.Transfer(m_Values, "m_Values");
}

template<class TransferFunction>
void AvatarMemory::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ControllerMemory, "m_ControllerMemory");
    transfer.Transfer(m_AvatarX, "m_AvatarX");
    transfer.Transfer(m_LeftFootX, "m_LeftFootX");
    transfer.Transfer(m_RightFootX, "m_RightFootX");
    transfer.Transfer(m_Pivot, "m_Pivot");
    transfer.Transfer(m_PivotWeight, "m_PivotWeight");
    transfer.Transfer(m_FirstEval, "m_FirstEval");
    transfer.Transfer(m_SkeletonPoseOutputReady, "m_SkeletonPoseOutputReady");
    transfer.Align();
}

// Null when the allocator gives nothing.
AvatarInput* CreateAvatarInput(const AvatarConstant* avatar, memory::Allocator& alloc);
// Frees the goto-state records too.
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& alloc);
// Identity xforms, pivot weight 0.5, first evaluation pending; null when the
// allocator gives nothing.
AvatarMemory* CreateAvatarMemory(const AvatarConstant* avatar, memory::Allocator& alloc);
// The block alone: the controller memory is destroyed on its own.
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& alloc);
// Humanoid with an avatar skeleton: three poses of the Human's skeleton and
// the additive reference pose. Generic with a root-motion chain: its local
// and global poses.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& alloc);
// Not the controller workspace.
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& alloc);
// A skeleton pose when the avatar skeleton has nodes and the avatar is
// humanoid or has no transform hierarchy; a motion output for humanoid and
// root-motion avatars; both human poses for a humanoid.
AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, bool hasTransformHierarchy, memory::Allocator& alloc);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& alloc);

// The parameters from their defaults, the layer weights from the layers'
// defaults, one snapshot slot per layer over the animated values and one
// state machine memory per state machine.
ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar,
                                         const AnimationSet* set, const ValueArrayConstant* values,
                                         memory::Allocator& alloc);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& alloc);
// n empty slots; the caller creates their objects.
BlendingState<true>* CreateBlendingState(std::uint32_t slotCount, bool keepMotion, bool keepHuman,
                                         memory::Allocator& alloc);
// Destroys the slots' objects too.
void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& alloc);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar,
                                               const AnimationSet* set, const ValueArrayConstant* values,
                                               memory::Allocator& alloc);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& alloc);
} // namespace animation
} // namespace kinemar
