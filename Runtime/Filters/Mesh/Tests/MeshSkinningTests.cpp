/*
 * Compares the two ways of skinning a vertex stream, the SSE2 kernels and the generic path, with a
 * double-precision reference, and checks which requests go where. SkinCase builds seeded random
 * vertices, bones and influence records, hands out a request that points into its own buffers, and
 * then checks the output written there. Tests call SkinMeshOptimizedSSE2 or SkinMesh to force one
 * path, or DeformSkinnedMesh to let it choose. Others pin exact bits, place buffers against
 * unreadable pages, or fill destinations with marker values to catch writes outside the requested
 * channels.
 */
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshBlendShape.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Filters/Mesh/MeshSkinningSSE2.h"
#include "Runtime/GraphicsTypes/BoneInfluence.h"
#include "Runtime/GraphicsTypes/SkinMeshInfo.h"
#include "Runtime/Math/Matrix4x4.h"

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <emmintrin.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// A request over one stream; channel flags and the vertex count are the caller's.
SkinMeshInfo Request(int bonesPerVertex, const void* influences, int boneCount, const Matrix4x4f* bones, const void* src, void* dst, int stride)
{
    SkinMeshInfo info;
    info.bonesPerVertex = bonesPerVertex;
    info.influences = influences;
    info.boneCount = boneCount;
    // The request's field is a non-const pointer, so the cast is needed for bones that the tests
    // treat as input only.
    info.boneMatrices = const_cast<Matrix4x4f*>(bones);
    info.srcVertices = src;
    info.dstVertices = dst;
    info.srcStride = info.dstStride = stride;
    return info;
}

// A skinned stream with its bones and influences, random but seeded, and the
// reference result computed in double precision.
struct SkinCase
{
    int bones;           // per vertex
    // Tangents need normals here: the tangent is written at float 6, which is its place only when
    // a normal comes before it.
    bool normals, tangents;
    int vertexCount;
    int stride = 0;
    std::vector<float> src, dst;
    std::vector<uint8_t> influenceStore; // records start 4 bytes in: never 16-aligned
    // Eigen's allocator keeps the matrices on the alignment that SIMD loads want, in contrast to
    // the influence records.
    std::vector<Matrix4x4f, Eigen::aligned_allocator<Matrix4x4f>> boneMatrices;

