// The vertex-lit and forward loops drawing 2000 equal objects (one material,
// one pass set-up) into a 64 x 64 target, against the same 2000 quads issued
// with plain GL: what the loops add per object (sorting, state comparison,
// light choice, the device's matrices) must stay within a few times the bare
// draw. Also the forward pass order over 20000 passes against sorting
// precomputed 64-bit keys.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Filters/Tests/TestRenderer.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "External/tessaline/Library/Tessaline.h"

#include "Runtime/Camera/RenderLoops/Benchmarks/RenderLoopBenchSupport.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// The grid below has 50 columns, so 2000 gives 40 rows. The same number is the node count the cull
// must return and the items reported per iteration.
const int kObjects = 2000;
const int kTargetSize = 64;

// One camera over 2000 quads of one material in a 50 x 40 grid.
struct Fixture
{
    // Becomes true on the constructor's last line, so an early return for a missing context, a
    // failed target or an incomplete cull leaves it false and the drawing benchmarks skip
    // themselves.
    bool ok = false;
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
    CullResults results;
    std::vector<Matrix4x4f> worldMatrices;

    Fixture()
    {
        if (!StartBenchGLDevice())
            return;
        Tovix::Material* material = Produce<Tovix::Material>();
        material->SetShader(ShaderFromText(R"(Shader "Bench/Unlit" { SubShader { Pass { Lighting Off Cull Off Color (1,1,1,1) } } })"));

        target = Produce<RenderTexture>();
        target->SetWidth(kTargetSize);
        target->SetHeight(kTargetSize);
        target->SetDepthFormat(kDepthFormat24);
        if (!target->Create())
            return;

        camera = NewBenchCamera(target);

        // Quads 0.2 wide stand 0.2 apart, so they tile without gaps: i = 51 is column 1 of row 1,
        // at (-4.8, -3.8, 10).
        for (int i = 0; i < kObjects; ++i)
            NewBenchQuad(material, Vector3f(float(i % 50) * 0.2f - 5.0f, float(i / 50) * 0.2f - 4.0f, 10.0f));
        Renderer::UpdateAllRenderersInternal();
        camera->Cull(results);
        // Every quad has to survive the cull, since the benchmarks report kObjects items per
        // iteration whatever the list holds.
        if (!results.isValid || results.nodes.size() != size_t(kObjects))
            return;
        for (const VisibleNode& node : results.nodes)
            worldMatrices.push_back(node.transformInfo.worldMatrix);
        ok = true;
    }
};

Fixture& GetFixture()
{
    // Built on the first call and kept until exit, so the three drawing benchmarks share one
    // device, one scene and one cull.
    static Fixture fixture;
    return fixture;
}

void BM_VertexLitLoop_2000EqualObjects(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.ok)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    RenderLoop& loop = f.camera->GetRenderLoop();
    // Target, frame and object lists are set up once, outside the timing; the timed part then
    // draws the same list again and again.
    f.camera->SetupRender(kRenderFlagSetRenderTarget);
    loop.PrepareFrame(false, false);
    BuildRenderObjectLists(loop, f.results);
    RenderLoopContext& context = loop.GetContext();
    context.cullResults = &f.results;
    context.renderQueueStart = kQueueIndexMin;
    // The end is exclusive: the loop takes renderQueueEnd - 1 as its last queue, so the + 1 keeps
    // kGeometryQueueIndexMax in.
    context.renderQueueEnd = kGeometryQueueIndexMax + 1;
    for (auto _ : state)
    {
        DoForwardVertexRenderLoop(context, loop.GetOpaqueObjects(), true, false, false);
        // GL may queue commands and return at once. Waiting here puts the drawing itself inside
        // the measured iteration.
        glFinish();
    }
    // The context belongs to the camera's loop and outlives this function, so it is not left
    // pointing at these results.
    context.cullResults = nullptr;
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_ForwardLoop_2000EqualObjects(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.ok)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    RenderLoop& loop = f.camera->GetRenderLoop();
    f.camera->SetupRender(kRenderFlagSetRenderTarget);
    loop.PrepareFrame(false, false);
    BuildRenderObjectLists(loop, f.results);
    RenderLoopContext& context = loop.GetContext();
    context.cullResults = &f.results;
    context.renderQueueStart = kQueueIndexMin;
    context.renderQueueEnd = kGeometryQueueIndexMax + 1;
    for (auto _ : state)
    {
        // Each iteration builds the passes, sorts them and draws them, so the figure holds all
        // three steps and not the drawing alone.
        DoForwardShaderRenderLoop(context, loop.GetOpaqueObjects(), true, false, nullptr, false, false);
        glFinish();
    }
    context.cullResults = nullptr;
    state.SetItemsProcessed(state.iterations() * kObjects);
}

