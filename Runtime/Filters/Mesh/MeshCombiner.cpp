/*
 * Joins chosen submeshes of several meshes into one target, vertices first and indices second.
 * CombineMeshes checks its input and then runs the two static-batching steps. Both skip the same
 * sources through IsValidSource and take the rest in list order, so a running sum of vertex counts
 * gives a source's first vertex in either step, unless the index step is told to use the offsets
 * stored in the sources. Vertices are read through FloatSources and written by VertexCombiner into
 * the channels FindChannelUnion chose. The vertex step clears the target, so it cannot follow the
 * index step.
 */
#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace
{
ProfilerInformation gCombineVertices("CombineVertices", kProfilerRender);
ProfilerInformation gCombineIndices("CombineIndices", kProfilerRender);

constexpr uint32_t Bit(ShaderChannel channel) { return 1u << channel; }

// The one test for whether a source counts. Counting, vertices, skin and indices must all use it:
// if one of them let in a source another skipped, every later source's indices would point at the
// wrong vertices.
bool IsValidSource(const CombineInstance& source)
{
    return source.mesh != nullptr && source.mesh->GetVertexData().m_Data != nullptr && source.subMeshIndex >= 0 &&
           uint32_t(source.subMeshIndex) < source.mesh->GetSubMeshCount();
}

// Scale 1, 1 with offset 0, 0 leaves coordinates unchanged and counts as no placement.
bool HasTilingOffset(const Vector4f& tilingOffset) { return !(tilingOffset == Vector4f(1, 1, 0, 0)); }

void LogTooManyVertices(const Mesh& target, uint64_t vertexCount)
{
    char message[300];
    std::snprintf(message, sizeof(message), "Cannot combine into mesh %s: the result would have %llu vertices, more than %u.",
                  target.GetName(), static_cast<unsigned long long>(vertexCount), kMaxCombinedVertices);
    ErrorStringObject(message, target.GetInstanceID());
}

// T has to match the stored format, as the bytes are copied without conversion. FloatSources and
// the float target block see to that. The channel must be present.
template<class T>
T ReadAt(const VertexDataInfo& data, ShaderChannel channel, uint32_t vertex)
{
    T value;
    std::memcpy(&value, data.GetChannelPointer(channel) + size_t(vertex) * data.GetChannelStride(channel), sizeof(T));
    return value;
}

template<class T>
void WriteAt(const VertexDataInfo& data, ShaderChannel channel, uint32_t vertex, const T& value)
{
    std::memcpy(data.GetChannelPointer(channel) + size_t(vertex) * data.GetChannelStride(channel), &value, sizeof(T));
}

// The vertices of every valid source in float formats: the mesh's own block,
// or a converted copy when the mesh stores half or byte formats.
class FloatSources
{
public:
    // A view may point straight into a source mesh's block, so it lasts only while that mesh's
    // vertices are neither resized nor freed. CombineMeshes keeps to this by refusing a target
    // that is also a source.
    explicit FloatSources(const CombineInstances& sources) : m_Converted(sources.size())
    {
        m_Views.resize(sources.size(), nullptr);
        for (size_t i = 0; i < sources.size(); ++i)
        {
            if (!IsValidSource(sources[i]))
                continue;
            const VertexData& data = sources[i].mesh->GetVertexData();
            if (data.ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsDefault))
                m_Views[i] = &data;
            else
            {
                m_Converted[i] = std::make_unique<VertexData>(data, data.m_CurrentChannels, VertexDataInfo::kVertexStreamsDefault,
                                                              VertexDataInfo::kVertexChannelsDefault);
                m_Views[i] = m_Converted[i].get();
            }
        }
    }
    // Null for a source that does not count.
    const VertexDataInfo* operator[](size_t i) const { return m_Views[i]; }

private:
    // Owns the converted copies; m_Views points at either these or the meshes' own data. Both have
    // one slot per source, counted or not, so they share the source's index.
    std::vector<std::unique_ptr<VertexData>> m_Converted;
    std::vector<const VertexDataInfo*> m_Views;
};

// The matrix for directions, with a flag saying whether its results need bringing back to unit
// length.
struct NormalTransform
{
    Matrix4x4f matrix;
    bool renormalize;
};

