// Pairs measured in one run: the 4:2:0 conversion of a 720p picture against
// a memcpy of its ARGB frame, and the player's decode-and-convert of a 720p
// movie against bare libtheora decoding of the same packets.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/MovieFixture.h"

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theora.h>

#include <cstring>
#include <vector>

namespace
{
const int kWidth = 1280, kHeight = 720, kFrames = 25;
// Seconds that the player reads as real time. Only the movie benchmark advances it, so when a
// picture falls due depends on the number of passes and not on how fast the machine decodes.
double gClock = 0;

MovieTexture& Texture()
{
    // Built on the first call and then shared. The object model has to be running before the
    // texture is produced, and the clock hook is in place before a movie is loaded into it.
    static MovieTexture* texture = [] {
        StartObjectModelForTests();
        MoviePlayback::SetRealtimeSourceForTests([] { return gClock; });
        MovieTexture* t = static_cast<MovieTexture*>(Object::Produce(ClassID(MovieTexture), 0, kMemBaseObject, kCreateObjectDefault));
        Object::AllocateAndAssignInstanceID(t);
        t->Reset();
        return t;
    }();
    return *texture;
}

const std::vector<std::uint8_t>& Movie720p()
{
    // Written once and kept for the life of the process, so the pointer handed to SetMovieData
    // stays valid. It asks for no audio, which leaves both decode benchmarks with video work only.
    static const std::vector<std::uint8_t> bytes = [] {
        MovieFixtureOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.frames = kFrames;
        options.textured = true;
        options.audioChannels = 0;
        return WriteMovieFixture(options);
    }();
    return bytes;
}

void BM_Memcpy_720pFrame(benchmark::State& state)
{
    // One extra column and row: 1281 x 721 x 4 = 3,694,404 bytes a copy. Both vectors are filled
    // here, so their memory has been touched before timing starts.
    std::vector<std::uint32_t> a(size_t(kWidth + 1) * (kHeight + 1), 0x12345678u), b(a.size());
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        // Makes the compiler assume the memory is read, so the copy cannot be dropped as dead
        // work.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(a.size() * 4));
}
BENCHMARK(BM_Memcpy_720pFrame);

void BM_YuvToRgb_720p(benchmark::State& state)
{
    MovieTexture& texture = Texture();
    texture.ReleaseVideoMemory();
    texture.InitVideoMemory(kWidth, kHeight);
    // 4:2:0 halves the chroma both ways: 921,600 luma samples against 640 x 360 = 230,400 in each
    // chroma plane.
    std::vector<std::uint8_t> y(size_t(kWidth) * kHeight), u(size_t(kWidth / 2) * (kHeight / 2)), v(u.size());
    // Luma runs from 16 to 235 and, below, chroma from 64 to 191. The sample at i = 32 is 16 + 224
    // % 220 = 20.
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = std::uint8_t(16 + (i * 7) % 220);
    for (size_t i = 0; i < u.size(); ++i)
    {
        u[i] = std::uint8_t(64 + (i * 3) % 128);
        v[i] = std::uint8_t(64 + (i * 5) % 128);
    }
    const YuvFrame frame = {y.data(), u.data(), v.data(), kWidth, kHeight, kWidth, kWidth / 2, 0, 0, 1};
    for (auto _ : state)
    {
        texture.YuvToRgb(&frame);
        benchmark::ClobberMemory();
    }
    // Counted from the padded ARGB output, not the smaller planar input, so the rate can be set
    // beside the memcpy's.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(texture.GetPaddedWidth()) * texture.GetPaddedHeight() * 4);
}
BENCHMARK(BM_YuvToRgb_720p);

// The player's path: every picture decoded and converted into the buffer.
void BM_MovieDecodeConvert_720p(benchmark::State& state)
{
    MovieTexture& texture = Texture();
    const std::vector<std::uint8_t>& bytes = Movie720p();
    texture.SetMovieData(bytes.data(), long(bytes.size()));
    texture.TryLoadMovie();
    int presented = 0;
    for (auto _ : state)
    {
        MoviePlayback& playback = texture.GetMoviePlayback();
        // Rewinding reloads the movie from its first byte, so header parsing and decoder setup are
        // timed here, as they are in the bare libtheora loop.
        playback.Rewind();
        playback.Play();
        // Four passes a picture: each is due once and none is late.
        for (int pass = 0; pass < kFrames * 4 + 8 && playback.IsPlaying(); ++pass)
        {
            // At most 25 * 4 + 8 = 108 steps, or 1.08 s of movie clock. Each step is well below
            // the 0.1 s that the player's clock accepts per call, so none is cut short.
            gClock += 0.01;
            presented += playback.Update() ? 1 : 0;
        }
    }
    // The total divided by the iterations: 1000 pictures over 40 iterations show as 25. Equal
    // counters in the two decode benchmarks mean equal numbers of pictures.
    state.counters["pictures"] = benchmark::Counter(double(presented), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MovieDecodeConvert_720p)->Unit(benchmark::kMillisecond);

// Bare libtheora (legacy interface): the same packets decoded, the planes fetched.
void BM_TheoraDecodeOnly_720p(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = Movie720p();
    // Demultiplexed once: the packets of the Theora stream, headers first.
    std::vector<std::vector<unsigned char>> packets;
    // These copies still point into the stream's own buffer, which is reused by later pages and
    // freed below. The bytes are therefore copied too, and the pointers set anew afterwards.
    std::vector<ogg_packet> meta;
    {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
        std::memcpy(buffer, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, long(bytes.size()));
        ogg_stream_state stream;
        bool started = false;
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) > 0)
        {
            if (!started)
            {
                // The stream takes the serial number of the first page; pages with another number
                // are refused by ogg_stream_pagein and skipped.
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                started = true;
            }
            if (ogg_stream_pagein(&stream, &page) != 0)
                continue;
            ogg_packet packet;
            while (ogg_stream_packetout(&stream, &packet) == 1)
            {
                packets.emplace_back(packet.packet, packet.packet + packet.bytes);
                meta.push_back(packet);
            }
        }
        ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
    for (size_t i = 0; i < meta.size(); ++i)
        meta[i].packet = packets[i].data();
    int pictures = 0;
    for (auto _ : state)
    {
        theora_info info;
        theora_comment comment;
        theora_state decoder;
        theora_info_init(&info);
        theora_comment_init(&comment);
        // Theora's three header packets must be decoded before the decoder is set up; the pictures
        // begin at index 3.
        for (int i = 0; i < 3; ++i)
            theora_decode_header(&info, &comment, &meta[size_t(i)]);
        theora_decode_init(&decoder, &info);
        for (size_t i = 3; i < meta.size(); ++i)
        {
            if (theora_decode_packetin(&decoder, &meta[i]) != 0)
                continue;
            yuv_buffer planes;
            theora_decode_YUVout(&decoder, &planes);
            benchmark::DoNotOptimize(planes.y);
            ++pictures;
        }
        theora_clear(&decoder);
        theora_comment_clear(&comment);
        theora_info_clear(&info);
    }
    state.counters["pictures"] = benchmark::Counter(double(pictures), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TheoraDecodeOnly_720p)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
