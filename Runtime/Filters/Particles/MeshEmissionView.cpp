/*
 * Turns a mesh into strided vertex pointers and a checked index range, so that picking a vertex or
 * triangle needs no test per particle. The constructor starts from the no-mesh state and upgrades
 * it in steps, vertex data first, then indices, then topology, and an early return keeps whatever
 * was reached. The getters read through pointers into the mesh, or into a converted copy the view
 * owns, so the mesh must stay alive and unchanged while the view is in use.
 */
#include "Runtime/Filters/Particles/MeshEmissionView.h"

#include "Runtime/Filters/Mesh/LodMesh.h"

#include <algorithm>
#include <cstring>

namespace
{
const uint32_t kEmitterChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);

// An absent channel counts as plain because there is nothing to convert.
bool IsPlainFloat3(const VertexDataInfo& data, ShaderChannel channel)
{
    if (!data.HasChannel(channel))
        return true;
    const ChannelInfo& info = data.m_Channels[channel];
    return info.format == kVertexFloat32 && info.dimension >= 3;
}

// The product is widened to size_t so a large vertex buffer cannot overflow 32 bits. The index is
// not checked here: callers pass one below vertexCount.
Vector3f ReadFloat3(const uint8_t* base, uint32_t stride, uint32_t vertex)
{
    Vector3f v;
    std::memcpy(&v, base + size_t(vertex) * stride, sizeof(v));
    return v;
}

} // namespace

MeshEmissionView::MeshEmissionView()
{
    // Points into this object, so a copied view would still refer to the source's member.
    positions = reinterpret_cast<const uint8_t*>(&m_Origin);
    positionStride = sizeof(Vector3f);
}

MeshEmissionView::MeshEmissionView(const Mesh* mesh) : MeshEmissionView()
{
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return;
    const SubMesh& subMesh = mesh->GetSubMesh(0);
    const uint16_t* subMeshIndices = mesh->GetSubMeshBuffer16(0);
    const VertexData& stored = mesh->GetVertexData();
    if (subMesh.indexCount == 0 || subMeshIndices == nullptr || stored.m_Data == nullptr ||
        !stored.HasChannel(kShaderChannelVertex))
        return;

    const VertexDataInfo* data = &stored;
    if (!IsPlainFloat3(stored, kShaderChannelVertex) || !IsPlainFloat3(stored, kShaderChannelNormal))
    {
        m_Converted = std::make_unique<VertexData>(stored, stored.m_CurrentChannels & kEmitterChannels,
                                                   VertexDataInfo::kVertexStreamsDefault,
                                                   VertexDataInfo::kVertexChannelsDefault);
        data = m_Converted.get();
    }
    // Set before the triangle checks: a mesh with bad triangles can still emit from its vertices.
    usable = true;
    vertexCount = data->m_VertexCount;
    positions = data->GetChannelPointer(kShaderChannelVertex);
    positionStride = data->GetChannelStride(kShaderChannelVertex);
    if (data->HasChannel(kShaderChannelNormal))
    {
        normals = data->GetChannelPointer(kShaderChannelNormal);
        normalStride = data->GetChannelStride(kShaderChannelNormal);
    }

    // Never past the index buffer, whatever the sub-mesh claims.
    const size_t available = (mesh->GetIndexBuffer().size() - std::min<size_t>(subMesh.firstByte, mesh->GetIndexBuffer().size())) / sizeof(uint16_t);
    indices = subMeshIndices;
    // With 20 bytes of indices and firstByte 12, at most 4 are kept. A firstByte past the end
    // leaves 0.
    indexCount = uint32_t(std::min<size_t>(subMesh.indexCount, available));

    if (!HasKnownTopology(subMesh) || (subMesh.topology != kPrimitiveTriangles && subMesh.topology != kPrimitiveTriangleStrip))
    {
        topology = kOther;
        return;
    }
    // Triangles need three indices, all naming vertices that exist.
    if (indexCount < 3)
        return;
    for (uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount)
            return;
    if (subMesh.topology == kPrimitiveTriangles)
    {
        topology = kList;
        return;
    }
    // Searching backwards makes the first hit the largest valid i. If none is found, topology
    // stays kNone.
    for (uint32_t i = indexCount - 1; i >= 2; --i)
        if (!IsDegenerateStripTriangle(indices, i))
        {
            lastGoodStripIndex = i;
            topology = kStrip;
            return;
        }
}

MeshEmissionView::~MeshEmissionView() = default;

Vector3f MeshEmissionView::GetPosition(uint32_t vertex) const
{
    return ReadFloat3(positions, positionStride, vertex);
}

Vector3f MeshEmissionView::GetNormal(uint32_t vertex) const
{
    return normals != nullptr ? ReadFloat3(normals, normalStride, vertex) : Vector3f::zero;
}
