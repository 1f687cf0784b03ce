// What showing a frame in the window costs over batch mode: the same cleared
// 1280 × 800 frame, presented once into the player's window (a swap) and once
// into a context's own frame buffer (batch mode's flush, nothing on screen).
// The window needs a display: run under scripts/with-xvfb.sh. With one, both run
// on the window connection's EGL display (the display is chosen once per
// process); batch mode proper uses the surfaceless one, with the same driver.
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/LinuxPlayer/Window/WindowSystem.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"

#include <benchmark/benchmark.h>

namespace
{
const int kWidth = 1280;
const int kHeight = 800;

// The same scene for both: a clear whose colour changes every frame, then the present.
void RunFrames(benchmark::State& state)
{
    float shade = 0;
    for (auto _ : state)
    {
        glClearColor(shade, 0.25f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        PresentContextGL(GetMainGraphicsContext());
        shade = shade > 0.9f ? 0 : shade + 0.1f;
    }
    glFinish();
}
} // namespace

static void BM_WindowedFrame_1280x800(benchmark::State& state)
{
    if (!InitializeWindowSystem())
    {
        state.SkipWithError("no window system (DISPLAY unset or the x11 driver fails)");
        return;
    }
    if (!GetMasterGraphicsContext().IsValid())
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    ScreenManagerLinuxStandalone screen;
    if (!screen.SetResolutionImmediate(kWidth, kHeight, false, 0))
    {
        state.SkipWithError("the window's mode could not be set");
        return;
    }
    SetSyncToVBL(GetMainGraphicsContext(), 0);
    RunFrames(state);
    DestroyMainContextGL();
}
BENCHMARK(BM_WindowedFrame_1280x800)->Unit(benchmark::kMicrosecond);

static void BM_BatchFrame_1280x800(benchmark::State& state)
{
    if (!GetMasterGraphicsContext().IsValid())
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    int antiAlias = 0;
    GraphicsContextHandle context = MakeNewContext(kWidth, kHeight, 0, true, false, kDepthFormat24, &antiAlias, true);
    if (!context.IsValid())
    {
        state.SkipWithError("no context");
        return;
    }
    SetMainGraphicsContext(context);
    ActivateGraphicsContext(context, true, 0);
    RunFrames(state);
    DestroyMainContextGL();
}
BENCHMARK(BM_BatchFrame_1280x800)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
