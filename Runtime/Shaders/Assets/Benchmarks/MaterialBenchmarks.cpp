// One GLSL pass of a material applied through the client device that calls
// the GL device on this thread: replayed from its recording against evaluated
// every time (render state, program and uniform values resolved again).
#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Runtime/Benchmarks/BenchmarkShaderText.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/PinBenchmarkThread.h"

#include <benchmark/benchmark.h>

#include <cstdarg>

namespace
{
// Installed as the log entry handler only while MaterialDevice creates the device, then taken out
// again with a null handler.
bool QuietMaterialLog(LogType, const char*, va_list)
{
    return false;
}

// The client device (no render thread) over the GL device; null without GL.
GfxDevice* MaterialDevice()
{
    // Both statics last for the process, so the two benchmarks share one device.
    static GfxDevice* device = nullptr;
    static bool tried = false;
    if (!tried)
    {
        // Set before the attempt, so a first attempt without a valid context is remembered and
        // later calls return null at once.
        tried = true;
        if (GetMasterGraphicsContext().IsValid())
        {
            SetLogEntryHandler(QuietMaterialLog);
            SetRealGfxDeviceFactory(CreateRealGfxDevice);
            device = CreateClientGfxDevice(kGfxRendererOpenGL, 0);
            SetLogEntryHandler(nullptr);
            StartSceneForTests();
            Tessaline::InitTessaline();
        }
    }
    // Runs on every call, not just the first: the device becomes current again and forgets its
    // cached state, so one benchmark does not start from what the one before it left.
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(nullptr);
        device->InvalidateState();
    }
    return device;
}

void MaterialSetPass(benchmark::State& state, bool allowRecording)
{
    GfxDevice* device = MaterialDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScript(benchshader::ShaderText());
    if (!shader->IsSupported())
    {
        state.SkipWithError("the benchmark shader did not build");
        DestroySingleObject(shader);
        return;
    }
    Tovix::Material* material = Tovix::Material::CreateMaterial(*shader, 0);
    // Each SetColor marks the display lists dirty, so the values must be in place before the
    // warm-up call below.
    for (int i = 0; i < 4; ++i)
    {
        Tessaline::FastPropertyName name;
        name.Init(benchshader::kUniformNames[i]);
        const float* v = benchshader::kUniformValues[i];
        material->SetColor(name, ColorRGBAf(v[0], v[1], v[2], v[3]));
    }
    // Untimed warm-up: it drops the dirty lists and, when allowRecording is set and the pass can
    // be recorded, makes the recording that the loop then replays. Without it the first timed
    // iteration would pay for both.
    material->SetPass(0, 0, allowRecording);
    const PinBenchmarkThread pin;
    for (auto _ : state)
        benchmark::DoNotOptimize(material->SetPass(0, 0, allowRecording));
    device->FinishRendering();
    // Waits until GL has completed the commands issued so far, before the objects they came from
    // are destroyed.
    glFinish();
    // The material refers to the shader, so it goes first and releases its recorded lists.
    DestroySingleObject(material);
    DestroySingleObject(shader);
    device->InvalidateState();
}
} // namespace

static void BM_MaterialSetPass_Replay(benchmark::State& state)
{
    MaterialSetPass(state, true);
}
BENCHMARK(BM_MaterialSetPass_Replay);

static void BM_MaterialSetPass_Uncached(benchmark::State& state)
{
    MaterialSetPass(state, false);
}
BENCHMARK(BM_MaterialSetPass_Uncached);
