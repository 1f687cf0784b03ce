// Audio sources in a scene, heard through the loopback output.

#include "Runtime/Audio/Tests/AudioSceneSupport.h"

#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include "External/FMOD/Tests/Writer/AudioFixtureWriter.h"

#include <cmath>
#include <limits>

namespace
{
// Sources as versions 2 and 1 stored them.
struct SourceV2
{
    float maxDistance = 50;
    AnimationCurveTpl<float> rolloff;
    static const char* GetTypeString() { return "AudioSource"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(rolloff, "rolloffCustomCurve");
    }
};

// The version 1 layout, with a rolloff factor and volume limits where later sources have a curve.
// The values chosen for loop and playOnAwake differ from each other, so a mix-up of the two would
// show.
struct SourceV1
{
    bool playOnAwake = false;
    float volume = 1, pitch = 1, minVolume = 0, maxVolume = 1, rolloffFactor = 1;
    bool loop = true;
    static const char* GetTypeString() { return "AudioSource"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        // A bool takes one byte; the padding puts the floats after it on a four-byte boundary.
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(loop, "Loop");
        transfer.Align();
    }
};

TEST_F(AudioSceneTest, OlderSourcesAreRescaledOrConverted)
{
    SourceV2 v2;
    KeyframeTpl<float> key(25, 0.5f);
    // Version 2 keeps key times in units of distance and the present form in fractions of the
    // maximum distance. With 50 as the maximum, time 25 becomes 25 / 50 = 0.5, and the slope is
    // multiplied instead: 0.02 * 50 = 1.
    key.inSlope = key.outSlope = 0.02f;
    v2.rolloff.Assign(&key, &key + 1);
    AudioSource& source = *Make<AudioSource>();
    ReadTolerantly(source, Store(v2));
    ASSERT_EQ(source.GetCustomRolloffCurve().GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(source.GetCustomRolloffCurve().GetKey(0).time, 0.5f);
    EXPECT_FLOAT_EQ(source.GetCustomRolloffCurve().GetKey(0).outSlope, 1.0f);

    SourceV1 v1;
    AudioSource& old = *Make<AudioSource>();
    ReadTolerantly(old, Store(v1));
    EXPECT_EQ(old.GetRolloffMode(), kRolloffCustom);
    EXPECT_TRUE(old.GetLoop());
    EXPECT_FALSE(old.GetPlayOnAwake());
    // More than two keys, because the default rolloff has two and would otherwise pass for a
    // converted curve.
    EXPECT_GT(old.GetCustomRolloffCurve().GetKeyCount(), 2);
}

class AudioSourceTest : public AudioSceneTest
{
protected:
    // A listener at the origin and a source at `at` playing `clip`.
    AudioSource& SourceAt(const Vector3f& at, AudioClip& clip, bool playOnAwake = false)
    {
        // The listener is made on the first call alone, so a test can place several sources around
        // the same ear.
        if (manager->GetAudioListener() == nullptr)
            Object("Ear", Vector3f(0, 0, 0), {ClassID(AudioListener)});
        Tovix::GameObject& go = Object("Speaker", at, {});
        AudioSource& source = *static_cast<AudioSource*>(AddComponentUnchecked(go, ClassID(AudioSource), nullptr));
        source.SetPlayOnAwake(playOnAwake);
        source.SetAudioClip(&clip);
        return source;
    }
};

TEST_F(AudioSourceTest, StoredFormRoundTrips)
{
    AudioSource& source = *Make<AudioSource>();
    source.SetVolume(0.5f);
    source.SetPitch(-2);
    source.SetLoop(true);
    source.SetPriority(3);
    source.SetMaxDistance(50);
    source.SetRolloffMode(kRolloffLinear);
    source.SetBypassReverbZones(true);
    source.SetSpread(90);
    AudioSource& copy = *Make<AudioSource>();
    ReadStreamedObject(copy, WriteStreamedObject(source));
    EXPECT_EQ(copy.GetVolume(), 0.5f);
    EXPECT_EQ(copy.GetPitch(), -2);
    EXPECT_TRUE(copy.GetLoop());
    EXPECT_EQ(copy.GetPriority(), 3);
    EXPECT_EQ(copy.GetMaxDistance(), 50);
    EXPECT_EQ(copy.GetRolloffMode(), kRolloffLinear);
    EXPECT_TRUE(copy.GetBypassReverbZones());
    // The spread goes through a curve key as a fraction of 360, here 0.25, and is compared with a
    // tolerance, unlike the plain fields.
    EXPECT_FLOAT_EQ(copy.GetSpread(), 90);
}

TEST_F(AudioSourceTest, CheckConsistencyKeepsTheRanges)
{
    AudioSource& source = *Make<AudioSource>();
    ReadStreamedObject(source, WriteStreamedObject(source));
    source.Reset();
    EXPECT_EQ(source.GetCustomRolloffCurve().GetKeyCount(), 2) << "the default rolloff keys";
    source.SetSpread(400);
    EXPECT_EQ(source.GetSpread(), 360);
    source.SetPanLevel(-1);
    EXPECT_EQ(source.GetPanLevel(), 0);
    source.SetMinDistance(-5);
    EXPECT_EQ(source.GetMinDistance(), 0);
    // The maximum may not fall below the minimum, which the lines above left at 0, so -1 ends at
    // 0.
    source.SetMaxDistance(-1);
    EXPECT_EQ(source.GetMaxDistance(), 0) << "raised to the minimum";
}

// The logarithmic gain is minimum / (minimum + scale * (distance - minimum)): scale 2 at distance
// 3 gives 1 / (1 + 2 * 2) = 0.2, and below the minimum it stays 1. The linear one falls from
// minimum to maximum: (500 - 250.5) / 499 = 0.5. In the row with both at 5 that span is zero, and
// full volume is expected.
TEST_F(AudioSourceTest, RolloffRows)
{
    struct Row
    {
        RolloffMode mode;
        float scale, minimum, maximum, distance, gain;
    };
    for (const Row& row : {Row{kRolloffLogarithmic, 1, 1, 500, 0.5f, 1}, Row{kRolloffLogarithmic, 1, 1, 500, 1, 1},
                           Row{kRolloffLogarithmic, 1, 1, 500, 2, 0.5f}, Row{kRolloffLogarithmic, 1, 1, 500, 100, 0.01f},
                           Row{kRolloffLogarithmic, 2, 1, 500, 3, 0.2f}, Row{kRolloffLinear, 1, 1, 500, 250.5f, 0.5f},
                           Row{kRolloffLinear, 1, 5, 5, 100, 1}, Row{kRolloffCustom, 1, 0, 0, 3, 1}})
    {
        // The scale belongs to the manager and not to the source, so each row has to set it again.
        manager->m_RolloffScale = row.scale;
        AudioSource& source = *Make<AudioSource>();
        source.SetRolloffMode(row.mode);
        // SetMaxDistance raises its value to the minimum, so the row's minimum goes in first; a
        // larger one still in place would lift the maximum of 0 in the last row.
        source.SetMinDistance(row.minimum);
        source.SetMaxDistance(row.maximum);
        source.SetMinDistance(row.minimum);
        EXPECT_NEAR(source.CalculateVolumeModifierForDistance(row.distance), row.gain, 1e-6)
            << row.mode << " at " << row.distance;
    }
    EXPECT_EQ(AudioSource::rolloffCallback(nullptr, 1), 0.0f) << "no owner: silent";
}

TEST_F(AudioSourceTest, PauseResumesWhereItWasAndStopRestartsAtTheSetPosition)
{
    AudioSource& source = SourceAt(Vector3f(0, 0, 1), ConstantClip(48000, 0.5f, false));
    source.Play();
    Frame(1000);
    source.Pause();
    // Rendered while paused: the mixer moves on by 500 frames and the source must not.
    Frame(500);
    EXPECT_EQ(source.GetSamplePosition(), 1000u);
    source.Play();
    Frame(1000);
    EXPECT_EQ(source.GetSamplePosition(), 2000u) << "resumed at the same sample";

    // Playing 100 frames takes the source to 400, but Stop and Play go back to the 300 set here,
    // and 10 more frames make 310.
    source.SetSamplePosition(300);
    Frame(100);
    source.Stop(true);
    source.Play();
    Frame(10);
    EXPECT_EQ(source.GetSamplePosition(), 310u) << "the last set position, not where it stopped";

    // A position in seconds a count cannot hold: NaN and negative start at 0,
    // a huge one at the largest count, never an undefined conversion.
    const struct
    {
        float seconds;
        unsigned samples;
    } rows[] = {{std::numeric_limits<float>::quiet_NaN(), 0u}, {-2.0f, 0u}, {1e30f, 0xFFFFFFFFu}, {0.25f, 12000u}};
    for (const auto& row : rows)
    {
        // Without a channel the position read back is the one that was set, which is how the
        // largest count can be seen on a clip of 48000 samples. 0.25 s at 48 kHz is 12000.
        source.Stop(true);
        source.SetSecPosition(row.seconds);
        EXPECT_EQ(source.GetSamplePosition(), row.samples) << row.seconds;
    }

    // The spatial setters keep the old value on NaN, which std::clamp keeps.
    source.SetDopplerLevel(2);
    source.SetPanLevel(0.5f);
    source.SetSpread(90);
    source.SetDopplerLevel(std::numeric_limits<float>::quiet_NaN());
    source.SetPanLevel(std::numeric_limits<float>::quiet_NaN());
    source.SetSpread(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(source.GetDopplerLevel(), 2.0f);
    EXPECT_EQ(source.GetPanLevel(), 0.5f);
    EXPECT_EQ(source.GetSpread(), 90.0f);
}

TEST_F(AudioSourceTest, PlayOnAPlayingSourceRestartsTheMainChannelAndKeepsOneShots)
{
    AudioClip& clip = ConstantClip(48000, 0.25f, false);
    AudioSource& source = SourceAt(Vector3f(0, 0, 1), clip);
    source.Play();
    source.PlayOneShot(clip, 1);
    Frame(2000);
    // Taken before the second Play, so that the same channel is asked for its position afterwards:
    // 2000 frames and then 10 more, while the main channel counts 10 from its restart.
    FMOD::Channel* shot = source.GetOneShots().at(0)->channel;
    source.Play();
    Frame(10);
    EXPECT_EQ(source.GetSamplePosition(), 10u);
    unsigned position = 0;
    ASSERT_EQ(shot->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(position, 2010u) << "the one-shot goes on";
}

// A looping source plays on past its clip's end whatever holds the clip:
// decoded (mode 0), kept compressed (1) or streamed (2), the last two played
// as streams.
TEST_F(AudioSourceTest, ALoopingSourcePlaysOnInEveryLoadMode)
{
    // 250 ms at 48 kHz, five calls of Frame. The loop below makes 3 * 12000 / 2400 + 2 = 17 calls,
    // 40800 frames, and so passes the clip's end three times.
    const int clipFrames = 12000;
    const AudioBytes ogg = WriteVorbis(MakeSine(clipFrames, 1, 48000, 440, 0.5f), 1, 48000);
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        AudioClip& clip = *Make<AudioClip>();
        // The fields are filled as a load would fill them, and AwakeFromLoad then makes the sound
        // from them. m_Stream has to be set before that call, since it decides whether the sound
        // is a stream.
        clip.m_Type = FMOD_SOUND_TYPE_OGGVORBIS;
        clip.m_Format = FMOD_SOUND_FORMAT_PCM16;
        clip.m_3D = false;
        clip.m_Stream = mode;
        clip.m_AudioData.assign(ogg.begin(), ogg.end());
        clip.AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_NE(clip.GetSound(), nullptr);
        EXPECT_EQ(clip.IsFMODStream(), mode != 0);

        AudioSource& source = SourceAt(Vector3f(0, 0, 1), clip);
        source.SetLoop(true);
        source.Play();
        // Three lengths and a bit, in frames of 50 ms: the tone sounds in
        // every 10 ms of it.
        for (int frame = 0; frame < 3 * clipFrames / 2400 + 2; ++frame)
        {
            const std::vector<float> out = Frame(2400);
            // One period of 440 Hz is about 109 frames, so a window of 480 holds more than four
            // and its peak should be near 0.5. A window below 0.3 means a gap at the loop's seam.
            for (size_t at = 0; at < out.size(); at += 480)
                ASSERT_GT(PeakOf(std::vector<float>(out.begin() + std::ptrdiff_t(at), out.begin() + std::ptrdiff_t(at + 480))), 0.3f)
                    << "at frame " << frame * 2400 + int(at);
        }
        EXPECT_TRUE(source.IsPlaying());
        // Stopped before the next mode starts, or this loop would go on sounding and cover a gap
        // in the next one.
        source.Stop(true);
    }
}

TEST_F(AudioSourceTest, ScheduledStartsLandOnTheClock)
{
    AudioSource& source = SourceAt(Vector3f(0, 0, 1), ConstantClip(96000, 0.5f, false));
    // Moves the clock away from zero, so that a start time taken as a delay from now would land at
    // another frame than the one expected.
    Frame(4800);
    const double now = manager->GetDSPTime();
    source.Play(now + 1);
    std::vector<float> out = Frame(48200);
    // Stays -1 when the whole second and the 200 frames after it are silent, which fails the check
    // with a telling value.
    int first = -1;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0)
        {
            first = int(i);
            break;
        }
    EXPECT_EQ(first, 48000) << "one second after now";

    // After a one-second pause t = 10 is 528000 on the mixer clock.
    AudioSource& later = SourceAt(Vector3f(0, 0, 1), ConstantClip(1000, 0.5f, false));
    manager->SetPause(true);
    Frame(48000);
    manager->SetPause(false);
    // The time sources are scheduled by stands still during the pause while the mixer clock runs
    // on by 48000 frames, so t = 10 is 10 * 48000 + 48000 = 528000.
    later.Play(10);
    manager->Update();
    unsigned hi = 0, lo = 0;
    ASSERT_EQ(later.GetChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo), FMOD_OK);
    // The kit hands the 64-bit clock over in two halves. The cast comes before the shift because
    // shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ((unsigned long long)hi << 32 | lo, 528000u);
}

TEST_F(AudioSourceTest, OneShotsStayPausedWithTheListenerUnlessTheyIgnoreIt)
{
    AudioClip& clip = ConstantClip(48000, 0.5f, false);
    AudioSource& source = SourceAt(Vector3f(0, 0, 1), clip);
    manager->SetPause(true);
    source.PlayOneShot(clip, 1);
    bool paused = false;
    source.GetOneShots().at(0)->channel->getPaused(&paused);
    EXPECT_TRUE(paused);
    // Set between the two one-shots with the manager still paused: the first was started without
    // the flag and is held, the second, at index 1, runs.
    source.SetIgnoreListenerPause(true);
    source.PlayOneShot(clip, 1);
    source.GetOneShots().at(1)->channel->getPaused(&paused);
    EXPECT_FALSE(paused);
    manager->SetPause(false);
}

TEST_F(AudioSourceTest, WarningsAndRefusedPitches)
{
    AudioClip& clip = ConstantClip(4800, 0.5f, false);
    AudioSource& source = SourceAt(Vector3f(0, 0, 1), clip);
    {
        LogCapture log;
        source.SetEnabled(false);
        source.Play();
        EXPECT_NE(log.Stop().find("Can not play a disabled audio source"), std::string::npos);
        // The refusal comes before any channel is made.
        EXPECT_EQ(source.GetChannel(), nullptr);
    }
    source.SetEnabled(true);
    {
        LogCapture log;
        source.SetPitch(std::numeric_limits<float>::infinity());
        source.SetPitch(std::numeric_limits<float>::quiet_NaN());
        const std::string text = log.Stop();
        EXPECT_NE(text.find("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"), std::string::npos);
        EXPECT_NE(text.find("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"), std::string::npos);
        // Both values are dropped and the pitch keeps the 1 it had.
        EXPECT_EQ(source.GetPitch(), 1);
    }
    // Without a clip: a built-in filter cannot be played; no filter says nothing.
    Tovix::GameObject& quiet = Object("Quiet", Vector3f(0, 0, 0), {ClassID(AudioSource)});
    {
        LogCapture log;
        Get<AudioSource>(quiet).Play();
        EXPECT_EQ(log.Stop().find("Only custom filters"), std::string::npos);
    }
    AddComponent(quiet, ClassID(AudioEchoFilter));
    {
        LogCapture log;
        Get<AudioSource>(quiet).Play();
        EXPECT_NE(log.Stop().find("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Quiet)."),
                  std::string::npos);
    }
}

TEST_F(AudioSourceTest, NegativePitchPlaysBackwards)
{
    AudioSource& source = SourceAt(Vector3f(0, 0, 1), ConstantClip(48000, 0.5f, false));
    // Backwards play needs samples before the starting point. From 40000, 1000 frames at pitch -1
    // lead to 39000.
    source.SetSamplePosition(40000);
    source.SetPitch(-1);
    source.Play();
    Frame(1000);
    EXPECT_EQ(source.GetSamplePosition(), 39000u);
}

TEST_F(AudioSourceTest, DeactivateOneKeepsPlayingAndOthersStop)
{
    AudioSource& source = SourceAt(Vector3f(0, 0, 1), ConstantClip(48000, 0.5f, false));
    source.Play();
    Frame(100);
    source.Deactivate(DeactivateOperation(1));
    EXPECT_TRUE(source.IsPlaying());
    // The normal operation ends the sound and also gives up the source's dry group, while the
    // value 1 above left the source playing.
    source.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.GetDryGroup(), nullptr);
}