    // The seed fixes the whole content, so two cases built with equal arguments hold equal input.
    // The tests rely on this to feed two paths the same data.
    SkinCase(int bonesPerVertex, bool n, bool t, int count, unsigned seed) : bones(bonesPerVertex), normals(n), tangents(t), vertexCount(count)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Position, then normal, then tangent with its sign: 12, 24 or 40 bytes in the layouts
        // used here.
        stride = 12 + (n ? 12 : 0) + (t ? 16 : 0);
        const int floats = stride / 4;
        src.resize(size_t(floats * count));
        // Source positions stay within 5 and directions within 1, so -7 is no input value and a
        // float that was never written stands out.
        dst.assign(src.size(), -7.0f);
        for (int v = 0; v < count; ++v)
        {
            float* vertex = &src[size_t(v * floats)];
            for (int k = 0; k < 3; ++k)
                vertex[k] = 5.0f * unit(rng);
            if (n)
            {
                Eigen::Vector3f normal(unit(rng), unit(rng), unit(rng));
                normal = normal.normalized();
                std::memcpy(vertex + 3, normal.data(), 12);
            }
            if (t)
            {
                Eigen::Vector3f tangent(unit(rng), unit(rng), unit(rng));
                tangent = tangent.normalized();
                std::memcpy(vertex + 6, tangent.data(), 12);
                // The sign alternates, so code that mixed up neighbouring vertices or forced one
                // sign would fail.
                vertex[9] = (v % 2) ? -1.0f : 1.0f;
            }
        }
        const int boneCount = 9;
        boneMatrices.resize(boneCount);
        for (Matrix4x4f& m : boneMatrices)
        {
            Eigen::Quaternionf q(unit(rng), unit(rng), unit(rng), unit(rng));
            q.normalize();
            Eigen::Matrix4f e = Eigen::Matrix4f::Identity();
            // A rotation times a uniform scale from 0.5 to 2. Transformed directions therefore
            // change length and match the reference only after renormalising.
            e.block<3, 3>(0, 0) = q.toRotationMatrix() * (0.5f + std::abs(unit(rng)) * 1.5f);
            e.block<3, 1>(0, 3) = Eigen::Vector3f(unit(rng), unit(rng), unit(rng)) * 3.0f;
            std::memcpy(m.m_Data, e.data(), 64); // both column-major
        }
        const size_t record = RecordSize();
        // The extra 4 bytes make room for the shift that Influences applies.
        influenceStore.assign(4 + record * size_t(count), 0);
        for (int v = 0; v < count; ++v)
        {
            uint8_t* r = Influences() + record * size_t(v);
            std::uniform_int_distribution<int> bone(0, boneCount - 1);
            // With one bone a record is just the index. It has no weight, and Blend counts it as
            // 1.
            if (bones == 1)
            {
                const int index = bone(rng);
                std::memcpy(r, &index, 4);
                continue;
            }
            float w[4];
            // Raw weights lie between 0.05 and 1.05, so the sum can't be zero, and dividing by it
            // makes them add up to 1.
            float sum = 0;
            for (int k = 0; k < bones; ++k)
                sum += (w[k] = 0.05f + std::abs(unit(rng)));
            for (int k = 0; k < bones; ++k)
            {
                w[k] /= sum;
                // The same bone may come up twice in one record; its weights then add up.
                const int index = bone(rng);
                // Weights come first, then indices. With two bones the weights are at bytes 0 and
                // 4 and the indices at 8 and 12; with four, the weights fill bytes 0 to 15 and the
                // indices 16 to 31.
                std::memcpy(r + 4 * k, &w[k], 4);
                std::memcpy(r + 4 * bones + 4 * k, &index, 4);
            }
        }
    }

    size_t RecordSize() const { return bones == 1 ? 4 : bones == 2 ? 16 : 32; }
    uint8_t* Influences() { return influenceStore.data() + 4; }

    // The request holds pointers into this object's vectors, so the case has to outlive it and
    // must not resize them in between.
    SkinMeshInfo Info()
    {
        SkinMeshInfo info = Request(bones, Influences(), int(boneMatrices.size()), boneMatrices.data(), src.data(), dst.data(), stride);
                // The offsets are the same for each layout; the flags below say whether the
                // channel is there.
                info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = normals;
        info.skinTangents = tangents;
        info.vertexCount = vertexCount;
        return info;
    }

    // The weighted sum of a vertex's bone matrices, read from the same records the tested code
    // gets. Values are widened to double before they are multiplied, so the reference's own
    // rounding stays far below the tolerances.
    Eigen::Matrix4d Blend(int v)
    {
        const uint8_t* r = Influences() + RecordSize() * size_t(v);
        Eigen::Matrix4d sum = Eigen::Matrix4d::Zero();
        for (int k = 0; k < bones; ++k)
        {
            float w = 1.0f;
            int index;
            if (bones == 1)
                std::memcpy(&index, r, 4);
            else
            {
                std::memcpy(&w, r + 4 * k, 4);
                std::memcpy(&index, r + 4 * bones + 4 * k, 4);
            }
            sum += double(w) * Eigen::Map<const Eigen::Matrix4f>(boneMatrices[size_t(index)].m_Data).cast<double>();
        }
        return sum;
    }

    // Every output vertex against the double-precision reference. Directions
    // are checked to the kernels' 2^-11; the generic path's one Newton step
    // from the bit-trick estimate is good to about 1.75e-3, so it gets 2^-9.
    void ExpectMatchesReference(const char* path, double directionTolerance = std::ldexp(1.0, -11))
    {
        const int floats = stride / 4;
        // A first pass finds the largest expected coordinate of the whole stream, and the position
        // tolerance is relative to that. A coordinate that cancels to nearly zero would fail a
        // bound relative to itself. With an extent of 10, an error of 1e-4 is allowed.
        double extent = 0;
        std::vector<Eigen::Vector3d> positions;
        for (int v = 0; v < vertexCount; ++v)
        {
            const Eigen::Map<const Eigen::Vector3f> p(&src[size_t(v * floats)]);
            positions.push_back((Blend(v) * p.cast<double>().homogeneous()).head<3>());
            extent = std::max(extent, positions.back().cwiseAbs().maxCoeff());
        }
        for (int v = 0; v < vertexCount; ++v)
        {
            SCOPED_TRACE(testing::Message() << path << " vertex " << v);
            const float* out = &dst[size_t(v * floats)];
            const float* in = &src[size_t(v * floats)];
            // The upper 3x3 part leaves out the translation, which directions must not pick up.
            // Normals are expected to follow this plain blended matrix, not its inverse transpose.
            const Eigen::Matrix3d m = Blend(v).block<3, 3>(0, 0);
            EXPECT_LE((Eigen::Map<const Eigen::Vector3f>(out).cast<double>() - positions[size_t(v)]).cwiseAbs().maxCoeff(), 1e-5 * extent);
            if (normals)
            {
                const Eigen::Vector3d want = (m * Eigen::Map<const Eigen::Vector3f>(in + 3).cast<double>()).normalized();
                EXPECT_LE((Eigen::Map<const Eigen::Vector3f>(out + 3).cast<double>() - want).norm(), directionTolerance);
            }
            if (tangents)
            {
                const Eigen::Vector3d want = (m * Eigen::Map<const Eigen::Vector3f>(in + 6).cast<double>()).normalized();
                EXPECT_LE((Eigen::Map<const Eigen::Vector3f>(out + 6).cast<double>() - want).norm(), directionTolerance);
                EXPECT_EQ(std::bit_cast<uint32_t>(in[9]), std::bit_cast<uint32_t>(out[9])) << "handedness bit for bit";
            }
        }
    }
};

