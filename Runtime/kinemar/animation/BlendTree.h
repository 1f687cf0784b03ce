#pragma once
// Blend trees: a state's motion. Leaves are clips; inner nodes weight their
// children from one (1D) or two (2D) float parameters. Evaluation turns the
// parameter values into weighted leaf records and the weighted duration of
// the mix. Trees are built once and shared; workspaces and outputs belong to
// one instance and are sized when it is made, so evaluation allocates nothing.
//
// Node 0 is the root and every parent precedes its children. The freeform 2D
// types carry tables precomputed at creation: per ordered pair (i, j) at
// i + j * n a plane vector and an inverse magnitude, and per child the
// neighbours that can bound its weight.
#include <cstdint>
#include <vector>
#include "Runtime/Math/Vector2.h"
#include "Runtime/kinemar/generic/ValueArray.h"

namespace kinemar
{
namespace animation
{
struct AnimationSet;

enum BlendTreeType
{
    kBlend1D = 0,
    kBlendSimpleDirectional2D = 1,
    kBlendFreeformDirectional2D = 2,
    kBlendFreeformCartesian2D = 3
};

const std::uint32_t kNoBlendTreeKey = 0xFFFFFFFFu;

// Stored under the type name of the 2D data (the name the stored trees carry).
struct Blend1dDataConstant
{
    KINEMAR_DECLARE_TRANSFER(Blend2dDataConstant)

    std::uint32_t m_ChildCount = 0;
    OffsetPtr<float> m_ChildThresholdArray; // ascending
};
static_assert(sizeof(Blend1dDataConstant) == 12 && alignof(Blend1dDataConstant) == 4, "blob layout");

struct MotionNeighborList
{
    KINEMAR_DECLARE_TRANSFER(MotionNeighborList)

    std::uint32_t m_Count = 0;
    OffsetPtr<std::uint32_t> m_NeighborArray;
};
static_assert(sizeof(MotionNeighborList) == 12 && alignof(MotionNeighborList) == 4, "blob layout");

struct Blend2dDataConstant
{
    KINEMAR_DECLARE_TRANSFER(Blend2dDataConstant)

    std::uint32_t m_ChildCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    std::uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    std::uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    std::uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    std::uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;
};
static_assert(sizeof(Blend2dDataConstant) == 60 && alignof(Blend2dDataConstant) == 4, "blob layout");

struct BlendTreeNodeConstant
{
    KINEMAR_DECLARE_TRANSFER(BlendTreeNodeConstant)
    // Version-1 nodes kept their thresholds in the node itself.
    template<class TransferFunction>
    void Transfer_4_0_BackwardsCompatibility(TransferFunction& transfer);

    std::uint32_t m_BlendType = kBlend1D;
    std::uint32_t m_BlendEventID = kNoBlendTreeKey;
    std::uint32_t m_BlendEventYID = kNoBlendTreeKey;
    std::uint32_t m_ChildCount = 0;
    OffsetPtr<std::uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    std::uint32_t m_ClipID = kNoBlendTreeKey; // a leaf exactly when not -1
    std::uint32_t m_ClipIndex = kNoBlendTreeKey;
    float m_Duration = 0;                     // a leaf's time scale; negative plays backwards
    float m_CycleOffset = 0;
    bool m_Mirror = false;

    bool IsLeaf() const { return m_ClipID != kNoBlendTreeKey; }
};
static_assert(sizeof(BlendTreeNodeConstant) == 60 && alignof(BlendTreeNodeConstant) == 4, "blob layout");

struct BlendTreeConstant
{
    KINEMAR_DECLARE_TRANSFER(BlendTreeConstant)

    std::uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
};
static_assert(sizeof(BlendTreeConstant) == 12 && alignof(BlendTreeConstant) == 4, "blob layout");

template<class TransferFunction>
void Blend1dDataConstant::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_ChildCount)
    OffsetPtrArrayTransfer<float> thresholds{m_ChildThresholdArray, m_ChildCount};
    transfer.Transfer(thresholds, "m_ChildThresholdArray");
}

template<class TransferFunction>
void MotionNeighborList::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_Count)
    OffsetPtrArrayTransfer<std::uint32_t> neighbors{m_NeighborArray, m_Count};
    transfer.Transfer(neighbors, "m_NeighborArray");
}

