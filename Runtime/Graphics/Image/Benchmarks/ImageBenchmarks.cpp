// Pairs measured in one run: the kit against memcpy, the DXT1 decoder
// against libsquish, the PNG loader against libpng's simplified API.

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageConversion.h"
#include "Runtime/Graphics/Image/S3Decompression.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <squish.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Both sides at 4 bytes per pixel: 2048 × 2048 × 4 = 16777216 bytes. The fills below write that
// many bytes in one run, so they count on image rows without padding.
const int kBlitSize = 2048;
const size_t kBlitBytes = size_t(kBlitSize) * kBlitSize * 4; // 16 MB

// A linear congruential generator with a fixed seed: each call yields the same bytes, so runs and
// paired benchmarks work on equal input.
void FillPattern(uint8_t* p, size_t n)
{
    uint32_t s = 12345;
    for (size_t i = 0; i < n; ++i)
    {
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. The first step gives s = 87628868, so the first byte is 5.
        s = s * 1664525u + 1013904223u;
        p[i] = uint8_t(s >> 24);
    }
}

// The baseline for the blits: the same number of bytes moved with no format or row handling.
void BM_Memcpy_16MB(benchmark::State& state)
{
    std::vector<uint8_t> a(kBlitBytes), b(kBlitBytes);
    FillPattern(a.data(), a.size());
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), kBlitBytes);
        // A compiler barrier: the copied bytes count as observed, so the stores of each iteration
        // are kept.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlitBytes));
}
BENCHMARK(BM_Memcpy_16MB);

void BM_Blit_SameFormat_2048(benchmark::State& state)
{
    Image src(kBlitSize, kBlitSize, kTexFormatRGBA32), dst(kBlitSize, kBlitSize, kTexFormatRGBA32);
    FillPattern(src.GetImageData(), kBlitBytes);
    // Writes the whole destination before timing starts, so that the first iteration does not pay
    // for touching fresh pages.
    std::memset(dst.GetImageData(), 0, kBlitBytes);
    for (auto _ : state)
    {
        dst.BlitImage(src, ImageReference::BLIT_COPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlitBytes));
}
BENCHMARK(BM_Blit_SameFormat_2048);

// Same size as the blit above, but the channel order differs, so each pixel has to be rearranged
// instead of copied.
void BM_Blit_RGBA32_to_ARGB32_2048(benchmark::State& state)
{
    Image src(kBlitSize, kBlitSize, kTexFormatRGBA32), dst(kBlitSize, kBlitSize, kTexFormatARGB32);
    FillPattern(src.GetImageData(), kBlitBytes);
    std::memset(dst.GetImageData(), 0, kBlitBytes);
    for (auto _ : state)
    {
        dst.BlitImage(src, ImageReference::BLIT_COPY);
        benchmark::ClobberMemory();
    }
    // Counted in pixels, unlike the two benchmarks above, which report bytes.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlitSize * kBlitSize); // pixels
}
BENCHMARK(BM_Blit_RGBA32_to_ARGB32_2048);

// Must be a multiple of 4, since RandomDXT1 divides it into whole blocks.
const int kDXTSize = 1024;

std::vector<uint8_t> RandomDXT1()
{
    // 256 × 256 blocks of 8 bytes, 524288 in all. Any 8 bytes form a valid DXT1 block, and random
    // endpoints give both its four-colour and its three-colour mode.
    std::vector<uint8_t> blocks(size_t(kDXTSize / 4) * (kDXTSize / 4) * 8);
    FillPattern(blocks.data(), blocks.size());
    return blocks;
}

