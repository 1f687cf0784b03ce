// The audio internal calls and script audio on the shared managed runtime:
// script filters and generated clips rendered on the kit's loopback output,
// and the calls' edge cases as a script meets them.
#include <gtest/gtest.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Audio/AudioScriptFilter.h"
#include "Runtime/Mono/DazuRavodorud.h"

#include "External/FMOD/KitTestHooks.h"

#include <mono/metadata/loader.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Turns a managed wrapper back into its native object the way an internal call receives an
// argument: the wrapper's address is copied into the argument struct byte for byte, then GetPtr
// looks the object up. This holds only while the struct begins with that one pointer, since just
// sizeof(wrapper) bytes are written.
template<class T>
T* NativeOf(MonoObject* wrapper)
{
    ReadOnlyScriptingObjectOfType<T> argument;
    std::memcpy(static_cast<void*>(&argument), &wrapper, sizeof(wrapper));
    return argument.GetPtr();
}

// The fixture for tests that share one audio manager and one managed runtime. Whatever a test
// leaves playing would be mixed into what the next one renders, which is why tests destroy the
// sources they make, and why a test that changes manager state has to mind what it leaves behind.
class AudioBindings : public testing::Test
{
protected:
    // Runs once for the suite, not before each test. An audio manager already in the context is
    // reused, and one is made only when there is none.
    static void SetUpTestSuite()
    {
        setenv("ALSOFT_CONF", "/dev/null", 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        // The output is chosen before the kit is started or restarted below. Without the loopback
        // output renderLoopback could not pull the mix, and the tests would depend on a sound
        // device and on real time.
        AudioManager::SetOutputForTests(FMOD_OUTPUTTYPE_LOOPBACK);
        if (GetAudioManagerPtr() == nullptr)
        {
            Object* manager = Object::Produce(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault);
            if (manager->GetInstanceID() == 0)
                Object::AllocateAndAssignInstanceID(manager);
            SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
        }
        AudioManager& audio = *GetAudioManagerPtr();
        // A manager that has no FMOD system yet is started through AwakeFromLoad. One that is
        // already running is restarted instead, so that it comes up on the output just chosen.
        if (audio.GetFMODSystem() == nullptr)
            audio.AwakeFromLoad(kDidLoadFromDisk);
        else
            audio.ReloadFMODSounds();
    }

    // Dereferences the context's manager on each call and needs SetUpTestSuite to have put one
    // there.
    AudioManager& Audio() { return *GetAudioManagerPtr(); }

    // Frames rendered after the manager's update; the left channel.
    std::vector<float> Render(unsigned frames)
    {
        // Update comes first so that what scripts changed since the last render reaches the kit
        // before these frames are mixed. The mixer advances only by the frames asked for here, so
        // test times are frame counts: 48000 frames are one second at 48 kHz.
        Audio().Update();
        // Room for eight interleaved channels a frame, whatever speaker mode is set. The real
        // channel count is asked for afterwards and used as the stride: in stereo, the left sample
        // of frame 3 is out[6].
        std::vector<float> out(size_t(frames) * 8);
        EXPECT_EQ(Audio().GetFMODSystem()->renderLoopback(out.data(), frames), FMOD_OK);
        int channels = 2;
        Audio().GetFMODSystem()->getSoftwareFormat(nullptr, nullptr, &channels, nullptr, nullptr, nullptr);
        std::vector<float> left(frames);
        for (unsigned i = 0; i < frames; ++i)
            left[i] = out[size_t(i) * size_t(channels)];
        return left;
    }

    // Root mean square of the samples starting at from, which lets a test skip the start of a
    // sound. from must be below the sample count, because an empty range would divide zero by
    // zero.
    static double Rms(const std::vector<float>& samples, size_t from = 0)
    {
        double sum = 0;
        for (size_t i = from; i < samples.size(); ++i)
            sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(samples.size() - from));
    }

    // The strongest frequency between 400 and 480 Hz, to 0.25 Hz.
    static double PeakFrequency(const std::vector<float>& samples)
    {
        // Correlates the signal with a cosine and a sine at each candidate frequency. Adding the
        // squares of both sums makes the power independent of the phase at which the recording
        // begins. The frequencies assume a 48000 Hz mix. Silence returns 0, because no power
        // exceeds the initial best, and so fails a check for 440.
        double best = 0, bestFrequency = 0;
        for (double f = 400; f <= 480; f += 0.25)
        {
            const double w = 2 * M_PI * f / 48000.0;
            double re = 0, im = 0;
            for (size_t i = 0; i < samples.size(); ++i)
            {
                re += samples[i] * std::cos(w * double(i));
                im += samples[i] * std::sin(w * double(i));
            }
            const double power = re * re + im * im;
            if (power > best)
                best = power, bestFrequency = f;
        }
        return bestFrequency;
    }

