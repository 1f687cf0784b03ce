/*
 * Deforms a vertex stream on the CPU: blend shapes first, into a temporary buffer, then bones.
 * DeformSkinnedMesh is the entry point and is registered as a function pointer. For bones it tries
 * the SSE2 kernels, which take only tightly packed vertices, and falls back to a scalar loop that
 * also copes with other strides and offsets. Both paths read the same influence records, whose
 * size depends on the number of bones per vertex.
 */
#include "Runtime/Filters/Mesh/MeshSkinning.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/MeshBlendShaping.h"
#include "Runtime/Filters/Mesh/MeshSkinningSSE2.h"
#include "Runtime/GfxDevice/GfxDeviceSkinning.h"
#include "Runtime/GraphicsTypes/SkinMeshInfo.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Profiler/Profiler.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>

namespace
{
ProfilerInformation gMeshSkinningSkin("MeshSkinning.Skin", kProfilerRender);
ProfilerInformation gMeshSkinningSlowPath("MeshSkinning.SlowPath", kProfilerRender);

constexpr int kPositionBytes = 12;
constexpr int kNormalBytes = 12;
constexpr int kTangentBytes = 16;

struct Vec3
{
    float x, y, z;
};

inline Vec3 Load3(const uint8_t* p)
{
    Vec3 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store3(uint8_t* p, const Vec3& v) { std::memcpy(p, &v, sizeof(v)); }

// One Newton step from the classic bit-trick estimate; a zero vector stays
// zero (the factor is finite and the products are ordered so that no
// infinity times zero appears).
inline Vec3 FastNormalize(const Vec3& v)
{
    const float s = (v.x * v.x + v.y * v.y) + v.z * v.z;
    // Shifting the bits of s and subtracting gives a rough 1/sqrt(s); the step below brings it to
    // within about 0.2 percent. For (2, 0, 0), s is 4 and y comes out near 0.5.
    float y = std::bit_cast<float>(0x5F3759DFu - (std::bit_cast<uint32_t>(s) >> 1));
    const float halfS = 0.5f * s;
    y = y * (1.5f - (halfS * y) * y);
    return {v.x * y, v.y * y, v.z * y};
}

// One bone takes a single int; two take two floats and two ints, 16 bytes; four take 32. These
// sizes have to agree with InfluenceRecordSize.
template<int Bones> constexpr int kRecordSize = Bones == 1 ? 4 : Bones == 2 ? 16 : 32;

// Builds one matrix from the bones a vertex follows. Weights are used as stored and not
// normalized, so they should add up to 1; a single bone has no stored weight and its matrix is
// copied. Each index must lie within boneMatrices.
template<int Bones> inline void BlendMatrix(const Matrix4x4f* bones, const uint8_t* record, float out[16])
{
    if constexpr (Bones == 1)
    {
        int index;
        std::memcpy(&index, record, sizeof(index));
        std::memcpy(out, bones[index].m_Data, 16 * sizeof(float));
    }
    else
    {
        float weight[Bones];
        int index[Bones];
        std::memcpy(weight, record, sizeof(weight));
        std::memcpy(index, record + (Bones == 2 ? 8 : 16), sizeof(index));
        for (int e = 0; e < 16; ++e)
        {
            float sum = weight[0] * bones[index[0]].m_Data[e];
            for (int k = 1; k < Bones; ++k)
                sum += weight[k] * bones[index[k]].m_Data[e];
            out[e] = sum;
        }
    }
}

inline Vec3 TransformDirection(const float m[16], const Vec3& v)
{
    // Leaves out the translation in m[12] to m[14], since moving an object does not turn its
    // directions.
    return {m[0] * v.x + (m[4] * v.y + m[8] * v.z), m[1] * v.x + (m[5] * v.y + m[9] * v.z), m[2] * v.x + (m[6] * v.y + m[10] * v.z)};
}

// The affine transform (the one transform instruction there is).
template<int Bones, bool Normals, bool Tangents> void SkinGeneric(SkinMeshInfo& info)
{
    const uint8_t* src = static_cast<const uint8_t*>(info.srcVertices);
    uint8_t* dst = static_cast<uint8_t*>(info.dstVertices);
    const uint8_t* record = static_cast<const uint8_t*>(info.influences);
    const Matrix4x4f* bones = info.boneMatrices;
    float m[16];
    for (int v = 0; v < info.vertexCount; ++v)
    {
        BlendMatrix<Bones>(bones, record, m);
        const Vec3 p = Load3(src);
        // The brackets fix the order of the float additions; regrouping them can change the last
        // bits of the result.
        Store3(dst, {(m[0] * p.x + m[12]) + (m[4] * p.y + m[8] * p.z), (m[1] * p.x + m[13]) + (m[5] * p.y + m[9] * p.z),
                     (m[2] * p.x + m[14]) + (m[6] * p.y + m[10] * p.z)});
        if constexpr (Normals)
            Store3(dst + info.normalOffset, FastNormalize(TransformDirection(m, Load3(src + info.normalOffset))));
        if constexpr (Tangents)
        {
            Store3(dst + info.tangentOffset, FastNormalize(TransformDirection(m, Load3(src + info.tangentOffset))));
            // The fourth tangent value is not part of the direction, so it is carried over
            // unchanged.
            std::memcpy(dst + info.tangentOffset + 12, src + info.tangentOffset + 12, sizeof(float));
        }
        record += kRecordSize<Bones>;
        src += info.srcStride;
        dst += info.dstStride;
    }
}

template<int Bones> void SkinGenericForChannels(SkinMeshInfo& info)
{
    // Tangents without normals are not skinned: such a request runs the positions-only loop.
    if (info.skinNormals && info.skinTangents)
        SkinGeneric<Bones, true, true>(info);
    else if (info.skinNormals)
        SkinGeneric<Bones, true, false>(info);
    else
        SkinGeneric<Bones, false, false>(info);
}

int InfluenceRecordSize(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : 32;
}

// The one layout the kernels are written for: the skinned stream with exactly
// its present channels, packed.
bool HasKernelLayout(const SkinMeshInfo& info)
{
    // With normals and tangents this is 12 + 12 + 16 = 40, and the checks below want normals at 12
    // and tangents at 24.
    const int stride = kPositionBytes + (info.skinNormals ? kNormalBytes : 0) + (info.skinTangents ? kTangentBytes : 0);
    if (info.srcStride != stride || info.dstStride != stride)
        return false;
    if (info.skinNormals && info.normalOffset != kPositionBytes)
        return false;
    if (info.skinTangents && info.tangentOffset != kPositionBytes + kNormalBytes)
        return false;
    return true;
}

// Requests the skinning step cannot serve safely write nothing: strides
// beyond the scratch size, or channels that do not fit inside a vertex.
bool IsServable(const SkinMeshInfo& info)
{
    // Source and destination share the channel offsets, so each channel has to fit in the smaller
    // stride.
    const int stride = info.srcStride < info.dstStride ? info.srcStride : info.dstStride;
    if (info.srcStride > MeshSkinning::kMaxSkinStride || info.dstStride > MeshSkinning::kMaxSkinStride || stride < kPositionBytes)
        return false;
    if (info.skinNormals && (info.normalOffset < 0 || info.normalOffset + kNormalBytes > stride))
        return false;
    // Tested only along with normals, as the skinning loops ignore tangents on their own.
    if (info.skinNormals && info.skinTangents && (info.tangentOffset < 0 || info.tangentOffset + kTangentBytes > stride))
        return false;
    return info.boneMatrices != nullptr && info.influences != nullptr;
}
} // namespace

namespace MeshSkinning
{
// Returns false, with nothing written, when no kernel fits, so that the caller can run the scalar
// loop instead. True means the whole stream is done, also when it holds no vertices.
bool SkinMeshOptimizedSSE2(SkinMeshInfo& info)
{
    SkinSSE2Kernel kernel = nullptr;
    const bool n = info.skinNormals, t = info.skinTangents;
    switch (info.bonesPerVertex)
    {
        case 1: kernel = n ? (t ? SkinSSE2_1Bone_PosNormalTan : SkinSSE2_1Bone_PosNormal) : (t ? nullptr : SkinSSE2_1Bone_Pos); break;
        case 2: kernel = n ? (t ? SkinSSE2_2Bones_PosNormalTan : SkinSSE2_2Bones_PosNormal) : (t ? nullptr : SkinSSE2_2Bones_Pos); break;
        case 4: kernel = n ? (t ? SkinSSE2_4Bones_PosNormalTan : SkinSSE2_4Bones_PosNormal) : (t ? nullptr : SkinSSE2_4Bones_Pos); break;
        default: break;
    }
    if (kernel == nullptr || !HasKernelLayout(info))
        return false;

    const uint8_t* src = static_cast<const uint8_t*>(info.srcVertices);
    uint8_t* dst = static_cast<uint8_t*>(info.dstVertices);
    const uint8_t* influences = static_cast<const uint8_t*>(info.influences);
    const int count = info.vertexCount;
    // These vertices run directly on the streams. A write a little past the last of them lands in
    // the final vertex, which is stored afterwards, so this step has to come first. Of 5 vertices
    // at stride 40, four run here and the final one starts at byte 160.
    if (count >= 2)
        kernel(src, dst, count - 1, info.boneMatrices, influences, info.srcStride, info.dstStride);
    if (count >= 1)
    {
        // The kernels read and write a little past the channels they use:
        // the last vertex runs between owned copies so that a stream ending
        // at the end of its memory is never overrun.
        alignas(16) uint8_t srcScratch[kMaxSkinStride] = {};
        alignas(16) uint8_t dstScratch[kMaxSkinStride] = {};
        const size_t last = size_t(count - 1);
        std::memcpy(srcScratch, src + last * size_t(info.srcStride), size_t(info.srcStride));
        kernel(srcScratch, dstScratch, 1, info.boneMatrices, influences + last * size_t(InfluenceRecordSize(info.bonesPerVertex)),
               info.srcStride, info.dstStride);
        std::memcpy(dst + last * size_t(info.dstStride), dstScratch, size_t(info.dstStride));
    }
    return true;
}

void SkinMesh(SkinMeshInfo& info)
{
    switch (info.bonesPerVertex)
    {
        case 1: SkinGenericForChannels<1>(info); break;
        case 2: SkinGenericForChannels<2>(info); break;
        case 4: SkinGenericForChannels<4>(info); break;
        default: break;
    }
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    // A negative count becomes zero here; cast directly to size_t it would turn into a huge one.
    const size_t vertexCount = info.vertexCount > 0 ? size_t(info.vertexCount) : 0;
    const size_t srcBytes = vertexCount * size_t(info.srcStride > 0 ? info.srcStride : 0);
    if (info.boneCount == 0 && info.blendShapeCount == 0)
    {
        // Nothing deforms the mesh, so the stream is copied. The byte count comes from the source
        // stride, which the destination is taken to share.
        if (srcBytes != 0)
            std::memcpy(info.dstVertices, info.srcVertices, srcBytes);
        return;
    }
    if (vertexCount == 0)
        return;
    // Comes before the allocation, so this exit has nothing to free.
    if (info.boneCount != 0 && !IsServable(info))
        return;

    void* blended = nullptr;
    if (info.blendShapeCount != 0 && info.blendShapes != nullptr && info.blendShapeWeights != nullptr)
    {
        blended = TOVIX_MALLOC(kMemTempAlloc, srcBytes);
        ApplyBlendShapes(info, static_cast<uint8_t*>(blended));
        if (info.boneCount == 0)
        {
            std::memcpy(info.dstVertices, blended, srcBytes);
            TOVIX_FREE(kMemTempAlloc, blended);
            return;
        }
        // From here on the bones deform the blended vertices, not the originals.
        info.srcVertices = blended;
    }
    else if (info.boneCount == 0)
    {
        // Shapes are counted but their data or weights are absent, and there are no bones, so the
        // vertices pass through unchanged.
        std::memcpy(info.dstVertices, info.srcVertices, srcBytes);
        return;
    }

    {
        ProfilerScope sample(gMeshSkinningSkin, nullptr);
        if (!SkinMeshOptimizedSSE2(info))
        {
            ProfilerScope slow(gMeshSkinningSlowPath, nullptr);
            SkinMesh(info);
        }
    }
    if (blended != nullptr)
        TOVIX_FREE(kMemTempAlloc, blended);
    // The kernels' non-temporal stores are weakly ordered: make them visible
    // before the job reports done.
    _mm_sfence();
}

void InstallDeformSkinnedMeshFunction()
{
    SetDeformSkinnedMeshFunction(&DeformSkinnedMesh);
}
} // namespace MeshSkinning
