// A 2D texture's upload against plain GL: a 2048² RGBA32 texture takes its
// stored pixels to the device without a copy; a 1000 × 600 mip-mapped one on
// a device with restricted non-power-of-two support is rescaled to 1024² (and
// padded for its unscaled copy) against stb_image_resize plus the raw upload.
// Its pixel copies: ReadPixels of a 1024² frame buffer against glReadPixels
// into the same memory, SetPixels32 of a 1024² level against memcpy.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/Benchmarks/TextureBenchmarkDevice.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Math/Color.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include <cstdarg>
#include <cstring>
#include <vector>

namespace
{
// A repeatable pattern: byte i holds i * 7 modulo 256, so byte 37 is 259 - 256 = 3. As 7 is odd,
// all 256 values occur before the pattern repeats.
void Fill(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        data[i] = uint8_t(i * 7);
}

// Fills the top level of the only image, then has the smaller levels derived from it, so the order
// matters. The caller destroys the texture.
Texture2D* MakeTexture(int width, int height, int flags)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(width, height, kTexFormatRGBA32, flags, 1, 0);
    ImageReference level;
    texture->GetWriteImageReference(&level, 0, 0);
    // The size comes from the row bytes of the image and not from width * 4, so it follows
    // whatever row layout the texture has.
    Fill(level.GetImageData(), size_t(level.GetRowBytes()) * size_t(level.GetHeight()));
    texture->RebuildMipMap();
    return texture;
}

// The pixels are not filled here, as the benchmarks that use this overwrite the whole level.
Texture2D* MakeTextureOfFormat(int width, int height, int format)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(width, height, format, 0, 1, 0);
    return texture;
}

