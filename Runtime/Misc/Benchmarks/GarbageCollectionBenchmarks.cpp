// The unused-asset collection over a scene of 100,000 objects (25,000 game
// objects, each with a transform, a mesh filter and a mesh renderer sharing
// one mesh and one material), against one reference walk (CollectPPtrs) from
// every game object over the same objects. Nothing is unused, so each run
// sees the same scene.

#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Runtime/Serialize/ObjectUtility/ObjectTransferUtility.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <benchmark/benchmark.h>

#include <set>
#include <vector>

namespace
{
const int kGameObjects = 25000;

struct Scene
{
    std::vector<Tovix::GameObject*> gameObjects;
    Object* mesh = nullptr;
    Object* material = nullptr;

    Scene()
    {
        StartPlayerSceneForTests();
        mesh = Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault);
        mesh->Reset();
        material = Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault);
        material->Reset();
        // Shared assets are kept alive by the scene only.
        mesh->SetHideFlags(kDontSaveHideFlag);
        material->SetHideFlags(kDontSaveHideFlag);
        for (int i = 0; i < kGameObjects; ++i)
        {
            Tovix::GameObject& go = NewGameObject("Item");
            MeshFilter* filter =
                static_cast<MeshFilter*>(Object::Produce(ClassID(MeshFilter), 0, kMemBaseObject, kCreateObjectDefault));
            filter->Reset();
            filter->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
            go.AddComponentInternal(filter);
            MeshRenderer* renderer = static_cast<MeshRenderer*>(
                Object::Produce(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
            renderer->Reset();
            go.AddComponentInternal(renderer);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Tovix::Material>(material->GetInstanceID()), 0);
            gameObjects.push_back(&go);
        }
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_UnloadUnused_100kObjects(benchmark::State& state)
{
    Scene& scene = GetScene();
    ConsoleLineCapture quiet;
    for (auto _ : state)
    {
        GarbageCollectSharedAssets(false);
        quiet.Clear();
    }
    state.SetItemsProcessed(state.iterations() * kGameObjects * 4);
    benchmark::DoNotOptimize(scene.gameObjects.data());
}
BENCHMARK(BM_UnloadUnused_100kObjects)->Unit(benchmark::kMillisecond);

void BM_CollectPPtrs_100kObjects(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        size_t reached = 0;
        for (Tovix::GameObject* go : scene.gameObjects)
        {
            std::set<int> collected;
            CollectPPtrs(*go, &collected);
            reached += collected.size();
        }
        benchmark::DoNotOptimize(reached);
    }
    state.SetItemsProcessed(state.iterations() * kGameObjects * 4);
}
BENCHMARK(BM_CollectPPtrs_100kObjects)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
