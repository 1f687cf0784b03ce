// Mesh renderer runs on the OpenGL device over EGL surfaceless: 2000 small
// meshes (quads) drawn as one dynamic batch against one draw each (the GPU's
// work included through glFinish), and the renderer's walk over 1000 cubes
// (two batches) against the device's batching calls alone for the same run.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"
#include "Tests/Support/PinBenchmarkThread.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
template<class T> T& AddComponent(Tovix::GameObject& go)
{
    // Builds a component by hand in three steps. It is attached before AwakeFromLoad runs, so the
    // component already belongs to its game object when it wakes.
    T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    go.AddComponentInternal(component);
    component->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *component;
}

Mesh* NewColouredMesh(const char* primitive)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    FillPrimitiveMesh(*mesh, primitive);
    // The colours come after the primitive is filled in, because their number is taken from its
    // vertex count. They give the mesh the colour channel that the benchmarks bind.
    const std::vector<ColorRGBA32> colors(mesh->GetVertexCount(), ColorRGBA32(200, 120, 40, 255));
    mesh->SetColors(colors.data(), uint32_t(colors.size()));
    return mesh;
}

// Renderers on a grid seen by a fixed view: 2000 quads (4 vertices) and
// 1000 cubes (24 vertices).
struct RendererBench
{
    // Stays false when there is no OpenGL context. The pointers below are then null, so a
    // benchmark must ask Ready before it touches them.
    bool ready = false;
    Mesh* cube = nullptr;
    Mesh* quad = nullptr;
    BuildSettings* settings = nullptr;
    ChannelAssigns channels;
    std::vector<BatchInstanceData> quads, cubes;

    std::vector<BatchInstanceData> Grid(Mesh& mesh, int count)
    {
        std::vector<BatchInstanceData> run;
        for (int i = 0; i < count; ++i)
        {
            Tovix::GameObject& go = NewGameObject("drawn");
            AddComponent<MeshFilter>(go).SetSharedMesh(PPtr<Mesh>(&mesh));
            MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
            Matrix4x4f placed;
            // Fifty to a row, one unit apart: i = 1234 goes to column 34, row 24, centre (9.5,
            // 4.5). The 2000 centres span -24.5 to 24.5 by -19.5 to 19.5, inside the fixed view of
            // 26 by 21 to each side.
            placed.SetTranslate(Vector3f(float(i % 50) - 24.5f, float(i / 50) - 19.5f, 0));
            // The matrices are pure translations, which is why each instance is marked as having
            // no scale.
            run.push_back({placed, &renderer, 0, kNoScaleTransform});
        }
        return run;
    }

    RendererBench()
    {
        StartSceneForTests();
        // Leaves early with ready still false, before a device or mesh is made.
        if (!GetMasterGraphicsContext().IsValid())
            return;
        GfxDevice* device = CreateGLGfxDevice();
        // The same device is installed as the current and the real one, before any mesh is made or
        // drawn.
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        InstallMeshDeviceHooks(); // the drawing helpers reach meshes through them
        settings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings), 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        // The settings are reached through the manager context, and the member keeps the same
        // object so that benchmarks can switch dynamic batching on and off.
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);

        cube = NewColouredMesh("Cube.fbx");
        quad = NewColouredMesh("Quad.fbx");
        // Only position and colour are bound, so the other channels of the meshes are not asked
        // for by these draws.
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        quads = Grid(*quad, 2000);
        cubes = Grid(*cube, 1000);
        Matrix4x4f projection;
        projection.SetOrtho(-26, 26, -21, 21, -10, 10);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device->SetFFLighting(false, false, kColorMatDisabled);
        // The first draws upload the buffers and start the rasteriser's
        // threads: done here, outside any timing.
        for (bool batched : {false, true})
        {
            // Both modes are drawn once, so neither benchmark pays for first-use work the other
            // one has been spared.
            settings->enableDynamicBatching = batched;
            MeshRenderer::RenderMultiple(quads.data(), quads.size(), channels);
            MeshRenderer::RenderMultiple(cubes.data(), cubes.size(), channels);
            glFinish();
        }
        // Set last, so true means that the device, the meshes and the warm-up are all done.
        ready = true;
    }
};

RendererBench& Bench()
{
    // One device and scene for all benchmarks, made at the first call, which comes from Ready
    // before any timed loop.
    static RendererBench bench;
    return bench;
}

bool Ready(benchmark::State& state)
{
    // SkipWithError marks the run as failed but does not leave the benchmark function, so callers
    // must return when this gives false.
    if (!Bench().ready)
        state.SkipWithError("no OpenGL context");
    return Bench().ready;
}

