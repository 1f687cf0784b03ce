/*
 * Drives an AudioManager against a live FMOD system and checks what it stores, builds, reports and
 * logs. The tests that need the kit follow one order: take the manager from MakeManager, set its
 * stored fields, call AwakeFromLoad, and only then ask for the system, since start-up is what
 * consumes the fields. Render moves the mixer forward by a number of samples, so clock tests
 * depend on that count and not on real time. Log checks wrap the calls in a LogCapture and search
 * the text that Stop returns.
 */
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioStats.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Interfaces/IAudio.h"

#include "External/FMOD/FMODErrors.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::uint8_t> Bytes;

// Streams an object through its virtual transfer as a build for the given platform number would,
// and returns the raw bytes. The check on CompleteWriting is an EXPECT because googletest's ASSERT
// macros need a function returning void; on failure the bytes are still returned.
Bytes WriteForTarget(Object& from, int platform)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    BuildTargetSelection target;
    target.platform = platform;
    writer.Init(0, target).InitWrite(sink);
    from.VirtualRedirectTransfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Appends the value's in-memory bytes, so the argument's type decides the width and the host
// decides the byte order: 5 adds four bytes, std::uint8_t(1) adds one. Pass only plain values
// without pointers or padding.
template<class T> void PutManagerValue(Bytes& out, T value)
{
    const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

TEST_F(AudioManagerTest, StoredFormIsByteExactWithNoAlignmentAfterTheLastField)
{
    AudioManager& audio = MakeManager();
    audio.m_Volume = 0.5f;
    audio.m_RolloffScale = 2;
    audio.m_SpeedOfSound = 300;
    audio.m_DopplerFactor = 3;
    audio.m_SpeakerMode = 5;
    audio.m_DSPBufferSize = 512;
    audio.m_DisableAudio = true;
    // Six four-byte values and one flag byte make 25 bytes. Padding after the flag would give 28
    // and fail the comparison.
    Bytes expected;
    PutManagerValue(expected, 0.5f);
    PutManagerValue(expected, 2.0f);
    PutManagerValue(expected, 300.0f);
    PutManagerValue(expected, 3.0f);
    PutManagerValue(expected, 5);
    PutManagerValue(expected, 512);
    // The cast matters: a bare 1 would be an int and add four bytes.
    PutManagerValue(expected, std::uint8_t(1));
    EXPECT_EQ(WriteStreamedObject(audio), expected);

    // Targets 18 and 20 leave out the four middle fields.
    Bytes shortForm;
    // Two floats and the flag, 9 bytes in all.
    PutManagerValue(shortForm, 0.5f);
    PutManagerValue(shortForm, 2.0f);
    PutManagerValue(shortForm, std::uint8_t(1));
    EXPECT_EQ(WriteForTarget(audio, 18), shortForm);
    EXPECT_EQ(WriteForTarget(audio, 20), shortForm);
    // 19 lies between the two short targets yet gets the full form, so the choice goes by
    // individual target and not by a range.
    EXPECT_EQ(WriteForTarget(audio, 19), expected);

    AudioManager& copy = *Make<AudioManager>();
    ReadStreamedObject(copy, expected);
    EXPECT_EQ(copy.m_Volume, 0.5f);
    EXPECT_EQ(copy.m_SpeakerMode, 5);
    EXPECT_EQ(copy.m_DSPBufferSize, 512);
    EXPECT_TRUE(copy.m_DisableAudio);
}

TEST_F(AudioManagerTest, StartUpBuildsTheGroupTreeAndAppliesVolumeAndThreeDSettings)
{
    AudioManager& audio = MakeManager();
    audio.m_Volume = 0.25f;
    audio.m_DopplerFactor = 2;
    audio.m_RolloffScale = 3;
    audio.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(audio.GetFMODSystem(), nullptr);
    struct Row { FMOD::ChannelGroup* group; const char* name; FMOD::ChannelGroup* parent; float volume; };
    FMOD::ChannelGroup* master = nullptr;
    audio.GetFMODSystem()->getMasterChannelGroup(&master);
    // Built after AwakeFromLoad because its initialisers call the group getters. Each UseVolume
    // group hangs under an IgnoreVolume group that stays at 1, so the manager's 0.25 acts on the
    // inner groups alone.
    const Row rows[] = {
        {audio.GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", master, 1},
        {audio.GetChannelGroup_FX_UseVolume(), "FX_UseVol", audio.GetChannelGroup_FX_IgnoreVolume(), 0.25f},
        {audio.GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", master, 1},
        {audio.GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", audio.GetChannelGroup_NoFX_IgnoreVolume(), 0.25f},
    };
    for (const Row& row : rows)
    {
        // ASSERT ends the test here, before the null group would be dereferenced below.
        ASSERT_NE(row.group, nullptr) << row.name;
        char name[64];
        row.group->getName(name, sizeof(name));
        EXPECT_STREQ(name, row.name);
        FMOD::ChannelGroup* parent = nullptr;
        row.group->getParentGroup(&parent);
        EXPECT_EQ(parent, row.parent) << row.name;
        float volume = 0;
        row.group->getVolume(&volume);
        EXPECT_EQ(volume, row.volume) << row.name;
    }
    float doppler = 0, distance = 0, rolloff = 0;
    audio.GetFMODSystem()->get3DSettings(&doppler, &distance, &rolloff);
    EXPECT_EQ(doppler, 2);
    // No stored field was set for the distance factor; it must stay at 1 between the two values
    // that were.
    EXPECT_EQ(distance, 1);
    EXPECT_EQ(rolloff, 3);
    unsigned size = 0;
    FMOD_TIMEUNIT unit;
    audio.GetFMODSystem()->getStreamBufferSize(&size, &unit);
    // The size means nothing without its unit, so both are checked.
    EXPECT_EQ(size, 64000u);
    EXPECT_EQ(unit, FMOD_TIMEUNIT_RAWBYTES);
    EXPECT_NE(audio.GetScriptBufferManagerPtr(), nullptr) << "made at start-up, before any kit thread asks";
    EXPECT_EQ(audio.GetVolume(), 0.25f);
}

TEST_F(AudioManagerTest, DisableAudioRunsTheKitWithoutSound)
{
    AudioManager& audio = MakeManager();
    audio.m_DisableAudio = true;
    audio.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(audio.GetFMODSystem(), nullptr);
    FMOD_OUTPUTTYPE output;
    audio.GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND);
}

TEST_F(AudioManagerTest, SpeakerModesFollowTheDriverAndModeSevenFallsBackToStereo)
{
    struct Case { int mode; int expected; bool message; };
    // Each case is the stored mode, the mode the kit ends up with, and whether the fallback
    // message is logged. Mode 5 also ends as 2, but silently; only 7 takes the logged fallback.
    for (Case c : {Case{5, 2, false}, Case{2, 2, false}, Case{1, 1, false}, Case{7, 2, true}})
    {
        AudioManager& audio = MakeManager();
        audio.m_SpeakerMode = c.mode;
        LogCapture log;
        audio.AwakeFromLoad(kDidLoadFromDisk);
        std::string text = log.Stop();
        ASSERT_NE(audio.GetFMODSystem(), nullptr);
        FMOD_SPEAKERMODE mode;
        audio.GetFMODSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(int(mode), c.expected) << c.mode;
        bool logged = text.find("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.") !=
                      std::string::npos;
        EXPECT_EQ(logged, c.message) << c.mode << ": " << text;
        // The manager goes on reporting the stored mode even where the kit runs another, such as 5
        // against 2.
        EXPECT_EQ(audio.GetActiveSpeakerMode(), c.mode);
        // Cleared before the object is destroyed, so the context holds no dangling pointer when
        // the next pass makes its own manager.
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(&audio);
    }
}

TEST_F(AudioManagerTest, DSPTimeStandsStillThroughAPauseAndGoesOnWithoutAJump)
{
    AudioManager& audio = MakeManager();
    audio.AwakeFromLoad(kDidLoadFromDisk);
    Render(48000);
    EXPECT_DOUBLE_EQ(audio.GetDSPTime(), 1.0);
    audio.SetPause(true);
    Render(96000); // two seconds of mixing while paused
    EXPECT_DOUBLE_EQ(audio.GetDSPTime(), 1.0);
    audio.SetPause(false);
    // Checked before any further mixing: if the 96000 paused ticks were not taken off, this would
    // read 3.0.
    EXPECT_DOUBLE_EQ(audio.GetDSPTime(), 1.0);
    Render(4800);
    // 48000 + 96000 + 4800 ticks mixed, less 96000 paused, leaves 52800; at 48000 a second that is
    // 1.1.
    EXPECT_DOUBLE_EQ(audio.GetDSPTime(), 1.1);
    EXPECT_EQ(audio.GetPausedDSPTicks(), 96000u);
}

TEST_F(AudioManagerTest, ScheduledStartsAreAbsoluteOnTheDSPTimeOrADelayFromNow)
{
    AudioManager& audio = MakeManager();
    audio.AwakeFromLoad(kDidLoadFromDisk);
    audio.SetPause(true);
    Render(48000);
    audio.SetPause(false);
    Render(1000);
    unsigned long long now = audio.GetDSPClock();
    // A positive time is on the DSP time, which leaves out pauses, so the paused ticks are added
    // back: 10 * 48000 + 48000 = 528000.
    EXPECT_EQ(audio.ScheduledStartClock(10, now), 528000u);
    // A negative time is a delay from the clock passed in, 2 * 48000 ticks, and the earlier pause
    // plays no part. Zero gives clock 0.
    EXPECT_EQ(audio.ScheduledStartClock(-2, now), now + 96000u);
    EXPECT_EQ(audio.ScheduledStartClock(0, now), 0u);
}

TEST_F(AudioManagerTest, AnInvalidSampleRateIsReportedAndTheKitComesBack)
{
    AudioManager& audio = MakeManager();
    audio.AwakeFromLoad(kDidLoadFromDisk);
    LogCapture log;
    audio.SetSampleRate(1000);
    EXPECT_NE(log.Stop().find("1000Hz is an invalid output samplerate for this platform"), std::string::npos);
    ASSERT_NE(audio.GetChannelGroup_FX_UseVolume(), nullptr) << "restarted";
    audio.SetSampleRate(44100);
    int rate = 0;
    // Fetched anew after the rate change instead of keeping a pointer from before it. FMOD accepts
    // null for the outputs not wanted.
    audio.GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 44100);
}

TEST_F(AudioManagerTest, FailedKitCallsAreLoggedWithTheKitsText)
{
    AudioManager& audio = MakeManager();
    LogCapture log;
    EXPECT_TRUE(audio.ValidateFMODResult(FMOD_OK, "never logged "));
    EXPECT_FALSE(audio.ValidateFMODResult(FMOD_ERR_FORMAT, "FMOD failed to initialize ... "));
    // 200 is outside the kit's error list, which exercises the text for unknown codes. As the
    // latest failure it also replaces FMOD_ERR_FORMAT in the last-error state read below.
    EXPECT_FALSE(audio.ValidateFMODResult(FMOD_RESULT(200), "Odd: "));
    std::string text = log.Stop();
    EXPECT_NE(text.find(std::string("FMOD failed to initialize ... ") + FMOD_ErrorString(FMOD_ERR_FORMAT)), std::string::npos);
    EXPECT_NE(text.find("Odd: Unknown error."), std::string::npos);
    EXPECT_EQ(text.find("never logged"), std::string::npos);
    EXPECT_EQ(audio.GetLastFMODErrorResult(), FMOD_RESULT(200));
    EXPECT_EQ(audio.GetLastError(), "Unknown error.");
}

TEST_F(AudioManagerTest, ProfilerStatsCountClipsAndVoices)
{
    AudioManager& audio = MakeManager();
    audio.AwakeFromLoad(kDidLoadFromDisk);
    AudioStats stats;
    // Fills every counter with -1, so one that GetProfilerData left unwritten could not pass for a
    // genuine zero.
    std::memset(&stats, 0xFF, sizeof(stats));
    static_assert(sizeof(AudioStats) == 20 * sizeof(int), "twenty counters");
    // The count is static and may include clips from elsewhere, so only the difference is tested.
    int before = AudioClip::s_AudioClipCount;
    Make<AudioClip>();
    audio.GetProfilerData(stats);
    EXPECT_EQ(stats.audioClipCount, before + 1);
    EXPECT_EQ(stats.playingVoices, 0);
    EXPECT_EQ(stats.otherCPU, stats.totalAudioCPU - stats.dspCPU - stats.streamCPU);
    // The kit's blocks by kind: its voices and the manager's groups and units.
    EXPECT_GT(stats.voiceMemory, 0);
    EXPECT_GT(stats.dspMemory, 0);
    // The remainder after the named kinds; a new memory counter that is taken off the total has to
    // be added to this sum too.
    EXPECT_EQ(stats.otherMemory, stats.totalAudioMemory - (stats.streamingMemory + stats.sampleMemory + stats.voiceMemory +
                                                           stats.dspMemory + stats.extraDSPBufferMemory + stats.codecMemory +
                                                           stats.recordMemory + stats.reverbMemory + stats.otherAudioBuffers));
    // The mixer's time over the last interval.
    Render(48000);
    audio.GetProfilerData(stats);
    EXPECT_GT(stats.dspCPU, 0);
    EXPECT_GE(stats.totalAudioCPU, stats.dspCPU);
}

TEST_F(AudioManagerTest, TheModuleInstallsItsInterfaceAndRegistersRealClasses)
{
    ASSERT_NE(GetIAudio(), nullptr);
    // Held as Object* so that the dynamic_cast tests the class really created, not the pointer's
    // declared type.
    Object* manager = Make<AudioManager>();
    EXPECT_NE(dynamic_cast<AudioManager*>(manager), nullptr);
    Object* clip = Make<AudioClip>();
    EXPECT_NE(dynamic_cast<AudioClip*>(clip), nullptr);
    EXPECT_TRUE(GetIAudio()->IsFormatSupportedByPlatform("ogg"));
    EXPECT_FALSE(GetIAudio()->IsFormatSupportedByPlatform("mp3"));
    EXPECT_NE(Object::ClassIDToRTTI(81), nullptr) << "the listener is registered with the module";
}
} // namespace
