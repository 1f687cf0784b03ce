// Filter components, reverb filter and reverb zones, the listener.

#include "Runtime/Audio/Tests/AudioSceneSupport.h"

#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioCurves.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include "External/FMOD/KitTestHooks.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <cstring>

namespace
{
typedef std::vector<std::uint8_t> Bytes;

// Reads a parameter back from the unit, so checks see what the kit received and not the filter's
// field. A failed read is reported and the test goes on with -1.
float Parameter(FMOD::DSP* dsp, int index)
{
    float value = -1;
    EXPECT_EQ(dsp->getParameter(index, &value, nullptr, 0), FMOD_OK);
    return value;
}

// Appends the value in host byte order; the argument's type sets the width, so 0.25f adds four
// bytes and 0.25 would add eight.
template<class T> void PutFilterValue(Bytes& out, T value)
{
    const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

class AudioFilterTest : public AudioSceneTest
{
};

// A low-pass filter as version 2 stored it: the curve over world distance.
struct LowPassV2
{
    float cutoff = 5000, q = 1;
    AnimationCurveTpl<float> curve;
    static const char* GetTypeString() { return "AudioLowPassFilter"; }
    template<class T> void Transfer(T& transfer)
    {
        // The stored version is what tells the reader that the curve's times are distances still
        // to be divided by a maximum.
        transfer.SetVersion(2);
        transfer.Transfer(cutoff, "m_CutoffFrequency");
        transfer.Transfer(q, "m_LowpassResonanceQ");
        transfer.Transfer(curve, "lowpassLevelCustomCurve");
    }
};

TEST_F(AudioFilterTest, StoredFormsFollowTheFieldOrder)
{
    AudioEchoFilter& echo = *Make<AudioEchoFilter>();
    echo.SetDelay(300);
    echo.SetDecayRatio(0.25f);
    echo.SetWetMix(0.75f);
    echo.SetDryMix(0.5f);
    // After the behaviour's fields: delay, decay, wet, dry.
    Bytes written = WriteStreamedObject(echo);
    // Keeps end() - 16 inside the vector. Only the last four words are compared, so a change in
    // the behaviour's own fields does not touch this test.
    ASSERT_GT(written.size(), 16u);
    Bytes tail(written.end() - 16, written.end());
    Bytes expected;
    PutFilterValue(expected, std::uint32_t(300));
    PutFilterValue(expected, 0.25f);
    PutFilterValue(expected, 0.75f);
    PutFilterValue(expected, 0.5f);
    EXPECT_EQ(tail, expected);

    AudioReverbFilter& reverb = *Make<AudioReverbFilter>();
    reverb.m_DryLevel = -1;
    reverb.m_ReflectionsDelay = -2;
    reverb.m_ReverbPreset = 5;
    written = WriteStreamedObject(reverb);
    ASSERT_GT(written.size(), 64u);
    // The filter's own part is 16 words: 64 bytes. Word 15 starts at 14 * 4 = 56 and the preset,
    // word 16, at 60. The three values set differ, so a swap of these fields shows.
    const size_t at = written.size() - 64;
    float first = 0, fifteenth = 0;
    int preset = 0;
    std::memcpy(&first, &written[at], 4);
    std::memcpy(&fifteenth, &written[at + 14 * 4], 4);
    std::memcpy(&preset, &written[at + 15 * 4], 4);
    EXPECT_EQ(first, -1) << "the dry level first";
    EXPECT_EQ(fifteenth, -2) << "the reflections delay next to last";
    EXPECT_EQ(preset, 5);
}

TEST_F(AudioFilterTest, LoadedValuesAreClampedAndSettersAreNot)
{
    AudioChorusFilter& chorus = *Make<AudioChorusFilter>();
    chorus.SetDelay(0);
    chorus.CheckConsistency();
    EXPECT_FLOAT_EQ(chorus.GetDelay(), 0.1f);
    // The unit is needed for the next check, which looks at what the kit got; 0.1 would show up
    // there if the setter held its value in range.
    chorus.AddToManager();
    chorus.SetDelay(0);
    EXPECT_EQ(Parameter(chorus.GetDSP(), FMOD_DSP_CHORUS_DELAY), 0.0f) << "a setter sends its value unclamped";

    AudioEchoFilter& echo = *Make<AudioEchoFilter>();
    // The check treats the delay as signed at its low end: 0x80000000 is above 5000 as an unsigned
    // number and still becomes 10, not 5000.
    for (auto row : {std::pair<std::uint32_t, std::uint32_t>{7000, 5000}, {0x80000000u, 10}, {3, 10}, {400, 400}})
    {
        echo.SetDelay(row.first);
        echo.CheckConsistency();
        EXPECT_EQ(echo.GetDelay(), row.second) << row.first;
    }

    AudioLowPassFilter& lowPass = *Make<AudioLowPassFilter>();
    lowPass.SetCutoffFrequency(11000);
    // An empty curve must not stay empty: it gets one key at time 0 with a value made from the
    // cutoff, 0.5 for 11000. The key count is asserted first, as GetKey(0) needs a key.
    lowPass.GetCustomLowpassLevelCurve().RemoveKeys(0, lowPass.GetCustomLowpassLevelCurve().GetKeyCount());
    lowPass.CheckConsistency();
    ASSERT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKeyCount(), 1);
    EXPECT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKey(0).value, 0.5f);

