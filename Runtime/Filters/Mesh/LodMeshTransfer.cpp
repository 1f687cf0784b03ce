// The mesh's stored form, one template for every visitor. Stored data is
// checked after every read: a mesh whose ranges, indices, skin or blend
// shapes disagree with its vertices is refused whole and left empty.
#include "Runtime/Filters/Mesh/LodMesh.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/MeshRecordsTransfer.h"
#include "Runtime/Filters/Mesh/VertexDataTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>
#include <type_traits>

namespace
{
constexpr int kFieldFlags = kHideInEditorMask;

// m_VertexData as a field: the mesh learns whether a read was refused.
struct MeshVertexDataField
{
    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { adopted = data.TransferStored(transfer, owner); }
    VertexData& data;
    const char* owner;
    // Stays true when the visitor does not call Transfer, so a field that was not visited does not
    // count as refused.
    bool adopted = true;
};

// A reader that ran past the object has reported it; what it delivered
// afterwards is not the mesh's data.
template<class TransferFunction>
bool ReadRanOutOfBounds(TransferFunction& transfer)
{
    // Decided at compile time: visitors without a cached reader, such as those that do not read
    // from a stream, compile to a plain false.
    if constexpr (requires { transfer.GetCachedReader().IsOutOfBounds(); })
        return transfer.GetCachedReader().IsOutOfBounds();
    else
        return false;
}

template<class TransferFunction>
constexpr bool IsSwappingStreamedRead()
{
    return std::is_same_v<TransferFunction, StreamedBinaryRead<true>>;
}

// Whether bytes read for wider values need their order exchanged.
template<class TransferFunction>
bool ReadsSwappedBytes(const TransferFunction& transfer)
{
    // The streamed reader has its byte order fixed by its type, while the safe reader knows it
    // only at run time from the data it was opened on.
    if constexpr (IsSwappingStreamedRead<TransferFunction>())
        return true;
    else if constexpr (TransferFunction::IsSafeBinaryRead())
        return transfer.ConvertEndianess();
    else
        return false;
}
} // namespace

// Exchanges bytes 0 and 2 of every color, so 10, 20, 30, 255 becomes 30, 20, 10, 255, and a second
// call undoes the first. It leaves m_VertexColorsSwizzled alone; callers must keep that flag in
// step with the bytes.
void Mesh::SwapColorRedAndBlue()
{
    if (!m_VertexData.HasChannel(kShaderChannelColor) || m_VertexData.m_Data == nullptr)
        return;
    uint8_t* color = m_VertexData.GetChannelPointer(kShaderChannelColor);
    const uint32_t stride = m_VertexData.GetChannelStride(kShaderChannelColor);
    for (uint32_t v = 0; v < m_VertexData.m_VertexCount; ++v, color += stride)
        std::swap(color[0], color[2]);
}

// Returns true only when it swapped something, which tells Transfer whether to put the swizzled
// order back afterwards.
bool Mesh::UnswizzleColorsForTransfer()
{
    if (!m_VertexColorsSwizzled)
        return false;
    SwapColorRedAndBlue();
    m_VertexColorsSwizzled = false;
    return true;
}

