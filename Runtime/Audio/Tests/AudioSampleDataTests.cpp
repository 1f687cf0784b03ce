// Reading and writing the samples of clips held as samples, per format.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/Audio/AudioClip.h"

#include "External/FMOD/FMODErrors.h"
#include "External/FMOD/KitTestHooks.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Feeds the streams made by Clip, which have no file behind them: the kit asks here for each block
// of data and gets zeros.
FMOD_RESULT SilentReader(FMOD::Sound*, void* data, unsigned bytes)
{
    std::memset(data, 0, bytes);
    return FMOD_OK;
}

class AudioSampleDataTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        MakeManager().AwakeFromLoad(kDidLoadFromDisk);
    }
    void TearDown() override
    {
        // The split is a setting of the kit and outlives a test, so it is cleared here too. A test
        // that ends early would otherwise hand its split locks to the next one.
        FMOD_Test_SplitLocks(0);
        AudioManagerTest::TearDown();
    }
    // A clip of `frames` silent frames in the format, held as a sample (or a stream).
    AudioClip& Clip(FMOD_SOUND_FORMAT format, unsigned bytesPerSample, int channels, unsigned frames, bool stream = false)
    {
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = sizeof(info);
        info.numchannels = channels;
        info.format = format;
        info.defaultfrequency = 48000;
        // The kit takes the length in bytes, not frames: 8 stereo frames of 16-bit samples are 8 *
        // 2 * 2 = 32.
        info.length = frames * unsigned(channels) * bytesPerSample;
        if (stream)
            info.pcmreadcallback = &SilentReader;
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(manager->GetFMODSystem()->createSound(nullptr, FMOD_OPENUSER | FMOD_2D | (stream ? FMOD_MODE(FMOD_CREATESTREAM) : FMOD_MODE(0)), &info, &sound),
                  FMOD_OK);
        AudioClip* clip = Make<AudioClip>();
        // The length warnings quote this name, and the test for them searches for it.
        clip->SetName("Data");
        clip->InitWSound(sound);
        return *clip;
    }
    // Locks from the start of the sound through sample `index` and copies that one out, so the raw
    // stored value is seen and not GetData's conversion. It reads from the first part alone, which
    // holds the sample only while locks are not split: index 5 of int16_t locks 12 bytes and
    // copies from byte 10.
    template<class T> T Stored(AudioClip& clip, unsigned index)
    {
        void* first = nullptr;
        void* second = nullptr;
        unsigned a = 0, b = 0;
        EXPECT_EQ(clip.GetSound()->lock(0, sizeof(T) * (index + 1), &first, &second, &a, &b), FMOD_OK);
        T value;
        std::memcpy(&value, static_cast<char*>(first) + sizeof(T) * index, sizeof(T));
        clip.GetSound()->unlock(first, second, a, b);
        return value;
    }
};

TEST_F(AudioSampleDataTest, EachFormatConvertsAndFullScaleIsClampedNotWrapped)
{
    AudioClip& pcm16 = Clip(FMOD_SOUND_FORMAT_PCM16, 2, 1, 8);
    const float in[] = {0.5f, 1.0f, -1.0f, 2.0f, -0.25f};
    pcm16.SetData(in, 5, 0);
    // The scale is 32768: 0.5 gives 16384, while 1.0 would give 32768, one more than int16_t
    // holds, and wrap to -32768 without the clamp.
    EXPECT_EQ(Stored<int16_t>(pcm16, 0), 16384);
    EXPECT_EQ(Stored<int16_t>(pcm16, 1), 32767);
    EXPECT_EQ(Stored<int16_t>(pcm16, 2), -32768);
    EXPECT_EQ(Stored<int16_t>(pcm16, 3), 32767);
    float out[5] = {};
    pcm16.GetData(out, 5, 0);
    // The two values compared are those 16 bits hold exactly. 1.0 was stored as 32767 and 2.0 was
    // cut, so neither comes back as it went in.
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[4], -0.25f);

    AudioClip& pcm32 = Clip(FMOD_SOUND_FORMAT_PCM32, 4, 1, 4);
    pcm32.SetData(in, 2, 0);
    EXPECT_EQ(Stored<int32_t>(pcm32, 0), 1 << 30);
    EXPECT_EQ(Stored<int32_t>(pcm32, 1), 2147483647);

    AudioClip& pcm8 = Clip(FMOD_SOUND_FORMAT_PCM8, 1, 1, 4);
    pcm8.SetData(in, 3, 0);
    EXPECT_EQ(Stored<int8_t>(pcm8, 0), 64);
    EXPECT_EQ(Stored<int8_t>(pcm8, 1), 127);
    EXPECT_EQ(Stored<int8_t>(pcm8, 2), -128);

    // 24-bit samples are read (little-endian, sign-extended), not written.
    AudioClip& pcm24 = Clip(FMOD_SOUND_FORMAT_PCM24, 3, 1, 2);
    void* first = nullptr;
    void* second = nullptr;
    unsigned a = 0, b = 0;
    ASSERT_EQ(pcm24.GetSound()->lock(0, 6, &first, &second, &a, &b), FMOD_OK);
    // Lowest byte first: 0x400000 is 4194304, and over 8388608 that is 0.5. 0xC00000 has its top
    // bit set and must be extended to -4194304 to give -0.5.
    const unsigned char bytes[] = {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}; // 0.5, -0.5
    std::memcpy(first, bytes, 6);
    pcm24.GetSound()->unlock(first, second, a, b);
    float read24[2] = {};
    pcm24.GetData(read24, 2, 0);
    EXPECT_FLOAT_EQ(read24[0], 0.5f);
    EXPECT_FLOAT_EQ(read24[1], -0.5f);
}