struct Layout
{
    int bones;
    bool normals, tangents;
};
// Three bone counts times three channel sets. Tangents without normals are left out: SkinCase
// can't lay them out, and the kernel lookup tested below returns null for them.
const Layout kLayouts[] = {{1, false, false}, {2, false, false}, {4, false, false}, {1, true, false}, {2, true, false},
                           {4, true, false},  {1, true, true},   {2, true, true},   {4, true, true}};

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }


} // namespace

TEST(MeshSkinning, KernelsAndGenericPathMatchTheDoublePrecisionReference)
{
    unsigned seed = 1;
    // The counts run inside the layouts. One vertex is the edge case: the last vertex, which the
    // kernels treat apart, is then the whole stream.
    for (const Layout& l : kLayouts)
        for (int count : {1, 2, 37})
        {
            SCOPED_TRACE(testing::Message() << l.bones << " bones, normals " << l.normals << ", tangents " << l.tangents << ", " << count
                                            << " vertices");
            SkinCase kernel(l.bones, l.normals, l.tangents, count, seed);
            SkinMeshInfo info = kernel.Info();
            ASSERT_TRUE(MeshSkinning::SkinMeshOptimizedSSE2(info)) << "the packed skinned stream is the kernels' layout";
            kernel.ExpectMatchesReference("kernel");

            // The same seed gives the same input in a second object, so the generic path writes to
            // a destination the kernel hasn't touched.
            SkinCase generic(l.bones, l.normals, l.tangents, count, seed);
            SkinMeshInfo slow = generic.Info();
            MeshSkinning::SkinMesh(slow);
            generic.ExpectMatchesReference("generic", std::ldexp(1.0, -9));
            // Each of the 27 combinations gets its own data.
            ++seed;
        }
}

