// Script field reads against the same bytes read into native structs, and a
// float list against memcpy of its bytes.

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Benchmarks/BenchScriptAssembly.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace
{
typedef std::vector<std::uint8_t> Bytes;
const int kRecords = 10000;
const int kFloats = 1000000;

MonoClass* BenchClass(const char* name)
{
    return scripting_class_from_name(BenchScriptImage(), "ScriptingBenchmarks", name);
}

MonoObject* NewInstance(MonoClass* klass)
{
    MonoObject* object = scripting_object_new(klass);
    MonoException* exception = nullptr;
    scripting_object_invoke_default_constructor(object, &exception);
    return object;
}

// The native twin of the script record: the same fields in the same order.
struct NativeRecord
{
    int i[10] = {};
    float f[5] = {};
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    std::string label = "record";

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kIntNames[] = {"i0", "i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "i9"};
        static const char* const kFloatNames[] = {"f0", "f1", "f2", "f3", "f4"};
        for (int k = 0; k < 10; ++k)
            transfer.Transfer(i[k], kIntNames[k]);
        for (int k = 0; k < 5; ++k)
            transfer.Transfer(f[k], kFloatNames[k]);
        transfer.Transfer(position, "position");
        transfer.Transfer(label, "label");
    }
};

template<class Body>
Bytes Written(Body body)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    body(writer);
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

template<class Body>
void ReadAll(const Bytes& bytes, Body body)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    body(reader);
    reader.GetCachedReader().End();
}

// Managed objects of one class, kept alive by handles while a benchmark runs.
struct PinnedObjects
{
    MonoClass* klass;
    MonoScriptCache* cache;
    std::vector<MonoObject*> objects;
    std::vector<ScriptingGCHandle> handles;

    PinnedObjects(const char* className, int count)
        : klass(BenchClass(className)), cache(AcquireMonoScriptCache(klass, 0, nullptr))
    {
        for (int k = 0; k < count; ++k)
        {
            objects.push_back(NewInstance(klass));
            handles.push_back(scripting_gchandle_new(objects.back()));
        }
    }
    ~PinnedObjects()
    {
        for (ScriptingGCHandle handle : handles)
            scripting_gchandle_free(handle);
        cache->Release();
    }
    template<class T>
    void TransferAll(T& transfer)
    {
        for (MonoObject* object : objects)
            TransferScriptingObject(transfer, object, klass, cache);
    }
};

void BM_ReadScriptObjects_10k(benchmark::State& state)
{
    PinnedObjects records("FieldRecord", kRecords);
    const Bytes bytes = Written([&](StreamedBinaryWrite<false>& writer) { records.TransferAll(writer); });
    for (auto _ : state)
        ReadAll(bytes, [&](StreamedBinaryRead<false>& reader) { records.TransferAll(reader); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadScriptObjects_10k)->Unit(benchmark::kMillisecond);

void BM_ReadNativeStructs_10k(benchmark::State& state)
{
    std::vector<NativeRecord> records(kRecords);
    auto transferAll = [&](auto& transfer) {
        for (NativeRecord& record : records)
            record.Transfer(transfer);
    };
    const Bytes bytes = Written(transferAll);
    for (auto _ : state)
        ReadAll(bytes, transferAll);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadNativeStructs_10k)->Unit(benchmark::kMillisecond);

void BM_ReadScriptFloatList_1M(benchmark::State& state)
{
    PinnedObjects list("FloatList", 1);
    std::vector<float> values(kFloats, 0.25f);
    const Bytes bytes = Written([&](StreamedBinaryWrite<false>& writer) { writer.Transfer(values, "values"); });
    for (auto _ : state)
        ReadAll(bytes, [&](StreamedBinaryRead<false>& reader) { list.TransferAll(reader); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadScriptFloatList_1M)->Unit(benchmark::kMillisecond);

void BM_Memcpy_4MB(benchmark::State& state)
{
    std::vector<std::uint8_t> from(4 * size_t(kFloats), 1), to(4 * size_t(kFloats));
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(BM_Memcpy_4MB)->Unit(benchmark::kMillisecond);
} // namespace
