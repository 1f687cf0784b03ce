// Resources through the client device: vertex buffers, the dynamic VBO,
// render targets, read-backs, timer queries and program deletion reach the
// device alike in every mode, and what is refused is refused with an error.
#include "Runtime/GfxDevice/threaded/Tests/ThreadedDeviceFixture.h"

#include "Runtime/GfxDevice/GfxDeviceSkinning.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Tests/Support/LogMessageCapture.h"

#include <algorithm>
#include <vector>

namespace
{
// Four vertices of one position channel, in one stream of the given mode.
struct Quad
{
    // Byte i is seed + 3i, cut to eight bits, so seed 7 starts 7, 10, 13 and different seeds give
    // different contents. data.buffer points into this same object: the Quad must outlive the use
    // of data, and a copied Quad would still point at the bytes of the first.
    Quad(uint8_t seed)
    {
        for (size_t i = 0; i < sizeof(bytes); ++i)
            bytes[i] = uint8_t(seed + i * 3);
        std::memset(&data, 0, sizeof(data));
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        // Three floats of four bytes make the stride of 12, and four vertices of 12 bytes fill the
        // 48 bytes below.
        data.streams[0].stride = 12;
        data.buffer = bytes;
        data.bufferSize = sizeof(bytes);
        data.vertexCount = 4;
    }
    uint8_t bytes[48];
    VertexBufferData data;
};

class ResourceCommandTest : public ThreadedDeviceTest
{
protected:
    // Buffers, draws, a mapped stream and dynamic chunks on one device.
    std::vector<std::string> RunGeometry(int mode, size_t ringBytes = 0)
    {
        // Returns the device's log of the whole script, so that the same steps can be compared
        // between modes. The steps themselves check nothing; a mode that drops or alters a call
        // shows up in the comparison.
        GfxDevice& d = UseMode(mode, ringBytes);
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        VBO* vbo = d.CreateVBO();
        vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        Quad quad(7);
        vbo->UpdateVertexData(quad.data);
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        vbo->UpdateIndexData(IndexBufferData{indices, 6});
        vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        uint16_t custom[3] = {3, 2, 1};
        vbo->DrawCustomIndexed(channels, custom, 3, kPrimitiveTriangles, 0, 4, 4);
        VertexStreamData mapped = {};
        if (vbo->MapVertexStream(mapped, 0))
        {
            // Changes the first byte from 7 to 99, so the draw after the unmapping works on other
            // vertex data than the two before it.
            mapped.buffer[0] = 99;
            vbo->UnmapVertexStream(0);
        }
        vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 4);

        DynamicVBO& dynamic = d.GetDynamicVBO();
        void* vb = nullptr;
        void* ib = nullptr;
        if (dynamic.GetChunk(1u << kShaderChannelVertex, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vb, &ib))
        {
            // Four vertices of 12 bytes fill 48 bytes, and the six 16-bit indices another 12. Both
            // are written before ReleaseChunk, which ends the writing and states how much was
            // used.
            std::memset(vb, 5, 48);
            std::memcpy(ib, indices, sizeof(indices));
            dynamic.ReleaseChunk(4, 6);
            dynamic.DrawChunk(channels);
            dynamic.DrawChunk(channels); // the last chunk again
        }
        d.DeleteVBO(vbo);
        // With a render thread the log is complete only once the queue has been worked off, so
        // Finish has to stand between the last command and GetCalls.
        Finish();
        return Real().GetCalls();
    }
};

std::string FirstCommandDifference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    {
        const std::string x = i < a.size() ? a[i] : "<none>";
        const std::string y = i < b.size() ? b[i] : "<none>";
        if (x != y)
            return "line " + std::to_string(i) + ": " + x + " | " + y;
    }
    return "";
}
}

TEST_F(ResourceCommandTest, VertexBuffersAndDynamicChunksReachTheDeviceAlikeInEveryMode)
{
    const std::vector<std::string> direct = RunGeometry(0);
    // A floor for the reference log, since two empty logs would compare as equal.
    ASSERT_GT(direct.size(), 8u);
    EXPECT_EQ("", FirstCommandDifference(direct, RunGeometry(1))) << "threaded";
    EXPECT_EQ("", FirstCommandDifference(direct, RunGeometry(2))) << "non-threaded client";

    // A chunk asked with indices and released without any is not drawn.
    UseMode(1);
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    void* vb = nullptr;
    void* ib = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vb, &ib));
    // Six indices were asked for, none are handed back. The draw that follows must then not reach
    // the device, although four vertices were released.
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(ChannelAssigns());
    Finish();
    EXPECT_EQ(0, Real().CountCalls("DynamicVBO.DrawChunk"));
}