    // Probe arguments follow Mono's invoke convention: a value type such as this bool goes in by
    // address, an object reference as the pointer itself.
    MonoObject* SineClip(bool stream) { return CallProbe("SineClip", {&stream}); }
    // A null filter name gives a source without a script filter, and a null clip one without a
    // clip. Playback is not started here; tests call Play themselves.
    MonoObject* Source(const char* filter, MonoObject* clip)
    {
        return CallProbe("SourceWith", {filter != nullptr ? ManagedString(filter) : nullptr, clip});
    }
    // The native behaviour behind the named filter script on the source's game object. Tests need
    // it to reach the DSP unit, which scripts have no access to.
    DazuRavodorud* Filter(MonoObject* source, const char* filter)
    {
        return NativeOf<DazuRavodorud>(CallProbe("FilterOf", {source, ManagedString(filter)}));
    }
};

// Walks the null-terminated name table and counts runs of neighbouring entries with the same
// class. Order matters as well as number: a class whose entries were split by another class would
// show up twice and fail the comparison.
TEST_F(AudioBindings, TheTableHoldsTheClassesInOrderWithTheirCounts)
{
    std::vector<std::pair<std::string, int>> classes;
    for (const char* const* name = GetAudioBindingNames(); *name != nullptr; ++name)
    {
        const std::string full = *name;
        // Cuts the class out of the full name. The prefix is 12 characters long, so for a name
        // starting "TovixEngine.AudioClip::" the "::" is found at 21 and 21 - 12 = 9 characters
        // are kept.
        const std::string klass = full.substr(std::strlen("TovixEngine."), full.find("::") - std::strlen("TovixEngine."));
        if (classes.empty() || classes.back().first != klass)
            classes.push_back({klass, 0});
        ++classes.back().second;
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"AudioSettings", 8},       {"AudioClip", 9},        {"AudioListener", 8},      {"AudioSource", 61},
        {"AudioReverbZone", 34},    {"AudioLowPassFilter", 4}, {"AudioHighPassFilter", 4}, {"AudioDistortionFilter", 2},
        {"AudioEchoFilter", 8},     {"AudioChorusFilter", 16}, {"AudioReverbFilter", 32}, {"Microphone", 6}};
    EXPECT_EQ(classes, expected);
}

// Measures the filter in the mix first, then calls its read callback directly to check block
// lengths, the disabled case and the calling thread. The level ratio is 20 * log10(0.5), about
// -6.02 dB, with the same source rendered again after the filter is disabled as the reference.
TEST_F(AudioBindings, AHalvingFilterLowersTheOutputBySixDecibelsAndSeesTheKitsBlocks)
{
    MonoObject* source = Source("HalvingFilter", SineClip(false));
    CallProbe("ResetFilterSeen", {});
    CallProbe("Play", {source});
    // Whole blocks, so the last one is a full one too.
    const double filtered = Rms(Render(46 * 1024), 4800);
    // The kit's block: 1024 frames of stereo.
    EXPECT_EQ(CallProbeText("FilterSeen", {}).substr(CallProbeText("FilterSeen", {}).find(' ')), " 2048 2 True");

    DazuRavodorud* behaviour = Filter(source, "HalvingFilter");
    ASSERT_NE(behaviour, nullptr);
    bool enabled = false;
    // Disabling the behaviour must leave its unit in place but bypassed. The second render then
    // carries the same sine unfiltered.
    CallProbe("SetEnabled", {WrapperOf(behaviour), &enabled});
    FMOD::DSP* dsp = behaviour->GetDSP();
    ASSERT_NE(dsp, nullptr);
    bool bypass = false;
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    const double plain = Rms(Render(46 * 1024), 4800);
    EXPECT_NEAR(20 * std::log10(filtered / plain), -6.02, 0.05);

    // Called the way the mixer calls it: lengths in place on one array; a
    // disabled behaviour runs no script and leaves the output alone.
    FMOD_DSP_STATE state = {dsp, nullptr, 0};
    // The output starts at 7, a value that neither the input of 1 nor its half can produce, so an
    // untouched sample can be told from a written one.
    std::vector<float> in(2048, 1.0f), out(2048, 7.0f);
    CallProbe("ResetFilterSeen", {});
    AudioScriptFilter::readCallback(&state, in.data(), out.data(), 512, 2, 2);
    // The reset clears the call count but not the last length and channels, so a leading 0 beside
    // the old 2048 and 2 shows that the script did not run for this block.
    EXPECT_EQ(CallProbeText("FilterSeen", {}), "0 2048 2 True");
    EXPECT_FLOAT_EQ(out[0], 7.0f);
    enabled = true;
    CallProbe("SetEnabled", {WrapperOf(behaviour), &enabled});
    AudioScriptFilter::readCallback(&state, in.data(), out.data(), 512, 2, 2);
    EXPECT_EQ(CallProbeText("FilterSeen", {}), "1 1024 2 True");
    std::fill(out.begin(), out.end(), 7.0f);
    // A smaller mono block: 256 frames times 1 channel is 256 samples. out[0] becomes 1.0 halved,
    // while out[300] lies past the block and has to keep its 7.
    AudioScriptFilter::readCallback(&state, in.data(), out.data(), 256, 1, 1);
    EXPECT_EQ(CallProbeText("FilterSeen", {}), "2 256 1 True");
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[300], 7.0f);

    // From a thread of its own, as the mixer thread: attached once, same array.
    std::thread mixer([&] { AudioScriptFilter::readCallback(&state, in.data(), out.data(), 256, 2, 2); });
    // Joined before the probe is read, so the callback has finished and its count of 3 and thread
    // ID are in place. The length is 256 frames times 2 channels, 512.
    mixer.join();
    EXPECT_EQ(CallProbeText("FilterSeen", {}), "3 512 2 True");
    EXPECT_NE(CallProbeValue<int>("FilterThread", {}), CallProbeValue<int>("MainThread", {}));
    CallProbe("DestroySource", {source});
}

