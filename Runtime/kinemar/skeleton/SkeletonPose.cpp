// Local and global pose conversions. Each walk visits every parent before it
// is read as a parent and after it is read as a child, so input and output
// may be one pose.
#include "Runtime/kinemar/skeleton/Skeleton.h"

namespace kinemar
{
namespace skeleton
{
namespace
{
// What one step of a walk writes: out[i] from in[i] and the parent's xform
// (out[parent] towards global, in[parent] towards local).
struct ToGlobal
{
    static void Root(const math::xform& in, math::xform& out) { out = in; }
    static void Child(const math::xform& parent, const math::xform& in, math::xform& out)
    {
        out = math::xformMul(parent, in);
    }
};

struct ToGlobalQ
{
    static void Root(const math::xform& in, math::xform& out) { out.q = in.q; }
    static void Child(const math::xform& parent, const math::xform& in, math::xform& out)
    {
        out.q = math::normalize(math::quatMul(parent.q, in.q));
    }
};

struct ToLocal
{
    static void Root(const math::xform& in, math::xform& out) { out = in; }
    static void Child(const math::xform& parent, const math::xform& in, math::xform& out)
    {
        out = math::xformInvMul(parent, in);
    }
};

struct ToLocalQ
{
    static void Root(const math::xform& in, math::xform& out) { out.q = in.q; }
    static void Child(const math::xform& parent, const math::xform& in, math::xform& out)
    {
        out.q = math::normalize(math::quatMul(math::quatConj(parent.q), in.q));
    }
};

template<class Step>
void WholeToGlobal(const Skeleton* skeleton, const SkeletonPose* localPose, SkeletonPose* globalPose)
{
    const Node* nodes = skeleton->m_Node.Get();
    const math::xform* local = localPose->m_X.Get();
    math::xform* global = globalPose->m_X.Get();
    // A node other than 0 may be a root too: it starts a tree of its own.
    for (std::uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        const std::int32_t parent = nodes[i].m_ParentId;
        if (parent < 0)
            Step::Root(local[i], global[i]);
        else
            Step::Child(global[parent], local[i], global[i]);
    }
}

template<class Step>
void WholeToLocal(const Skeleton* skeleton, const SkeletonPose* globalPose, SkeletonPose* localPose)
{
    const Node* nodes = skeleton->m_Node.Get();
    const math::xform* global = globalPose->m_X.Get();
    math::xform* local = localPose->m_X.Get();
    for (std::uint32_t i = skeleton->m_Count; i-- > 0;)
    {
        const std::int32_t parent = nodes[i].m_ParentId;
        if (parent < 0)
            Step::Root(global[i], local[i]);
        else
            Step::Child(global[parent], global[i], local[i]);
    }
}

// Root-most node first. The path is gathered a segment at a time, so a chain
// of any depth needs no allocation and only depth / kSegment nested calls.
template<class Step>
void ChainToGlobal(const Node* nodes, const math::xform* local, math::xform* global, int node, int stop)
{
    const int kSegment = 32;
    int path[kSegment];
    int count = 0;
    for (int n = node;; n = nodes[n].m_ParentId)
    {
        path[count++] = n;
        const int parent = nodes[n].m_ParentId;
        if (parent < 0 || n == stop)
            break;
        if (count == kSegment)
        {
            ChainToGlobal<Step>(nodes, local, global, parent, stop);
            break;
        }
    }
    while (count-- > 0)
    {
        const int n = path[count];
        const int parent = nodes[n].m_ParentId;
        if (parent < 0)
            Step::Root(local[n], global[n]);
        else
            Step::Child(global[parent], local[n], global[n]);
    }
}

// Child first: each parent's global is read before it is converted.
template<class Step>
void ChainToLocal(const Node* nodes, const math::xform* global, math::xform* local, int node, int stop)
{
    for (int n = node;; n = nodes[n].m_ParentId)
    {
        const int parent = nodes[n].m_ParentId;
        if (parent < 0)
        {
            Step::Root(global[n], local[n]);
            return;
        }
        Step::Child(global[parent], global[n], local[n]);
        if (n == stop)
            return;
    }
}
} // namespace

void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
{
    WholeToGlobal<ToGlobal>(skeleton, local, global);
}

void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int node,
                               int stop)
{
    ChainToGlobal<ToGlobal>(skeleton->m_Node.Get(), local->m_X.Get(), global->m_X.Get(), node, stop);
}

void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local)
{
    WholeToLocal<ToLocal>(skeleton, global, local);
}

void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int node,
                              int stop)
{
    ChainToLocal<ToLocal>(skeleton->m_Node.Get(), global->m_X.Get(), local->m_X.Get(), node, stop);
}

void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
{
    WholeToGlobal<ToGlobalQ>(skeleton, local, global);
}

void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int node,
                                int stop)
{
    ChainToGlobal<ToGlobalQ>(skeleton->m_Node.Get(), local->m_X.Get(), global->m_X.Get(), node, stop);
}

void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local)
{
    WholeToLocal<ToLocalQ>(skeleton, global, local);
}

void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int node,
                               int stop)
{
    ChainToLocal<ToLocalQ>(skeleton->m_Node.Get(), global->m_X.Get(), local->m_X.Get(), node, stop);
}
} // namespace skeleton
} // namespace kinemar
