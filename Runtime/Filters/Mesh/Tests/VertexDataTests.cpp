/*
 * Checks how vertex blocks are laid out, converted, resized, byte-swapped and adopted from stored
 * bytes. The helpers at the top write and read floats through the channel pointer and stride, so
 * the tests that use them compare values without caring which stream holds a channel. The layout
 * tests need no block: they run UpdateStreams alone and look at the resulting numbers. Tests that
 * expect an error, or expect none, create a ConsoleLineCapture before the call that may log.
 * Several expected sizes rest on one rule: an active stream starts at a multiple of 16 bytes,
 * while the end of the last one is not rounded up.
 */
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <gtest/gtest.h>

#include <Imath/half.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// In the default formats these three channels take 12 + 12 + 8 = 32 bytes per vertex.
constexpr uint32_t kPositionNormalUV = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);

// Works only for channels whose components are 4 bytes wide, because the component index is scaled
// by 4 whatever the stored format is. There is no check that the channel exists, so it must be in
// the data's mask.
float ReadFloat(const VertexData& data, ShaderChannel channel, uint32_t vertex, int component)
{
    float value;
    std::memcpy(&value, data.GetChannelPointer(channel) + vertex * data.GetChannelStride(channel) + component * 4, 4);
    return value;
}

void WriteFloats(VertexData& data, ShaderChannel channel, uint32_t vertex, std::initializer_list<float> values)
{
    // The stride belongs to the stream, not the channel, so stepping by it lands on the same
    // channel of the next vertex in interleaved data too.
    uint8_t* p = data.GetChannelPointer(channel) + vertex * data.GetChannelStride(channel);
    for (float v : values)
    {
        std::memcpy(p, &v, 4);
        p += 4;
    }
}

// A default-layout block of position, normal and uv0 with distinct values.
void FillDefault(VertexData& data, uint32_t count)
{
    // Sized before any write, since the channel pointers exist only once the block is allocated.
    data.Resize(count, kPositionNormalUV, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    for (uint32_t v = 0; v < count; ++v)
    {
        // The position differs in every vertex, so a copy that mixes up vertices shows. The y
        // value is v + 0.5, which a half float holds exactly for these small counts, so later
        // tests can compare it with plain equality.
        WriteFloats(data, kShaderChannelVertex, v, {float(v), float(v) + 0.5f, -float(v)});
        WriteFloats(data, kShaderChannelNormal, v, {0.0f, 0.6f, -0.8f});
        WriteFloats(data, kShaderChannelTexCoord0, v, {0.25f * float(v), 0.75f});
    }
}
} // namespace

TEST(VertexDataLayout, DefaultAndHotColdArrangements)
{
    VertexDataInfo info;
    // All six channels share stream 0: 12 position, 12 normal, 4 colour, 8 + 8 for the two uv sets
    // and 16 tangent make 60 bytes, and three vertices make 180.
    info.UpdateStreams(kAllVertexChannelsMask, 3, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    EXPECT_EQ(60, info.m_Streams[0].stride);
    EXPECT_EQ(60u, info.m_VertexSize);
    const int offsets[] = {0, 12, 24, 28, 36, 44};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        EXPECT_EQ(offsets[c], info.m_Channels[c].offset) << c;
        EXPECT_EQ(0, info.m_Channels[c].stream);
    }
    EXPECT_EQ(180u, info.m_DataSize);
    EXPECT_EQ(1, info.GetActiveStreamCount());

    // The same object is laid out again, so this also shows that the earlier arrangement is fully
    // replaced. Position, normal and tangent give 40 bytes in stream 0; colour and both uv sets
    // give 20 in stream 1.
    info.UpdateStreams(kAllVertexChannelsMask, 3, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, VertexDataInfo::kVertexChannelsDefault);
    EXPECT_EQ(40, info.m_Streams[0].stride);
    EXPECT_EQ(20, info.m_Streams[1].stride);
    EXPECT_EQ(12, info.m_Channels[kShaderChannelNormal].offset);
    EXPECT_EQ(24, info.m_Channels[kShaderChannelTangent].offset);
    EXPECT_EQ(0, info.m_Channels[kShaderChannelColor].offset);
    EXPECT_EQ(4, info.m_Channels[kShaderChannelTexCoord0].offset);
    EXPECT_EQ(12, info.m_Channels[kShaderChannelTexCoord1].offset);
    EXPECT_EQ(1, info.m_Channels[kShaderChannelTexCoord1].stream);
    // Three hot vertices end at 120, which rounds up to 128; 3 * 20 more bytes end the data at
    // 188, with no rounding there.
    EXPECT_EQ(128u, info.m_Streams[1].offset);
    EXPECT_EQ(188u, info.m_DataSize);
    EXPECT_EQ(1, info.GetStreamIndex(kShaderChannelColor));
    EXPECT_TRUE(info.ConformsToStreamsLayout(VertexDataInfo::kVertexStreamsSkinnedHotColdSplit));
    // The default layout allows no colour or uv in stream 1, so the split arrangement does not
    // conform to it.
    EXPECT_FALSE(info.ConformsToStreamsLayout(VertexDataInfo::kVertexStreamsDefault));
}