// Covers re-entry: the script enables itself again from inside the disable. The nested enable has
// to win, so the outer disable must not go on to bypass the unit once the script has returned.
TEST_F(AudioBindings, AFilterWhoseScriptTurnsItBackOnAsItGoesOffKeepsFiltering)
{
    MonoObject* source = Source("ReenablingFilter", SineClip(false));
    CallProbe("Play", {source});
    const double filtered = Rms(Render(8 * 1024), 4800);
    DazuRavodorud* behaviour = Filter(source, "ReenablingFilter");
    ASSERT_NE(behaviour, nullptr);
    bool enabled = false;
    CallProbe("SetEnabled", {WrapperOf(behaviour), &enabled});
    ASSERT_TRUE(behaviour->GetEnabled());
    ASSERT_NE(behaviour->GetDSP(), nullptr);
    // Starts as true, the failing value, so a getBypass call that wrote nothing could not pass the
    // check below.
    bool bypass = true;
    behaviour->GetDSP()->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    EXPECT_NEAR(Rms(Render(8 * 1024), 4800), filtered, filtered * 0.02);
    CallProbe("DestroySource", {source});
}

// An exception in the script must cost neither the block nor the source: the level heard while the
// filter throws is compared with the level once it is disabled, when the plain sound passes.
TEST_F(AudioBindings, AThrowingFilterIsLoggedOncePerBlockAndTheSoundPasses)
{
    MonoObject* source = Source("ThrowingFilter", SineClip(false));
    CallProbe("Play", {source});
    // Rendered before the collector exists, so the faults of this first block are not counted. The
    // 4096 frames after it are four whole blocks and give one message each.
    Render(1024);
    LogCollector log;
    const double passed = Rms(Render(4096));
    int faults = 0;
    for (size_t at = log.Text().find("filter fault"); at != std::string::npos; at = log.Text().find("filter fault", at + 1))
        ++faults;
    EXPECT_EQ(faults, 4); // four blocks of 1024

    bool enabled = false;
    CallProbe("SetEnabled", {WrapperOf(Filter(source, "ThrowingFilter")), &enabled});
    const double plain = Rms(Render(4096));
    EXPECT_NEAR(passed, plain, plain * 0.02);
    CallProbe("DestroySource", {source});
}

// A script filter added to the listener's game object at run time joins the
// listener's chain at once: it had no unit yet when the listener heard of it.
TEST_F(AudioBindings, AFilterAddedBesideTheListenerAtRunTimeFiltersTheMix)
{
    MonoObject* source = Source("ConstantGenerator", nullptr);
    CallProbe("Play", {source});
    CallProbe("ResetFilterSeen", {});
    MonoObject* listener = CallProbe("ListenerWith", {ManagedString("HalvingFilter")});
    Render(4096);
    int calls = 0;
    ASSERT_EQ(1, std::sscanf(CallProbeText("FilterSeen", {}).c_str(), "%d", &calls));
    EXPECT_GT(calls, 0) << "the listener's filter ran";
    CallProbe("DestroySource", {source});
    CallProbe("DestroyGameObject", {listener});
}

