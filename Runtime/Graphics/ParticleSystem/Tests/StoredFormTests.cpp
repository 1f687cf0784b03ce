// Stored forms of the particle settings through the engine's own writers and
// readers: byte layout, round trips in both byte orders, the type-tolerant
// reader, resource-image keys, and hostile data.

#include "Runtime/File/File.h"
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Graphics/ParticleSystem/Tests/StreamTestSupport.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Tests/Support/LogMessageCapture.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

using namespace particle_test;

namespace
{
// Builds the expected bytes by hand, apart from the engine's writer, so a layout change shows up
// as a mismatch. The form is a 32-bit key count, four floats a key, then the two infinity modes as
// 32-bit values. Three keys take 4 + 48 + 8 = 60 bytes and two keys take 44.
void AppendCurve(Bytes& bytes, const AnimationCurve& curve)
{
    Append(bytes, std::int32_t(curve.GetKeyCount()));
    for (const AnimationCurve::Keyframe& k : curve.GetKeys())
    {
        Append(bytes, k.time);
        Append(bytes, k.value);
        Append(bytes, k.inSlope);
        Append(bytes, k.outSlope);
    }
    Append(bytes, std::int32_t(curve.GetPreInfinityInternal()));
    Append(bytes, std::int32_t(curve.GetPostInfinityInternal()));
}

// The two curves differ in key count and in post-infinity mode, so a reader or writer that swapped
// max and min, or lost a mode, could not pass.
MinMaxCurve SampleCurve()
{
    MinMaxCurve c;
    c.scalar = 2.5f;
    c.minMaxState = kMinMaxRandomBetweenTwoCurves;
    c.keyedCurves.max = MakeCurve({{0, 1, 0, 0.5f}, {0.5f, 2, 1, -1}, {1, 0, 0, 0}});
    c.keyedCurves.max.SetPostInfinity(kRepeatWrapMode);
    c.keyedCurves.min = MakeCurve({{0, -1, 0, 0}, {1, 1, 0, 0}});
    return c;
}

void ExpectSameCurve(const AnimationCurve& a, const AnimationCurve& b)
{
    // Must be an ASSERT: it leaves this helper when the counts differ, so the memcmp below never
    // runs past the shorter key array. It does not end the calling test.
    ASSERT_EQ(a.GetKeyCount(), b.GetKeyCount());
    // Compares bits, not float values: 0 and -0 differ here, and equal NaN patterns match.
    EXPECT_EQ(std::memcmp(a.GetKeys().data(), b.GetKeys().data(), sizeof(AnimationCurve::Keyframe) * a.GetKeyCount()), 0);
    EXPECT_EQ(a.GetPreInfinityInternal(), b.GetPreInfinityInternal());
    EXPECT_EQ(a.GetPostInfinityInternal(), b.GetPostInfinityInternal());
}

// Covers the stored fields only. The optimized curves are derived data, so the tests check them
// separately.
void ExpectSameCurve(const MinMaxCurve& a, const MinMaxCurve& b)
{
    EXPECT_EQ(a.scalar, b.scalar);
    EXPECT_EQ(a.minMaxState, b.minMaxState);
    ExpectSameCurve(a.keyedCurves.max, b.keyedCurves.max);
    ExpectSameCurve(a.keyedCurves.min, b.keyedCurves.min);
}

// The settings are stored at the top level of their owner.
struct StateOwner
{
    ParticleSystemReadOnlyState state;
    static const char* GetTypeString() { return "ParticleSystem"; }
    // Forwards straight to the state without naming it as a field, so the state's fields become
    // direct children of the owner's node.
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { state.Transfer(transfer); }
};

} // namespace

