/*
 * Describes caller-owned vertex arrays as VertexBufferData without copying them, so the array must
 * stay alive and unmoved for as long as the result is used.
 */
#pragma once
// Vertex data of positions only (x, y, z floats) in stream 0, for tests
// that upload plain geometry.
#include "Runtime/GraphicsTypes/VertexBufferData.h"

#include <cstring>
#include <vector>

inline VertexBufferData PositionVertexData(const float* positions, uint32_t vertexCount)
{
    VertexBufferData data;
    // Channels and streams that are not filled in below must read as empty.
    std::memset(&data, 0, sizeof(data));
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = 12;
    // The cast is there to fit the field's type; nothing here writes through the pointer.
    data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(positions));
    data.bufferSize = vertexCount * 12;
    data.vertexCount = vertexCount;
    return data;
}

// Position and colour interleaved in stream 0.
struct ColoredVertex
{
    float pos[3];
    uint8_t color[4];
};

inline VertexBufferData ColoredVertexData(std::vector<ColoredVertex>& v)
{
    VertexBufferData data;
    std::memset(&data, 0, sizeof(data));
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    // Colour starts at byte 12, behind three 4-byte floats, and counts as one packed component.
    // Its 4 bytes bring the stride to 16.
    data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 1};
    data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, uint8_t(sizeof(ColoredVertex)), 0, 0};
    data.buffer = reinterpret_cast<uint8_t*>(v.data());
    data.bufferSize = uint32_t(v.size() * sizeof(ColoredVertex));
    data.vertexCount = uint32_t(v.size());
    return data;
}
