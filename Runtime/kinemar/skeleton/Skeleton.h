#pragma once
// Skeletons (a node array in which every parent precedes its children, node
// identifiers and joint axes), poses (one xform per node, local or global as
// each operation says) and masks (weights by node identifier).
#include <cstdint>
#include "Runtime/kinemar/KinemarTransfer.h"
#include "Runtime/kinemar/math/axes.h"
#include "Runtime/kinemar/math/xform.h"
#include "Runtime/kinemar/memory/Allocator.h"
#include "Runtime/kinemar/memory/OffsetPtr.h"

namespace kinemar
{
namespace skeleton
{
struct Node
{
    KINEMAR_DECLARE_TRANSFER(Node)

    std::int32_t m_ParentId = -1; // below the node's own index; -1 for a root
    std::int32_t m_AxesId = -1;   // into m_AxesArray; -1 without axes
};
static_assert(sizeof(Node) == 8 && alignof(Node) == 4, "the blob layout of a node");

struct Skeleton
{
    KINEMAR_DECLARE_TRANSFER(Skeleton)

    std::uint32_t m_Count = 0; // of both m_Node and m_ID
    OffsetPtr<Node> m_Node;
    OffsetPtr<std::uint32_t> m_ID; // the CRC-32 key of each node's path
    std::uint32_t m_AxesCount = 0;
    OffsetPtr<math::Axes> m_AxesArray;
};
static_assert(sizeof(Skeleton) == 32 && alignof(Skeleton) == 4, "the blob layout of a skeleton");

struct alignas(16) SkeletonPose
{
    KINEMAR_DECLARE_TRANSFER(SkeletonPose)

    std::uint32_t m_Count = 0;
    OffsetPtr<math::xform> m_X;
};
static_assert(sizeof(SkeletonPose) == 16 && alignof(SkeletonPose) == 16, "the blob layout of a pose");

struct SkeletonMaskElement
{
    KINEMAR_DECLARE_TRANSFER(SkeletonMaskElement)

    std::uint32_t m_PathHash = 0;
    float m_Weight = 0; // above 0: the node is inside the mask
};
static_assert(sizeof(SkeletonMaskElement) == 8 && alignof(SkeletonMaskElement) == 4, "the blob layout of a mask element");

struct SkeletonMask
{
    KINEMAR_DECLARE_TRANSFER(SkeletonMask)

    std::uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;
};
static_assert(sizeof(SkeletonMask) == 12 && alignof(SkeletonMask) == 4, "the blob layout of a mask");

template<class TransferFunction>
void Node::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ParentId, "m_ParentId");
    transfer.Transfer(m_AxesId, "m_AxesId");
}

template<class TransferFunction>
void Skeleton::Transfer(TransferFunction& transfer)
{
    // m_Node and m_ID share m_Count: streams store it before each array. A
    // reader keeps the smaller of the two stored counts, so that neither
    // array is indexed past what it holds.
    KINEMAR_TRANSFER_BLOB_COUNT(m_Count)
    std::uint32_t nodeCount = m_Count;
    OffsetPtrArrayTransfer<Node> nodes{m_Node, nodeCount};
    transfer.Transfer(nodes, "m_Node");
    std::uint32_t idCount = m_Count;
    OffsetPtrArrayTransfer<std::uint32_t> ids{m_ID, idCount};
    transfer.Transfer(ids, "m_ID");
    m_Count = nodeCount < idCount ? nodeCount : idCount;
    KINEMAR_TRANSFER_BLOB_COUNT(m_AxesCount)
    OffsetPtrArrayTransfer<math::Axes> axes{m_AxesArray, m_AxesCount};
    transfer.Transfer(axes, "m_AxesArray");
}

template<class TransferFunction>
void SkeletonPose::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_Count)
    OffsetPtrArrayTransfer<math::xform> x{m_X, m_Count};
    transfer.Transfer(x, "m_X");
}

template<class TransferFunction>
void SkeletonMaskElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PathHash, "m_PathHash");
    transfer.Transfer(m_Weight, "m_Weight");
}

template<class TransferFunction>
void SkeletonMask::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_Count)
    OffsetPtrArrayTransfer<SkeletonMaskElement> data{m_Data, m_Count};
    transfer.Transfer(data, "m_Data");
}

// Creation and destruction. A creation whose allocator fails frees what it
// took and returns null. A count of 0 leaves that array null.
Skeleton* CreateSkeleton(int nodeCount, int axesCount, memory::Allocator& alloc);
SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& alloc);
SkeletonMask* CreateSkeletonMask(std::uint32_t count, const SkeletonMaskElement* elements, memory::Allocator& alloc);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& alloc);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& alloc);
void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& alloc);

// Copies nodes, identifiers and axes into the destination's arrays, which
// must be at least as large.
void SkeletonCopy(const Skeleton* source, Skeleton* destination);
// The common prefix of the two poses.
void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination);
// destination[index[i]] := source[i] for i below count.
void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination, std::uint32_t count,
                      const std::int32_t* index);
// Each source node's xform to the first destination node of the same
// identifier; unmatched destination nodes keep theirs.
void SkeletonPoseCopy(const Skeleton* sourceSkeleton, const SkeletonPose* source, const Skeleton* destinationSkeleton,
                      SkeletonPose* destination);

// The first node with that identifier, -1 when none.
int SkeletonFindNode(const Skeleton* skeleton, std::uint32_t id);
// out[i]: the first destination node with source node i's identifier, or -1.
void SkeletonBuildIndexArray(std::int32_t* out, const Skeleton* source, const Skeleton* destination);
// out[j]: the last source node whose index entry is j, or -1.
void SkeletonBuildReverseIndexArray(std::int32_t* out, const std::int32_t* index, const Skeleton* source,
                                    const Skeleton* destination);
// ORs bits into the flags of the node and its ancestors, up to and including
// the stop node (or the root when the stop node is not an ancestor).
void SkeletonPoseSetDirty(const Skeleton* skeleton, std::uint32_t* flags, int node, int stop, std::uint32_t bits);

// Local and global conversions, whole or along the chain from the stop node
// (or the root) to the node; input and output may be the same pose. The
// chain local-to-global form needs the global of the stop node's parent.
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int node,
                               int stop);
void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local);
void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int node,
                              int stop);
// The same on rotations only; translations and scales of the output stay.
void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int node,
                                int stop);
void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local);
void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int node,
                               int stop);

// The axes of a node, null when it has none.
inline math::Axes* SkeletonNodeAxes(Skeleton* skeleton, int node)
{
    const std::int32_t id = skeleton->m_Node[node].m_AxesId;
    return id >= 0 ? skeleton->m_AxesArray.Get() + id : nullptr;
}
inline const math::Axes* SkeletonNodeAxes(const Skeleton* skeleton, int node)
{
    return SkeletonNodeAxes(const_cast<Skeleton*>(skeleton), node);
}
} // namespace skeleton
} // namespace kinemar