TEST(VertexDataLayout, EmptyMasksAndSingleChannels)
{
    VertexDataInfo info;
    // A vertex count of 10 with no channels still gives a size of zero, because only active
    // streams add bytes.
    info.UpdateStreams(0, 10, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    EXPECT_EQ(0u, info.m_CurrentChannels);
    EXPECT_EQ(0u, info.m_DataSize);
    EXPECT_EQ(0, info.GetActiveStreamCount());

    info.UpdateStreams(1u << kShaderChannelVertex, 5, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, VertexDataInfo::kVertexChannelsDefault);
    EXPECT_EQ(12, info.m_Streams[0].stride);
    EXPECT_EQ(0u, info.m_Streams[1].channelMask);
    // An absent channel is reported as -1, which keeps it apart from a channel that really lives
    // in stream 0.
    EXPECT_EQ(-1, info.GetStreamIndex(kShaderChannelColor));

    info.UpdateStreams(1u << kShaderChannelColor, 5, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, VertexDataInfo::kVertexChannelsDefault);
    EXPECT_EQ(0, info.m_Streams[0].stride);
    EXPECT_EQ(4, info.m_Streams[1].stride);
    // The empty stream 0 takes up no room, so stream 1 starts at 0 even though it is the second
    // one.
    EXPECT_EQ(0u, info.m_Streams[1].offset);
    // The old position channel is cleared, not left behind.
    EXPECT_EQ(0, info.m_Channels[kShaderChannelVertex].dimension);
    EXPECT_TRUE(info.ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsCompressed)); // absent channels not compared
}

