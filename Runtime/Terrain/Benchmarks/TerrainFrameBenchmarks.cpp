// A 513 x 513 terrain of hills culled and drawn by a camera on the GL device
// over EGL surfaceless (level of detail, one drawer per patch, the render
// loop, the GPU's work through glFinish) against the same camera drawing one
// static mesh of the drawn triangle count over the same ground: what the
// terrain adds to drawing its triangles. Also the basemap of a 1024 x 1024
// terrain blended from eight layers against copying the eight layers' bytes
// once.
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/Benchmarks/RenderLoopBenchSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
const int kTargetSize = 256;

float Hill(int x, int z)
{
    return 0.3f + 0.15f * std::sin(float(x) * 0.031f) * std::cos(float(z) * 0.047f) + 0.05f * std::sin(float(x + 2 * z) * 0.11f);
}

struct FrameFixture
{
    bool ok = false;
    Camera* camera = nullptr;
    TerrainInstance* terrain = nullptr;
    Mesh* mesh = nullptr;
    Tovix::Material* material = nullptr;
    size_t triangles = 0;

    FrameFixture()
    {
        if (!StartBenchGLDevice())
            return;
        InstallMeshDeviceHooks();
        material = Produce<Tovix::Material>();
        material->SetShader(ShaderFromText(R"(Shader "Bench/Ground" { SubShader { Pass { Lighting Off Color (0.4,0.6,0.3,1) } } })"));
        RenderTexture* target = Produce<RenderTexture>();
        target->SetWidth(kTargetSize);
        target->SetHeight(kTargetSize);
        target->SetDepthFormat(kDepthFormat24);
        if (!target->Create())
            return;
        camera = NewBenchCamera(target);
        camera->SetFar(3000.0f);
        camera->GetGameObject().GetTransform().SetPosition(Vector3f(256, 120, -60));
        camera->GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.45f, 0, 0)));
        GetRenderManager().SetCurrentCamera(camera);

        TerrainData* data = Produce<TerrainData>();
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(513);
        map.SetSize(Vector3f(512, 120, 512));
        std::vector<float> heights(513 * 513);
        for (int z = 0; z < 513; ++z)
            for (int x = 0; x < 513; ++x)
                heights[size_t(x + 513 * z)] = Hill(x, z);
        map.SetHeights(0, 0, 513, 513, heights.data(), false);

        Tovix::GameObject& go = NewGameObject("Terrain");
        terrain = new TerrainInstance(&go);
        terrain->SetTerrainData(PPtr<TerrainData>(data));
        terrain->SetMaterialTemplate(PPtr<Tovix::Material>(material));
        if (GetITerrainManager() == nullptr)
            return;
        GetITerrainManager()->AddTerrainAndSetActive(terrain);
        camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        for (const QuadTreeNode& node : terrain->GetRenderers()[0].terrain->GetQuadtree())
            if (node.visibility == QuadTreeNode::kDrawn && node.vbo != nullptr)
            {
                // The strip's triangles without the joining degenerate ones.
                unsigned count = 0;
                uint32_t* list = TerrainIndexGenerator::GetIndexBuffer(node.edgeMask, count);
                TOVIX_FREE(kMemVertexData, list);
                triangles += count / 3;
            }
        mesh = GroundMesh(map, triangles);
        ok = mesh != nullptr;
    }

    // A regular grid over the terrain's heights with about `triangles` triangles.
    static Mesh* GroundMesh(const Heightmap& map, size_t triangles)
    {
        const int cells = std::max(1, std::min(254, int(std::sqrt(double(triangles) / 2.0))));
        std::vector<Vector3f> vertices;
        std::vector<uint16_t> indices;
        const Vector3f size = map.GetSize();
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
            {
                const float u = float(x) / float(cells), v = float(z) / float(cells);
                vertices.push_back(Vector3f(u * size.x, map.GetInterpolatedHeight(u, v), v * size.z));
            }
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x)
            {
                const uint16_t a = uint16_t(x + (cells + 1) * z), b = uint16_t(a + 1), c = uint16_t(a + cells + 1),
                               d = uint16_t(c + 1);
                indices.insert(indices.end(), {a, c, d, a, d, b});
            }
        Mesh* mesh = Produce<Mesh>();
        mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
        mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
        mesh->SetIndicesComplex(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, Mesh::k16BitIndices);
        mesh->RecalculateBounds();
        return mesh;
    }
};

