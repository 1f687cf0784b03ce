#pragma once
// One range of a mesh's shared 16-bit index buffer. Ranges follow each other
// without gaps, in sub-mesh order.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

struct SubMesh
{
    uint32_t firstByte = 0;  // of the first index in the buffer
    uint32_t indexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0; // smallest index used
    uint32_t vertexCount = 0; // largest index used - firstVertex + 1; 0 when empty
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
};

// A read sub-mesh may hold any stored number as its topology: checked as a
// number, since loading it as the enum is undefined until it is known valid.
inline bool HasKnownTopology(const SubMesh& sub)
{
    std::underlying_type_t<GfxPrimitiveType> topology;
    std::memcpy(&topology, &sub.topology, sizeof(topology));
    return unsigned(topology) <= unsigned(kPrimitivePoints);
}
