#pragma once
// Per-frame geometry written by the CPU into plain client memory and drawn
// straight from it (no GL buffer object). The arrays only grow. GL thread only.
#include "Runtime/Shaders/VBO.h"

class DynamicNullVBO : public DynamicVBO
{
public:
    DynamicNullVBO();
    ~DynamicNullVBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVB,
                  void** outIB) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

private:
    uint8_t* m_ChannelPointers[kShaderChannelCount];
    uint8_t* m_VertexArray = nullptr;
    uint32_t m_VertexCapacity = 0;
    uint16_t* m_IndexArray = nullptr;
    uint32_t m_IndexCapacity = 0; // bytes
};