void BM_DecodeDXT1_1024(benchmark::State& state)
{
    std::vector<uint8_t> blocks = RandomDXT1();
    std::vector<uint32_t> out(size_t(kDXTSize) * kDXTSize);
    for (auto _ : state)
    {
        // Source and destination sizes are equal, so decoding involves no cropping or padding.
        DecompressNativeTextureFormat(kTexFormatDXT1, kDXTSize, kDXTSize, reinterpret_cast<const uint32_t*>(blocks.data()),
                                      kDXTSize, kDXTSize, out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDXTSize * kDXTSize);
}
BENCHMARK(BM_DecodeDXT1_1024);

// Debian's libsquish spreads DecompressImage over every core with OpenMP;
// one thread makes it a per-core comparison like ours.
extern "C" void omp_set_num_threads(int count);

void BM_SquishDecompressDXT1_1024(benchmark::State& state)
{
    omp_set_num_threads(1);
    // The same bytes as in BM_DecodeDXT1_1024, because the pattern's seed is fixed.
    std::vector<uint8_t> blocks = RandomDXT1();
    std::vector<uint8_t> out(size_t(kDXTSize) * kDXTSize * 4);
    for (auto _ : state)
    {
        squish::DecompressImage(out.data(), kDXTSize, kDXTSize, blocks.data(), squish::kDxt1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDXTSize * kDXTSize);
}
BENCHMARK(BM_SquishDecompressDXT1_1024);

// A 1024 × 1024 RGBA picture written by the engine's own PNG encoder.
const std::vector<uint8_t>& Png1024()
{
    // Encoded once, on the first call, and then shared, so both PNG benchmarks decode identical
    // bytes. Both fetch it before their timed loop, which keeps the encoding out of the result.
    static std::vector<uint8_t> png = [] {
        Image image(1024, 1024, kTexFormatRGBA32);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
            {
                // Four different patterns, alpha included. At x 100, y 50 the pixel is 100, 50,
                // 5000 >> 6 = 78 and 255 - 86 = 169; larger values wrap to 8 bits.
                uint8_t* p = image.GetRowPtr(y) + x * 4;
                p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t((x * y) >> 6), p[3] = uint8_t(255 - (x ^ y));
            }
        std::vector<uint8_t> out;
        ConvertImageToPNGBuffer(image, out);
        return out;
    }();
    return png;
}

// A load target backed by a plain vector with a single level. The update methods do nothing, so
// the loader is timed without any texture upload.
class BenchTexture : public ImageLoadTarget
{
public:
    int width = 0, height = 0, format = 0;
    std::vector<uint8_t> data;
    bool InitTexture(int w, int h, int f, int, int) override
    {
        width = w, height = h, format = f;
        // Asking again for the same size does not reallocate, so repeated loads reuse the memory.
        data.resize(size_t(CalculateImageSize(w, h, f)));
        return true;
    }
    // The reference points into data, so it is valid only until an InitTexture call makes the
    // vector reallocate. The two index arguments are ignored.
    bool GetWriteImageReference(ImageReference* image, int, int) override
    {
        *image = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, format), format, data.data());
        return true;
    }
    bool HasMipMap() const override { return false; }
    int GetDataWidth() const override { return width; }
    int GetDataHeight() const override { return height; }
    int GetTextureFormat() const override { return format; }
    int CountDataMipmaps() const override { return 1; }
    uint8_t* GetRawImageData() override { return data.data(); }
    void UpdateImageData() override {}
    void UpdateImageDataDontTouchMipmap() override {}
    void MakeNonReadable() override {}
    bool IsDXTSupported() const override { return true; }
};

void BM_DecodePNG_1024(benchmark::State& state)
{
    const std::vector<uint8_t>& png = Png1024();
    BenchTexture texture;
    // Sizes the storage before the timed loop and sets ARGB32, the channel order the libpng
    // benchmark asks for too.
    texture.InitTexture(1024, 1024, kTexFormatARGB32, 0, 1);
    for (auto _ : state)
    {
        LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), kNoCompression);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024 * 1024);
}
BENCHMARK(BM_DecodePNG_1024);

void BM_LibpngSimple_1024(benchmark::State& state)
{
    const std::vector<uint8_t>& png = Png1024();
    std::vector<uint8_t> out(size_t(1024) * 1024 * 4);
    for (auto _ : state)
    {
        png_image image;
        // Set up afresh in each iteration: libpng requires a zeroed structure with its version
        // set, and finishing a read releases the state it held.
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        // Must follow the begin call, which stores the file's own format here; the new value
        // requests conversion to ARGB.
        image.format = PNG_FORMAT_ARGB;
        // A row stride of 0 means packed rows, which matches the size of out.
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024 * 1024);
}
BENCHMARK(BM_LibpngSimple_1024);
} // namespace

BENCHMARK_MAIN();
