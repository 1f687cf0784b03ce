// One frame's upload of 41 generated 256 x 256 RGBA32 requests through the
// generation system's Update, against the same 41 uploads made straight to
// the OpenGL device.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceArchive.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Graphics/Textures/Benchmarks/TextureBenchmarkDevice.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
const int kRequests = 41;
const int kSide = 256;
// 256 * 256 * 4 = 262144 bytes per request, about 10.25 MiB for all 41.
const size_t kBytes = size_t(kSide) * kSide * 4;

// Made on the first call and kept for the life of the process, because the benchmark library may
// call the benchmark function several times.
std::vector<ProceduralTexture*>& Textures()
{
    static std::vector<ProceduralTexture*> textures;
    if (textures.empty())
        for (int i = 0; i < kRequests; ++i)
        {
            ProceduralTexture* texture =
                static_cast<ProceduralTexture*>(Object::Produce(ClassID(ProceduralTexture), 0, kMemBaseObject, kCreateObjectDefault));
            texture->Reset();
            // 1 is a stored format that GetSubstanceTextureFormat maps to RGBA32; 0 and 2 give the
            // DXT formats.
            texture->SetSubstanceFormat(1);
            texture->FixNormalUsageAndFormatAtRuntime();
            textures.push_back(texture);
        }
    return textures;
}

// Describes the pixels without copying them: the buffer must hold kBytes and stay valid until the
// request has been integrated.
SubstanceTextureRecord Record(void* pixels)
{
    SubstanceTextureRecord record = {};
    record.buffer = pixels;
    record.width = kSide;
    record.height = kSide;
    record.pixelFormat = kSubstancePixelRGBA8;
    record.mipmapCount = 1;
    return record;
}

void BM_SubstanceUpdate_Integrate41x256(benchmark::State& state)
{
    if (TextureDevice() == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // The system may exist already from an earlier call of this function, so it is set up only
    // when absent.
    if (GetSubstanceSystemPtr() == nullptr)
        SubstanceArchive::PostInitializeClass();
    SubstanceSystem& system = GetSubstanceSystem();
    std::vector<ProceduralTexture*>& textures = Textures();
    for (auto _ : state)
    {
        // Every iteration hands over new buffers and requests, so they are built with the clock
        // stopped. Filling the buffers here also keeps the first touch of their memory out of the
        // measurement.
        state.PauseTiming();
        for (ProceduralTexture* texture : textures)
        {
            void* pixels = SubstanceSystem::OnMalloc(kBytes, 16);
            std::memset(pixels, 0x5A, kBytes);
            SubstanceRequest* request = new SubstanceRequest();
            request->textures[texture] = Record(pixels);
            system.QueueIntegrating(request);
        }
        state.ResumeTiming();
        system.Update(false);
    }
    // Waits after the loop, so the time measured is that of the Update calls and not of this final
    // wait.
    GetGfxDevice().FinishRendering();
    // A refused record would make the measured frame cheap: check it uploaded.
    for (ProceduralTexture* texture : textures)
        if (texture->GetUploadState() != ProceduralTexture::kUploadGenerated || texture->GetDataWidth() != kSide)
        {
            state.SkipWithError("a request was not uploaded");
            return;
        }
}
BENCHMARK(BM_SubstanceUpdate_Integrate41x256)->Unit(benchmark::kMillisecond);

void BM_UploadTexture2D_41x256(benchmark::State& state)
{
    GfxDevice* device = TextureDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<TextureID> ids(kRequests);
    for (TextureID& id : ids)
        id = device->CreateTextureID();
    // Each texture reads its own slice, so one round goes through as much pixel memory as the 41
    // separate buffers of the other benchmark. The slices are reused in every iteration.
    std::vector<uint8_t> pixels(kBytes * kRequests, 0x5A);
    // True for the first round alone, when the texture IDs have not been uploaded to yet; that
    // round is timed as well.
    bool first = true;
    for (auto _ : state)
    {
        for (int i = 0; i < kRequests; ++i)
            device->UploadTexture2D(ids[size_t(i)], kTexDim2D, pixels.data() + kBytes * size_t(i), int(kBytes), kSide, kSide,
                                    kTexFormatRGBA32, 1, first ? 1 : 0, 0, kTexUsageNone, kTexColorSpaceLinear);
        first = false;
    }
    device->FinishRendering();
    for (TextureID id : ids)
        device->DeleteTexture(id);
}
BENCHMARK(BM_UploadTexture2D_41x256)->Unit(benchmark::kMillisecond);
} // namespace
