// A runtime shader pass applied through the GL device against the same work
// as plain GL: one GLSL program reading four uniforms, with blend, depth and
// raster state, before each of 1000 small draws on the master context's
// 64 × 64 frame buffer.
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Runtime/Benchmarks/BenchmarkShaderText.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ParseShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace
{
using namespace benchshader;
const int kDraws = 1000;
// With identity matrices these are clip coordinates: legs of 0.2 out of 2 cover about 6 of 64
// pixels, which keeps the fill cost small.
const float kTriangle[9] = {-0.1f, -0.1f, 0, 0.1f, -0.1f, 0, -0.1f, 0.1f, 0};

bool QuietLog(LogType, const char*, va_list)
{
    return false;
}

// The device of the whole run, made current with the library started; null without GL.
GfxDeviceGL* SetUpDevice()
{
    // -1 is not tried yet, 0 failed, 1 ready. Setting 0 before the attempt means a failure is
    // remembered, and later benchmarks skip without trying again.
    static int ready = -1;
    static GfxDeviceGL* device = nullptr;
    if (ready < 0)
    {
        ready = 0;
        if (GetMasterGraphicsContext().IsValid())
        {
            // The handler is in place only while the device is created; null takes it out again
            // whether or not creation succeeded.
            SetLogEntryHandler(QuietLog);
            device = CreateGLGfxDevice();
            SetLogEntryHandler(nullptr);
            if (device != nullptr)
            {
                SetGfxDevice(device);
                Tessaline::InitTessaline();
                const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                device->SetProjectionMatrix(identity);
                device->SetViewMatrix(identity);
                device->SetWorldMatrix(identity);
                ready = 1;
            }
        }
    }
    return ready == 1 ? device : nullptr;
}

void DrawTriangle()
{
    // The stride of 12 bytes is three packed floats, read straight from kTriangle.
    glVertexPointer(3, GL_FLOAT, 12, kTriangle);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

GLhandleARB CompileStage(const char* define)
{
    // Both stages share one source; the define put in front selects its VERTEX or FRAGMENT half
    // and must match the shader type chosen below.
    const std::string source = std::string("#define ") + define + "\n" + kProgramText;
    const GLcharARB* text = source.c_str();
    GLhandleARB shader = TOVIXGL_glCreateShaderObjectARB(std::strcmp(define, "VERTEX") == 0 ? GL_VERTEX_SHADER_ARB : GL_FRAGMENT_SHADER_ARB);
    TOVIXGL_glShaderSourceARB(shader, 1, &text, nullptr);
    TOVIXGL_glCompileShaderARB(shader);
    return shader;
}
} // namespace

// Parsing, property setup and pass lookup stay outside the timed loop, so an iteration measures
// 1000 rounds of applying the pass, preparing the device and drawing.
static void BM_ApplyPass_GLSL(benchmark::State& state)
{
    GfxDeviceGL* device = SetUpDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    const std::string text = ShaderText();
    ShaderErrors errors;
    Tessaline::ParserShader* tree = nullptr;
    Tessaline::IntShader* shader =
        Tessaline::ParseShader(text.c_str(), text.size(), nullptr, true, &tree, errors, kGfxRendererOpenGL, nullptr);
    // The parse tree comes back separately from the shader and is deleted here, also when no
    // shader was built.
    delete tree;
    if (shader == nullptr)
    {
        state.SkipWithError("the benchmark shader did not build");
        return;
    }
    Tessaline::PropertySheet* sheet = shader->MakeProperties();
    for (int i = 0; i < 4; ++i)
    {
        Tessaline::FastPropertyName name;
        name.Init(kUniformNames[i]);
        sheet->SetVector(name, kUniformValues[i]);
    }
    Tessaline::Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            // Applied before every draw though nothing changes between draws, as the raw GL loop
            // also sets its full state each time.
            pass.ApplyPass(0, sheet, nullptr);
            device->BeforeDrawCall(false);
            DrawTriangle();
        }
        // Waits for the queued GL work, so that its cost falls inside the iteration that issued
        // it.
        glFinish();
    }
    sheet->Release();
    // Cleanup runs through the subshaders, which the destructor deletes, so it has to come before
    // the delete.
    shader->MainThreadCleanup();
    delete shader;
    device->InvalidateState();
}
BENCHMARK(BM_ApplyPass_GLSL)->Unit(benchmark::kMicrosecond);

static void BM_RawGL_SamePassState(benchmark::State& state)
{
    GfxDeviceGL* device = SetUpDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    const GLhandleARB vertex = CompileStage("VERTEX");
    const GLhandleARB fragment = CompileStage("FRAGMENT");
    const GLhandleARB program = TOVIXGL_glCreateProgramObjectARB();
    TOVIXGL_glAttachObjectARB(program, vertex);
    TOVIXGL_glAttachObjectARB(program, fragment);
    TOVIXGL_glLinkProgramARB(program);
    GLint locations[4];
    // Uniform locations exist only once the program is linked.
    for (int i = 0; i < 4; ++i)
        locations[i] = TOVIXGL_glGetUniformLocationARB(program, kUniformNames[i]);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            TOVIXGL_glUseProgramObjectARB(program);
            for (int u = 0; u < 4; ++u)
                TOVIXGL_glUniform4fvARB(locations[u], 1, kUniformValues[u]);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            DrawTriangle();
        }
        glFinish();
    }
    // A program in use is only marked for deletion, so it is unbound first.
    TOVIXGL_glUseProgramObjectARB(0);
    TOVIXGL_glDeleteObjectARB(program);
    TOVIXGL_glDeleteObjectARB(vertex);
    TOVIXGL_glDeleteObjectARB(fragment);
    // The loop changed program, blend, depth and cull state without going through the device, so
    // the device is told before anything else draws with it.
    device->InvalidateState();
}
BENCHMARK(BM_RawGL_SamePassState)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
