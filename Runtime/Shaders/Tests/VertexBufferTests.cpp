#include "Runtime/Shaders/BufferedVBO.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The device-side half a back end would add.
class TestBufferedVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData& data) override
    {
        std::memcpy(m_Streams, data.streams, sizeof(m_Streams));
        BufferAccessibleVertexData(data);
    }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t) override {}
    bool IsVertexBufferLost() const override { return false; }
};

// Two streams of 10 vertices: positions (stride 12) and colours (stride 4).
struct TwoStreams
{
    VertexBufferData data;
    std::vector<uint8_t> bytes;

    TwoStreams()
    {
        std::memset(&data, 0, sizeof(data));
        data.vertexCount = 10;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelColor] = ChannelInfo{1, 0, kChannelFormatColor, 1};
        data.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, 12, 0, 0};
        data.streams[1] = StreamInfo{1u << kShaderChannelColor, 120, 4, 0, 0};
        bytes.resize(160);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i);
        data.buffer = bytes.data();
        data.bufferSize = uint32_t(bytes.size());
    }
};
}

TEST(VertexBuffer, VertexSizeOfMasks)
{
    EXPECT_EQ(60, GetVertexSize(0x3F));
    EXPECT_EQ(12, GetVertexSize(0x0C));
    EXPECT_EQ(0, GetVertexSize(0x40));
    EXPECT_EQ(16, GetVertexSize(1u << kShaderChannelTangent));
    EXPECT_EQ(2, VBO::GetDefaultChannelFormat(kShaderChannelColor));
    EXPECT_EQ(0, VBO::GetDefaultChannelFormat(kShaderChannelTexCoord1));
    EXPECT_EQ(4, VBO::GetDefaultChannelDimension(kShaderChannelTangent));
}

TEST(VertexBuffer, FillIndexBufferForQuads)
{
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    uint16_t out[12];
    std::memset(out, 0xFF, sizeof(out));
    FillIndexBufferForQuads(out, 20, quads, 2); // room for one quad only
    const uint16_t first[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(0, std::memcmp(first, out, sizeof(first)));
    EXPECT_EQ(0xFFFF, out[6]);

    FillIndexBufferForQuads(out, sizeof(out), quads, 2);
    EXPECT_EQ(4, out[6]);
    EXPECT_EQ(7, out[11]);
    FillIndexBufferForQuads(out, sizeof(out), quads, 0); // nothing
}

TEST(VertexBuffer, StreamOffsetsAndPointers)
{
    TwoStreams s;
    uintptr_t offsets[kShaderChannelCount];
    GetVertexStreamOffsets(s.data, offsets, 1000, 0);
    EXPECT_EQ(1000u, offsets[kShaderChannelVertex]);
    EXPECT_EQ(1120u, offsets[kShaderChannelColor]);
    EXPECT_EQ(0u, offsets[kShaderChannelNormal]);

    void* pointers[kShaderChannelCount];
    GetVertexStreamPointers(s.data, pointers, s.bytes.data(), 0);
    EXPECT_EQ(s.bytes.data() + 120, pointers[kShaderChannelColor]);
    EXPECT_EQ(nullptr, pointers[kShaderChannelTangent]);

    std::vector<uint8_t> copy(40);
    CopyVertexStream(s.data, copy.data(), 1);
    EXPECT_EQ(120, copy[0]);
    EXPECT_EQ(159, copy[39]);
}

TEST(BufferedVBO, BuffersAccessibleStreamsAt16ByteOffsets)
{
    TwoStreams s;
    TestBufferedVBO vbo;
    vbo.SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    vbo.SetVertexStreamMode(1, VBO::kStreamModeWritePersist);
    vbo.UpdateVertexData(s.data);

    EXPECT_EQ(0u, vbo.GetBufferedStream(0).offset);
    EXPECT_EQ(128u, vbo.GetBufferedStream(1).offset);
    EXPECT_EQ(176u, vbo.GetVertexDataSize());
    EXPECT_EQ(192, vbo.GetRuntimeMemorySize());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(vbo.GetVertexData()) % 32);
    EXPECT_EQ(120, vbo.GetStreamBuffer(1)[0]);
    EXPECT_TRUE(vbo.HasStreamWithMode(VBO::kStreamModeDynamic));
    EXPECT_FALSE(vbo.HasStreamWithMode(VBO::kStreamModeNoAccess));

    VertexStreamData mapped;
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_EQ(vbo.GetStreamBuffer(1), mapped.buffer);
    EXPECT_EQ(4u, mapped.stride);
    EXPECT_EQ(10u, mapped.vertexCount);
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    EXPECT_TRUE(vbo.IsAnyStreamMapped());
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsAnyStreamMapped());

    // Same size again: the copy is reused.
    const uint8_t* before = vbo.GetVertexData();
    vbo.UpdateVertexData(s.data);
    EXPECT_EQ(before, vbo.GetVertexData());

    vbo.UnbufferVertexData();
    EXPECT_EQ(0, vbo.GetRuntimeMemorySize());
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0));
}

TEST(BufferedVBO, NoAccessibleStreamsGiveAnEmptyCopy)
{
    TwoStreams s;
    TestBufferedVBO vbo;
    vbo.UpdateVertexData(s.data);
    EXPECT_EQ(16, vbo.GetRuntimeMemorySize());
    EXPECT_EQ(0u, vbo.GetVertexDataSize());
    VertexStreamData mapped;
    for (unsigned stream = 0; stream < kMaxVertexStreams; ++stream)
        EXPECT_FALSE(vbo.MapVertexStream(mapped, stream));
}

