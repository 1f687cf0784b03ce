// Clip sampling: streamed curves against direct evaluation, the seek cache,
// dense rows, constant copies, whole-clip evaluation and the dampers.

#include "Runtime/kinemar/Tests/KeyStreamWriter.h"
#include "Runtime/kinemar/Tests/SkeletonTestSupport.h"
#include "Runtime/kinemar/animation/ClipSampling.h"
#include "Runtime/kinemar/animation/Damp.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar_test;

namespace
{
// Owns a clip built from random cubics plus the memory that samples it. The cubics stay as the
// reference to compare with, and the encoded words give the stream offsets the tests expect.
struct StreamedFixture
{
    explicit StreamedFixture(std::uint32_t curves, std::uint32_t seed = 7u)
    {
        std::mt19937 random(seed);
        cubics = MakeRandomCubics(curves, 2.0f, random);
        words = WriteKeyStream(cubics);
        clip = CreateClipSimple(alloc);
        SetStreamedClip(clip->m_StreamedClip, words, curves, alloc);
        // The memory is made from the clip, so the stream has to be in place first; the destructor
        // releases the two in the opposite order.
        memory = CreateClipMemory(clip, alloc);
    }
    ~StreamedFixture()
    {
        DestroyClipMemory(memory, alloc);
        DestroyClip(clip, alloc);
    }
    std::vector<StreamedClipSegment> Cache() const
    {
        const StreamedClipMemory& m = memory->m_StreamedClipCache;
        std::vector<StreamedClipSegment> segments;
        for (std::uint32_t i = 0; i < m.cacheCount; ++i)
            segments.push_back(GetStreamedClipSegment(m, i));
        return segments;
    }

    memory::KinemarAllocator alloc{kMemAnimation};
    PiecewiseCubics cubics;
    std::vector<std::uint32_t> words;
    Clip* clip = nullptr;
    ClipMemory* memory = nullptr;
};

// Compares bits rather than values: 0.0 and -0.0 count as different, and two NaNs with the same
// bits as equal.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

bool SameCache(const std::vector<StreamedClipSegment>& a, const std::vector<StreamedClipSegment>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(StreamedClipSegment)) == 0;
}
} // namespace

TEST(StreamedClip, ForwardSamplingMatchesTheCurves)
{
    const std::uint32_t kCurves = 256;
    StreamedFixture f(kCurves);
    StreamedClipMemory& cache = f.memory->m_StreamedClipCache;
    std::vector<float> out(kCurves);
    std::uint32_t lastOffset = 0;
    for (int step = 0; step < 1000; ++step)
    {
        // The time runs from -0.1 at step 0 to 2.1 at step 999, so sampling starts before time
        // zero and ends where the whole stream has been read.
        const float t = -0.1f + 2.2f * float(step) / 999.0f;
        SampleClip(f.clip->m_StreamedClip, cache, t, out.data());
        ASSERT_GE(cache.readByteOffset, lastOffset) << "playing forwards never rereads a frame";
        lastOffset = cache.readByteOffset;
        for (std::uint32_t i = 0; i < kCurves; ++i)
        {
            const double expected = f.cubics.Evaluate(i, t);
            // The tolerance is relative for large values and absolute for small ones: an expected
            // 50 allows 5e-5, an expected 0.01 allows 1e-6.
            ASSERT_NEAR(out[i], expected, 1e-6 * std::fmax(1.0, std::fabs(expected))) << "curve " << i << " t " << t;
        }
        // The cache already stands at t, so the single-curve path evaluates the same segment and
        // must agree exactly, without a tolerance.
        ASSERT_EQ(SampleClipAtIndex(f.clip->m_StreamedClip, cache, 5, t), out[5]);
    }
    EXPECT_EQ(lastOffset, EndMarkerOffset(f.words)) << "every frame was read by the end";
}

