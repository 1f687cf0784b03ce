#pragma once
// A VBO that keeps a CPU copy of the streams the CPU may write, so that a proxy
// of a buffer living on another thread can be mapped and filled locally; the
// subclass sends the copy on. Stream offsets in the copy are multiples of 16;
// the copy is 32-byte aligned and 16 bytes larger than its data.

#include "Runtime/Shaders/VBO.h"

class BufferedVBO : public VBO
{
public:
    BufferedVBO();
    ~BufferedVBO() override;

    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    // The CPU copy stays.
    void UnmapVertexStream(unsigned stream) override;
    void UnloadSourceVertices() override { UnbufferVertexData(); }
    int GetRuntimeMemorySize() const override { return int(m_AllocatedSize); }

    // False, with an error logged and nothing buffered, when the streams do
    // not fit a 32-bit size.
    bool BufferAllVertexData(const VertexBufferData& data);
    // Only streams in mode 1 or 2.
    bool BufferAccessibleVertexData(const VertexBufferData& data);
    // bufferMode[m]: buffer the streams whose mode is m.
    bool BufferVertexData(const VertexBufferData& data, const bool bufferMode[kStreamModeCount]);
    void UnbufferVertexData();

    uint8_t* GetStreamBuffer(unsigned stream) const { return m_VertexData + m_BufferedStreams[stream].offset; }
    // Null and stride 0 for an absent channel or one whose stream is out of range.
    uint8_t* GetChannelDataAndStride(ShaderChannel channel, uint32_t& outStride) const;
    void GetChannelDataAndStrides(void* outData[kShaderChannelCount], uint32_t outStrides[kShaderChannelCount]) const;
    // For every channel, present or not, relative to the CPU copy; 0 and 0
    // for a stream out of range.
    void GetChannelOffsetsAndStrides(uint32_t outOffsets[kShaderChannelCount], uint32_t outStrides[kShaderChannelCount]) const;

    const uint8_t* GetVertexData() const { return m_VertexData; }
    uint32_t GetVertexDataSize() const { return m_VertexDataSize; }
    uint32_t GetBufferedVertexCount() const { return m_VertexCount; }
    const StreamInfo& GetBufferedStream(unsigned stream) const { return m_BufferedStreams[stream]; }

private:
    ChannelInfo m_BufferedChannels[kShaderChannelCount];
    StreamInfo m_BufferedStreams[kMaxVertexStreams];
    uint8_t* m_VertexData;
    uint32_t m_VertexDataSize;
    uint32_t m_VertexCount;
    uint32_t m_AllocatedSize;
};