TEST_F(AudioSourceTest, AFilterAddedWhilePlayingJoinsTheChain)
{
    AudioSource& source = SourceAt(Vector3f(0, 0, 1), ConstantClip(48000, 0.5f, false));
    source.Play();
    Frame(100);
    Tovix::GameObject& go = source.GetGameObject();
    AddComponent(go, ClassID(AudioEchoFilter));
    AudioEchoFilter& echo = Get<AudioEchoFilter>(go);
    ASSERT_NE(echo.GetDSP(), nullptr);
    std::vector<FMOD::DSP*> filters;
    EXPECT_TRUE(source.GetFilterComponents(filters, false));
    // Heard at once: the echo doubles the constant after its delay.
    echo.SetDelay(10);
    echo.SetDecayRatio(0);
    // A delay of 10 ms is 480 frames, so from frame 1000 on the echo lies over the dry sound: 0.5
    // + 0.5 is close to 1. Without the filter in the chain the peak would stay at 0.5.
    std::vector<float> out = Frame(4800);
    EXPECT_GT(PeakOf(out, 1000), 0.9f) << "dry + wet of 0.5";
}

TEST_F(AudioSourceTest, DistanceAttenuatesTheRenderedLevelLogarithmically)
{
    AudioClip& clip = ConstantClip(48000, 0.5f, true);
    auto levelAt = [&](float z) {
        AudioSource& source = SourceAt(Vector3f(0, 0, z), clip);
        source.SetPanLevel(1);
        source.Play();
        // Rendered and thrown away, so that the level is measured once the channel has taken up
        // its volume and position.
        Frame(10);
        const float level = PeakOf(Frame(100));
        // Every call adds another speaker; one left playing would add its sound to the next level.
        source.Stop(true);
        return level;
    };
    const float one = levelAt(1), two = levelAt(2), hundred = levelAt(100);
    // Ratios are compared, so a gain common to all three cancels. Twice the distance halves the
    // level, 20 * log10(0.5) = -6.02 dB, and a hundred times the distance gives 20 * log10(0.01) =
    // -40 dB.
    EXPECT_NEAR(20 * std::log10(two / one), -6.02, 0.05);
    EXPECT_NEAR(20 * std::log10(hundred / one), -40, 0.05);
}

