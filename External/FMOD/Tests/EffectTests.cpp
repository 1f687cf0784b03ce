// The kit's own units and the world's reverb, heard through OpenAL's
// loopback device: an impulse goes in, the rendered response is measured.

#include "External/FMOD/KitTestHooks.h"
#include "External/FMOD/Tests/KitTestSupport.h"
#include "Tests/Support/PythonScript.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cmath>
#include <complex>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// The rate, in frames per second, by which the tests turn frame numbers into times: 40 ms is frame
// 1920.
constexpr double kRate = 48000;

// One frame at full scale. What a linear unit renders from it is its impulse response, which the
// tests then read directly by frame number.
std::vector<float> Impulse()
{
    return std::vector<float>{1.0f};
}

// Takes the even positions of the interleaved stereo that Render returns, so index i of the result
// is frame i.
std::vector<float> Left(const std::vector<float>& stereo)
{
    std::vector<float> left(stereo.size() / 2);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = stereo[2 * i];
    return left;
}

// Evaluates the Fourier sum at a single frequency, which need not fall on a bin of the response's
// length. A sum of magnitude 1 gives 0 dB and 0.1 gives -20 dB; an all-zero response gives minus
// infinity. The response must have died out within `h`, or the cut distorts the result.
double MagnitudeDb(const std::vector<float>& h, double frequency)
{
    std::complex<double> sum = 0;
    for (size_t n = 0; n < h.size(); ++n)
        sum += double(h[n]) * std::polar(1.0, -2 * kPi * frequency * double(n) / kRate);
    return 20 * std::log10(std::abs(sum));
}

// The responses in dB at `frequencies` of the resonant low- and high-pass
// (cutoff 1 kHz, Q 1) as SciPy designs them: the analog prototype mapped by
// the bilinear transform, its cutoff prewarped. Two lines, low then high.
std::vector<std::vector<double>> SciPyResponsesDb(const std::vector<double>& frequencies)
{
    // Prewarping makes up for the way the bilinear transform bends frequencies: the analog cutoff
    // becomes 2 * 48000 * tan(pi / 48), about 6292 rad/s instead of 6283, and lands on 1 kHz again
    // after the mapping. The cutoff and Q here must match the parameters the test sets on the
    // units.
    std::ostringstream script;
    script << "import numpy as np\nfrom scipy import signal\n"
           << "fs, fc, q = 48000.0, 1000.0, 1.0\n"
           << "wc = 2 * fs * np.tan(np.pi * fc / fs)\n"
           << "freqs = [";
    // The comma after the last number is harmless, as Python accepts it in a list.
    for (double f : frequencies)
        script << f << ",";
    script << "]\n"
           << "for design in (signal.lp2lp, signal.lp2hp):\n"
           << "    b, a = design([1.0], [1.0, 1.0 / q, 1.0], wc)\n"
           << "    bz, az = signal.bilinear(b, a, fs)\n"
           << "    w, h = signal.freqz(bz, az, worN=freqs, fs=fs)\n"
           << "    print(' '.join('%.9f' % (20 * np.log10(abs(x))) for x in h))\n";
    std::istringstream output(RunPythonScript(script.str()));
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(output, line);)
    {
        // Reading stops at the first word that is not a number, so a damaged line gives a short
        // row, which the test catches by comparing sizes.
        std::istringstream values(line);
        rows.emplace_back(std::istream_iterator<double>(values), std::istream_iterator<double>());
    }
    return rows;
}

class KitEffects : public LoopbackKit
{
protected:
    // Creates a unit and adds it to the master group, where it acts on everything played. It stays
    // there until released, so a test that tries several units has to release each one before the
    // next, or they would be chained.
    FMOD::DSP* OnMaster(FMOD_DSP_TYPE type)
    {
        FMOD::DSP* dsp = nullptr;
        EXPECT_EQ(system->createDSPByType(type, &dsp), FMOD_OK);
        FMOD::ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        EXPECT_EQ(master->addDSP(dsp), FMOD_OK);
        return dsp;
    }
    // Plays the impulse unpaused and renders at once, so h[0] is the direct sound and h[n] what
    // comes n frames later. A unit that still holds an earlier sound in its memory adds that to
    // the response.
    std::vector<float> ImpulseResponse(unsigned frames)
    {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, MakeSound(Impulse(), 1), false, &channel), FMOD_OK);
        return Left(Render(frames));
    }
};