NormalTransform MakeNormalTransform(const Matrix4x4f& transform)
{
    NormalTransform result;
    float uniformScale = 1.0f;
    const TransformType type = ComputeTransformType(transform, uniformScale, 0.00001f);
    result.renormalize = (type & kNonUniformScaleTransform) != 0;
    if (!result.renormalize)
    {
        // Rotation and uniform scale: dividing the scale out leaves a rotation.
        result.matrix = transform;
        // With a uniform scale of 2 each entry is multiplied by 0.5, so unit normals stay unit
        // length and need no square root per vertex.
        const float inverse = 1.0f / uniformScale;
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                result.matrix.Get(row, column) *= inverse;
    }
    else
    {
        // A singular transform (a zero scale) has no inverse: its normals
        // stay as they are instead of collapsing to zero.
        if (!InvertMatrix4x4_General3D(transform.GetPtr(), result.matrix.GetPtr()))
        {
            result.matrix = Matrix4x4f::identity;
            result.renormalize = false;
            return result;
        }
        // Non-uniform scale needs the inverse transpose to keep normals perpendicular to the
        // surface. Scaling x by 2 turns the normal direction (1, 1, 0) into (0.5, 1, 0), which is
        // then normalized.
        result.matrix.Transpose();
    }
    return result;
}

Vector3f TransformDirection(const NormalTransform& normal, const Vector3f& v)
{
    Vector3f result = normal.matrix.MultiplyVector3(v);
    if (normal.renormalize)
    {
        const float length = std::sqrt(result.x * result.x + result.y * result.y + result.z * result.z);
        // A zero vector is passed through as it is, since dividing by its length would give NaN.
        if (length > 0.0f)
            result = Vector3f(result.x / length, result.y / length, result.z / length);
    }
    return result;
}

// What the target must hold to take in every source that counts. Positions are included from the
// start, even with no sources.
struct ChannelUnion
{
    uint32_t mask = Bit(kShaderChannelVertex);
    uint32_t bindPoseCount = 0;
    bool skinned = false;
};

ChannelUnion FindChannelUnion(const CombineInstances& sources)
{
    ChannelUnion found;
    for (const CombineInstance& source : sources)
    {
        if (!IsValidSource(source))
            continue;
        const uint32_t channels = source.mesh->GetAvailableChannels();
        found.mask |= channels & (Bit(kShaderChannelNormal) | Bit(kShaderChannelTangent) | Bit(kShaderChannelTexCoord0) |
                                  Bit(kShaderChannelColor) | Bit(kShaderChannelTexCoord1));
        // A placed source needs a second set in the target even if it has none itself, since
        // CombineUv1 writes the placed first set there.
        if (HasTilingOffset(source.lightmapTilingOffset))
            found.mask |= Bit(kShaderChannelTexCoord1);
        // Added up for every source that counts, not just the skinned ones, because CombineSkin
        // appends all of their bind poses.
        found.bindPoseCount += uint32_t(source.mesh->GetBindposes().size());
        // One source with both bind poses and bone weights is enough to make the whole result
        // skinned.
        if (!source.mesh->GetBindposes().empty() && !source.mesh->GetBoneWeights().empty())
            found.skinned = true;
    }
    return found;
}

// One pass per channel, each over the sources with its own running first
// vertex, so reads and writes stay within one channel at a time.
class VertexCombiner
{
public:
    // Keeps references to its arguments, so they must outlive it; the caller builds it and runs it
    // in one expression.
    VertexCombiner(const CombineInstances& sources, const FloatSources& views, const VertexDataInfo& target, bool useTransforms)
        : m_Sources(sources), m_Views(views), m_Target(target), m_UseTransforms(useTransforms)
    {
        // One entry per source, including those that do not count, so that m_Normals can be read
        // with the source's own index. It stays empty without transforms, and the passes test
        // m_UseTransforms before reading it.
        if (useTransforms && (target.HasChannel(kShaderChannelNormal) || target.HasChannel(kShaderChannelTangent)))
            for (const CombineInstance& source : sources)
                m_Normals.push_back(MakeNormalTransform(source.transform));
    }