// One velocity per update for every channel of the source: a one-shot
// playing beside the main channel leaves the main channel its doppler.
TEST_F(AudioSourceTest, AOneShotAndTheMainChannelBothGetTheSourcesVelocity)
{
    AudioClip& clip = ConstantClip(48000, 0.5f, true);
    AudioSource& source = SourceAt(Vector3f(0, 0, 5), clip);
    source.Play();
    source.PlayOneShot(clip, 1);
    // The first update gives the source an earlier position, without which the move below has
    // nothing to be measured against.
    Frame(10);
    source.GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, 6)); // 1 unit in 0.1 s
    Frame(10);
    FMOD_VECTOR position, shotVelocity, mainVelocity;
    source.GetOneShots().at(0)->channel->get3DAttributes(&position, &shotVelocity);
    source.GetChannel()->get3DAttributes(&position, &mainVelocity);
    // 1 unit over the fixed 0.1 s is 10 units a second. If the velocity were worked out anew for
    // each channel, the second would find the source already at z = 6 and get 0.
    EXPECT_FLOAT_EQ(shotVelocity.z, 10);
    EXPECT_FLOAT_EQ(mainVelocity.z, 10);
}

// The cone follows the source's forward: whole towards the listener, the
// outside volume beyond half the outer angle, linear between the angles.
TEST_F(AudioSourceTest, TheConeAttenuatesTheMixByWhereTheSourceFaces)
{
    AudioSource& source = SourceAt(Vector3f(0, 0, 1), ConstantClip(48000 * 4, 0.5f, true));
    source.SetPanLevel(1);
    source.Play();
    Transform& transform = source.GetGameObject().GetTransform();
    auto levelFacing = [&](float degreesAboutY) {
        // A quaternion takes half the turn, in radians: degrees * pi / 360. For 180 degrees that
        // is pi / 2, giving (0, 1, 0, 0).
        const float half = degreesAboutY * float(M_PI) / 360.0f;
        transform.SetRotation(Quaternionf(0, std::sin(half), 0, std::cos(half)));
        Frame(10);
        return PeakOf(Frame(100));
    };
    EXPECT_NEAR(levelFacing(0), 0.5f, 1e-4) << "no cone by default";
    source.SetInsideConeAngle(60);
    source.SetOutsideConeAngle(120);
    source.SetOutsideConeVolume(0.25f);
    struct Row
    {
        float turn; // about y; 0 faces away from the listener
        float level;
    };
    // The source at z = 1 faces the listener at a turn of 180, and the cone's half angles are 30
    // and 60. Turn 135 is 45 degrees off, midway between them, so the gain is midway between 1 and
    // 0.25, 0.625. Turn 160 is 20 off and inside; 90 is beyond 60 and gets 0.5 * 0.25 = 0.125.
    for (Row row : {Row{180, 0.5f}, Row{0, 0.125f}, Row{90, 0.125f}, Row{135, 0.5f * 0.625f}, Row{160, 0.5f}})
        EXPECT_NEAR(levelFacing(row.turn), row.level, 1e-3) << row.turn;
}

