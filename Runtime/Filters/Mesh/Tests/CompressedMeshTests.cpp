// Packed vectors and the compressed mesh: exact bit patterns, quantisation
// error bounds, the skin encoding, and compressed data that disagrees with
// itself.
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
// Adds nothing to MeshTest; it groups the tests that need whole meshes, while those on bare packed
// vectors and curves use plain TEST.
class CompressedMeshTest : public MeshTest
{
};

// The clip's rotation curve as the compressor sees it.
struct RotationCurve
{
    std::string path;
    AnimationCurveTpl<Quaternionf> curve;
};

// Makes one identity key per time. The in-slope lies in x and the out-slope in z, so a test can
// tell from the component which of the two came back.
RotationCurve MakeCurve(std::initializer_list<float> times, float inSlope)
{
    RotationCurve c;
    c.path = "Hips/Spine";
    for (float t : times)
    {
        KeyframeTpl<Quaternionf> key(t, Quaternionf(0, 0, 0, 1));
        key.inSlope = Quaternionf(inSlope, 0, 0, 0);
        key.outSlope = Quaternionf(0, 0, 0.5f, 0);
        c.curve.AddKey(key);
    }
    c.curve.SetPostInfinity(kRepeatWrapMode);
    return c;
}

std::vector<uint8_t> Bytes4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return {a, b, c, d}; }
} // namespace

// Items are laid down from the lowest bit up. With 10 bits the largest number is 1023: 0 fills
// bits 0 to 9, 1 becomes 1023 in bits 10 to 19, and 0.5 becomes 511.5, cut to 511, in bits 20 to
// 29. That gives 00 FC FF 1F with the top two bits unused, and 511 / 1023 reads back as
// 0.49951124.
TEST(PackedVectors, FloatsPackIntoTheExactBitStream)
{
    const float values[3] = {0, 1, 0.5f};
    PackedFloatVector packed;
    packed.PackFloats(values, 1, 4, 3, 10, false);
    EXPECT_EQ(1.0f, packed.m_Range);
    EXPECT_EQ(0.0f, packed.m_Start);
    EXPECT_EQ(Bytes4(0x00, 0xFC, 0xFF, 0x1F), packed.m_Data);
    float out[3];
    ASSERT_TRUE(packed.UnpackFloats(out, 1, 4));
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_EQ(1.0f, out[1]);
    EXPECT_EQ(0.49951124f, out[2]);

    // All at one value: range 0, every value packs as 0 and comes back.
    const float same[4] = {2, 2, 2, 2};
    // Two chunks of two floats, 8 bytes apart, make four 16-bit items, hence 8 bytes. The read
    // then starts at item 1 and takes three.
    PackedFloatVector flat;
    flat.PackFloats(same, 2, 8, 2, 16, false);
    EXPECT_EQ(std::vector<uint8_t>(8, 0), flat.m_Data);
    ASSERT_TRUE(flat.UnpackFloats(out, 1, 4, 1, 3));
    EXPECT_EQ(2.0f, out[0]);
    EXPECT_EQ(2.0f, out[2]);

    // With no items the smallest value stays at +infinity and the largest at -infinity, so the
    // range, largest minus smallest, is -infinity. The null source is fine because no item is read
    // from it.
    PackedFloatVector empty;
    empty.PackFloats(nullptr, 3, 12, 0, 20, false);
    EXPECT_EQ(0u, empty.m_NumItems);
    EXPECT_TRUE(std::isinf(empty.m_Range) && empty.m_Range < 0);
    EXPECT_TRUE(std::isinf(empty.m_Start) && empty.m_Start > 0);
}

