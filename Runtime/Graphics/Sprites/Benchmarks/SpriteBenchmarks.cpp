// 2000 quad sprite renderers drawn as one queued run (dynamic batches of at
// most 2048 indices) against the same renderers drawn one by one, on the
// OpenGL device over EGL surfaceless, each frame finished with glFinish; and
// the outline tracer on a disc of 512 and 1024 pixels (linear in the pixels).
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Tests/Support/PinBenchmarkThread.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// At 6 indices a quad, a batch of 2048 indices holds 341 quads, so the queued run needs at least
// six batches.
const int kSprites = 2000;

// Makes an object and resets it to its defaults, but does not awaken it; a caller that needs
// AwakeFromLoad calls it itself, as is done for the sprite.
Object* Produce(int classID)
{
    Object* o = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    o->Reset();
    return o;
}

// The scene both sprite benchmarks draw. The constructor brings up the class system, the OpenGL
// device and the renderers in that order, since objects are produced by class ID and need their
// classes registered.
struct SpriteBench
{
    bool ready = false;
    std::vector<BatchInstanceData> instances;
    ChannelAssigns channels;

    SpriteBench()
    {
        BaseObjectManager::StaticInitialize();
        RegisterAvailableModules();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        ManagerContextInitializeClasses();
        Tovix::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Tovix::GameObject::InitializeMessageHandlers();
        // Leaving here keeps ready false and instances empty; the sprite benchmarks then report an
        // error instead of drawing without a device.
        if (!GetMasterGraphicsContext().IsValid())
            return;
        GfxDevice* device = CreateGLGfxDevice();
        SetGfxDevice(device);
        SetRealGfxDevice(device);

        Texture2D* texture = static_cast<Texture2D*>(Produce(ClassID(Texture2D)));
        texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 0);
        Sprite* sprite = static_cast<Sprite*>(Produce(ClassID(Sprite)));
        // The full-rect mesh makes the sprite a quad regardless of its pixels, so the texture is
        // given no contents. All renderers share this one sprite.
        sprite->Initialize(texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f());
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        for (int i = 0; i < kSprites; ++i)
        {
            Tovix::GameObject* go = static_cast<Tovix::GameObject*>(Produce(ClassID(GameObject)));
            Transform* transform = static_cast<Transform*>(Produce(ClassID(Transform)));
            go->AddComponentInternal(transform);
            SpriteRenderer* renderer = static_cast<SpriteRenderer*>(Produce(ClassID(SpriteRenderer)));
            go->AddComponentInternal(renderer);
            go->Activate();
            // A grid of 50 columns and 40 rows, 0.02 apart: x runs from -0.5 to 0.48 and y from
            // -0.4 to 0.38.
            transform->SetLocalPosition(Vector3f(float(i % 50) * 0.02f - 0.5f, float(i / 50) * 0.02f - 0.4f, 0.0f));
            renderer->SetSprite(PPtr<Sprite>(sprite));
            // Read after the position is set, so that the matrix includes it. The renderers must
            // stay in place afterwards, because the instances refer to them by pointer.
            const TransformInfo& info = renderer->GetTransformInfo();
            instances.push_back({info.worldMatrix, renderer, 0, info.transformType});
        }
        // Both ways of drawing use the same channels, so they differ only in how the draws are
        // issued.
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        ready = true;
    }
};

// Built on the first call and then shared, so set-up happens once and outside the timed loops. The
// disc benchmarks never call it and need no OpenGL context.
SpriteBench& Bench()
{
    static SpriteBench bench;
    return bench;
}

void BM_SpriteRenderMultiple_2000Quads(benchmark::State& state)
{
    SpriteBench& bench = Bench();
    if (!bench.ready)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    const PinBenchmarkThread pin;
    for (auto _ : state)
    {
        SpriteRenderer::RenderMultiple(bench.instances.data(), bench.instances.size(), bench.channels);
        // Waits until the device has finished drawing; otherwise mostly the submission would be
        // timed.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteRenderMultiple_2000Quads)->Unit(benchmark::kMicrosecond);

void BM_SpriteRenderSingle_2000Quads(benchmark::State& state)
{
    SpriteBench& bench = Bench();
    if (!bench.ready)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    const PinBenchmarkThread pin;
    for (auto _ : state)
    {
        for (const BatchInstanceData& instance : bench.instances)
        {
            // Render is not given the matrix, so it has to be set before each call; the queued run
            // gets it from the instances.
            SetupObjectMatrix(instance.xform, instance.xformType);
            instance.renderer->Render(instance.subsetIndex, bench.channels);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteRenderSingle_2000Quads)->Unit(benchmark::kMicrosecond);

// A filled disc in the alpha channel only; colour stays 0. The radius is 0.45 of the size, so at
// 512 it is 230.4 and about 25 transparent pixels remain on each side. A pixel belongs to the disc
// when its centre, at + 0.5, lies within the radius.
std::vector<ColorRGBA32> Disc(int size)
{
    std::vector<ColorRGBA32> pixels(size_t(size) * size, ColorRGBA32(0, 0, 0, 0));
    const float r = size * 0.45f, c = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x + 0.5f - c) * (x + 0.5f - c) + (y + 0.5f - c) * (y + 0.5f - c) <= r * r)
                pixels[size_t(x) + size_t(y) * size].a = 255;
    return pixels;
}

void TraceDisc(benchmark::State& state, int size)
{
    const std::vector<ColorRGBA32> pixels = Disc(size);
    // Declared outside the loop because the triangle counter reads the last iteration's indices.
    std::vector<Vector2f> points;
    std::vector<int> indices;
    for (auto _ : state)
    {
        SpriteMeshGenerator generator;
        generator.MakeShape(pixels.data(), size, size, -1.0f, 0, true, 1, 1.0f, 1);
        generator.Decompose(points, indices);
        // Keeps the compiler from dropping work whose result is otherwise unused inside the loop.
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["triangles"] = double(indices.size() / 3);
    // Items are pixels, so the rates at 512 and 1024 compare directly: equal rates mean linear
    // cost.
    state.SetItemsProcessed(state.iterations() * size * size);
}

void BM_GenerateSpriteOutline_512Disc(benchmark::State& state)
{
    TraceDisc(state, 512);
}
BENCHMARK(BM_GenerateSpriteOutline_512Disc)->Unit(benchmark::kMillisecond);

void BM_GenerateSpriteOutline_1024Disc(benchmark::State& state)
{
    TraceDisc(state, 1024);
}
BENCHMARK(BM_GenerateSpriteOutline_1024Disc)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
