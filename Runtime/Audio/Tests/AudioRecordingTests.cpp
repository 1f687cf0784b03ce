// Microphones through the kit's fake record drivers: names, lookups, the
// recording clip and its position, and the refusals.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/Audio/AudioClip.h"

#include "External/FMOD/KitTestHooks.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
bool Refused()
{
    return false;
}

class AudioRecordingTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        MakeManager().AwakeFromLoad(kDidLoadFromDisk);
    }
    void TearDown() override
    {
        FMOD_Test_SetRecordDrivers(nullptr, -1);
        SetMicrophoneAuthorizationQuery(nullptr);
        AudioManagerTest::TearDown();
    }
    void Drivers(std::vector<const char*> names) { FMOD_Test_SetRecordDrivers(names.data(), int(names.size())); }
};

TEST_F(AudioRecordingTest, EqualNamesAreNumberedAndLookedUpByTheirUniqueNames)
{
    Drivers({"Mic", "Mic", "Line", "Mic"});
    EXPECT_EQ(manager->GetRecordDevices(), (std::vector<std::string>{"Mic", "Mic 1", "Line", "Mic 2"}));
    EXPECT_EQ(manager->GetMicrophoneDeviceIDFromName("Mic 2"), 3);
    EXPECT_EQ(manager->GetMicrophoneDeviceIDFromName("Line"), 2);
    EXPECT_EQ(manager->GetMicrophoneDeviceIDFromName("nobody"), 0);
    EXPECT_EQ(manager->GetMicrophoneDeviceIDFromName(""), 0);
    int low = 0, high = 0;
    manager->GetDeviceCaps(1, &low, &high);
    EXPECT_LT(low, high);
    EXPECT_GE(high, 48000);
}

TEST_F(AudioRecordingTest, WithoutDriversOrAuthorisationThereIsNothingAndNoMessage)
{
    Drivers({});
    EXPECT_TRUE(manager->GetRecordDevices().empty());
    EXPECT_EQ(manager->GetMicrophoneDeviceIDFromName("Mic"), 0);

    Drivers({"Mic"});
    SetMicrophoneAuthorizationQuery(&Refused);
    LogCapture log;
    EXPECT_TRUE(manager->GetRecordDevices().empty());
    EXPECT_TRUE(manager->StartRecord(0, false, 1, 44100).IsNull());
    EXPECT_EQ(log.Stop(), "");
}

TEST_F(AudioRecordingTest, BadLengthsAndRatesAreRefusedWithTheirMessages)
{
    Drivers({"Mic"});
    for (const auto& row : {std::make_pair(0, 44100), std::make_pair(-3, 44100), std::make_pair(1, -1), std::make_pair(1, 0)})
    {
        LogCapture log;
        EXPECT_TRUE(manager->StartRecord(0, false, row.first, row.second).IsNull());
        const std::string expected = row.first <= 0 ? "Length of the recording must be greater than zero (0)" : "Frequency must be greater than zero (0)";
        EXPECT_NE(log.Stop().find(expected), std::string::npos) << row.first << " " << row.second;
    }
    // A driver that is not there: the kit refuses the caps.
    LogCapture log;
    EXPECT_TRUE(manager->StartRecord(5, false, 1, 44100).IsNull());
    EXPECT_NE(log.Stop().find("Failed to get record driver caps. result="), std::string::npos);
}

TEST_F(AudioRecordingTest, ARecordingFillsAMicrophoneClipAtTheWallClockRate)
{
    Drivers({"Mic"});
    // The clock starts before the recording does: capture may begin before
    // StartRecord returns, and a loaded machine can delay that return.
    const auto start = std::chrono::steady_clock::now();
    AudioClip* clip = manager->StartRecord(0, false, 2, 44100);
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Microphone");
    EXPECT_EQ(clip->GetSampleCount(), 88200u);
    EXPECT_EQ(clip->GetChannelCount(), 1);
    EXPECT_EQ(clip->GetFrequency(), 44100);
    EXPECT_TRUE(manager->IsRecording(0));

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const unsigned position = manager->GetRecordPosition(0);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The capture thread takes what arrived every 10 ms: never ahead of the
    // rate times the time by more than a block, and behind it only by what a
    // loaded machine's scheduling delays.
    EXPECT_LE(double(position), 44100.0 * (elapsed + 0.01));
    EXPECT_GE(double(position), 44100.0 * (elapsed - 0.25));

    std::vector<float> samples(4410);
    clip->GetData(samples.data(), 4410, 0);
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.5f, 0.01f);

    // Not looping: the recording stops at the clip's end.
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    EXPECT_FALSE(manager->IsRecording(0));
    EXPECT_TRUE(manager->EndRecord(0));
}

TEST_F(AudioRecordingTest, ALoopingRecordingWrapsToTheStart)
{
    Drivers({"Mic"});
    AudioClip* clip = manager->StartRecord(0, true, 1, 8000);
    ASSERT_NE(clip, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_TRUE(manager->IsRecording(0));
    const unsigned position = manager->GetRecordPosition(0);
    EXPECT_LT(position, 8000u * 7 / 10);
    EXPECT_GT(position, 8000u / 10);
    manager->EndRecord(0);
    EXPECT_FALSE(manager->IsRecording(0));
}
} // namespace