// With no clip, the source plays the filter's unit itself as its sound. That ties the source to
// the unit's lifetime, so the test follows the unit through a restart of the kit and then through
// its release.
TEST_F(AudioBindings, ASourceWithoutAClipPlaysItsScriptFilterUntilTheUnitGoes)
{
    MonoObject* source = Source("ConstantGenerator", nullptr);
    CallProbe("Play", {source});
    EXPECT_TRUE(CallProbeBool("IsPlaying", {source}));
    const std::vector<float> sound = Render(2048);
    EXPECT_GT(Rms(sound, 1024), 0.1);

    // A restart gives the filter a new unit, bypassed while its behaviour is off.
    DazuRavodorud* behaviour = Filter(source, "ConstantGenerator");
    bool enabled = false;
    // The behaviour is switched off before the restart because the new unit has to take its bypass
    // state from the behaviour; a unit created with default state would come up active.
    CallProbe("SetEnabled", {WrapperOf(behaviour), &enabled});
    Audio().ReloadFMODSounds();
    bool bypass = false;
    ASSERT_NE(behaviour->GetDSP(), nullptr);
    behaviour->GetDSP()->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    enabled = true;
    CallProbe("SetEnabled", {WrapperOf(behaviour), &enabled});
    CallProbe("Play", {source});
    EXPECT_TRUE(CallProbeBool("IsPlaying", {source}));

    // Releasing the unit stops the source that plays it first.
    CallProbe("DestroyComponent", {WrapperOf(behaviour)});
    EXPECT_FALSE(CallProbeBool("IsPlaying", {source}));
    CallProbe("DestroySource", {source});
}

// A filter played by one source and then by another on the same game
// object: each source that played it forgets its unit when the next one takes
// it, so the unit's release leaves none pointing at it, whichever stops or
// goes afterwards.
TEST_F(AudioBindings, AScriptFilterTakenByASecondSourceIsForgottenByTheFirst)
{
    // Runs both cases because which source is played again after the release decides which one
    // could still reach for the old unit.
    for (bool destroyFirst : {false, true})
    {
        SCOPED_TRACE(destroyFirst ? "the first source goes first" : "the second source goes first");
        MonoObject* first = Source("ConstantGenerator", nullptr);
        MonoObject* second = CallProbe("SecondSource", {first});
        CallProbe("Play", {first});
        CallProbe("Play", {second});
        EXPECT_FALSE(CallProbeBool("IsPlaying", {first})) << "the second source took the filter";
        EXPECT_TRUE(CallProbeBool("IsPlaying", {second}));
        EXPECT_GT(Rms(Render(2048), 1024), 0.1);
        DazuRavodorud* behaviour = Filter(first, "ConstantGenerator");
        FMOD::DSP* unit = behaviour->GetDSP();
        ASSERT_NE(nullptr, unit);
        // The unit leads back to its filter, which names the source playing it now. That link must
        // have moved to the second source, or the release below would stop the wrong one.
        EXPECT_EQ(NativeOf<AudioSource>(second), AudioScriptFilter::FromDSP(unit)->GetPlayingSource());
        CallProbe("DestroyComponent", {WrapperOf(behaviour)});
        EXPECT_FALSE(CallProbeBool("IsPlaying", {first}));
        EXPECT_FALSE(CallProbeBool("IsPlaying", {second}));
        CallProbe("Play", {destroyFirst ? first : second});
        CallProbe("DestroySource", {first});
        // One more block is mixed after the unit and the source are gone, so a reference left in
        // the mixer's graph would be used here, inside the test.
        Render(1024);
    }
}

// Called from the probe's script callbacks on whichever thread runs them, so it reports the graph
// lock at that very moment. It returns MonoBoolean, the type managed code expects for a bool
// result.
MonoBoolean KitLockHeldICall()
{
    return FMOD_Test_GraphLockHeld() ? 1 : 0;
}