// With adjustment on, the bit size grows by the base-2 logarithm of the range, so the step keeps
// about the same absolute size: range 4 gives 16 + 2 = 18 bits, range 0.25 gives 16 - 2 = 14, and
// both steps are near 1 / 65536. The result is held within 0 to 32: 1/1024 would ask for 8 - 10
// bits and gets 0, and 1e9 would ask for over 40 and gets 32.
TEST(PackedVectors, AdjustedBitSizeFollowsTheRange)
{
    struct Case
    {
        float range;
        int bits;
        int expected;
    };
    const Case cases[] = {{4, 16, 18}, {0.25f, 16, 14}, {1.0f / 300, 8, 0}, {1.0f / 1024, 8, 0}, {1e9f, 16, 32}};
    for (const Case& c : cases)
    {
        const float values[2] = {0.125f, 0.125f + c.range};
        PackedFloatVector packed;
        packed.PackFloats(values, 2, 8, 1, c.bits, true);
        EXPECT_EQ(c.expected, packed.m_BitSize) << c.range;
        float out[2];
        ASSERT_TRUE(packed.UnpackFloats(out, 2, 8));
        // Zero bits need their own check, since the step below would divide by (1 << 0) - 1 = 0.
        if (c.expected == 0)
        {
            EXPECT_EQ(0.125f, out[1]) << "no bits: every value is the smallest";
        }
        else
        {
            // The shift is done in 64 bits because the bit size can be 32. The extra thousandth of
            // the range allows for float rounding.
            EXPECT_NEAR(values[1], out[1], c.range / float((uint64_t(1) << c.expected) - 1) + 1e-3f * c.range) << c.range;
        }
    }
}

TEST(PackedVectors, IntegersUseTheFewestBitsAnd32BitItemsKeepTheirTopBits)
{
    const uint32_t zeros[3] = {0, 0, 0};
    PackedIntVector none;
    none.PackInts(zeros, 3);
    EXPECT_EQ(0, none.m_BitSize);
    EXPECT_TRUE(none.m_Data.empty());
    // Filled with 7 so that the sum shows zeros were really written, although there is no data to
    // read.
    uint32_t out[3] = {7, 7, 7};
    ASSERT_TRUE(none.UnpackInts(out));
    EXPECT_EQ(0u, out[0] + out[1] + out[2]);

    // Items that use all 32 bits: a mask or shift done in too few bits would lose the top bit or
    // the neighbouring item.
    const uint32_t wide[3] = {0xFFFFFFFFu, 1, 0x80000001u};
    PackedIntVector packed;
    packed.PackInts(wide, 3);
    EXPECT_EQ(32, packed.m_BitSize);
    EXPECT_EQ(12u, packed.m_Data.size());
    ASSERT_TRUE(packed.UnpackInts(out));
    EXPECT_EQ(0xFFFFFFFFu, out[0]);
    EXPECT_EQ(1u, out[1]);
    EXPECT_EQ(0x80000001u, out[2]);

    // The third item takes bits 6 to 8, so it begins in the first byte and ends in the second.
    const uint16_t odd[3] = {5, 2, 7}; // 3 bits, straddling bytes
    PackedIntVector small;
    small.PackInts(odd, 3);
    EXPECT_EQ(3, small.m_BitSize);
    uint16_t back[3];
    ASSERT_TRUE(small.UnpackInts(back));
    EXPECT_EQ(7, back[2]);
}

// Every bit size at lengths around the reader's groups (whole bytes in
// runs of 8 and 16, single bits a byte at a time, others four at a time and
// byte by byte near the end), and float reads that start inside the data.
TEST(PackedVectors, EveryBitSizeReadsBackAtEveryLengthAndStart)
{
    // The standard fixes the sequence mt19937 gives for a seed, so a failure repeats with the same
    // values.
    std::mt19937 random(11);
    for (unsigned bits : {1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 20u, 24u, 31u, 32u})
        for (int count : {1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 200, 333})
        {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << count << " items");
            // 64 bits wide so that top * 2 - 1 below is a full mask for 32-bit items too; in 32
            // bits, top * 2 would wrap to 0.
            const uint64_t top = uint64_t(1) << (bits - 1);
            std::vector<uint32_t> values(static_cast<size_t>(count));
            for (uint32_t& v : values)
                v = uint32_t((random() & (top * 2 - 1)));
            // PackInts picks the bit size from the largest value, so one item must have the top
            // bit set; otherwise a short random list could pack into fewer bits than the case is
            // meant to cover.
            values[size_t(random() % count)] |= uint32_t(top); // the bit size is the largest value's
            PackedIntVector packed;
            packed.PackInts(values.data(), count);
            ASSERT_EQ(bits, packed.m_BitSize);
            std::vector<uint32_t> back(size_t(count), 0xDEADBEEFu);
            ASSERT_TRUE(packed.UnpackInts(back.data()));
            EXPECT_EQ(values, back);

            // The same bits as floats (scale 1, start 0), read from each start.
            PackedFloatVector floats;
            floats.m_NumItems = uint32_t(count);
            floats.m_BitSize = uint8_t(bits);
            // A stored number n reads back as start + n * range / (2^bits - 1). With this range
            // the factor is 1, so the floats must equal the integers exactly.
            floats.m_Range = float(double((uint64_t(1) << bits) - 1));
            floats.m_Start = 0;
            floats.m_Data = packed.m_Data;
            if (bits > 24)
                continue; // beyond a float's exact integers
            // Starts off a byte boundary matter most: with 3-bit items, item 5 begins at bit 15,
            // the last bit of the second byte.
            for (int first : {0, 1, 5, count / 2, count - 1})
            {
                // Short lists have no item 1 or 5; with one item, only start 0 remains.
                if (first < 0 || first >= count)
                    continue;
                // Sized for the items from first on, so the item numbered first lands in out[0].
                std::vector<float> out(size_t(count - first), -1.0f);
                ASSERT_TRUE(floats.UnpackFloats(out.data(), 1, 4, first, count - first)) << first;
                for (int i = first; i < count; ++i)
                    ASSERT_EQ(float(values[size_t(i)]), out[size_t(i - first)]) << "item " << i << " from " << first;
            }
        }
}