    // Positions are always combined; the other passes run only if the target has the channel, as
    // WriteAt needs somewhere to write.
    void Run(bool swizzledTarget)
    {
        CombinePositions();
        if (m_Target.HasChannel(kShaderChannelNormal))
            CombineNormals();
        if (m_Target.HasChannel(kShaderChannelTangent))
            CombineTangents();
        if (m_Target.HasChannel(kShaderChannelTexCoord0))
            CombineUv0();
        if (m_Target.HasChannel(kShaderChannelTexCoord1))
            CombineUv1();
        if (m_Target.HasChannel(kShaderChannelColor))
            CombineColors(swizzledTarget);
    }

private:
    // Calls fill with the source's index, its view and its first vertex in the target. For 10
    // vertices, a skipped source and 20 vertices, first is 0 and then 10.
    template<class Fill>
    void ForEachSource(Fill fill)
    {
        uint32_t first = 0;
        for (size_t i = 0; i < m_Sources.size(); ++i)
        {
            const VertexDataInfo* view = m_Views[i];
            if (view == nullptr)
                continue;
            fill(i, *view, first);
            first += view->m_VertexCount;
        }
    }

    void CombinePositions()
    {
        ForEachSource([&](size_t i, const VertexDataInfo& from, uint32_t first) {
            // Returns from this source's call only. ForEachSource still moves first past its
            // vertices, so later sources keep their places.
            if (!from.HasChannel(kShaderChannelVertex))
                return;
            for (uint32_t v = 0; v < from.m_VertexCount; ++v)
            {
                Vector3f p = ReadAt<Vector3f>(from, kShaderChannelVertex, v);
                if (m_UseTransforms)
                    p = m_Sources[i].transform.MultiplyPoint3(p);
                WriteAt(m_Target, kShaderChannelVertex, first + v, p);
            }
        });
    }

    void CombineNormals()
    {
        ForEachSource([&](size_t i, const VertexDataInfo& from, uint32_t first) {
            const bool has = from.HasChannel(kShaderChannelNormal);
            for (uint32_t v = 0; v < from.m_VertexCount; ++v)
            {
                // A source without normals gets a fixed one, so that no part of the target's
                // channel is left unwritten. It is not turned by the transform.
                Vector3f n(0, 1, 0);
                if (has)
                {
                    n = ReadAt<Vector3f>(from, kShaderChannelNormal, v);
                    if (m_UseTransforms)
                        n = TransformDirection(m_Normals[i], n);
                }
                WriteAt(m_Target, kShaderChannelNormal, first + v, n);
            }
        });
    }

    void CombineTangents()
    {
        ForEachSource([&](size_t i, const VertexDataInfo& from, uint32_t first) {
            const bool has = from.HasChannel(kShaderChannelTangent);
            for (uint32_t v = 0; v < from.m_VertexCount; ++v)
            {
                // The default for sources without tangents, again written untransformed.
                Vector4f t(1, 0, 0, 1);
                if (has)
                {
                    t = ReadAt<Vector4f>(from, kShaderChannelTangent, v);
                    if (m_UseTransforms)
                    {
                        const Vector3f xyz = TransformDirection(m_Normals[i], Vector3f(t.x, t.y, t.z));
                        t = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
                    }
                }
                WriteAt(m_Target, kShaderChannelTangent, first + v, t);
            }
        });
    }

    void CombineUv0()
    {
        ForEachSource([&](size_t, const VertexDataInfo& from, uint32_t first) {
            const bool has = from.HasChannel(kShaderChannelTexCoord0);
            for (uint32_t v = 0; v < from.m_VertexCount; ++v)
                WriteAt(m_Target, kShaderChannelTexCoord0, first + v, has ? ReadAt<Vector2f>(from, kShaderChannelTexCoord0, v) : Vector2f(0, 0));
        });
    }

