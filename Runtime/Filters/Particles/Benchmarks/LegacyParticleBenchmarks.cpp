// The animator's per-particle step over ten full emitters against a plain
// read-modify-write of the same records; the plane-collider cache's look-ups
// against raw look-ups of the same keys in the same table type; the
// renderer's quads against a copy of as many bytes; the depth sort after a
// turn beside a standard sort.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRand.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/SpatialHash/PlaneColliderCache.h"
#include "Tests/Support/PinBenchmarkThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Item and byte counts multiply by this, so the reported rates follow a change here; the benchmark
// names would not.
const int kEmitters = 10;

// Ten arrays of full, long-lived particles.
std::vector<ParticleArray> MakeParticles()
{
    std::vector<ParticleArray> arrays(kEmitters);
    // The fixed seed gives every benchmark and every run the same particles. One generator serves
    // all the arrays, so the emitters differ from each other.
    Rand rand(7);
    for (ParticleArray& particles : arrays)
    {
        particles.resize_uninitialized(kMaxParticleCount);
        for (Particle& p : particles)
        {
            // The resize leaves the records uninitialised, so each one is cleared whole before the
            // fields of interest are set.
            p = Particle{};
            p.position = Vector3f(rand.GetFloatBelowOne(), rand.GetFloatBelowOne(), rand.GetFloatBelowOne());
            p.velocity = Vector3f(1, 2, 3);
            p.size = 0.1f;
            // No particle can die during a run. Neighbouring floats near 1e9 are 64 apart, so
            // subtracting a step of 0.001 rounds back to the same energy and the particle count
            // stays constant.
            p.energy = p.startEnergy = 1e9f;
        }
    }
    return arrays;
}

ParticleAnimator& MakeAnimator()
{
    // The static initialiser runs once, so the object model is started and the game object created
    // a single time, however often the benchmark function is entered.
    static ParticleAnimator* animator = [] {
        StartObjectModelForTests();
        Tovix::GameObject& go = CreateGameObject("Animated", "Transform", "ParticleAnimator", nullptr);
        ParticleAnimator* a = go.QueryComponent<ParticleAnimator>();
        // Force, random force, damping, growth and rotation axis all get values that have an
        // effect, so the timed step includes the work for each of them.
        a->SetForce(Vector3f(0, -9.81f, 0));
        a->SetRndForce(Vector3f(1, 1, 1));
        a->SetDamping(0.9f);
        a->SetSizeGrow(0.1f);
        a->SetWorldRotationAxis(Vector3f(0, 1, 0));
        return a;
    }();
    return *animator;
}

void BM_Animator_10x16250(benchmark::State& state)
{
    PinBenchmarkThread pin;
    ParticleAnimator& animator = MakeAnimator();
    std::vector<ParticleArray> arrays = MakeParticles();
    PrivateParticleInfo info;
    info.useWorldSpace = true;
    for (auto _ : state)
        for (ParticleArray& particles : arrays)
        {
            // The box starts afresh for each array, so no emitter inherits the extent of the one
            // before it.
            info.aabb.Init();
            animator.UpdateParticles(particles, info, 0.001f);
            // Makes the compiler treat the particles as used, so it cannot drop the update as dead
            // work.
            benchmark::DoNotOptimize(particles.data());
        }
    state.SetItemsProcessed(state.iterations() * kEmitters * kMaxParticleCount);
}
BENCHMARK(BM_Animator_10x16250)->Unit(benchmark::kMicrosecond);

// The floor: each record read, its energy, position and size changed, written back.
void BM_PlainRMW_10x16250(benchmark::State& state)
{
    PinBenchmarkThread pin;
    std::vector<ParticleArray> arrays = MakeParticles();
    const float dt = 0.001f;
    for (auto _ : state)
        for (ParticleArray& particles : arrays)
        {
            for (Particle& p : particles)
            {
                // Uses the same time step and the same starting particles as the animator
                // benchmark, so the difference between the two is what the animator does beyond
                // touching the records.
                p.energy -= dt;
                p.position += p.velocity * dt;
                p.size *= 1.0001f;
            }
            benchmark::DoNotOptimize(particles.data());
        }
    state.SetItemsProcessed(state.iterations() * kEmitters * kMaxParticleCount);
}
BENCHMARK(BM_PlainRMW_10x16250)->Unit(benchmark::kMicrosecond);

// Position and direction feed the cache's own look-up, which has to work out the key; the stored
// key lets the raw table benchmark leave that part out.
struct CacheQuery
{
    Vector3f position;
    Vector3f direction;
    uint64_t key;
};

// Particles of a spray over a few hundred cells, every one with a cached plane.
std::vector<CacheQuery> MakeQueries(PlaneColliderCache_dense_hashmap& cache)
{
    std::vector<CacheQuery> queries;
    Rand rand(11);
    for (int i = 0; i < 4096; ++i)
    {
        CacheQuery q;
        q.position = Vector3f(rand.GetFloatBelowOne() * 20.0f - 10.0f, rand.GetFloatBelowOne() * 8.0f,
                              rand.GetFloatBelowOne() * 20.0f - 10.0f);
        // The downward part is fixed at -1 and the sideways parts stay within half a unit, so the
        // direction is never zero.
        q.direction = Vector3f(rand.GetFloatBelowOne() - 0.5f, -1.0f, rand.GetFloatBelowOne() - 0.5f);
        // A query that yields no key is dropped, so there may be fewer than 4096. That is why the
        // item counts use the size of the list.
        if (!PlaneColliderCache_dense_hashmap::CalculateKey(q.position, q.direction, 1.0f, q.key))
            continue;
        cache.Replace(q.position, q.direction, Plane(Vector3f(0, 1, 0), float(i)), i, i, 1.0f);
        queries.push_back(q);
    }
    return queries;
}

