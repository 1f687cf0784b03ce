#pragma once
// Vertex data of positions only (x, y, z floats) in stream 0, for tests
// that upload plain geometry.
#include "Runtime/GraphicsTypes/VertexBufferData.h"

#include <cstring>

inline VertexBufferData PositionVertexData(const float* positions, uint32_t vertexCount)
{
    VertexBufferData data;
    std::memset(&data, 0, sizeof(data));
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(positions));
    data.bufferSize = vertexCount * 12;
    data.vertexCount = vertexCount;
    return data;
}
