// CPU skinning: the four-bone kernel against copying the bytes a vertex
// touches (40 source + 32 influence + 40 destination = 112) and against the
// generic path; masked non-temporal stores against the plain ones the kernels
// use; the batch of
// 200 meshes on the job workers against one thread; a blend shape that moves
// every vertex, with its normal and tangent.
#include "Runtime/Filters/Mesh/MeshBlendShape.h"
#include "Runtime/Filters/Mesh/MeshBlendShaping.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Filters/Mesh/MeshSkinningSSE2.h"
#include "Runtime/GraphicsTypes/BoneInfluence.h"
#include "Runtime/GraphicsTypes/SkinMeshInfo.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/JobScheduler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// In bytes: 12 for the position, 12 for the normal and 16 for the four-part tangent, or 10 floats.
// The offsets 12 and 24 in Info and the sizes of src and dst depend on this layout.
constexpr int kStride = 40; // position, normal, tangent
constexpr int kBones = 32;

// Owns the vertices, influences and bones of one random mesh. Info hands out plain pointers into
// these vectors, so this object must outlive every SkinMeshInfo taken from it, with its vectors
// left at their size.
struct SkinData
{
    std::vector<float> src, dst;
    std::vector<BoneInfluence> influences;
    std::vector<Matrix4x4f> bones; // std::vector storage is 16-aligned here

    explicit SkinData(int vertices, unsigned seed = 1) : src(size_t(vertices) * 10), dst(size_t(vertices) * 10), influences(size_t(vertices)), bones(kBones)
    {
        // A fixed seed gives the same mesh on every run, so results can be compared.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        for (float& f : src)
            f = unit(rng);
        // The weights add up to 1 and none is zero, so all four bones count for each vertex. The
        // bones are drawn at random, which spreads the matrix reads over all 32.
        for (BoneInfluence& b : influences)
            b = BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {bone(rng), bone(rng), bone(rng), bone(rng)}};
        // With w fixed at 1 the quaternion's length is at least 1, so Normalize never meets a zero
        // length.
        for (Matrix4x4f& m : bones)
            m.SetTR(Vector3f(unit(rng), unit(rng), unit(rng)), Normalize(Quaternionf(unit(rng), unit(rng), unit(rng), 1.0f)));
    }

    SkinMeshInfo Info()
    {
        SkinMeshInfo info;
        info.bonesPerVertex = 4;
        info.influences = influences.data();
        info.boneCount = kBones;
        info.boneMatrices = bones.data();
        info.srcVertices = src.data();
        info.dstVertices = dst.data();
        info.srcStride = info.dstStride = kStride;
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = info.skinTangents = true;
        info.vertexCount = int(influences.size());
        return info;
    }
};

constexpr int k64k = 65536;

void BM_Skin4Bones_PosNormalTan_64k(benchmark::State& state)
{
    SkinData data(k64k);
    for (auto _ : state)
    {
        // Calls the kernel directly, leaving out the choice of path that SkinMesh makes in the
        // generic benchmark.
        SkinSSE2_4Bones_PosNormalTan(data.src.data(), data.dst.data(), k64k, data.bones.data(), data.influences.data(), kStride, kStride);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * k64k);
}

void BM_Skin4Bones_PosNormalTan_64k_MaskedStores(benchmark::State& state)
{
    SkinData data(k64k);
    // Looked up once before the loop, so only the kernel's own work is timed. The arguments ask
    // for four bones with normals and tangents, matching the plain kernel above.
    const SkinSSE2Kernel kernel = GetSkinSSE2MaskedStoreKernel(4, true, true);
    for (auto _ : state)
    {
        kernel(data.src.data(), data.dst.data(), k64k, data.bones.data(), data.influences.data(), kStride, kStride);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * k64k);
}

void BM_SkinGeneric_4Bones_64k(benchmark::State& state)
{
    SkinData data(k64k);
    for (auto _ : state)
    {
        // Filled in afresh for each pass, so no state in the struct carries over. Its cost is tiny
        // beside 65,536 vertices.
        SkinMeshInfo info = data.Info();
        MeshSkinning::SkinMesh(info);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * k64k);
}

