// A mesh collider's shape from an engine mesh of 60,000 triangles (points
// extracted and welded, cooked into a stream, read back by the kit, the
// shape on a static actor) against Bullet's own triangle-mesh shape over the
// same triangles, put into a world. Items are shapes made.
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/NxMeshCreation.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Tests/PhysicsManagerForTests.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Tests/Support/PinBenchmarkThread.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

namespace
{
// Points are 101 x 301 = 30,401 and triangles 100 x 300 x 2 = 60,000. The point count must not
// pass 65,536, since the indices are 16 bits wide.
const int kQuadsX = 100, kQuadsZ = 300; // 60,000 triangles over 30,401 points

struct GridData
{
    std::vector<Vector3f> points;
    std::vector<uint16_t> indices;
};

const GridData& Grid()
{
    static GridData grid = [] {
        GridData g;
        for (int i = 0; i <= kQuadsX; ++i)
            for (int k = 0; k <= kQuadsZ; ++k)
                g.points.push_back(Vector3f(float(i), 0.3f * std::sin(0.4f * float(i)) * std::cos(0.3f * float(k)), float(k)));
        // Matches the push order above, where k runs fastest: at(1, 0) is 301, and the last point,
        // at(100, 300), is 30,400.
        auto at = [](int i, int k) { return uint16_t(i * (kQuadsZ + 1) + k); };
        // Each quad gives two triangles that share the edge from (i, k + 1) to (i + 1, k), both
        // wound to face +y.
        for (int i = 0; i < kQuadsX; ++i)
            for (int k = 0; k < kQuadsZ; ++k)
                g.indices.insert(g.indices.end(), {at(i, k), at(i, k + 1), at(i + 1, k), at(i + 1, k), at(i, k + 1), at(i + 1, k + 1)});
        return g;
    }();
    return grid;
}

// The first call also starts the test scene and the physics manager, so it has to come before
// GetDynamicsScene() is used in the benchmark.
Mesh& EngineMesh()
{
    static Mesh* mesh = [] {
        StartSceneForTests();
        EnsurePhysicsManagerForTests();
        Mesh* made = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        made->Reset();
        const GridData& grid = Grid();
        made->SetVertices(grid.points.data(), uint32_t(grid.points.size()));
        made->SetIndices(grid.indices.data(), uint32_t(grid.indices.size()), 0, kPrimitiveTriangles);
        return made;
    }();
    return *mesh;
}

void BM_MeshCollider_Create60kTris(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    Mesh& mesh = EngineMesh();
    NxScene& scene = *GetDynamicsScene();
    Matrix4x4f identity;
    identity.SetIdentity();
    for (auto _ : state)
    {
        NxTriangleMesh* kit = static_cast<NxTriangleMesh*>(CreateNxMeshFromTovixMesh(mesh, false, identity, 0));
        NxShapeDesc shape(NX_SHAPE_MESH);
        shape.meshData = kit;
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        NxActor* actor = scene.createActor(desc);
        benchmark::DoNotOptimize(actor);
        // The actor goes first, because its shape still refers to the mesh released on the next
        // line.
        scene.releaseActor(*actor);
        GetDynamicsSDK()->releaseTriangleMesh(*kit);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeshCollider_Create60kTris)->Unit(benchmark::kMillisecond);

void BM_RawBvhTriangleMeshShape_60kTris(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    const GridData& grid = Grid();
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    std::vector<float> points;
    for (const Vector3f& p : grid.points)
        points.insert(points.end(), {p.x, p.y, p.z});
    // Widened from 16 bits to int, the index type Bullet assumes by default.
    std::vector<int> indices(grid.indices.begin(), grid.indices.end());
    for (auto _ : state)
    {
        // Bullet keeps the pointers and copies nothing, so points and indices must outlive the
        // shape. Both strides are 12 bytes: three ints per triangle, three floats per point.
        btTriangleIndexVertexArray array(int(indices.size() / 3), indices.data(), 12, int(points.size() / 3), points.data(), 12);
        // The constructor builds the bounding volume tree, with quantized boxes as the second
        // argument asks, so the build is part of the time measured.
        btBvhTriangleMeshShape shape(&array, true);
        btCollisionObject object;
        object.setCollisionShape(&shape);
        world.addCollisionObject(&object);
        benchmark::DoNotOptimize(&object);
        // The object and its shape are locals of this iteration, so the world must let go of them
        // before the scope ends.
        world.removeCollisionObject(&object);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawBvhTriangleMeshShape_60kTris)->Unit(benchmark::kMillisecond);
} // namespace