TEST_F(AudioSourceTest, TheLowPassCurveDrivesTheCutoffByDistance)
{
    AudioSource& source = SourceAt(Vector3f(0, 0, 250), ConstantClip(48000, 0.5f, true));
    Tovix::GameObject& go = source.GetGameObject();
    AddComponent(go, ClassID(AudioLowPassFilter));
    AudioLowPassFilter& filter = Get<AudioLowPassFilter>(go);
    KeyframeTpl<float> keys[2] = {KeyframeTpl<float>(0, 0), KeyframeTpl<float>(1, 1)};
    // Slopes of 1 at both keys make the curve a straight line, so that the value at the middle is
    // exactly 0.5.
    keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = 1;
    AnimationCurveTpl<float> curve;
    curve.Assign(keys, keys + 2);
    filter.SetCustomLowpassLevelCurve(curve);
    source.Play();
    Frame(10);
    float cutoff = 0;
    ASSERT_EQ(filter.GetDSP()->getParameter(FMOD_DSP_LOWPASS_CUTOFF, &cutoff, nullptr, 0), FMOD_OK);
    // Distance 250 of 500 reads 0.5 from the curve, and the cutoff runs from 10 to 22000 Hz: 10 +
    // 0.5 * 21990 = 11005.
    EXPECT_NEAR(cutoff, 11005, 0.5) << "half of MaxDistance 500";
}

