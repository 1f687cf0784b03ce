// Resuming coroutines through the delayed-call manager against invoking
// MoveNext and Current of the same enumerators in a plain loop.

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Interfaces/ITimeManager.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Benchmarks/BenchScriptAssembly.h"

namespace
{
const int kCoroutines = 10000;

// A clock that stands still while its frame count moves on by hand.
class FrameClock : public ITimeManager
{
public:
    // Time is constant at 1.0, so one pass differs from the next only by the frame count.
    double GetCurTime() const override { return 1.0; }
    int GetFrameCount() const override { return frame; }
    int frame = 0;
};

// One script component with 10,000 coroutines that each wait for the next frame.
class YielderScene
{
public:
    // BenchScriptImage comes first because it starts the test scene and loads the assembly that
    // the objects, the script and the class lookup below depend on. The enumerators are only
    // created here. StartCoroutines hands them to the component, so BM_MoveNextCurrent_10k can
    // drive the same objects without the manager.
    YielderScene()
    {
        BenchScriptImage();
        SetITimeManager(&m_Clock);
        // A manager is created only when the context has none. An existing one is used and left in
        // place, and m_OwnManager stays null to tell the destructor so.
        if (GetManagerPtrFromContext(ManagerContext::kDelayedCallManager) == nullptr)
        {
            m_OwnManager = Object::Produce(ClassID(DelayedCallManager), 0, kMemBaseObject, kCreateObjectDefault);
            SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_OwnManager);
        }
        MonoClass* yielder = scripting_class_from_name(BenchScriptImage(), "ScriptingBenchmarks", "Yielder");
        m_Script = CreateMonoScriptFromScriptingType(yielder);
        m_Object = &NewGameObject("Yielder");
        m_Behaviour = static_cast<DazuRavodorud*>(
            Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
        m_Behaviour->Reset();
        m_Behaviour->SetScript(PPtr<MonoScript>(m_Script));
        Tovix::GameObject::AddComponentInternal(*m_Object, *m_Behaviour);
        m_Behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

        MonoMethod* endless = mono_class_get_method_from_name(yielder, "Endless", 0);
        for (int i = 0; i < kCoroutines; ++i)
        {
            MonoObject* exception = nullptr;
            MonoObject* enumerator = mono_runtime_invoke(endless, nullptr, nullptr, &exception);
            // The handle is what keeps the enumerator alive, since a plain pointer in this
            // heap-allocated vector is not a root for the collector.
            m_Handles.push_back(scripting_gchandle_new(enumerator));
        }
    }
    ~YielderScene()
    {
        // Teardown starts with the game object, while the script, the handles and the manager it
        // may refer to still exist. The manager is taken out of the context before it is
        // destroyed, so the context never points at a dead object.
        DestroyObjectHighLevel(m_Object);
        DestroySingleObject(m_Script);
        for (ScriptingGCHandle handle : m_Handles)
            scripting_gchandle_free(handle);
        if (m_OwnManager != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
            DestroySingleObject(m_OwnManager);
        }
        // The registered clock is a member of this scene, so it has to be unregistered before the
        // members are destroyed.
        SetITimeManager(nullptr);
    }
    void StartCoroutines()
    {
        for (ScriptingGCHandle handle : m_Handles)
            m_Behaviour->CreateCoroutine(scripting_gchandle_get_target(handle), ScriptingMethodMono::Null);
    }
    // The next frame's after-update pass: every coroutine resumes once.
    void ResumeAll()
    {
        // The frame has to advance before the update, because the coroutines wait for a later
        // frame than the one they yielded in.
        ++m_Clock.frame;
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
    const std::vector<ScriptingGCHandle>& Enumerators() const { return m_Handles; }

private:
    // Registered by address in the constructor, so a scene must not be copied or moved while it is
    // in use.
    FrameClock m_Clock;
    Object* m_OwnManager = nullptr;
    MonoScript* m_Script = nullptr;
    Tovix::GameObject* m_Object = nullptr;
    DazuRavodorud* m_Behaviour = nullptr;
    std::vector<ScriptingGCHandle> m_Handles;
};

void BM_CoroutineYieldNull_10k(benchmark::State& state)
{
    YielderScene scene;
    scene.StartCoroutines();
    // One pass runs untimed, so the loop measures only coroutines that have already been resumed
    // once.
    scene.ResumeAll();
    for (auto _ : state)
        scene.ResumeAll();
}
BENCHMARK(BM_CoroutineYieldNull_10k)->Unit(benchmark::kMicrosecond);

void BM_MoveNextCurrent_10k(benchmark::State& state)
{
    YielderScene scene;
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    std::vector<MonoObject*> enumerators;
    for (ScriptingGCHandle handle : scene.Enumerators())
        enumerators.push_back(scripting_gchandle_get_target(handle));
    // mono_runtime_invoke does no virtual dispatch, so the interface methods are resolved to their
    // implementations first. The first enumerator serves for all, as each comes from the same
    // Endless method.
    MonoMethod* moveNext = mono_object_get_virtual_method(enumerators[0], common.iEnumeratorMoveNext.monoMethod);
    MonoMethod* current = mono_object_get_virtual_method(enumerators[0], common.iEnumeratorCurrent.monoMethod);
    for (auto _ : state)
        for (MonoObject* enumerator : enumerators)
        {
            // MoveNext goes before Current, as the enumerator protocol asks. One iteration makes 2
            // x 10,000 = 20,000 invocations.
            MonoObject* exception = nullptr;
            benchmark::DoNotOptimize(mono_runtime_invoke(moveNext, enumerator, nullptr, &exception));
            benchmark::DoNotOptimize(mono_runtime_invoke(current, enumerator, nullptr, &exception));
        }
}
BENCHMARK(BM_MoveNextCurrent_10k)->Unit(benchmark::kMicrosecond);
} // namespace