TEST(PackedVectors, QuaternionsTakeFourBytesEach)
{
    const Quaternionf quats[2] = {Quaternionf(0, 0, 0, 1), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f)};
    PackedQuatVector packed;
    packed.PackQuats(quats, 2);
    ASSERT_EQ(8u, packed.m_Data.size());
    EXPECT_EQ(Bytes4(0xFB, 0xF7, 0xDF, 0x7F), std::vector<uint8_t>(packed.m_Data.begin(), packed.m_Data.begin() + 4));
    EXPECT_EQ(0, packed.m_Data[4] & 7) << "ties keep the earliest component: x is dropped";
    Quaternionf out[2];
    ASSERT_TRUE(packed.UnpackQuats(out));
    EXPECT_NEAR(-0.0019569f, out[0].x, 1e-6f);
    EXPECT_NEAR(-0.0009775f, out[0].y, 1e-6f);
    EXPECT_NEAR(-0.0009775f, out[0].z, 1e-6f);
    EXPECT_NEAR(0.9999971f, out[0].w, 1e-6f);
    // The dropped x is rebuilt from y, z and w, so their errors add up: it comes back near 0.502,
    // hence the wider tolerance.
    EXPECT_NEAR(0.5f, out[1].x, 2e-3f);
}

TEST(PackedVectors, UnpackingRefusesStoredBitsThatAreNotThere)
{
    PackedFloatVector floats;
    const float values[4] = {0, 1, 2, 3};
    floats.PackFloats(values, 1, 4, 4, 12, false);
    float out[4];
    // Four 12-bit items need exactly 6 bytes, so one byte less must be refused.
    PackedFloatVector shortData = floats;
    shortData.m_Data.pop_back();
    EXPECT_FALSE(shortData.UnpackFloats(out, 1, 4));
    PackedFloatVector tooWide = floats;
    tooWide.m_BitSize = 33;
    EXPECT_FALSE(tooWide.UnpackFloats(out, 1, 4));
    EXPECT_FALSE(floats.UnpackFloats(out, 1, 4, 2, 3)) << "items past the stored count";

    // Zero-bit items need no bytes, so the length of the data cannot limit their count; without a
    // separate bound this count would ask for 4 GiB of 32-bit output.
    PackedIntVector ints;
    ints.m_NumItems = 0x40000000;
    ints.m_BitSize = 0;
    EXPECT_FALSE(ints.IsConsistent()) << "zero-bit items are bounded";
    PackedQuatVector quats;
    // Two quaternions need 8 bytes. The null destination also shows that the refusal comes before
    // any write.
    quats.m_NumItems = 2;
    quats.m_Data.resize(7);
    EXPECT_FALSE(quats.UnpackQuats(nullptr));
}

