// The GUI element set's node pool against the general heap for the same
// churn of entries and exits, and the per-camera work of a GUI layer over a
// thousand elements: the hit test (a walk of the whole set) and the draw's
// apply-resolve-sort (without a device, so nothing is drawn).
#include "Runtime/Camera/RenderLayers/GUIElementSet.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"

#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <vector>

namespace
{
const int kElements = 1000;

template<class Set> void Churn(benchmark::State& state)
{
    for (auto _ : state)
    {
        Set set;
        for (int i = 1; i <= kElements; ++i)
            set.insert(PPtr<GUIElement>(i * 7919 % 10007));
        for (int i = 1; i <= kElements; ++i)
            set.erase(PPtr<GUIElement>(i * 7919 % 10007));
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(state.iterations() * kElements * 2);
}

void BM_ElementSetChurn_NodePool(benchmark::State& state)
{
    Churn<GUIElementSet::Elements>(state);
}

void BM_ElementSetChurn_Heap(benchmark::State& state)
{
    Churn<std::set<PPtr<GUIElement>, GUIElementInstanceIDLess>>(state);
}

// A camera with a GUI layer over a 640 x 480 window and a 40 x 25 grid of
// overlapping texture elements at random depths.
struct GUIScene1000
{
    GUIScene1000()
    {
        StartSceneForTests();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 480));
        Tovix::GameObject& cameraObject = NewGameObject("camera");
        Camera* camera = static_cast<Camera*>(Object::Produce(ClassID(Camera), 0, kMemBaseObject, kCreateObjectDefault));
        camera->Reset();
        cameraObject.AddComponentInternal(camera);
        camera->AwakeFromLoad(kDefaultAwakeFromLoad);
        layer = static_cast<GUILayer*>(Object::Produce(ClassID(GUILayer), 0, kMemBaseObject, kCreateObjectDefault));
        layer->Reset();
        cameraObject.AddComponentInternal(layer);
        layer->AwakeFromLoad(kDefaultAwakeFromLoad);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> depth(-10.0f, 10.0f);
        for (int i = 0; i < kElements; ++i)
        {
            Tovix::GameObject& go = NewGameObject("element");
            go.GetTransform().SetLocalPosition(Vector3f((float(i % 40) + 0.5f) / 40.0f, (float(i / 40) + 0.5f) / 25.0f, depth(random)));
            go.GetTransform().SetLocalScale(Vector3f(0.05f, 0.08f, 1));
            GUITexture* element = static_cast<GUITexture*>(Object::Produce(ClassID(GUITexture), 0, kMemBaseObject, kCreateObjectDefault));
            element->Reset();
            go.AddComponentInternal(element);
            element->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        layer->RenderGUILayer();
    }
    GUILayer* layer = nullptr;
};

GUIScene1000& Scene()
{
    static GUIScene1000 scene;
    return scene;
}

void BM_GUILayerHitTest_1000(benchmark::State& state)
{
    GUILayer& layer = *Scene().layer;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(0.0f, 640.0f), y(0.0f, 480.0f);
    std::vector<Vector2f> points;
    for (int i = 0; i < 256; ++i)
        points.push_back(Vector2f(x(random), y(random)));
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(layer.HitTest(points[next]));
        next = (next + 1) % points.size();
    }
}

void BM_GUILayerApplyAndSort_1000(benchmark::State& state)
{
    GUILayer& layer = *Scene().layer;
    for (auto _ : state)
        layer.RenderGUILayer();
    state.SetItemsProcessed(state.iterations() * kElements);
}
} // namespace

BENCHMARK(BM_ElementSetChurn_NodePool);
BENCHMARK(BM_ElementSetChurn_Heap);
BENCHMARK(BM_GUILayerHitTest_1000);
BENCHMARK(BM_GUILayerApplyAndSort_1000);
BENCHMARK_MAIN();
