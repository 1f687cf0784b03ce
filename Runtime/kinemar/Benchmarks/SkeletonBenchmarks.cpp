// Local-to-global conversion of 10^4 poses of a 100-node skeleton, against
// the same products written with Eigen's single-precision types over the same
// memory: the cost of the runtime's own vector arithmetic and normalisation.

#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// 100 nodes in 10000 poses make a million node products per pass.
const int kNodes = 100;
const int kPoses = 10000;

// The seed is fixed, so a given build gets the same tree and the same poses in each run.
struct PoseSet
{
    PoseSet()
    {
        std::mt19937 random(100u);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f), scale(0.8f, 1.25f);
        std::normal_distribution<float> normal(0.0f, 1.0f);
        skeleton = kinemar::skeleton::CreateSkeleton(kNodes, 0, alloc);
        // A parent is drawn from the nodes before its child, so node 3 may hang from 0, 1 or 2.
        // One forward pass therefore finds each parent's global transform already computed.
        for (int i = 1; i < kNodes; ++i)
            skeleton->m_Node[i].m_ParentId = std::uniform_int_distribution<int>(0, i - 1)(random);
        for (int p = 0; p < kPoses; ++p)
        {
            local.push_back(kinemar::skeleton::CreateSkeletonPose(skeleton, alloc));
            global.push_back(kinemar::skeleton::CreateSkeletonPose(skeleton, alloc));
            for (int i = 0; i < kNodes; ++i)
            {
                math::xform& x = local.back()->m_X[i];
                x.t = math::float4(unit(random), unit(random), unit(random), 0.0f);
                // Four normal draws, normalised, give rotations spread evenly over all directions.
                x.q = math::normalize(math::float4(normal(random), normal(random), normal(random), normal(random)));
                // Factors stay near 1, so that even a chain through all 100 nodes, at most about
                // 1.25^100 = 5e9, stays within float range.
                x.s = math::float4(scale(random), scale(random), scale(random), 1.0f);
            }
        }
    }
    kinemar::memory::KinemarAllocator alloc{kMemAnimation};
    kinemar::skeleton::Skeleton* skeleton = nullptr;
    std::vector<kinemar::skeleton::SkeletonPose*> local, global;
};

// Built on the first call and shared, so both benchmarks read the same poses and write the same
// global buffers. Each calls it before its timed loop, which keeps the building out of the
// measurement.
const PoseSet& Data()
{
    static const PoseSet data;
    return data;
}
} // namespace

static void BM_SkeletonPoseComputeGlobal_100(benchmark::State& state)
{
    const PoseSet& data = Data();
    for (auto _ : state)
    {
        for (int p = 0; p < kPoses; ++p)
            kinemar::skeleton::SkeletonPoseComputeGlobal(data.skeleton, data.local[p], data.global[p]);
        // Makes the compiler treat the written poses as read, so it cannot drop the work.
        benchmark::ClobberMemory();
    }
    // An item is one node, so the two rates compare directly.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kPoses * kNodes);
}
BENCHMARK(BM_SkeletonPoseComputeGlobal_100)->Unit(benchmark::kMillisecond);

static void BM_Eigen_ComputeGlobal_100(benchmark::State& state)
{
    // The xform records read as Eigen vectors and quaternions in place
    // (x, y, z, w order, 16-byte aligned): t, q and s of each node.
    typedef Eigen::Map<const Eigen::Vector3f> ConstVector;
    // Maps three floats: the fourth component of t and s is left unwritten for every node but the
    // root.
    typedef Eigen::Map<Eigen::Vector3f> Vector;
    typedef Eigen::Map<const Eigen::Quaternionf, Eigen::Aligned16> ConstQuaternion;
    typedef Eigen::Map<Eigen::Quaternionf, Eigen::Aligned16> Quaternion;
    const PoseSet& data = Data();
    const kinemar::skeleton::Node* nodes = data.skeleton->m_Node.Get();
    for (auto _ : state)
    {
        for (int p = 0; p < kPoses; ++p)
        {
            const math::xform* local = data.local[p]->m_X.Get();
            math::xform* global = data.global[p]->m_X.Get();
            // The root has no parent, so its local transform is its global one and the loop starts
            // at 1.
            global[0] = local[0];
            for (int i = 1; i < kNodes; ++i)
            {
                const math::xform& parent = global[nodes[i].m_ParentId];
                const math::xform& child = local[i];
                math::xform& out = global[i];
                const ConstQuaternion pq(&parent.q.x);
                const ConstVector ps(&parent.s.x);
                // Scale, then rotate, then translate: a parent at (1, 0, 0) with scale 2 and no
                // rotation puts a child at (0, 1, 0) to (1, 2, 0).
                Vector(&out.t.x) = ConstVector(&parent.t.x) + pq * ps.cwiseProduct(ConstVector(&child.t.x));
                // Normalised at each node, or rounding errors would build up down the chain.
                Quaternion(&out.q.x) = (pq * ConstQuaternion(&child.q.x)).normalized();
                // Scales multiply by component, without the parent's rotation, so no shear arises.
                Vector(&out.s.x) = ps.cwiseProduct(ConstVector(&child.s.x));
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kPoses * kNodes);
}
BENCHMARK(BM_Eigen_ComputeGlobal_100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
