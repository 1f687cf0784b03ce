// The mixer on OpenAL's loopback device: what a voice plays reaches the
// output to the frame and to the bit.

#include "External/FMOD/Tests/KitTestSupport.h"

#include "External/FMOD/FMODErrors.h"
#include "External/FMOD/KitTestHooks.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>

namespace
{
// The result is interleaved, so 48000 frames of 2 channels are 96000 floats.
std::vector<float> Constant(int frames, int channels, float value)
{
    return std::vector<float>(size_t(frames) * size_t(channels), value);
}

// Pins both delays to the sample: the start clock is the first frame heard and the end clock is
// the first frame silent again, so 4800 and 9600 leave frames 4800 to 9599. The sound lasts 48000
// frames, so its own end can't be what stops the voice.
TEST_F(LoopbackKit, StartAndEndDelaysAreFrameExactOnTheMixerClock)
{
    FMOD::Sound* sound = MakeSound(Constant(48000, 2, 0.25f), 2);
    FMOD::Channel* channel = nullptr;
    // Starts paused so that both delays are in place before any frame is mixed; the tests below
    // use the same order for modes, groups and volumes.
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    unsigned long long now = Clock();
    EXPECT_EQ(now, 0u);
    // The clock goes in as a high and a low word. It is still 0 here, so the high word can be a
    // plain 0 and the cast loses nothing.
    ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, unsigned(now + 4800)), FMOD_OK);
    ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, unsigned(now + 9600)), FMOD_OK);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);

    std::vector<float> out = Render(12000);
    EXPECT_EQ(FirstNonZero(out), 4800);
    EXPECT_EQ(LastNonZero(out), 9599);
    EXPECT_EQ(out[2 * 4800], 0.25f);
    EXPECT_EQ(Clock(), 12000u) << "the clock counts the frames rendered";
    // Past its end the voice is gone.
    bool playing = true;
    // playing starts out true, so the check below also proves that the refused call wrote false.
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    EXPECT_FALSE(playing);
}

TEST_F(LoopbackKit, SampleComesOutBitExactAndNegativeFrequencyReversesIt)
{
    const int frames = 1000;
    std::vector<float> ramp(frames);
    // Adding a third fills the low bits of the float, so a rounding step in the mix would show.
    // The values differ from frame to frame, which reveals a shift by one, and from frame 682 on
    // they exceed 1.0, which reveals clipping.
    for (int i = 0; i < frames; ++i)
        ramp[size_t(i)] = float(i + 1) / 1024.0f + 1.0f / 3.0f;
    FMOD::Sound* sound = MakeSound(ramp, 1);

    FMOD::Channel* forward = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &forward), FMOD_OK);
    std::vector<float> out = Render(frames);
    for (int i = 0; i < frames; ++i)
    {
        ASSERT_EQ(out[2 * size_t(i)], ramp[size_t(i)]) << "frame " << i;
        ASSERT_EQ(out[2 * size_t(i) + 1], ramp[size_t(i)]) << "mono reaches both sides at the centre";
    }

    FMOD::Channel* backward = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &backward), FMOD_OK);
    // A reversed voice has to begin on the last frame, 999; from frame 0 it would have nothing
    // behind it to play. Output frame i then holds ramp[999 - i].
    ASSERT_EQ(backward->setPosition(frames - 1, FMOD_TIMEUNIT_PCM), FMOD_OK);
    // The sign gives the direction and the size stays at the sound's own rate, so the read
    // position moves by whole frames and the comparison can be exact.
    ASSERT_EQ(backward->setFrequency(-48000.0f), FMOD_OK);
    ASSERT_EQ(backward->setPaused(false), FMOD_OK);
    // Ten frames more than the sound holds, so that what follows its start can be checked for
    // silence.
    out = Render(frames + 10);
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ(out[2 * size_t(i)], ramp[size_t(frames - 1 - i)]) << "frame " << i;
    EXPECT_EQ(out[2 * size_t(frames)], 0.0f) << "a voice that ran off its start stops";
}