TEST_F(AudioSampleDataTest, LengthsBeyondTheClipAreCutWithTheirWarnings)
{
    AudioClip& clip = Clip(FMOD_SOUND_FORMAT_PCMFLOAT, 4, 1, 50);
    std::vector<float> ones(100, 1.0f);
    {
        LogCapture log;
        // Written from frame 10, 40 of the 100 frames fit in the 50 and the other 60 are
        // discarded.
        clip.SetData(ones.data(), 100, 10);
        EXPECT_NE(log.Stop().find("Data too long to fit the audioclip: Data. 60 sample(s) discarded"), std::string::npos);
    }
    // Filled with -1, which the clip holds nowhere, so that back[50] shows that the read stopped
    // at the clip's end.
    std::vector<float> back(100, -1.0f);
    {
        LogCapture log;
        clip.GetData(back.data(), 100, 0);
        EXPECT_NE(log.Stop().find("Data longer than the AudioClip: Data. 50 sample(s) copied"), std::string::npos);
    }
    for (int i = 0; i < 50; ++i)
        EXPECT_FLOAT_EQ(back[size_t(i)], i < 10 ? 0.0f : 1.0f) << i;
    EXPECT_FLOAT_EQ(back[50], -1.0f);
}

TEST_F(AudioSampleDataTest, StreamsAreRefusedAndTwoPartLocksContinueWhereTheFirstEnded)
{
    AudioClip& stream = Clip(FMOD_SOUND_FORMAT_PCMFLOAT, 4, 1, 50, true);
    float value = 0.5f;
    {
        LogCapture log;
        stream.SetData(&value, 1, 0);
        stream.GetData(&value, 1, 0);
        const std::string text = log.Stop();
        EXPECT_NE(text.find("Cannot set data on streamed sample"), std::string::npos);
        EXPECT_NE(text.find("Cannot get data from streamed sample"), std::string::npos);
    }
    AudioClip& stereo = Clip(FMOD_SOUND_FORMAT_PCM16, 2, 2, 8);
    FMOD_Test_SplitLocks(6); // three samples, then the rest
    std::vector<float> ramp;
    for (int i = 0; i < 16; ++i)
        ramp.push_back(float(i) / 32.0f);
    // Counts are in frames, so 8 stereo frames take all 16 values. The split after three samples
    // falls inside the second frame, so the second part has to go on at sample 3, a right channel.
    stereo.SetData(ramp.data(), 8, 0);
    std::vector<float> back(16, -1.0f);
    stereo.GetData(back.data(), 8, 0);
    // Whole locks are needed again before Stored, which looks at the first part alone.
    FMOD_Test_SplitLocks(0);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(back[size_t(i)], ramp[size_t(i)]) << i;
    EXPECT_EQ(Stored<int16_t>(stereo, 5), 5 * 1024);
}

// The byte offset is formed in 64 bits: an offset whose bytes pass the
// kit's 32-bit range reads nothing, where narrowing wrapped it to the
// clip's first frames.
TEST_F(AudioSampleDataTest, OffsetsPastTheEndReadNothing)
{
    AudioClip& clip = Clip(FMOD_SOUND_FORMAT_PCMFLOAT, 4, 1, 48000);
    std::vector<float> ramp(48000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 48000.0f;
    clip.SetData(ramp.data(), 48000, 0);
    // The first row is the frame just past the end. At 4 bytes a frame, 1 << 30 is 2^32 bytes and
    // 1 << 31 is 2^33, both 0 in 32 bits, and the last row would become byte 400, which is frame
    // 100.
    const std::uint32_t rows[] = {48000, 1u << 30, 1u << 31, (1u << 30) + 100};
    for (std::uint32_t offset : rows)
    {
        // The ramp runs from 0 to just under 1, so a -7 that is still there was not written by the
        // read.
        float back[4] = {-7, -7, -7, -7};
        LogCapture log;
        clip.GetData(back, 4, offset);
        for (float value : back)
            EXPECT_EQ(value, -7.0f) << offset;
        EXPECT_NE(log.Stop().find(FMOD_ErrorString(FMOD_ERR_INVALID_PARAM)), std::string::npos) << offset << ": " << log.Stop();
    }
    float back[4] = {};
    clip.GetData(back, 4, 100);
    EXPECT_FLOAT_EQ(back[0], 100.0f / 48000.0f) << "inside the clip: the ramp";
    EXPECT_FLOAT_EQ(back[3], 103.0f / 48000.0f);
}
} // namespace
