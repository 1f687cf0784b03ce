// The device's CPU cost over plain GL: the same 1000 small VBO draws on the
// master context's 64 × 64 frame buffer, once through the device (state
// cache, buffers, channels) and once as raw GL calls.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstring>

namespace
{
// One benchmark iteration covers this many draws, so a result in microseconds reads directly as
// nanoseconds per draw: 500 us per iteration is 500 ns each.
const int kDraws = 1000;
const float kTriangle[9] = {-0.1f, -0.1f, 0, 0.1f, -0.1f, 0, -0.1f, 0.1f, 0};
const uint16_t kIndices[3] = {0, 1, 2};

bool QuietLog(LogType, const char*, va_list)
{
    return false;
}

bool SetUpGL()
{
    // -1 means not tried yet, 0 no context, 1 ready. The setup runs once, and both benchmarks
    // share its result.
    static int ready = -1;
    if (ready < 0)
    {
        ready = GetMasterGraphicsContext().IsValid() ? 1 : 0;
        if (ready)
        {
            ActivateMasterContextGL();
            // Loads the extension entry points that the raw benchmark and ARBVBO call through, so
            // it must follow the activation of the context and precede any buffer call.
            InitGLExtensions();
            SetLogEntryHandler(QuietLog);
            gGraphicsCaps.InitGL();
            SetLogEntryHandler(nullptr);
            // With identity matrices the triangle's coordinates are clip coordinates, which puts
            // its corners within 0.1 of the centre.
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
    }
    return ready == 1;
}
} // namespace

static void BM_DrawThroughDevice_1000Draws(benchmark::State& state)
{
    if (!SetUpGL())
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    GfxDeviceGL device;
    // The raw benchmark changes blend, cull and depth state with direct GL calls, so the device
    // must not rely on state remembered from before.
    device.InvalidateState();
    ARBVBO vbo;
    VertexBufferData vertices;
    // Zeroing leaves every other channel and stream empty; only positions in stream 0 are
    // described below.
    memset(&vertices, 0, sizeof(vertices));
    vertices.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    vertices.streams[0].channelMask = 1u << kShaderChannelVertex;
    vertices.streams[0].stride = 12;
    // The field is not const, but UpdateVertexData only passes the pointer on to GL as the source
    // of the upload.
    vertices.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(kTriangle));
    vertices.bufferSize = sizeof(kTriangle);
    vertices.vertexCount = 3;
    vbo.UpdateVertexData(vertices);
    vbo.UpdateIndexData({kIndices, 3});
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    // The state objects are created outside the timed loop, so only setting them is measured.
    const DeviceBlendState* blend = device.CreateBlendState(GfxBlendState());
    const DeviceDepthState* depth = device.CreateDepthState(GfxDepthState());
    const DeviceRasterState* rasterState = device.CreateRasterState(raster);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            // The same three states are set before each draw, so the loop measures what the device
            // spends on repeated, unchanged state.
            device.SetBlendState(blend, 0);
            device.SetDepthState(depth);
            device.SetRasterState(rasterState);
            // Both uploads left their buffers bound, so the binds inside this call find the names
            // already current, while the raw loop issues its binds each time.
            vbo.DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
        }
        // Waits until GL has finished, so that queued work isn't carried over into the next
        // iteration's time.
        glFinish();
    }
}
BENCHMARK(BM_DrawThroughDevice_1000Draws)->Unit(benchmark::kMicrosecond);

static void BM_RawGL_1000Draws(benchmark::State& state)
{
    if (!SetUpGL())
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    GLuint buffers[2];
    TOVIXGL_glGenBuffersARB(2, buffers);
    TOVIXGL_glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[0]);
    TOVIXGL_glBufferDataARB(GL_ARRAY_BUFFER_ARB, sizeof(kTriangle), kTriangle, GL_STATIC_DRAW_ARB);
    TOVIXGL_glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[1]);
    TOVIXGL_glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, sizeof(kIndices), kIndices, GL_STATIC_DRAW_ARB);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            // Binds, pointer and client state are repeated for every draw on purpose of
            // comparison: the loop has no cache that could skip them.
            TOVIXGL_glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[0]);
            TOVIXGL_glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[1]);
            // With an array buffer bound, the null pointer means byte offset 0 in it; 12 is the
            // stride of three floats.
            glVertexPointer(3, GL_FLOAT, 12, nullptr);
            glEnableClientState(GL_VERTEX_ARRAY);
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    TOVIXGL_glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    TOVIXGL_glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    TOVIXGL_glDeleteBuffersARB(2, buffers);
    // The raw binds above went past the names recorded in ARBVBO.cpp. Resetting them matters
    // because GL may reuse the deleted names for buffers made later.
    UnbindVertexBuffersGL();
}
BENCHMARK(BM_RawGL_1000Draws)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