TEST_F(CompressedMeshTest, DecompressedValuesLieWithinOneStepOfTheOriginals)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-3, 5);
    Mesh& mesh = NewMesh("noisy");
    std::vector<Vector3f> positions(40);
    std::vector<Vector2f> uvs(40);
    for (size_t i = 0; i < positions.size(); ++i)
    {
        positions[i] = Vector3f(spread(random), spread(random), spread(random));
        uvs[i] = Vector2f(spread(random) * 0.1f, spread(random) * 0.1f);
    }
    mesh.SetVertices(positions.data(), 40);
    mesh.SetUv(0, uvs.data(), 40);
    for (int level = 1; level <= 3; ++level)
    {
        CompressedMesh compressed;
        compressed.Compress(mesh, level);
        Mesh& back = NewMesh("back");
        ASSERT_TRUE(compressed.Decompress(back));
        ASSERT_EQ(40u, back.GetVertexCount());
        std::vector<Vector3f> p(40);
        std::vector<Vector2f> t(40);
        back.ExtractVertexArray(p.data());
        back.ExtractUvArray(0, t.data());
        // One quantisation step, plus the rounding of floats near 5.
        const float rounding = 5 * 4 * std::numeric_limits<float>::epsilon();
        // Packing cuts down instead of rounding to nearest, so the error can reach a whole step,
        // not half of one.
        const float step = compressed.m_Vertices.m_Range / float((uint64_t(1) << compressed.m_Vertices.m_BitSize) - 1) + rounding;
        const float uvStep = compressed.m_UV.m_Range / float((uint64_t(1) << compressed.m_UV.m_BitSize) - 1) + rounding;
        for (size_t i = 0; i < 40; ++i)
        {
            EXPECT_LE(std::fabs(p[i].x - positions[i].x), step) << level;
            EXPECT_LE(std::fabs(p[i].z - positions[i].z), step) << level;
            EXPECT_LE(std::fabs(t[i].y - uvs[i].y), uvStep) << level;
        }
    }
}

// Weights are counted in units of 1/31, and a vertex's entries end once they reach 31 or three are
// stored. Each weight is cut down and the last one takes the rest: 0.5, 0.5 gives 15 and 31 - 15 =
// 16; 0.7, 0.2, 0.1 gives 21, 6 and 4. Four weights of 0.25 store 7, 7, 7 and leave 31 - 21 = 10
// for the fourth, which has only a bone index. That is why there are 11 bone indices for 10
// weights. An all-zero vertex stores 31 for its first bone.
TEST_F(CompressedMeshTest, SkinWeightsStoreThirtyFirstsThatSumToThirtyOne)
{
    Mesh& mesh = FilledMesh("skin");
    CompressedMesh compressed;
    compressed.Compress(mesh, 2);
    std::vector<uint32_t> weights(compressed.m_Weights.m_NumItems), bones(compressed.m_BoneIndices.m_NumItems);
    ASSERT_TRUE(compressed.m_Weights.UnpackInts(weights.data()));
    ASSERT_TRUE(compressed.m_BoneIndices.UnpackInts(bones.data()));
    // Vertex 0: (1); vertex 1: (0.5, 0.5); vertex 2: 0.25 x 4 with an implied
    // fourth; vertex 3: (0.7, 0.2, 0.1); vertex 4: all zero.
    EXPECT_EQ((std::vector<uint32_t>{31, 15, 16, 7, 7, 7, 21, 6, 4, 31}), weights);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 1, 0, 1, 2, 3, 3, 2, 1, 2}), bones);
    EXPECT_TRUE(compressed.m_BindPoses.m_Data.empty());

    Mesh& back = NewMesh("back");
    ASSERT_TRUE(compressed.Decompress(back));
    // The implied fourth weight gets all the rounding, 10/31 against 7/31 for the others, but the
    // four still sum to 1.
    const BoneInfluence& quarter = back.GetBoneWeights()[2];
    EXPECT_FLOAT_EQ(7.0f / 31, quarter.weight[0]);
    EXPECT_FLOAT_EQ(10.0f / 31, quarter.weight[3]);
    EXPECT_EQ(3, quarter.boneIndex[3]);
}

