/*
 * Checks that merging draws gives exactly the expected indices and vertex bytes, from the index
 * helpers and transform kernels up to whole static and dynamic batches on a capturing device. A
 * batch test opens a batch, adds meshes or sprites and ends it, then reads what the capturing
 * buffers kept. Source meshes come from one vertex generator and one layout description.
 * Transformed vertices are recomputed with plain matrix calls and compared with memcmp, so a
 * kernel has to match bit for bit, not within a tolerance.
 */
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/Tests/BatchTestSupport.h"
#include "Runtime/GfxDevice/TransformVertex.h"
#include "Runtime/GraphicsTypes/SpriteVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
typedef std::vector<uint16_t> Indices;

// Meshes laid out one after another in one buffer: positions, then normals,
// colours, two texture coordinates and tangents in one 60-byte vertex.
struct FullVertex
{
    // The members start at 0, 12, 24, 28, 36 and 44. Each offset is a multiple of four, so there
    // is no padding, and the order is that of the channel numbers, which makes this also the
    // output layout for mask 0x3F.
    float pos[3];
    float normal[3];
    uint8_t color[4];
    float uv0[2];
    float uv1[2];
    float tangent[4];
};

// The result points into v, so v must outlive it and must not grow meanwhile.
VertexBufferData DescribeFullVertices(std::vector<FullVertex>& v)
{
    VertexBufferData data;
    memset(&data, 0, sizeof(data));
    data.channels[kShaderChannelVertex] = {0, uint8_t(offsetof(FullVertex, pos)), kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, uint8_t(offsetof(FullVertex, normal)), kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {0, uint8_t(offsetof(FullVertex, color)), kChannelFormatColor, 1};
    data.channels[kShaderChannelTexCoord0] = {0, uint8_t(offsetof(FullVertex, uv0)), kChannelFormatFloat, 2};
    data.channels[kShaderChannelTexCoord1] = {0, uint8_t(offsetof(FullVertex, uv1)), kChannelFormatFloat, 2};
    data.channels[kShaderChannelTangent] = {0, uint8_t(offsetof(FullVertex, tangent)), kChannelFormatFloat, 4};
    // One stream carries all six channels (bits 0 to 5), starts at byte 0 of the buffer and
    // advances 60 bytes a vertex.
    data.streams[0] = {0x3Fu, 0, uint8_t(sizeof(FullVertex)), 0, 0};
    data.buffer = reinterpret_cast<uint8_t*>(v.data());
    data.bufferSize = uint32_t(v.size() * sizeof(FullVertex));
    data.vertexCount = uint32_t(v.size());
    return data;
}

std::vector<FullVertex> MakeVertices(int count)
{
    std::vector<FullVertex> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const float f = float(i);
        // Positions, colours and texture coordinates vary with i, so reading the wrong vertex
        // shows. Vertex 2 has position (2, -2, 0), colour bytes 2, 4, 7, 255 and first coordinate
        // (0.5, 0.5). Normal and tangent direction have unit length; the tangent's w alternates
        // between -1 and 1.
        v[size_t(i)] = {{f, f * 0.5f - 3.0f, 2.0f - f}, {0.0f, 0.6f, 0.8f}, {uint8_t(i), uint8_t(2 * i), 7, 255},
                        {f * 0.25f, 1.0f - f * 0.25f}, {f, -f}, {0.8f, 0.0f, -0.6f, i % 2 ? 1.0f : -1.0f}};
    }
    return v;
}

Matrix4x4f SomeTransform()
{
    // Built from constants on each call, so a test may call this again and compare the matrix, or
    // points moved by it, byte for byte with what the device used.
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.5f, -2.0f, 0.25f), Quaternionf(0.1f, 0.3f, -0.2f, 0.927f), Vector3f(2.0f, 2.0f, 2.0f));
    return m;
}

// Reads three consecutive floats in place as a vector, without a copy: p must stay valid as long
// as the reference is used.
const Vector3f& AsVector(const float* p)
{
    return *reinterpret_cast<const Vector3f*>(p);
}

void ExpectBatchStats(const GfxDevice& device, int batches, int calls, int tris, int verts)
{
    // The counters move only after BeginFrameStats, so a test that expects numbers other than zero
    // calls that before batching.
    const GfxDeviceStats::DrawStats& stats = device.GetFrameStats().GetDrawStats();
    EXPECT_EQ(batches, stats.batches);
    EXPECT_EQ(calls, stats.batchedCalls);
    EXPECT_EQ(tris, stats.batchedTris);
    EXPECT_EQ(verts, stats.batchedVerts);
}

ChannelAssigns PositionChannels()
{
    ChannelAssigns c;
    c.Bind(kShaderChannelVertex, kVertexCompVertex);
    return c;
}
} // namespace

