// 100,000 rays cast for their closest hit into 1,000 boxes: through the kit's
// scene query and through Bullet's own world ray test, the same rays and
// boxes. Items are rays.
#include "External/PhysicsKit/Benchmarks/KitBenchmarkSupport.h"
#include "External/PhysicsKit/NxScene.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
const int kBoxes = 1000; // a 10 x 10 x 10 lattice
const int kRays = 100000;
// Long enough to cross the lattice: the downward part of a unit direction is at least 1 /
// sqrt(1.5), about 0.816, so 40 units take a ray from y = 30 to below -2.6, under the lowest box
// face at -0.7.
const float kRayLength = 40.0f;

// The decimal digits of i pick the lattice cell: box 257 has x = 7 * 3 = 21, y = 5 * 3 = 15 and z
// = 2 * 3 = 6.
btVector3 BoxCentre(int i)
{
    return btVector3(float(i % 10) * 3.0f, float((i / 10) % 10) * 3.0f, float(i / 100) * 3.0f);
}

// Half extents run from 0.5 to at most 0.8, so neighbours 3 units apart never touch.
btVector3 BoxHalf(int i)
{
    return btVector3(0.5f + 0.05f * float(i % 7), 0.5f + 0.05f * float(i % 5), 0.5f + 0.05f * float(i % 3));
}

// Rays from above the lattice, down and slightly across, spread over it.
struct TestRay
{
    btVector3 from, dir;
};
std::vector<TestRay> Rays()
{
    std::vector<TestRay> rays;
    rays.reserve(kRays);
    // The seed is fixed, so both benchmarks cast the same rays.
    unsigned seed = 12345u;
    // A linear congruential generator that wraps at 32 bits. The low 8 bits are dropped and the
    // other 24 fit a float exactly, so the result is at least 0 and stays below 1.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kRays; ++i)
    {
        btVector3 dir(next() - 0.5f, -1.0f, next() - 0.5f);
        // Origins lie at y = 30, above the highest box top at 27.7, with x and z from -1 to just
        // under 29.
        rays.push_back({btVector3(next() * 30.0f - 1.0f, 30.0f, next() * 30.0f - 1.0f), dir.normalized()});
    }
    return rays;
}

void BM_Raycast100k_Layer(benchmark::State& state)
{
    NxSceneDesc desc;
    NxScene* scene = SDK().createScene(desc);
    for (int i = 0; i < kBoxes; ++i)
    {
        NxShapeDesc box(NX_SHAPE_BOX);
        const btVector3 half = BoxHalf(i), centre = BoxCentre(i);
        box.dimensions = NxVec3{half.x(), half.y(), half.z()};
        NxActorDesc actor;
        actor.globalPose.p = NxVec3{centre.x(), centre.y(), centre.z()};
        actor.shapes.push_back(&box);
        scene->createActor(actor);
    }
    scene->simulate(0.0f);
    const std::vector<TestRay> rays = Rays();
    size_t hits = 0;
    for (auto _ : state)
        for (const TestRay& ray : rays)
        {
            NxRaycastHit hit;
            const NxRay nx{NxVec3{ray.from.x(), ray.from.y(), ray.from.z()}, NxVec3{ray.dir.x(), ray.dir.y(), ray.dir.z()}};
            hits += scene->raycastClosestShape(nx, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, kRayLength) != nullptr;
        }
    state.SetItemsProcessed(state.iterations() * kRays);
    // Hits per pass over the rays; comparing this figure between the two benchmarks shows whether
    // they do the same work.
    state.counters["hits"] = double(hits) / double(state.iterations());
    SDK().releaseScene(*scene);
}

void BM_RayTest100k_RawBullet(benchmark::State& state)
{
    SDK(); // Bullet's memory goes through the same allocator in both
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    // The world keeps plain pointers to the objects, and they to the shapes. Locals are destroyed
    // in reverse order, objects before shapes and both before the world, so the objects are taken
    // out of the world by hand at the end.
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < kBoxes; ++i)
    {
        shapes.emplace_back(new btBoxShape(BoxHalf(i)));
        objects.emplace_back(new btCollisionObject());
        objects.back()->setCollisionShape(shapes.back().get());
        objects.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), BoxCentre(i)));
        world.addCollisionObject(objects.back().get());
    }
    world.updateAabbs();
    const std::vector<TestRay> rays = Rays();
    size_t hits = 0;
    for (auto _ : state)
        for (const TestRay& ray : rays)
        {
            const btVector3 to = ray.from + ray.dir * kRayLength;
            btCollisionWorld::ClosestRayResultCallback callback(ray.from, to);
            callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; // as the kit asks
            world.rayTest(ray.from, to, callback);
            hits += callback.hasHit();
        }
    state.SetItemsProcessed(state.iterations() * kRays);
    state.counters["hits"] = double(hits) / double(state.iterations());
    for (auto& object : objects)
        world.removeCollisionObject(object.get());
}
} // namespace

BENCHMARK(BM_Raycast100k_Layer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RayTest100k_RawBullet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