void BM_Memcpy(benchmark::State& state)
{
    // The 72 bytes a vertex reads copied, and 40 more written: 112 a vertex.
    std::vector<uint8_t> source(size_t(k64k) * 72), destination(size_t(k64k) * 72), out(size_t(k64k) * 40);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        std::memset(out.data(), 1, out.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * k64k);
}

void BM_BlendShape_PosNormalTan_64k(benchmark::State& state)
{
    SkinData data(k64k);
    BlendShapeData shapes;
    shapes.shapes.resize(1);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(-0.1f, 0.1f);
    const size_t count = size_t(k64k);
    std::vector<Vector3f> deltas(count), normals(count), tangents(count);
    for (size_t i = 0; i < deltas.size(); ++i)
    {
        deltas[i] = Vector3f(unit(rng), unit(rng), unit(rng));
        normals[i] = Vector3f(unit(rng), unit(rng), unit(rng));
        tangents[i] = Vector3f(unit(rng), unit(rng), unit(rng));
    }
    SetBlendShapeVertices(deltas, normals, tangents, shapes.vertices, shapes.shapes[0]);
    // The single frame has a full weight of 100 and the weight set below is 70, so the shape is
    // neither off nor fully on.
    shapes.fullWeights = {100.0f};
    shapes.channels.resize(1);
    InitializeChannel("all", 0, 1, shapes.channels[0]);
    SkinMeshInfo info = data.Info();
    // No bones: only the blend shape is measured here.
    info.boneCount = 0;
    info.blendShapeCount = 1;
    info.blendShapes = &shapes;
    // Must follow the setting of blendShapeCount and come before the first write to
    // blendShapeWeights. Release after the loop is its counterpart.
    info.Allocate();
    info.blendShapeWeights[0] = 70.0f;
    for (auto _ : state)
    {
        // The result goes to dst while info reads from src, so the passes do not pile the deltas
        // up on each other.
        ApplyBlendShapes(info, reinterpret_cast<uint8_t*>(data.dst.data()));
        benchmark::ClobberMemory();
    }
    info.Release();
    state.SetItemsProcessed(state.iterations() * k64k);
}

void* DeformJob(void* info)
{
    // Gives DeformSkinnedMesh the signature the scheduler calls; the pointer must stay valid until
    // the job has run.
    MeshSkinning::DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(info));
    return nullptr;
}

// Argument: the worker count (0 = the calling thread alone).
void BM_SkinBatch_200Meshes(benchmark::State& state)
{
    const int meshes = 200;
    std::vector<SkinData> data;
    data.reserve(meshes);
    // Each mesh gets its own seed, 1 to 200. A batch is 200 x 4096 = 819,200 vertices.
    for (int m = 0; m < meshes; ++m)
        data.emplace_back(4096, unsigned(m + 1));
    JobScheduler scheduler(int(state.range(0)), JobScheduler::kProcessGroupCount, -1);
    // Sized once and never resized, because the running jobs hold pointers to its elements.
    std::vector<SkinMeshInfo> infos(static_cast<size_t>(meshes));
    for (auto _ : state)
    {
        const JobScheduler::JobGroupID group = scheduler.BeginGroup(meshes);
        for (int m = 0; m < meshes; ++m)
        {
            infos[size_t(m)] = data[size_t(m)].Info();
            // A job that the scheduler does not take is run right here, so every mesh is deformed
            // in each pass whatever the worker count.
            if (!scheduler.SubmitJob(group, &DeformJob, &infos[size_t(m)], nullptr))
                DeformJob(&infos[size_t(m)]);
        }
        // Needed before the next pass, which overwrites the infos and the destination vertices the
        // jobs are using.
        scheduler.WaitForGroup(group);
    }
    state.SetItemsProcessed(state.iterations() * meshes * 4096);
}
} // namespace

BENCHMARK(BM_Skin4Bones_PosNormalTan_64k);
BENCHMARK(BM_Skin4Bones_PosNormalTan_64k_MaskedStores);
BENCHMARK(BM_SkinGeneric_4Bones_64k);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BlendShape_PosNormalTan_64k);
// Wall-clock time, because the CPU time of the calling thread would leave out the work done on the
// job workers.
BENCHMARK(BM_SkinBatch_200Meshes)->Arg(0)->Arg(2)->Arg(4)->UseRealTime();

BENCHMARK_MAIN();
