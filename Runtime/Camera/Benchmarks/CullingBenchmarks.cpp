// The plain frustum cull of 20,000 boxes against one bare plane-test loop over
// the same boxes (the cull's layer and LOD tests must cost little on top), and
// a bounding-volume tree's plane query reported beside them.
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/Intersection.h"

// The tree's plane query (Debian's Bullet header) sets its two box corners in
// a switch over all eight sign cases, which GCC does not see is exhaustive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#pragma GCC diagnostic pop
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
const int kBoxes = 20000;

// Input shared by the three benchmarks: random boxes, one node for each box, and cull parameters
// that point into both vectors. Neither vector may be resized once the constructor is done, or
// those pointers would dangle.
struct Fixture
{
    std::vector<AABB> boxes;
    std::vector<SceneNode> nodes;
    SceneCullingParameters params;

    Fixture()
    {
        // The fixed seed gives the same sequence of random numbers on every run, so timings can be
        // compared.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-100.0f, 100.0f);
        std::uniform_real_distribution<float> size(0.1f, 5.0f);
        nodes.resize(kBoxes);
        for (int i = 0; i < kBoxes; ++i)
        {
            boxes.emplace_back(Vector3f(pos(rng), pos(rng), pos(rng)), Vector3f(size(rng), size(rng), size(rng)));
            // Not a real object, just a non-null address. Nothing that is timed here may
            // dereference it.
            nodes[size_t(i)].renderer = reinterpret_cast<BaseRenderer*>(0x10);
        }
        // Clears all fields first, so whatever is not set below is zero or null.
        std::memset(static_cast<void*>(&params), 0, sizeof(params));
        params.cullingMask = ~0u;
        // A box-shaped view of half the volume.
        params.planeCount = 6;
        // A point is inside when normal · point + distance is not negative. The six planes leave x
        // and y from -50 to 50 and z from 0 to 100, a 100-unit cube within the 200-unit one that
        // holds the box centres.
        params.planes[0] = Plane(Vector3f(1, 0, 0), 50.0f);
        params.planes[1] = Plane(Vector3f(-1, 0, 0), 50.0f);
        params.planes[2] = Plane(Vector3f(0, 1, 0), 50.0f);
        params.planes[3] = Plane(Vector3f(0, -1, 0), 50.0f);
        params.planes[4] = Plane(Vector3f(0, 0, 1), 0.0f);
        params.planes[5] = Plane(Vector3f(0, 0, -1), 100.0f);
        params.renderers[kDynamicRenderers] = {boxes.data(), nodes.data(), nodes.size()};
    }
};

Fixture& GetFixture()
{
    // Built on the first call, which each benchmark makes before its timed loop.
    static Fixture fixture;
    return fixture;
}

void BM_CullSceneWithoutUmbra_20kBoxes(benchmark::State& state)
{
    Fixture& f = GetFixture();
    CullingOutput output;
    // Set up once outside the loop, so allocation is not timed and each pass reuses the same
    // output.
    CreateCullingOutput(f.params.renderers, output);
    for (auto _ : state)
    {
        CullSceneWithoutUmbra(f.params, output);
        benchmark::DoNotOptimize(output.visible[kDynamicRenderers].size);
    }
    DestroyCullingOutput(output);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

void BM_BarePlaneLoop_20kBoxes(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // Room for every box, so the loop can write indices without a bounds check or growth.
    std::vector<int> visible(kBoxes);
    for (auto _ : state)
    {
        int count = 0;
        for (int j = 0; j < kBoxes; ++j)
            if (IntersectAABBPlaneBounds(f.boxes[size_t(j)], f.params.planes, f.params.planeCount))
                visible[size_t(count++)] = j;
        // Keeps the compiler from dropping the loop because nothing reads its result.
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

// The tree calls Process for the leaves that its query reports; counting them is the least work a
// callback can do.
struct CountLeaves : btDbvt::ICollide
{
    int count = 0;
    void Process(const btDbvtNode*) override { ++count; }
};

void BM_BtDbvtCollideKDOP_20kBoxes(benchmark::State& state)
{
    Fixture& f = GetFixture();
    btDbvt tree;
    for (const AABB& box : f.boxes)
    {
        const Vector3f lo = box.GetMin();
        const Vector3f hi = box.GetMax();
        // The leaves carry no data, as they are only counted.
        tree.insert(btDbvtVolume::FromMM(btVector3(lo.x, lo.y, lo.z), btVector3(hi.x, hi.y, hi.z)), nullptr);
    }
    btVector3 normals[6];
    btScalar offsets[6];
    for (int i = 0; i < 6; ++i)
    {
        // Both sides use the same sign convention, so normals and distances are copied unchanged.
        normals[i] = btVector3(f.params.planes[i].normal.x, f.params.planes[i].normal.y, f.params.planes[i].normal.z);
        offsets[i] = f.params.planes[i].distance;
    }
    for (auto _ : state)
    {
        // Made anew in each pass, so the count starts at 0.
        CountLeaves collect;
        btDbvt::collideKDOP(tree.m_root, normals, offsets, 6, collect);
        benchmark::DoNotOptimize(collect.count);
    }
    // Counts all boxes in the tree, not the nodes visited, so the rate compares directly with the
    // other two.
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
} // namespace

BENCHMARK(BM_CullSceneWithoutUmbra_20kBoxes);
BENCHMARK(BM_BarePlaneLoop_20kBoxes);
BENCHMARK(BM_BtDbvtCollideKDOP_20kBoxes);
BENCHMARK_MAIN();