namespace
{
// Stands in for the mesh library's kernel: the source vertices, each byte plus one.
void CopySkin(SkinMeshInfo& info)
{
    // The loop covers vertexCount × dstStride bytes on both sides, 4 × 12 = 48 here, so it holds
    // only while the source stride equals the destination stride. A byte of 255 wraps to 0.
    const uint8_t* source = static_cast<const uint8_t*>(info.srcVertices);
    uint8_t* dest = static_cast<uint8_t*>(info.dstVertices);
    for (int i = 0; i < info.vertexCount * info.dstStride; ++i)
        dest[i] = uint8_t(source[i] + 1);
}
}

TEST_F(ResourceCommandTest, SkinnedMeshesReachTheirBuffersAlikeInEveryMode)
{
    // The function is set globally and serves all three modes, so it is taken back after the loop.
    // The check inside the loop is an EXPECT, whose failure does not return early and skip that
    // reset.
    SetDeformSkinnedMeshFunction(CopySkin);
    std::vector<std::string> byMode[3];
    for (int mode : {0, 1, 2})
    {
        GfxDevice& d = UseMode(mode);
        VBO* vbo = d.CreateVBO();
        vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        // The buffer starts from seed 3 and the skinning source from seed 40, so a draw that still
        // saw the old contents would begin with byte 3 instead of 41.
        Quad quad(3);
        vbo->UpdateVertexData(quad.data);
        Quad source(40);
        SkinMeshInfo info;
        info.srcVertices = source.bytes;
        // dstVertices is not set here: the test names the VBO as the target and leaves the
        // destination memory to SkinMesh. The equal strides are what CopySkin needs.
        info.srcStride = info.dstStride = 12;
        info.vertexCount = 4;
        d.BeginSkinning(1);
        EXPECT_TRUE(d.SkinMesh(info, vbo));
        d.EndSkinning();
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        vbo->DrawVBO(channels, 0, 0, kPrimitiveTriangles, 0, 4);
        d.DeleteVBO(vbo);
        Finish();
        byMode[mode] = Real().GetCalls();
    }
    SetDeformSkinnedMeshFunction(nullptr);
    // Rebuilds the expected result apart from the device: seed 40 gives 40, 43, 46, and one added
    // to each gives 41, 44, 47.
    Quad source(40);
    uint8_t skinned[48];
    for (size_t i = 0; i < sizeof(skinned); ++i)
        skinned[i] = uint8_t(source.bytes[i] + 1);
    const std::string drawn = "vertices " + std::to_string(WeightedSum(skinned, sizeof(skinned)));
    // The weighted sum is searched for in the direct log alone. The two comparisons after it carry
    // the finding over to the other modes, which must have logged the same lines.
    EXPECT_NE(byMode[0].end(), std::find_if(byMode[0].begin(), byMode[0].end(), [&](const std::string& line) {
                  return line.find(drawn) != std::string::npos;
              })) << "the draw sees the skinned vertices";
    EXPECT_EQ("", FirstCommandDifference(byMode[0], byMode[1]));
    EXPECT_EQ("", FirstCommandDifference(byMode[0], byMode[2]));
}

TEST_F(ResourceCommandTest, AnIndexUpdateWithoutIndicesSendsACountOfZero)
{
    UseMode(1);
    VBO* vbo = m_Device->CreateVBO();
    // Claims six indices but has no data for them. Were the count sent as 6, the reader would take
    // the bytes of the next command for indices; the marker after it shows that the stream stays
    // in step.
    vbo->UpdateIndexData(IndexBufferData{nullptr, 6});
    m_Device->InsertCustomMarker(77);
    Finish();
    const std::vector<std::string>& calls = Real().GetCalls();
    ASSERT_GE(calls.size(), 3u);
    // Counted from the end, so that entries from creating the buffer do not matter. The update is
    // third from last and the marker second from last; the entry after the marker comes from
    // finishing and is not checked.
    EXPECT_EQ("VBO.UpdateIndexData 0 0", calls[calls.size() - 3]);
    EXPECT_EQ("InsertCustomMarker 77", calls[calls.size() - 2]) << "the next command is read where it was written";
    m_Device->DeleteVBO(vbo);
}

