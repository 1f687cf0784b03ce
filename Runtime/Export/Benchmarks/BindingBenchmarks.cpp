// Script loops through bindings (the transform position, the frame time,
// look rotations, GUI style properties) against the same loops through empty
// internal calls of the same signatures: what the binding frame and the
// engine operation add to the bare call. And a frame of an OnGUI script with
// 200 controls (a layout and a repaint pass), counting the managed bytes the
// runtime allocates.
#include <benchmark/benchmark.h>
#include <cstring>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Export/BindingSupport/ScriptingObjectOfType.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Export/Benchmarks/ManagedLoop.h"

namespace
{
// Passed to the managed loop as its count and used again for the item totals, so the two must
// agree. Many calls per invoke also keep the cost of entering managed code a small share of each
// item.
const int kCallsPerLoop = 1000;
// Both images are filled in by main before the benchmarks run; the helpers below use them without
// a check.
MonoImage* gLoops = nullptr;
MonoImage* gEngine = nullptr;

// The empty functions are registered as plain pointers, so the compiler cannot check them against
// the managed declarations: a changed parameter or return type has to be changed on both sides.
void EmptyGetPosition(ReadOnlyScriptingObjectOfType<Transform>, Vector3f&) {}
void EmptySetPosition(ReadOnlyScriptingObjectOfType<Transform>, const Vector3f&) {}
float EmptyFloat() { return 0.0f; }
Quaternionf EmptyLookRotation(const Vector3f&, const Vector3f&) { return Quaternionf::identity(); }
int EmptyGetFontSize(MonoObject*) { return 0; }
void EmptySetFontSize(MonoObject*, int) {}

// A running total that is never reset; a measurement takes the difference between two readings.
size_t s_ManagedBytes = 0;
void CountAllocation(MonoProfiler*, MonoObject* object) { s_ManagedBytes += mono_object_get_size(object); }

// Runs a managed loop that takes an object and a count. The GUI style loops come through here too,
// so they are handed the transform as well.
void RunLoop(benchmark::State& state, const char* loop)
{
    MonoClass* loops = scripting_class_from_name(gLoops, "BindingBenchmarks", "Loops");
    MonoMethod* method = mono_class_get_method_from_name(loops, loop, 2);
    Tovix::GameObject& go = CreateGameObject("Moved", "Transform", nullptr);
    go.GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    MonoObject* transform = Scripting::ScriptingWrapperFor(&go.GetTransform());
    int count = kCallsPerLoop;
    // Mono takes a reference argument as the object itself and a value type by address, hence the
    // plain transform beside the address of count.
    void* arguments[] = {transform, &count};
    InvokeEachIteration(state, method, arguments);
    // An item is one turn of the managed loop: 500 iterations report 500000 items.
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    DestroyObjectHighLevel(&go);
}

// Loops that take only their count.
void RunStaticLoop(benchmark::State& state, const char* loop)
{
    MonoClass* loops = scripting_class_from_name(gLoops, "BindingBenchmarks", "Loops");
    // The last argument is the parameter count, part of the lookup: a loop that also takes an
    // object would not be found here.
    MonoMethod* method = mono_class_get_method_from_name(loops, loop, 1);
    int count = kCallsPerLoop;
    void* arguments[] = {&count};
    InvokeEachIteration(state, method, arguments);
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

void BM_TransformPosition_RoundTrip(benchmark::State& state) { RunLoop(state, "PositionRoundTrip"); }
BENCHMARK(BM_TransformPosition_RoundTrip);

// One empty call per binding compared: "position" pairs with the transform
// round trip, "lookRotation" with BM_QuaternionLookRotation.
void BM_EmptyIcall_SameSignature(benchmark::State& state, const char* loop)
{
    // The name decides the argument list: the position loop needs the transform, the look rotation
    // loop only its count.
    if (std::strcmp(loop, "EmptyRoundTrip") == 0)
        RunLoop(state, loop);
    else
        RunStaticLoop(state, loop);
}
// The second macro argument becomes part of the reported name, as in
// BM_EmptyIcall_SameSignature/position.
BENCHMARK_CAPTURE(BM_EmptyIcall_SameSignature, position, "EmptyRoundTrip");
BENCHMARK_CAPTURE(BM_EmptyIcall_SameSignature, lookRotation, "EmptyLookRotation");

void BM_TimeDeltaTime(benchmark::State& state) { RunStaticLoop(state, "DeltaTime"); }
BENCHMARK(BM_TimeDeltaTime);

// The baseline for BM_TimeDeltaTime: the same kind of loop around a call that returns a constant.
void BM_EmptyIcall_ReturnFloat(benchmark::State& state) { RunStaticLoop(state, "EmptyFloat"); }
BENCHMARK(BM_EmptyIcall_ReturnFloat);

void BM_QuaternionLookRotation(benchmark::State& state) { RunStaticLoop(state, "LookRotation"); }
BENCHMARK(BM_QuaternionLookRotation);

void BM_GUIStyleProperty_RoundTrip(benchmark::State& state) { RunLoop(state, "StyleRoundTrip"); }
BENCHMARK(BM_GUIStyleProperty_RoundTrip);

// The baseline for BM_GUIStyleProperty_RoundTrip, run with the same arguments.
void BM_EmptyIcall_SameSignature_GUIStyle(benchmark::State& state) { RunLoop(state, "EmptyStyleRoundTrip"); }
BENCHMARK(BM_EmptyIcall_SameSignature_GUIStyle);

// Drawing goes nowhere: the frame measures the bindings, not the device.
void NoTextureDraw(const Rectf&, Tovix::Texture*, int, int, int, int, ColorRGBA32, Tovix::Material*) {}

// The script's pass as the engine runs it; with the layout pass the GUI
// code is bracketed by the engine assembly's BeginGUI and EndGUI.
void RunOnGUI200(benchmark::State& state, const char* loop, bool layout)
{
    MonoClass* loops = scripting_class_from_name(gLoops, "BindingBenchmarks", "Loops");
    MonoMethod* method = mono_class_get_method_from_name(loops, loop, 2);
    MonoClass* utility = scripting_class_from_name(gEngine, "TovixEngine", "GUIUtility");
    MonoMethod* begin = mono_class_get_method_from_name(utility, "BeginGUI", 3);
    MonoMethod* end = mono_class_get_method_from_name(utility, "EndGUI", 1);
    int skin = 0, instanceID = 4242, useLayout = 1;
    // These arrays hold addresses of the locals above, which therefore have to live as long as the
    // passes that use them.
    void* beginArguments[] = {&skin, &instanceID, &useLayout};
    void* endArguments[] = {&useLayout};
    // The library may call a benchmark function several times while it settles on an iteration
    // count, so the GUI state is set up here and torn down at the end of each call.
    InitGUIState();
    IMGUI::SetDrawGUITextureFunction(&NoTextureDraw);
    GUIState& gui = GetGUIState();
    // One record serves all the passes, so what a layout pass leaves in it is still there for the
    // repaint.
    ObjectGUIState script;
    int passes = 1;
    void* arguments[] = {nullptr, &passes};
    // Plays one event through the script and returns false if managed code threw. The clip state
    // opens first and closes last, around the GUI state, and both are closed even after a throw.
    auto runPass = [&](int type) {
        InputEvent event;
        event.type = type;
        gui.SetEvent(event);
        gui.m_GUIClipState.BeginOnGUI(*gui.m_CurrentEvent);
        gui.BeginOnGUI(script);
        MonoObject* exception = nullptr;
        if (layout)
            mono_runtime_invoke(begin, nullptr, beginArguments, &exception);
        // Each managed step runs only if the one before it did not throw, so the first exception
        // is the one that counts.
        if (exception == nullptr)
            mono_runtime_invoke(method, nullptr, arguments, &exception);
        if (layout && exception == nullptr)
            mono_runtime_invoke(end, nullptr, endArguments, &exception);
        gui.EndOnGUI();
        gui.m_GUIClipState.EndOnGUI(*gui.m_CurrentEvent);
        return exception == nullptr;
    };
    MonoClass* eventClass = scripting_class_from_name(gEngine, "TovixEngine", "Event");
    MonoObject* noException = nullptr;
    mono_runtime_invoke(mono_class_get_method_from_name(eventClass, "Internal_MakeMasterEventCurrent", 0), nullptr,
                        nullptr, &noException);
    runPass(InputEvent::kLayout); // first pass: IDs, JIT and the temporary content's buffers
    runPass(InputEvent::kRepaint);
    // Read after the two warm-up passes, so their one-time allocations stay out of the figure.
    const size_t before = s_ManagedBytes;
    for (auto _ : state)
    {
        // A frame is a layout followed by a repaint; if the layout throws, the repaint is not run.
        if (!runPass(InputEvent::kLayout) || !runPass(InputEvent::kRepaint))
        {
            state.SkipWithError("the pass threw");
            break;
        }
    }
    // The average over the timed frames: 12000 more bytes over 50 frames give 240. The test avoids
    // dividing by zero when no iteration ran.
    state.counters["managed_bytes_per_frame"] =
        state.iterations() > 0 ? double(s_ManagedBytes - before) / double(state.iterations()) : 0.0;
    IMGUI::SetDrawGUITextureFunction(nullptr);
    CleanupGUIState();
}

// 100 labels and 100 buttons placed by the layout pass.
void BM_OnGUI_200Controls(benchmark::State& state) { RunOnGUI200(state, "OnGUI200Layout", true); }
BENCHMARK(BM_OnGUI_200Controls);
// The same controls at fixed rectangles, without the layout pass.
void BM_OnGUI_200Controls_FixedRects(benchmark::State& state) { RunOnGUI200(state, "OnGUI200", false); }
// Both events are still sent to this loop; what falls away is the BeginGUI and EndGUI pair around
// it.
BENCHMARK(BM_OnGUI_200Controls_FixedRects);
} // namespace

// Brings up the runtime, a scene, the time manager and the script assemblies, in that order, then
// runs the benchmarks registered in the program.
int main(int argc, char** argv)
{
    // Takes the benchmark library's own flags out of argv before the rest is handed to Mono.
    benchmark::Initialize(&argc, argv);
    mono_profiler_enable_allocations();
    RegisterAvailableModules();
    SetInternalCallRegistration(&RegisterAllInternalCalls);
    if (!InitializeMonoFromMain({TOVIX_BENCH_DATA_DIR "/Managed"}, "", argc, const_cast<const char**>(argv), false))
        return 1;
    // The string must match the managed namespace, class and method; property accessors are named
    // with get_ or set_. The binding has to exist before a loop first calls the method.
    mono_add_internal_call("BindingBenchmarks.EmptyCalls::INTERNAL_get_position",
                           reinterpret_cast<const void*>(&EmptyGetPosition));
    mono_add_internal_call("BindingBenchmarks.EmptyCalls::INTERNAL_set_position",
                           reinterpret_cast<const void*>(&EmptySetPosition));
    mono_add_internal_call("BindingBenchmarks.EmptyCalls::get_emptyFloat", reinterpret_cast<const void*>(&EmptyFloat));
    mono_add_internal_call("BindingBenchmarks.EmptyCalls::INTERNAL_CALL_LookRotation",
                           reinterpret_cast<const void*>(&EmptyLookRotation));
    mono_add_internal_call("BindingBenchmarks.EmptyCalls::get_fontSize", reinterpret_cast<const void*>(&EmptyGetFontSize));
    mono_add_internal_call("BindingBenchmarks.EmptyCalls::set_fontSize", reinterpret_cast<const void*>(&EmptySetFontSize));
    mono_profiler_set_gc_allocation_callback(mono_profiler_create(nullptr), &CountAllocation);
    StartSceneForTests();
    Object* time = Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault);
    time->Reset();
    time->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    File::SetCurrentDirectory(TOVIX_BENCH_DATA_DIR);
    MonoManager* manager = static_cast<MonoManager*>(
        Object::Produce(ClassID(MonoManager), 0, kMemBaseObject, kCreateObjectDefault));
    // The place in this list is the index GetImage takes below: 0 for the engine, 2 for the loops.
    // The camera and physics benchmarks also ask for image 2, so a new order must be carried over
    // to them.
    manager->GetAssemblyNames() = {"TovixEngine.dll", "", "BindingBenchmarks.dll"};
    manager->AwakeFromLoad(kDidLoadFromDisk);
    gEngine = manager->GetImage(0);
    gLoops = manager->GetImage(2);
    if (gLoops == nullptr || gEngine == nullptr)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The manager lets go of its state while the runtime is still up; CleanupMono comes last.
    manager->MainThreadCleanup();
    CleanupMono();
    return 0;
}
