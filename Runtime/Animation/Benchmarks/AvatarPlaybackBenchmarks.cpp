// Restoring a recorded frame of a humanoid's avatar memory (choosing the
// frame of a 16-frame recording, then copying it into the live block in
// place), against a memcpy of the same bytes. Restoring allocates nothing.
#include "Runtime/Animation/AvatarMemorySnapshot.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/kinemar/Tests/AvatarTestSupport.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
const int kFrames = 16;
const float kDelta = 1.0f / 60.0f;

struct Recording
{
    Recording() : crowd(true, 1), playback(kMemAnimation)
    {
        kinemar_test::Instance& instance = *crowd.instances[0];
        playback.Init(0);
        for (int f = 0; f < kFrames; ++f)
        {
            instance.Frame(kDelta);
            playback.RecordFrame(kDelta, *instance.memory);
        }
        // The restores write into this separate copy, not into the instance's own memory. Making
        // it goes through the counting allocator, so the call count may already be above zero when
        // a benchmark starts.
        live = CopyBlob(*instance.memory, alloc, liveSize);
        size = liveSize;
    }
    kinemar_test::Crowd crowd;
    AvatarPlayback playback;
    kinemar_test::CountingAllocator alloc;
    kinemar::animation::AvatarMemory* live = nullptr;
    size_t liveSize = 0;
    size_t size = 0;
};

// Recorded on first use and then shared by both benchmarks, which also overwrite the same live
// block.
Recording& Data()
{
    static Recording data;
    return data;
}
} // namespace

static void BM_RestoreSnapshot(benchmark::State& state)
{
    Recording& data = Data();
    // Only allocations after this point count against the restore.
    const int callsBefore = data.alloc.calls;
    int frame = 0;
    for (auto _ : state)
    {
        // A step of 5 shares no factor with 16, so the order 5, 10, 15, 4, 9 and so on visits all
        // 16 frames before repeating.
        frame = (frame + 5) % kFrames;
        float frameTime = 0;
        size_t size = 0;
        // PlayFrame selects by time, so the index is scaled first: frame 5 asks for 5/60, about
        // 0.083 s.
        const kinemar::animation::AvatarMemory* snapshot = data.playback.PlayFrame(frame * kDelta, frameTime, size);
        RestoreAvatarMemorySnapshot(*snapshot, size, data.live, data.liveSize, data.alloc);
        benchmark::ClobberMemory();
    }
    if (data.alloc.calls != callsBefore)
        state.SkipWithError("restoring allocated");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size));
    state.counters["bytes"] = double(data.size);
}
BENCHMARK(BM_RestoreSnapshot);

static void BM_MemcpySnapshot(benchmark::State& state)
{
    Recording& data = Data();
    int frame = 0;
    for (auto _ : state)
    {
        frame = (frame + 5) % kFrames;
        // Indexes the frame directly, so the gap to BM_RestoreSnapshot includes the cost of
        // choosing a frame by time.
        std::memcpy(static_cast<void*>(data.live), data.playback.GetFrames()[size_t(frame)].m_Memory, data.size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size));
}
BENCHMARK(BM_MemcpySnapshot);

BENCHMARK_MAIN();