template<class TransferFunction>
void Blend2dDataConstant::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_ChildCount)
    OffsetPtrArrayTransfer<Vector2f> positions{m_ChildPositionArray, m_ChildCount};
    transfer.Transfer(positions, "m_ChildPositionArray");
    KINEMAR_TRANSFER_BLOB_COUNT(m_ChildMagnitudeCount)
    OffsetPtrArrayTransfer<float> magnitudes{m_ChildMagnitudeArray, m_ChildMagnitudeCount};
    transfer.Transfer(magnitudes, "m_ChildMagnitudeArray");
    KINEMAR_TRANSFER_BLOB_COUNT(m_ChildPairVectorCount)
    OffsetPtrArrayTransfer<Vector2f> pairVectors{m_ChildPairVectorArray, m_ChildPairVectorCount};
    transfer.Transfer(pairVectors, "m_ChildPairVectorArray");
    KINEMAR_TRANSFER_BLOB_COUNT(m_ChildPairAvgMagInvCount)
    OffsetPtrArrayTransfer<float> pairMagnitudes{m_ChildPairAvgMagInvArray, m_ChildPairAvgMagInvCount};
    transfer.Transfer(pairMagnitudes, "m_ChildPairAvgMagInvArray");
    KINEMAR_TRANSFER_BLOB_COUNT(m_ChildNeighborListCount)
    OffsetPtrArrayTransfer<MotionNeighborList> neighbors{m_ChildNeighborListArray, m_ChildNeighborListCount};
    transfer.Transfer(neighbors, "m_ChildNeighborListArray");
}

template<class TransferFunction>
void BlendTreeNodeConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BlendType, "m_BlendType");
    transfer.Transfer(m_BlendEventID, "m_BlendEventID");
    transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
    KINEMAR_TRANSFER_BLOB_COUNT(m_ChildCount)
    OffsetPtrArrayTransfer<std::uint32_t> children{m_ChildIndices, m_ChildCount};
    transfer.Transfer(children, "m_ChildIndices");
    transfer.Transfer(m_Blend1dData, "m_Blend1dData");
    transfer.Transfer(m_Blend2dData, "m_Blend2dData");
    transfer.Transfer(m_ClipID, "m_ClipID");
    transfer.Transfer(m_ClipIndex, "m_ClipIndex");
    transfer.Transfer(m_Duration, "m_Duration");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
    if constexpr (TransferFunction::IsSafeBinaryRead())
        Transfer_4_0_BackwardsCompatibility(transfer);
}

template<class TransferFunction>
void BlendTreeNodeConstant::Transfer_4_0_BackwardsCompatibility(TransferFunction& transfer)
{
    if (!transfer.IsOldVersion(1))
        return;
    if (m_Blend1dData.IsNull())
    {
        memory::Allocator* alloc = static_cast<memory::Allocator*>(const_cast<void*>(transfer.GetUserData()));
        Blend1dDataConstant* data = alloc != nullptr ? alloc->Construct<Blend1dDataConstant>() : nullptr;
        if (data == nullptr || !m_Blend1dData.Set(data))
            return;
    }
    Blend1dDataConstant& data = *m_Blend1dData;
    OffsetPtrArrayTransfer<float> thresholds{data.m_ChildThresholdArray, data.m_ChildCount};
    transfer.Transfer(thresholds, "m_ChildThresholdArray");
}

template<class TransferFunction>
void BlendTreeConstant::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_NodeCount)
    OffsetPtrArrayTransfer<OffsetPtr<BlendTreeNodeConstant>> nodes{m_NodeArray, m_NodeCount};
    transfer.Transfer(nodes, "m_NodeArray");
}

// Set by the caller before each evaluation.
struct BlendTreeInput
{
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    const ValueArray* m_Values = nullptr;
};

struct BlendTreeLeafOutput
{
    float m_Weight = 0;
    std::uint32_t m_ID = 0; // the leaf's clip key; -1 past the last record written
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
};

struct BlendTreeOutput
{
    BlendTreeLeafOutput* m_OutputBlendArray = nullptr;
    std::uint32_t m_MaxBlendCount = 0; // capacity of the array
    float m_Duration = 0;              // weighted duration of the mix
};