    // Lightmap coordinates: the second set, else the first one, placed by the
    // source's tiling and offset.
    void CombineUv1()
    {
        ForEachSource([&](size_t i, const VertexDataInfo& from, uint32_t first) {
            // Falls back to the first set for a source without a second one. If it has neither,
            // its coordinates are (0, 0) and are not placed.
            const ShaderChannel channel = from.HasChannel(kShaderChannelTexCoord1) ? kShaderChannelTexCoord1 : kShaderChannelTexCoord0;
            const bool has = from.HasChannel(channel);
            const Vector4f& st = m_Sources[i].lightmapTilingOffset;
            const bool place = HasTilingOffset(st);
            for (uint32_t v = 0; v < from.m_VertexCount; ++v)
            {
                Vector2f uv(0, 0);
                if (has)
                {
                    uv = ReadAt<Vector2f>(from, channel, v);
                    // st holds scale in x, y and offset in z, w. With (0.25, 0.25, 0.5, 0), the
                    // point (0.5, 0.5) lands at (0.625, 0.125).
                    if (place)
                        uv = Vector2f(uv.x * st.x + st.z, uv.y * st.y + st.w);
                }
                WriteAt(m_Target, kShaderChannelTexCoord1, first + v, uv);
            }
        });
    }

    void CombineColors(bool swizzledTarget)
    {
        ForEachSource([&](size_t i, const VertexDataInfo& from, uint32_t first) {
            const bool has = from.HasChannel(kShaderChannelColor);
            // A source filled for the other byte order is turned round.
            const bool swap = has && m_Sources[i].mesh->GetVertexColorsSwizzled() != swizzledTarget;
            for (uint32_t v = 0; v < from.m_VertexCount; ++v)
            {
                // White for sources without colours. It reads the same in either byte order, so it
                // never needs swapping.
                ColorRGBA32 c(255, 255, 255, 255);
                if (has)
                {
                    c = ReadAt<ColorRGBA32>(from, kShaderChannelColor, v);
                    if (swap)
                        std::swap(c.r, c.b);
                }
                WriteAt(m_Target, kShaderChannelColor, first + v, c);
            }
        });
    }

    const CombineInstances& m_Sources;
    const FloatSources& m_Views;
    const VertexDataInfo& m_Target;
    bool m_UseTransforms;
    std::vector<NormalTransform> m_Normals;
};

// Bone weights with their bone indices moved past the bind poses of the
// sources before them; bind poses and bone name hashes concatenated.
void CombineSkin(const CombineInstances& sources, uint32_t vertexCount, uint32_t bindPoseCount, Mesh& target)
{
    // Starts with default influences, which remain for sources with no bone weights and for
    // vertices beyond a short weight list.
    std::vector<BoneInfluence> weights(vertexCount, BoneInfluence{});
    std::vector<Matrix4x4f> bindPoses;
    std::vector<uint32_t> hashes;
    bindPoses.reserve(bindPoseCount);
    hashes.reserve(bindPoseCount);
    uint32_t first = 0;
    for (const CombineInstance& source : sources)
    {
        if (!IsValidSource(source))
            continue;
        const Mesh& mesh = *source.mesh;
        // Taken before this source's poses are appended. After a source with 3 bind poses, bone 1
        // of the next one becomes bone 4.
        const int boneOffset = int(bindPoses.size());
        const std::vector<BoneInfluence>& from = mesh.GetBoneWeights();
        const uint32_t count = std::min<uint32_t>(mesh.GetVertexCount(), uint32_t(from.size()));
        for (uint32_t v = 0; v < count; ++v)
        {
            BoneInfluence influence = from[v];
            for (int& bone : influence.boneIndex)
                bone += boneOffset;
            weights[first + v] = influence;
        }
        const std::vector<Matrix4x4f>& poses = mesh.GetBindposes();
        bindPoses.insert(bindPoses.end(), poses.begin(), poses.end());
        // Hashes must stay parallel to the bind poses. A source whose counts differ contributes
        // one 0 per pose instead, so later sources' hashes still line up.
        const std::vector<uint32_t>& names = mesh.GetBoneNameHashes();
        if (names.size() == poses.size())
            hashes.insert(hashes.end(), names.begin(), names.end());
        else
            hashes.insert(hashes.end(), poses.size(), 0u);
        // Moves on by the full vertex count, not by the number of weights copied, to match the
        // layout of the vertex passes.
        first += mesh.GetVertexCount();
    }
    target.SetBindposes(bindPoses.data(), uint32_t(bindPoses.size()));
    target.SetBoneNameHashes(std::move(hashes));
    target.SetBoneWeights(weights.data(), vertexCount);
    // The root bone comes from the first list entry alone; those of the other sources are not
    // used.
    if (!sources.empty() && sources[0].mesh != nullptr)
        target.SetRootBoneNameHash(sources[0].mesh->GetRootBoneNameHash());
}