    // A stored NaN would reach the unit: it takes the low end of the range,
    // or the default where the low end means something else.
    const float nan = std::nanf("");
    AudioReverbFilter& reverb = *Make<AudioReverbFilter>();
    AudioHighPassFilter& highPass = *Make<AudioHighPassFilter>();
    AudioDistortionFilter& distortion = *Make<AudioDistortionFilter>();
    AudioSource& source = *Make<AudioSource>();
    AudioReverbZone& zone = *Make<AudioReverbZone>();
    AudioManager& manager = *Make<AudioManager>();
    // Each row stores a value by set, then checked runs the object's own check and returns the
    // field. NaN compares unequal to everything, itself included, so a field left as NaN fails the
    // comparison.
    struct Row
    {
        const char* what;
        std::function<void(float)> set; // stores as given
        std::function<float()> checked;
        float expected;
    };
    // The lambdas hold references to the objects above, so the rows must not outlive them. Zones
    // are checked by VerifyValues, the others by CheckConsistency. The zone distances return to 10
    // and 15, the values a new zone sends in ZonesSendTheirPresetAndDistances.
    const Row rows[] = {
        {"chorus dry", [&](float v) { chorus.SetDryMix(v); }, [&] { chorus.CheckConsistency(); return chorus.GetDryMix(); }, 0.0f},
        {"chorus rate", [&](float v) { chorus.SetRate(v); }, [&] { chorus.CheckConsistency(); return chorus.GetRate(); }, 0.0f},
        {"echo wet", [&](float v) { echo.SetWetMix(v); }, [&] { echo.CheckConsistency(); return echo.GetWetMix(); }, 0.0f},
        {"echo decay", [&](float v) { echo.SetDecayRatio(v); }, [&] { echo.CheckConsistency(); return echo.GetDecayRatio(); }, 0.0f},
        {"reverb room", [&](float v) { reverb.m_Room = v; }, [&] { reverb.CheckConsistency(); return reverb.m_Room; }, -10000.0f},
        {"reverb dry", [&](float v) { reverb.m_DryLevel = v; }, [&] { reverb.CheckConsistency(); return reverb.m_DryLevel; },
         -10000.0f},
        {"reverb decay", [&](float v) { reverb.m_DecayTime = v; }, [&] { reverb.CheckConsistency(); return reverb.m_DecayTime; },
         0.1f},
        {"low-pass cutoff", [&](float v) { lowPass.SetCutoffFrequency(v); },
         [&] { lowPass.CheckConsistency(); return lowPass.GetCutoffFrequency(); }, 10.0f},
        {"high-pass Q", [&](float v) { highPass.SetHighpassResonanceQ(v); },
         [&] { highPass.CheckConsistency(); return highPass.GetHighpassResonanceQ(); }, 1.0f},
        {"distortion", [&](float v) { distortion.SetDistortionLevel(v); },
         [&] { distortion.CheckConsistency(); return distortion.GetDistortionLevel(); }, 0.0f},
        {"zone decay", [&](float v) { zone.m_DecayTime = v; }, [&] { zone.VerifyValues(); return zone.m_DecayTime; }, 0.1f},
        {"zone min distance", [&](float v) { zone.m_MinDistance = v; }, [&] { zone.VerifyValues(); return zone.m_MinDistance; },
         10.0f},
        {"zone max distance", [&](float v) { zone.m_MaxDistance = v; }, [&] { zone.VerifyValues(); return zone.m_MaxDistance; },
         15.0f},
        {"manager rolloff scale", [&](float v) { manager.m_RolloffScale = v; },
         [&] { manager.CheckConsistency(); return manager.m_RolloffScale; }, 1.0f},
    };
    for (const Row& row : rows)
    {
        row.set(nan);
        EXPECT_EQ(row.checked(), row.expected) << row.what;
    }

