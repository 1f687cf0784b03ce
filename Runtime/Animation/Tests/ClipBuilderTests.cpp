// The clip builders: classification, the streamed stream, dense sampling, the
// clip builder's counts, order and muscle index map, settings, and built
// clips sampled and stored.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/DenseClipBuilder.h"
#include "Runtime/Animation/KinemarClipBuilder.h"
#include "Runtime/Animation/StreamedClipBuilder.h"
#include "Runtime/Animation/Tests/CurveTestSupport.h"
#include "Runtime/Animation/Tests/MuscleClipPayloadFixture.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/kinemar/animation/ClipSampling.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Tests/Support/PythonScript.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

using namespace kinemar::animation;
using TovixEngine::Animation::AnimationClipBindingConstant;
using TovixEngine::Animation::GenericBinding;

namespace
{
// Used both as the slope that marks a stepped key and as the time of the run that closes a stream.
const float kInf = std::numeric_limits<float>::infinity();

GenericBinding Binding(std::uint32_t path, std::uint32_t attribute, int classID, int customType = 0)
{
    GenericBinding b;
    b.path = path;
    b.attribute = attribute;
    b.classID = std::uint16_t(classID);
    b.customType = std::uint8_t(customType);
    return b;
}

// A muscle curve has no path; its attribute is the curve index, and the same number later looks it
// up in m_IndexArray. Muscle(60), for example, is found at m_IndexArray[60].
GenericBinding Muscle(int curveIndex) { return Binding(0, std::uint32_t(curveIndex), 95, 8); }

// The constructor takes only time and value, so both slopes are set afterwards.
template<class T>
KeyframeTpl<T> KeyOf(float time, const T& value, const T& in, const T& out)
{
    KeyframeTpl<T> key(time, value);
    key.inSlope = in;
    key.outSlope = out;
    return key;
}

template<class T>
AnimationCurveTpl<T> CurveOf(std::initializer_list<KeyframeTpl<T>> keys)
{
    AnimationCurveTpl<T> curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

const Vector3f kZero3(0, 0, 0);
const Quaternionf kZeroQ(0, 0, 0, 0);

// The stream read back as runs: (time, [(curve, c0..c3)]).
struct StreamRun
{
    float time;
    std::vector<BuildCurveKey> keys;
};

// A run is two words, the time's bits and a key count, followed by five words per key: the curve
// index and four coefficients. A run with two keys thus takes 2 + 2 * 5 = 12 words. Both loops
// check the remaining size before reading, so a truncated stream yields fewer runs or keys instead
// of a read past the end.
std::vector<StreamRun> ReadRuns(const StreamedClip& clip)
{
    std::vector<StreamRun> runs;
    const std::uint32_t* words = clip.data.Get();
    std::uint32_t at = 0;
    // The words hold float bit patterns, so they are copied bit for bit, not converted as numbers.
    auto asFloat = [](std::uint32_t w) {
        float f;
        std::memcpy(&f, &w, sizeof(f));
        return f;
    };
    while (at + 2 <= clip.dataSize)
    {
        StreamRun run{asFloat(words[at]), {}};
        const std::uint32_t count = words[at + 1];
        at += 2;
        for (std::uint32_t k = 0; k < count && at + 5 <= clip.dataSize; ++k, at += 5)
            run.keys.push_back({run.time, std::int32_t(words[at]),
                                {asFloat(words[at + 1]), asFloat(words[at + 2]), asFloat(words[at + 3]), asFloat(words[at + 4])}});
        runs.push_back(run);
        // A run without keys ends the stream. It is added to the result first, so tests can check
        // its time.
        if (count == 0)
            break;
    }
    return runs;
}

// One built payload in its own arena.
struct Built
{
    // The built constant lives in this arena, so anything reached through constant or GetClip is
    // valid only as long as this object.
    kinemar::memory::ChainedAllocator arena;
    AnimationClipBindingConstant bindings;
    ClipMuscleConstant* constant = nullptr;

    // The builder is prepared before the payload is built from it. Tests also read the builder's
    // counts and time range after this call, so it has to outlive the build.
    void Build(KinemarClipBuilder& builder, const AnimationClipSettings& settings = AnimationClipSettings(),
               bool deltaPose = false)
    {
        ASSERT_TRUE(PrepareClipBuilder(builder));
        constant = BuildMuscleClip(builder, settings, deltaPose, bindings, arena);
        ASSERT_NE(constant, nullptr);
    }
    const Clip& GetClip() const { return *constant->m_Clip.Get(); }
};

class ClipBuilder : public testing::Test
{
protected:
    // Runs ahead of each test, so none relies on another having set up the tables.
    void SetUp() override { InitializeMuscleClipTables(); }
};
} // namespace

TEST_F(ClipBuilder, ClassificationTable)
{
    // One sample period at the rate of 30 that the calls below pass in.
    const float p = 1.0f / 30.0f;
    // The rows fix which rule wins. A constant curve stays constant even when streaming is forced.
    // Otherwise forcing, an infinite or NaN slope, or keys clearly closer than one period give a
    // streamed curve, and the rest are dense. Keys 1/60 apart are streamed, while a gap only
    // 0.0004 short of 1/30 still counts as a full period. A single key with a slope is not
    // constant.
    struct Row
    {
        const char* what;
        AnimationCurve curve;
        bool forced;
        ClipOptType want;
    } floats[] = {
        {"no keys", AnimationCurve(), false, kClipOptNone},
        {"within 1e-6", Curve({Key(0, 1), Key(p, 1.0000009f, 9e-7f, -9e-7f), Key(2 * p, 0.9999992f)}), false,
         kClipOptConstant},
        {"value past 1e-6", Curve({Key(0, 1), Key(p, 1.000002f)}), false, kClipOptDense},
        {"slope past 1e-6", Curve({Key(0, 1, 0, 2e-6f), Key(p, 1)}), false, kClipOptDense},
        {"forced, constant", Curve({Key(0, 3), Key(p, 3)}), true, kClipOptConstant},
        {"forced", Curve({Key(0, 0), Key(p, 1)}), true, kClipOptStreamed},
        {"stepped first key", Curve({Key(0, 0, 0, kInf), Key(p, 1)}), false, kClipOptStreamed},
        {"stepped later key", Curve({Key(0, 0), Key(p, 1, kInf, 0), Key(2 * p, 2)}), false, kClipOptStreamed},
        {"NaN slope", Curve({Key(0, 0), Key(p, 1, std::nanf(""), 0)}), false, kClipOptStreamed},
        {"keys 1/60 apart", Curve({Key(0, 0), Key(1.0f / 60, 1), Key(2.0f / 60, 0)}), false, kClipOptStreamed},
        {"keys one period apart", Curve({Key(0, 0), Key(p, 1), Key(2 * p, 0), Key(3 * p, 1)}), false, kClipOptDense},
        {"just inside the tolerance", Curve({Key(0, 0), Key(p - 0.0004f, 1)}), false, kClipOptDense},
        {"one key that moves", Curve({Key(0, 0, 1, 1)}), false, kClipOptDense},
    };
    for (const Row& r : floats)
        EXPECT_EQ(ClassifyCurve(r.curve, r.forced, 30.0f), r.want) << r.what;

    // Positions: squared distance and squared slopes under 1e-12.
    const AnimationCurveVec3 stillPosition =
        CurveOf<Vector3f>({KeyOf(0.0f, Vector3f(1, 2, 3), kZero3, kZero3), KeyOf(p, Vector3f(1, 2, 3.0000009f), kZero3, kZero3)});
    // The keys lie about 2e-6 apart, roughly 4e-12 when squared, so the curve counts as moving.
    // The curve above differs by about 9e-7, roughly 9e-13 squared, and stays below the limit.
    const AnimationCurveVec3 movedPosition =
        CurveOf<Vector3f>({KeyOf(0.0f, Vector3f(1, 2, 3), kZero3, kZero3), KeyOf(p, Vector3f(1, 2, 3.000002f), kZero3, kZero3)});
    EXPECT_EQ(ClassifyCurve(stillPosition, false, 30.0f), kClipOptConstant);
    EXPECT_EQ(ClassifyCurve(movedPosition, false, 30.0f), kClipOptDense) << "1e-12 squared, not 1e-6";

    // q and -q alternating with zero slopes is one rotation held.
    const Quaternionf q(0.1f, 0.7f, -0.1f, 0.7f);
    // Compared component by component, these keys would lie a distance of 2 apart, since q has
    // unit length. The classification must therefore ignore the sign.
    const AnimationCurveQuat flipping = CurveOf<Quaternionf>(
        {KeyOf(0.0f, q, kZeroQ, kZeroQ), KeyOf(p, q * -1.0f, kZeroQ, kZeroQ), KeyOf(2 * p, q, kZeroQ, kZeroQ)});
    EXPECT_EQ(ClassifyCurve(flipping, false, 30.0f), kClipOptConstant);
    // These keys are one period apart, so it is the forced flag that is being tested here.
    const AnimationCurveQuat turning = CurveOf<Quaternionf>(
        {KeyOf(0.0f, q, kZeroQ, kZeroQ), KeyOf(p, Quaternionf(0, 0, 0, 1), kZeroQ, kZeroQ)});
    EXPECT_EQ(ClassifyCurve(turning, true, 30.0f), kClipOptStreamed);
}

TEST_F(ClipBuilder, ObjectReferenceCurvesAreStreamedWithOneMappingEntryPerKey)
{
    // The keys refer to 100, 101 and 100 at times 0, 0.5 and 1.
    std::vector<PPtrKeyframe> keys(3), none;
    for (int i = 0; i < 3; ++i)
    {
        keys[i].time = 0.5f * float(i);
        keys[i].value = PPtr<Object>(100 + i % 2); // equal references still get entries of their own
    }
    KinemarClipBuilder builder;
    AddPPtrCurveToClipBuilder(keys, Binding(7, 1, 4), builder);
    AddPPtrCurveToClipBuilder(none, Binding(7, 2, 212), builder);
    EXPECT_EQ(builder.curves[kClipOptStreamed].pptrCurves.size(), 0u) << "transform class and empty keys ignored";
    // The two curves differ only in path. With three keys each they need six mapping entries, as
    // nothing is shared within a curve or between curves.
    AddPPtrCurveToClipBuilder(keys, Binding(7, 3, 212), builder);
    AddPPtrCurveToClipBuilder(keys, Binding(8, 3, 212), builder);
    Built built;
    built.Build(builder);
    ASSERT_EQ(built.bindings.pptrCurveMapping.size(), 6u);
    // The expected IDs are 100, 101, 100 and then the same three again, in the order the curves
    // were added.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(built.bindings.pptrCurveMapping[i].GetInstanceID(), 100 + (i % 3) % 2);
    // Step curves over the mapping indices: the second curve continues at 3.
    const StreamedClip& streamed = built.GetClip().m_StreamedClip;
    EXPECT_EQ(streamed.curveCount, 2u);
    kinemar::memory::KinemarAllocator alloc(kMemAnimation);
    ClipMemory* memory = CreateClipMemory(&built.GetClip(), alloc);
    // The times cover one before the first key, which takes the first value, one between keys, one
    // exactly on a key, where the new value already applies, and one past the end, which holds the
    // last.
    const float times[] = {-1.0f, 0.25f, 0.5f, 0.9f, 7.0f};
    const float first[] = {0, 0, 1, 1, 2};
    for (int i = 0; i < 5; ++i)
    {
        // The samples are indices into pptrCurveMapping, so the second curve's values are the
        // first's plus the three entries before them.
        EXPECT_EQ(EvaluateClipAtIndex(built.GetClip(), ClipInput{times[i]}, *memory, 0), first[i]) << times[i];
        EXPECT_EQ(EvaluateClipAtIndex(built.GetClip(), ClipInput{times[i]}, *memory, 1), first[i] + 3) << times[i];
    }
    // The memory goes back to the allocator that created it.
    DestroyClipMemory(memory, alloc);
}

TEST_F(ClipBuilder, DenseRangeAndFrames)
{
    // No dense curves: range (0, 0), one frame and no samples.
    {
        KinemarClipBuilder builder;
        // The curve lasts a second but never changes, so it is constant and must not widen the
        // dense range checked below.
        const AnimationCurve still = Curve({Key(0, 1), Key(1, 1)});
        AddGenericCurveToClipBuilder(still, Muscle(50), builder, false);
        Built built;
        built.Build(builder);
        EXPECT_EQ(builder.startTime, 0.0f);
        EXPECT_EQ(builder.stopTime, 0.0f);
        const DenseClip& dense = built.GetClip().m_DenseClip;
        EXPECT_EQ(dense.m_FrameCount, 1);
        EXPECT_EQ(dense.m_SampleArraySize, 0u);
        EXPECT_TRUE(dense.m_SampleArray.IsNull());
    }
    // Begin 0, end 1, rate 30: 31 frames at i / 30, the last at the end, so
    // that the clip's value at its end is the curve's end value.
    kinemar::memory::KinemarAllocator alloc(kMemAnimation);
    // One clip object serves the rest of the test: each successful create is paired with a destroy
    // that releases the samples, and the object itself is freed last.
    DenseClip& dense = *alloc.Construct<DenseClip>();
    ASSERT_TRUE(CreateDenseClip(dense, 2, 0.0f, 1.0f, 30.0f, alloc));
    EXPECT_EQ(dense.m_FrameCount, 31);
    // 31 frames of two curves make 62 samples. They are stored frame by frame, so curve 1 at frame
    // i is at 2 * i + 1.
    EXPECT_EQ(dense.m_SampleArraySize, 62u);
    const AnimationCurve ramp = Curve({Key(0, 0, 1, 1), Key(1, 1, 1, 1)});
    AddCurveToDenseClip(dense, 1, ramp);
    const AnimationCurve empty;
    AddCurveToDenseClip(dense, 0, empty); // adds nothing (no keys to read)
    for (int i = 0; i <= 30; ++i)
        EXPECT_NEAR(dense.m_SampleArray[2 * i + 1], float(i) / 30.0f, 1e-6f) << i;
    float atEnd[2] = {};
    // The end time falls exactly on the last frame, index 30, so the sampler has to reach that
    // frame and not stop at 29.
    SampleClip(dense, 1.0f, atEnd);
    EXPECT_FLOAT_EQ(1.0f, atEnd[1]) << "the end value, not the value one period before";
    DestroyDenseClip(dense, alloc);
    // A span off the frame grid: the last frame lies past the end.
    struct Range
    {
        float begin, end;
        std::int32_t frames;
    } ranges[] = {{0.0f, 0.7f, 22}, {0.5f, 1.55f, 33}, {0.0f, 0.01f, 2}};
    for (const Range& range : ranges)
    {
        ASSERT_TRUE(CreateDenseClip(dense, 1, range.begin, range.end, 30.0f, alloc));
        EXPECT_EQ(range.frames, dense.m_FrameCount) << range.begin << " to " << range.end;
        // The last frame must not fall short of the end; the small slack allows for float rounding
        // when the end lies on the grid, as 0.7 does.
        EXPECT_GE(range.begin + float(dense.m_FrameCount - 1) / 30.0f, range.end - 1e-6f);
        DestroyDenseClip(dense, alloc);
    }
    // A range no count can hold is refused, not allocated.
    EXPECT_FALSE(CreateDenseClip(dense, 4, 0.0f, 1e9f, 30.0f, alloc));
    // A billion seconds at 30 frames each would be about 3e10 frames, more than a 32-bit count
    // holds. With the sample array left null, there is nothing to release but the clip object.
    EXPECT_TRUE(dense.m_SampleArray.IsNull());
    alloc.Deallocate(&dense);
}

TEST_F(ClipBuilder, StreamedKeysRunsAndTheEnd)
{
    StreamedClipBuilder* builder = CreateStreamedClipBuilder(3, 16);
    // The first key is at 0, so this curve needs an extra hold from -FLT_MAX up to it; its three
    // keys become four stream entries.
    const AnimationCurve a = Curve({Key(0.0f, 1, 0, 2), Key(0.5f, 2, 2, 0), Key(1.0f, 0)});
    const AnimationCurve b = Curve({Key(-FLT_MAX, 5), Key(0.5f, 6)});
    const AnimationCurve none;
    // The curves are added as 2, 0, 1, so the order checked below must come from sorting by time
    // and then by curve index, not from the order of the calls.
    AddCurveToStreamedClip(*builder, 2, a);
    AddCurveToStreamedClip(*builder, 0, b);
    AddCurveToStreamedClip(*builder, 1, none); // an empty curve adds nothing
    kinemar::memory::KinemarAllocator alloc(kMemAnimation);
    Clip* clip = CreateClipSimple(alloc);
    ASSERT_TRUE(CreateStreamClipConstant(*builder, clip->m_StreamedClip, alloc));
    // The builder goes away before the stream is read, so the clip must hold its own copy of the
    // keys.
    DestroyStreamedClipBuilder(builder);

    // The expected times are -FLT_MAX, 0, 0.5, 1 and infinity. Keys of different curves at the
    // same time share a run, so six keys fit into four runs, and the closing run is empty.
    const std::vector<StreamRun> runs = ReadRuns(clip->m_StreamedClip);
    // -FLT_MAX: b's first segment (no extra leading key of its own) and a's hold.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].time, -FLT_MAX);
    ASSERT_EQ(runs[0].keys.size(), 2u);
    EXPECT_EQ(runs[0].keys[0].curveIndex, 0) << "lower index first";
    EXPECT_EQ(runs[0].keys[1].curveIndex, 2);
    // The last coefficient is the cubic's constant term, the value at the start of the segment.
    // For the leading hold that is a's first value, 1.
    EXPECT_EQ(runs[0].keys[1].coeff[3], 1.0f);
    EXPECT_EQ(runs[1].time, 0.0f);
    ASSERT_EQ(runs[2].keys.size(), 2u) << "a's segment and b's hold share 0.5";
    EXPECT_EQ(runs[2].time, 0.5f);
    EXPECT_EQ(runs[2].keys[0].curveIndex, 0);
    // Curve b has no key after 0.5, so its final segment simply holds 6.
    EXPECT_EQ(runs[2].keys[0].coeff[3], 6.0f);
    EXPECT_EQ(runs[3].time, 1.0f);
    EXPECT_EQ(runs[4].time, kInf);
    EXPECT_TRUE(runs[4].keys.empty());
    // The curve without keys still counts, which keeps the numbering of the other curves.
    EXPECT_EQ(clip->m_StreamedClip.curveCount, 3u);
    DestroyClip(clip, alloc);
}

// The stream of a built clip decoded by Python's struct module, run by run.
TEST_F(ClipBuilder, StreamMatchesAnIndependentDecoder)
{
    std::vector<AnimationCurve> curves;
    for (int c = 0; c < 5; ++c)
        curves.push_back(Curve({Key(0.0f, float(c), 0.5f, -1), Key(0.1f * float(c + 1), -float(c), 2, 0),
                                Key(0.25f, 1.5f, 0, kInf), Key(0.6f, 0.5f)}));
    KinemarClipBuilder builder;
    // Streaming is forced, so all five curves end up in the one stream that is decoded.
    for (int c = 0; c < 5; ++c)
        AddGenericCurveToClipBuilder(curves[size_t(c)], Muscle(42 + c), builder, true);
    Built built;
    built.Build(builder);
    const StreamedClip& streamed = built.GetClip().m_StreamedClip;
    std::ostringstream script;
    // The words are printed as whole numbers and packed again by the script, so each float's bits
    // arrive exactly.
    script << "import struct\nwords = [";
    for (std::uint32_t i = 0; i < streamed.dataSize; ++i)
        script << streamed.data[i] << ",";
    // A run header is 8 bytes and a key 20, matching the two and five words that ReadRuns steps
    // over. The last line reports whether the empty run ended exactly at the end of the data,
    // which shows that no words trail behind it.
    script << "]\n"
              "data = struct.pack('<%dI' % len(words), *words)\n"
              "at = 0\n"
              "while True:\n"
              "    t, n = struct.unpack_from('<fi', data, at); at += 8\n"
              "    keys = []\n"
              "    for k in range(n):\n"
              "        keys += list(struct.unpack_from('<iffff', data, at)); at += 20\n"
              "    print(repr(t), n, ' '.join(repr(x) for x in keys))\n"
              "    if n == 0: break\n"
              "print('end', at == len(data))\n";
    // A trivial script is tried first. If that prints nothing, the interpreter is absent and the
    // test is skipped; if only the real script prints nothing, the stream could not be decoded and
    // the test fails.
    if (RunPythonScript("print(1)\n").empty())
    {
        GTEST_SKIP() << "python3 is not installed";
    }
    const std::string printed = RunPythonScript(script.str());
    ASSERT_FALSE(printed.empty()) << "the decoder failed on the stream";
    std::istringstream lines(printed);
    std::string line;
    const std::vector<StreamRun> runs = ReadRuns(streamed);
    size_t r = 0;
    // The first run may start at -FLT_MAX, so the ascending check has to begin below that.
    float previous = -kInf;
    while (std::getline(lines, line))
    {
        if (line.rfind("end", 0) == 0)
        {
            EXPECT_EQ(line, "end True");
            break;
        }
        ASSERT_LT(r, runs.size());
        std::istringstream fields(line);
        std::string time;
        int count;
        fields >> time >> count;
        // Python prints enough digits to restore the number it read, so times and coefficients can
        // be compared exactly and not within a tolerance.
        const float t = time == "inf" ? kInf : std::stof(time);
        EXPECT_EQ(t, runs[r].time);
        EXPECT_GT(t, previous) << "ascending, one run per time";
        previous = t;
        ASSERT_EQ(size_t(count), runs[r].keys.size());
        // Starting at -1 lets curve 0 come first. Within a run the curve indices must strictly
        // rise, so no curve appears twice at one time.
        int lastCurve = -1;
        for (const BuildCurveKey& key : runs[r].keys)
        {
            int curve;
            fields >> curve;
            EXPECT_EQ(curve, key.curveIndex);
            EXPECT_GT(curve, lastCurve);
            lastCurve = curve;
            for (float c : key.coeff)
            {
                std::string v;
                fields >> v;
                EXPECT_EQ(std::stof(v), c);
            }
        }
        ++r;
    }
    // The loop compares only the runs the script printed, so this catches a script that stopped
    // early.
    EXPECT_EQ(r, runs.size());
    EXPECT_EQ(runs.back().time, kInf);
}

// Payload order: group by group (streamed, dense, constant), inside a group
// positions, rotations, scales, generic curves; bindings in the same order;
// a muscle curve's index entry is its payload curve.
TEST_F(ClipBuilder, CurveAndBindingOrderAndTheMuscleIndexMap)
{
    const float p = 1.0f / 30.0f;
    // Moves along x with slope 1 from v to v + p over one period, so it is dense unless streaming
    // is forced.
    auto moving3 = [&](float v) {
        return CurveOf<Vector3f>({KeyOf(0.0f, Vector3f(v, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0)),
                                  KeyOf(p, Vector3f(v + p, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0))});
    };
    const AnimationCurveVec3 streamedPos = moving3(0), densePos1 = moving3(1), densePos2 = moving3(2);
    const AnimationCurveQuat streamedRot = CurveOf<Quaternionf>(
        {KeyOf(0.0f, Quaternionf(0, 0, 0, 1), kZeroQ, kZeroQ), KeyOf(p, Quaternionf(0, 0.1f, 0, 0.995f), kZeroQ, kZeroQ)});
    const AnimationCurveVec3 constantScale = CurveOf<Vector3f>({KeyOf(0.0f, Vector3f(2, 2, 2), kZero3, kZero3)});
    // These keys are a third of a period apart, so the curve is streamed without being forced; the
    // two after it have keys one period apart and become dense.
    const AnimationCurve streamedFloat = Curve({Key(0, 0), Key(1.0f / 90, 1)});
    const AnimationCurve denseFloat = Curve({Key(0, 0, 3, 3), Key(p, 0.1f, 3, 3)});
    const AnimationCurve denseFloat2 = Curve({Key(0, 1, 3, 3), Key(p, 1.1f, 3, 3)});
    const AnimationCurve constantFloat = Curve({Key(0, 4)});

    KinemarClipBuilder builder;
    // Encodings are mixed across the calls, so the payload order below has to come from the
    // grouping. Two generic curves that are not muscles are added among the muscle curves to shift
    // their positions.
    AddPositionCurveToClipBuilder(streamedPos, "A", builder, true);
    AddPositionCurveToClipBuilder(densePos1, "B", builder, false);
    AddPositionCurveToClipBuilder(densePos2, "C", builder, false);
    AddRotationCurveToClipBuilder(streamedRot, "A", builder, true);
    AddScaleCurveToClipBuilder(constantScale, "A", builder, false);
    AddGenericCurveToClipBuilder(streamedFloat, Muscle(7), builder, false);
    AddGenericCurveToClipBuilder(streamedFloat, Binding(9, 9, 114), builder, false);
    AddGenericCurveToClipBuilder(streamedFloat, Muscle(8), builder, false);
    AddGenericCurveToClipBuilder(denseFloat, Binding(5, 5, 114), builder, false);
    AddGenericCurveToClipBuilder(denseFloat, Muscle(60), builder, false);
    AddGenericCurveToClipBuilder(denseFloat2, Muscle(61), builder, false);
    AddGenericCurveToClipBuilder(constantFloat, Muscle(133), builder, false);
    Built built;
    built.Build(builder);

    // Streamed: 3 position + 4 rotation + 3 floats = 10; dense: 6 + 3; constant: 3 + 1.
    EXPECT_EQ(builder.curves[kClipOptStreamed].curveCount, 10);
    EXPECT_EQ(builder.curves[kClipOptDense].curveCount, 9);
    EXPECT_EQ(builder.curves[kClipOptConstant].curveCount, 4);
    EXPECT_EQ(builder.totalCurveCount, 23);
    // A position, rotation or scale is one binding but three or four curves, which is why 23
    // curves need only 12 bindings.
    EXPECT_EQ(builder.totalBindingCount, 12);
    // Keys are counted once per component: a position with two keys counts 6 and a rotation with
    // two keys counts 8, so the total is 20.
    EXPECT_EQ(builder.curves[kClipOptStreamed].totalKeyCount, 3 * 2 + 4 * 2 + 3 * 2);
    const std::int32_t* index = built.constant->m_IndexArray;
    // The three position and four rotation curves take 0 to 6, so the first float is at 7. The
    // curve that is not a muscle takes 8, which pushes muscle 8 to 9.
    EXPECT_EQ(index[7], 7);
    EXPECT_EQ(index[8], 9);
    // Here too a curve that is not a muscle comes first, at 16, so muscle 60 lands at 17.
    EXPECT_EQ(index[60], 10 + 6 + 1) << "10 streamed, two dense positions, dense generic 1";
    EXPECT_EQ(index[61], 10 + 6 + 2);
    // The constant group starts at 19 and its scale takes three places, so this is the last curve,
    // 22.
    EXPECT_EQ(index[133], 10 + 9 + 3);
    int mapped = 0;
    // An entry of -1 means the clip has no such muscle curve. The five others are 7, 8, 60, 61 and
    // 133.
    for (int i = 0; i < s_ClipMuscleCurveCount; ++i)
        mapped += index[i] != -1;
    EXPECT_EQ(mapped, 5);

    // Bindings: the streamed group's in adding order, then dense, then constant.
    const dynamic_array<GenericBinding>& b = built.bindings.genericBindings;
    ASSERT_EQ(b.size(), 12u);
    EXPECT_EQ(b.capacity(), 12u);
    const std::uint32_t a = kinemar::processCRC32("A");
    // Transform paths are stored as checksums of their names, with attribute 1 for position, 2 for
    // rotation and 3 for scale. The scale of A therefore comes near the end with the constant
    // group, apart from A's other bindings.
    const std::pair<std::uint32_t, std::uint32_t> want[12] = {
        {a, 1}, {a, 2}, {0, 7}, {9, 9}, {0, 8}, {kinemar::processCRC32("B"), 1}, {kinemar::processCRC32("C"), 1},
        {5, 5}, {0, 60}, {0, 61}, {a, 3}, {0, 133}};
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(b[i].path, want[i].first) << i;
        EXPECT_EQ(b[i].attribute, want[i].second) << i;
    }
    EXPECT_EQ(b[0].classID, 4);
    EXPECT_EQ(b[0].customType, 0);

