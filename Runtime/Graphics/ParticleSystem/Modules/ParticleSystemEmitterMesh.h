#pragma once
// The mesh of the mesh emission shape, as the shape module reads it: plain
// views that the particle system fills from the mesh asset (the module never
// touches the asset itself), and the sampling-ready copy the module keeps.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <cstring>

// Strided views of the position, normal and colour channels of every vertex,
// and the first sub-mesh as a triangle list (strips already converted). The
// module copies what it needs at once, so the views need only outlive the
// call they are handed to.
struct ParticleSystemEmitterMeshSource
{
    uint32_t vertexCount = 0;
    const uint8_t* positions = nullptr; // Vector3f
    uint32_t positionStride = 0;
    const uint8_t* normals = nullptr;   // Vector3f; null without normals
    uint32_t normalStride = 0;
    const uint8_t* colors = nullptr;    // ColorRGBA32; null without colours
    uint32_t colorStride = 0;
    // False when the first sub-mesh is neither a triangle list nor a strip,
    // or there is none: the mesh shape then emits nothing.
    bool hasTriangles = false;
    const uint16_t* triangles = nullptr; // three indices per triangle
    uint32_t triangleIndexCount = 0;
    AABB subMeshBounds;                  // the first sub-mesh's local box

    Vector3f GetPosition(uint32_t i) const { return Read<Vector3f>(positions, positionStride, i); }
    Vector3f GetNormal(uint32_t i) const { return Read<Vector3f>(normals, normalStride, i); }
    ColorRGBA32 GetColor(uint32_t i) const { return Read<ColorRGBA32>(colors, colorStride, i); }

private:
    template<class T>
    static T Read(const uint8_t* base, uint32_t stride, uint32_t i);
};

template<class T>
T ParticleSystemEmitterMeshSource::Read(const uint8_t* base, uint32_t stride, uint32_t i)
{
    T value;
    std::memcpy(&value, base + size_t(stride) * i, sizeof(T)); // channels need not be aligned
    return value;
}

struct ParticleSystemEmitterMeshVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

// One triangle of the first sub-mesh; the module sorts them largest first.
struct MeshTriangleData
{
    float area;
    uint16_t indices[3]; // in index-buffer order
};

// a before b when a's area is greater.
inline bool CompareMeshTriangleData(const MeshTriangleData& a, const MeshTriangleData& b)
{
    return a.area > b.area;
}