TEST_F(AudioSourceTest, SpreadIsAppliedOnlyWithAClip)
{
    AudioSource& source = SourceAt(Vector3f(0, 0, 1), ConstantClip(48000, 0.5f, true));
    source.SetSpread(90);
    source.Play();
    Frame(10);
    float spread = 0;
    // Asked of the channel and not of the source, which shows that the value reached the mixer.
    ASSERT_EQ(source.GetChannel()->get3DSpread(&spread), FMOD_OK);
    EXPECT_FLOAT_EQ(spread, 90);
}

TEST_F(AudioSourceTest, TheOpenALRolloffOfVersionOneBecomesACustomCurve)
{
    AudioSource& source = *Make<AudioSource>();
    source.SetMaxDistance(10);
    source.CreateOpenALRolloff(1, 0, 1);
    const AnimationCurveTpl<float>& curve = source.GetCustomRolloffCurve();
    // 0, 0.1, 0.2, ... 6.4, then 10.
    ASSERT_EQ(curve.GetKeyCount(), 9);
    // After 0 the key times double from 0.1 up to 6.4. The next, 12.8, would pass the maximum
    // distance of 10, so the last key sits at 10 itself: nine in all.
    EXPECT_EQ(curve.GetKey(0).value, 1.0f) << "1 + (0 - 1) <= 0: full volume";
    EXPECT_FLOAT_EQ(curve.GetKey(3).time, 0.4f);
    EXPECT_FLOAT_EQ(curve.GetKey(8).time, 10);
    // Volume over distance is 1 / (1 + factor * (distance - 1)), with a factor of 1 here: 1 / (1 +
    // 9) = 0.1.
    EXPECT_FLOAT_EQ(curve.GetKey(8).value, 0.1f);
}

TEST_F(AudioSourceTest, TheReplayLogRecordsIsPlaying)
{
    AudioSource& source = SourceAt(Vector3f(0, 0, 1), ConstantClip(48000, 0.5f, false));
    source.Play();
    // Asked before anything is rendered: the source counts as playing from Play on, while its
    // position is still 0.
    EXPECT_TRUE(source.IsPlayingScripting());
    EXPECT_NEAR(source.GetSecPosition(), 0, 1e-6);
}
} // namespace
