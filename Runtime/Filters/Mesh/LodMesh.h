#pragma once
// The geometry asset: vertex channels in one VertexData block, sub-meshes over
// one shared buffer of 16-bit indices, skin data, blend shapes and bounds.
//
// Users: components link their own node into the user list and are sent
// kDidModifyMesh after data changes, kDidModifyBounds after bounds changes
// (always after the kDidModifyMesh of the same change) and kDidDeleteMesh
// before destruction. A user may unlink itself while it is told.
//
// Render-thread fence: a renderer that hands this mesh's CPU data to a
// threaded device records the device's fence (SetCurrentCPUFence). Every
// operation here that changes or frees that data first waits on it once and
// clears the mark.
//
// Main thread only. At most 65535 vertices: indices are 16 bits.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/IntermediateUsers.h"
#include "Runtime/Filters/Mesh/MeshBlendShape.h"
#include "Runtime/Filters/Mesh/SubMesh.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GraphicsTypes/BoneInfluence.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <utility>
#include <vector>

class VBO;
struct IndexBufferData;
struct DeprecatedTangent;
struct VertexBufferData;
struct MessageIdentifier;
struct ColorRGBA32;
struct ColorRGBAf;
struct Vector2f;
struct Vector4f;

// Two-bone skin record, built from the first two influences of a vertex.
struct BoneInfluence2
{
    float weight[2];
    int boneIndex[2];
};

class Mesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef List<Object> ObjectUsers;

    // SetIndicesComplex flags.
    enum
    {
        k16BitIndices = 1,
        kRebuildCollisionTriangles = 4,
        kDontAssignIndices = 8,
        kDontSupportSubMeshVertexRanges = 16,
        kDontRecalculateBounds = 32
    };

    // Lifecycle.
    void MainThreadCleanup() override;
    void AwakeFromLoadThreaded() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void CheckConsistency() override {}
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    bool CanAccessFromScript() const { return m_IsReadable; }

    // Users and the fence.
    ObjectUsers& GetObjectUsers() { return m_ObjectUsers; }
    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }
    void NotifyObjectUsers(const MessageIdentifier& message);
    void SetCurrentCPUFence(uint32_t fence)
    {
        m_CurrentCPUFence = fence;
        m_WaitOnCPUFence = true;
    }
    void WaitOnRenderThreadUse();

    // Arrangement and channels.
    uint32_t GetAvailableChannels() const { return m_VertexData.m_CurrentChannels; }
    uint32_t GetAvailableChannelsForRendering() const { return m_VertexData.m_CurrentChannels; }
    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelsLayout GetChannelsLayout() const;
    // Returns the channels added.
    uint32_t ResizeVertices(uint32_t count, uint32_t channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);
    uint32_t ResizeVertices(uint32_t count, uint32_t channelMask) { return ResizeVertices(count, channelMask, GetStreamsLayout(), GetChannelsLayout()); }
    // As ResizeVertices, but the new vertices and channels may hold anything:
    // for a caller that writes every one of them before the mesh is used.
    uint32_t ResizeVerticesForOverwrite(uint32_t count, uint32_t channelMask, const VertexStreamsLayout& streams,
                                        const VertexChannelsLayout& channels);
    void FormatVertices(uint32_t channelMask);
    void UpdateVertexFormat();
    void InitChannelsToDefault(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    void SetChannelsDirty(uint32_t channelMask, bool indicesChanged);

    void SetVertices(const Vector3f* data, uint32_t count);
    void SetNormals(const Vector3f* data, uint32_t count);
    void SetTangents(const Vector4f* data, uint32_t count);
    void SetUv(int uvIndex, const Vector2f* data, uint32_t count);
    void SetColors(const ColorRGBA32* data, uint32_t count);
    void SetColorsConverting(const ColorRGBAf* data, uint32_t count);

    // The channel must be present, in its default format.
    void ExtractVertexArray(Vector3f* destination) const;
    void ExtractNormalArray(Vector3f* destination) const;
    void ExtractUvArray(int uvIndex, Vector2f* destination) const;
    void ExtractTangentArray(Vector4f* destination) const;
    void ExtractColorArray(ColorRGBA32* destination) const;
    void ExtractColorArrayConverting(ColorRGBAf* destination) const;

    uint32_t GetVertexCount() const { return m_VertexData.m_VertexCount; }
    const VertexData& GetVertexData() const { return m_VertexData; }
    VertexData& GetVertexDataForWriting() { return m_VertexData; }

    // Indices and sub-meshes.
    uint32_t GetSubMeshCount() const { return uint32_t(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_SubMeshes[index]; }
    void SetSubMeshCount(uint32_t count, bool recalculateBounds = true);
    bool SetIndices(const uint16_t* indices, uint32_t count, uint32_t subMesh, GfxPrimitiveType topology);
    bool SetIndices(const uint32_t* indices, uint32_t count, uint32_t subMesh, GfxPrimitiveType topology);
    bool SetIndicesComplex(const void* indices, uint32_t count, uint32_t subMesh, GfxPrimitiveType topology, int flags);
    // False, with an error and nothing changed, when the slice is not where
    // the packed table puts it.
    bool SetIndexData(uint32_t subMesh, uint32_t count, const void* indices, GfxPrimitiveType topology, int flags);
    void GetTriangles(std::vector<uint32_t>& triangles) const;
    void GetTriangles(std::vector<uint32_t>& triangles, uint32_t subMesh) const;
    void AppendTriangles(std::vector<uint32_t>& triangles, uint32_t subMesh) const;
    void GetStrips(std::vector<uint32_t>& strips, uint32_t subMesh) const;
    void GetIndices(std::vector<uint32_t>& indices, uint32_t subMesh) const;
    const uint16_t* GetSubMeshBuffer16(uint32_t subMesh) const;
    uint32_t GetTotalndexCount() const { return uint32_t(m_IndexBuffer.size() / 2); }
    int GetPrimitiveCount() const;
    int CalculateTriangleCount() const;
    bool ExtractTriangle(uint32_t triangle, uint32_t* indices) const;
    void UpdateSubMeshVertexRange(uint32_t subMesh);
    bool IsSuitableSizeForDynamicBatching() const;
    bool ValidateVertexCount(uint32_t vertexCount, const uint16_t* indices = nullptr, uint32_t indexCount = 0) const;
    void ByteSwapIndices();
    void DestripifyIndices();
    const std::vector<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    // The index buffer, sub-meshes and colour order of source (for baked copies).
    void CopyIndicesAndSubMeshes(const Mesh& source);

    // Bounds, normals, transformed copies.
    void RecalculateBounds();
    void RecalculateSubmeshBounds(uint32_t subMesh);
    void RecalculateBoundsInternal();
    // The box around the vertices (each blend shape applied alone included);
    // empty at the origin without vertices.
    AABB VertexBounds() const;
    void RecalculateSubmeshBoundsInternal(uint32_t subMesh);
    void SetBounds(const AABB& bounds);
    void SetBounds(uint32_t subMesh, const AABB& bounds);
    const AABB& GetBounds() const { return m_LocalAABB; }
    // Far beyond any scene, yet a renderer's transform and the corner sums of
    // its world bounds stay finite.
    static constexpr float kMaxStoredBoundsMagnitude = 1e15f;
    // Finite, and no centre or extent component beyond kMaxStoredBoundsMagnitude.
    static bool IsUsableStoredBounds(const AABB& bounds);
    void RecalculateNormals();
    void CopyTransformed(const Mesh& source, const Matrix4x4f& transform);

    // Skin data.
    void SetBindposes(const Matrix4x4f* poses, uint32_t count);
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    bool SetBoneWeights(const BoneInfluence* weights, uint32_t count);
    const std::vector<BoneInfluence>& GetBoneWeights() const { return m_Skin; }
    const std::vector<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(std::vector<uint32_t> hashes) { m_BoneNameHashes = std::move(hashes); }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    // One record per vertex for 1 (int), 2 (BoneInfluence2) or 4
    // (BoneInfluence) bones; null without bone weights or for other counts.
    const void* GetSkinInfluence(int bonesPerVertex);
    int GetMaxBoneIndex();
    // Stored indices are signed: a negative one is as unusable as one past
    // the last bone, so users check both ends.
    int GetMinBoneIndex();
    const std::vector<MinMaxAABB>& GetCachedBonesBounds();
    void ClearSkinCache();

    // Blend shapes and the rest.
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    void SwapBlendShapeData(const BlendShapeData& shapes);
    void Clear(bool keepVertexLayout);
    void RebuildCollisionTriangles() { m_CollisionMesh.VertexDataHasChanged(); }
    const CollisionMeshData& GetCollisionMeshData() const { return m_CollisionMesh; }
    CollisionMeshData& GetCollisionMeshData() { return m_CollisionMesh; }
    // The shared, unscaled kit meshes of this mesh (null without physics).
    NxTriangleMesh* GetSharedNxMesh() { return m_CollisionMesh.GetSharedNxMesh(*this); }
    NxConvexMesh* GetSharedNxConvexMesh() { return m_CollisionMesh.GetSharedNxConvexMesh(*this); }

    // The copy of a shared mesh that belongs to owner: the mesh itself when
    // owner already owns it, else a new one (or the reused empty mesh).
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);

    // Device buffers. The shared buffer is refreshed only when a dirty flag is
    // set or a channel it lacks is asked for, and never drops a channel. A
    // mesh that is not readable gives up its CPU copies after upload unless
    // told to keep them, or unless it has no file to be read again from.
    // Mask 0 means positions only; null when the mesh has no indices.
    VBO* GetSharedVBO(uint32_t channelMask);
    void CreateSharedVBO(uint32_t channelMask);
    // Uploads into a buffer owned by someone else; false without indices.
    bool CopyToVBO(uint32_t channelMask, VBO& vbo);
    // Adds a white colour channel first when colour is asked for and missing.
    void GetVertexBufferData(VertexBufferData& buffer, uint32_t channelMask);
    void GetIndexBufferData(IndexBufferData& buffer) const;
    void InitVertexBufferData(uint32_t channelMask);
    void UploadMeshData(bool markNoLongerReadable);
    void MarkDynamic() { m_IsDynamic = true; }
    // Device going away / back. A reload draws from the CPU copies when both
    // are there, else reads the mesh from its file; a mesh without a file
    // never gave its copies up.
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice();
    void SwizzleVertexColorsIfNeeded();
    int GetRuntimeMemorySize() const override;
    VBO* GetSharedVBOForTests() const { return m_SharedVBO; }
    uint32_t GetSharedVBOChannels() const { return m_SharedVBOChannels; }

    uint8_t GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(uint8_t compression) { m_StreamCompression = compression; }
    int GetOwnerID() const { return m_OwnerID; }
    uint32_t GetInternalMeshID() const { return m_InternalMeshID; }
    bool GetVerticesDirty() const { return m_VerticesDirty; }
    bool GetIndicesDirty() const { return m_IndicesDirty; }
    void ClearDirtyFlags() { m_VerticesDirty = m_IndicesDirty = false; }
    bool GetVertexColorsSwizzled() const { return m_VertexColorsSwizzled; }
    // For code that fills the colour channel itself in the device's order.
    void SetVertexColorsSwizzled(bool swizzled) { m_VertexColorsSwizzled = swizzled; }

    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t compression) { m_MeshCompression = compression; }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }

private:
    friend class CompressedMesh;

    // Around every transfer the stored colours are in r, g, b, a order;
    // returns whether they had been swizzled for the device.
    bool UnswizzleColorsForTransfer();
    void SwapColorRedAndBlue();
    // After a read: stored ranges, topologies, indices, skin and blend shapes
    // checked against the data read. A failure logs the mesh's name and
    // leaves the mesh empty.
    bool ValidateAfterRead(bool vertexDataAdopted, bool decompressed);
    uint32_t ResizeVerticesZeroing(uint32_t count, uint32_t channelMask, const VertexStreamsLayout& streams,
                                   const VertexChannelsLayout& channels, bool zeroNew);
    // Older layouts, read only: the compatibility layout of one old release
    // (streamed, flag kWorkaroundOlderEngineVersion) and the tolerant
    // reader's conversions of stored versions 1 to 7.
    void TransferCompatibilityLayout(StreamedBinaryRead<false>& transfer);
    // False when the arrays describe more vertices than a mesh may have.
    bool ReadDeprecatedVertexArrays(SafeBinaryRead& transfer);
    void ConvertStoredLayout(SafeBinaryRead& transfer, int storedVersion);
    void LoadDeprecatedTangentData(const std::vector<DeprecatedTangent>& tangents);
    void DestripifySubmeshOnTransferInternal();
    // Inside the buffer, known topologies, and packed: SetIndexData relies on
    // each slice starting where the one before it ends.
    bool SubMeshRangesAreInsideIndexBuffer() const;
    // Where sub-mesh s starts when the table is packed from byte 0; wider
    // than the stored field so that a huge count cannot wrap into a match.
    uint64_t PackedFirstByte(size_t s) const
    {
        return s == 0 ? 0 : uint64_t(m_SubMeshes[s - 1].firstByte) + uint64_t(m_SubMeshes[s - 1].indexCount) * 2;
    }
    void EmptyAfterFailedRead();
    // After a read that was accepted: the mesh's and sub-meshes' stored
    // bounds that IsUsableStoredBounds refuses are computed from the vertices.
    void RepairStoredBounds();
    void NotifyBoundsChanged();
    // Shared pattern of the channel setters other than SetVertices: false
    // when the call is done (refused or the channel removed), else the
    // channel is present and ready for count values.
    bool PrepareChannelForSet(ShaderChannel channel, const void* data, uint32_t count, const char* name);
    template<class T> void SetChannel(ShaderChannel channel, const T* data, uint32_t count, const char* name);
    void WriteColors(const ColorRGBA32* colors, uint32_t count);
    void BuildSkin2Cache();
    void UpdateBoneIndexRange();

    VertexData m_VertexData;
    uint8_t m_MeshCompression = 0;
    uint8_t m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t m_InternalMeshID = 0;
    int m_MeshUsageFlags = 0;
    std::vector<uint8_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    std::vector<MinMaxAABB> m_CachedBonesAABB;
    std::vector<BoneInfluence> m_Skin;
    std::vector<BoneInfluence2> m_CachedSkin2;
    std::vector<int> m_CachedSkin1;
    int m_MaxBoneIndex = -1; // -1: not computed yet
    int m_MinBoneIndex = 0;
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    CollisionMeshData m_CollisionMesh;
    ObjectUsers m_ObjectUsers;
    IntermediateUsers m_IntermediateUsers;
    uint32_t m_CurrentCPUFence = 0;
    bool m_WaitOnCPUFence = false;
    int m_OwnerID = 0;
    VBO* m_SharedVBO = nullptr;
    uint32_t m_SharedVBOChannels = 0;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    bool m_IsDynamic = false;
    bool m_VBOCreationFlag = false;
    bool m_VertexColorsSwizzled = false;
    // Set when an upload gave up the CPU vertex block or index buffer.
    bool m_VerticesReleased = false;
    bool m_IndicesReleased = false;
};
