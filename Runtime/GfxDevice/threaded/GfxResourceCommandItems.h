/*
 * Defines the fixed-size items that the resource commands carry from the client to the worker. An
 * item holds small values and whole descriptor records, while bulk or returned data such as
 * screenshot pixels, sprite vertices and result slots is held as an address. Copying an item
 * copies that address and not what it points to, so the memory behind it must stay valid until the
 * command has been carried out. The assertions at the end pin down the layout that the byte copy
 * relies on.
 */
#pragma once
// Payload items of the resource commands: surfaces, read-backs, sparse
// textures, vertex buffers, skinning, batching, timer queries and compute.
// The same rules as GfxCommandItems.h: one struct per item, copied as bytes.

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/threaded/GfxCommandItems.h"
#include "Runtime/GraphicsTypes/SkinMeshInfo.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"
#include "Runtime/Math/Color.h"

class ImageReference;
class VBO;

// Commands that carry more entries than this are refused: both sides work on
// arrays of this size.
enum
{
    kMaxComputeEntries = 16
};

struct GfxCmdCreateColorSurface
{
    TextureID texture;
    int32_t width, height, samples, depth;
    int32_t dimension;
    int32_t format;
    uint32_t flags;
};

struct GfxCmdCreateDepthSurface
{
    TextureID texture;
    int32_t width, height, samples;
    int32_t dimension;
    int32_t depthFormat;
    uint32_t flags;
};

struct GfxCmdSetRenderTargets
{
    // The array has a fixed length whatever count says, which keeps the item one size; count must
    // not exceed kMaxSupportedRenderTargets.
    void* colors[kMaxSupportedRenderTargets]; // client surface records
    void* depth;
    int32_t count;
    int32_t mipLevel;
    int32_t face;
};

struct GfxCmdRefPair
{
    void* first;
    void* second;
};

struct GfxCmdSurfaceFlags
{
    void* surface;
    uint32_t flags;
    uint32_t keepFlags;
};

struct GfxCmdCreateSparseTexture
{
    TextureID texture;
    int32_t width, height;
    uint32_t format;
    int32_t mipCount;
    int32_t colorSpace;
    void* result; // GfxSparseTileSize
};

struct GfxCmdUploadSparseTile
{
    TextureID texture;
    int32_t tileX, tileY, mip;
    // The item has a size and a pitch but no address for the tile's bytes, so the data has to
    // travel beside it.
    int32_t srcSize;
    int32_t srcPitch;
};

struct GfxCmdCaptureScreenshot
{
    int32_t left, bottom, width, height;
    uint8_t* pixels;
    bool* result;
};

struct GfxCmdReadbackImage
{
    ImageReference* image;
    int32_t left, bottom, width, height, destX, destY;
    bool* result;
};

struct GfxCmdGrab
{
    void* color;
    void* depth;
    int32_t x, y, width, height;
};

struct GfxCmdSkinMesh
{
    SkinMeshInfo info;
};

struct GfxCmdBeginStaticBatching
{
    ChannelAssigns channels;
    int32_t topology;
};

struct GfxCmdStaticBatchMesh
{
    uint32_t firstVertex, vertexCount;
    IndexBufferData indices;
    // The start is in bytes but the length is in indices: with 16-bit indices, starting at index 6
    // means firstIndexByte 12.
    uint32_t firstIndexByte, indexCount;
};

struct GfxCmdEndStaticBatching
{
    void* vbo; // worker-side record
    float matrix[16];
    int32_t transformType;
    int32_t sourceChannels;
};

struct GfxCmdBeginDynamicBatching
{
    ChannelAssigns channels;
    uint32_t channelsInVBO;
    uint32_t maxVertices;
    uint32_t maxIndices;
    int32_t topology;
};

struct GfxCmdDynamicBatchMesh
{
    float matrix[16];
    VertexBufferData vertices;
    uint32_t firstVertex, vertexCount;
    IndexBufferData indices;
    uint32_t firstIndexByte, indexCount;
};

struct GfxCmdDynamicBatchSprite
{
    // These 64 bytes are part of the item even when hasMatrix is 0, so the item's size does not
    // vary.
    float matrix[16];
    const void* vertices; // SpriteVertex array, read in place
    uint32_t vertexCount;
    // Like the vertices, this is an address and not a copy, so the array must outlive the command.
    const uint16_t* indices;
    uint32_t indexCount;
    ColorRGBA32 color;
    uint8_t hasMatrix;
};

struct GfxCmdBatchingStats
{
    int32_t tris, verts, calls;
};

struct GfxCmdDrawVBO
{
    void* vbo;
    ChannelAssigns channels;
    uint32_t firstIndexByte, indexCount;
    int32_t topology;
    uint32_t firstVertex, vertexCount;
};

struct GfxCmdDrawCustomIndexed
{
    void* vbo;
    ChannelAssigns channels;
    uint32_t indexCount;
    int32_t topology;
    uint32_t vertexRangeBegin, vertexRangeEnd, drawVertexCount;
};

struct GfxCmdVertexStream
{
    void* vbo;
    uint32_t stream;
    uint32_t size;
};

struct GfxCmdVertexStreamMode
{
    void* vbo;
    uint32_t stream;
    int32_t mode;
};

struct GfxCmdVBOFlag
{
    void* vbo;
    int32_t value;
};

struct GfxCmdDynamicChunk
{
    uint32_t channelMask;
    uint32_t stride;
    uint32_t vertices;
    uint32_t indices;
    int32_t renderMode;
};

struct GfxCmdChannels
{
    ChannelAssigns channels;
};

struct GfxCmdProfileControl
{
    int32_t control;
};

struct GfxCmdMatrices
{
    float m[16];
};

// The items embed these records by value. A member that made one of them not trivially copyable
// would make the byte copy of the items undefined, so the build stops here instead.
static_assert(std::is_trivially_copyable<ChannelAssigns>::value && std::is_trivially_copyable<SkinMeshInfo>::value, "copied records");
static_assert(std::is_trivially_copyable<VertexBufferData>::value && std::is_trivially_copyable<IndexBufferData>::value, "copied records");
static_assert(GfxItemAlignment<GfxCmdSetRenderTargets>() == 8 && GfxItemAlignment<GfxCmdCaptureScreenshot>() == 8, "addresses are 8-aligned");
// The sizes are plain sums of 4-byte members without padding: a texture id and seven integers give
// 32, and the depth item has one integer fewer, 28.
static_assert(sizeof(GfxCmdCreateColorSurface) == 32 && sizeof(GfxCmdCreateDepthSurface) == 28, "item size");
static_assert(sizeof(GfxCmdUploadSparseTile) == 24 && sizeof(GfxCmdDynamicChunk) == 20, "item size");
