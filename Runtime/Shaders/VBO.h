#pragma once
// Vertex-buffer bases of every graphics back end.
//
// VBO keeps a mesh's vertices and indices in device buffers; DynamicVBO (one
// per device) takes geometry generated every frame in chunks: GetChunk locks
// memory for at most the requested vertices and indices, ReleaseChunk says how
// many were written, DrawChunk draws them. Chunk vertices are interleaved, the
// channels of the mask in ascending order at their default sizes, stride
// GetVertexSize(mask); indices are 16-bit.
//
// The device keeps a list of its live VBOs (VBOList); a VBO still linked when
// destroyed unlinks itself.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"

class ChannelAssigns;
struct IndexBufferData;
class VBO;

// Intrusive list links; a node linked to itself is in no list.
struct VBOListNode
{
    VBOListNode* prev;
    VBOListNode* next;
    VBO* owner;

    explicit VBOListNode(VBO* o = nullptr) : prev(this), next(this), owner(o) {}
    bool IsInList() const { return next != this; }
    void RemoveFromList()
    {
        prev->next = next;
        next->prev = prev;
        prev = next = this;
    }
};

// The device's list of live VBOs (its sentinel node).
class VBOList
{
public:
    ~VBOList();
    void PushBack(VBO& vbo);
    void Remove(VBO& vbo);
    bool IsEmpty() const { return !m_Root.IsInList(); }
    int Count() const;
    // f(VBO&) for every linked VBO in link order; f must not unlink others.
    template<class F>
    void ForEach(F f)
    {
        for (VBOListNode* node = m_Root.next; node != &m_Root;)
        {
            VBOListNode* next = node->next;
            f(*node->owner);
            node = next;
        }
    }

private:
    VBOListNode m_Root;
};

class VBO
{
public:
    // How the CPU uses a stream after upload: 0 never again; 1 and 2 it may map
    // and write it; 2 is the dynamic mode of dynamic and skinned meshes.
    enum StreamMode
    {
        kStreamModeNoAccess = 0,
        kStreamModeWritePersist = 1,
        kStreamModeDynamic = 2,
        kStreamModeCount = 3
    };

    VBO();
    virtual ~VBO();

    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const IndexBufferData& buffer) = 0;
    virtual void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                         GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) = 0;
    virtual void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                   GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                   uint32_t drawVertexCount) = 0;
    virtual void Recreate() {}
    virtual bool MapVertexStream(VertexStreamData& outData, unsigned stream) = 0;
    virtual void UnmapVertexStream(unsigned stream) = 0;
    virtual bool IsVertexStreamMapped(unsigned stream) const { return m_IsStreamMapped[stream]; }
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    virtual void UnloadSourceVertices() {}
    virtual void SetMappedFromRenderThread(bool) {}
    virtual void SetVertexStreamMode(unsigned stream, StreamMode mode) { m_StreamModes[stream] = uint8_t(mode); }
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    virtual int GetRuntimeMemorySize() const = 0;
    virtual void UseAsStreamOutput() {}

    bool IsAnyStreamMapped() const;
    // Some stream has that mode and carries channels.
    bool HasStreamWithMode(StreamMode mode) const;
    StreamMode GetVertexStreamMode(unsigned stream) const { return StreamMode(m_StreamModes[stream]); }
    bool AreIndicesDynamic() const { return m_IndicesDynamic; }

    static int GetDefaultChannelByteSize(int channel) { return kChannelVertexSize[channel]; }
    static int GetDefaultChannelDimension(int channel) { return kDefaultVertexChannelDimensionCount[channel]; }
    static int GetDefaultChannelFormat(int channel) { return channel == kShaderChannelColor ? kChannelFormatColor : kChannelFormatFloat; }

    VBOListNode& GetListNode() { return m_ListNode; }

protected:
    VBOListNode m_ListNode;
    StreamInfo m_Streams[kMaxVertexStreams]; // layout last given to the device buffer
    uint8_t m_StreamModes[kMaxVertexStreams];
    bool m_IsStreamMapped[kMaxVertexStreams];
    bool m_IndicesDynamic;

private:
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;
};

class DynamicVBO
{
public:
    enum RenderMode
    {
        kDrawIndexedTriangles = 0,
        kDrawTriangleStrip = 1,      // no indices
        kDrawQuads = 2,              // no indices; four vertices a quad
        kDrawIndexedTriangleStrip = 3,
        kDrawIndexedLines = 4,
        kDrawIndexedPoints = 5
    };

    DynamicVBO();
    virtual ~DynamicVBO() {}

    // False when no chunk can be given; outIB may be null for the modes
    // without indices.
    virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                          void** outVB, void** outIB) = 0;
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    virtual void Recreate() {}

protected:
    uint32_t m_LastChunkShaderChannelMask;
    uint32_t m_LastChunkStride;
    uint32_t m_LastChunkVertices;
    uint32_t m_LastChunkIndices;
    RenderMode m_LastRenderMode;
    bool m_IsChunkLocked;

private:
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;
};
