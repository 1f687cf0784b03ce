#pragma once
// The controller constant: its layers (each plays one motion set of one state
// machine, with a body mask, a transform mask, a blending mode and a default
// weight), its state machines and its parameters with their defaults. Shared
// and read-only while evaluating; relocatable.
#include <cstdint>
#include "Runtime/kinemar/human/HumanPose.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

namespace kinemar
{
namespace animation
{
const std::uint32_t kNoStateMachine = 0xFFFFFFFFu;

enum LayerBlendingMode
{
    kLayerBlendingOverride = 0,
    kLayerBlendingAdditive = 1
};

// The stored form of a layer's body mask: a record of its two words.
struct StoredHumanPoseMask
{
    KINEMAR_DECLARE_TRANSFER(HumanPoseMask)

    human::HumanPoseMask* mask;
};

template<class TransferFunction>
void StoredHumanPoseMask::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(mask->word[0], "word0");
    transfer.Transfer(mask->word[1], "word1");
}

struct LayerConstant
{
    KINEMAR_DECLARE_TRANSFER(LayerConstant)

    std::uint32_t m_StateMachineIndex = kNoStateMachine;
    // 0: the layer that owns the state machine; others are synchronised layers.
    std::uint32_t m_StateMachineMotionSetIndex = 0;
    human::HumanPoseMask m_BodyMask;
    OffsetPtr<skeleton::SkeletonMask> m_SkeletonMask;
    std::uint32_t m_Binding = 0; // the owner's identifier of the layer
    std::int32_t m_LayerBlendingMode = kLayerBlendingOverride;
    float m_DefaultWeight = 0;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    bool IsAdditive() const { return m_LayerBlendingMode == kLayerBlendingAdditive; }
};
static_assert(sizeof(LayerConstant) == 40 && alignof(LayerConstant) == 4, "the blob layout of a layer");

struct ControllerConstant
{
    KINEMAR_DECLARE_TRANSFER(ControllerConstant)

    // Registers the old stored names "m_HumanLayerCount" and
    // "m_HumanLayerArray"; defined with the serializer's rename table.
    static void InitializeClass();

    std::uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    std::uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<statemachine::StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values; // the parameters
    OffsetPtr<ValueArray> m_DefaultValues;
};
static_assert(sizeof(ControllerConstant) == 40 && alignof(ControllerConstant) == 4,
              "the blob layout of a controller constant");

template<class TransferFunction>
void LayerConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
    StoredHumanPoseMask bodyMask{&m_BodyMask};
    transfer.Transfer(bodyMask, "m_BodyMask");
    transfer.Transfer(m_SkeletonMask, "m_SkeletonMask");
    transfer.Transfer(m_Binding, "m_Binding");
    transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(m_IKPass, "m_IKPass");
    transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    transfer.Align();
}

template<class TransferFunction>
void ControllerConstant::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_LayerCount)
    OffsetPtrArrayTransfer<OffsetPtr<LayerConstant>> layers{m_LayerArray, m_LayerCount};
    transfer.Transfer(layers, "m_LayerArray");
    KINEMAR_TRANSFER_BLOB_COUNT(m_StateMachineCount)
    OffsetPtrArrayTransfer<OffsetPtr<statemachine::StateMachineConstant>> stateMachines{m_StateMachineArray,
                                                                                       m_StateMachineCount};
    transfer.Transfer(stateMachines, "m_StateMachineArray");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_DefaultValues, "m_DefaultValues");
}

// A layer of that state machine (-1 none) and motion set: empty body mask, no
// transform mask, override, IK pass on; m_Binding and m_DefaultWeight are the
// caller's to set (they start at 0).
LayerConstant* CreateLayerConstant(std::uint32_t stateMachineIndex, std::uint32_t motionSetIndex,
                                   memory::Allocator& alloc);
// Not the transform mask.
void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& alloc);

// Links the layers, state machines, parameter constant and defaults (which
// stay the caller's), and writes every state leaf's clip-table offset into
// the state machines: one running total over the layers in order, so layers
// that share a state machine with different motion sets get disjoint ranges.
// Writes shared constants: call only while no evaluation pass runs.
ControllerConstant* CreateControllerConstant(std::uint32_t layerCount, LayerConstant* const* layers,
                                             std::uint32_t stateMachineCount,
                                             statemachine::StateMachineConstant* const* stateMachines,
                                             ValueArrayConstant* values, ValueArray* defaultValues,
                                             memory::Allocator& alloc);
// Frees the two link arrays and the record; null is ignored.
void DestroyControllerConstant(ControllerConstant* controller, memory::Allocator& alloc);

// The layer's state machine, null for -1 or an index out of range.
const statemachine::StateMachineConstant* GetLayerStateMachine(const ControllerConstant& controller,
                                                               const LayerConstant& layer);

// Evaluation passes in flight, process-wide: CreateControllerConstant asserts
// that none is, since it writes constants that jobs read.
void BeginEvaluationPass();
void EndEvaluationPass();
bool IsEvaluationPassActive();
} // namespace animation
} // namespace kinemar