    // The constant group's values at their curves.
    const ConstantClip& constants = built.GetClip().m_ConstantClip;
    ASSERT_EQ(constants.dataSize, 4u);
    // The scale's components fill places 0 to 2 and the constant float follows at 3.
    EXPECT_EQ(constants.data[0], 2.0f);
    EXPECT_EQ(constants.data[3], 4.0f);
}

TEST_F(ClipBuilder, SettingsRoundTripTheFifteenFields)
{
    AnimationClipSettings s;
    s.m_StartTime = 0.25f;
    s.m_StopTime = 0.75f;
    s.m_OrientationOffsetY = 12;
    s.m_Level = -0.5f;
    s.m_CycleOffset = 0.125f;
    // The order here must match both the list read from the constant and the list read back, as
    // all three are compared by position.
    bool* flags[] = {&s.m_LoopTime, &s.m_LoopBlend, &s.m_LoopBlendOrientation, &s.m_LoopBlendPositionY,
                     &s.m_LoopBlendPositionXZ, &s.m_KeepOriginalOrientation, &s.m_KeepOriginalPositionY,
                     &s.m_KeepOriginalPositionXZ, &s.m_HeightFromFeet, &s.m_Mirror};
    // The value equals the time along this curve, which makes the start value after patching easy
    // to predict.
    const AnimationCurve curve = Curve({Key(0, 0, 1, 1), Key(1.0f / 30, 1.0f / 30, 1, 1)});
    // Each flag on alone, so a flag copied to the wrong field shows.
    for (size_t on = 0; on < 10; ++on)
    {
        for (size_t i = 0; i < 10; ++i)
            *flags[i] = i == on;
        KinemarClipBuilder builder;
        AddGenericCurveToClipBuilder(curve, Muscle(50), builder, false);
        Built built;
        built.Build(builder, s);
        const ClipMuscleConstant& c = *built.constant;
        const bool fields[10] = {c.m_LoopTime, c.m_LoopBlend, c.m_LoopBlendOrientation, c.m_LoopBlendPositionY,
                                 c.m_LoopBlendPositionXZ, c.m_KeepOriginalOrientation, c.m_KeepOriginalPositionY,
                                 c.m_KeepOriginalPositionXZ, c.m_HeightFromFeet, c.m_Mirror};
        for (size_t i = 0; i < 10; ++i)
            EXPECT_EQ(fields[i], i == on) << on << " " << i;
        EXPECT_EQ(c.m_StartTime, 0.25f);
        EXPECT_EQ(c.m_StopTime, 0.75f);
        EXPECT_EQ(c.m_OrientationOffsetY, 12.0f);
        EXPECT_EQ(c.m_Level, -0.5f);
        EXPECT_EQ(c.m_CycleOffset, 0.125f);
        // The settings are read back into a fresh object, so a field that was not copied shows up
        // as its default.
        AnimationClipSettings back;
        CstToAnimationClipSettings(c, back);
        const float floats[5] = {back.m_StartTime, back.m_StopTime, back.m_OrientationOffsetY, back.m_Level,
                                 back.m_CycleOffset};
        const float wantFloats[5] = {0.25f, 0.75f, 12.0f, -0.5f, 0.125f};
        const bool backFlags[10] = {back.m_LoopTime, back.m_LoopBlend, back.m_LoopBlendOrientation,
                                    back.m_LoopBlendPositionY, back.m_LoopBlendPositionXZ,
                                    back.m_KeepOriginalOrientation, back.m_KeepOriginalPositionY,
                                    back.m_KeepOriginalPositionXZ, back.m_HeightFromFeet, back.m_Mirror};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(floats[i], wantFloats[i]) << i;
        for (size_t i = 0; i < 10; ++i)
            EXPECT_EQ(backFlags[i], i == on) << on << " " << i;

        // Patching changes the settings and the values that follow them, not the map.
        AnimationClipSettings other = s;
        // Half a frame in, the curve's value is 0.5 / 30, about 0.0167, and the patched start
        // value must follow it.
        other.m_StartTime = 0.5f / 30.0f;
        PatchMuscleClipWithInfo(other, false, *built.constant);
        // c refers to the constant that was just patched, so it shows the new values without being
        // fetched again.
        EXPECT_EQ(c.m_StartTime, other.m_StartTime);
        EXPECT_EQ(c.m_IndexArray[50], 0);
        EXPECT_NEAR(c.m_ValueArrayDelta[0].m_Start, 0.5f / 30.0f, 1e-6f);
    }
}

