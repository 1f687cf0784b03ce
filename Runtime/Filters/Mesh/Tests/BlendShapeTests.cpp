/*
 * Checks that blend shape frames record only moved vertices, are found by name or hash, blend into
 * a vertex stream by weight, and are refused when their records disagree. TwoFrames builds a small
 * sound set of data, and its Apply runs ApplyBlendShapes over a zero stream and returns the
 * written copy. The weight and validation cases each build a fresh TwoFrames, so what one case
 * changes cannot reach the next.
 */
#include "Runtime/Filters/Mesh/MeshBlendShape.h"
#include "Runtime/Filters/Mesh/MeshBlendShaping.h"
#include "Runtime/GraphicsTypes/SkinMeshInfo.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// One channel "smile" of two frames (full weights 50 and 100) over a stream
// of position and normal: frame 0 moves vertex 1 by (1, 0, 0), frame 1 by
// (0, 1, 0) with a normal offset.
struct TwoFrames
{
    BlendShapeData data;
    // All zero, so what Apply returns is the blended offset itself.
    std::vector<float> stream = std::vector<float>(3 * 6, 0.0f);

    TwoFrames()
    {
        data.shapes.resize(2);
        SetBlendShapeVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {}, {}, data.vertices, data.shapes[0]);
        SetBlendShapeVertices({{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 2}, {0, 0, 0}}, {}, data.vertices, data.shapes[1]);
        data.fullWeights = {50.0f, 100.0f};
        data.channels.resize(1);
        InitializeChannel("smile", 0, 2, data.channels[0]);
    }

    std::vector<float> Apply(float weight, bool skinNormals = true)
    {
        SkinMeshInfo info;
        info.srcVertices = stream.data();
        // 24 bytes are six floats with the normal at byte 12, so vertex 1 starts at out[6] and its
        // normal's z is out[6 + 5].
        info.srcStride = info.dstStride = 24;
        info.normalOffset = 12;
        info.skinNormals = skinNormals;
        info.vertexCount = 3;
        info.blendShapeCount = 1;
        info.blendShapes = &data;
        info.Allocate();
        info.blendShapeWeights[0] = weight;
        // Filled with -1 so that a vertex left unwritten fails the checks for 0.
        std::vector<float> out(stream.size(), -1.0f);
        ApplyBlendShapes(info, reinterpret_cast<uint8_t*>(out.data()));
        info.Release();
        return out;
    }
};
} // namespace

TEST(BlendShapes, RecordsAndLookups)
{
    TwoFrames f;
    EXPECT_EQ(1u, f.data.shapes[0].vertexCount) << "only moved vertices are recorded";
    EXPECT_FALSE(f.data.shapes[0].hasNormals);
    EXPECT_TRUE(f.data.shapes[1].hasNormals);
    EXPECT_EQ(uint32_t(crc32(0, reinterpret_cast<const Bytef*>("smile"), 5)), f.data.channels[0].nameHash);
    EXPECT_EQ(0, GetChannelIndex(f.data, "smile"));
    EXPECT_EQ(0, GetChannelIndex(f.data, f.data.channels[0].nameHash));
    EXPECT_EQ(-1, GetChannelIndex(f.data, "frown"));
    EXPECT_STREQ("", GetChannelName(f.data, 1));
    EXPECT_STREQ("smile", GetChannelName(f.data, 0));
}

TEST(BlendShapes, WeightsBetweenAndBeyondFrames)
{
    // 75 lies halfway between 50 and 100, so both frames count (75 - 50) / 50 = 0.5. 25 lies below
    // the first frame and scales it by 25 / 50. 120 holds the last frame at 1. A weight as small
    // as 0.0001 must count as none, not as 0.000002, and so must NaN.
    struct Case
    {
        float weight;
        float first, second; // factors of the two frames
    } cases[] = {{75.0f, 0.5f, 0.5f}, {25.0f, 0.5f, 0.0f}, {120.0f, 0.0f, 1.0f}, {0.0001f, 0.0f, 0.0f}, {100.0f, 0.0f, 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        TwoFrames f;
        const std::vector<float> out = f.Apply(c.weight);
        EXPECT_FLOAT_EQ(c.first, out[6 + 0]) << c.weight;
        EXPECT_FLOAT_EQ(c.second, out[6 + 1]) << c.weight;
        EXPECT_FLOAT_EQ(2.0f * c.second, out[6 + 5]) << c.weight;
        EXPECT_EQ(0.0f, out[0]) << "unmoved vertices are copied";
    }
    // The loop above gets a normal z of 2 at weight 100, so a 0 here comes from skinNormals alone.
    TwoFrames f;
    EXPECT_EQ(0.0f, f.Apply(100.0f, false)[6 + 5]) << "a stream without skinned normals keeps them";
}

TEST(BlendShapes, ValidationRefusesRecordsOutsideTheirArrays)
{
    // Each case breaks one rule of the sound data. With three vertices the highest index is 2;
    // with two frames a channel cannot span three. Full weights must rise strictly, as equal ones
    // leave no distance to blend over.
    struct Case
    {
        const char* name;
        void (*breakIt)(BlendShapeData&);
    } cases[] = {
        {"index past the vertices", [](BlendShapeData& d) { d.vertices[0].index = 3; }},
        {"frame past the records", [](BlendShapeData& d) { d.shapes[1].vertexCount = 5; }},
        {"channel past the frames", [](BlendShapeData& d) { d.channels[0].frameCount = 3; }},
        {"negative frame index", [](BlendShapeData& d) { d.channels[0].frameIndex = -1; }},
        {"full weights missing", [](BlendShapeData& d) { d.fullWeights.pop_back(); }},
        {"equal full weights", [](BlendShapeData& d) { d.fullWeights = {50.0f, 50.0f}; }},
        {"falling full weights", [](BlendShapeData& d) { d.fullWeights = {100.0f, 50.0f}; }},
        {"NaN full weight", [](BlendShapeData& d) { d.fullWeights[1] = std::numeric_limits<float>::quiet_NaN(); }},
    };
    TwoFrames sound;
    EXPECT_TRUE(ValidateBlendShapeData(sound.data, 3, "Face"));
    for (const Case& c : cases)
    {
        TwoFrames f;
        c.breakIt(f.data);
        ConsoleLineCapture console;
        EXPECT_FALSE(ValidateBlendShapeData(f.data, 3, "Face")) << c.name;
        EXPECT_EQ(1, console.CountContaining("Mesh 'Face': blend shapes refused")) << c.name;
    }
}
