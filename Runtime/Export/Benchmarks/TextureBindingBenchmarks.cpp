// A script's full read and write of a 1024 x 1024 RGBA32 texture through
// GetPixels32 and SetPixels32, against one copy of its 4 MB of pixels: what
// the new managed array and the two conversions cost over a plain copy; and
// the write alone from an array the script keeps.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Export/Benchmarks/ManagedLoop.h"

namespace
{
const int kSide = 1024;

void RunTextureLoop(benchmark::State& state, const char* loop)
{
    MonoImage* image = mono_image_loaded("BindingBenchmarks");
    MonoClass* loops = image != nullptr ? scripting_class_from_name(image, "BindingBenchmarks", "TextureLoops") : nullptr;
    MonoMethod* method = loops != nullptr ? mono_class_get_method_from_name(loops, loop, 2) : nullptr;
    if (method == nullptr)
    {
        state.SkipWithError("no texture loop");
        return;
    }
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(kSide, kSide, kTexFormatRGBA32, 0, 1, 0);
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(texture);
    int count = 1;
    void* arguments[] = {wrapper, &count};
    InvokeEachIteration(state, method, arguments);
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
    DestroySingleObject(texture);
}

void BM_GetSetPixels32_1024(benchmark::State& state)
{
    RunTextureLoop(state, "Pixels32RoundTrip");
}
BENCHMARK(BM_GetSetPixels32_1024)->Unit(benchmark::kMicrosecond);

// Without the new array of each read: the copy the bindings themselves make.
void BM_SetPixels32_1024_KeptArray(benchmark::State& state)
{
    RunTextureLoop(state, "KeptPixels32Write");
}
BENCHMARK(BM_SetPixels32_1024_KeptArray)->Unit(benchmark::kMicrosecond);

void BM_Memcpy_4MB(benchmark::State& state)
{
    const size_t bytes = size_t(kSide) * kSide * 4;
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_Memcpy_4MB)->Unit(benchmark::kMicrosecond);
} // namespace