// A pitched, looping mono sample and a stream of the same frames reach the
// two output sides with the same bits: the sample's frames are mixed in runs,
// the stream's one at a time through its reader. Pitch 1.5 and 0.75 land on
// whole frames too (fraction 0, no interpolation), 1.1 almost never.
TEST_F(LoopbackKit, APitchedLoopingSampleMixesAsTheSameFramesStreamed)
{
    // 4000 output frames read 4400 source frames at pitch 1.1, 6000 at 1.5 and 3000 at 0.75, so
    // the 1001 frames wrap four, five and two times and the loop seam is compared as well.
    const int frames = 1001;
    std::vector<float> noise(frames);
    unsigned seed = 12345;
    for (int i = 0; i < frames; ++i)
    {
        // Unsigned arithmetic wraps by definition, so the fixed seed yields the same noise on
        // every run.
        seed = seed * 1103515245u + 12345u;
        // The shifted seed fits in an int, and the remainder 0 to 2000 becomes -1.0 to 1.0 in
        // steps of 0.001.
        noise[size_t(i)] = float(int(seed >> 8) % 2001 - 1000) / 1000.0f;
    }
    // A negative zero equals 0.0f under ==, so only the memcmp below can tell whether both paths
    // treat its sign alike.
    noise[7] = -0.0f;
    for (float pitch : {1.1f, 1.5f, 0.75f})
    {
        SCOPED_TRACE(testing::Message() << "pitch " << pitch);
        std::vector<float> outputs[2];
        for (int streamed = 0; streamed < 2; ++streamed)
        {
            FMOD::Sound* sound = MakeSound(noise, 1, streamed != 0 ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE);
            FMOD::Channel* channel = nullptr;
            ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
            // MakeSound creates the sound with its loop off, so the loop is turned on for the
            // channel, here for sample and stream alike.
            ASSERT_EQ(channel->setMode(FMOD_LOOP_NORMAL), FMOD_OK);
            ASSERT_EQ(channel->setFrequency(48000.0f * pitch), FMOD_OK);
            ASSERT_EQ(channel->setPaused(false), FMOD_OK);
            outputs[streamed] = Render(4000);
            // The voice must be gone before the next pass, or it would be mixed into the other
            // output and spoil the comparison.
            ASSERT_EQ(channel->stop(), FMOD_OK);
            sound->release();
        }
        // Two silent outputs would match bit for bit, so the sample's output must first be shown
        // to sound.
        ASSERT_NE(FirstNonZero(outputs[0]), -1);
        for (size_t i = 0; i < outputs[0].size(); ++i)
            ASSERT_EQ(std::memcmp(&outputs[0][i], &outputs[1][i], sizeof(float)), 0)
                << "sample " << i << ": " << outputs[0][i] << " against " << outputs[1][i];
    }
}

// Checks that channel and group volumes multiply down the tree, that a playing voice can change
// groups, and that the tree refuses to become a ring.
TEST_F(LoopbackKit, GroupVolumesMultiply)
{
    FMOD::Sound* sound = MakeSound(Constant(4800, 2, 0.5f), 2);
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("half", &group), FMOD_OK);
    ASSERT_EQ(group->setVolume(0.5f), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    ASSERT_EQ(channel->setChannelGroup(group), FMOD_OK);
    ASSERT_EQ(channel->setVolume(0.5f), FMOD_OK);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    std::vector<float> out = Render(480);
    // Index 200 is the left side of frame 100. Voice and group at 0.5 each turn 0.5 into 0.125, a
    // ratio of 0.25, which is -12.04 dB.
    double decibels = 20.0 * std::log10(double(out[200]) / 0.5);
    EXPECT_NEAR(decibels, -12.04, 0.01);

    // A group under the group multiplies once more.
    FMOD::ChannelGroup* inner = nullptr;
    ASSERT_EQ(system->createChannelGroup("inner", &inner), FMOD_OK);
    ASSERT_EQ(group->addGroup(inner), FMOD_OK);
    ASSERT_EQ(inner->setVolume(0.5f), FMOD_OK);
    // The voice is still playing: 480 of its 4800 frames are used up, so the second render goes on
    // with the same constant. Three factors of 0.5 now give 0.5 * 0.125 = 0.0625.
    ASSERT_EQ(channel->setChannelGroup(inner), FMOD_OK);
    out = Render(480);
    EXPECT_FLOAT_EQ(out[200], 0.0625f);
    FMOD::ChannelGroup* parent = nullptr;
    ASSERT_EQ(inner->getParentGroup(&parent), FMOD_OK);
    EXPECT_EQ(parent, group);
    // inner already hangs under group, so taking group as its child would make each the ancestor
    // of the other.
    EXPECT_EQ(inner->addGroup(group), FMOD_ERR_INVALID_PARAM) << "no cycles";
}

