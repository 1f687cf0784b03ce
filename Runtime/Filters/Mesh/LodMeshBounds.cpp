// Derived geometry of Mesh: bounds, normals, transformed copies and the skin
// data that renderers and the skinning kernels read.
#include "Runtime/Filters/Mesh/LodMesh.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/MeshUtility.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
ProfilerInformation gRecalculateNormals("Mesh.RecalculateNormals", kProfilerRender);

constexpr uint32_t kPositionMask = 1u << kShaderChannelVertex;

// Channel data is addressed as raw bytes with a stride, so copying avoids reading floats through a
// pointer that may not be aligned for them. Precondition: p points at three full floats; a packed
// format would be misread.
Vector3f LoadVector(const uint8_t* p)
{
    Vector3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The flag any says whether a point ever went into the box. Without one its corners describe
// nothing, so the result is a box of zero size at the origin.
AABB BoundsOf(const MinMaxAABB& box, bool any)
{
    return any ? MinMaxToAABB(box) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// The normal rule of transformed copies: unit length, or zero when the
// transformed vector is too short to have a direction.
Vector3f TransformNormal(const Matrix3x3f& inverseTranspose, const Vector3f& n)
{
    const Vector3f t = inverseTranspose.MultiplyVector3(n);
    // The inverse of a tiny scale is huge: measured without overflow, its
    // normals keep their direction instead of becoming zero.
    const double length = MagnitudeNoOverflow(t);
    // With a scale of (1, 1, 0.001) the normal (0, 0, 1) becomes (0, 0, 1000), and dividing by
    // 1000 gives (0, 0, 1) again. A zero vector fails the comparison, so there is no division by
    // zero.
    return length > Vector3f::epsilon ? DivideNoOverflow(t, length) : Vector3f(0, 0, 0);
}
} // namespace

bool Mesh::IsUsableStoredBounds(const AABB& bounds)
{
    // Finiteness is tested apart from size because taking the largest component can lose a NaN.
    // The limit itself is accepted: 1e15 passes, 2e15 does not.
    return IsFinite(bounds.m_Center) && IsFinite(bounds.m_Extent) &&
           MaxAbsComponent(bounds.m_Center) <= kMaxStoredBoundsMagnitude &&
           MaxAbsComponent(bounds.m_Extent) <= kMaxStoredBoundsMagnitude;
}

void Mesh::RepairStoredBounds()
{
    // Stored bounds only cache what the vertices give; ones that are not
    // finite, or so large that a renderer's world bounds would overflow, are
    // computed again from the vertices.
    const bool meshBounds = IsUsableStoredBounds(m_LocalAABB);
    // The sub-meshes are surveyed before anything is repaired, so a mesh with many refused boxes
    // logs one warning and a mesh with none logs nothing.
    bool subMeshBounds = true;
    for (const SubMesh& sub : m_SubMeshes)
        subMeshBounds = subMeshBounds && IsUsableStoredBounds(sub.localAABB);
    if (meshBounds && subMeshBounds)
        return;
    const std::string message = std::string("Mesh '") + GetName() +
                                "' has stored bounds that are not finite or too large; they are computed from its vertices.";
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
    if (!meshBounds)
        m_LocalAABB = VertexBounds();
    // Only refused boxes are replaced; a usable stored box stays even if the vertices would give
    // another one. No user is notified from here.
    for (uint32_t k = 0; k < GetSubMeshCount(); ++k)
        if (!IsUsableStoredBounds(m_SubMeshes[k].localAABB))
            RecalculateSubmeshBoundsInternal(k);
}

AABB Mesh::VertexBounds() const
{
    MinMaxAABB box;
    const uint32_t count = GetVertexCount();
    const uint8_t* positions = m_VertexData.GetChannelPointer(kShaderChannelVertex);
    if (positions != nullptr)
    {
        const uint32_t stride = m_VertexData.GetChannelStride(kShaderChannelVertex);
        // Every vertex counts, even one that no index names, so this box can be larger than the
        // sub-mesh boxes together. For a blend shape, a vertex at (1, 0, 0) with an offset of (0,
        // 2, 0) also adds the point (1, 2, 0).
        for (uint32_t v = 0; v < count; ++v)
            box.Encapsulate(LoadVector(positions + size_t(v) * stride));
        // Each shape applied alone at full weight stays inside.
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
            if (shape.index < count)
                box.Encapsulate(LoadVector(positions + size_t(shape.index) * stride) + shape.vertex);
    }
    return BoundsOf(box, count != 0 && positions != nullptr);
}

// Changes the boxes without telling users. A caller that needs them told uses RecalculateBounds or
// sends the message itself.
void Mesh::RecalculateBoundsInternal()
{
    m_LocalAABB = VertexBounds();
    for (uint32_t k = 0; k < GetSubMeshCount(); ++k)
        RecalculateSubmeshBoundsInternal(k);
}

// The index is not checked here: callers either loop up to GetSubMeshCount or test it first.
void Mesh::RecalculateSubmeshBoundsInternal(uint32_t subMeshIndex)
{
    SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    MinMaxAABB box;
    bool any = false;
    const uint8_t* positions = m_VertexData.GetChannelPointer(kShaderChannelVertex);
    // Summed in 64 bits so that a bad range cannot wrap and look valid. A firstByte of 4294967290
    // with 6 indices ends at 4294967302, which 32 bits would turn into 6.
    const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2;
    if (positions != nullptr && end <= m_IndexBuffer.size())
    {
        const uint32_t stride = m_VertexData.GetChannelStride(kShaderChannelVertex);
        const uint32_t count = GetVertexCount();
        for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        {
            uint16_t index;
            // firstByte counts bytes while i counts indices of two bytes: with firstByte 12, index
            // 3 is read at byte 18.
            std::memcpy(&index, m_IndexBuffer.data() + subMesh.firstByte + size_t(i) * 2, 2);
            // An index past the vertex block is skipped instead of read. If all are skipped, any
            // stays false and the sub-mesh gets the empty box at the origin.
            if (index >= count)
                continue;
            box.Encapsulate(LoadVector(positions + size_t(index) * stride));
            any = true;
        }
    }
    subMesh.localAABB = BoundsOf(box, any);
}

void Mesh::RecalculateBounds()
{
    // The boxes are finished before the message goes out, so a user that reads them while being
    // told sees the new values.
    RecalculateBoundsInternal();
    NotifyBoundsChanged();
}

void Mesh::RecalculateSubmeshBounds(uint32_t subMesh)
{
    if (subMesh >= GetSubMeshCount())
        return;
    RecalculateSubmeshBoundsInternal(subMesh);
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds)
{
    // Only the mesh's box changes. The sub-mesh boxes are neither scaled nor recomputed to match.
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::SetBounds(uint32_t subMesh, const AABB& bounds)
{
    if (subMesh >= GetSubMeshCount())
        return;
    m_SubMeshes[subMesh].localAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::RecalculateNormals()
{
    // With stream compression set the call does nothing at all: no wait, no dirty flag and no
    // message.
    if (m_StreamCompression != 0)
        return;
    WaitOnRenderThreadUse();
    ProfilerScope sample(gRecalculateNormals, this);
    const uint32_t count = GetVertexCount();
    if (count != 0 && m_VertexData.HasChannel(kShaderChannelVertex))
    {
        // The channel is added before any channel pointer is taken, because a new layout can move
        // the vertex block. The vertex count stays the same.
        if (!m_VertexData.HasChannel(kShaderChannelNormal))
            ResizeVertices(count, GetAvailableChannels() | (1u << kShaderChannelNormal));
        std::vector<uint32_t> triangles;
        // All sub-meshes go into one list, so a vertex shared by two of them gets its normal from
        // the triangles of both.
        for (uint32_t k = 0; k < GetSubMeshCount(); ++k)
            AppendTriangles(triangles, k);
        // Indices come from the buffer as stored; skip triangles that name
        // vertices the block does not hold.
        size_t kept = 0;
        // Compacts the list in place. kept never passes t, so no unread triangle is overwritten.
        // If the second of three triangles is bad, the third moves from position 6 to 3 and kept
        // ends at 6, two triangles.
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            if (triangles[t] < count && triangles[t + 1] < count && triangles[t + 2] < count)
            {
                std::copy_n(triangles.begin() + t, 3, triangles.begin() + kept);
                kept += 3;
            }
        // Only the first kept / 3 triangles are passed on; what the compaction left behind them in
        // the list is stale.
        CalculateNormals(m_VertexData.GetChannelPointer(kShaderChannelVertex), m_VertexData.GetChannelStride(kShaderChannelVertex),
                         triangles.data(), count, uint32_t(kept / 3), m_VertexData.GetChannelPointer(kShaderChannelNormal),
                         m_VertexData.GetChannelStride(kShaderChannelNormal));
    }
    m_VerticesDirty = true;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& transform)
{
    WaitOnRenderThreadUse();
    const uint32_t count = source.GetVertexCount();
    const uint32_t channels = source.GetAvailableChannels();
    // Bone weights first, so the arrangement chosen below already knows them.
    m_Skin = source.m_Skin;
    ResizeVertices(count, channels);

    // Work in float: either mesh may hold compressed formats.
    VertexData work(source.m_VertexData, channels, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    // Normals need the inverse transpose to stay perpendicular under uneven scale. For a scale of
    // (2, 1, 1), the normal (0.707, 0.707, 0) becomes (0.354, 0.707, 0), then (0.447, 0.894, 0) at
    // unit length.
    Matrix3x3f normalMatrix(transform);
    // A flattening scale such as (1, 1, 0) has no inverse: the normals and
    // tangents are copied as they are, as the mesh combiner does, instead of
    // all becoming zero.
    const bool turnNormals = normalMatrix.InvertTranspose();
    for (uint32_t v = 0; v < count; ++v)
    {
        if (uint8_t* p = work.GetChannelPointer(kShaderChannelVertex))
        {
            p += size_t(v) * work.GetChannelStride(kShaderChannelVertex);
            const Vector3f moved = transform.MultiplyPoint3(LoadVector(p));
            std::memcpy(p, &moved, sizeof(moved));
        }
        if (!turnNormals)
            continue;
        if (uint8_t* p = work.GetChannelPointer(kShaderChannelNormal))
        {
            p += size_t(v) * work.GetChannelStride(kShaderChannelNormal);
            const Vector3f n = TransformNormal(normalMatrix, LoadVector(p));
            std::memcpy(p, &n, sizeof(n));
        }
        if (uint8_t* p = work.GetChannelPointer(kShaderChannelTangent))
        {
            p += size_t(v) * work.GetChannelStride(kShaderChannelTangent);
            const Vector3f t = TransformNormal(normalMatrix, LoadVector(p)); // w stays
            std::memcpy(p, &t, sizeof(t));
        }
    }
    if (count != 0)
        CopyVertexDataChannels(count, channels, work, m_VertexData);

    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    // The colour bytes were copied in whatever order the source held them, so the flag must travel
    // with them; otherwise red and blue would later be swapped wrongly.
    m_VertexColorsSwizzled = source.m_VertexColorsSwizzled;
    m_LocalAABB = source.m_LocalAABB;
    // Or-ing keeps an earlier dirty mark when the source has no channels.
    m_VerticesDirty |= channels != 0;
    m_IndicesDirty = true;
    m_CollisionMesh.VertexDataHasChanged();
    // The skin caches are checked by size alone, so old entries would pass as current if the new
    // vertex count happened to match. They are dropped before users are told and can ask for them.
    ClearSkinCache();
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetBindposes(const Matrix4x4f* poses, uint32_t count)
{
    m_BindPose.assign(poses, poses + count);
}

bool Mesh::SetBoneWeights(const BoneInfluence* weights, uint32_t count)
{
    WaitOnRenderThreadUse();
    // Happens before the size check, so a refused call also drops the caches. The weights
    // themselves stay, and the caches are rebuilt on demand.
    ClearSkinCache();
    // A count of zero is always accepted and means that the weights are removed.
    if (count != 0 && count != GetVertexCount())
    {
        ErrorStringObject("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                          GetInstanceID());
        return false;
    }
    if (count != 0)
    {
        m_Skin.assign(weights, weights + count);
        NotifyObjectUsers(kDidModifyMesh);
    }
    else
        m_Skin = {};
    // Runs whether weights were set or removed, since the vertex arrangement depends on their
    // presence.
    UpdateVertexFormat();
    return true;
}

void Mesh::BuildSkin2Cache()
{
    m_CachedSkin2.resize(m_Skin.size());
    for (size_t v = 0; v < m_Skin.size(); ++v)
    {
        const BoneInfluence& in = m_Skin[v];
        BoneInfluence2& out = m_CachedSkin2[v];
        // The two kept weights are rescaled to sum to 1. Weights 0.5, 0.3, 0.15 and 0.05 give a
        // sum of 0.8, so the record holds 0.625 and 0.375.
        const float sum = in.weight[0] + in.weight[1];
        // Nothing to divide by: the first bone takes the vertex.
        out.weight[0] = sum > 0.0f ? in.weight[0] / sum : 1.0f;
        out.weight[1] = sum > 0.0f ? in.weight[1] / sum : 0.0f;
        out.boneIndex[0] = in.boneIndex[0];
        out.boneIndex[1] = in.boneIndex[1];
    }
}

const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    switch (bonesPerVertex)
    {
        case 4: return m_Skin.data();
        case 2:
            // m_Skin is not empty here, so a cleared cache always differs in size and is built on
            // first use. The returned pointer lasts only until the cache is cleared or rebuilt.
            if (m_CachedSkin2.size() != m_Skin.size())
                BuildSkin2Cache();
            return m_CachedSkin2.data();
        case 1:
            if (m_CachedSkin1.size() != m_Skin.size())
            {
                m_CachedSkin1.resize(m_Skin.size());
                for (size_t v = 0; v < m_Skin.size(); ++v)
                    m_CachedSkin1[v] = m_Skin[v].boneIndex[0];
            }
            return m_CachedSkin1.data();
        default: return nullptr;
    }
}

void Mesh::UpdateBoneIndexRange()
{
    if (m_MaxBoneIndex != -1)
        return;
    // Both start at 0, so a mesh without weights reports 0 and 0, and bones 3 to 7 report a
    // maximum of 7 but a minimum of 0. The minimum thus only reveals negative indices. The maximum
    // is never below 0, which leaves -1 free as the mark for not computed.
    int highest = 0, lowest = 0;
    for (const BoneInfluence& influence : m_Skin)
        for (int bone : influence.boneIndex)
        {
            highest = std::max(highest, bone);
            lowest = std::min(lowest, bone);
        }
    m_MaxBoneIndex = highest;
    m_MinBoneIndex = lowest;
}

int Mesh::GetMaxBoneIndex()
{
    UpdateBoneIndexRange();
    return m_MaxBoneIndex;
}

int Mesh::GetMinBoneIndex()
{
    UpdateBoneIndexRange();
    return m_MinBoneIndex;
}

const std::vector<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    // Equal sizes mean the boxes are already built, or that there are no bind poses and the empty
    // list is the answer.
    if (m_CachedBonesAABB.size() == m_BindPose.size())
        return m_CachedBonesAABB;
    m_CachedBonesAABB.resize(m_BindPose.size());
    const uint8_t* positions = m_VertexData.GetChannelPointer(kShaderChannelVertex);
    // Without positions, or with a weight count that differs from the vertex count, the boxes keep
    // their default state, one for each bind pose.
    if (positions != nullptr && m_Skin.size() == GetVertexCount())
        CalculateBoneBindPoseBounds(m_BindPose.data(), uint32_t(m_BindPose.size()), positions,
                                    m_VertexData.GetChannelStride(kShaderChannelVertex), m_Skin.data(), GetVertexCount(),
                                    m_Shapes.vertices.data(), uint32_t(m_Shapes.vertices.size()), m_CachedBonesAABB.data());
    return m_CachedBonesAABB;
}

// Empty vectors and -1 are the states that make each getter compute again, so this must run
// whenever weights change while the vertex count stays the same.
void Mesh::ClearSkinCache()
{
    m_CachedBonesAABB = {};
    m_CachedSkin2 = {};
    m_CachedSkin1 = {};
    m_MaxBoneIndex = -1;
    m_MinBoneIndex = 0;
}