TEST_F(KitEffects, LowAndHighPassFollowSciPysDesignWithinATenthOfADecibel)
{
    const std::vector<double> frequencies = {50.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 12000.0};
    const std::vector<std::vector<double>> expected = SciPyResponsesDb(frequencies);
    ASSERT_EQ(expected.size(), 2u) << "python3-scipy is needed";
    for (bool highPass : {false, true})
    {
        SCOPED_TRACE(highPass ? "high-pass" : "low-pass");
        // The script prints the low-pass line first and the high-pass line second.
        const std::vector<double>& reference = expected[highPass ? 1 : 0];
        ASSERT_EQ(reference.size(), frequencies.size());
        FMOD::DSP* dsp = OnMaster(highPass ? FMOD_DSP_TYPE_HIGHPASS : FMOD_DSP_TYPE_LOWPASS);
        // Index 0 is the cutoff and index 1 the resonance on both units, the counterparts of fc
        // and q in the script.
        ASSERT_EQ(dsp->setParameter(0, 1000.0f), FMOD_OK);
        ASSERT_EQ(dsp->setParameter(1, 1.0f), FMOD_OK);
        // Cutting at 8192 frames (171 ms) costs nothing: at 1 kHz and Q 1 the ringing falls with a
        // time constant of about 0.3 ms.
        const std::vector<float> h = ImpulseResponse(8192);
        for (size_t i = 0; i < frequencies.size(); ++i)
            EXPECT_NEAR(MagnitudeDb(h, frequencies[i]), reference[i], 0.1) << frequencies[i] << " Hz";
        // Taken off the chain so that the high-pass is not measured through the low-pass.
        dsp->release();
    }
}

TEST_F(KitEffects, EchoRepeatsAfterItsDelayWithItsDecay)
{
    FMOD::DSP* echo = OnMaster(FMOD_DSP_TYPE_ECHO);
    echo->setParameter(FMOD_DSP_ECHO_DELAY, 500);
    echo->setParameter(FMOD_DSP_ECHO_DECAYRATIO, 0.5f);
    const std::vector<float> h = ImpulseResponse(50000);
    for (size_t i = 0; i < h.size(); ++i)
    {
        // 500 ms is 24000 frames. The first repeat comes back at full level and the decay ratio
        // applies from the second one on, hence 1 at 24000 and 0.5 at 48000. All other frames must
        // be zero.
        const float expected = i == 0 ? 1.0f : i == 24000 ? 1.0f : i == 48000 ? 0.5f : 0.0f;
        ASSERT_FLOAT_EQ(h[i], expected) << "frame " << i;
    }
    // The delay is capped at 5 s.
    float delay = 0;
    echo->setParameter(FMOD_DSP_ECHO_DELAY, 7000);
    echo->getParameter(FMOD_DSP_ECHO_DELAY, &delay, nullptr, 0);
    EXPECT_EQ(delay, 7000.0f) << "the parameter reads back as set; the unit clamps inside";
}

// A NaN parameter would spread through the mix, and round the reverb's
// feedback for good: refused as the channel setters refuse it, the old value
// kept and the response finite.
TEST_F(KitEffects, NonFiniteParametersAreRefused)
{
    struct Row
    {
        const char* what;
        FMOD_DSP_TYPE type;
        int index;
    };
    const Row rows[] = {
        {"chorus dry", FMOD_DSP_TYPE_CHORUS, FMOD_DSP_CHORUS_DRYMIX},
        {"echo wet", FMOD_DSP_TYPE_ECHO, FMOD_DSP_ECHO_WETMIX},
        {"reverb room", FMOD_DSP_TYPE_SFXREVERB, FMOD_DSP_SFXREVERB_ROOM},
        {"low-pass cutoff", FMOD_DSP_TYPE_LOWPASS, FMOD_DSP_LOWPASS_CUTOFF},
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Row& row : rows)
    {
        FMOD::DSP* dsp = OnMaster(row.type);
        float before = 0;
        // The value before any bad write, which is the unit's default, is what must survive.
        dsp->getParameter(row.index, &before, nullptr, 0);
        for (float bad : {std::nanf(""), inf, -inf})
        {
            EXPECT_EQ(dsp->setParameter(row.index, bad), FMOD_ERR_INVALID_PARAM) << row.what << " " << bad;
            float now = 0;
            dsp->getParameter(row.index, &now, nullptr, 0);
            // Also fails if a NaN was stored, because NaN compares unequal to everything.
            EXPECT_EQ(now, before) << row.what << " " << bad;
        }
        // Checks the sound as well as the parameter, since a unit could report the old value and
        // still compute with the bad one.
        const std::vector<float> h = ImpulseResponse(4800);
        size_t finite = 0;
        for (float sample : h)
            finite += std::isfinite(sample) ? 1 : 0;
        EXPECT_EQ(finite, h.size()) << row.what;
        dsp->release();
    }
}