TEST(StreamedClip, SeekCache)
{
    StreamedFixture f(37);
    const StreamedClip& streamed = f.clip->m_StreamedClip;
    StreamedClipMemory& cache = f.memory->m_StreamedClipCache;
    std::vector<float> late(37), again(37), fresh(37);

    SampleClip(streamed, cache, 1.5f, late.data());
    const std::vector<StreamedClipSegment> before = f.Cache();
    const std::uint32_t offset = cache.readByteOffset;
    SampleClip(streamed, cache, 1.5f, again.data());
    EXPECT_EQ(cache.readByteOffset, offset) << "the same time reads nothing";
    EXPECT_TRUE(SameCache(before, f.Cache()));
    EXPECT_TRUE(SameBits(late, again));

    // Backwards: the stream replays from its start, as a fresh memory would.
    SampleClip(streamed, cache, 0.25f, again.data());
    ClipMemory* other = CreateClipMemory(f.clip, f.alloc);
    // A new memory has read nothing yet, so equal bits and equal offsets show that the visit to
    // 1.5 leaves no trace in the rewound cache.
    SampleClip(streamed, other->m_StreamedClipCache, 0.25f, fresh.data());
    EXPECT_TRUE(SameBits(again, fresh));
    EXPECT_EQ(cache.readByteOffset, other->m_StreamedClipCache.readByteOffset);
    DestroyClipMemory(other, f.alloc);

    // At a frame's own time its keys are in force (d = 0: the value is c3).
    const CubicKey& key = f.cubics.curves[3][1];
    EXPECT_EQ(SampleClipAtIndex(streamed, cache, 3, key.time), key.c[3]);

    // +infinity stops at the end marker; every curve keeps its last segment.
    SeekClip(streamed, cache, std::numeric_limits<float>::infinity());
    EXPECT_EQ(cache.readByteOffset, EndMarkerOffset(f.words));
    for (std::uint32_t i = 0; i < 37; ++i)
        EXPECT_EQ(GetStreamedClipSegment(cache, i).time, f.cubics.curves[i].back().time);
}

TEST(StreamedClip, TruncatedStreamActsAsEnded)
{
    StreamedFixture f(9);
    // Cut the stream inside its second real frame: the reader stops before it.
    const std::uint32_t frameStart = 2 + 5 * 9; // after the first frame
    const std::uint32_t secondFrameKeys = f.words[frameStart + 1];
    Clip* cut = CreateClipSimple(f.alloc);
    std::vector<std::uint32_t> words(f.words.begin(), f.words.begin() + frameStart + 2 + 5 * secondFrameKeys + 2);
    words.resize(words.size() + 3); // a third header and part of a key
    // Raises the third header's key count to 1000, or 5000 words, where only three follow. The
    // reader has to check the count against the words left before it takes in any key.
    words[frameStart + 2 + 5 * secondFrameKeys + 1] = 1000;
    SetStreamedClip(cut->m_StreamedClip, words, 9, f.alloc);
    ClipMemory* memory = CreateClipMemory(cut, f.alloc);
    // So large a time rules out the clock as the reason to stop; only the end of the data remains.
    SeekClip(cut->m_StreamedClip, memory->m_StreamedClipCache, 1e30f);
    // The offset is in bytes, hence the factor 4, and rests on the start of the third frame, with
    // none of it consumed.
    EXPECT_EQ(memory->m_StreamedClipCache.readByteOffset, (frameStart + 2 + 5 * secondFrameKeys) * 4);
    DestroyClipMemory(memory, f.alloc);
    DestroyClip(cut, f.alloc);
}

