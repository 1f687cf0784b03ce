// A path with its corners across a field cut by a wall, asked for by a script
// through the binding against the same two native calls: what the call frame,
// the path object and the managed corner array add to the search.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>
#include <vector>

// Stays null when the runtime or the script assembly did not load, and the script benchmark then
// skips itself.
MonoImage* gNavigationBenchScripts = nullptr; // set by the program's start

namespace
{
// Both benchmarks find this many paths per iteration, so the cost of the single managed invoke is
// spread over 100 paths.
const int kPathsPerLoop = 100;
const Vector3f kFrom(2, 0, 2), kTo(20, 0, 3);

template<class T>
T* Produce()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

// A 24 m field with a wall of blocked cells at x = 12, as the scene's mesh.
struct PathScene
{
    PathScene()
    {
        layers = Produce<NavMeshLayers>();
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, layers);
        settings = Produce<NavMeshSettings>();
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, settings);
        NavGridLayout layout;
        layout.cellsPerTile = 24;
        layout.maxPolys = 1024;
        layout.walkableRadius = 0.1f;
        // The row is ignored, so the whole column is blocked; kFrom at x = 2 and kTo at x = 20 lie
        // on either side of it.
        layout.blocked = [](int gx, int) { return gx == 12; };
        std::vector<std::uint8_t> bytes;
        std::string error;
        // A failed build leaves asset null, which both benchmarks test before they measure.
        if (!BuildNavMeshSetBytes(MakeNavGridSet(layout), bytes, error))
            return;
        asset = Produce<NavMesh>();
        asset->SetData(bytes.data(), bytes.size());
        settings->SetNavMesh(asset);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    NavMeshLayers* layers = nullptr;
    NavMeshSettings* settings = nullptr;
    NavMesh* asset = nullptr;
};

PathScene& Scene()
{
    // Built on the first call, from inside a benchmark and so after main has started the scene
    // support, then shared by both benchmarks.
    static PathScene scene;
    return scene;
}

void BM_ScriptCalculatePath(benchmark::State& state)
{
    MonoClass* loops = gNavigationBenchScripts != nullptr
                           ? scripting_class_from_name(gNavigationBenchScripts, "NavigationBenchmarks", "PathLoops")
                           : nullptr;
    MonoMethod* method = loops != nullptr ? mono_class_get_method_from_name(loops, "CalculatePaths", 3) : nullptr;
    // The method is tested first, so without it the scene is not built here.
    if (method == nullptr || Scene().asset == nullptr)
    {
        state.SkipWithError("no managed runtime or no mesh");
        return;
    }
    Vector3f from = kFrom, to = kTo;
    int count = kPathsPerLoop;
    // Mono takes value-type arguments as pointers to the values, so these locals must outlive the
    // loop.
    void* arguments[] = {&from, &to, &count};
    int corners = 0;
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        // Tested before the unboxing below, which needs a result object to read from.
        if (exception != nullptr || result == nullptr)
        {
            state.SkipWithError("the loop threw");
            break;
        }
        // The loop returns the corners of all its paths together; the counter below divides them
        // to a figure per path.
        corners = *static_cast<int*>(mono_object_unbox(result));
    }
    state.SetItemsProcessed(state.iterations() * kPathsPerLoop);
    state.counters["corners"] = double(corners) / kPathsPerLoop;
}
BENCHMARK(BM_ScriptCalculatePath)->Unit(benchmark::kMicrosecond);

void BM_NativeCalculatePolygonPath(benchmark::State& state)
{
    NavMesh* asset = Scene().asset;
    if (asset == nullptr)
    {
        state.SkipWithError("no mesh");
        return;
    }
    NavMeshPath path;
    // Room for one corner per polygon and two more, which matches the capacity passed below for a
    // path of full length.
    Vector3f corners[NavMeshPath::kMaxPathPolygons + 2];
    int found = 0;
    for (auto _ : state)
    {
        // Reset on each iteration, so the counter shows the last iteration's corners and not a sum
        // over the run.
        found = 0;
        for (int i = 0; i < kPathsPerLoop; ++i)
            if (asset->CalculatePolygonPath(&path, kFrom, kTo, dtQueryFilter()) > 0)
                found += asset->CalculatePathCorners(corners, path.m_PolygonCount + 2, path);
        // Keeps the compiler from dropping searches whose result is otherwise unused within the
        // loop.
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kPathsPerLoop);
    state.counters["corners"] = double(found) / kPathsPerLoop;
}
BENCHMARK(BM_NativeCalculatePolygonPath)->Unit(benchmark::kMicrosecond);
} // namespace