// Order matters because distortion is not linear. Applied first, it adds harmonics above the 3 kHz
// tone which the low-pass then weakens; applied last, it works on an already filtered sine and its
// harmonics stay.
TEST_F(KitEffects, DistortionThenLowPassDiffersFromTheReverseChain)
{
    auto render = [this](FMOD_DSP_TYPE first, FMOD_DSP_TYPE second) {
        // The head runs last: add the second unit first.
        FMOD::DSP* b = OnMaster(first);
        FMOD::DSP* a = OnMaster(second);
        std::vector<float> tone(4800);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(0.8 * std::sin(2 * kPi * 3000 * double(i) / kRate));
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, MakeSound(tone, 1), false, &channel);
        std::vector<float> out = Left(Render(4800));
        // Both units have to go before the lambda runs again, or the second chain would include
        // the first.
        a->release();
        b->release();
        return out;
    };
    const std::vector<float> distortFirst = render(FMOD_DSP_TYPE_DISTORTION, FMOD_DSP_TYPE_LOWPASS);
    const std::vector<float> filterFirst = render(FMOD_DSP_TYPE_LOWPASS, FMOD_DSP_TYPE_DISTORTION);
    double difference = 0;
    for (size_t i = 0; i < distortFirst.size(); ++i)
        difference = std::max(difference, double(std::fabs(distortFirst[i] - filterFirst[i])));
    // The largest gap between two samples at the same frame; the threshold is far above rounding
    // noise, so only a real change of order passes.
    EXPECT_GT(difference, 0.05);
}

TEST_F(KitEffects, ChorusMixesThreeDelayedCopiesAroundItsDelay)
{
    FMOD::DSP* chorus = OnMaster(FMOD_DSP_TYPE_CHORUS);
    // With no depth the taps do not move, so all three fall on the same frame and add up there.
    // The mix levels and the delay stay at their defaults.
    chorus->setParameter(FMOD_DSP_CHORUS_DEPTH, 0.0f);
    const std::vector<float> h = ImpulseResponse(4800);
    EXPECT_FLOAT_EQ(h[0], 0.5f) << "the dry mix";
    // Three taps at 40 ms (1920 frames) with no swing: 3 x 0.5.
    EXPECT_NEAR(h[1920], 1.5f, 1e-5);
    // Everything apart from the dry frame and the taps must be silent, which rules out feedback
    // and stray copies.
    float rest = 0;
    for (size_t i = 1; i < h.size(); ++i)
        if (i != 1920)
            rest = std::max(rest, std::fabs(h[i]));
    EXPECT_LT(rest, 1e-6f);
}

// Schroeder's backward integration of the squared response, fitted between
// -5 and -25 dB and extended to 60 dB.
double SchroederRT60(const std::vector<float>& h, size_t start)
{
    // One element longer than the response, so that the last step can add energy[i + 1], which is
    // zero.
    std::vector<double> energy(h.size() + 1, 0.0);
    // The decrement sits in the condition so that the unsigned index reaches `start`, even when
    // that is 0, without wrapping.
    for (size_t i = h.size(); i-- > start;)
        energy[i] = energy[i + 1] + double(h[i]) * double(h[i]);
    const double total = energy[start];
    size_t at5 = 0, at25 = 0;
    for (size_t i = start; i < h.size(); ++i)
    {
        // Starts at 0 dB and can only fall, since each step leaves less energy remaining. For a
        // silent response this is 0 / 0, no comparison holds and the function returns 0.
        const double db = 10 * std::log10(energy[i] / total);
        // Zero can stand for "not found yet" because the first index is at 0 dB and never meets
        // either threshold.
        if (at5 == 0 && db <= -5)
            at5 = i;
        if (at25 == 0 && db <= -25)
        {
            at25 = i;
            break;
        }
    }
    if (at5 == 0 || at25 == 0)
        return 0;
    // A fall of 20 dB is a third of 60. With a decay time of 1.49 s it takes about 23840 frames,
    // and 3 * 23840 / 48000 gives 1.49 again.
    return 60.0 / 20.0 * double(at25 - at5) / kRate;
}

