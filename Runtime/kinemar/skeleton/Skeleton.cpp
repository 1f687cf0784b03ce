/*
 * Creates, destroys, copies and matches skeletons, poses and masks, whose arrays hang off the
 * records by relative links. Creation either returns a complete record or frees what it took and
 * returns null; destruction needs the allocator that created the record. Nodes of two skeletons
 * are paired by the identifiers in m_ID, either directly during a pose copy or through index
 * arrays built beforehand, in which -1 marks a node without a partner.
 */
#include "Runtime/kinemar/skeleton/Skeleton.h"

#include "Runtime/kinemar/memory/LinkedArray.h"

namespace kinemar
{
namespace skeleton
{
namespace
{
// A negative count becomes 0; cast directly, -1 would ask for 4294967295 elements.
std::uint32_t CountOf(int count) { return count > 0 ? std::uint32_t(count) : 0u; }
} // namespace

Skeleton* CreateSkeleton(int nodeCount, int axesCount, memory::Allocator& alloc)
{
    Skeleton* skeleton = alloc.Construct<Skeleton>();
    if (skeleton == nullptr)
        return nullptr;
    // The identifiers share the node count; the builder fills them.
    std::uint32_t idCount = 0;
    // The chain stops at the first failure, leaving later links null as constructed, so
    // DestroySkeleton can clean up a partly built skeleton.
    if (!memory::AllocateLinkedArray(skeleton->m_Node, skeleton->m_Count, CountOf(nodeCount), alloc) ||
        !memory::AllocateLinkedArray(skeleton->m_ID, idCount, CountOf(nodeCount), alloc) ||
        !memory::AllocateLinkedArray(skeleton->m_AxesArray, skeleton->m_AxesCount, CountOf(axesCount), alloc))
    {
        DestroySkeleton(skeleton, alloc);
        return nullptr;
    }
    return skeleton;
}

SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& alloc)
{
    SkeletonPose* pose = alloc.Construct<SkeletonPose>();
    // A failed array allocation keeps nothing, so only the record itself is left to free.
    if (pose != nullptr && !memory::AllocateLinkedArray(pose->m_X, pose->m_Count, skeleton->m_Count, alloc))
    {
        alloc.Deallocate(pose);
        return nullptr;
    }
    return pose;
}

SkeletonMask* CreateSkeletonMask(std::uint32_t count, const SkeletonMaskElement* elements, memory::Allocator& alloc)
{
    SkeletonMask* mask = alloc.Construct<SkeletonMask>();
    if (mask != nullptr && !memory::CopyLinkedArray(mask->m_Data, mask->m_Count, elements, count, alloc))
    {
        alloc.Deallocate(mask);
        return nullptr;
    }
    return mask;
}

void DestroySkeleton(Skeleton* skeleton, memory::Allocator& alloc)
{
    if (skeleton == nullptr)
        return;
    // The arrays go first because their links are stored in the skeleton record.
    alloc.Deallocate(skeleton->m_Node.Get());
    alloc.Deallocate(skeleton->m_ID.Get());
    alloc.Deallocate(skeleton->m_AxesArray.Get());
    alloc.Deallocate(skeleton);
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& alloc)
{
    if (pose == nullptr)
        return;
    alloc.Deallocate(pose->m_X.Get());
    alloc.Deallocate(pose);
}

void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& alloc)
{
    if (mask == nullptr)
        return;
    alloc.Deallocate(mask->m_Data.Get());
    alloc.Deallocate(mask);
}

void SkeletonCopy(const Skeleton* source, Skeleton* destination)
{
    // The destination's arrays must already hold at least the source's counts: nothing is
    // allocated here, and its own counts are overwritten unchecked.
    destination->m_Count = source->m_Count;
    for (std::uint32_t i = 0; i < source->m_Count; ++i)
    {
        destination->m_Node[i] = source->m_Node[i];
        destination->m_ID[i] = source->m_ID[i];
    }
    destination->m_AxesCount = source->m_AxesCount;
    for (std::uint32_t i = 0; i < source->m_AxesCount; ++i)
        destination->m_AxesArray[i] = source->m_AxesArray[i];
}

void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination)
{
    const std::uint32_t count = source->m_Count < destination->m_Count ? source->m_Count : destination->m_Count;
    const math::xform* from = source->m_X.Get();
    math::xform* to = destination->m_X.Get();
    for (std::uint32_t i = 0; i < count; ++i)
        to[i] = from[i];
}

// Scatters source transform i to destination slot index[i]. Neither count nor the slots are
// checked, so an index array containing -1 must not be passed.
void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination, std::uint32_t count,
                      const std::int32_t* index)
{
    const math::xform* from = source->m_X.Get();
    math::xform* to = destination->m_X.Get();
    for (std::uint32_t i = 0; i < count; ++i)
        to[index[i]] = from[i];
}

// Destination nodes whose identifier the source lacks keep their transforms. Each source node
// costs a linear search of the destination skeleton.
void SkeletonPoseCopy(const Skeleton* sourceSkeleton, const SkeletonPose* source, const Skeleton* destinationSkeleton,
                      SkeletonPose* destination)
{
    for (std::uint32_t i = 0; i < sourceSkeleton->m_Count; ++i)
    {
        const int j = SkeletonFindNode(destinationSkeleton, sourceSkeleton->m_ID[i]);
        if (j != -1)
            destination->m_X[j] = source->m_X[i];
    }
}

// With duplicate identifiers the lowest node index wins.
int SkeletonFindNode(const Skeleton* skeleton, std::uint32_t id)
{
    const std::uint32_t* ids = skeleton->m_ID.Get();
    for (std::uint32_t i = 0; i < skeleton->m_Count; ++i)
        if (ids[i] == id)
            return int(i);
    return -1;
}

void SkeletonBuildIndexArray(std::int32_t* out, const Skeleton* source, const Skeleton* destination)
{
    for (std::uint32_t i = 0; i < source->m_Count; ++i)
        out[i] = SkeletonFindNode(destination, source->m_ID[i]);
}

// Inverts an index array built from source to destination. With three destination nodes, index {1,
// -1, 0} gives out {2, 0, -1}; if two source nodes share a destination, the later one wins.
void SkeletonBuildReverseIndexArray(std::int32_t* out, const std::int32_t* index, const Skeleton* source,
                                    const Skeleton* destination)
{
    for (std::uint32_t j = 0; j < destination->m_Count; ++j)
        out[j] = -1;
    for (std::uint32_t i = 0; i < source->m_Count; ++i)
        if (index[i] != -1)
            out[index[i]] = std::int32_t(i);
}

// Marks node and its ancestors up to and including stop. With parents {-1, 0, 1, 1}, node 3 and
// stop 1 flag nodes 3 and 1; a stop that is not on the path lets the walk run through the root.
void SkeletonPoseSetDirty(const Skeleton* skeleton, std::uint32_t* flags, int node, int stop, std::uint32_t bits)
{
    const Node* nodes = skeleton->m_Node.Get();
    for (int n = node; n != -1; n = nodes[n].m_ParentId)
    {
        flags[n] |= bits;
        if (n == stop)
            return;
    }
}
} // namespace skeleton
} // namespace kinemar
