// The meshes the terrain builds each time its view changes: one detail patch
// full of grass quads, and the billboards of 10,000 trees. Each against
// writing the same vertex and index bytes, taken from the mesh it built, into
// a plain buffer: what building them adds to storing their bytes.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderLoops/Benchmarks/RenderLoopBenchSupport.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeRenderer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
// A mesh's channels as plain arrays, and its 16-bit indices.
struct MeshBytes
{
    // The optional arrays are either empty or hold one entry for each vertex. Write tests for
    // emptiness instead of keeping its own channel mask.
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uv0, uv1;
    std::vector<Vector4f> tangents;
    std::vector<uint16_t> indices;
    std::vector<uint8_t> buffer;
    // Bytes of one interleaved vertex, summed as channels are found: positions, colors and one UV
    // set give 12 + 4 + 8 = 24.
    size_t stride = 0;

    explicit MeshBytes(const Mesh& mesh)
    {
        const size_t n = mesh.GetVertexCount();
        const uint32_t channels = mesh.GetAvailableChannels();
        // The mask holds one bit per ShaderChannel value, so channel c is present when bit c is
        // set.
        auto has = [channels](ShaderChannel c) { return (channels & (1u << c)) != 0; };
        // Each array is sized before its extract call, which writes through a bare pointer and
        // cannot grow the vector. Positions are taken without asking the mask.
        positions.resize(n);
        mesh.ExtractVertexArray(positions.data());
        stride = sizeof(Vector3f);
        if (has(kShaderChannelNormal))
        {
            normals.resize(n);
            mesh.ExtractNormalArray(normals.data());
            stride += sizeof(Vector3f);
        }
        if (has(kShaderChannelColor))
        {
            colors.resize(n);
            mesh.ExtractColorArray(colors.data());
            stride += sizeof(ColorRGBA32);
        }
        if (has(kShaderChannelTexCoord0))
        {
            uv0.resize(n);
            mesh.ExtractUvArray(0, uv0.data());
            stride += sizeof(Vector2f);
        }
        if (has(kShaderChannelTexCoord1))
        {
            uv1.resize(n);
            mesh.ExtractUvArray(1, uv1.data());
            stride += sizeof(Vector2f);
        }
        if (has(kShaderChannelTangent))
        {
            tangents.resize(n);
            mesh.ExtractTangentArray(tangents.data());
            stride += sizeof(Vector4f);
        }
        // The mesh hands out 32-bit indices and assign narrows each one to 16 bits, so the values
        // survive only while the mesh has at most 65,536 vertices.
        std::vector<uint32_t> triangles;
        mesh.GetTriangles(triangles);
        indices.assign(triangles.begin(), triangles.end());
        // Exactly what Write stores, since Write checks no bounds: 100 vertices of 24 bytes and
        // 150 indices need 2400 + 300 = 2700 bytes.
        buffer.resize(n * stride + indices.size() * sizeof(uint16_t));
    }

    // Interleaves the vertices into the buffer and appends the indices.
    void Write()
    {
        // Every call starts again at the front, so repeated calls overwrite the same bytes and the
        // timed loop allocates nothing.
        uint8_t* out = buffer.data();
        auto put = [&out](const void* value, size_t size) {
            std::memcpy(out, value, size);
            out += size;
        };
        for (size_t i = 0; i < positions.size(); ++i)
        {
            // The puts below must add up to stride. A channel added here also needs its size added
            // in the constructor, or the copy runs past the buffer.
            put(&positions[i], sizeof(Vector3f));
            if (!normals.empty())
                put(&normals[i], sizeof(Vector3f));
            if (!colors.empty())
                put(&colors[i], sizeof(ColorRGBA32));
            if (!uv0.empty())
                put(&uv0[i], sizeof(Vector2f));
            if (!uv1.empty())
                put(&uv1[i], sizeof(Vector2f));
            if (!tangents.empty())
                put(&tangents[i], sizeof(Vector4f));
        }
        // After the loop out stands at vertex count times stride, where the index block begins.
        put(indices.data(), indices.size() * sizeof(uint16_t));
    }
};