TEST(BatchIndices, StripsJoinWithDegenerateTriangles)
{
    // In a strip every other triangle has its winding flipped, so each mesh must begin at an even
    // position. An odd strip therefore repeats its last index, and a join adds two more: the
    // previous index and the first new one. Strips of 4 and 3 give 4 + (2 + 3 + 1) = 10 indices.
    struct Case
    {
        const char* name;
        bool strip;
        std::vector<Indices> meshes;
        Indices expected;
    } cases[] = {
        {"strips of 4 and 3", true, {{0, 1, 2, 3}, {4, 5, 6}}, {0, 1, 2, 3, 3, 4, 4, 5, 6, 6}},
        {"one strip, even", true, {{0, 1, 2, 3}}, {0, 1, 2, 3}},
        {"one strip, odd", true, {{0, 1, 2}}, {0, 1, 2, 2}},
        {"odd strip then strip", true, {{0, 1, 2}, {3, 4, 5, 6}}, {0, 1, 2, 2, 2, 3, 3, 4, 5, 6}},
        {"lists concatenate", false, {{0, 1, 2}, {3, 4, 5}}, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint16_t buffer[64];
        uint32_t count = 0;
        for (const Indices& m : c.meshes)
        {
            // Computed before the append, because AppendMeshIndices advances count itself. A
            // difference between the two would make a caller reserve the wrong amount of space.
            const uint32_t expectedAdd = GetBatchedIndexCount(count, uint32_t(m.size()), c.strip);
            const uint32_t before = count;
            AppendMeshIndices(buffer, count, m.data(), uint32_t(m.size()), c.strip);
            EXPECT_EQ(expectedAdd, count - before);
        }
        EXPECT_EQ(c.expected, Indices(buffer, buffer + count));
    }
}

TEST(BatchIndices, TransformIndicesRebasesToTheBatch)
{
    // A mesh whose vertices start at 10 in its own buffer, placed after 4
    // vertices already in the batch: every index moves by 4 - 10.
    const uint16_t source[] = {99, 10, 11, 12, 13, 14};
    // The first four entries play the part of indices already in the batch; the strip case further
    // down copies out[3] as its link.
    uint16_t out[16] = {0, 1, 2, 3};
    // The 2 is an offset in bytes, so reading starts at source[1]. Index 10 becomes 10 - 10 + 4 =
    // 4; the 99 in front would show up as 93 if it were read.
    EXPECT_EQ(5u, TransformIndices(out + 4, source, 2, 5, 10, 4, false, true));
    EXPECT_EQ((Indices{4, 5, 6, 7, 8}), Indices(out + 4, out + 9));

    // As a strip: a copy of the previous index and of the first new one lead,
    // and the odd count repeats its last index.
    EXPECT_EQ(8u, TransformIndices(out + 4, source, 2, 5, 10, 4, true, true));
    // Two linking indices, five rebased ones and one repeat make the 8 that were returned.
    EXPECT_EQ((Indices{3, 4, 4, 5, 6, 7, 8, 8}), Indices(out + 4, out + 12));

    // First mesh of a strip batch: nothing before it.
    EXPECT_EQ(4u, TransformIndices(out, source, 2, 4, 10, 0, true, false));
    EXPECT_EQ((Indices{0, 1, 2, 3}), Indices(out, out + 4));

    // Vertices already in the batch but no index yet (a sprite added only
    // vertices): nothing is read before the first free index.
    std::vector<uint16_t> exact(4);
    // The vector has room for the four results and no more, so a link read in front of it or an
    // extra index behind it would leave its storage.
    EXPECT_EQ(4u, TransformIndices(exact.data(), source, 2, 4, 10, 4, true, false));
    EXPECT_EQ((Indices{4, 5, 6, 7}), Indices(exact.data(), exact.data() + 4));
}

TEST(StaticBatching, StripsOf4And3VerticesDrawTenIndices)
{
    BatchTestDevice device;
    CapturingVBO vbo;
    const uint16_t meshIndices[] = {0, 1, 2, 3, 4, 5, 6};
    const IndexBufferData indices = {meshIndices, 7};
    const ChannelAssigns channels = PositionChannels();
    device.BeginFrameStats();

    device.BeginStaticBatching(channels, kPrimitiveTriangleStrip);
    // The arguments are first vertex, vertex count, index data, byte offset of the first index and
    // index count. The second mesh's offset of 8 bytes skips the four indices of the first.
    device.StaticBatchMesh(0, 4, indices, 0, 4);
    device.StaticBatchMesh(4, 3, indices, 8, 3);
    device.EndStaticBatching(vbo, SomeTransform(), kUniformScaleTransform, 0);

    ASSERT_EQ(1, vbo.drawCount);
    EXPECT_EQ((Indices{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}), vbo.drawnIndices);
    EXPECT_EQ(kPrimitiveTriangleStrip, vbo.drawnTopology);
    EXPECT_EQ(0u, vbo.rangeBegin);
    // The end of the range is exclusive: the second mesh starts at vertex 4 and has 3.
    EXPECT_EQ(7u, vbo.rangeEnd);
    EXPECT_EQ(7u, vbo.drawnVertexCount);
    EXPECT_EQ(0, memcmp(SomeTransform().GetPtr(), device.GetWorldMatrix().GetPtr(), sizeof(Matrix4x4f)));

    // The triangle count includes the degenerate ones: ten strip indices make 10 - 2 = 8
    // triangles.
    ExpectBatchStats(device, 1, 2, 8, 7);
}

TEST(StaticBatching, VertexRangeSpansTheBatchedMeshes)
{
    BatchTestDevice device;
    CapturingVBO vbo;
    const uint16_t meshIndices[] = {20, 21, 22, 5, 6, 7};
    device.BeginStaticBatching(PositionChannels(), kPrimitiveTriangles);
    device.StaticBatchMesh(20, 3, {meshIndices, 6}, 0, 3);
    device.StaticBatchMesh(5, 3, {meshIndices, 6}, 6, 3);
    device.EndStaticBatching(vbo, Matrix4x4f::identity, kNoScaleTransform, 0);
    // Static meshes share one vertex buffer, so their indices go through unchanged instead of
    // being rebased.
    EXPECT_EQ((Indices{20, 21, 22, 5, 6, 7}), vbo.drawnIndices);
    EXPECT_EQ(5u, vbo.rangeBegin);
    EXPECT_EQ(23u, vbo.rangeEnd);
    // The vertex count adds up the meshes, 3 + 3 = 6, while the range runs from the lowest start,
    // 5, to the highest end, 20 + 3 = 23, and includes the unused vertices between them.
    EXPECT_EQ(6u, vbo.drawnVertexCount);
}

TEST(StaticBatching, MeshesBeyondTheIndexBoundAreRefused)
{
    // The source holds 8 indices more than the bound, so even the mesh of bound + 3 lies inside
    // its own index data and can only be refused for want of room in the batch. Taking i % 3 keeps
    // each index within the three vertices passed with the mesh.
    const uint32_t bound = uint32_t(GfxDevice::GetMaxStaticBatchIndices());
    std::vector<uint16_t> big(bound + 8);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint16_t(i % 3);
    const IndexBufferData indices = {big.data(), uint32_t(big.size())};
    struct Case
    {
        const char* name;
        GfxPrimitiveType topology;
        std::vector<uint32_t> meshSizes;
        // A mesh that does not fit is dropped whole, and those before it are still drawn. For the
        // strips, bound - 10 is even and needs no repeat: 8 more indices cost 2 + 8 = 10 and fill
        // the buffer exactly, while 9 cost 2 + 9 + 1 = 12 and are refused.
        uint32_t expectedDrawn;
        bool refused;
    } cases[] = {
        {"list filled exactly", kPrimitiveTriangles, {bound - 3, 3}, bound, false},
        {"list one index over", kPrimitiveTriangles, {bound - 3, 6}, bound - 3, true},
        {"one mesh larger than the buffer", kPrimitiveTriangles, {bound + 3}, 0, true},
        {"strip whose degenerates just fit", kPrimitiveTriangleStrip, {bound - 10, 8}, bound, false},
        {"strip whose degenerates overflow", kPrimitiveTriangleStrip, {bound - 10, 9}, bound - 10, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogMessageCapture log;
        BatchTestDevice device;
        CapturingVBO vbo;
        device.BeginStaticBatching(PositionChannels(), c.topology);
        for (uint32_t size : c.meshSizes)
            device.StaticBatchMesh(0, 3, indices, 0, size);
        device.EndStaticBatching(vbo, Matrix4x4f::identity, kNoScaleTransform, 0);
        EXPECT_EQ(c.expectedDrawn, vbo.drawnIndices.size());
        EXPECT_EQ(c.refused, log.Contains("Static batch index buffer full"));
    }
}

namespace
{
// A static batch of the one triangle {0, 1, 2}, read from firstIndexByte on; the indices drawn.
Indices BatchOneTriangle(BatchTestDevice& device, uint32_t firstIndexByte)
{
    CapturingVBO vbo;
    const uint16_t meshIndices[] = {0, 1, 2};
    device.BeginStaticBatching(PositionChannels(), kPrimitiveTriangles);
    device.StaticBatchMesh(0, 3, {meshIndices, 3}, firstIndexByte, 3);
    device.EndStaticBatching(vbo, Matrix4x4f::identity, kNoScaleTransform, 0);
    return vbo.drawnIndices;
}
} // namespace

TEST(StaticBatching, IndexRangeOutsideTheMeshIsRefused)
{
    LogMessageCapture log;
    BatchTestDevice device;
    // Three indices from byte 2 on would end at byte 8, but the mesh has only 6 bytes of them.
    EXPECT_TRUE(BatchOneTriangle(device, 2).empty());
    EXPECT_TRUE(log.Contains("outside its index buffer"));
}

TEST(StaticBatching, StatisticsDisabledChangeNothing)
{
    // BeginFrameStats is left out on purpose: the batch must draw the same indices while each
    // counter, and the batch time, stays at zero.
    BatchTestDevice device;
    EXPECT_EQ((Indices{0, 1, 2}), BatchOneTriangle(device, 0));
    ExpectBatchStats(device, 0, 0, 0, 0);
    EXPECT_EQ(0, device.GetFrameStats().GetDrawStats().batchTime);
}

namespace
{
// The scalar normal matrix: the upper 3x3 divided by the x axis's length.
Matrix4x4f NormalMatrix(const Matrix4x4f& m)
{
    Matrix4x4f n = m;
    // The factor comes from the code under test, so this helper cannot reveal a wrong one;
    // NormalMatrixRemovesTheXAxisScale checks its value separately.
    const float scale = GetNormalMatrixScale(m);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            n.Get(row, column) *= scale;
    return n;
}

// Every vertex written in the default layout of mask equals the scalar
// transform of its source channels (at source + offsets[c] + i * stride), and
// nothing is written past the last one (out has 16 spare bytes of 0xCD).
void ExpectTransformedVertices(const std::vector<uint8_t>& out, const uint8_t* source, const uint32_t offsets[kShaderChannelCount],
                               uint32_t stride, uint32_t mask, const Matrix4x4f& m, uint32_t count)
{
    // The cursor d walks one output vertex in channel order and moves on only for channels in the
    // mask. The position is taken as present, so mask must contain bit 0. Mask 0x0D, for example,
    // gives position, colour and first coordinate: 12 + 4 + 8 = 24 bytes.
    const uint32_t outStride = uint32_t(GetVertexSize(mask));
    const Matrix4x4f normalMatrix = NormalMatrix(m);
    for (uint32_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        const uint8_t* s = source + i * stride;
        const uint8_t* d = out.data() + i * outStride;
        const Vector3f p = m.MultiplyPoint3(AsVector(reinterpret_cast<const float*>(s + offsets[kShaderChannelVertex])));
        EXPECT_EQ(0, memcmp(&p, d, 12));
        d += 12;
        if (mask & (1u << kShaderChannelNormal))
        {
            const Vector3f n = normalMatrix.MultiplyVector3(AsVector(reinterpret_cast<const float*>(s + offsets[kShaderChannelNormal])));
            EXPECT_EQ(0, memcmp(&n, d, 12));
            d += 12;
        }
        // Colours and texture coordinates are copied, not transformed, so they are compared with
        // the source bytes.
        for (int c : {kShaderChannelColor, kShaderChannelTexCoord0, kShaderChannelTexCoord1})
            if (mask & (1u << c))
            {
                EXPECT_EQ(0, memcmp(s + offsets[c], d, size_t(kChannelVertexSize[c]))) << "channel " << c;
                d += kChannelVertexSize[c];
            }
        if (mask & (1u << kShaderChannelTangent))
        {
            const float* tangent = reinterpret_cast<const float*>(s + offsets[kShaderChannelTangent]);
            const Vector3f t = normalMatrix.MultiplyVector3(AsVector(tangent));
            EXPECT_EQ(0, memcmp(&t, d, 12));
            // Only the tangent's direction is transformed; its fourth component must arrive
            // unchanged.
            EXPECT_EQ(0, memcmp(&tangent[3], d + 12, 4));
        }
    }
    for (size_t b = size_t(count) * outStride; b < out.size(); ++b)
        ASSERT_EQ(0xCD, out[b]) << "written past the last vertex";
}

// Indexed by channel number, so the entries must keep the order of the shader channel constants.
const uint32_t kFullVertexOffsets[kShaderChannelCount] = {offsetof(FullVertex, pos),      offsetof(FullVertex, normal),
                                                          offsetof(FullVertex, color),    offsetof(FullVertex, uv0),
                                                          offsetof(FullVertex, uv1),      offsetof(FullVertex, tangent)};
} // namespace

TEST(TransformVertices, EveryChannelMatchesTheScalarTransform)
{
    // Odd counts and layouts whose last channel is 12 bytes wide: the last
    // vertex must not spill past the end.
    const uint32_t masks[] = {0x3F, 0x01, 0x03, 0x0D, 0x21};
    std::vector<FullVertex> source = MakeVertices(7);
    const VertexBufferData data = DescribeFullVertices(source);
    const Matrix4x4f m = SomeTransform();
    // Starting at vertex 2 checks that the first vertex is honoured, and 2 + 5 = 7 makes the range
    // end exactly with the source.
    const uint32_t first = 2, count = 5;
    for (uint32_t mask : masks)
    {
        SCOPED_TRACE(mask);
        std::vector<uint8_t> out(size_t(count) * uint32_t(GetVertexSize(mask)) + 16, 0xCD);
        EXPECT_EQ(count, TransformVertices(out.data(), m, data, first, count, mask));
        ExpectTransformedVertices(out, reinterpret_cast<const uint8_t*>(&source[first]), kFullVertexOffsets, sizeof(FullVertex), mask, m, count);
    }
}

// Both instruction sets of the interleaved kernel, on layouts that take their
// different paths: the colour right after the position, the position as the
// last 12 bytes of the vertex (no 16-byte read of the last one), the full
// vertex. The source ends with the last vertex, so a read past it shows under
// the address sanitizer.
TEST(TransformVertices, InterleavedKernelsMatchTheScalarTransform)
{
    struct Case
    {
        // An offset is read only when its channel is in the mask; the zeros of other channels are
        // fillers. In the second case the position takes bytes 12 to 23 of a 24-byte vertex, so
        // reading 16 bytes there would run 4 bytes past the last vertex.
        uint32_t mask;
        uint32_t stride;
        uint32_t offsets[kShaderChannelCount];
    };
    const Case cases[] = {
        {0x0D, 24, {0, 0, 12, 16, 0, 0}},
        {0x0D, 24, {12, 0, 8, 0, 0, 0}},
        {0x01, 12, {0, 0, 0, 0, 0, 0}},
        {0x0B, 32, {20, 8, 0, 0, 0, 0}},
        {0x3F, 60, {0, 12, 24, 28, 36, 44}},
        {0x27, 36, {0, 12, 32, 0, 0, 16}},
    };
    const Matrix4x4f m = SomeTransform();
    // The AVX set is tried only where the processor has it, since executing its instructions
    // elsewhere would stop the test program.
    std::vector<bool> kernelSets = {false};
    if (CpuHasAVX())
        kernelSets.push_back(true);
    for (const Case& c : cases)
        for (bool avx : kernelSets)
            for (uint32_t count : {0u, 1u, 4u, 5u})
            {
                SCOPED_TRACE(testing::Message() << "mask " << c.mask << " stride " << c.stride << " avx " << avx << " count " << count);
                std::vector<uint8_t> source(size_t(c.stride) * count);
                // Each group of four bytes gets its own ordinary float (-11, -9.52, ...),
                // whichever channel covers it, so a read from a wrong offset gives a different
                // value. With a count of 0 the source is empty, and the 16 spare output bytes must
                // still be untouched.
                for (size_t b = 0; b < source.size(); b += 4)
                {
                    const float f = float(b) * 0.37f - 11.0f;
                    memcpy(&source[b], &f, 4);
                }
                std::vector<uint8_t> out(size_t(count) * uint32_t(GetVertexSize(c.mask)) + 16, 0xCD);
                // The mask, offsets, stride and instruction set are settled here once; the run
                // then takes only the pointers, the matrix and the count, and returns how many
                // vertices it wrote.
                const OneStrideTransform t = PrepareOneStrideTransform(c.mask, c.offsets, c.stride, avx);
                EXPECT_EQ(count, RunOneStrideTransform(t, source.data(), out.data(), m, count));
                ExpectTransformedVertices(out, source.data(), c.offsets, c.stride, c.mask, m, count);
            }
}

TEST(TransformVertices, NormalMatrixRemovesTheXAxisScale)
{
    // Only the x axis counts: a scale of (4, 1, 1) gives 1 / 4, whatever y and z are. An axis of
    // nearly zero length, as with 1e-7, must give 1 rather than a huge factor.
    struct Case
    {
        Vector3f scale;
        float expected;
    } cases[] = {{Vector3f(2.0f, 2.0f, 2.0f), 0.5f}, {Vector3f(4.0f, 1.0f, 1.0f), 0.25f}, {Vector3f(1e-7f, 3.0f, 3.0f), 1.0f}};
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), c.scale);
        EXPECT_FLOAT_EQ(c.expected, GetNormalMatrixScale(m));
    }
    // A uniform scale of 2 leaves a unit normal unit length.
    FullVertex v = MakeVertices(1)[0];
    v.normal[0] = 0.0f, v.normal[1] = 1.0f, v.normal[2] = 0.0f;
    // Channels left zeroed have no source. With position and normal alone, a vertex is six floats
    // and its normal sits in out[3] to out[5].
    StridedVertexSource sources[kShaderChannelCount] = {};
    sources[kShaderChannelVertex] = {reinterpret_cast<const uint8_t*>(v.pos), sizeof(FullVertex)};
    sources[kShaderChannelNormal] = {reinterpret_cast<const uint8_t*>(v.normal), sizeof(FullVertex)};
    float out[6];
    const Matrix4x4f scaled = SomeTransform();
    TransformVerticesStridedREF(sources, reinterpret_cast<uint8_t*>(out), &scaled, 1);
    EXPECT_NEAR(1.0f, std::sqrt(out[3] * out[3] + out[4] * out[4] + out[5] * out[5]), 1e-3f); // the rotation is nearly unit
}