// Scratch for trees of up to the node count it was made for.
struct BlendTreeWorkspace
{
    float* m_NodeWeightArray = nullptr;
    float* m_ChildWeightArray = nullptr;
    std::int32_t* m_ChildNeighborArray = nullptr;
    Vector2f* m_ChildOffsetArray = nullptr;
};

// --- constants ---------------------------------------------------------------
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(std::uint32_t parameterKey, std::uint32_t childCount,
                                                   const std::uint32_t* childIndices, const float* thresholds,
                                                   memory::Allocator& alloc);
// Types 1 to 3; the freeform types get their tables precomputed.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(std::uint32_t xKey, std::uint32_t yKey, std::uint32_t blendType,
                                                   std::uint32_t childCount, const std::uint32_t* childIndices,
                                                   const Vector2f* positions, memory::Allocator& alloc);
// A leaf.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(std::uint32_t clipKey, float timeScale, bool mirror,
                                                   float cycleOffset, memory::Allocator& alloc);
void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, memory::Allocator& alloc);
BlendTreeConstant* CreateBlendTreeConstant(BlendTreeNodeConstant* const* nodes, std::uint32_t count,
                                           memory::Allocator& alloc);
// One leaf of time scale 1.
BlendTreeConstant* CreateBlendTreeConstant(std::uint32_t clipKey, memory::Allocator& alloc);
// Destroys every node too.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& alloc);

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& alloc);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& alloc);
BlendTreeOutput* CreateBlendTreeOutput(std::uint32_t maxBlendCount, memory::Allocator& alloc);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& alloc);
BlendTreeWorkspace* CreateBlendTreeWorkspace(std::uint32_t nodeCount, memory::Allocator& alloc);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& alloc);

// --- evaluation ----------------------------------------------------------------
// The leaves' clip slots start at firstClipSlot and count every leaf in node
// order, weighted or not. Never writes more records than the output holds.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet* set, std::uint32_t firstClipSlot);
// The weight pass; the number of leaf records written.
std::uint32_t ComputeBlends(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                            BlendTreeWorkspace& workspace, const AnimationSet* set, std::uint32_t firstClipSlot);

// Child weights of an inner node at the parameter (x, y); false, writing
// nothing, when the node's data do not fit its children.
bool GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights, float x,
                float y);
void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x);
float WeightForIndex(const float* thresholds, std::uint32_t count, std::uint32_t child, float x);
// With findNeighbours, each child's bounding neighbour (or -1) goes to
// neighbours instead of weights being computed (freeform types).
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, std::int32_t* neighbours,
                                 Vector2f* offsets, float x, float y, bool findNeighbours = false);
void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, std::int32_t* neighbours,
                                   Vector2f* offsets, float x, float y, bool findNeighbours = false);
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, std::int32_t* neighbours,
                                 Vector2f* offsets, float x, float y, bool findNeighbours = false);
// One pair's bound for child i against partner j (offsets already filled).
float GetWeightFreeformDirectional(const Blend2dDataConstant& data, const Vector2f* offsets, std::uint32_t i,
                                   std::uint32_t j, const Vector2f& parameter);
// Pair tables, magnitudes and neighbour lists of a freeform node.
bool PrecomputeFreeform(std::uint32_t blendType, Blend2dDataConstant& data, memory::Allocator& alloc);

// --- queries ---------------------------------------------------------------------
std::uint32_t GetLeafCount(const BlendTreeConstant& tree);
void FillLeafIDArray(const BlendTreeConstant& tree, std::uint32_t* out);
// The most leaf records one evaluation can write (0 for an empty tree).
std::uint32_t GetMaxBlendCount(const BlendTreeConstant& tree);
// Appends, without duplicates, the parameter keys the tree reads.
void GetAllBlendValue(const BlendTreeConstant& tree, std::vector<std::uint32_t>& keys);
// False when a 1D node's thresholds descend anywhere: such a node weights
// more children than GetMaxBlendCount allows, and stored controllers with one
// are refused.
bool BlendTreeThresholdsAscend(const BlendTreeConstant& tree);
} // namespace animation
} // namespace kinemar