// Fills the 100 voices that SetUp asks for in init, then plays one more. The voices stay paused,
// so none can finish and free a place before the steal; a paused voice still counts as playing.
TEST_F(LoopbackKit, TheHundredAndFirstPlayStealsAndStaleHandlesAnswerInvalid)
{
    FMOD::Sound* sound = MakeSound(Constant(480, 2, 0.001f), 2);
    std::vector<FMOD::Channel*> channels(100);
    for (FMOD::Channel*& channel : channels)
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    int playing = 0;
    system->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 100);
    // The most important voice is kept; among equals the oldest goes.
    ASSERT_EQ(channels[0]->setPriority(0), FMOD_OK);
    FMOD::Channel* extra = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &extra), FMOD_OK);
    bool paused = false;
    EXPECT_EQ(channels[0]->getPaused(&paused), FMOD_OK);
    EXPECT_EQ(channels[1]->getPaused(&paused), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(extra->getPaused(&paused), FMOD_OK);
    // The new handle must differ from the stolen one, or the holder of the old pointer would
    // control the new sound.
    EXPECT_NE(extra, channels[1]) << "the same voice, another generation";

    // A voice that finished answers the same way.
    for (FMOD::Channel* channel : channels)
        channel->setPaused(false);
    // The loop above also reached channel 1, whose handle is stale; its result is ignored there,
    // and extra, which took the place, needs its own call.
    extra->setPaused(false);
    // 1000 frames outlast the 480 of the sound, so all the voices end by themselves, with no call
    // to stop.
    Render(1000);
    EXPECT_EQ(channels[0]->setVolume(1), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(extra->stop(), FMOD_ERR_INVALID_HANDLE);
    system->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 0);
}

// Distance 2 gives 0.5, the only gain the test below relies on.
float InverseDistance(FMOD::Channel*, float distance)
{
    return 1.0f / distance;
}

// Places a source 2 units ahead and lets the callback decide its gain, so 0.8 comes out as 0.8 *
// 0.5 = 0.4. Equal left and right samples at frame 50 show that no panning was added.
TEST_F(LoopbackKit, RolloffCallbackSetsTheDistanceGainInUpdate)
{
    FMOD::Sound* sound = MakeSound(Constant(4800, 1, 0.8f), 1, FMOD_CREATESAMPLE);
    ASSERT_EQ(sound->setMode(FMOD_3D), FMOD_OK);
    ASSERT_EQ(system->set3DRolloffCallback(&InverseDistance), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    FMOD_VECTOR ahead = {0, 0, 2};
    ASSERT_EQ(channel->set3DAttributes(&ahead, nullptr), FMOD_OK);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    // Position and callback are set before this call and the render comes after it, so the first
    // mixed frame already has the distance gain.
    ASSERT_EQ(system->update(), FMOD_OK);
    std::vector<float> out = Render(100);
    EXPECT_FLOAT_EQ(out[100], 0.4f);
    EXPECT_FLOAT_EQ(out[101], 0.4f) << "straight ahead: centred";
}

// Returns the index of the largest value. The strict comparison keeps the lowest bin on a tie, and
// an empty spectrum gives 0.
int PeakBin(const std::vector<float>& spectrum)
{
    int best = 0;
    for (size_t i = 1; i < spectrum.size(); ++i)
        if (spectrum[i] > spectrum[size_t(best)])
            best = int(i);
    return best;
}

TEST_F(LoopbackKit, DopplerOfASourceApproachingAtATenthOfTheSpeedOfSound)
{
    std::vector<float> sine(48000);
    // 1000 Hz at 48000 frames a second is 48 frames a cycle, so the buffer holds 1000 whole cycles
    // and loops without a click that would smear the spectrum.
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * float(std::sin(2 * 3.14159265358979 * 1000.0 * double(i) / 48000.0));
    FMOD::Sound* sound = MakeSound(sine, 1);
    ASSERT_EQ(sound->setMode(FMOD_3D | FMOD_LOOP_NORMAL), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    // The source sits at z = 10 and its velocity points back towards the origin at 34.3, a tenth
    // of 343. The velocity alone sets the pitch; the test never moves the position.
    FMOD_VECTOR where = {0, 0, 10}, towards = {0, 0, -34.3f};
    ASSERT_EQ(channel->set3DAttributes(&where, &towards), FMOD_OK);
    ASSERT_EQ(system->update(), FMOD_OK);
    // 8192 bins up to 24000 Hz need 16384 samples, so 20000 frames fill the whole analysis window
    // with the shifted tone.
    Render(20000);
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), FMOD_OK);
    std::vector<float> spectrum(8192);
    ASSERT_EQ(master->getSpectrum(spectrum.data(), 8192, 0, FMOD_DSP_FFT_WINDOW_HANNING), FMOD_OK);
    // A bin is 24000 / 8192 = 2.93 Hz wide. The expected 1111.1 Hz falls nearest bin 379, which
    // reads as 1110.4 Hz; the tolerance of 0.004, or 4 Hz, leaves room for a little over one bin.
    double peakHz = PeakBin(spectrum) * 24000.0 / 8192.0;
    EXPECT_NEAR(peakHz / 1000.0, 343.0 / (343.0 - 34.3), 0.004);

    // Without motion the peak stays at 1 kHz.
    FMOD_VECTOR still = {0, 0, 0};
    ASSERT_EQ(channel->set3DAttributes(&where, &still), FMOD_OK);
    ASSERT_EQ(system->update(), FMOD_OK);
    // Again longer than the window, so nothing of the shifted tone remains in the second spectrum.
    Render(20000);
    ASSERT_EQ(master->getSpectrum(spectrum.data(), 8192, 0, FMOD_DSP_FFT_WINDOW_HANNING), FMOD_OK);
    EXPECT_NEAR(PeakBin(spectrum) * 24000.0 / 8192.0, 1000.0, 3.0);
}

