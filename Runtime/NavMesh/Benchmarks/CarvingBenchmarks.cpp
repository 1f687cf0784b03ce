// Carving one tile of 16 x 16 one-metre cells with 1, 4 and 16 obstacles
// (the tile restored from its baked copy and cut), against restoring it only.
#include "External/Recast/Detour/DetourNavMesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMeshCarveTile.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
struct CarveTileScene
{
    CarveTileScene()
    {
        NavGridLayout layout;
        layout.cellsPerTile = 16;
        layout.maxPolys = 1024;
        std::string error;
        BuildNavMeshSetBytes(MakeNavGridSet(layout), bytes, error);
        mesh.initTiles(bytes.data(), int(bytes.size()));
    }

    // Boxes of radius 0.5, a quarter turned, spread over the tile.
    void Place(int count)
    {
        transforms.clear();
        sizes.clear();
        bounds.clear();
        const int side = count <= 1 ? 1 : count <= 4 ? 2 : 4;
        for (int i = 0; i < count; ++i)
        {
            const Vector3f position(16.0f * (float(i % side) + 0.5f) / float(side), 0, 16.0f * (float(i / side) + 0.5f) / float(side));
            Matrix4x4f transform;
            transform.SetTR(position, Quaternionf(0, 0.2588190f, 0, 0.9659258f));
            const Vector3f size(0.5f, 2.0f, 0.5f);
            AABB box;
            TransformAABBSlow(AABB(Vector3f(0, 0, 0), size), transform, box);
            transforms.push_back(transform);
            sizes.push_back(size);
            bounds.push_back(MinMaxAABB(box));
        }
    }

    std::vector<unsigned char> bytes;
    dtNavMesh mesh;
    std::vector<Matrix4x4f> transforms;
    std::vector<Vector3f> sizes;
    std::vector<MinMaxAABB> bounds;
};

void BM_CarveTile(benchmark::State& state)
{
    CarveTileScene scene;
    scene.Place(int(state.range(0)));
    for (auto _ : state)
    {
        scene.mesh.restoreTile(scene.bytes.data(), int(scene.bytes.size()), 0);
        CarveNavMeshTile(scene.mesh.getTile(0), &scene.mesh, int(scene.transforms.size()), scene.transforms.data(),
                         scene.sizes.data(), scene.bounds.data());
    }
    state.counters["polygons"] = double(scene.mesh.getTile(0)->header->polyCount);
}
BENCHMARK(BM_CarveTile)->Arg(1)->Arg(4)->Arg(16);

void BM_RestoreTile(benchmark::State& state)
{
    CarveTileScene scene;
    for (auto _ : state)
        scene.mesh.restoreTile(scene.bytes.data(), int(scene.bytes.size()), 0);
}
BENCHMARK(BM_RestoreTile);
} // namespace