TEST(TransformVertices, LayoutFollowsTheMask)
{
    std::vector<FullVertex> source = MakeVertices(3);
    VertexBufferData data = DescribeFullVertices(source);
    data.channels[kShaderChannelTexCoord1].dimension = 0; // the mesh lacks it
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord1);
    // The second coordinate keeps its 8 bytes although the mesh has no such channel: 12 + 4 + 8 =
    // 24. Leaving it out would shift the layout that the mask promises.
    const int stride = GetVertexSize(mask);
    ASSERT_EQ(24, stride);
    std::vector<uint8_t> out(size_t(stride) * 3 + 4, 0xCD);
    TransformVertices(out.data(), Matrix4x4f::identity, data, 0, 3, mask);
    for (int i = 0; i < 3; ++i)
    {
        const uint8_t* v = out.data() + i * stride;
        EXPECT_EQ(0, memcmp(source[size_t(i)].pos, v, 12));
        EXPECT_EQ(0, memcmp(source[size_t(i)].color, v + 12, 4));
        const uint8_t zeros[8] = {};
        EXPECT_EQ(0, memcmp(zeros, v + 16, 8)) << "a channel the mesh lacks is written as zeros";
    }
    EXPECT_EQ(0xCD, out[size_t(stride) * 3]);
}