void BM_PlaneCache_Find(benchmark::State& state)
{
    PinBenchmarkThread pin;
    PlaneColliderCache_dense_hashmap cache;
    const std::vector<CacheQuery> queries = MakeQueries(cache);
    for (auto _ : state)
    {
        int hits = 0;
        for (const CacheQuery& q : queries)
        {
            Plane plane;
            int collider, body;
            // Adding up the results gives the look-ups a visible outcome, which keeps them from
            // being optimised away.
            hits += cache.Find(q.position, q.direction, plane, collider, body, 1.0f);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}
BENCHMARK(BM_PlaneCache_Find)->Unit(benchmark::kMicrosecond);

// Raw look-ups of the already computed keys in a table of the same type.
void BM_DenseHashMap_Find(benchmark::State& state)
{
    PinBenchmarkThread pin;
    // This cache is only needed to build the queries. The fixed seed makes them the same ones the
    // cached look-up benchmark uses, so the two timings can be compared directly.
    PlaneColliderCache_dense_hashmap cache;
    const std::vector<CacheQuery> queries = MakeQueries(cache);
    PlaneColliderCache_dense_hashmap::Table table;
    // A dense hash map needs its empty key set before the first insertion, and that key can never
    // be stored as a real one.
    table.set_empty_key(PlaneColliderCache_dense_hashmap::EmptyKey());
    for (const CacheQuery& q : queries)
        table[q.key] = PlaneData();
    for (auto _ : state)
    {
        int hits = 0;
        for (const CacheQuery& q : queries)
            hits += table.find(q.key) != table.end();
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}
BENCHMARK(BM_DenseHashMap_Find)->Unit(benchmark::kMicrosecond);
// Writing the quads of ten full emitters (144 bytes a particle) against
// copying the same number of bytes.
void BM_RendererFill_10x16250(benchmark::State& state)
{
    PinBenchmarkThread pin;
    std::vector<ParticleArray> arrays = MakeParticles();
    // Room for one emitter at four vertices a particle. Each emitter overwrites the same buffer,
    // so allocation stays outside the timing.
    std::vector<ParticleVertex> vertices(size_t(kMaxParticleCount) * 4);
    ParticleQuadSetup setup;
    setup.toView = Matrix4x4f::identity;
    setup.offset = 1.0f;
    for (auto _ : state)
        for (const ParticleArray& particles : arrays)
        {
            FillParticleQuads(particles.data(), particles.size(), setup, vertices.data());
            benchmark::DoNotOptimize(vertices.data());
        }
    state.SetBytesProcessed(state.iterations() * kEmitters * kMaxParticleCount * int64_t(4 * sizeof(ParticleVertex)));
}
BENCHMARK(BM_RendererFill_10x16250)->Unit(benchmark::kMicrosecond);

void BM_Memcpy_10x16250(benchmark::State& state)
{
    PinBenchmarkThread pin;
    // The same byte count as one emitter's quads, so the bytes per second of the two benchmarks
    // compare directly.
    const size_t bytes = size_t(kMaxParticleCount) * 4 * sizeof(ParticleVertex);
    // Both buffers are written once here, so first-touch page costs fall outside the timed loop.
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state)
        for (int e = 0; e < kEmitters; ++e)
        {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
        }
    state.SetBytesProcessed(state.iterations() * kEmitters * int64_t(bytes));
}
BENCHMARK(BM_Memcpy_10x16250)->Unit(benchmark::kMicrosecond);

// A full emitter sorted for one view, then drawn after a 180 degree turn:
// the gnome sort reverses the whole array (about 1.3e8 swaps) in that frame.
void BM_GnomeSort_Turn180(benchmark::State& state)
{
    PinBenchmarkThread pin;
    ParticleArray particles = MakeParticles()[0];
    Matrix4x4f view = Matrix4x4f::identity;
    Matrix4x4f turned = Matrix4x4f::identity;
    // Negating x and z together is a half turn about the y axis. It flips the sign of every depth,
    // so the order wanted is the exact reverse of the one before.
    turned.Get(2, 2) = -1.0f;
    turned.Get(0, 0) = -1.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Restores the first view's order outside the timing. Without it, later iterations would
        // start from an array already sorted for the turned view and measure almost nothing.
        // Reversing 16250 distinct depths by neighbour swaps takes 16250 * 16249 / 2 = 132,023,125
        // of them.
        SortParticlesBackToFront(particles, view);
        state.ResumeTiming();
        SortParticlesBackToFront(particles, turned);
        benchmark::DoNotOptimize(particles.data());
    }
}
// The count is fixed because each iteration is slow; otherwise the library would pick its own
// number.
BENCHMARK(BM_GnomeSort_Turn180)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StdSort_16250(benchmark::State& state)
{
    PinBenchmarkThread pin;
    ParticleArray particles = MakeParticles()[0];
    for (auto _ : state)
    {
        state.PauseTiming();
        // Untimed: puts the array in ascending depth, so that the timed descending sort also
        // starts from a fully reversed array, as in the gnome sort benchmark.
        std::sort(particles.begin(), particles.end(),
                  [](const Particle& a, const Particle& b) { return a.position.z < b.position.z; });
        state.ResumeTiming();
        std::sort(particles.begin(), particles.end(),
                  [](const Particle& a, const Particle& b) { return a.position.z > b.position.z; });
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(BM_StdSort_16250)->Unit(benchmark::kMillisecond);
} // namespace

// Supplies the main function that parses the command line and runs the benchmarks registered
// above.
BENCHMARK_MAIN();