// Only x and y of a normal are packed; z is rebuilt from unit length and takes its sign from a
// separate entry. Tangents have two sign entries per vertex, one of them for w.
TEST_F(CompressedMeshTest, NormalsAndTangentsComeBackUnitWithTheirSigns)
{
    Mesh& mesh = FilledMesh("directions");
    CompressedMesh compressed;
    compressed.Compress(mesh, 1);
    // A normal whose x, y lie outside the unit circle is scaled onto it.
    compressed.m_Normals.m_Start = 0.8f;
    Mesh& back = NewMesh("back");
    ASSERT_TRUE(compressed.Decompress(back));
    std::vector<Vector3f> normals(5);
    std::vector<Vector4f> tangents(5);
    back.ExtractNormalArray(normals.data());
    back.ExtractTangentArray(tangents.data());
    for (const Vector3f& n : normals)
        EXPECT_NEAR(1.0f, Magnitude(n), 1e-5f);
    EXPECT_EQ(0.0f, normals[2].z);
    // Minus zero compares equal to zero, so only signbit can see this sign.
    EXPECT_TRUE(std::signbit(normals[1].z)) << "sign entry 0 negates z, also a zero z";
    EXPECT_EQ(-1.0f, tangents[1].w);
    EXPECT_EQ(1.0f, tangents[2].w);
    EXPECT_EQ(-1.0f, tangents[3].w);
}

TEST_F(CompressedMeshTest, CountsBeyondTheVerticesAreRefusedBeforeAnythingIsWritten)
{
    Mesh& mesh = FilledMesh("source");
    CompressedMesh good;
    // The source has five vertices, so sound data holds 10 normal values, 5 normal signs, 10
    // tangent signs and 10 texture coordinate values. Most counts below miss these by one or two.
    good.Compress(mesh, 3);
    struct Case
    {
        const char* name;
        void (*spoil)(CompressedMesh&);
    };
    const Case cases[] = {
        {"normals past the vertices", [](CompressedMesh& c) { c.m_Normals.m_NumItems = 12; }},
        {"normal signs short", [](CompressedMesh& c) { c.m_NormalSigns.m_NumItems = 4; }},
        {"tangent signs short", [](CompressedMesh& c) { c.m_TangentSigns.m_NumItems = 9; }},
        {"colours past the vertices", [](CompressedMesh& c) { c.m_Colors.m_NumItems = 6; c.m_Colors.m_Data.resize(24); }},
        {"texture coordinates short", [](CompressedMesh& c) { c.m_UV.m_NumItems = 9; }},
        {"weights past the vertices", [](CompressedMesh& c) {
             // A vertex takes at most three stored weights. Entries of 1 never reach 31, so five
             // vertices use up 15 of these 30 and the rest belong to no vertex.
             std::vector<uint32_t> w(30, 1);
             c.m_Weights = PackedIntVector();
             c.m_Weights.PackInts(w.data(), 30);
         }},
        {"bone indices short", [](CompressedMesh& c) { c.m_BoneIndices.m_NumItems = 3; }},
        {"bit size past 32", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 40; }},
        {"data shorter than its bits", [](CompressedMesh& c) { c.m_Triangles.m_Data.pop_back(); }},
        {"vertex count past 65535", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 3 * 65536; c.m_Vertices.m_BitSize = 0; }},
    };
    for (const Case& c : cases)
    {
        // Each case spoils its own copy, so exactly one thing is wrong at a time and the refusal
        // can be put down to it.
        CompressedMesh spoiled = good;
        c.spoil(spoiled);
        // A new, empty target: if a refused Decompress had written vertices or indices first, the
        // two counts below would show it.
        Mesh& target = NewMesh("target");
        LogMessageCapture logged;
        EXPECT_FALSE(spoiled.Decompress(target)) << c.name;
        EXPECT_TRUE(logged.Contains("Mesh 'target': compressed data refused")) << c.name;
        EXPECT_EQ(0u, target.GetVertexCount()) << c.name;
        EXPECT_TRUE(target.GetIndexBuffer().empty()) << c.name;
    }
}