TEST(TransformSprite, ConstantChannelsAndRebasedIndices)
{
    const SpriteVertex vertices[3] = {{{1, 2, 3}, {0.5f, 0.25f}}, {{4, 5, 6}, {1, 0}}, {{7, 8, 9}, {0, 1}}};
    const uint16_t indices[3] = {0, 2, 1};
    const uint32_t mask = 0x3F;
    struct Out
    {
        // Mirrors the output layout of mask 0x3F without padding, so that the written bytes can be
        // read back through its members.
        float pos[3], normal[3];
        uint8_t color[4];
        float uv0[2], uv1[2], tangent[4];
    } out[3];
    uint16_t outIndices[3];
    const ColorRGBA32 color(10, 20, 30, 40);
    TransformSprite(reinterpret_cast<unsigned char*>(out), outIndices, mask, nullptr, vertices, 3, indices, 3, color, 5);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0, memcmp(&vertices[i].pos, out[i].pos, 12));
        EXPECT_EQ(0, memcmp(&vertices[i].uv, out[i].uv0, 8));
        // A sprite vertex supplies just a position and one coordinate pair. Normal, tangent and
        // second coordinates are constants, and the colour argument is repeated for every vertex;
        // the null matrix leaves positions unchanged.
        EXPECT_EQ((std::vector<float>{0, 0, -1}), std::vector<float>(out[i].normal, out[i].normal + 3));
        EXPECT_EQ((std::vector<float>{1, 0, 0, -1}), std::vector<float>(out[i].tangent, out[i].tangent + 4));
        EXPECT_EQ((std::vector<float>{0, 0}), std::vector<float>(out[i].uv1, out[i].uv1 + 2));
        EXPECT_EQ(color, *reinterpret_cast<const ColorRGBA32*>(out[i].color));
    }
    // Each index moves by the 5 vertices taken to be in the batch already, with its order kept: 0,
    // 2, 1 become 5, 7, 6.
    EXPECT_EQ((Indices{5, 7, 6}), Indices(outIndices, outIndices + 3));
}

