// What drawing particles costs against plain copies and sorts of the same
// size, each pair in one run: billboard quads of 5333 particles against
// copying their vertex bytes (BM_Billboards_5333 reports billboards_per_memcpy,
// goal at most 3), the distance sort of 10,000 particles against sorting
// 10,000 ints (BM_DistanceSort_10k reports sort_per_std_sort, goal at most 4),
// and the script read and write of 10,000 particles against copying them
// (BM_GetSetParticles_10k reports getset_per_memcpy, goal at most 2).

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemGeometry.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRenderer.h"
#include "Runtime/Math/Rand.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace
{
const size_t kQuadParticles = 5333;
const size_t kSortParticles = 10000;

// Keeps the fastest of the repeats, since outside load can only add time. 1e30 is a start value
// that any real measurement beats.
template<class F>
double FastestSeconds(F&& f, int repeats)
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The same seed and count give the same particles, which keeps runs comparable. The draws come
// from one sequence, so adding or moving one changes all the values after it.
void RandomParticles(ParticleSystemParticles& particles, size_t n, uint32_t seed)
{
    Rand rand(seed);
    particles.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        // x and y lie between -5 and 5 and z between -20 and -10, so under an identity view matrix
        // every particle has negative z.
        particles.position[i] = Vector3f(rand.GetFloat() * 10 - 5, rand.GetFloat() * 10 - 5, -20 + rand.GetFloat() * 10);
        particles.velocity[i] = Vector3f(0, 1, 0);
        particles.animatedVelocity[i] = Vector3f::zero;
        particles.rotation[i] = rand.GetFloat() * 6.28f;
        particles.size[i] = 0.2f;
        particles.color[i] = ColorRGBA32(255, 200, 100, 255);
        particles.randomSeed[i] = rand.Get();
        particles.startLifetime[i] = 2.0f;
        particles.lifetime[i] = rand.GetFloat() * 2.0f;
    }
}

struct QuadFixture
{
    ParticleSystemParticles particles;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    ParticleSystemParticlesTempData temp;
    ParticleSystemGeomConstInputData constants;
    ParticleSystemRendererData renderer;
    std::vector<ParticleSystemVertex> vertices;
    std::vector<ParticleSystemVertex> source;

    // Four vertices make one quad, 21,332 in all. Both vertex arrays have the same size, so the
    // copy moves as many bytes as the billboards fill.
    QuadFixture() : colors(kQuadParticles, ColorRGBA32(255, 200, 100, 255)), sizes(kQuadParticles, 0.2f), vertices(kQuadParticles * 4),
                    source(kQuadParticles * 4)
    {
        RandomParticles(particles, kQuadParticles, 3);
        // These pointers lead into the fixture's own vectors: resizing one would leave its pointer
        // dangling, and a copied fixture would still point at the original's data.
        temp.color = colors.data();
        temp.size = sizes.data();
        temp.particleCount = kQuadParticles;
        constants.sizeClampScale = -1.0f;
        constants.normalFacingVector = Vector3f(0, 0, 1);
        constants.normalCornerFactor = 0.0f;
    }
    void Billboards()
    {
        // Identity matrices keep the transform the same for each run, and the range from 0 to
        // kQuadParticles fills the vertex array exactly.
        DrawParticlesInternal(constants, renderer, Matrix4x4f::identity, Matrix4x4f::identity, particles, temp, vertices.data(), 0,
                              kQuadParticles, kParticleSystemRenderBillboard);
    }
    // Writes to the same destination as Billboards, so both sides of the ratio store to the same
    // memory.
    void Copy() { std::memcpy(vertices.data(), source.data(), vertices.size() * sizeof(ParticleSystemVertex)); }
};

void BM_Billboards_5333(benchmark::State& state)
{
    QuadFixture fixture;
    for (auto _ : state)
    {
        fixture.Billboards();
        benchmark::ClobberMemory();
    }
    // Both lambdas end with the same clobber, so the stores of either side count as used and
    // neither can be optimized away.
    const double billboards = FastestSeconds([&] { fixture.Billboards(); benchmark::ClobberMemory(); }, 50);
    const double copy = FastestSeconds([&] { fixture.Copy(); benchmark::ClobberMemory(); }, 50);
    state.counters["billboards_per_memcpy"] = billboards / copy;
}
BENCHMARK(BM_Billboards_5333)->Unit(benchmark::kMicrosecond);