TEST(ParticleStoredForms, MinMaxCurveLayoutAndRoundTrips)
{
    // The whole form is 4 bytes of scalar, 60 for the max curve, 44 for the min curve, 2 for the
    // mode and 2 of padding: 112 bytes.
    MinMaxCurve c = SampleCurve();
    const Bytes bytes = Write<false>(c);
    Bytes expected;
    Append(expected, 2.5f);
    AppendCurve(expected, c.keyedCurves.max);
    AppendCurve(expected, c.keyedCurves.min);
    Append(expected, std::int16_t(2));
    Append(expected, std::int16_t(0)); // aligned to 4
    EXPECT_EQ(bytes, expected);

    // A read builds the optimized curves and sets the flag.
    MinMaxCurve read;
    // The target starts with four keys, one more than the stored max curve, so the read has to
    // replace the old keys and shrink the array, not just overwrite the front of it.
    read.keyedCurves.max = MakeCurve({{0, 9, 0, 0}, {0.5f, 9, 0, 0}, {0.7f, 9, 0, 0}, {1, 9, 0, 0}});
    ASSERT_TRUE(Read<false>(bytes, read));
    ExpectSameCurve(read, c);
    EXPECT_TRUE(read.UsesOptimizedCurves());
    // The keyed curves stay unscaled, while the optimized ones have the scalar multiplied in. That
    // is why 2.5 appears only on the expected side.
    EXPECT_NEAR(read.optimizedCurves.max.Evaluate(0.25f), 2.5f * c.keyedCurves.max.Evaluate(0.25f), 1e-5f);
    // Building the optimized form must leave the keys, scalar and mode alone, so writing the
    // result gives the same bytes.
    EXPECT_EQ(Write<false>(read), bytes);

    // The other byte order reads back to the same curve.
    const Bytes swapped = Write<true>(c);
    // Swapping reverses the bytes inside each value and moves no value, so the size stays the
    // same. The inequality below proves that a swap took place at all.
    ASSERT_EQ(swapped.size(), bytes.size());
    EXPECT_NE(swapped, bytes);
    MinMaxCurve readSwapped;
    ASSERT_TRUE(Read<true>(swapped, readSwapped));
    ExpectSameCurve(readSwapped, c);

    // The type-tolerant reader, in both byte orders.
    TypeTree tree;
    // One tree serves both passes below, since it describes fields and sizes and not the byte
    // order. The order is passed to SafeRead and must match the bytes given.
    GenerateTypeTreeOf(c, tree, 0);
    for (const bool swap : {false, true})
    {
        MinMaxCurve safe;
        SafeRead(swap ? swapped : bytes, tree, safe, swap);
        ExpectSameCurve(safe, c);
        EXPECT_TRUE(safe.UsesOptimizedCurves());
    }

    // A default curve read back is optimized.
    MinMaxCurve defaults, defaultsRead;
    Bytes defaultBytes = Write<false>(defaults);
    ASSERT_TRUE(Read<false>(defaultBytes, defaultsRead));
    EXPECT_TRUE(defaultsRead.UsesOptimizedCurves());
    // A default curve gives 1 for this time and random value, and must still do so after the read
    // has switched it to the optimized form.
    EXPECT_EQ(Evaluate(defaultsRead, 0.6f, 0.2f), 1.0f);
}

TEST(ParticleStoredForms, TypeTrees)
{
    MinMaxCurve curve;
    TypeTree tree;
    GenerateTypeTreeOf(curve, tree, 0);
    const std::string text = TreeText(tree);
    EXPECT_NE(text.find("Base Type:MinMaxCurve"), std::string::npos) << text;
    const size_t scalar = text.find("scalar Type:float");
    const size_t max = text.find("maxCurve Type:AnimationCurve");
    const size_t min = text.find("minCurve Type:AnimationCurve");
    const size_t state = text.find("minMaxState Type:SInt16");
    // One check against npos is enough for all four names. npos is the largest size_t, so if an
    // earlier name were missing, the comparison with the name after it would fail below.
    ASSERT_NE(state, std::string::npos) << text;
    EXPECT_LT(scalar, max);
    EXPECT_LT(max, min);
    EXPECT_LT(min, state);

    MinMaxGradient gradient;
    TypeTree gradientTree;
    GenerateTypeTreeOf(gradient, gradientTree, 0);
    const std::string g = TreeText(gradientTree);
    // Only presence is checked here, not order. The last entry also pins a packed colour to a
    // single 4-byte unsigned value with its flag.
    for (const char* field : {"maxGradient Type:GradientNEW", "minGradient Type:GradientNEW", "minColor Type:ColorRGBA",
                              "maxColor Type:ColorRGBA", "minMaxState Type:SInt16", "rgba Type:unsigned int ByteSize:4 MetaFlag:1"})
        EXPECT_NE(g.find(field), std::string::npos) << field << "\n" << g;

    StateOwner owner;
    TypeTree stateTree;
    GenerateTypeTreeOf(owner, stateTree, 0);
    const std::string s = TreeText(stateTree);
    // Each search starts at the previous hit, so the fields must appear in exactly this order. A
    // field that moved ahead of its neighbour is not found and fails like a missing one.
    size_t at = 0;
    for (const char* field : {"lengthInSec Type:float", "startDelay Type:float", "speed Type:float", "randomSeed Type:unsigned int",
                              "looping Type:bool", "prewarm Type:bool", "playOnAwake Type:bool", "moveWithTransform Type:bool"})
    {
        const size_t found = s.find(field, at);
        ASSERT_NE(found, std::string::npos) << field << "\n" << s;
        at = found;
    }
}