TEST(BufferedVBO, ChannelAddresses)
{
    TwoStreams s;
    TestBufferedVBO vbo;
    vbo.SetVertexStreamMode(1, VBO::kStreamModeDynamic);
    vbo.BufferAllVertexData(s.data);

    uint32_t stride = 99;
    EXPECT_EQ(vbo.GetStreamBuffer(1), vbo.GetChannelDataAndStride(kShaderChannelColor, stride));
    EXPECT_EQ(4u, stride);
    EXPECT_EQ(nullptr, vbo.GetChannelDataAndStride(kShaderChannelNormal, stride));
    EXPECT_EQ(0u, stride);

    uint32_t offsets[kShaderChannelCount], strides[kShaderChannelCount];
    vbo.GetChannelOffsetsAndStrides(offsets, strides);
    EXPECT_EQ(128u, offsets[kShaderChannelColor]);
    // An absent channel still reports its (stream 0) offset and stride.
    EXPECT_EQ(0u, offsets[kShaderChannelNormal]);
    EXPECT_EQ(12u, strides[kShaderChannelNormal]);
}

TEST(BufferedVBO, StreamOutsideTheDataIsNotCopied)
{
    TwoStreams s;
    s.data.bufferSize = 100; // the colour stream would read past the end
    TestBufferedVBO vbo;
    vbo.SetVertexStreamMode(1, VBO::kStreamModeDynamic);
    vbo.UpdateVertexData(s.data);
    EXPECT_EQ(48u, vbo.GetVertexDataSize()); // laid out, but nothing read past the data
}

TEST(BufferedVBO, StreamsBeyondA32BitSizeAreRefused)
{
    struct Case
    {
        const char* what;
        int streams;
        uint8_t stride;
        uint32_t vertexCount;
    };
    const Case cases[] = {
        {"one stream's stride times count", 1, 255, 16843010},
        {"the sum of four streams", 4, 255, 4300000},
        {"the copy's slack", 1, 16, 268435455},
    };
    for (const Case& c : cases)
    {
        VertexBufferData data;
        std::memset(&data, 0, sizeof(data));
        data.vertexCount = c.vertexCount;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        TestBufferedVBO vbo;
        for (int s = 0; s < c.streams; ++s)
        {
            data.streams[s] = StreamInfo{1u << s, 0, c.stride, 0, 0};
            vbo.SetVertexStreamMode(unsigned(s), VBO::kStreamModeDynamic);
        }
        // A good buffering first: the refusal must also drop it.
        TwoStreams small;
        vbo.BufferAllVertexData(small.data);
        ASSERT_NE(nullptr, vbo.GetVertexData());

        ConsoleLineCapture console;
        EXPECT_FALSE(vbo.BufferAllVertexData(data)) << c.what;
        EXPECT_EQ(1, console.CountContaining("more than a vertex buffer holds")) << c.what;
        EXPECT_EQ(nullptr, vbo.GetVertexData()) << c.what;
        EXPECT_EQ(0, vbo.GetRuntimeMemorySize()) << c.what;
        EXPECT_EQ(0u, vbo.GetVertexDataSize()) << c.what;
        VertexStreamData mapped;
        EXPECT_FALSE(vbo.MapVertexStream(mapped, 0)) << c.what;
        uint32_t stride = 99;
        EXPECT_EQ(nullptr, vbo.GetChannelDataAndStride(kShaderChannelVertex, stride)) << c.what;
    }
}

TEST(BufferedVBO, ChannelOnAStreamOutOfRangeHasNoData)
{
    TwoStreams s;
    s.data.channels[kShaderChannelNormal] = ChannelInfo{200, 4, kChannelFormatFloat, 3};
    TestBufferedVBO vbo;
    vbo.SetVertexStreamMode(1, VBO::kStreamModeDynamic);
    ConsoleLineCapture console;
    EXPECT_TRUE(vbo.BufferAllVertexData(s.data));
    EXPECT_EQ(1, console.CountContaining("names stream 200"));

    uint32_t stride = 99;
    EXPECT_EQ(nullptr, vbo.GetChannelDataAndStride(kShaderChannelNormal, stride));
    EXPECT_EQ(0u, stride);
    // The other channels are unaffected.
    EXPECT_EQ(vbo.GetStreamBuffer(1), vbo.GetChannelDataAndStride(kShaderChannelColor, stride));
    EXPECT_EQ(4u, stride);

    void* data[kShaderChannelCount];
    uint32_t strides[kShaderChannelCount], offsets[kShaderChannelCount];
    vbo.GetChannelDataAndStrides(data, strides);
    EXPECT_EQ(nullptr, data[kShaderChannelNormal]);
    vbo.GetChannelOffsetsAndStrides(offsets, strides);
    EXPECT_EQ(0u, offsets[kShaderChannelNormal]);
    EXPECT_EQ(0u, strides[kShaderChannelNormal]);
    EXPECT_EQ(128u, offsets[kShaderChannelColor]);
}

TEST(VBOList, LinksAndUnlinksOnDestruction)
{
    VBOList list;
    TestBufferedVBO* a = new TestBufferedVBO();
    TestBufferedVBO b;
    list.PushBack(*a);
    list.PushBack(b);
    EXPECT_EQ(2, list.Count());
    int visited = 0;
    list.ForEach([&](VBO&) { ++visited; });
    EXPECT_EQ(2, visited);
    delete a;
    EXPECT_EQ(1, list.Count());
    list.Remove(b);
    EXPECT_TRUE(list.IsEmpty());
}
