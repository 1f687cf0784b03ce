#pragma once
// One CPU skinning request: the source vertices and bone influences of a
// skinned mesh, its blend-shape weights, the pose of its bones, and where the
// deformed vertices go. The skinned mesh renderer fills it; the graphics
// device copies it into its task list for the frame's skinning pass and hands
// the copy to a job.
//
// Ownership: the request owns one block (bone matrices, then blend-shape
// weights) from Allocate. Copies share it; exactly one holder calls Release:
// the device for every request given to SkinMesh.
#include <cstdint>

class Matrix4x4f;
struct BlendShapeData;
struct GPUSkinningInfo;

struct SkinMeshInfo
{
    int32_t bonesPerVertex = 0;       // 1, 2 or 4
    const void* influences = nullptr; // one record per vertex in the layout of bonesPerVertex
    int32_t boneCount = 0;            // 0: blend shapes only, or a plain copy
    const void* srcVertices = nullptr;
    void* dstVertices = nullptr; // the device points it at the mapped stream when skinning into a VBO
    int32_t srcStride = 0;       // bytes
    int32_t dstStride = 0;
    int32_t normalOffset = 0;    // inside a vertex, source and destination alike
    int32_t tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    int32_t vertexCount = 0;
    void* allocatedBlock = nullptr;
    Matrix4x4f* boneMatrices = nullptr; // boneCount, inside allocatedBlock
    float* blendShapeWeights = nullptr; // blendShapeCount, after the matrices
    int32_t blendShapeCount = 0;
    const BlendShapeData* blendShapes = nullptr;
    bool skinOnDevice = false;
    GPUSkinningInfo* deviceSkin = nullptr;

    // One 64-aligned block for boneCount matrices and blendShapeCount
    // weights; nothing when both are 0.
    void Allocate();
    // Frees the block; copies that share it must not use it afterwards.
    void Release() const;
};