TEST(ParticleStoredForms, MinMaxGradientRoundTrips)
{
    // The max gradient has two colour keys and three alpha keys at different times, and the min
    // gradient keeps its defaults, so mixing up the two key lists or the two gradients changes the
    // result.
    MinMaxGradient m;
    const GradientNEW::ColorKey colors[] = {GradientNEW::ColorKey(ColorRGBAf(1, 0, 0), 0), GradientNEW::ColorKey(ColorRGBAf(0, 0, 1), 0.7f)};
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1, 0), GradientNEW::AlphaKey(0.5f, 0.4f), GradientNEW::AlphaKey(0, 1)};
    m.maxGradient.SetKeys(colors, 2, alphas, 3);
    m.minColor = ColorRGBA32(1, 2, 3, 4);
    m.maxColor = ColorRGBA32(5, 6, 7, 8);
    m.minMaxState = kMinMaxGradientRandomBetweenTwoColors;

    const Bytes bytes = Write<false>(m);
    // Two gradients of 68 bytes, two packed colours of 4, and the 2-byte mode padded to 4 make 148
    // bytes. The colours therefore start at 68 + 68 = 136.
    ASSERT_EQ(bytes.size(), 68u + 68u + 4u + 4u + 4u);
    // The packed colours are r, g, b, a in stream order in both byte orders.
    EXPECT_EQ(Bytes(bytes.begin() + 136, bytes.begin() + 146), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 2, 0}));
    const Bytes swapped = Write<true>(m);
    // Of these ten bytes only the mode changes with the byte order: 2, 0 becomes 0, 2. Swapping a
    // colour as one 32-bit value would give 4, 3, 2, 1 here.
    EXPECT_EQ(Bytes(swapped.begin() + 136, swapped.begin() + 146), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0, 2}));

    TypeTree tree;
    GenerateTypeTreeOf(m, tree, 0);
    for (const bool swap : {false, true})
    {
        MinMaxGradient streamed, safe;
        if (swap)
        {
            ASSERT_TRUE(Read<true>(swapped, streamed));
        }
        else
        {
            ASSERT_TRUE(Read<false>(bytes, streamed));
        }
        SafeRead(swap ? swapped : bytes, tree, safe, swap);
        for (const MinMaxGradient* r : {&streamed, &safe})
        {
            EXPECT_EQ(r->minColor, m.minColor) << swap;
            EXPECT_EQ(r->maxColor, m.maxColor) << swap;
            EXPECT_EQ(r->minMaxState, m.minMaxState) << swap;
            // Gradients are compared by what they evaluate to. The times take in both ends and
            // both sides of the middle alpha key at 0.4.
            for (float t : {0.0f, 0.3f, 0.55f, 1.0f})
                EXPECT_EQ(r->maxGradient.Evaluate(t), m.maxGradient.Evaluate(t)) << swap;
        }
        // This holds on the swapped pass too: a value read from swapped bytes writes out in the
        // plain order unchanged.
        EXPECT_EQ(Write<false>(streamed), bytes);
    }
}