// The same body reads and writes, so the sequence of fields is the stored layout: moving, adding
// or removing one changes what both sides expect. Steps that apply to one direction only are
// chosen at compile time.
template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>>)
        if (transfer.GetFlags() & kWorkaroundOlderEngineVersion)
        {
            TransferCompatibilityLayout(transfer);
            return;
        }
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    // Only the safe reader can meet data of an older version; for every other visitor the value
    // stays at the current one.
    int storedVersion = 8;
    if constexpr (TransferFunction::IsSafeBinaryRead())
        storedVersion = transfer.GetActiveOldTypeTree().m_Version;
    // A read replaces buffers the render thread may still be using, so it has to wait before the
    // first field arrives.
    if constexpr (TransferFunction::IsReading())
        WaitOnRenderThreadUse();
    // Colors are stored unswizzled, so this comes before the vertex data is visited.
    const bool wasSwizzled = UnswizzleColorsForTransfer();

    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kFieldFlags);
    transfer.Transfer(m_Shapes, "m_Shapes", kFieldFlags);
    transfer.Transfer(m_BindPose, "m_BindPose", kFieldFlags);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kFieldFlags);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kFieldFlags);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kFieldFlags);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", kFieldFlags);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kFieldFlags);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kFieldFlags);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kFieldFlags);
    transfer.Align();

    // Copies in memory always carry the raw data.
    const bool raw = m_MeshCompression == 0 || transfer.IsCopySerialized();
    const bool swapped = ReadsSwappedBytes(transfer);
    bool adopted = true;
    {
        std::vector<uint8_t> skippedIndices;
        std::vector<BoneInfluence> skippedSkin;
        VertexData skippedVertices;
        std::vector<uint8_t>& indices = raw ? m_IndexBuffer : skippedIndices;
        TransferAlignedArray(transfer, indices, "m_IndexBuffer", kFieldFlags);
        // The indices are transferred as single bytes, so the reader has no reason to swap them;
        // they are put in order here before anything interprets them.
        if (raw && swapped)
            ByteSwapIndices();
        transfer.Transfer(raw ? m_Skin : skippedSkin, "m_Skin", kFieldFlags);
        if (storedVersion <= 5)
        {
            // Separate arrays stand where the vertex data is now.
            if constexpr (TransferFunction::IsSafeBinaryRead())
                if (raw)
                    adopted = ReadDeprecatedVertexArrays(transfer);
        }
        else
        {
            MeshVertexDataField vertices{raw ? m_VertexData : skippedVertices, GetName()};
            transfer.Transfer(vertices, "m_VertexData", kFieldFlags);
            // The block is swapped only once it has been adopted, since the swap relies on its
            // channels and size being consistent.
            if constexpr (TransferFunction::IsReading())
                if (raw && swapped && vertices.adopted)
                    m_VertexData.SwapEndianess();
            // A refused block matters only if the mesh uses it; for a compressed mesh it went into
            // the skipped copy.
            adopted = vertices.adopted || !raw;
        }
    }
    transfer.Align();

    bool decompressed = true;
    {
        CompressedMesh compressed;
        // Needs the colors still unswizzled, which is why the swizzle is restored only further
        // down. An uncompressed mesh writes an empty record.
        if constexpr (TransferFunction::IsWriting())
            if (!raw)
                compressed.Compress(*this, m_MeshCompression);
        transfer.Transfer(compressed, "m_CompressedMesh", kFieldFlags);
        if constexpr (TransferFunction::IsReading())
        {
            // Data without this field leaves the record empty. Decompressing that would fail or
            // wipe the mesh, so it is skipped and does not count as a failure.
            bool stored = true;
            if constexpr (TransferFunction::IsSafeBinaryRead())
                stored = transfer.DidReadLastProperty();
            if (!raw && stored)
                decompressed = compressed.Decompress(*this);
        }
    }

    // After a write this returns the mesh to the state it was in. After a read the new colors are
    // in stored order, so swapping them makes them agree with the flag again.
    if (wasSwizzled)
    {
        SwapColorRedAndBlue();
        m_VertexColorsSwizzled = true;
    }
    TransferAABB(transfer, m_LocalAABB, "m_LocalAABB", kFieldFlags);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kFieldFlags);

    if constexpr (TransferFunction::IsReading())
    {
        ClearSkinCache();
        m_VerticesDirty = m_IndicesDirty = true;
        m_VerticesReleased = m_IndicesReleased = false;
        m_CollisionMesh.VertexDataHasChanged();
        // Old layouts are converted before validation, so the checks below see the final
        // sub-meshes and indices. Refused data is not converted.
        if constexpr (TransferFunction::IsSafeBinaryRead())
            if (adopted && decompressed)
                ConvertStoredLayout(transfer, storedVersion);
        // The out-of-bounds test comes first, so contents delivered past the end are dropped
        // without being validated and without a second message.
        if (ReadRanOutOfBounds(transfer) || !ValidateAfterRead(adopted, decompressed))
            EmptyAfterFailedRead();
        else
            RepairStoredBounds();
    }
}