TEST(MeshSkinning, MaskedStoreKernelsWriteWhatThePlainOnesWrite)
{
    // The benchmark's alternative stores: the same bytes, and nothing beyond
    // the channels (a 16-byte masked store would run into the next vertex).
    for (const Layout& l : kLayouts)
    {
        SCOPED_TRACE(testing::Message() << l.bones << " bones, normals " << l.normals << ", tangents " << l.tangents);
        SkinCase plain(l.bones, l.normals, l.tangents, 9, 31), masked(l.bones, l.normals, l.tangents, 9, 31);
        SkinMeshInfo info = plain.Info();
        ASSERT_TRUE(MeshSkinning::SkinMeshOptimizedSSE2(info));
        // The kernel is called directly here, without the wrapper that deals with the last vertex,
        // so the count, bones and strides are passed by hand.
        const SkinSSE2Kernel kernel = GetSkinSSE2MaskedStoreKernel(l.bones, l.normals, l.tangents);
        ASSERT_NE(nullptr, kernel);
        // All but the last vertex, which the kernels may only reach through scratch copies.
        kernel(masked.src.data(), masked.dst.data(), 8, masked.boneMatrices.data(), masked.Influences(), masked.stride, masked.stride);
        // SSE2's masked stores are non-temporal and weakly ordered; the fence puts them before
        // whatever follows.
        _mm_sfence();
        // The floats in eight vertices. At a stride of 40 bytes that is 80, and the 10 after them
        // must keep their marker.
        const size_t eight = size_t(masked.stride / 4) * 8;
        EXPECT_EQ(0, std::memcmp(plain.dst.data(), masked.dst.data(), eight * sizeof(float)));
        for (size_t f = eight; f < masked.dst.size(); ++f)
            EXPECT_EQ(-7.0f, masked.dst[f]) << "the last vertex is untouched";
    }
    // No kernel exists for three bones, nor for tangents without normals, and the lookup says so
    // with null.
    EXPECT_EQ(nullptr, GetSkinSSE2MaskedStoreKernel(3, true, true));
    EXPECT_EQ(nullptr, GetSkinSSE2MaskedStoreKernel(4, false, true));
}

TEST(MeshSkinning, GenericPathBitsArePinned)
{
    // Two vertices, two bones, position, normal and tangent. The bits are the
    // generic path's exact output (its fast inverse square root, the grouping
    // of its sums), the same on every x86-64 processor.
    alignas(16) Matrix4x4f bones[2];
    // The constructor takes its values row by row, with the translation last in each row. Vertex
    // 0's x is 0.8 - 1.2 + 1.5 = 1.1 under the first bone and 1.2 + 0.9 = 2.1 under the second, so
    // the blend is 0.7 * 1.1 + 0.3 * 2.1 = 1.4.
    bones[0] = Matrix4x4f(0.8f, -0.6f, 0.0f, 1.5f, 0.6f, 0.8f, 0.0f, -2.0f, 0.0f, 0.0f, 1.0f, 0.25f, 0, 0, 0, 1);
    bones[1] = Matrix4x4f(1.2f, 0.0f, 0.3f, 0.0f, 0.0f, 0.9f, 0.0f, 3.0f, -0.3f, 0.0f, 1.1f, -1.0f, 0, 0, 0, 1);
    // The second vertex names the bones in reverse order, so code that ignored the indices would
    // give other bits.
    const BoneInfluence2 influences[2] = {{{0.7f, 0.3f}, {0, 1}}, {{0.1f, 0.9f}, {1, 0}}};
    const float src[20] = {1.0f, 2.0f, 3.0f, 0.0f, 0.6f, 0.8f, 1.0f, 0.0f, 0.0f, -1.0f,
                           -4.5f, 0.125f, 7.0f, 0.267f, -0.534f, 0.802f, 0.0f, 0.0f, 1.0f, 1.0f};
    float dst[20] = {};
    SkinMeshInfo info = Request(2, influences, 2, bones, src, dst, 40);
        info.normalOffset = 12;
    info.tangentOffset = 24;
    info.skinNormals = info.skinTangents = true;
    info.vertexCount = 2;
    MeshSkinning::SkinMesh(info);
    // Results are compared as integers: a change in the last bit counts, and so does the sign of a
    // zero, which a float comparison would let pass.
    std::vector<uint32_t> bits;
    for (float f : dst)
        bits.push_back(Bits(f));
    const std::vector<uint32_t> pinned = {
        // vertex 0: position, normal, tangent
        0x3FB33333, 0x3FCA3D72, 0x40380000, 0xBE3BDD42, 0x3F01F080, 0x3F57000D,
        0x3F67B72A, 0x3ED390FA, 0xBDB557B2, 0xBF800000,
        // vertex 1
        0xC0126667, 0xC0750A3E, 0x40EA8F5C, 0x3F083A28, 0xBE92629A, 0x3F4B91B2,
        0x3CF2EA69, 0x00000000, 0x3F7F9148, 0x3F800000};
    EXPECT_EQ(pinned, bits);
}

