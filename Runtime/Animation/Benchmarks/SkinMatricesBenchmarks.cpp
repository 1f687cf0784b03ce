// Skin matrices of 100 bones from a global skeleton pose (the job the
// skinning runs per skinned mesh of a flattened Animator), against the same
// TRS and the two products written with Eigen's Matrix4f over the same data.
#include "Runtime/Animation/CalculateAnimatorSkinMatrices.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
const int kBones = 100;

// The input of both benchmarks. The task holds raw pointers into the vectors and the pose, so the
// vectors must not be resized and the object must not be copied once it is built.
struct SkinData
{
    SkinData() : indices(kBones), bindPoses(kBones), output(kBones), eigenOutput(kBones)
    {
        // The fixed seed gives the same bones in every run, which keeps results comparable.
        std::mt19937 random(100u);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f), scale(0.8f, 1.25f);
        std::normal_distribution<float> normal(0.0f, 1.0f);
        skeleton = kinemar::skeleton::CreateSkeleton(kBones, 0, alloc);
        pose = kinemar::skeleton::CreateSkeletonPose(skeleton, alloc);
        for (int i = 0; i < kBones; ++i)
        {
            // The nodes are filled directly as a global pose, so no parent transforms are applied
            // to them.
            math::xform& x = pose->m_X[i];
            x.t = math::float4(unit(random), unit(random), unit(random), 0.0f);
            // Unnormalised, as a pose of blended rotations may be: both sides normalise.
            x.q = math::float4(normal(random), normal(random), normal(random), normal(random));
            x.s = math::float4(scale(random), scale(random), scale(random), 1.0f);
            // 37 and 100 share no factor, so the indices visit every node once but out of order:
            // 0, 37, 74, 11 and so on. Reads from the pose are then scattered, as with a mesh
            // whose bones are not in skeleton order.
            indices[size_t(i)] = std::uint16_t((i * 37) % kBones);
            // The sine and cosine of one angle make a quaternion of unit length, a turn about y by
            // twice that angle.
            const float angle = unit(random);
            bindPoses[size_t(i)].SetTRS(Vector3f(unit(random), unit(random), unit(random)),
                                        Quaternionf(0, std::sin(angle), 0, std::cos(angle)), Vector3f(1, 1, 1));
        }
        // Of unit length too: 0.04 + 0.01 + 0 + 0.95 = 1.
        worldToLocal.SetTRS(Vector3f(0.5f, -2.0f, 1.0f), Quaternionf(0.2f, 0.1f, 0.0f, 0.9746794f),
                            Vector3f(1.0f, 1.0f, 1.0f));
        task.pose = pose;
        task.skeletonIndices = indices.data();
        task.rootMatrix = worldToLocal;
        task.boneCount = kBones;
        task.bindPoses = bindPoses.data();
        task.outputMatrices = output.data();
    }
    kinemar::memory::KinemarAllocator alloc{kMemAnimation};
    kinemar::skeleton::Skeleton* skeleton = nullptr;
    kinemar::skeleton::SkeletonPose* pose = nullptr;
    std::vector<std::uint16_t> indices;
    std::vector<Matrix4x4f> bindPoses;
    std::vector<Matrix4x4f> output;
    std::vector<Eigen::Matrix4f> eigenOutput;
    Matrix4x4f worldToLocal;
    CalculateSkinMatricesTask task;
};

// Built on the first call, which both benchmarks make before their timed loops.
SkinData& Data()
{
    static SkinData data;
    return data;
}
} // namespace

static void BM_AnimatorSkinMatrices_100(benchmark::State& state)
{
    SkinData& data = Data();
    for (auto _ : state)
    {
        DoCalculateAnimatorSkinMatrices(&data.task);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kBones);
}
BENCHMARK(BM_AnimatorSkinMatrices_100);

static void BM_Eigen_SkinMatrices_100(benchmark::State& state)
{
    // The engine's matrices are column-major 4x4 floats, as Eigen's default.
    typedef Eigen::Map<const Eigen::Matrix4f> ConstMatrix;
    SkinData& data = Data();
    // Maps the engine's floats in place, so no copy is added to the Eigen side.
    const ConstMatrix world(data.worldToLocal.m_Data);
    const math::xform* nodes = data.pose->m_X.Get();
    for (auto _ : state)
    {
        for (int i = 0; i < kBones; ++i)
        {
            const math::xform& x = nodes[data.indices[size_t(i)]];
            // Eigen's constructor takes w first, unlike the x, y, z, w order of the pose.
            const Eigen::Quaternionf q = Eigen::Quaternionf(x.q.w, x.q.x, x.q.y, x.q.z).normalized();
            Eigen::Matrix4f trs = Eigen::Matrix4f::Identity();
            // A diagonal matrix on the right scales the columns of the rotation, so scale is
            // applied before rotation. The bottom row keeps the 0, 0, 0, 1 of the identity.
            trs.topLeftCorner<3, 3>() = q.toRotationMatrix() * Eigen::Vector3f(x.s.x, x.s.y, x.s.z).asDiagonal();
            trs.topRightCorner<3, 1>() = Eigen::Vector3f(x.t.x, x.t.y, x.t.z);
            // The same order of products as the job: root, node, bind pose. The output is separate
            // from every input, so noalias can skip the temporary for the last product.
            data.eigenOutput[size_t(i)].noalias() = world * trs * ConstMatrix(data.bindPoses[size_t(i)].m_Data);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kBones);
}
BENCHMARK(BM_Eigen_SkinMatrices_100);

BENCHMARK_MAIN();