// A 64 m terrain with one detail patch of 16 x 16 cells, every cell holding
// 16 grass quads of each of two prototypes.
struct DetailFixture
{
    TerrainData* data = nullptr;
    Vector3f size;
    std::unique_ptr<MeshBytes> bytes;

    DetailFixture()
    {
        StartSceneForTests();
        data = Produce<TerrainData>();
        data->GetHeightmap().SetResolution(33);
        data->GetHeightmap().SetSize(Vector3f(64, 10, 64));
        // Read back from the heightmap and kept, so the build below and the timed builds are given
        // the same size.
        size = data->GetHeightmap().GetSize();
        DetailDatabase& details = data->GetDetailDatabase();
        // The grid has to exist before SetLayer, which refuses to write while the patch count is
        // zero. 16 samples at 16 per patch make 16 / 16 = 1 patch a side.
        details.SetDetailResolution(16, 16);
        std::vector<DetailPrototype> prototypes(2);
        for (DetailPrototype& prototype : prototypes)
        {
            Texture2D* texture = Produce<Texture2D>();
            texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1);
            // One flat color for each of the 8 x 8 = 64 texels.
            std::vector<ColorRGBA32> pixels(64, ColorRGBA32(90, 160, 60, 255));
            texture->SetPixels32(0, pixels.data(), int(pixels.size()));
            prototype.prototypeTexture = PPtr<Texture2D>(texture);
            prototype.renderMode = kDetailModeGrassMesh;
        }
        // This must precede SetLayer, which rejects a prototype index past the list. It also packs
        // the atlas, so that work stays out of the timed loop.
        details.SetDetailPrototypes(prototypes);
        const int n = details.GetResolution();
        // One count array serves both layers, as SetLayer only reads it.
        std::vector<int> counts(size_t(n) * size_t(n), 16);
        for (int layer = 0; layer < 2; ++layer)
            details.SetLayer(0, 0, n, n, layer, counts.data());
        // Built once outside the timing, with the same arguments as the benchmark, so the plain
        // copy stores the bytes of the same mesh.
        Mesh* mesh = details.BuildMesh(0, 0, size, -1, kDetailModeGrassMesh, 1.0f);
        if (mesh != nullptr)
        {
            // MeshBytes copies everything it needs, so the mesh can be destroyed at once. If no
            // mesh came back, bytes stays null and both benchmarks skip.
            bytes = std::make_unique<MeshBytes>(*mesh);
            DestroySingleObject(mesh);
        }
    }
};

DetailFixture& Details()
{
    // Built on the first call and then shared by both detail benchmarks. The library may call a
    // benchmark function several times while it settles the iteration count, and this keeps the
    // setup from being repeated.
    static DetailFixture fixture;
    return fixture;
}

void BM_DetailBuildMesh_Dense(benchmark::State& state)
{
    DetailFixture& f = Details();
    if (!f.bytes)
    {
        state.SkipWithError("the patch built no mesh");
        return;
    }
    for (auto _ : state)
    {
        // Each pass makes a new mesh and destroys it, so the time includes creating and destroying
        // the object as well as filling it.
        Mesh* mesh = f.data->GetDetailDatabase().BuildMesh(0, 0, f.size, -1, kDetailModeGrassMesh, 1.0f);
        benchmark::DoNotOptimize(mesh);
        DestroySingleObject(mesh);
    }
    state.counters["vertices"] = double(f.bytes->positions.size());
}
BENCHMARK(BM_DetailBuildMesh_Dense)->Unit(benchmark::kMicrosecond);