// OpenAL Soft's EAX reverb fed the same environment, wet only, on a loopback
// device of its own: its impulse response (empty when EFX is missing).
std::vector<float> OpenALReverbImpulse(unsigned frames)
{
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    auto setThreadContext = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    if (openLoopback == nullptr || render == nullptr || setThreadContext == nullptr)
        return {};
    ALCdevice* device = openLoopback(nullptr);
    // The channel layout and sample type must match the interleaved float buffer rendered into
    // below. HRTF is off so that no head filtering colours the response, and the one auxiliary
    // send carries the reverb. The list ends with 0.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, 48000,
                                 ALC_HRTF_SOFT, ALC_FALSE, ALC_MAX_AUXILIARY_SENDS, 1, 0};
    ALCcontext* context = device != nullptr ? alcCreateContext(device, attributes) : nullptr;
    if (context == nullptr || !alcIsExtensionPresent(device, "ALC_EXT_EFX"))
        return {};
    setThreadContext(context); // the kit keeps its own context on this thread
// Looks each EFX function up by its own name and keeps it in a local of that name, so the calls
// below read like ordinary OpenAL.
#define LOAD(type, name) auto name = reinterpret_cast<type>(alGetProcAddress(#name))
    LOAD(LPALGENEFFECTS, alGenEffects);
    LOAD(LPALEFFECTI, alEffecti);
    LOAD(LPALEFFECTF, alEffectf);
    LOAD(LPALGENAUXILIARYEFFECTSLOTS, alGenAuxiliaryEffectSlots);
    LOAD(LPALAUXILIARYEFFECTSLOTI, alAuxiliaryEffectSloti);
    LOAD(LPALGENFILTERS, alGenFilters);
    LOAD(LPALFILTERI, alFilteri);
    LOAD(LPALFILTERF, alFilterf);
#undef LOAD
    // The kit takes levels in hundredths of a decibel, OpenAL takes linear gains: -1000 becomes
    // 0.316 and -2602 becomes 0.05.
    auto mB = [](double millibels) { return float(std::pow(10.0, millibels / 2000.0)); };
    ALuint effect = 0, slot = 0, dryOff = 0, buffer = 0, source = 0;
    alGenEffects(1, &effect);
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    // These values repeat the `parameters` array of the test that calls this function, with
    // percentages as fractions and levels as gains. Change both together, or the two decay times
    // no longer describe the same room.
    alEffectf(effect, AL_EAXREVERB_DENSITY, 1.0f);
    alEffectf(effect, AL_EAXREVERB_DIFFUSION, 1.0f);
    alEffectf(effect, AL_EAXREVERB_GAIN, mB(-1000));
    alEffectf(effect, AL_EAXREVERB_GAINHF, mB(-100));
    alEffectf(effect, AL_EAXREVERB_DECAY_TIME, 1.49f);
    alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, 0.83f);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, mB(-2602));
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, 0.007f);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, mB(200));
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, 0.011f);
    alEffectf(effect, AL_EAXREVERB_HFREFERENCE, 5000.0f);
    alEffectf(effect, AL_EAXREVERB_LFREFERENCE, 250.0f);
    alGenAuxiliaryEffectSlots(1, &slot);
    // Attaching copies the effect's settings into the slot, so this has to come after all of them
    // are set.
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, ALint(effect));
    alGenFilters(1, &dryOff);
    alFilteri(dryOff, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    // A gain of 0 on the direct path leaves only the reverb, the counterpart of the kit's dry
    // level of -10000.
    alFilterf(dryOff, AL_LOWPASS_GAIN, 0.0f);
    const float impulse = 1.0f;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, &impulse, sizeof(impulse), 48000);
    alGenSources(1, &source);
    // With the default position of zero, a relative source sits at the listener, so neither
    // distance nor direction alters the impulse.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcei(source, AL_DIRECT_FILTER, ALint(dryOff));
    // Send 0 feeds the slot with no filter, so the reverb receives the whole impulse.
    alSource3i(source, AL_AUXILIARY_SEND_FILTER, ALint(slot), 0, AL_FILTER_NULL);
    alSourcePlay(source);
    std::vector<float> stereo(size_t(frames) * 2);
    // A loopback device advances only when asked to render, so the buffer begins at the moment the
    // source starts.
    render(device, stereo.data(), ALCsizei(frames));
    // The context must no longer be current when it is destroyed.
    setThreadContext(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return Left(stereo);
}