TEST_F(ResourceCommandTest, AVBOsMemorySizeIsTheClientsOwnAtOnce)
{
    UseMode(1);
    ThreadedTestDevice& real = Real();
    // The render thread is held, so nothing of the VBO exists there yet.
    m_Device->InsertCustomMarker(ThreadedTestDevice::kGate);
    VBO* vbo = m_Device->CreateVBO();
    Quad quad(1);
    vbo->UpdateVertexData(quad.data);
    const uint16_t indices[3] = {0, 1, 2};
    vbo->UpdateIndexData(IndexBufferData{indices, 3});
    // Four vertices of 12 bytes and three indices of two bytes: 48 + 6 = 54. Asked while the gate
    // is closed, the size must come from what the client keeps, as the render thread could not
    // answer.
    EXPECT_EQ(48 + 6, vbo->GetRuntimeMemorySize());
    // The gate opens before Finish, which would otherwise wait for the held thread.
    real.OpenGate();
    m_Device->DeleteVBO(vbo);
    Finish();
}

TEST_F(ResourceCommandTest, TooManyRenderTargetsOrComputeEntriesAreRefused)
{
    for (int mode : {1, 2})
    {
        GfxDevice& d = UseMode(mode);
        RenderSurfaceHandle colors[5];
        for (RenderSurfaceHandle& c : colors)
            c = d.CreateRenderColorSurface(TextureID(1), 8, 8, 1, 0, kTexDim2D, RenderTextureFormat(0), 0);
        // Starts after the surfaces have been created, so the expected count of 2 stands for one
        // message from each of the two refused calls.
        LogMessageCapture log;
        Real().ClearCalls();
        d.SetRenderTargets(5, colors, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
        uint32_t sizes[17] = {};
        ConstantBufferHandle buffers[17];
        d.CreateComputeConstantBuffers(17, sizes, buffers);
        Finish();
        EXPECT_EQ(2u, log.Count()) << mode;
        EXPECT_EQ(0, Real().CountCalls("SetRenderTargets")) << mode;
        // A refused creation must leave the caller's handles invalid, so that nobody goes on to
        // use buffers that were not made.
        EXPECT_FALSE(buffers[0].IsValid()) << mode;
        for (RenderSurfaceHandle& c : colors)
            d.DestroyRenderSurface(c);
    }
}

TEST_F(ResourceCommandTest, RenderTargetsAndReadBacksReachTheDeviceAlike)
{
    std::vector<std::string> byMode[3];
    for (int mode : {0, 1, 2})
    {
        GfxDevice& d = UseMode(mode);
        RenderSurfaceHandle color = d.CreateRenderColorSurface(TextureID(3), 64, 32, 1, 0, kTexDim2D, RenderTextureFormat(0), 0);
        RenderSurfaceHandle depth = d.CreateRenderDepthSurface(TextureID(3), 64, 32, 1, kTexDim2D, DepthBufferFormat(2), 0);
        d.SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
        d.SetSurfaceFlags(color, 1, 2);
        // Room for the 2 × 2 pixels read back, at four bytes each.
        uint8_t pixels[16] = {};
        d.CaptureScreenshot(0, 0, 2, 2, pixels);
        // Goes back to the back buffer first, so the two surfaces are no longer the render targets
        // when they are destroyed.
        RenderSurfaceHandle back = d.GetBackBufferColorSurface();
        d.SetRenderTargets(1, &back, d.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
        d.DestroyRenderSurface(color);
        d.DestroyRenderSurface(depth);
        // The caller's handle is cleared by the call itself, before the Finish below, so the
        // second destroy already gets a null handle.
        EXPECT_FALSE(color.IsValid());
        d.DestroyRenderSurface(color); // null: nothing
        Finish();
        byMode[mode] = Real().GetCalls();
    }
    EXPECT_EQ("", FirstCommandDifference(byMode[0], byMode[1]));
    EXPECT_EQ("", FirstCommandDifference(byMode[0], byMode[2]));
}

TEST_F(ResourceCommandTest, ProgramsAreDestroyedOnTheRenderThread)
{
    UseMode(1);
    CreateGpuProgramOutput output;
    GpuProgram* program = m_Device->CreateGpuProgram("!!ARBvp1.0 END", output);
    ASSERT_NE(nullptr, program);
    m_Device->DestroyGpuProgram(program);
    Finish();
    // destroyedOn is read after Finish, when the queued destruction has run; before that it might
    // not have been set yet.
    EXPECT_NE(std::this_thread::get_id(), Real().destroyedOn);
}

TEST_F(ResourceCommandTest, ProgramCreationDuringARecordingGoesToTheMainStream)
{
    UseMode(1);
    ASSERT_TRUE(m_Device->BeginRecording());
    // Gives the list something to replay, and its count later shows that the list was really kept
    // and called.
    m_Device->InsertCustomMarker(5);
    CreateGpuProgramOutput output;
    GpuProgram* program = m_Device->CreateGpuProgram("!!ARBvp1.0 END", output);
    EXPECT_NE(nullptr, program) << "answered while the recording is open";
    GfxDisplayList* list = nullptr;
    // An upload during a recording makes EndRecording refuse the list, but a program creation must
    // not: it went into the main stream, so the recording still holds just the marker.
    EXPECT_TRUE(m_Device->EndRecording(&list)) << "the creation is not part of the list";
    ASSERT_NE(nullptr, list);
    list->Call();
    Finish();
    EXPECT_EQ(2, Real().CountCalls("InsertCustomMarker 5")) << "once as recorded, once called";
    list->Release();
    m_Device->DestroyGpuProgram(program);
    Finish();
}

// The client waits for the answer, so a recording must not swallow the command.
TEST_F(ResourceCommandTest, ShaderParametersDuringARecordingAreMadeOnceAtOnce)
{
    UseMode(1);
    ASSERT_TRUE(m_Device->BeginRecording());
    Client().CreateShaderParameters(nullptr, Tessaline::FogMode(2));
    // There is deliberately no Finish before this check: the count must be 1 as soon as the call
    // returns, although the recording is still open.
    EXPECT_EQ(1, Real().CountCalls("CreateShaderParameters 2")) << "made before the call returned";
    GfxDisplayList* list = nullptr;
    EXPECT_TRUE(m_Device->EndRecording(&list));
    ASSERT_NE(nullptr, list);
    // Had the command been recorded, this call would make the parameters a second time and the
    // count below would be 2.
    list->Call();
    Finish();
    EXPECT_EQ(1, Real().CountCalls("CreateShaderParameters 2")) << "not part of the list";
    list->Release();
}

TEST_F(ResourceCommandTest, TiledGpuWarningsNameTheSurfaceThatWasNotClearedOrDiscarded)
{
    struct Case
    {
        bool tiled;
        bool clearAgain;
        bool profiled; // inside four samples: the three outer ones name the place
        const char* expected; // null: no warning
    } cases[] = {
        {true, false, false, "Tiled GPU perf. warning: RenderTexture color surface  (64x32) was not cleared/discarded, doing <run with profiler for info>"},
        {true, false, true, "Tiled GPU perf. warning: RenderTexture color surface  (64x32) was not cleared/discarded, doing Test.Outer/Test.Middle/Test.Inner"},
        {true, true, false, nullptr},
        {false, false, false, nullptr},
    };
    static ProfilerInformation outer("Test.Outer", kProfilerRender), middle("Test.Middle", kProfilerRender),
        inner("Test.Inner", kProfilerRender), draw("Test.Draw", kProfilerRender);
    for (const Case& c : cases)
    {
        if (c.profiled)
        {
            TovixProfiler::Initialize();
            TovixProfiler::GetPtr()->SetEnabled(true);
            TovixProfiler::StartNewFrame(kProfilerGame);
            // Begun from the outside in, which is the order of the path in the expected text. The
            // innermost sample, Test.Draw, is not part of that path.
            for (const ProfilerInformation* sample : {&outer, &middle, &inner, &draw})
                profiler_begin(sample, nullptr);
        }
        GfxDevice& d = UseMode(1);
        gGraphicsCaps.usesTiledGPU = c.tiled;
        RenderSurfaceHandle color = d.CreateRenderColorSurface(TextureID(3), 64, 32, 1, 0, kTexDim2D, RenderTextureFormat(0), 0);
        RenderSurfaceHandle back = d.GetBackBufferColorSurface();
        const float black[4] = {};
        d.BeginFrameStats();
        // The target is bound and cleared, left for the back buffer, then bound again. The first
        // clear does not count for the second binding, so a tiled GPU warns unless clearAgain
        // clears once more.
        d.SetRenderTargets(1, &color, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
        d.Clear(kGfxClearColor, black, 1.0f, 0);
        d.SetRenderTargets(1, &back, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
        d.SetRenderTargets(1, &color, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
        if (c.clearAgain)
            d.Clear(kGfxClearColor, black, 1.0f, 0);
        // Made after the target switches, so only messages from the draw check and the end of the
        // frame statistics are counted.
        LogMessageCapture log;
        // Announces a draw without making one, which is enough to set off the check of the bound
        // surfaces.
        d.BeforeDrawCall(false);
        d.EndFrameStats();
        if (c.expected)
        {
            EXPECT_EQ(c.expected, log.Last());
        }
        else
        {
            EXPECT_EQ(0u, log.Count());
        }
        d.DestroyRenderSurface(color);
        // The caps are global, so the flag goes back to false before the next case or test.
        gGraphicsCaps.usesTiledGPU = false;
        if (c.profiled)
        {
            // Four ends for the four samples begun above, before the profiler itself is taken
            // down.
            for (int i = 0; i < 4; ++i)
                profiler_end();
            TovixProfiler::Cleanup();
        }
    }
}

TEST_F(ResourceCommandTest, TimerQueriesResolveInMeasureOrder)
{
    UseMode(1);
    GfxTimerQuery* first = m_Device->CreateTimerQuery();
    GfxTimerQuery* second = m_Device->CreateTimerQuery();
    // The device's own queries are made on the render thread, so they can be fetched only after
    // Finish. The indices 0 and 1 follow the order of creation.
    Finish();
    ScriptedTimerQuery* realFirst = Real().TimerQuery(0);
    ScriptedTimerQuery* realSecond = Real().TimerQuery(1);
    ASSERT_TRUE(realFirst && realSecond);
    // A query without a measurement answers 0, not kNotReady: nothing is pending that could be
    // waited for.
    EXPECT_EQ(0u, first->GetElapsed(0)) << "never measured";
    first->Measure();
    second->Measure();
    // Asked at once, the answer is "not ready", not the previous one; the
    // render thread goes on asking until the first query resolves.
    EXPECT_EQ(GfxTimerQuery::kNotReady, first->GetElapsed(0));
    // The later query gets its answer first, on purpose. Results are handed out in the order of
    // measuring, so 20 stays back until the first query has resolved.
    realSecond->answer = 20;
    EXPECT_EQ(GfxTimerQuery::kNotReady, static_cast<ThreadedTimerQuery*>(second)->GetElapsedIfReady()) << "the second waits for the first";
    realFirst->answer = 10;
    // With both answers there, Finish lets the render thread resolve 10 and then 20, so the first
    // query can be read without any wait flag.
    Finish();
    EXPECT_EQ(10u, first->GetElapsed(0));
    EXPECT_EQ(20u, second->GetElapsed(GfxTimerQuery::kWaitForResult | GfxTimerQuery::kWaitClientThread));
    m_Device->DeleteTimerQuery(first);
    m_Device->DeleteTimerQuery(second);
    Finish();
    // Deleting is a queued command too, so the count of live queries is read after Finish.
    EXPECT_EQ(0, Real().liveTimerQueries.load());
}

TEST_F(ResourceCommandTest, AQueryDeletedWhileMeasuredLeavesTheQueue)
{
    UseMode(1);
    GfxTimerQuery* query = m_Device->CreateTimerQuery();
    query->Measure();
    Finish();
    // No answer was scripted for this query, so it is still waiting after Finish. The deletion
    // must take it out of the worker's queue, bringing the count from 1 to 0.
    EXPECT_EQ(1u, Client().GetGfxDeviceWorker()->GetPendingTimerQueryCount());
    m_Device->DeleteTimerQuery(query);
    Finish();
    EXPECT_EQ(0u, Client().GetGfxDeviceWorker()->GetPendingTimerQueryCount());
    EXPECT_EQ(0, Real().liveTimerQueries.load());
    // Polling after the deletion touches no freed record.
    m_Device->BeginTimerQueries();
    Finish();
}