TEST_F(CompressedMeshTest, SecondUVWithoutAFirstIsDroppedWithAnError)
{
    Mesh& mesh = NewMesh("uv1 only");
    const std::vector<Vector3f> positions = LinePositions(2);
    mesh.SetVertices(positions.data(), 2);
    const Vector2f uv[2] = {Vector2f(0, 1), Vector2f(1, 0)};
    // Fills channel 1 while channel 0 stays unset, the one arrangement the error is about.
    mesh.SetUv(1, uv, 2);
    CompressedMesh compressed;
    LogMessageCapture logged;
    compressed.Compress(mesh, 1);
    EXPECT_TRUE(logged.Contains("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped."));
    EXPECT_EQ(0u, compressed.m_UV.m_NumItems);
}

TEST(CompressedCurves, RotationCurvesKeepHundredthsAndTheirSlopes)
{
    // Times are kept as whole hundredths, cut down: 0.53 becomes 52 and reads back as 0.52, while
    // 1.25 becomes 125 and survives.
    const RotationCurve source = MakeCurve({0, 0.53f, 1.25f}, 0.25f);
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(source);
    EXPECT_EQ(12u, compressed.m_Slopes.m_NumItems) << "ordinary in-slopes: only they are kept";
    RotationCurve back;
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    EXPECT_EQ("Hips/Spine", back.path);
    ASSERT_EQ(3, back.curve.GetKeyCount());
    EXPECT_FLOAT_EQ(0.52f, back.curve.GetKey(1).time) << "0.53 x 100 is 52.999996 in floats";
    EXPECT_FLOAT_EQ(1.25f, back.curve.GetKey(2).time);
    EXPECT_NEAR(0.25f, back.curve.GetKey(1).inSlope.x, 0.02f);
    // Only in-slopes were stored, four numbers for each of three keys, so the out-slope is filled
    // from the in-slope and the source's 0.5 in z is gone.
    EXPECT_EQ(back.curve.GetKey(1).inSlope.x, back.curve.GetKey(1).outSlope.x);
    EXPECT_EQ(kRepeatWrapMode, back.curve.GetPostInfinity());

    // Two keys with both slopes make 2 * 8 = 16 numbers. Times are stored relative to the first
    // key, so -0.5 and 0.5 come back as 0 and 1.
    const RotationCurve stepped = MakeCurve({-0.5f, 0.5f}, std::nanf(""));
    CompressedAnimationCurve both;
    both.CompressQuatCurve(stepped);
    EXPECT_EQ(16u, both.m_Slopes.m_NumItems) << "a NaN in-slope keeps the out-slopes too";
    RotationCurve shifted;
    ASSERT_TRUE(both.DecompressQuatCurve(shifted));
    EXPECT_FLOAT_EQ(0.0f, shifted.curve.GetKey(0).time) << "the base is not stored";
    EXPECT_FLOAT_EQ(1.0f, shifted.curve.GetKey(1).time);
    EXPECT_NEAR(0.5f, shifted.curve.GetKey(1).outSlope.z, 0.05f);
}

TEST(CompressedCurves, CountsThatDisagreeAreRefused)
{
    CompressedAnimationCurve good;
    // Three keys with in-slopes only: 3 times, 3 values of 4 bytes and 12 slope numbers. The cases
    // below each upset one of these or a bit size; 8 value bytes, for instance, hold only two of
    // the three values.
    good.CompressQuatCurve(MakeCurve({0, 1, 2}, 0));
    struct Case
    {
        const char* name;
        void (*spoil)(CompressedAnimationCurve&);
    };
    const Case cases[] = {
        {"more times than values", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 4; }},
        {"slopes neither 4 nor 8 per key", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 13; }},
        {"values past their bytes", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 3; c.m_Values.m_Data.resize(8); }},
        {"slope bits past 32", [](CompressedAnimationCurve& c) { c.m_Slopes.m_BitSize = 64; }},
    };
    for (const Case& c : cases)
    {
        CompressedAnimationCurve spoiled = good;
        c.spoil(spoiled);
        // Starts with one key of its own, so the count check at the end shows that a refused curve
        // leaves the destination's keys in place.
        RotationCurve out = MakeCurve({7}, 0);
        LogMessageCapture logged;
        EXPECT_FALSE(spoiled.DecompressQuatCurve(out)) << c.name;
        EXPECT_TRUE(logged.Contains("Compressed rotation curve 'Hips/Spine' refused")) << c.name;
        EXPECT_EQ(1, out.curve.GetKeyCount()) << c.name;
    }
}
