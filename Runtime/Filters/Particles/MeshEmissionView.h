#pragma once
// What the mesh particle emitter reads of a mesh for one emission: strided
// positions and normals (converted to floats when the mesh stores them
// otherwise) and sub-mesh 0's 16-bit indices as stored, checked once so the
// per-particle choices never read outside the index list or the vertices.

#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <memory>

class Mesh;
class VertexData;

// The strip's triangle ending at index i names a vertex twice.
inline bool IsDegenerateStripTriangle(const uint16_t* indices, uint32_t i)
{
    const uint16_t a = indices[i - 2], b = indices[i - 1], c = indices[i];
    return a == b || b == c || a == c;
}

struct MeshEmissionView
{
    enum Topology
    {
        kNone,      // triangles unusable: emit as without a mesh
        kList,
        kStrip,
        kOther      // a topology without triangles: new particles stay zero-filled
    };

    // The single point (0, 0, 0) without normals: emission without a mesh.
    MeshEmissionView();
    explicit MeshEmissionView(const Mesh* mesh);
    ~MeshEmissionView();
    MeshEmissionView(const MeshEmissionView&) = delete;
    MeshEmissionView& operator=(const MeshEmissionView&) = delete;

    Vector3f GetPosition(uint32_t vertex) const;
    bool HasNormals() const { return normals != nullptr; }
    Vector3f GetNormal(uint32_t vertex) const;

    bool usable = false; // the mesh has a sub-mesh with indices and vertex data
    uint32_t vertexCount = 1;
    const uint8_t* positions = nullptr;
    uint32_t positionStride = 0;
    const uint8_t* normals = nullptr;
    uint32_t normalStride = 0;
    Topology topology = kNone;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    // Strips: the largest i whose triangle (i - 2, i - 1, i) has three
    // different indices.
    uint32_t lastGoodStripIndex = 0;

private:
    Vector3f m_Origin;
    std::unique_ptr<VertexData> m_Converted;
};
