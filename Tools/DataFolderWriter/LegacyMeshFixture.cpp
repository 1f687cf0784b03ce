/*
 * Turns mesh content into the bytes of older stored layouts by spelling out their field order by
 * hand. WriteLegacyMesh runs LegacyMesh::Transfer twice, first to record the type tree and then to
 * write the bytes, so the two describe the same fields. WriteCompatibilityMesh writes one fixed
 * sequence and yields no tree. Both pack the indices and the vertex block with the same helpers,
 * and both store default values for compression, bounds and usage.
 */
#include "Tools/DataFolderWriter/LegacyMeshFixture.h"

#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/MeshRecordsTransfer.h"
#include "Runtime/Filters/Mesh/MeshTransferHelpers.h"
#include "Runtime/Filters/Mesh/VertexDataTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <cstring>

namespace
{
// Spreads a tightly packed list over a channel of the vertex block, one stride apart. The shorter
// of list and vertex count ends the copy: three normals for four vertices leave the fourth as
// Resize made it. T must have the size of the channel's stored format, since sizeof(T) bytes are
// copied per vertex.
template<class T>
void Fill(VertexData& data, ShaderChannel channel, const std::vector<T>& values)
{
    if (!data.HasChannel(channel))
        return;
    for (size_t i = 0; i < values.size() && i < data.m_VertexCount; ++i)
        std::memcpy(data.GetChannelPointer(channel) + i * data.GetChannelStride(channel), &values[i], sizeof(T));
}

void BuildVertexData(const LegacyMeshContent& c, VertexData& data)
{
    // A channel exists in the block only if its list has values; Fill skips the others.
    uint32_t mask = 0;
    if (!c.positions.empty())
        mask |= 1u << kShaderChannelVertex;
    if (!c.normals.empty())
        mask |= 1u << kShaderChannelNormal;
    if (!c.colors.empty())
        mask |= 1u << kShaderChannelColor;
    if (!c.uv.empty())
        mask |= 1u << kShaderChannelTexCoord0;
    if (!c.uv1.empty())
        mask |= 1u << kShaderChannelTexCoord1;
    if (!c.tangents.empty())
        mask |= 1u << kShaderChannelTangent;
    // Positions alone set the vertex count. Resize has to come before the fills, which read the
    // channel pointers, strides and count it sets up.
    data.Resize(uint32_t(c.positions.size()), mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    Fill(data, kShaderChannelVertex, c.positions);
    Fill(data, kShaderChannelNormal, c.normals);
    Fill(data, kShaderChannelColor, c.colors);
    Fill(data, kShaderChannelTexCoord0, c.uv);
    Fill(data, kShaderChannelTexCoord1, c.uv1);
    Fill(data, kShaderChannelTangent, c.tangents);
}

struct LegacyMesh
{
    static const char* GetTypeString() { return "Mesh"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;

    // The order of the calls is the stored layout, so moving a field changes both the tree and the
    // bytes. Conditions on version and content give the same answer in both passes, which keeps
    // tree and bytes in step.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(content.name, "m_Name");
        if (version == 1)
        {
            // The first sub-mesh layout is not the one SubMesh transfers by itself, so the array
            // is written out by hand. The tree pass describes one blank element, so the element's
            // fields are recorded even when the list is empty; the byte pass writes the count and
            // then each element.
            if constexpr (TransferFunction::IsTypeTreeTransfer())
            {
                transfer.BeginTransfer("m_SubMeshes", "vector", &content.subMeshes, 0);
                int32_t size = 0;
                transfer.BeginArrayTransfer("Array", "Array", size, 0);
                SubMesh element;
                transfer.BeginTransfer("data", "SubMesh", &element, 0);
                TransferSubMeshVersion1(element, transfer);
                transfer.EndTransfer();
                transfer.EndArrayTransfer();
                transfer.EndTransfer();
            }
            else
            {
                int32_t size = int32_t(content.subMeshes.size());
                transfer.TransferBasicData(size);
                for (SubMesh& sub : content.subMeshes)
                    TransferSubMeshVersion1(sub, transfer);
            }
        }
        else
            transfer.Transfer(content.subMeshes, "m_SubMeshes");
        transfer.Transfer(content.bindPoses, "m_BindPose");
        transfer.Transfer(compression, "m_MeshCompression");
        // The compression is a single byte; padding follows it before the index array.
        transfer.Align();
        TransferAlignedArray(transfer, indexBytes, "m_IndexBuffer");
        transfer.Transfer(content.skin, "m_Skin");
        // The limit has to agree with WriteLegacyMesh, which builds vertexData from version 6 on;
        // below that it stays empty.
        if (version <= 5)
        {
            transfer.Transfer(content.positions, "m_Vertices");
            transfer.Transfer(content.uv, "m_UV");
            transfer.Transfer(content.uv1, "m_UV1");
            transfer.Transfer(content.tangents, "m_Tangents");
            transfer.Transfer(content.normals, "m_Normals");
            transfer.Transfer(content.colors, "m_Colors");
        }
        else
        {
            transfer.Transfer(vertexData, "m_VertexData");
            transfer.Align();
        }
        // An empty list drops the field from the tree as well as from the bytes, so the reader
        // does not expect it.
        if (version == 1 && !content.lods.empty())
            transfer.Transfer(content.lods, "m_LODData");
        if (version <= 2 && !content.tangentSpace.empty())
            transfer.Transfer(content.tangentSpace, "m_TangentSpace");
        transfer.Transfer(compressed, "m_CompressedMesh");
        TransferAABB(transfer, bounds, "m_LocalAABB");
        transfer.Transfer(usage, "m_MeshUsageFlags");
    }

    // A copy of the caller's content, since the transfer functions take their values by non-const
    // reference.
    LegacyMeshContent content;
    int version = 7;
    uint8_t compression = 0;
    std::vector<uint8_t> indexBytes;
    VertexData vertexData;
    CompressedMesh compressed;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int usage = 0;
};

// Two bytes per index in the host's byte order: 3 indices give 6 bytes. An empty list skips the
// copy, as its data pointer may be null.
std::vector<uint8_t> IndexBytes(const std::vector<uint16_t>& indices)
{
    std::vector<uint8_t> bytes(indices.size() * 2);
    if (!bytes.empty())
        std::memcpy(bytes.data(), indices.data(), bytes.size());
    return bytes;
}
} // namespace

void WriteLegacyMesh(const LegacyMeshContent& content, int version, TypeTree& tree, std::vector<uint8_t>& bytes)
{
    LegacyMesh mesh;
    mesh.content = content;
    mesh.version = version;
    mesh.indexBytes = IndexBytes(content.indices);
    if (version >= 6)
        BuildVertexData(content, mesh.vertexData);
    // Starts from an empty tree, so nothing of the caller's earlier one remains beside the new
    // nodes.
    tree = TypeTree();
    ProxyTransfer proxy(tree, 0, &mesh, int(sizeof(mesh)));
    // Opens the root node that the mesh's fields are recorded under.
    proxy.BeginTransfer("Base", "Mesh", &mesh, 0);
    mesh.Transfer(proxy);
    proxy.EndTransfer();
    bytes.clear();
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    mesh.Transfer(writer);
    // Ends the cached write; bytes is to be read only after this.
    writer.GetCachedWriter().CompleteWriting();
}

std::vector<uint8_t> WriteCompatibilityMesh(const LegacyMeshContent& content)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    LegacyMeshContent c = content;
    writer.Transfer(c.name, "m_Name");
    // Count, then the elements in their first layout, as version 1 stores them.
    int32_t count = int32_t(c.subMeshes.size());
    writer.TransferBasicData(count);
    for (SubMesh& sub : c.subMeshes)
        TransferSubMeshVersion1(sub, writer);
    uint8_t compression = 0;
    writer.Transfer(compression, "m_MeshCompression");
    writer.Align();
    std::vector<uint8_t> indexBytes = IndexBytes(c.indices);
    TransferAlignedArray(writer, indexBytes, "m_IndexBuffer");
    writer.Transfer(c.skin, "m_Skin");
    // Bind poses come after the skin here, but before the index buffer in LegacyMesh. With no type
    // tree beside these bytes, a reader can only go by position, so the order must stay.
    writer.Transfer(c.bindPoses, "m_BindPose");
    // The old vertex block: four separate stream fields, one interleaved
    // stream in the default formats.
    VertexData data;
    BuildVertexData(c, data);
    writer.Transfer(data.m_CurrentChannels, "m_CurrentChannels");
    writer.Transfer(data.m_VertexCount, "m_VertexCount");
    // Every stream slot is written, used or not, as no count goes before them: four 32-bit words
    // each.
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        uint32_t fields[4] = {data.m_Streams[s].channelMask, data.m_Streams[s].offset, data.m_Streams[s].stride, 0};
        for (uint32_t& f : fields)
            writer.TransferBasicData(f);
    }
    // The length goes ahead of the raw block, and padding after it.
    unsigned size = data.m_DataSize;
    writer.TransferTypeless(&size, "m_DataSize");
    writer.TransferTypelessData(size, data.m_Data);
    writer.Align();
    CompressedMesh compressed;
    writer.Transfer(compressed, "m_CompressedMesh");
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    TransferAABB(writer, bounds, "m_LocalAABB");
    int usage = 0;
    writer.Transfer(usage, "m_MeshUsageFlags");
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}
