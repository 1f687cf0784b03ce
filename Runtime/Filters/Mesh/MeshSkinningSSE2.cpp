/*
 * Skins vertices with SSE2: each vertex's bone matrices are blended into one, which then
 * transforms the position and, where asked, the normal and tangent. SkinKernel holds the loop;
 * bone count, channel set and store style are template arguments, so the loop does not test them
 * per vertex. In each pass BlendBones turns one influence record into four matrix columns, the
 * channels are multiplied by them, and InverseLengths brings directions back to unit length. The
 * named kernels near the end are instantiations with plain stores, while SelectKernel picks from a
 * table. No mutable state is shared between calls.
 */
#include "Runtime/Filters/Mesh/MeshSkinningSSE2.h"

#include "Runtime/Math/Matrix4x4.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
// The values double as column numbers of the table in SelectKernel, so both must keep the same
// order.
enum Channels
{
    kPos = 0,
    kPosNormal = 1,
    kPosNormalTan = 2
};

// Bytes per vertex in the influence array: one int index for 1 bone (4), two float weights and two
// indices for 2 bones (8 + 8 = 16), four of each for 4 bones (16 + 16 = 32).
template<int Bones> constexpr int kRecordSize = Bones == 1 ? 4 : Bones == 2 ? 16 : 32;

// Uses memcpy because a record may start at any address. The index is used as it stands, so
// records must name bones inside the matrix array.
inline int LoadIndex(const uint8_t* record, int byteOffset)
{
    int index;
    std::memcpy(&index, record + byteOffset, sizeof(index));
    return index;
}

// A blended matrix by columns: c0 to c2 carry rotation and scale, c3 the translation. The fourth
// lanes are carried along, then dropped or overwritten at the stores.
struct Columns
{
    __m128 c0, c1, c2, c3;
};

// The shuffle needs its lane choice as a compile-time constant, hence a switch over literals.
inline __m128 SplatWeight(__m128 weights, int k)
{
    switch (k)
    {
        case 0: return _mm_shuffle_ps(weights, weights, _MM_SHUFFLE(0, 0, 0, 0));
        case 1: return _mm_shuffle_ps(weights, weights, _MM_SHUFFLE(1, 1, 1, 1));
        case 2: return _mm_shuffle_ps(weights, weights, _MM_SHUFFLE(2, 2, 2, 2));
        default: return _mm_shuffle_ps(weights, weights, _MM_SHUFFLE(3, 3, 3, 3));
    }
}

// Adds bone k's matrix, weighted, to the blend. Written out per bone and
// column (no arrays) so that the blend stays in registers.
template<int K> inline void AddWeightedBone(Columns& c, const Matrix4x4f* bones, const uint8_t* record, __m128 weights, int indexOffset)
{
    // Indices follow the weights, 4 bytes each: with 4 bones, bone 2 is read at 16 + 4 * 2 = byte
    // 24.
    const float* m = bones[LoadIndex(record, indexOffset + 4 * K)].m_Data;
    const __m128 w = SplatWeight(weights, K);
    // Bone 0 assigns and the others add, so K = 0 must run first: BlendBones passes in
    // uninitialised columns.
    if constexpr (K == 0)
    {
        c.c0 = _mm_mul_ps(w, _mm_load_ps(m));
        c.c1 = _mm_mul_ps(w, _mm_load_ps(m + 4));
        c.c2 = _mm_mul_ps(w, _mm_load_ps(m + 8));
        c.c3 = _mm_mul_ps(w, _mm_load_ps(m + 12));
    }
    else
    {
        c.c0 = _mm_add_ps(c.c0, _mm_mul_ps(w, _mm_load_ps(m)));
        c.c1 = _mm_add_ps(c.c1, _mm_mul_ps(w, _mm_load_ps(m + 4)));
        c.c2 = _mm_add_ps(c.c2, _mm_mul_ps(w, _mm_load_ps(m + 8)));
        c.c3 = _mm_add_ps(c.c3, _mm_mul_ps(w, _mm_load_ps(m + 12)));
    }
}

// Only the matrices use aligned loads; the record is read byte-wise unaligned.
// The palette is small and stays in the first-level cache: no prefetch.
template<int Bones> inline Columns BlendBones(const Matrix4x4f* bones, const uint8_t* record)
{
    // A single bone has no stored weight; its matrix is used whole.
    if constexpr (Bones == 1)
    {
        const float* m = bones[LoadIndex(record, 0)].m_Data;
        return {_mm_load_ps(m), _mm_load_ps(m + 4), _mm_load_ps(m + 8), _mm_load_ps(m + 12)};
    }
    else
    {
        // With 2 bones this load covers the whole record, and lanes 2 and 3 hold index bits that
        // are not used as weights. Weights are not normalised here: 0.75 and 0.25 on bones
        // translated by 4 and 8 give 0.75 * 4 + 0.25 * 8 = 5, but a sum below 1 would pull the
        // vertex towards the origin.
        const __m128 weights = _mm_loadu_ps(reinterpret_cast<const float*>(record));
        constexpr int indexOffset = Bones == 2 ? 8 : 16;
        Columns c;
        AddWeightedBone<0>(c, bones, record, weights, indexOffset);
        AddWeightedBone<1>(c, bones, record, weights, indexOffset);
        if constexpr (Bones == 4)
        {
            AddWeightedBone<2>(c, bones, record, weights, indexOffset);
            AddWeightedBone<3>(c, bones, record, weights, indexOffset);
        }
        return c;
    }
}