TEST_F(LoopbackKit, NonFiniteVectorsAreRefusedAndTheLastGoodOnesKept)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each vector spoils a different component with a different kind of value, so a check that
    // looks only at x, or only for NaN, would let one through.
    const FMOD_VECTOR bad[] = {{nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}};
    FMOD::Sound* sound = MakeSound(Constant(4800, 1, 0.8f), 1, FMOD_CREATESAMPLE);
    ASSERT_EQ(sound->setMode(FMOD_3D), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    const FMOD_VECTOR where = {1, 2, 3}, moving = {0, 0, -1};
    // Sets the known good state that the refused calls below must leave alone; the zone gets its
    // own just after.
    ASSERT_EQ(channel->set3DAttributes(&where, &moving), FMOD_OK);
    FMOD::Reverb* zone = nullptr;
    ASSERT_EQ(system->createReverb(&zone), FMOD_OK);
    ASSERT_EQ(zone->set3DAttributes(&where, 1, 2), FMOD_OK);
    for (const FMOD_VECTOR& v : bad)
    {
        EXPECT_EQ(channel->set3DAttributes(&v, nullptr), FMOD_ERR_INVALID_PARAM);
        EXPECT_EQ(channel->set3DAttributes(&where, &v), FMOD_ERR_INVALID_PARAM) << "a bad velocity leaves the position too";
        EXPECT_EQ(system->set3DListenerAttributes(0, &v, nullptr, nullptr, nullptr), FMOD_ERR_INVALID_PARAM);
        EXPECT_EQ(system->set3DListenerAttributes(0, nullptr, nullptr, nullptr, &v), FMOD_ERR_INVALID_PARAM);
        // The distances 3 and 4 are valid but come with a bad position. The maximum read back
        // below must still be 2, so a refused call may not take over part of its arguments.
        EXPECT_EQ(zone->set3DAttributes(&v, 3, 4), FMOD_ERR_INVALID_PARAM);
    }
    FMOD_VECTOR pos{}, vel{};
    ASSERT_EQ(channel->get3DAttributes(&pos, &vel), FMOD_OK);
    EXPECT_EQ(pos.z, 3.0f);
    EXPECT_EQ(vel.z, -1.0f);
    float minDistance = 0, maxDistance = 0;
    ASSERT_EQ(zone->get3DAttributes(&pos, &minDistance, &maxDistance), FMOD_OK);
    EXPECT_EQ(pos.x, 1.0f);
    EXPECT_EQ(maxDistance, 2.0f);
    EXPECT_EQ(zone->release(), FMOD_OK);
}