// Each encoding sampled by the runtime equals the curve's own clamped value.
TEST_F(ClipBuilder, BuiltEncodingsSampleLikeTheCurves)
{
    const float p = 1.0f / 30.0f;
    // Streamed: cubic segments and a step; dense: linear between samples one
    // period apart (exact for a dense sampler); constant: one value.
    const AnimationCurve streamed = Curve({Key(0.0f, 0, 4, -2), Key(0.3f, 1, 0, 0), Key(0.31f, -1, 5, kInf),
                                           Key(0.7f, 2, -3, 1), Key(1.0f, 0.5f)});
    // Each slope is that of the straight line to the neighbouring key, and a key's out slope
    // equals the next key's in slope. The cubic between two keys is then a straight line, which
    // linear interpolation between dense samples reproduces.
    std::vector<KeyframeTpl<float>> rampKeys;
    for (int i = 0; i <= 30; ++i)
    {
        const float v = std::sin(float(i) * 0.4f);
        const float next = std::sin(float(i + 1) * 0.4f), before = std::sin(float(i - 1) * 0.4f);
        rampKeys.push_back(Key(float(i) * p, v, (v - before) / p, (next - v) / p));
    }
    AnimationCurve dense;
    dense.Assign(rampKeys.data(), rampKeys.data() + rampKeys.size());
    const AnimationCurveVec3 streamedVector = CurveOf<Vector3f>(
        {KeyOf(0.1f, Vector3f(0, 1, 2), Vector3f(1, 0, -1), Vector3f(1, 0, -1)),
         KeyOf(0.9f, Vector3f(1, -1, 0), Vector3f(0, 2, 0), Vector3f(0, 2, 0))});
    const AnimationCurveQuat streamedRotation = CurveOf<Quaternionf>(
        {KeyOf(0.0f, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0.5f, 0, 0), Quaternionf(0, 0.5f, 0, 0)),
         KeyOf(1.0f, Quaternionf(0, 0.5f, 0, 0.866f), kZeroQ, kZeroQ)});
    const AnimationCurve constant = Curve({Key(0, -3), Key(1, -3)});

    KinemarClipBuilder builder;
    AddPositionCurveToClipBuilder(streamedVector, "P", builder, true);
    AddRotationCurveToClipBuilder(streamedRotation, "P", builder, true);
    // This curve is not forced: its infinite slope and the gap of 0.01 between two keys are what
    // make it streamed.
    AddGenericCurveToClipBuilder(streamed, Muscle(42), builder, false);
    AddGenericCurveToClipBuilder(dense, Muscle(43), builder, false);
    AddGenericCurveToClipBuilder(constant, Muscle(44), builder, false);
    Built built;
    built.Build(builder);
    // Makes sure the ramp really became dense; otherwise the comparison below would not exercise
    // the dense sampler.
    ASSERT_EQ(builder.curves[kClipOptDense].genericCurves.size(), 1u);
    const Clip& clip = built.GetClip();
    kinemar::memory::KinemarAllocator alloc(kMemAnimation);
    ClipMemory* memory = CreateClipMemory(&clip, alloc);
    ClipOutput* output = CreateClipOutput(&clip, alloc);
    // The places of the muscle curves come from the index map. The position and rotation are the
    // first curves of the streamed group, so they are read directly at 0 to 2 and 3 to 6.
    const int s = built.constant->m_IndexArray[42], d = built.constant->m_IndexArray[43],
              k = built.constant->m_IndexArray[44];
    // The first 900 steps run from -0.2 to just under 1.2, past both ends of the curves. The rest
    // cycle through seven times from 0 to about 1.03, so the same memory also has to cope with
    // time going backwards.
    for (int i = 0; i < 1000; ++i)
    {
        // Forward, then a few jumps back.
        const float t = i < 900 ? -0.2f + 1.4f * float(i) / 900.0f : 1.2f * float(i % 7) / 7.0f;
        EvaluateClip(clip, ClipInput{t}, *memory, *output);
        EXPECT_NEAR(output->m_Values[s], streamed.EvaluateClamp(t), 1e-6f) << t;
        if (t >= 0.0f && t <= 29.0f * p)
        {
            EXPECT_NEAR(output->m_Values[d], dense.EvaluateClamp(t), 1e-6f) << t;
        }
        // A constant value is stored as it is and not interpolated, so it must match exactly.
        EXPECT_EQ(output->m_Values[k], -3.0f);
        const Vector3f v = streamedVector.EvaluateClamp(t);
        const Quaternionf q = streamedRotation.EvaluateClamp(t);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(output->m_Values[c], v[c], 1e-6f) << t;
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(output->m_Values[3 + c], q[c], 1e-6f) << t;
    }
    // At the dense frames the samples are the curve's values.
    for (int f = 0; f < 30; ++f)
    {
        const float t = float(f) / 30.0f;
        EvaluateClip(clip, ClipInput{t}, *memory, *output);
        EXPECT_NEAR(output->m_Values[d], dense.EvaluateClamp(t), 1e-6f) << f;
    }
    DestroyClipOutput(output, alloc);
    DestroyClipMemory(memory, alloc);
}