    // The source's stored fields, found by a marker value; its setters keep
    // the old value on NaN.
    struct SourceRow
    {
        const char* what;
        std::function<void(float)> set;
        std::function<float()> get;
        float marker;
        float expected;
    };
    // 0.8125 and 812.5 are sums of powers of two, so they are exact as floats and can be found
    // again by ==.
    const SourceRow sourceRows[] = {
        {"volume", [&](float v) { source.SetVolume(v); }, [&] { return source.GetVolume(); }, 0.8125f, 0.0f},
        {"pitch", [&](float v) { source.SetPitch(v); }, [&] { return source.GetPitch(); }, 0.8125f, 1.0f},
        {"min distance", [&](float v) { source.SetMinDistance(v); }, [&] { return source.GetMinDistance(); }, 0.8125f, 1.0f},
        {"max distance", [&](float v) { source.SetMaxDistance(v); }, [&] { return source.GetMaxDistance(); }, 812.5f, 500.0f},
    };
    for (const SourceRow& row : sourceRows)
    {
        const float marker = row.marker;
        // Starts every row from the defaults, so nothing set for an earlier row is in the stored
        // bytes.
        source.Reset();
        row.set(marker);
        row.set(nan);
        EXPECT_EQ(row.get(), marker) << row.what << ": the setter keeps the old value";
        Bytes bytes = WriteStreamedObject(source);
        int found = 0;
        // Steps through the stored form in words, as its floats start at multiples of four.
        // Overwriting the marker with NaN puts in a value that the setter would refuse.
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        {
            float value;
            std::memcpy(&value, bytes.data() + at, 4);
            if (value == marker)
            {
                std::memcpy(bytes.data() + at, &nan, 4);
                ++found;
            }
        }
        // None means the field is not stored as its marker, more than one means that another field
        // was hit too; either way the result below would prove nothing.
        ASSERT_EQ(found, 1) << row.what;
        ReadStreamedObject(source, bytes);
        source.CheckConsistency();
        EXPECT_EQ(row.get(), row.expected) << row.what;
    }
}

TEST_F(AudioFilterTest, ADisabledFilterHandsOutItsUnitBypassed)
{
    Tovix::GameObject& go = Object("Filtered", Vector3f(0, 0, 0), {ClassID(AudioSource), ClassID(AudioEchoFilter)});
    AudioEchoFilter& echo = Get<AudioEchoFilter>(go);
    // Starts as the opposite of the expected answer, so a getBypass that writes nothing is
    // noticed.
    bool bypass = true;
    ASSERT_NE(echo.GetDSP(), nullptr);
    echo.GetDSP()->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    echo.SetEnabled(false);
    echo.GetDSP()->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    echo.Cleanup();
    // Here the filter is disabled before it has a unit, so GetDSP has to set the bypass as it
    // makes one; SetEnabled had nothing to act on.
    AudioEchoFilter& fresh = *Make<AudioEchoFilter>();
    fresh.SetEnabled(false);
    ASSERT_NE(fresh.GetDSP(), nullptr) << "made on first need";
    fresh.GetDSP()->getBypass(&bypass);
    EXPECT_TRUE(bypass);
}

