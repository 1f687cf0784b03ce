#pragma once
// Descriptions of vertex data that meshes hand to vertex buffers, the fixed
// default layout of the six vertex channels, and helpers that copy and address
// vertex streams.
// They sit below the device so that the device, the meshes and the shader
// text reader (which names channels) share them.

#include <cstdint>
#include <string>
#include <string_view>

enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6
};

// Shader vertex inputs.
enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4, // an input no program attribute maps to
    kVertexCompTexCoord0 = 5, // to 12: texture coordinates 0 to 7
    kVertexCompAttrib0 = 13,  // to 28: generic attributes 0 to 15
    kVertexCompCount = 29
};

// "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT".
extern const char* const kShaderChannelName[kShaderChannelCount];

// Case-insensitive (ASCII) match against kShaderChannelName; kShaderChannelNone when none matches.
ShaderChannel GetShaderChannelFromName(std::string_view name);

enum ChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2, // four colour bytes
    kChannelFormatByte = 3
};

enum
{
    kMaxVertexStreams = 4
};

// Where one channel lives; dimension 0 means the channel is absent.
struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset; // inside the stream's vertex
    uint8_t format; // ChannelFormat
    uint8_t dimension;

    bool IsValid() const { return dimension != 0; }
};

struct StreamInfo
{
    uint32_t channelMask; // 0: the stream carries nothing
    uint32_t offset;      // in the vertex buffer
    uint8_t stride;
    uint8_t dividerOp;
    uint16_t frequency;
};

struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint8_t* buffer; // all streams; may be null
    uint32_t bufferSize;
    uint32_t vertexCount;
};

// The 16-bit indices a mesh hands to its buffer.
struct IndexBufferData
{
    const void* indices; // 16-bit; may be null
    uint32_t count;
    uint32_t topologyMask = 0; // bit 1 << GfxPrimitiveType of every range drawn from it
};

// A mapped stream.
struct VertexStreamData
{
    uint8_t* buffer; // the stream's first byte
    uint32_t channelMask;
    uint32_t stride;
    uint32_t vertexCount;
};

// Default layout, used when the engine packs vertices itself.
inline constexpr int kChannelVertexSize[kShaderChannelCount] = {12, 12, 4, 8, 8, 16}; // bytes
inline constexpr int kDefaultVertexChannelDimensionCount[kShaderChannelCount] = {3, 3, 1, 2, 2, 4};

// Sum of the default sizes of channels 0..5 in the mask; higher bits add nothing.
int GetVertexSize(uint32_t channelMask);

// Both copy nothing when the data's buffer is null.
void CopyVertexBuffer(const VertexBufferData& data, void* destination);
void CopyVertexStream(const VertexBufferData& data, void* destination, int stream);

// For each present channel: base + its stream's offset + the channel's offset;
// 0 / null for absent channels. The last argument is not used.
void GetVertexStreamOffsets(const VertexBufferData& data, uintptr_t outOffsets[kShaderChannelCount], uintptr_t baseOffset, unsigned unused);
void GetVertexStreamPointers(const VertexBufferData& data, void* outPointers[kShaderChannelCount], void* basePointer, unsigned unused);

// Each quad (a, b, c, d) becomes the triangles (a, b, c) and (a, c, d); writes
// at most destinationBytes / 12 quads.
void FillIndexBufferForQuads(uint16_t* destination, int destinationBytes, const uint16_t* quads, int quadCount);
