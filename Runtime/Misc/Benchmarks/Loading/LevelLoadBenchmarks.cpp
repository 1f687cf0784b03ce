// A level of 10,000 small objects loaded in the background through the
// preload manager (frames of integration within a 4 ms budget) against the
// same level loaded synchronously on the main thread.

#include "Runtime/File/File.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tools/DataFolderWriter/FixtureClasses.h"
#include "Tools/DataFolderWriter/SerializedFileWriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
const int kLevelObjects = 10000;

const std::string& GetLevelPath()
{
    // Built on the first call and shared by both benchmarks, so they load the same file. Each
    // calls this before its timed loop, which keeps writing the level out of the measurement.
    static std::string path;
    if (!path.empty())
        return path;
    StartObjectModelWithFixtureClasses();
    if (GetPersistentManagerPtr() == nullptr)
        new PathNamePersistentManager(0, 2);
    const std::string folder = GetUniqueTempPath("/tmp/tovix-bench-level-");
    CreateDirectory(folder);
    SerializedFileWriter level;
    FixtureSmall* one = static_cast<FixtureSmall*>(Object::Produce(kFixtureSmallClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // A single instance is added under file IDs 1 to 10,000 with m_Value set to the ID each time,
    // so only one object has to be produced and destroyed.
    for (int i = 1; i <= kLevelObjects; ++i)
    {
        one->m_Value = i;
        level.AddObject(*one, i);
    }
    DestroySingleObject(one);
    path = folder + "/level";
    level.WriteToFile(path);
    return path;
}

void UnloadLevel(const std::string& path)
{
    std::vector<Object*> objects;
    // The search goes by class, not by path, so it collects every loaded FixtureSmall. The list is
    // complete before the first unload, and the stream is closed last, once its objects are gone.
    Object::FindObjectsOfType(kFixtureSmallClassID, &objects, false);
    for (Object* obj : objects)
        UnloadObject(obj);
    GetPersistentManager().UnloadStream(path);
}
} // namespace

static void BM_LevelLoad_10kObjects_Sync(benchmark::State& state)
{
    const std::string& path = GetLevelPath();
    for (auto _ : state)
    {
        GetPersistentManager().LoadFileCompletely(path);
        // Unloading is untimed but needed: without it the next iteration would find the level
        // already loaded.
        state.PauseTiming();
        UnloadLevel(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLevelObjects);
}
BENCHMARK(BM_LevelLoad_10kObjects_Sync)->Unit(benchmark::kMillisecond);

static void BM_LevelLoad_10kObjects_Background(benchmark::State& state)
{
    const std::string& path = GetLevelPath();
    PreloadManager& preload = GetPreloadManager();
    for (auto _ : state)
    {
        PreloadLevelOperation* operation =
            PreloadLevelOperation::LoadLevel(path, "", -1, PreloadLevelOperation::kLoadAdditiveLevel, false);
        // The loop plays the part of the player's frames: each UpdatePreloading call integrates a
        // share of the objects until the operation reports done.
        while (!operation->IsDone())
        {
            preload.UpdatePreloading();
            // The stored priority selects the budget; it is kept only while
            // the thread runs. Below normal: 4 ms.
            preload.SetThreadPriority(kBelowNormalPriority);
        }
        state.PauseTiming();
        preload.UpdatePreloading();
        // The operation is released only here because the loop condition reads it until the end.
        operation->Release();
        UnloadLevel(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLevelObjects);
}
BENCHMARK(BM_LevelLoad_10kObjects_Background)->Unit(benchmark::kMillisecond);