// Lane 3 is never asked for: after a 16-byte load it holds the next float in the stream or the
// tangent's w.
inline __m128 Splat(__m128 v, int lane)
{
    switch (lane)
    {
        case 0: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
        case 1: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
        default: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    }
}

// Rotation and scale only: normals and tangents carry no translation.
inline __m128 TransformDirection(const Columns& m, __m128 v)
{
    return _mm_add_ps(_mm_mul_ps(m.c0, Splat(v, 0)), _mm_add_ps(_mm_mul_ps(m.c1, Splat(v, 1)), _mm_mul_ps(m.c2, Splat(v, 2))));
}

// Exactly 12 bytes; the fourth float of the destination is not touched.
template<bool Masked> inline void Store3(uint8_t* dst, __m128 v)
{
    if constexpr (Masked)
    {
        // _mm_set_epi32 takes the highest lane first, so the 0 switches off the last four bytes.
        const __m128i mask = _mm_set_epi32(0, -1, -1, -1);
        _mm_maskmoveu_si128(_mm_castps_si128(v), mask, reinterpret_cast<char*>(dst));
    }
    else
    {
        // Stores x and y as 8 bytes, then z, moved down from lane 2, as 4 more.
        _mm_storel_pi(reinterpret_cast<__m64*>(dst), v);
        _mm_store_ss(reinterpret_cast<float*>(dst + 8), _mm_movehl_ps(v, v));
    }
}

// 1 / |v| for two vectors at once, by a correctly rounded square root and
// division: a reciprocal estimate would give other bits on other processors.
// A zero length gives an infinite factor (non-numbers out), as documented.
inline __m128 InverseLengths(__m128 a, __m128 b)
{
    const __m128 aa = _mm_mul_ps(a, a);
    const __m128 bb = _mm_mul_ps(b, b);
    const __m128 lo = _mm_unpacklo_ps(aa, bb); // ax² bx² ay² by²
    const __m128 hi = _mm_unpackhi_ps(aa, bb); // az² bz² ..
    // Lanes 0 and 1 become the squared lengths of a and b. For a = (3, 0, 4), lane 0 is 9 + 0 + 16
    // = 25 and the factor 1 / 5 = 0.2. Lanes 2 and 3 hold no usable result.
    const __m128 sum = _mm_add_ps(_mm_add_ps(lo, _mm_movehl_ps(lo, lo)), hi);
    return _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(sum));
}

// Record, source and destination advance in step, one vertex per pass. Source and destination must
// not overlap: with tangents, the plain position store covers destination bytes 12 to 15 before
// the normal is loaded from the source.
template<int Bones, int Set, bool Masked>
void SkinKernel(const void* srcVoid, void* dstVoid, int count, const Matrix4x4f* bones, const void* influences, int srcStride,
                int dstStride)
{
    const uint8_t* src = static_cast<const uint8_t*>(srcVoid);
    uint8_t* dst = static_cast<uint8_t*>(dstVoid);
    const uint8_t* record = static_cast<const uint8_t*>(influences);
    const __m128 xyzMask = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 wMask = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));

    _mm_prefetch(reinterpret_cast<const char*>(record), _MM_HINT_NTA);
    _mm_prefetch(reinterpret_cast<const char*>(src), _MM_HINT_NTA);
    _mm_prefetch(reinterpret_cast<const char*>(src + 32), _MM_HINT_NTA);
    // The body runs before count is tested, so a count of 0 would still process one vertex.
    do
    {
        // Near the end this points past the stream, which is allowed because a prefetch does not
        // fault.
        _mm_prefetch(reinterpret_cast<const char*>(src + 64), _MM_HINT_NTA);
        const Columns m = BlendBones<Bones>(bones, record);

        const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(src));
        // Adding c3 unscaled treats the point's w as 1; the fourth float loaded into p takes no
        // part.
        const __m128 position = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c0, Splat(p, 0)), m.c3),
                                           _mm_add_ps(_mm_mul_ps(m.c1, Splat(p, 1)), _mm_mul_ps(m.c2, Splat(p, 2))));
        // With normal and tangent after it, the position's fourth float lands
        // on the normal, which is written next.
        if constexpr (Set == kPosNormalTan && !Masked)
            _mm_storeu_ps(reinterpret_cast<float*>(dst), position);
        else
            Store3<Masked>(dst, position);

        if constexpr (Set != kPos)
        {
            const __m128 n = TransformDirection(m, _mm_loadu_ps(reinterpret_cast<const float*>(src + 12)));
            if constexpr (Set == kPosNormalTan)
            {
                const __m128 sourceTangent = _mm_loadu_ps(reinterpret_cast<const float*>(src + 24));
                const __m128 t = TransformDirection(m, sourceTangent);
                // One square root and one division serve both vectors: lane 0 is the normal's
                // factor, lane 1 the tangent's.
                const __m128 inverse = InverseLengths(n, t);
                // The normal's fourth float lands on the tangent, written next.
                if constexpr (Masked)
                    Store3<Masked>(dst + 12, _mm_mul_ps(n, Splat(inverse, 0)));
                else
                    _mm_storeu_ps(reinterpret_cast<float*>(dst + 12), _mm_mul_ps(n, Splat(inverse, 0)));
                const __m128 scaled = _mm_mul_ps(t, Splat(inverse, 1));
                // The handedness sign in w passes through bit for bit.
                const __m128 tangent = _mm_or_ps(_mm_and_ps(scaled, xyzMask), _mm_and_ps(sourceTangent, wMask));
                // Must come after the normal's store, whose fourth float falls on the tangent's x
                // when plain stores are used.
                _mm_storeu_ps(reinterpret_cast<float*>(dst + 24), tangent);
            }
            else
            {
                const __m128 inverse = InverseLengths(n, n);
                Store3<Masked>(dst + 12, _mm_mul_ps(n, Splat(inverse, 0)));
            }
        }

        record += kRecordSize<Bones>;
        src += srcStride;
        dst += dstStride;
    } while (--count > 0);
}

