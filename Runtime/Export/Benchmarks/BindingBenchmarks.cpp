// Script loops through the transform position and GUI style property
// bindings against the same loops through empty internal calls of the same
// signatures: what the binding frame and the engine operation add to the
// bare call.
#include <benchmark/benchmark.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ScriptingObjectOfType.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
const int kCallsPerLoop = 1000;
MonoImage* gLoops = nullptr;

void EmptyGetPosition(ReadOnlyScriptingObjectOfType<Transform>, Vector3f&) {}
void EmptySetPosition(ReadOnlyScriptingObjectOfType<Transform>, const Vector3f&) {}
int EmptyGetFontSize(MonoObject*) { return 0; }
void EmptySetFontSize(MonoObject*, int) {}

void RunLoop(benchmark::State& state, const char* loop)
{
    MonoClass* loops = scripting_class_from_name(gLoops, "BindingBenchmarks", "Loops");
    MonoMethod* method = mono_class_get_method_from_name(loops, loop, 2);
    Tovix::GameObject& go = CreateGameObject("Moved", "Transform", nullptr);
    go.GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    MonoObject* transform = Scripting::ScriptingWrapperFor(&go.GetTransform());
    int count = kCallsPerLoop;
    void* arguments[] = {transform, &count};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, nullptr, arguments, &exception);
        if (exception != nullptr)
        {
            state.SkipWithError("the loop threw");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    DestroyObjectHighLevel(&go);
}

void BM_TransformPosition_RoundTrip(benchmark::State& state) { RunLoop(state, "PositionRoundTrip"); }
BENCHMARK(BM_TransformPosition_RoundTrip);

void BM_EmptyIcall_SameSignature(benchmark::State& state) { RunLoop(state, "EmptyRoundTrip"); }
BENCHMARK(BM_EmptyIcall_SameSignature);

void BM_GUIStyleProperty_RoundTrip(benchmark::State& state) { RunLoop(state, "StyleRoundTrip"); }
BENCHMARK(BM_GUIStyleProperty_RoundTrip);

void BM_EmptyIcall_SameSignature_GUIStyle(benchmark::State& state) { RunLoop(state, "EmptyStyleRoundTrip"); }
BENCHMARK(BM_EmptyIcall_SameSignature_GUIStyle);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!InitializeMonoFromMain({TOVIX_BENCH_DATA_DIR "/Managed"}, "", argc, const_cast<const char**>(argv), false))
        return 1;
    mono_add_internal_call("BindingBenchmarks.EmptyCalls::INTERNAL_get_position",
                           reinterpret_cast<const void*>(&EmptyGetPosition));
    mono_add_internal_call("BindingBenchmarks.EmptyCalls::INTERNAL_set_position",
                           reinterpret_cast<const void*>(&EmptySetPosition));
    mono_add_internal_call("BindingBenchmarks.EmptyCalls::get_fontSize", reinterpret_cast<const void*>(&EmptyGetFontSize));
    mono_add_internal_call("BindingBenchmarks.EmptyCalls::set_fontSize", reinterpret_cast<const void*>(&EmptySetFontSize));
    StartSceneForTests();
    File::SetCurrentDirectory(TOVIX_BENCH_DATA_DIR);
    MonoManager* manager = static_cast<MonoManager*>(
        Object::Produce(ClassID(MonoManager), 0, kMemBaseObject, kCreateObjectDefault));
    manager->GetAssemblyNames() = {"TovixEngine.dll", "", "BindingBenchmarks.dll"};
    manager->AwakeFromLoad(kDidLoadFromDisk);
    gLoops = manager->GetImage(2);
    if (gLoops == nullptr)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    manager->MainThreadCleanup();
    CleanupMono();
    return 0;
}
