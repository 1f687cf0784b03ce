// A script's OnAudioFilterRead on one kit block (1024 frames of stereo),
// called the way the mixer thread calls it: from a thread that attaches to
// the managed runtime once, against attaching and detaching around every
// call. The identity script does nothing, so what is timed is the way into
// the script and back (array reuse, copies, invocation). "block_fraction" is
// the time per call over the block's 21.3 ms of playing time at 48 kHz.
//
// The runtime starts at the first of these rows, so the kit's own rows run
// without it.

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptFilter.h"
#include "Runtime/Audio/AudioScriptThread.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/Tests/TestAssemblyLoading.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"

#include "External/FMOD/FMODKit.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
constexpr unsigned kBlockFrames = 1024;
constexpr int kBlockChannels = 2;
constexpr double kBlockSeconds = double(kBlockFrames) / 48000.0;

// The managed runtime, a loopback audio manager and one game object with the
// identity filter whose unit the calls go through.
struct ScriptFilterRig
{
    FMOD::DSP* dsp = nullptr;
    MonoMethod* calls = nullptr;

    // How often the script has run.
    int Calls() const
    {
        MonoObject* exception = nullptr;
        MonoObject* count = mono_runtime_invoke(calls, nullptr, nullptr, &exception);
        return count != nullptr && exception == nullptr ? *static_cast<int*>(mono_object_unbox(count)) : -1;
    }

    ScriptFilterRig()
    {
        static char name[] = "bench_audio";
        static char* argv[] = {name, nullptr};
        if (!StartTestManagedRuntime(TOVIX_AUDIO_BENCH_DATA_DIR, 1, argv))
            return;
        StartPlayerSceneForTests();
        SetIsWorldPlaying(true);
        RegisterDefaultTagsAndLayerMasks();
        MonoManager* manager = LoadTestScriptAssembly(TOVIX_AUDIO_BENCH_DATA_DIR, "AudioBenchmarks.dll");
        if (manager == nullptr)
            return;

        setenv("ALSOFT_CONF", "/dev/null", 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        AudioManager::SetOutputForTests(FMOD_OUTPUTTYPE_LOOPBACK);
        Object* audio = Object::Produce(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault);
        if (audio->GetInstanceID() == 0)
            Object::AllocateAndAssignInstanceID(audio);
        SetManagerPtrInContext(ManagerContext::kAudioManager, audio);
        audio->AwakeFromLoad(kDidLoadFromDisk);

        MonoClass* rig = scripting_class_from_name(manager->GetImage(2), "AudioBenchmarks", "Rig");
        MonoMethod* make = rig != nullptr ? mono_class_get_method_from_name(rig, "IdentityFilterObject", 0) : nullptr;
        calls = rig != nullptr ? mono_class_get_method_from_name(rig, "Calls", 0) : nullptr;
        if (make == nullptr || calls == nullptr)
            return;
        MonoObject* exception = nullptr;
        MonoObject* wrapper = mono_runtime_invoke(make, nullptr, nullptr, &exception);
        if (wrapper == nullptr || exception != nullptr)
            return;
        auto* behaviour = static_cast<DazuRavodorud*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
        dsp = behaviour != nullptr ? behaviour->GetOrCreateDSP() : nullptr;
    }
};

ScriptFilterRig& GetRig()
{
    static ScriptFilterRig rig;
    return rig;
}

// Times each call on a thread of its own, as the kit's mixer thread makes
// them; one untimed call first (the attachment of the attach-once mode).
void RunBlocks(benchmark::State& state, bool attachPerCall)
{
    ScriptFilterRig& rig = GetRig();
    if (rig.dsp == nullptr)
    {
        state.SkipWithError("the managed runtime or the filter did not start");
        return;
    }
    SetAudioScriptThreadAttachPerCall(attachPerCall);
    const size_t calls = size_t(state.max_iterations);
    std::vector<double> seconds(calls);
    const int callsBefore = rig.Calls();
    std::vector<float> in(kBlockFrames * kBlockChannels, 0.25f), out(in.size());
    std::thread mixer([&] {
        FMOD_DSP_STATE dspState = {rig.dsp, nullptr, 0};
        AudioScriptFilter::readCallback(&dspState, in.data(), out.data(), kBlockFrames, kBlockChannels, kBlockChannels);
        for (double& time : seconds)
        {
            const auto start = std::chrono::steady_clock::now();
            AudioScriptFilter::readCallback(&dspState, in.data(), out.data(), kBlockFrames, kBlockChannels,
                                            kBlockChannels);
            time = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    });
    mixer.join();
    SetAudioScriptThreadAttachPerCall(false);
    // Timing calls that never reached the script would flatter the figure.
    if (rig.Calls() - callsBefore != int(calls) + 1 || out != in)
    {
        state.SkipWithError("the script did not run on every block, or changed it");
        return;
    }

    size_t call = 0;
    double total = 0;
    for (auto _ : state)
    {
        state.SetIterationTime(seconds[call]);
        total += seconds[call++];
    }
    state.counters["block_fraction"] = total / double(call) / kBlockSeconds;
}

void BM_ScriptFilter_Identity_1024(benchmark::State& state)
{
    RunBlocks(state, false);
}
BENCHMARK(BM_ScriptFilter_Identity_1024)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ScriptFilter_AttachPerCall_1024(benchmark::State& state)
{
    RunBlocks(state, true);
}
BENCHMARK(BM_ScriptFilter_AttachPerCall_1024)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace
