#pragma once
// The vertex store of a mesh: up to six channels of one vertex count in up to
// four streams of one block. VertexDataInfo describes an arrangement (where
// each channel and stream sits); VertexData owns the block. Arrangements
// change with format conversion (CopyChannels), both towards and from float.

#include "Runtime/GraphicsTypes/VertexBufferData.h"

#include <cstdint>

enum VertexChannelFormat : uint8_t
{
    kVertexFloat32 = 0,
    kVertexFloat16 = 1,
    kVertexColor32 = 2, // four unsigned bytes R, G, B, A; dimension 1
    kVertexSByte8 = 3,  // s encodes (2s + 1) / 255
    kVertexChannelFormatCount = 4
};

// Bytes of one component of each format.
inline constexpr uint8_t kVertexChannelFormatSizes[kVertexChannelFormatCount] = {4, 2, 4, 1};

// 0 for a byte that names no format.
inline int GetChannelFormatSize(uint8_t format)
{
    return format < kVertexChannelFormatCount ? kVertexChannelFormatSizes[format] : 0;
}

// The signed-byte encoding; f32_to_s8 clamps to [-1, 1] first.
int8_t f32_to_s8(float value);
inline float s8_to_f32(int8_t value) { return float(2 * int(value) + 1) / 255.0f; }

constexpr uint32_t kAllVertexChannelsMask = 0x3F;

// One channel mask per stream; the masks of one layout are disjoint.
struct VertexStreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};

struct VertexChannelsLayout
{
    struct Channel
    {
        uint8_t format;    // VertexChannelFormat
        uint8_t dimension; // components
    };
    Channel channels[kShaderChannelCount];
};

class VertexDataInfo
{
public:
    static const VertexStreamsLayout kVertexStreamsDefault;            // everything in stream 0
    static const VertexStreamsLayout kVertexStreamsSkinnedHotColdSplit; // position, normal, tangent | colour, uvs
    static const VertexChannelsLayout kVertexChannelsDefault;
    static const VertexChannelsLayout kVertexChannelsCompressed;
    static const VertexChannelsLayout kVertexChannelsCompressedAggressive;

    VertexDataInfo();

    // Recomputes the whole arrangement for mask channels of vertexCount
    // vertices; leaves m_Data and the block alone. Streams start on 16 bytes.
    void UpdateStreams(uint32_t channelMask, uint32_t vertexCount, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);

    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelsLayout GetChannelsLayout() const;
    int GetActiveStreamCount() const;
    int GetStreamIndex(ShaderChannel channel) const; // -1 when no stream holds it
    bool ConformsToStreamsLayout(const VertexStreamsLayout& streams) const;
    bool ConformsToChannelsLayout(const VertexChannelsLayout& channels) const; // absent channels not compared

    bool HasChannel(ShaderChannel channel) const { return m_Channels[channel].dimension != 0; }
    // Address of the channel in vertex 0, and the stride to the next vertex.
    uint8_t* GetChannelPointer(ShaderChannel channel) const;
    uint32_t GetChannelStride(ShaderChannel channel) const { return m_Streams[m_Channels[channel].stream].stride; }

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_VertexSize;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
};

inline constexpr VertexStreamsLayout VertexDataInfo::kVertexStreamsDefault = {{kAllVertexChannelsMask, 0, 0, 0}};
inline constexpr VertexStreamsLayout VertexDataInfo::kVertexStreamsSkinnedHotColdSplit = {{0x23, 0x1C, 0, 0}};
inline constexpr VertexChannelsLayout VertexDataInfo::kVertexChannelsDefault = {
    {{kVertexFloat32, 3}, {kVertexFloat32, 3}, {kVertexColor32, 1}, {kVertexFloat32, 2}, {kVertexFloat32, 2}, {kVertexFloat32, 4}}};
inline constexpr VertexChannelsLayout VertexDataInfo::kVertexChannelsCompressed = {
    {{kVertexFloat32, 3}, {kVertexFloat16, 4}, {kVertexColor32, 1}, {kVertexFloat16, 2}, {kVertexFloat16, 2}, {kVertexFloat16, 4}}};
inline constexpr VertexChannelsLayout VertexDataInfo::kVertexChannelsCompressedAggressive = {
    {{kVertexFloat32, 3}, {kVertexSByte8, 4}, {kVertexColor32, 1}, {kVertexFloat16, 2}, {kVertexFloat16, 2}, {kVertexSByte8, 4}}};

class VertexData : public VertexDataInfo
{
public:
    VertexData() = default;
    // A new block for source's vertex count in the asked arrangement, holding
    // the asked channels of source (converted where formats differ).
    VertexData(const VertexData& source, uint32_t channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Frees the block; the arrangement members keep describing it.
    void Deallocate();

    // Keeps the channels present before and after for the vertices present
    // before and after; new channels and vertices are zero, or with zeroNew
    // false may hold anything, for a caller that writes them all (the
    // padding between streams and past the block stays zero either way).
    void Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels,
                bool zeroNew = true);

    // Byte order of every 2- and 4-byte component (colours left as they are).
    void SwapEndianess();

    // The stored form. Reads are checked as AdoptStoredForm checks them;
    // TransferStored returns false when a read was refused.
    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { TransferStored(transfer, ""); }
    template<class TransferFunction> bool TransferStored(TransferFunction& transfer, const char* ownerName);

    // Takes the fields of the stored form: the arrangement is recomputed from
    // the stored stream masks and channel formats, then the stored bytes are
    // copied in. Refuses (logs an error naming ownerName, keeps the old data,
    // returns false) a format that is none, a stride past 255 bytes, a size
    // past 32 bits, or fewer stored bytes than the arrangement needs.
    // channelCount and streamCount are the stored array lengths; arrays of
    // other lengths than 6 and 4 are ignored as the reader always did.
    // Null bytes: the block is left zeroed for the caller to fill.
    bool AdoptStoredForm(uint32_t currentChannels, uint32_t vertexCount, const ChannelInfo* channels, uint32_t channelCount,
                         const StreamInfo* streams, uint32_t streamCount, const uint8_t* bytes, uint32_t byteCount,
                         const char* ownerName);

private:
    // A block for the current arrangement; without zeroStreams only the
    // bytes outside the streams are zeroed (the caller writes the rest).
    void AllocateBlock(bool zeroStreams = true);
};

void swap(VertexData& a, VertexData& b);

// Copies and converts the channels of mask for vertexCount vertices from one
// arrangement and block to another. A pair of formats with no conversion logs
// "Unsupported conversion of vertex formats" and leaves that channel alone.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* srcStreams, const ChannelInfo* srcChannels,
                  const uint8_t* srcData, const StreamInfo* dstStreams, const ChannelInfo* dstChannels, uint8_t* dstData);
void CopyVertexDataChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination);