// The format must contain exactly one %s, for the name. Longer text is cut to the buffer.
void LogCombineError(const char* format, const char* name, int instanceID)
{
    char message[400];
    std::snprintf(message, sizeof(message), format, name);
    ErrorStringObject(message, instanceID);
}
} // namespace

// Checks everything before touching the target, so a refusal in the loop leaves it as it was. Null
// meshes and bad submesh indices only warn and are skipped later; a mesh that does not allow
// access, or the target among the sources, stops the call.
bool CombineMeshes(const CombineInstances& sources, Mesh& target, bool mergeSubMeshes, bool useMatrices)
{
    if (!target.CanAccessFromScript())
    {
        LogCombineError("Cannot combine into mesh that does not allow access: %s", target.GetName(), target.GetInstanceID());
        return false;
    }
    char message[400];
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const CombineInstance& source = sources[i];
        if (source.mesh == nullptr)
        {
            std::snprintf(message, sizeof(message), "Combine mesh instance %zu is null.", i);
            WarningString(message);
            continue;
        }
        if (source.subMeshIndex < 0 || uint32_t(source.subMeshIndex) >= source.mesh->GetSubMeshCount())
        {
            std::snprintf(message, sizeof(message), "Submesh index %d is invalid for mesh %s.", source.subMeshIndex, source.mesh->GetName());
            WarningString(message);
        }
        if (!source.mesh->CanAccessFromScript())
        {
            LogCombineError("Cannot combine mesh that does not allow access: %s", source.mesh->GetName(), source.mesh->GetInstanceID());
            return false;
        }
        if (source.mesh == &target)
        {
            LogCombineError("Cannot combine into a mesh that is also in the CombineInstances input: %s", target.GetName(),
                            target.GetInstanceID());
            return false;
        }
    }
    // A copy, because the vertex step clears the target before it sets the name again.
    const std::string name = target.GetName();
    if (!CombineMeshVerticesForStaticBatching(sources, name, target, useMatrices))
        return false;
    if (!CombineMeshIndicesForStaticBatching(sources, target, mergeSubMeshes, false))
        return false;
    target.RecalculateBounds();
    target.UpdateVertexFormat();
    return true;
}

bool CombineMeshVerticesForStaticBatching(const CombineInstances& sources, const std::string& name, Mesh& target, bool useTransforms)
{
    ProfilerScope sample(gCombineVertices, &target);
    // Summed in 64 bits so that many large meshes cannot wrap round to a small total and pass the
    // limit below.
    uint64_t vertexCount = 0;
    for (const CombineInstance& source : sources)
        if (IsValidSource(source))
            vertexCount += source.mesh->GetVertexCount();
    if (vertexCount > kMaxCombinedVertices)
    {
        LogTooManyVertices(target, vertexCount);
        return false;
    }
    const ChannelUnion channels = FindChannelUnion(sources);
    const FloatSources views(sources);

    // Nothing in the target changes before this point, so a refusal for too many vertices leaves
    // it intact. The channel union and the views have been gathered from the sources by now.
    target.Clear(true);
    target.ResizeVertices(uint32_t(vertexCount), channels.mask);
    target.SetName(name.c_str());
    // Set before the colour pass, which compares each source's byte order with this flag to decide
    // whether to swap.
    target.SetVertexColorsSwizzled(gGraphicsCaps.needsToSwizzleVertexColors);

    // Written in float; a target laid out in half or byte formats is filled
    // through a float block and converted.
    const VertexData& own = target.GetVertexData();
    const bool direct = own.ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsDefault);
    std::optional<VertexData> work;
    if (!direct)
        work.emplace(own, channels.mask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    // Refers to the target's own block or to work, so both must stay in place until the combiner
    // has finished.
    const VertexDataInfo& written = direct ? static_cast<const VertexDataInfo&>(own) : *work;
    VertexCombiner(sources, views, written, useTransforms).Run(target.GetVertexColorsSwizzled());
    // Converts the float block into the target's own formats. A direct target has already been
    // written and skips this.
    if (!direct && vertexCount != 0)
        CopyVertexDataChannels(uint32_t(vertexCount), channels.mask, *work, target.GetVertexDataForWriting());

    // Without a skinned source, bind poses are not carried over, even if some sources have them.
    if (channels.skinned)
        CombineSkin(sources, uint32_t(vertexCount), channels.bindPoseCount, target);
    target.SetChannelsDirty(channels.mask, false);
    return true;
}

