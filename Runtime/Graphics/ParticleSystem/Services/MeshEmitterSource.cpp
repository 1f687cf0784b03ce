/*
 * Turns a mesh into raw pointers, strides and counts for the shape module, all worked out once in
 * the constructor. Vertex channels come first, straight from the mesh or from a converted copy,
 * then the triangles of sub-mesh 0. The pointers lead into the mesh, m_Converted or m_Triangles,
 * so the mesh must outlive this object and keep its data unchanged while the view is in use.
 */
#include "Runtime/Graphics/ParticleSystem/Services/MeshEmitterSource.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/TriStripper.h"

#include <algorithm>

namespace
{
const uint32_t kEmitterChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);

// The channel is absent or in the format the module reads.
bool IsPlain(const VertexDataInfo& data, ShaderChannel channel)
{
    if (!data.HasChannel(channel))
        return true;
    const ChannelInfo& info = data.m_Channels[channel];
    if (channel == kShaderChannelColor)
        return info.format == kVertexColor32 && info.dimension == 1;
    // More than three components are fine, because readers step by the channel's stride and take
    // the first three.
    return info.format == kVertexFloat32 && info.dimension >= 3;
}

void PointAt(const VertexDataInfo& data, ShaderChannel channel, const uint8_t*& pointer, uint32_t& stride)
{
    if (data.m_Data == nullptr || !data.HasChannel(channel))
        return;
    pointer = data.GetChannelPointer(channel);
    stride = data.GetChannelStride(channel);
}
}

MeshEmitterSource::MeshEmitterSource(const Mesh& mesh)
{
    const VertexData& stored = mesh.GetVertexData();
    const VertexDataInfo* data = &stored;
    if (!IsPlain(stored, kShaderChannelVertex) || !IsPlain(stored, kShaderChannelNormal) || !IsPlain(stored, kShaderChannelColor))
    {
        // One channel in another format converts all three. The mask with the stored channels
        // keeps an absent channel absent, so its pointer is not set below.
        m_Converted = std::make_unique<VertexData>(stored, stored.m_CurrentChannels & kEmitterChannels, VertexDataInfo::kVertexStreamsDefault,
                                                   VertexDataInfo::kVertexChannelsDefault);
        data = m_Converted.get();
    }
    m_Source.vertexCount = data->m_Data != nullptr ? data->m_VertexCount : 0;
    PointAt(*data, kShaderChannelVertex, m_Source.positions, m_Source.positionStride);
    PointAt(*data, kShaderChannelNormal, m_Source.normals, m_Source.normalStride);
    PointAt(*data, kShaderChannelColor, m_Source.colors, m_Source.colorStride);
    if (m_Source.positions == nullptr)
        m_Source.vertexCount = 0;

    if (mesh.GetSubMeshCount() == 0)
        return;
    const SubMesh& subMesh = mesh.GetSubMesh(0);
    m_Source.subMeshBounds = subMesh.localAABB;
    const uint16_t* indices = mesh.GetSubMeshBuffer16(0);
    // Never past the index buffer, whatever the sub-mesh claims.
    const size_t available = indices != nullptr ? (mesh.GetIndexBuffer().size() - subMesh.firstByte) / sizeof(uint16_t) : 0;
    // A 12-byte buffer with firstByte 6 holds 3 more indices, so a sub-mesh that claims 6 is cut
    // to 3.
    const int count = int(std::min<size_t>(subMesh.indexCount, available));
    if (!HasKnownTopology(subMesh))
        return;
    if (subMesh.topology == kPrimitiveTriangles)
    {
        m_Source.hasTriangles = true;
        m_Source.triangles = indices;
        m_Source.triangleIndexCount = uint32_t(count);
    }
    else if (subMesh.topology == kPrimitiveTriangleStrip)
    {
        m_Source.hasTriangles = true;
        if (indices != nullptr)
            Destripify(indices, count, m_Triangles);
        // The list lives in a member because the view keeps only a pointer to it.
        m_Source.triangles = m_Triangles.data();
        m_Source.triangleIndexCount = uint32_t(m_Triangles.size());
    }
}

MeshEmitterSource::~MeshEmitterSource() = default;