TEST(DenseClip, Rows)
{
    memory::KinemarAllocator alloc{kMemAnimation};
    // Two curves, three frames at 10 samples a second from t = 1. The records
    // live in kinemar memory: their links reach no further.
    Clip* clip = CreateClipSimple(alloc);
    DenseClip& dense = clip->m_DenseClip;
    // Values are stored row by row, one row per frame, so these are the rows (1, 10), (2, 20) and
    // (4, 40).
    ASSERT_TRUE(SetDenseClip(dense, {1, 10, 2, 20, 4, 40}, 3, 2, 10.0f, 1.0f, alloc));
    struct Row
    {
        const char* name;
        float time;
        float first, second;
    };
    // The row position is (time - begin) * rate. Time 1.15 gives 1.5, halfway from 2 to 4, so 3.
    // Time 0.95 gives -0.5, which extends the line through the first two rows back to 1 - 0.5 * (2
    // - 1) = 0.5. Time 0.5 gives -5 and holds the first row, as 9.0, at position 80, holds the
    // last.
    const Row rows[] = {
        {"at the begin time", 1.0f, 1, 10},
        {"between frames", 1.15f, 3, 30},
        {"past the last frame", 9.0f, 4, 40},
        {"before the start by less than a frame", 0.95f, 0.5f, 5},
        {"before the start by more", 0.5f, 1, 10},
    };
    for (const Row& row : rows)
    {
        float out[2] = {};
        SampleClip(dense, row.time, out);
        EXPECT_NEAR(out[0], row.first, 1e-5f) << row.name;
        EXPECT_NEAR(out[1], row.second, 1e-4f) << row.name;
        EXPECT_EQ(SampleClipAtIndex(dense, 1, row.time), out[1]) << row.name;
    }
    DestroyDenseClip(dense, alloc);

    DenseClip& single = clip->m_DenseClip;
    ASSERT_TRUE(SetDenseClip(single, {7, 8}, 1, 2, 30.0f, 0.0f, alloc));
    // With one frame there is no second row to blend with: -0.01 is position -0.3, within a frame
    // of the start, yet it must give the row itself instead of extending a line.
    for (float t : {-5.0f, -0.01f, 0.0f, 0.5f, 100.0f})
    {
        float out[2] = {};
        SampleClip(single, t, out);
        EXPECT_EQ(out[0], 7.0f) << t;
        EXPECT_EQ(out[1], 8.0f) << t;
    }
    DestroyClip(clip, alloc);
}

TEST(Clip, EvaluateWholeClip)
{
    const std::uint32_t kStreamed = 5;
    CountingAllocator counting;
    std::mt19937 random(3u);
    const PiecewiseCubics cubics = MakeRandomCubics(kStreamed, 1.0f, random);
    Clip* clip = CreateClipSimple(counting);
    SetStreamedClip(clip->m_StreamedClip, WriteKeyStream(cubics), kStreamed, counting);
    SetDenseClip(clip->m_DenseClip, {1, 2, 3, 4}, 2, 2, 1.0f, 0.0f, counting);
    CreateConstantClip(clip->m_ConstantClip, 3, counting);
    for (int i = 0; i < 3; ++i)
        clip->m_ConstantClip.data[i] = 100.0f + float(i);
    // Slots follow the order streamed, dense, constant: 0 to 4, 5 and 6, then 7 to 9.
    ASSERT_EQ(GetClipCurveCount(*clip), 10u);

    ClipMemory* memory = CreateClipMemory(clip, counting);
    ClipOutput* output = CreateClipOutput(clip, counting);
    ClipInput input;
    input.m_Time = 0.5f;
    // The count is taken after memory and output exist, so only the evaluation itself is measured.
    const int callsBefore = counting.calls;
    EvaluateClip(*clip, input, *memory, *output);
    EXPECT_EQ(counting.calls, callsBefore) << "sampling allocates nothing";
    EXPECT_NEAR(output->m_Values[2], cubics.Evaluate(2, 0.5f), 1e-6);
    // At 0.5 with one sample a second the dense part lies halfway between (1, 2) and (3, 4),
    // giving 2 and 3.
    EXPECT_EQ(output->m_Values[5], 2.0f);
    EXPECT_EQ(output->m_Values[6], 3.0f);
    EXPECT_EQ(output->m_Values[9], 102.0f);
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(EvaluateClipAtIndex(*clip, input, *memory, j), output->m_Values[j]) << j;

    // A memory for N = S + D curves copies no constants: those slots stay.
    ClipMemory* trimmed = CreateClipMemory(clip, 7, counting);
    EXPECT_EQ(trimmed->m_ConstantClipValueCount, 0);
    for (int j = 7; j < 10; ++j)
        output->m_Values[j] = -1.0f;
    EvaluateClip(*clip, input, *trimmed, *output);
    for (int j = 7; j < 10; ++j)
        EXPECT_EQ(output->m_Values[j], -1.0f) << j;
    // Eight curves leave room for one constant after the seven sampled ones: slot 7 gets 100, slot
    // 8 keeps the -1 put there above.
    ClipMemory* partial = CreateClipMemory(clip, 8, counting);
    EvaluateClip(*clip, input, *partial, *output);
    EXPECT_EQ(output->m_Values[7], 100.0f);
    EXPECT_EQ(output->m_Values[8], -1.0f);

    DestroyClipMemory(partial, counting);
    DestroyClipMemory(trimmed, counting);
    DestroyClipOutput(output, counting);
    DestroyClipMemory(memory, counting);
    DestroyClip(clip, counting);
}

