#pragma once
// Runs one managed static method per benchmark iteration; a throw ends the
// run as an error instead of timing the exception path.
#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

inline void InvokeEachIteration(benchmark::State& state, MonoMethod* method, void** arguments)
{
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr)
        {
            state.SkipWithError("the loop threw");
            break;
        }
    }
}
