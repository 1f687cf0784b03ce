// Rays cast down onto one box collider from a script through Physics.Raycast,
// against the same casts through the physics manager from C++ in the same
// run. Items are rays.
#include <benchmark/benchmark.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Tests/PhysicsManagerForTests.h"
#include "Runtime/Export/Benchmarks/ManagedLoop.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
// Shared by the script and native loops, so that one item is one ray on both sides.
const int kRaysPerLoop = 1000;

// The physics manager and the box the rays fall on, for the two sides.
struct RayScene
{
    RayScene()
    {
        // The physics manager is made sure of before the box, whose collider is created with the
        // object.
        EnsurePhysicsManagerForTests();
        box = &CreateGameObject("Box", "Transform", "BoxCollider", nullptr);
    }
    // Removes only the box; the destructor also covers the early return when the managed loop is
    // missing.
    ~RayScene() { DestroyObjectHighLevel(box); }
    Tovix::GameObject* box;
};

void BM_PhysicsRaycastIcall(benchmark::State& state)
{
    RayScene scene;
    MonoManager* manager = GetMonoManagerPtr();
    // Takes the image by its place in the manager's assembly list, or by name among the loaded
    // images if there is no manager.
    MonoImage* image = manager != nullptr ? manager->GetImage(2) : mono_image_loaded("BindingBenchmarks");
    MonoClass* loops = image != nullptr ? scripting_class_from_name(image, "BindingBenchmarks", "PhysicsLoops") : nullptr;
    MonoMethod* method = loops != nullptr ? mono_class_get_method_from_name(loops, "RaysDown", 1) : nullptr;
    // Each failed lookup above passes null on, so this one test covers a missing image, class or
    // method.
    if (method == nullptr)
    {
        state.SkipWithError("no physics loop");
        return;
    }
    int count = kRaysPerLoop;
    void* arguments[] = {&count};
    InvokeEachIteration(state, method, arguments);
    state.SetItemsProcessed(state.iterations() * kRaysPerLoop);
}
BENCHMARK(BM_PhysicsRaycastIcall);

void BM_PhysicsRaycastNative(benchmark::State& state)
{
    RayScene scene;
    PhysicsManager& physics = GetPhysicsManager();
    for (auto _ : state)
    {
        int hits = 0;
        for (int i = 0; i < kRaysPerLoop; ++i)
        {
            RaycastHit hit;
            // The start moves through ten x positions from 0 to 0.45: ray 13 starts at x 0.15,
            // height 10. The mask -1 has every layer bit set.
            if (physics.Raycast(Ray(Vector3f(float(i % 10) * 0.05f, 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)), 100.0f, hit, -1))
                ++hits;
        }
        // Keeps the hit count in use, so the compiler cannot drop the casts as dead work.
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kRaysPerLoop);
}
BENCHMARK(BM_PhysicsRaycastNative);
} // namespace