TEST_F(ClipBuilder, BuiltClipStoredAndReadBackIsByteEqual)
{
    // The three curves cover one encoding each. This one is streamed because its last two keys are
    // 0.02 apart, less than a period; the next is dense and the single key is constant.
    const AnimationCurve moving = Curve({Key(0, 0, 1, 1), Key(0.5f, 0.5f, 1, 0), Key(0.52f, 0.1f)});
    const AnimationCurve dense = Curve({Key(0, 0, 1, 1), Key(1.0f / 30, 1.0f / 30, 1, 1)});
    const AnimationCurve held = Curve({Key(0, 2)});
    KinemarClipBuilder builder;
    AddGenericCurveToClipBuilder(moving, Muscle(7), builder, false);
    AddGenericCurveToClipBuilder(dense, Muscle(8), builder, false);
    AddGenericCurveToClipBuilder(held, Muscle(13), builder, false);
    AnimationClipSettings settings;
    settings.m_LoopTime = true;
    settings.m_StopTime = 0.5f;
    Built built;
    // The other tests build with deltaPose left at false; here it is true.
    built.Build(builder, settings, true);

    const Bytes first = WritePayload(*built.constant, false, &built.arena);
    // The payload read back lives in this second arena, apart from the one that holds the built
    // constant.
    kinemar::memory::ChainedAllocator arena;
    ClipMuscleConstant* read = ReadPayloadStreamed(first, false, arena, std::uint32_t(first.size()));
    ASSERT_NE(read, nullptr);
    const Bytes second = WritePayload(*read, false, &arena);
    // Equal bytes show that reading and writing agree with each other; the two checks after this
    // look at the values that were read.
    EXPECT_EQ(first, second);
    EXPECT_EQ(read->m_IndexArray[8], built.constant->m_IndexArray[8]);
    EXPECT_EQ(GetClipCurveCount(*read), 3u);
}

