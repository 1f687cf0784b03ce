/*
 * Drives the base GfxDevice through RecordingGfxDevice, whose backend calls end up as strings that
 * the tests count or compare. Tests that check exact calls empty the log with ClearCalls first, so
 * setup calls don't disturb the counts. Most tests use a device on the stack. The tests of the
 * global device work on process-wide state instead, namely the installed device and the thread
 * that owns it, and must take down what they install before they end.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/VBO.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class TestVBO : public VBO
{
public:
    explicit TestVBO(int bytes) : m_Bytes(bytes) {}
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t) override {}
    void Recreate() override { ++recreated; }
    bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return m_Bytes; }
    bool IsLinked() { return GetListNode().IsInList(); }
    int recreated = 0;

private:
    int m_Bytes;
};
}

TEST(GfxDevice, TextureIDsStartAt11AndAreNeverReused)
{
    RecordingGfxDevice device;
    const TextureID first = device.CreateTextureID();
    EXPECT_EQ(11, first.m_ID);
    // Freeing 11 must not make it available again, so the next ID is 12. Compute buffer IDs run on
    // a counter of their own that starts at 1, untouched by the two texture IDs.
    device.FreeTextureID(first);
    EXPECT_EQ(12, device.CreateTextureID().m_ID);
    EXPECT_EQ(1u, device.CreateComputeBufferID());
    EXPECT_EQ(2u, device.CreateComputeBufferID());
}

TEST(GfxDevice, IDsFromManyThreadsAreDistinct)
{
    RecordingGfxDevice device;
    // One vector per thread, so the device's ID counter is the only thing the threads share and
    // the vectors need no lock.
    std::vector<int> ids[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&device, &ids, t] {
            for (int i = 0; i < 1000; ++i)
                ids[t].push_back(int(device.CreateComputeBufferID()));
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<int> all;
    for (const std::vector<int>& v : ids)
        all.insert(all.end(), v.begin(), v.end());
    // Sorting puts equal IDs next to each other, so adjacent_find reaching the end proves that the
    // 4000 IDs hold no duplicate.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
}

TEST(GfxDevice, InvertProjectionFlipsOnceAndRestores)
{
    RecordingGfxDevice device;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Matrix4x4f proj;
    proj.SetPerspective(60.0f, 1.5f, 0.1f, 100.0f);
    // This element would otherwise be zero, where a sign change can't be seen. With 0.25 the test
    // shows that more than the diagonal of row 1 is negated.
    proj.Get(1, 3) = 0.25f;
    values.SetMatrixParam(kShaderMatProj, proj);
    values.GetWritableVectorParam(kShaderVecProjectionParams).x = 1.0f;

    device.SetInvertProjectionMatrix(true);
    // The repeated call must change nothing: a second negation would cancel the first and leave
    // the projection upright while the flag still says inverted.
    device.SetInvertProjectionMatrix(true);
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
    EXPECT_FLOAT_EQ(-proj.Get(1, 1), values.GetMatrixParam(kShaderMatProj).Get(1, 1));
    EXPECT_FLOAT_EQ(-0.25f, values.GetMatrixParam(kShaderMatProj).Get(1, 3));
    EXPECT_FLOAT_EQ(-1.0f, values.GetVectorParam(kShaderVecProjectionParams).x);

    // Switching off negates the same row again and turns the x of the projection params from -1
    // back to 1, so the caller gets its own matrix back.
    device.SetInvertProjectionMatrix(false);
    EXPECT_TRUE(CompareApproximately(proj, values.GetMatrixParam(kShaderMatProj)));
    EXPECT_FLOAT_EQ(1.0f, values.GetVectorParam(kShaderVecProjectionParams).x);
}

TEST(GfxDevice, BaseBehaviours)
{
    RecordingGfxDevice device;
    device.BeforePluginRender();
    device.AfterPluginRender();
    EXPECT_EQ(2, device.GetInvalidateCount());

    ChannelAssigns channels;
    device.ClearCalls();
    // With or without channels the frame is presented once and nothing else reaches the log, hence
    // two entries in total.
    device.PresentFrame(&channels);
    device.PresentFrame(nullptr);
    EXPECT_EQ(2, device.CountCalls("PresentFrame"));
    EXPECT_EQ(2u, device.GetCalls().size());

    // gGraphicsCaps is shared by the whole process, so the changed limit is undone before other
    // tests can see it.
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    // The limit is inclusive: 4096 passes with a maximum of 4096. One side over it is enough to
    // fail, as 4097 by 16 does.
    EXPECT_TRUE(device.IsRenderTargetConfigValid(4096, 4096, kRTFormatARGB32, kDepthFormat24));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(4097, 16, kRTFormatARGB32, kDepthFormat24));
    gGraphicsCaps = saved;

    device.ClearCalls();
    Matrix4x4f m;
    m.SetIdentity();
    device.SetWorldMatrixAndType(m.GetPtr(), kNonUniformScaleTransform | kOddNegativeScaleTransform);
    // The combined transform type reaches the backend split into two arguments, 2 and 1, in the
    // call that follows the first one.
    ASSERT_EQ(2u, device.GetCalls().size());
    EXPECT_EQ("SetNormalizationBackface 2 1", device.GetCalls()[1]);

    // The inverse scale goes into w, and x, y and z stay zero.
    device.SetInverseScale(0.5f);
    EXPECT_EQ(Vector4f(0, 0, 0, 0.5f), device.GetBuiltinParamValues().GetInstanceVectorParam());

    EXPECT_EQ(GfxSparseTileSize({1, 1}).width, device.CreateSparseTexture(TextureID(3), 64, 64, 4, 1, kTexColorSpaceLinear).width);
    // An ID without a native texture reads as 0. Updating that same ID registers it, after which
    // the native value 42 comes back.
    EXPECT_EQ(0, device.GetNativeTextureID(TextureID(987654)));
    device.UpdateExternalTextureFromNative(TextureID(987654), 42);
    EXPECT_EQ(42, device.GetNativeTextureID(TextureID(987654)));
    EXPECT_EQ(32000, GfxDevice::GetMaxStaticBatchIndices());
    EXPECT_TRUE(device.HasBackBufferStencil());
}

TEST(GfxDevice, LiveVBOList)
{
    // Declared outside the device's scope, so that the buffers can still be inspected after the
    // device is destroyed.
    TestVBO a(100), b(20);
    {
        RecordingGfxDevice device;
        device.OnCreateVBO(&a);
        // Adding a buffer that is already linked must not link it twice. The totals are therefore
        // 2 buffers and 100 + 20 = 120 bytes, and a is recreated once, not twice.
        device.OnCreateVBO(&a);
        device.OnCreateVBO(&b);
        EXPECT_EQ(2, device.GetTotalVBOCount());
        EXPECT_EQ(120, device.GetTotalVBOBytes());
        device.RecreateAllVBOs();
        EXPECT_EQ(1, a.recreated);
        device.OnDeleteVBO(&b);
        EXPECT_EQ(1, device.GetTotalVBOCount());
        EXPECT_FALSE(b.IsLinked());
    }
    // The device unlinks what is left without deleting it.
    EXPECT_FALSE(a.IsLinked());
}

TEST(GfxDevice, StateObjectsAreSetOnlyWhenTheyChange)
{
    RecordingGfxDevice device;
    GfxBlendState blend;
    DeviceBlendState* state = device.CreateBlendState(blend);
    // An equal description gives back the same pointer, which lets SetBlendState find out by
    // comparing pointers whether anything changed.
    EXPECT_EQ(state, device.CreateBlendState(GfxBlendState()));
    device.ClearCalls();
    // Of these four calls two reach the backend: the first one, and the third because the alpha
    // reference went from 0.5 to 0.25. The exact repeat and the null state are dropped.
    device.SetBlendState(state, 0.5f);
    device.SetBlendState(state, 0.5f);
    device.SetBlendState(state, 0.25f);
    device.SetBlendState(nullptr, 0.0f);
    EXPECT_EQ(2, device.CountCalls("SetBlendState"));
    // Invalidating makes the device forget what it last set, so a pair it would otherwise skip is
    // sent again and the count rises to 3.
    device.InvalidateState();
    device.SetBlendState(state, 0.25f);
    EXPECT_EQ(3, device.CountCalls("SetBlendState"));
}

TEST(GfxDevice, ImmediateQuadsCountTwoTrianglesEach)
{
    RecordingGfxDevice device;
    device.BeginFrameStats();
    device.ImmediateBegin(kPrimitiveQuads);
    // Eight vertices make two quads, which count as four triangles in a single draw call.
    for (int i = 0; i < 8; ++i)
        device.ImmediateVertex(float(i), 0, 0);
    device.ImmediateEnd();
    device.EndFrameStats();
    EXPECT_EQ(1, device.GetFrameStats().GetDrawStats().calls);
    EXPECT_EQ(4, device.GetFrameStats().GetDrawStats().tris);

    // The saved copy must outlive the reset: the triangles drop to 0 and return to 4 on restore.
    device.SaveDrawStats();
    device.ResetFrameStats();
    EXPECT_EQ(0, device.GetFrameStats().GetDrawStats().tris);
    device.RestoreDrawStats();
    EXPECT_EQ(4, device.GetFrameStats().GetDrawStats().tris);
}

TEST(GfxDevice, GlobalsAndBuiltinValues)
{
    EXPECT_FALSE(IsGfxDevice());
    // Created on the heap because the globals take it over: nothing here deletes it, and
    // DestroyGfxDevice below ends its life.
    RecordingGfxDevice* device = new RecordingGfxDevice();
    SetGfxDevice(device);
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(device, &GetRealGfxDevice());
    EXPECT_EQ(&device->GetBuiltinParamValues(), &GetBuiltinParamValues());
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());

    TexEnvData data;
    data.textureID = TextureID(33);
    data.mipBias = 0.5f;
    data.modes = kTexDim2D | (kTexGenSphereMap << kTexEnvTexGenShift) | kTexEnvIdentityMatrixBit;
    data.matrix.SetIdentity();
    device->ClearCalls();
    ApplyTexEnvData(1, 2, data);
    // Both calls together record three entries. The two compared below belong to the first call
    // and carry its 1 and 2, the texture ID 33 and the mip bias 0.5.
    ApplyTexEnvData(9, 9, data);
    ASSERT_EQ(3u, device->GetCalls().size());
    EXPECT_EQ("SetTexture 2 1 2 33 2 0.5", device->GetCalls()[0]);
    EXPECT_EQ("SetTextureTransform 1 2 1 1", device->GetCalls()[1]);

    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(nullptr, GetUncheckedRealGfxDevice());
    DestroyGfxDevice(); // nothing to destroy
    DestroyRealGfxDevice();
}

TEST(GfxDevice, RealDeviceOwnershipMovesBetweenThreads)
{
    RecordingGfxDevice* device = new RecordingGfxDevice();
    bool ownerOnWorker = false;
    std::thread worker([&] {
        // Installing the device makes the calling thread its owner, here the worker, so the main
        // thread doesn't own it until it claims it below.
        SetRealGfxDevice(device);
        ownerOnWorker = IsRealGfxDeviceThreadOwner();
    });
    // The join orders the worker's write to ownerOnWorker before the read below, so a plain bool
    // is enough.
    worker.join();
    EXPECT_TRUE(ownerOnWorker);
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    SetRealGfxDeviceThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    DestroyRealGfxDevice();
    // Ownership belongs to the thread, not to the device: it is still held once the device is
    // gone.
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
}

TEST(GfxDevice, DeviceProjectionMatrix)
{
    Matrix4x4f m;
    // Sixteen different values, so that a swapped or wrongly scaled element can't pass unnoticed.
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    Matrix4x4f gl = m;
    // With the OpenGL flag set the matrix must come back as it was, even though the other flag is
    // true.
    CalculateDeviceProjectionMatrix(gl, true, true);
    EXPECT_TRUE(CompareApproximately(m, gl));

    Matrix4x4f d3d = m;
    CalculateDeviceProjectionMatrix(d3d, false, true);
    // Row 1 is negated and row 2 becomes the mean of rows 2 and 3. This moves clip depth from
    // -w..w to 0..w: z = -w gives 0.5 * -w + 0.5 * w = 0, and z = w gives w.
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_FLOAT_EQ(-m.Get(1, c), d3d.Get(1, c));
        EXPECT_FLOAT_EQ(0.5f * m.Get(2, c) + 0.5f * m.Get(3, c), d3d.Get(2, c));
        EXPECT_FLOAT_EQ(m.Get(0, c), d3d.Get(0, c));
    }
}