// Appends one submesh's indices to output, moved to where its mesh's vertices begin. The source
// must have passed IsValidSource, as its mesh is used unchecked. triangles is scratch space that
// the caller reuses between sources.
size_t ExtractMeshIndices(std::vector<uint32_t>& triangles, const CombineInstance& source, bool useVertexOffsets, uint32_t& vertexOffset,
                          std::vector<uint32_t>& output)
{
    const uint32_t base = useVertexOffsets ? uint32_t(source.vertexOffset) : vertexOffset;
    // Moves on by the whole mesh, not just the vertices this submesh uses, because the vertex step
    // copies them all. With meshes of 4 and 6 vertices the bases are 0 and 4, and a third would
    // start at 10.
    vertexOffset += source.mesh->GetVertexCount();
    source.mesh->GetTriangles(triangles, uint32_t(source.subMeshIndex));
    const size_t n = triangles.size();
    // A mirroring transform turns every triangle over: reversing the list
    // reverses the winding of each one.
    const bool mirrored = Matrix3x3f(source.transform).GetDeterminant() < 0.0f;
    // For 0 1 2, 0 2 3 the mirrored output is 3 2 0, 2 1 0: each triangle stays whole but turns
    // over, and their order is reversed as well. This relies on the list holding complete triples.
    for (size_t k = 0; k < n; ++k)
        output.push_back(base + triangles[mirrored ? n - 1 - k : k]);
    return n;
}

bool CombineMeshIndicesForStaticBatching(const CombineInstances& sources, Mesh& target, bool mergeSubMeshes, bool useVertexOffsets)
{
    ProfilerScope sample(gCombineIndices, &target);
    // Gathered in 32 bits first: an index that does not fit in 16 bits would
    // wrap to another vertex, so the combination is refused instead.
    std::vector<std::vector<uint32_t>> lists(mergeSubMeshes ? 1 : sources.size());
    std::vector<uint32_t> triangles;
    uint32_t vertexOffset = 0;
    for (size_t i = 0; i < sources.size(); ++i)
        if (IsValidSource(sources[i]))
            ExtractMeshIndices(triangles, sources[i], useVertexOffsets, vertexOffset, lists[mergeSubMeshes ? 0 : i]);
    for (const std::vector<uint32_t>& list : lists)
    {
        const auto largest = std::max_element(list.begin(), list.end());
        // An empty list has no largest element, so the end test must come before the read. The
        // message gets the index plus one, the number of vertices such an index implies.
        if (largest != list.end() && *largest > kMaxCombinedVertices)
        {
            LogTooManyVertices(target, uint64_t(*largest) + 1);
            return false;
        }
    }
    // Reached only once every list has passed, so a refusal above changes no submesh.
    target.SetSubMeshCount(uint32_t(lists.size()));
    std::vector<uint16_t> indices;
    for (size_t i = 0; i < lists.size(); ++i)
    {
        // Without merging, submesh i belongs to source i. A skipped source still takes up its
        // slot, which gets no indices here, and the later ones keep their numbers.
        if (!mergeSubMeshes && !IsValidSource(sources[i]))
            continue;
        // Narrows to 16 bits, which is why the range check runs over all lists first.
        indices.assign(lists[i].begin(), lists[i].end());
        target.SetIndicesComplex(indices.data(), uint32_t(indices.size()), uint32_t(i), kPrimitiveTriangles, Mesh::k16BitIndices);
    }
    return true;
}
