/*
 * Builds the welded triangle list that collision uses from a render mesh. Positions are copied out
 * first, then the sub-meshes append their triangles to one list, strips being unrolled on the way.
 * The indices are checked against the vertex count before the weld reads through them. The weld
 * works on copies and the results go back to the caller at the end, so after a false return the
 * output arrays may hold partial data and must not be used.
 */
#include "Runtime/Dynamics/ExtractDataFromMesh.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/VertexWelding.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Utilities/LogAssert.h"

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
    // Sized before the copy, because ExtractVertexArray writes through a bare pointer and is given
    // no length.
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
            // The integer division drops an incomplete last triangle: 8 indices give 8 / 3 * 3 =
            // 6, so two triangles are taken and two indices ignored.
            if (indices != nullptr)
                triangles.insert(triangles.end(), indices, indices + sub.indexCount / 3 * 3);
        }
        else if (known && sub.topology == kPrimitiveTriangleStrip)
        {
            if (indices == nullptr)
                continue;
            const int count = CountTrianglesInStrip(indices, int(sub.indexCount));
            // The old size is kept as an offset, not a pointer, since the resize may move the
            // storage.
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
    // The shared weld: 0.0 and -0.0 are one position, a NaN never matches.
    WeldVertices welded(vertices.begin(), vertices.end());
    WeldIndices weldedTriangles(triangles.begin(), triangles.end());
    WeldIndices weldedRemap;
    WeldVertexArray(welded, weldedTriangles, weldedRemap);
    // A completed weld gives one remap entry per mesh vertex, so a different size is how a refusal
    // shows here.
    if (weldedRemap.size() != vertexCount)
        return false; // refused, with its message
    vertices.assign(welded.data(), welded.data() + welded.size());
    triangles.assign(weldedTriangles.data(), weldedTriangles.data() + weldedTriangles.size());
    remap.assign(weldedRemap.data(), weldedRemap.data() + weldedRemap.size());
    return true;
}