TEST(VertexDataConversion, EveryHalfConvertsAsImathDoes)
{
    VertexData halves;
    VertexChannelsLayout layout = VertexDataInfo::kVertexChannelsDefault;
    layout.channels[kShaderChannelTexCoord0] = {kVertexFloat16, 2};
    // 32768 vertices of two halves each give exactly 65536 slots, one for each 16-bit pattern.
    // With a single 4-byte channel the stride leaves no gaps, so the block can be treated as one
    // flat array.
    halves.Resize(32768, 1u << kShaderChannelTexCoord0, VertexDataInfo::kVertexStreamsDefault, layout);
    uint16_t* bits = reinterpret_cast<uint16_t*>(halves.GetChannelPointer(kShaderChannelTexCoord0));
    for (uint32_t i = 0; i < 65536; ++i)
        bits[i] = uint16_t(i);

    VertexData floats(halves, 1u << kShaderChannelTexCoord0, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    const float* out = reinterpret_cast<const float*>(floats.GetChannelPointer(kShaderChannelTexCoord0));
    int mismatches = 0;
    for (uint32_t i = 0; i < 65536; ++i)
    {
        const float expected = float(Imath::half(Imath::half::FromBits, uint16_t(i)));
        // Bytes are compared rather than values so that -0 and +0 count as different. NaNs only
        // have to stay NaNs, since their bit patterns need not match.
        const bool same = std::isnan(expected) ? std::isnan(out[i]) : std::memcmp(&expected, &out[i], 4) == 0;
        // Mismatches are counted and checked once, so a broken conversion gives one failure
        // instead of thousands.
        mismatches += !same;
    }
    EXPECT_EQ(0, mismatches);

    // Back to half: every value (NaNs as NaNs) comes back.
    VertexData again(floats, 1u << kShaderChannelTexCoord0, VertexDataInfo::kVertexStreamsDefault, layout);
    const uint16_t* back = reinterpret_cast<const uint16_t*>(again.GetChannelPointer(kShaderChannelTexCoord0));
    mismatches = 0;
    for (uint32_t i = 0; i < 65536; ++i)
    {
        const Imath::half h(Imath::half::FromBits, back[i]);
        mismatches += Imath::half(Imath::half::FromBits, uint16_t(i)).isNan() ? !h.isNan() : back[i] != i;
    }
    EXPECT_EQ(0, mismatches);
}

TEST(VertexDataConversion, SignedBytes)
{
    EXPECT_EQ(-1.0f, s8_to_f32(-128));
    EXPECT_EQ(1.0f, s8_to_f32(127));
    // Zero is not exactly representable in this encoding: the byte 0 reads back as 1/255, because
    // the 256 codes are spread evenly from -1 to 1.
    EXPECT_EQ(1.0f / 255.0f, s8_to_f32(0));
    struct Case
    {
        float in;
        // The inputs past either end check the clamp, and NAN checks that an unordered value
        // becomes 0 instead of reaching the integer cast.
        int8_t out;
    } cases[] = {{-1.0f, -128}, {1.0f, 127}, {0.0f, 0}, {2.5f, 127}, {-7.0f, -128}, {NAN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.out, f32_to_s8(c.in)) << c.in;
    // Every byte must survive the trip to float and back, so repeated packing does not drift.
    for (int s = -128; s < 128; ++s)
        EXPECT_EQ(s, f32_to_s8(s8_to_f32(int8_t(s)))) << s;
}

TEST(VertexDataConversion, CompressedLayoutsKeepNormalsAndUVs)
{
    VertexData source;
    FillDefault(source, 4);
    // Each layout is tested by a round trip: packed from the float source, then unpacked to floats
    // so ReadFloat can be used on the result.
    for (const VertexChannelsLayout* layout : {&VertexDataInfo::kVertexChannelsCompressed, &VertexDataInfo::kVertexChannelsCompressedAggressive})
    {
        ConsoleLineCapture console;
        VertexData packed(source, kPositionNormalUV, VertexDataInfo::kVertexStreamsDefault, *layout);
        VertexData unpacked(packed, kPositionNormalUV, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
        // An empty console shows that each format pair met on the way has a conversion, since an
        // unsupported pair logs an error.
        EXPECT_TRUE(console.Empty());
        for (uint32_t v = 0; v < 4; ++v)
        {
            EXPECT_EQ(float(v) + 0.5f, ReadFloat(unpacked, kShaderChannelVertex, v, 1));
            // The tolerance leaves room for signed bytes, whose neighbouring codes are 2/255,
            // about 0.0078, apart. For example 0.6 packs to (153 - 1) / 2 = 76, which reads back
            // as 0.6.
            EXPECT_NEAR(0.6f, ReadFloat(unpacked, kShaderChannelNormal, v, 1), 0.01f);
            EXPECT_NEAR(-0.8f, ReadFloat(unpacked, kShaderChannelNormal, v, 2), 0.01f);
            EXPECT_NEAR(0.25f * float(v), ReadFloat(unpacked, kShaderChannelTexCoord0, v, 0), 0.001f);
        }
    }
}

TEST(VertexDataConversion, UnsupportedPairLogsAndLeavesZero)
{
    VertexData source;
    VertexChannelsLayout layout = VertexDataInfo::kVertexChannelsDefault;
    // Half to signed byte has no direct conversion; only pairs with 32-bit float on one side do.
    layout.channels[kShaderChannelNormal] = {kVertexFloat16, 4};
    source.Resize(2, 1u << kShaderChannelNormal, VertexDataInfo::kVertexStreamsDefault, layout);
    // The source bytes are non-zero, so zeros found in the target cannot have been copied from it.
    std::memset(source.m_Data, 0x3C, source.m_DataSize);
    VertexChannelsLayout bytes = VertexDataInfo::kVertexChannelsDefault;
    bytes.channels[kShaderChannelNormal] = {kVertexSByte8, 4};
    ConsoleLineCapture console;
    VertexData target(source, 1u << kShaderChannelNormal, VertexDataInfo::kVertexStreamsDefault, bytes);
    // The message is logged per channel, not per vertex: two vertices and one channel give one
    // line.
    EXPECT_EQ(1, console.CountContaining("Unsupported conversion of vertex formats"));
    for (uint32_t i = 0; i < target.m_DataSize; ++i)
        EXPECT_EQ(0, target.m_Data[i]);
}

TEST(VertexDataResize, KeepsDataAcrossCountsAndStreams)
{
    VertexData data;
    FillDefault(data, 4);
    // Growing within a single stream leaves the arrangement as it was, so this goes through the
    // reallocation path, and vertices 4 and 5 come back as zeros.
    data.Resize(6, kPositionNormalUV, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    EXPECT_EQ(3.5f, ReadFloat(data, kShaderChannelVertex, 3, 1));
    EXPECT_EQ(0.0f, ReadFloat(data, kShaderChannelNormal, 5, 1));

    // Into the hot/cold split with a colour added, then down to 2 vertices.
    const uint32_t withColor = kPositionNormalUV | (1u << kShaderChannelColor);
    // Here the arrangement changes, so a new block is allocated and the channels are copied one by
    // one. The count shrinks in the same call, from 6 to 2, which also checks that only the
    // surviving vertices are copied.
    data.Resize(2, withColor, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, VertexDataInfo::kVertexChannelsDefault);
    EXPECT_EQ(2, data.GetActiveStreamCount());
    EXPECT_EQ(1.5f, ReadFloat(data, kShaderChannelVertex, 1, 1));
    EXPECT_EQ(0.25f, ReadFloat(data, kShaderChannelTexCoord0, 1, 0));
    // The old data had no colour, so the new channel must be zero. Reading its four bytes as one
    // float is enough to see that.
    EXPECT_EQ(0.0f, ReadFloat(data, kShaderChannelColor, 1, 0));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data.m_Data) % 32);
}

// For a caller that writes every new vertex: the old vertices are copied,
// the padding between the streams and past the block is zero as ever.
TEST(VertexDataResize, WithoutZeroingKeepsOldVerticesAndZeroPadding)
{
    VertexData data;
    FillDefault(data, 4);
    const uint32_t withColor = kPositionNormalUV | (1u << kShaderChannelColor);
    // The last argument turns off zeroing of new vertices. Vertex 4 and the added colour channel
    // are therefore undefined here, and the test reads neither.
    data.Resize(5, withColor, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, VertexDataInfo::kVertexChannelsDefault, false);
    ASSERT_EQ(5u, data.m_VertexCount);
    EXPECT_EQ(2, data.GetActiveStreamCount());
    EXPECT_EQ(3.5f, ReadFloat(data, kShaderChannelVertex, 3, 1));
    EXPECT_EQ(-0.8f, ReadFloat(data, kShaderChannelNormal, 3, 2));
    // The hot stride is 24 without a tangent, so five vertices end at 120 and the cold stream
    // begins at 128. The eight bytes between them belong to no vertex.
    const uint32_t hotEnd = data.m_Streams[0].offset + data.m_Streams[0].stride * 5;
    ASSERT_LT(hotEnd, data.m_Streams[1].offset) << "five hot vertices end short of the next 16 bytes";
    for (uint32_t i = hotEnd; i < data.m_Streams[1].offset; ++i)
        EXPECT_EQ(0, data.m_Data[i]) << i;
    // These 16 bytes lie past m_DataSize but still inside the allocation, which is made larger by
    // that much.
    for (uint32_t i = data.m_DataSize; i < data.m_DataSize + 16; ++i)
        EXPECT_EQ(0, data.m_Data[i]) << i;
}

TEST(VertexDataEndian, SwapTwiceIsIdentityAndColoursStay)
{
    VertexData data;
    VertexChannelsLayout layout = VertexDataInfo::kVertexChannelsCompressed;
    data.Resize(5, kAllVertexChannelsMask, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, layout);
    // Neighbouring bytes differ by 7 modulo 256, so a swapped pair can't look the same as an
    // unswapped one.
    for (uint32_t i = 0; i < data.m_DataSize; ++i)
        data.m_Data[i] = uint8_t(i * 7 + 1);
    const std::vector<uint8_t> before(data.m_Data, data.m_Data + data.m_DataSize);
    data.SwapEndianess();
    const uint8_t* color = data.GetChannelPointer(kShaderChannelColor);
    // The colour is four separate bytes rather than one wider number, so its order has to stay
    // put.
    EXPECT_EQ(0, std::memcmp(color, before.data() + (color - data.m_Data), 4));
    const uint8_t* normal = data.GetChannelPointer(kShaderChannelNormal);
    const size_t at = size_t(normal - data.m_Data);
    // The normal is stored in two-byte components in this layout, so its first two bytes trade
    // places.
    EXPECT_EQ(before[at + 1], normal[0]);
    EXPECT_EQ(before[at], normal[1]);
    data.SwapEndianess();
    EXPECT_EQ(0, std::memcmp(before.data(), data.m_Data, data.m_DataSize));
}

TEST(VertexDataStoredForm, RefusesLayoutsThatDoNotFit)
{
    VertexData data;
    FillDefault(data, 2);
    // A copy of the block before any attempt, to prove that a refused call changes nothing.
    const std::vector<uint8_t> keep(data.m_Data, data.m_Data + data.m_DataSize);
    ChannelInfo channels[kShaderChannelCount] = {};
    StreamInfo streams[kMaxVertexStreams] = {};
    streams[0].channelMask = 1u << kShaderChannelVertex;
    // 24 bytes are just enough for two positions of three floats, so each case below is refused
    // for the one thing it gets wrong.
    std::vector<uint8_t> bytes(24, 1);

    struct Case
    {
        // The expected refusals by number: a dimension of 70 gives a stride of 280, which would
        // wrap to 24 in 8 bits. A dimension of 60 gives 240 bytes times 0x2000000 vertices, or
        // 0x1E0000000, which needs more than 32 bits. Three vertices of 12 bytes need 36 where
        // only 24 are supplied.
        const char* name;
        uint8_t format, dimension;
        uint32_t count;
        uint32_t byteCount;
    } cases[] = {
        {"format past the table", 4, 3, 2, 24},
        {"stride wrapping 8 bits", kVertexFloat32, 70, 2, 24},
        {"size past 32 bits", kVertexFloat32, 60, 0x2000000, 24},
        {"short stored size", kVertexFloat32, 3, 3, 24},
    };
    for (const Case& c : cases)
    {
        channels[kShaderChannelVertex] = {0, 0, c.format, c.dimension};
        ConsoleLineCapture console;
        // The channel and stream counts have to equal kShaderChannelCount and kMaxVertexStreams,
        // or the stored tables would be ignored.
        EXPECT_FALSE(data.AdoptStoredForm(0, c.count, channels, 6, streams, 4, bytes.data(), c.byteCount, "Crate")) << c.name;
        EXPECT_EQ(1, console.CountContaining("Mesh 'Crate': vertex data refused")) << c.name;
        // An assertion, because the comparison that follows reads keep.size() bytes from the
        // block.
        ASSERT_EQ(keep.size(), data.m_DataSize) << c.name;
        EXPECT_EQ(0, std::memcmp(keep.data(), data.m_Data, keep.size())) << c.name;
    }

    // Sound data: the masks decide the channels even with m_CurrentChannels 0.
    streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    channels[kShaderChannelVertex] = {0, 0, kVertexFloat32, 3};
    channels[kShaderChannelColor] = {0, 12, kVertexColor32, 1};
    bytes.assign(32, 2);
    // Two vertices of 12 + 4 bytes need exactly the 32 supplied.
    EXPECT_TRUE(data.AdoptStoredForm(0, 2, channels, 6, streams, 4, bytes.data(), 32, "Crate"));
    EXPECT_EQ(streams[0].channelMask, data.m_CurrentChannels);
    EXPECT_EQ(16, data.m_Streams[0].stride);
    EXPECT_EQ(32u, data.m_DataSize);
}

// Copies that write every stream byte skip zeroing them: the padding between
// streams and past the end must still be zero, and each channel exact.
TEST(VertexDataResize, HotColdCopyKeepsEveryChannelAndZeroPadding)
{
    VertexData source;
    source.Resize(3, kAllVertexChannelsMask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    // A byte pattern is enough because no format changes in this copy, so the bytes never have to
    // be meaningful floats.
    for (uint32_t i = 0; i < source.m_DataSize; ++i)
        source.m_Data[i] = uint8_t(i * 7 + 1);
    VertexData split(source, kAllVertexChannelsMask, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit, VertexDataInfo::kVertexChannelsDefault);
    ASSERT_EQ(188u, split.m_DataSize);
    // The hot stream ends at 3 * 40 = 120 and the cold one starts at 128, so bytes 120 to 127 are
    // padding.
    const uint32_t hotEnd = split.m_Streams[0].offset + split.m_Streams[0].stride * 3;
    for (uint32_t i = hotEnd; i < split.m_Streams[1].offset; ++i)
        EXPECT_EQ(0, split.m_Data[i]) << i;
    for (uint32_t i = split.m_DataSize; i < split.m_DataSize + 16; ++i)
        EXPECT_EQ(0, split.m_Data[i]) << i;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ShaderChannel channel = ShaderChannel(c);
        // The channel's size per vertex, not the stride, so the comparison stops before the
        // neighbouring channel, which differs between the two arrangements.
        const int bytes = GetChannelFormatSize(source.m_Channels[c].format) * source.m_Channels[c].dimension;
        for (uint32_t v = 0; v < 3; ++v)
            EXPECT_EQ(0, std::memcmp(source.GetChannelPointer(channel) + v * source.GetChannelStride(channel),
                                     split.GetChannelPointer(channel) + v * split.GetChannelStride(channel), size_t(bytes)))
                << c << " " << v;
    }
}