// Probes the length limits of both calls. The arrays are filled with 7.0, a value the mix can't
// produce here, so an element that still holds it was not written.
TEST_F(LoopbackKit, WaveAndSpectrumLengthsAreCheckedAndARefusalLeavesTheArray)
{
    FMOD::Sound* sound = MakeSound(Constant(48000, 2, 0.5f), 2);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    Render(2000);
    // One element longer than the largest request: wave[16384] shows a write past the end without
    // leaving the array.
    std::vector<float> wave(16385, 7.0f);
    // Only 2000 frames have been rendered, so the newest 2000 entries hold the voice and the older
    // 14384 are silence.
    ASSERT_EQ(channel->getWaveData(wave.data(), 16384, 0), FMOD_OK);
    EXPECT_EQ(wave[16383], 0.5f) << "the newest sample last";
    EXPECT_EQ(wave[0], 0.0f) << "older than the voice: silence";
    EXPECT_EQ(wave[16384], 7.0f);
    std::vector<float> untouched(16385, 7.0f);
    EXPECT_EQ(channel->getWaveData(untouched.data(), 16385, 0), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(channel->getWaveData(untouched.data(), 16, 2), FMOD_ERR_INVALID_PARAM) << "stereo has channels 0 and 1";
    struct Case { int length; bool valid; };
    // 64 and 8192 are accepted while 32 and 16384, the next powers of two outside them, are
    // refused; 100 lies in the range but is no power of two.
    for (Case c : {Case{32, false}, Case{64, true}, Case{100, false}, Case{8192, true}, Case{16384, false}})
    {
        // As large as the longest length tried, so even a call that wrongly wrote 16384 values
        // would stay inside the array.
        std::vector<float> spectrum(16384, 7.0f);
        FMOD::ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        FMOD_RESULT result = master->getSpectrum(spectrum.data(), c.length, 0, FMOD_DSP_FFT_WINDOW_RECT);
        EXPECT_EQ(result == FMOD_OK, c.valid) << c.length;
        if (!c.valid)
        {
            EXPECT_EQ(spectrum[0], 7.0f) << c.length;
        }
    }
}

// A DSP that computes in * factor + offset and records how the mixer called it. The object travels
// as the DSP's user data, so it has to outlive the DSP.
struct Gain
{
    static FMOD_RESULT Read(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inchannels, int outchannels)
    {
        // The callback is static and has no this; the DSP instance in the state leads back to the
        // object given as userdata.
        void* user = nullptr;
        state->instance->getUserData(&user);
        Gain* self = static_cast<Gain*>(user);
        self->calls++;
        self->channels = outchannels;
        // The flag is set but never cleared, so one bad call among many is still seen at the end.
        // With maxLength left at 0, any call with frames in it would set it.
        if (inchannels != outchannels || length > self->maxLength)
            self->badShape = true;
        // length counts frames, so the loop runs over length * outchannels interleaved samples.
        // Reading in at the index of out is right only while both channel counts agree.
        for (unsigned i = 0; i < length * unsigned(outchannels); ++i)
            out[i] = in[i] * self->factor + self->offset;
        return FMOD_OK;
    }
    float factor = 1, offset = 0;
    unsigned maxLength = 0;
    int calls = 0, channels = 0;
    bool badShape = false;
};

// Uses two effects whose order matters: doubling 0.25 and then adding 0.125 gives 0.625, the other
// way round gives 0.75.
TEST_F(LoopbackKit, GroupDSPsRunOnTheMixWithTheNewestAtTheHead)
{
    unsigned block = 0;
    // The block size is the upper bound for the length passed to a DSP, and both objects take it
    // as their maxLength.
    system->getDSPBufferSize(&block, nullptr);
    Gain twice, plusOne;
    twice.factor = 2;
    plusOne.offset = 0.125f;
    twice.maxLength = plusOne.maxLength = block;
    FMOD_DSP_DESCRIPTION description = {};
    description.read = &Gain::Read;
    FMOD::DSP* first = nullptr;
    FMOD::DSP* second = nullptr;
    // One description serves both DSPs, so userdata has to be switched before each createDSP.
    description.userdata = &twice;
    ASSERT_EQ(system->createDSP(&description, &first), FMOD_OK);
    description.userdata = &plusOne;
    ASSERT_EQ(system->createDSP(&description, &second), FMOD_OK);
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("fx", &group), FMOD_OK);
    ASSERT_EQ(group->addDSP(first), FMOD_OK);
    ASSERT_EQ(group->addDSP(second), FMOD_OK);
    FMOD::Sound* sound = MakeSound(Constant(48000, 2, 0.25f), 2);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    channel->setChannelGroup(group);
    channel->setPaused(false);
    std::vector<float> out = Render(3000);
    EXPECT_FLOAT_EQ(out[10], 0.25f * 2 + 0.125f) << "first added runs first";
    // 3000 frames have to arrive in at least three calls, so the mix is handed to the DSP in
    // blocks.
    EXPECT_GT(twice.calls, 2);
    EXPECT_EQ(twice.channels, 2);
    EXPECT_FALSE(twice.badShape || plusOne.badShape);

    // A bypassed DSP stays in the chain but passes its input on, which leaves only the doubling:
    // 0.5.
    ASSERT_EQ(second->setBypass(true), FMOD_OK);
    out = Render(100);
    EXPECT_FLOAT_EQ(out[10], 0.5f);
    // With the doubling taken out and the other still bypassed, the sound's own 0.25 comes
    // through.
    ASSERT_EQ(first->remove(), FMOD_OK);
    out = Render(100);
    EXPECT_FLOAT_EQ(out[10], 0.25f);
    // Both DSPs point at the two local Gain objects, which vanish when the test body ends, before
    // TearDown releases the system. They have to be released here.
    first->release();
    second->release();
}

