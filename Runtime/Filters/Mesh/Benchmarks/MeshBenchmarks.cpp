// Strip building against meshoptimizer's; re-laying a full mesh into the
// hot/cold split, reading a stored mesh (checks included) and decompressing a
// quantised one, each against copying the same bytes.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Support/PinBenchmarkThread.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cstring>
#include <vector>

namespace
{
// A grid of about 100,000 triangles.
std::vector<uint32_t> Grid()
{
    // 224 x 224 cells of two triangles give 100,352 triangles over 225 x 225 = 50,625 vertices.
    const uint32_t size = 224;
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            // Rows are 225 vertices long. For x = 2, y = 1 the corners are a = 227, b = 228, c =
            // 452, d = 453, and both triangles share the edge b-c with the same winding.
            const uint32_t a = y * (size + 1) + x, b = a + 1, c = a + size + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    return indices;
}

void BM_Stripify_100kTris(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    const std::vector<uint32_t> indices = Grid();
    std::vector<uint32_t> strip;
    for (auto _ : state)
        benchmark::DoNotOptimize(Stripify(indices.data(), int(indices.size()), strip));
    // Reported beside the time because a stripper can be faster simply by giving a longer strip;
    // the meshoptimizer run reports the same counter.
    state.counters["strip_length"] = double(strip.size());
}
BENCHMARK(BM_Stripify_100kTris);

void BM_MeshoptStripify_100kTris(benchmark::State& state)
{
    const PinBenchmarkThread pin;
    const std::vector<uint32_t> indices = Grid();
    // meshoptimizer writes into the caller's buffer, which must hold the worst case. The real
    // length is what the call returns, not the size of this vector.
    std::vector<uint32_t> strip(meshopt_stripifyBound(indices.size()));
    size_t length = 0;
    // The vertex count must cover every index of the grid, hence 225 squared. A restart index of 0
    // asks for strips joined by degenerate triangles instead of restarts.
    for (auto _ : state)
        benchmark::DoNotOptimize(length = meshopt_stripify(strip.data(), indices.data(), indices.size(), 225 * 225, 0));
    state.counters["strip_length"] = double(length);
}
BENCHMARK(BM_MeshoptStripify_100kTris);

constexpr uint32_t kVertices = 65535;

void BM_ResizeVertices_65k_ToHotCold(benchmark::State& state)
{
    VertexData source;
    source.Resize(kVertices, kAllVertexChannelsMask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    // Writes the whole buffer before the timing starts, so the loop reads defined bytes from
    // memory already in use.
    std::memset(source.m_Data, 0x3F, source.m_DataSize);
    for (auto _ : state)
    {
        // Channels and formats stay the same and only the stream layout differs, so the time is
        // that of moving the data. The object is built and destroyed in each pass, which puts its
        // allocation inside the timing as well.
        VertexData split(source, kAllVertexChannelsMask, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit,
                         VertexDataInfo::kVertexChannelsDefault);
        benchmark::DoNotOptimize(split.m_Data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * source.m_DataSize);
}
BENCHMARK(BM_ResizeVertices_65k_ToHotCold);

void Copy(benchmark::State& state, size_t bytes)
{
    const PinBenchmarkThread pin;
    // Both buffers are filled on construction, so the first touch of their memory falls outside
    // the loop.
    std::vector<uint8_t> from(bytes, 0x3F), to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        // Makes the compiler treat the copied bytes as used; otherwise it could drop copies that
        // nothing reads.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_Memcpy(benchmark::State& state)
{
    Copy(state, size_t(kVertices) * 60);
}
BENCHMARK(BM_Memcpy);

// A full mesh of 65535 vertices (every channel but uv1) and a triangle per
// vertex, stored raw and quantised at level 1.
struct StoredMesh
{
    StoredMesh()
    {
        StartSceneForTests(); // the classes, once for every benchmark of the program
        mesh = NewMesh();
        std::vector<Vector3f> positions(kVertices), normals(kVertices, Vector3f(0, 0, 1));
        std::vector<Vector2f> uvs(kVertices);
        std::vector<Vector4f> tangents(kVertices, Vector4f(1, 0, 0, 1));
        std::vector<ColorRGBA32> colors(kVertices, ColorRGBA32(10, 20, 30, 255));
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            // Lays the vertices out in rows of 256 with a small varying depth: vertex 1000 lands
            // at (232, 3, 6). The uvs use the same column and row divided by 255, which keeps them
            // within 0 to 1.
            positions[i] = Vector3f(float(i % 256), float(i / 256), float(i % 7));
            uvs[i] = Vector2f(float(i % 256) / 255, float(i / 256) / 255);
        }
        mesh->SetVertices(positions.data(), kVertices);
        mesh->SetNormals(normals.data(), kVertices);
        mesh->SetUv(0, uvs.data(), kVertices);
        mesh->SetTangents(tangents.data(), kVertices);
        mesh->SetColors(colors.data(), kVertices);
        std::vector<uint32_t> indices;
        // Each vertex starts a triangle with the next two, up to i = 65532: 65,533 triangles,
        // 196,599 indices, the highest being 65534.
        for (uint32_t i = 0; i + 2 < kVertices; ++i)
            indices.insert(indices.end(), {i, i + 1, i + 2});
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
        MemoryCacheWriter sink(raw);
        StreamedBinaryWrite<false> writer;
        writer.Init(0).InitWrite(sink);
        mesh->VirtualRedirectTransfer(writer);
        // The write is completed before raw is used, since raw's size later gives both the read
        // length and the byte count.
        writer.GetCachedWriter().CompleteWriting();
        // Comes after all channels and indices are set, so the quantised copy holds the same mesh
        // as the raw one.
        compressed.Compress(*mesh, 1);
        // The size of the mesh once unpacked, vertices plus indices. It is the measure for both
        // the decompression and its plain copy.
        decodedBytes = mesh->GetVertexData().m_DataSize + mesh->GetIndexBuffer().size();
    }
    // Static, so that a benchmark can make an empty target mesh without building the stored one
    // again.
    static Mesh* NewMesh()
    {
        Mesh* made = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        made->Reset();
        made->SetName("bench");
        return made;
    }

    Mesh* mesh = nullptr;
    std::vector<uint8_t> raw;
    CompressedMesh compressed;
    size_t decodedBytes = 0;
};

StoredMesh& Stored()
{
    // Built at the first call and shared afterwards. The callers fetch it before their timed
    // loops, which keeps this costly setup out of the results.
    static StoredMesh stored;
    return stored;
}

void BM_MeshStreamedRead_65kVertices(benchmark::State& state)
{
    StoredMesh& stored = Stored();
    // One target serves all passes, so after the first pass each read replaces a mesh of the same
    // size rather than filling an empty one.
    Mesh* target = StoredMesh::NewMesh();
    for (auto _ : state)
    {
        // Source and reader are made anew so that each pass reads from offset 0 to the end.
        MemoryCacheReader source(stored.raw);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, stored.raw.size());
        target->VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(target->GetVertexData().m_Data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.raw.size()));
    DestroySingleObject(target);
}
BENCHMARK(BM_MeshStreamedRead_65kVertices);

void BM_Memcpy_StoredMeshBytes(benchmark::State& state)
{
    // The argument is worked out before Copy starts, so building the mesh is not timed even if
    // this benchmark runs alone.
    Copy(state, Stored().raw.size());
}
BENCHMARK(BM_Memcpy_StoredMeshBytes);

void BM_CompressedMeshDecompress_65k(benchmark::State& state)
{
    StoredMesh& stored = Stored();
    Mesh* target = StoredMesh::NewMesh();
    const PinBenchmarkThread pin;
    for (auto _ : state)
        benchmark::DoNotOptimize(stored.compressed.Decompress(*target));
    // Counts the bytes produced, not the compressed ones read, so the rate compares directly with
    // BM_Memcpy_DecodedMeshBytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.decodedBytes));
    DestroySingleObject(target);
}
BENCHMARK(BM_CompressedMeshDecompress_65k);

void BM_Memcpy_DecodedMeshBytes(benchmark::State& state)
{
    Copy(state, Stored().decodedBytes);
}
BENCHMARK(BM_Memcpy_DecodedMeshBytes);
} // namespace

BENCHMARK_MAIN();