TEST_F(AudioFilterTest, AnOldLowPassCurveIsNormalisedOnce)
{
    Tovix::GameObject& go = Object("Old", Vector3f(0, 0, 0), {ClassID(AudioSource), ClassID(AudioLowPassFilter)});
    // The maximum distance is the divisor for the old curve, so it is set before the filter
    // awakes: 250 / 500 = 0.5.
    Get<AudioSource>(go).SetMaxDistance(500);
    AudioLowPassFilter& filter = Get<AudioLowPassFilter>(go);
    KeyframeTpl<float> keys[2] = {KeyframeTpl<float>(0, 0), KeyframeTpl<float>(250, 1)};
    AnimationCurveTpl<float> curve;
    curve.Assign(keys, keys + 2);
    LowPassV2 legacy;
    legacy.curve = curve;
    ReadTolerantly(filter, Store(legacy));
    ASSERT_TRUE(filter.GetNeedToNormalizeCurve());
    ASSERT_EQ(filter.GetCustomLowpassLevelCurve().GetKeyCount(), 2);
    filter.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(filter.GetCustomLowpassLevelCurve().GetKey(1).time, 0.5f);
    // Awaking can happen again. A second division would give 0.5 / 500 = 0.001.
    filter.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(filter.GetCustomLowpassLevelCurve().GetKey(1).time, 0.5f) << "not shrunk again";
}

TEST_F(AudioFilterTest, ThePresetTableHoldsTheEightyByteRecords)
{
    EXPECT_EQ(sizeof(FMOD_REVERB_PROPERTIES), 80u);
    const FMOD_REVERB_PROPERTIES& generic = kReverbPresets[1];
    EXPECT_EQ(generic.Room, -1000);
    EXPECT_EQ(generic.RoomHF, -100);
    EXPECT_FLOAT_EQ(generic.DecayTime, 1.49f);
    EXPECT_EQ(generic.Flags, 0x3Fu);
    EXPECT_EQ(kReverbPresets[0].Flags, 0x33Fu);
    EXPECT_FLOAT_EQ(kReverbPresets[23].ModulationTime, 1.18f);
    EXPECT_FLOAT_EQ(kReverbPresets[23].ModulationDepth, 0.348f);
    EXPECT_FLOAT_EQ(kReverbPresets[25].ModulationDepth, 0.31f);
    // A row's index is not its environment number: row 26 holds environment 25.
    EXPECT_EQ(kReverbPresets[26].Environment, 25);
    for (int row = 0; row < kReverbPresetCount; ++row)
    {
        EXPECT_EQ(kReverbPresets[row].Instance, 0);
        EXPECT_EQ(kReverbPresets[row].RoomLF, 0);
        EXPECT_EQ(kReverbPresets[row].HFReference, 5000.0f);
    }
    // Indices off the table give null and not a row, so callers have to handle null; 27 is also
    // the preset under which a filter or zone uses its own values.
    EXPECT_EQ(FindReverbPreset(27), nullptr);
    EXPECT_EQ(FindReverbPreset(-1), nullptr);
}

