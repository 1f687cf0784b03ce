// A sample decoded from memory by the kit against the bare decoder library
// reading the same bytes: the kit should cost at most 10% more.

#include "External/FMOD/FMODKit.h"
#include "External/FMOD/Tests/Writer/AudioFixtureWriter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <mpg123.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

namespace
{
// Four seconds of stereo at 44100 Hz, interleaved: 352800 samples. Built on first use and then
// kept, as are the encoded forms below, so a kit benchmark and its bare counterpart read identical
// bytes.
const std::vector<float>& Tone()
{
    static const std::vector<float> tone = MakeSine(44100 * 4, 2, 44100, 440, 0.5f);
    return tone;
}
const AudioBytes& Vorbis()
{
    static const AudioBytes bytes = WriteVorbis(Tone(), 2, 44100);
    return bytes;
}
const AudioBytes& Mpeg()
{
    static const AudioBytes bytes = WriteMp3(Tone(), 2, 44100);
    return bytes;
}
const AudioBytes& Wav()
{
    static const AudioBytes bytes = WriteSndfile(Tone(), 2, 44100, SF_FORMAT_PCM_16);
    return bytes;
}

// One system shared by the kit benchmarks and kept for the life of the process, so its start-up is
// paid once.
FMOD::System* KitSystem()
{
    static FMOD::System* system = [] {
        // The environment has to be set before the system is created, since OpenAL Soft reads
        // these variables when it starts.
        setenv("ALSOFT_CONF", "/dev/null", 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        FMOD::System* s = nullptr;
        FMOD_System_Create(&s);
        // Has to come before init. This output needs no sound device and does not mix in real
        // time.
        s->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT);
        s->init(100, 0, nullptr);
        return s;
    }();
    return system;
}

void KitDecode(benchmark::State& state, const AudioBytes& bytes)
{
    // Fetched ahead of the loop, which keeps the set-up out of the measured time.
    FMOD::System* system = KitSystem();
    for (auto _ : state)
    {
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = sizeof(info);
        // A memory block carries no size of its own, so the length has to be passed here.
        info.length = unsigned(bytes.size());
        FMOD::Sound* sound = nullptr;
        // FMOD_CREATESAMPLE decodes the whole sound during this call, so creating the sound is the
        // work being measured.
        if (system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_2D, &info, &sound) != FMOD_OK)
        {
            state.SkipWithError("createSound failed");
            return;
        }
        sound->release();
    }
    // Counts decoded 16-bit output, 352800 * 2 = 705600 bytes per iteration. The bare benchmarks
    // use the same formula, so their rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Tone().size() * 2));
}

void BM_Decode_Vorbis(benchmark::State& state) { KitDecode(state, Vorbis()); }
void BM_Decode_Mpeg(benchmark::State& state) { KitDecode(state, Mpeg()); }
void BM_Decode_Wav(benchmark::State& state) { KitDecode(state, Wav()); }

// A read position over borrowed bytes, which the callbacks of all three libraries share. Each
// iteration starts a new one at 0.
struct Memory
{
    const AudioBytes* bytes;
    size_t position;
};

size_t MemRead(void* ptr, size_t size, size_t count, void* user)
{
    Memory* m = static_cast<Memory*>(user);
    // Cut to what is left: with 10 bytes remaining, a request for 1 * 8192 copies 10 and returns
    // 10. At the end it returns 0, which the decoders take as end of file.
    size_t n = std::min(size * count, m->bytes->size() - m->position);
    std::memcpy(ptr, m->bytes->data() + m->position, n);
    m->position += n;
    return size ? n / size : 0;
}
int MemSeek(void* user, ogg_int64_t offset, int whence)
{
    Memory* m = static_cast<Memory*>(user);
    // Any whence other than SEEK_SET and SEEK_CUR counts from the end.
    long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (long long)m->position : (long long)m->bytes->size();
    m->position = size_t(base + offset);
    return 0;
}
long MemTell(void* user) { return long(static_cast<Memory*>(user)->position); }

