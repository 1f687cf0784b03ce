// Reading meshes stored in older layouts: the compatibility layout of one old
// release and the conversions of stored versions 1 to 7. Nothing here is
// written.
#include "Runtime/Filters/Mesh/LodMesh.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/MeshRecordsTransfer.h"
#include "Runtime/Filters/Mesh/VertexDataTransfer.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// Largest vertex count accepted from the old arrays, the same limit ValidateAfterRead applies to
// every mesh.
constexpr uint32_t kMaxVertices = 65535;

// Spreads a tightly packed array over one channel of the interleaved vertex data, moving the
// destination by the channel's stride. The bytes of T are copied unconverted, so the channel's
// format must match T. A channel the mesh lacks is skipped without an error.
template<class T>
void CopyIntoChannel(VertexData& data, ShaderChannel channel, const std::vector<T>& values, uint32_t vertexCount)
{
    if (!data.HasChannel(channel) || data.m_Data == nullptr)
        return;
    uint8_t* dst = data.GetChannelPointer(channel);
    const uint32_t stride = data.GetChannelStride(channel);
    // A shorter array fills only the first vertices and a longer one is cut, so neither side is
    // overrun.
    const size_t count = std::min<size_t>(vertexCount, values.size());
    for (size_t i = 0; i < count; ++i, dst += stride)
        std::memcpy(dst, &values[i], sizeof(T));
}
} // namespace

// Must hold before code copies from slices by firstByte, as the destripping and the range
// conversion below do. It is a silent test; ValidateAfterRead later makes the same checks and
// reports which one failed.
bool Mesh::SubMeshRangesAreInsideIndexBuffer() const
{
    for (size_t s = 0; s < m_SubMeshes.size(); ++s)
    {
        const SubMesh& sub = m_SubMeshes[s];
        if (sub.firstByte % 2 != 0 || uint64_t(sub.firstByte) + uint64_t(sub.indexCount) * 2 > m_IndexBuffer.size() ||
            !HasKnownTopology(sub) || sub.firstByte != PackedFirstByte(s))
            return false;
    }
    return true;
}

// Fields are taken in their stored order, including those whose contents are not wanted.
// Conversion, validation and the repair of the bounds wait until the last field is in, because
// they need the sub-meshes, indices and vertices together.
void Mesh::TransferCompatibilityLayout(StreamedBinaryRead<false>& transfer)
{
    WaitOnRenderThreadUse();
    UnswizzleColorsForTransfer(); // the flag stays clear
    Super::Transfer(transfer);
    transfer.Transfer(m_SubMeshes, "m_SubMeshes"); // the first sub-mesh layout under this flag
    transfer.Transfer(m_MeshCompression, "m_MeshCompression");
    transfer.Align();
    bool adopted = true;
    if (m_MeshCompression != 0)
    {
        // In a compressed mesh the real data comes from the compressed record further down. These
        // arrays are read into locals and dropped, only to move the reader past them; the bind
        // pose is the exception and is kept.
        std::vector<uint8_t> indices;
        std::vector<Vector3f> positions, normals;
        std::vector<BoneInfluence> skin;
        std::vector<Vector2f> uv, uv1;
        std::vector<Vector4f> tangents;
        std::vector<ColorRGBA32> colors;
        TransferAlignedArray(transfer, indices, "m_IndexBuffer");
        transfer.Transfer(positions, "m_Vertices");
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(m_BindPose, "m_BindPose");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(uv1, "m_UV1");
        transfer.Transfer(tangents, "m_Tangents");
        transfer.Transfer(normals, "m_Normals");
        transfer.Transfer(colors, "m_Colors");
    }
    else
    {
        TransferAlignedArray(transfer, m_IndexBuffer, "m_IndexBuffer");
        transfer.Transfer(m_Skin, "m_Skin");
        transfer.Transfer(m_BindPose, "m_BindPose");
        adopted = m_VertexData.TransferStored(transfer, GetName());
    }
    transfer.Align();
    printf_console("Reading compressed mesh...\n");
    // The record is read for every mesh but applied only when compression is on. For an
    // uncompressed mesh the test below stops before Decompress, so its raw data is not replaced.
    CompressedMesh compressed;
    transfer.Transfer(compressed, "m_CompressedMesh");
    const bool decompressed = m_MeshCompression == 0 || compressed.Decompress(*this);
    TransferAABB(transfer, m_LocalAABB, "m_LocalAABB");
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");

    // Anything derived from the former contents is stale now: the skin cache, the uploaded buffers
    // and the collision mesh.
    ClearSkinCache();
    m_VerticesDirty = m_IndicesDirty = true;
    m_VerticesReleased = m_IndicesReleased = false;
    m_CollisionMesh.VertexDataHasChanged();
    // The destripping copies from each slice without its own bounds check, so it runs only once
    // the sub-mesh table has been tested.
    if (adopted && decompressed && SubMeshRangesAreInsideIndexBuffer())
        DestripifySubmeshOnTransferInternal();
    // Called even when an earlier step failed, because this is where the reason is turned into an
    // error message.
    if (!ValidateAfterRead(adopted, decompressed))
        EmptyAfterFailedRead();
    else
        RepairStoredBounds();
}