TEST_F(AudioFilterTest, TheReverbFilterSendsItsPresetOrItsOwnValues)
{
    AudioReverbFilter& reverb = *Make<AudioReverbFilter>();
    reverb.AddToManager();
    FMOD::DSP* dsp = reverb.GetDSP();
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(Parameter(dsp, FMOD_DSP_SFXREVERB_ROOM), 0.0f) << "preset 27: the filter's own values";
    EXPECT_EQ(Parameter(dsp, FMOD_DSP_SFXREVERB_REFLECTIONSLEVEL), -10000.0f);
    EXPECT_FLOAT_EQ(Parameter(dsp, FMOD_DSP_SFXREVERB_REVERBDELAY), 0.04f);

    reverb.m_DryLevel = -300;
    // SetReverbPreset sends at once: the unit is read with no Update between. A plain write to a
    // member, as to m_Room below, needs Update.
    reverb.SetReverbPreset(2);
    EXPECT_EQ(Parameter(dsp, FMOD_DSP_SFXREVERB_ROOM), -1000.0f);
    EXPECT_EQ(Parameter(dsp, FMOD_DSP_SFXREVERB_ROOMHF), -6000.0f);
    EXPECT_FLOAT_EQ(Parameter(dsp, FMOD_DSP_SFXREVERB_DECAYTIME), 0.17f);
    EXPECT_EQ(Parameter(dsp, FMOD_DSP_SFXREVERB_REFLECTIONSLEVEL), -1204.0f);
    EXPECT_EQ(Parameter(dsp, FMOD_DSP_SFXREVERB_REVERBLEVEL), 207.0f);
    EXPECT_FLOAT_EQ(Parameter(dsp, FMOD_DSP_SFXREVERB_REVERBDELAY), 0.002f);
    EXPECT_EQ(Parameter(dsp, FMOD_DSP_SFXREVERB_DRYLEVEL), -300.0f) << "never from a row";

    reverb.m_Room = -500;
    reverb.Update();
    EXPECT_EQ(Parameter(dsp, FMOD_DSP_SFXREVERB_ROOM), -1000.0f) << "the row wins under a preset";

    // The room rolloff is never sent, so its default survives the load check.
    reverb.CheckConsistency();
    EXPECT_EQ(reverb.m_RoomRolloff, 10.0f);
}

TEST_F(AudioFilterTest, ZonesSendTheirPresetAndDistances)
{
    Tovix::GameObject& go = Object("Zone", Vector3f(1, 2, 3), {ClassID(AudioReverbZone)});
    AudioReverbZone& zone = Get<AudioReverbZone>(go);
    ASSERT_NE(zone.GetFMODReverb(), nullptr);
    FMOD_REVERB_PROPERTIES sent;
    FMOD_VECTOR at;
    float minimum = 0, maximum = 0;
    zone.GetFMODReverb()->getProperties(&sent);
    zone.GetFMODReverb()->get3DAttributes(&at, &minimum, &maximum);
    EXPECT_EQ(std::memcmp(&sent, &kReverbPresets[1], sizeof(sent)), 0) << "row 1";
    EXPECT_EQ(at.z, 3.0f);
    EXPECT_EQ(minimum, 10.0f);
    EXPECT_EQ(maximum, 15.0f);

    // 20 is above the zone's maximum of 15, and the range must not be inverted.
    zone.SetMinDistance(20);
    zone.GetFMODReverb()->get3DAttributes(&at, &minimum, &maximum);
    EXPECT_EQ(minimum, 20.0f);
    EXPECT_EQ(maximum, 20.0f) << "the maximum is raised before the values are sent";

    // A script switches the preset: the zone's fields change at once, the
    // kit hears the new values at the next push.
    zone.SetReverbPreset(2);
    EXPECT_EQ(zone.m_RoomHF, -6000);
    zone.GetFMODReverb()->getProperties(&sent);
    EXPECT_EQ(sent.RoomHF, -100);
    // Setting a distance pushes the waiting preset values too.
    zone.SetMaxDistance(30);
    zone.GetFMODReverb()->getProperties(&sent);
    EXPECT_EQ(sent.RoomHF, -6000);
}

TEST_F(AudioFilterTest, AUserPresetZoneSendsItsOwnValues)
{
    AudioReverbZone& zone = *Make<AudioReverbZone>();
    zone.m_ReverbPreset = 27;
    zone.m_Room = -500;
    zone.m_RoomRolloffFactor = 5;
    zone.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(zone.m_RoomRolloffFactor, 0.0f);
    // Under 27 the record is built from the zone's fields, with environment -1 in place of a table
    // row's number. -1 is treated the same way, which fits FindReverbPreset having no row for it.
    const FMOD_REVERB_PROPERTIES p = zone.GetReverbProperty(27);
    EXPECT_EQ(p.Environment, -1);
    EXPECT_EQ(p.Room, -500);
    EXPECT_EQ(p.Flags, 0x33Fu);
    EXPECT_EQ(zone.GetReverbProperty(-1).Environment, -1) << "-1 is a user preset too";
}

