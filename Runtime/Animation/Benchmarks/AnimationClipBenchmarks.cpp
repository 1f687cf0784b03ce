// Reading a 5 MB clip (position, rotation and float curves with many keys)
// against copying the same bytes: each curve's keys are one block read in the
// native order, key by key when swapped.
#include "Runtime/Animation/Tests/AnimationClipFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace AnimationClipTest;

namespace
{
constexpr int kCurves = 48;
constexpr int kKeys = 1024; // 48 x 1024 x (40 + 52 + 16) bytes: about 5 MB

// Each call makes a new clip that the caller must release with DestroySingleObject.
AnimationClip& NewBenchClip()
{
    StartObjectModelForTests();
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName("Bench");
    return *clip;
}

// Builds the serialized clip once per byte order, native at index 0 and swapped at index 1, and
// returns the cached bytes afterwards. The callers fetch them before their timing loops, so
// building is not measured.
const Bytes& ClipBytes(bool swap)
{
    static Bytes bytes[2];
    if (bytes[swap].empty())
    {
        AnimationClip& clip = NewBenchClip();
        for (int c = 0; c < kCurves; ++c)
        {
            AnimationCurveVec3 position;
            AnimationCurveQuat rotation;
            AnimationCurve value;
            for (int k = 0; k < kKeys; ++k)
            {
                // Keys are spaced at 30 per second, so the last one, k = 1023, lies at 34.1 s.
                const float t = float(k) / 30.0f;
                KeyframeTpl<Vector3f> p;
                p.time = t;
                p.value = p.inSlope = p.outSlope = Vector3f(t, float(c), 1.0f);
                position.AddKey(p);
                KeyframeTpl<Quaternionf> q;
                q.time = t;
                q.value = q.inSlope = q.outSlope = Quaternionf(0, 0, 0, 1);
                rotation.AddKey(q);
                value.AddKey(Key(t, float(k)));
            }
            // The position, rotation and float curves of one c share a path, and each c has its
            // own, from root/0 to root/47.
            const std::string path = "root/" + std::to_string(c);
            clip.AddPositionCurve(position, path);
            clip.AddRotationCurve(rotation, path);
            clip.AddFloatCurve(value, path, 23, "m_Value");
        }
        bytes[swap] = WriteClip(clip, swap);
        DestroySingleObject(&clip);
    }
    return bytes[swap];
}

void ReadClipBench(benchmark::State& state, bool swap)
{
    const Bytes& bytes = ClipBytes(swap);
    // One clip serves all iterations, so after the first pass each read goes into a clip that is
    // already filled.
    AnimationClip& clip = NewBenchClip();
    for (auto _ : state)
    {
        ReadClip(clip, bytes, swap);
        // Keeps the compiler from treating the result of the read as unused.
        benchmark::DoNotOptimize(clip.GetPositionCurves().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    DestroySingleObject(&clip);
}
} // namespace

static void BM_ReadClip_Native_5MB(benchmark::State& state) { ReadClipBench(state, false); }
BENCHMARK(BM_ReadClip_Native_5MB)->Unit(benchmark::kMicrosecond);

static void BM_ReadClip_Swapped_5MB(benchmark::State& state) { ReadClipBench(state, true); }
BENCHMARK(BM_ReadClip_Swapped_5MB)->Unit(benchmark::kMicrosecond);

static void BM_Memcpy_SameBytes(benchmark::State& state)
{
    // Takes the native-order bytes, the same ones BM_ReadClip_Native_5MB reads, so the two byte
    // rates can be compared directly.
    const Bytes& bytes = ClipBytes(false);
    // Allocated before the loop, so only the copy is timed.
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