// A stream loops by its channel's mode, not its sound's: the caller may turn
// the sound's loop off and loop on the channel, or the other way round.
// A stream shorter than its ring was read to its end when it was made; one
// read from a file at an offset goes back to that offset, not the file's start.
TEST_F(LoopbackKit, AStreamLoopsByTheModeOfTheChannelThatPlaysIt)
{
    // One case: the sound's length and loop mode, the channel's mode, whether it should still play
    // after three lengths, and where the frames come from. The rows fill it by position, so the
    // order of the fields matters.
    struct Row
    {
        int frames;
        FMOD_MODE sound, channel;
        bool playsOn;
        bool fromFile;
    };
    const std::string path = "StreamLoop.raw";
    for (Row row : {Row{3000, FMOD_LOOP_OFF, FMOD_LOOP_NORMAL, true, false}, Row{20000, FMOD_LOOP_OFF, FMOD_LOOP_NORMAL, true, false},
                    Row{20000, FMOD_LOOP_NORMAL, FMOD_LOOP_OFF, false, false}, Row{3000, FMOD_LOOP_OFF, FMOD_LOOP_OFF, false, false},
                    Row{20000, FMOD_LOOP_OFF, FMOD_LOOP_NORMAL, true, true}})
    {
        SCOPED_TRACE(testing::Message() << row.frames << " frames, plays on " << row.playsOn << ", from a file " << row.fromFile);
        FMOD::Sound* sound = nullptr;
        if (row.fromFile)
        {
            // Eight other samples before the sound's.
            std::vector<float> bytes(8, 0.75f);
            const std::vector<float> frames = Constant(row.frames, 1, 0.5f);
            bytes.insert(bytes.end(), frames.begin(), frames.end());
            std::FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(std::fwrite(bytes.data(), sizeof(float), bytes.size(), file), bytes.size());
            std::fclose(file);
            FMOD_CREATESOUNDEXINFO info = {};
            info.cbsize = sizeof(info);
            // Skips the 32 bytes of leading samples, and length counts only what follows them.
            // Those samples are 0.75, so a loop back to the start of the file would lower the
            // count of 0.5 below.
            info.fileoffset = 8 * sizeof(float);
            info.length = unsigned(frames.size() * sizeof(float));
            info.numchannels = 1;
            info.defaultfrequency = 48000;
            info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
            ASSERT_EQ(system->createStream(path.c_str(), FMOD_OPENRAW | FMOD_2D | FMOD_LOOP_OFF, &info, &sound), FMOD_OK);
        }
        else
            sound = MakeSound(Constant(row.frames, 1, 0.5f), 1, FMOD_CREATESTREAM);
        // Replaces the mode the sound was created with. The channel's mode is set after playSound,
        // so it is the last word for that voice.
        ASSERT_EQ(sound->setMode(row.sound), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        ASSERT_EQ(channel->setMode(row.channel), FMOD_OK);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        // Three lengths: a looping stream of 20000 frames must sound for all 60000, one that does
        // not loop for exactly 20000, with its last sound at frame 19999.
        const unsigned frames = unsigned(row.frames) * 3;
        const std::vector<float> out = Render(frames);
        int sounding = 0;
        for (size_t i = 0; i < out.size(); i += 2)
            sounding += out[i] == 0.5f ? 1 : 0;
        EXPECT_EQ(sounding, row.playsOn ? int(frames) : row.frames) << "without a gap at the loop";
        EXPECT_EQ(LastNonZero(out), row.playsOn ? int(frames) - 1 : row.frames - 1);
        bool playing = false;
        // The handle stays valid only while the voice lives, so the result code alone tells a
        // looping voice from a finished one.
        EXPECT_EQ(channel->isPlaying(&playing) == FMOD_OK, row.playsOn);
        sound->release();
    }
    std::remove(path.c_str());
}

// Every block of the kit is counted under its kind, and the mixer, the
// stream thread and update time their work: the figures the profiler reads.
TEST_F(LoopbackKit, MemoryDetailsFollowEachKindAndTheMixIsTimed)
{
    // Takes a snapshot of the memory counts. It uses EXPECT because a fatal ASSERT can't stand in
    // a function that returns a value. The total must exceed the five kinds added up, since system
    // and sound blocks count in it too.
    auto details = [this] {
        FMOD_MEMORY_USAGE_DETAILS d = {};
        unsigned used = 0;
        EXPECT_EQ(system->getMemoryInfo(0xFFFFFFFFu, 0xFFFFFFFFu, &used, &d), FMOD_OK);
        EXPECT_GT(used, d.channel + d.channelgroup + d.dsp + d.reverb + d.codec);
        return d;
    };
    const FMOD_MEMORY_USAGE_DETAILS before = details();
    EXPECT_GT(before.channel, 0u) << "the voices";
    EXPECT_GT(before.channelgroup, 0u) << "the master group";
    EXPECT_GT(before.system, 0u);

    FMOD::ChannelGroup* group = nullptr;
    FMOD::DSP* echo = nullptr;
    FMOD::Reverb* reverb = nullptr;
    ASSERT_EQ(system->createChannelGroup("counted", &group), FMOD_OK);
    ASSERT_EQ(system->createDSPByType(FMOD_DSP_TYPE_ECHO, &echo), FMOD_OK);
    ASSERT_EQ(system->createReverb(&reverb), FMOD_OK);
    // A compressed sample decodes on each voice that plays it.
    FMOD::Sound* sound = MakeSound(Constant(48000 * 3, 1, 0.25f), 1, FMOD_CREATECOMPRESSEDSAMPLE);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    const char* const names[] = {"Counted microphone"};
    // Sets a list of one driver, so recordStart can use index 0 whatever microphones the machine
    // has.
    FMOD_Test_SetRecordDrivers(names, 1);
    FMOD::Sound* recording = nullptr;
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    // The length is in bytes: 96000 bytes of 16-bit mono are 48000 frames, one second.
    info.length = 48000 * 2;
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    ASSERT_EQ(system->createSound(nullptr, FMOD_OPENUSER | FMOD_2D, &info, &recording), FMOD_OK);
    ASSERT_EQ(system->recordStart(0, recording, true), FMOD_OK);
    // Starting from -1 makes a figure that was never written fail the checks for zero or more.
    float dsp = -1, stream = -1, update = -1, total = -1;
    ASSERT_EQ(system->getCPUUsage(nullptr, nullptr, nullptr, nullptr, &total), FMOD_OK);
    Render(48000);
    ASSERT_EQ(system->update(), FMOD_OK);
    ASSERT_EQ(system->getCPUUsage(&dsp, &stream, nullptr, &update, &total), FMOD_OK);
    EXPECT_GT(dsp, 0.0f) << "the mix ran for most of that time";
    EXPECT_LE(dsp, 100.0f);
    EXPECT_GE(stream, 0.0f);
    EXPECT_GT(update, 0.0f);
    EXPECT_FLOAT_EQ(total, dsp + stream + update);

    // Taken while everything made above is still alive, so each kind must have grown since the
    // first snapshot.
    const FMOD_MEMORY_USAGE_DETAILS during = details();
    EXPECT_GT(during.channelgroup, before.channelgroup);
    EXPECT_GT(during.dsp, before.dsp);
    EXPECT_GT(during.reverb, before.reverb);
    EXPECT_GT(during.codec, before.codec);
    EXPECT_GT(during.recordbuffer, before.recordbuffer);
    EXPECT_GT(during.sound, before.sound);

    // Recording stops before its sound is released, and the channel before the sound it plays, so
    // nothing is still using a sound when it goes.
    ASSERT_EQ(system->recordStop(0), FMOD_OK);
    FMOD_Test_SetRecordDrivers(nullptr, -1);
    recording->release();
    channel->stop();
    sound->release();
    reverb->release();
    echo->release();
    group->release();
    Render(16); // units released meanwhile go once a pass has ended
    // Freed blocks leave their kind (arrays keep their room, and the world's
    // reverb and the recorder stay until the kit closes).
    const FMOD_MEMORY_USAGE_DETAILS after = details();
    EXPECT_LT(after.channelgroup, during.channelgroup);
    EXPECT_LT(after.dsp, during.dsp);
    // Reverb and codec must return exactly to their first figures, while the kinds checked only
    // with less-than may keep some room they gained.
    EXPECT_EQ(after.reverb, before.reverb);
    EXPECT_EQ(after.codec, before.codec);
    EXPECT_LT(after.recordbuffer, during.recordbuffer);
    EXPECT_LT(after.sound, during.sound);
}

// Walks codes 0 to 95 and then tries the neighbours on both sides, 96 and -1, which must give the
// fallback text.
TEST(KitErrors, EveryResultHasItsOwnTextAndOthersAreUnknown)
{
    std::set<std::string> seen;
    for (int code = 0; code < 96; ++code)
    {
        std::string text = FMOD_ErrorString(FMOD_RESULT(code));
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text, "Unknown error.");
        // insert reports false for a text already in the set, so two codes sharing one message
        // fail here, with the second code printed.
        EXPECT_TRUE(seen.insert(text).second) << code;
    }
    EXPECT_STREQ(FMOD_ErrorString(FMOD_RESULT(96)), "Unknown error.");
    EXPECT_STREQ(FMOD_ErrorString(FMOD_RESULT(-1)), "Unknown error.");
}