TEST_F(AudioFilterTest, APresetTwoZoneGivesATailThatBypassingRemoves)
{
    Tovix::GameObject& zoneObject = Object("Room", Vector3f(0, 0, 0), {ClassID(AudioReverbZone)});
    Get<AudioReverbZone>(zoneObject).SetReverbPreset(2);
    // SetReverbPreset on a zone changes only its fields, so the values are pushed by hand before
    // anything plays.
    Get<AudioReverbZone>(zoneObject).SetFMODValues();
    Object("Ear", Vector3f(0, 0, 0), {ClassID(AudioListener)});
    AudioClip& click = ConstantClip(480, 0.5f, false); // 10 ms
    // Plays the click in a new object and returns the peak of the 50 ms that begin 50 ms after it
    // ends: frames 2880 to 5279 at 48000 Hz.
    auto tail = [&](bool bypass) {
        Tovix::GameObject& go = Object("Click", Vector3f(0, 0, 1), {ClassID(AudioSource)});
        AudioSource& source = Get<AudioSource>(go);
        source.SetBypassReverbZones(bypass);
        source.SetAudioClip(&click);
        source.Play();
        std::vector<float> out = Frame(480 + 2400 + 2400);
        // A second of output lets this reverb tail die away. Without it the first call's tail
        // could be measured in the second, bypassed one.
        Frame(48000);
        return PeakOf(out, 480 + 2400); // from 50 ms after the dry sound
    };
    // -60 dB is a level of 0.001, and -80 dB is 0.0001.
    EXPECT_GT(20 * std::log10(tail(false)), -60.0);
    const float bypassed = tail(true);
    EXPECT_TRUE(bypassed == 0 || 20 * std::log10(bypassed) < -80.0) << bypassed;
}

TEST_F(AudioFilterTest, TheListenerHearsFromItsTransformAndTheLastOneUpdatedWins)
{
    Tovix::GameObject& first = Object("First", Vector3f(0, 0, 0), {ClassID(AudioListener)});
    Tovix::GameObject& second = Object("Second", Vector3f(5, 0, 0), {ClassID(AudioListener)});
    EXPECT_EQ(manager->GetAudioListener(), &Get<AudioListener>(second));
    // Moving the first listener makes it the one changed last, yet the order of updating decides,
    // not the order of moving.
    first.GetTransform().SetPosition(Vector3f(1, 0, 0));
    manager->Update();
    // The second one was updated last: the kit hears from (5, 0, 0). A 3D
    // source at (5, 0, 1) is at distance 1 from it: full level.
    EXPECT_EQ(Get<AudioListener>(first).GetLastPosition().x, 1.0f);
    AudioSource& source = Get<AudioSource>(Object("Near", Vector3f(5, 0, 1), {ClassID(AudioSource)}));
    source.SetAudioClip(&ConstantClip(48000, 0.5f, true));
    source.Play();
    // Lets the source start before it is measured. From the first listener at (1, 0, 0) the
    // distance would be the root of 17, about 4.1, and the level lower than 0.5.
    Frame(10);
    EXPECT_NEAR(PeakOf(Frame(100)), 0.5f, 1e-4);
}