void BM_Memcpy_5333Quads(benchmark::State& state)
{
    QuadFixture fixture;
    for (auto _ : state)
    {
        fixture.Copy();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy_5333Quads)->Unit(benchmark::kMicrosecond);

struct SortFixture
{
    // The shuffled members are the unsorted inputs and stay unchanged after construction; the
    // other two are working copies that get sorted.
    ParticleSystemParticles shuffled, particles;
    std::vector<int> shuffledInts, ints;

    SortFixture()
    {
        RandomParticles(shuffled, kSortParticles, 5);
        Rand rand(9);
        for (size_t i = 0; i < kSortParticles; ++i)
            shuffledInts.push_back(int(rand.Get()));
    }
    void Sort()
    {
        // Sorting works in place, so the input is restored first; otherwise each pass after the
        // first would sort particles already in order. SortInts restores its ints for the same
        // reason.
        particles.array_assign(shuffled);
        ParticleSystemRenderer::Sort(Matrix4x4f::identity, particles, kParticleSystemSortByDistance, nullptr, false);
    }
    void SortInts()
    {
        ints = shuffledInts;
        std::sort(ints.begin(), ints.end());
    }
};

void BM_DistanceSort_10k(benchmark::State& state)
{
    // Done before the loop, so starting the object model isn't part of the measured time.
    StartObjectModelWithMessagesForTests();
    SortFixture fixture;
    for (auto _ : state)
        fixture.Sort();
    // Each side includes restoring its unsorted input.
    const double sort = FastestSeconds([&] { fixture.Sort(); }, 20);
    const double ints = FastestSeconds([&] { fixture.SortInts(); }, 20);
    state.counters["sort_per_std_sort"] = sort / ints;
}
BENCHMARK(BM_DistanceSort_10k)->Unit(benchmark::kMicrosecond);

void BM_StdSort_10kInts(benchmark::State& state)
{
    SortFixture fixture;
    for (auto _ : state)
        fixture.SortInts();
}
BENCHMARK(BM_StdSort_10kInts)->Unit(benchmark::kMicrosecond);

struct GetSetFixture
{
    ParticleSystem* system;
    std::vector<ParticleSystemParticle> records, copy;

    GetSetFixture() : records(kSortParticles), copy(kSortParticles)
    {
        // The object model must be running before Produce can create the particle system.
        StartObjectModelWithMessagesForTests();
        system = static_cast<ParticleSystem*>(Object::Produce(ClassID(ParticleSystem), 0, kMemBaseObject, kCreateObjectDefault));
        ParticleSystemParticles particles;
        RandomParticles(particles, kSortParticles, 11);
        particles.SetUsesAxisOfRotation();
        particles.SetUsesEmitAccumulator(2);
        // The records outlive the local particle arrays and become the system's starting content
        // in the next call.
        particles.CopyToArrayAOS(records.data(), kSortParticles);
        system->SetParticlesExternal(records.data(), int(kSortParticles));
    }
    // The system is held by a raw pointer, so the fixture has to destroy it itself.
    ~GetSetFixture() { DestroySingleObject(system); }
    // Reads into the records and writes the same records back, so the system holds the same
    // particles after each pass and every repeat does equal work.
    void GetSet()
    {
        system->GetParticlesExternal(records.data(), int(kSortParticles));
        system->SetParticlesExternal(records.data(), int(kSortParticles));
    }
    // Two copies, one for each direction of GetSet, so the ratio compares two transfers with two
    // transfers.
    void Copy()
    {
        std::memcpy(copy.data(), records.data(), kSortParticles * sizeof(ParticleSystemParticle));
        std::memcpy(records.data(), copy.data(), kSortParticles * sizeof(ParticleSystemParticle));
    }
};

void BM_GetSetParticles_10k(benchmark::State& state)
{
    GetSetFixture fixture;
    for (auto _ : state)
    {
        fixture.GetSet();
        benchmark::ClobberMemory();
    }
    const double getset = FastestSeconds([&] { fixture.GetSet(); benchmark::ClobberMemory(); }, 20);
    const double copy = FastestSeconds([&] { fixture.Copy(); benchmark::ClobberMemory(); }, 20);
    // Round trips of 60 µs against copies of 40 µs report 1.5.
    state.counters["getset_per_memcpy"] = getset / copy;
}
BENCHMARK(BM_GetSetParticles_10k)->Unit(benchmark::kMicrosecond);

void BM_Memcpy_10kParticles(benchmark::State& state)
{
    // Builds the same fixture as the round trip but touches only its two record arrays.
    GetSetFixture fixture;
    for (auto _ : state)
    {
        fixture.Copy();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy_10kParticles)->Unit(benchmark::kMicrosecond);
} // namespace
