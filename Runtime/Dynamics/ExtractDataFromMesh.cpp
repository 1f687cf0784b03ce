#include "Runtime/Dynamics/ExtractDataFromMesh.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <vector>

namespace
{
uint32_t HashBits(const uint32_t bits[3])
{
    uint32_t h = bits[0] * 0x9E3779B1u;
    h ^= bits[1] * 0x85EBCA77u + (h << 6) + (h >> 2);
    h ^= bits[2] * 0xC2B2AE3Du + (h << 6) + (h >> 2);
    return h;
}
} // namespace

// An open-addressed table of the kept vertices, keyed by their bits.
void WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    size_t capacity = 16;
    while (capacity < 2 * vertices.size())
        capacity *= 2;
    std::vector<int32_t> slots(capacity, -1);
    remap.resize_uninitialized(vertices.size());
    size_t count = 0;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        uint32_t bits[3];
        std::memcpy(bits, &vertices[i], sizeof(bits));
        size_t slot = HashBits(bits) & (capacity - 1);
        for (;; slot = (slot + 1) & (capacity - 1))
        {
            if (slots[slot] < 0)
            {
                slots[slot] = int32_t(count);
                vertices[count] = vertices[i];
                remap[i] = uint16_t(count++);
                break;
            }
            if (std::memcmp(&vertices[size_t(slots[slot])], bits, sizeof(bits)) == 0)
            {
                remap[i] = uint16_t(slots[slot]);
                break;
            }
        }
    }
    vertices.resize_uninitialized(count);
    for (uint16_t& index : indices)
        index = index < remap.size() ? remap[index] : index;
}

bool ExtractDataFromMesh(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& triangles,
                         dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if ((mesh.GetAvailableChannels() & (1u << kShaderChannelVertex)) == 0 || mesh.GetVertexData().m_Data == nullptr)
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible", mesh.GetInstanceID());
        return false;
    }
    vertices.resize_uninitialized(vertexCount);
    mesh.ExtractVertexArray(vertices.data());

    triangles.clear();
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh.GetSubMesh(s);
        const uint16_t* indices = mesh.GetSubMeshBuffer16(s);
        const bool known = HasKnownTopology(sub);
        if (known && sub.topology == kPrimitiveTriangles)
        {
            if (indices != nullptr)
                triangles.insert(triangles.end(), indices, indices + sub.indexCount / 3 * 3);
        }
        else if (known && sub.topology == kPrimitiveTriangleStrip)
        {
            if (indices == nullptr)
                continue;
            const int count = CountTrianglesInStrip(indices, int(sub.indexCount));
            const size_t start = triangles.size();
            triangles.resize_uninitialized(start + size_t(count) * 3);
            Destripify(indices, int(sub.indexCount), triangles.data() + start, count * 3);
        }
        else
        {
            ErrorString("Failed to extract collision data: non-triangle mesh.");
            return false;
        }
    }
    // An index past the vertices would let the kit read outside them.
    for (uint16_t index : triangles)
        if (index >= vertexCount)
        {
            ErrorStringObject("Failed to extract collision data: an index lies past the mesh's vertices.", mesh.GetInstanceID());
            return false;
        }
    WeldVertexArray(vertices, triangles, remap);
    return true;
}
