// Script field reads against the same bytes read into native structs, a
// float list against memcpy of its bytes, guided reads against streamed
// reads of the same objects, and reference remapping of script fields
// against the same references held by a native component.

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Benchmarks/BenchScriptAssembly.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace
{
typedef std::vector<std::uint8_t> Bytes;
const int kRecords = 10000;
// At 4 bytes each this makes 4,000,000 bytes, the size BM_Memcpy_4MB copies.
const int kFloats = 1000000;

MonoClass* BenchClass(const char* name)
{
    return scripting_class_from_name(BenchScriptImage(), "ScriptingBenchmarks", name);
}

// Allocation alone runs no constructor, so the default constructor is invoked separately to give
// the fields their initial values.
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
    // The numeric fields take 40 bytes of ints, 20 of floats and 12 for the position, 72 in all
    // before the label.
    int i[10] = {};
    float f[5] = {};
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    std::string label = "record";

    // The same body writes and reads, so the order of these calls is the order of the bytes. A
    // field added or moved here needs the same change in the script class, or the two benchmarks
    // no longer measure equal data.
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

// Runs the body against a writer over a fresh buffer and returns what it wrote. CompleteWriting
// has to come before the return, so that data still held by the cached writer reaches the buffer.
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

// Runs the body against a reader that covers the whole buffer, from 0 to its size. The body has to
// read the layout that was written. The source and the reader are built on every call, so their
// setup is part of the timed work, once per pass over all records.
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
    // Must stay declared before cache: members are initialised in declaration order, and the cache
    // is acquired from klass.
    MonoClass* klass;
    MonoScriptCache* cache;
    std::vector<MonoObject*> objects;
    // Runs parallel to objects, with one handle for each. The handles, not the pointers above,
    // keep the instances alive.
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
    // Gives back what the constructor took: one handle per object and the single reference to the
    // cache.
    ~PinnedObjects()
    {
        for (ScriptingGCHandle handle : handles)
            scripting_gchandle_free(handle);
        cache->Release();
    }
    // The transfer type decides what happens to the objects: a writer reads their fields, a reader
    // fills them and a remapper visits their references. All objects share the one class and
    // cache.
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
    // The bytes are written once from freshly constructed objects. Each iteration then reads them
    // back into those same objects, so no records are created in the loop.
    const Bytes bytes = Written([&](StreamedBinaryWrite<false>& writer) { records.TransferAll(writer); });
    for (auto _ : state)
        ReadAll(bytes, [&](StreamedBinaryRead<false>& reader) { records.TransferAll(reader); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadScriptObjects_10k)->Unit(benchmark::kMillisecond);

void BM_ReadNativeStructs_10k(benchmark::State& state)
{
    std::vector<NativeRecord> records(kRecords);
    // A generic lambda, because Written passes it a writer and ReadAll a reader.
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
    // The bytes come from a native vector instead of the managed object, so FloatList must read
    // exactly what one float vector writes.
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
        // Makes the compiler assume the copied memory is observed, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(BM_Memcpy_4MB)->Unit(benchmark::kMillisecond);

// Each object's bytes read through the stored tree of its fields, as a file
// with type trees is read.
void BM_SafeBinaryReadScriptObjects_10k(benchmark::State& state)
{
    PinnedObjects records("FieldRecord", kRecords);
    // One record is written alone to learn its size, which the loop below uses as its step. This
    // relies on all records taking the same number of bytes: if one took 100, the record at index
    // 3 would be read at 300.
    const Bytes one = Written([&](StreamedBinaryWrite<false>& writer) {
        TransferScriptingObject(writer, records.objects[0], records.klass, records.cache);
    });
    const Bytes bytes = Written([&](StreamedBinaryWrite<false>& writer) { records.TransferAll(writer); });
    TypeTree tree;
    // The proxy builds the tree by walking the fields of one object. The enclosing BeginTransfer
    // and EndTransfer make the root node, and each reader opens that root with the same two names.
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    proxy.BeginTransfer("Base", "FieldRecord", nullptr, 0);
    TransferScriptingObject(proxy, records.objects[0], records.klass, records.cache);
    proxy.EndTransfer();
    MemoryCacheReader source(bytes);
    for (auto _ : state)
    {
        size_t at = 0;
        for (MonoObject* object : records.objects)
        {
            // Every object gets its own reader, limited to the one.size() bytes from at, so
            // setting up the reader is counted 10,000 times per iteration.
            SafeBinaryRead reader;
            reader.Init(tree, at, one.size(), 0).InitRead(source, at, one.size());
            reader.BeginTransfer("Base", "FieldRecord", nullptr, true);
            TransferScriptingObject(reader, object, records.klass, records.cache);
            reader.EndTransfer();
            reader.GetCachedReader().End();
            at += one.size();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_SafeBinaryReadScriptObjects_10k)->Unit(benchmark::kMillisecond);

// Answers every reference with itself, as the collector's observing pass does.
class IdentityRemap : public ReferenceRemapFunction
{
public:
    // Since the ID comes back unchanged, the references stay as they were and each iteration
    // repeats the same work.
    int GenerateInstanceID(int instanceID, int) override { return instanceID; }
};

// Eight transforms the references point at.
std::vector<Transform*> ReferencedTransforms()
{
    // Made on the first call and shared by both remap benchmarks, so they point at the same
    // objects. Creating game objects needs the scene, so callers make sure BenchScriptImage has
    // run first.
    static std::vector<Transform*> transforms;
    if (transforms.empty())
        for (int k = 0; k < 8; ++k)
            transforms.push_back(&NewGameObject("Referenced").GetTransform());
    return transforms;
}

void BM_RemapScriptReferences_10k(benchmark::State& state)
{
    PinnedObjects records("ReferenceRecord", kRecords);
    const std::vector<Transform*> transforms = ReferencedTransforms();
    static const char* const kNames[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"};
    for (MonoObject* object : records.objects)
        for (int k = 0; k < 8; ++k)
        {
            // The offset is added straight to the object's address to get the slot of the field.
            // Reference r0 gets the wrapper of transform 0, r1 that of transform 1, and so on.
            MonoClassField* field = scripting_class_get_field_from_name(records.klass, kNames[k]);
            scripting_object_set_field_reference(object, reinterpret_cast<char*>(object) + scripting_field_get_offset(field),
                                                 Scripting::ScriptingWrapperFor(transforms[size_t(k)]));
        }
    IdentityRemap remap;
    for (auto _ : state)
    {
        // A new transfer is set up for each pass, which then visits 8 x 10,000 = 80,000
        // references.
        RemapPPtrTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(&remap);
        transfer.PushMetaFlag(0);
        records.TransferAll(transfer);
    }
}
BENCHMARK(BM_RemapScriptReferences_10k)->Unit(benchmark::kMillisecond);

// The native twin: eight references in an engine-side record, each record
// its own allocation remapped through a virtual call, as components are.
struct NativeReferences
{
    virtual ~NativeReferences() = default;
    // A member template cannot be virtual, so this fixed-type function provides the virtual call
    // and forwards to the template.
    virtual void Remap(RemapPPtrTransfer& transfer) { Transfer(transfer); }
    PPtr<Transform> r[8];
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"};
        for (int k = 0; k < 8; ++k)
            transfer.Transfer(r[k], kNames[k]);
    }
};

void BM_RemapNativeReferences_10k(benchmark::State& state)
{
    // Called only for its setup, which the transforms below need; the script version gets it
    // through PinnedObjects.
    BenchScriptImage();
    const std::vector<Transform*> transforms = ReferencedTransforms();
    std::vector<std::unique_ptr<NativeReferences>> records;
    for (int i = 0; i < kRecords; ++i)
    {
        records.push_back(std::make_unique<NativeReferences>());
        for (int k = 0; k < 8; ++k)
            records.back()->r[k] = transforms[size_t(k)];
    }
    IdentityRemap remap;
    for (auto _ : state)
    {
        RemapPPtrTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(&remap);
        transfer.PushMetaFlag(0);
        for (const auto& record : records)
            record->Remap(transfer);
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(BM_RemapNativeReferences_10k)->Unit(benchmark::kMillisecond);
} // namespace