TEST(Damp, Rows)
{
    struct Row
    {
        const char* name;
        float dampTime, deltaTime, expected;
    };
    const Row rows[] = {
        {"no damp time jumps", 0.0f, 0.1f, 10.0f},
        {"a negative damp time jumps", -1.0f, 0.1f, 10.0f},
        {"delta 0 holds", 0.5f, 0.0f, 2.0f},
        {"a step of one damp time halves the gap", 0.5f, 0.5f, 6.0f},
        {"a negative delta acts as its size", 0.5f, -0.5f, 6.0f},
    };
    for (const Row& row : rows)
    {
        dynamics::ScalDamp scalar;
        scalar.m_DampTime = row.dampTime;
        scalar.m_Value = 2.0f;
        scalar.Evaluate(10.0f, row.deltaTime);
        EXPECT_FLOAT_EQ(scalar.m_Value, row.expected) << row.name;

        dynamics::VectorDamp vector;
        vector.m_DampTime = row.dampTime;
        vector.m_Value = math::float4(2.0f);
        // The z target equals the start value, so z has no gap to close and must stay exactly 2 in
        // every row, even those that jump.
        vector.Evaluate(math::float4(10.0f, 10.0f, 2.0f, 10.0f), row.deltaTime);
        EXPECT_EQ(vector.m_Value.x, scalar.m_Value) << row.name;
        EXPECT_EQ(vector.m_Value.z, 2.0f) << row.name;
    }
}

// Large values of opposite signs, or a huge step, once overflowed the gap
// (target - value) or its product with the step: the value became infinite,
// and the next ordinary damp of it NaN. The result stays between the value
// and the target.
TEST(Damp, StaysBetweenItsTwoValuesWhateverTheirSize)
{
    struct Row
    {
        float value, target, dampTime, deltaTime;
    };
    // Close to the largest float, about 3.4e38: big minus -big would be 6e38, which is infinite as
    // a float.
    const float big = 3e38f;
    const Row rows[] = {
        {0.0f, 0.5f, 1.0f, big},   // a huge step lands on the target
        {0.0f, big, 1.0f, big},
        {big, 0.0f, 1.0f, 0.02f},  // the value left by the row before
        {-big, big, 0.1f, 0.02f},
        {big, -big, big, big},
        {-big, -big, 0.5f, 0.5f},
    };
    for (const Row& row : rows)
    {
        dynamics::ScalDamp scalar;
        scalar.m_DampTime = row.dampTime;
        scalar.m_Value = row.value;
        scalar.Evaluate(row.target, row.deltaTime);
        const float low = std::fmin(row.value, row.target), high = std::fmax(row.value, row.target);
        // The bounds are asserted as true comparisons, so a NaN, for which both are false, fails
        // the test as an infinity does.
        EXPECT_TRUE(scalar.m_Value >= low && scalar.m_Value <= high)
            << row.value << " -> " << row.target << " gave " << scalar.m_Value;

        dynamics::VectorDamp vector;
        vector.m_DampTime = row.dampTime;
        vector.m_Value = math::float4(row.value);
        vector.Evaluate(math::float4(row.target), row.deltaTime);
        EXPECT_EQ(vector.m_Value, math::float4(scalar.m_Value)) << row.value << " -> " << row.target;
    }
    dynamics::ScalDamp huge;
    huge.m_DampTime = 1.0f;
    huge.Evaluate(0.5f, big);
    // The range check above would accept a result anywhere between the two; this one demands the
    // target itself.
    EXPECT_EQ(0.5f, huge.m_Value) << "a step much longer than the damp time reaches the target";
}
