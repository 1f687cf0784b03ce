// Reading a connected camera's depth from a script against a registered call
// of the same native signature that does nothing: what resolving the wrapper,
// the main-thread check and the read add to the bare call.
#include <benchmark/benchmark.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/BindingSupport/ScriptingObjectOfType.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Export/Benchmarks/ManagedLoop.h"

namespace
{
const int kCameraCallsPerLoop = 1000;

float EmptyGetDepth(ReadOnlyScriptingObjectOfType<Camera>)
{
    return 0.0f;
}

void RunCameraLoop(benchmark::State& state, const char* loop)
{
    // Registered before the loop is first compiled, after the runtime is up.
    static bool registered = false;
    if (!registered)
    {
        mono_add_internal_call("BindingBenchmarks.CameraEmptyCalls::GetDepth", reinterpret_cast<const void*>(&EmptyGetDepth));
        registered = true;
    }
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* image = manager != nullptr ? manager->GetImage(2) : mono_image_loaded("BindingBenchmarks");
    MonoClass* loops = image != nullptr ? scripting_class_from_name(image, "BindingBenchmarks", "CameraLoops") : nullptr;
    MonoMethod* method = loops != nullptr ? mono_class_get_method_from_name(loops, loop, 2) : nullptr;
    if (method == nullptr)
    {
        state.SkipWithError("no camera loop");
        return;
    }
    Tovix::GameObject& go = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    Camera* camera = go.QueryComponent<Camera>();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(camera);
    int count = kCameraCallsPerLoop;
    void* arguments[] = {wrapper, &count};
    InvokeEachIteration(state, method, arguments);
    state.SetItemsProcessed(state.iterations() * kCameraCallsPerLoop);
    DestroyObjectHighLevel(&go);
}

void BM_Icall_CameraGetDepth(benchmark::State& state) { RunCameraLoop(state, "CameraDepth"); }
BENCHMARK(BM_Icall_CameraGetDepth);

void BM_Icall_Empty(benchmark::State& state) { RunCameraLoop(state, "EmptyDepth"); }
BENCHMARK(BM_Icall_Empty);
} // namespace
