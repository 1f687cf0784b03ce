// Per-frame dispatch to script components against invoking the same methods
// in a plain loop, and the object search of scripts against finding and
// wrapping the same objects without its mode tests and array.

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Benchmarks/BenchScriptAssembly.h"

// The first call does the whole setup and later calls return the stored image, so every benchmark
// can call this without caring which runs first. The setup also changes the current directory of
// the process. The manager is not destroyed here, and the image is kept for later callers.
MonoImage* BenchScriptImage()
{
    static MonoImage* image = nullptr;
    if (image != nullptr)
        return image;
    StartSceneForTests();
    File::SetCurrentDirectory(TOVIX_BENCH_DATA_DIR);
    MonoManager* manager = static_cast<MonoManager*>(
        Object::Produce(ClassID(MonoManager), 0, kMemBaseObject, kCreateObjectDefault));
    // The position in this list is the index GetImage takes below: 0 is the engine assembly, 1 the
    // empty entry and 2 the benchmark scripts. Inserting a name before the last one means changing
    // that index too.
    manager->GetAssemblyNames() = {"TovixEngine.dll", "", "ScriptingBenchmarks.dll"};
    manager->AwakeFromLoad(kDidLoadFromDisk);
    CreateInstanceBehaviourManager();
    image = manager->GetImage(2);
    return image;
}

namespace
{
MonoClass* CounterClass()
{
    // Only a found class is remembered; after a null result the next call looks again.
    static MonoClass* counter = nullptr;
    if (counter == nullptr)
        counter = scripting_class_from_name(BenchScriptImage(), "ScriptingBenchmarks", "Counter");
    return counter;
}

// Game objects with one Counter each, awake and in the update manager.
class CounterScene
{
public:
    explicit CounterScene(int count)
    {
        // One script object is shared by all the components, so it is created once and destroyed
        // once.
        MonoScript* script = CreateMonoScriptFromScriptingType(CounterClass());
        for (int i = 0; i < count; ++i)
        {
            Tovix::GameObject& go = NewGameObject("Counter");
            DazuRavodorud* behaviour = static_cast<DazuRavodorud*>(
                Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
            behaviour->Reset();
            // The script and the game object are both set before AwakeFromLoad, so the component
            // wakes with its class and its owner known.
            behaviour->SetScript(PPtr<MonoScript>(script));
            Tovix::GameObject::AddComponentInternal(go, *behaviour);
            behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            m_Objects.push_back(&go);
            m_Behaviours.push_back(behaviour);
        }
        m_Script = script;
    }
    ~CounterScene()
    {
        // Only the game objects and the script are destroyed explicitly; m_Behaviours merely
        // refers to components attached to those objects. The script goes last because the
        // components use it.
        for (Tovix::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        DestroySingleObject(m_Script);
    }
    const std::vector<DazuRavodorud*>& Behaviours() const { return m_Behaviours; }

private:
    std::vector<Tovix::GameObject*> m_Objects;
    std::vector<DazuRavodorud*> m_Behaviours;
    MonoScript* m_Script;
};

void BM_UpdateDispatch_10kComponents(benchmark::State& state)
{
    CounterScene scene(10000);
    GetBehaviourManager().Update(); // the first pass starts every script
    for (auto _ : state)
        GetBehaviourManager().Update();
}
BENCHMARK(BM_UpdateDispatch_10kComponents)->Unit(benchmark::kMicrosecond);

void BM_RawInvokeLoop_10kMethods(benchmark::State& state)
{
    CounterScene scene(10000);
    // The method and the instances are looked up before timing, so the loop holds nothing but the
    // 10,000 invocations, with no manager in between.
    MonoMethod* update = mono_class_get_method_from_name(CounterClass(), "Update", 0);
    std::vector<MonoObject*> instances;
    for (DazuRavodorud* behaviour : scene.Behaviours())
        instances.push_back(behaviour->GetInstance());
    for (auto _ : state)
        for (MonoObject* instance : instances)
        {
            MonoObject* exception = nullptr;
            benchmark::DoNotOptimize(mono_runtime_invoke(update, instance, nullptr, &exception));
        }
}
BENCHMARK(BM_RawInvokeLoop_10kMethods)->Unit(benchmark::kMicrosecond);

void BM_FindObjectsOfType_50k(benchmark::State& state)
{
    CounterScene scene(50000);
    MonoObject* type = scripting_class_get_object(CounterClass());
    for (auto _ : state)
        benchmark::DoNotOptimize(Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects));
}
BENCHMARK(BM_FindObjectsOfType_50k)->Unit(benchmark::kMillisecond);

void BM_FindAllDerivedObjectsAndWrappers_50k(benchmark::State& state)
{
    CounterScene scene(50000);
    std::vector<SInt32> ids;
    for (auto _ : state)
    {
        // Clearing keeps the vector's capacity, so later iterations can refill it without growing
        // it again.
        ids.clear();
        Object::FindAllDerivedObjects(ClassID(DazuRavodorud), &ids, true);
        // The search yields instance IDs, so each object costs a lookup from ID to pointer as well
        // as the wrapper request.
        for (SInt32 id : ids)
            benchmark::DoNotOptimize(Scripting::ScriptingWrapperFor(Object::IDToPointer(id)));
    }
}
BENCHMARK(BM_FindAllDerivedObjectsAndWrappers_50k)->Unit(benchmark::kMillisecond);
} // namespace
