// A scripted frame of 2,000 VBO draws with state changes, presented on the
// OpenGL device on EGL: directly, and through the client with the render
// thread. Wall time per frame and the main thread's CPU time per frame.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/Tests/PositionVertexData.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace
{
// The draws fall on a grid of 20 by 20 positions, so 2000 of them cover each position five times.
const int kDrawsPerFrame = 2000;
const float kTriangle[9] = {-0.1f, -0.1f, 0, 0.1f, -0.1f, 0, -0.1f, 0.1f, 0};
const uint16_t kIndices[3] = {0, 1, 2};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Setting the variable comes before the context is asked for, so the driver can see it when it
// starts. The last argument of 0 keeps a value already present in the environment.
bool HaveGL()
{
    // One rasteriser thread, so that the two runs compare the device paths
    // rather than the driver's own threads.
    setenv("LP_NUM_THREADS", "1", 0);
    return GetMasterGraphicsContext().IsValid();
}

// Runs the same script for both benchmarks through the GfxDevice interface; the flags alone choose
// the path, 4 for the real device itself and 1 for the client with its render thread.
void RunFrames(benchmark::State& state, unsigned flags)
{
    if (!HaveGL())
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    SetLogEntryHandler(Quiet);
    // Copied before a device is made, so that the capabilities can be put back at the end and one
    // run does not leave its own to the next.
    const GraphicsCaps savedCaps = gGraphicsCaps;
    SetRealGfxDeviceFactory(CreateRealGfxDevice);
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, flags);
    if (device == nullptr)
    {
        SetLogEntryHandler(nullptr);
        state.SkipWithError("no device");
        return;
    }
    SetGfxDevice(device);
    GfxDevice& d = *device;
    VBO* vbo = d.CreateVBO();
    vbo->UpdateVertexData(PositionVertexData(kTriangle, 3));
    vbo->UpdateIndexData(IndexBufferData{kIndices, 3});
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    GfxDepthState depthStates[2];
    depthStates[1].depthFunc = kFuncAlways;
    const DeviceDepthState* depth[2] = {d.CreateDepthState(depthStates[0]), d.CreateDepthState(depthStates[1])};
    Matrix4x4f world;
    world.SetIdentity();
    for (auto _ : state)
    {
        d.BeginFrame();
        const float black[4] = {0, 0, 0, 1};
        d.Clear(kGfxClearColor | kGfxClearDepth, black, 1, 0);
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            // Spreads the triangles from -1 in steps of 0.1. Draw 45 has column 5 and row 2, so it
            // lands at x = -0.5 and y = -0.8.
            world.Get(0, 3) = float(i % 20) * 0.1f - 1.0f;
            world.Get(1, 3) = float(i / 20 % 20) * 0.1f - 1.0f;
            d.SetWorldMatrix(world.GetPtr());
            const float color[4] = {float(i & 1), 0.5f, 0.25f, 1};
            d.SetColor(color);
            // Switches the depth state on every tenth draw: draw 10 takes entry 1 and draw 20
            // entry 0 again, which makes 200 changes in a frame.
            if (i % 10 == 0)
                d.SetDepthState(depth[(i / 10) & 1]);
            vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
        }
        d.EndFrame();
        d.PresentFrame();
    }
    // Drains the commands before the VBO they draw from is deleted. It stands outside the loop, so
    // this last wait is not timed.
    d.FinishRendering();
    d.DeleteVBO(vbo);
    DestroyGfxDevice();
    SetRealGfxDeviceFactory(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    gGraphicsCaps = savedCaps;
    SetLogEntryHandler(nullptr);
    // Counts draws and not frames, while the reported time per iteration is that of one frame.
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawsPerFrame);
}

void BM_Frame2000Draws_Direct(benchmark::State& state)
{
    RunFrames(state, 4);
}
BENCHMARK(BM_Frame2000Draws_Direct)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Frame2000Draws_Threaded(benchmark::State& state)
{
    RunFrames(state, 1);
}
BENCHMARK(BM_Frame2000Draws_Threaded)->UseRealTime()->Unit(benchmark::kMillisecond);
}