// Measured (bench_skinning): masked non-temporal stores of three floats run
// several times slower than two plain stores, so the kernels use plain ones.
constexpr bool kMaskedStores = false;

template<bool Masked> SkinSSE2Kernel SelectKernel(int bonesPerVertex, bool normals, bool tangents)
{
    // Tangents without normals map to kPos here and are refused below instead of being silently
    // dropped.
    const int set = normals ? (tangents ? kPosNormalTan : kPosNormal) : kPos;
    static const SkinSSE2Kernel table[3][3] = {
        {&SkinKernel<1, kPos, Masked>, &SkinKernel<1, kPosNormal, Masked>, &SkinKernel<1, kPosNormalTan, Masked>},
        {&SkinKernel<2, kPos, Masked>, &SkinKernel<2, kPosNormal, Masked>, &SkinKernel<2, kPosNormalTan, Masked>},
        {&SkinKernel<4, kPos, Masked>, &SkinKernel<4, kPosNormal, Masked>, &SkinKernel<4, kPosNormalTan, Masked>}};
    // The -1 for an unsupported bone count must be caught before the table is indexed. 4 bones
    // with normals only give row 2, column 1.
    const int row = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    if (row < 0 || (tangents && !normals))
        return nullptr;
    return table[row][set];
}
} // namespace

// The matrix parameter is named boneMatrices because the preprocessor would replace the name bones
// with the macro's argument.
#define TOVIX_SKIN_KERNEL(name, bones, set)                                                                                                \
    void name(const void* src, void* dst, int count, const Matrix4x4f* boneMatrices, const void* influences, int srcStride, int dstStride) \
    {                                                                                                                                      \
        SkinKernel<bones, set, kMaskedStores>(src, dst, count, boneMatrices, influences, srcStride, dstStride);                           \
    }

TOVIX_SKIN_KERNEL(SkinSSE2_1Bone_Pos, 1, kPos)
TOVIX_SKIN_KERNEL(SkinSSE2_2Bones_Pos, 2, kPos)
TOVIX_SKIN_KERNEL(SkinSSE2_4Bones_Pos, 4, kPos)
TOVIX_SKIN_KERNEL(SkinSSE2_1Bone_PosNormal, 1, kPosNormal)
TOVIX_SKIN_KERNEL(SkinSSE2_2Bones_PosNormal, 2, kPosNormal)
TOVIX_SKIN_KERNEL(SkinSSE2_4Bones_PosNormal, 4, kPosNormal)
TOVIX_SKIN_KERNEL(SkinSSE2_1Bone_PosNormalTan, 1, kPosNormalTan)
TOVIX_SKIN_KERNEL(SkinSSE2_2Bones_PosNormalTan, 2, kPosNormalTan)
TOVIX_SKIN_KERNEL(SkinSSE2_4Bones_PosNormalTan, 4, kPosNormalTan)

#undef TOVIX_SKIN_KERNEL

SkinSSE2Kernel GetSkinSSE2MaskedStoreKernel(int bonesPerVertex, bool normals, bool tangents)
{
    return SelectKernel<true>(bonesPerVertex, normals, tangents);
}