FrameFixture& Frames()
{
    static FrameFixture fixture;
    return fixture;
}

void BM_TerrainFrame_513(benchmark::State& state)
{
    FrameFixture& f = Frames();
    if (!f.ok)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    for (auto _ : state)
    {
        f.camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        glFinish();
    }
    state.counters["triangles"] = double(f.triangles);
}
BENCHMARK(BM_TerrainFrame_513)->Unit(benchmark::kMillisecond);

void BM_StaticMesh_SameTriangles(benchmark::State& state)
{
    FrameFixture& f = Frames();
    if (!f.ok)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    GetITerrainManager()->RemoveTerrain(f.terrain);
    Matrix4x4f identity;
    identity.SetIdentity();
    for (auto _ : state)
    {
        AddMeshIntermediateRenderer(identity, f.mesh, PPtr<Tovix::Material>(f.material), 0, true, true, 0,
                                    &f.camera->GetIntermediateRenderers());
        f.camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        glFinish();
    }
    GetITerrainManager()->AddTerrainAndSetActive(f.terrain);
    state.counters["triangles"] = double(f.mesh->GetSubMesh(0).indexCount / 3);
}
BENCHMARK(BM_StaticMesh_SameTriangles)->Unit(benchmark::kMillisecond);

// Eight layers of 256 x 256 textures over a 1024 x 1024 basemap.
struct BasemapFixture
{
    TerrainData* data = nullptr;
    std::vector<uint8_t> layerBytes, copy;

    BasemapFixture()
    {
        StartSceneForTests();
        data = Produce<TerrainData>();
        data->GetHeightmap().SetResolution(513);
        data->GetHeightmap().SetSize(Vector3f(1000, 100, 1000));
        SplatDatabase& splats = data->GetSplatDatabase();
        splats.SetBaseMapResolution(16);
        splats.SetAlphamapResolution(512);
        std::mt19937 random(2);
        std::vector<SplatPrototype> layers(8);
        for (SplatPrototype& layer : layers)
        {
            Texture2D* texture = Produce<Texture2D>();
            texture->InitTexture(256, 256, kTexFormatRGBA32, 0, 1);
            std::vector<ColorRGBA32> pixels(256 * 256);
            for (ColorRGBA32& p : pixels)
                p = ColorRGBA32(uint8_t(random()), uint8_t(random()), uint8_t(random()), 255);
            texture->SetPixels32(0, pixels.data(), int(pixels.size()));
            layer.texture = PPtr<Texture2D>(texture);
            layer.tileSize = Vector2f(40, 40);
        }
        splats.SetSplatPrototypes(layers);
        std::vector<float> weights(512 * 512 * 8);
        for (float& w : weights)
            w = float(random() % 64) / 255.0f;
        splats.SetAlphamaps(0, 0, 512, 512, weights.data());
        splats.SetBaseMapResolution(1024);
        layerBytes.resize(size_t(1024) * 1024 * 4 * 8);
        for (size_t i = 0; i < layerBytes.size(); ++i)
            layerBytes[i] = uint8_t(i * 13);
        copy.resize(layerBytes.size());
    }
};

BasemapFixture& Basemap()
{
    static BasemapFixture fixture;
    return fixture;
}

void BM_Basemap_1024_8Layers(benchmark::State& state)
{
    BasemapFixture& f = Basemap();
    for (auto _ : state)
    {
        f.data->GetSplatDatabase().RecalculateBasemap(false);
        benchmark::DoNotOptimize(f.data->GetSplatDatabase().GetBasemap());
    }
}
BENCHMARK(BM_Basemap_1024_8Layers)->Unit(benchmark::kMillisecond);

// The eight layers' bytes at the basemap's size, copied once.
void BM_Memcpy_8LayersBytes(benchmark::State& state)
{
    BasemapFixture& f = Basemap();
    for (auto _ : state)
    {
        std::memcpy(f.copy.data(), f.layerBytes.data(), f.layerBytes.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy_8LayersBytes)->Unit(benchmark::kMillisecond);
} // namespace