// Builds the vertex data from the separate arrays of stored versions up to 5. The number of
// positions decides the vertex count, and an array that is not empty gets its channel. False means
// too many vertices, which the caller treats as refused vertex data.
bool Mesh::ReadDeprecatedVertexArrays(SafeBinaryRead& transfer)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv, uv1;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    transfer.Transfer(positions, "m_Vertices");
    transfer.Transfer(uv, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");
    // The size is capped before it is narrowed to 32 bits. Otherwise 4294967297 positions would
    // turn into 1 and pass; capped, they become 65536 and are refused on the next line.
    const uint32_t count = uint32_t(std::min<size_t>(positions.size(), kMaxVertices + 1));
    if (count > kMaxVertices)
        return false;
    // One bit per channel, so positions and normals alone give the bits of those two channels and
    // no others.
    uint32_t channels = 0;
    const std::pair<bool, ShaderChannel> present[] = {{!positions.empty(), kShaderChannelVertex}, {!normals.empty(), kShaderChannelNormal},
                                                      {!colors.empty(), kShaderChannelColor},     {!uv.empty(), kShaderChannelTexCoord0},
                                                      {!uv1.empty(), kShaderChannelTexCoord1},    {!tangents.empty(), kShaderChannelTangent}};
    for (const auto& [has, channel] : present)
        if (has)
            channels |= 1u << channel;
    // The arrays are floats and bytes: the channels keep the default formats
    // and the upload converts them when the mesh asks for compression.
    if (count != GetVertexCount() || channels != GetAvailableChannels())
        ResizeVertices(count, channels, GetStreamsLayout(), VertexDataInfo::kVertexChannelsDefault);
    // Comes after the resize, because the channel pointers and strides depend on the final layout.
    CopyIntoChannel(m_VertexData, kShaderChannelVertex, positions, count);
    CopyIntoChannel(m_VertexData, kShaderChannelNormal, normals, count);
    CopyIntoChannel(m_VertexData, kShaderChannelColor, colors, count);
    CopyIntoChannel(m_VertexData, kShaderChannelTexCoord0, uv, count);
    CopyIntoChannel(m_VertexData, kShaderChannelTexCoord1, uv1, count);
    CopyIntoChannel(m_VertexData, kShaderChannelTangent, tangents, count);
    return true;
}

void Mesh::LoadDeprecatedTangentData(const std::vector<DeprecatedTangent>& tangents)
{
    // Sized by the records, the conversion would drop every vertex of a file
    // without them: a file whose records do not match its vertices keeps
    // the vertices it has.
    if (tangents.size() != GetVertexCount())
        return;
    // Each record carries both a normal and a tangent, so both channels are needed. They are added
    // to those already there, which keeps the other vertex data.
    const uint32_t wanted = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    if ((GetAvailableChannels() & wanted) != wanted)
        ResizeVertices(GetVertexCount(), GetAvailableChannels() | wanted, GetStreamsLayout(), VertexDataInfo::kVertexChannelsDefault);
    // The records are split into one array per channel, since CopyIntoChannel takes tightly packed
    // values of a single type.
    std::vector<Vector3f> normals(tangents.size());
    std::vector<Vector4f> fours(tangents.size());
    for (size_t i = 0; i < tangents.size(); ++i)
    {
        normals[i] = tangents[i].normal;
        // The handedness travels in the fourth component of the tangent.
        fours[i] = Vector4f(tangents[i].tangent.x, tangents[i].tangent.y, tangents[i].tangent.z, tangents[i].handedness);
    }
    CopyIntoChannel(m_VertexData, kShaderChannelNormal, normals, GetVertexCount());
    CopyIntoChannel(m_VertexData, kShaderChannelTangent, fours, GetVertexCount());
}

