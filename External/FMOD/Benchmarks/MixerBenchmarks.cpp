// The kit's mixer against OpenAL Soft's own: 100 3D voices at pitch 1.1 for
// 10 s of 48 kHz stereo (the kit with a low-pass on their group), each
// rendered on a loopback device. And the kit's spectrum read-back against
// FFTW on the same 16384 samples.

#include "External/FMOD/FMODKit.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// The two mixer benchmarks share these numbers so that they do the same work: the same voices,
// sample rate, length and block size.
constexpr int kVoices = 100;
constexpr int kRate = 48000;
constexpr unsigned kSeconds = 10;
constexpr unsigned kBlock = 1024;

// At 440 Hz, one second at 48000 Hz holds exactly 440 cycles, so the mixer benchmarks can loop it
// without a jump at the seam. The peak of 0.01 lets 100 voices in phase sum to about 1.0.
std::vector<float> Tone(int frames)
{
    std::vector<float> tone(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        tone[size_t(i)] = 0.01f * float(std::sin(2 * 3.14159265358979323846 * 440.0 * i / kRate));
    return tone;
}

// Gives OpenAL Soft an empty configuration and turns its log off, so that a user's own settings
// cannot change the timings. It has to run before the library starts up and reads its environment.
void Quiet()
{
    setenv("ALSOFT_CONF", "/dev/null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
}

void BM_Mixer_100Voices_10s(benchmark::State& state)
{
    Quiet();
    FMOD::System* system = nullptr;
    FMOD_System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_LOOPBACK);
    system->init(kVoices, FMOD_INIT_NORMAL, nullptr);
    const std::vector<float> tone = Tone(kRate);
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = unsigned(tone.size() * sizeof(float));
    info.numchannels = 1;
    info.defaultfrequency = kRate;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    // The sound is opened over the memory of `tone`, which lives until the function returns and so
    // outlasts the system's release.
    FMOD::Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(tone.data()),
                        FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_3D | FMOD_LOOP_NORMAL | FMOD_CREATESAMPLE, &info, &sound);
    FMOD::ChannelGroup* group = nullptr;
    system->createChannelGroup("voices", &group);
    FMOD::DSP* lowPass = nullptr;
    system->createDSPByType(FMOD_DSP_TYPE_LOWPASS, &lowPass);
    lowPass->setParameter(FMOD_DSP_LOWPASS_CUTOFF, 5000);
    group->addDSP(lowPass);
    // Each voice starts paused and is released only once its group, pitch and place are set.
    // Positions form a 10 by 10 grid: voice 37 sits at x = 2, z = 4.
    for (int i = 0; i < kVoices; ++i)
    {
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        channel->setChannelGroup(group);
        channel->setFrequency(kRate * 1.1f);
        const FMOD_VECTOR position = {float(i % 10) - 5, 0, float(i / 10) + 1}, velocity = {0, 0, 0};
        channel->set3DAttributes(&position, &velocity);
        channel->setPaused(false);
    }
    system->update();
    std::vector<float> out(size_t(kBlock) * 2);
    for (auto _ : state)
    {
        // The step is a whole block, so 480000 frames take 469 calls and 480256 frames. The OpenAL
        // loop rounds up the same way.
        for (unsigned done = 0; done < kSeconds * kRate; done += kBlock)
            system->renderLoopback(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate counter makes seconds of audio per second of run time, and kInvert turns it over:
    // 50 ms per iteration reads as 0.05 / 10 = 0.005. Smaller is faster.
    state.counters["realtime_fraction"] =
        benchmark::Counter(double(kSeconds), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    system->release();
}
BENCHMARK(BM_Mixer_100Voices_10s)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_OpenAL_100Sources_10s(benchmark::State& state)
{
    Quiet();
    // The loopback calls are an extension, so they are looked up at run time; without them the
    // benchmark is marked as skipped before its loop starts.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (openLoopback == nullptr || render == nullptr)
    {
        state.SkipWithError("no loopback device");
        return;
    }
    ALCdevice* device = openLoopback(nullptr);
    // A loopback device has no hardware format to take over, so channels, sample type and rate
    // must be given here. HRTF is off to keep its filtering out of the comparison. The list ends
    // with 0.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    const std::vector<float> tone = Tone(kRate);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The buffer is mono because OpenAL places only mono sources in space by default.
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, tone.data(), ALsizei(tone.size() * sizeof(float)), kRate);
    std::vector<ALuint> sources(kVoices);
    alGenSources(kVoices, sources.data());
    for (int i = 0; i < kVoices; ++i)
    {
        alSourcei(sources[size_t(i)], AL_BUFFER, ALint(buffer));
        alSourcei(sources[size_t(i)], AL_LOOPING, AL_TRUE);
        alSourcef(sources[size_t(i)], AL_PITCH, 1.1f);
        alSource3f(sources[size_t(i)], AL_POSITION, float(i % 10) - 5, 0, float(i / 10) + 1);
    }
    alSourcePlayv(kVoices, sources.data());
    std::vector<float> out(size_t(kBlock) * 2);
    for (auto _ : state)
    {
        for (unsigned done = 0; done < kSeconds * kRate; done += kBlock)
            render(device, out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // The order matters: a buffer still attached to a source cannot be deleted, and a device
    // cannot be closed while it has a context.
    alDeleteSources(kVoices, sources.data());
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(BM_OpenAL_100Sources_10s)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_Spectrum_8192(benchmark::State& state)
{
    Quiet();
    FMOD::System* system = nullptr;
    FMOD_System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_LOOPBACK);
    system->init(4, FMOD_INIT_NORMAL, nullptr);
    const std::vector<float> tone = Tone(kRate);
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = unsigned(tone.size() * sizeof(float));
    info.numchannels = 1;
    info.defaultfrequency = kRate;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    FMOD::Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(tone.data()), FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_2D | FMOD_CREATESAMPLE, &info, &sound);
    FMOD::Channel* channel = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
    // 16384 frames are about a third of the one-second sound, so the unlooped voice is still
    // playing at the end of the block. Nothing is rendered inside the timed loop, which measures
    // the read-back alone.
    std::vector<float> out(16384 * 2);
    system->renderLoopback(out.data(), 16384);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    std::vector<float> spectrum(8192);
    for (auto _ : state)
    {
        master->getSpectrum(spectrum.data(), 8192, 0, FMOD_DSP_FFT_WINDOW_HANNING);
        benchmark::DoNotOptimize(spectrum.data());
    }
    system->release();
}
BENCHMARK(BM_Spectrum_8192)->Unit(benchmark::kMicrosecond);

// Times window, transform and magnitudes together, while planning and allocation stay outside the
// loop. A real transform of 16384 samples gives 8193 bins; the last, at half the sample rate, is
// left out to match the kit's 8192.
void BM_FFTW_8192(benchmark::State& state)
{
    const int n = 16384;
    const std::vector<float> tone = Tone(n);
    double* in = fftw_alloc_real(size_t(n));
    fftw_complex* out = fftw_alloc_complex(size_t(n / 2 + 1));
    // The plan is tied to these two arrays, so the loop must fill `in` and read `out` themselves.
    // FFTW_ESTIMATE plans without running trial transforms.
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    std::vector<float> spectrum(8192);
    // The window is made once, as the kit keeps its own.
    std::vector<double> window(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        window[size_t(i)] = 0.5 - 0.5 * std::cos(2 * 3.14159265358979323846 * i / (n - 1));
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
            in[i] = tone[size_t(i)] * window[size_t(i)];
        fftw_execute(plan);
        // 2 / n turns a bin's magnitude into an amplitude. A sine of 0.01 that falls on a bin
        // would read 0.01 unwindowed, and about 0.005 here, as the window averages one half.
        for (int i = 0; i < 8192; ++i)
            spectrum[size_t(i)] = float(std::hypot(out[i][0], out[i][1]) * 2.0 / n);
        benchmark::DoNotOptimize(spectrum.data());
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}
BENCHMARK(BM_FFTW_8192)->Unit(benchmark::kMicrosecond);
} // namespace
