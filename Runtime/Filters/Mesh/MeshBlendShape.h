#pragma once
// Blend shapes: sparse per-vertex offsets grouped into frames, and named
// channels that each run over one or more frames with the channel weight at
// which each frame is fully applied.
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index; // the mesh vertex it moves
};

struct BlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    void UpdateFlags(const std::vector<BlendShapeVertex>& vertices);
};

struct BlendShapeChannel
{
    ConstantString name;
    uint32_t nameHash = 0; // zlib's crc32 of the name
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<BlendShape> shapes;
    std::vector<BlendShapeChannel> channels;
    std::vector<float> fullWeights; // one per frame
};

void SetBlendShapeVertices(const std::vector<Vector3f>& deltaVertices, const std::vector<Vector3f>& deltaNormals,
                           const std::vector<Vector3f>& deltaTangents, std::vector<BlendShapeVertex>& vertices, BlendShape& frame);
void InitializeChannel(const char* name, int frameIndex, int frameCount, BlendShapeChannel& channel);
uint32_t GetBlendShapeNameHash(const char* name);

const char* GetChannelName(const BlendShapeData& data, int index); // "" out of range
int GetChannelIndex(const BlendShapeData& data, const char* name);  // -1 when none
int GetChannelIndex(const BlendShapeData& data, uint32_t nameHash);
void ClearBlendShapes(BlendShapeData& data);

// Stored data is checked before use: every record's index below the mesh's
// vertex count, every frame's records and every channel's frames inside
// their arrays. Logs an error naming ownerName and returns false otherwise.
bool ValidateBlendShapeData(const BlendShapeData& data, uint32_t meshVertexCount, const char* ownerName);