// A zero-key curve reads empty, evaluates 0 and is optimizable.
TEST(ParticleStoredForms, ZeroKeyCurve)
{
    // An empty curve still stores its count and both infinity modes, 12 bytes in all. The form is
    // 4 + 12 + 12 + 2 + 2 = 32 bytes.
    Bytes bytes;
    Append(bytes, 3.0f);
    Append(bytes, std::int32_t(0));
    Append(bytes, std::int32_t(2));
    Append(bytes, std::int32_t(2));
    Append(bytes, std::int32_t(0));
    Append(bytes, std::int32_t(2));
    Append(bytes, std::int32_t(2));
    Append(bytes, std::int16_t(1));
    Append(bytes, std::int16_t(0));
    MinMaxCurve c;
    ASSERT_TRUE(Read<false>(bytes, c));
    EXPECT_EQ(c.keyedCurves.max.GetKeyCount(), 0);
    EXPECT_EQ(c.keyedCurves.max.Evaluate(0.4f), 0.0f);
    EXPECT_TRUE(c.UsesOptimizedCurves());
    // The scalar is 3, yet the result is 0, because the empty curve supplies 0 and 3 * 0 = 0.
    EXPECT_EQ(Evaluate(c, 0.4f, 0.5f), 0.0f);
    EXPECT_EQ(Write<false>(c), bytes);
}

// Hostile key counts: refused by the readers without allocating for them.
TEST(ParticleStoredForms, HostileKeyCountsAreRefused)
{
    // The counts cover the largest positive value, a negative one, and a plausible one that is
    // simply more than the data holds: 1000 keys need 16000 bytes and only 16 follow.
    for (const std::int32_t count : {std::int32_t(0x7FFFFFFF), std::int32_t(-5), std::int32_t(1000)})
    {
        Bytes bytes;
        Append(bytes, 1.0f);
        Append(bytes, count);
        // Four floats are enough for exactly one key, which is why at most one key may come out
        // below.
        for (int i = 0; i < 4; ++i)
            Append(bytes, 0.5f);
        // A new capture for each count, so every refusal has to log a message of its own.
        LogMessageCapture log;
        MinMaxCurve c;
        EXPECT_FALSE(Read<false>(bytes, c)) << count;
        EXPECT_LE(c.keyedCurves.max.GetKeyCount(), 1) << count;
        EXPECT_GT(log.Count(), 0) << count;
    }

    // The same through the type-tolerant reader.
    MinMaxCurve good = SampleCurve();
    Bytes bytes = Write<false>(good);
    const std::int32_t hostile = 0x40000000;
    // Offset 4 is the key count of the max curve, right after the 4-byte scalar. At 16 bytes a
    // key, 0x40000000 keys come to 2^34 bytes, which wraps to 0 in 32 bits, so a size check done
    // in 32 bits would let this count through.
    std::memcpy(&bytes[4], &hostile, 4);
    TypeTree tree;
    GenerateTypeTreeOf(good, tree, 0);
    LogMessageCapture log;
    MinMaxCurve c;
    // SafeRead reports no result, so the refusal is judged by the key count and the logged
    // message.
    SafeRead(bytes, tree, c, false);
    EXPECT_LT(c.keyedCurves.max.GetKeyCount(), 100);
    EXPECT_GT(log.Count(), 0);
}

