// The device's cost of a texture upload over plain GL: one 1024 × 1024 RGBA32
// level re-uploaded through the device (size decision, memory report,
// binding) against glTexImage2D of the same bytes.
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <vector>

namespace
{
const int kSize = 1024;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// One device for the whole run, made on the master context.
GfxDeviceGL* UploadDevice()
{
    static GfxDeviceGL* device = nullptr;
    // Kept apart from the pointer so that a failed attempt is remembered too: the second benchmark
    // then gets the same null without trying again.
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        if (GetMasterGraphicsContext().IsValid())
        {
            // The handler is in place just while the device is made; messages logged afterwards no
            // longer pass through Quiet.
            SetLogEntryHandler(Quiet);
            device = CreateGLGfxDevice();
            SetLogEntryHandler(nullptr);
        }
    }
    return device;
}

std::vector<uint8_t> Pixels()
{
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    // The cast keeps the low byte, so the pattern wraps: i = 36 gives 252 and i = 37 gives 259 -
    // 256 = 3.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    return pixels;
}
} // namespace

static void BM_UploadRGBA32_1024(benchmark::State& state)
{
    GfxDeviceGL* device = UploadDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    std::vector<uint8_t> pixels = Pixels();
    const TextureID texture(900001);
    for (auto _ : state)
    {
        device->UploadTexture2D(texture, kTexDim2D, pixels.data(), int(pixels.size()), kSize, kSize, kTexFormatRGBA32,
                                1, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
        // GL may queue the upload and return at once. Waiting here puts the finished work inside
        // the timed loop, and the raw loop waits the same way, so the two figures compare.
        glFinish();
    }
    device->DeleteTexture(texture);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_UploadRGBA32_1024)->Unit(benchmark::kMicrosecond);

static void BM_RawTexImage2D_1024(benchmark::State& state)
{
    // The device itself is not used below, but testing it makes both benchmarks skip under the
    // same condition.
    if (UploadDevice() == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    std::vector<uint8_t> pixels = Pixels();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Unpack settings are context state that earlier uploads may have changed. Zero row length and
    // alignment 1 describe tightly packed rows of 1024 * 4 = 4096 bytes.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glFinish();
    }
    glDeleteTextures(1, &name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_RawTexImage2D_1024)->Unit(benchmark::kMicrosecond);