// Script filters and a generated stream's reader and set-position callback,
// wherever the kit runs them (the mixer, its fill of a starving stream, the
// stream thread), run without the kit's graph lock.
TEST_F(AudioBindings, ScriptFiltersAndGeneratedClipsRunWithoutTheKitsLock)
{
    // Registered before any script that calls it runs, since Mono looks an internal call up by
    // name on first use and raises an exception when nothing is registered.
    mono_add_internal_call("BindingTests.Probe::KitLockHeld", reinterpret_cast<const void*>(&KitLockHeldICall));
    MonoObject* source = Source("LockReportingFilter", CallProbe("LockReportingClip", {}));
    CallProbe("Play", {source});
    Render(24000); // longer than the stream's ring: the mixer fills it too
    int position = 12000;
    CallProbe("SetTimeSamples", {source, &position});
    Render(4096);
    const std::string seen = CallProbeText("LockSeen", {});
    // The two under-lock counts start at -1, so a value that was not parsed cannot pass for the
    // expected 0.
    int filterCalls = 0, filterUnderLock = -1, reads = 0, lastPosition = 0, callbacksUnderLock = -1;
    ASSERT_EQ(std::sscanf(seen.c_str(), "%d %d %d %d %d", &filterCalls, &filterUnderLock, &reads, &lastPosition, &callbacksUnderLock), 5)
        << seen;
    EXPECT_GT(filterCalls, 10) << seen;
    EXPECT_GT(reads, 2) << seen;
    EXPECT_EQ(lastPosition, 12000) << seen;
    EXPECT_EQ(filterUnderLock, 0) << seen;
    EXPECT_EQ(callbacksUnderLock, 0) << seen;
    CallProbe("DestroySource", {source});
}

// Plays the same generated sine from memory and as a stream. The pitch check catches a wrong rate,
// and dropped or repeated blocks that shift it; the reader's own record shows how the clip was
// filled.
TEST_F(AudioBindings, GeneratedClipsPlayTheirScriptsSineFromMemoryAndAsStreams)
{
    for (bool stream : {false, true})
    {
        MonoObject* clip = SineClip(stream);
        if (!stream)
        {
            // Filled inside the sound's creation, in reads the array holds.
            const std::string seen = CallProbeText("ReaderSeen", {});
            // The text begins with the number of reads. A clip in memory must have been read by
            // the time its creation returns; a stream gets no such check before it plays.
            EXPECT_NE(seen.substr(0, 2), "0 ") << seen;
        }
        MonoObject* source = Source(nullptr, clip);
        CallProbe("Play", {source});
        // One second is rendered and its first 4800 samples are dropped, leaving 43200 for the
        // frequency search.
        const std::vector<float> sound = Render(48000);
        EXPECT_NEAR(PeakFrequency(std::vector<float>(sound.begin() + 4800, sound.end())), 440.0, 1.0) << stream;
        const std::string seen = CallProbeText("ReaderSeen", {});
        // The second number is the longest single read; atoi stops at the space after it. It may
        // not exceed 4096, so longer fills have to arrive in several reads.
        const int longest = std::atoi(seen.substr(seen.find(' ') + 1).c_str());
        EXPECT_GT(longest, 0);
        EXPECT_LE(longest, 4096) << seen;
        if (stream)
        {
            int position = 12000;
            CallProbe("SetTimeSamples", {source, &position});
            Render(2048);
            const std::string after = CallProbeText("ReaderSeen", {});
            // The last number is the position handed to the script's set-position callback, which
            // has to be the sample asked for and not one rounded to a block.
            EXPECT_EQ(after.substr(after.rfind(' ') + 1), "12000");
        }
        CallProbe("DestroySource", {source});
    }
}

// A stream has one read position: two sources playing one generated stream
// clip each read an instance of their own; a sample in memory is shared.
TEST_F(AudioBindings, ConcurrentPlaysOfAGeneratedStreamEachHaveTheirOwnInstance)
{
    for (bool stream : {false, true})
    {
        MonoObject* clip = SineClip(stream);
        MonoObject* sources[] = {Source(nullptr, clip), Source(nullptr, clip)};
        FMOD::Sound* sounds[2] = {};
        for (MonoObject* source : sources)
            CallProbe("Play", {source});
        Render(4096);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_TRUE(CallProbeBool("IsPlaying", {sources[i]})) << stream;
            FMOD::Channel* channel = NativeOf<AudioSource>(sources[i])->GetChannel();
            ASSERT_NE(channel, nullptr);
            EXPECT_EQ(channel->getCurrentSound(&sounds[i]), FMOD_OK);
            ASSERT_NE(sounds[i], nullptr);
        }
        // Reads as "different sounds exactly when streaming": two stream sources must hold
        // different Sound pointers, while two sources on a clip in memory must hold the same one.
        EXPECT_EQ(stream, sounds[0] != sounds[1]) << stream;
        for (MonoObject* source : sources)
            CallProbe("DestroySource", {source});
    }
}