// A 1024² colour frame buffer, bound for reading.
struct FrameBuffer1024
{
    GLuint texture = 0, framebuffer = 0;
    FrameBuffer1024()
    {
        // The constructor leaves the frame buffer bound, and it stays so until the destructor
        // runs. An object of this type must therefore live in the scope that does the reading.
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        TOVIXGL_glGenFramebuffersEXT(1, &framebuffer);
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
        // The texture was allocated from a null pointer, so its contents are undefined until this
        // clear.
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~FrameBuffer1024()
    {
        // Unbound before deletion, so that the names being deleted are no longer in use.
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        TOVIXGL_glDeleteFramebuffersEXT(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
};

// Uploads a square RGBA image as level 0 only. The unpack settings belong to the context and may
// have been changed by other code, so they are set on each call: row length 0 takes rows of
// exactly size pixels, alignment 1 allows no padding between them.
void RawUpload(GLuint name, int size, const uint8_t* pixels)
{
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}
} // namespace

static void BM_Texture2DUpload_2048_RGBA32(benchmark::State& state)
{
    if (TextureDevice() == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    Texture2D* texture = MakeTexture(2048, 2048, 0);
    for (auto _ : state)
    {
        // glFinish sits inside the loop so that an iteration includes the transfer itself and not
        // just the queueing of it.
        texture->UploadTexture(false);
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * texture->GetStorageMemorySize());
    DestroySingleObject(texture);
}
BENCHMARK(BM_Texture2DUpload_2048_RGBA32)->Unit(benchmark::kMicrosecond);

static void BM_RawTexImage2D_2048(benchmark::State& state)
{
    if (TextureDevice() == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    // 2048 * 2048 * 4 = 16,777,216 bytes. The first factor is widened to size_t so that the
    // product is not computed in int.
    std::vector<uint8_t> pixels(size_t(2048) * 2048 * 4);
    Fill(pixels.data(), pixels.size());
    GLuint name = 0;
    glGenTextures(1, &name);
    for (auto _ : state)
    {
        RawUpload(name, 2048, pixels.data());
        glFinish();
    }
    glDeleteTextures(1, &name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_RawTexImage2D_2048)->Unit(benchmark::kMicrosecond);

static void BM_Texture2DUpload_Rescale_1000x600(benchmark::State& state)
{
    if (TextureDevice() == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    // The capabilities are shared by the whole program, so the old value is kept and put back at
    // the end. Otherwise the benchmarks that run later would also see restricted support.
    const int savedNPOT = gGraphicsCaps.npot;
    gGraphicsCaps.npot = 1; // restricted: a mip-mapped 1000 × 600 goes to 1024²
    Texture2D* texture = MakeTexture(1000, 600, Texture2D::kMipmapMask);
    for (auto _ : state)
    {
        texture->UploadTexture(false);
        glFinish();
    }
    DestroySingleObject(texture);
    gGraphicsCaps.npot = savedNPOT;
}
BENCHMARK(BM_Texture2DUpload_Rescale_1000x600)->Unit(benchmark::kMicrosecond);

static void BM_StbResizeAndRawUpload_1000x600(benchmark::State& state)
{
    if (TextureDevice() == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    // 2,400,000 bytes in and 4,194,304 out. Both buffers are allocated outside the loop, so
    // allocation is not timed.
    std::vector<uint8_t> source(size_t(1000) * 600 * 4), resized(size_t(1024) * 1024 * 4);
    Fill(source.data(), source.size());
    GLuint name = 0;
    glGenTextures(1, &name);
    for (auto _ : state)
    {
        // A stride of 0 means tightly packed rows, and 4 is the channel count. Only one level is
        // scaled and sent; no mip chain is built, so this covers less than the texture's own path.
        stbir_resize_uint8(source.data(), 1000, 600, 0, resized.data(), 1024, 1024, 0, 4);
        RawUpload(name, 1024, resized.data());
        glFinish();
    }
    glDeleteTextures(1, &name);
}
BENCHMARK(BM_StbResizeAndRawUpload_1000x600)->Unit(benchmark::kMicrosecond);

static void BM_ReadPixels_1024_ARGB32(benchmark::State& state)
{
    GfxDeviceGL* device = TextureDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    Texture2D* texture = MakeTextureOfFormat(1024, 1024, kTexFormatARGB32);
    // Made after the texture, so that its frame buffer is the last one bound before the reads
    // begin.
    FrameBuffer1024 frame;
    device->BeginFrame();
    for (auto _ : state)
        texture->ReadPixels(0, 0, 0, 1024, 1024, 0, 0, false, false);
    device->EndFrame();
    state.SetBytesProcessed(int64_t(state.iterations()) * texture->GetStorageMemorySize());
    DestroySingleObject(texture);
}
BENCHMARK(BM_ReadPixels_1024_ARGB32)->Unit(benchmark::kMicrosecond);

static void BM_RawReadPixels_1024(benchmark::State& state)
{
    if (TextureDevice() == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    Texture2D* texture = MakeTextureOfFormat(1024, 1024, kTexFormatARGB32);
    FrameBuffer1024 frame;
    // A row is 1024 * 4 = 4096 bytes, a multiple of every alignment GL accepts, so the rows are
    // contiguous either way.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The packed type puts blue in the highest byte and alpha in the lowest, which on a
    // little-endian machine lies in memory as A, R, G, B, the order of ARGB32. A read into client
    // memory returns only when the pixels are there, so no glFinish is needed.
    for (auto _ : state)
        glReadPixels(0, 0, 1024, 1024, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, texture->GetRawImageData());
    state.SetBytesProcessed(int64_t(state.iterations()) * texture->GetStorageMemorySize());
    DestroySingleObject(texture);
}
BENCHMARK(BM_RawReadPixels_1024)->Unit(benchmark::kMicrosecond);

static void BM_SetPixels32_1024_RGBA32(benchmark::State& state)
{
    if (TextureDevice() == nullptr)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    Texture2D* texture = MakeTextureOfFormat(1024, 1024, kTexFormatRGBA32);
    std::vector<ColorRGBA32> colors(size_t(1024) * 1024);
    // Filled as raw bytes, four per colour; the values only need to be defined, not meaningful.
    Fill(reinterpret_cast<uint8_t*>(colors.data()), colors.size() * 4);
    for (auto _ : state)
    {
        // The 1,048,576 colours cover level 0 exactly. ClobberMemory makes the compiler assume
        // that memory is read afterwards, so the writes cannot be dropped.
        texture->SetPixels32(0, colors.data(), int(colors.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(colors.size()) * 4);
    DestroySingleObject(texture);
}
BENCHMARK(BM_SetPixels32_1024_RGBA32)->Unit(benchmark::kMicrosecond);

static void BM_Memcpy_4MB(benchmark::State& state)
{
    // 4 << 20 is 4,194,304 bytes, the same as 1024 * 1024 pixels of four bytes, so the throughput
    // compares with SetPixels32. No device is involved, hence no check for one.
    std::vector<uint8_t> source(size_t(4) << 20), dest(size_t(4) << 20);
    Fill(source.data(), source.size());
    for (auto _ : state)
    {
        std::memcpy(dest.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_Memcpy_4MB)->Unit(benchmark::kMicrosecond);