TEST_F(AudioFilterTest, AListenerFilterRunsOnTheWholeMix)
{
    Tovix::GameObject& ear = Object("Ear", Vector3f(0, 0, 0), {ClassID(AudioListener)});
    AddComponent(ear, ClassID(AudioEchoFilter));
    AudioEchoFilter& echo = Get<AudioEchoFilter>(ear);
    // 10 ms are 480 frames at 48000 Hz. With no decay there is one echo, and from frame 1000 on it
    // overlaps the dry sound: 0.25 + 0.25 = 0.5.
    echo.SetDelay(10);
    echo.SetDecayRatio(0);
    AudioSource& source = Get<AudioSource>(Object("Speaker", Vector3f(0, 0, 1), {ClassID(AudioSource)}));
    source.SetIgnoreListenerVolume(true); // into "FX_IgnoreVol", where the listener's filters are
    source.SetAudioClip(&ConstantClip(48000, 0.25f, false));
    source.Play();
    std::vector<float> out = Frame(4800);
    EXPECT_NEAR(PeakOf(out, 1000), 0.5f, 1e-4) << "dry + echo";
}

size_t NonFiniteSamples(const std::vector<float>& samples)
{
    size_t count = 0;
    for (float sample : samples)
        count += std::isfinite(sample) ? 0 : 1;
    return count;
}

// Counts matches that do not overlap, going on after the end of each. what must not be empty, or
// the search would stay in one place for ever.
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// A looping clip through the listener's filters; every filter disabled
// until a row enables it.
class ListenerFilterTest : public AudioFilterTest
{
protected:
    void SetUp() override
    {
        AudioFilterTest::SetUp();
        Tovix::GameObject& ear =
            Object("Ear", Vector3f(0, 0, 0), {ClassID(AudioListener), ClassID(AudioEchoFilter), ClassID(AudioChorusFilter), ClassID(AudioReverbFilter)});
        echo = &Get<AudioEchoFilter>(ear);
        chorus = &Get<AudioChorusFilter>(ear);
        reverb = &Get<AudioReverbFilter>(ear);
        // With all three off, a row hears only the filters it names.
        for (AudioFilter* filter : {static_cast<AudioFilter*>(echo), static_cast<AudioFilter*>(chorus), static_cast<AudioFilter*>(reverb)})
            filter->SetEnabled(false);
        source = &Get<AudioSource>(Object("Speaker", Vector3f(0, 0, 1), {ClassID(AudioSource)}));
        source->SetIgnoreListenerVolume(true); // into the group the listener's filters run on
        source->SetLoop(true);
    }
    // The clip is one second at a constant level and SetUp has turned looping on, so it can be
    // rendered for as long as a test needs.
    void Play(float level)
    {
        source->SetAudioClip(&ConstantClip(48000, level, false));
        source->Play();
    }
    // Pointers into the objects SetUp makes; null before it has run. The fixture does not delete
    // them.
    AudioEchoFilter* echo = nullptr;
    AudioChorusFilter* chorus = nullptr;
    AudioReverbFilter* reverb = nullptr;
    AudioSource* source = nullptr;
};