// The object-reference scratch stays on the stack up to 496 keys; beyond, it
// takes temporary memory (a temporary stack of the test's own here) and gives
// it back.
TEST_F(ClipBuilder, ObjectReferenceScratchUsesTheStackUpTo496Keys)
{
    // One count on each side of the limit, so a shift by a single key would show.
    for (size_t count : {size_t(496), size_t(497)})
    {
        // Only the times are set. The stream stores each key's mapping index, so the references
        // themselves do not matter here.
        std::vector<PPtrKeyframe> keys(count);
        for (size_t i = 0; i < count; ++i)
            keys[i].time = float(i);
        StreamedClipBuilder* builder = CreateStreamedClipBuilder(1, std::uint32_t(count + 1));
        AnimationClipBindingConstant bindings;
        // The mapping gets its room before the measured call, so it does not have to grow during
        // it.
        bindings.pptrCurveMapping.reserve(count);
        // A fresh temporary stack of the test's own: its high-water mark shows
        // whether the scratch left the call's own stack.
        StackAllocator temporary(64 * 1024, "ScratchTest");
        StackAllocator* const saved = t_ThreadTempStack;
        // The swap covers just this call. The saved stack is restored before the checks, since a
        // failed assertion leaves the test and the replacement is a local that goes with it.
        t_ThreadTempStack = &temporary;
        AddMappedPPtrCurveToStreamedClip(*builder, 0, bindings, keys);
        t_ThreadTempStack = saved;
        EXPECT_EQ(temporary.GetPeakAllocatedMemorySize() != 0, count > 496) << count;
        EXPECT_EQ(temporary.GetAllocatedMemorySize(), 0u) << "given back";
        // There is one stream key per reference and no extra leading hold, because the first key
        // itself is moved back to -FLT_MAX.
        ASSERT_EQ(builder->keys.size(), count);
        // The mapping starts empty, so key i holds index i: the last of 497 keys has the value
        // 496.
        EXPECT_EQ(builder->keys[count - 1].coeff[3], float(count - 1));
        EXPECT_EQ(builder->keys[count - 1].time, float(count - 1));
        EXPECT_EQ(builder->keys[0].time, -FLT_MAX);
        DestroyStreamedClipBuilder(builder);
    }
}