// A voice's volume passes the channel setter as any finite value (a
// one-shot's scale): it is held at the groups' top volume, so that a few
// loud voices still sum finite and are heard, not silenced.
TEST_F(LoopbackKit, HugeVoiceVolumesKeepTheMixFiniteAndHeard)
{
    FMOD::Sound* sound = MakeSound(Constant(4800, 1, 0.5f), 1, FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL);
    for (int i = 0; i < 4; ++i)
    {
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        // 3e38 is finite but near the top of a float. Unlimited, each voice would reach 1.5e38 and
        // the third would push the sum past 3.4e38 to infinity.
        EXPECT_EQ(channel->setVolume(3e38f), FMOD_OK);
        channel->setPaused(false);
    }
    const std::vector<float> out = Render(2048);
    float peak = 0;
    for (float sample : out)
    {
        // Has to come before the maximum: std::max(peak, NaN) returns peak, so a NaN would
        // otherwise go unnoticed.
        ASSERT_TRUE(std::isfinite(sample));
        peak = std::max(peak, std::fabs(sample));
    }
    // Four voices of 0.5, each held at a volume of 1e6, add up to 2e6; a lower peak would mean
    // that some were dropped.
    EXPECT_FLOAT_EQ(peak, 4 * 0.5f * 1e6f);
}
} // namespace
