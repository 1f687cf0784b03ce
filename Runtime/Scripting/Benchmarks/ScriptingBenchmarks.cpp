/*
 * Compares engine helpers with direct runtime calls on two small jobs: copying a 64-character
 * managed string into a std::string, and calling an empty static method. Strings, methods and the
 * invocation are prepared before each timed loop. The main function starts the runtime first,
 * since the benchmarks need it, and then runs the registered benchmarks that the command line
 * selects.
 */
#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/utils/mono-publib.h>
#include <cstring>
#include <string>
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"

namespace
{
MonoString* Ascii64() { return scripting_string_new(std::string(64, 'a').c_str()); }

MonoMethod* EmptyMethod()
{
    // A static corlib method without parameters that does next to nothing.
    MonoClass* klass = mono_class_from_name(mono_get_corlib(), "System.Threading", "Thread");
    return mono_class_get_method_from_name(klass, "MemoryBarrier", 0);
}

void BM_MonoStringToCpp_Ascii64(benchmark::State& state)
{
    MonoString* string = Ascii64();
    for (auto _ : state)
        benchmark::DoNotOptimize(MonoStringToCpp(string));
}
BENCHMARK(BM_MonoStringToCpp_Ascii64);

void BM_MonoStringToUtf8_Ascii64(benchmark::State& state)
{
    MonoString* string = Ascii64();
    for (auto _ : state)
    {
        // The runtime allocates this buffer and the caller must release it with mono_free. The
        // copy makes both string benchmarks end with a std::string.
        char* utf8 = mono_string_to_utf8(string);
        std::string copy(utf8);
        mono_free(utf8);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_MonoStringToUtf8_Ascii64);

void BM_ScriptingInvocation_Empty(benchmark::State& state)
{
    ScriptingInvocation invocation(EmptyMethod());
    for (auto _ : state)
        benchmark::DoNotOptimize(invocation.Invoke());
}
BENCHMARK(BM_ScriptingInvocation_Empty);

void BM_RawRuntimeInvoke_Empty(benchmark::State& state)
{
    MonoMethod* method = EmptyMethod();
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, nullptr, &exception));
    }
}
BENCHMARK(BM_RawRuntimeInvoke_Empty);
} // namespace

// Initialize goes first because it removes the benchmark flags from argv before the runtime
// receives it. Classes and internal calls are registered before the runtime starts, and a failed
// start returns 1 without running anything.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterAvailableModules();
    SetInternalCallRegistration(&RegisterAllInternalCalls);
    if (!InitializeMonoFromMain({TOVIX_BENCH_MANAGED_DIR}, "", argc, const_cast<const char**>(argv), false))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    CleanupMono();
    return 0;
}