// With a resource image active the keys are a byte size and an offset, and
// the keys borrow the image's memory.
TEST(ParticleStoredForms, CurveKeysBorrowTheResourceImage)
{
    const AnimationCurve source = MakeCurve({{0, 1, 2, 3}, {0.5f, 4, 5, 6}, {1, 7, 8, 9}});
    // Sixteen filler bytes come before the keys, so the stored offset is not 0 and a reader that
    // ignored it would pick up 0xEE bytes as keys.
    Bytes image(16, 0xEE);
    Append(image, source.GetKeys().data(), 3 * sizeof(AnimationCurve::Keyframe));
    const std::string path = GetUniqueTempPath((std::filesystem::temp_directory_path() / "particle_image").string()) + ".res";
    ASSERT_TRUE(WriteBytesToFile(image.data(), int(image.size()), path));
    {
        // The inner scope closes the image before the file is unlinked. The curve is declared
        // after the image and so is destroyed before it, as borrowed keys must not outlive the
        // memory they point into.
        ResourceImage resource(path, false);
        ASSERT_TRUE(resource.IsValid());
        ResourceImageGroup group;
        group.resourceImages[kResourceImageDefault] = &resource;

        Bytes bytes;
        // This is a size in bytes, 3 * 16 = 48, and not a key count. The offset of 16 that follows
        // skips the filler, and the last two values are the pre- and post-infinity modes.
        Append(bytes, std::int32_t(3 * sizeof(AnimationCurve::Keyframe)));
        Append(bytes, std::int32_t(16));
        Append(bytes, std::int32_t(1));
        Append(bytes, std::int32_t(0));
        MemoryCacheReader memory(bytes);
        StreamedBinaryRead<false> reader;
        // The reader is set up by hand because the Read helper has no step for images. The group
        // must be given and the image made active before the Transfer; otherwise the 48 would be
        // taken as a key count.
        CachedReader& cache = reader.Init(0);
        cache.InitRead(memory, 0, bytes.size());
        cache.InitResourceImages(group);
        cache.SetActiveResourceImage(kResourceImageDefault);
        AnimationCurve curve;
        curve.Transfer(reader);
        // Only the four 32-bit values, 16 bytes, are taken from the stream. The keys themselves
        // come from the image.
        EXPECT_EQ(cache.End(), bytes.size());
        ASSERT_EQ(curve.GetKeyCount(), 3);
        EXPECT_FALSE(curve.GetKeys().owns_data());
        // Pointer equality proves that the keys were not copied: they sit at the image's start
        // plus the stored offset.
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(curve.GetKeys().data()), resource.GetData() + 16);
        EXPECT_EQ(curve.GetPreInfinityInternal(), 1);
        EXPECT_EQ(curve.Evaluate(0.5f), 4.0f);

        // The borrowed keys write out as keys, and a new key copies them first.
        AnimationCurve copy = curve;
        // Copying a curve gives the copy its own keys, so it does not depend on the image's
        // lifetime.
        EXPECT_TRUE(copy.GetKeys().owns_data());
        const Bytes written = Write<false>(curve);
        Bytes expected;
        AppendCurve(expected, curve);
        EXPECT_EQ(written, expected);
        curve.AddKey(AnimationCurve::Keyframe(0.75f, 1.0f));
        EXPECT_TRUE(curve.GetKeys().owns_data());
        EXPECT_EQ(curve.GetKeyCount(), 4);
        // The image still holds the three original keys, so adding a key wrote nothing into the
        // borrowed memory.
        EXPECT_EQ(std::memcmp(resource.GetData() + 16, source.GetKeys().data(), 3 * sizeof(AnimationCurve::Keyframe)), 0);
    }
    unlink(path.c_str());
}

TEST(ParticleStoredForms, ReadOnlyStateClampsOnEveryTransfer)
{
    ParticleSystemReadOnlyState state;
    state.lengthInSec = 2.0f;
    state.randomSeed = 77;
    state.looping = false;
    state.useLocalSpace = false;
    const Bytes bytes = Write<false>(state);
    Bytes expected;
    Append(expected, 2.0f);
    Append(expected, 0.0f);
    Append(expected, 1.0f);
    Append(expected, std::uint32_t(77));
    // The single 1 is playOnAwake, left at its default. The first and last booleans are the
    // looping and useLocalSpace set to false above. The whole form is 16 + 4 = 20 bytes.
    expected.insert(expected.end(), {0, 0, 1, 0}); // four booleans, nothing after them
    EXPECT_EQ(bytes, expected);

    struct Case
    {
        float lengthInSec, startDelay, speed;
        float wantLength, wantDelay, wantSpeed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The length is held to 0.1 to 100000, the delay to 0 to 100000 and the speed to 0 to 100. A
    // NaN becomes the lower bound of its range: 0.1, 0 and 0. The last row lies inside all three
    // ranges and must pass unchanged.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 0.1f, 0.0f, 1.0f},
        {200000.0f, 0.0f, 1.0f, 100000.0f, 0.0f, 1.0f},
        {5.0f, -1.0f, -2.0f, 5.0f, 0.0f, 0.0f},
        {nan, nan, nan, 0.1f, 0.0f, 0.0f},
        // A delay or speed no system can play is held at the longest one.
        {5.0f, inf, inf, 5.0f, 100000.0f, 100.0f},
        {5.0f, 3e38f, 3e38f, 5.0f, 100000.0f, 100.0f},
        {5.0f, 250.0f, 40.0f, 5.0f, 250.0f, 40.0f},
    };
    for (const Case& c : cases)
    {
        // The bytes are put together by hand, so the out-of-range values reach the reader without
        // passing through a writer that also clamps.
        Bytes stored;
        Append(stored, c.lengthInSec);
        Append(stored, c.startDelay);
        Append(stored, c.speed);
        Append(stored, std::uint32_t(0));
        stored.insert(stored.end(), {1, 0, 1, 1});
        ParticleSystemReadOnlyState read;
        ASSERT_TRUE(Read<false>(stored, read));
        EXPECT_EQ(read.lengthInSec, c.wantLength);
        EXPECT_EQ(read.startDelay, c.wantDelay);
        EXPECT_EQ(read.speed, c.wantSpeed);

        // Writing clamps the settings too (after writing them as they were).
        ParticleSystemReadOnlyState written;
        written.lengthInSec = c.lengthInSec;
        written.startDelay = c.startDelay;
        written.speed = c.speed;
        // The bytes are thrown away. What is checked is the side effect on the object, which is
        // the reason Write takes its value by non-const reference.
        Write<false>(written);
        EXPECT_EQ(written.lengthInSec, c.wantLength);
        EXPECT_EQ(written.speed, c.wantSpeed);
    }
}

TEST(ParticleStoredForms, EmissionModuleRoundTripAndBurstCount)
{
    EmissionModule module;
    ParticleSystemEmissionData& data = module.GetEmissionData();
    data.type = 1;
    data.rate.scalar = 12.0f;
    // Each slot gets its own values, counts 10 to 13 and times 0 to 0.75, so a shifted or repeated
    // slot is noticed.
    for (int i = 0; i < 4; ++i)
    {
        data.burstParticleCount[i] = std::uint16_t(10 + i);
        data.burstTime[i] = 0.25f * i;
    }
    // Only three bursts are in use, but all four slots are stored, so the size does not depend on
    // this count.
    data.burstCount = 3;
    const Bytes bytes = Write<false>(module);
    // enabled + padding, type, the rate, four counts, four times, count + padding.
    const Bytes rate = Write<false>(data.rate);
    ASSERT_EQ(bytes.size(), 4u + 4u + rate.size() + 8u + 16u + 4u);
    EXPECT_EQ(bytes[0], 1);
    // The rate is stored in place in the same form it has when written alone, starting after the 4
    // bytes of enabled flag and the 4 of type.
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 8 + rate.size()), rate);
    const size_t counts = 8 + rate.size();
    std::uint16_t count2;
    // Burst counts are 2 bytes each, so slot 2 is 4 bytes in and holds 10 + 2 = 12.
    std::memcpy(&count2, &bytes[counts + 4], 2);
    EXPECT_EQ(count2, 12);
    float time3;
    // The times start after the 8 bytes of counts, and slot 3 is 12 bytes further: 0.25 * 3 =
    // 0.75.
    std::memcpy(&time3, &bytes[counts + 8 + 12], 4);
    EXPECT_EQ(time3, 0.75f);
    EXPECT_EQ(bytes[counts + 24], 3);

    EmissionModule read;
    ASSERT_TRUE(Read<false>(bytes, read));
    EXPECT_EQ(read.GetEmissionDataRef().type, 1);
    EXPECT_EQ(read.GetEmissionDataRef().burstCount, 3);
    EXPECT_EQ(Write<false>(read), bytes);

    // A stored burst count above 4 reads as 4, so the consistency check stays
    // inside the four burst slots.
    Bytes hostile = bytes;
    // The burst count follows 8 bytes of counts and 16 of times, hence offset 24. It is a single
    // byte, so 200 fits in it.
    hostile[counts + 24] = 200;
    hostile[counts + 8] = 0; // burst time 0 becomes negative
    // The top byte of the float becomes 0xBF and the others are 0, giving 0xBF000000, which is
    // -0.5.
    hostile[counts + 11] = 0xBF;
    EmissionModule clamped;
    ASSERT_TRUE(Read<false>(hostile, clamped));
    EXPECT_EQ(clamped.GetEmissionDataRef().burstCount, 4);
    clamped.CheckConsistency();
    // The consistency check raises the negative burst time to 0.
    EXPECT_EQ(clamped.GetEmissionDataRef().burstTime[0], 0.0f);

    TypeTree tree;
    GenerateTypeTreeOf(module, tree, 0);
    EmissionModule safe;
    SafeRead(bytes, tree, safe, false);
    // The last burst slot and the nested rate lie far apart in the data, so the type-tolerant
    // reader must have stepped over everything between them correctly.
    EXPECT_EQ(safe.GetEmissionDataRef().burstParticleCount[3], 13);
    EXPECT_EQ(safe.GetEmissionDataRef().rate.scalar, 12.0f);
}
