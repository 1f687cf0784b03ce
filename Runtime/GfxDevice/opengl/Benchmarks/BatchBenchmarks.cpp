// Dynamic batching's vertex transform against a plain copy of the same bytes:
// 1000 quads of position, colour and one texture coordinate (24 bytes a
// vertex), each with its own matrix, written into the streaming buffer's
// chunk. The device is the recording one, so the figure is the CPU work of
// batching and not the driver's draw.
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
const int kQuads = 1000;
const int kVertices = kQuads * 4;

struct QuadVertex
{
    float pos[3];
    uint8_t color[4];
    float uv[2];
};
static_assert(sizeof(QuadVertex) == 24, "the default layout of these channels");

const uint32_t kMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

struct QuadScene
{
    std::vector<QuadVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Matrix4x4f> matrices;
    VertexBufferData data;

    QuadScene()
    {
        for (int q = 0; q < kQuads; ++q)
        {
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const float* c : corners)
                vertices.push_back({{c[0], c[1], 0}, {uint8_t(q), 255, 128, 255}, {c[0], c[1]}});
            for (int i = 0; i < 4; ++i)
                indices.push_back(uint16_t(q * 4 + i));
            Matrix4x4f m;
            m.SetTranslate(Vector3f(float(q % 40), float(q / 40), 0.0f)).Scale(Vector3f(0.9f, 0.9f, 1.0f));
            matrices.push_back(m);
        }
        memset(&data, 0, sizeof(data));
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 1};
        data.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
        data.streams[0] = {kMask, 0, uint8_t(sizeof(QuadVertex)), 0, 0};
        data.buffer = reinterpret_cast<uint8_t*>(vertices.data());
        data.bufferSize = uint32_t(vertices.size() * sizeof(QuadVertex));
        data.vertexCount = uint32_t(vertices.size());
    }
};
} // namespace

static void BM_DynamicBatch_1000Quads(benchmark::State& state)
{
    QuadScene scene;
    RecordingGfxDevice device;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    const IndexBufferData indices = {scene.indices.data(), uint32_t(scene.indices.size())};
    for (auto _ : state)
    {
        if (!device.BeginDynamicBatching(channels, kMask, kVertices, kVertices, kPrimitiveQuads))
        {
            state.SkipWithError("no chunk");
            return;
        }
        for (int q = 0; q < kQuads; ++q)
            device.DynamicBatchMesh(scene.matrices[size_t(q)], scene.data, uint32_t(q * 4), 4, indices, uint32_t(q * 8), 4);
        device.EndDynamicBatching(kNoScaleTransform);
        device.ClearCalls();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * int64_t(sizeof(QuadVertex)));
}
BENCHMARK(BM_DynamicBatch_1000Quads)->Unit(benchmark::kMicrosecond);

// The reference: the same vertex bytes copied as they are.
static void BM_Memcpy_1000Quads(benchmark::State& state)
{
    QuadScene scene;
    std::vector<QuadVertex> destination(scene.vertices.size());
    for (auto _ : state)
    {
        memcpy(destination.data(), scene.vertices.data(), scene.vertices.size() * sizeof(QuadVertex));
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * int64_t(sizeof(QuadVertex)));
}
BENCHMARK(BM_Memcpy_1000Quads)->Unit(benchmark::kMicrosecond);
// The transform kernel alone over the same 4000 vertices in one call: the
// per-mesh bookkeeping of the batch is what the first figure adds to it.
static void BM_TransformVertices_1000Quads(benchmark::State& state)
{
    QuadScene scene;
    std::vector<QuadVertex> destination(scene.vertices.size());
    for (auto _ : state)
    {
        TransformVertices(reinterpret_cast<unsigned char*>(destination.data()), scene.matrices[3], scene.data, 0, kVertices, kMask);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * int64_t(sizeof(QuadVertex)));
}
BENCHMARK(BM_TransformVertices_1000Quads)->Unit(benchmark::kMicrosecond);