// A looping source plays a generated stream over and over.
TEST_F(AudioBindings, ALoopingSourcePlaysAGeneratedStreamOnPastItsEnd)
{
    MonoObject* source = Source(nullptr, CallProbe("ConstantStream", {}));
    CallProbe("Play", {source});
    // Three and a half times 4800 frames, 16800 in all. The comparison is exact because 0.25 has
    // an exact float form, so even one silent or blended sample where the stream wraps is counted.
    const std::vector<float> out = Render(4800 * 3 + 2400);
    int silent = 0;
    for (float sample : out)
        silent += sample == 0.25f ? 0 : 1;
    EXPECT_EQ(silent, 0);
    EXPECT_TRUE(CallProbeBool("IsPlaying", {source}));
    CallProbe("DestroySource", {source});
}

// The script array of generated clips serves one reader at a time: a stream
// read on the kit's stream thread while the main thread makes (and so
// fills) clips of its own; both come out sample-exact.
TEST_F(AudioBindings, AGeneratedStreamAndClipsMadeMeanwhileEachGetTheirOwnSamples)
{
    MonoObject* source = Source(nullptr, CallProbe("RampStream", {}));
    CallProbe("Play", {source});
    std::vector<float> heard;
    int clipMismatches = 0;
    for (int round = 0; round < 40; ++round)
    {
        // The stream thread refills what this drained while the clip is made.
        const std::vector<float> out = Render(2048);
        heard.insert(heard.end(), out.begin(), out.end());
        // Each round makes a clip of 96000 frames with a different starting value, so data left
        // over from an earlier round or taken from the stream's reads shows as a mismatch.
        int frames = 48000 * 2, first = round * 7;
        clipMismatches += CallProbeValue<int>("MadeClipMismatches", {&frames, &first});
    }
    EXPECT_EQ(clipMismatches, 0);
    // The stream read ahead before it played: the ramp goes on from where
    // its first heard sample stands.
    ASSERT_FALSE(heard.empty());
    // Inverts the ramp, where sample n is (n % 4096 + 1) / 8192. A first heard value of 0.125
    // gives 0.125 * 8192 - 1 = 1023, so the next sample must be 1025 / 8192. Dividing by a power
    // of two is exact in float, which allows the equality test below.
    const int start = int(heard[0] * 8192.0f) - 1;
    int wrong = 0;
    for (size_t i = 0; i < heard.size(); ++i)
    {
        const float expected = float((start + int(i)) % 4096 + 1) / 8192.0f;
        wrong += heard[i] == expected ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0) << "of " << heard.size() << " streamed samples";
    CallProbe("DestroySource", {source});
}

TEST_F(AudioBindings, AThrowingReaderIsLoggedAndTheClipKeepsPlaying)
{
    bool stream = true;
    MonoObject* source = Source(nullptr, CallProbe("ThrowingClip", {&stream}));
    // Created after the clip, so the fault found in the log was raised from here on and not while
    // the clip was being made.
    LogCollector log;
    CallProbe("Play", {source});
    Render(4096);
    EXPECT_NE(log.Text().find("reader fault"), std::string::npos);
    EXPECT_TRUE(CallProbeBool("IsPlaying", {source}));
    CallProbe("DestroySource", {source});
}

TEST_F(AudioBindings, TheBufferSizeIsClampedAndEveryChangeRestarts)
{
    // Requests and what they become: 10 is raised to 64, 10000 is lowered to 4096, and 1024 stays
    // as it is. The last row asks for 1024, the block size other tests count on.
    for (const auto& row : {std::make_pair(10, "64 4"), std::make_pair(10000, "4096 4"), std::make_pair(1024, "1024 4")})
    {
        // Moves the clock to at least 4800 before the change; otherwise a clock below 4800
        // afterwards would not prove that the mixer restarted.
        Render(4800);
        ASSERT_GE(Audio().GetDSPClock(), 4800u);
        int count = 4;
        EXPECT_EQ(CallProbeText("DspBufferAfter", {const_cast<int*>(&row.first), &count}), row.second);
        // A restart starts the mixer clock again.
        EXPECT_LT(Audio().GetDSPClock(), 4800u);
    }
}

TEST_F(AudioBindings, SampleDataAndClipCreationRefuseWhatTheyCannotHold)
{
    const std::string invalidOffset = "System.ArgumentException: AudioClip.SetData failed; invalid offsetSamples";
    const std::string invalidData = "System.ArgumentException: AudioClip.SetData failed; invalid data";
    const std::string data = CallProbeText("SetDataRows", {});
    const std::string expected = invalidOffset + "|" + invalidOffset + "|" + invalidData + "|" + invalidData + "|ok|1,0|ok|" + invalidOffset +
                                 "|System.NullReferenceException";
    // Only the expected beginning is compared, because the last row ends in an exception whose
    // text after the type name is not part of the check.
    EXPECT_EQ(data.substr(0, expected.size()), expected);
    const std::string rows = CallProbeText("CreateRows", {});
    for (const char* text : {"lengthSamples must be greater than zero (0)", "channels must be between 1 and 8 (9)",
                             "channels must be between 1 and 8 (0)", "frequency must be greater than zero (0)", "too large",
                             "|10 2 22050 Fine"})
        EXPECT_NE(rows.find(text), std::string::npos) << text << " in " << rows;
}