TEST_F(KitEffects, SfxReverbDecaysInItsDecayTimeAndHasNoDryPathAtMinusTenThousand)
{
    FMOD::DSP* reverb = OnMaster(FMOD_DSP_TYPE_SFXREVERB);
    // The first of the environments: room -1000, decay 1.49 s.
    const float parameters[14] = {-10000, -1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000, 0, 250};
    // The array is in the order of the unit's parameter indices, from the dry level at 0 on.
    for (int i = 0; i < 14; ++i)
        ASSERT_EQ(reverb->setParameter(i, parameters[i]), FMOD_OK);
    // Four seconds are more than twice the decay time, so the response holds the whole stretch
    // from -5 to -25 dB that the fit needs.
    const std::vector<float> h = ImpulseResponse(unsigned(kRate * 4));
    EXPECT_EQ(h[0], 0.0f) << "dry level -10000: no direct sound";
    const double rt60 = SchroederRT60(h, 0);
    // The tolerance is a tenth of the 1.49 s asked for; the comparison with OpenAL below allows
    // the same share.
    EXPECT_NEAR(rt60, 1.49, 0.149) << rt60;
    const std::vector<float> reference = OpenALReverbImpulse(unsigned(kRate * 4));
    ASSERT_FALSE(reference.empty()) << "OpenAL's EAX reverb on a loopback device";
    const double theirs = SchroederRT60(reference, 0);
    EXPECT_NEAR(rt60, theirs, 0.1 * theirs) << "ours " << rt60 << ", OpenAL's " << theirs;
}

TEST_F(KitEffects, ReverbZoneAroundTheListenerGivesATailThatASilentSendRemoves)
{
    FMOD::Reverb* zone = nullptr;
    ASSERT_EQ(system->createReverb(&zone), FMOD_OK);
    // A short bright room (decay 0.17 s).
    FMOD_REVERB_PROPERTIES room = {0, 1, 1, -1000, -6000, 0, 0.17f, 0.1f, 1, -1204, 0.001f, 207, 0.002f, 0.25f, 0, 5000, 250, 100, 100, 0x3F};
    ASSERT_EQ(zone->setProperties(&room), FMOD_OK);
    const FMOD_VECTOR at = {0, 0, 0};
    // The zone is at full strength within 10 units and ends at 15.
    ASSERT_EQ(zone->set3DAttributes(&at, 10, 15), FMOD_OK);

    // A 10 ms click; the tail is measured from 50 ms after it.
    const std::vector<float> click(480, 0.5f);
    // Plays the click with the given send level, in hundredths of a decibel, and returns the
    // loudest sample of the tail: 0 leaves the send at full level and -10000 shuts it.
    auto tailPeak = [this, &click](int sendRoom) {
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, MakeSound(click, 1), true, &channel);
        FMOD_REVERB_CHANNELPROPERTIES send = {0, sendRoom, 0, nullptr};
        // Set while the channel is paused, so that no part of the click reaches the reverb at
        // another level.
        channel->setReverbProperties(&send);
        channel->setPaused(false);
        std::vector<float> h = Left(Render(4800));
        float peak = 0;
        // Skips the 480 frames of the click and 2400 more, leaving frames 2880 to 4799 as the
        // tail.
        for (size_t i = 480 + 2400; i < h.size(); ++i)
            peak = std::max(peak, std::fabs(h[i]));
        // One second is almost six times the room's decay time of 0.17 s, so the next call does
        // not measure what this click left behind.
        Render(48000); // let the tail die out
        return peak;
    };
    EXPECT_GT(20 * std::log10(tailPeak(0)), -60.0) << "an audible tail";
    const float bypassed = tailPeak(-10000);
    EXPECT_TRUE(bypassed == 0 || 20 * std::log10(bypassed) < -80.0);

    // Out of the zone's reach: no tail either.
    const FMOD_VECTOR far = {100, 0, 0};
    // Now 100 units away with a reach of 15. The check below wants exact silence, so it also
    // relies on the earlier tails having died out.
    zone->set3DAttributes(&far, 10, 15);
    EXPECT_EQ(tailPeak(0), 0.0f);
    zone->release();
}

