/*
 * Checks that a skinning pass run through the device writes the same bytes as a direct call of the
 * blend kernel, and that the memory each request takes is given back. Seeded meshes are built
 * twice: one copy is blended on the spot as the reference, the other goes through BeginSkinning,
 * SkinMesh and EndSkinning. Outputs are read after EndSkinning. The fixture installs the kernel
 * for the device, so both paths share the same arithmetic.
 */
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSkinning.h"
#include "Runtime/GfxDevice/Tests/BatchTestSupport.h"
#include "Runtime/GraphicsTypes/BoneInfluence.h"
#include "Runtime/GraphicsTypes/SkinMeshInfo.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// A small linear-blend kernel standing in for the mesh library's: positions
// blended over four bones, vertices of 12-byte positions.
void BlendPositions(SkinMeshInfo& info)
{
    for (int v = 0; v < info.vertexCount; ++v)
    {
        // Strides are in bytes, so the step is taken on a byte pointer before the cast back to
        // Vector3f.
        const Vector3f& in = *reinterpret_cast<const Vector3f*>(static_cast<const uint8_t*>(info.srcVertices) + v * info.srcStride);
        const BoneInfluence& b = static_cast<const BoneInfluence*>(info.influences)[v];
        Vector3f out(0, 0, 0);
        for (int k = 0; k < info.bonesPerVertex; ++k)
            out += info.boneMatrices[b.boneIndex[k]].MultiplyPoint3(in) * b.weight[k];
        memcpy(static_cast<uint8_t*>(info.dstVertices) + v * info.dstStride, &out, sizeof(out));
    }
}

// Read before and after a pass: an equal count means the blocks taken by Info() were released.
size_t SkinningBytes()
{
    return GetMemoryManager().GetAllocatedMemory(kMemSkinning);
}

struct SkinnedMesh
{
    std::vector<Vector3f> vertices;
    std::vector<BoneInfluence> influences;
    std::vector<Matrix4x4f> pose;
    std::vector<Vector3f> output;

    // The returned info points into this mesh's vectors, so they must not be resized while a
    // request is pending. Each call also allocates its own matrix block, which the caller must
    // Release or hand to SkinMesh.
    SkinMeshInfo Info()
    {
        SkinMeshInfo info;
        info.srcVertices = vertices.data();
        info.dstVertices = output.data();
        info.srcStride = info.dstStride = sizeof(Vector3f);
        info.vertexCount = int(vertices.size());
        info.bonesPerVertex = 4;
        info.influences = influences.data();
        info.boneCount = int(pose.size());
        info.Allocate();
        std::copy(pose.begin(), pose.end(), info.boneMatrices);
        return info;
    }
};

// Deterministic: the same seed and count give the same mesh, which lets a test build a reference
// copy instead of sharing buffers.
SkinnedMesh MakeMesh(int seed, int vertexCount)
{
    SkinnedMesh m;
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 fit a float exactly, giving 0 up to but not including 1.
        return float(state >> 8) / float(1 << 24);
    };
    for (int b = 0; b < 8; ++b)
    {
        Matrix4x4f pose;
        // The fixed w of 1 keeps the quaternion's length above zero for Normalize.
        pose.SetTR(Vector3f(next(), next(), next()), Normalize(Quaternionf(next(), next(), next(), 1.0f)));
        m.pose.push_back(pose);
    }
    for (int v = 0; v < vertexCount; ++v)
    {
        m.vertices.emplace_back(next() * 4 - 2, next() * 4 - 2, next() * 4 - 2);
        BoneInfluence b;
        const float w0 = next() * 0.5f, w1 = next() * 0.3f, w2 = 0.1f;
        // The fourth weight takes the remainder, so the sum is 1 up to rounding; with w0 below 0.5
        // and w1 below 0.3 it stays near 0.1 or more. Vertex 1 uses bones 1, 4, 6, 7; vertex 4
        // uses 4, 7, 1, 4, so a repeated bone is covered too.
        b = {{w0, w1, w2, 1.0f - w0 - w1 - w2}, {v % 8, (v + 3) % 8, (v + 5) % 8, (v * 7) % 8}};
        m.influences.push_back(b);
    }
    // Sized up front because the kernel writes through a raw pointer.
    m.output.assign(size_t(vertexCount), Vector3f(0, 0, 0));
    return m;
}

class SkinningPassTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetDeformSkinnedMeshFunction(BlendPositions);
    }
    // The kernel is global state, so it is cleared for whatever test runs next.
    void TearDown() override { SetDeformSkinnedMeshFunction(nullptr); }
};
} // namespace

TEST_F(SkinningPassTest, JobsGiveTheSingleThreadedResult)
{
    // With workers and without (every job then runs inside SkinMesh).
    for (bool withWorkers : {true, false})
    {
        SCOPED_TRACE(withWorkers ? "job workers" : "no scheduler");
        if (withWorkers)
            CreateJobScheduler();
        const int kMeshes = 24;
        std::vector<SkinnedMesh> meshes, reference;
        for (int i = 0; i < kMeshes; ++i)
        {
            meshes.push_back(MakeMesh(i, 300 + i * 17));
            reference.push_back(MakeMesh(i, 300 + i * 17));
            SkinMeshInfo info = reference.back().Info();
            BlendPositions(info);
            info.Release();
        }
        // Every third mesh skins into a mapped vertex buffer instead of its own memory.
        std::vector<std::unique_ptr<CapturingVBO>> vbos;
        BatchTestDevice device;
        // Taken after the reference infos are released, so the count covers the device's requests
        // alone.
        const size_t before = SkinningBytes();
        device.BeginSkinning(kMeshes);
        for (int i = 0; i < kMeshes; ++i)
        {
            VBO* target = nullptr;
            if (i % 3 == 0)
            {
                vbos.emplace_back(new CapturingVBO());
                vbos.back()->mapped.assign(meshes[size_t(i)].output.size() * sizeof(Vector3f), 0);
                target = vbos.back().get();
            }
            EXPECT_TRUE(device.SkinMesh(meshes[size_t(i)].Info(), target));
        }
        device.EndSkinning();
        EXPECT_EQ(before, SkinningBytes()) << "every request's block released";
        // v counts the buffers, not the meshes: meshes 0, 3 and 6 read buffers 0, 1 and 2.
        for (int i = 0, v = 0; i < kMeshes; ++i)
        {
            const std::vector<Vector3f>& expected = reference[size_t(i)].output;
            const void* written = i % 3 == 0 ? static_cast<const void*>(vbos[size_t(v++)]->mapped.data()) : meshes[size_t(i)].output.data();
            EXPECT_EQ(0, memcmp(expected.data(), written, expected.size() * sizeof(Vector3f))) << "mesh " << i;
        }
        for (const std::unique_ptr<CapturingVBO>& vbo : vbos)
        {
            EXPECT_EQ(1, vbo->mapCount);
            EXPECT_EQ(1, vbo->unmapCount);
        }
        if (withWorkers)
            DestroyJobScheduler();
    }
}

TEST_F(SkinningPassTest, UnmappableBufferOrFullPassReleasesTheInfo)
{
    LogMessageCapture log;
    BatchTestDevice device;
    SkinnedMesh mesh = MakeMesh(1, 10);
    const size_t before = SkinningBytes();
    CapturingVBO vbo;
    vbo.failMap = true;
    device.BeginSkinning(1);
    EXPECT_FALSE(device.SkinMesh(mesh.Info(), &vbo));
    // Checked before EndSkinning: the refused request must free its block at once.
    EXPECT_EQ(before, SkinningBytes());
    EXPECT_TRUE(log.Empty()) << "a lost buffer is no error";
    // Succeeds although one mesh was announced, so the failed map above did not use up the place.
    EXPECT_TRUE(device.SkinMesh(mesh.Info(), nullptr));
    EXPECT_FALSE(device.SkinMesh(mesh.Info(), nullptr)) << "more meshes than announced";
    EXPECT_TRUE(log.Contains("more meshes than BeginSkinning announced"));
    device.EndSkinning();
    EXPECT_EQ(before, SkinningBytes());
    // A map that failed must not be paired with an unmap.
    EXPECT_EQ(0, vbo.unmapCount);
}
