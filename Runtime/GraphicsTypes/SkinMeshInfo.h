#pragma once
// What one CPU skinning job needs: the source vertices and bone influences of
// a skinned mesh, the pose of its bones, and where the skinned vertices go.
// The skinned mesh renderer fills it; the graphics device copies it into its
// task list for the frame's skinning pass and hands the copy to a job.
//
// Ownership: the record may own its pose copy (or other per-frame memory);
// Release hands that back through the filler's release function. The device
// calls Release exactly once for every record given to SkinMesh.
#include <cstdint>

class Matrix4x4f;
struct BoneInfluence;

struct SkinMeshInfo
{
    const uint8_t* inVertices = nullptr;
    uint8_t* outVertices = nullptr; // the device points it at the mapped stream when skinning into a VBO
    int32_t inStride = 0;           // bytes
    int32_t outStride = 0;          // bytes
    int32_t vertexCount = 0;
    int32_t normalOffset = -1;      // byte offset inside a vertex; -1: no normals to skin
    int32_t tangentOffset = -1;     // -1: no tangents to skin
    int32_t bonesPerVertex = 4;     // 1, 2 or 4
    const BoneInfluence* influences = nullptr; // one per vertex
    const Matrix4x4f* cachedPose = nullptr;    // boneCount skinning matrices
    int32_t boneCount = 0;

    void (*releaseFunction)(SkinMeshInfo& info) = nullptr;

    void Release()
    {
        if (releaseFunction)
            releaseFunction(*this);
    }
};