size_t NonFiniteSamples(const std::vector<float>& samples)
{
    size_t count = 0;
    for (float sample : samples)
        count += std::isfinite(sample) ? 0 : 1;
    return count;
}

// Levels and mixes far above their ranges are finite, so they pass the
// parameter check; the units hold them to +20 dB, so the mix stays finite
// and audible, and sane out-of-range values keep their gain.
TEST_F(KitEffects, HugeLevelsAndMixesAreHeldAtTwentyDecibels)
{
    const float huge = std::numeric_limits<float>::max();
    struct Row
    {
        const char* what;
        FMOD_DSP_TYPE type;
        int index;
        float value;
    };
    // Besides the largest float, the table has values that are merely far too high, and one
    // negative extreme, since a mix level must be held on both sides.
    const Row rows[] = {
        {"reverb room 100000", FMOD_DSP_TYPE_SFXREVERB, FMOD_DSP_SFXREVERB_ROOM, 100000},
        {"reverb room max", FMOD_DSP_TYPE_SFXREVERB, FMOD_DSP_SFXREVERB_ROOM, huge},
        {"reverb room HF", FMOD_DSP_TYPE_SFXREVERB, FMOD_DSP_SFXREVERB_ROOMHF, 100000},
        {"reverb level", FMOD_DSP_TYPE_SFXREVERB, FMOD_DSP_SFXREVERB_REVERBLEVEL, 100000},
        {"reverb dry level", FMOD_DSP_TYPE_SFXREVERB, FMOD_DSP_SFXREVERB_DRYLEVEL, 100000},
        {"echo dry", FMOD_DSP_TYPE_ECHO, FMOD_DSP_ECHO_DRYMIX, huge},
        {"echo wet", FMOD_DSP_TYPE_ECHO, FMOD_DSP_ECHO_WETMIX, -huge},
        {"chorus dry", FMOD_DSP_TYPE_CHORUS, FMOD_DSP_CHORUS_DRYMIX, huge},
        {"chorus wet 2", FMOD_DSP_TYPE_CHORUS, FMOD_DSP_CHORUS_WETMIX2, huge},
    };
    for (const Row& row : rows)
    {
        FMOD::DSP* dsp = OnMaster(row.type);
        ASSERT_EQ(dsp->setParameter(row.index, row.value), FMOD_OK) << row.what;
        const std::vector<float> h = ImpulseResponse(24000);
        EXPECT_EQ(NonFiniteSamples(h), 0u) << row.what;
        float peak = 0;
        for (float sample : h)
            peak = std::max(peak, std::fabs(sample));
        EXPECT_GT(peak, 0.0f) << row.what << ": heard, not silenced";
        // +20 dB is a gain of 10, so 1000 is what three such gains in a row (10 * 10 * 10) make of
        // the impulse.
        EXPECT_LE(peak, 1000.0f) << row.what << ": at most a few +20 dB gains";
        dsp->release();
    }

    // The dry level is a plain gain on the direct sound: +20 dB is the cap,
    // and a level below it keeps its own gain.
    FMOD::DSP* reverb = OnMaster(FMOD_DSP_TYPE_SFXREVERB);
    // Levels are in hundredths of a decibel: 2000 is +20 dB, a gain of 10, and 100000 is held to
    // the same. 1000 is +10 dB, the square root of 10, and 0 leaves the sound unchanged.
    for (const auto& [level, gain] : {std::pair<float, float>{100000, 10}, {2000, 10}, {1000, 3.1622777f}, {0, 1}})
    {
        reverb->setParameter(FMOD_DSP_SFXREVERB_DRYLEVEL, level);
        EXPECT_FLOAT_EQ(ImpulseResponse(10)[0], gain) << level;
    }
    reverb->release();
}