TEST_F(AudioBindings, MicrophonesByNameWithUnknownNamesOnTheFirstDriver)
{
    // Two drivers share one name on purpose: the list must tell them apart, and the second comes
    // back as "Mic 1".
    const char* names[] = {"Mic", "Mic"};
    FMOD_Test_SetRecordDrivers(names, 2);
    EXPECT_EQ(CallProbeText("MicrophoneRows", {}), "2:Mic,Mic 1|Microphone 88200|True True|False|True");
    FMOD_Test_SetRecordDrivers(nullptr, 0);
    EXPECT_EQ(CallProbeText("MicrophoneRows", {}).substr(0, 7), "0:|null");
    FMOD_Test_SetRecordDrivers(nullptr, -1);
}

// A bad pitch is not an error to the script: the call returns and the pitch still reads 1, with
// only a warning in the log. The null case does raise an exception.
TEST_F(AudioBindings, SourceCallsWarnIgnoreAndRaiseAsScriptsExpect)
{
    LogCollector log;
    const std::string rows = CallProbeText("SourceRows", {});
    // Compares up to the first "|ok|" and includes it. If that mark is absent, npos + 4 wraps to 3
    // and the three characters left cannot match.
    EXPECT_EQ(rows.substr(0, rows.find("|ok|") + 4), "ok 1|ok 1|0 ok ok|True|ok|") << rows;
    EXPECT_NE(rows.find("|ok|System.NullReferenceException"), std::string::npos) << rows;
    for (const char* text : {"Attempt to set pitch to infinite value from script ignored!", "Attempt to set pitch to NaN value from script ignored!",
                             "minVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.",
                             "maxVolume is not supported anymore.", "rolloffFactor is not supported anymore."})
        EXPECT_NE(log.Text().find(text), std::string::npos) << text;
}

TEST_F(AudioBindings, DelaysCountFromNowAndPastTimesPlayAtOnce)
{
    struct Row
    {
        int how;
        double value;
        bool soundAtOnce;
    };
    // Kind 1 is PlayDelayed and kind 2 PlayScheduled; kind 0 is the one that logs the deprecation.
    // Half a second is rendered, so a 2 second delay is still silent, while zero, a negative delay
    // and a time already past must all sound.
    for (const Row& row : {Row{0, 44100, false}, Row{0, 0, true}, Row{1, -1, true}, Row{1, 2, false}, Row{2, -5, true}})
    {
        LogCollector log;
        MonoObject* source = CallProbe("PlayedSource", {const_cast<int*>(&row.how), const_cast<double*>(&row.value)});
        const std::vector<float> first = Render(24000);
        EXPECT_EQ(Rms(first, 4800) > 0.1, row.soundAtOnce) << row.how << " " << row.value;
        if (row.how == 0 && row.value == 44100)
        {
            std::vector<float> later = Render(48000);
            // This render covers frames 24000 to 72000 from the start. Skipping 36000 looks at
            // frame 60000 onwards, well after a delay of 44100 has run out.
            EXPECT_GT(Rms(later, 36000), 0.1);
            int warnings = 0;
            for (size_t at = log.Text().find("deprecated"); at != std::string::npos; at = log.Text().find("deprecated", at + 1))
                ++warnings;
            EXPECT_EQ(warnings, 1);
        }
        CallProbe("DestroySource", {source});
    }
}

