// Throughput of the streamed and tolerant readers.
//
//   BM_StreamedRead_LargeArrays vs BM_Memcpy_SameBytes: typeless-sized arrays
//     of floats should read at 80% of memcpy or better.
//   BM_StreamedRead_SmallObjects: fields per second of small structs (target
//     at least 50 million).
//   BM_SafeRead_vs_Streamed: the same small objects through the tolerant
//     reader (target within 5x of the streamed figure).

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
constexpr size_t kLargeArrayFloats = 4 * 1024 * 1024; // 16 MB

// The fields take 4 + 4 + 2 + 2 + 4 + 4 = 20 bytes; the two 16-bit ones sit side by side, so no
// padding falls between fields.
struct SmallObject
{
    DECLARE_SERIALIZE_NO_PPTR(SmallObject)
    int m_ID = 1;
    float m_Weight = 2.0f;
    short m_Layer = 3;
    unsigned short m_Mask = 4;
    unsigned int m_Flags = 5;
    float m_Scale = 6.0f;
};
// Must equal the number of Transfer calls in SmallObject::Transfer, because the reported rates are
// multiplied by it.
constexpr int kFieldsPerSmallObject = 6;
constexpr size_t kSmallObjects = 100000;

// The writer, both readers and the type tree generation share this one function, so the order of
// the calls is the stored order. A field added here needs the count above raised too.
template<class TransferFunction>
void SmallObject::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Mask, "m_Mask");
    transfer.Transfer(m_Flags, "m_Flags");
    transfer.Transfer(m_Scale, "m_Scale");
}

template<class T>
std::vector<std::uint8_t> Serialize(T& value)
{
    std::vector<std::uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    SerializeTraits<T>::Transfer(value, writer);
    // Writing is completed before the bytes are handed out, as the writer works through a cache in
    // front of the sink.
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

void BM_StreamedRead_LargeArrays(benchmark::State& state)
{
    std::vector<float> source(kLargeArrayFloats, 1.25f);
    const std::vector<std::uint8_t> bytes = Serialize(source);
    MemoryCacheReader cache(bytes);
    // Sized outside the loop, so building the destination is not part of the measured time.
    std::vector<float> destination(kLargeArrayFloats);
    for (auto _ : state)
    {
        // Each iteration starts a fresh reader at offset 0 over the same cache. Its setup is
        // timed, but is tiny beside 16 MB of data.
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(cache, 0, bytes.size());
        reader.Transfer(destination, "m_Data");
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(destination.data());
        // Together with DoNotOptimize this makes the compiler treat the destination as observed,
        // so the read cannot be dropped as dead work.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_StreamedRead_LargeArrays);

void BM_Memcpy_SameBytes(benchmark::State& state)
{
    std::vector<float> source(kLargeArrayFloats, 1.25f);
    // Copies the serialized form and not the float vector, so both benchmarks process the same
    // byte count and their rates compare directly.
    const std::vector<std::uint8_t> bytes = Serialize(source);
    std::vector<std::uint8_t> destination(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Memcpy_SameBytes);

void BM_StreamedRead_SmallObjects(benchmark::State& state)
{
    std::vector<SmallObject> source(kSmallObjects);
    const std::vector<std::uint8_t> bytes = Serialize(source);
    MemoryCacheReader cache(bytes);
    std::vector<SmallObject> destination(kSmallObjects);
    for (auto _ : state)
    {
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(cache, 0, bytes.size());
        reader.Transfer(destination, "m_Objects");
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(destination.data());
    }
    // One iteration counts 100000 * 6 = 600000 items, so the items rate reads as fields per
    // second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSmallObjects * kFieldsPerSmallObject);
    state.SetLabel("items = fields");
}
BENCHMARK(BM_StreamedRead_SmallObjects);

void BM_SafeRead_vs_Streamed(benchmark::State& state)
{
    std::vector<SmallObject> source(kSmallObjects);
    const std::vector<std::uint8_t> bytes = Serialize(source);
    TypeTree tree;
    // The tree comes from the same type that is read back, so stored and current layouts agree and
    // the figure shows the tolerant reader without layout changes. It is built once, outside the
    // timed loop.
    GenerateTypeTreeOf(source, tree, 0);
    MemoryCacheReader cache(bytes);
    std::vector<SmallObject> destination(kSmallObjects);
    for (auto _ : state)
    {
        SafeBinaryRead reader;
        reader.Init(tree, 0, bytes.size(), 0).InitRead(cache, 0, bytes.size());
        reader.Transfer(destination, "Base");
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSmallObjects * kFieldsPerSmallObject);
    state.SetLabel("items = fields");
}
BENCHMARK(BM_SafeRead_vs_Streamed);
} // namespace

// Supplies main(), which runs the benchmarks registered above.
BENCHMARK_MAIN();
