// Render targets against plain GL: switching between two created 256² render
// textures against binding two frame buffers and setting the viewport; a
// temporary render texture handed back by the pool against a new texture
// whose surfaces are made and released each time.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/Graphics/Textures/Benchmarks/TextureBenchmarkDevice.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Tests/Support/PinBenchmarkThread.h"

#include <benchmark/benchmark.h>

namespace
{
const int kSize = 256;

// Builds the object in code: defaults by Reset, then the setters, then AwakeFromLoad. The surfaces
// are left to Create, so a caller decides whether making them is timed. Ownership passes to the
// caller, which ends with DestroySingleObject.
RenderTexture* MakeRenderTexture()
{
    RenderTexture* rt = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    rt->Reset();
    rt->SetWidth(kSize);
    rt->SetHeight(kSize);
    rt->SetDepthFormat(kDepthFormat24);
    rt->SetColorFormat(kRTFormatARGB32);
    rt->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return rt;
}

bool RenderTexturesWork(benchmark::State& state)
{
    // The device comes first: TextureDevice makes it on the first call and current on each call,
    // and the capabilities are read only once it exists. On false the run is already marked as
    // skipped, so the caller just returns before its loop.
    if (TextureDevice() == nullptr || !gGraphicsCaps.hasRenderToTexture)
    {
        state.SkipWithError("no OpenGL device with frame buffer objects");
        return false;
    }
    return true;
}
} // namespace

static void BM_RenderTextureSetActive_Alternate(benchmark::State& state)
{
    if (!RenderTexturesWork(state))
        return;
    RenderTexture* a = MakeRenderTexture();
    RenderTexture* b = MakeRenderTexture();
    // Created ahead of the loop, so that making the surfaces is not counted as part of a switch.
    a->Create();
    b->Create();
    const PinBenchmarkThread pin;
    for (auto _ : state)
    {
        // Each call names the texture that is not active, so no call repeats the one before. One
        // iteration is two switches; halve the reported time for the cost of one.
        RenderTexture::SetActive(a);
        RenderTexture::SetActive(b);
    }
    // Neither texture may still be active when it is destroyed. glFinish then waits for the queued
    // GL work.
    RenderTexture::SetActive(nullptr);
    glFinish();
    DestroySingleObject(a);
    DestroySingleObject(b);
}
BENCHMARK(BM_RenderTextureSetActive_Alternate);

static void BM_RawBindFramebufferAndViewport(benchmark::State& state)
{
    if (!RenderTexturesWork(state))
        return;
    // One frame buffer per texture, attached once here. They have colour only, whereas
    // MakeRenderTexture also asks for a depth format.
    GLuint textures[2], framebuffers[2];
    glGenTextures(2, textures);
    TOVIXGL_glGenFramebuffersEXT(2, framebuffers);
    for (int i = 0; i < 2; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffers[i]);
        TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, textures[i], 0);
    }
    const PinBenchmarkThread pin;
    for (auto _ : state)
    {
        // Two switches per iteration, as in the render texture loop, so the two times compare
        // directly.
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffers[0]);
        glViewport(0, 0, kSize, kSize);
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffers[1]);
        glViewport(0, 0, kSize, kSize);
    }
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glFinish();
    TOVIXGL_glDeleteFramebuffersEXT(2, framebuffers);
    glDeleteTextures(2, textures);
    // The device's own binding is stale now: make it bind again.
    TextureDevice()->InvalidateState();
}
BENCHMARK(BM_RawBindFramebufferAndViewport);

// What the device's switch costs in GL alone: one shared frame buffer whose
// colour texture and packed depth-stencil render buffer (as depth and as
// stencil) are attached again on every switch.
static void BM_RawReattachSharedFramebuffer(benchmark::State& state)
{
    if (!RenderTexturesWork(state))
        return;
    // Two sets of surfaces but a single frame buffer, which stays bound for the whole loop; only
    // its attachments change.
    GLuint textures[2], depths[2], framebuffer;
    glGenTextures(2, textures);
    TOVIXGL_glGenRenderbuffersEXT(2, depths);
    TOVIXGL_glGenFramebuffersEXT(1, &framebuffer);
    for (int i = 0; i < 2; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depths[i]);
        TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, kSize, kSize);
    }
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    for (auto _ : state)
    {
        for (int i = 0; i < 2; ++i)
        {
            TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, textures[i], 0);
            // The packed buffer serves both attachment points, so both are replaced. With depth
            // alone, stencil would still point at the other set's buffer. A switch is thus four GL
            // calls, an iteration eight.
            TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depths[i]);
            TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depths[i]);
            glViewport(0, 0, kSize, kSize);
        }
    }
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glFinish();
    TOVIXGL_glDeleteFramebuffersEXT(1, &framebuffer);
    TOVIXGL_glDeleteRenderbuffersEXT(2, depths);
    glDeleteTextures(2, textures);
    // These calls went past the device, so its record of what is bound no longer holds for the
    // benchmark that runs next.
    TextureDevice()->InvalidateState();
}
BENCHMARK(BM_RawReattachSharedFramebuffer);

static void BM_GetTempBuffer_Reuse(benchmark::State& state)
{
    if (!RenderTexturesWork(state))
        return;
    // The manager has to be set up before GetRenderBufferManager is used.
    RenderBufferManager::InitRenderBufferManager();
    RenderBufferManager& pool = GetRenderBufferManager();
    for (auto _ : state)
    {
        // Surfaces are made once, by the first request.
        RenderTexture* rt = EnsureRenderTextureIsCreated(
            pool.GetTempBuffer(kSize, kSize, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteDefault));
        // Handed back within the iteration, so the next request can be met from the free list.
        // Were it kept, each pass would need another texture.
        pool.ReleaseTempBuffer(rt);
    }
    // Shows whether reuse took place: 1 means that one texture met all the requests. It has to be
    // read before Cleanup empties the pool.
    state.counters["textures"] = double(pool.GetFreeCount() + pool.GetTakenCount());
    pool.Cleanup();
    RenderBufferManager::CleanupRenderBufferManager();
}
BENCHMARK(BM_GetTempBuffer_Reuse);

static void BM_RenderTextureCreateAndRelease(benchmark::State& state)
{
    if (!RenderTexturesWork(state))
        return;
    // The object is made once and reused; only its surfaces come and go in the loop, so object
    // creation stays out of the time.
    RenderTexture* rt = MakeRenderTexture();
    for (auto _ : state)
    {
        rt->Create();
        rt->Release();
    }
    glFinish();
    DestroySingleObject(rt);
}
BENCHMARK(BM_RenderTextureCreateAndRelease);