TEST(MeshSkinning, ZeroLengthNormals)
{
    // A bone that flattens everything: the generic path keeps a zero vector,
    // the kernels divide by zero and give non-numbers.
    alignas(16) Matrix4x4f flat;
    std::memset(flat.m_Data, 0, sizeof(flat.m_Data));
    // Only the bottom right element is set, so the position and the normal both come out as zero.
    flat.m_Data[15] = 1.0f;
    const int index = 0;
    float src[6] = {1, 2, 3, 0, 1, 0};
    for (bool kernel : {false, true})
    {
        // Nines, so that the zeros expected below can only be there if they were written.
        float dst[6] = {9, 9, 9, 9, 9, 9};
        SkinMeshInfo info = Request(1, &index, 1, &flat, src, dst, 24);
                info.normalOffset = 12;
        info.skinNormals = true;
        info.vertexCount = 1;
        if (kernel)
        {
            ASSERT_TRUE(MeshSkinning::SkinMeshOptimizedSSE2(info));
            // A zero vector has an infinite inverse length, and zero times infinity is not a
            // number. Such a value equals nothing, not even itself, so it needs isnan.
            EXPECT_TRUE(std::isnan(dst[3]) && std::isnan(dst[4]) && std::isnan(dst[5]));
        }
        else
        {
            MeshSkinning::SkinMesh(info);
            EXPECT_EQ(0.0f, dst[3]);
            EXPECT_EQ(0.0f, dst[4]);
            EXPECT_EQ(0.0f, dst[5]);
        }
    }
}