// The end-of-block guard: a NaN written straight into a unit's delay memory,
// or a user unit's NaN output, is silenced within the memory's length and
// reported at the next update, once per unit and update.
struct Reports
{
    // Runs during the system's update and records which unit was reset; the pointer is null when
    // the whole mix was silenced. Other callback types are ignored.
    static FMOD_RESULT Callback(FMOD::System*, FMOD_SYSTEM_CALLBACKTYPE type, void* data1, void*)
    {
        if (type == FMOD_SYSTEM_CALLBACKTYPE_NONFINITERESET)
            units.push_back(static_cast<FMOD::DSP*>(data1));
        return FMOD_OK;
    }
    // Static because the callback is a plain function with no object to write to. It keeps its
    // contents between updates, so the test clears it first and then counts upwards.
    static inline std::vector<FMOD::DSP*> units;
};

// Fills the whole interleaved block, length times channels, and ignores its input.
FMOD_RESULT WriteNaN(FMOD_DSP_STATE*, float*, float* out, unsigned length, int, int outchannels)
{
    for (unsigned i = 0; i < length * unsigned(outchannels); ++i)
        out[i] = std::nanf("");
    return FMOD_OK;
}

TEST_F(KitEffects, ANonFiniteBlockIsSilencedClearedAndReported)
{
    Reports::units.clear();
    ASSERT_EQ(system->setCallback(&Reports::Callback), FMOD_OK);
    FMOD::DSP* reverb = OnMaster(FMOD_DSP_TYPE_SFXREVERB);
    reverb->setParameter(FMOD_DSP_SFXREVERB_ROOM, 0);
    // A steady second of sound, still playing after both renders of 4800 frames, so silence at the
    // end of the second one would come from the guard and not from the sound running out.
    std::vector<float> tone(48000, 0.25f);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, MakeSound(tone, 1), false, &channel), FMOD_OK);
    Render(4800);
    system->update();
    EXPECT_TRUE(Reports::units.empty()) << "a sane mix is never reported";

    // Points into the unit's live delay memory, so writing through it plants the NaN without
    // passing the parameter check.
    float* sample = FMOD_Test_UnitMemorySample(reverb);
    ASSERT_NE(sample, nullptr);
    *sample = std::nanf("");
    // Long enough for the unit to read the planted sample back out of its memory.
    const std::vector<float> out = Render(4800);
    EXPECT_EQ(NonFiniteSamples(out), 0u);
    EXPECT_TRUE(std::isfinite(*sample)) << "the memory was cleared";
    EXPECT_NE(out.back(), 0.0f) << "only the poisoned block is silenced";
    system->update();
    ASSERT_EQ(Reports::units.size(), 1u);
    EXPECT_EQ(Reports::units[0], reverb);
    // Nothing was rendered in between, so a second update must not repeat the report.
    system->update();
    EXPECT_EQ(Reports::units.size(), 1u) << "reported once per silenced update";
    reverb->release();

    // A user unit's NaN: the whole mix block is silenced and reported as null.
    FMOD_DSP_DESCRIPTION description = {};
    // Only the read callback is set; the rest of the description stays zero.
    description.read = &WriteNaN;
    FMOD::DSP* bad = nullptr;
    ASSERT_EQ(system->createDSP(&description, &bad), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    ASSERT_EQ(master->addDSP(bad), FMOD_OK);
    const std::vector<float> silenced = Render(2048);
    EXPECT_EQ(NonFiniteSamples(silenced), 0u);
    EXPECT_EQ(FirstNonZero(silenced), -1);
    system->update();
    // The reverb's report is still in the list, so the new one is the second entry.
    ASSERT_EQ(Reports::units.size(), 2u);
    EXPECT_EQ(Reports::units[1], nullptr);
    bad->release();
    // Removed so that later updates do not go on adding to the shared list.
    system->setCallback(nullptr);
}

TEST_F(KitEffects, UnknownTypesAreRefused)
{
    // A made-up pointer that is never followed: starting from null would not show whether the
    // failed call cleared it.
    FMOD::DSP* dsp = reinterpret_cast<FMOD::DSP*>(1);
    EXPECT_EQ(system->createDSPByType(FMOD_DSP_TYPE_PITCHSHIFT, &dsp), FMOD_ERR_PLUGIN_MISSING);
    EXPECT_EQ(dsp, nullptr);
    // The enum's size-forcing value, which is no unit at all, is refused in the same way as a type
    // the kit does not have.
    EXPECT_EQ(system->createDSPByType(FMOD_DSP_TYPE_FORCEINT, &dsp), FMOD_ERR_PLUGIN_MISSING);
}
} // namespace
