/*
 * Copies a skinning request's source vertices and adds the weighted blend shapes on top.
 * ApplyBlendShapes turns each channel's weight into one or two frame factors, and ApplyBlendShape
 * adds a frame's sparse offsets at that factor. Channels add up in dst, so the copy has to come
 * first. Normals and tangents are not renormalized here.
 */
#include "Runtime/Filters/Mesh/MeshBlendShaping.h"

#include "Runtime/Filters/Mesh/MeshBlendShape.h"
#include "Runtime/GraphicsTypes/SkinMeshInfo.h"

#include <cstring>

namespace
{
constexpr float kMinFactor = 1e-4f;

// Goes through a local array because the byte pointer carries no promise of float alignment.
inline void AddScaled(uint8_t* p, const Vector3f& delta, float factor)
{
    float v[3];
    std::memcpy(v, p, sizeof(v));
    v[0] += delta.x * factor;
    v[1] += delta.y * factor;
    v[2] += delta.z * factor;
    std::memcpy(p, v, sizeof(v));
}
} // namespace

void ApplyBlendShape(const BlendShape& frame, const std::vector<BlendShapeVertex>& vertices, float factor, const SkinMeshInfo& info,
                     uint8_t* dst)
{
    if (!(factor > kMinFactor)) // NaN counts as no weight
        return;
    // A weight beyond the full weight does not push the shape past its full offset.
    if (factor > 1.0f)
        factor = 1.0f;
    // Tangent offsets are added only together with normal offsets; a frame lacking either falls
    // back to normals alone or positions alone.
    const bool normalsAndTangents = info.skinNormals && info.skinTangents && frame.hasNormals && frame.hasTangents;
    const bool normals = !normalsAndTangents && info.skinNormals && frame.hasNormals;
    // The records were checked against the vertex count at load; a script
    // may have given the mesh fewer vertices since.
    const uint32_t vertexCount = uint32_t(info.vertexCount > 0 ? info.vertexCount : 0);
    for (uint32_t i = frame.firstVertex; i < frame.firstVertex + frame.vertexCount; ++i)
    {
        const BlendShapeVertex& v = vertices[i];
        if (v.index >= vertexCount)
            continue;
        // Positions sit at the start of each vertex; the other two are found through their
        // offsets.
        uint8_t* vertex = dst + size_t(v.index) * size_t(info.srcStride);
        AddScaled(vertex, v.vertex, factor);
        if (normalsAndTangents || normals)
            AddScaled(vertex + info.normalOffset, v.normal, factor);
        if (normalsAndTangents)
            AddScaled(vertex + info.tangentOffset, v.tangent, factor);
    }
}

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* dst)
{
    // dst needs room for vertexCount * srcStride bytes, as whole vertices are copied, including
    // attributes no shape touches.
    std::memcpy(dst, info.srcVertices, size_t(info.vertexCount) * size_t(info.srcStride));
    const BlendShapeData& data = *info.blendShapes;
    for (int c = 0; c < info.blendShapeCount && size_t(c) < data.channels.size(); ++c)
    {
        const float w = info.blendShapeWeights[c];
        if (!(w > kMinFactor)) // NaN counts as no weight
            continue;
        const BlendShapeChannel& channel = data.channels[size_t(c)];
        const int f = channel.frameIndex, n = channel.frameCount;
        const float* W = data.fullWeights.data() + f;
        // Below the first full weight the frame fades in from nothing: weight 25 against 50 gives
        // 0.5.
        if (W[0] > w || n == 1)
        {
            ApplyBlendShape(data.shapes[size_t(f)], data.vertices, w / W[0], info, dst);
            continue;
        }
        // Finds the pair of frames around w. With full weights 30, 60, 100 and w = 80, j stops at
        // 1 and t = (80 - 60) / 40 = 0.5. The limit n - 2 keeps j + 1 inside the channel.
        int j = 0;
        while (j < n - 2 && w > W[j + 1])
            ++j;
        const float t = (w - W[j]) / (W[j + 1] - W[j]);
        // Above the last full weight t exceeds 1: with 50, 100 and w = 120, t is 1.4, so the first
        // call gets -0.4 and adds nothing while the second is held at 1.
        ApplyBlendShape(data.shapes[size_t(f + j)], data.vertices, 1.0f - t, info, dst);
        ApplyBlendShape(data.shapes[size_t(f + j + 1)], data.vertices, t, info, dst);
    }
}