// The bare libraries keep what they decode, as a sample does.
void BM_Bare_ov_read(benchmark::State& state)
{
    std::vector<char> out(Tone().size() * 2 + 65536);
    for (auto _ : state)
    {
        Memory memory{&Vorbis(), 0};
        OggVorbis_File file;
        // No close callback: the bytes are not owned by the decoder, and the position lives on
        // this stack frame.
        ov_open_callbacks(&memory, &file, nullptr, 0, ov_callbacks{&MemRead, &MemSeek, nullptr, &MemTell});
        size_t done = 0;
        int section = 0;
        long n;
        // The arguments ask for little-endian, 2-byte, signed samples. The result is a byte count;
        // 0 at the end or a negative error leaves the loop.
        while ((n = ov_read(&file, out.data() + done, int(std::min<size_t>(8192, out.size() - done)), 0, 2, 1, &section)) > 0)
            done += size_t(n);
        ov_clear(&file);
        benchmark::DoNotOptimize(done);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Tone().size() * 2));
}

ssize_t MpgRead(void* user, void* buffer, size_t size)
{
    // An item size of 1 makes the returned item count a byte count.
    return ssize_t(MemRead(buffer, 1, size, user));
}
off_t MpgSeek(void* user, off_t offset, int whence)
{
    MemSeek(user, offset, whence);
    // mpg123 expects the new position from a seek, not the 0 that MemSeek returns.
    return off_t(static_cast<Memory*>(user)->position);
}

void BM_Bare_mpg123_read(benchmark::State& state)
{
    mpg123_init();
    std::vector<unsigned char> out(Tone().size() * 2 + 65536);
    for (auto _ : state)
    {
        Memory memory{&Mpeg(), 0};
        mpg123_handle* handle = mpg123_new(nullptr, nullptr);
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clears the accepted formats so that the next call leaves 16-bit stereo at 44100 Hz as
        // the one possible output.
        mpg123_format_none(handle);
        mpg123_format(handle, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The callbacks have to be in place before the handle is opened, because opening already
        // uses them.
        mpg123_replace_reader_handle(handle, &MpgRead, &MpgSeek, nullptr);
        mpg123_open_handle(handle, &memory);
        size_t done = 0, n = 0;
        for (;;)
        {
            int status = mpg123_read(handle, out.data() + done, std::min<size_t>(16384, out.size() - done), &n);
            // Added before the status is looked at, since the call that reports the end can still
            // deliver data.
            done += n;
            // MPG123_NEW_FORMAT announces the stream's format ahead of the samples and is no
            // reason to stop.
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_close(handle);
        mpg123_delete(handle);
        benchmark::DoNotOptimize(done);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Tone().size() * 2));
}

sf_count_t SfLength(void* user) { return sf_count_t(static_cast<Memory*>(user)->bytes->size()); }
sf_count_t SfSeek(sf_count_t offset, int whence, void* user)
{
    MemSeek(user, offset, whence);
    return sf_count_t(static_cast<Memory*>(user)->position);
}
sf_count_t SfRead(void* ptr, sf_count_t count, void* user) { return sf_count_t(MemRead(ptr, 1, size_t(count), user)); }
// Fills the write slot of the callback table; the file is opened for reading.
sf_count_t SfWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t SfTell(void* user) { return sf_count_t(static_cast<Memory*>(user)->position); }

void BM_Bare_sf_read(benchmark::State& state)
{
    // The extra 8192 values hold one full read of 4096 stereo frames.
    std::vector<short> out(Tone().size() + 8192);
    for (auto _ : state)
    {
        Memory memory{&Wav(), 0};
        SF_VIRTUAL_IO io = {&SfLength, &SfSeek, &SfRead, &SfWrite, &SfTell};
        SF_INFO info = {};
        SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
        sf_count_t done = 0, n;
        // Counts frames, not values, so the write position is done * 2 for two channels.
        while ((n = sf_readf_short(file, out.data() + done * 2, 4096)) > 0)
            done += n;
        sf_close(file);
        benchmark::DoNotOptimize(done);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Tone().size() * 2));
}
} // namespace

// Each kit benchmark is registered next to its bare counterpart, so the two times to compare stand
// together in the output.
BENCHMARK(BM_Decode_Vorbis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_ov_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Mpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_mpg123_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Wav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_sf_read)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