void DrawSmallMeshes(benchmark::State& state, bool batched)
{
    if (!Ready(state))
        return;
    RendererBench& bench = Bench();
    // Set in every benchmark that uses RenderMultiple, because the shared settings still hold the
    // value of whichever ran before.
    bench.settings->enableDynamicBatching = batched;
    const PinBenchmarkThread pin;
    for (auto _ : state)
    {
        MeshRenderer::RenderMultiple(bench.quads.data(), bench.quads.size(), bench.channels);
        // Waits for the GPU, so each pass pays for its own drawing instead of leaving queued
        // commands to a later one.
        glFinish();
    }
    GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    // One more run after the timing, for the draw call counter. Resetting first drops whatever the
    // loop added, so the counter shows a single run of 2000 meshes.
    stats.ResetFrame();
    stats.BeginFrameStats();
    MeshRenderer::RenderMultiple(bench.quads.data(), bench.quads.size(), bench.channels);
    state.counters["draw_calls"] = stats.GetDrawStats().calls;
    stats.EndClientFrameStats();
    state.SetItemsProcessed(state.iterations() * int64_t(bench.quads.size()));
}

void BM_RenderMultiple_2000SmallMeshes_Batched(benchmark::State& state) { DrawSmallMeshes(state, true); }
BENCHMARK(BM_RenderMultiple_2000SmallMeshes_Batched)->Unit(benchmark::kMillisecond);

void BM_RenderMultiple_2000SmallMeshes_Single(benchmark::State& state) { DrawSmallMeshes(state, false); }
BENCHMARK(BM_RenderMultiple_2000SmallMeshes_Single)->Unit(benchmark::kMillisecond);

// The whole walk for 1000 cubes: two dynamic batches.
void BM_RenderMultiple_1000Cubes(benchmark::State& state)
{
    if (!Ready(state))
        return;
    RendererBench& bench = Bench();
    bench.settings->enableDynamicBatching = true;
    for (auto _ : state)
    {
        MeshRenderer::RenderMultiple(bench.cubes.data(), bench.cubes.size(), bench.channels);
        glFinish();
    }
    // Items are cubes, as in the device-only benchmark, so the gap between the two rates is the
    // cost of the renderer's walk.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RenderMultiple_1000Cubes)->Unit(benchmark::kMillisecond);

// The same two batches through the device alone, the mesh data fetched once.
void BM_DeviceDynamicBatchMesh_1000Cubes(benchmark::State& state)
{
    if (!Ready(state))
        return;
    RendererBench& bench = Bench();
    GfxDevice& device = GetGfxDevice();
    const uint32_t used = bench.channels.GetSourceMap();
    // The returned buffer itself is not needed. The call comes before the mesh is asked which
    // channels its shared buffer has, and the mask then keeps those the binding reads.
    bench.cube->GetSharedVBO(used);
    const uint32_t channels = bench.cube->GetSharedVBOChannels() & used;
    VertexBufferData vertices = {};
    bench.cube->GetVertexBufferData(vertices, channels);
    IndexBufferData indices;
    bench.cube->GetIndexBufferData(indices);
    const SubMesh& sub = bench.cube->GetSubMesh(0);
    // As many whole cubes as fit in 32,000 indices. With 36 indices to a cube that is 888 (31,968
    // indices), so 1000 cubes take two batches.
    const size_t perBatch = 32000 / sub.indexCount;
    for (auto _ : state)
    {
        for (size_t first = 0; first < 1000; first += perBatch)
        {
            // The last batch takes what is left: 1000 - 888 = 112 cubes.
            const size_t count = std::min<size_t>(perBatch, 1000 - first);
            // The batch is opened with its full totals, which the loop below then supplies
            // exactly: 888 cubes make 21,312 vertices and 31,968 indices.
            device.BeginDynamicBatching(bench.channels, channels, count * sub.vertexCount, count * sub.indexCount, sub.topology);
            for (size_t i = first; i < first + count; ++i)
                device.DynamicBatchMesh(bench.cubes[i].xform, vertices, sub.firstVertex, sub.vertexCount, indices, sub.firstByte, sub.indexCount);
            // The cubes are only translated, so the inverse scale is 1.
            device.SetInverseScale(1.0f);
            device.EndDynamicBatching(kNoScaleTransform);
        }
        // Once after both batches, just as the RenderMultiple benchmark does, so the two loops
        // wait equally often.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DeviceDynamicBatchMesh_1000Cubes)->Unit(benchmark::kMillisecond);
} // namespace