// The sprite layout's own path (position, colour, uv under a matrix) gives
// the strided kernel's bytes and writes nothing past the last vertex.
TEST(TransformSprite, PositionColourAndUVMatchTheStridedKernel)
{
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(1.5f, -2.25f, 0.125f), Quaternionf(0.1f, 0.7f, -0.2f, 0.67f), Vector3f(1.7f, 0.3f, 2.9f));
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const ColorRGBA32 color(200, 100, 50, 25);
    for (uint32_t count : {1u, 4u, 5u})
    {
        std::vector<SpriteVertex> vertices(count);
        for (uint32_t i = 0; i < count; ++i)
            vertices[i] = {{0.3f * float(i) - 1.1f, 7.0f / float(i + 3), -2.5f + float(i)}, {0.125f * float(i), 1.0f - 0.2f * float(i)}};
        const std::vector<uint16_t> indices(count, 1);
        // Both buffers end in 8 spare bytes of 0xCD and are compared whole, so one comparison
        // covers the vertices and a write past the last of them.
        std::vector<uint8_t> fast(24 * count + 8, 0xCD), reference(24 * count + 8, 0xCD);
        std::vector<uint16_t> fastIndices(count), referenceIndices(count);
        TransformSprite(fast.data(), fastIndices.data(), mask, &matrix, vertices.data(), count, indices.data(), count, color, 3);

        StridedVertexSource sources[kShaderChannelCount] = {};
        const uint8_t* base = reinterpret_cast<const uint8_t*>(vertices.data());
        sources[kShaderChannelVertex] = {base, sizeof(SpriteVertex)};
        // A stride of 0 makes the kernel read the same colour for each vertex, which is how a
        // constant channel is expressed.
        sources[kShaderChannelColor] = {reinterpret_cast<const uint8_t*>(&color), 0};
        sources[kShaderChannelTexCoord0] = {base + 12, sizeof(SpriteVertex)};
        EXPECT_EQ(24u, TransformVerticesStridedREF(sources, reference.data(), &matrix, count));
        EXPECT_EQ(reference, fast) << count << " vertices";
        // The source indices are all 1 and the batch offset is 3, hence 4 throughout.
        EXPECT_EQ(std::vector<uint16_t>(count, 4), fastIndices);
    }
}