const int kSortPasses = 20000;

// Records over a few materials and lightmaps with random distances, and one
// first pass each.
struct SortFixture
{
    std::vector<RenderObjectData> records;
    std::vector<RenderPassData> passes;
    std::vector<uint64_t> keys;

    SortFixture()
    {
        // The fixed seed gives both sort benchmarks the same data in every run, though each builds
        // a fixture of its own.
        std::mt19937 random(3);
        for (int i = 0; i < kSortPasses; ++i)
        {
            // The fields not set below stay zero or null, so they are equal in all records and add
            // no bits to the sort keys.
            RenderObjectData r{};
            r.lightmapIndex = uint16_t(random() % 4);
            r.sourceMaterialIndex = uint16_t(random() % 3);
            r.distance = float(random() % 100000) * 0.01f;
            records.push_back(r);
            passes.push_back(RenderPassData{i, kFwdFirstPassFlag | uint32_t(random() % 2)});
            // Lightmap, material and a fresh 32-bit random number lie in separate bits: lightmap 2
            // and material 1 give (2 << 48) | (1 << 40) plus the number, which cannot reach bit
            // 40.
            keys.push_back((uint64_t(r.lightmapIndex) << 48) | (uint64_t(r.sourceMaterialIndex) << 40) | uint64_t(random()));
        }
    }
};

void BM_ForwardPrepareSort_20k(benchmark::State& state)
{
    static const SortFixture f;
    std::vector<RenderPassData> passes;
    for (auto _ : state)
    {
        // The sort works in place, so each iteration starts from a fresh unsorted copy; the second
        // would otherwise sort sorted passes. The copy is timed here and in the key benchmark
        // alike.
        passes = f.passes;
        // These passes fit 64-bit keys: 2 bits of lightmap, 2 of material, 1 of pass index, at
        // most 31 of distance and 15 of position make 51 at most.
        SortForwardPasses(passes.data(), passes.size(), f.records.data(), true);
        benchmark::DoNotOptimize(passes.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortPasses);
}

void BM_StdSort_20kKeys(benchmark::State& state)
{
    static const SortFixture f;
    std::vector<uint64_t> keys;
    for (auto _ : state)
    {
        keys = f.keys;
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortPasses);
}

void BM_RawGL_2000Draws(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.ok)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    f.camera->SetupRender(kRenderFlagSetRenderTarget);
    // The calls below go to GL past the device, so its state is invalidated here and once more
    // after the loop.
    GetGfxDevice().InvalidateState();
    const Matrix4x4f view = f.camera->GetWorldToCameraMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(f.camera->GetProjectionMatrix().GetPtr());
    // The model-view stack has to be current before the timed loop, whose glLoadMatrixf calls
    // would otherwise overwrite the projection.
    glMatrixMode(GL_MODELVIEW);
    glColor4f(1, 1, 1, 1);
    for (auto _ : state)
    {
        for (const Matrix4x4f& world : f.worldMatrices)
        {
            Matrix4x4f modelView;
            // The product is formed on the CPU for each quad, so the bare draw also pays for one
            // matrix per object.
            MultiplyMatrices4x4(&view, &world, &modelView);
            glLoadMatrixf(modelView.GetPtr());
            glBegin(GL_QUADS);
            // Corners at 0.1 either side of the centre give the same 0.2 x 0.2 size as the scene's
            // quads.
            glVertex3f(-0.1f, -0.1f, 0.0f);
            glVertex3f(0.1f, -0.1f, 0.0f);
            glVertex3f(0.1f, 0.1f, 0.0f);
            glVertex3f(-0.1f, 0.1f, 0.0f);
            glEnd();
        }
        glFinish();
    }
    GetGfxDevice().InvalidateState();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
} // namespace

BENCHMARK(BM_VertexLitLoop_2000EqualObjects);
BENCHMARK(BM_ForwardLoop_2000EqualObjects);
BENCHMARK(BM_RawGL_2000Draws);
BENCHMARK(BM_ForwardPrepareSort_20k);
BENCHMARK(BM_StdSort_20kKeys);
BENCHMARK_MAIN();