// Rewrites the slices during a read. It goes through SetIndexData directly, so index values are
// not compared with the vertex count here; both callers lead on to ValidateAfterRead, which does
// that. The sub-mesh ranges must have been checked beforehand.
void Mesh::DestripifySubmeshOnTransferInternal()
{
    if (m_IndexBuffer.empty() || m_SubMeshes.empty())
        return;
    // Every slice is copied out first, because the first SetIndexData call may move all the slices
    // behind it.
    std::vector<std::vector<uint16_t>> lists(m_SubMeshes.size());
    for (size_t k = 0; k < m_SubMeshes.size(); ++k)
    {
        const SubMesh& sub = m_SubMeshes[k];
        std::vector<uint16_t> indices(sub.indexCount);
        if (sub.indexCount != 0)
            std::memcpy(indices.data(), m_IndexBuffer.data() + sub.firstByte, size_t(sub.indexCount) * 2);
        if (sub.topology == kPrimitiveTriangleStrip)
            Destripify(indices.data(), int(indices.size()), lists[k]);
        else
            lists[k] = std::move(indices);
    }
    for (size_t k = 0; k < m_SubMeshes.size(); ++k)
        SetIndexData(uint32_t(k), uint32_t(lists[k].size()), lists[k].data(), kPrimitiveTriangles, k16BitIndices);
}

// Brings data of stored versions 1 to 7 into the present form, running each step the version needs
// from oldest to newest. It is called after the normal fields are read, so the vertices are
// already in place when indices are checked or bounds computed.
void Mesh::ConvertStoredLayout(SafeBinaryRead& transfer, int storedVersion)
{
    if (storedVersion >= 8)
        return;
    if (storedVersion == 1)
    {
        std::vector<DeprecatedLOD> lods;
        transfer.Transfer(lods, "m_LODData");
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        if (!lods.empty())
        {
            // Only the first level is used; any others in the list are read and ignored.
            const std::vector<DeprecatedMeshData>& parts = lods.front().m_MeshData;
            SetSubMeshCount(uint32_t(parts.size()), true);
            for (size_t i = 0; i < parts.size(); ++i)
            {
                std::vector<uint16_t> list;
                // Faces win when a part has both. Strips are expanded only when there are no
                // faces.
                if (!parts[i].faces.empty())
                    for (const Face& f : parts[i].faces)
                        list.insert(list.end(), {f.v1, f.v2, f.v3});
                else if (!parts[i].strips.empty())
                    Destripify(parts[i].strips.data(), int(parts[i].strips.size()), list);
                // A part without triangles keeps its empty sub-mesh, so sub-mesh numbers still
                // match the part numbers.
                if (!list.empty())
                    SetIndicesComplex(list.data(), uint32_t(list.size()), uint32_t(i), kPrimitiveTriangles, k16BitIndices);
            }
        }
    }
    // The conversions below read each sub-mesh's indices.
    if (!SubMeshRangesAreInsideIndexBuffer())
        return;
    // For these versions the vertex range of each sub-mesh is worked out again from its indices,
    // replacing whatever was read.
    if (storedVersion <= 4)
        for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
        {
            SubMesh& sub = m_SubMeshes[i];
            sub.firstVertex = sub.vertexCount = 0;
            if (sub.indexCount != 0)
            {
                uint16_t lowest = 0xFFFF, highest = 0;
                for (uint32_t j = 0; j < sub.indexCount; ++j)
                {
                    uint16_t index;
                    std::memcpy(&index, m_IndexBuffer.data() + sub.firstByte + size_t(j) * 2, 2);
                    lowest = std::min(lowest, index);
                    highest = std::max(highest, index);
                }
                // Indices 12, 10, 11 give first vertex 10 and count 3. The count is computed in 32
                // bits because a span from 0 to 65535 is 65536, which 16 bits cannot hold.
                sub.firstVertex = lowest;
                sub.vertexCount = uint32_t(highest) - lowest + 1;
            }
            // Bounds read the positions: only when the indices name vertices.
            if (sub.indexCount == 0 || sub.firstVertex + sub.vertexCount <= GetVertexCount())
                RecalculateSubmeshBoundsInternal(i);
        }
    // The separate tangent records are applied to the vertices already loaded; a record count that
    // does not match leaves them as they are.
    if (storedVersion <= 2)
    {
        std::vector<DeprecatedTangent> tangents;
        transfer.Transfer(tangents, "m_TangentSpace");
        LoadDeprecatedTangentData(tangents);
    }
    DestripifySubmeshOnTransferInternal();
}