TEST(DynamicBatching, QuadsAreSentAsTriangles)
{
    BatchTestDevice device;
    std::vector<FullVertex> source = MakeVertices(8);
    const VertexBufferData data = DescribeFullVertices(source);
    const uint16_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    device.BeginFrameStats();
    ASSERT_TRUE(device.BeginDynamicBatching(PositionChannels(), mask, 8, 8, kPrimitiveQuads));
    EXPECT_EQ(DynamicVBO::kDrawIndexedTriangles, device.dynamicVBO.GetMode());
    // The request counts quad indices, but the chunk is sized for triangles: 8 / 4 * 6 = 12.
    EXPECT_EQ(12u, device.dynamicVBO.chunkIndexCapacity);
    // One mesh of two quads, then the second quad again as its own mesh.
    EXPECT_EQ(4u, device.DynamicBatchMesh(Matrix4x4f::identity, data, 0, 4, {quads, 8}, 0, 4));
    // Byte offset 8 selects the indices 4 to 7. They are rebased by the mesh's first vertex and
    // the vertices already written, 4 - 4 + 4, so they come out as the same numbers.
    EXPECT_EQ(4u, device.DynamicBatchMesh(SomeTransform(), data, 4, 4, {quads, 8}, 8, 4));
    device.EndDynamicBatching(kNoScaleTransform);

    EXPECT_EQ(8u, device.dynamicVBO.GetReleasedVertices());
    // Each quad a, b, c, d becomes the triangles a, b, c and a, c, d.
    EXPECT_EQ((Indices{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), device.dynamicVBO.ReleasedIndices());
    EXPECT_EQ(1, device.dynamicVBO.drawCount);
    EXPECT_TRUE(device.dynamicVBO.GuardsIntact());
    // A vertex is 12 + 8 = 20 bytes here. Batch vertex 5 is the second one of the second mesh, so
    // it must carry that mesh's matrix and not the first one's.
    const float* v5 = reinterpret_cast<const float*>(device.dynamicVBO.vertices.data() + 5 * 20);
    const Vector3f expected = SomeTransform().MultiplyPoint3(AsVector(source[5].pos));
    EXPECT_EQ(0, memcmp(&expected, v5, 12));
    // Positions were already transformed while being written, so the world matrix has to be
    // identity at the draw; an object matrix would move them twice.
    EXPECT_EQ(0, memcmp(Matrix4x4f::identity.GetPtr(), device.GetWorldMatrix().GetPtr(), sizeof(Matrix4x4f)));

    // Two triangles from each of two quads make 4, and 4 + 4 vertices make 8.
    ExpectBatchStats(device, 1, 2, 4, 8);
}

TEST(DynamicBatching, StripsOf4And3VerticesWriteTenIndices)
{
    BatchTestDevice device;
    std::vector<FullVertex> source = MakeVertices(7);
    const VertexBufferData data = DescribeFullVertices(source);
    const uint16_t strips[] = {0, 1, 2, 3, 4, 5, 6};
    // The caller has to ask for the joined size: 4 indices for the first strip and 2 + 3 + 1 for
    // the second. The chunk is then filled to the last index, and the guards show that nothing
    // went beyond.
    ASSERT_TRUE(device.BeginDynamicBatching(PositionChannels(), 1u, 7, 10, kPrimitiveTriangleStrip));
    EXPECT_EQ(DynamicVBO::kDrawIndexedTriangleStrip, device.dynamicVBO.GetMode());
    device.DynamicBatchMesh(Matrix4x4f::identity, data, 0, 4, {strips, 7}, 0, 4);
    device.DynamicBatchMesh(Matrix4x4f::identity, data, 4, 3, {strips, 7}, 8, 3);
    device.EndDynamicBatching(kNoScaleTransform);
    EXPECT_EQ((Indices{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}), device.dynamicVBO.ReleasedIndices());
    EXPECT_TRUE(device.dynamicVBO.GuardsIntact());
}

TEST(DynamicBatching, MeshesBeyondTheChunkAreRefused)
{
    LogMessageCapture log;
    BatchTestDevice device;
    std::vector<FullVertex> source = MakeVertices(8);
    const VertexBufferData data = DescribeFullVertices(source);
    const uint16_t tris[] = {0, 1, 2, 1, 2, 3};
    const SpriteVertex sprite[4] = {};
    ASSERT_TRUE(device.BeginDynamicBatching(PositionChannels(), 1u, 6, 9, kPrimitiveTriangles));
    EXPECT_EQ(4u, device.DynamicBatchMesh(Matrix4x4f::identity, data, 0, 4, {tris, 6}, 0, 6));
    // 4 + 4 vertices exceed the 6 asked for. The refused mesh must leave the counts alone, or the
    // sprite that fits later would be turned away too.
    EXPECT_EQ(0u, device.DynamicBatchMesh(Matrix4x4f::identity, data, 0, 4, {tris, 6}, 0, 6)) << "vertices over";
    // Here the vertices would fit, 4 + 2 = 6, but the indices would not: 6 + 6 is more than 9.
    EXPECT_EQ(0u, device.DynamicBatchSprite(nullptr, sprite, 2, tris, 6, ColorRGBA32())) << "indices over";
    // Vertices 6 to 9 are asked of a mesh that has 8, which is reported with a message of its own.
    EXPECT_EQ(0u, device.DynamicBatchMesh(Matrix4x4f::identity, data, 6, 4, {tris, 6}, 0, 3)) << "outside the mesh";
    // Fills the chunk exactly, 6 vertices and 9 indices. The sprite call returns bytes written, 2
    // * 12 = 24, whereas the mesh call returns a vertex count.
    EXPECT_EQ(24u, device.DynamicBatchSprite(nullptr, sprite, 2, tris, 3, ColorRGBA32()));
    device.EndDynamicBatching(kNoScaleTransform);
    EXPECT_TRUE(log.Contains("Dynamic batch is full"));
    EXPECT_TRUE(log.Contains("outside its vertex or index data"));
    EXPECT_EQ(6u, device.dynamicVBO.GetReleasedVertices());
    EXPECT_EQ(9u, device.dynamicVBO.GetReleasedIndices());
    EXPECT_TRUE(device.dynamicVBO.GuardsIntact());
}

// A caller may describe each mesh in the same VertexBufferData object: what
// the batch keeps from one mesh to the next must follow its layout.
TEST(DynamicBatching, EachMeshIsReadWithItsOwnLayout)
{
    BatchTestDevice device;
    std::vector<FullVertex> full = MakeVertices(3);
    // The same three vertices packed as position, colour, first texture coordinate.
    std::vector<uint8_t> packed(3 * 24);
    std::vector<uint8_t> colors(3 * 4);
    for (size_t i = 0; i < 3; ++i)
    {
        memcpy(&packed[i * 24], full[i].pos, 12);
        memcpy(&packed[i * 24 + 12], full[i].color, 4);
        memcpy(&packed[i * 24 + 16], full[i].uv0, 8);
        memcpy(&colors[i * 4], full[i].color, 4);
    }
    const uint16_t tris[] = {0, 1, 2};
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const Matrix4x4f m = SomeTransform();
    ASSERT_TRUE(device.BeginDynamicBatching(PositionChannels(), mask, 9, 9, kPrimitiveTriangles));
    VertexBufferData data = DescribeFullVertices(full);
    EXPECT_EQ(3u, device.DynamicBatchMesh(m, data, 0, 3, {tris, 3}, 0, 3));
    // The same object now describes another layout: 24 bytes a vertex, with the colour at 12 and
    // the coordinates at 16. Anything remembered by the object's address alone would read the
    // packed data with the 60-byte layout.
    data.channels[kShaderChannelColor].offset = 12;
    data.channels[kShaderChannelTexCoord0].offset = 16;
    data.streams[0].stride = 24;
    data.buffer = packed.data();
    EXPECT_EQ(3u, device.DynamicBatchMesh(m, data, 0, 3, {tris, 3}, 0, 3));
    // The colours in a second stream after the packed vertices.
    std::vector<uint8_t> split(packed);
    split.insert(split.end(), colors.begin(), colors.end());
    data.buffer = split.data();
    data.channels[kShaderChannelColor] = {1, 0, kChannelFormatColor, 1};
    // Stream 1 begins after the packed vertices, at byte 3 * 24 = 72, and holds only colours, 4
    // bytes apart. The layout now spans two strides, so a path made for a single stride does not
    // fit this mesh.
    data.streams[1] = {1u << kShaderChannelColor, 3 * 24, 4, 0, 0};
    EXPECT_EQ(3u, device.DynamicBatchMesh(m, data, 0, 3, {tris, 3}, 0, 3));
    device.EndDynamicBatching(kNoScaleTransform);

    ASSERT_EQ(9u, device.dynamicVBO.GetReleasedVertices());
    EXPECT_TRUE(device.dynamicVBO.GuardsIntact());
    for (int meshIndex = 0; meshIndex < 3; ++meshIndex)
    {
        SCOPED_TRACE(meshIndex);
        // Each mesh takes 3 * 24 = 72 bytes of the chunk. All three describe the same vertices, so
        // every slice is checked against the same full source; the slices have no spare bytes, and
        // overruns are left to GuardsIntact.
        const std::vector<uint8_t> out(device.dynamicVBO.vertices.begin() + meshIndex * 3 * 24,
                                       device.dynamicVBO.vertices.begin() + (meshIndex + 1) * 3 * 24);
        ExpectTransformedVertices(out, reinterpret_cast<const uint8_t*>(full.data()), kFullVertexOffsets, sizeof(FullVertex), mask, m, 3);
    }
}

TEST(DynamicBatching, NoChunkMeansNoBatch)
{
    BatchTestDevice device;
    device.dynamicVBO.failNextChunk = true;
    EXPECT_FALSE(device.BeginDynamicBatching(PositionChannels(), 1u, 4, 6, kPrimitiveTriangles));
    // Chunks are available again, so the next refusal can only come from the line-strip topology.
    device.dynamicVBO.failNextChunk = false;
    // The streaming buffer has no line-strip mode: the caller draws them one by one.
    EXPECT_FALSE(device.BeginDynamicBatching(PositionChannels(), 1u, 4, 6, kPrimitiveLineStrip));
    const SpriteVertex sprite[3] = {};
    const uint16_t tris[] = {0, 1, 2};
    // With no batch open, adding must write nothing and return 0, and ending must not draw, so a
    // caller that ignores the failed begin does no harm.
    EXPECT_EQ(0u, device.DynamicBatchSprite(nullptr, sprite, 3, tris, 3, ColorRGBA32()));
    device.EndDynamicBatching(kNoScaleTransform);
    EXPECT_EQ(0, device.dynamicVBO.drawCount);
}