TEST(MeshSkinning, StreamsEndingAtAnUnmappedPageAreSkinnedWithoutAFault)
{
    // Source, destination and influences each end exactly where a PROT_NONE
    // page begins: any read or write past the last vertex faults.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    for (const Layout& l : kLayouts)
    {
        SCOPED_TRACE(testing::Message() << l.bones << " bones, normals " << l.normals << ", tangents " << l.tangents);
        SkinCase c(l.bones, l.normals, l.tangents, 25, 77);
        // 25 vertices take at most 1000 bytes and their records at most 800, so each block fits
        // into one page.
        const size_t streamBytes = c.src.size() * 4, recordBytes = c.RecordSize() * 25;
        // Six pages in pairs: 0, 2 and 4 hold the data, and 1, 3 and 5 become the guards.
        uint8_t* region = static_cast<uint8_t*>(mmap(nullptr, 6 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(MAP_FAILED, static_cast<void*>(region));
        for (int guard : {1, 3, 5})
            ASSERT_EQ(0, mprotect(region + size_t(guard) * page, page, PROT_NONE));
        // Each block is placed by its end, so its start falls wherever its size puts it. A stream
        // of 25 * 12 = 300 bytes doesn't begin on a 16-byte boundary, which the code under test
        // has to cope with as well.
        uint8_t* src = region + page - streamBytes;
        uint8_t* dst = region + 3 * page - streamBytes;
        uint8_t* influences = region + 5 * page - recordBytes;
        std::memcpy(src, c.src.data(), streamBytes);
        std::memcpy(influences, c.Influences(), recordBytes);

        // The bones stay in the case; only the three guarded streams are redirected.
        SkinMeshInfo info = c.Info();
        info.srcVertices = src;
        info.dstVertices = dst;
        info.influences = influences;
        MeshSkinning::DeformSkinnedMesh(info);
        // Copied back so that the case can check its own buffer, and done before the region is
        // unmapped.
        std::memcpy(c.dst.data(), dst, streamBytes);
        // Uses the default tolerance, the kernels' one, which is tighter than what the generic
        // path is given above.
        c.ExpectMatchesReference("guarded");
        munmap(region, 6 * page);
    }
}

TEST(MeshSkinning, OnlyTheExactSkinnedLayoutTakesTheKernels)
{
    // A stream with a colour behind the normal (stride 28), or the normal at
    // another offset: the kernels' fixed offsets would write across the other
    // channel, so the generic path serves it and the colour survives.
    struct Case
    {
        const char* what;
        // The bytes that neither position nor normal covers are 24 to 27 in the first case, 12 to
        // 15 in the second and 24 to 31 in the third.
        int stride, normalOffset;
    } cases[] = {{"colour after the normal", 28, 12}, {"normal after a colour", 28, 16}, {"padded vertex", 32, 12}};
    alignas(16) Matrix4x4f move;
    move.SetTranslate(Vector3f(1, 2, 3));
    const int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Source positions are zero, so a skinned position is simply the translation (1, 2, 3).
        // The 0xAB bytes reveal a write to a channel that wasn't asked for.
        std::vector<uint8_t> src(size_t(c.stride) * 3, 0), dst(src.size(), 0xAB);
        for (int v = 0; v < 3; ++v)
        {
            const float normal[3] = {0, 0, 1};
            std::memcpy(&src[size_t(v * c.stride) + size_t(c.normalOffset)], normal, 12);
        }
        const int indices[3] = {index, index, index};
        SkinMeshInfo info = Request(1, indices, 1, &move, src.data(), dst.data(), c.stride);
                info.normalOffset = c.normalOffset;
        info.skinNormals = true;
        info.vertexCount = 3;
        // The kernels must turn the request down by themselves; the call after it must then still
        // do the work on the generic path.
        EXPECT_FALSE(MeshSkinning::SkinMeshOptimizedSSE2(info));
        MeshSkinning::DeformSkinnedMesh(info);
        for (int v = 0; v < 3; ++v)
        {
            const uint8_t* vertex = &dst[size_t(v * c.stride)];
            float p[3], n[3];
            std::memcpy(p, vertex, 12);
            std::memcpy(n, vertex + c.normalOffset, 12);
            EXPECT_EQ(1.0f, p[0]);
            EXPECT_EQ(3.0f, p[2]);
            // The tolerance leaves room for the error of about 1.75e-3 that the single Newton step
            // can have.
            EXPECT_NEAR(1.0f, n[2], 2e-3f) << "renormalised by the generic path";
            for (int b = 0; b < c.stride; ++b)
            {
                if (b >= 12 && (b < c.normalOffset || b >= c.normalOffset + 12))
                {
                    EXPECT_EQ(0xAB, vertex[b]) << "byte " << b << " belongs to another channel";
                }
            }
        }
    }
}

TEST(MeshSkinning, RequestsThatWriteNothing)
{
    alignas(16) Matrix4x4f move;
    move.SetTranslate(Vector3f(1, 0, 0));
    struct Case
    {
        const char* what;
        // Each case departs in one value from a request that could be served: the bone count, the
        // stride or the vertex count.
        int bonesPerVertex, stride, vertexCount;
    } cases[] = {{"three bones per vertex", 3, 12, 4}, {"stride beyond the scratch size", 1, 52, 4}, {"no vertices", 1, 12, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // There is room for four vertices in each case, also in the one that asks for none, so a
        // stray write lands in memory that the comparison sees.
        std::vector<uint8_t> src(size_t(c.stride) * 4, 0), dst(src.size(), 0xCD);
        // Full four-bone records, the largest size, so the buffer is long enough for whichever
        // bone count is asked for.
        std::vector<BoneInfluence> influences(4, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        SkinMeshInfo info = Request(c.bonesPerVertex, influences.data(), 1, &move, src.data(), dst.data(), c.stride);
                info.vertexCount = c.vertexCount;
        MeshSkinning::DeformSkinnedMesh(info);
        EXPECT_EQ(std::vector<uint8_t>(dst.size(), 0xCD), dst);
    }
}

TEST(MeshSkinning, CopiesBlendsAndPartialChannels)
{
    alignas(16) Matrix4x4f twice;
    // An identity matrix, so the changes below come from the weights alone.
    twice.SetIdentity();
    const float src[10] = {1, 2, 3, 0, 0, 1, 1, 0, 0, -1};
    // Both weights refer to bone 0, so the blend is 0.5 times the identity: x goes from 1 to 0.5
    // and z from 3 to 1.5. The directions are halved too, and get back to length 1 only by
    // renormalising.
    const BoneInfluence halves{{0.25f, 0.25f, 0, 0}, {0, 0, 0, 0}};

    // Neither bones nor blend shapes: a byte copy.
    {
        float dst[10] = {};
        SkinMeshInfo info = Request(0, nullptr, 0, nullptr, src, dst, 40);
        info.vertexCount = 1;
        MeshSkinning::DeformSkinnedMesh(info);
        EXPECT_EQ(0, std::memcmp(src, dst, sizeof(dst)));
    }
    // Weights summing to one half shrink the position; directions are renormalised.
    for (bool kernel : {true, false})
    {
        // Zeros, so that the checks can't pass on leftovers from the other path.
        float dst[10] = {};
        SkinMeshInfo info = Request(4, &halves, 1, &twice, src, dst, 40);
                info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = info.skinTangents = true;
        info.vertexCount = 1;
        if (kernel)
        {
            EXPECT_TRUE(MeshSkinning::SkinMeshOptimizedSSE2(info));
        }
        else
            MeshSkinning::SkinMesh(info);
        EXPECT_FLOAT_EQ(0.5f, dst[0]);
        EXPECT_FLOAT_EQ(1.5f, dst[2]);
        EXPECT_NEAR(1.0f, dst[5], 2e-3f);
        EXPECT_NEAR(1.0f, dst[6], 2e-3f);
        EXPECT_EQ(Bits(-1.0f), Bits(dst[9]));
    }
    // Tangents without normals: positions only; the destination's other bytes stay.
    {
        // Sevens mark what has to stay: floats 3 to 9, including the tangent that was asked for,
        // because it isn't skinned without a normal.
        float dst[10] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
        SkinMeshInfo info = Request(4, &halves, 1, &twice, src, dst, 40);
                info.tangentOffset = 24;
        info.skinTangents = true;
        info.vertexCount = 1;
        MeshSkinning::DeformSkinnedMesh(info);
        EXPECT_FLOAT_EQ(0.5f, dst[0]);
        for (int k = 3; k < 10; ++k)
            EXPECT_EQ(7.0f, dst[k]);
    }
    // Blend shapes without bones: the blended stream, unskinned.
    {
        BlendShapeData shapes;
        shapes.shapes.resize(1);
        // One entry that moves x by 2, reached in full at a weight of 100.
        SetBlendShapeVertices({{2, 0, 0}}, {}, {}, shapes.vertices, shapes.shapes[0]);
        shapes.fullWeights = {100.0f};
        shapes.channels.resize(1);
        InitializeChannel("Smile", 0, 1, shapes.channels[0]);
        float dst[10] = {};
        SkinMeshInfo info = Request(0, nullptr, 0, nullptr, src, dst, 40);
        info.vertexCount = 1;
        info.blendShapeCount = 1;
        info.blendShapes = &shapes;
        // The shape count is set before this call and the weight written after it, since the
        // weight array has to exist first. Release comes only once the request has been used.
        info.Allocate();
        // Half of the full weight, so x becomes 1 + 0.5 * 2 = 2.
        info.blendShapeWeights[0] = 50.0f;
        MeshSkinning::DeformSkinnedMesh(info);
        info.Release();
        EXPECT_FLOAT_EQ(2.0f, dst[0]);
        // The shape has no delta for the other nine floats, so they must arrive bit for bit.
        EXPECT_EQ(0, std::memcmp(src + 1, dst + 1, 9 * sizeof(float)));
    }
}