// A delay or time beyond the clock's range stays pending; a NaN or infinite
// one is refused, where the clock conversion started the sound at once or
// (NaN) never while isPlaying read true.
TEST_F(AudioBindings, HugeDelaysStayPendingAndNonFiniteOnesAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double floatMax = double(std::numeric_limits<float>::max());
    const std::string refused = "System.ArgumentException: AudioSource.";
    const std::string finite = ": the value must be finite (not NaN or infinite) False";
    struct Row
    {
        int how;
        double value;
        std::string outcome;
        double firstSound; // seconds; -1 for none within 2 s
    };
    const Row rows[] = {
        {1, 0.5, "ok True", 0.5},
        {1, floatMax, "ok True", -1},
        {1, inf, refused + "PlayDelayed: delay" + finite, -1},
        {1, std::nan(""), refused + "PlayDelayed: delay" + finite, -1},
        {3, 1, "ok True", 1},
        {2, 1e300, "ok True", -1},
        {2, inf, refused + "PlayScheduled: time" + finite, -1},
    };
    for (const Row& row : rows)
    {
        MonoObject* source = CallProbe("TriedSource", {const_cast<int*>(&row.how), const_cast<double*>(&row.value)});
        EXPECT_EQ(CallProbeText("TriedOutcome", {}), row.outcome) << row.how << " " << row.value;
        const std::vector<float> out = Render(96000);
        double first = -1;
        // Finds the first audible tenth of a second: 96000 frames are 20 blocks of 4800. A delay
        // of 0.5 is 24000 frames, so block 5 is the first above the threshold and gives 0.5. The
        // tolerance of 0.1 allows for one block either way.
        for (size_t block = 0; block < 20 && first < 0; ++block)
            if (Rms(std::vector<float>(out.begin() + ptrdiff_t(block * 4800), out.begin() + ptrdiff_t((block + 1) * 4800))) > 0.1)
                first = double(block) * 0.1;
        if (row.firstSound < 0)
            EXPECT_EQ(first, -1.0) << row.how << " " << row.value;
        else
            EXPECT_NEAR(first, row.firstSound, 0.1) << row.how << " " << row.value;
        // rfind with position 0 tests whether the outcome starts with "ok". An accepted source
        // counts as playing even while it is silent and waiting; a refused one does not.
        EXPECT_EQ(CallProbeBool("IsPlaying", {source}), row.outcome.rfind("ok", 0) == 0) << row.how << " " << row.value << ": pending sources still play";
        CallProbe("DestroySource", {source});
    }
}

TEST_F(AudioBindings, ComponentMembersGoThroughTheirRangesAndTheChorusHasNoFeedback)
{
    const std::string rows = CallProbeText("ComponentRows", {});
    EXPECT_EQ(rows.substr(0, rows.rfind('|')), "0 0.02|500|0|3") << rows;
    // The part after the last bar is cut to seven characters, so only the beginning of the
    // exception's type name is compared.
    EXPECT_EQ(rows.substr(rows.rfind('|') + 1, 7), "0 ok Sy") << rows;
}

// A NaN filter value turned the whole mix NaN, and through the reverb's
// feedback kept it so: refused, the old value kept.
TEST_F(AudioBindings, NonFiniteFilterAndZoneValuesAreRefused)
{
    const std::string refused = "System.ArgumentException: ";
    const std::string finite = ": the value must be finite (not NaN or infinite)";
    // Each refused row ends with the value read back afterwards, such as 0.5 for dryMix, which
    // shows that the exception came before anything was stored.
    EXPECT_EQ(CallProbeText("NonFiniteMemberRows", {}),
              refused + "AudioChorusFilter.dryMix" + finite + " 0.5|" + refused + "AudioEchoFilter.wetMix" + finite +
                  " 1|" + refused + "AudioReverbFilter.room" + finite + " 0|" + refused + "AudioReverbZone.decayTime" +
                  finite + " 1.49|ok -1000");
}

TEST_F(AudioBindings, GuardedCallsRefuseOtherThreadsButTheMixerClockAndRecordingPositionDoNot)
{
    char message[1024];
    // The expected text is built by the same formatter the guard's message comes from, so a change
    // of wording there does not break this test.
    FormatNotOnMainThreadMessage("get_speakerMode", message, sizeof(message));
    EXPECT_EQ(CallProbeText("OffMainThread", {}), std::string("System.ArgumentException: ") + message + "|ok|ok");
}

TEST_F(AudioBindings, TheScriptArraysAreMadeOnceAndResizedInPlace)
{
    AudioScriptBufferManager& buffers = Audio().GetScriptBufferManager();
    ASSERT_TRUE(buffers.HasArrays());
    MonoArray* first = nullptr;
    MonoArray* second = nullptr;
    buffers.GetPCMReadArray(100, first);
    // GetPCMReadArray returns the length the array had before the call, here the 100 set just
    // above, and hands back the same array object with its new length.
    const unsigned before = buffers.GetPCMReadArray(4096, second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(before, 100u);
    // One sample over the capacity is refused: the array comes back null, and the returned 4096
    // shows the earlier resize was in effect.
    EXPECT_EQ(buffers.GetPCMReadArray(buffers.GetPCMCapacity() + 1, second), 4096u);
    EXPECT_EQ(second, nullptr);
}
} // namespace
