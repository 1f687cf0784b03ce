// Reading a 5 MB muscle-clip payload against copying the same bytes: the
// reader is a pointer bump per record and one block read per array.

#include "Runtime/Animation/Tests/MuscleClipPayloadFixture.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
// 5 x 1,048,576 bytes in floats of 4 bytes each are 1,310,720 samples.
const size_t kSamples = (size_t(5) << 20) / sizeof(float);

// The first call builds both byte orders, whichever is asked for, since both statics are
// initialised before the return. The callers fetch the payload ahead of their timed loops for that
// reason. The arenas end with the lambdas and only the written bytes stay.
const Bytes& Payload(bool swap)
{
    static const Bytes native = [] {
        kinemar::memory::ChainedAllocator arena;
        return WritePayload(*MakeSamplePayload(arena, kSamples));
    }();
    static const Bytes swapped = [] {
        kinemar::memory::ChainedAllocator arena;
        return WritePayload(*MakeSamplePayload(arena, kSamples), true);
    }();
    return swap ? swapped : native;
}

void ReadPayload(benchmark::State& state, bool swap)
{
    const Bytes& bytes = Payload(swap);
    for (auto _ : state)
    {
        // Each read starts with an empty arena, so the time includes getting and releasing its
        // memory.
        kinemar::memory::ChainedAllocator arena;
        benchmark::DoNotOptimize(ReadPayloadStreamed(bytes, swap, arena, std::uint32_t(bytes.size())));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
} // namespace

static void BM_ReadMusclePayload_5MB(benchmark::State& state) { ReadPayload(state, false); }
BENCHMARK(BM_ReadMusclePayload_5MB)->Unit(benchmark::kMicrosecond);

static void BM_ReadMusclePayload_5MB_Swapped(benchmark::State& state) { ReadPayload(state, true); }
BENCHMARK(BM_ReadMusclePayload_5MB_Swapped)->Unit(benchmark::kMicrosecond);

static void BM_Memcpy_SameBytes(benchmark::State& state)
{
    const Bytes& bytes = Payload(false);
    // Allocated once outside the loop, so the copy is timed without any allocation and serves as
    // the floor for the reads.
    std::vector<std::uint8_t> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_Memcpy_SameBytes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