// The bindings pass every finite value on, as set; the kit holds levels and
// mixes to +20 dB, so no finite value makes the mix NaN or infinite, or
// leaves it NaN after the value is put back.
TEST_F(ListenerFilterTest, FarOutOfRangeLevelsAndMixesKeepTheMixFiniteAndAudible)
{
    // enabled names the filters that are on for the row, clip is the level of the clip, and
    // putBack is the value set afterwards to see if damage lasts.
    struct Row
    {
        const char* what;
        std::vector<AudioFilter*> enabled;
        float clip;
        std::function<void(float)> set; // as the binding does
        float value, putBack;
    };
    // Makes a setter for one reverb field. The inner lambda copies member, as the parameter is
    // gone when the setter runs, and calls Update, because a write to the field alone does not
    // reach the unit.
    auto reverbMember = [this](float AudioReverbFilter::*member) {
        return [this, member](float v) {
            reverb->*member = v;
            reverb->Update();
        };
    };
    auto echoMixes = [this](float v) {
        echo->SetDryMix(v);
        echo->SetWetMix(v);
    };
    // The control rows stay within the limits, so a failure there points at the set-up or the mix
    // and not at the holding of large values. 2000 is +20 dB in the reverb's hundredths of a
    // decibel, the limit itself.
    const Row rows[] = {
        {"reverb room 100000", {reverb}, 0.25f, reverbMember(&AudioReverbFilter::m_Room), 100000, 0},
        {"reverb room max", {reverb}, 0.25f, reverbMember(&AudioReverbFilter::m_Room), FLT_MAX, 0},
        {"reverb room HF", {reverb}, 0.25f, reverbMember(&AudioReverbFilter::m_RoomHF), 100000, 0},
        {"reverb level", {reverb}, 0.25f, reverbMember(&AudioReverbFilter::m_ReverbLevel), 100000, 0},
        {"reverb dry level", {reverb}, 0.25f, reverbMember(&AudioReverbFilter::m_DryLevel), 100000, 0},
        {"control: room -500", {reverb}, 0.25f, reverbMember(&AudioReverbFilter::m_Room), -500, 0},
        {"control: room 2000", {reverb}, 0.25f, reverbMember(&AudioReverbFilter::m_Room), 2000, 0},
        {"echo mixes max", {echo}, 1.0f, echoMixes, FLT_MAX, 1},
        {"echo mixes max, then a chorus", {echo, chorus}, 1.0f, echoMixes, FLT_MAX, 1},
        {"chorus wet 1 max", {chorus}, 1.0f, [this](float v) { chorus->SetWetMix1(v); }, FLT_MAX, 0.5f},
        {"control: echo 1/1, then a chorus", {echo, chorus}, 1.0f, echoMixes, 1, 1},
    };
    for (const Row& row : rows)
    {
        for (AudioFilter* filter : row.enabled)
            filter->SetEnabled(true);
        Play(row.clip);
        // Set after Play, so the value arrives while the filter is in use.
        row.set(row.value);
        const std::vector<float> set = Frame(4800);
        EXPECT_EQ(NonFiniteSamples(set), 0u) << row.what << ", while set";
        EXPECT_GT(PeakOf(set), 0.0f) << row.what << ": heard, not silenced";
        row.set(row.putBack);
        // One second, of which the last tenth must be heard: a filter that fell silent would pass
        // the finite check alone.
        const std::vector<float> after = Frame(48000);
        EXPECT_EQ(NonFiniteSamples(after), 0u) << row.what << ", after";
        EXPECT_GT(PeakOf(after, 48000 - 4800), 0.0f) << row.what << ": heard a second after";
        // The source and the filters are shared by the rows, so both are put back before the next
        // one.
        source->Stop(true);
        for (AudioFilter* filter : row.enabled)
            filter->SetEnabled(false);
    }
    // The last reverb row put 0 back. The field itself is not held to any limit, as the next two
    // lines show.
    EXPECT_EQ(reverb->m_Room, 0.0f);
    reverb->m_Room = 100000;
    EXPECT_EQ(reverb->m_Room, 100000.0f) << "the member keeps what a script set";
}

// The end-of-update guard: a NaN written straight into the reverb's delay
// memory, past every setter, is gone after one update, with one warning for
// the filter however often it comes back.
TEST_F(ListenerFilterTest, APoisonedFilterMemoryIsClearedWithOneWarning)
{
    reverb->SetEnabled(true);
    Play(0.25f);
    Frame(4800);
    float* sample = FMOD_Test_UnitMemorySample(reverb->GetDSP());
    ASSERT_NE(sample, nullptr);
    LogCapture log;
    // The NaN is written anew for each of the 11 updates, while the log may hold one warning in
    // all.
    for (int update = 0; update < 11; ++update)
    {
        *sample = std::nanf("");
        const std::vector<float> out = Frame(4800);
        EXPECT_EQ(NonFiniteSamples(out), 0u) << update;
        EXPECT_TRUE(std::isfinite(*sample)) << update;
        // The last 480 of 4800 frames have sound again, so the clearing costs part of one update
        // and not the filter.
        EXPECT_GT(PeakOf(out, 4800 - 480), 0.0f) << update << ": only the poisoned block is silenced";
    }
    manager->Update();
    EXPECT_EQ(Occurrences(log.Stop(), "AudioReverbFilter: its sound became NaN or infinite"), 1u) << log.Stop();
}
} // namespace