void BM_DetailPlainBytes_Dense(benchmark::State& state)
{
    DetailFixture& f = Details();
    if (!f.bytes)
    {
        state.SkipWithError("the patch built no mesh");
        return;
    }
    for (auto _ : state)
    {
        f.bytes->Write();
        // Tells the compiler that the buffer may be read, so it cannot drop the copies as dead
        // stores.
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(f.bytes->buffer.size());
}
BENCHMARK(BM_DetailPlainBytes_Dense)->Unit(benchmark::kMicrosecond);

// 10,000 trees of one prototype (a prefab with a small mesh on a material)
// spread over a 1000 m terrain.
struct BillboardFixture
{
    TerrainData* data = nullptr;
    // Stays set but inert when the trees give it nothing to draw; the null test that matters to
    // the benchmarks is the one on bytes.
    std::unique_ptr<TreeRenderer> renderer;
    std::vector<int> instances;
    Mesh* mesh = nullptr;
    std::unique_ptr<MeshBytes> bytes;

    BillboardFixture()
    {
        StartSceneForTests();
        data = Produce<TerrainData>();
        data->GetHeightmap().SetResolution(33);
        data->GetHeightmap().SetSize(Vector3f(1000, 10, 1000));

        Mesh* box = Produce<Mesh>();
        // One triangle, 2 m wide and 4 m high, standing on its origin.
        const Vector3f corners[3] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 4, 0)};
        box->ResizeVertices(3, 1u << kShaderChannelVertex);
        box->SetVertices(corners, 3);
        const uint16_t triangle[3] = {0, 1, 2};
        box->SetIndicesComplex(triangle, 3, 0, kPrimitiveTriangles, Mesh::k16BitIndices);
        box->RecalculateBounds();
        Tovix::Material* material = Produce<Tovix::Material>();
        material->SetShader(ShaderFromText(R"(Shader "Bench/Bark" { SubShader { Pass { Color (0.4,0.3,0.2,1) } } })"));
        Tovix::GameObject& prefab = NewGameObject("Tree");
        MeshFilter* filter = Produce<MeshFilter>();
        prefab.AddComponentInternal(filter);
        filter->SetSharedMesh(box);
        MeshRenderer* meshRenderer = Produce<MeshRenderer>();
        prefab.AddComponentInternal(meshRenderer);
        // The material slot has to exist before slot 0 can be filled.
        meshRenderer->SetMaterialCount(1);
        meshRenderer->SetMaterial(material, 0);

        TreePrototype prototype;
        prototype.prefab = PPtr<Tovix::GameObject>(&prefab);
        TreeDatabase& trees = data->GetTreeDatabase();
        trees.SetTreePrototypes({prototype});
        // A fixed seed gives the same trees on every run with the same standard library, so
        // timings stay comparable.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> place(0.0f, 1.0f);
        for (int i = 0; i < 10000; ++i)
        {
            TreeInstance tree;
            // Positions are fractions of the terrain's size, from 0 to 1, not meters.
            tree.position = Vector3f(place(random), 0, place(random));
            // Scales fall between 0.8 and 1.2: a draw of 0.25 gives 0.8 + 0.1 = 0.9.
            tree.widthScale = 0.8f + 0.4f * place(random);
            tree.heightScale = 0.8f + 0.4f * place(random);
            trees.GetInstances().push_back(tree);
            // The list names every tree in order, 0 to 9999, so no tree is left out of the mesh.
            instances.push_back(i);
        }
        renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
        // Returning here leaves mesh and bytes null, which the benchmarks report as a skip.
        if (renderer->IsInert())
            return;
        mesh = Produce<Mesh>();
        renderer->GenerateBillboardMesh(*mesh, instances.data(), instances.size(), true);
        bytes = std::make_unique<MeshBytes>(*mesh);
    }
};

BillboardFixture& Billboards()
{
    static BillboardFixture fixture;
    return fixture;
}

void BM_GenerateBillboardMesh_10000(benchmark::State& state)
{
    BillboardFixture& f = Billboards();
    if (!f.bytes)
    {
        state.SkipWithError("the trees made no renderer");
        return;
    }
    for (auto _ : state)
    {
        // The same mesh is refilled on each pass, unlike the detail benchmark, so creating and
        // destroying a mesh is not in this time.
        f.renderer->GenerateBillboardMesh(*f.mesh, f.instances.data(), f.instances.size(), true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GenerateBillboardMesh_10000)->Unit(benchmark::kMicrosecond);

void BM_BillboardPlainBytes_10000(benchmark::State& state)
{
    BillboardFixture& f = Billboards();
    if (!f.bytes)
    {
        state.SkipWithError("the trees made no renderer");
        return;
    }
    for (auto _ : state)
    {
        // Stores the bytes of the mesh the fixture generated from the same instance list.
        f.bytes->Write();
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(f.bytes->buffer.size());
}
BENCHMARK(BM_BillboardPlainBytes_10000)->Unit(benchmark::kMicrosecond);
} // namespace
