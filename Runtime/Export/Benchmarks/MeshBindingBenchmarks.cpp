// A script's read and write of 65000 mesh positions (780000 bytes each way)
// against copying that many bytes once: what the array, the binding frame and
// the mesh's own bookkeeping add to the bytes that must move.
#include <benchmark/benchmark.h>
#include <cstring>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <sys/mman.h>
#include <vector>
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Export/Benchmarks/ManagedLoop.h"

namespace
{
const uint32_t kVertexCount = 65000;
const size_t kPositionBytes = kVertexCount * sizeof(Vector3f); // 780000

void RunMeshLoop(benchmark::State& state, const char* loop)
{
    MonoClass* loops = scripting_class_from_fullname("BindingBenchmarks.dll", "BindingBenchmarks", "MeshLoops");
    MonoMethod* method = loops != nullptr ? mono_class_get_method_from_name(loops, loop, 2) : nullptr;
    if (method == nullptr)
    {
        state.SkipWithError("no loop");
        return;
    }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    std::vector<Vector3f> positions(kVertexCount);
    for (uint32_t i = 0; i < kVertexCount; ++i)
        positions[i] = Vector3f(float(i), float(i % 7), float(i % 13));
    mesh->SetVertices(positions.data(), kVertexCount);
    int count = 1;
    void* arguments[] = {Scripting::ScriptingWrapperFor(mesh), &count};
    InvokeEachIteration(state, method, arguments);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPositionBytes));
    DestroySingleObject(mesh);
}

void BM_MeshVertices_GetSet_65000(benchmark::State& state) { RunMeshLoop(state, "VerticesGetSet"); }
BENCHMARK(BM_MeshVertices_GetSet_65000);

// Where the time of the pair goes.
void BM_MeshVertices_Get_65000(benchmark::State& state) { RunMeshLoop(state, "VerticesGet"); }
BENCHMARK(BM_MeshVertices_Get_65000);
void BM_MeshVertices_Set_65000(benchmark::State& state) { RunMeshLoop(state, "VerticesSet"); }
BENCHMARK(BM_MeshVertices_Set_65000);

void BM_Memcpy_780KB(benchmark::State& state)
{
    std::vector<char> source(kPositionBytes, 1), target(kPositionBytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), kPositionBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPositionBytes));
}
BENCHMARK(BM_Memcpy_780KB);

// The same copy into memory fresh from the system each time, as every new
// managed array of this size is: the floor of a read that must hand out a new
// array.
void BM_Memcpy_780KB_FreshPages(benchmark::State& state)
{
    std::vector<char> source(kPositionBytes, 1);
    for (auto _ : state)
    {
        void* target = mmap(nullptr, kPositionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (target == MAP_FAILED)
        {
            state.SkipWithError("no memory");
            break;
        }
        std::memcpy(target, source.data(), kPositionBytes);
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
        munmap(target, kPositionBytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPositionBytes));
}
BENCHMARK(BM_Memcpy_780KB_FreshPages);
} // namespace