// Only the first problem found is kept and reported, and every later check is skipped once there
// is one. On success the mesh may still be changed: unused bytes at the end of the index buffer
// are cut.
bool Mesh::ValidateAfterRead(bool vertexDataAdopted, bool decompressed)
{
    const uint32_t vertexCount = GetVertexCount();
    const char* problem = nullptr;
    if (!vertexDataAdopted)
        problem = "its vertex data was refused";
    else if (!decompressed)
        problem = "its compressed data was refused";
    else if (vertexCount > 65535) // also with no channel: a later channel would be sized by it
        problem = "it has more than 65535 vertices";
    for (size_t s = 0; s < m_SubMeshes.size() && problem == nullptr; ++s)
    {
        const SubMesh& sub = m_SubMeshes[s];
        // The order of these checks matters: the indices are read only after the slice is known to
        // lie inside the buffer.
        if (sub.firstByte % 2 != 0)
            problem = "a sub-mesh starts inside an index";
        else if (uint64_t(sub.firstByte) + uint64_t(sub.indexCount) * 2 > m_IndexBuffer.size())
            problem = "a sub-mesh runs past the index buffer";
        else if (!HasKnownTopology(sub))
            problem = "a sub-mesh has an unknown topology";
        else if (sub.firstByte != PackedFirstByte(s))
            problem = "the sub-meshes do not follow one another in the index buffer";
        else
        {
            const uint8_t* bytes = m_IndexBuffer.data() + sub.firstByte;
            for (uint32_t i = 0; i < sub.indexCount && problem == nullptr; ++i)
            {
                uint16_t index;
                std::memcpy(&index, bytes + size_t(i) * 2, 2);
                if (index >= vertexCount)
                    problem = "an index names a vertex the mesh does not have";
            }
        }
    }
    // A mesh may have no skin at all; if it has one, there must be exactly one entry per vertex.
    if (problem == nullptr && !m_Skin.empty() && m_Skin.size() != vertexCount)
        problem = "its bone weights do not match its vertices";
    for (size_t v = 0; v < m_Skin.size() && problem == nullptr; ++v)
        for (int b = 0; b < 4; ++b)
            if (m_Skin[v].boneIndex[b] < 0)
                problem = "a bone weight has a negative bone index";
    if (problem == nullptr && !ValidateBlendShapeData(m_Shapes, vertexCount, GetName()))
        problem = "its blend shapes were refused";
    if (problem == nullptr)
    {
        // Bytes behind the last slice belong to no sub-mesh and are never
        // drawn; cut, so that a sub-mesh added later starts at the packed end.
        const uint64_t packedEnd = PackedFirstByte(m_SubMeshes.size());
        if (packedEnd < m_IndexBuffer.size())
            m_IndexBuffer.resize(size_t(packedEnd));
        return true;
    }
    const std::string message = std::string("Mesh '") + GetName() + "' is not loaded: " + problem + ".";
    ErrorStringObject(message.c_str(), GetInstanceID());
    return false;
}

void Mesh::EmptyAfterFailedRead()
{
    // An emptied mesh keeps one default sub-mesh, not none, so sub-mesh 0 still exists for
    // callers.
    m_SubMeshes.assign(1, SubMesh());
    ClearBlendShapes(m_Shapes);
    m_IndexBuffer.clear();
    VertexData empty;
    // Swapping hands the old vertex block to the local, which takes it along when the function
    // ends.
    swap(m_VertexData, empty);
    m_Skin.clear();
    m_BindPose.clear();
    m_BoneNameHashes.clear();
    // No colors are left, so the flag must not claim a swizzled order for colors set later.
    m_VertexColorsSwizzled = false;
    m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    ClearSkinCache();
}

// The body of Transfer is defined in this file, so the versions needed elsewhere have to be
// instantiated here.
IMPLEMENT_OBJECT_SERIALIZE(Mesh)

// Big-endian files for tools and tests: the caller swaps the index buffer
// and the vertex block before the write (the object's own swapping entry
// writes nothing).
template void Mesh::Transfer(StreamedBinaryWrite<true>& transfer);
